/*
 * Drives the set-up of a machining job over five pages: stock, work origin, probing, assist
 * options and run. It works as a full wizard, as an editor of stored settings, or as a shortcut to
 * one page. Entry calls prepare the job's state and end in showPage, which fills the page from
 * jobRunSettings and the machine's status. A new work origin is sent out as a signal and then
 * awaited through status reports and a timer, with most controls locked meanwhile. The updating
 * flag keeps the form's change handlers quiet while code sets values.
 */
#include "MachiningTaskManager.h"

#include "CollisionChecks.h"
#include "JobPageModals.h"
#include "JobRunSettings.h"
#include "WorkOriginAnchors.h"
#include "internal/MachiningTaskForm.h"

#include <machine/CNCStateManager.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace job {

// A picture card of a jaw set-up; selection is drawn by the style sheet.
class MountChoiceCard : public QWidget
{
public:
    // The frame, picture and title let mouse events through, so a click anywhere on the card
    // reaches its own mousePressEvent. The frame is 4 pixels larger than the picture both ways,
    // which leaves the 2 pixel margin where the style sheet can show a selection.
    MountChoiceCard(const QString &objectName, const QString &title, const QString &imagePath, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(objectName);
        // A plain QWidget subclass does not paint its style sheet background without this.
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("jawDiagramFrame"));
        frame->setAttribute(Qt::WA_StyledBackground);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(2, 2, 2, 2);
        frameLayout->setSpacing(0);
        auto *picture = new QLabel(frame);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QSize size = setPicture(picture, imagePath);
        frameLayout->addWidget(picture);
        frame->setFixedSize(size + QSize(4, 4));
        titleLabel = new QLabel(title, this);
        titleLabel->setAlignment(Qt::AlignCenter);
        titleLabel->setWordWrap(false);
        titleLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(frame, 0, Qt::AlignHCenter);
        layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
    }

    // Also used without a card, for the standard jaw panel. The label gets its size even when the
    // picture cannot be loaded, so the layout stays the same.
    static QSize setPicture(QLabel *label, const QString &path)
    {
        const QSize size(150, 110);
        label->setFixedSize(size);
        label->setAlignment(Qt::AlignCenter);
        label->setScaledContents(true);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->setStyleSheet(QStringLiteral("padding:0;margin:0;border:none;background:transparent;"));
        QPixmap pixmap(path);
        if (!pixmap.isNull()) {
            // Scaled to device pixels and then tagged with the ratio, so the picture stays sharp
            // on dense screens: ratio 2 gives 300 x 220 device pixels shown at 150 x 110.
            const qreal r = std::max<qreal>(1.0, label->devicePixelRatioF());
            pixmap = pixmap.scaled(qRound(r * size.width()), qRound(r * size.height()), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(r);
            label->setPixmap(pixmap);
        }
        return size;
    }

    // The property on the card is the state that isSelected reads; the one on the frame is for the
    // style sheet. Qt does not re-evaluate property selectors by itself, hence unpolish and
    // polish.
    void setSelected(bool selected)
    {
        setProperty("selected", selected);
        frame->setProperty("selected", selected);
        frame->style()->unpolish(frame);
        frame->style()->polish(frame);
        update();
        frame->update();
    }
    bool isSelected() const { return property("selected").toBool(); }
    void setTitle(const QString &title) { titleLabel->setText(title); }

    // May be empty. The card does not select itself on a click; the owner decides and calls
    // setSelected.
    std::function<void()> onClicked;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onClicked)
            onClicked();
        QWidget::mousePressEvent(event);
    }

private:
    QWidget *frame = nullptr;
    QLabel *titleLabel = nullptr;
};

} // namespace job

namespace {

// Milliseconds since the first call, from a timer that does not follow changes of the wall clock.
// Only differences between two values mean anything.
qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// Insertion depths of the reverse set-ups, inner- and outer-tooth clamping.
constexpr double kInnerToothDepth = 10.0;
constexpr double kOuterToothDepth = 5.0;

// Assist rows in form order with their on and off commands; the last row (MQL) has none.
struct AssistRow
{
    // A null command marks a row that sends nothing; assistClicked returns early on it.
    const char *on;
    const char *off;
};
constexpr AssistRow kAssistCommands[job::MachiningTaskForm::kAssistRows] = {
    {"M331", "M332"},     {"M331.3", "M332.3"}, {"M331.1", "M332.1"}, {"M331.2", "M332.2"},
    {"M331.4", "M332.4"}, {"M951", "M952"},     {nullptr, nullptr},
};
// The values index kAssistCommands and the form's assistSwitch, assistContainer, runContainer and
// runValue arrays, so a new order has to be made in all of them together.
enum AssistIndex
{
    Vacuum = 0,
    ExtOut = 1,
    Blow = 2,
    BedClean = 3,
    AntiStatic = 4,
    TimeLapse = 5,
    Mql = 6,
};

// Matches the whole name, case included. The answer decides whether a second anchor is offered and
// whether the time-lapse row is shown.
bool modelIsQ7(const CNCStatus &status)
{
    const QByteArray name = status.info.modelName;
    return name == "Q7" || name == "Q7Pro";
}

// The repolish makes the style sheet look at the property again; setting it alone would not change
// the button's look.
void setSelectedProperty(QWidget *w, bool selected)
{
    w->setProperty("selected", selected);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// Selects the item with exactly that text; leaves the box alone when there is none.
void selectCount(QComboBox *box, int value)
{
    const int index = box->findText(QString::number(value), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Empty text, text that is not a number, zero and negative numbers all count as 5, so callers get
// a positive count.
int countOf(const QComboBox *box)
{
    bool ok = false;
    const int value = box->currentText().toInt(&ok);
    return ok && value > 0 ? value : 5;
}

// Sets the flag for a scope and puts back the value it found, not false. Guards can therefore
// nest: fillOriginBox inside the guarded block of prepareForJob does not unlock the handlers
// early.
struct UpdatingGuard
{
    explicit UpdatingGuard(bool &guarded) : flag(guarded), old(guarded) { guarded = true; }
    ~UpdatingGuard() { flag = old; }
    bool &flag;
    bool old;
};

} // namespace

using namespace job;

// Both the clock and the status source can be passed in; an empty function falls back to the
// steady timer and the machine's state manager. Initial values are set before the signals are
// connected, so they run no handler.
MachiningTaskManager::MachiningTaskManager(QWidget *parent, SteadyClock steadyClock, StatusSource source)
    : QWidget(parent)
    , form(std::make_unique<job::MachiningTaskForm>())
    , clock(steadyClock ? std::move(steadyClock) : SteadyClock(steadyMs))
    , status(source ? std::move(source) : StatusSource([] { return CNCStateManager::instance().machineStatus(); }))
{
    form->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("widget_machineTaskManager"));
    // The current step stands out even without the application's style sheet.
    form->widget_MachineStep->setStyleSheet(QStringLiteral("QPushButton[selected=\"true\"]{font-weight:bold;}"));

    for (UnitDoubleSpinBox *box : {form->dWorkOriginXOffset, form->dWorkOriginYOffset, form->dZProbeXOffset,
                                   form->dZProbeYOffset}) {
        box->setUnitType(2);
        box->setAllowNegative(true);
        box->setDecimals(3);
        box->setRange(-kOffsetLimitMm, kOffsetLimitMm);
    }
    // The stored code is not the row number: row 0 carries 2, the path origin, and row 1 carries
    // 1, the work origin. zProbeReference and the settings use these codes.
    if (form->comboBox_probe->count() > 1) {
        form->comboBox_probe->setItemData(0, 2);
        form->comboBox_probe->setItemData(1, 1);
    }
    form->chkSwitch_autoZProbe->setChecked(false);
    setDefaultZProbeOffsets();
    applyZProbeGroupRule();

    // The jaw set-up panels.
    form->dStockDepth->setUnitType(2);
    form->dStockDepth->setAllowNegative(false);
    form->dStockDepth->setDecimals(3);
    // The default depth is also the largest one allowed.
    form->dStockDepth->setRange(0, kDefaultInsertionDepth);
    form->dStockDepth->setValue(kDefaultInsertionDepth);
    // The form's depth label and spin box move into this widget through its layout, so showing or
    // hiding standardSetup switches the whole group at once.
    standardSetup = new QWidget(form->wgtChild_4axisSetup);
    standardSetup->setObjectName(QStringLiteral("wgtStandardSetup"));
    standardSetup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *standardLayout = new QVBoxLayout(standardSetup);
    standardLayout->setSpacing(8);
    auto *depthRow = new QHBoxLayout;
    depthRow->setSpacing(10);
    depthRow->addWidget(form->label_standard);
    depthRow->addWidget(form->dStockDepth);
    depthRow->addStretch();
    standardLayout->addLayout(depthRow);
    auto *jawImage = new QLabel(standardSetup);
    jawImage->setObjectName(QStringLiteral("lbl_standardJawDiagram"));
    job::MountChoiceCard::setPicture(jawImage, QStringLiteral(":/images/MachingTask/rotray_standard.png"));
    standardLayout->addWidget(jawImage, 0, Qt::AlignLeft | Qt::AlignTop);
    form->setupLayout->insertWidget(0, standardSetup);
    reverseSetup = new QWidget(form->wgtChild_4axisSetup);
    reverseSetup->setObjectName(QStringLiteral("wgtReverseSetup"));
    auto *reverseLayout = new QHBoxLayout(reverseSetup);
    reverseLayout->setSpacing(16);
    outerToothCard = new job::MountChoiceCard(QStringLiteral("cardOuterTooth"), tr("Outer-Tooth Clamping"),
                                              QStringLiteral(":/images/MachingTask/rotray_reverse_outer.png"),
                                              reverseSetup);
    innerToothCard = new job::MountChoiceCard(QStringLiteral("cardInnerTooth"), tr("Inner-Tooth Clamping"),
                                              QStringLiteral(":/images/MachingTask/rotray_reverse_inner.png"),
                                              reverseSetup);
    reverseLayout->addWidget(outerToothCard);
    reverseLayout->addWidget(innerToothCard);
    reverseLayout->addStretch();
    form->setupLayout->addWidget(reverseSetup);
    // The cards are children of this widget, so the captured pointer outlives them.
    outerToothCard->onClicked = [this] { selectJawCard(true); };
    innerToothCard->onClicked = [this] { selectJawCard(false); };
    form->rbJawReverse->setChecked(true);
    outerToothCard->setSelected(true);
    innerToothCard->setSelected(false);
    showJawPanels();

    form->rbMountAnchor1->setChecked(true);
    form->widget_4axis->hide();
    form->btnTxt_recSetLevel->hide();
    form->lbltitle_setOrigin->hide();
    form->lbltitle_probe->hide();
    // This row has no commands, so its switch stays disabled.
    form->assistSwitch[Mql]->setEnabled(false);

    originTimer = new QTimer(this);
    originTimer->setInterval(kOriginWaitTickMs);
    resetLeveling();

    // Connected only after the controls have their first values.
    for (QRadioButton *rb : {form->rbMountAnchor1, form->rbMountAnchor2, form->rbMountCustom})
        connect(rb, &QRadioButton::toggled, this, &MachiningTaskManager::onMountModeChanged);
    for (QRadioButton *rb : {form->rbJawStandard, form->rbJawReverse})
        connect(rb, &QRadioButton::toggled, this, &MachiningTaskManager::on4AxisJawSetupChanged);
    connect(form->dStockDepth, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
            &MachiningTaskManager::onStockDepthEdited);
    connect(form->comboBox_origin, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MachiningTaskManager::onWorkOriginBaseChanged);
    for (UnitDoubleSpinBox *box : {form->dWorkOriginXOffset, form->dWorkOriginYOffset})
        connect(box, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this, &MachiningTaskManager::onOffsetEdited);
    connect(form->chkSwitch_autoLevel, &QCheckBox::toggled, this, &MachiningTaskManager::onAutoLevelSwitchToggled);
    connect(form->chkSwitch_autoZProbe, &QCheckBox::toggled, this, &MachiningTaskManager::onAutoZProbeSwitchToggled);
    for (QComboBox *box : {form->comboBox_Ponints_X, form->comboBox_Ponints_Y, form->comboBox_ClearanceHeight})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &MachiningTaskManager::onLevelingPointsChanged);
    connect(form->comboBox_probe, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MachiningTaskManager::onZProbeBaseChanged);
    for (UnitDoubleSpinBox *box : {form->dZProbeXOffset, form->dZProbeYOffset})
        connect(box, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
                &MachiningTaskManager::onZProbeOffsetEdited);
    connect(originTimer, &QTimer::timeout, this, &MachiningTaskManager::__onOriginWaitTick);

    kind = Wizard;
    form->stackedWidget->setCurrentIndex(PageSetStock);
    retranslate();
    updateButtons();
    emit sigWizardDirectRunAllowed(true);
}

// The form goes before the timer, which lives as a child object until the base class is destroyed,
// so the timer is stopped first.
MachiningTaskManager::~MachiningTaskManager()
{
    originTimer->stop();
}

// Only stores the bounds. startTask and showTaskPage hand them to the run settings, and the chuck
// and rack checks, probing defaults and point counts read them later, so they have to be set
// before a task starts.
void MachiningTaskManager::setProgramBounds(const QRectF &bounds)
{
    programBounds = bounds;
}

int MachiningTaskManager::currentPage() const
{
    return form->stackedWidget->currentIndex();
}

// retranslate has to come second: the form's own translation resets texts that depend on the axis
// mode or on a running wait.
void MachiningTaskManager::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        form->retranslateUi(this);
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Sets the texts that the form cannot know: card titles, the mounting advice for the axis mode,
// the origin choices and the apply button.
void MachiningTaskManager::retranslate()
{
    outerToothCard->setTitle(tr("Outer-Tooth Clamping"));
    innerToothCard->setTitle(tr("Inner-Tooth Clamping"));
    form->lblNote_mountInfo->setText(
        fourAxis ? tr("Securely clamp the stock with the chuck jaws. For stock size under 20 mm, Standard Jaw "
                          "Setup is recommended; for 20-35 mm, use Reverse Jaw Setup with Inner-Tooth Clamping; for "
                          "over 35 mm, use Reverse Jaw Setup with Outer-Tooth Clamping.")
                 : tr("Place the stock on the work bed and secure it firmly. We recommend using the anchor system "
                          "and L-Bracket for quick and accurate positioning."));
    {
        UpdatingGuard guard(updating);
        QComboBox *box = form->comboBox_origin;
        // Items are recognised by their code, not their row, because the second anchor may be
        // absent and a four-axis job has a single entry.
        for (int i = 0; i < box->count(); ++i) {
            switch (box->itemData(i).toInt()) {
            case 1: box->setItemText(i, tr("Anchor1")); break;
            case 2: box->setItemText(i, tr("Anchor2")); break;
            case 3: box->setItemText(i, tr("Current Pos")); break;
            case 4: box->setItemText(i, tr("4Axis Origin")); break;
            default: break;
            }
        }
    }
    form->btnTxt_setOrigin->setText(waitingForOrigin ? tr("Setting...") : tr("Apply Settings"));
    updateButtons();
    // The summary is composed from translated pieces, so it is built again in the new language.
    if (currentPage() == PageRun)
        enterRunPage();
}

// ---- Tasks ----------------------------------------------------------------------------------

void MachiningTaskManager::prepareForJob(bool isFourAxis, const GCodeHeaderInfo &jobHeader)
{
    // Comes first, so that a wait left from the previous job cannot finish against the new one.
    stopOriginWait();
    fourAxis = isFourAxis;
    header = jobHeader;
    // Decides whether the offsets can be derived from the stock. A four-axis job needs only the
    // sizes; otherwise the corner code must be one of 0 to 4, the ones
    // on_btnTxt_AutoSetOffset_clicked can place.
    stockRectKnown = header.stockLength > 0 && header.stockWidth > 0 && (fourAxis || header.originCorner <= 4);
    originModified = waitingForOrigin = originAppliedOnce = notifyAfterApply = false;
    pendingPageValid = appliedValid = levelingLoaded = false;
    {
        UpdatingGuard guard(updating);
        form->rbMountAnchor1->setChecked(true);
        // Needs fourAxis set above, because the choices differ by axis mode.
        fillOriginBox();
    }
    // Records the fresh values as the baseline and sets appliedValid again, which was cleared just
    // above.
    markApplied();
    // The button is hidden, not only disabled. Other methods ask isHidden to learn whether the
    // second anchor is offered.
    const bool anchor2 = hasAnchor2() && !fourAxis;
    form->rbMountAnchor2->setVisible(anchor2);
    if (!anchor2 && form->rbMountAnchor2->isChecked()) {
        UpdatingGuard guard(updating);
        form->rbMountAnchor1->setChecked(true);
    }
    form->widget_3axis->setVisible(!fourAxis);
    form->widget_4axis->setVisible(fourAxis);
    {
        // The jaw defaults are reverse clamping on the outer teeth, with the full depth ready for
        // the standard set-up.
        UpdatingGuard guard(updating);
        form->rbJawReverse->setChecked(true);
        form->dStockDepth->setValue(kDefaultInsertionDepth);
        outerToothCard->setSelected(true);
        innerToothCard->setSelected(false);
        showJawPanels();
    }
    retranslate();
}

// Starts any kind of task on a given page. An unknown kind runs as the wizard, and showPage
// replaces a page outside the range with the first one.
void MachiningTaskManager::startTask(int page, int taskKind, bool isFourAxis, const GCodeHeaderInfo &jobHeader,
                                     bool allowScan)
{
    // The two shortcuts start from settings made anew for the job; the wizard and the settings
    // editor keep those already stored.
    if (taskKind == SetOriginShortcut || taskKind == AutoProbeShortcut) {
        JobProgram program{programBounds, jobHeader.stockLength, jobHeader.stockWidth, jobHeader.stockHeight};
        jobRunSettings().initForJob(isFourAxis, program, now());
    }
    resetTaskState();
    scanAllowed = allowScan;
    kind = taskKind >= Wizard && taskKind <= AutoProbeShortcut ? taskKind : Wizard;
    // Has to run before showPage, because entering a page reads the axis mode, the header and the
    // origin choices set here.
    prepareForJob(isFourAxis, jobHeader);
    showPage(page);
}

// Starts the wizard at its first page with the whole form loaded from newly initialised settings,
// while startTask leaves the loading to the pages.
void MachiningTaskManager::showTaskPage(bool isFourAxis, const GCodeHeaderInfo &jobHeader, bool allowScan)
{
    JobProgram program{programBounds, jobHeader.stockLength, jobHeader.stockWidth, jobHeader.stockHeight};
    jobRunSettings().initForJob(isFourAxis, program, now());
    resetTaskState();
    kind = Wizard;
    scanAllowed = allowScan;
    prepareForJob(isFourAxis, jobHeader);
    // Only after prepareForJob, which decides whether the second anchor can be selected.
    loadOriginFromSettings();
    loadScanMarginFromSettings();
    loadLevelingFromSettings();
    loadZProbeFromSettings();
    // Tells enterProbePage that the probe controls are filled, so that a first visit does not load
    // them again.
    levelingLoaded = zProbeLoaded = true;
    applyAntiStaticRule();
    showPage(PageSetStock);
    emit sigWizardDirectRunAllowed(true);
}

// Takes a snapshot for setupTaskPage, so that the task can be left for 3D probing and taken up
// again. The edited origin and the last applied one are kept apart, so a resumed page still knows
// about unapplied changes.
void MachiningTaskManager::saveTaskState()
{
    TaskState s;
    s.valid = true;
    s.fourAxis = fourAxis;
    s.scanAllowed = scanAllowed;
    s.header = header;
    s.kind = kind;
    s.page = currentPage();
    s.mountChoice = mountChoice();
    s.jawSetup = jawSetup();
    s.insertionDepth = insertionDepth();
    // An empty box has no data; the default is then 4 for a four-axis job and 1 otherwise.
    const QVariant current = form->comboBox_origin->currentData();
    s.originReference = current.isValid() ? current.toInt() : (fourAxis ? 4 : 1);
    s.originOffsetX = form->dWorkOriginXOffset->value();
    s.originOffsetY = fourAxis ? 0 : form->dWorkOriginYOffset->value();
    s.scanMargin = form->chkSwitch_scanMargin->isChecked();
    s.originModified = originModified;
    s.originAppliedOnce = originAppliedOnce;
    s.levelingLoaded = levelingLoaded;
    s.zProbeLoaded = zProbeLoaded;
    s.appliedValid = appliedValid;
    s.appliedReference = appliedReference;
    s.appliedOffsetX = appliedOffsetX;
    s.appliedOffsetY = appliedOffsetY;
    savedTask = s;
}

// Restores the snapshot of saveTaskState; false when there is none. After a probe the origin
// offsets are read from the machine, otherwise the user's edits and their modified mark come back.
// The snapshot is used up either way.
bool MachiningTaskManager::setupTaskPage(bool afterProbe)
{
    if (!savedTask.valid)
        return false;
    // A copy, because resetTaskState clears the member.
    const TaskState s = savedTask;
    resetTaskState();
    // While set, enterOriginPage leaves the restored offsets alone instead of filling them in
    // again.
    resuming = !afterProbe;
    kind = s.kind;
    scanAllowed = s.scanAllowed;
    prepareForJob(s.fourAxis, s.header);
    {
        // Restoring must not count as editing, or the handlers would replace offsets and write
        // half-restored values to the settings.
        UpdatingGuard guard(updating);
        // isHidden tells whether the button itself was hidden. isVisible would also be false
        // whenever a parent is not shown.
        if (s.mountChoice == 1 && !form->rbMountAnchor2->isHidden())
            form->rbMountAnchor2->setChecked(true);
        else if (s.mountChoice == 2)
            form->rbMountCustom->setChecked(true);
        else
            form->rbMountAnchor1->setChecked(true);
        // Jaw codes are 0 for standard, 1 for inner teeth and 2 for outer teeth, as jawSetup
        // returns them.
        if (s.fourAxis) {
            (s.jawSetup != 0 ? form->rbJawReverse : form->rbJawStandard)->setChecked(true);
            form->dStockDepth->setValue(s.insertionDepth);
            outerToothCard->setSelected(s.jawSetup != 1);
            innerToothCard->setSelected(s.jawSetup == 1);
            showJawPanels();
        }
        selectOriginReference(s.originReference);
        if (!afterProbe) {
            form->dWorkOriginXOffset->setValue(s.originOffsetX);
            form->dWorkOriginYOffset->setValue(s.fourAxis ? 0 : s.originOffsetY);
        }
        form->chkSwitch_scanMargin->setChecked(s.scanMargin);
    }
    loadLevelingFromSettings();
    loadZProbeFromSettings();
    // The saved flags go back after both loads, so a page not yet visited before the interruption
    // still counts as not loaded.
    levelingLoaded = s.levelingLoaded;
    zProbeLoaded = s.zProbeLoaded;
    originAppliedOnce = s.originAppliedOnce;
    // The probe may have moved the origin, so the machine's present origin becomes the new
    // baseline.
    if (afterProbe) {
        fillOffsetsFromMachine();
        markApplied();
        showPage(s.page);
        resuming = false;
    } else {
        // prepareForJob has recorded its defaults as the baseline, so the saved baseline is put
        // back here, before the page is shown.
        appliedValid = s.appliedValid;
        appliedReference = s.appliedReference;
        appliedOffsetX = s.appliedOffsetX;
        appliedOffsetY = s.appliedOffsetY;
        showPage(s.page);
        // Set after showPage, so that the page is already current when the buttons are refreshed.
        if (s.originModified)
            markModified();
        else
            originModified = false;
        resuming = false;
    }
    return true;
}

// Forgets only the snapshot. The fields of the running task are reset by prepareForJob and
// resetPage.
void MachiningTaskManager::resetTaskState()
{
    savedTask = TaskState();
}

// Remembered probe offsets survive from one job to the next until this is called; the defaults are
// then the middle of the program again.
void MachiningTaskManager::clearRememberedZOffsets()
{
    zOffsetsRemembered = false;
    rememberedZOffsetX = rememberedZOffsetY = 0;
}

// Shows the stored settings for a job without changing the page, the task kind or the snapshot.
// The loaded origin counts as applied afterwards.
void MachiningTaskManager::applyTaskSettings(bool isFourAxis, const GCodeHeaderInfo &jobHeader)
{
    fourAxis = isFourAxis;
    header = jobHeader;
    stockRectKnown = !fourAxis && header.stockLength > 0 && header.stockWidth > 0 && header.originCorner <= 4;
    loadOriginFromSettings();
    loadLevelingFromSettings();
    loadZProbeFromSettings();
}

// Returns to an idle wizard on the first page. The snapshot is left alone on purpose:
// on_btn3DProbe_clicked saves it and then resets the page.
void MachiningTaskManager::resetPage()
{
    stopOriginWait();
    stockRectKnown = false;
    header = GCodeHeaderInfo();
    kind = Wizard;
    originModified = waitingForOrigin = originAppliedOnce = notifyAfterApply = false;
    pendingPageValid = appliedValid = false;
    markApplied();
    showPage(PageSetStock);
    emit sigWizardDirectRunAllowed(true);
}

void MachiningTaskManager::set3DProbeDisabled(bool disabled)
{
    form->btn3DProbe->setDisabled(disabled);
}

void MachiningTaskManager::setStopEnabled(bool enabled)
{
    form->btnImgStop->setEnabled(enabled);
}

// ---- Pages and buttons ----------------------------------------------------------------------

void MachiningTaskManager::showPage(int page)
{
    if (page < PageSetStock || page > PageRun)
        page = PageSetStock;
    form->stackedWidget->setCurrentIndex(page);
    switch (page) {
    case PageSetOrigin: enterOriginPage(); break;
    case PageAutoProbe: enterProbePage(); break;
    case PageAssist: enterAssistPage(); break;
    // The summary reads the assist switches, so these are brought up to date from the machine
    // before it is built.
    case PageRun:
        enterAssistPage();
        enterRunPage();
        break;
    default: break;
    }
    updateButtons();
    // In the wizard a direct run is offered on every page but the last, which has its own Run
    // button.
    if (kind == Wizard)
        emit sigWizardDirectRunAllowed(page != PageRun);
}

// Leaves the current page if that is allowed and returns whether the target is shown. False can
// also mean later: when the user chooses to apply a changed origin, the move is put off until the
// machine reports it.
bool MachiningTaskManager::goToPage(int target)
{
    if (waitingForOrigin)
        return false;
    if (currentPage() == PageSetOrigin && target != PageSetOrigin) {
        // An edit that was taken back, or that gives the point the machine already has, needs no
        // question.
        if (originModified && !originMatchesMachine()) {
            // The chuck warning is made part of this question, so the user is not asked twice.
            const bool chuck = chuckRisk(programBounds, fourAxis, editedOrigin(), now().geometry);
            const QString text =
                chuck ? tr("The work origin has been modified but not applied yet.\n\nWarning: the new origin is "
                               "closer to the rotary chuck than the recommended clearance. If the toolpath reaches "
                               "this area, the tool may hit the chuck or the jaws.\n\nApply the new origin before "
                               "leaving this page?")
                      : tr("The work origin has been modified but not applied yet.\nApply the new origin before "
                               "leaving this page?");
            if (JobPageModals::ask(this, tr("Work Origin"), text, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Yes)
                == QMessageBox::Yes) {
                // Set before applyOrigin, because a refusal can arrive during that call and has to
                // find the pending move to drop it. finishOriginWait shows the page on success.
                pendingPageValid = true;
                pendingPage = target;
                applyOrigin();
                return false;
            }
            {
                // After No the edits are dropped: the boxes go back to the last applied values or,
                // without any, to the machine's origin.
                UpdatingGuard guard(updating);
                if (appliedValid) {
                    selectOriginReference(appliedReference);
                    form->dWorkOriginXOffset->setValue(appliedOffsetX);
                    form->dWorkOriginYOffset->setValue(fourAxis ? 0 : appliedOffsetY);
                } else {
                    const QPointF c = machineOriginOffsets(originReference());
                    form->dWorkOriginXOffset->setValue(c.x());
                    form->dWorkOriginYOffset->setValue(c.y());
                }
            }
            originModified = false;
        }
        // Runs for an unchanged origin too, with the origin the machine really has. Cancel keeps
        // the user on this page.
        if (!passesToolRackCheck(currentWorkOrigin(now())))
            return false;
    }
    showPage(target);
    return true;
}

// Derives the buttons' state from the task kind, the page and waitingForOrigin alone, so it can be
// called after any change of these in any order.
void MachiningTaskManager::updateButtons()
{
    const int page = currentPage();
    form->widget_MachineStep->setVisible(kind == Wizard);
    form->btnTxt_cancel->setVisible(true);
    form->btnTxt_cancel->setEnabled(!waitingForOrigin);
    form->lbltitle_setOrigin->setVisible(kind == SetOriginShortcut);
    form->lbltitle_probe->setVisible(kind == AutoProbeShortcut);
    if (kind != Wizard) {
        form->btnTxt_back->hide();
        form->btnMain_nextOrRun->hide();
        // The probing shortcut has its own run buttons on the page, so it gets no Confirm.
        const bool confirm = kind != AutoProbeShortcut;
        form->btnMain_ConfirmOrExec->setVisible(confirm);
        form->btnMain_ConfirmOrExec->setEnabled(confirm && !waitingForOrigin);
        form->btnMain_ConfirmOrExec->setText(tr("Confirm"));
    } else {
        form->btnTxt_back->setVisible(page >= PageSetOrigin);
        form->btnTxt_back->setEnabled(!waitingForOrigin);
        form->btnMain_ConfirmOrExec->hide();
        form->btnMain_nextOrRun->show();
        form->btnMain_nextOrRun->setText(page == PageRun ? tr("Run") : tr("Next >"));
        form->btnMain_nextOrRun->setEnabled(!waitingForOrigin);
    }
    // In page order: position i in this array is compared with the page index to mark the current
    // step.
    QPushButton *steps[5] = {form->btnTxt_StepSetStock, form->btnTxt_StepSetOrigin, form->btnTxt_StepAutoProbe,
                             form->btnTxt_StepAssist, form->btnTxt_StepRun};
    for (int i = 0; i < 5; ++i) {
        steps[i]->setEnabled(kind == Wizard && !waitingForOrigin);
        setSelectedProperty(steps[i], i == page);
    }
}

// Next on the first four pages, Run on the last.
void MachiningTaskManager::on_btnMain_nextOrRun_clicked()
{
    const int page = currentPage();
    if (waitingForOrigin)
        return;
    if (page < PageRun) {
        goToPage(page + 1);
        return;
    }
    // Asked again here, because bounds, tool or origin may differ from when the origin page was
    // left.
    if (!passesToolRackCheck(currentWorkOrigin(now())))
        return;
    if (kind == Wizard) {
        JobRunSettings &settings = jobRunSettings();
        // The origin is stored as the machine has it, not as typed, so unapplied edits do not
        // reach the run.
        const int r = originReference();
        const QPointF offsets = machineOriginOffsets(r);
        settings.setOrigin(r, offsets.x(), offsets.y());
        settings.setScanMargin(form->chkSwitch_scanMargin->isChecked());
        storeLevelingInSettings();
        storeZProbeInSettings();
        emit sigTaskRunRequested();
    }
}

// Confirm in the settings editor and the origin shortcut. On the origin page the finishing signal
// waits for the machine; the probe page only stores its values and returns at once.
void MachiningTaskManager::on_btnMain_ConfirmOrExec_clicked()
{
    if (waitingForOrigin)
        return;
    const int page = currentPage();
    if (page == PageSetOrigin) {
        if (!passesChuckCheck(tr("Apply this work origin anyway?")))
            return;
        // Set before applyOrigin; finishOriginWait then sends the signal that fits the task kind.
        // A failure or a refused rack warning clears it.
        notifyAfterApply = true;
        // Confirm sends the origin even when nothing was edited.
        if (!originModified)
            markModified();
        applyOrigin();
    } else if (page == PageAutoProbe && kind == Settings) {
        storeLevelingInSettings();
        storeZProbeInSettings();
        emit sigConfirmedBackToSummary();
    }
}

// Goes through goToPage, so leaving the origin page backwards asks the same questions as going
// forwards. On the first page it cancels the task.
void MachiningTaskManager::on_btnTxt_back_clicked()
{
    if (waitingForOrigin)
        return;
    const int page = currentPage();
    if (page >= PageSetOrigin) {
        goToPage(page - 1);
        return;
    }
    resetPage();
    emit sigTaskCancelled();
}

void MachiningTaskManager::on_btnTxt_cancel_clicked()
{
    if (waitingForOrigin)
        return;
    // The reset comes before the signal, so a receiver finds the widget idle.
    resetPage();
    emit sigTaskCancelled();
}

void MachiningTaskManager::on_btn3DProbe_clicked()
{
    if (waitingForOrigin)
        return;
    // Saved before the reset, which clears the kind, the page and the header that the snapshot
    // needs.
    saveTaskState();
    resetPage();
    emit sig3DProbeRequested();
}

// The five step buttons work only in the wizard and use goToPage, so jumping over pages does not
// skip the checks for leaving the origin page.
void MachiningTaskManager::on_btnTxt_StepSetStock_clicked()
{
    if (kind == Wizard)
        goToPage(PageSetStock);
}

void MachiningTaskManager::on_btnTxt_StepSetOrigin_clicked()
{
    if (kind == Wizard)
        goToPage(PageSetOrigin);
}

void MachiningTaskManager::on_btnTxt_StepAutoProbe_clicked()
{
    if (kind == Wizard)
        goToPage(PageAutoProbe);
}

void MachiningTaskManager::on_btnTxt_StepAssist_clicked()
{
    if (kind == Wizard)
        goToPage(PageAssist);
}

void MachiningTaskManager::on_btnTxt_StepRun_clicked()
{
    if (kind == Wizard)
        goToPage(PageRun);
}

void MachiningTaskManager::on_btnImgStop_clicked()
{
    emit sigStopProcess();
}

// ---- Set Stock ------------------------------------------------------------------------------

int MachiningTaskManager::mountChoice() const
{
    if (form->rbMountAnchor2->isChecked())
        return 1;
    if (form->rbMountCustom->isChecked())
        return 2;
    return 0;
}

// 0 for standard, 1 for reverse on the inner teeth, 2 for reverse on the outer teeth. Outer is
// also the answer if neither card is selected.
int MachiningTaskManager::jawSetup() const
{
    if (form->rbJawStandard->isChecked())
        return 0;
    return innerToothCard->isSelected() ? 1 : 2;
}

// Millimetres the stock goes into the jaws: the user's value for the standard set-up, fixed values
// of 10 and 5 for the two reverse ones.
double MachiningTaskManager::insertionDepth() const
{
    switch (jawSetup()) {
    case 0: return form->dStockDepth->value();
    case 1: return kInnerToothDepth;
    default: return kOuterToothDepth;
    }
}

// Sets both cards together, so exactly one stays selected. Ignored unless a four-axis job uses the
// reverse set-up.
void MachiningTaskManager::selectJawCard(bool outer)
{
    if (updating || waitingForOrigin || !fourAxis || !form->rbJawReverse->isChecked())
        return;
    outerToothCard->setSelected(outer);
    innerToothCard->setSelected(!outer);
}

void MachiningTaskManager::showJawPanels()
{
    standardSetup->setVisible(form->rbJawStandard->isChecked());
    reverseSetup->setVisible(form->rbJawReverse->isChecked());
}

void MachiningTaskManager::on4AxisJawSetupChanged()
{
    auto *button = qobject_cast<QRadioButton *>(sender());
    // Changing the choice toggles two buttons, one off and one on; only the one switched on is
    // handled. A direct call has no sender and does nothing.
    if (updating || waitingForOrigin || !button || !button->isChecked())
        return;
    // The set-up just chosen starts from its defaults, so a card or depth picked earlier is not
    // kept.
    if (form->rbJawReverse->isChecked()) {
        outerToothCard->setSelected(true);
        innerToothCard->setSelected(false);
    } else {
        UpdatingGuard guard(updating);
        form->dStockDepth->setValue(kDefaultInsertionDepth);
    }
    showJawPanels();
}

void MachiningTaskManager::onStockDepthEdited()
{
    // The depth only changes the drawing of the rotary stock, which this page leaves to the panel.
}

// ---- Set Origin -----------------------------------------------------------------------------

bool MachiningTaskManager::hasAnchor2() const
{
    return !modelIsQ7(now());
}

// Codes are 1 and 2 for the anchors, 3 for the current position and 4 for the four-axis origin.
// Clearing and filling move the current row, so the guard keeps onWorkOriginBaseChanged from
// running on half-filled choices.
void MachiningTaskManager::fillOriginBox()
{
    UpdatingGuard guard(updating);
    QComboBox *box = form->comboBox_origin;
    box->clear();
    if (fourAxis) {
        box->addItem(tr("4Axis Origin"), 4);
    } else {
        box->addItem(tr("Anchor1"), 1);
        if (hasAnchor2())
            box->addItem(tr("Anchor2"), 2);
        box->addItem(tr("Current Pos"), 3);
    }
    box->setCurrentIndex(0);
}

// A reference the box does not offer leaves the choice as it is.
void MachiningTaskManager::selectOriginReference(int reference)
{
    const int index = form->comboBox_origin->findData(reference);
    if (index >= 0) {
        UpdatingGuard guard(updating);
        form->comboBox_origin->setCurrentIndex(index);
    }
}

// In a three-axis wizard the mounting buttons decide and the box counts only for a custom place;
// in the other cases the box decides. An empty box gives the default of the axis mode.
int MachiningTaskManager::originReference() const
{
    if (kind == Wizard && !fourAxis) {
        if (form->rbMountAnchor2->isChecked())
            return 2;
        if (form->rbMountAnchor1->isChecked())
            return 1;
    }
    const QVariant current = form->comboBox_origin->currentData();
    if (current.isValid())
        return current.toInt();
    return fourAxis ? 4 : 1;
}

// The origin as now typed, in machine coordinates: the base point of the reference plus the
// offsets. Base (10, 20) with offsets 5 and -3 gives (15, 17). An unknown reference counts as the
// first anchor.
QPointF MachiningTaskManager::editedOrigin() const
{
    const CNCStatus s = now();
    const auto anchor = anchorFromCode(originReference());
    const QPointF base = anchorBasePoint(anchor ? *anchor : WorkOriginAnchor::Anchor1, s);
    return base + QPointF(form->dWorkOriginXOffset->value(), fourAxis ? 0.0 : form->dWorkOriginYOffset->value());
}

// The reverse of editedOrigin: the machine's present origin as offsets from a reference. Origin
// (15, 17) with base (10, 20) gives 5 and -3. For the four-axis reference Y is reported as 0.
QPointF MachiningTaskManager::machineOriginOffsets(int reference) const
{
    const CNCStatus s = now();
    const auto anchor = anchorFromCode(reference);
    const QPointF offsets = currentWorkOrigin(s) - anchorBasePoint(anchor ? *anchor : WorkOriginAnchor::Anchor1, s);
    return QPointF(offsets.x(), reference == 4 && fourAxis ? 0.0 : offsets.y());
}

// Compares points, not references, so another anchor with offsets leading to the same place counts
// as a match.
bool MachiningTaskManager::originMatchesMachine() const
{
    return originReached(editedOrigin(), now());
}

// Sets visibility and enabled state of the origin page for the axis mode, the mounting and a
// running wait. It may also change the selected reference, so methods that record or compare the
// origin call it first.
void MachiningTaskManager::prepareOriginControls()
{
    form->label->show();
    form->comboBox_origin->show();
    const int mount = mountChoice();
    // The box follows the mounting buttons unless the place is custom: mount 1 selects reference
    // 2, mount 0 reference 1.
    if (!fourAxis && (kind == Wizard || kind == AutoProbeShortcut) && mount != 2)
        selectOriginReference(mount == 1 ? 2 : 1);
    if (fourAxis) {
        const int r = originReference();
        if (r != 3 && r != 4)
            selectOriginReference(4);
    }
    form->lblNote_setOriginInfo->setVisible(!fourAxis);
    form->label_OriginOffsetY->setVisible(!fourAxis);
    form->dWorkOriginYOffset->setVisible(!fourAxis);
    form->lblWarn_Origin->setVisible(fourAxis);
    // A rotary job has no Y offset, so the field is held at zero even though it is hidden.
    if (fourAxis) {
        UpdatingGuard guard(updating);
        form->dWorkOriginYOffset->setValue(0);
        form->dWorkOriginYOffset->setEnabled(false);
    } else {
        form->dWorkOriginYOffset->setEnabled(!waitingForOrigin);
    }
    updateSameAsCam();
    form->btnTxt_setOrigin->setEnabled(!waitingForOrigin);
    form->btnTxt_ScanMargin->setEnabled(!waitingForOrigin && scanAllowed);
    // Where an anchor mounting already fixes the reference, the box only displays it.
    form->comboBox_origin->setComboEnabled(!waitingForOrigin
                                           && (fourAxis || mount == 2 || kind == Settings || kind == SetOriginShortcut));
    form->chkSwitch_scanMargin->setEnabled(!waitingForOrigin && kind != SetOriginShortcut);
}

// Matches the conditions that on_btnTxt_AutoSetOffset_clicked checks, and limits the button to the
// wizard.
void MachiningTaskManager::updateSameAsCam()
{
    form->btnTxt_AutoSetOffset->setEnabled(kind == Wizard && stockRectKnown && !waitingForOrigin
                                           && !(!fourAxis && mountChoice() == 2));
}

// What fills the offsets depends on the task: stored settings for the editor, the machine's origin
// for the shortcuts and for the wizard. Afterwards the values are compared with the machine to
// decide whether they count as applied.
void MachiningTaskManager::enterOriginPage()
{
    prepareOriginControls();
    // The restored edits must survive, so nothing is filled in and setupTaskPage sets the modified
    // mark itself.
    if (resuming) {
        if (kind == Wizard || kind == Settings) {
            storeOriginInSettings();
            jobRunSettings().setScanMargin(form->chkSwitch_scanMargin->isChecked());
        }
        return;
    }
    if (kind == Settings) {
        loadOriginFromSettings();
        loadScanMarginFromSettings();
    } else if (kind == Wizard) {
        // Once an origin was applied in this task, the boxes keep what the user entered on later
        // visits.
        if (!originAppliedOnce)
            fillOffsetsFromMachine();
    } else {
        loadScanMarginFromSettings();
        fillOffsetsFromMachine();
    }
    if (fourAxis) {
        UpdatingGuard guard(updating);
        form->dWorkOriginYOffset->setValue(0);
    }
    // Stored settings can differ from the machine's origin, for example after it was set
    // elsewhere, and then have to be applied again.
    if (originMatchesMachine())
        markApplied();
    else
        markModified();
    if (kind == Wizard) {
        storeOriginInSettings();
        jobRunSettings().setScanMargin(form->chkSwitch_scanMargin->isChecked());
    }
}

// Expresses the machine's origin from the selected reference. With the origin at (30, 40), an
// anchor at (10, 10) shows 20 and 30, one at (0, 50) shows 30 and -10; the origin itself does not
// move.
void MachiningTaskManager::fillOffsetsFromMachine()
{
    UpdatingGuard guard(updating);
    const QPointF offsets = machineOriginOffsets(originReference());
    form->dWorkOriginXOffset->setValue(offsets.x());
    form->dWorkOriginYOffset->setValue(fourAxis ? 0 : offsets.y());
}

void MachiningTaskManager::markModified()
{
    originModified = true;
    form->btnTxt_setOrigin->setText(tr("Apply Settings"));
    updateButtons();
}

// Takes the present reference and offsets as the baseline that goToPage returns to when edits are
// dropped. Call it after the controls have their final values.
void MachiningTaskManager::markApplied()
{
    originModified = false;
    form->btnTxt_setOrigin->setText(tr("Apply Settings"));
    appliedReference = originReference();
    appliedOffsetX = form->dWorkOriginXOffset->value();
    appliedOffsetY = fourAxis ? 0 : form->dWorkOriginYOffset->value();
    appliedValid = true;
    updateButtons();
}

void MachiningTaskManager::onMountModeChanged()
{
    auto *button = qobject_cast<QRadioButton *>(sender());
    // The button switched off also reports; it is skipped so that one choice is handled once.
    if (updating || waitingForOrigin || (button && !button->isChecked()))
        return;
    if (!fourAxis) {
        prepareOriginControls();
        // For a custom place the offsets stay as they are and the box becomes free to choose.
        if (mountChoice() != 2)
            fillOffsetsFromMachine();
    }
}

// A new reference keeps the origin where it is and only changes the numbers that describe it.
void MachiningTaskManager::onWorkOriginBaseChanged()
{
    if (updating || waitingForOrigin)
        return;
    fillOffsetsFromMachine();
    if (fourAxis) {
        {
            UpdatingGuard guard(updating);
            form->dWorkOriginYOffset->setValue(0);
        }
        // Y was forced to zero, so the point may no longer be the machine's. Without that step, in
        // the other branch, the offsets come straight from the machine and count as applied.
        if (originMatchesMachine())
            markApplied();
        else
            markModified();
    } else {
        markApplied();
    }
}

// An edit is only marked here. The settings receive the origin from the machine's status, once it
// has been applied.
void MachiningTaskManager::onOffsetEdited()
{
    if (updating || waitingForOrigin)
        return;
    markModified();
}

// Derives the offsets from the stock or, on the rotary axis, from the end of the jaws. It only
// fills the boxes; the origin still has to be applied.
void MachiningTaskManager::on_btnTxt_AutoSetOffset_clicked()
{
    if (!stockRectKnown || waitingForOrigin || (!fourAxis && mountChoice() == 2))
        return;
    double x = 0;
    double y = 0;
    if (fourAxis) {
        x = jawEndOffset(insertionDepth(), now().geometry);
    } else {
        const double l = header.stockLength;
        const double w = header.stockWidth;
        // Corner 0 keeps (0, 0). For stock of 100 x 60 the codes 1 to 4 give (100, 0), (50, 30),
        // (0, 60) and (100, 60).
        switch (header.originCorner) {
        case 1: x = l; break;
        case 2: x = l / 2; y = w / 2; break;
        case 3: y = w; break;
        case 4: x = l; y = w; break;
        default: break;
        }
    }
    {
        UpdatingGuard guard(updating);
        form->dWorkOriginXOffset->setValue(x);
        form->dWorkOriginYOffset->setValue(y);
    }
    markModified();
}

// True when there is no chuck risk or the user accepts it. It judges the typed origin, not the
// machine's, so it has to be asked before applying. No is the default button.
bool MachiningTaskManager::passesChuckCheck(const QString &question)
{
    if (!chuckRisk(programBounds, fourAxis, editedOrigin(), now().geometry))
        return true;
    const QString text = tr("The work origin is closer to the rotary chuck than the recommended clearance. If the "
                                "toolpath reaches this area, the tool may hit the chuck or the jaws.")
                         + QStringLiteral("\n\n") + question;
    return JobPageModals::ask(this, tr("Warning"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// Takes the origin to judge as an argument: applyOrigin passes the new one, leaving a page or
// running passes the one the machine has. Cancel is the default button.
bool MachiningTaskManager::passesToolRackCheck(const QPointF &origin)
{
    if (!toolRackRisk(now(), programBounds, fourAxis, origin))
        return true;
    return JobPageModals::ask(this, tr("Warning"),
                              tr("The toolpath reaches the area in front of the tool rack. The tool or the spindle "
                                     "may hit the rack."),
                              QMessageBox::Ignore | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Ignore;
}

// For callers that name the axis mode themselves instead of relying on the task's; it judges the
// machine's present origin.
bool MachiningTaskManager::confirmToolRackRisk(bool isFourAxis)
{
    if (!toolRackRisk(now(), programBounds, isFourAxis, currentWorkOrigin(now())))
        return true;
    return JobPageModals::ask(this, tr("Warning"),
                              tr("The toolpath reaches the area in front of the tool rack. The tool or the spindle "
                                     "may hit the rack."),
                              QMessageBox::Ignore | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Ignore;
}

void MachiningTaskManager::on_btnTxt_setOrigin_clicked()
{
    if (waitingForOrigin)
        return;
    // Only the chuck question is asked here; applyOrigin asks about the tool rack.
    if (!passesChuckCheck(tr("Apply this work origin anyway?")))
        return;
    applyOrigin();
}

// Sends the typed origin and starts the wait. It returns before the machine has answered; the
// result arrives in finishOriginWait, by way of a status report, the timer or a refusal.
void MachiningTaskManager::applyOrigin()
{
    const QPointF target = editedOrigin();
    if (!passesToolRackCheck(target)) {
        // Nothing was sent, so a move or a finishing signal tied to this attempt must not fire
        // after a later one.
        notifyAfterApply = false;
        pendingPageValid = false;
        return;
    }
    // The goal is kept as a point, so the wait does not depend on the form or on a later change of
    // the reference's base.
    expectedOriginX = target.x();
    expectedOriginY = target.y();
    originModified = true;
    waitingForOrigin = true;
    applyStartedMs = clock();
    form->btnTxt_setOrigin->setText(tr("Setting..."));
    form->btnTxt_setOrigin->setEnabled(false);
    form->btnTxt_ScanMargin->setEnabled(false);
    form->comboBox_origin->setComboEnabled(false);
    form->chkSwitch_scanMargin->setEnabled(false);
    form->dWorkOriginXOffset->setEnabled(false);
    form->dWorkOriginYOffset->setEnabled(false);
    // These two read waitingForOrigin, so they have to follow its change above.
    updateSameAsCam();
    updateButtons();
    originTimer->start();
    // Last: the panel may refuse at once, which ends the wait through onOriginRefused.
    emit sigWorkOriginConfigured(originReference(), form->dWorkOriginXOffset->value(),
                                 fourAxis ? 0.0 : form->dWorkOriginYOffset->value());
}

// A report that completes the wait ends there; the assist switches follow with the next one.
void MachiningTaskManager::onStatusUpdated(const CNCStatus &report)
{
    if (waitingForOrigin && originReached(QPointF(expectedOriginX, expectedOriginY), report)) {
        finishOriginWait(true);
        return;
    }
    updateAssistSwitches(report);
}

void MachiningTaskManager::__onOriginWaitTick()
{
    if (!waitingForOrigin)
        return;
    // Tested before the time limit, so an origin that arrives by the last tick still counts as
    // success. The tick also covers the case that no report comes in.
    if (originReached(QPointF(expectedOriginX, expectedOriginY), now()))
        finishOriginWait(true);
    else if (clock() - applyStartedMs >= kOriginWaitLimitMs)
        finishOriginWait(false);
}

// A refusal outside a wait is ignored.
void MachiningTaskManager::onOriginRefused()
{
    if (waitingForOrigin)
        finishOriginWait(false);
}

// Harmless without a wait, so the reset paths call it unconditionally.
void MachiningTaskManager::stopOriginWait()
{
    originTimer->stop();
    waitingForOrigin = false;
}

// The single end of a wait, good or bad. It unlocks the page, settles the baseline, and then
// carries out what was put off: a page change or the finishing signal.
void MachiningTaskManager::finishOriginWait(bool ok)
{
    // Comes first, because the methods below derive the enabled state from waitingForOrigin.
    stopOriginWait();
    form->dWorkOriginXOffset->setEnabled(true);
    form->dWorkOriginYOffset->setEnabled(!fourAxis);
    if (!ok) {
        // The put-off actions are dropped, and the edit stays marked as modified so that it can be
        // sent again. The message comes last, when the page is usable again.
        notifyAfterApply = false;
        pendingPageValid = false;
        prepareOriginControls();
        markModified();
        JobPageModals::warn(this, tr("Warning"), tr("Failed to set work origin. Please retry."));
        return;
    }
    originAppliedOnce = true;
    prepareOriginControls();
    // After prepareOriginControls, which may still change the reference being recorded.
    markApplied();
    if (kind == Wizard || kind == Settings) {
        storeOriginInSettings();
        jobRunSettings().setScanMargin(form->chkSwitch_scanMargin->isChecked());
    }
    if (pendingPageValid) {
        // Cleared before the page is shown, so the move happens only once.
        pendingPageValid = false;
        showPage(pendingPage);
    }
    if (notifyAfterApply) {
        notifyAfterApply = false;
        if (kind == Settings)
            emit sigConfirmedBackToSummary();
        else if (kind == SetOriginShortcut)
            emit sigShortcutActionFinished();
    }
}

// Turns the stored reference into a mounting choice and a box entry. Reference 3 means a custom
// place; on the rotary axis anything but 3 becomes 4.
void MachiningTaskManager::loadOriginFromSettings()
{
    const JobRunSettings &settings = jobRunSettings();
    {
        UpdatingGuard guard(updating);
        int reference = 1;
        if (fourAxis) {
            reference = settings.originReference == 3 ? 3 : 4;
        } else if (settings.originReference == 1) {
            form->rbMountAnchor1->setChecked(true);
        } else if (settings.originReference == 2 && !form->rbMountAnchor2->isHidden()) {
            form->rbMountAnchor2->setChecked(true);
            reference = 2;
        } else {
            form->rbMountCustom->setChecked(true);
            reference = settings.originReference == 3 ? 3 : 1;
        }
        selectOriginReference(reference);
        form->dWorkOriginXOffset->setValue(settings.originOffsetX);
        form->dWorkOriginYOffset->setValue(fourAxis ? 0 : settings.originOffsetY);
    }
    markApplied();
}

// Stores the offsets of the origin the machine really has, so typed but unapplied values do not
// get into the settings.
void MachiningTaskManager::storeOriginInSettings()
{
    const int r = originReference();
    const QPointF offsets = machineOriginOffsets(r);
    jobRunSettings().setOrigin(r, offsets.x(), fourAxis ? 0 : offsets.y());
}

void MachiningTaskManager::loadScanMarginFromSettings()
{
    UpdatingGuard guard(updating);
    form->chkSwitch_scanMargin->setChecked(jobRunSettings().scanMargin);
}

void MachiningTaskManager::on_chkSwitch_scanMargin_toggled(bool checked)
{
    if (updating || waitingForOrigin)
        return;
    // The shortcuts change the switch for themselves only and leave the settings alone.
    if (kind == Wizard || kind == Settings)
        jobRunSettings().setScanMargin(checked);
}

void MachiningTaskManager::on_btnTxt_ScanMargin_clicked()
{
    if (waitingForOrigin || !scanAllowed)
        return;
    emit sigScanMarginRequested();
}

// ---- Auto Probe -----------------------------------------------------------------------------

QPointF MachiningTaskManager::programSpans() const
{
    return QPointF(std::max(programBounds.width(), 0.0), std::max(programBounds.height(), 0.0));
}

// Axis 0 is X, any other value Y.
int MachiningTaskManager::levelingPoints(int axis) const
{
    return countOf(axis == 0 ? form->comboBox_Ponints_X : form->comboBox_Ponints_Y);
}

int MachiningTaskManager::clearanceHeight() const
{
    return countOf(form->comboBox_ClearanceHeight);
}

// 1 is the work origin, 2 the path origin, which is also the answer for an item without a code.
int MachiningTaskManager::zProbeReference() const
{
    const QVariant current = form->comboBox_probe->currentData();
    return current.isValid() ? current.toInt() : 2;
}

// Selects the path origin and the offsets the user last entered for it or, without any, the middle
// of the program: bounds of 80 x 50 give 40 and 25.
void MachiningTaskManager::setDefaultZProbeOffsets()
{
    UpdatingGuard guard(updating);
    const int index = form->comboBox_probe->findData(2);
    form->comboBox_probe->setCurrentIndex(index >= 0 ? index : 0);
    const QPointF spans = programSpans();
    form->dZProbeXOffset->setValue(zOffsetsRemembered ? rememberedZOffsetX : spans.x() / 2);
    form->dZProbeYOffset->setValue(zOffsetsRemembered ? rememberedZOffsetY : spans.y() / 2);
}

// The second entry is the default; a box with fewer than two entries is left alone.
void MachiningTaskManager::resetLeveling()
{
    UpdatingGuard guard(updating);
    form->chkSwitch_autoLevel->setChecked(false);
    for (QComboBox *box : {form->comboBox_ClearanceHeight, form->comboBox_Ponints_X, form->comboBox_Ponints_Y})
        if (box->count() > 1)
            box->setCurrentIndex(1);
    applyLevelingRule();
}

// Chooses the point counts from the program's size. Without a usable size in both directions the
// second entry is taken, and on the rotary axis leveling is switched off and locked.
void MachiningTaskManager::pointCountsFromJob()
{
    UpdatingGuard guard(updating);
    if (fourAxis) {
        form->chkSwitch_autoLevel->setChecked(false);
        form->chkSwitch_autoLevel->setEnabled(false);
        form->comboBox_Ponints_X->setCurrentIndex(1);
        form->comboBox_Ponints_Y->setCurrentIndex(1);
    } else {
        form->chkSwitch_autoLevel->setEnabled(true);
        const QPointF spans = programSpans();
        if (spans.x() > 0 && spans.y() > 0) {
            selectCount(form->comboBox_Ponints_X, levelingPointCount(spans.x()));
            selectCount(form->comboBox_Ponints_Y, levelingPointCount(spans.y()));
        } else {
            form->comboBox_Ponints_X->setCurrentIndex(1);
            form->comboBox_Ponints_Y->setCurrentIndex(1);
        }
    }
    applyLevelingRule();
}

// Starts with probing off. A four-axis job gets zero offsets and no offset group, other jobs the
// usual defaults.
void MachiningTaskManager::zProbeDefaultsFromJob()
{
    {
        UpdatingGuard guard(updating);
        form->chkSwitch_autoZProbe->setChecked(false);
        form->widget_ZProbe->setVisible(!fourAxis);
        if (fourAxis) {
            const int index = form->comboBox_probe->findData(2);
            form->comboBox_probe->setCurrentIndex(index >= 0 ? index : 0);
            form->dZProbeXOffset->setValue(0);
            form->dZProbeYOffset->setValue(0);
        }
    }
    if (!fourAxis)
        setDefaultZProbeOffsets();
    applyZProbeGroupRule();
}

// Fills the probe page once per wizard task, but on every entry for the settings editor and the
// probing shortcut. The three rule methods run at the end, since they depend on the switches set
// here.
void MachiningTaskManager::enterProbePage()
{
    form->widget_autoLevelConfig->setVisible(!fourAxis);
    form->widget_ZProbe->setVisible(!fourAxis);
    form->btnTxt_recSetLevel->hide();
    form->btnTxt_recSetZProbe->setVisible(!fourAxis);
    form->btnTxt_recSetZProbe->setEnabled(!fourAxis);
    if (kind == Settings) {
        loadLevelingFromSettings();
        loadZProbeFromSettings();
        if (!fourAxis)
            setDefaultZProbeOffsets();
    } else if (kind == AutoProbeShortcut) {
        resetLeveling();
        pointCountsFromJob();
        zProbeDefaultsFromJob();
        // Holds to the end of this branch. The shortcut probes through its own buttons, so both
        // switches stay off.
        UpdatingGuard guard(updating);
        form->chkSwitch_autoLevel->setChecked(false);
        form->chkSwitch_autoZProbe->setChecked(false);
    } else if (levelingLoaded && zProbeLoaded) {
        if (!fourAxis)
            setDefaultZProbeOffsets();
    } else {
        loadLevelingFromSettings();
        loadZProbeFromSettings();
        if (!fourAxis)
            setDefaultZProbeOffsets();
        // The offsets shown may have replaced the stored ones, so they are written back.
        if (kind == Wizard)
            storeZProbeInSettings();
        levelingLoaded = zProbeLoaded = true;
    }
    applyLevelingRule();
    applyZProbeGroupRule();
    applySwitchRule();
    form->btnTxt_AutoLevel->setVisible(kind == AutoProbeShortcut && !fourAxis);
    form->btnTxt_ZProbe->setVisible(kind == AutoProbeShortcut);
}

// In the wizard the boxes are usable only with leveling on. The editor and the shortcut leave them
// open regardless of the switch.
void MachiningTaskManager::applyLevelingRule()
{
    form->widget_autoLevelConfig->setVisible(!fourAxis);
    const bool boxes = kind == Settings || kind == AutoProbeShortcut || form->chkSwitch_autoLevel->isChecked();
    for (CusComboBox *box : {form->comboBox_ClearanceHeight, form->comboBox_Ponints_X, form->comboBox_Ponints_Y})
        box->setComboEnabled(!fourAxis && boxes);
    form->btnTxt_AutoLevel->setEnabled(!fourAxis);
}

// Leveling needs the Z probe, so while it is on the Z switch is locked; the methods that switch
// leveling on also set the Z switch. The shortcut locks both.
void MachiningTaskManager::applySwitchRule()
{
    if (fourAxis) {
        form->chkSwitch_autoZProbe->setEnabled(kind != AutoProbeShortcut);
        return;
    }
    if (kind == AutoProbeShortcut) {
        form->chkSwitch_autoLevel->setEnabled(false);
        form->chkSwitch_autoZProbe->setEnabled(false);
        return;
    }
    form->chkSwitch_autoLevel->setEnabled(true);
    form->chkSwitch_autoZProbe->setEnabled(!form->chkSwitch_autoLevel->isChecked());
}

// The offsets can be edited only where they take effect: with Z probing on, or in the editor and
// the shortcut, and not on the rotary axis.
void MachiningTaskManager::applyZProbeGroupRule()
{
    form->widget_ZProbe->setEnabled(!fourAxis
                                    && (kind == Settings || kind == AutoProbeShortcut
                                        || form->chkSwitch_autoZProbe->isChecked()));
}

void MachiningTaskManager::loadLevelingFromSettings()
{
    const JobRunSettings &settings = jobRunSettings();
    {
        UpdatingGuard guard(updating);
        form->chkSwitch_autoLevel->setChecked(settings.autoLeveling);
        selectCount(form->comboBox_Ponints_X, settings.levelingPointsX);
        selectCount(form->comboBox_Ponints_Y, settings.levelingPointsY);
        selectCount(form->comboBox_ClearanceHeight, settings.clearanceHeight);
        // Keeps the rule that leveling brings Z probing with it, whatever the settings say.
        if (settings.autoLeveling)
            form->chkSwitch_autoZProbe->setChecked(true);
    }
    applyLevelingRule();
    applyZProbeGroupRule();
    applySwitchRule();
}

// Reads both switches, so loadLevelingFromSettings runs before it in the callers.
void MachiningTaskManager::loadZProbeFromSettings()
{
    const JobRunSettings &settings = jobRunSettings();
    {
        UpdatingGuard guard(updating);
        form->chkSwitch_autoZProbe->setChecked(settings.autoZProbe);
        // A stored reference other than 1 counts as the path origin.
        const int index = form->comboBox_probe->findData(settings.zProbeReference == 1 ? 1 : 2);
        if (index >= 0)
            form->comboBox_probe->setCurrentIndex(index);
        form->dZProbeXOffset->setValue(settings.zProbeOffsetX);
        form->dZProbeYOffset->setValue(settings.zProbeOffsetY);
        form->widget_ZProbe->setVisible(!fourAxis);
        // Repeated here because the stored probe switch, set above, may have turned it off again.
        if (form->chkSwitch_autoLevel->isChecked())
            form->chkSwitch_autoZProbe->setChecked(true);
    }
    applyZProbeGroupRule();
    applyLevelingRule();
    applySwitchRule();
}

void MachiningTaskManager::storeLevelingInSettings()
{
    jobRunSettings().setLeveling(form->chkSwitch_autoLevel->isChecked(), levelingPoints(0), levelingPoints(1),
                                 clearanceHeight());
}

void MachiningTaskManager::storeZProbeInSettings()
{
    JobRunSettings &settings = jobRunSettings();
    const bool on = form->chkSwitch_autoZProbe->isChecked();
    // The offset controls are hidden for a four-axis job, so only the switch is taken from the
    // form and the stored reference and offsets are kept.
    if (fourAxis)
        settings.setZProbe(on, settings.zProbeReference, settings.zProbeOffsetX, settings.zProbeOffsetY);
    else
        settings.setZProbe(on, zProbeReference(), form->dZProbeXOffset->value(), form->dZProbeYOffset->value());
}

// Switching leveling on switches Z probing on too. Switching it off only unlocks the Z switch and
// leaves it on.
void MachiningTaskManager::onAutoLevelSwitchToggled(bool checked)
{
    if (updating)
        return;
    if (checked) {
        {
            // The guard silences onAutoZProbeSwitchToggled, which is why the probe setting is
            // stored separately below.
            UpdatingGuard guard(updating);
            form->chkSwitch_autoZProbe->setChecked(true);
        }
        applyZProbeGroupRule();
    }
    applySwitchRule();
    applyLevelingRule();
    if (kind == Wizard || kind == Settings) {
        storeLevelingInSettings();
        if (checked) {
            JobRunSettings &settings = jobRunSettings();
            // Changes the switch alone; reference and offsets stay as stored.
            settings.setZProbe(true, settings.zProbeReference, settings.zProbeOffsetX, settings.zProbeOffsetY);
        }
    }
}

void MachiningTaskManager::onAutoZProbeSwitchToggled(bool)
{
    if (updating)
        return;
    applySwitchRule();
    applyZProbeGroupRule();
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

void MachiningTaskManager::onLevelingPointsChanged()
{
    if (updating)
        return;
    if (kind == Wizard || kind == Settings)
        storeLevelingInSettings();
}

// Measured from the work origin the offsets start at zero; from the path origin they return to the
// remembered ones or to the middle of the program.
void MachiningTaskManager::onZProbeBaseChanged()
{
    if (updating)
        return;
    {
        UpdatingGuard guard(updating);
        if (zProbeReference() == 1) {
            form->dZProbeXOffset->setValue(0);
            form->dZProbeYOffset->setValue(0);
        } else {
            const QPointF spans = programSpans();
            form->dZProbeXOffset->setValue(zOffsetsRemembered ? rememberedZOffsetX : spans.x() / 2);
            form->dZProbeYOffset->setValue(zOffsetsRemembered ? rememberedZOffsetY : spans.y() / 2);
        }
    }
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

void MachiningTaskManager::onZProbeOffsetEdited()
{
    if (updating)
        return;
    // Offsets from the work origin are not remembered, so a visit to that reference does not lose
    // those entered for the path origin.
    if (zProbeReference() == 2) {
        zOffsetsRemembered = true;
        rememberedZOffsetX = form->dZProbeXOffset->value();
        rememberedZOffsetY = form->dZProbeYOffset->value();
    }
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

// Goes back to the middle of the program and makes it the remembered value, so an offset entered
// earlier does not return.
void MachiningTaskManager::on_btnTxt_recSetZProbe_clicked()
{
    if (fourAxis || waitingForOrigin)
        return;
    const QPointF spans = programSpans();
    {
        UpdatingGuard guard(updating);
        const int index = form->comboBox_probe->findData(2);
        if (index >= 0)
            form->comboBox_probe->setCurrentIndex(index);
        form->dZProbeXOffset->setValue(spans.x() / 2);
        form->dZProbeYOffset->setValue(spans.y() / 2);
    }
    zOffsetsRemembered = true;
    // Read back from the boxes, so the values are remembered as rounded and limited there.
    rememberedZOffsetX = form->dZProbeXOffset->value();
    rememberedZOffsetY = form->dZProbeYOffset->value();
    applyZProbeGroupRule();
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

void MachiningTaskManager::on_btnTxt_AutoLevel_clicked()
{
    if (fourAxis)
        return;
    emit sigAutoLevelingRunRequested(levelingPoints(0), levelingPoints(1), clearanceHeight(), zProbeReference(),
                                     form->dZProbeXOffset->value(), form->dZProbeYOffset->value());
}

// Unlike leveling, this is not refused for a four-axis job.
void MachiningTaskManager::on_btnTxt_ZProbe_clicked()
{
    emit sigZProbeRunRequested(zProbeReference(), form->dZProbeXOffset->value(), form->dZProbeYOffset->value());
}

// ---- Assist Options and Run -----------------------------------------------------------------

void MachiningTaskManager::assistClicked(int row, bool checked)
{
    const AssistRow &commands = kAssistCommands[row];
    if (!commands.on)
        return;
    emit sigExecCommand(QString::fromLatin1(checked ? commands.on : commands.off));
    lastUserToggle[form->assistSwitch[row]] = clock();
}

// These handlers follow clicks, which Qt does not report for setChecked. A switch updated from a
// status report therefore sends no command of its own.
void MachiningTaskManager::on_chkSwitch_AutoVacuum_clicked(bool checked)
{
    assistClicked(Vacuum, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoBlow_clicked(bool checked)
{
    assistClicked(Blow, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoBedClean_clicked(bool checked)
{
    assistClicked(BedClean, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoExtOut_clicked(bool checked)
{
    assistClicked(ExtOut, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoStaticElecRemoval_clicked(bool checked)
{
    assistClicked(AntiStatic, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoDelayRecord_clicked(bool checked)
{
    assistClicked(TimeLapse, checked);
}

// Lets the switches follow the machine, except those clicked less than kSwitchHoldOffMs ago.
void MachiningTaskManager::updateAssistSwitches(const CNCStatus &report)
{
    const std::pair<int, bool> flags[] = {
        {Vacuum, report.vacuumAuto},       {Blow, report.airBlowAuto},           {BedClean, report.bedCleanAuto},
        {ExtOut, report.extOutAuto},       {AntiStatic, report.antiStaticAuto}, {TimeLapse, report.delayRecordAuto != 0},
    };
    const qint64 t = clock();
    for (const auto &[row, on] : flags) {
        QCheckBox *box = form->assistSwitch[row];
        const auto last = lastUserToggle.constFind(box);
        if (last != lastUserToggle.constEnd() && t - *last < kSwitchHoldOffMs)
            continue;
        // For metal the anti-static switch stays off and locked, whatever the machine reports.
        if (row == AntiStatic && header.materialIsMetal) {
            box->setChecked(false);
            box->setEnabled(false);
            continue;
        }
        box->setChecked(on);
    }
}

// Sends the off command only when the switch was on, so repeated calls do not repeat it. The
// hold-off then keeps an older report from being taken over.
void MachiningTaskManager::applyAntiStaticRule()
{
    QCheckBox *box = form->assistSwitch[AntiStatic];
    if (header.materialIsMetal) {
        if (box->isChecked()) {
            box->setChecked(false);
            emit sigExecCommand(QString::fromLatin1(kAssistCommands[AntiStatic].off));
            lastUserToggle[box] = clock();
        }
        box->setEnabled(false);
    } else {
        box->setEnabled(true);
    }
}

// Shows the rows that fit the machine model, takes over its reported states and applies the rule
// for metal last, so that it has the final word on the anti-static switch.
void MachiningTaskManager::enterAssistPage()
{
    const CNCStatus s = now();
    const int m = s.info.modelCode;
    // With the model still unknown the rows keep their present visibility. Model 1, for example,
    // hides the vacuum and shows the external output.
    if (m != -1) {
        form->assistContainer[Vacuum]->setVisible(m != 1);
        form->assistContainer[ExtOut]->setVisible(m == 0 || m == 1 || m == 4);
        for (int row : {Blow, BedClean, AntiStatic})
            form->assistContainer[row]->setVisible(m == 2 || m == 3);
        form->assistContainer[Mql]->setVisible(m == 5 || m == 6);
    }
    form->assistContainer[Mql]->setEnabled(false);
    form->assistContainer[TimeLapse]->setVisible(modelIsQ7(s));
    updateAssistSwitches(s);
    applyAntiStaticRule();
}

// Builds the summary from the form and the machine's status without changing either. It has to be
// called again whenever one of them changes, as retranslate does for the language.
void MachiningTaskManager::enterRunPage()
{
    const CNCStatus s = now();
    const int m = s.info.modelCode;
    // Unlike on the assist page, an unknown model hides these rows.
    const bool known = m != -1;
    form->runContainer[Vacuum]->setVisible(known && (m == 0 || m == 2 || m == 3 || m == 4));
    form->runContainer[ExtOut]->setVisible(known && (m == 0 || m == 1 || m == 4));
    for (int row : {Blow, BedClean, AntiStatic})
        form->runContainer[row]->setVisible(known && (m == 2 || m == 3));
    form->runContainer[TimeLapse]->setVisible(modelIsQ7(s));
    const QString on = tr("On");
    const QString off = tr("Off");
    // Covers the six rows that have commands; the row with index 6 is left out.
    for (int row = 0; row < 6; ++row)
        form->runValue[row]->setText(form->assistSwitch[row]->isChecked() ? on : off);

    const int r = originReference();
    // Shows the origin the machine has, the same one that a run stores in the settings.
    const QPointF offsets = machineOriginOffsets(r);
    QString name;
    switch (r) {
    case 2: name = tr("Anchor2"); break;
    case 3: name = tr("Current Pos"); break;
    case 4: name = tr("4Axis Origin"); break;
    default: name = tr("Anchor1"); break;
    }
    form->lblOriginInfo->setText(tr("(%1, %2) from %3")
                                     .arg(QString::number(offsets.x(), 'f', 3), QString::number(offsets.y(), 'f', 3),
                                          name));
    form->lblScanMarginInfo->setText(form->chkSwitch_scanMargin->isChecked() ? on : off);
    // The casts give the list one common element type, since the form's members may differ in
    // class.
    for (QWidget *w : {static_cast<QWidget *>(form->summaryIcon[2]), static_cast<QWidget *>(form->summaryTitle[2]),
                       static_cast<QWidget *>(form->lblLevelingInfo)})
        w->setVisible(!fourAxis);
    if (fourAxis || !form->chkSwitch_autoLevel->isChecked())
        form->lblLevelingInfo->setText(off);
    else
        form->lblLevelingInfo->setText(on + QStringLiteral(", ")
                                       + tr("X Points:%1  Y Points: %2  Height: %3")
                                             .arg(levelingPoints(0))
                                             .arg(levelingPoints(1))
                                             .arg(clearanceHeight()));
    if (!form->chkSwitch_autoZProbe->isChecked())
        form->lblZProbeInfo->setText(off);
    else if (fourAxis)
        form->lblZProbeInfo->setText(on + QStringLiteral(", ") + tr("Fixed Pos"));
    else
        form->lblZProbeInfo->setText(
            on + QStringLiteral(", ")
            + tr("(%1, %2) from %3")
                  .arg(QString::number(form->dZProbeXOffset->value(), 'f', 3),
                       QString::number(form->dZProbeYOffset->value(), 'f', 3),
                       zProbeReference() == 1 ? tr("Work Origin") : tr("Path Origin")));
}

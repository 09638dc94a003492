/*
 * Leads the user through preparing a job on five stacked pages, from stock mounting to the run, or
 * shows a single page for a shortcut or a settings change. A task starts by storing the job's
 * header and axis mode and resetting the controls; the user's moves then pass through goToPage,
 * which can hold them back, while showPage switches without asking. waitingForOrigin blocks
 * navigation until an origin request ends, and `updating` is held while code changes the controls.
 * The results go into the shared jobRunSettings, and the owner learns of the outcome through
 * signals.
 */
#include "MachiningTaskManager.h"

#include "internal/CollisionChecks.h"
#include "JobPageModals.h"
#include "JobRunSettings.h"
#include "WorkOriginAnchors.h"
#include "internal/MachiningTaskForm.h"
#include "internal/MachiningTaskHelpers.h"
#include "internal/MountChoiceCard.h"
#include "internal/ProbeResources.h"

#include <machine/CNCStateManager.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first call starts the timer and returns about 0; later calls count from there. The timer is
// static, so managers that use this default clock share one time base.
qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

// An empty clock or status source is replaced by the real one, so callers can pass their own to
// control time and machine state. Controls get their starting values before the connects further
// down, so these first changes do not run the slots.
MachiningTaskManager::MachiningTaskManager(QWidget *parent, SteadyClock steadyClock,
                                           StatusSource source)
    : QWidget(parent), form(std::make_unique<jobui::MachiningTaskForm>()),
      clock(steadyClock ? std::move(steadyClock) : SteadyClock(steadyMs)),
      status(source ? std::move(source)
                    : StatusSource([] { return CNCStateManager::instance().machineStatus(); }))
{
    // The jaw set-up pictures are kept with the probing ones.
    registerProbeResources();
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
    // The item data, not the index, identifies the probe base: the first entry carries 2 and the
    // second 1. Code that selects an entry must search by data.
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
    // The default depth is also the upper limit, so the user can reduce it but not go beyond it.
    form->dStockDepth->setRange(0, kDefaultInsertionDepth);
    form->dStockDepth->setValue(kDefaultInsertionDepth);
    standardSetup = new QWidget(form->wgtChild_4axisSetup);
    standardSetup->setObjectName(QStringLiteral("wgtStandardSetup"));
    standardSetup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *standardLayout = new QVBoxLayout(standardSetup);
    standardLayout->setSpacing(8);
    // The row has no parent widget yet; addLayout below moves the form's label and spin box under
    // standardSetup, so hiding that panel hides them as well.
    auto *depthRow = new QHBoxLayout;
    depthRow->setSpacing(10);
    depthRow->addWidget(form->label_standard);
    depthRow->addWidget(form->dStockDepth);
    depthRow->addStretch();
    standardLayout->addLayout(depthRow);
    auto *jawImage = new QLabel(standardSetup);
    jawImage->setObjectName(QStringLiteral("lbl_standardJawDiagram"));
    jobui::MountChoiceCard::setPicture(jawImage,
                                       QStringLiteral(":/images/MachingTask/rotray_standard.svg"));
    standardLayout->addWidget(jawImage, 0, Qt::AlignLeft | Qt::AlignTop);
    // The standard panel goes to the top of the set-up layout and the reverse panel is appended at
    // its end.
    form->setupLayout->insertWidget(0, standardSetup);
    reverseSetup = new QWidget(form->wgtChild_4axisSetup);
    reverseSetup->setObjectName(QStringLiteral("wgtReverseSetup"));
    auto *reverseLayout = new QHBoxLayout(reverseSetup);
    reverseLayout->setSpacing(16);
    outerToothCard = new jobui::MountChoiceCard(
        QStringLiteral("cardOuterTooth"), tr("Outer-Tooth Clamping"),
        QStringLiteral(":/images/MachingTask/rotray_reverse_outer.svg"), reverseSetup);
    innerToothCard = new jobui::MountChoiceCard(
        QStringLiteral("cardInnerTooth"), tr("Inner-Tooth Clamping"),
        QStringLiteral(":/images/MachingTask/rotray_reverse_inner.svg"), reverseSetup);
    reverseLayout->addWidget(outerToothCard);
    reverseLayout->addWidget(innerToothCard);
    reverseLayout->addStretch();
    form->setupLayout->addWidget(reverseSetup);
    // The argument tells the two cards apart: true stands for outer-tooth clamping, false for
    // inner-tooth.
    outerToothCard->onClicked = [this] { selectJawCard(true); };
    innerToothCard->onClicked = [this] { selectJawCard(false); };
    // Reverse jaws with the outer-tooth card are the starting choice, the same one prepareForJob
    // returns to for each job.
    form->rbJawReverse->setChecked(true);
    outerToothCard->setSelected(true);
    innerToothCard->setSelected(false);
    showJawPanels();

    form->rbMountAnchor1->setChecked(true);
    form->widget_4axis->hide();
    form->btnTxt_recSetLevel->hide();
    form->lbltitle_setOrigin->hide();
    form->lbltitle_probe->hide();
    form->assistSwitch[jobui::task::Mql]->setEnabled(false);

    originTimer = new QTimer(this);
    originTimer->setInterval(kOriginWaitTickMs);
    resetLeveling();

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
    // Needs the two cards created above, since it sets their titles.
    retranslate();
    updateButtons();
    emit sigWizardDirectRunAllowed(true);
}

MachiningTaskManager::~MachiningTaskManager()
{
    // The timer is a child object, deleted by the base class after `form` is already gone, so it
    // is stopped here first.
    originTimer->stop();
}

void MachiningTaskManager::setProgramBounds(const QRectF &bounds)
{
    // Just stored. startTask and showTaskPage copy the bounds into the run settings, so set them
    // before starting a task; the chuck warning in goToPage reads the current value.
    programBounds = bounds;
}

int MachiningTaskManager::currentPage() const
{
    return form->stackedWidget->currentIndex();
}

void MachiningTaskManager::changeEvent(QEvent *event)
{
    // retranslateUi comes first because it rewrites the form's own texts; retranslate then puts
    // back those that depend on the job or on a running origin request.
    if (event->type() == QEvent::LanguageChange) {
        form->retranslateUi(this);
        retranslate();
    }
    QWidget::changeEvent(event);
}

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
        // Texts are chosen by item data, so this works whichever references the box holds and in
        // whatever order. The guard marks the renaming as a change made by code.
        jobui::task::UpdatingGuard guard(updating);
        QComboBox *box = form->comboBox_origin;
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
    // The caption follows the wait state, so changing the language during an origin request does
    // not make the button look ready again.
    form->btnTxt_setOrigin->setText(waitingForOrigin ? tr("Setting...") : tr("Apply Settings"));
    updateButtons();
    if (currentPage() == PageRun)
        enterRunPage();
}

// ---- Tasks ----------------------------------------------------------------------------------

void MachiningTaskManager::prepareForJob(bool isFourAxis, const GCodeHeaderInfo &jobHeader)
{
    // A wait left over from an earlier task has to end before its flags are cleared, or its ticks
    // would go on into the new job.
    stopOriginWait();
    fourAxis = isFourAxis;
    header = jobHeader;
    // Both modes need a positive length and width, but the corner code counts only on three axes.
    // A code of 5 rules out the rectangle there and makes no difference on a rotary job.
    stockRectKnown = header.stockLength > 0 && header.stockWidth > 0 && (fourAxis || header.originCorner <= 4);
    originModified = waitingForOrigin = originAppliedOnce = notifyAfterApply = false;
    pendingPageValid = appliedValid = levelingLoaded = false;
    {
        jobui::task::UpdatingGuard guard(updating);
        form->rbMountAnchor1->setChecked(true);
        fillOriginBox();
    }
    // Taken after the origin box has been refilled, so the baseline for later edits belongs to
    // this job and not the previous one.
    markApplied();
    // The second anchor is offered when hasAnchor2 reports one and the job is not rotary; the
    // radio button and the diagram both follow this value.
    const bool anchor2 = hasAnchor2() && !fourAxis;
    form->rbMountAnchor2->setVisible(anchor2);
    if (!anchor2 && form->rbMountAnchor2->isChecked()) {
        jobui::task::UpdatingGuard guard(updating);
        form->rbMountAnchor1->setChecked(true);
    }
    // The diagram is optional, and the task works without it.
    if (diagram) {
        diagram->setRotaryMode(fourAxis);
        diagram->setTrackMachineOrigin(false);
        diagram->clearStockOverlay();
        diagram->setSizeLabelVisible(true);
        // The outline variant uses the jaw codes: 0 standard, 1 reverse with inner teeth, 2
        // reverse with outer teeth. 2 therefore matches the defaults set on the controls below.
        diagram->setOutlineVariant(2);
        diagram->updateFromStatus();
        diagram->setSecondAnchorVisible(anchor2);
    }
    form->widget_3axis->setVisible(!fourAxis);
    form->widget_4axis->setVisible(fourAxis);
    {
        jobui::task::UpdatingGuard guard(updating);
        form->rbJawReverse->setChecked(true);
        form->dStockDepth->setValue(kDefaultInsertionDepth);
        outerToothCard->setSelected(true);
        innerToothCard->setSelected(false);
        showJawPanels();
    }
    retranslate();
}

void MachiningTaskManager::startTask(int page, int taskKind, bool isFourAxis, const GCodeHeaderInfo &jobHeader,
                                     bool allowScan)
{
    // The two shortcuts initialize the run settings from the job themselves. The other kinds skip
    // this and leave the settings as they stand.
    if (taskKind == SetOriginShortcut || taskKind == AutoProbeShortcut) {
        jobui::JobProgram program{programBounds, jobHeader.stockLength, jobHeader.stockWidth,
                                  jobHeader.stockHeight};
        jobui::jobRunSettings().initForJob(isFourAxis, program, now());
    }
    // Drops a stored snapshot, so setupTaskPage cannot bring back an earlier task once a new one
    // has begun.
    resetTaskState();
    scanAllowed = allowScan;
    // The range test relies on Wizard being the lowest kind and AutoProbeShortcut the highest.
    // Anything outside becomes Wizard, and the kind must be set before showPage because the
    // buttons depend on it.
    kind = taskKind >= Wizard && taskKind <= AutoProbeShortcut ? taskKind : Wizard;
    prepareForJob(isFourAxis, jobHeader);
    showPage(page);
}

void MachiningTaskManager::showTaskPage(bool isFourAxis, const GCodeHeaderInfo &jobHeader, bool allowScan)
{
    jobui::JobProgram program{programBounds, jobHeader.stockLength, jobHeader.stockWidth,
                              jobHeader.stockHeight};
    // The settings must be initialized for this job before the load calls below copy them into the
    // controls.
    jobui::jobRunSettings().initForJob(isFourAxis, program, now());
    resetTaskState();
    kind = Wizard;
    scanAllowed = allowScan;
    // Comes before the loads because it puts the origin box back to its defaults and clears
    // levelingLoaded, which would undo them.
    prepareForJob(isFourAxis, jobHeader);
    loadOriginFromSettings();
    loadScanMarginFromSettings();
    loadLevelingFromSettings();
    loadZProbeFromSettings();
    // Set after the loads, to record that the leveling and probe controls now hold the values from
    // the settings.
    levelingLoaded = zProbeLoaded = true;
    applyAntiStaticRule();
    showPage(PageSetStock);
    emit sigWizardDirectRunAllowed(true);
}

void MachiningTaskManager::saveTaskState()
{
    // Collects the task in a local snapshot and stores it in one step at the end. It reads the
    // live controls, so it must run before resetPage clears the header, kind and origin flags.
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
    const QVariant current = form->comboBox_origin->currentData();
    // An origin box with no current entry falls back to the usual reference: 4 for a rotary job, 1
    // (Anchor1) otherwise.
    s.originReference = current.isValid() ? current.toInt() : (fourAxis ? 4 : 1);
    s.originOffsetX = form->dWorkOriginXOffset->value();
    // Rotary jobs have no Y offset, so 0 is saved here and put back by setupTaskPage whatever the
    // field shows.
    s.originOffsetY = fourAxis ? 0 : form->dWorkOriginYOffset->value();
    s.scanMargin = form->chkSwitch_scanMargin->isChecked();
    s.originModified = originModified;
    s.originAppliedOnce = originAppliedOnce;
    s.levelingLoaded = levelingLoaded;
    s.zProbeLoaded = zProbeLoaded;
    // The last applied origin is kept beside the edited one, so that declining to apply a change
    // after the return can still go back to it.
    s.appliedValid = appliedValid;
    s.appliedReference = appliedReference;
    s.appliedOffsetX = appliedOffsetX;
    s.appliedOffsetY = appliedOffsetY;
    savedTask = s;
}

bool MachiningTaskManager::setupTaskPage(bool afterProbe)
{
    // A snapshot can be used once: without one, or on a second call, this returns false and leaves
    // the page alone. With afterProbe the offsets come from the machine; without it the user's
    // edited values return.
    if (!savedTask.valid)
        return false;
    // Copied because resetTaskState on the next line wipes the member.
    const TaskState s = savedTask;
    resetTaskState();
    resuming = !afterProbe;
    kind = s.kind;
    scanAllowed = s.scanAllowed;
    // Resets the controls to the job's defaults, so the saved choices have to be restored after
    // it.
    prepareForJob(s.fourAxis, s.header);
    {
        jobui::task::UpdatingGuard guard(updating);
        // isHidden tells whether the button itself was hidden, whereas isVisible would also be
        // false while the whole page is off screen. If the second anchor is no longer offered, the
        // choice falls back to the first.
        if (s.mountChoice == 1 && !form->rbMountAnchor2->isHidden())
            form->rbMountAnchor2->setChecked(true);
        else if (s.mountChoice == 2)
            form->rbMountCustom->setChecked(true);
        else
            form->rbMountAnchor1->setChecked(true);
        if (s.fourAxis) {
            (s.jawSetup != 0 ? form->rbJawReverse : form->rbJawStandard)->setChecked(true);
            form->dStockDepth->setValue(s.insertionDepth);
            // With standard jaws (0) the outer-tooth card is still marked, so it is the one
            // preselected if the user switches to reverse.
            outerToothCard->setSelected(s.jawSetup != 1);
            innerToothCard->setSelected(s.jawSetup == 1);
            showJawPanels();
            if (diagram)
                diagram->setOutlineVariant(s.jawSetup);
        }
        selectOriginReference(s.originReference);
        // After probing, the saved offsets are out of date because the origin may have moved;
        // fillOffsetsFromMachine supplies them further down.
        if (!afterProbe) {
            form->dWorkOriginXOffset->setValue(s.originOffsetX);
            form->dWorkOriginYOffset->setValue(s.fourAxis ? 0 : s.originOffsetY);
        }
        form->chkSwitch_scanMargin->setChecked(s.scanMargin);
    }
    setDiagramScanMargin(s.scanMargin);
    loadLevelingFromSettings();
    loadZProbeFromSettings();
    // The flags come from the snapshot and are written after the loads, so they tell what had been
    // loaded when the task was left.
    levelingLoaded = s.levelingLoaded;
    zProbeLoaded = s.zProbeLoaded;
    originAppliedOnce = s.originAppliedOnce;
    if (afterProbe) {
        // The probed origin is also recorded as the applied one, so leaving the page does not ask
        // about a change the user never made.
        fillOffsetsFromMachine();
        markApplied();
        showPage(s.page);
        resuming = false;
        // The probe's origin may reach the status only after the page is back.
        followingMachine = true;
    } else {
        // The baseline returns before the page is shown, because prepareForJob has replaced it
        // with that of the default controls.
        appliedValid = s.appliedValid;
        appliedReference = s.appliedReference;
        appliedOffsetX = s.appliedOffsetX;
        appliedOffsetY = s.appliedOffsetY;
        showPage(s.page);
        // Decided after showPage, so that the saved state has the last word over anything the page
        // does on entry.
        if (s.originModified)
            markModified();
        else
            originModified = false;
        resuming = false;
    }
    return true;
}

void MachiningTaskManager::resetTaskState()
{
    savedTask = TaskState();
}

void MachiningTaskManager::clearRememberedZOffsets()
{
    zOffsetsRemembered = false;
    rememberedZOffsetX = rememberedZOffsetY = 0;
}

void MachiningTaskManager::applyTaskSettings(bool isFourAxis, const GCodeHeaderInfo &jobHeader)
{
    fourAxis = isFourAxis;
    header = jobHeader;
    // Unlike prepareForJob, this counts the rectangle as known on three-axis jobs only, so a
    // rotary job gets no stock overlay here.
    stockRectKnown = !fourAxis && header.stockLength > 0 && header.stockWidth > 0 && header.originCorner <= 4;
    loadOriginFromSettings();
    loadLevelingFromSettings();
    loadZProbeFromSettings();
    // The controls are filled from the settings even without a diagram; the rest is drawing.
    if (!diagram)
        return;
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    diagram->setRotaryMode(fourAxis);
    diagram->setTrackMachineOrigin(false);
    diagram->setWorkOriginVisible(true);
    diagram->setToolpathAreaVisible(true);
    diagram->setLegendVisible(true);
    diagram->setLegendMode(0);
    diagram->clearPlacementPoint();
    diagram->setTargetAreaVisible(false);
    const int r = settings.originReference;
    // Just references 1 and 2 are anchors. The current position (3) and the rotary origin (4)
    // highlight none.
    diagram->setActiveAnchor(r == 1 || r == 2 ? r : 0);
    diagram->setWorkOrigin(jobui::currentWorkOrigin(now()), true);
    // The leveling grid is drawn for three-axis jobs alone, even if the setting is on for a rotary
    // one.
    if (!fourAxis && settings.autoLeveling) {
        diagram->setAutoLevelGrid(settings.levelingPointsX, settings.levelingPointsY);
        diagram->setAutoLevelVisible(true);
    } else {
        diagram->setAutoLevelVisible(false);
    }
    if (!settings.autoZProbe) {
        diagram->setZProbeVisible(false);
    } else if (fourAxis) {
        // On a rotary job the probe mark follows the job; on three axes it sits at the position
        // worked out from the settings just loaded.
        diagram->setZProbeFollowsJob();
        diagram->setZProbeVisible(true);
    } else {
        diagram->setZProbePoint(zProbePosition(), true);
    }
    if (stockRectKnown)
        drawStockAroundOrigin();
    else
        diagram->clearStockOverlay();
}

void MachiningTaskManager::resetPage()
{
    // Ends the wait before the state is cleared. The snapshot in savedTask is left alone on
    // purpose of the call order in on_btn3DProbe_clicked, which saves first and resets afterwards.
    stopOriginWait();
    if (diagram) {
        diagram->clearStockOverlay();
        // Hands the diagram back to following the machine's origin, which prepareForJob and
        // applyTaskSettings switch off for a task.
        diagram->setTrackMachineOrigin(true);
        diagram->updateFromStatus();
    }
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
    // An unknown page number leads to the stock page. None of the questions in goToPage are asked
    // here, so use that one for moves made by the user.
    if (page < PageSetStock || page > PageRun)
        page = PageSetStock;
    form->stackedWidget->setCurrentIndex(page);
    switch (page) {
    case PageSetOrigin: enterOriginPage(); break;
    case PageAutoProbe: enterProbePage(); break;
    case PageAssist: enterAssistPage(); break;
    case PageRun:
        // The step buttons can jump straight to the run page, so the assist page's entry work is
        // done first.
        enterAssistPage();
        enterRunPage();
        break;
    default: break;
    }
    // Must follow the page switch, because the buttons are derived from the page now showing.
    updateButtons();
    refreshDiagram();
    if (kind == Wizard)
        emit sigWizardDirectRunAllowed(page != PageRun);
}

bool MachiningTaskManager::goToPage(int target)
{
    // Returns true only when the target is shown. False can also mean that the origin is being
    // applied and the move is still pending, so callers must not take it as a refusal.
    if (waitingForOrigin)
        return false;
    if (currentPage() == PageSetOrigin && target != PageSetOrigin) {
        // The flag alone is not enough: if the edited values agree with the machine's origin
        // again, there is nothing to apply and no question.
        if (originModified && !originMatchesMachine()) {
            // The chuck risk changes the wording only; the answer is handled the same way in both
            // cases.
            const bool chuck =
                jobui::chuckRisk(programBounds, fourAxis, editedOrigin(), now().geometry);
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
                // The target is stored before applyOrigin starts, so that it is known when the
                // request completes. The page stays where it is for now.
                pendingPageValid = true;
                pendingPage = target;
                applyOrigin();
                return false;
            }
            {
                // On No, the fields go back to the last applied origin or, when there is none, to
                // the machine's origin expressed from the selected reference. Under the guard this
                // does not count as a new edit.
                jobui::task::UpdatingGuard guard(updating);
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
        // Comes after the origin question, so the risk is judged once the edit has been dropped or
        // found to match the machine.
        if (!confirmToolRackRisk(fourAxis))
            return false;
        // Accepting the clearance changes the origin, so the user stays on this page instead of
        // moving on.
        if (offerAutomaticClearance()) {
            applyAutomaticClearance();
            return false;
        }
    }
    showPage(target);
    return true;
}

void MachiningTaskManager::updateButtons()
{
    // Works out the buttons from the page, the kind and waitingForOrigin, so call it after
    // changing any of them.
    const int page = currentPage();
    form->widget_MachineStep->setVisible(kind == Wizard);
    form->btnTxt_cancel->setVisible(true);
    form->btnTxt_cancel->setEnabled(!waitingForOrigin);
    form->lbltitle_setOrigin->setVisible(kind == SetOriginShortcut);
    form->lbltitle_probe->setVisible(kind == AutoProbeShortcut);
    if (kind != Wizard) {
        form->btnTxt_back->hide();
        form->btnMain_nextOrRun->hide();
        // Outside the wizard a single Confirm button replaces Back and Next, and the probe
        // shortcut goes without it.
        const bool confirm = kind != AutoProbeShortcut;
        form->btnMain_ConfirmOrExec->setVisible(confirm);
        form->btnMain_ConfirmOrExec->setEnabled(confirm && !waitingForOrigin);
        form->btnMain_ConfirmOrExec->setText(tr("Confirm"));
    } else {
        // The first page has nothing to go back to, so Back starts with the origin page.
        form->btnTxt_back->setVisible(page >= PageSetOrigin);
        form->btnTxt_back->setEnabled(!waitingForOrigin);
        form->btnMain_ConfirmOrExec->hide();
        form->btnMain_nextOrRun->show();
        form->btnMain_nextOrRun->setText(page == PageRun ? tr("Run") : tr("Next >"));
        form->btnMain_nextOrRun->setEnabled(!waitingForOrigin);
    }
    // The order must match the page numbers, because the index is compared with the current page
    // to mark the step.
    QPushButton *steps[5] = {form->btnTxt_StepSetStock, form->btnTxt_StepSetOrigin, form->btnTxt_StepAutoProbe,
                             form->btnTxt_StepAssist, form->btnTxt_StepRun};
    for (int i = 0; i < 5; ++i) {
        steps[i]->setEnabled(kind == Wizard && !waitingForOrigin);
        jobui::task::setSelectedProperty(steps[i], i == page);
    }
}

void MachiningTaskManager::on_btnMain_nextOrRun_clicked()
{
    const int page = currentPage();
    if (waitingForOrigin)
        return;
    if (page < PageRun) {
        goToPage(page + 1);
        return;
    }
    // Repeated here because goToPage checks this only when leaving the origin page. Jumping from
    // the stock step straight to Run never passes that point.
    if (!confirmToolRackRisk(fourAxis))
        return;
    if (offerAutomaticClearance()) {
        // The origin page is opened first, so the user sees the fields that the clearance changes.
        goToPage(PageSetOrigin);
        applyAutomaticClearance();
        return;
    }
    if (kind == Wizard) {
        jobui::JobRunSettings &settings = jobui::jobRunSettings();
        const int r = originReference();
        // The offsets come from the machine's origin and not from the spin boxes, so an edit that
        // was never applied does not reach the settings.
        const QPointF offsets = machineOriginOffsets(r);
        settings.setOrigin(r, offsets.x(), offsets.y());
        settings.setScanMargin(form->chkSwitch_scanMargin->isChecked());
        storeLevelingInSettings();
        storeZProbeInSettings();
        // Emitted last, because a directly connected receiver runs at once and must find the
        // settings complete.
        emit sigTaskRunRequested();
    }
}

void MachiningTaskManager::on_btnMain_ConfirmOrExec_clicked()
{
    if (waitingForOrigin)
        return;
    const int page = currentPage();
    if (page == PageSetOrigin) {
        // A failed chuck check ends the confirmation before any flag is set or request started.
        if (!passesChuckCheck())
            return;
        notifyAfterApply = true;
        // Confirm applies the origin even if nothing was edited, so an untouched page is marked as
        // modified first.
        if (!originModified)
            markModified();
        applyOrigin();
    } else if (page == PageAutoProbe && kind == Settings) {
        storeLevelingInSettings();
        storeZProbeInSettings();
        emit sigConfirmedBackToSummary();
    }
}

void MachiningTaskManager::on_btnTxt_back_clicked()
{
    if (waitingForOrigin)
        return;
    const int page = currentPage();
    // Going back also passes through goToPage, so an unapplied origin is asked about in this
    // direction too. On the first page this acts as Cancel.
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
    // resetPage switches pages without goToPage, so cancelling drops an unapplied origin without a
    // question.
    resetPage();
    emit sigTaskCancelled();
}

void MachiningTaskManager::on_btn3DProbe_clicked()
{
    if (waitingForOrigin)
        return;
    // The order matters: resetPage clears the header and kind that the snapshot needs.
    // setupTaskPage later rebuilds the task from it.
    saveTaskState();
    resetPage();
    emit sig3DProbeRequested();
}

void MachiningTaskManager::on_btnTxt_StepSetStock_clicked()
{
    // Steps may be taken in any order; the conditions for leaving a page are in goToPage.
    if (kind == Wizard)
        goToPage(PageSetStock);
}

void MachiningTaskManager::on_btnTxt_StepSetOrigin_clicked()
{
    // Clicking this step while its page is open skips the leaving checks, since the target is the
    // current page, and enters the page again.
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
    // Opens the run page without starting the job; that takes a further click on Run, with its own
    // checks.
    if (kind == Wizard)
        goToPage(PageRun);
}

void MachiningTaskManager::on_btnImgStop_clicked()
{
    // Passed on in every state, including while an origin request is pending, when the other
    // buttons do nothing.
    emit sigStopProcess();
}

/*
 * Builds and runs the side page on which PCB objects, the bottom-side alignment and the
 * registration pins are adjusted. User input leaves the page as signals; the owner answers through
 * setters, which store state in members and block widget signals so that an answer is not sent
 * back as a new request. Widget state is derived from those members in three places:
 * retranslateUi() for texts, updateBottomAlignmentControls() for the bottom-side sections, and
 * updatePinControls() for the pin section and the move button. A setter must therefore store its
 * value first and then call the helpers that read it. The page reads the project only for the
 * stock size and writes nothing to it.
 */
#include "PCBAlignmentWidget.h"

#include "internal/PCBMillimeterInput.h"
#include "internal/PCBRegistrationPinDiameterSpinBox.h"

#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The board mode for which the bottom page gets its alignment sections. It is compared with the
// plain int given to setPageContext(), so the callers' numbering has to agree with it. Mode 0 is
// treated separately in retranslateUi().
constexpr int kDoubleSided = 3;

// Creates a section frame and hands its layout back through the reference parameter. The
// constructor reuses one pointer for successive sections, so the rows of a section must be added
// before the next call redirects that pointer.
QFrame *groupFrame(const char *name, const char *layoutName, QWidget *parent, QVBoxLayout *&layout)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    layout = new QVBoxLayout(frame);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setSpacing(10);
    layout->setContentsMargins(12, 12, 12, 12);
    return frame;
}

// Makes a named label without text; retranslateUi() fills in the words, so a language change needs
// no new widgets.
QLabel *label(const char *name, QWidget *parent, bool wrap = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(wrap);
    // Texts here may carry file names (alignment messages): never markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Stops a long translation from widening the page. The Ignored policy makes the layout disregard
// the width the text asks for, the stretch gives the label the room left in its row, and word wrap
// turns the excess into height.
void squeezeLabel(QLabel *l)
{
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    l->setSizePolicy(policy);
    l->setWordWrap(true);
}

// Applies the style again after a dynamic property has changed. Qt does not re-evaluate style
// sheet selectors such as [state="error"] when setProperty() is called, so without this the widget
// would keep its former look.
void repolish(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace

// Holds plain pointers to the page's widgets. It owns none of them: each is created with a parent
// below the page, and Qt deletes it together with that parent.
struct PCBAlignmentWidget::Ui
{
    QLabel *labelTitle = nullptr;
    QLabel *labelDescription = nullptr;
    QLabel *labelStockSize = nullptr;
    QFrame *frameInstruction = nullptr;
    QLabel *labelInstruction = nullptr;
    QFrame *frameTopObjectMove = nullptr;
    QLabel *labelTopObjectMoveTitle = nullptr;
    QLabel *labelTopObjectMoveDescription = nullptr;
    QPushButton *btnMoveTopObjects = nullptr;
    QFrame *frameAutoAlignment = nullptr;
    QLabel *labelAutoAlignmentTitle = nullptr;
    QLabel *labelAutoAlignmentStatus = nullptr;
    QPushButton *btnAutoAlign = nullptr;
    QFrame *frameBottomCenterAlignment = nullptr;
    QLabel *labelBottomCenterAlignmentTitle = nullptr;
    QLabel *labelBottomCenterAlignmentDescription = nullptr;
    QPushButton *btnCenterAlignBottom = nullptr;
    // Shown only while center alignment is active. Its text follows m_promptStep, and its
    // visibility decides what centerAlignmentPrompt() returns.
    QLabel *labelBottomCenterAlignmentPrompt = nullptr;
    QFrame *frameTopReferenceDisplay = nullptr;
    QLabel *labelTopReferenceDisplayTitle = nullptr;
    QLabel *labelTopReferenceDisplayDescription = nullptr;
    QCheckBox *chkShowTopReference = nullptr;
    QLabel *labelShowTopReference = nullptr;
    QFrame *frameRegistrationPins = nullptr;
    QLabel *labelRegistrationPinsTitle = nullptr;
    QLabel *labelPinDescription = nullptr;
    QCheckBox *chkSwitchRegistrationPins = nullptr;
    QLabel *labelRegistrationPinDiameter = nullptr;
    // Container for the pin fields and the pick button, so that one setVisible() call hides them
    // together when the pin check box is off.
    QWidget *widgetRegistrationPinControls = nullptr;
    QLabel *labelDiameter = nullptr;
    PCBRegistrationPinDiameterSpinBox *doubleSpinBoxDiameter = nullptr;
    QLabel *labelOffsetX = nullptr;
    PCBMillimeterInput *doubleSpinBoxOffsetX = nullptr;
    QLabel *labelOffsetY = nullptr;
    PCBMillimeterInput *doubleSpinBoxOffsetY = nullptr;
    QPushButton *btnPickRegistrationPinPosition = nullptr;
    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
    // The info buttons that took the descriptions' place, with their description labels.
    QList<QPair<QToolButton *, QLabel *>> infos;
};

// Builds the whole widget tree once; later calls only change visibility, enabled state, values and
// texts. The kind is reduced to 1 (top) or 2 (bottom), so that 0 or 7, for example, becomes 1.
// Start values are set before the signals are connected, so building the page emits none of its
// own change signals.
PCBAlignmentWidget::PCBAlignmentWidget(ProjectManager &project, int kind, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui>()), m_project(project), m_kind(kind == 2 ? 2 : 1)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PCBAlignmentWidget"));
    resize(360, 720);
    auto *root = new QVBoxLayout(this);
    root->setObjectName(QStringLiteral("verticalLayoutRoot"));
    root->setSpacing(12);
    root->setContentsMargins(16, 16, 16, 8);

    ui->labelTitle = label("labelTitle", this);
    QFont bold = ui->labelTitle->font();
    bold.setBold(true);
    ui->labelTitle->setFont(bold);
    ui->labelDescription = label("labelDescription", this, true);
    ui->labelStockSize = label("labelStockSize", this);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("lineSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->labelTitle, ui->labelDescription,
                                                       ui->labelStockSize, line})
        root->addWidget(w);

    ui->frameInstruction = new QFrame(this);
    ui->frameInstruction->setObjectName(QStringLiteral("frameInstruction"));
    auto *instruction = new QVBoxLayout(ui->frameInstruction);
    instruction->setObjectName(QStringLiteral("verticalLayoutInstruction"));
    instruction->setContentsMargins(10, 10, 10, 10);
    ui->labelInstruction = label("labelInstruction", ui->frameInstruction, true);
    instruction->addWidget(ui->labelInstruction);
    root->addWidget(ui->frameInstruction);

    // Shared by the sections below: each groupFrame() call points it at the layout of the section
    // being built.
    QVBoxLayout *group = nullptr;
    ui->frameTopObjectMove =
        groupFrame("frameTopObjectMove", "verticalLayoutTopObjectMove", this, group);
    // Stays hidden until setPageContext() shows it for a top page.
    ui->frameTopObjectMove->hide();
    ui->labelTopObjectMoveTitle = label("labelTopObjectMoveTitle", ui->frameTopObjectMove);
    ui->labelTopObjectMoveDescription =
        label("labelTopObjectMoveDescription", ui->frameTopObjectMove, true);
    ui->btnMoveTopObjects = new QPushButton(ui->frameTopObjectMove);
    ui->btnMoveTopObjects->setObjectName(QStringLiteral("btnMoveTopObjects"));
    // Checkable, because the button is a mode switch: pressed means that moving is in progress,
    // and retranslateUi() picks its caption from that state.
    ui->btnMoveTopObjects->setCheckable(true);
    group->addWidget(ui->labelTopObjectMoveTitle);
    group->addWidget(ui->labelTopObjectMoveDescription);
    group->addWidget(ui->btnMoveTopObjects);
    // Has to follow the addWidget() calls above, since addInfoButton() looks up the title's
    // position in the group and gives up if the title is not there.
    addInfoButton(group, ui->labelTopObjectMoveTitle, ui->labelTopObjectMoveDescription);
    root->addWidget(ui->frameTopObjectMove);

    ui->frameAutoAlignment =
        groupFrame("frameAutoAlignment", "verticalLayoutAutoAlignment", this, group);
    ui->labelAutoAlignmentTitle = label("labelAutoAlignmentTitle", ui->frameAutoAlignment);
    ui->labelAutoAlignmentStatus = label("labelAutoAlignmentStatus", ui->frameAutoAlignment, true);
    // This label reports a result rather than explaining the section, so it gets no info button.
    // showAlignmentStatus() reveals it for a warning or an error.
    ui->labelAutoAlignmentStatus->hide();
    ui->btnAutoAlign = new QPushButton(ui->frameAutoAlignment);
    ui->btnAutoAlign->setObjectName(QStringLiteral("btnAutoAlign"));
    group->addWidget(ui->labelAutoAlignmentTitle);
    group->addWidget(ui->labelAutoAlignmentStatus);
    group->addWidget(ui->btnAutoAlign);
    root->addWidget(ui->frameAutoAlignment);

    ui->frameBottomCenterAlignment = groupFrame("frameBottomCenterAlignment",
                                                "verticalLayoutBottomCenterAlignment", this, group);
    ui->labelBottomCenterAlignmentTitle =
        label("labelBottomCenterAlignmentTitle", ui->frameBottomCenterAlignment);
    ui->labelBottomCenterAlignmentDescription =
        label("labelBottomCenterAlignmentDescription", ui->frameBottomCenterAlignment, true);
    ui->btnCenterAlignBottom = new QPushButton(ui->frameBottomCenterAlignment);
    ui->btnCenterAlignBottom->setObjectName(QStringLiteral("btnCenterAlignBottom"));
    ui->btnCenterAlignBottom->setCheckable(true);
    ui->labelBottomCenterAlignmentPrompt =
        label("labelBottomCenterAlignmentPrompt", ui->frameBottomCenterAlignment, true);
    ui->labelBottomCenterAlignmentPrompt->hide();
    group->addWidget(ui->labelBottomCenterAlignmentTitle);
    group->addWidget(ui->labelBottomCenterAlignmentDescription);
    group->addWidget(ui->btnCenterAlignBottom);
    group->addWidget(ui->labelBottomCenterAlignmentPrompt);
    addInfoButton(group, ui->labelBottomCenterAlignmentTitle,
                  ui->labelBottomCenterAlignmentDescription);
    root->addWidget(ui->frameBottomCenterAlignment);

    ui->frameTopReferenceDisplay =
        groupFrame("frameTopReferenceDisplay", "verticalLayoutTopReferenceDisplay", this, group);
    ui->labelTopReferenceDisplayTitle =
        label("labelTopReferenceDisplayTitle", ui->frameTopReferenceDisplay);
    ui->labelTopReferenceDisplayDescription =
        label("labelTopReferenceDisplayDescription", ui->frameTopReferenceDisplay, true);
    auto *showRow = new QHBoxLayout;
    showRow->setObjectName(QStringLiteral("horizontalLayoutShowTopReference"));
    showRow->setSpacing(10);
    ui->chkShowTopReference = new QCheckBox(ui->frameTopReferenceDisplay);
    ui->chkShowTopReference->setObjectName(QStringLiteral("chkShowTopReference"));
    // The Top reference starts out visible. The toggled signal is not connected yet, so listeners
    // get no notice and have to read isShowTopReferenceChecked() for the initial state.
    ui->chkShowTopReference->setChecked(true);
    ui->labelShowTopReference = label("labelShowTopReference", ui->frameTopReferenceDisplay);
    showRow->addWidget(ui->chkShowTopReference);
    showRow->addWidget(ui->labelShowTopReference);
    showRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    group->addWidget(ui->labelTopReferenceDisplayTitle);
    group->addWidget(ui->labelTopReferenceDisplayDescription);
    group->addLayout(showRow);
    addInfoButton(group, ui->labelTopReferenceDisplayTitle,
                  ui->labelTopReferenceDisplayDescription);
    root->addWidget(ui->frameTopReferenceDisplay);

    ui->frameRegistrationPins =
        groupFrame("frameRegistrationPins", "verticalLayoutRegistrationPins", this, group);
    QWidget *pins = ui->frameRegistrationPins;
    ui->labelRegistrationPinsTitle = label("labelRegistrationPinsTitle", pins);
    ui->labelPinDescription = label("labelPinDescription", pins, true);
    auto *enableRow = new QHBoxLayout;
    enableRow->setObjectName(QStringLiteral("horizontalLayoutRegistrationPinEnable"));
    enableRow->setSpacing(10);
    ui->chkSwitchRegistrationPins = new QCheckBox(pins);
    ui->chkSwitchRegistrationPins->setObjectName(QStringLiteral("chkSwitchRegistrationPins"));
    ui->labelRegistrationPinDiameter = label("labelRegistrationPinDiameter", pins);
    // Only this label is squeezed; the check box before it keeps its natural width.
    squeezeLabel(ui->labelRegistrationPinDiameter);
    enableRow->addWidget(ui->chkSwitchRegistrationPins);
    enableRow->addWidget(ui->labelRegistrationPinDiameter);
    ui->widgetRegistrationPinControls = new QWidget(pins);
    ui->widgetRegistrationPinControls->setObjectName(
        QStringLiteral("widgetRegistrationPinControls"));
    auto *controls = new QVBoxLayout(ui->widgetRegistrationPinControls);
    controls->setObjectName(QStringLiteral("verticalLayoutRegistrationPinControls"));
    controls->setSpacing(10);
    controls->setContentsMargins(0, 0, 0, 0);
    QWidget *box = ui->widgetRegistrationPinControls;
    ui->labelDiameter = label("labelDiameter", box);
    ui->doubleSpinBoxDiameter = new PCBRegistrationPinDiameterSpinBox(box);
    ui->doubleSpinBoxDiameter->setObjectName(QStringLiteral("doubleSpinBoxDiameter"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayoutPins"));
    grid->setVerticalSpacing(8);
    // The single column takes the full width, so the squeezed labels and the inputs below them
    // grow with the page.
    grid->setColumnStretch(0, 1);
    ui->labelOffsetX = label("labelOffsetX", box);
    squeezeLabel(ui->labelOffsetX);
    ui->doubleSpinBoxOffsetX = new PCBMillimeterInput(box);
    ui->doubleSpinBoxOffsetX->setObjectName(QStringLiteral("doubleSpinBoxOffsetX"));
    ui->labelOffsetY = label("labelOffsetY", box);
    squeezeLabel(ui->labelOffsetY);
    ui->doubleSpinBoxOffsetY = new PCBMillimeterInput(box);
    ui->doubleSpinBoxOffsetY->setObjectName(QStringLiteral("doubleSpinBoxOffsetY"));
    grid->addWidget(ui->labelOffsetX, 0, 0);
    grid->addWidget(ui->doubleSpinBoxOffsetX, 1, 0);
    grid->addWidget(ui->labelOffsetY, 2, 0);
    grid->addWidget(ui->doubleSpinBoxOffsetY, 3, 0);
    ui->btnPickRegistrationPinPosition = new QPushButton(box);
    ui->btnPickRegistrationPinPosition->setObjectName(
        QStringLiteral("btnPickRegistrationPinPosition"));
    // Checkable for the same reason as the move button: the pressed state stands for a placement
    // in progress.
    ui->btnPickRegistrationPinPosition->setCheckable(true);
    controls->addWidget(ui->labelDiameter);
    controls->addWidget(ui->doubleSpinBoxDiameter);
    controls->addLayout(grid);
    controls->addWidget(ui->btnPickRegistrationPinPosition);
    group->addWidget(ui->labelRegistrationPinsTitle);
    group->addWidget(ui->labelPinDescription);
    group->addLayout(enableRow);
    group->addWidget(ui->widgetRegistrationPinControls);
    addInfoButton(group, ui->labelRegistrationPinsTitle, ui->labelPinDescription);
    root->addWidget(ui->frameRegistrationPins);
    // The expanding spacer takes up the spare height and so keeps the Previous and Next buttons at
    // the bottom, also when sections above are hidden.
    root->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *buttons = new QHBoxLayout;
    ui->btnPrevious = new QPushButton(this);
    ui->btnPrevious->setObjectName(QStringLiteral("btnAlignmentPrevious"));
    ui->btnPrevious->setMinimumHeight(32);
    ui->btnNext = new QPushButton(this);
    ui->btnNext->setObjectName(QStringLiteral("btnAlignmentNext"));
    ui->btnNext->setMinimumHeight(32);
    buttons->addWidget(ui->btnPrevious);
    buttons->addWidget(ui->btnNext);
    root->addLayout(buttons);

    // Defaults for a page that has not yet received project values; setPinValues() replaces them.
    // The lower limit of 0.1 keeps a zero diameter out, whereas the insets below may be 0.
    ui->doubleSpinBoxDiameter->setDecimals(3);
    ui->doubleSpinBoxDiameter->setRange(0.1, 100000.0);
    ui->doubleSpinBoxDiameter->setSingleStep(0.1);
    ui->doubleSpinBoxDiameter->setValue(2.0);
    ui->doubleSpinBoxDiameter->refreshText();
    for (PCBMillimeterInput *inset : {ui->doubleSpinBoxOffsetX, ui->doubleSpinBoxOffsetY}) {
        inset->setDecimals(2);
        inset->setRange(0.0, 100000.0);
        inset->setSingleStep(0.5);
        inset->setValue(5.0);
    }

    // Replaces the name given when the check box was created. Style sheets and findChild() calls
    // must use this one, although the member keeps its old name.
    ui->chkShowTopReference->setObjectName(QStringLiteral("chkSwitchTopReference"));
    // The signal carries no value here; a receiver reads the new state through
    // isShowTopReferenceChecked().
    connect(ui->chkShowTopReference, &QCheckBox::toggled, this,
            [this] { emit sigTopReferenceVisibilityChanged(); });
    // The toggled signal also fires when code changes the check state, not just on a click. That
    // is why setCenterAlignmentActive() blocks the button's signals while it mirrors the owner's
    // state.
    connect(ui->btnCenterAlignBottom, &QPushButton::toggled, this,
            &PCBAlignmentWidget::sigCenterAlignmentRequested);
    // The controls are brought up to date before the signals go out, so a receiver that queries
    // the page finds it already matching the new check state.
    connect(ui->chkSwitchRegistrationPins, &QCheckBox::toggled, this, [this](bool checked) {
        updatePinControls();
        emit sigRegistrationPinsEnabledChanged(checked);
        emit sigValidityMayHaveChanged();
    });
    // Shared by both inset fields. Whichever one changes, X and Y are sent together, so a receiver
    // never has to combine a new value with a remembered one.
    const auto offsets = [this] {
        emit sigRegistrationPinOffsetChanged(ui->doubleSpinBoxOffsetX->value(),
                                             ui->doubleSpinBoxOffsetY->value());
        emit sigValidityMayHaveChanged();
    };
    connect(ui->doubleSpinBoxOffsetX, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
            offsets);
    connect(ui->doubleSpinBoxOffsetY, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
            offsets);
    // The diameter travels in its own signal, apart from the insets, but like them it asks the
    // owner to check again whether the page is valid.
    connect(ui->doubleSpinBoxDiameter, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
            [this](double value) {
                emit sigRegistrationPinDiameterChanged(value);
                emit sigValidityMayHaveChanged();
            });
    connect(ui->btnPickRegistrationPinPosition, &QPushButton::toggled, this,
            &PCBAlignmentWidget::sigRegistrationPinPlacementRequested);
    // Updates the caption and tooltip before the request goes out. The button already has the
    // state passed in, so the setChecked() call inside changes nothing and cannot start a loop.
    connect(ui->btnMoveTopObjects, &QPushButton::toggled, this, [this](bool checked) {
        setMoveTopObjectsActive(checked);
        emit sigTopObjectsMoveRequested(checked);
    });
    connect(ui->btnAutoAlign, &QPushButton::clicked, this,
            &PCBAlignmentWidget::sigAutoAlignmentRequested);
    connect(ui->btnPrevious, &QPushButton::clicked, this,
            &PCBAlignmentWidget::sigPreviousRequested);
    connect(ui->btnNext, &QPushButton::clicked, this, &PCBAlignmentWidget::sigNextRequested);

    // These calls come last because they touch widgets from every section, and retranslateUi()
    // also walks the list that the addInfoButton() calls have filled.
    retranslateUi();
    updateBottomAlignmentControls();
    updatePinControls();
}

// Defined here rather than in the header because the unique_ptr needs the complete Ui type to
// delete it.
PCBAlignmentWidget::~PCBAlignmentWidget() = default;

// Replaces a section's visible description by an info button beside the title. The description
// label lives on as a hidden text store: retranslateUi() sets its text and copies it to the
// button's tooltip. Returns null and changes nothing if the title is not directly in the given
// layout.
QToolButton *PCBAlignmentWidget::addInfoButton(QVBoxLayout *group, QLabel *title,
                                               QLabel *description)
{
    const int at = group->indexOf(title);
    if (at < 0)
        return nullptr;
    // Taking a widget out of a layout does not delete it; both labels still belong to their frame.
    // The title is added before its description in each section, so removing the two leaves the
    // saved index valid for the new row.
    group->removeWidget(title);
    group->removeWidget(description);
    description->hide();
    auto *row = new QWidget(title->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    title->setSizePolicy(policy);
    // The title moves under the new row, so showing, hiding or deleting the row carries the title
    // along.
    title->setParent(row);
    layout->addWidget(title, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto *info = new QToolButton(row);
    info->setObjectName(QStringLiteral("alignmentDescriptionInfo"));
    info->setAutoRaise(true);
    info->setIcon(QIcon(QStringLiteral(":/images/Basic/iconInfo.svg")));
    info->setIconSize(QSize(16, 16));
    layout->addWidget(info, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Puts the row into the title's former slot. For a section whose title was at index 0 and
    // description at 1, the row becomes index 0 and the controls follow directly.
    group->insertWidget(at, row);
    ui->infos.append({info, description});
    return info;
}

// An untranslated key that depends on the page kind alone: a bottom page has the same id in each
// board mode.
QString PCBAlignmentWidget::pageId() const
{
    return m_kind == 2 ? QStringLiteral("alignment_bottom") : QStringLiteral("alignment_top");
}

// Switches the page to another board mode or side. With mode 3 and kind 2 the title becomes
// "Adjust Bottom Objects" and the three bottom alignment sections appear; with mode 1 and kind 2
// they stay hidden and the title is "Adjust Current Side (Bottom)". A kind other than 2 counts as
// top.
void PCBAlignmentWidget::setPageContext(int boardMode, int pageKind, bool showPins)
{
    m_boardMode = boardMode;
    m_kind = pageKind == 2 ? 2 : 1;
    m_showPins = showPins;
    // Must come after the three assignments, because the texts are chosen from the mode and kind
    // just stored.
    retranslateUi();
    // The instruction box belongs to bottom pages and the move section to top pages, so exactly
    // one of the two is switched on.
    ui->frameInstruction->setVisible(m_kind != 1);
    ui->frameTopObjectMove->setVisible(m_kind == 1);
    updateBottomAlignmentControls();
    ui->frameRegistrationPins->setVisible(m_showPins);
    updatePinControls();
}

// Locks the editing controls but leaves Previous and Next alone, so a read-only page can still be
// passed through.
void PCBAlignmentWidget::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateBottomAlignmentControls();
    updatePinControls();
}

// An invalid stock disables the pin section only, since the pins are positioned from the stock
// edges; the alignment controls do not depend on it.
void PCBAlignmentWidget::setStockValid(bool valid)
{
    m_stockValid = valid;
    updatePinControls();
}

// Shows the result of an alignment run. State and message are kept so that changeEvent() can show
// them again in another language. The message is displayed as received; only the fallback for an
// empty one is translated here.
void PCBAlignmentWidget::showAlignmentStatus(const PcbFace &face)
{
    m_alignmentState = static_cast<int>(face.alignmentState);
    m_alignmentMessage = face.alignmentMessage;
    QString state = QStringLiteral("pending");
    switch (face.alignmentState) {
    case PcbAlignmentState::Aligned:
    case PcbAlignmentState::Confirmed:
        state = QStringLiteral("success");
        break;
    case PcbAlignmentState::NeedsManualCorrection:
        state = QStringLiteral("warning");
        break;
    case PcbAlignmentState::Failed:
        state = QStringLiteral("error");
        break;
    default:
        break;
    }
    QLabel *status = ui->labelAutoAlignmentStatus;
    // The state is exposed as a property for style sheets to select on. It has to be set before
    // repolish() below, which makes the style look at it again.
    status->setProperty("state", state);
    // Success and pending stay hidden, though their text is still set. A face in the Failed state
    // gives "error" and so shows the label; Aligned gives "success" and hides it.
    status->setVisible(state == QLatin1String("warning") || state == QLatin1String("error"));
    status->setText(m_alignmentMessage.isEmpty() ? tr("Automatic alignment has not been run.")
                                                 : m_alignmentMessage);
    repolish(status);
}

// Puts the page into or out of center alignment as the owner decides, without emitting a request.
// A click changes only the button at first; the prompt and the caption follow when the owner calls
// this.
void PCBAlignmentWidget::setCenterAlignmentActive(bool active)
{
    m_centerActive = active;
    {
        // The inner scope ends the blocking right after the check state is set, so later user
        // clicks are reported again.
        const QSignalBlocker quiet(ui->btnCenterAlignBottom);
        ui->btnCenterAlignBottom->setChecked(active);
    }
    ui->labelBottomCenterAlignmentPrompt->setVisible(active);
    if (active) {
        // The second pick needs a Top object, so the Top reference is switched on. This happens
        // without a signal: the owner has to read isShowTopReferenceChecked() after activating.
        const QSignalBlocker quiet(ui->chkShowTopReference);
        ui->chkShowTopReference->setChecked(true);
        // Each activation starts with the Bottom pick. Step 2 asks for the Bottom reference and
        // step 1 for the Top one, so the numbers do not give the order of the picks.
        m_promptStep = 2;
    }
    retranslateUi();
    // Needed because the automatic alignment button is disabled while the center button is
    // checked.
    updateBottomAlignmentControls();
}

// Reads the button and not m_centerActive, so it already reports a click that
// setCenterAlignmentActive() has not yet confirmed.
bool PCBAlignmentWidget::isCenterAlignmentActive() const
{
    return ui->btnCenterAlignBottom->isChecked();
}

// Step 1 asks for a Top object; any other value falls back to 2, the Bottom object. Visibility is
// left to setCenterAlignmentActive().
void PCBAlignmentWidget::setCenterAlignmentPrompt(int step)
{
    m_promptStep = step == 1 ? 1 : 2;
    retranslateUi();
}

QString PCBAlignmentWidget::centerAlignmentPrompt() const
{
    // isVisibleTo(this) ignores whether the page itself is on screen, so the prompt can be read
    // from a page not yet shown. It still yields an empty string if the surrounding section is
    // hidden.
    return ui->labelBottomCenterAlignmentPrompt->isVisibleTo(this)
               ? ui->labelBottomCenterAlignmentPrompt->text()
               : QString();
}

// Sets the button without emitting sigTopObjectsMoveRequested, so the owner can end a move from
// its side. The caption is derived from the check state and therefore refreshed afterwards.
void PCBAlignmentWidget::setMoveTopObjectsActive(bool active)
{
    const QSignalBlocker quiet(ui->btnMoveTopObjects);
    ui->btnMoveTopObjects->setChecked(active);
    retranslateUi();
}

bool PCBAlignmentWidget::isMoveTopObjectsChecked() const
{
    return ui->btnMoveTopObjects->isChecked();
}

// Mirrors the owner's placement mode. The first call, even with false, also changes the button for
// good from "Pick left pin position" to the pair "Move Dowel Pins" and "Finish moving Dowel Pins".
void PCBAlignmentWidget::setPinPlacementActive(bool active)
{
    m_pinPlacementActive = active;
    {
        const QSignalBlocker quiet(ui->btnPickRegistrationPinPosition);
        ui->btnPickRegistrationPinPosition->setChecked(active);
    }
    // From here on the button names what it does now.
    ui->btnPickRegistrationPinPosition->setProperty("placementKnown", true);
    // Must follow the property change above, because the caption is chosen by that property.
    retranslateUi();
    updatePinControls();
}

// Gives the button's own state, which a click changes before setPinPlacementActive() stores the
// mode.
bool PCBAlignmentWidget::isPinPlacementChecked() const
{
    return ui->btnPickRegistrationPinPosition->isChecked();
}

// Loads stored pin settings into the controls. The signals of the four inputs are blocked until
// the end of the method; otherwise loading would be reported as edits, and the first report could
// send half-loaded values.
void PCBAlignmentWidget::setPinValues(const PcbRegistrationPins &pins)
{
    const QSignalBlocker a(ui->chkSwitchRegistrationPins);
    const QSignalBlocker b(ui->doubleSpinBoxDiameter);
    const QSignalBlocker c(ui->doubleSpinBoxOffsetX);
    const QSignalBlocker d(ui->doubleSpinBoxOffsetY);
    ui->chkSwitchRegistrationPins->setChecked(pins.enabled);
    // An unchanged diameter is not written again, which leaves the field alone when the owner
    // returns the value just entered there.
    if (pins.diameterMm != ui->doubleSpinBoxDiameter->value())
        ui->doubleSpinBoxDiameter->setValueAndRefresh(pins.diameterMm);
    ui->doubleSpinBoxOffsetX->setValue(pins.datumX);
    ui->doubleSpinBoxOffsetY->setValue(pins.datumY);
    // Called by hand because the blocked toggled signal does not reach the handler that would do
    // it.
    updatePinControls();
}

// Updates the insets alone and silently, for example while pins are being placed. Enabled states
// do not depend on these values, so no control update is needed.
void PCBAlignmentWidget::setPinOffsets(double x, double y)
{
    const QSignalBlocker c(ui->doubleSpinBoxOffsetX);
    const QSignalBlocker d(ui->doubleSpinBoxOffsetY);
    ui->doubleSpinBoxOffsetX->setValue(x);
    ui->doubleSpinBoxOffsetY->setValue(y);
}

bool PCBAlignmentWidget::isShowTopReferenceChecked() const
{
    return ui->chkShowTopReference->isChecked();
}

// Derives the bottom-side sections from mode, kind and read-only state. Call it after changing one
// of these or the center button.
void PCBAlignmentWidget::updateBottomAlignmentControls()
{
    const bool bottom = m_boardMode == kDoubleSided && m_kind == 2;
    ui->frameAutoAlignment->setVisible(bottom);
    ui->frameTopReferenceDisplay->setVisible(bottom);
    ui->frameBottomCenterAlignment->setVisible(bottom);
    // Automatic alignment is locked during center alignment so that the two cannot be started on
    // top of each other; the center button stays enabled, as it is also the way out.
    ui->btnAutoAlign->setEnabled(bottom && !m_readOnly && !ui->btnCenterAlignBottom->isChecked());
    ui->btnCenterAlignBottom->setEnabled(bottom && !m_readOnly);
}

// Derives the pin section and the move button from the stored flags and the check box. Call it
// after a change to the kind, read-only state, stock validity, pin visibility or placement mode.
void PCBAlignmentWidget::updatePinControls()
{
    QCheckBox *check = ui->chkSwitchRegistrationPins;
    check->setEnabled(m_showPins && m_stockValid && !m_readOnly);
    // Relies on the setEnabled() call above having run, because the other controls follow the
    // check box's new enabled state.
    const bool pinsOn = check->isEnabled() && check->isChecked();
    // Visibility follows the check mark alone. With pins checked on a read-only page, the values
    // remain readable but cannot be edited.
    ui->widgetRegistrationPinControls->setVisible(check->isChecked());
    // The fields are locked during placement so that typing does not compete with positions picked
    // elsewhere. The pick button below stays enabled, since it ends the placement.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->doubleSpinBoxDiameter, ui->doubleSpinBoxOffsetX, ui->doubleSpinBoxOffsetY})
        w->setEnabled(pinsOn && !m_pinPlacementActive);
    ui->btnPickRegistrationPinPosition->setEnabled(pinsOn);
    // Independent of the pins, but handled here because setPageContext() and setReadOnly() both
    // end with this call.
    ui->btnMoveTopObjects->setEnabled(m_kind == 1 && !m_readOnly);
}

// The page does not judge its own validity: it emits sigValidityMayHaveChanged, and whoever
// evaluates that sets the result here.
void PCBAlignmentWidget::setNextEnabled(bool enabled)
{
    ui->btnNext->setEnabled(enabled);
}

bool PCBAlignmentWidget::isNextEnabled() const
{
    return ui->btnNext->isEnabled();
}

// Renews the texts when the application language changes, then passes the event on to QWidget in
// either case.
void PCBAlignmentWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // retranslateUi() leaves a stored alignment message alone, so the status is replayed from
        // the saved copy. State 0 with an empty message means there is nothing to replay.
        if (!m_alignmentMessage.isEmpty() || m_alignmentState != 0) {
            PcbFace face;
            face.alignmentState = static_cast<PcbAlignmentState>(m_alignmentState);
            face.alignmentMessage = m_alignmentMessage;
            showAlignmentStatus(face);
        }
    }
    QWidget::changeEvent(event);
}

// Sets the page's texts from the current members and button states. It can be called at any time
// after construction and emits no signals of the page, so setters use it freely to refresh
// captions.
void PCBAlignmentWidget::retranslateUi()
{
    setWindowTitle(tr("PCB Alignment"));
    const bool doubleSided = m_boardMode == kDoubleSided;
    const QString plainDescription =
        tr("Place the current PCB objects at the required machining position.");
    const QString plainInstruction = tr("Use the Move tool to adjust the current-side objects. "
                                        "Registration-pin offsets remain relative to the stock.");
    // Mode 0 is tested first, so it gets the neutral title whatever the page kind is.
    if (m_boardMode == 0) {
        ui->labelTitle->setText(tr("Adjust Current Side"));
        ui->labelDescription->setText(plainDescription);
        ui->labelInstruction->setText(plainInstruction);
    } else if (doubleSided && m_kind == 2) {
        ui->labelTitle->setText(tr("Adjust Bottom Objects"));
        ui->labelDescription->setText(
            tr("Place the bottom PCB objects at the required machining position."));
        ui->labelInstruction->setText(
            tr("1. Bottom layers are placed on the Bottom machining coordinate and shown from "
               "the machining side.\n"
               "2. Gray Top layers are shown as a fixed alignment reference.\n"
               "3. Use Automatic Alignment or the Move tool to align the bottom objects to the "
               "PCB datum.\n"
               "4. Use Center to center alignment to align all Bottom objects by selecting a "
               "Bottom reference, then a Top reference.\n"
               "5. Use Mirror only when an additional manual orientation correction is "
               "required."));
    } else {
        // Reached by the top page of a double-sided board and by both kinds in the remaining
        // modes. Mode 3 with kind 1 gives "Adjust Top Objects"; mode 1 with kind 1 gives "Adjust
        // Current Side (Top)".
        ui->labelTitle->setText(doubleSided   ? tr("Adjust Top Objects")
                                : m_kind == 2 ? tr("Adjust Current Side (Bottom)")
                                              : tr("Adjust Current Side (Top)"));
        ui->labelDescription->setText(plainDescription);
        ui->labelInstruction->setText(plainInstruction);
    }
    // The size is read from the project at the moment of the call. After a stock change the label
    // keeps the old numbers until something runs this method again.
    const StockInfo &stock = m_project.projectData().stStockInfo;
    // Mode 0 shows zeros instead of the project's stock. Otherwise a length of 100 and a width of
    // 62.5 appear as "Stock: 100.00 × 62.50 mm."
    ui->labelStockSize->setText(
        m_boardMode == 0
            ? tr("Stock: %1 × %2 mm.").arg(0.0, 0, 'f', 2).arg(0.0, 0, 'f', 2)
            : tr("Stock: %1 × %2 mm.").arg(stock.length, 0, 'f', 2).arg(stock.width, 0, 'f', 2));

    ui->labelTopObjectMoveTitle->setText(tr("Top Object Alignment"));
    ui->labelTopObjectMoveDescription->setText(
        tr("Move the current-side PCB objects while registration-pin offsets remain relative to "
           "the stock."));
    const bool moving = ui->btnMoveTopObjects->isChecked();
    ui->btnMoveTopObjects->setText(moving ? tr("Finish moving top objects")
                                          : tr("Move top objects"));
    ui->btnMoveTopObjects->setToolTip(moving ? tr("Click elsewhere to finish. Press Esc to cancel.")
                                             : QString());

    ui->labelAutoAlignmentTitle->setText(tr("Automatic Alignment"));
    // The default text is written only while no message is stored, so refreshing a caption does
    // not wipe out an alignment result.
    if (m_alignmentMessage.isEmpty())
        ui->labelAutoAlignmentStatus->setText(tr("Automatic alignment has not been run."));
    ui->btnAutoAlign->setText(tr("Run Automatic Alignment Again"));

    ui->labelBottomCenterAlignmentTitle->setText(tr("Bottom Center Alignment"));
    ui->labelBottomCenterAlignmentDescription->setText(
        tr("Select a Bottom reference, then a Top reference to move all Bottom objects together "
           "in XY."));
    // Uses the mode confirmed by the owner, not the check state, so the caption changes only after
    // setCenterAlignmentActive().
    ui->btnCenterAlignBottom->setText(m_centerActive ? tr("Exit center alignment")
                                                     : tr("Center to center alignment"));
    ui->labelBottomCenterAlignmentPrompt->setText(m_promptStep == 1
                                                      ? tr("Select a Top reference object.")
                                                      : tr("Select a Bottom reference object."));

    ui->labelTopReferenceDisplayTitle->setText(tr("Top Reference Display"));
    ui->labelTopReferenceDisplayDescription->setText(
        tr("Show or hide the gray Top objects while aligning Bottom layers."));
    ui->labelShowTopReference->setText(tr("Show Top objects"));

    ui->labelRegistrationPinsTitle->setText(tr("Double-sided Dowel Pins"));
    ui->labelPinDescription->setText(tr("Two pins are positioned from the stock edges and "
                                        "mirrored about the vertical centerline of the stock."));
    ui->chkSwitchRegistrationPins->setToolTip(tr("Create registration pins"));
    ui->labelRegistrationPinDiameter->setText(tr("Create dowel pins"));
    ui->labelDiameter->setText(tr("Diameter"));
    ui->doubleSpinBoxDiameter->setToolTip(tr("Registration pin diameter"));
    ui->labelOffsetX->setText(tr("X inset from stock sides"));
    ui->labelOffsetY->setText(tr("Y inset from stock front"));
    QPushButton *pick = ui->btnPickRegistrationPinPosition;
    // The property does not exist before the first setPinPlacementActive() call; an unset property
    // converts to false, which selects the initial caption.
    if (!pick->property("placementKnown").toBool())
        pick->setText(tr("Pick left pin position"));
    else
        pick->setText(m_pinPlacementActive ? tr("Finish moving Dowel Pins")
                                           : tr("Move Dowel Pins"));
    pick->setToolTip(m_pinPlacementActive ? tr("Click elsewhere to finish. Press Esc to cancel.")
                                          : QString());

    ui->btnPrevious->setText(tr("Previous"));
    ui->btnNext->setText(tr("Next"));
    // Has to stay at the end: it copies the description texts set above, and running it earlier
    // would leave tooltips in the previous language. The accessible name gives screen readers the
    // same text, as the button shows only an icon.
    for (const auto &[info, description] : ui->infos) {
        info->setToolTip(description->text());
        info->setAccessibleName(description->text());
    }
}

// The cast gives null for a null pointer as well as for another widget type, so both yield false.
bool isPCBAlignmentPage(const QWidget *widget)
{
    return qobject_cast<const PCBAlignmentWidget *>(widget) != nullptr;
}

// Returns 0 for null or for a widget that is not an alignment page, a value clear of the 1 and 2
// to which the page limits its kind.
int pcbAlignmentPageMode(const QWidget *widget)
{
    const auto *page = qobject_cast<const PCBAlignmentWidget *>(widget);
    return page ? page->pageKind() : 0;
}

/*
 * Builds the tool section once, with its list, buttons and number rows, and then adapts it to the
 * operation by showing and hiding parts. selectRows() makes that choice from the type number and
 * refreshes the texts last, because the title depends on the type too. Edits leave the number
 * boxes through editingFinished, and most of them share one handler that is told the box's object
 * name. Changes to the list or to the depth option end in a new height for the section. The folded
 * summary is put together from m_names and, for some types, the two allowances.
 */
#include "PathToolWidget.h"

#include <project/MachineInfo.h>
#include <project/ProjectManager.h>
#include <project/operation/ToolNumbering.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A lower bound for the list height, which also applies when a few short rows would need less.
constexpr int kEmptyListHeight = 75;
} // namespace

// The project is kept as a reference and has to outlive the widget.
PathToolWidget::PathToolWidget(ProjectManager &project, QWidget *parent)
    : PathSectionWidget("PathToolWidget", parent), m_project(project)
{
    m_layout->setObjectName(QStringLiteral("vLayoutPathToolWidget"));
    m_layout->setSpacing(6);
    m_bodyLayout->setObjectName(QStringLiteral("vLayoutWidgetBody"));
    // The allowance line of a relief is wider than the side panel.
    m_summary->setWordWrap(true);

    m_listBlock = new QWidget(m_body);
    m_listBlock->setObjectName(QStringLiteral("wgtToolsList"));
    m_listBlock->setMinimumHeight(70);
    auto *blockLayout = new QVBoxLayout(m_listBlock);
    blockLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    blockLayout->setSpacing(0);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    auto *listRow = new QHBoxLayout;
    listRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_list = new QListWidget(m_listBlock);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMinimumWidth(74);
    // Both scroll bars are off because adjustListHeight() makes the list tall enough for its rows.
    // After a change of rows the height must be computed again, or the last ones are cut off.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listRow->addWidget(m_list);
    m_moveButtons = new QWidget(m_listBlock);
    m_moveButtons->setObjectName(QStringLiteral("wgtMoveBtns"));
    auto *moveLayout = new QVBoxLayout(m_moveButtons);
    moveLayout->setSpacing(0);
    moveLayout->setContentsMargins(0, 0, 0, 0);
    m_up = new QToolButton(m_moveButtons);
    m_up->setObjectName(QStringLiteral("toolButton_move_up"));
    m_up->setMinimumSize(32, 32);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(m_moveButtons);
    m_down->setObjectName(QStringLiteral("toolButton_move_down"));
    m_down->setMinimumSize(32, 32);
    m_down->setArrowType(Qt::DownArrow);
    moveLayout->addWidget(m_up);
    moveLayout->addWidget(m_down);
    moveLayout->addStretch();
    listRow->addWidget(m_moveButtons);
    blockLayout->addLayout(listRow);
    auto *addRow = new QHBoxLayout;
    addRow->setObjectName(QStringLiteral("hLayout_AddDelteTool"));
    addRow->setSpacing(10);
    m_add = new QPushButton(m_listBlock);
    m_add->setObjectName(QStringLiteral("pushButton_AddTool"));
    m_add->setMinimumHeight(32);
    m_delete = new QPushButton(m_listBlock);
    m_delete->setObjectName(QStringLiteral("pushButton_Delete"));
    m_delete->setMinimumHeight(32);
    addRow->addWidget(m_add, 1);
    addRow->addWidget(m_delete, 1);
    blockLayout->addLayout(addRow);
    m_bodyLayout->addWidget(m_listBlock);

    m_toolName = new QLabel(m_body);
    m_toolName->setObjectName(QStringLiteral("lblChooseTool"));
    m_toolName->setMinimumHeight(32);
    m_bodyLayout->addWidget(m_toolName);
    m_choose = new QPushButton(m_body);
    m_choose->setObjectName(QStringLiteral("btnChooseTool"));
    m_choose->setMinimumHeight(32);
    m_bodyLayout->addWidget(m_choose);

    // addBox() returns the box and hands the label back through its last argument. The box name
    // given here matters later: it is what writeRowValue() receives to tell the rows apart.
    auto row = [this](const char *label, const char *box) {
        Row r{};
        r.box = addBox(QString::fromLatin1(label), QString::fromLatin1(box), &r.label);
        return r;
    };
    m_diameter = row("lblDiameter", "wgtDiameter");
    m_threadAngle = row("lblThreadAngle", "wgtThreadAngle");
    m_threadSize = row("lblThreadSize", "wgtThreadSize");
    m_threadPitch = row("lblThreadPitch", "wgtThreadPitch");
    m_drillDiameter = row("lblDrillDiameter", "wgtDrillDiameter");
    m_stepOver = row("lblStepOver", "wgtStepOver");
    m_multipleDepths = new QCheckBox(m_body);
    m_multipleDepths->setMinimumHeight(32);
    m_bodyLayout->addWidget(m_multipleDepths);
    m_stepDown = row("lblStepDown", "wgtStepDown");
    m_finishingTips = new QLabel(m_body);
    m_finishingTips->setObjectName(QStringLiteral("lblFinishingTips"));
    m_finishingTips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_finishingTips->setMinimumHeight(60);
    m_finishingTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_finishingTips->setWordWrap(true);
    m_bodyLayout->addWidget(m_finishingTips);
    m_feedRate = row("lblFeedRate", "wgtFeedRate");
    m_plungeRate = row("lblPlungeRate", "wgtPlungeRate");
    m_spindleSpeed = row("lblSpindleSpeed", "wgtSpindleSpeed");
    m_toolNumber = row("lblToolNumber", "wgtToolNumber");
    m_sideAllowance = row("lblSideAllowance", "wgtSideAllowance");
    m_bottomAllowance = row("lblBottomAllowance", "wgtBottomAllowance");
    m_pocket = new QCheckBox(m_body);
    m_pocket->setObjectName(QStringLiteral("chkSwitchPocket"));
    m_pocket->setMinimumHeight(32);
    m_bodyLayout->addWidget(m_pocket);
    m_multipleDepths->setObjectName(QStringLiteral("chkSwitch_MultipleDepths"));

    m_diameter.box->setDecimals(3);
    m_diameter.box->setValueText(QStringLiteral("3.175"));
    // Diameter, thread angle and drill diameter are disabled, so they display values but the user
    // cannot type in them.
    m_diameter.box->setEnabled(false);
    m_threadAngle.box->setUnitText(QStringLiteral("°"));
    m_threadAngle.box->setValueText(QStringLiteral("60"));
    m_threadAngle.box->setEnabled(false);
    m_threadSize.box->setDecimals(2);
    m_threadSize.box->setAllowNegative(false);
    m_threadSize.box->setValueText(QStringLiteral("3.000"));
    m_threadPitch.box->setDecimals(2);
    m_threadPitch.box->setAllowNegative(false);
    m_drillDiameter.box->setDecimals(3);
    m_drillDiameter.box->setAllowNegative(false);
    m_drillDiameter.box->setValueText(QStringLiteral("2.5"));
    m_drillDiameter.box->setEnabled(false);
    m_stepOver.box->setUnitType(2);
    m_stepOver.box->setDecimals(3);
    m_stepOver.box->setAllowNegative(false);
    m_stepDown.box->setDecimals(3);
    m_stepDown.box->setAllowNegative(false);
    m_feedRate.box->setUnitText(QStringLiteral("mm/min"));
    m_feedRate.box->setDecimals(0);
    m_feedRate.box->setRange(1, 5000);
    m_feedRate.box->setValueText(QStringLiteral("1000"));
    m_plungeRate.box->setUnitText(QStringLiteral("mm/min"));
    m_plungeRate.box->setDecimals(0);
    m_plungeRate.box->setRange(1, 5000);
    m_spindleSpeed.box->setUnitText(QStringLiteral("rpm"));
    m_spindleSpeed.box->setDecimals(0);
    m_spindleSpeed.box->setRange(1, kSpindleSpeedLimit);
    m_spindleSpeed.box->setValueText(QStringLiteral("12000"));
    m_toolNumber.box->setUnitText(QString());
    m_toolNumber.box->setDecimals(0);
    // 0 would be taken as "unassigned" and reach the name as [T0].
    m_toolNumber.box->setRange(1, 100);
    m_toolNumber.box->setValueText(QStringLiteral("1"));
    m_sideAllowance.box->setUnitType(2);
    m_sideAllowance.box->setDecimals(3);
    m_bottomAllowance.box->setUnitType(2);
    m_bottomAllowance.box->setDecimals(3);

    // The connections come after the starting values, so filling the boxes above does not run the
    // handlers.
    connect(m_multipleDepths, &QCheckBox::stateChanged, this,
            [this](int state) { applyMultipleDepths(state == Qt::Checked); });
    connect(m_pocket, &QCheckBox::stateChanged, this,
            [this](int state) { emit sigPocketClicked(state == Qt::Checked); });
    connect(m_choose, &QPushButton::clicked, this, &PathToolWidget::chooseTool);
    connect(m_add, &QPushButton::clicked, this, &PathToolWidget::addTool);
    connect(m_delete, &QPushButton::clicked, this, &PathToolWidget::deleteTool);
    connect(m_up, &QToolButton::clicked, this, &PathToolWidget::moveUp);
    connect(m_down, &QToolButton::clicked, this, &PathToolWidget::moveDown);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &PathToolWidget::onSelectionChanged);
    for (const Row *r : {&m_stepDown, &m_feedRate, &m_plungeRate, &m_spindleSpeed, &m_toolNumber,
                         &m_threadSize, &m_threadPitch, &m_drillDiameter}) {
        // The name is captured by value, since r exists only during the loop. Renaming a box
        // therefore changes what writeRowValue() gets.
        const QString name = r->box->objectName();
        connect(r->box, &UnitDoubleSpinBox::editingFinished, this,
                [this, name] { writeRowValue(name); });
    }
    connect(m_stepOver.box, &UnitDoubleSpinBox::editingFinished, this,
            &PathToolWidget::onStepOverEdited);
    retranslate();
}

PathToolWidget::~PathToolWidget() = default;

// One hook serves all instances, and callers assign through the returned reference. It lives until
// the program ends, so whatever it captures must stay valid or the hook must be reset to empty.
std::function<QList<Paths *>()> &PathToolWidget::projectPathsHook()
{
    static std::function<QList<Paths *>()> hook;
    return hook;
}

// A hook that is set decides alone: if it returns an empty list, the project's own records are not
// used instead.
QList<Paths *> PathToolWidget::projectPaths() const
{
    return projectPathsHook() ? projectPathsHook()() : allProjectPaths(m_project.projectData());
}

void PathToolWidget::retranslate()
{
    retranslateTitle(m_type == 15 ? tr("Rough / Middle / Finish Tools") : tr("Tool"));
    m_add->setText(tr("Add Tool"));
    m_delete->setText(tr("Delete"));
    m_choose->setText(tr("Choose Tool"));
    m_diameter.label->setText(tr("Diameter"));
    m_threadAngle.label->setText(tr("Thread Angle"));
    m_threadSize.label->setText(tr("Thread Size"));
    m_threadPitch.label->setText(tr("Thread Pitch"));
    m_drillDiameter.label->setText(tr("Drill Diameter"));
    m_stepOver.label->setText(tr("Step Over"));
    m_multipleDepths->setText(tr("Multiple Depths"));
    m_stepDown.label->setText(tr("Step Down"));
    m_finishingTips->setText(tr("Note: The tool will cut directly to the maximum depth, only "
                                "suitable for finishing passes after roughing."));
    m_feedRate.label->setText(tr("Feed Rate"));
    m_plungeRate.label->setText(tr("Plunge Rate"));
    m_spindleSpeed.label->setText(tr("Spindle speed"));
    m_toolNumber.label->setText(tr("Tool Number"));
    m_sideAllowance.label->setText(tr("Side Allowance"));
    m_bottomAllowance.label->setText(tr("Bottom Allowance"));
    m_pocket->setText(tr("Pocket"));
    if (m_type == 15)
        m_list->setToolTip(tr("Top to bottom: Rough, Middle, Finish. Use arrows to reorder."));
    // The summary holds translated words, so a folded section needs it rebuilt after a language
    // change.
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathToolWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

// These four numbers must match the cases in selectRows() that show m_listBlock. A new list type
// has to be added in both places.
bool PathToolWidget::isListType() const
{
    return m_type == 0 || m_type == 5 || m_type == 15 || m_type == 16;
}

void PathToolWidget::selectRows(int type)
{
    m_listBlock->hide();
    m_choose->show();
    // These seven rows start hidden, so a case below names only the ones it wants. Without this,
    // the thread rows of type 9 would stay visible after a change to type 8.
    for (const Row *r : {&m_stepOver, &m_threadAngle, &m_threadSize, &m_threadPitch,
                         &m_drillDiameter, &m_sideAllowance, &m_bottomAllowance})
        setRowVisible(r->label, r->box, false);
    m_multipleDepths->hide();
    m_finishingTips->hide();
    m_pocket->hide();
    {
        // Unblocked, a change to checked would run applyMultipleDepths(), which shows the
        // step-down row and recomputes the height while the rows are still being switched.
        const QSignalBlocker block(m_multipleDepths);
        m_multipleDepths->setChecked(true);
    }
    switch (type) {
    case 0:
        m_listBlock->show();
        m_choose->hide();
        setRowVisible(m_stepOver.label, m_stepOver.box, true);
        adjustListHeight();
        break;
    // The position in the list gives a tool its role here, so the move buttons are not hidden as
    // they are for types 5 and 16.
    case 15:
        m_listBlock->show();
        m_choose->hide();
        setRowVisible(m_stepDown.label, m_stepDown.box, false);
        setRowVisible(m_plungeRate.label, m_plungeRate.box, false);
        adjustListHeight();
        break;
    case 16:
        m_listBlock->show();
        m_moveButtons->hide();
        m_choose->hide();
        setRowVisible(m_stepOver.label, m_stepOver.box, true);
        adjustListHeight();
        break;
    case 5:
        // The V-bit stays first: clearance tools follow it and are not moved above it.
        m_listBlock->show();
        m_moveButtons->hide();
        m_choose->hide();
        setRowVisible(m_stepOver.label, m_stepOver.box, true);
        adjustListHeight();
        break;
    case 9:
    case 12:
        for (const Row *r : {&m_threadAngle, &m_threadSize, &m_threadPitch, &m_drillDiameter})
            setRowVisible(r->label, r->box, true);
        break;
    // Only these types show the depth option and the allowances. foldSummary() tests the same
    // three numbers, so the two lists must be changed together.
    case 6:
    case 7:
    case 11:
        setRowVisible(m_stepOver.label, m_stepOver.box, true);
        m_multipleDepths->show();
        setRowVisible(m_sideAllowance.label, m_sideAllowance.box, true);
        setRowVisible(m_bottomAllowance.label, m_bottomAllowance.box, true);
        break;
    case 8:
        m_pocket->show();
        break;
    default:
        break;
    }
    // Needed after each switch because type 15 has a title and a list tooltip of its own.
    retranslate();
}

// The box is the only store for the allowance. sideAllowance() reads it back from there, so digits
// beyond the box's three decimals are not kept.
void PathToolWidget::setSideAllowance(double value)
{
    m_sideAllowance.box->setValueText(sectionNumberText(value, 3));
}

void PathToolWidget::setBottomAllowance(double value)
{
    m_bottomAllowance.box->setValueText(sectionNumberText(value, 3));
}

double PathToolWidget::sideAllowance() const
{
    return m_sideAllowance.box->value();
}

double PathToolWidget::bottomAllowance() const
{
    return m_bottomAllowance.box->value();
}

// stateChanged fires only on a real change. Blocking it and calling applyMultipleDepths() directly
// updates the row and the note exactly once, even if the box already had the wanted state.
void PathToolWidget::setMultipleDepths(bool checked)
{
    {
        const QSignalBlocker block(m_multipleDepths);
        m_multipleDepths->setChecked(checked);
    }
    applyMultipleDepths(checked);
}

bool PathToolWidget::isMultipleDepths() const
{
    return m_multipleDepths->isChecked();
}

// The step-down row and the finishing note take turns: checked shows the row, unchecked the note.
// The type is not tested, so with type 15 a call with true would bring back the row that
// selectRows() hid.
void PathToolWidget::applyMultipleDepths(bool checked)
{
    setRowVisible(m_stepDown.label, m_stepDown.box, checked);
    m_finishingTips->setVisible(!checked);
    adjustHeight();
}

void PathToolWidget::setPocketChecked(bool checked)
{
    m_pocket->setChecked(checked);
    // setChecked() stays silent when the state does not change, so the signal is also sent by
    // hand. sigPocketClicked thus goes out at least once per call, and twice when the box flips;
    // its receivers must cope with a repeat.
    emit m_pocket->stateChanged(checked ? Qt::Checked : Qt::Unchecked);
}

bool PathToolWidget::isPocketChecked() const
{
    return m_pocket->isChecked();
}

// Hidden rows count as well: for type 15 the step-down and plunge rate boxes are out of sight, yet
// a zero in either still gives false.
bool PathToolWidget::hasNonZeroCuttingValues() const
{
    for (const Row *r : {&m_stepDown, &m_feedRate, &m_plungeRate, &m_spindleSpeed, &m_toolNumber})
        if (sectionTextNumber(r->box->valueText()) == 0.0)
            return false;
    return true;
}

// These getters read the boxes, not m_tools, so they return what is currently displayed.
double PathToolWidget::drillDiameter() const { return m_drillDiameter.box->value(); }
double PathToolWidget::plungeRate() const { return m_plungeRate.box->value(); }
double PathToolWidget::threadAngle() const { return m_threadAngle.box->value(); }
double PathToolWidget::threadPitch() const { return m_threadPitch.box->value(); }
double PathToolWidget::threadSize() const { return m_threadSize.box->value(); }

// The default summary is ignored. The allowances are appended directly to m_names, so they start
// on a line of their own only if m_names ends with a line break.
QString PathToolWidget::foldSummary(const QString &) const
{
    QString text = m_names;
    if (m_type == 6 || m_type == 7 || m_type == 11)
        text += tr("Side Allowance : ") + sectionNumberText(sideAllowance(), 3) +
                QLatin1Char('|') + tr("Bottom Allowance : ") +
                sectionNumberText(bottomAllowance(), 3) + QLatin1Char('\n');
    // One trailing line break is removed so the label does not show an empty last line. Empty text
    // passes through unchanged.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A word-wrapped label needs more height the narrower it is, so the note's minimum height is
// worked out from the width at hand.
void PathToolWidget::prepareBodyHeight()
{
    // isVisibleTo() also holds while the section itself is not yet on screen; isVisible() would be
    // false then and the note would keep its old height.
    if (!m_finishingTips->isVisibleTo(this))
        return;
    // Before the first layout the body may have no width, and the section's own width stands in.
    // If that is 0 too, w becomes 1 and the check below leaves the earlier minimum, 60 at first.
    int w = m_body->width();
    if (w < 1)
        w = qMax(1, width());
    const int h = m_finishingTips->heightForWidth(w);
    if (w > 1 && h > 0)
        m_finishingTips->setMinimumHeight(h);
}

// Fixes the list to the height of its rows and passes the change on to the whole section. Call it
// after each change of rows.
void PathToolWidget::adjustListHeight()
{
    // The layout runs first so that the row heights read below belong to the current items.
    m_list->doItemsLayout();
    int height = kEmptyListHeight;
    const int count = m_list->count();
    if (count > 0) {
        int sum = 0;
        for (int row = 0; row < count; ++row) {
            // A row without a usable hint falls back to its item's own size hint and then to 32,
            // so it never adds zero or a negative height.
            int h = m_list->sizeHintForRow(row);
            if (h < 1)
                h = m_list->item(row)->sizeHint().height();
            if (h < 1)
                h = 32;
            sum += h;
        }
        // Adds the gaps between rows, the frame at top and bottom and 8 spare pixels. With no
        // spacing and a frame of 1, three rows of 32 give 96 + 0 + 2 + 8 = 106, while one row
        // gives 42 and is raised to 75.
        sum += m_list->spacing() * (count - 1) + 2 * m_list->frameWidth() + 8;
        height = qMax(kEmptyListHeight, sum);
    }
    m_list->setFixedHeight(height);
    m_list->updateGeometry();
    m_listBlock->updateGeometry();
    adjustHeight();
}

// Sizes the list at once and again when control is back in the event loop, because row hints can
// change once pending layout and style events have run.
void PathToolWidget::scheduleListHeight()
{
    adjustListHeight();
    // With this as the context object, Qt drops the call if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] { adjustListHeight(); });
}

#include "PathToolWidget.h"

#include "SectionModals.h"

#include <project/MachineInfo.h>
#include <project/Paths.h>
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

#include <cmath>

namespace {
constexpr int kFlatEnd = 1;
constexpr int kVBit = 2;
constexpr int kEngraving = 3;
constexpr int kThreadMill = 6;
constexpr int kTaperedBall = 7;
constexpr int kEmptyListHeight = 75;
} // namespace

PathToolWidget::PathToolWidget(QWidget *parent) : PathSectionWidget("PathToolWidget", parent)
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
        const QString name = r->box->objectName();
        connect(r->box, &UnitDoubleSpinBox::editingFinished, this,
                [this, name] { writeRowValue(name); });
    }
    connect(m_stepOver.box, &UnitDoubleSpinBox::editingFinished, this,
            &PathToolWidget::onStepOverEdited);
    retranslate();
}

PathToolWidget::~PathToolWidget() = default;

std::function<QList<Paths *>()> &PathToolWidget::projectPathsHook()
{
    static std::function<QList<Paths *>()> hook;
    return hook;
}

QList<Paths *> PathToolWidget::projectPaths() const
{
    return projectPathsHook() ? projectPathsHook()() : allProjectPaths();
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
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathToolWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

bool PathToolWidget::isListType() const
{
    return m_type == 0 || m_type == 5 || m_type == 15 || m_type == 16;
}

void PathToolWidget::selectRows(int type)
{
    m_listBlock->hide();
    m_choose->show();
    for (const Row *r : {&m_stepOver, &m_threadAngle, &m_threadSize, &m_threadPitch,
                         &m_drillDiameter, &m_sideAllowance, &m_bottomAllowance})
        setRowVisible(r->label, r->box, false);
    m_multipleDepths->hide();
    m_finishingTips->hide();
    m_pocket->hide();
    {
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
    retranslate();
}

double PathToolWidget::cuttingDiameter(const Tool &tool)
{
    switch (tool.getToolType()) {
    case kVBit:
    case kEngraving:
        return tool.getTipDiameter();
    case kTaperedBall:
        return 2.0 * tool.getCornerRadius();
    default:
        return tool.getDiameter();
    }
}

namespace {
// The percentage decides on loading.
void normaliseStepOver(Tool &tool)
{
    const double d = PathToolWidget::cuttingDiameter(tool);
    if (d <= 0.0 || tool.getStepOver() <= 0.0)
        return;
    const double mm = tool.getStepOver() * d / 100.0;
    const double stored = tool.getStepOverMM();
    if (!std::isfinite(stored) || stored <= 0.0 || std::abs(stored - mm) > 0.001)
        tool.setStepOverMM(mm);
}
} // namespace

void PathToolWidget::showToolValues(const Tool &tool)
{
    m_toolName->setText(tool.getToolName());
    m_stepDown.box->setValueText(sectionNumberText(tool.getStepDown(), 3));
    m_feedRate.box->setValueText(QString::number(tool.getFeedrate()));
    m_plungeRate.box->setValueText(QString::number(tool.getPlungeFeedrate()));
    // Shown as the program will command it: held to what the project's machine runs.
    const MachineInfo &machine = ProjectManager::instance()->projectData().machine;
    m_spindleSpeed.box->setRange(1, machine.spindleSpeedLimit());
    m_spindleSpeed.box->setValueText(
        QString::number(machine.spindleSpeedWithin(tool.getSpindleSpeed())));
    m_toolNumber.box->setValueText(QString::number(tool.getToolNumber()));
    m_diameter.box->setValueText(sectionNumberText(cuttingDiameter(tool), 3));
    m_threadAngle.box->setValueText(QString::number(tool.getThreadAngle(), 'g', 6));
    m_threadSize.box->setValueText(sectionNumberText(tool.getThreadSpecification(), 2));
    m_threadPitch.box->setValueText(sectionNumberText(tool.getPitch(), 2));
    m_drillDiameter.box->setValueText(sectionNumberText(tool.getDrillDiameter(), 3));
    m_stepOver.box->setValueText(sectionNumberText(tool.getStepOverMM(), 3));
}

void PathToolWidget::rebuildNames()
{
    m_names.clear();
    for (const Tool &t : m_tools)
        m_names += t.getToolName() + QLatin1Char('\n');
}

void PathToolWidget::loadPathParams(Paths *record)
{
    if (!record)
        return;
    if (isListType())
        setToolList(record->getTools(), record);
    else
        setTool(record->getTools().isEmpty() ? nullptr : record->getTools().first(), record);
}

void PathToolWidget::savePathParams(Paths *record)
{
    if (!record)
        return;
    const QList<Tool *> tools = selectedTools();
    record->clearTools();
    record->setTools(tools);
}

void PathToolWidget::setTool(const Tool *tool, Paths *record)
{
    m_record = record;
    Tool copy = tool ? *tool : Tool();
    if (!tool)
        copy.setToolName(QString());
    normaliseStepOver(copy);
    m_tools = {copy};
    rebuildNames();
    showToolValues(copy);
}

void PathToolWidget::setToolList(QList<Tool *> tools, Paths *record)
{
    m_record = record;
    m_tools.clear();
    m_itemIds.clear();
    m_itemCounter = 0;
    m_names.clear();
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    for (const Tool *tool : tools) {
        if (!tool)
            continue;
        // A copy: showing a record must not change it (Close keeps it as it was).
        Tool copy = *tool;
        normaliseStepOver(copy);
        ++m_itemCounter;
        auto *item = new QListWidgetItem(copy.getToolName());
        item->setData(Qt::UserRole, m_itemCounter);
        m_list->addItem(item);
        m_tools.append(copy);
        m_itemIds.append(m_itemCounter);
        m_names += copy.getToolName() + QLatin1Char('\n');
        if (m_list->count() == 1)
            m_list->setCurrentRow(0);
    }
    m_up->setEnabled(false);
    m_down->setEnabled(m_tools.size() >= 2);
    scheduleListHeight();
}

QList<Tool *> PathToolWidget::selectedTools() const
{
    QList<Tool *> out;
    for (const Tool &t : m_tools)
        out.append(new Tool(t));
    return out;
}

bool PathToolWidget::isToolTypeAccepted(const Tool &tool)
{
    const int t = tool.getToolType();
    const QString wrong = tr("The selected tool type is incorrect, please select again.");
    auto refuse = [](const QString &text) {
        SectionModals::inform(nullptr, tr("Tips"), text);
        return false;
    };
    if (m_type == 16) {
        if (t != kFlatEnd && t != kVBit)
            return refuse(wrong);
        if (m_tools.size() == 1 && m_tools.first().getToolType() != kVBit && t != kVBit)
            return refuse(tr("VToolPath requires one VTool."));
    } else if (m_type == 13 || m_type == 14) {
        if (t != kVBit && t != kEngraving)
            return refuse(wrong);
    } else if (m_type == 9 || m_type == 12) {
        if (t != kThreadMill)
            return refuse(wrong);
    } else if (m_type == 5) {
        // The V-bit carves; flat end mills after it clear the wide areas.
        if (m_tools.isEmpty() ? t != kVBit : t != kFlatEnd)
            return refuse(wrong);
    }
    return true;
}

void PathToolWidget::numberNewTool(Tool &tool, const Tool *replaced)
{
    if (!hasToolIdentity(&tool))
        return;
    QList<Tool *> sectionTools;
    for (Tool &t : m_tools)
        if (&t != replaced && hasToolIdentity(&t))
            sectionTools.append(&t);
    assignToolNumber(projectPaths(), &tool, replaced, m_record, &sectionTools);
}

void PathToolWidget::chooseTool()
{
    if (m_tools.isEmpty())
        m_tools.append(Tool());
    Tool chosen;
    if (!SectionModals::pickTool(this, &m_tools.first(), chosen))
        return;
    if (!isToolTypeAccepted(chosen))
        return;
    numberNewTool(chosen, &m_tools.first());
    m_tools.first() = chosen;
    rebuildNames();
    showToolValues(chosen);
}

void PathToolWidget::addTool()
{
    if (m_type == 15 && m_list->count() > 2) {
        SectionModals::inform(this, tr("4-Axis"),
                              tr("This scheme uses three tools: Rough, Middle, Finish."));
        return;
    }
    if (m_type == 16 && m_list->count() == 2) {
        SectionModals::inform(nullptr, tr("Tips"), tr("Select up to two tools!"));
        return;
    }
    const int row = m_list->currentRow();
    const Tool *current = row >= 0 && row < m_tools.size() ? &m_tools.at(row) : nullptr;
    Tool chosen;
    if (!SectionModals::pickTool(this, current, chosen))
        return;
    if (!isToolTypeAccepted(chosen))
        return;
    numberNewTool(chosen, nullptr);
    m_names += chosen.getToolName() + QLatin1Char('\n');
    showToolValues(chosen);
    ++m_itemCounter;
    m_tools.append(chosen);
    m_itemIds.append(m_itemCounter);
    auto *item = new QListWidgetItem(chosen.getToolName());
    item->setData(Qt::UserRole, m_itemCounter);
    const int h = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : 32;
    item->setSizeHint(QSize(0, h));
    m_list->addItem(item);
    m_list->setCurrentItem(item);
    updateMoveButtons();
    scheduleListHeight();
}

void PathToolWidget::deleteTool()
{
    if (m_list->count() == 1) {
        SectionModals::inform(nullptr, tr("Tips"), tr("At least one cutting tool is required."));
        return;
    }
    if (!m_list->currentItem()) {
        SectionModals::warn(nullptr, tr("note"), tr("no tool selected"));
        return;
    }
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    QListWidgetItem *item = selected.isEmpty() ? m_list->currentItem() : selected.first();
    const int pos = m_itemIds.indexOf(item->data(Qt::UserRole).toInt());
    if (pos >= 0) {
        m_tools.removeAt(pos);
        m_itemIds.removeAt(pos);
    }
    delete item;
    rebuildNames();
    updateMoveButtons();
    onSelectionChanged();
    scheduleListHeight();
}

void PathToolWidget::moveUp()
{
    const int row = m_list->currentRow();
    if (row <= 0 || row >= m_tools.size())
        return;
    m_tools.swapItemsAt(row, row - 1);
    m_itemIds.swapItemsAt(row, row - 1);
    const QSignalBlocker block(m_list);
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(row - 1, item);
    m_list->setCurrentItem(item);
    updateMoveButtons();
}

void PathToolWidget::moveDown()
{
    const int row = m_list->currentRow();
    if (row < 0 || row + 1 >= m_tools.size() || row + 1 >= m_list->count())
        return;
    m_tools.swapItemsAt(row, row + 1);
    m_itemIds.swapItemsAt(row, row + 1);
    const QSignalBlocker block(m_list);
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(row + 1, item);
    m_list->setCurrentItem(item);
    updateMoveButtons();
}

void PathToolWidget::updateMoveButtons()
{
    const int count = m_list->count();
    const int row = m_list->currentRow();
    m_up->setEnabled(count >= 2 && row > 0);
    m_down->setEnabled(count >= 2 && row >= 0 && row < count - 1);
}

void PathToolWidget::onSelectionChanged()
{
    const int row = m_list->currentRow();
    if (!m_list->currentItem() || row < 0 || row >= m_tools.size())
        return;
    showToolValues(m_tools.at(row));
    updateMoveButtons();
}

Tool *PathToolWidget::rowTool()
{
    if (m_tools.isEmpty())
        return nullptr;
    if (!isListType())
        return &m_tools.first();
    const int row = m_list->currentRow();
    if (!m_list->currentItem() || row < 0 || row >= m_tools.size())
        return nullptr;
    return &m_tools[row];
}

void PathToolWidget::writeRowValue(const QString &box)
{
    if (m_tools.isEmpty())
        return;
    auto *spin = findChild<UnitDoubleSpinBox *>(box);
    const QString text = spin->valueText();
    bool ok = false;
    const int whole = text.toInt(&ok, 10);
    const int asInt = ok ? whole : int(sectionTextNumber(text));
    const double asDouble = sectionTextNumber(text);
    Tool &first = m_tools.first();
    if (box == QLatin1String("wgtThreadSize"))
        return first.setThreadSpecification(asDouble);
    if (box == QLatin1String("wgtThreadPitch"))
        return first.setPitch(asDouble);
    if (box == QLatin1String("wgtDrillDiameter"))
        return first.setDrillDiameter(asDouble);
    Tool *tool = rowTool();
    if (!tool)
        return;
    if (box == QLatin1String("wgtStepDown"))
        tool->setStepDown(asDouble);
    else if (box == QLatin1String("wgtFeedRate"))
        tool->setFeedrate(asInt);
    else if (box == QLatin1String("wgtPlungeRate"))
        tool->setPlungeFeedrate(asInt);
    else if (box == QLatin1String("wgtSpindleSpeed"))
        tool->setSpindleSpeed(asInt);
    else if (box == QLatin1String("wgtToolNumber"))
        tool->setToolNumber(asInt);
}

void PathToolWidget::onStepOverEdited()
{
    int row = 0;
    if (m_list->currentItem()) {
        row = m_list->currentRow();
        if (row < 0)
            return;
    }
    if (row >= m_tools.size())
        return;
    Tool &tool = m_tools[row];
    const double mm = sectionTextNumber(m_stepOver.box->valueText());
    tool.setStepOverMM(mm);
    double d = sectionTextNumber(m_diameter.box->valueText());
    if (std::abs(d) <= 1e-12)
        d = cuttingDiameter(tool);
    if (d > 0.0)
        tool.setStepOver(mm * 100.0 / d);
}

bool PathToolWidget::validateTools(Paths *record)
{
    bool named = !m_tools.isEmpty();
    for (const Tool &t : m_tools)
        named = named && hasToolIdentity(&t);
    if (!named) {
        SectionModals::inform(this, tr("Tips"),
                              tr("Please select a tool before generating the toolpath."));
        return false;
    }
    QList<Tool *> sectionTools;
    for (Tool &t : m_tools)
        sectionTools.append(&t);
    const QList<Paths *> paths = projectPaths();
    const ToolNumberConflictReport report = checkToolNumberConflicts(paths, sectionTools, record);
    QStringList question;
    if (report.conflict)
        question << tr("Different tools are using the same tool number. Do you want to continue?");
    if (!report.paths.isEmpty())
        question << tr("Changing the tool number will also update %1 other toolpath(s) using the "
                       "same tool. Do you want to continue?")
                        .arg(report.paths.size());
    if (!question.isEmpty() &&
        !SectionModals::ask(this, tr("Tips"), question.join(QStringLiteral("\n\n"))))
        return false;
    for (const Tool &t : m_tools)
        applyToolNumber(paths, toolIdentityKey(t), t.getToolNumber());
    ProjectManager::instance()->setProjectModified(true);
    emit sigToolNumberChanged();
    return true;
}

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

void PathToolWidget::applyMultipleDepths(bool checked)
{
    setRowVisible(m_stepDown.label, m_stepDown.box, checked);
    m_finishingTips->setVisible(!checked);
    adjustHeight();
}

void PathToolWidget::setPocketChecked(bool checked)
{
    m_pocket->setChecked(checked);
    emit m_pocket->stateChanged(checked ? Qt::Checked : Qt::Unchecked);
}

bool PathToolWidget::isPocketChecked() const
{
    return m_pocket->isChecked();
}

bool PathToolWidget::hasNonZeroCuttingValues() const
{
    for (const Row *r : {&m_stepDown, &m_feedRate, &m_plungeRate, &m_spindleSpeed, &m_toolNumber})
        if (sectionTextNumber(r->box->valueText()) == 0.0)
            return false;
    return true;
}

double PathToolWidget::drillDiameter() const { return m_drillDiameter.box->value(); }
double PathToolWidget::plungeRate() const { return m_plungeRate.box->value(); }
double PathToolWidget::threadAngle() const { return m_threadAngle.box->value(); }
double PathToolWidget::threadPitch() const { return m_threadPitch.box->value(); }
double PathToolWidget::threadSize() const { return m_threadSize.box->value(); }

QString PathToolWidget::foldSummary(const QString &) const
{
    QString text = m_names;
    if (m_type == 6 || m_type == 7 || m_type == 11)
        text += tr("Side Allowance : ") + sectionNumberText(sideAllowance(), 3) +
                QLatin1Char('|') + tr("Bottom Allowance : ") +
                sectionNumberText(bottomAllowance(), 3) + QLatin1Char('\n');
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void PathToolWidget::prepareBodyHeight()
{
    if (!m_finishingTips->isVisibleTo(this))
        return;
    int w = m_body->width();
    if (w < 1)
        w = qMax(1, width());
    const int h = m_finishingTips->heightForWidth(w);
    if (w > 1 && h > 0)
        m_finishingTips->setMinimumHeight(h);
}

void PathToolWidget::adjustListHeight()
{
    m_list->doItemsLayout();
    int height = kEmptyListHeight;
    const int count = m_list->count();
    if (count > 0) {
        int sum = 0;
        for (int row = 0; row < count; ++row) {
            int h = m_list->sizeHintForRow(row);
            if (h < 1)
                h = m_list->item(row)->sizeHint().height();
            if (h < 1)
                h = 32;
            sum += h;
        }
        sum += m_list->spacing() * (count - 1) + 2 * m_list->frameWidth() + 8;
        height = qMax(kEmptyListHeight, sum);
    }
    m_list->setFixedHeight(height);
    m_list->updateGeometry();
    m_listBlock->updateGeometry();
    adjustHeight();
}

void PathToolWidget::scheduleListHeight()
{
    adjustListHeight();
    QTimer::singleShot(0, this, [this] { adjustListHeight(); });
}

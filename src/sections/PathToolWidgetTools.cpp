// The tools a path section takes: the one tool or the ordered list, their values, numbers and
// the checks before a calculation.
#include "PathToolWidget.h"

#include "SectionModals.h"

#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/ToolNumbering.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include <cmath>

namespace {
// These values are compared with getToolType(), so a change here shifts both the width used for
// step over and the checks in isToolTypeAccepted().
constexpr int kFlatEnd = 1;
constexpr int kVBit = 2;
constexpr int kEngraving = 3;
constexpr int kThreadMill = 6;
constexpr int kTaperedBall = 7;
} // namespace

// The width a step over percentage refers to, which is not the nominal diameter for every type.
// V-bits and engraving tools count by their tip, a tapered ball by twice its corner radius: a
// radius of 1.5 gives 3.0. A V-bit with a zero tip gives 0, so callers test for d > 0 before they
// divide.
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
    // 40 percent of a 6 mm width is 2.4 mm. A stored 2.4005 lies within 0.001 and is kept, so
    // rounding alone changes nothing; a stored 2.5, zero or NaN is replaced by 2.4.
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
    const MachineInfo &machine = m_project.projectData().machine;
    // The range goes first, so the speed is entered under this machine's limit and not under one
    // left from an earlier call.
    m_spindleSpeed.box->setRange(1, machine.spindleSpeedLimit());
    m_spindleSpeed.box->setValueText(
        QString::number(machine.spindleSpeedWithin(tool.getSpindleSpeed())));
    m_toolNumber.box->setValueText(QString::number(tool.getToolNumber()));
    // The cutting width is shown, not getDiameter(), because onStepOverEdited() reads this box
    // back as the divisor for the percentage.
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
    // List types show all the record's tools, the others just the first. A record without tools
    // passes null, which setTool() turns into a blank entry.
    if (isListType())
        setToolList(record->getTools(), record);
    else
        setTool(record->getTools().isEmpty() ? nullptr : record->getTools().first(), record);
}

void PathToolWidget::savePathParams(Paths *record)
{
    if (!record)
        return;
    // The copies come from m_tools and not from the record, so clearing the record next loses
    // nothing that is about to be set.
    const QList<Tool *> tools = selectedTools();
    record->clearTools();
    record->setTools(tools);
}

// Leaves exactly one entry in m_tools even for a null tool, so rowTool() and writeRowValue() have
// something to edit. The blank entry's name is emptied so that no default name is shown.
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

// Keeps m_tools, m_itemIds and the list rows parallel: index i means the same tool in all three.
// Each row also carries its id in Qt::UserRole, by which deleteTool() finds the tool. Ids restart
// at 1 on each load and null tools get neither a row nor an id.
void PathToolWidget::setToolList(QList<Tool *> tools, Paths *record)
{
    m_record = record;
    m_tools.clear();
    m_itemIds.clear();
    m_itemCounter = 0;
    m_names.clear();
    {
        // Clearing changes the current row; with signals blocked, no slot of the list runs while
        // m_tools is already empty.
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
        // Selected only after the tool is in m_tools, so a slot that looks up the current row
        // finds its entry.
        if (m_list->count() == 1)
            m_list->setCurrentRow(0);
    }
    m_up->setEnabled(false);
    m_down->setEnabled(m_tools.size() >= 2);
    scheduleListHeight();
}

// Returns new heap copies on each call. The caller must delete them or hand them on, and edits to
// them do not reach m_tools.
QList<Tool *> PathToolWidget::selectedTools() const
{
    QList<Tool *> out;
    for (const Tool &t : m_tools)
        out.append(new Tool(t));
    return out;
}

// Judges the candidate against the tools already in the section, so it must run before the
// candidate enters m_tools. It shows its own message on refusal, so callers simply return. A type
// without a branch accepts any tool.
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
        // A flat end mill passes as the first tool, but the second must then be a V-bit: flat end
        // plus flat end is refused, flat end plus V-bit passes.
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

// The replaced entry is recognised by its address, so `replaced` must point into m_tools or be
// null; a pointer to a copy would leave the outgoing tool among the section's tools. The collected
// pointers hold only while m_tools is not resized.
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
    // first() needs an entry, so a blank one is added before the picker opens. It stays if the
    // user cancels.
    if (m_tools.isEmpty())
        m_tools.append(Tool());
    Tool chosen;
    if (!SectionModals::pickTool(this, &m_tools.first(), chosen))
        return;
    if (!isToolTypeAccepted(chosen))
        return;
    // Numbered before the assignment, while the entry still holds the outgoing tool that
    // assignToolNumber() is given.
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
    // Only a preselection for the picker, null when no row is current. It points into m_tools, so
    // it must not be used after the append below, which may move the entries.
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
    // Tool and id go in before the row, so that when setCurrentItem() changes the current row,
    // onSelectionChanged() finds an entry for it.
    m_tools.append(chosen);
    m_itemIds.append(m_itemCounter);
    auto *item = new QListWidgetItem(chosen.getToolName());
    item->setData(Qt::UserRole, m_itemCounter);
    // sizeHintForRow(0) is -1 while the list is empty, so the first row takes 32 and later rows
    // take the height of the first.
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
    // The tool is found by the row's id, and both lists drop the same index to stay parallel.
    const int pos = m_itemIds.indexOf(item->data(Qt::UserRole).toInt());
    if (pos >= 0) {
        m_tools.removeAt(pos);
        m_itemIds.removeAt(pos);
    }
    // Deleting a QListWidgetItem also takes it out of its list. Another tool is current
    // afterwards, so onSelectionChanged() is called below to refresh the boxes.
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
    // Tools and ids move with the row: for row 2, entries 2 and 1 swap in both lists and the item
    // goes back in at row 1.
    m_tools.swapItemsAt(row, row - 1);
    m_itemIds.swapItemsAt(row, row - 1);
    // takeItem() makes another row current for a moment; unblocked, a slot could load that
    // neighbour's values into the boxes. The moved tool ends up current again, so only the buttons
    // need an update.
    const QSignalBlocker block(m_list);
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(row - 1, item);
    m_list->setCurrentItem(item);
    updateMoveButtons();
}

void PathToolWidget::moveDown()
{
    const int row = m_list->currentRow();
    // The last row has nothing below it: with 3 tools, row 2 gives 3 >= 3 and stops.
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
    // With 3 rows, row 0 can only go down, row 1 both ways and row 2 only up. Without a current
    // row both buttons are off.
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

// The pointer goes into m_tools, so use it at once, before a tool is added or removed. Null means
// there is no tool to edit.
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

// `box` is both the object name that finds the spin box and the key that picks the field, so a
// renamed box needs the same change here.
void PathToolWidget::writeRowValue(const QString &box)
{
    if (m_tools.isEmpty())
        return;
    auto *spin = findChild<UnitDoubleSpinBox *>(box);
    const QString text = spin->valueText();
    bool ok = false;
    const int whole = text.toInt(&ok, 10);
    // Text that is not a plain integer is cut, not rounded: a parsed 1200.9 becomes 1200.
    const int asInt = ok ? whole : int(sectionTextNumber(text));
    const double asDouble = sectionTextNumber(text);
    Tool &first = m_tools.first();
    // Thread and drill values go to the first tool whatever row is current; the values further
    // down go to rowTool().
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
    // The percentage follows from the shown width: 2 mm on a width of 8 gives 25. An empty or zero
    // box falls back to the tool's own cutting width, and if that is 0 too, the old percentage
    // stays.
    double d = sectionTextNumber(m_diameter.box->valueText());
    if (std::abs(d) <= 1e-12)
        d = cuttingDiameter(tool);
    if (d > 0.0)
        tool.setStepOver(mm * 100.0 / d);
}

bool PathToolWidget::validateTools(Paths *record)
{
    // An empty section fails here, as does a single tool without an identity among several.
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
    // Both findings are put in one question. A refusal returns before applyToolNumber() writes any
    // number to the project's paths.
    if (!question.isEmpty() &&
        !SectionModals::ask(this, tr("Tips"), question.join(QStringLiteral("\n\n"))))
        return false;
    for (const Tool &t : m_tools)
        applyToolNumber(paths, toolIdentityKey(t), t.getToolNumber());
    m_project.setProjectModified(true);
    emit sigToolNumberChanged();
    return true;
}

// The V-carve record in the panel and back: the tool and the list of clearance tools, the
// record's values loaded into the fields and written from them, and the calculation.

#include "VCarvePathWgt.h"

#include "internal/VCarvePathWgtForm.h"

#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/VCarvePath.h>
#include <sections/SectionModals.h>
#include <sections/VCarveDepth.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>

namespace {

constexpr int kVBit = 2;
constexpr int kEngraving = 3;
// Value children of a clearance tool's tree item.
enum Child
{
    // Each enumerator is the index of a child item, so this order must match the list of values in
    // addTreeItem: kStepDown is child 0 and kCorner child 11. A new value needs the same place in
    // both.
    kStepDown,
    kFeed,
    kPlunge,
    kSpindle,
    kNumber,
    kDiameter,
    kStepOverMM,
    kType,
    kTip,
    kAngle,
    kHalfAngle,
    kCorner,
    kChildCount
};

// Three fixed decimals, so 6 is shown as 6.000. Since the fields are read back on Calculate, a
// loaded value comes back rounded to a thousandth.
QString f3(double value)
{
    return QString::number(value, 'f', 3);
}

// Six significant digits without trailing zeros: 45.0 is shown as 45 and 0.125 as 0.125.
QString g6(double value)
{
    return QString::number(value, 'g', 6);
}

// Empty or unreadable text gives 0.0 with no error. The conversion expects a decimal point
// whatever the user's locale.
double number(const QLineEdit *edit)
{
    return edit->text().toDouble();
}

double number(const QLabel *label)
{
    return label->text().toDouble();
}

// Whole numbers only: "1200" gives 1200, while "1200.5" or an empty field gives 0.
int integer(const QLineEdit *edit)
{
    return edit->text().toInt(nullptr, 10);
}

// The width a tool's step over is a share of: the tip of an engraving tool, else its diameter.
double stepOverWidth(const Tool &tool)
{
    // For an engraving tool with diameter 6 and tip 0.2, a share of 50 is 0.1 mm, not 3 mm.
    return tool.getToolType() == kEngraving ? tool.getTipDiameter() : tool.getDiameter();
}

// Millimetres of a clearance tool's step over: the kept value, else its share of the width.
double stepOverMillimetres(const Tool &tool)
{
    // Zero or less counts as no kept value.
    if (tool.getStepOverMM() > 0.0)
        return tool.getStepOverMM();
    // A 6 mm tool with a share of 40 gives 40 * 6 / 100 = 2.4 mm.
    return tool.getStepOver() * stepOverWidth(tool) / 100.0;
}

// A null item or a missing child gives an empty string, which the callers' conversions turn into
// 0.
QString childText(const QTreeWidgetItem *item, int child)
{
    const QTreeWidgetItem *c = item ? item->child(child) : nullptr;
    return c ? c->text(0) : QString();
}

} // namespace

void VCarvePathWgt::receiveTool(Tool tool)
{
    // Checked before anything is assigned, so a refused tool leaves both m_mainTool and the fields
    // as they were.
    if (tool.getToolType() != kVBit) {
        SectionModals::inform(nullptr, tr("Tips"),
                              tr("The selected tool type is incorrect, please select again."));
        return;
    }
    Form &f = *m_form;
    // The whole tool is kept because the fields show only part of it; writeRecord takes the ids,
    // angles, corner radius, coolant and tip from here.
    m_mainTool = tool;
    f.label_tool->setText(tool.getToolName());
    f.lineEdit_step_down->setText(f3(tool.getStepDown()));
    f.lineEdit_feedrate->setText(QString::number(tool.getFeedrate()));
    f.lineEdit_plunge_feedrate->setText(QString::number(tool.getPlungeFeedrate()));
    f.lineEdit_spindle_speed->setText(QString::number(tool.getSpindleSpeed()));
    f.lineEdit_tool_number->setText(QString::number(tool.getToolNumber()));
    f.label_data_diameter->setText(f3(tool.getDiameter()));
}

// Adds the tool to the tree and to m_clearTools together, because a row number in one is used as
// an index into the other. The row's children hold the values that are edited and written; the
// list supplies the ids and the tool handed to the picker. The caller works out the step over, as
// its source differs between a chosen and a loaded tool.
QTreeWidgetItem *VCarvePathWgt::addTreeItem(const Tool &tool, double stepOverMM)
{
    auto *item = new QTreeWidgetItem(QStringList{tool.getToolName()});
    // Same order as the Child enumerators; swapping two entries would make every reader take the
    // wrong value.
    const QStringList values = {f3(tool.getStepDown()),
                                QString::number(tool.getFeedrate()),
                                QString::number(tool.getPlungeFeedrate()),
                                QString::number(tool.getSpindleSpeed()),
                                QString::number(tool.getToolNumber()),
                                f3(tool.getDiameter()),
                                f3(stepOverMM),
                                QString::number(tool.getToolType()),
                                f3(tool.getTipDiameter()),
                                f3(tool.getAngle()),
                                f3(tool.getHalfAngle()),
                                f3(tool.getCornerRadius())};
    for (const QString &value : values)
        item->addChild(new QTreeWidgetItem(QStringList{value}));
    m_tree->addTopLevelItem(item);
    m_clearTools.append(tool);
    return item;
}

void VCarvePathWgt::receiveToolClearn(Tool tool)
{
    // The library keeps the step over as a share of the cutting width; the list works in mm.
    QTreeWidgetItem *item = addTreeItem(tool, tool.getStepOver() * stepOverWidth(tool) / 100.0);
    // The row must be current first, since showCurrentClearanceTool reads the tree's current item.
    m_tree->setCurrentItem(item);
    showCurrentClearanceTool();
}

// Copies the children of the current row into the edit fields. The way back is setChild, called by
// the fields' textChanged handlers.
void VCarvePathWgt::showCurrentClearanceTool()
{
    Form &f = *m_form;
    QTreeWidgetItem *item = m_tree->currentItem();
    // The children of a row hold single values and are no tools themselves, so only a top-level
    // item is shown.
    if (!item || item->parent())
        return;
    // Setting a field's text fires its textChanged handler; the flag stops setChild from writing
    // the text back into the row.
    m_filling = true;
    f.label_tool_clearn->setText(item->text(0));
    f.lineEdit_step_down_clearn->setText(childText(item, kStepDown));
    f.lineEdit_feedrate_clearn->setText(childText(item, kFeed));
    f.lineEdit_plunge_feedrate_clearn->setText(childText(item, kPlunge));
    f.lineEdit_spindle_speed_clearn->setText(childText(item, kSpindle));
    f.lineEdit_tool_number_clearn->setText(childText(item, kNumber));
    // Shows the width the step over relates to. The diameter child itself stays unchanged, and
    // that is what writeRecord reads.
    f.label_data_diameter_clearn->setText(childText(item, kType).toInt() == kEngraving
                                              ? childText(item, kTip)
                                              : childText(item, kDiameter));
    f.lineEdit_step_over_clearn->setText(childText(item, kStepOverMM));
    m_filling = false;
    setMoveButtons();
}

void VCarvePathWgt::setMoveButtons()
{
    const int count = m_tree->topLevelItemCount();
    QTreeWidgetItem *item = m_tree->currentItem();
    // The index is -1 both with no current item and when the current item is a value child, so
    // either case disables both buttons below.
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    Form &f = *m_form;
    if (count < 2 || at < 0) {
        f.toolButton_move_up->setEnabled(false);
        f.toolButton_move_down->setEnabled(false);
        return;
    }
    // With three tools the first row can only go down, the middle one both ways and the last only
    // up.
    f.toolButton_move_up->setEnabled(at > 0);
    f.toolButton_move_down->setEnabled(at < count - 1);
}

void VCarvePathWgt::on_pushButton_add_tool_clicked()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    // Points into m_clearTools, so it holds only until the list changes; the new tool is appended
    // after the picker has returned.
    const Tool *current = at >= 0 && at < m_clearTools.size() ? &m_clearTools.at(at) : nullptr;
    Tool chosen;
    if (!SectionModals::pickTool(this, current, chosen))
        return;
    // The carving takes the last V-bit among the tools as its own: a V-bit does not clear.
    if (chosen.getToolType() == kVBit) {
        SectionModals::inform(nullptr, tr("Tips"),
                              tr("The selected tool type is incorrect, please select again."));
        return;
    }
    receiveToolClearn(chosen);
}

void VCarvePathWgt::on_pushButton_delete_clicked()
{
    if (!m_tree->currentItem()) {
        SectionModals::warn(nullptr, tr("note"), tr("no tool selected"));
        return;
    }
    // A copy of the selection, so taking rows out of the tree does not disturb the loop.
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    for (QTreeWidgetItem *item : selected) {
        // Looked up anew for each item because earlier removals shift the rows; a value child
        // gives -1 and is skipped.
        const int at = m_tree->indexOfTopLevelItem(item);
        if (at < 0)
            continue;
        // Both removals use the same index, which keeps the list and the tree in step.
        m_clearTools.removeAt(at);
        // Taking the item out hands its ownership to the caller, so it is deleted here together
        // with its children.
        delete m_tree->takeTopLevelItem(at);
    }
    setMoveButtons();
}

void VCarvePathWgt::on_toolButton_move_up_clicked()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    // Covers the first row (0) as well as no usable current row (-1).
    if (at <= 0)
        return;
    // Taking a row out can change the selection; the flag keeps the selection handler from filling
    // the fields with a neighbour's values midway.
    m_moving = true;
    // The list follows the tree: moving row 2 of A, B, C up gives A, C, B in both.
    m_clearTools.swapItemsAt(at, at - 1);
    // The item is detached, not deleted, so the same pointer can be inserted again with its
    // children.
    m_tree->takeTopLevelItem(at);
    m_tree->insertTopLevelItem(at - 1, item);
    // The moved tool stays current, so repeated clicks carry on moving it.
    m_tree->setCurrentItem(item);
    setMoveButtons();
    m_moving = false;
}

void VCarvePathWgt::on_toolButton_move_down_clicked()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    // The last row has nothing below it to change places with.
    if (at < 0 || at >= m_tree->topLevelItemCount() - 1)
        return;
    m_moving = true;
    m_clearTools.swapItemsAt(at, at + 1);
    m_tree->takeTopLevelItem(at);
    // The index counts rows after the removal: taking A from A, B, C leaves B, C, and inserting at
    // 1 gives B, A, C.
    m_tree->insertTopLevelItem(at + 1, item);
    m_tree->setCurrentItem(item);
    setMoveButtons();
    m_moving = false;
}

// A click on the row already selected changes no selection, so the fields are filled from here
// too.
void VCarvePathWgt::on_treeWidget_itemClicked(QTreeWidgetItem *, int)
{
    showCurrentClearanceTool();
}

void VCarvePathWgt::on_treeWidget_itemSelectionChanged()
{
    // While a row is being moved the fields already show its values, so they are left alone.
    if (m_tree->currentItem() && !m_moving)
        showCurrentClearanceTool();
}

// Stores an edited field in the current row as typed. The text becomes a number only in
// writeRecord, so a half-typed value does no harm here; m_clearTools is not touched.
void VCarvePathWgt::setChild(int child, const QString &text)
{
    if (m_filling)
        return;
    QTreeWidgetItem *item = m_tree->currentItem();
    // With no tool selected, typing in the clearance fields has nowhere to go and is dropped.
    if (!item || item->parent() || !item->child(child))
        return;
    item->child(child)->setText(0, text);
}

void VCarvePathWgt::on_lineEdit_step_down_clearn_textChanged(const QString &text)
{
    setChild(kStepDown, text);
}

void VCarvePathWgt::on_lineEdit_feedrate_clearn_textChanged(const QString &text)
{
    setChild(kFeed, text);
}

void VCarvePathWgt::on_lineEdit_plunge_feedrate_clearn_textChanged(const QString &text)
{
    setChild(kPlunge, text);
}

void VCarvePathWgt::on_lineEdit_spindle_speed_clearn_textChanged(const QString &text)
{
    setChild(kSpindle, text);
}

void VCarvePathWgt::on_lineEdit_tool_number_clearn_textChanged(const QString &text)
{
    setChild(kNumber, text);
}

void VCarvePathWgt::on_lineEdit_step_over_clearn_textChanged(const QString &text)
{
    setChild(kStepOverMM, text);
}

// Fills the panel from a record in the reverse of writeRecord. With withName false the name field
// keeps its text. A null record changes nothing.
void VCarvePathWgt::loadPath(VCarvePath *record, bool withName)
{
    if (!record)
        return;
    Form &f = *m_form;
    // Keeps the edit handlers from writing into a row of the old list while the fields change.
    m_filling = true;
    m_clearTools.clear();
    // The user's part of the name follows the tool prefix; a name without one is shown whole,
    // so that Calculate does not wipe it.
    if (withName) {
        // Everything after the first bracket is kept: "[T1,4]Sign" gives "Sign" and "[T1]a]b"
        // gives "a]b".
        const QString name = record->getPathName();
        f.lineEdit_path_name->setText(
            name.contains(QLatin1Char(']')) ? name.section(QLatin1Char(']'), 1) : name);
    }
    const PathDepth &depth = record->depth();
    f.lineEdit_start_depth->setText(f3(depth.getStartDepth()));
    // The flat depth travels in the finish step down, and is shown even when its check box is off.
    f.lineEdit_flat_depth->setText(f3(depth.getFinishStepDown()));
    f.checkBox_flat_depth->setChecked(depth.getEnablelastlayer());
    f.lineEdit_flat_depth->setEnabled(depth.getEnablelastlayer());
    const PathSafePosition safe = record->getSafePosition();
    f.lineEdit_safeZ->setText(f3(safe.getSafeZ()));
    f.lineEdit_startX->setText(f3(safe.getStartX()));
    f.lineEdit_startY->setText(f3(safe.getStartY()));
    f.lineEdit_startZ->setText(f3(safe.getStartZ()));

    // The first tool is the carving V-bit and the rest are clearance tools, the order in which
    // writeRecord builds the list.
    const QList<Tool *> tools = record->getTools();
    // Without a tool the form keeps the carving tool it shows.
    if (!tools.isEmpty() && tools.front()) {
        const Tool &vbit = *tools.front();
        m_mainTool = vbit;
        f.label_tool->setText(vbit.getToolName());
        f.lineEdit_step_down->setText(f3(vbit.getStepDown()));
        f.lineEdit_feedrate->setText(QString::number(vbit.getFeedrate()));
        f.lineEdit_plunge_feedrate->setText(QString::number(vbit.getPlungeFeedrate()));
        f.lineEdit_spindle_speed->setText(QString::number(vbit.getSpindleSpeed()));
        f.lineEdit_tool_number->setText(QString::number(vbit.getToolNumber()));
        f.label_data_diameter->setText(f3(vbit.getDiameter()));
    }
    if (tools.size() > 1)
        f.checkBox_use_clearance_tools->setChecked(true);
    // m_clearTools was emptied above; both must be empty before addTreeItem fills them side by
    // side.
    m_tree->clear();
    QTreeWidgetItem *first = nullptr;
    // Null entries are skipped in the tree and the list alike, so their indexes still agree.
    for (int i = 1; i < tools.size(); ++i) {
        if (!tools.at(i))
            continue;
        QTreeWidgetItem *item = addTreeItem(*tools.at(i), stepOverMillimetres(*tools.at(i)));
        if (!first)
            first = item;
    }
    m_filling = false;
    if (first) {
        // Fills the clearance fields from the first tool; without clearance tools they keep their
        // text.
        m_tree->setCurrentItem(first);
        showCurrentClearanceTool();
    }
    // The first row is current after loading, so it can only move down, and only if there is a
    // second one.
    f.toolButton_move_up->setEnabled(false);
    f.toolButton_move_down->setEnabled(m_clearTools.size() >= 2);

    // Set again because showCurrentClearanceTool leaves the flag false when it ends.
    m_filling = true;
    if (record->getPocketStrategy() == 1) {
        f.radioButton_parallel->setChecked(true);
        f.comboBox_parallel->setEnabled(true);
        f.lineEdit_angle->setEnabled(true);
        f.comboBox_offset->setEnabled(false);
        // One direction number serves both strategies: 0 and 1 are the entries of the parallel
        // list, 2 and 3 those of the offset list. Any other value selects the first entry.
        f.comboBox_parallel->setCurrentIndex(record->getDirection() == 1 ? 1 : 0);
        f.lineEdit_angle->setText(g6(record->getParallelAngle()));
    } else {
        f.radioButton_offset->setChecked(true);
        f.comboBox_parallel->setEnabled(false);
        f.lineEdit_angle->setEnabled(false);
        f.comboBox_offset->setEnabled(true);
        f.comboBox_offset->setCurrentIndex(record->getDirection() == 3 ? 1 : 0);
        // The angle is kept whatever the strategy, so that Calculate does not lose it.
        f.lineEdit_angle->setText(g6(record->getParallelAngle()));
    }
    f.lineEdit_offest->setText(g6(record->getPositionOffset()));
    if (record->getPathDirection() == 1)
        f.radioButton_climb->setChecked(true);
    else
        f.radioButton_conventional->setChecked(true);
    const int order = record->getPathOrder();
    // An order outside the list leaves the box on its present entry.
    if (order >= 0 && order < f.comboBox_order->count())
        f.comboBox_order->setCurrentIndex(order);

    const PathRamping ramping = record->getRamping();
    f.checkBox_ramping_clearn->setChecked(ramping.getUseRamping());
    showRampingRows(ramping.getUseRamping());
    f.lineEdit_ramping_distance_clearn->setText(f3(ramping.getRampingdistance()));
    if (ramping.getRampingType() == 1) {
        f.radioButton_auto_clearn->setChecked(true);
        // The automatic type uses no fixed angle; the emptied field is read back as 0 on
        // Calculate.
        f.lineEdit_fixed_clearn->clear();
        f.lineEdit_fixed_clearn->setEnabled(false);
    } else {
        f.radioButton_fixed_clearn->setChecked(true);
        f.lineEdit_fixed_clearn->setEnabled(true);
        f.lineEdit_fixed_clearn->setText(f3(ramping.getAngle()));
    }
    f.lineEdit_ramping_z_clearn->setText(f3(ramping.getRampingZ()));
    m_filling = false;
    toggleAllSections();
}

// Finds the record to write: first the one already being edited, then the one at the edit index,
// else a new one appended to the current design item. Returns null, after a warning, when there is
// no design item.
VCarvePath *VCarvePathWgt::calculateTarget()
{
    DesignItem *item = projectManager().currentDesignItem();
    if (!item) {
        SectionModals::warn(this, tr("Tips"),
                            tr("There is no design to hold the V-carve operation."));
        return nullptr;
    }
    // The record edited is written only while a design item still holds it: one closed with
    // its project is gone.
    if (m_target) {
        // Searches all design items, not just the current one. Only addresses are compared, so a
        // record that no longer exists is not read.
        for (const auto &entry : projectManager().projectData().designItems)
            if (entry.second && entry.second->getPathList().contains(m_target))
                return m_target;
        m_target = nullptr;
    }
    QList<Paths *> paths = item->getPathList();
    // The index may be out of range or point at another kind of operation; the bounds test and the
    // cast then lead on to a new record.
    if (m_editMode == 1 && m_editIndex >= 0 && m_editIndex < paths.size()) {
        if (auto *record = dynamic_cast<VCarvePath *>(paths.at(m_editIndex)))
            return m_target = record;
    }
    auto record = std::make_unique<VCarvePath>();
    // A kept id is used again, so a record made anew here goes by the same id as before.
    record->setId(m_keptPathId.isEmpty() ? QUuid::createUuid().toString().toStdString()
                                         : m_keptPathId.toStdString());
    m_keptPathId = QString::fromStdString(record->getId());
    paths.append(record.get());
    // The list holds the bare pointer from here on, and the release below gives up this function's
    // ownership so that the record outlives the call.
    item->setPathList(paths);
    // Turns the panel to editing, so the next Calculate writes this record instead of appending
    // another. With two operations present the new one gets index 2.
    m_editMode = 1;
    m_editItemId = item->getId();
    m_editIndex = paths.size() - 1;
    m_target = record.release();
    return m_target;
}

// Builds the tools afresh and replaces the record's own. Depth, safe position and ramping start as
// copies from the record, so what the panel does not show is carried over; they are set back at
// the end.
void VCarvePathWgt::writeRecord(VCarvePath &record) const
{
    const Form &f = *m_form;
    auto vbit = std::make_unique<Tool>();
    vbit->setId(m_mainTool.getId());
    vbit->setGroupId(m_mainTool.getGroupId());
    vbit->setToolType(m_mainTool.getToolType());
    vbit->setAngle(m_mainTool.getAngle());
    vbit->setHalfAngle(m_mainTool.getHalfAngle());
    vbit->setCornerRadius(m_mainTool.getCornerRadius());
    vbit->setCoolant(m_mainTool.getCoolant());
    // A flat-tipped V-bit keeps its tip: the depth and the carving need it.
    vbit->setTipDiameter(m_mainTool.getTipDiameter());
    // From here on the visible fields win over the chosen tool, as the user may have edited them.
    vbit->setToolName(f.label_tool->text());
    vbit->setStepDown(number(f.lineEdit_step_down));
    vbit->setFeedrate(integer(f.lineEdit_feedrate));
    vbit->setPlungeFeedrate(integer(f.lineEdit_plunge_feedrate));
    vbit->setSpindleSpeed(integer(f.lineEdit_spindle_speed));
    vbit->setToolNumber(integer(f.lineEdit_tool_number));
    vbit->setDiameter(number(f.label_data_diameter));

    PathDepth depth = record.depth();
    depth.setStartDepth(number(f.lineEdit_start_depth));
    depth.setEnablelastlayer(f.checkBox_flat_depth->isChecked());
    depth.setFinishStepDown(number(f.lineEdit_flat_depth));
    // Needs the finished V-bit, so it comes after the tool's values are set, the diameter and tip
    // above all. The result serves as both the maximum and the end depth.
    record.maxDepth =
        vCarveMaxDepth(*vbit, depth.getEnablelastlayer(), depth.getFinishStepDown()).maxDepth;
    depth.setEndDepth(record.maxDepth);

    PathSafePosition safe = record.getSafePosition();
    safe.setSafeZ(number(f.lineEdit_safeZ));
    safe.setStartX(number(f.lineEdit_startX));
    safe.setStartY(number(f.lineEdit_startY));
    safe.setStartZ(number(f.lineEdit_startZ));

    const bool clear = f.checkBox_use_clearance_tools->isChecked();
    record.setEnableClear(clear);
    // Holds bare pointers; vbit still owns the tool until the list is complete.
    QList<Tool *> tools{vbit.get()};
    // Collects the numbers for the name prefix: a V-bit 1 with clearance tools 4 and 7 gives
    // "[T1,4,7]".
    QStringList numbers{QString::number(vbit->getToolNumber())};
    // With clearing switched off the rows stay in the panel but do not reach the record.
    if (clear) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = m_tree->topLevelItem(i);
            auto tool = std::make_unique<Tool>();
            if (i < m_clearTools.size()) {
                // The row has no children for the ids, so they come from the list at the same
                // index.
                tool->setId(m_clearTools.at(i).getId());
                tool->setGroupId(m_clearTools.at(i).getGroupId());
            }
            tool->setToolName(item->text(0));
            tool->setStepDown(childText(item, kStepDown).toDouble());
            tool->setFeedrate(childText(item, kFeed).toInt());
            tool->setPlungeFeedrate(childText(item, kPlunge).toInt());
            tool->setSpindleSpeed(childText(item, kSpindle).toInt());
            tool->setToolNumber(childText(item, kNumber).toInt());
            tool->setDiameter(childText(item, kDiameter).toDouble());
            tool->setToolType(childText(item, kType).toInt());
            tool->setTipDiameter(childText(item, kTip).toDouble());
            tool->setAngle(childText(item, kAngle).toDouble());
            tool->setHalfAngle(childText(item, kHalfAngle).toDouble());
            tool->setCornerRadius(childText(item, kCorner).toDouble());
            // The list works in mm; the record keeps the share of the width as every tool does.
            setClearanceStepOverMM(*tool, childText(item, kStepOverMM).toDouble());
            numbers << QString::number(tool->getToolNumber());
            tools.append(tool.release());
        }
    }
    // The record takes the pointer through the list, so vbit must not delete the tool on return.
    vbit.release();
    // The former tools go before the new list is set; the new ones are separate objects and are
    // not affected.
    record.clearTools();
    record.setTools(tools);
    // A copy by value of the V-bit, independent of the tool in the list.
    record.spareTool = *tools.front();
    // loadPath cuts this prefix off again, so it does not pile up when a record is loaded and
    // calculated repeatedly.
    record.setPathName(QStringLiteral("[T") + numbers.join(QLatin1Char(',')) + QLatin1Char(']') +
                       f.lineEdit_path_name->text());

    if (f.radioButton_parallel->isChecked()) {
        record.setPocketStrategy(1);
        record.setDirection(f.comboBox_parallel->currentIndex() == 1 ? 1 : 0);
    } else if (f.radioButton_offset->isChecked()) {
        record.setPocketStrategy(0);
        // The offset entries 0 and 1 are stored as 2 and 3, which loadPath maps back.
        record.setDirection(f.comboBox_offset->currentIndex() == 1 ? 3 : 2);
    }
    record.setParallelAngle(number(f.lineEdit_angle));
    record.setPositionOffset(number(f.lineEdit_offest));
    record.setPathDirection(f.radioButton_climb->isChecked() ? 1 : 0);
    if (f.comboBox_order->currentIndex() >= 0)
        record.setPathOrder(f.comboBox_order->currentIndex());

    PathRamping ramping = record.getRamping();
    // The type stays 0 when ramping is off, whichever radio button is checked.
    ramping.setRampingType(0);
    ramping.setUseRamping(f.checkBox_ramping_clearn->isChecked());
    if (ramping.getUseRamping())
        ramping.setRampingType(f.radioButton_auto_clearn->isChecked() ? 1 : 0);
    ramping.setAngle(number(f.lineEdit_fixed_clearn));
    ramping.setRampingZ(number(f.lineEdit_ramping_z_clearn));
    ramping.setRampingdistance(number(f.lineEdit_ramping_distance_clearn));

    record.setType(PathType::kVCarve);
    // The three were changed as local copies; without these calls the record would keep its old
    // values.
    record.setDepth(depth);
    record.setSafePosition(safe);
    record.setRamping(ramping);
}

void VCarvePathWgt::on_btnMainCalculate_clicked()
{
    if (m_mainTool.getToolType() != kVBit) {
        SectionModals::warn(this, tr("Tips"), tr("Please choose a V-bit for the carving pass."));
        return;
    }
    // The carving depth needs a cone: refused before anything is written.
    Tool probe = m_mainTool;
    // Takes the diameter from the label, as writeRecord does, so the check and the written depth
    // use the same tool.
    probe.setDiameter(number(m_form->label_data_diameter));
    // The flat depth is left out, so only the shape of the tool is tested here.
    const VCarveDepth depth = vCarveMaxDepth(probe, false, 0.0);
    if (!depth.ok()) {
        SectionModals::warn(this, tr("Tips"), depth.error);
        return;
    }
    // Called only after the checks, because it may append a new record to the design item.
    VCarvePath *record = calculateTarget();
    if (!record)
        return;
    writeRecord(*record);
    record->setShowState(true);
    record->setPathState(0);
    projectManager().setProjectModified(true);
    // The defaults carry the values, not the objects this operation was chosen for.
    QJsonObject defaults = record->toJson();
    // Replaces the list in this JSON copy only; the record keeps its meshes.
    defaults.insert(QStringLiteral("selectedmeshes"), QJsonArray());
    // The work area generates the toolpath; its answer 0 means it did.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&BasePathWgt::sigApplyPath));
    const std::int32_t answer = heard ? emit sigApplyPath(record) : -1;
    if (answer == 0)
        emit sigBackToPathList(record);
    // Sent whatever the answer, unlike the return to the path list above.
    emit sendData(QStringLiteral("ok"));
    // The defaults are saved even if no toolpath came out, so the next new operation can start
    // from these values.
    m_ownRecord->writeDefaultParamFile(defaults, QStringLiteral("VCarvePath.json"));
}

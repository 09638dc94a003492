// The tool table, the cutting-data table and the tool information of the
// selected tool, and the tool buttons (add, edit, duplicate, copy, paste,
// delete).

#include "CutterLibWgt.h"

#include "internal/ToolGroupLists.h"
#include "internal/ToolPictures.h"

#include <library/Journal.h>
#include <library/LibraryDatabase.h>
#include <library/ToolStore.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Shows the tools below the selected tree row with the details of one tool, and applies the tool
// buttons to the database. Row n of tableWidget_tool belongs to entry n of m_displayedTools, so
// whatever adds or removes a row must do the same to the list. Changes go to the database first,
// and nothing on screen moves if that fails. Duplicate, paste and delete then adjust the table and
// the custom group list in place, while add and edit reload the tree and select the tool again.
// Copy fills a one-tool clipboard that paste empties.
QString numberText(double value)
{
    // Six significant digits without trailing zeros: 3.175 stays "3.175", 0.1 + 0.2 gives "0.3",
    // and 1234567 turns into "1.23457e+06".
    return QString::number(value, 'g', 6);
}

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// Lists the tools of the item and then, by recursion, those of its subgroups. kind is the root
// index, 0 official or 1 custom; other values, such as -1 for no root, add nothing. Rows are
// appended, so the caller has to empty the table and m_displayedTools first. If a group holds 2
// tools and its child 3, the group fills rows 0 and 1 and the child rows 2 to 4.
void CutterLibWgt::fillToolTable(QTreeWidgetItem *item, int kind)
{
    if (kind != 0 && kind != 1)
        return;
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (LibraryDatabase::open(db)) {
        const QList<Tool> tools = ToolStore::toolsOfGroup(db, item->text(1), kind == 1);
        // Closed before the recursion below, because each level opens the same default connection
        // for itself.
        db.close();
        // Keeps the selection slot from running while rows and m_displayedTools are still growing.
        const QSignalBlocker blocker(tableWidget_tool);
        for (const Tool &tool : tools)
            appendToolRow(tool, item->text(0));
    }
    for (int i = 0; i < item->childCount(); ++i)
        fillToolTable(item->child(i), kind);
}

// Adds the table row and its m_displayedTools entry together, which keeps the two index for index.
// groupName is the group the tool was found in, which may be a subgroup of the selected tree row.
void CutterLibWgt::appendToolRow(const Tool &tool, const QString &groupName)
{
    const int row = tableWidget_tool->rowCount();
    tableWidget_tool->insertRow(row);
    auto *name = new QTableWidgetItem(tool.getToolName());
    name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tableWidget_tool->setItem(row, 0, name);
    tableWidget_tool->setItem(row, 1, centredItem(QString::number(tool.getToolNumber())));
    tableWidget_tool->setItem(row, 2,
                              centredItem(toolTypeName(QString::number(tool.getToolType()))));
    tableWidget_tool->setItem(row, 3, centredItem(numberText(tool.getDiameter())));
    tableWidget_tool->setItem(row, 4, centredItem(groupName));
    m_displayedTools.append(tool);
}

void CutterLibWgt::fillMaterialTable(const Tool &tool)
{
    tableWidget_material->setRowCount(0);
    for (const CutterProperties &entry : tool.getMaterialParams()) {
        const int row = tableWidget_material->rowCount();
        tableWidget_material->insertRow(row);
        auto *material = centredItem(entry.materialSubcategoryName);
        // The entry's id travels with the first cell, so a row can be traced back to its cutting
        // data.
        material->setData(Qt::UserRole, entry.propertiesId);
        tableWidget_material->setItem(row, 0, material);
        tableWidget_material->setItem(row, 1, centredItem(QString::number(entry.spindleSpeed)));
        tableWidget_material->setItem(row, 2, centredItem(QString::number(entry.feedRate)));
        tableWidget_material->setItem(row, 3, centredItem(QString::number(entry.plungeFeedRate)));
        tableWidget_material->setItem(row, 4, centredItem(numberText(entry.stepDown)));
        tableWidget_material->setItem(row, 5, centredItem(numberText(entry.stepOver)));
        tableWidget_material->setItem(row, 6, centredItem(numberText(entry.stepOverPercent)));
        tableWidget_material->setItem(row, 7, centredItem(coolantName(entry.coolant)));
    }
}

void CutterLibWgt::on_tableWidget_tool_itemSelectionChanged()
{
    updateToolButtons();
    // A table can keep a current row after its selection is gone, so the selection is tested and
    // not currentRow(). removeColumn(0) drops the one value column that showToolInfo inserts.
    if (tableWidget_tool->selectedItems().isEmpty()) {
        label_tool->setText(QString());
        label_tool->setStyleSheet(QString());
        tableWidget_tool_infomation->removeColumn(0);
        return;
    }
    const int row = tableWidget_tool->currentRow();
    if (row < 0 || row >= m_displayedTools.size())
        return;
    const Tool &tool = m_displayedTools.at(row);
    fillMaterialTable(tool);
    showToolInfo(tool);
}

void CutterLibWgt::updateToolButtons()
{
    const bool custom = rootIndexOf(treeWidget->currentItem()) == 1;
    const int row = tableWidget_tool->currentRow();
    // Needs both a row with a matching tool and a visible selection, since either can exist
    // without the other.
    const bool selected = row >= 0 && row < m_displayedTools.size() &&
                          !tableWidget_tool->selectedItems().isEmpty();
    btnBrdrAddTool->setEnabled(custom);
    btnBrdrPasteTool->setEnabled(custom && m_clipboardFull);
    btnBrdrEditTool->setEnabled(custom && selected);
    btnBrdrDuplicateTool->setEnabled(custom && selected);
    btnBrdrDeleteTool->setEnabled(custom && selected);
    // Copy does not need the custom root, so an official tool can be copied and then pasted into a
    // custom group.
    btnBrdrCopyTool->setEnabled(selected);
}

// Paste follows the clipboard alone here; the tree selection slot switches it off itself when no
// row is current.
void CutterLibWgt::disableToolButtons()
{
    btnBrdrAddTool->setEnabled(false);
    btnBrdrEditTool->setEnabled(false);
    btnBrdrDeleteTool->setEnabled(false);
    btnBrdrDuplicateTool->setEnabled(false);
    btnBrdrCopyTool->setEnabled(false);
    btnBrdrPasteTool->setEnabled(m_clipboardFull);
}

QString CutterLibWgt::toolTypeName(const QString &type)
{
    // The position in this array is the tool type number, so the order must not change. QT_TR_NOOP
    // marks the texts for translation, and tr() looks them up when they are used.
    static const char *const names[] = {
        QT_TR_NOOP("Ball Nose"), QT_TR_NOOP("Flat End"),  QT_TR_NOOP("V-Bit"),
        QT_TR_NOOP("Engraving"), QT_TR_NOOP("Bull Nose"), QT_TR_NOOP("Drill"),
        QT_TR_NOOP("Thread"),    QT_TR_NOOP("Tapered Ball Nose"),
    };
    bool ok = false;
    const int index = type.toInt(&ok);
    // Converting the number back and comparing rejects other spellings: "2" gives V-Bit, while
    // "02", "8" and an empty text give "none".
    if (!ok || index < 0 || index > 7 || QString::number(index) != type)
        return tr("none");
    return tr(names[index]);
}

QString CutterLibWgt::coolantName(int coolant)
{
    // Values other than 1 all read as no cooling.
    return coolant == 1 ? tr("Air Cooling") : tr("No Cooling");
}

void CutterLibWgt::showToolInfo(Tool tool)
{
    const int type = tool.getToolType();
    if (type >= 0 && type <= 7)
        label_tool->setStyleSheet(toolPictureStyleSheet(type));
    // Removing columns until none is left and then inserting one gives a single value column,
    // whatever was shown before.
    while (tableWidget_tool_infomation->columnCount() > 0)
        tableWidget_tool_infomation->removeColumn(0);
    tableWidget_tool_infomation->insertColumn(0);

    QStringList headers{tr("Name"),
                        tr("Number"),
                        tr("Type"),
                        tr("Handle Diameter(DS)"),
                        tr("Shoulder Length(LS)"),
                        tr("Flute Length(LC)"),
                        tr("Diameter(DC)")};
    QStringList values{tool.getToolName(),
                       QString::number(tool.getToolNumber()),
                       toolTypeName(QString::number(type)),
                       numberText(tool.getHandleDiameter()),
                       numberText(tool.getShoulderLength()),
                       numberText(tool.getFluteLength()),
                       numberText(tool.getDiameter())};
    // Header and value are appended together, because the table pairs them by position.
    auto extra = [&](const QString &header, double value) {
        headers.append(header);
        values.append(numberText(value));
    };
    // Seven rows are common to all types, and these cases add what a shape needs besides. A thread
    // tool (6) adds four and ends with 11 rows; ball nose (0) and flat end (1) keep the seven.
    switch (type) {
    case 2:
        extra(tr("Angle(TI)"), tool.getAngle());
        break;
    case 3:
        extra(tr("Tip Diameter(D1)"), tool.getTipDiameter());
        extra(tr("Half Angle(AN)"), tool.getHalfAngle());
        break;
    case 4:
    case 7:
        extra(tr("Corner Radius(CR)"), tool.getCornerRadius());
        break;
    case 5:
        extra(tr("Half Angle(AN)"), tool.getHalfAngle());
        break;
    case 6:
        extra(tr("Thread threadSpecification(TH)"), tool.getThreadSpecification());
        extra(tr("Pitch(PI)"), tool.getPitch());
        extra(tr("Thread Angle(TA)"), tool.getThreadAngle());
        extra(tr("Drill Diameter"), tool.getDrillDiameter());
        break;
    default:
        break;
    }
    // The row count must be set before the labels, since QTableWidget ignores labels beyond its
    // existing rows.
    tableWidget_tool_infomation->setRowCount(values.size());
    tableWidget_tool_infomation->setVerticalHeaderLabels(headers);
    for (int row = 0; row < values.size(); ++row) {
        auto *item = new QTableWidgetItem(values.at(row));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tableWidget_tool_infomation->setItem(row, 0, item);
    }
    tableWidget_tool_infomation->horizontalHeader()->setStretchLastSection(true);
}

void CutterLibWgt::on_btnBrdrCopyTool_clicked()
{
    const int row = tableWidget_tool->currentRow();
    if (row < 0 || row >= m_displayedTools.size())
        return;
    // The clipboard keeps its own tool, so the row may be deleted or the table refilled before the
    // paste.
    m_clipboardTool = m_displayedTools.at(row);
    m_clipboardFull = true;
    updateToolButtons();
}

// Stores a finished tool for duplicate and paste. The tool must already carry its own id and group
// id. False means nothing was stored and the table and lists are unchanged.
bool CutterLibWgt::addCustomTool(const Tool &tool)
{
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return false;
    const bool stored = ToolStore::insertCustomTool(db, tool);
    db.close();
    // The screen and the lists follow the file, not the other way round.
    if (!stored)
        return false;
    QTreeWidgetItem *current = treeWidget->currentItem();
    appendToolRow(tool, current ? current->text(0) : QString());
    fillMaterialTable(tool);
    // Adds the tool to its group in the shared custom list too, so that list matches the database
    // without a reload. getTools() is read into a separate list, hence the setTools() call. An
    // empty group id matches no group.
    for (ToolGroup &group : customGroupList()) {
        if (!tool.getGroupId().isEmpty() && group.getId() == tool.getGroupId()) {
            QList<Tool> tools = group.getTools();
            tools.append(tool);
            group.setTools(tools);
            break;
        }
    }
    m_changed = true;
    return true;
}

void CutterLibWgt::on_btnBrdrDuplicateTool_clicked()
{
    QTreeWidgetItem *current = treeWidget->currentItem();
    const int row = tableWidget_tool->currentRow();
    if (!current || row < 0 || row >= m_displayedTools.size())
        return;
    Tool tool = ToolStore::cloneTool(m_displayedTools.at(row));
    // The copy joins the group of the current tree row. If the tool was listed from a subgroup,
    // the copy lands in the selected parent group, not beside its source.
    tool.setGroupId(current->text(1));
    addCustomTool(tool);
}

void CutterLibWgt::on_btnBrdrPasteTool_clicked()
{
    QTreeWidgetItem *current = treeWidget->currentItem();
    // Paste can be enabled while no custom row is current, see disableToolButtons, so the root is
    // tested here too.
    if (!current || rootIndexOf(current) != 1 || !m_clipboardFull)
        return;
    Tool tool = ToolStore::cloneTool(m_clipboardTool);
    tool.setGroupId(current->text(1));
    // A failed store keeps the clipboard full, so the paste can be tried again.
    if (!addCustomTool(tool))
        return;
    // One Copy serves one Paste.
    m_clipboardFull = false;
    btnBrdrPasteTool->setEnabled(false);
}

void CutterLibWgt::on_btnBrdrDeleteTool_clicked()
{
    if (!m_confirm(tr("CONFIRM"), tr("Are you sure you want to delete the corresponding tool and "
                                     "its corresponding machining attributes?")))
        return;
    const int row = tableWidget_tool->currentRow();
    if (row < 0 || row >= m_displayedTools.size())
        return;
    // Copied by value, since removing the entry from m_displayedTools would leave a reference
    // dangling while the id and group id are still needed below.
    const Tool tool = m_displayedTools.at(row);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool deleted = ToolStore::deleteCustomTool(db, tool.getId());
    db.close();
    if (!deleted)
        return;
    m_changed = true;
    tableWidget_material->setRowCount(0);
    m_displayedTools.removeAt(row);
    tableWidget_tool->removeRow(row);
    // The group is found by the tool's own group id, not by the tree row, because the table also
    // lists tools of subgroups.
    for (ToolGroup &group : customGroupList()) {
        if (group.getId() != tool.getGroupId())
            continue;
        QList<Tool> tools = group.getTools();
        for (int i = 0; i < tools.size(); ++i) {
            if (tools.at(i).getId() == tool.getId()) {
                tools.removeAt(i);
                break;
            }
        }
        group.setTools(tools);
        break;
    }
    updateToolButtons();
}

void CutterLibWgt::on_btnBrdrAddTool_clicked()
{
    QTreeWidgetItem *group = currentCustomItem();
    if (!group)
        return;
    Tool tool;
    tool.setId(Journal::newLibraryId());
    tool.setGroupId(group->text(1));
    // Starting values that the editor receives; the id and group id are set beforehand too, so the
    // tool is complete once the editor returns.
    tool.setDiameter(3.175);
    tool.setHandleDiameter(3.175);
    tool.setToolNumber(1);
    if (!m_editTool(tool))
        return;
    QList<CutterProperties> entries;
    // The loop variable is a copy, so the date can be set on it. Disabled entries are dropped and
    // do not reach the database.
    for (CutterProperties entry : tool.getMaterialParams()) {
        if (entry.disabled)
            continue;
        entry.lastUpdateDate = Journal::journalTime();
        entries.append(entry);
    }
    tool.setMaterialParams(entries);
    // Copied before the reload, which deletes the tree item.
    const QString groupId = group->text(1);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::insertCustomTool(db, tool);
    db.close();
    if (!stored)
        return;
    m_changed = true;
    reloadAndSelect(groupId);
    selectTool(tool.getId(), QString());
}

void CutterLibWgt::on_btnBrdrEditTool_clicked()
{
    const int row = tableWidget_tool->currentRow();
    if (!currentCustomItem() || row < 0 || row >= m_displayedTools.size())
        return;
    // The editor works on a copy, so a cancelled edit leaves the displayed tool as it was.
    Tool tool = m_displayedTools.at(row);
    if (!m_editTool(tool))
        return;
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::updateCustomTool(db, tool);
    db.close();
    if (!stored)
        return;
    m_changed = true;
    // This is the group of the current tree row, not of the tool, so a user who was viewing a
    // parent group returns to that same view.
    const QString groupId = treeWidget->currentItem()->text(1);
    reloadAndSelect(groupId);
    selectTool(tool.getId(), QString());
}

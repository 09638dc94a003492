// The group tree: building it from the two group lists, following the
// selection, and the group actions of the Custom Tools root (new, rename,
// duplicate, delete, import and export of exchange files).

#include "CutterLibWgt.h"

#include "internal/ToolGroupLists.h"

#include <library/ExchangeFile.h>
#include <library/Journal.h>
#include <library/LibraryDatabase.h>
#include <library/LibraryListsReload.h>
#include <library/ToolStore.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

// Fills the group tree and carries out the group commands on it. Column 0 holds the name, column 1
// the id and column 2 the parent id; root rows leave the id empty, and an empty id also stands for
// top level when groups are stored. The index of a row's root, 0 for official and 1 for custom,
// decides what the row allows. A command that changes groups reads the current row, writes to the
// database, closes it, and on success sets m_changed and calls reloadAndSelect. That call rebuilds
// the tree, so item pointers taken before it must not be used after it.
QTreeWidgetItem *CutterLibWgt::addGroupItem(QTreeWidgetItem *parent, const ToolGroup &group)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, group.getName());
    item->setText(1, group.getId());
    item->setText(2, group.getParentId());
    return item;
}

// A group whose parent id is not in the list, or whose parents form a loop, stays pending and is
// left out of the tree. The pass that places nothing then ends the loop.
void CutterLibWgt::placeGroups(QTreeWidgetItem *rootItem, const QList<ToolGroup> &groups)
{
    // Place groups until a pass adds none, so a subgroup whose parent row
    // comes later still finds its parent.
    QList<ToolGroup> pending = groups;
    bool placed = true;
    // With the list C (parent P), P (no parent), the first pass skips C and places P; the second
    // pass finds P in the tree and places C.
    while (placed && !pending.isEmpty()) {
        placed = false;
        for (int i = 0; i < pending.size();) {
            const ToolGroup &group = pending.at(i);
            QTreeWidgetItem *parent = group.getParentId().isEmpty()
                                          ? rootItem
                                          : findGroupItem(rootItem, group.getParentId());
            if (parent == rootItem && !group.getParentId().isEmpty())
                parent = nullptr;
            if (parent) {
                addGroupItem(parent, group);
                // The reference group points into pending, so the row is built before the entry is
                // removed. The index stays put because the next entry has just moved into it.
                pending.removeAt(i);
                placed = true;
            } else {
                ++i;
            }
        }
    }
}

void CutterLibWgt::buildGroupTree()
{
    if (m_allForm) {
        buildAllTree();
        return;
    }
    // Signals stay blocked until the tree is complete, otherwise clearing and filling it could run
    // the selection slot on a half-built tree.
    QSignalBlocker blocker(treeWidget);
    treeWidget->clear();
    // This order fixes the root indexes that rootIndexOf returns and the other methods test: 0 is
    // official, 1 is custom.
    const QList<ToolGroup> *lists[] = {&officialGroupList(), &customGroupList()};
    const QString titles[] = {tr("Fenrik Tools"), tr("Custom Tools")};
    for (int root = 0; root < 2; ++root) {
        auto *rootItem = new QTreeWidgetItem(treeWidget);
        rootItem->setText(0, titles[root]);
        placeGroups(rootItem, *lists[root]);
    }
    treeWidget->expandAll();
    blocker.unblock();
    treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
    // Called directly so that the tables are filled even if setCurrentItem raises no signal. A
    // second run adds no duplicate rows, since the slot empties the tables and m_displayedTools
    // before filling them.
    on_treeWidget_itemSelectionChanged();
}

// The single root has index 0, so no row of this tree counts as custom: the group buttons stay off
// and currentCustomItem returns null.
void CutterLibWgt::buildAllTree()
{
    QSignalBlocker blocker(treeWidget);
    treeWidget->clear();
    auto *rootItem = new QTreeWidgetItem(treeWidget);
    rootItem->setText(0, tr("All"));
    placeGroups(rootItem, officialGroupList());
    treeWidget->expandAll();
    blocker.unblock();
    treeWidget->setCurrentItem(rootItem);
    on_treeWidget_itemSelectionChanged();
}

void CutterLibWgt::receiveData(const QString &)
{
    // The "All" form stays for the rest of the process, reloads included.
    m_allForm = true;
    buildAllTree();
    // Must follow buildAllTree, whose selection slot sets the same buttons through
    // updateToolButtons; the later call decides.
    disableToolButtons();
    label_tool->clear();
}

// Searches depth first, start included, and returns the first match. An empty id matches nothing,
// so root rows cannot be found this way. A null start gives null, which covers a tree without a
// second root in reloadAndSelect.
QTreeWidgetItem *CutterLibWgt::findGroupItem(QTreeWidgetItem *start, const QString &groupId)
{
    if (!start)
        return nullptr;
    if (start->text(1) == groupId && !groupId.isEmpty())
        return start;
    for (int i = 0; i < start->childCount(); ++i) {
        if (QTreeWidgetItem *found = findGroupItem(start->child(i), groupId))
            return found;
    }
    return nullptr;
}

// Climbs to the topmost ancestor and returns its index; a null item gives -1, which matches
// neither root.
int CutterLibWgt::rootIndexOf(QTreeWidgetItem *item) const
{
    while (item && item->parent())
        item = item->parent();
    return item ? treeWidget->indexOfTopLevelItem(item) : -1;
}

// New, export and import also work on the Custom Tools row itself, while copy and delete need a
// stored group, which is a row with a parent. custom is tested first, so a null current is not
// dereferenced.
void CutterLibWgt::setGroupButtons(QTreeWidgetItem *current, int root)
{
    const bool custom = current && root == 1;
    btnBrdrNewGroup->setEnabled(custom);
    btnBrdrExportGroup->setEnabled(custom);
    btnBrdrImportGroup->setEnabled(custom);
    btnBrdrCopyGroup->setEnabled(custom && current->parent());
    btnBrdrDeleteGroup->setEnabled(custom && current->parent());
}

void CutterLibWgt::on_treeWidget_itemSelectionChanged()
{
    QTreeWidgetItem *current = treeWidget->currentItem();
    m_currentRoot = rootIndexOf(current);
    setGroupButtons(current, m_currentRoot);
    {
        // Emptying the table must not run the tool selection slot, because m_displayedTools still
        // holds the old tools at this point.
        const QSignalBlocker toolBlocker(tableWidget_tool);
        tableWidget_tool->setRowCount(0);
    }
    tableWidget_material->setRowCount(0);
    m_displayedTools.clear();
    if (!current) {
        disableToolButtons();
        btnBrdrPasteTool->setEnabled(false);
        return;
    }
    fillToolTable(current, m_currentRoot);
    updateToolButtons();
}

// A click on the row that is already current changes no selection, so the buttons are brought up
// to date here as well.
void CutterLibWgt::on_treeWidget_itemClicked(QTreeWidgetItem *, int)
{
    setGroupButtons(treeWidget->currentItem(), rootIndexOf(treeWidget->currentItem()));
    updateToolButtons();
}

// The result may be the Custom Tools root itself; callers that need a stored group also test
// item->parent().
QTreeWidgetItem *CutterLibWgt::currentCustomItem() const
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    return item && rootIndexOf(item) == 1 ? item : nullptr;
}

// The item is appended before its children, so the chosen group comes first and a parent precedes
// its subgroups. For the Custom Tools row, the first entry has an empty id and the root title as
// its name.
void CutterLibWgt::collectSubtree(QTreeWidgetItem *item,
                                  QList<ExchangeStore::GroupRef> &out) const
{
    out.append({item->text(1), item->text(0), item->text(2)});
    for (int i = 0; i < item->childCount(); ++i)
        collectSubtree(item->child(i), out);
}

// An empty id selects the Custom Tools root. If the id is not found, the selection left by the
// rebuild stays.
void CutterLibWgt::reloadAndSelect(const QString &groupId)
{
    // Lists and tree are rebuilt from the file, so lookups see what the file holds.
    reloadGroups();
    QTreeWidgetItem *item = groupId.isEmpty() ? treeWidget->topLevelItem(1)
                                              : findGroupItem(treeWidget->topLevelItem(1), groupId);
    if (item)
        treeWidget->setCurrentItem(item);
}

void CutterLibWgt::on_action_new_tools_triggered()
{
    QTreeWidgetItem *parent = currentCustomItem();
    if (!parent)
        return;
    // The id is made here so that the new group can be found again by it after the reload.
    const QString id = Journal::newLibraryId();
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    // When the root is current, its empty id is stored as the parent id, which placeGroups reads
    // as top level.
    const bool stored = ToolStore::insertCustomGroup(db, id, tr("New Group"), parent->text(1));
    // Closed before the result is tested, so success and failure both leave the connection closed.
    db.close();
    if (!stored)
        return;
    m_changed = true;
    reloadAndSelect(id);
}

void CutterLibWgt::on_action_new_tools_top_triggered()
{
    // Always below "Custom Tools", whatever is current; the "All" form has no such root.
    if (m_allForm || treeWidget->topLevelItemCount() < 2)
        return;
    const QString id = Journal::newLibraryId();
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::insertCustomGroup(db, id, tr("New Group"), QString());
    db.close();
    if (!stored)
        return;
    m_changed = true;
    reloadAndSelect(id);
}

void CutterLibWgt::on_action_delete_all_tools_triggered() {}

void CutterLibWgt::on_action_export_all_tools_triggered() {}

void CutterLibWgt::on_action_rename_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item || !item->parent())
        return;
    const QString name = m_askText(tr("rename"), item->text(0));
    // An empty answer ends the action, so a group cannot be renamed to nothing.
    if (name.isEmpty())
        return;
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::renameCustomGroup(db, item->text(1), name);
    db.close();
    if (!stored)
        return;
    m_changed = true;
    // text() returns a copy that lives until the call ends, so the rebuild may delete the item
    // meanwhile.
    reloadAndSelect(item->text(1));
}

void CutterLibWgt::on_action_copy_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item || !item->parent())
        return;
    QList<ExchangeStore::GroupRef> groups;
    collectSubtree(item, groups);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const ExchangeFile::Contents contents = ExchangeStore::collect(db, groups);
    // Duplicating is an export followed by an import, without the file between them. Passing the
    // parent's id puts the copy beside the original; for a top-level group that id is empty.
    const ExchangeStore::ImportResult result =
        ExchangeStore::import(db, contents, item->parent()->text(1));
    db.close();
    if (result.groups.isEmpty())
        return;
    m_changed = true;
    reloadAndSelect(result.groups.first().id);
}

void CutterLibWgt::on_action_delete_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item || !item->parent())
        return;
    if (!m_confirm(tr("CONFIRM"), tr("Are you sure you want to delete the corresponding tool group "
                                     "and the tools below it?")))
        return;
    QList<ExchangeStore::GroupRef> groups;
    collectSubtree(item, groups);
    // The deleted group cannot be selected afterwards, so its parent is. For a top-level group
    // this id is empty and the root gets selected.
    const QString parentId = item->parent()->text(1);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    bool changed = false;
    // The delete call stands to the left of ||, so it runs for each group even once changed is
    // true. The other way round, deleting would stop after the first success. A single success is
    // enough to need a reload.
    for (const ExchangeStore::GroupRef &group : qAsConst(groups))
        changed = ToolStore::deleteCustomGroup(db, group.id) || changed;
    db.close();
    if (!changed)
        return;
    m_changed = true;
    reloadAndSelect(parentId);
}

void CutterLibWgt::on_action_export_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item)
        return;
    QList<ExchangeStore::GroupRef> groups;
    collectSubtree(item, groups);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    ExchangeFile::Contents contents;
    if (LibraryDatabase::open(db))
        contents = ExchangeStore::collect(db, groups);
    // Closed before the file dialog, so the database is not held open while the user chooses a
    // name.
    db.close();
    const QString path = m_askSaveFile(tr("Save File"), QString());
    if (path.isEmpty())
        return;
    // A failed write leaves any earlier file of that name as it was.
    QSaveFile file(path);
    // The steps stop at the first failure: open, then write, which is negative on error, then
    // commit, which puts the finished file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(ExchangeFile::write(contents)) < 0 ||
        !file.commit()) {
        warn(tr("open file failure!"));
        return;
    }
}

void CutterLibWgt::on_action_import_tools_triggered()
{
    QTreeWidgetItem *target = currentCustomItem();
    if (!target)
        return;
    const QString path = m_askOpenFile(tr("Open File"), QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("open file error!"));
        return;
    }
    // Exchange files hold a few groups; anything far larger is not one.
    constexpr qint64 kMaxExchangeFile = 256 * 1024 * 1024;
    // Tested before readAll, so an oversized file is not loaded into memory. The limit is
    // 268435456 bytes, and a file of exactly that size still passes.
    if (file.size() > kMaxExchangeFile) {
        warn(tr("Failed to parse tool library file. The file may be corrupted or exported by an "
                "incompatible version."));
        return;
    }
    const auto contents = ExchangeFile::read(file.readAll());
    if (!contents) {
        warn(tr("Failed to parse tool library file. The file may be corrupted or exported by an "
                "incompatible version."));
        return;
    }
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const ExchangeStore::ImportResult result = ExchangeStore::import(db, *contents, target->text(1));
    db.close();
    // An import can restore materials without adding a group. With 0 groups and 2 materials the
    // lists are reloaded and the target stays selected; with 0 and 0 nothing is reloaded or marked
    // as changed.
    if (result.restoredMaterials > 0)
        reloadLibraryLists(QLatin1String(LibraryDatabase::kImportMaterialsConnection));
    if (result.groups.isEmpty() && result.restoredMaterials == 0)
        return;
    m_changed = true;
    reloadAndSelect(result.groups.isEmpty() ? target->text(1) : result.groups.first().id);
}

void CutterLibWgt::on_action_import_tools_top_triggered()
{
    if (m_allForm || treeWidget->topLevelItemCount() < 2)
        return;
    // The import works on the current item, so making the root current first sends the groups to
    // top level.
    treeWidget->setCurrentItem(treeWidget->topLevelItem(1));
    on_action_import_tools_triggered();
}

void CutterLibWgt::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    QTreeWidgetItem *item = treeWidget->itemAt(pos);
    // Official groups are read-only: no menu.
    if (!item || rootIndexOf(item) != 1)
        return;
    QMenu menu(this);
    // Rename, duplicate and delete are greyed out on the root, which has no stored group behind
    // it.
    const bool group = item->parent() != nullptr;
    if (!group)
        menu.setMinimumWidth(120);
    // QMenu::addAction does not take ownership of an existing action, so the actions outlive this
    // local menu.
    menu.addAction(action_new_tools_top);
    menu.addAction(action_new_tools);
    menu.addAction(action_rename_tools);
    menu.addAction(action_copy_tools);
    menu.addAction(action_delete_tools);
    menu.addSeparator();
    menu.addAction(action_import_tools);
    menu.addAction(action_export_tools);
    action_new_tools->setEnabled(true);
    action_rename_tools->setEnabled(group);
    action_copy_tools->setEnabled(group);
    action_delete_tools->setEnabled(group);
    action_import_tools->setEnabled(true);
    action_export_tools->setEnabled(true);
    action_new_tools_top->setVisible(false);
    action_import_tools_top->setVisible(false);
    action_import_tools->setVisible(true);
    // The menu is local, so m_showMenu has to be finished with it on return. The states set above
    // must also hold until then.
    m_showMenu(&menu);
    // The actions also drive the group buttons, which follow the tree instead.
    for (QAction *action : {action_new_tools, action_rename_tools, action_copy_tools,
                            action_delete_tools, action_import_tools, action_export_tools})
        action->setEnabled(true);
    setGroupButtons(treeWidget->currentItem(), rootIndexOf(treeWidget->currentItem()));
}

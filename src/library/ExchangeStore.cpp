/*
 * Copies custom tool groups out of the library database into exchange contents, and stores such
 * contents back under new ids. collect() gathers each group's tools and looks up the materials
 * their cutting data name. import() works in a fixed sequence: missing materials first, then
 * groups with parents ahead of children, each followed by its tools, and last the library stamp. A
 * statement that fails is logged and its row skipped, while the rest of the work goes on.
 */
#include "ExchangeStore.h"

#include "Journal.h"
#include "ToolStore.h"
#include "internal/Log.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Gives a typed null for empty text, so that a group at the top level is stored with a NULL parent
// rather than an empty string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QVariant::String) : QVariant(text);
}

// The values are bound by position, so their order must match the question marks in the SQL. After
// true, the caller can read rows from the same query object.
bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values, const char *failure)
{
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        logDatabaseError(failure, query.lastError());
        return false;
    }
    return true;
}

} // namespace

namespace ExchangeStore {

ExchangeFile::Contents collect(const QSqlDatabase &db, const QList<GroupRef> &groups)
{
    ExchangeFile::Contents contents;
    for (const GroupRef &ref : groups) {
        ToolGroup group;
        group.setId(ref.id);
        group.setName(ref.name);
        group.setParentId(ref.parentId);
        QList<Tool> tools = ToolStore::toolsOfGroup(db, ref.id, true);
        for (Tool &tool : tools) {
            tool.setGroupId(ref.id);
            for (const CutterProperties &entry : tool.getMaterialParams()) {
                // Many entries can share a material; one already found is not queried again.
                if (contents.materials.contains(entry.materialId))
                    continue;
                // Both tables are searched, and the source column sorts the customer's row (0)
                // ahead of the official one (1). Only the first row is read, so the customer's
                // version wins when an id exists in both. When no row is found the material is
                // left out, but the tool keeps its cutting data entry.
                QSqlQuery query(db);
                if (!execBound(query,
                               QStringLiteral(
                                   "SELECT materialID, materialCategoryID, materialSubcategoryName, "
                                   "lastUpdateDate, 0 AS source FROM t_CustomerMaterialList WHERE "
                                   "materialID = ? UNION ALL SELECT materialID, materialCategoryID, "
                                   "materialSubcategoryName, lastUpdateDate, 1 FROM t_MaterialList "
                                   "WHERE materialID = ? ORDER BY source"),
                               {entry.materialId, entry.materialId},
                               "Error: Fail to select material data. ") ||
                    !query.next())
                    continue;
                ExchangeFile::Material material;
                material.materialID = query.value(0).toString();
                material.materialCategoryID = query.value(1).toString();
                material.materialSubcategoryName = query.value(2).toString();
                material.lastUpdateDate = query.value(3).toString();
                material.official = query.value(4).toInt() == 1;
                contents.materials.insert(entry.materialId, material);
            }
        }
        group.setTools(tools);
        contents.groups.append(group);
    }
    return contents;
}

ImportResult import(const QSqlDatabase &db, const ExchangeFile::Contents &contents,
                    const QString &targetGroupId)
{
    ImportResult result;
    bool changed = false;
    // One time serves the materials, groups, cutting data and library stamp, so that they agree
    // exactly.
    const QString now = Journal::journalTime();

    for (auto it = contents.materials.constBegin(); it != contents.materials.constEnd(); ++it) {
        QSqlQuery exists(db);
        if (!execBound(exists,
                       QStringLiteral("SELECT 1 FROM t_MaterialList WHERE materialID = ? UNION ALL "
                                      "SELECT 1 FROM t_CustomerMaterialList WHERE materialID = ?"),
                       {it.key(), it.key()}, "Error: Fail to check material existence. "))
            continue;
        // A material present in either table is left as it is; the file never overwrites it.
        if (exists.next())
            continue;
        QSqlQuery insert(db);
        // The row goes into the customer table even if the file marks the material as official.
        // Its id is the map key, and its date is the import time instead of the file's.
        if (!execBound(insert,
                       QStringLiteral("INSERT INTO t_CustomerMaterialList (materialID, "
                                      "materialCategoryID, materialSubcategoryName, lastUpdateDate) "
                                      "VALUES (?, ?, ?, ?)"),
                       {it.key(), it->materialCategoryID, it->materialSubcategoryName, now},
                       "Error: Fail to restore t_CustomerMaterialList. "))
            continue;
        // A deletion still queued for this id would remove the restored row again when the sync
        // applies the queue.
        QSqlQuery withdraw(db);
        execBound(withdraw,
                  QStringLiteral("DELETE FROM t_DeletionQueue WHERE tableName = "
                                 "'t_CustomerMaterialList' AND pkValue = ?"),
                  {it.key()}, "Error: Fail to clear t_DeletionQueue for restored material. ");
        qCDebug(lcLibrary) << "Restored customer material:" << it.key();
        ++result.restoredMaterials;
        changed = true;
    }

    if (!contents.groups.isEmpty()) {
        // File id to new id; the first group goes under the target whatever
        // its parent, the others under a group placed before or after them.
        QHash<QString, QString> newIds;
        QList<int> pending;
        for (int i = 1; i < contents.groups.size(); ++i)
            pending.append(i);
        QList<int> order{0};
        // The first group's id may be empty, as for the custom root. It is mapped all the same, so
        // groups with an empty parent id then land under the new group.
        newIds.insert(contents.groups.first().getId(), Journal::newLibraryId());
        bool placed = true;
        // Repeats until a pass places nothing. For A, C (under B), B (under A), the first pass
        // places B, the second C, and the order becomes 0, 2, 1. Groups whose parent never turns
        // up, that form a cycle or that repeat an id stay pending and are not imported.
        while (placed && !pending.isEmpty()) {
            placed = false;
            for (int k = 0; k < pending.size();) {
                const ToolGroup &group = contents.groups.at(pending.at(k));
                if (newIds.contains(group.getParentId()) && !newIds.contains(group.getId())) {
                    newIds.insert(group.getId(), Journal::newLibraryId());
                    // takeAt() moves the next index into position k, so k advances only in the
                    // other branch.
                    order.append(pending.takeAt(k));
                    placed = true;
                } else {
                    ++k;
                }
            }
        }
        for (int index : qAsConst(order)) {
            const ToolGroup &group = contents.groups.at(index);
            const QString id = newIds.value(group.getId());
            // Parents come earlier in the order, so their new ids are already known here.
            const QString parent = index == 0 ? targetGroupId : newIds.value(group.getParentId());
            QSqlQuery insertGroup(db);
            if (execBound(insertGroup,
                          QStringLiteral("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, "
                                         "parentId, lastUpdateDate) VALUES (?, ?, ?, ?)"),
                          {id, group.getName(), textOrNull(parent), now},
                          "Error: Fail to insert t_CustomerCutterGroup. ")) {
                changed = true;
                result.groups.append({id, group.getName(), parent});
            } else {
                continue;
            }
            for (const Tool &fileTool : group.getTools()) {
                Tool tool = ToolStore::cloneTool(fileTool);
                // The file's group id means nothing in this library; the tool has to point to the
                // newly created group.
                tool.setGroupId(id);
                // Imported rows are new here: stamp them now so the next sync keeps them.
                QList<CutterProperties> entries = tool.getMaterialParams();
                for (CutterProperties &entry : entries)
                    entry.lastUpdateDate = now;
                tool.setMaterialParams(entries);
                // The insert stands left of the || so that it runs for each tool; the other way
                // round, it would be skipped once changed is true.
                changed = ToolStore::insertCustomTool(db, tool) || changed;
            }
        }
    }
    // An import that stored nothing leaves the stamp alone, so the library does not look changed
    // to the sync.
    if (changed)
        Journal::stampCustomerChange(db, now);
    return result;
}

} // namespace ExchangeStore

/*
 * Writes, updates and deletes rows of the user's material tables and keeps the change journal in
 * step. The functions take one time from Journal::journalTime(), send their statements through
 * materialExec, and use that same time for the journal marks, which follow only once a row has
 * changed. Deletions also queue the key of the removed row. Deleting a material touches three
 * tables and therefore runs in a transaction, while the other writes to the material tables are
 * single statements.
 */
#include "MaterialStore.h"

#include "Journal.h"
#include "LibraryDatabase.h"
#include "internal/Log.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// Runs one bound statement; -1 on failure (logged), else the rows it changed.
int materialExec(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                 const char *failure)
{
    // Values are bound by position, so the caller's list must follow the order of the ? marks in
    // the statement.
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        logDatabaseError(failure, query.lastError());
        return -1;
    }
    // Zero means the statement ran but matched no row. Callers that need a changed row test for <
    // 1, and those content with an empty match test for < 0.
    return query.numRowsAffected();
}

} // namespace

namespace MaterialStore {

// With add false, an id that is not stored matches no row: the result is false, nothing is logged
// and no row is inserted in its place.
bool saveMaterial(const QSqlDatabase &db, const QString &materialId, const QString &categoryId,
                  const QString &name, bool add)
{
    const QString now = Journal::journalTime();
    const int changed =
        add ? materialExec(db,
                           QStringLiteral("INSERT INTO t_CustomerMaterialList (materialID, "
                                          "materialCategoryID, materialSubcategoryName, "
                                          "lastUpdateDate) VALUES (?, ?, ?, ?)"),
                           {materialId, categoryId, name, now},
                           "Error: Fail to insert table t_CustomerMaterialList. ")
            : materialExec(db,
                           QStringLiteral("UPDATE t_CustomerMaterialList SET materialCategoryID = ?, "
                                          "materialSubcategoryName = ?, lastUpdateDate = ? WHERE "
                                          "materialID = ?"),
                           {categoryId, name, now, materialId},
                           "Error: Fail to update table t_CustomerMaterialList. ");
    if (changed < 1)
        return false;
    Journal::stampCustomerChange(db, now);
    return true;
}

bool saveStockSize(const QSqlDatabase &db, const StockSize &stock, bool add)
{
    const QString now = Journal::journalTime();
    const QVariantList values = {stock.id,    stock.materialId, stock.name,     stock.shape, stock.length,
                                 stock.width, stock.height,     stock.diameter, now};
    // The UPDATE sets the same nine columns in the same order as the INSERT, then needs the id
    // once more as the tenth value, for its WHERE.
    QVariantList updateValues = values;
    updateValues.append(stock.id);
    const int changed =
        add ? materialExec(db,
                           QStringLiteral("INSERT INTO t_CustomerMaterialSpecs (materialSpecsID, "
                                          "materialID, materialName, materialShape, length, width, "
                                          "height, diameter, lastUpdateDate) VALUES (?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?)"),
                           values, "Error: Fail to insert table t_CustomerMaterialSpecs. ")
            : materialExec(db,
                           QStringLiteral("UPDATE t_CustomerMaterialSpecs SET materialSpecsID = ?, "
                                          "materialID = ?, materialName = ?, materialShape = ?, "
                                          "length = ?, width = ?, height = ?, diameter = ?, "
                                          "lastUpdateDate = ? WHERE materialSpecsID = ?"),
                           updateValues, "Error: Fail to update table t_CustomerMaterialSpecs. ");
    if (changed < 1)
        return false;
    Journal::stampCustomerChange(db, now);
    return true;
}

bool deleteMaterial(const QSqlDatabase &db, const QString &materialId)
{
    // Copies of a QSqlDatabase share one connection, so this non-const copy can begin, commit and
    // roll back for the statements that run on db.
    QSqlDatabase conn = db;
    const QString now = Journal::journalTime();
    if (!LibraryDatabase::beginWrite(conn)) {
        logDatabaseError("Error: Failed to start transaction.", conn.lastError());
        return false;
    }
    // Undoes all steps so far and yields the false that each failing step returns.
    auto abandon = [&conn] {
        conn.rollback();
        return false;
    };
    QSqlQuery ids(db);
    ids.prepare(QStringLiteral("SELECT propertiesId FROM t_CustomerCutterProperties WHERE "
                               "materialId = ?"));
    ids.addBindValue(materialId);
    if (!ids.exec()) {
        logDatabaseError("Error: Fail to SELECT t_CustomerCutterProperties. ", ids.lastError());
        return abandon();
    }
    // The ids must be read before the rows go, because the deletion queue needs each one
    // afterwards.
    QStringList propertyIds;
    while (ids.next())
        propertyIds.append(ids.value(0).toString());
    // Ends the read, so that no open SELECT stands in the way of the deletes and the commit.
    ids.finish();
    // Every step must hold, or the material would go while its cutting data stay.
    if (materialExec(db, QStringLiteral("DELETE FROM t_CustomerCutterProperties WHERE materialId = ?"),
                     {materialId}, "Error: Fail to DELETE t_CustomerCutterProperties. ") < 0)
        return abandon();
    // One queue entry per removed row: three property rows give three entries, all with the time
    // `now`.
    for (const QString &id : qAsConst(propertyIds)) {
        if (!Journal::queueDeletion(db, QStringLiteral("t_CustomerCutterProperties"),
                                    QStringLiteral("propertiesId"), id, now))
            return abandon();
    }
    // The EXISTS test limits this to materials in the user's own list. Stock sizes kept under any
    // other material id stay. For the same reason this must run before the material row itself is
    // deleted, or the test would find nothing.
    if (materialExec(db, QStringLiteral("DELETE FROM t_CustomerMaterialSpecs WHERE materialID = ? "
                                        "AND EXISTS (SELECT 1 FROM t_CustomerMaterialList WHERE "
                                        "materialID = ?)"),
                     {materialId, materialId},
                     "Error: Fail to DELETE data from t_CustomerMaterialSpecs. ") < 0)
        return abandon();
    const int removed =
        materialExec(db, QStringLiteral("DELETE FROM t_CustomerMaterialList WHERE materialID = ?"),
                     {materialId}, "Error: Fail to DELETE data. ");
    if (removed < 0)
        return abandon();
    // No row removed is not an error: the id may belong to a material outside the user's list,
    // whose cutting data are still deleted.
    if (removed > 0 && !Journal::queueDeletion(db, QStringLiteral("t_CustomerMaterialList"),
                                               QStringLiteral("materialID"), materialId, now))
        return abandon();
    if (!conn.commit()) {
        logDatabaseError("Error: Failed to commit transaction.", conn.lastError());
        return abandon();
    }
    // Stock sizes need no term here, as they are deleted only when the material row exists, and
    // then removed is above 0.
    const bool changed = removed > 0 || !propertyIds.isEmpty();
    if (changed)
        Journal::stampCustomerChange(db, now);
    return changed;
}

bool deleteStockSize(const QSqlDatabase &db, const QString &stockSizeId)
{
    const QString now = Journal::journalTime();
    const int removed =
        materialExec(db, QStringLiteral("DELETE FROM t_CustomerMaterialSpecs WHERE materialSpecsID = ?"),
                     {stockSizeId}, "Error: Fail to DELETE data. ");
    // Covers a failed statement (-1) and an unknown id (0); both leave the journal untouched.
    if (removed < 1)
        return false;
    Journal::queueDeletion(db, QStringLiteral("t_CustomerMaterialSpecs"),
                           QStringLiteral("materialSpecsID"), stockSizeId, now);
    Journal::stampCustomerChange(db, now);
    return true;
}

} // namespace MaterialStore

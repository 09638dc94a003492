/*
 * Exchanges the customer tables with a service in two write steps, using one work table per
 * customer table. processCustomerTablesData puts the download into the work tables, applies queued
 * deletions and merges in the local rows. buildCustomerUpload then hands out the result, and
 * processCustomerTablesDataFinshed copies it back once the upload is confirmed. The flag
 * mergedForUpload links the steps: it is set after a successful merge and cleared after the
 * copy-back. Statements run through SyncStep, which stops between two of them on request, apart
 * from a few reads that query directly.
 */
#include "DatabaseControl.h"

#include "LibraryDatabase.h"
#include "internal/Log.h"
#include "internal/WorkTables.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

const char kQueueTable[] = "t_DeletionQueue";

// A column as the local schema declares it; syncValue picks the conversion by its type.
struct SyncColumn
{
    QString name;
    QString type; // declared type, upper case
};

QList<SyncColumn> syncColumns(const QSqlDatabase &db, const QString &table)
{
    QList<SyncColumn> columns;
    QSqlQuery query(db);
    // table_info returns the name in field 1 and the declared type in field 2. A failed query and
    // an unknown table both give an empty list.
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return columns;
    while (query.next())
        columns.append({query.value(1).toString(), query.value(2).toString().toUpper()});
    return columns;
}

// The deletion queue dates its rows in a column of its own; merge and copy-back compare rows by
// whichever column this returns.
QString dateColumnOf(const QString &table)
{
    return table == QLatin1String(kQueueTable) ? QStringLiteral("deletionDate")
                                               : QStringLiteral("lastUpdateDate");
}

// A JSON value as the column's type wants it; null stays NULL.
QVariant syncValue(const QJsonValue &value, const QString &type)
{
    if (value.isNull() || value.isUndefined())
        return QVariant(QVariant::String);
    // The type must match exactly, so a column declared INT is handled as text further down.
    // Booleans become 1 or 0, fractions are cut (3.7 gives 3) and anything that is not a number
    // gives 0.
    if (type == QLatin1String("INTEGER"))
        return value.isBool() ? QVariant(value.toBool() ? 1 : 0)
                              : QVariant(qint64(value.toDouble()));
    if (type == QLatin1String("REAL"))
        return value.toDouble();
    if (type == QLatin1String("BLOB"))
        return QByteArray::fromBase64(value.toString().toLatin1());
    // A number meant for a text column is written out, because toString() on a JSON number would
    // give an empty string.
    if (value.isDouble())
        return value.toVariant().toString();
    return value.toString();
}

// Runs single statements and keeps the text of the last failure. It holds references to the
// connection and the stop flag, so both must outlive it.
class SyncStep
{
public:
    SyncStep(const QSqlDatabase &db, const std::atomic<bool> &stop) : m_db(db), m_stop(stop) {}

    // Every statement first looks at the stop flag, so a stop lands between
    // two statements and the step rolls back.
    bool run(const QString &sql, const QVariantList &values = {}, int *changed = nullptr)
    {
        if (m_stop) {
            m_error = QStringLiteral("Stopped");
            return false;
        }
        // Local to the call, so the statement is finished on return. SQLite refuses to drop a
        // table while a statement is still reading it.
        QSqlQuery query(m_db);
        if (!query.prepare(sql)) {
            m_error = query.lastError().text();
            return false;
        }
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            m_error = query.lastError().text();
            return false;
        }
        if (changed)
            *changed = query.numRowsAffected();
        return true;
    }

    // Meaningful right after run() returned false: a later success does not clear the text.
    QString error() const { return m_error; }

private:
    const QSqlDatabase &m_db;
    const std::atomic<bool> &m_stop;
    QString m_error;
};

// Downloaded rows into the work table of `table`. A row without its key or
// its date is refused; members a row leaves out keep the local row's values.
bool fillWorkTable(SyncStep &step, const QSqlDatabase &db, const QString &table,
                   const QJsonArray &rows)
{
    const QString work = QLatin1String(kWorkTablePrefix) + table;
    const QString key = DatabaseControl::customerKeyColumn(table);
    const QString date = dateColumnOf(table);
    // Read from the real table, not the work table: SQLite's CREATE TABLE AS keeps a reduced type
    // name, such as INT for INTEGER, which syncValue would not recognise.
    const QList<SyncColumn> columns = syncColumns(db, table);
    for (const QJsonValue &rowValue : rows) {
        const QJsonObject row = rowValue.toObject();
        const QJsonValue keyValue = row.value(key);
        if (!keyValue.isString() || keyValue.toString().isEmpty() || !row.value(date).isString()) {
            qCWarning(lcLibrary) << "Skipping downloaded row without key or date in" << table;
            continue;
        }
        const QString id = keyValue.toString();
        // One row per key, the last one downloaded.
        if (!step.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(work, key), {id}))
            return false;
        int copied = 0;
        // Starts from the local row, if there is one, so that members the download leaves out keep
        // their local values; copied tells which of the two ways below applies.
        if (!step.run(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE %3 = ?")
                          .arg(work, table, key),
                      {id}, &copied))
            return false;
        QStringList names;
        QVariantList values;
        for (const SyncColumn &column : columns) {
            // The local columns lead: members of the download that match no column are ignored.
            if (!row.contains(column.name))
                continue;
            names.append(column.name);
            values.append(syncValue(row.value(column.name), column.type));
        }
        if (copied > 0) {
            QStringList sets;
            for (const QString &name : names)
                sets.append(name + QStringLiteral(" = ?"));
            // Placeholders are filled by position, so the key for the WHERE clause goes last. With
            // materialID and lastUpdateDate downloaded, the values are id, date, id.
            values.append(id);
            if (!step.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                              .arg(work, sets.join(QLatin1String(", ")), key),
                          values))
                return false;
        } else {
            // No local row exists, so the downloaded members are all there is. Columns left out
            // become NULL, as the work table carries no defaults.
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks.append(QStringLiteral("?"));
            if (!step.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(work, names.join(QLatin1String(", ")),
                                   marks.join(QLatin1String(", "))),
                          values))
                return false;
        }
    }
    return true;
}

// WHERE 1=0 copies the column layout without rows. Constraints and the primary key are not carried
// over, so nothing in the work table itself prevents duplicate keys; fillWorkTable deletes before
// it inserts for that reason.
bool createWorkTable(SyncStep &step, const QString &table)
{
    const QString work = QLatin1String(kWorkTablePrefix) + table;
    // The index keeps the per-row merge statements from scanning the table.
    return step.run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(work)) &&
           step.run(
               QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2 WHERE 1=0").arg(work, table)) &&
           step.run(QStringLiteral("CREATE INDEX %1_key ON %1 (%2)")
                        .arg(work, DatabaseControl::customerKeyColumn(table)));
}

// Strictly newer local rows replace the downloaded ones; local-only rows join.
bool mergeWorkTable(SyncStep &step, const QString &table)
{
    const QString work = QLatin1String(kWorkTablePrefix) + table;
    const QString key = DatabaseControl::customerKeyColumn(table);
    const QString date = dateColumnOf(table);
    // The delete must come first: it makes room for the newer local row, which the insert then
    // adds as missing. Equal dates keep the downloaded row. A work row without a date counts as
    // '0000-00-00', so a dated local row beats it, while a local row without a date never wins.
    return step.run(QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 l WHERE l.%3 = "
                                   "%1.%3 AND ifnull(l.%4, '') > ifnull(%1.%4, '0000-00-00'))")
                        .arg(work, table, key, date)) &&
           step.run(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 b WHERE NOT EXISTS (SELECT 1 "
                                   "FROM %1 a WHERE a.%3 = b.%3)")
                        .arg(work, table, key));
}

// Applies every queue row of the merged queue to one side ("" or "temp_").
// Only the five data tables are touched, each by its own key column.
void applyQueue(SyncStep &step, const QSqlDatabase &db, const QString &prefix)
{
    // The literal table name has to agree with kWorkTablePrefix.
    QSqlQuery queue(db);
    if (!queue.exec(
            QStringLiteral("SELECT tableName, pkColumn, pkValue FROM temp_t_DeletionQueue"))) {
        logDatabaseError(LibraryLogText::kFailToSelect, queue.lastError());
        return;
    }
    struct Entry
    {
        QString table, column, value;
    };
    // The queue is read to its end first, so no SELECT is open while the deletes run.
    QList<Entry> entries;
    while (queue.next())
        entries.append(
            {queue.value(0).toString(), queue.value(1).toString(), queue.value(2).toString()});
    for (const Entry &entry : entries) {
        const QString key = DatabaseControl::customerKeyColumn(entry.table);
        // SQL cannot bind table or column names, so a queue row is used only if its names match
        // the fixed key map. Unknown tables give an empty key.
        if (key.isEmpty() || entry.table == QLatin1String(kQueueTable) || entry.column != key) {
            qCWarning(lcLibrary) << "Skipping deletion queue row for" << entry.table
                                 << entry.column;
            continue;
        }
        const QString target = prefix + entry.table;
        // Stays 0 when the delete fails, for instance because this table has no work table in this
        // exchange; dependent rows are then left alone, as they are when the key was not found.
        int removed = 0;
        step.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(target, key), {entry.value},
                 &removed);
        if (removed < 1)
            continue;
        if (entry.table == QLatin1String("t_CustomCutterList")) {
            step.run(QStringLiteral("DELETE FROM %1t_CustomerCutterProperties WHERE cutterID = ?")
                         .arg(prefix),
                     {entry.value});
        } else if (entry.table == QLatin1String("t_CustomerMaterialList")) {
            step.run(QStringLiteral("DELETE FROM %1t_CustomerMaterialSpecs WHERE materialID = ?")
                         .arg(prefix),
                     {entry.value});
        } else if (entry.table == QLatin1String("t_CustomerCutterGroup")) {
            // Properties go before cutters: the subquery finds them through the cutters of the
            // group, which the next statement removes.
            step.run(QStringLiteral("DELETE FROM %1t_CustomerCutterProperties WHERE cutterID IN "
                                    "(SELECT cutterId FROM %1t_CustomCutterList WHERE groupId = ?)")
                         .arg(prefix),
                     {entry.value});
            step.run(
                QStringLiteral("DELETE FROM %1t_CustomCutterList WHERE groupId = ?").arg(prefix),
                {entry.value});
        }
    }
}

} // namespace

// The queue comes first and parents precede their dependents. The merge and the copy-back both
// walk this list.
QStringList DatabaseControl::customerTables()
{
    return {
        QStringLiteral("t_DeletionQueue"),         QStringLiteral("t_CustomerMaterialList"),
        QStringLiteral("t_CustomerMaterialSpecs"), QStringLiteral("t_CustomerCutterGroup"),
        QStringLiteral("t_CustomCutterList"),      QStringLiteral("t_CustomerCutterProperties")};
}

// Returns an empty string for a table outside the map, which applyQueue uses to reject queue rows.
QString DatabaseControl::customerKeyColumn(const QString &table)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("t_DeletionQueue"), QStringLiteral("deletionQueueID")},
        {QStringLiteral("t_CustomerMaterialList"), QStringLiteral("materialID")},
        {QStringLiteral("t_CustomerMaterialSpecs"), QStringLiteral("materialSpecsID")},
        {QStringLiteral("t_CustomerCutterGroup"), QStringLiteral("cutterGroupid")},
        {QStringLiteral("t_CustomCutterList"), QStringLiteral("cutterId")},
        {QStringLiteral("t_CustomerCutterProperties"), QStringLiteral("propertiesId")},
    };
    return keys.value(table);
}

bool DatabaseControl::processCustomerTablesData(const QJsonObject &jsonData)
{
    if (!openForWrite())
        return false;
    SyncStep step(database, stopRequested);
    // Tables that hold at least one row, counted before the write begins. A table whose count
    // fails is treated as empty.
    QStringList local;
    for (const QString &table : customerTables()) {
        QSqlQuery count(database);
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && count.next() &&
            count.value(0).toLongLong() > 0)
            local.append(table);
    }
    const QJsonObject tables = jsonData.value(QLatin1String("tables")).toObject();
    // Nothing local and nothing downloaded means there is nothing to exchange; the connection
    // opened above is closed again here.
    if (local.isEmpty() && jsonData.isEmpty()) {
        database.close();
        return false;
    }
    if (!beginWrite())
        return false;
    QString error;
    QStringList work;
    for (const QString &table : customerTables()) {
        // Naming the table is enough: an empty list in the download still gets a work table.
        const bool downloaded = tables.contains(table);
        if (!downloaded && !local.contains(table)) {
            // A leftover of a broken exchange must not be uploaded or copied back.
            if (!step.run(QStringLiteral("DROP TABLE IF EXISTS %1%2")
                              .arg(QLatin1String(kWorkTablePrefix), table))) {
                error = QStringLiteral("Failed to drop temp table: ") + step.error();
                break;
            }
            continue;
        }
        if (!createWorkTable(step, table) ||
            (downloaded && !fillWorkTable(step, database, table, tables.value(table).toArray()))) {
            error = QStringLiteral("Failed to create temp table: ") + step.error();
            break;
        }
        work.append(table);
    }
    // Without local rows the work tables already hold the whole result, and this part is skipped.
    if (error.isEmpty() && !local.isEmpty()) {
        if (work.contains(QLatin1String(kQueueTable))) {
            // The queue is merged ahead of the other tables so that deletions from both sides are
            // known. They are applied to the local and the work tables before the general merge;
            // otherwise a row deleted on one side would come back from the other.
            if (!mergeWorkTable(step, QLatin1String(kQueueTable)))
                error = step.error();
            applyQueue(step, database, QString());
            applyQueue(step, database, QLatin1String(kWorkTablePrefix));
        }
        for (const QString &table : qAsConst(work)) {
            // Meets the queue a second time, which changes nothing: its local rows are already in
            // the work table.
            if (error.isEmpty() && !mergeWorkTable(step, table))
                error = step.error();
        }
    }
    if (!endWrite(error))
        return false;
    // Set before the signal, so that a directly connected slot can already call
    // buildCustomerUpload.
    mergedForUpload = true;
    emit sigProcessCustomerTablesDataFinshed();
    return true;
}

// Returns an empty object unless a merge succeeded and has not been copied back yet.
QJsonObject DatabaseControl::buildCustomerUpload(const QStringList &tableNames)
{
    // Work tables left by a broken exchange are not this exchange's result.
    if (!mergedForUpload)
        return QJsonObject();
    return onCustomerDatabaseReply(tableNames);
}

// Called with the time to record once the service has accepted the upload. Work tables are dropped
// as they are copied back, and the time goes into t_SystemParameters.
bool DatabaseControl::processCustomerTablesDataFinshed(const QString &updateTime)
{
    if (!openForWrite())
        return false;
    if (!beginWrite())
        return false;
    SyncStep step(database, stopRequested);
    QString error;
    // Taken once at the start; customer tables that had no part in the exchange have no work table
    // and are skipped.
    const QStringList existing = database.tables(QSql::Tables);
    for (const QString &table : customerTables()) {
        const QString work = QLatin1String(kWorkTablePrefix) + table;
        // The queue goes last: its rows still guard the copy-back of the others.
        if (!existing.contains(work) || table == QLatin1String(kQueueTable))
            continue;
        const QString key = customerKeyColumn(table);
        const QString date = dateColumnOf(table);
        QStringList names;
        for (const SyncColumn &column : syncColumns(database, table))
            names.append(column.name);
        const QString list = names.join(QLatin1Char(','));
        // Rows changed or deleted here since the merge stay as they are now.
        QString keep = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 l WHERE l.%2 = w.%2 AND "
                                      "ifnull(l.%3, '') > ifnull(w.%3, ''))")
                           .arg(table, key, date);
        if (table != QLatin1String(kQueueTable))
            keep += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM t_DeletionQueue q WHERE "
                                   "q.tableName = '%1' AND q.pkValue = w.%2 AND "
                                   "ifnull(q.deletionDate, '') >= ifnull(w.%3, ''))")
                        .arg(table, key, date);
        // The column list is spelled out on both sides, so the copy does not depend on column
        // order. Replacing a row relies on the real table's unique key.
        if (!step.run(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %2 FROM %3 w WHERE %4")
                          .arg(table, list, work, keep)) ||
            !step.run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(work))) {
            error = step.error();
            break;
        }
    }
    // The service confirmed the upload, and with it every queue row it
    // carried: those are retired. Rows queued during the exchange stay.
    if (error.isEmpty() && existing.contains(QStringLiteral("temp_t_DeletionQueue")) &&
        (!step.run(QStringLiteral("DELETE FROM t_DeletionQueue WHERE deletionQueueID IN (SELECT "
                                  "deletionQueueID FROM temp_t_DeletionQueue)")) ||
         !step.run(QStringLiteral("DROP TABLE IF EXISTS temp_t_DeletionQueue"))))
        error = step.error();
    if (error.isEmpty()) {
        // A failure here is logged and leaves error empty, so it does not make the copy-back count
        // as failed.
        if (step.run(QStringLiteral("UPDATE t_SystemParameters SET customerSyncUpdate = ?"),
                     {updateTime}))
            qCDebug(lcLibrary) << "Table update t_SystemParameters! ";
        else
            qCDebug(lcLibrary).noquote()
                << "Error: Fail to update table t_SystemParameters. " << step.error();
    }
    if (!endWrite(error))
        return false;
    // From here on buildCustomerUpload returns nothing until the next merge.
    mergedForUpload = false;
    return true;
}

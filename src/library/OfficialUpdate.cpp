/*
 * Stores a set of official rows, given as JSON arrays by table name, in the local library, and
 * records the update's time and version. processData wraps the whole set in one transaction:
 * openForWrite, beginWrite, processTable for each table, then endWrite, so one bad row discards
 * everything. processTable matches the JSON fields to the columns the local table really has and
 * inserts or updates by key. The connection is closed again when a write ends, and failures of
 * processData are reported through sigDatabaseWriteFailed. The time and version are a separate
 * write, which the caller makes after the rows are stored.
 */
#include "DatabaseControl.h"

#include "LibraryDatabase.h"
#include "internal/Log.h"

#include <QHash>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Describes one column of a local table. The blob flag tells officialValue whether text from the
// JSON must be decoded first.
struct OfficialColumn
{
    QString name;
    bool blob = false;
};

// The local table's columns in table order, with whether they hold BLOBs.
QList<OfficialColumn> officialColumns(const QSqlDatabase &db, const QString &table)
{
    QList<OfficialColumn> columns;
    QSqlQuery query(db);
    const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted))) {
        qCWarning(lcLibrary) << "Query failed for table" << table << ":" << query.lastError().text();
        return columns;
    }
    while (query.next()) {
        // In a table_info row, field 1 is the column name and field 2 its declared type. Only a
        // type that reads exactly BLOB, in any letter case, sets the flag.
        OfficialColumn column;
        column.name = query.value(1).toString();
        column.blob = query.value(2).toString().compare(QLatin1String("BLOB"), Qt::CaseInsensitive) == 0;
        columns.append(column);
    }
    return columns;
}

// Turns a JSON value into one that can be bound to a statement. Arrays and objects are kept as
// compact JSON, so a list of 1 and 2 is stored as [1,2].
QVariant officialValue(const QJsonValue &value, bool blob)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        // A null variant is bound as SQL NULL, so an explicit null in a row clears the stored
        // value, unlike a field the row leaves out.
        return QVariant(QVariant::String);
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        // Pictures travel as Base64 text; store the bytes they stand for.
        if (blob)
            return QByteArray::fromBase64(value.toString().toLatin1());
        return value.toString();
    case QJsonValue::Array:
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Object:
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    // The cases above cover each QJsonValue type; this only closes the function.
    return QVariant();
}

} // namespace

// Serves as both key lookup and list of permitted tables. An unlisted name gives an empty string,
// which makes processTable fail and StarterLibrary::relabel skip the table.
QString DatabaseControl::officialKeyColumn(const QString &table)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("t_MachineType"), QStringLiteral("machineID")},
        {QStringLiteral("t_MachineResourceFiles"), QStringLiteral("modelID")},
        {QStringLiteral("t_MachineResourceParameters"), QStringLiteral("parameterID")},
        {QStringLiteral("t_MaterialCategory"), QStringLiteral("materialCategoryID")},
        {QStringLiteral("t_MaterialList"), QStringLiteral("materialID")},
        {QStringLiteral("t_MaterialSpecs"), QStringLiteral("materialSpecsID")},
        {QStringLiteral("t_CutterCategory"), QStringLiteral("cutterCategoryId")},
        {QStringLiteral("t_FenrikCutterList"), QStringLiteral("cutterId")},
        {QStringLiteral("t_FenrikCutterProperties"), QStringLiteral("propertiesId")},
        {QStringLiteral("t_FenrikCutterGroup"), QStringLiteral("cutterGroupid")},
        {QStringLiteral("t_SkuMapping"), QStringLiteral("skuMappingID")},
    };
    return keys.value(table);
}

// On failure the signal has already been emitted, so callers just return. A requested stop is
// reported the same way, with the text "Stopped".
bool DatabaseControl::openForWrite()
{
    if (stopRequested) {
        emit sigDatabaseWriteFailed(QStringLiteral("Stopped"));
        return false;
    }
    if (!LibraryDatabase::open(database)) {
        emit sigDatabaseWriteFailed(database.lastError().text());
        return false;
    }
    return true;
}

bool DatabaseControl::beginWrite()
{
    if (LibraryDatabase::beginWrite(database))
        return true;
    // The text is fetched first, because it is still needed after the connection is closed.
    const QString error = database.lastError().text();
    qCWarning(lcLibrary) << "Failed to start transaction:" << error;
    database.close();
    emit sigDatabaseWriteFailed(error);
    return false;
}

// Takes the error text gathered so far, where empty means success. Commit is tried only without an
// error, and a failed commit then takes the same path as a failed table: roll back, log, close and
// signal. The connection is closed on both paths, so the next write must open it again.
bool DatabaseControl::endWrite(QString error)
{
    if (error.isEmpty() && !database.commit())
        error = QStringLiteral("Failed to commit transaction");
    if (!error.isEmpty()) {
        database.rollback();
        qCWarning(lcLibrary) << "Error processing data:" << error;
        database.close();
        emit sigDatabaseWriteFailed(error);
        return false;
    }
    database.close();
    return true;
}

bool DatabaseControl::processData(const QJsonObject &jsonData)
{
    if (!openForWrite())
        return false;
    if (!beginWrite())
        return false;
    QString error;
    // Stops at the first table that fails, whose name goes into the error text. A value that is
    // not an array reads as an empty one and counts as done.
    for (auto it = jsonData.constBegin(); it != jsonData.constEnd() && error.isEmpty(); ++it) {
        if (!processTable(it.key(), it.value().toArray()))
            error = QStringLiteral("Failed to process table: ") + it.key();
    }
    if (!endWrite(error))
        return false;
    emit sigProcessOfficalTablesDataFinshed();
    return true;
}

bool DatabaseControl::processTable(const QString &table, const QJsonArray &rows)
{
    if (rows.isEmpty())
        return true;
    // Only names from the fixed list reach statement text.
    const QString key = officialKeyColumn(table);
    if (key.isEmpty()) {
        qCWarning(lcLibrary) << "Unknown table or no primary key defined for table:" << table;
        return false;
    }
    // The columns come from the database, not from the JSON, so fields the local table lacks are
    // dropped and no field name from the reply gets into a statement.
    const QList<OfficialColumn> columns = officialColumns(database, table);
    if (columns.isEmpty()) {
        qCWarning(lcLibrary) << "Failed to prepare insert statement for table" << table;
        return false;
    }
    QSqlDriver *driver = database.driver();
    const QString quotedTable = driver->escapeIdentifier(table, QSqlDriver::TableName);
    const QString quotedKey = driver->escapeIdentifier(key, QSqlDriver::FieldName);

    QSqlQuery exists(database);
    exists.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(quotedTable, quotedKey));
    // Statements per set of carried columns: a row that leaves a column out
    // keeps the stored value instead of blanking it.
    QHash<QString, QSqlQuery> inserts;
    QHash<QString, QSqlQuery> updates;

    for (const QJsonValue &rowValue : rows) {
        if (stopRequested) {
            qCWarning(lcLibrary) << "Update of table" << table << "stopped";
            return false;
        }
        if (!rowValue.isObject()) {
            qCWarning(lcLibrary) << "Failed to insert record into table" << table << ":"
                                 << "row is not an object";
            return false;
        }
        const QJsonObject row = rowValue.toObject();
        const QJsonValue keyValue = row.value(key);
        // The key must be text or a number, as it decides between insert and update. A missing or
        // null key ends the whole update.
        if (!keyValue.isString() && !keyValue.isDouble()) {
            qCWarning(lcLibrary) << "Failed to insert record into table" << table << ":"
                                 << "row without key";
            return false;
        }
        // Holds pointers into columns, which therefore must not change while rows are processed.
        QList<const OfficialColumn *> carried;
        QString signature;
        for (const OfficialColumn &column : columns) {
            if (row.contains(column.name)) {
                carried.append(&column);
                // The line break keeps different sets apart: without it, columns "ab" and "c"
                // would give the same signature as "a" and "bc". Names are added in table order,
                // so the field order in the row does not matter.
                signature += column.name + QLatin1Char('\n');
            }
        }

        exists.addBindValue(officialValue(keyValue, false));
        if (!exists.exec() || !exists.next()) {
            qCWarning(lcLibrary) << "Failed to check record existence in table" << table << ":"
                                 << exists.lastError().text();
            return false;
        }
        // The check runs for each row within the transaction, so a key that occurs twice in the
        // reply is inserted first and updated the second time.
        const bool present = exists.value(0).toLongLong() > 0;
        // Releases the result before the table is written, while the statement stays prepared for
        // the next row.
        exists.finish();

        if (!present) {
            auto it = inserts.find(signature);
            if (it == inserts.end()) {
                QStringList names;
                QStringList marks;
                for (const OfficialColumn *column : carried) {
                    names.append(driver->escapeIdentifier(column->name, QSqlDriver::FieldName));
                    marks.append(QStringLiteral("?"));
                }
                QSqlQuery insert(database);
                if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quotedTable, names.join(QLatin1String(", ")),
                                             marks.join(QLatin1String(", "))))) {
                    qCWarning(lcLibrary) << "Failed to prepare insert statement for table" << table
                                         << ":" << insert.lastError().text();
                    return false;
                }
                it = inserts.insert(signature, insert);
            }
            // Same list and order as the names in the prepared INSERT, so each value meets its own
            // column.
            for (const OfficialColumn *column : carried)
                it->addBindValue(officialValue(row.value(column->name), column->blob));
            if (!it->exec()) {
                qCWarning(lcLibrary) << "Failed to insert record into table" << table << ":"
                                     << it->lastError().text();
                return false;
            }
            continue;
        }

        auto it = updates.find(signature);
        if (it == updates.end()) {
            QStringList sets;
            for (const OfficialColumn *column : carried) {
                // The key is left out of SET because it only selects the row. For a row with the
                // key and a column b, the statement is SET b = ? WHERE key = ?, bound with b and
                // then the key.
                if (column->name != key)
                    sets.append(driver->escapeIdentifier(column->name, QSqlDriver::FieldName) +
                                QStringLiteral(" = ?"));
            }
            if (sets.isEmpty())
                continue; // the row carries nothing but its key
            QSqlQuery update(database);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                    .arg(quotedTable, sets.join(QLatin1String(", ")), quotedKey);
            qCDebug(lcLibrary) << sql;
            if (!update.prepare(sql)) {
                qCWarning(lcLibrary) << "Failed to prepare update statement for table" << table
                                     << ":" << update.lastError().text();
                return false;
            }
            it = updates.insert(signature, update);
        }
        // Must skip the key just as the SET list does, or each later value would land one mark too
        // far; the key follows last, for the WHERE.
        for (const OfficialColumn *column : carried) {
            if (column->name != key)
                it->addBindValue(officialValue(row.value(column->name), column->blob));
        }
        it->addBindValue(officialValue(keyValue, false));
        if (!it->exec()) {
            qCWarning(lcLibrary) << "Failed to update record in table" << table << ":"
                                 << it->lastError().text();
            return false;
        }
    }
    return true;
}

// Both columns are written together, so a caller that wants to keep one must pass its stored
// value. The statement has no WHERE and applies to each row of t_SystemParameters. The signal
// marks the end of the step, with the outcome of the statement only in the log; if the database
// cannot be opened, no signal is sent.
void DatabaseControl::processOfficalTimeAndVersion(const QString &lasttime, const QString &version)
{
    if (!LibraryDatabase::open(database))
        return;
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE t_SystemParameters SET fenrikLastUpdate = "
                                 ":fenrikLastUpdate,dbVersion = :dbVersion"));
    query.bindValue(QStringLiteral(":fenrikLastUpdate"), lasttime);
    query.bindValue(QStringLiteral(":dbVersion"), version);
    if (query.exec())
        qCDebug(lcLibrary) << "Table update t_SystemParameters! ";
    else
        logDatabaseError("Error: Fail to update table t_SystemParameters. ", query.lastError());
    query.finish();
    database.close();
    emit sigUpdateOfficalTablesDataFinshed();
}

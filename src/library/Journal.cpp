/*
 * Supplies the time text and ids for local changes, and writes the deletion-queue row and library
 * stamp through the caller's connection. A caller normally takes one journalTime() and passes it
 * on, so that related marks carry the same time.
 */
#include "Journal.h"

#include "internal/Log.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace Journal {

QString journalTime(const QDateTime &now)
{
    // Converting first makes ISODate end in Z: 14:30:05 at UTC+2 becomes T12:30:05Z. Fractions of
    // a second are dropped, so two changes within one second get equal text.
    return now.toTimeSpec(Qt::UTC).toString(Qt::ISODate);
}

QString newLibraryId()
{
    return QUuid::createUuid().toString();
}

bool queueDeletion(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                   const QString &keyValue, const QString &deletionDate)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO t_DeletionQueue (deletionQueueID,tableName,pkColumn,pkValue,deletionDate) "
        "VALUES (:deletionQueueID,:tableName,:pkColumn,:pkValue,:deletionDate)"));
    // The queue row has its own id; the deleted row is identified by table, key column and key
    // value, stored as plain text.
    query.bindValue(QStringLiteral(":deletionQueueID"), newLibraryId());
    query.bindValue(QStringLiteral(":tableName"), table);
    query.bindValue(QStringLiteral(":pkColumn"), keyColumn);
    query.bindValue(QStringLiteral(":pkValue"), keyValue);
    query.bindValue(QStringLiteral(":deletionDate"), deletionDate);
    if (!query.exec()) {
        logDatabaseError("Error: Fail to Insert t_DeletionQueue data. ", query.lastError());
        return false;
    }
    qCDebug(lcLibrary) << "Insert t_DeletionQueue data!";
    return true;
}

bool stampCustomerChange(const QSqlDatabase &db, const QString &time)
{
    // There is no WHERE clause, as the table holds a single row; the old stamp is replaced without
    // comparing times.
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("UPDATE t_SystemParameters SET customerLastUpdate = :customerLastUpdate"));
    query.bindValue(QStringLiteral(":customerLastUpdate"), time);
    if (!query.exec()) {
        logDatabaseError("Error: Fail to update table t_SystemParameters. ", query.lastError());
        return false;
    }
    qCDebug(lcLibrary) << "Table update t_SystemParameters! ";
    return true;
}

} // namespace Journal

#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The marks every local change of a customer table leaves for the sync: row
// stamps, deletion-queue rows and the library stamp.
namespace Journal {

// "yyyy-MM-ddTHH:mm:ssZ" in UTC; fixed width, so text order is time order.
QString journalTime(const QDateTime &now = QDateTime::currentDateTime());

// A new braced lower-case UUID, 38 characters.
QString newLibraryId();

// One deletion-queue row for a deleted owner row. False, logged, on failure.
bool queueDeletion(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                   const QString &keyValue, const QString &deletionDate);

// Moves the library stamp (customerLastUpdate) to `time`.
bool stampCustomerChange(const QSqlDatabase &db, const QString &time);

} // namespace Journal

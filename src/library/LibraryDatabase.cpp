#include "LibraryDatabase.h"

#include "internal/Log.h"

#include <platform/AppDataPaths.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace LibraryDatabase {

QString databasePath()
{
    return AppDataPaths::path(QLatin1String(kFileName));
}

QSqlDatabase connection(const QString &name)
{
    const QString path = databasePath();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // A closed connection follows the folder, should the profile have moved since it
        // was added; an open one keeps the file it has.
        if (!db.isOpen() && db.databaseName() != path)
            db.setDatabaseName(path);
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kDriver), name);
    db.setDatabaseName(path);
    // The dialogs and the sync write through different connections: wait for
    // the other's lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    return db;
}

bool open(QSqlDatabase &db)
{
    // SQLite creates the file but not its folder; a fresh profile has neither.
    const QFileInfo file(db.databaseName());
    if (!file.dir().exists())
        QDir().mkpath(file.absolutePath());
    if (db.open())
        return true;
    logDatabaseError(LibraryLogText::kFailedToConnect, db.lastError());
    return false;
}

bool beginWrite(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    qCWarning(lcLibrary) << "Failed to take the write lock:" << query.lastError().text();
    return false;
}

bool openDefaultConnection()
{
    QSqlDatabase db = connection(QLatin1String(QSqlDatabase::defaultConnection));
    return open(db);
}

} // namespace LibraryDatabase

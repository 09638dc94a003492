/*
 * Keeps the saved machines in a database table and mirrors them in m_devices, which find reads
 * without touching the database. Loading uses the default connection, while saving, updating and
 * deleting each open a connection named after the calling thread and drop it afterwards. These
 * changes go to the table first and reach m_devices only when the statement succeeded, so a failed
 * write leaves the list as it was. m_devices has no lock here, and the completion callbacks change
 * it on the calling thread.
 */
#include "SavedDeviceStore.h"

#include "../internal/Log.h"

#include <library/LibraryDatabase.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace {

const char kCreate[] = "CREATE TABLE IF NOT EXISTS t_MyDeviceList (strDeviceName TEXT PRIMARY KEY, "
                       "strIP TEXT, strSN TEXT);";
// Tables saved before the serial number was kept; their rows keep working, with no number.
const char kColumns[] = "PRAGMA table_info(t_MyDeviceList)";
// A plain ADD COLUMN fails if the column exists, so initDeviceDatabase checks the column list
// first.
const char kAddSerial[] = "ALTER TABLE t_MyDeviceList ADD COLUMN strSN TEXT";
const char kSerialColumn[] = "strSN";
// Columns are read by name in load, so it does not matter that an upgraded table has strSN added
// at the end.
const char kSelect[] = "SELECT * FROM t_MyDeviceList";
// REPLACE writes a whole new row, so the stored serial number has to be carried over by hand. With
// "S1" stored, saving the name with an empty serial keeps "S1", and saving it with "S2" replaces
// it. A new name without a serial gets NULL, which load reads as an empty string.
const char kInsert[] =
    "INSERT OR REPLACE INTO t_MyDeviceList (strDeviceName, strIP, strSN) VALUES "
    "(:strDeviceName, :strIP, COALESCE(NULLIF(:strSN, ''), "
    "(SELECT strSN FROM t_MyDeviceList WHERE strDeviceName = :strDeviceName)))";
// Changes existing rows only: an unknown name matches nothing and the statement still succeeds. An
// empty serial keeps the stored one.
const char kUpdate[] = "UPDATE t_MyDeviceList SET strIP = :strIP, "
                       "strSN = COALESCE(NULLIF(:strSN, ''), strSN) "
                       "WHERE strDeviceName = :strDeviceName";
const char kDelete[] = "DELETE FROM t_MyDeviceList WHERE strDeviceName = :strDeviceName";

// A locked table waits for the other writer instead of losing the change.
const char kBusyTimeout[] = "QSQLITE_BUSY_TIMEOUT=5000";

bool openDefault(QSqlDatabase &db)
{
    db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    return LibraryDatabase::open(db);
}

// Runs one statement on the calling thread's own connection, removed again afterwards.
void runOnThreadConnection(const char *statement,
                           const std::function<void(QSqlQuery &)> &bind,
                           const std::function<void(bool, const QString &)> &done)
{
    // bind and done are called before this function returns, which is why the callers' lambdas may
    // capture their arguments by reference. If the database cannot be opened, neither is called.
    const QString name = SavedDeviceStore::threadConnectionName();
    const QString path = LibraryDatabase::databasePath();
    {
        // The block ends the life of db and query before removeDatabase below; Qt warns that a
        // connection is still in use if handles to it remain.
        QSqlDatabase db;
        if (QSqlDatabase::contains(name)) {
            // The false stops Qt from opening the connection while it is being looked up.
            db = QSqlDatabase::database(name, false);
            // A connection left under this name may point to another database file; its handle is
            // released first, then it is removed and built anew.
            if (db.databaseName() != path) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
            }
        }
        if (!db.isValid()) {
            db = QSqlDatabase::addDatabase(QLatin1String(LibraryDatabase::kDriver), name);
            db.setDatabaseName(path);
            // Options take effect when a connection opens, so they are set before that.
            db.setConnectOptions(QLatin1String(kBusyTimeout));
        }
        if (!db.isOpen() && !LibraryDatabase::open(db)) {
            qCWarning(lcControl).noquote() << "数据库打开失败:" << db.lastError().text();
            return;
        }
        QSqlQuery query(db);
        query.prepare(QLatin1String(statement));
        bind(query);
        const bool ok = query.exec();
        // The error text is read before finish and close.
        done(ok, query.lastError().text());
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// Qt allows a connection to be used only in the thread that created it, so the thread id is part
// of the name and two live threads never share one.
QString SavedDeviceStore::threadConnectionName()
{
    return QLatin1String(kConnectionPrefix)
           + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

// Can be run repeatedly: the table is created if absent, and the serial column is added only if
// missing.
bool SavedDeviceStore::initDeviceDatabase()
{
    QSqlDatabase db;
    if (!openDefault(db))
        return false;
    QSqlQuery query(db);
    if (!query.exec(QLatin1String(kCreate))) {
        qCWarning(lcControl).noquote() << "创建/检查表失败:" << query.lastError().text();
        return false;
    }
    bool hasSerial = false;
    if (query.exec(QLatin1String(kColumns))) {
        // Column 1 of each table_info row is the column's name.
        while (query.next())
            hasSerial |= query.value(1).toString() == QLatin1String(kSerialColumn);
    }
    if (!hasSerial && !query.exec(QLatin1String(kAddSerial))) {
        qCWarning(lcControl).noquote() << "创建/检查表失败:" << query.lastError().text();
        return false;
    }
    return true;
}

// On failure the previous list and the loaded flag stay as they were, because the list is cleared
// only after the SELECT has succeeded.
bool SavedDeviceStore::load()
{
    if (!initDeviceDatabase()) {
        qCWarning(lcControl) << "Failed to initialize database, cannot refresh device list";
        return false;
    }
    QSqlDatabase db;
    if (!openDefault(db))
        return false;
    {
        QSqlQuery query(db);
        if (!query.exec(QLatin1String(kSelect))) {
            qCWarning(lcControl).noquote() << query.lastError().text();
            return false;
        }
        m_devices.clear();
        while (query.next()) {
            DeviceEntry entry;
            entry.address = query.value(QStringLiteral("strIP")).toString();
            entry.name = query.value(QStringLiteral("strDeviceName")).toString();
            entry.serialNumber = query.value(QLatin1String(kSerialColumn)).toString();
            m_devices.append(entry);
        }
    }
    // Plain QString comparison is case-sensitive, so "Zed" comes before "alpha". Devices saved
    // later are appended at the end until the next load.
    std::stable_sort(m_devices.begin(), m_devices.end(),
                     [](const DeviceEntry &a, const DeviceEntry &b) { return a.name < b.name; });
    db.close();
    m_bLoaded = true;
    qCDebug(lcControl) << "Device list loaded from database with" << m_devices.size() << "devices";
    return true;
}

// The pointer goes into m_devices: do not keep it across a load, save or delete. The match is
// exact, and nullptr means the name is not saved.
const DeviceEntry *SavedDeviceStore::find(const QString &name) const
{
    for (const DeviceEntry &entry : m_devices) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Inserts a machine or overwrites the one with the same name. An empty address is stored as given.
void SavedDeviceStore::saveDevice(const QString &name, const QString &address,
                                  const QString &serialNumber)
{
    runOnThreadConnection(
        kInsert,
        [&](QSqlQuery &query) {
            query.bindValue(QStringLiteral(":strDeviceName"), name);
            query.bindValue(QStringLiteral(":strIP"), address);
            query.bindValue(QStringLiteral(":strSN"), serialNumber);
        },
        [&](bool ok, const QString &error) {
            if (!ok) {
                qCWarning(lcControl).noquote() << "插入设备信息失败:" << error;
                return;
            }
            qCDebug(lcControl).noquote() << "设备信息插入成功";
            for (DeviceEntry &entry : m_devices) {
                if (entry.name == name) {
                    entry.address = address;
                    // Mirrors the COALESCE in the statement: an empty serial must not wipe the
                    // known one from the list either.
                    if (!serialNumber.isEmpty())
                        entry.serialNumber = serialNumber;
                    return;
                }
            }
            DeviceEntry entry;
            entry.name = name;
            entry.address = address;
            entry.serialNumber = serialNumber;
            entry.busy = false;
            entry.foundOnNetwork = true;
            m_devices.append(entry);
        });
}

// Unlike saveDevice it never adds a machine: for an unknown name both table and list stay
// unchanged.
void SavedDeviceStore::updateDeviceIP(const QString &name, const QString &address,
                                      const QString &serialNumber)
{
    runOnThreadConnection(
        kUpdate,
        [&](QSqlQuery &query) {
            query.bindValue(QStringLiteral(":strIP"), address);
            query.bindValue(QStringLiteral(":strSN"), serialNumber);
            query.bindValue(QStringLiteral(":strDeviceName"), name);
        },
        [&](bool ok, const QString &error) {
            if (!ok) {
                qCWarning(lcControl).noquote() << "更新设备IP失败:" << error;
                return;
            }
            for (DeviceEntry &entry : m_devices) {
                if (entry.name == name) {
                    // Logged before the assignment, while the entry still holds the old address.
                    qCDebug(lcControl).noquote() << "数据库设备IP更新成功: " << name
                                                 << entry.address << " -> " << address;
                    entry.address = address;
                    if (!serialNumber.isEmpty())
                        entry.serialNumber = serialNumber;
                    return;
                }
            }
        });
}

// Deleting a name that is not in the table still counts as success; the list is then left
// unchanged.
void SavedDeviceStore::deleteDevice(const QString &name)
{
    runOnThreadConnection(
        kDelete,
        [&](QSqlQuery &query) { query.bindValue(QStringLiteral(":strDeviceName"), name); },
        [&](bool ok, const QString &error) {
            if (!ok) {
                qCWarning(lcControl).noquote() << "删除设备信息失败:" << error;
                return;
            }
            qCDebug(lcControl).noquote() << "设备信息删除成功";
            const auto end = std::remove_if(m_devices.begin(), m_devices.end(),
                                            [&](const DeviceEntry &e) { return e.name == name; });
            // Evaluated before erase, which invalidates the end iterator.
            const bool removed = end != m_devices.end();
            m_devices.erase(end, m_devices.end());
            if (removed)
                qCDebug(lcControl).noquote() << "设备已从缓存中移除";
        });
}

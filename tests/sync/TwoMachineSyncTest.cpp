// Two installations of one user exchange their libraries through a service on
// loopback that keeps what it was sent and hands out what changed since a stamp.

#include "FakeSyncService.h"

#include <account/Auth0Manager.h>
#include <account/TokenStore.h>
#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>
#include <platform/ProtectedData.h>
#include <platform/AppDataPaths.h>
#include <support/TempAppData.h>
#include <support/Wait.h>
#include <sync/ApiClient.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <memory>

namespace {

using fenrik::test::envelope;
using fenrik::test::FakeSyncService;
using fenrik::test::HttpRequest;
using fenrik::test::SyncResponse;

// The service's store: every row it was sent, with the service time it last changed.
// Answers come from the server's thread, hence the lock.
class MemoryStore
{
public:
    SyncResponse answer(const HttpRequest &request)
    {
        QMutexLocker lock(&m_mutex);
        if (request.path == "/api/sync/user/pull")
            return pull(request.json().value(QStringLiteral("since")).toString());
        if (request.path == "/api/sync/user/push")
            return push(request.json().value(QStringLiteral("data")).toObject());
        return {404, "{}"};
    }

    // A row slipped in as if another client had sent it now.
    void inject(const QString &table, const QJsonObject &row)
    {
        QMutexLocker lock(&m_mutex);
        store(table, row, tick());
    }

    QStringList keys(const QString &table)
    {
        QMutexLocker lock(&m_mutex);
        return m_tables.value(table).keys();
    }

private:
    struct Stored
    {
        QJsonObject row;
        QString changed;
    };

    QString tick()
    {
        return QStringLiteral("2026-06-01T00:00:%1Z").arg(++m_clock, 2, 10, QChar('0'));
    }

    void store(const QString &table, const QJsonObject &row, const QString &time)
    {
        const QString key = row.value(DatabaseControl::customerKeyColumn(table)).toString();
        Stored &stored = m_tables[table][key];
        if (stored.row != row)
            stored = {row, time};
    }

    SyncResponse pull(const QString &since)
    {
        QJsonObject tables;
        for (auto table = m_tables.cbegin(); table != m_tables.cend(); ++table) {
            QJsonArray rows;
            for (const Stored &stored : table.value()) {
                if (stored.changed > since)
                    rows.append(stored.row);
            }
            if (!rows.isEmpty())
                tables.insert(table.key(), rows);
        }
        const QJsonObject data{{"has_updates", !tables.isEmpty()},
                               {"data", QJsonObject{{"tables", tables}}}};
        return {200, envelope(200, data)};
    }

    SyncResponse push(const QJsonObject &upload)
    {
        const QString time = tick();
        const QJsonObject tables = upload.value(QStringLiteral("tables")).toObject();
        for (auto table = tables.constBegin(); table != tables.constEnd(); ++table) {
            for (const QJsonValue &row : table.value().toArray())
                store(table.key(), row.toObject(), time);
        }
        return {200, envelope(200, {{"success", true}, {"updated_at", time}})};
    }

    QMutex m_mutex;
    int m_clock = 0;
    QMap<QString, QMap<QString, Stored>> m_tables;
};

class TwoMachineSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProtectedData::setBackend(ProtectedData::Backend::File);
        ASSERT_TRUE(service.start());
        service.answerWith([this](const HttpRequest &request) { return store.answer(request); });
        {
            QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Account/SyncServiceUrl"), service.baseUrl());
        }
        TokenStore().saveTokens(QStringLiteral("access"), QStringLiteral("id"),
                                QStringLiteral("refresh"), 3600);
        removeConnections();
        {
            DatabaseControl schema(kSide);
            schema.createOfficialTables();
        }
        removeConnections();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(QFile::copy(LibraryDatabase::databasePath(), machineFile(i)));
    }

    void TearDown() override
    {
        removeConnections();
        ProtectedData::setBackend(ProtectedData::Backend::Automatic);
    }

    static QString clientConnection()
    {
        const auto thread = reinterpret_cast<quintptr>(QThread::currentThread());
        return QStringLiteral("SyncThreadDB_") + QString::number(thread, 16);
    }

    void removeConnections()
    {
        for (const QString &name : {kSide, clientConnection()}) {
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
        }
    }

    QString machineFile(int i) const
    {
        return appData.root() + QStringLiteral("/machine-%1.db").arg(i);
    }

    // The library file of machine i stands in the application data folder while it works.
    void enter(int i)
    {
        removeConnections();
        QFile::remove(LibraryDatabase::databasePath());
        ASSERT_TRUE(QFile::copy(machineFile(i), LibraryDatabase::databasePath()));
    }
    void leave(int i)
    {
        removeConnections();
        QFile::remove(machineFile(i));
        ASSERT_TRUE(QFile::copy(LibraryDatabase::databasePath(), machineFile(i)));
    }

    // One whole exchange of machine i, as the application runs it.
    void sync(int i)
    {
        enter(i);
        {
            Auth0Manager manager;
            ApiClient client;
            client.setAccountManager(&manager);
            bool finished = false;
            bool success = false;
            QObject::connect(&client, &ApiClient::sigSyncFinished, &client,
                             [&](bool ok, const QString &) {
                                 finished = true;
                                 success = ok;
                             });
            client.pullCustomerDatabase();
            ASSERT_TRUE(fenrik::test::waitUntil([&] { return finished; })) << "machine " << i;
            EXPECT_TRUE(success) << "machine " << i;
        }
        fenrik::test::flushDeletes();
        leave(i);
    }

    QSqlDatabase side()
    {
        QSqlDatabase db = QSqlDatabase::contains(kSide)
                              ? QSqlDatabase::database(kSide)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSide);
        db.setDatabaseName(LibraryDatabase::databasePath());
        if (!db.isOpen())
            db.open();
        return db;
    }

    // Statements run on machine i's library, as its dialogs would.
    void on(int i, const QStringList &statements)
    {
        enter(i);
        {
            QSqlDatabase db = side();
            for (const QString &sql : statements) {
                QSqlQuery query(db);
                EXPECT_TRUE(query.exec(sql))
                    << sql.toStdString() << ": " << query.lastError().text().toStdString();
            }
        }
        leave(i);
    }

    QStringList column(int i, const QString &sql)
    {
        enter(i);
        QStringList out;
        {
            QSqlQuery query(side());
            EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
            while (query.next())
                out.append(query.value(0).toString());
        }
        leave(i);
        return out;
    }

    const QString kSide = QStringLiteral("two-machine-side");
    fenrik::test::TempAppData appData;
    FakeSyncService service;
    MemoryStore store;
};

const QString kTools =
    QStringLiteral("SELECT cutterId || ':' || cutterName FROM t_CustomCutterList "
                   "ORDER BY cutterId");
const QString kData = QStringLiteral("SELECT propertiesId FROM t_CustomerCutterProperties "
                                     "ORDER BY propertiesId");
const QString kMaterials =
    QStringLiteral("SELECT materialID FROM t_CustomerMaterialList ORDER BY 1");

TEST_F(TwoMachineSyncTest, EditsDeletionsAndRestoresMeetOnBothMachines)
{
    const QString d0 = QStringLiteral("2026-01-01T00:00:00Z");
    on(0, {"INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, lastUpdateDate) VALUES "
           "('g1', 'Mine', '" +
               d0 + "')",
           "INSERT INTO t_CustomerMaterialList (materialID, materialSubcategoryName, "
           "lastUpdateDate) VALUES ('m1', 'Oak', '" +
               d0 + "')",
           "INSERT INTO t_CustomerMaterialSpecs (materialSpecsID, materialId, lastUpdateDate) "
           "VALUES ('s1', 'm1', '" +
               d0 + "')",
           "INSERT INTO t_CustomCutterList (cutterId, groupId, cutterName, lastUpdateDate) VALUES "
           "('t1', 'g1', 'One', '" +
               d0 + "'), ('t2', 'g1', 'Two', '" + d0 + "')",
           "INSERT INTO t_CustomerCutterProperties (propertiesId, materialId, cutterID, "
           "lastUpdateDate) VALUES ('p1', 'm1', 't1', '" +
               d0 + "'), ('p2', 'm1', 't2', '" + d0 + "')"});
    sync(0);
    // B has never synchronised and its own last change is later than anything the
    // service holds: it still receives everything.
    on(1, {"UPDATE t_SystemParameters SET customerLastUpdate = '2026-12-31T00:00:00Z'"});
    sync(1);
    EXPECT_EQ(column(1, kTools), (QStringList{"t1:One", "t2:Two"}));
    EXPECT_EQ(column(1, kData), (QStringList{"p1", "p2"}));

    // A edits t1 after B deleted it: the queued deletion removes it and its cutting data.
    on(1, {"DELETE FROM t_CustomCutterList WHERE cutterId = 't1'",
           "DELETE FROM t_CustomerCutterProperties WHERE cutterID = 't1'",
           "INSERT INTO t_DeletionQueue VALUES ('{q1}', 't_CustomCutterList', 'cutterId', 't1', "
           "'2026-01-02T00:00:00Z')"});
    on(0, {"UPDATE t_CustomCutterList SET cutterName = 'Edited', lastUpdateDate = "
           "'2026-01-02T00:00:05Z' WHERE cutterId = 't1'"});
    // Both edit t2 within the same second: the copy already on the service wins.
    on(0, {"UPDATE t_CustomCutterList SET cutterName = 'A', lastUpdateDate = "
           "'2026-01-03T00:00:00Z' WHERE cutterId = 't2'"});
    on(1, {"UPDATE t_CustomCutterList SET cutterName = 'B', lastUpdateDate = "
           "'2026-01-03T00:00:00Z' WHERE cutterId = 't2'"});
    sync(1);
    sync(0);
    sync(1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(column(i, kTools), QStringList{"t2:B"});
        EXPECT_EQ(column(i, kData), QStringList{"p2"});
        // Uploaded and confirmed: the queue row is retired on both.
        EXPECT_EQ(column(i, "SELECT count(*) FROM t_DeletionQueue"), QStringList{"0"});
    }
    EXPECT_EQ(store.keys("t_CustomCutterList"), (QStringList{"t1", "t2"}));

    // B deletes the material (its cutting data queued one by one); A restores it later
    // from an exchange file: the newer copy wins everywhere.
    on(1, {"DELETE FROM t_CustomerCutterProperties WHERE materialId = 'm1'",
           "DELETE FROM t_CustomerMaterialSpecs WHERE materialId = 'm1'",
           "DELETE FROM t_CustomerMaterialList WHERE materialID = 'm1'",
           "INSERT INTO t_DeletionQueue VALUES ('{q2}', 't_CustomerCutterProperties', "
           "'propertiesId', 'p2', '2026-01-04T00:00:00Z'), ('{q3}', 't_CustomerMaterialList', "
           "'materialID', 'm1', '2026-01-04T00:00:00Z')"});
    sync(1);
    sync(0);
    EXPECT_TRUE(column(0, kMaterials).isEmpty());
    EXPECT_TRUE(column(0, "SELECT materialSpecsID FROM t_CustomerMaterialSpecs").isEmpty());
    EXPECT_TRUE(column(0, kData).isEmpty());
    on(0, {"DELETE FROM t_DeletionQueue WHERE tableName = 't_CustomerMaterialList' AND "
           "pkValue = 'm1'",
           "INSERT INTO t_CustomerMaterialList (materialID, materialSubcategoryName, "
           "lastUpdateDate) VALUES ('m1', 'Oak again', '2026-01-05T00:00:00Z')"});
    sync(0);
    sync(1);
    sync(0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(column(i, "SELECT materialID || ':' || materialSubcategoryName FROM "
                            "t_CustomerMaterialList"),
                  QStringList{"m1:Oak again"});
    }

    // Queue rows naming an official table or another column delete nothing.
    on(1, {"INSERT INTO t_MaterialList (materialID) VALUES ('m1')"});
    store.inject("t_DeletionQueue", {{"deletionQueueID", "{x1}"},
                                     {"tableName", "t_MaterialList"},
                                     {"pkColumn", "materialID"},
                                     {"pkValue", "m1"},
                                     {"deletionDate", "2026-02-01T00:00:00Z"}});
    store.inject("t_DeletionQueue", {{"deletionQueueID", "{x2}"},
                                     {"tableName", "t_CustomCutterList"},
                                     {"pkColumn", "groupId"},
                                     {"pkValue", "g1"},
                                     {"deletionDate", "2026-02-01T00:00:00Z"}});
    sync(1);
    EXPECT_EQ(column(1, kTools), QStringList{"t2:B"});
    EXPECT_EQ(column(1, "SELECT materialID FROM t_MaterialList"), QStringList{"m1"});
    EXPECT_EQ(column(1, kMaterials), QStringList{"m1"});
}

} // namespace

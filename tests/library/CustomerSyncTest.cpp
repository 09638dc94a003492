/*
 * Plays the customer table exchange between two library files and a JSON object that stands for
 * the account service. One exchange merges the download, builds the upload from the merged state,
 * stores that as the service's new content and then finishes by copying the result back. The steps
 * depend on that order, and some tests call them one by one to act in between. Tests write and
 * read the library through the same named connections the controls use. The last test leaves the
 * exchange aside and checks how a write behaves while another connection holds the lock.
 */
#include "LibraryTestDb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <future>
#include <thread>

namespace fenrik::test {
namespace {

// Two installations of one user, each with its own library file, and the
// account service reduced to what it keeps: the last uploaded tables.
class CustomerSyncTest : public LibraryDbTest
{
protected:
    void SetUp() override
    {
        // Each machine gets its own connection name and its own file, so data can pass between
        // them through m_server alone.
        for (const char *machine : {"a", "b"}) {
            const QString name = connectionName(QString::fromLatin1(machine));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_appData.root() + QStringLiteral("/%1.db").arg(QLatin1String(machine)));
            m_controls.emplace_back(std::make_unique<DatabaseControl>(name));
            m_controls.back()->createOfficialTables();
        }
    }

    void TearDown() override
    {
        // The controls work on named connections, so they are released before the base fixture
        // tears down its part.
        m_controls.clear();
        LibraryDbTest::TearDown();
    }

    DatabaseControl &machine(int i) { return *m_controls.at(std::size_t(i)); }

    ::testing::AssertionResult run(int i, const QString &sql, const QVariantList &values = {})
    {
        // Looks up the connection by name instead of opening another, so the statement acts on the
        // very database the control uses. Index 0 is machine a; any other value means b.
        QSqlDatabase db = QSqlDatabase::database(connectionName(i == 0 ? QStringLiteral("a")
                                                                      : QStringLiteral("b")));
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            return ::testing::AssertionFailure() << query.lastError().text().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Returns the first column of each row as text. A failing query yields an empty list too, but
    // it also records a failure, so a check for emptiness cannot pass because of a misspelt
    // statement.
    QStringList rows(int i, const QString &sql)
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName(i == 0 ? QStringLiteral("a")
                                                                      : QStringLiteral("b")));
        QSqlQuery query(db);
        QStringList out;
        if (!query.exec(sql))
            ADD_FAILURE() << query.lastError().text().toStdString();
        while (query.next())
            out.append(query.value(0).toString());
        return out;
    }

    // One exchange of machine i with the service.
    void sync(int i, const QString &serverTime = QStringLiteral("2026-06-01T00:00:00Z"))
    {
        // Stays without a "tables" entry until something has been uploaded, which is what the
        // first exchange of an account looks like.
        QJsonObject download;
        if (!m_server.isEmpty())
            download.insert(QStringLiteral("tables"), m_server);
        machine(i).processCustomerTablesData(download);
        // Has to follow the merge: the upload replaces the service's whole content, so it must
        // already contain the rows that came down.
        const QJsonObject upload = machine(i).buildCustomerUpload(DatabaseControl::customerTables());
        // A fatal check leaves this helper but not the calling test, which goes on with its next
        // statement.
        ASSERT_FALSE(upload.isEmpty());
        m_server = upload.value(QStringLiteral("tables")).toObject();
        ASSERT_TRUE(machine(i).processCustomerTablesDataFinshed(serverTime));
    }

    // Writes a tool and one properties row with the same date, the latter under the id plus "-p".
    // Calling it again with the same id replaces both rows, which is how the tests make an edit.
    void addTool(int i, const QString &id, const QString &name, const QString &date)
    {
        ASSERT_TRUE(run(i, "INSERT OR REPLACE INTO t_CustomCutterList (cutterId, groupId, cutterName, "
                           "cutterNumber, lastUpdateDate) VALUES (?, 'g1', ?, 1, ?)",
                        {id, name, date}));
        ASSERT_TRUE(run(i, "INSERT OR REPLACE INTO t_CustomerCutterProperties (propertiesId, materialId, "
                           "cutterID, feedRate, lastUpdateDate) VALUES (?, 'm1', ?, 100, ?)",
                        {id + QStringLiteral("-p"), id, date}));
    }

    std::vector<std::unique_ptr<DatabaseControl>> m_controls;
    QJsonObject m_server;
};

// The deletion is dated twelve hours before the edit and still wins, so deletions are not weighed
// by date against changes.
TEST_F(CustomerSyncTest, DeletionOnOneMachineBeatsAnEditOnTheOther)
{
    addTool(0, "u1", "First", "2026-01-01T00:00:00Z");
    sync(0);
    sync(1);
    ASSERT_EQ(rows(1, "SELECT cutterName FROM t_CustomCutterList"), QStringList{"First"});

    addTool(0, "u1", "Edited", "2026-01-02T00:00:00Z");
    ASSERT_TRUE(run(1, "DELETE FROM t_CustomCutterList WHERE cutterId = 'u1'"));
    ASSERT_TRUE(run(1, "DELETE FROM t_CustomerCutterProperties WHERE cutterID = 'u1'"));
    // The queue names the tool but not its properties. On machine 0 the properties row must
    // therefore disappear as a consequence of the tool's deletion.
    ASSERT_TRUE(run(1, "INSERT INTO t_DeletionQueue VALUES ('{q1}', 't_CustomCutterList', "
                       "'cutterId', 'u1', '2026-01-01T12:00:00Z')"));
    // Machine 1 uploads the deletion, machine 0 receives it and drops its edit, and the third
    // exchange lets machine 1 see the settled state.
    sync(1);
    sync(0);
    sync(1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(rows(i, "SELECT cutterId FROM t_CustomCutterList").isEmpty()) << i;
        EXPECT_TRUE(rows(i, "SELECT propertiesId FROM t_CustomerCutterProperties").isEmpty()) << i;
        // Every machine uploaded the queue row and the service confirmed it: retired.
        EXPECT_EQ(rows(i, "SELECT count(*) FROM t_DeletionQueue"), QStringList{"0"}) << i;
        EXPECT_EQ(rows(i, "SELECT customerSyncUpdate FROM t_SystemParameters"),
                  QStringList{"2026-06-01T00:00:00Z"});
    }
}

// On equal dates the service's row replaces the local one, so "A" returns over "B same second".
// One second more is enough for the local row to win.
TEST_F(CustomerSyncTest, NewestWinsAndSameSecondGoesToTheService)
{
    addTool(0, "u1", "A", "2026-01-01T00:00:00Z");
    sync(0);
    addTool(1, "u1", "B same second", "2026-01-01T00:00:00Z");
    sync(1);
    EXPECT_EQ(rows(1, "SELECT cutterName FROM t_CustomCutterList"), QStringList{"A"});
    addTool(1, "u1", "B later", "2026-01-01T00:00:01Z");
    sync(1);
    sync(0);
    EXPECT_EQ(rows(0, "SELECT cutterName FROM t_CustomCutterList"), QStringList{"B later"});
    // The rows are matched by key: the service ends up with one u1, not one row for each version.
    EXPECT_EQ(m_server.value("t_CustomCutterList").toArray().size(), 1);
}

TEST_F(CustomerSyncTest, QueueRowsNamingOtherTablesOrColumnsDeleteNothing)
{
    addTool(0, "u1", "Keep", "2026-01-01T00:00:00Z");
    ASSERT_TRUE(run(0, "INSERT INTO t_MachineType (machineID) VALUES ('k1')"));
    // Three rows that must be ignored: a table outside the exchange, a customer table with a
    // column that is not its key, and a name that merely begins with a customer table. Both k1 and
    // u1 exist, so a row that was carried out would show in the checks below.
    m_server = QJsonDocument::fromJson(R"({"t_DeletionQueue": [
        {"deletionQueueID": "{1}", "tableName": "t_MachineType", "pkColumn": "machineID",
         "pkValue": "k1", "deletionDate": "2026-02-01T00:00:00Z"},
        {"deletionQueueID": "{2}", "tableName": "t_CustomCutterList", "pkColumn": "groupId",
         "pkValue": "g1", "deletionDate": "2026-02-01T00:00:00Z"},
        {"deletionQueueID": "{3}", "tableName": "t_CustomCutterList; DROP TABLE t_MachineType",
         "pkColumn": "cutterId", "pkValue": "u1", "deletionDate": "2026-02-01T00:00:00Z"}]})")
                   .object();
    sync(0);
    EXPECT_EQ(rows(0, "SELECT cutterId FROM t_CustomCutterList"), QStringList{"u1"});
    EXPECT_EQ(rows(0, "SELECT machineID FROM t_MachineType"), QStringList{"k1"});
}

// A newer row without cutterName changes just what it brings: the number goes from 1 to 7 and the
// local name stays. Rows lacking a key or a date are dropped, and of two u3 rows with the same
// date the last one counts.
TEST_F(CustomerSyncTest, PartialRowsKeepLocalValuesAndRowsWithoutKeyOrDateAreRefused)
{
    addTool(0, "u1", "Local name", "2026-01-01T00:00:00Z");
    m_server = QJsonDocument::fromJson(R"({"t_CustomCutterList": [
        {"cutterId": "u1", "cutterNumber": 7, "lastUpdateDate": "2026-03-01T00:00:00Z"},
        {"cutterName": "no key", "lastUpdateDate": "2026-03-01T00:00:00Z"},
        {"cutterId": "u2", "cutterName": "no date"},
        {"cutterId": "u3", "cutterName": "twice", "lastUpdateDate": "2026-03-01T00:00:00Z"},
        {"cutterId": "u3", "cutterName": "twice, last", "lastUpdateDate": "2026-03-01T00:00:00Z"}]})")
                   .object();
    sync(0);
    // ifnull is needed because joining text with NULL gives NULL in SQLite; the u3 row has no
    // number and would otherwise come back as an empty string.
    EXPECT_EQ(rows(0, "SELECT cutterId || '|' || cutterName || '|' || ifnull(cutterNumber, '') FROM "
                      "t_CustomCutterList ORDER BY cutterId"),
              (QStringList{"u1|Local name|7", "u3|twice, last|"}));
}

// Calls the steps singly instead of sync(), because the changes have to fall between building the
// upload and finishing the exchange.
TEST_F(CustomerSyncTest, CopyBackKeepsChangesMadeDuringTheExchange)
{
    addTool(0, "u1", "Before", "2026-01-01T00:00:00Z");
    addTool(0, "u2", "Doomed", "2026-01-01T00:00:00Z");
    // This row exists before the upload is built and travels with it, so finishing the exchange
    // must remove it.
    ASSERT_TRUE(run(0, "INSERT INTO t_DeletionQueue VALUES ('{old}', 't_CustomCutterList', "
                       "'cutterId', 'u0', '2025-12-01T00:00:00Z')"));
    machine(0).processCustomerTablesData(QJsonObject());
    ASSERT_FALSE(machine(0).buildCustomerUpload(DatabaseControl::customerTables()).isEmpty());
    // The user works on while the upload travels.
    addTool(0, "u1", "During", "2026-01-01T00:00:05Z");
    ASSERT_TRUE(run(0, "DELETE FROM t_CustomCutterList WHERE cutterId = 'u2'"));
    // Added after the upload was built, so the service has not seen it. Retiring it now would lose
    // the deletion of u2; it has to remain for the next exchange.
    ASSERT_TRUE(run(0, "INSERT INTO t_DeletionQueue VALUES ('{q}', 't_CustomCutterList', "
                       "'cutterId', 'u2', '2026-01-01T00:00:05Z')"));
    ASSERT_TRUE(machine(0).processCustomerTablesDataFinshed(QStringLiteral("2026-06-01T00:00:00Z")));
    // The copy back carries the older "Before" and the deleted u2, and neither may overwrite what
    // the user did meanwhile.
    EXPECT_EQ(rows(0, "SELECT cutterName FROM t_CustomCutterList"), QStringList{"During"});
    // Only the queue rows the upload carried are retired.
    EXPECT_EQ(rows(0, "SELECT deletionQueueID FROM t_DeletionQueue"), QStringList{"{q}"});
}

TEST_F(CustomerSyncTest, UploadIgnoresLeftoverWorkTables)
{
    addTool(0, "u1", "Stale", "2026-01-01T00:00:00Z");
    // Imitates a work table left by an interrupted exchange. No merge has run on this control, so
    // nothing may be uploaded from it, even though the table has rows.
    ASSERT_TRUE(run(0, "CREATE TABLE temp_t_CustomCutterList AS SELECT * FROM t_CustomCutterList"));
    EXPECT_TRUE(machine(0).buildCustomerUpload(DatabaseControl::customerTables()).isEmpty());
}

// With an empty library and an empty download the first step returns false and leaves no work
// tables behind.
TEST_F(CustomerSyncTest, NothingOnEitherSideStartsNoExchange)
{
    EXPECT_FALSE(machine(0).processCustomerTablesData(QJsonObject()));
    EXPECT_TRUE(rows(0, "SELECT name FROM sqlite_master WHERE name LIKE 'temp_%'").isEmpty());
}

using LibraryBusyTest = LibraryDbTest;

// The sync and the dialogs write through different connections: a write that meets the
// other's lock waits for it instead of failing.
TEST_F(LibraryBusyTest, AWriteWaitsForAnotherConnectionsLock)
{
    DatabaseControl control(connectionName());
    // Done before the other thread starts, as creating the tables writes to the same file.
    control.createOfficialTables();
    // Tells the main thread that the lock is really held. Without it the write could run first and
    // the test would pass without meeting a lock.
    std::promise<void> locked;
    std::thread holder([&locked, path = LibraryDatabase::databasePath()] {
        {
            // Qt allows a connection to be used only in the thread that created it, so this one is
            // opened and removed inside the thread.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("busy-holder"));
            db.setDatabaseName(path);
            db.open();
            // IMMEDIATE takes the write lock at once, whereas a plain BEGIN would wait for the
            // first write and block nobody.
            QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
            locked.set_value();
            // Long enough that a write without a busy timeout fails at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            db.close();
        }
        // Stands outside the inner block so that the handle and its queries are already gone; Qt
        // warns when a connection is removed while still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("busy-holder"));
    });
    locked.get_future().wait();
    const QJsonObject download{
        {"t_MaterialList", QJsonArray{QJsonObject{{"materialID", "m1"}}}}};
    // Non-fatal, so the join below is reached even on failure. Destroying a thread that was not
    // joined would end the whole test program.
    EXPECT_TRUE(control.processData(download));
    holder.join();
}

} // namespace
} // namespace fenrik::test

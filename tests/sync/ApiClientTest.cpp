/*
 * Runs an ApiClient against two local fakes, a sync service and an OAuth provider, with a real
 * SQLite library inside a temporary application data folder. The fixture writes the fakes'
 * addresses into the settings, creates the tables and then lets each test build its client with a
 * fresh or stale token. An operation is started by its method name, the service answers through a
 * handler the test sets, and the client's signals are collected as strings in one list. Tests then
 * compare the requests received, the order of those strings, and the stamps or rows read back over
 * a second database connection. The waiting helpers rest on counting reply objects, so a client
 * has to delete each reply it has handled.
 */
#include "FakeSyncService.h"
#include "fakes/FakeOAuthProvider.h"

#include <account/Auth0Manager.h>
#include <account/TokenStore.h>
#include <library/DatabaseControl.h>
#include <library/LibraryDatabase.h>
#include <platform/ProtectedData.h>
#include <platform/AppDataPaths.h>
#include <support/LogCapture.h>
#include <support/TempAppData.h>
#include <support/Wait.h>
#include <sync/ApiClient.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Written to the settings in SetUp() and expected back unchanged in the x-api-key header.
const QString kApiKey = QStringLiteral("Ts1Uy5tVv0MmI4dMq0BpJ0cCg3ZfV9xLb1nQl2mWuNu");
const QString kAccess = QStringLiteral("sync-access-7f3a");
const QString kRefresh = QStringLiteral("sync-refresh-51be");
// The user name announced, with an empty id, when a full profile fetch fails.
const QString kSignedOut = QStringLiteral("Login/Register");
const QString kSyncOk = QStringLiteral("Database synchronization successful!");
// The client appends the reply's error text directly after this, with no space; the wide colon is
// part of the compared text.
const QString kSyncFailed =
    QStringLiteral("An error occurred during the synchronization process：");
const QString kRequestFailed = QStringLiteral("API request failed: ");
const QString kNotWritten =
    QStringLiteral("The tool library could not be updated; it is unchanged.");
// The `since` value expected in a customer exchange when no service stamp has been stored yet.
const QString kEverything = QStringLiteral("1970-01-01T00:00:00Z");

const QByteArray kPathProfile = "/api/users/me";
const QByteArray kPathPush = "/api/sync/user/push";
const QByteArray kPathPull = "/api/sync/user/pull";
const QByteArray kPathOfficial = "/api/sync/official/data";

using fenrik::test::envelope;
using fenrik::test::FakeOAuthProvider;
using fenrik::test::FakeSyncService;
using fenrik::test::flushDeletes;
using fenrik::test::HttpRequest;
using fenrik::test::SyncResponse;
using fenrik::test::waitUntil;

// Warnings and debug lines of the sync category.
const QString kSyncCategory = QStringLiteral("fenrik.app.sync");

// Holds everything one client needs. A test normally seeds rows first, sets an answer, calls
// makeClient() and then runs operations; events and service.requests() keep growing until a test
// clears them, so tests with several cases clear both between cases.
class ApiClientTest : public ::testing::Test
{
protected:
    // The fakes have to run before the settings are written, because their base addresses go into
    // the file. Tests insert rows through exec() before makeClient(), so the tables must also
    // exist by the end of this method.
    void SetUp() override
    {
        ProtectedData::setBackend(ProtectedData::Backend::File);
        ASSERT_TRUE(provider.start());
        ASSERT_TRUE(service.start());
        {
            // The inner block ends the QSettings object, which writes its pending values out
            // before a client or account manager reads them.
            QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Account/IdentityProvider"), provider.baseUrl());
            // The configured address ends in a slash while the expected paths begin with one, so
            // joining the two carelessly would show up as a doubled slash in the path checks.
            settings.setValue(QStringLiteral("Account/SyncServiceUrl"), service.baseUrl() + "/");
            settings.setValue(QStringLiteral("Account/SyncApiKey"), kApiKey);
        }
        // The same refresh token that makeClient() stores.
        provider.refresh = kRefresh;
        // A connection left by an earlier test would still point at its folder.
        if (QSqlDatabase::contains(clientConnection()))
            QSqlDatabase::removeDatabase(clientConnection());
        {
            // A short-lived object on a connection of its own; TearDown() removes that connection
            // name if it is still registered.
            DatabaseControl schema(kSchemaConnection);
            schema.createOfficialTables();
        }
    }

    // Takes things down from the user to the used: client, account manager, database connections,
    // and last the protected-data backend, which is a process-wide choice and would otherwise
    // carry over into the next test.
    void TearDown() override
    {
        // The client was given a plain pointer to the manager, so it has to go first.
        client.reset();
        manager.reset();
        // The client's database connection goes with its deferred deletion.
        flushDeletes();
        // This runs before the fixture's members are destroyed, so the connections are dropped
        // while the temporary folder with the database file still exists.
        for (const QString &name : {kSchemaConnection, kSideConnection, clientConnection()}) {
            // Not every test opens every connection; some never call exec(), for example.
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
        }
        ProtectedData::setBackend(ProtectedData::Backend::Automatic);
    }

    // Stores tokens whose access token is good for an hour, or already stale.
    void makeClient(bool validToken = true)
    {
        // Tokens are saved before the account manager is built. A lifetime of 0 seconds makes the
        // access token stale at once, so the first operation has to refresh it; 3600 lets it be
        // sent as it is.
        TokenStore store;
        store.saveTokens(kAccess, QStringLiteral("id"), kRefresh, validToken ? 3600 : 0);
        manager = std::make_unique<Auth0Manager>();
        client = std::make_unique<ApiClient>();
        client->setAccountManager(manager.get());
        // Connected before a test adds its own slots. Qt calls slots in the order they were
        // connected, so a signal is in the list before a test's slot reacts to it.
        recordSignals();
    }

    // Every signal of the client, in order of emission.
    void recordSignals()
    {
        // Each signal becomes one string, a kind followed by its arguments, so a single list
        // comparison checks both content and order. sigSyncFinished(false, "x") is recorded as
        // "finished:false:x". The client is also the context object, so the connections end with
        // it.
        ApiClient *c = client.get();
        QObject::connect(c, &ApiClient::sigGetUserInfo, c,
                         [this](const QString &name, const QString &id) {
                             // The two-argument form of arg() replaces both places in one pass, so
                             // a percent sign in the name is not taken for a placeholder.
                             events << QStringLiteral("user:%1:%2").arg(name, id);
                         });
        // Announces the data as received, which is before it is committed; "officialCommitted"
        // below marks the later point.
        QObject::connect(c, &ApiClient::sigSyncOfficalDatabse, c, [this](const QJsonObject &d) {
            events << QStringLiteral("official:") + json(d);
        });
        QObject::connect(c, &ApiClient::sigSyncOfficalLastUpdate, c,
                         [this](const QString &time, const QString &version) {
                             events << QStringLiteral("officialStamp:%1:%2").arg(time, version);
                         });
        QObject::connect(c, &ApiClient::sigOfficialDatabaseUpdated, c,
                         [this] { events << QStringLiteral("officialCommitted"); });
        QObject::connect(c, &ApiClient::sigSyncCustomerDatabase, c, [this](const QJsonObject &d) {
            events << QStringLiteral("customer:") + json(d);
        });
        QObject::connect(c, &ApiClient::sigSyncCustomerDatabaseFinshed, c,
                         [this](const QString &time) { events << "pushed:" + time; });
        QObject::connect(c, &ApiClient::sigSyncFinished, c,
                         [this](bool success, const QString &message) {
                             events << QStringLiteral("finished:%1:%2")
                                           .arg(success ? "true" : "false", message);
                         });
        QObject::connect(c, &ApiClient::apiError, c,
                         [this](const QString &error) { events << "error:" + error; });
    }

    // Compact text makes objects comparable as strings. QJsonObject keeps its keys sorted, so the
    // order in which a test inserts them does not matter.
    static QString json(const QJsonObject &obj)
    {
        return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    }

    // Rebuilds the name of the client's own connection from the current thread's address in
    // hexadecimal: a thread at 0x7f10 gives "SyncThreadDB_7f10". It has to be called on the thread
    // the client works on and must follow the client's naming, or the clean-up in SetUp() and
    // TearDown() misses the connection.
    static QString clientConnection()
    {
        const auto thread = reinterpret_cast<quintptr>(QThread::currentThread());
        return QStringLiteral("SyncThreadDB_") + QString::number(thread, 16);
    }

    ::testing::AssertionResult exec(const QString &sql)
    {
        // The side connection is registered on first use and reused afterwards, so later code in a
        // test can fetch it by name once exec() or stamp() has run.
        QSqlDatabase db = QSqlDatabase::contains(kSideConnection)
                              ? QSqlDatabase::database(kSideConnection)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                         kSideConnection);
        // Takes effect when the connection is next opened; on one already open it changes nothing.
        db.setDatabaseName(LibraryDatabase::databasePath());
        if (!db.isOpen() && !db.open())
            return ::testing::AssertionFailure() << db.lastError().text().toStdString();
        QSqlQuery query(db);
        if (!query.exec(sql))
            return ::testing::AssertionFailure()
                   << sql.toStdString() << ": " << query.lastError().text().toStdString();
        // Failures carry the statement and the database's error text, so ASSERT_TRUE(exec(...))
        // prints why a seed was refused.
        return ::testing::AssertionSuccess();
    }

    // Calls a slot or invokable method by name. The direct connection means the method has
    // returned before the next line, so tests can look at the client's state straight away. A name
    // the meta-object does not know makes invokeMethod return false and fails the assertion; an
    // ASSERT here leaves only this helper, not the calling test.
    void invoke(const char *operation)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(client.get(), operation, Qt::DirectConnection))
            << operation;
    }

    // Runs one operation and waits until the service answered it and the
    // client handled the answer.
    void runAndSettle(const char *operation, int expectedRequests = 1)
    {
        // Two waits are needed: the first lets a chain reach its expected length, the second lets
        // the last answer be handled. The first accepts more requests than expected, so a test
        // that cares about surplus ones compares the exact count afterwards.
        invoke(operation);
        ASSERT_TRUE(waitUntil([&] { return service.requests().size() >= expectedRequests; }));
        ASSERT_TRUE(waitUntil([&] { return quiet(); }));
    }

    // Requests of the client sent and not yet handled. A follow-up request goes out while
    // the answer before it is handled, so none left means none more will come.
    int liveReplies() const
    {
        // Handled replies are released with deleteLater(); delivering those deletions now keeps
        // finished replies out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto *network = client->findChild<QNetworkAccessManager *>();
        // Replies are children of the network manager that made them. No manager below the client
        // counts as no replies.
        return network ? network->findChildren<QNetworkReply *>().size() : 0;
    }
    // The same for the account manager's token requests.
    int liveAccountReplies() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager->findChildren<QNetworkReply *>().size();
    }
    // Both sides have to be idle: while a token is being refreshed the client may have no reply of
    // its own, although a request is still to follow.
    bool quiet() const { return liveReplies() == 0 && liveAccountReplies() == 0; }

    // A customer row, so that a pull is followed by an upload.
    void seedLocalGroup()
    {
        ASSERT_TRUE(exec("INSERT INTO t_CustomerCutterGroup (cutterGroupid, name, lastUpdateDate) "
                         "VALUES ('g1', 'G', '2025-01-01T00:00:00Z')"));
    }

    // Reads one column of the system parameters over the side connection. A null column, a missing
    // row and a connection that does not open all give an empty string.
    QString stamp(const char *column)
    {
        // Opens the side connection if nothing in the test has used it yet.
        if (!exec("SELECT 1"))
            return QString();
        QSqlQuery query(QSqlDatabase::database(kSideConnection));
        // A column name cannot be bound as a parameter, so it is put into the statement text;
        // callers pass literals.
        query.exec(QStringLiteral("SELECT %1 FROM t_SystemParameters").arg(column));
        return query.next() ? query.value(0).toString() : QString();
    }

    // The pull finds nothing new; every other request gets `body`.
    void answerPushWith(int status, const QByteArray &body)
    {
        // The handler outlives this call, so it holds its own copies of the status and body.
        service.answerWith([status, body](const HttpRequest &request) {
            if (request.path == kPathPull)
                return SyncResponse{200, envelope(200, {{"has_updates", false}})};
            return SyncResponse{status, body};
        });
    }

    // Gives the same answer on every path until it is replaced. When a pull is followed by an
    // upload, the upload therefore receives the pull's body too.
    void answer(int status, const QByteArray &body)
    {
        service.answerWith(
            [status, body](const HttpRequest &) { return SyncResponse{status, body}; });
    }

    const QString kSchemaConnection = QStringLiteral("sync-test-schema");
    // Separate from the client's connection, so what it reads is what the client has committed,
    // not the contents of a transaction still open.
    const QString kSideConnection = QStringLiteral("sync-test-side");

    // Declared first, so the redirected environment is in place before the other members are
    // built, and the folder is removed after they are gone.
    fenrik::test::TempAppData appData;
    FakeOAuthProvider provider;
    FakeSyncService service;
    std::unique_ptr<Auth0Manager> manager;
    std::unique_ptr<ApiClient> client;
    QStringList events;
};

// The key and the token travel in headers only; with no body there is no content type either.
TEST_F(ApiClientTest, ProfileFetchIsAGetWithKeyAndBearerAndNoBody)
{
    makeClient();
    runAndSettle("fetchUserInfo");

    ASSERT_EQ(service.requests().size(), 1);
    const HttpRequest &request = service.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, kPathProfile);
    // Header names are looked up in lower case here, whatever case the client wrote them in.
    EXPECT_EQ(request.headers.value("x-api-key"), kApiKey.toUtf8());
    EXPECT_EQ(request.headers.value("authorization"), "Bearer " + kAccess.toUtf8());
    EXPECT_FALSE(request.headers.contains("content-type"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(ApiClientTest, ProfileFetchStoresTheUserAndAnnouncesIt)
{
    struct Case
    {
        const char *name;
        QJsonObject data;
        QString userName, userId, email, auth0Id;
    };
    const Case cases[] = {
        {"strings",
         {{"nick_name", "Ann"}, {"id", "42"}, {"email", "ann@example.test"}, {"auth0_id", "a|1"}},
         "Ann", "42", "ann@example.test", "a|1"},
        // Members that are not strings read as empty.
        {"non-strings", {{"nick_name", "Ann"}, {"id", 42}, {"email", true}}, "Ann", "", "", ""},
    };
    // The cases share one settings file, so the second also shows that earlier values do not
    // survive: the id goes from "42" to "", because a JSON number is not read as a string, and the
    // missing auth0_id empties the stored "a|1".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        events.clear();
        answer(200, envelope(200, c.data));
        makeClient();
        runAndSettle("fetchUserInfo");

        EXPECT_EQ(events, QStringList{QStringLiteral("user:%1:%2").arg(c.userName, c.userId)});
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        EXPECT_EQ(settings.value("UserInfor/user_name").toString(), c.userName);
        EXPECT_EQ(settings.value("UserInfor/user_id").toString(), c.userId);
        EXPECT_EQ(settings.value("UserInfor/user_email").toString(), c.email);
        EXPECT_EQ(settings.value("UserInfor/auth0_id").toString(), c.auth0Id);
    }
}

// The lighter of the two profile operations: it asks the same path and emits the same signal, but
// leaves the settings alone.
TEST_F(ApiClientTest, ProfileOnlyFetchAnnouncesWithoutStoring)
{
    answer(200, envelope(200, {{"nick_name", "Bo"}, {"id", "7"}}));
    makeClient();
    runAndSettle("fetchUserProfile");

    // value(0) yields a default request when the list is empty, so a missing request fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(service.requests().value(0).path, kPathProfile);
    EXPECT_EQ(events, QStringList{"user:Bo:7"});
    const QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    EXPECT_FALSE(settings.contains("UserInfor/user_name"));
}

// The signed-out name with an empty id has to come first, then the error. Only the error's fixed
// beginning is compared, as the rest is the network layer's own wording.
TEST_F(ApiClientTest, ProfileFailureSignsOutBeforeTheError)
{
    answer(500, "{}");
    makeClient();
    runAndSettle("fetchUserInfo");

    ASSERT_EQ(events.size(), 2) << events.join('\n').toStdString();
    EXPECT_EQ(events.at(0), "user:" + kSignedOut + ":");
    EXPECT_TRUE(events.at(1).startsWith("error:" + kRequestFailed)) << events.at(1).toStdString();
    const QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    EXPECT_FALSE(settings.contains("UserInfor/user_name"));
}

// A reply that is not a successful envelope is logged and dropped by every
// operation; the reply is still deleted.
TEST_F(ApiClientTest, BadEnvelopesAreLoggedAndEmitNothing)
{
    // An answer body and the text the log has to contain for it.
    struct Body
    {
        QByteArray body;
        QString logged;
    };
    // All three arrive with HTTP status 200, so only the body can reveal the failure. The last one
    // has an envelope code of 500 but data claiming has_updates and success; a client that looked
    // at the data without the code would emit signals.
    const Body bodies[] = {
        {"this is not json", "JSON parse error:"},
        {"[1, 2]", "Invalid JSON format: root is not an object"},
        {envelope(500, {{"has_updates", true}, {"success", true}}, "boom"),
         "API returned error: boom"},
    };
    struct Operation
    {
        const char *name;
        bool viaUpload; // the bad answer goes to the upload that follows the pull
    };
    const Operation operations[] = {{"fetchUserInfo", false},
                                    {"fetchUserProfile", false},
                                    {"pullCustomerDatabase", true},
                                    {"pullCustomerDatabase", false},
                                    {"syncOfficialDatabase", false}};
    // One local row stays for the whole test, so a good pull answer leads to an upload and the
    // upload's own envelope check is reached.
    seedLocalGroup();
    makeClient();
    for (const Body &b : bodies) {
        for (const Operation &operation : operations) {
            SCOPED_TRACE(std::string(operation.name) + (operation.viaUpload ? " (upload) / " : " / ") +
                         b.body.toStdString());
            // Made anew for each combination, so a message logged for an earlier one cannot
            // satisfy this check.
            fenrik::test::LogCapture log({kSyncCategory});
            events.clear();
            service.clearRequests();
            if (operation.viaUpload)
                answerPushWith(200, b.body);
            else
                answer(200, b.body);
            // Through the upload there are two requests, a good pull answer and then the bad one;
            // otherwise the bad answer ends the exchange after the first.
            runAndSettle(operation.name, operation.viaUpload ? 2 : 1);
            EXPECT_TRUE(events.isEmpty()) << events.join('\n').toStdString();
            const QString logged = log.messagesIn(kSyncCategory).join(QLatin1Char('\n'));
            EXPECT_TRUE(logged.contains(b.logged)) << logged.toStdString();
            EXPECT_EQ(liveReplies(), 0);
        }
    }
}

TEST_F(ApiClientTest, SinceIsTheServiceStampForCustomerAndTheOfficialStamp)
{
    // The local change time is not the service's clock: other machines' changes made
    // before it would never arrive.
    ASSERT_TRUE(exec("UPDATE t_SystemParameters SET customerSyncUpdate = '2025-02-03T04:05:06Z', "
                     "customerLastUpdate = '2099-01-01T00:00:00Z', "
                     "fenrikLastUpdate = '2024-12-31 23:00:00'"));
    // Gives the pull something to upload, so the push request's `since` can be checked as well.
    seedLocalGroup();
    makeClient();
    struct Case
    {
        const char *operation;
        QList<QByteArray> paths;
        QString since;
    };
    // Pull and push are both expected to carry the customer stamp, not the 2099 local change time.
    // The official stamp is sent exactly as stored, with a space and no zone, not rewritten into
    // ISO form.
    const Case cases[] = {
        {"pullCustomerDatabase", {kPathPull, kPathPush}, "2025-02-03T04:05:06Z"},
        {"syncOfficialDatabase", {kPathOfficial}, "2024-12-31 23:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        service.clearRequests();
        runAndSettle(c.operation, c.paths.size());
        ASSERT_EQ(service.requests().size(), c.paths.size());
        for (int i = 0; i < c.paths.size(); ++i) {
            const HttpRequest &request = service.requests().at(i);
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.path, c.paths.at(i));
            EXPECT_EQ(request.headers.value("content-type"), "application/json");
            EXPECT_EQ(request.headers.value("x-api-key"), kApiKey.toUtf8());
            EXPECT_EQ(request.headers.value("authorization"), "Bearer " + kAccess.toUtf8());
            EXPECT_EQ(request.json().value("since").toString(), c.since);
        }
    }
}

// The two exchanges treat a missing stamp differently: the customer one asks from 1970 on, in both
// pull and push, while the official one sends the current time.
TEST_F(ApiClientTest, EmptyStampsAskForEverythingOrSendTheCurrentUtcTime)
{
    seedLocalGroup();
    makeClient();
    runAndSettle("pullCustomerDatabase", 2);
    ASSERT_EQ(service.requests().size(), 2);
    for (const HttpRequest &request : service.requests())
        EXPECT_EQ(request.json().value("since").toString(), kEverything) << request.path.data();

    service.clearRequests();
    runAndSettle("syncOfficialDatabase");
    // Whole seconds with a closing Z and no fraction: "2025-06-01T12:00:00Z" matches,
    // "2025-06-01T12:00:00.000Z" does not.
    const QRegularExpression utc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    const QString since = service.requests().value(0).json().value("since").toString();
    EXPECT_TRUE(utc.match(since).hasMatch()) << since.toStdString();
    EXPECT_EQ(QDateTime::fromString(since, Qt::ISODate).timeSpec(), Qt::UTC);
}

TEST_F(ApiClientTest, UploadCarriesTheMergedTablesNotLeftovers)
{
    // A broken exchange left a work table behind; its rows are not the library's.
    ASSERT_TRUE(exec("CREATE TABLE temp_t_CustomCutterList AS SELECT * FROM t_CustomCutterList "
                     "WHERE 1=0"));
    // If the download step kept this old work table, the 'stale' row would appear in the upload
    // below.
    ASSERT_TRUE(exec("INSERT INTO temp_t_CustomCutterList (cutterId, cutterName, lastUpdateDate) "
                     "VALUES ('stale', 'Flat 3', '2020-01-01T00:00:00Z')"));
    makeClient();
    // An upload without this exchange's download step sends nothing and says so.
    invoke("syncCustomerDataBaseReply");
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(events, QStringList{"finished:false:" + kNotWritten});

    // From here the exchange is a proper one, pull first, with a single real row in the library.
    seedLocalGroup();
    events.clear();
    runAndSettle("pullCustomerDatabase", 2);
    ASSERT_EQ(service.requests().size(), 2);
    const QJsonObject data = service.requests().at(1).json().value("data").toObject();
    // The count covers all six customer tables, while `tables` lists just those with rows: here 6
    // against one key. The absence of t_CustomCutterList among the keys shows that the leftover
    // row was discarded.
    EXPECT_EQ(data.value("tablesCount").toInt(), 6);
    // The file's name only: the local path is none of the service's business.
    EXPECT_EQ(data.value("database").toString(),
              QFileInfo(LibraryDatabase::databasePath()).fileName());
    const QJsonObject tables = data.value("tables").toObject();
    EXPECT_EQ(tables.keys(), QStringList{"t_CustomerCutterGroup"});
    const QJsonObject row = tables.value("t_CustomerCutterGroup").toArray().at(0).toObject();
    EXPECT_EQ(row.value("cutterGroupid").toString(), "g1");
    EXPECT_EQ(row.value("name").toString(), "G");
    // A null column is sent as an explicit JSON null. Had the key been left out, value() would
    // return an undefined value, for which isNull() is false.
    EXPECT_TRUE(row.value("parentId").isNull());
}

// Just a reply with success set to true ends the exchange with signals: first the service's time,
// then the result. A reply without that confirmation emits nothing, neither success nor failure.
TEST_F(ApiClientTest, PushReplyReportsTheSyncOutcome)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        QStringList expected;
    };
    const Case cases[] = {
        {"confirmed",
         200,
         envelope(200, {{"success", true}, {"updated_at", "2025-05-06T07:08:09Z"}}),
         {"pushed:2025-05-06T07:08:09Z", "finished:true:" + kSyncOk}},
        {"not confirmed", 200, envelope(200, {{"success", false}}), {}},
        {"empty data", 200, envelope(200), {}},
    };
    // The row survives all the cases, so each pull is followed by an upload.
    seedLocalGroup();
    makeClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        answerPushWith(c.status, c.body);
        runAndSettle("pullCustomerDatabase", 2);
        // The next case waits for two requests counted from zero; leftovers would let that wait
        // end at once.
        service.clearRequests();
        EXPECT_EQ(events, c.expected);
    }
    // Only the confirmed exchange recorded the service's time.
    EXPECT_EQ(stamp("customerSyncUpdate"), "2025-05-06T07:08:09Z");
}

// The service has already confirmed the upload when the local step fails, so its time is still
// announced before the failed result. The stamp must stay empty, otherwise the next pull would
// start after changes the library never took in.
TEST_F(ApiClientTest, FailedFinishingStepIsReportedAndKeepsTheOldStamp)
{
    // Has to come before the trigger, which would refuse this insert too.
    seedLocalGroup();
    // The copy-back into the group table fails.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse BEFORE INSERT ON t_CustomerCutterGroup "
                     "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    answerPushWith(200, envelope(200, {{"success", true}, {"updated_at", "2025-05-06T07:08:09Z"}}));
    makeClient();
    runAndSettle("pullCustomerDatabase", 2);
    EXPECT_EQ(events, (QStringList{"pushed:2025-05-06T07:08:09Z", "finished:false:" + kNotWritten}));
    EXPECT_TRUE(stamp("customerSyncUpdate").isEmpty());
}

// A stop requested from inside a signal handler has to take effect as soon as the handler returns:
// no work tables, no upload, and a failed result.
TEST_F(ApiClientTest, StopEndsTheExchangeBeforeTheNextDatabaseStep)
{
    seedLocalGroup();
    // One row newer than anything local, so without the stop there would be something to merge.
    const QJsonObject download{
        {"tables", QJsonObject{{"t_CustomCutterList",
                                QJsonArray{QJsonObject{{"cutterId", "c9"},
                                                       {"lastUpdateDate", "2025-03-01T00:00:00Z"}}}}}}};
    answer(200, envelope(200, {{"has_updates", true}, {"data", download}}));
    makeClient();
    // The stop arrives while the download is being handed over.
    QObject::connect(client.get(), &ApiClient::sigSyncCustomerDatabase, client.get(),
                     [this] { client->requestStop(); });
    runAndSettle("pullCustomerDatabase");
    // Just the pull went out; the upload that normally follows was not sent.
    EXPECT_EQ(service.requests().size(), 1);
    // Entry 0 is the download itself, recorded before the test's slot asked for the stop.
    EXPECT_EQ(events.value(1), "finished:false:" + kNotWritten);
    QSqlQuery query(QSqlDatabase::database(kSideConnection));
    // Work tables carry the prefix temp_ before the library table's name, as in
    // temp_t_CustomCutterList; none may remain.
    ASSERT_TRUE(query.exec("SELECT count(*) FROM sqlite_master WHERE name LIKE 'temp_%'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);

    // A stopped client sends nothing more.
    service.clearRequests();
    invoke("syncOfficialDatabase");
    // Can be checked without waiting: the call was direct and the token is valid, so a request
    // would already exist as a live reply.
    EXPECT_TRUE(quiet());
    EXPECT_TRUE(service.requests().isEmpty());
}

// The data signal is emitted before the commit, so a stop at that moment can still undo the
// update. Neither the row nor the version may remain, and "officialCommitted" must not appear.
TEST_F(ApiClientTest, StoppedOfficialUpdateRollsBackUnannounced)
{
    const QJsonObject download{
        {"t_MaterialList", QJsonArray{QJsonObject{{"materialID", "m1"}}}}};
    answer(200, envelope(200, {{"has_updates", true},
                               {"data", download},
                               {"metadata", QJsonObject{{"version", "3"}}}}));
    makeClient();
    QObject::connect(client.get(), &ApiClient::sigSyncOfficalDatabse, client.get(),
                     [this] { client->requestStop(); });
    runAndSettle("syncOfficialDatabase");
    EXPECT_EQ(events, (QStringList{"official:" + json(download), "finished:false:" + kNotWritten}));
    // This call also opens the side connection that the query below fetches by name.
    EXPECT_TRUE(stamp("dbVersion").isEmpty());
    QSqlQuery query(QSqlDatabase::database(kSideConnection));
    ASSERT_TRUE(query.exec("SELECT count(*) FROM t_MaterialList WHERE materialID = 'm1'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
}

// The pull succeeds and the upload gets the 503. An upload failure gives two signals, the general
// error and then the failed result, unlike a failed pull, which gives the error alone.
TEST_F(ApiClientTest, PushFailureReportsErrorThenFailedSync)
{
    answerPushWith(503, "{}");
    seedLocalGroup();
    makeClient();
    runAndSettle("pullCustomerDatabase", 2);

    ASSERT_EQ(events.size(), 2) << events.join('\n').toStdString();
    ASSERT_TRUE(events.at(0).startsWith("error:" + kRequestFailed));
    // Cuts the fixed beginning off to get the network layer's own text. From "error:API request
    // failed: X" this leaves X, and the failed result has to end in the same X.
    const QString errorString = events.at(0).mid(QString("error:" + kRequestFailed).size());
    EXPECT_FALSE(errorString.isEmpty());
    EXPECT_EQ(events.at(1), "finished:false:" + kSyncFailed + errorString);
}

TEST_F(ApiClientTest, PullAndOfficialRepliesEmitTheirData)
{
    const QJsonObject payload{{"tables", QJsonObject{{"t_CustomerCutterGroup", QJsonArray{}}}}};
    const QJsonObject metadata{{"last_updated_at", "2025-06-01T00:00:00Z"}, {"version", "1.4"}};
    struct Case
    {
        const char *operation;
        QJsonObject data;
        QStringList expected;
        // Used twice: as the number of requests to wait for and as the exact number allowed.
        int requests;
    };
    const Case cases[] = {
        // The download step's empty work table is uploaded; that answer confirms nothing.
        {"pullCustomerDatabase",
         {{"has_updates", true}, {"data", payload}},
         {"customer:" + json(payload)},
         2},
        // Nothing on the service and nothing local: done.
        {"pullCustomerDatabase",
         {{"has_updates", false}, {"data", payload}},
         {"finished:true:" + kSyncOk},
         1},
        {"syncOfficialDatabase",
         {{"has_updates", true}, {"data", payload}, {"metadata", metadata}},
         {"official:" + json(payload), "officialCommitted"},
         1},
        {"syncOfficialDatabase",
         {{"has_updates", false}, {"metadata", metadata}},
         {"officialStamp:2025-06-01T00:00:00Z:1.4"},
         1},
    };
    // No local rows are seeded, so whether an upload follows depends on the pull's answer alone.
    makeClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + json(c.data).toStdString());
        events.clear();
        service.clearRequests();
        answer(200, envelope(200, c.data));
        runAndSettle(c.operation, c.requests);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(service.requests().size(), c.requests);
    }
    EXPECT_EQ(stamp("fenrikLastUpdate"), "2025-06-01T00:00:00Z");
    EXPECT_EQ(stamp("dbVersion"), "1.4");
}

// Data and stamps stand or fall together. A stamp stored without its data would make the next
// request ask from a point the library has not reached.
TEST_F(ApiClientTest, OfficialDataIsAppliedWithItsStampsOrNotAtAll)
{
    const QJsonObject metadata{{"last_updated_at", "2025-07-01T00:00:00Z"}, {"version", "2.0"}};
    const QJsonObject good{{"t_MaterialList",
                            QJsonArray{QJsonObject{{"materialID", "m1"}, {"materialSubcategoryName", "Oak"}}}}};
    QJsonObject bad = good;
    // A valid table next to one the library does not have: the whole update is refused, not just
    // the unknown part. `good` is unaffected, since bad is a copy.
    bad.insert("t_Unknown", QJsonArray{QJsonObject{{"x", 1}}});
    makeClient();

    answer(200, envelope(200, {{"has_updates", true}, {"data", bad}, {"metadata", metadata}}));
    runAndSettle("syncOfficialDatabase");
    EXPECT_EQ(events, (QStringList{"official:" + json(bad), "finished:false:" + kNotWritten}));
    EXPECT_TRUE(stamp("fenrikLastUpdate").isEmpty());

    // The same client then takes a valid update, so the refused one left nothing behind that
    // blocks it.
    events.clear();
    service.clearRequests();
    answer(200, envelope(200, {{"has_updates", true}, {"data", good}, {"metadata", metadata}}));
    runAndSettle("syncOfficialDatabase");
    // Told once, after the stamps.
    EXPECT_EQ(events, (QStringList{"official:" + json(good), "officialCommitted"}));
    EXPECT_EQ(stamp("fenrikLastUpdate"), "2025-07-01T00:00:00Z");
    EXPECT_EQ(stamp("dbVersion"), "2.0");
    QSqlQuery query(QSqlDatabase::database(kSideConnection));
    ASSERT_TRUE(query.exec("SELECT materialSubcategoryName FROM t_MaterialList WHERE materialID = 'm1'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "Oak");
}

// A failure here is a single signal. The pull adds no failed result, as an upload would, and the
// profile-only fetch announces no signed-out user, as fetchUserInfo would.
TEST_F(ApiClientTest, PullAndOfficialFailuresEmitOnlyTheError)
{
    makeClient();
    for (const char *operation : {"pullCustomerDatabase", "syncOfficialDatabase",
                                  "fetchUserProfile"}) {
        SCOPED_TRACE(operation);
        events.clear();
        service.clearRequests();
        answer(404, "{}");
        runAndSettle(operation);
        ASSERT_EQ(events.size(), 1) << events.join('\n').toStdString();
        EXPECT_TRUE(events.at(0).startsWith("error:" + kRequestFailed));
    }
}

// syncAllDatabases sends the official request and leaves a customer pull pending, which an
// official reply with empty data sets off.
TEST_F(ApiClientTest, SyncAllPullsAfterAnOfficialReplyWithoutData)
{
    makeClient();
    service.answerWith([](const HttpRequest &request) {
        if (request.path == kPathOfficial)
            return SyncResponse{200, envelope(200)};
        return SyncResponse{200, envelope(200, {{"has_updates", false}})};
    });
    runAndSettle("syncAllDatabases", 2);
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests().at(0).path, kPathOfficial);
    EXPECT_EQ(service.requests().at(1).path, kPathPull);

    // The chain is used up: a lone official request pulls nothing.
    service.clearRequests();
    // The service still answers the official request without data, so a pull left pending would
    // show up as a second request.
    runAndSettle("syncOfficialDatabase");
    EXPECT_EQ(service.requests().size(), 1);
}

// A reply that carries data does not start the pending pull, and does not cancel it either. What
// counts is that the data object has content; has_updates is false here.
TEST_F(ApiClientTest, OfficialReplyWithDataKeepsThePullChained)
{
    makeClient();
    const QJsonObject withData{{"has_updates", false},
                               {"metadata", QJsonObject{{"version", "2"}}}};
    answer(200, envelope(200, withData));
    runAndSettle("syncAllDatabases");
    EXPECT_EQ(service.requests().size(), 1);

    // A later official reply without data still starts the pending pull.
    service.clearRequests();
    answer(200, envelope(200));
    runAndSettle("syncOfficialDatabase", 2);
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests().at(1).path, kPathPull);
}

// Three calls made while the token is stale share one refresh and collapse into one request, sent
// with the renewed token.
TEST_F(ApiClientTest, StaleTokenRefreshesOnceAndSendsOneRequest)
{
    answer(200, envelope(200, {{"has_updates", false}}));
    makeClient(false);
    QSignalSpy refreshed(manager.get(), &Auth0Manager::tokenRefreshed);
    invoke("pullCustomerDatabase");
    invoke("pullCustomerDatabase");
    invoke("pullCustomerDatabase");
    EXPECT_TRUE(service.requests().isEmpty());

    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return quiet(); }));
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(provider.requests().size(), 1);
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().at(0).path, kPathPull);
    EXPECT_EQ(service.requests().at(0).headers.value("authorization"),
              "Bearer " + provider.access.toUtf8());

    // The repeat has gone: a later refresh sends nothing.
    emit manager->tokenRefreshed();
    // The slot runs inside the emit above, so a repeated request would already be counted as a
    // live reply.
    EXPECT_EQ(liveReplies(), 0);
    EXPECT_EQ(service.requests().size(), 1);
}

// The call that triggered the refresh stays armed when the refresh fails. Calls made after that
// failure are dropped, until a token arrives by some other way.
TEST_F(ApiClientTest, FailedRefreshDropsCallsUntilATokenArrives)
{
    provider.refreshMode = FakeOAuthProvider::RefreshMode::ServerError;
    makeClient(false);
    QSignalSpy failed(manager.get(), &Auth0Manager::authorizationFailed);
    invoke("syncOfficialDatabase");
    // The second call has to come after the failure is known; made earlier, it would fall into the
    // refresh still running.
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    invoke("pullCustomerDatabase");
    // Dropped: neither the call nor a second refresh went out.
    EXPECT_TRUE(quiet());
    EXPECT_EQ(provider.requests().size(), 1);
    EXPECT_TRUE(service.requests().isEmpty());

    // The dropped call stays dropped; the armed one runs once a token arrives.
    TokenStore().saveTokens(kAccess, QStringLiteral("id"), kRefresh, 3600);
    emit manager->tokenRefreshed();
    // One reply, not two: only the armed official request runs, as its path confirms below.
    EXPECT_EQ(liveReplies(), 1);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return quiet(); }));
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().at(0).path, kPathOfficial);
}

TEST_F(ApiClientTest, RejectedTokenIsRefreshedAndTheRequestRepeated)
{
    service.answerWith([this](const HttpRequest &) {
        // The request being answered is already in the list, so a size of 1 means the first one.
        // It gets the 401 and the repeat gets the profile.
        if (service.requests().size() == 1)
            return SyncResponse{401, "{}"};
        return SyncResponse{200, envelope(200, {{"nick_name", "Ann"}, {"id", "42"}})};
    });
    makeClient();
    invoke("fetchUserInfo");
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return quiet(); }));

    // One refresh was enough, and the user is announced once, with no error for the rejected
    // attempt.
    EXPECT_EQ(provider.requests().size(), 1);
    EXPECT_EQ(service.requests().at(0).headers.value("authorization"),
              "Bearer " + kAccess.toUtf8());
    EXPECT_EQ(service.requests().at(1).path, kPathProfile);
    EXPECT_EQ(service.requests().at(1).headers.value("authorization"),
              "Bearer " + provider.access.toUtf8());
    EXPECT_EQ(events, QStringList{"user:Ann:42"});
}

TEST_F(ApiClientTest, TwoRejectionsInARowRepeatOnce)
{
    // The provider stays down, so the refreshes announce nothing by themselves.
    provider.refreshMode = FakeOAuthProvider::RefreshMode::ServerError;
    answer(401, "{}");
    makeClient();
    // Both requests leave with the valid-looking token and both are rejected, so each leads to a
    // refresh attempt of its own.
    invoke("pullCustomerDatabase");
    invoke("pullCustomerDatabase");
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return provider.requests().size() == 2 && quiet(); }));
    EXPECT_TRUE(events.isEmpty()) << events.join('\n').toStdString();

    // The provider is still down, so the signals are emitted by hand to stand for a renewed token.
    answer(200, envelope(200, {{"has_updates", false}}));
    emit manager->tokenRefreshed();
    emit manager->tokenRefreshed();
    // One repeat for both refreshes.
    EXPECT_EQ(liveReplies(), 1);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return quiet(); }));
    // Two rejected pulls and one repeat.
    EXPECT_EQ(service.requests().size(), 3);
}

// A renewed token that is rejected as well must not start another refresh, or client and provider
// would go round without end. The second rejection is reported like any other failed upload.
TEST_F(ApiClientTest, RenewedTokenRejectedAgainEndsWithAnError)
{
    answerPushWith(401, "{}");
    seedLocalGroup();
    makeClient();
    invoke("pullCustomerDatabase");
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return quiet(); }));

    EXPECT_EQ(provider.requests().size(), 1);
    // The pull, the rejected upload and its one repeat with the renewed token.
    EXPECT_EQ(service.requests().size(), 3);
    EXPECT_TRUE(events.at(0).startsWith("error:" + kRequestFailed));
    EXPECT_TRUE(events.at(1).startsWith("finished:false:" + kSyncFailed));
}

} // namespace

#include "BridgeTestSupport.h"

#include <bridge/internal/LocalModelService.h>
#include <platform/LoopbackPeer.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bridgetest;

namespace {


QByteArray uploadQuery(const QByteArray &name, int axisCount = 3,
                       const QByteArray &requestId = kRequestId)
{
    return "requestId=" + requestId + "&axisCount=" + QByteArray::number(axisCount)
           + "&name=" + QUrl::toPercentEncoding(QString::fromUtf8(name));
}

// The header line of the trusted page, for raw requests.
const QByteArray kOriginLine = "Origin: " + kAllowedOrigin + "\r\n";

QByteArray rawUpload(const QByteArray &query, const QByteArray &token, qint64 contentLength)
{
    return "POST /bridge/v1/files?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + kOriginLine
           + "Authorization: Bearer " + token + "\r\nContent-Length: "
           + QByteArray::number(contentLength) + "\r\n\r\n";
}

// The service runs on the test's own thread here; the controller tests run it on its thread.
class LocalModelServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_appData.writeFile(QStringLiteral("config.ini"), kAllowListIni);
        ASSERT_TRUE(m_uploads.isValid());
        m_uploadDir = m_uploads.path() + QStringLiteral("/uploads");
    }

    // Starts a fresh service for the given start request.
    bool start(const QByteArray &origin = kAllowedOrigin, int clientTimeoutMsecs = 15000,
               int headTimeoutMsecs = 5000)
    {
        m_service = std::make_unique<LocalModelService>();
        m_service->setListenPort(0);
        m_service->setUploadDirectory(m_uploadDir);
        m_service->setAcceptedSuffixes(kModelSuffixes);
        m_service->setClientTimeout(clientTimeoutMsecs);
        m_service->setHeadTimeout(headTimeoutMsecs);
        m_received = std::make_unique<QSignalSpy>(m_service.get(),
                                                  &LocalModelService::modelFileReceived);
        m_errors = std::make_unique<QSignalSpy>(m_service.get(), &LocalModelService::errorOccurred);
        m_stopped =
            std::make_unique<QSignalSpy>(m_service.get(), &LocalModelService::serviceStopped);
        QSignalSpy started(m_service.get(), &LocalModelService::serviceStarted);
        if (!m_service->startForRequest(QString::fromUtf8(kRequestId), QString::fromUtf8(kToken),
                                        QString::fromUtf8(origin)))
            return false;
        m_port = started.isEmpty() ? 0 : started.first().first().value<quint16>();
        return m_port != 0;
    }
    Headers originHeader() const { return {{"Origin", kAllowedOrigin}}; }
    bool stillServing() { return getStatus(m_port, kRequestId).status == 200; }
    QStringList lastErrors() const
    {
        QStringList errors;
        for (const auto &args : *m_errors)
            errors << args.first().toString();
        return errors;
    }

    fenrik::test::TempAppData m_appData;
    QTemporaryDir m_uploads;
    QString m_uploadDir;
    std::unique_ptr<LocalModelService> m_service;
    std::unique_ptr<QSignalSpy> m_received;
    std::unique_ptr<QSignalSpy> m_errors;
    std::unique_ptr<QSignalSpy> m_stopped;
    quint16 m_port = 0;
};

TEST_F(LocalModelServiceTest, StatusDescribesTheBridgeToTheStartingPage)
{
    ASSERT_TRUE(start());
    const HttpResult result = getStatus(m_port, kRequestId, originHeader());

    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.body, QByteArray(R"({"axisCounts":[3,4],"formats":["stl"],)"
                                      R"("maxFileBytes":268435456,"protocolVersion":1,)"
                                      R"("ready":true})"));
    EXPECT_EQ(result.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(result.header("Cache-Control"), "no-store");
    EXPECT_EQ(result.header("Access-Control-Allow-Origin"), kAllowedOrigin);
    EXPECT_EQ(result.header("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
    EXPECT_EQ(result.header("Access-Control-Allow-Headers"), "Authorization, Content-Type");
    EXPECT_EQ(result.header("Access-Control-Allow-Private-Network"), "true");
    EXPECT_TRUE(stillServing());
    EXPECT_EQ(m_stopped->count(), 0);
}

TEST_F(LocalModelServiceTest, UploadIsStoredByteIdenticalReportedOnceAndEndsTheService)
{
    ASSERT_TRUE(start());
    const QByteArray content = randomBytes(300 * 1024 + 7);
    const HttpResult result = postFile(m_port, uploadQuery("bracket.stl", 4) + "&size="
                                           + QByteArray::number(content.size()),
                                       kToken, content, originHeader());

    ASSERT_EQ(result.status, 200) << result.body.toStdString();
    const QJsonObject json = result.json();
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("fileId"), QStringLiteral("size")}));
    EXPECT_TRUE(
        json.value(QStringLiteral("fileId"))
            .toString()
            .contains(QRegularExpression(QStringLiteral(
                "^local-file-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))));
    EXPECT_EQ(json.value(QStringLiteral("size")).toDouble(), content.size());
    EXPECT_EQ(result.header("Access-Control-Allow-Origin"), kAllowedOrigin);

    const QString stored = QDir(m_uploadDir).absoluteFilePath(QStringLiteral("bracket.stl"));
    ASSERT_EQ(m_received->count(), 1);
    EXPECT_EQ(m_received->first().at(0).toString(), QString::fromUtf8(kRequestId));
    EXPECT_EQ(m_received->first().at(1).toString(), stored);
    EXPECT_EQ(m_received->first().at(2).toInt(), 4);
    EXPECT_EQ(readFile(stored), content);
    EXPECT_EQ(filesIn(m_uploadDir), QStringList{QStringLiteral("bracket.stl")});

    ASSERT_TRUE(waitUntil([this] { return m_stopped->count() == 1; }));
    EXPECT_FALSE(RawHttpClient(m_port).connected());
    EXPECT_FALSE(m_service->isUploadInProgress());
}

TEST_F(LocalModelServiceTest, RefusedUploadsLeaveNoFileAndTheServiceListening)
{
    const QByteArray content = randomBytes(4096);
    const struct
    {
        const char *name;
        QByteArray query;
        QByteArray token; // null: no Authorization header
        Headers headers;
        QByteArray body;
        int status;
        QString message;
        QByteArray origin = kAllowedOrigin; // null: no Origin header
    } cases[] = {
        {"wrong token", uploadQuery("a.stl"), "tok-Secret-9f8e7e", {}, content, 401,
         "Invalid authorization token"},
        {"token in other letter case", uploadQuery("a.stl"), "TOK-SECRET-9F8E7D", {}, content,
         401, "Invalid authorization token"},
        {"token prefix", uploadQuery("a.stl"), "tok-Secret", {}, content, 401,
         "Invalid authorization token"},
        {"token with more", uploadQuery("a.stl"), kToken + "0", {}, content, 401,
         "Invalid authorization token"},
        {"no authorization", uploadQuery("a.stl"), QByteArray(), {}, content, 401,
         "Invalid authorization token"},
        {"not a bearer token", uploadQuery("a.stl"), QByteArray(),
         {{"Authorization", "Basic " + kToken}}, content, 401, "Invalid authorization token"},
        {"wrong request id", uploadQuery("a.stl", 3, "req-43"), kToken, {}, content, 403,
         "requestId does not match"},
        {"not a model file", uploadQuery("run.sh"), kToken, {}, content, 415,
         "Unsupported file format"},
        {"program disguised by case", uploadQuery("setup.EXE"), kToken, {}, content, 415,
         "Unsupported file format"},
        {"axis count 5", uploadQuery("a.stl", 5), kToken, {}, content, 400,
         "axisCount must be 3 or 4"},
        {"no axis count", "requestId=" + kRequestId + "&name=a.stl", kToken, {}, content, 400,
         "axisCount must be 3 or 4"},
        {"size differs", uploadQuery("a.stl") + "&size=4095", kToken, {}, content, 400,
         "size does not match Content-Length"},
        {"empty body", uploadQuery("a.stl"), kToken, {}, QByteArray(), 411,
         "Content-Length is required"},
        {"foreign page", uploadQuery("a.stl"), kToken, {}, content, 403, "Origin is not allowed",
         "https://evil.example"},
        // Another user's process knows the token from the command line of the start link.
        {"no origin, right token", uploadQuery("a.stl"), kToken, {}, content, 403,
         "Origin is not allowed", QByteArray()},
    };
    ASSERT_TRUE(start());
    for (const auto &c : cases) {
        Headers headers = c.headers;
        if (!c.origin.isNull())
            headers.append({"Origin", c.origin});
        const HttpResult result = postFile(m_port, c.query, c.token, c.body, headers);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.body.toStdString();
        EXPECT_EQ(result.message(), c.message) << c.name;
        EXPECT_FALSE(result.json().value(QStringLiteral("ok")).toBool(true)) << c.name;
        EXPECT_EQ(lastErrors().value(lastErrors().size() - 1), c.message) << c.name;
        EXPECT_TRUE(filesIn(m_uploadDir).isEmpty()) << c.name;
        EXPECT_TRUE(stillServing()) << c.name;
    }
    EXPECT_EQ(m_received->count(), 0);
    EXPECT_EQ(m_stopped->count(), 0);
}

TEST_F(LocalModelServiceTest, EveryKindIsRefusedUntilTheProgramNamesItsModelKinds)
{
    ASSERT_TRUE(start());
    m_service->setAcceptedSuffixes({});
    const HttpResult result = postFile(m_port, uploadQuery("a.stl"), kToken, "solid a\n");
    EXPECT_EQ(result.status, 415);
    EXPECT_EQ(result.message(), QStringLiteral("Unsupported file format"));
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
    EXPECT_TRUE(stillServing());
}

TEST_F(LocalModelServiceTest, ChecksRunInTheirOrderSoLengthComesBeforeIdentity)
{
    ASSERT_TRUE(start());
    RawHttpClient client(m_port);
    client.send("POST /bridge/v1/files?requestId=other&axisCount=3 HTTP/1.1\r\n" + kOriginLine
                + "Authorization: Bearer wrong\r\n\r\n");
    const HttpResult result = client.answer();
    EXPECT_EQ(result.status, 411);
    EXPECT_EQ(result.message(), QStringLiteral("Content-Length is required"));

    RawHttpClient huge(m_port);
    huge.send(rawUpload(uploadQuery("a.stl", 3, "other"), "wrong", 268435457));
    const HttpResult tooLarge = huge.answer();
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.message(), QStringLiteral("Upload file is too large"));
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
}

TEST_F(LocalModelServiceTest, OriginRulesHoldOnEveryRequest)
{
    const struct
    {
        const char *name;
        QByteArray startOrigin;
        Headers headers;
        int status;
        QByteArray allowOrigin; // null: no Access-Control-Allow-Origin at all
    } cases[] = {
        {"the starting page", kAllowedOrigin, {{"Origin", kAllowedOrigin}}, 200, kAllowedOrigin},
        {"same origin spelt differently", kAllowedOrigin,
         {{"Origin", "HTTPS://Models.Example.com:443"}}, 200, "HTTPS://Models.Example.com:443"},
        {"trusted page that did not start", kAllowedOrigin,
         {{"Origin", kOtherAllowedOrigin}}, 403, QByteArray()},
        {"foreign page", kAllowedOrigin, {{"Origin", "https://evil.example"}}, 403, QByteArray()},
        {"look-alike host", kAllowedOrigin, {{"Origin", "https://models.example.com.evil.example"}},
         403, QByteArray()},
        {"other port", kAllowedOrigin, {{"Origin", "https://models.example.com:8443"}}, 403,
         QByteArray()},
        {"plain http", kAllowedOrigin, {{"Origin", "http://models.example.com"}}, 403,
         QByteArray()},
        {"sandboxed page", kAllowedOrigin, {{"Origin", "null"}}, 403, QByteArray()},
        {"empty origin", kAllowedOrigin, {{"Origin", ""}}, 403, QByteArray()},
        {"program on this computer", kAllowedOrigin, {}, 403, QByteArray()},
        {"no start origin, trusted page", "", {{"Origin", kOtherAllowedOrigin}}, 200,
         kOtherAllowedOrigin},
        {"no start origin, foreign page", "", {{"Origin", "https://evil.example"}}, 403,
         QByteArray()},
        {"no start origin, program", "", {}, 403, QByteArray()},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(start(c.startOrigin)) << c.name;
        const HttpResult result = getStatus(m_port, kRequestId, c.headers);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.body.toStdString();
        if (c.status == 403) {
            EXPECT_EQ(result.message(), QStringLiteral("Origin is not allowed")) << c.name;
        }
        EXPECT_EQ(result.hasHeader("Access-Control-Allow-Origin"), !c.allowOrigin.isNull())
            << c.name;
        EXPECT_EQ(result.header("Access-Control-Allow-Origin"), c.allowOrigin) << c.name;
    }
}

TEST_F(LocalModelServiceTest, AllowListComesFromTheSettings)
{
    m_appData.writeFile(QStringLiteral("config.ini"),
                        "[LocalModelBridge]\nallowedOrigins=https://only.example\n");
    ASSERT_TRUE(start(QByteArray()));
    EXPECT_EQ(getStatus(m_port, kRequestId, {{"Origin", "https://only.example"}}).status, 200);
    EXPECT_EQ(getStatus(m_port, kRequestId, {{"Origin", kAllowedOrigin}}).status, 403);
    EXPECT_EQ(LocalModelService::allowedOriginsFromSettings(),
              QStringList{QStringLiteral("https://only.example")});

    QFile::remove(m_appData.appDataDir() + QStringLiteral("/config.ini"));
    EXPECT_EQ(LocalModelService::allowedOriginsFromSettings(),
              QStringList{QString::fromLatin1(LocalModelService::defaultAllowedOrigin)});
}

TEST_F(LocalModelServiceTest, PreflightIsAnsweredForTrustedPagesOnly)
{
    ASSERT_TRUE(start());
    const Headers preflight = {{"Origin", kAllowedOrigin},
                               {"Access-Control-Request-Method", "POST"},
                               {"Access-Control-Request-Headers", "authorization"}};
    for (const QByteArray &target : {QByteArray("/bridge/v1/files?x=1"), QByteArray("/unknown")}) {
        const HttpResult result = httpRequest(m_port, "OPTIONS", target, preflight);
        EXPECT_EQ(result.status, 204) << target.toStdString();
        EXPECT_EQ(result.header("Content-Length"), "0");
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_EQ(result.header("Access-Control-Allow-Origin"), kAllowedOrigin);
        EXPECT_EQ(result.header("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
        EXPECT_EQ(result.header("Access-Control-Allow-Headers"), "Authorization, Content-Type");
    }
    const HttpResult foreign =
        httpRequest(m_port, "OPTIONS", "/bridge/v1/files", {{"Origin", "https://evil.example"}});
    EXPECT_EQ(foreign.status, 403);
    EXPECT_FALSE(foreign.hasHeader("Access-Control-Allow-Origin"));
    EXPECT_TRUE(stillServing());
}

TEST_F(LocalModelServiceTest, StoredNamesNeverLeaveTheUploadFolder)
{
    const struct
    {
        QByteArray name;
        QString stored;
    } cases[] = {
        {"..\\evil/../x:y.STL", QStringLiteral("xy.STL")},
        {"", QStringLiteral("model.stl")},
        {".stl", QStringLiteral("model.stl")},
        {"..", QStringLiteral("model.stl")},
        {"readme", QStringLiteral("readme.stl")},
        {"/etc/cron.d/job.stl", QStringLiteral("job.stl")},
        {"C:\\Users\\x\\part.obj", QStringLiteral("part.obj")},
        {"a\x01<b>|c?*\".step", QStringLiteral("abc.step")},
        {"...hidden.stp", QStringLiteral("hidden.stp")},
    };
    const QString outside = m_uploads.path();
    for (const auto &c : cases) {
        QDir(m_uploadDir).removeRecursively();
        ASSERT_TRUE(start()) << c.name.toStdString();
        const HttpResult result = postFile(m_port, uploadQuery(c.name), kToken, "solid x\n");
        EXPECT_EQ(result.status, 200) << c.name.toStdString() << result.body.toStdString();
        EXPECT_EQ(filesIn(m_uploadDir), QStringList{c.stored}) << c.name.toStdString();
        EXPECT_EQ(filesIn(outside), QStringList()) << c.name.toStdString();
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("uploads")})
            << c.name.toStdString();
    }
}

TEST_F(LocalModelServiceTest, ExistingFilesAreKeptAndTheNewOneCounted)
{
    QDir().mkpath(m_uploadDir);
    const QByteArray original = "original";
    QFile file(m_uploadDir + QStringLiteral("/part.stl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();

    for (const QString &expected : {QStringLiteral("part_1.stl"), QStringLiteral("part_2.stl")}) {
        ASSERT_TRUE(start());
        ASSERT_EQ(postFile(m_port, uploadQuery("part.stl"), kToken, expected.toUtf8()).status, 200);
        EXPECT_EQ(readFile(m_uploadDir + QLatin1Char('/') + expected), expected.toUtf8());
    }
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/part.stl")), original);
}

TEST_F(LocalModelServiceTest, MalformedRequestsAreRefusedAndTheServiceGoesOn)
{
    const QByteArray longHeader = "X-Pad: " + QByteArray(16384, 'a') + "\r\n";
    const struct
    {
        const char *name;
        QByteArray request;
        int status;
        QString message;
    } cases[] = {
        {"one word", "GARBAGE\r\n\r\n", 400, "Invalid HTTP request line"},
        {"binary noise", QByteArray("\x16\x03\x01\x02\x00\x01\r\n\r\n", 10), 400,
         "Invalid HTTP request line"},
        {"no path", "GET http://127.0.0.1 HTTP/1.1\r\n\r\n", 400, "Invalid request target"},
        {"unknown path", "GET /bridge/v1/other HTTP/1.1\r\n" + kOriginLine + "\r\n", 404,
         "Unknown request path"},
        {"path in other case",
         "GET /Bridge/v1/status?requestId=req-42 HTTP/1.1\r\n" + kOriginLine + "\r\n", 404,
         "Unknown request path"},
        {"post to status",
         "POST /bridge/v1/status HTTP/1.1\r\n" + kOriginLine + "Content-Length: 0\r\n\r\n", 405,
         "Only GET is allowed for status endpoint"},
        {"get files", "GET /bridge/v1/files HTTP/1.1\r\n" + kOriginLine + "\r\n", 405,
         "Only POST is allowed for files endpoint"},
        {"two lengths", rawUpload(uploadQuery("a.stl"), kToken, 4).replace(
                            "\r\n\r\n", "\r\nContent-Length: 5\r\n\r\n"),
         400, "Conflicting Content-Length headers"},
        {"head too long", "GET /bridge/v1/status HTTP/1.1\r\n" + longHeader + "\r\n", 431,
         "Request header is too large"},
        {"lines ended by LF only",
         "GET /bridge/v1/status HTTP/1.1\n" + QByteArray(17000, 'b') + "\n\n", 431,
         "Request header is too large"},
        {"status for another request",
         "GET /bridge/v1/status?requestId=req-4 HTTP/1.1\r\n" + kOriginLine + "\r\n", 403,
         "requestId does not match"},
    };
    ASSERT_TRUE(start());
    for (const auto &c : cases) {
        RawHttpClient client(m_port);
        ASSERT_TRUE(client.connected()) << c.name;
        client.send(c.request);
        const HttpResult result = client.answer();
        EXPECT_EQ(result.status, c.status) << c.name << ": " << client.received().toStdString();
        EXPECT_EQ(result.message(), c.message) << c.name;
        EXPECT_EQ(result.header("Connection"), "close") << c.name;
        EXPECT_TRUE(stillServing()) << c.name;
    }
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
}

TEST_F(LocalModelServiceTest, HeadOfTheLargestSizeIsAcceptedEvenWhenItsEndArrivesLater)
{
    ASSERT_TRUE(start());
    QByteArray head =
        "GET /bridge/v1/status?requestId=" + kRequestId + " HTTP/1.1\r\n" + kOriginLine + "X-Pad: ";
    head += QByteArray(16384 - head.size(), 'p');
    ASSERT_EQ(head.size(), 16384);

    RawHttpClient whole(m_port);
    whole.send(head + "\r\n\r\n");
    EXPECT_EQ(whole.answer().status, 200);

    RawHttpClient split(m_port);
    split.send(head + "\r\n");
    split.send("\r\n");
    EXPECT_EQ(split.answer().status, 200);

    RawHttpClient oneMore(m_port);
    oneMore.send(head + "q\r\n\r\n");
    EXPECT_EQ(oneMore.answer().status, 431);
}

TEST_F(LocalModelServiceTest, BodyInTheHeadReadIsWrittenAndBytesBeyondTheLengthDropped)
{
    ASSERT_TRUE(start());
    const QByteArray content = randomBytes(1000);
    RawHttpClient client(m_port);
    client.send(rawUpload(uploadQuery("m.stl"), kToken, content.size()) + content + "TRAILING");
    EXPECT_EQ(client.answer().status, 200);
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.stl")), content);
}

TEST_F(LocalModelServiceTest, BodyArrivingInPiecesIsStoredWhole)
{
    ASSERT_TRUE(start());
    const QByteArray content = randomBytes(200 * 1024);
    RawHttpClient client(m_port);
    client.send(rawUpload(uploadQuery("m.obj"), kToken, content.size()));
    for (int offset = 0; offset < content.size(); offset += 50 * 1024)
        client.send(content.mid(offset, 50 * 1024));
    EXPECT_EQ(client.answer().status, 200);
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.obj")), content);
}

TEST_F(LocalModelServiceTest, ClientLeavingMidUploadLeavesNoPartFileAndNextAttemptWorks)
{
    ASSERT_TRUE(start());
    const QByteArray content = randomBytes(100 * 1024);
    {
        RawHttpClient quitter(m_port);
        quitter.send(rawUpload(uploadQuery("m.stl"), kToken, content.size()) + content.left(70000));
        ASSERT_TRUE(waitUntil([this] { return m_service->isUploadInProgress(); }));
        EXPECT_EQ(filesIn(m_uploadDir), QStringList{QStringLiteral("m.stl.part")});
    }
    ASSERT_TRUE(waitUntil([this] { return !m_service->isUploadInProgress(); }));
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
    EXPECT_EQ(m_received->count(), 0);

    EXPECT_EQ(postFile(m_port, uploadQuery("m.stl"), kToken, content).status, 200);
    EXPECT_EQ(filesIn(m_uploadDir), QStringList{QStringLiteral("m.stl")});
}

TEST_F(LocalModelServiceTest, SecondClientIsToldBusyWhileAnUploadRuns)
{
    ASSERT_TRUE(start());
    const QByteArray content = randomBytes(64 * 1024);
    RawHttpClient uploader(m_port);
    uploader.send(rawUpload(uploadQuery("m.stl"), kToken, content.size()) + content.left(1000));
    ASSERT_TRUE(waitUntil([this] { return m_service->isUploadInProgress(); }));

    const HttpResult busy = getStatus(m_port, kRequestId, originHeader());
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.message(), QStringLiteral("Service is busy"));
    EXPECT_FALSE(busy.hasHeader("Access-Control-Allow-Origin"));

    uploader.send(content.mid(1000));
    EXPECT_EQ(uploader.answer().status, 200);
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.stl")), content);
    EXPECT_EQ(m_received->count(), 1);
}

TEST_F(LocalModelServiceTest, ClientConnectedBeforeAnUploadIsToldBusyWhenItAsksDuringIt)
{
    ASSERT_TRUE(start());
    RawHttpClient early(m_port);
    ASSERT_TRUE(early.connected());
    const QByteArray content = randomBytes(64 * 1024);
    RawHttpClient uploader(m_port);
    uploader.send(rawUpload(uploadQuery("m.stl"), kToken, content.size()) + content.left(1000));
    ASSERT_TRUE(waitUntil([this] { return m_service->isUploadInProgress(); }));

    early.send(rawUpload(uploadQuery("other.stl"), kToken, 4) + "abcd");
    const HttpResult busy = early.answer();
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.message(), QStringLiteral("Service is busy"));

    uploader.send(content.mid(1000));
    EXPECT_EQ(uploader.answer().status, 200);
    EXPECT_EQ(filesIn(m_uploadDir), QStringList{QStringLiteral("m.stl")});
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.stl")), content);
}

TEST_F(LocalModelServiceTest, IdleClientDoesNotHoldUpAnUpload)
{
    // Far beyond the test's waits: the upload must not need the idle client dropped.
    constexpr int kHeadTimeoutMsecs = 600000;
    ASSERT_TRUE(start(kAllowedOrigin, 15000, kHeadTimeoutMsecs));
    RawHttpClient idle(m_port);
    idle.send("GET /bridge/v1/sta");

    const QByteArray content = randomBytes(10000);
    const HttpResult result = postFile(m_port, uploadQuery("m.stl"), kToken, content);
    EXPECT_EQ(result.status, 200) << result.body.toStdString();
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.stl")), content);
    // Neither told busy nor timed out; the stored upload then ended the service.
    EXPECT_TRUE(idle.received().isEmpty());
}

TEST_F(LocalModelServiceTest, ClientWithoutAHeadIsDroppedWhileAnUploadGoesOn)
{
    // Short enough for a test; a client that is merely slow sends its head well within it.
    ASSERT_TRUE(start(kAllowedOrigin, 600000, 300));
    RawHttpClient idle(m_port);
    idle.send("GET /bridge/v1/sta");
    const QByteArray content = randomBytes(20000);
    RawHttpClient uploader(m_port);
    uploader.send(rawUpload(uploadQuery("m.stl"), kToken, content.size()) + content.left(1000));
    ASSERT_TRUE(waitUntil([this] { return m_service->isUploadInProgress(); }));

    ASSERT_TRUE(idle.closedByServer());
    EXPECT_TRUE(idle.received().startsWith("HTTP/1.1 408 Request Timeout\r\n"));
    EXPECT_TRUE(lastErrors().contains(QStringLiteral("Request timed out")));
    // The head time-out ends with the head: the uploader is only bound by the body's.
    EXPECT_TRUE(m_service->isUploadInProgress());
    uploader.send(content.mid(1000));
    EXPECT_EQ(uploader.answer().status, 200);
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.stl")), content);
}

// Clients that hold connections open without a request, from one peer address.
std::vector<std::unique_ptr<RawHttpClient>> idleClients(quint16 port, int count,
                                                        const QHostAddress &from)
{
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(port, from));
        clients.back()->send("GET /bridge/v1/sta");
    }
    return clients;
}

int connectedCount(const std::vector<std::unique_ptr<RawHttpClient>> &clients)
{
    return int(std::count_if(clients.cbegin(), clients.cend(),
                             [](const auto &client) { return client->connected(); }));
}

TEST_F(LocalModelServiceTest, ManyIdleClientsOfOnePeerDoNotKeepARealClientOut)
{
    ASSERT_TRUE(start(kAllowedOrigin, 15000, 600000));
    const int share = LocalModelService::maxConnectionsPerPeer;
    const auto idle = idleClients(m_port, LocalModelService::maxConnections + 4,
                                  QHostAddress(QStringLiteral("127.0.0.2")));
    // Those over the peer's share are closed at once, not kept waiting.
    ASSERT_TRUE(waitUntil([&idle, share] { return connectedCount(idle) == share; }));
    for (const auto &client : idle) {
        if (!client->connected()) {
            EXPECT_TRUE(client->received().isEmpty());
        }
    }

    const QByteArray content = randomBytes(5000);
    EXPECT_EQ(postFile(m_port, uploadQuery("m.stl"), kToken, content).status, 200);
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.stl")), content);
}

TEST_F(LocalModelServiceTest, ConnectionsAreBoundedInAllAndFreedWhenAClientLeaves)
{
    ASSERT_TRUE(start(kAllowedOrigin, 15000, 600000));
    const int share = LocalModelService::maxConnectionsPerPeer;
    std::vector<std::unique_ptr<RawHttpClient>> idle;
    for (int peer = 2; int(idle.size()) < LocalModelService::maxConnections; ++peer) {
        const int count = std::min<int>(share, LocalModelService::maxConnections - int(idle.size()));
        auto more = idleClients(m_port, count, QHostAddress(QStringLiteral("127.0.0.%1").arg(peer)));
        std::move(more.begin(), more.end(), std::back_inserter(idle));
    }
    EXPECT_EQ(connectedCount(idle), LocalModelService::maxConnections);

    RawHttpClient oneMore(m_port);
    ASSERT_TRUE(oneMore.closedByServer());
    EXPECT_TRUE(oneMore.received().isEmpty());

    idle.pop_back();
    ASSERT_TRUE(waitUntil([this] { return stillServing(); }));
}

TEST_F(LocalModelServiceTest, TransferEncodedBodiesAreRefusedAndNeverStored)
{
    const QByteArray framed = "5\r\nsolid\r\n0\r\n\r\n";
    const QByteArray head = "POST /bridge/v1/files?" + uploadQuery("m.stl") + " HTTP/1.1\r\n"
                            + kOriginLine + "Authorization: Bearer " + kToken + "\r\n";
    const QByteArray length = "Content-Length: " + QByteArray::number(framed.size()) + "\r\n";
    const struct
    {
        const char *name;
        QByteArray request;
    } cases[] = {
        {"chunked with a matching length",
         head + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + framed},
        {"chunked alone", head + "Transfer-Encoding: chunked\r\n\r\n" + framed},
        {"name and value in capitals",
         head + "TRANSFER-ENCODING: Chunked\r\n" + length + "\r\n" + framed},
        {"after the length", head + length + "Transfer-Encoding: chunked\r\n\r\n" + framed},
        {"compressed then chunked",
         head + "Transfer-Encoding: gzip, chunked\r\n" + length + "\r\n" + framed},
        {"identity", head + "Transfer-Encoding: identity\r\n" + length + "\r\n" + framed},
    };
    ASSERT_TRUE(start());
    for (const auto &c : cases) {
        RawHttpClient client(m_port);
        client.send(c.request);
        const HttpResult result = client.answer();
        EXPECT_EQ(result.status, 501) << c.name << ": " << client.received().toStdString();
        EXPECT_EQ(result.message(), QStringLiteral("Transfer-Encoding is not supported")) << c.name;
        EXPECT_TRUE(filesIn(m_uploadDir).isEmpty()) << c.name;
        EXPECT_TRUE(stillServing()) << c.name;
    }
    EXPECT_EQ(m_received->count(), 0);
}

TEST_F(LocalModelServiceTest, RefusedPeerIsClosedUnreadAndNothingIsStored)
{
    ASSERT_TRUE(start());
    int asked = 0;
    bool admitted = false;
    m_service->setPeerCheck([&asked, &admitted](const QAbstractSocket &socket) {
        ++asked;
        EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
        EXPECT_TRUE(socket.peerAddress().isLoopback());
        return admitted;
    });
    const QByteArray content = randomBytes(3000);
    const QByteArray upload = rawUpload(uploadQuery("m.stl"), kToken, content.size()) + content;

    for (const QByteArray &request :
         {upload, "GET /bridge/v1/status?requestId=" + kRequestId + " HTTP/1.1\r\n" + kOriginLine
                      + "\r\n"}) {
        RawHttpClient stranger(m_port);
        stranger.send(request);
        ASSERT_TRUE(stranger.closedByServer());
        EXPECT_TRUE(stranger.received().isEmpty());
    }
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
    EXPECT_EQ(m_received->count(), 0);
    EXPECT_TRUE(lastErrors().isEmpty());

    admitted = true;
    RawHttpClient own(m_port);
    own.send(upload);
    EXPECT_EQ(own.answer().status, 200);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(readFile(m_uploadDir + QStringLiteral("/m.stl")), content);
}

// Another user's reconnect flood: thousands of connections wait in the queue ahead of the
// page's own. Each is closed as cheaply as it was accepted, so the page is answered without
// waiting behind them. The test is one user: the page's connection is told apart by its port,
// while every connection's owner is still looked up as the service does by default.
TEST_F(LocalModelServiceTest, FloodOfRefusedPeersDoesNotHoldUpThePage)
{
    ASSERT_TRUE(start());
    QTcpSocket page;
    ASSERT_TRUE(page.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 pagePort = page.localPort();
    int refused = 0;
    m_service->setPeerCheck([&refused, pagePort](const QAbstractSocket &socket) {
        const bool own = LoopbackPeer::isOwnUser(socket);
        if (socket.peerPort() == pagePort)
            return own;
        ++refused;
        return false;
    });

    // As many as the kernel lets wait in one listening queue, within the open-file limit.
    QFile limitFile(QStringLiteral("/proc/sys/net/core/somaxconn"));
    int queueLimit = 128;
    if (limitFile.open(QIODevice::ReadOnly))
        queueLimit = limitFile.readAll().trimmed().toInt();
    rlimit files {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, std::max<rlim_t>(files.rlim_cur, 8192));
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int flood = std::min({3000, queueLimit - 16, int(files.rlim_cur / 3)});
    ASSERT_GT(flood, 0);

    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> floodSockets;
    for (int i = 0; i < flood; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        floodSockets.push_back(fd);
        const int connected = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        ASSERT_TRUE(connected == 0 || errno == EINPROGRESS) << std::strerror(errno);
    }

    page.connectToHost(QHostAddress::LocalHost, m_port);
    page.write("GET /bridge/v1/status?requestId=" + kRequestId + " HTTP/1.1\r\n" + kOriginLine
               + "\r\n");
    QByteArray answer;
    const bool answered = waitUntil([&page, &answer] {
        answer += page.readAll();
        return answer.contains("\r\n\r\n");
    });
    for (const int fd : floodSockets)
        ::close(fd);
    ASSERT_TRUE(answered) << "refused so far: " << refused << " of " << flood;
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.toStdString();
    EXPECT_GE(refused, flood);
}

// A process of another user connects with everything a page would send, token included.
TEST_F(LocalModelServiceTest, ConnectionOfAnotherUserIsClosedBeforeAnythingIsRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    ASSERT_TRUE(start());
    const QByteArray content = randomBytes(3000);
    const QByteArray upload = rawUpload(uploadQuery("m.stl"), kToken, content.size()) + content;
    const quint16 port = m_port;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls after fork. Exit 0: closed without an answer.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
            ::_exit(3);
        // May fail once the server has closed: that is the refusal too.
        (void)::send(fd, upload.constData(), size_t(upload.size()), MSG_NOSIGNAL);
        pollfd wait {fd, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1)
            ::_exit(5);
        char byte;
        ::_exit(::read(fd, &byte, 1) > 0 ? 4 : 0);
    }
    int status = 0;
    const bool ended = waitUntil([child, &status] { return ::waitpid(child, &status, WNOHANG) == child; },
                                 20000);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no uid change, 3: no connection, 4: answered, "
                                         "5: left open";
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
    EXPECT_EQ(m_received->count(), 0);
    // This user's own clients are served.
    EXPECT_TRUE(stillServing());
}

TEST_F(LocalModelServiceTest, StalledUploadIsDroppedWithItsPartFile)
{
    ASSERT_TRUE(start(kAllowedOrigin, 300));
    RawHttpClient stalled(m_port);
    stalled.send(rawUpload(uploadQuery("m.stl"), kToken, 5000) + QByteArray(100, 'x'));
    ASSERT_TRUE(stalled.closedByServer());
    EXPECT_TRUE(stalled.received().startsWith("HTTP/1.1 408 "));
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
    EXPECT_FALSE(m_service->isUploadInProgress());
    EXPECT_EQ(getStatus(m_port, kRequestId).status, 200);
}

TEST_F(LocalModelServiceTest, StopDuringAnUploadRemovesThePartFileAndReportsOnce)
{
    ASSERT_TRUE(start());
    RawHttpClient uploader(m_port);
    uploader.send(rawUpload(uploadQuery("m.stl"), kToken, 5000) + QByteArray(100, 'x'));
    ASSERT_TRUE(waitUntil([this] { return m_service->isUploadInProgress(); }));

    m_service->stop();
    m_service->stop();
    EXPECT_TRUE(filesIn(m_uploadDir).isEmpty());
    EXPECT_EQ(m_stopped->count(), 1);
    EXPECT_FALSE(m_service->isUploadInProgress());
    EXPECT_TRUE(uploader.closedByServer());
    EXPECT_FALSE(RawHttpClient(m_port).connected());
}

TEST_F(LocalModelServiceTest, StartIsRefusedForBadRequestsAndWhileRunning)
{
    const struct
    {
        const char *name;
        QString requestId;
        QString token;
        int version;
        QString message;
    } cases[] = {
        {"empty request id", QString(), QStringLiteral("t"), 1,
         "requestId and token are required"},
        {"blank token", QStringLiteral("r"), QStringLiteral("  "), 1,
         "requestId and token are required"},
        {"version 2", QStringLiteral("r"), QStringLiteral("t"), 2, "Unsupported protocolVersion"},
        {"version -1", QStringLiteral("r"), QStringLiteral("t"), -1,
         "Unsupported protocolVersion"},
    };
    for (const auto &c : cases) {
        LocalModelService service;
        service.setListenPort(0);
        QSignalSpy errors(&service, &LocalModelService::errorOccurred);
        QSignalSpy started(&service, &LocalModelService::serviceStarted);
        EXPECT_FALSE(service.startForRequest(c.requestId, c.token, QString(), c.version))
            << c.name;
        ASSERT_EQ(errors.count(), 1) << c.name;
        EXPECT_EQ(errors.first().first().toString(), c.message) << c.name;
        EXPECT_EQ(started.count(), 0) << c.name;
    }

    ASSERT_TRUE(start());
    EXPECT_FALSE(m_service->startForRequest(QStringLiteral("r2"), QStringLiteral("t2"), QString()));
    EXPECT_EQ(lastErrors(), QStringList{QStringLiteral("Local model service is already running")});
    EXPECT_TRUE(stillServing());
}

TEST_F(LocalModelServiceTest, PortInUseIsReportedAndTheServiceEnds)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    LocalModelService service;
    service.setListenPort(occupant.serverPort());
    QSignalSpy errors(&service, &LocalModelService::errorOccurred);
    QSignalSpy stopped(&service, &LocalModelService::serviceStopped);
    QSignalSpy finished(&service, &LocalModelService::finished);

    EXPECT_FALSE(service.startForRequest(QStringLiteral("r"), QStringLiteral("t"), QString()));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.first().first().toString().startsWith(
        QStringLiteral("Failed to start local model service on port %1: ")
            .arg(occupant.serverPort())));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    service.stop();
    EXPECT_EQ(finished.count(), 1);
}

} // namespace

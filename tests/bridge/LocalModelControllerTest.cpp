#include "BridgeTestSupport.h"

#include <bridge/LocalModelController.h>
#include <support/LogCapture.h>
#include <support/TempAppData.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace bridgetest;

namespace {


QByteArray query(const QString &requestId, int axisCount, const QByteArray &name)
{
    return "requestId=" + requestId.toUtf8() + "&axisCount=" + QByteArray::number(axisCount)
           + "&name=" + name;
}

class LocalModelControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_appData.writeFile(QStringLiteral("config.ini"), kAllowListIni);
        ASSERT_TRUE(m_uploads.isValid());
        m_controller.setServicePort(0);
        m_controller.setUploadDirectory(m_uploads.path());
        m_controller.setAcceptedSuffixes(kModelSuffixes);
        m_controller.setMainWindow(&m_window);
    }
    void TearDown() override
    {
        m_controller.stopService();
        EXPECT_TRUE(serviceEnded());
    }

    // Starts the bridge and waits until it listens.
    quint16 startBridge(const QString &requestId = QString::fromLatin1(kRequestId),
                        const QString &origin = QString::fromLatin1(kAllowedOrigin),
                        const QString &token = QString::fromLatin1(kToken))
    {
        m_controller.startUpload(1, requestId, token, origin);
        waitUntil([this] { return m_controller.servicePort() != 0; });
        return m_controller.servicePort();
    }
    // Waits until the service, its thread and the thread object are all gone; the object goes
    // with a deferred deletion once the thread has ended.
    bool serviceEnded()
    {
        return waitUntil([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !m_controller.hasService() && m_controller.findChildren<QThread *>().isEmpty();
        });
    }

    fenrik::test::TempAppData m_appData;
    QTemporaryDir m_uploads;
    FakeMainWindow m_window;
    LocalModelController m_controller;
};

TEST_F(LocalModelControllerTest, ModelWaitsForTheReadyWindowAndIsOpenedOnce)
{
    const quint16 port = startBridge();
    ASSERT_NE(port, 0);
    EXPECT_EQ(getStatus(port, kRequestId, {{"Origin", kAllowedOrigin}}).status, 200);

    const QByteArray content = randomBytes(256 * 1024);
    const HttpResult result = postFile(port, query(kRequestId, 3, "gear.stl"), kToken,
                                       content, {{"Origin", kAllowedOrigin}});
    ASSERT_EQ(result.status, 200) << result.body.toStdString();
    ASSERT_TRUE(serviceEnded());
    const QString stored = m_uploads.path() + QStringLiteral("/gear.stl");
    EXPECT_EQ(readFile(stored), content);
    EXPECT_TRUE(m_window.opened.isEmpty());

    m_controller.setMainWindowReady();
    ASSERT_EQ(m_window.opened.size(), 1);
    EXPECT_EQ(m_window.opened.first().first, stored);
    EXPECT_EQ(m_window.opened.first().second, 0);

    m_controller.setMainWindowReady();
    m_controller.setMainWindow(&m_window);
    EXPECT_EQ(m_window.opened.size(), 1);
}

TEST_F(LocalModelControllerTest, ModelArrivingAfterStartUpIsOpenedAtOnceWithTheFourAxisFlag)
{
    m_controller.setMainWindowReady();
    const quint16 port = startBridge();
    ASSERT_EQ(postFile(port, query(kRequestId, 4, "drum.stl"), kToken, "solid d\n")
                  .status,
              200);
    ASSERT_TRUE(waitUntil([this] { return !m_window.opened.isEmpty(); }));
    ASSERT_EQ(m_window.opened.size(), 1);
    EXPECT_EQ(m_window.opened.first().first, m_uploads.path() + QStringLiteral("/drum.stl"));
    EXPECT_EQ(m_window.opened.first().second, 1);
    EXPECT_TRUE(serviceEnded());
}

TEST_F(LocalModelControllerTest, ModelWaitsForAWindowThatIsGone)
{
    m_controller.setMainWindowReady();
    auto window = std::make_unique<FakeMainWindow>();
    m_controller.setMainWindow(window.get());
    window.reset();

    const quint16 port = startBridge();
    ASSERT_EQ(postFile(port, query(kRequestId, 3, "a.stl"), kToken, "x").status, 200);
    ASSERT_TRUE(serviceEnded());
    EXPECT_TRUE(m_window.opened.isEmpty());

    m_controller.setMainWindow(&m_window);
    ASSERT_EQ(m_window.opened.size(), 1);
}

TEST_F(LocalModelControllerTest, WrongTokenIsRefusedWithNoFileLeftAndNothingOpened)
{
    m_controller.setMainWindowReady();
    const quint16 port = startBridge();
    const HttpResult result =
        postFile(port, query(kRequestId, 3, "a.stl"), "tok-Secret-9f8e7e", randomBytes(50000));
    EXPECT_EQ(result.status, 401);
    EXPECT_EQ(result.message(), QStringLiteral("Invalid authorization token"));
    EXPECT_TRUE(filesIn(m_uploads.path()).isEmpty());
    EXPECT_TRUE(m_window.opened.isEmpty());
    EXPECT_EQ(getStatus(port, kRequestId).status, 200);
}

TEST_F(LocalModelControllerTest, StartRequestsThatStartNothing)
{
    const struct
    {
        const char *name;
        int version;
        QString requestId;
        QString token;
        QString origin;
    } cases[] = {
        {"version 2", 2, kRequestId, kToken, QString()},
        {"no version", -1, kRequestId, kToken, QString()},
        {"empty token", 1, kRequestId, QString(), QString()},
        {"blank token", 1, kRequestId, QStringLiteral(" \t "), QString()},
        {"blank request id", 1, QStringLiteral("  "), kToken, QString()},
        {"page not trusted", 1, kRequestId, kToken, QStringLiteral("https://evil.example")},
        {"encoded page not trusted", 1, kRequestId, kToken,
         QStringLiteral("https%3A%2F%2Fevil.example")},
    };
    for (const auto &c : cases) {
        m_controller.startUpload(c.version, c.requestId, c.token, c.origin);
        EXPECT_FALSE(m_controller.hasService()) << c.name;
        EXPECT_TRUE(m_controller.findChildren<QThread *>().isEmpty()) << c.name;
    }
}

TEST_F(LocalModelControllerTest, PercentEncodedOriginIsUsedDecoded)
{
    const quint16 port = startBridge(kRequestId, QStringLiteral("http%3A%2F%2Flocalhost%3A5173"));
    ASSERT_NE(port, 0);
    const HttpResult result =
        getStatus(port, kRequestId, {{"Origin", kOtherAllowedOrigin}});
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.header("Access-Control-Allow-Origin"), kOtherAllowedOrigin);
    EXPECT_EQ(getStatus(port, kRequestId, {{"Origin", kAllowedOrigin}}).status, 403);
}

TEST_F(LocalModelControllerTest, NewStartRequestReplacesAnIdleService)
{
    const quint16 first = startBridge(QStringLiteral("req-old"));
    ASSERT_NE(first, 0);
    m_controller.startUpload(1, QStringLiteral("req-new"), kToken, QString());

    // The old service stops, its thread ends, and a new one listens for the new request.
    // Each look is an HTTP round trip; a loaded machine gets more time, never a different answer.
    ASSERT_TRUE(waitUntil(
        [this] {
            const quint16 port = m_controller.servicePort();
            return port != 0 && getStatus(port, "req-new").status == 200;
        },
        60000));
    const quint16 port = m_controller.servicePort();
    EXPECT_EQ(getStatus(port, "req-old").status, 403);
    EXPECT_EQ(m_controller.findChildren<QThread *>().size(), 1);
}

TEST_F(LocalModelControllerTest, StartRequestDuringAnUploadIsDroppedAndTheUploadCompletes)
{
    m_controller.setMainWindowReady();
    const quint16 port = startBridge();
    const QByteArray content = randomBytes(200 * 1024);
    RawHttpClient uploader(port);
    uploader.send("POST /bridge/v1/files?" + query(kRequestId, 3, "busy.stl")
                  + " HTTP/1.1\r\nOrigin: " + kAllowedOrigin + "\r\nAuthorization: Bearer " + kToken
                  + "\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n\r\n"
                  + content.left(100 * 1024));
    // The part file has data only once the upload was accepted as running.
    const QString part = m_uploads.path() + QStringLiteral("/busy.stl.part");
    ASSERT_TRUE(waitUntil([&part] { return QFileInfo(part).size() > 0; }));

    m_controller.startUpload(1, QStringLiteral("req-other"), kToken, QString());
    uploader.send(content.mid(100 * 1024));
    EXPECT_EQ(uploader.answer().status, 200);

    ASSERT_TRUE(waitUntil([this] { return !m_window.opened.isEmpty(); }));
    EXPECT_EQ(readFile(m_window.opened.first().first), content);
    ASSERT_TRUE(serviceEnded());
    EXPECT_EQ(m_controller.servicePort(), 0);
}

TEST_F(LocalModelControllerTest, PortInUseEndsTheServiceAndALaterRequestStartsAgain)
{
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    m_controller.setServicePort(occupant.serverPort());
    m_controller.startUpload(1, kRequestId, kToken, QString());
    ASSERT_TRUE(serviceEnded());
    EXPECT_TRUE(m_controller.findChildren<QThread *>().isEmpty());

    m_controller.setServicePort(0);
    // A new start link: the first one's token may have gone to the port's holder.
    const quint16 port = startBridge(QStringLiteral("req-again"),
                                     QString::fromLatin1(kAllowedOrigin),
                                     QStringLiteral("token-again"));
    ASSERT_NE(port, 0);
    EXPECT_EQ(getStatus(port, "req-again").status, 200);
}

// Another user's program holds the bridge port: the page's upload, token and all, would go
// there. The user is told, and that token never opens the bridge later.
TEST_F(LocalModelControllerTest, PortHeldElsewhereIsReportedAndItsTokenNeverAccepted)
{
    QSignalSpy unavailable(&m_controller, &LocalModelController::bridgeUnavailable);
    auto occupant = std::make_unique<QTcpServer>();
    ASSERT_TRUE(occupant->listen(QHostAddress::LocalHost, 0));
    const quint16 held = occupant->serverPort();
    m_controller.setServicePort(held);
    m_controller.startUpload(1, kRequestId, kToken, QString::fromLatin1(kAllowedOrigin));
    ASSERT_TRUE(serviceEnded());
    ASSERT_EQ(unavailable.count(), 1);
    EXPECT_TRUE(unavailable.first().first().toString().contains(QString::number(held)));

    // The holder is gone and replays the start link it saw: the bridge stays shut.
    occupant.reset();
    m_controller.startUpload(1, kRequestId, kToken, QString::fromLatin1(kAllowedOrigin));
    EXPECT_FALSE(m_controller.hasService());
    EXPECT_EQ(unavailable.count(), 2);

    const quint16 port = startBridge(QStringLiteral("req-new"),
                                     QString::fromLatin1(kAllowedOrigin),
                                     QStringLiteral("token-new"));
    EXPECT_EQ(port, held);
    EXPECT_EQ(postFile(port, query(QStringLiteral("req-new"), 3, "m.stl"), kToken, "solid m\n",
                       {{"Origin", kAllowedOrigin}})
                  .status,
              401);
    EXPECT_EQ(unavailable.count(), 2);
}

TEST_F(LocalModelControllerTest, ServiceThreadStopsCleanly)
{
    const quint16 port = startBridge();
    ASSERT_NE(port, 0);
    QPointer<QThread> thread = m_controller.findChildren<QThread *>().value(0);
    ASSERT_TRUE(thread);

    m_controller.stopService();
    ASSERT_TRUE(serviceEnded());
    EXPECT_TRUE(waitUntil([&thread] { return thread.isNull(); }));
    EXPECT_FALSE(RawHttpClient(port).connected());

    // A controller going away with a listening service joins its thread.
    quint16 ownPort = 0;
    {
        LocalModelController own;
        own.setServicePort(0);
        own.setUploadDirectory(m_uploads.path());
        own.setAcceptedSuffixes(kModelSuffixes);
        own.startUpload(1, kRequestId, kToken, QString());
        ASSERT_TRUE(waitUntil([&own] { return own.servicePort() != 0; }));
        ownPort = own.servicePort();
    }
    EXPECT_FALSE(RawHttpClient(ownPort).connected());
}

TEST_F(LocalModelControllerTest, TokenNeverReachesTheLog)
{
    // Every message of the process, from any thread, with the bridge's debug lines.
    fenrik::test::LogCapture capture({QStringLiteral("fenrik.app.bridge")});
    m_controller.setMainWindowReady();
    const quint16 port = startBridge();
    EXPECT_EQ(postFile(port, query(kRequestId, 3, "a.stl"), "tok-wrong", "x").status, 401);
    EXPECT_EQ(postFile(port, query(kRequestId, 3, "a.stl"), kToken, "x").status, 200);
    ASSERT_TRUE(serviceEnded());

    const QStringList lines = capture.messages();
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("model file received")));
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(kToken))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("tok-wrong"))) << line.toStdString();
    }
}

TEST_F(LocalModelControllerTest, SecretsOfStartLinksAndRequestsNeverReachTheLog)
{
    fenrik::test::LogCapture capture({QStringLiteral("fenrik.app.bridge")});
    // A page that names its whole address as its origin, user info and query included.
    m_controller.startUpload(1, kRequestId, kToken,
                             QStringLiteral("https://user:pw-SECRET1@evil.example:8443/p/"
                                            "?tok%65n=SECRET2&access_token=SECRET3#SECRET4"));
    m_controller.startUpload(1, kRequestId, kToken,
                             QStringLiteral("not an origin ?token=SECRET5"));
    EXPECT_FALSE(m_controller.hasService());
    EXPECT_TRUE(capture.contains(QStringLiteral("https://evil.example:8443")));

    m_controller.setMainWindowReady();
    const quint16 port = startBridge();
    const QByteArray secretQuery = query(kRequestId, 3, "a.stl") + "&tok%65n=SECRET6&token=SECRET7";
    const Headers secretHeaders = {{"Cookie", "session=SECRET8"}, {"X-Api-Key", "SECRET9"}};
    EXPECT_EQ(postFile(port, secretQuery, "SECRET10", "x", secretHeaders).status, 403);
    EXPECT_EQ(postFile(port, secretQuery, "SECRET11", "x", pageHeaders() + secretHeaders).status,
              401);
    EXPECT_EQ(httpRequest(port, "GET", "/bridge/v1/other?token=SECRET12",
                          pageHeaders() + secretHeaders)
                  .status,
              404);
    EXPECT_EQ(postFile(port, secretQuery, kToken, "x").status, 200);
    ASSERT_TRUE(serviceEnded());

    const QString log = capture.text();
    EXPECT_TRUE(log.contains(QStringLiteral("model file received")));
    EXPECT_FALSE(log.contains(QString::fromLatin1(kToken))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("SECRET"))) << log.toStdString();
}

} // namespace

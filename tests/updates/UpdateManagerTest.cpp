#include <platform/AppDataPaths.h>
#include <support/FakeHttpServer.h>
#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>
#include <support/Wait.h>
#include <updates/UpdateManager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QSysInfo>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using fenrik::test::FakeHttpServer;
using fenrik::test::HttpRequest;
using fenrik::test::HttpResponse;
using fenrik::test::waitUntil;

QByteArray encodedJson(const QJsonDocument &doc)
{
    return UpdateManager::encodeText(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)))
        .toUtf8();
}

class UpdateManagerTest : public ::testing::Test
{
protected:
    // Runs one check against a fake service answering with the given response.
    void runCheck(UpdateManager &manager, FakeHttpServer &server)
    {
        manager.m_strBaseUrl = server.baseUrl();
        QMetaObject::invokeMethod(&manager, "startUpdateCheck");
    }

    fenrik::test::TempAppData m_appData;
    fenrik::test::LogCapture m_log;
};

const QJsonObject kOffer{{QStringLiteral("Result"), QStringLiteral("ok")},
                         {QStringLiteral("Version"), QStringLiteral("2.4.0")},
                         {QStringLiteral("URL"), QStringLiteral("https://example.org/get")}};

TEST_F(UpdateManagerTest, EncodesLikeTheService)
{
    EXPECT_EQ(UpdateManager::encodeText(QStringLiteral("abc")), QStringLiteral("ywjJ"));
    EXPECT_EQ(UpdateManager::swapLetterCase(QStringLiteral("aZ09+/= äÖß")),
              QStringLiteral("Az09+/= Äöß"));
    const QString text = QStringLiteral("systype=Windows 11 – ünïcode");
    EXPECT_EQ(UpdateManager::swapLetterCase(UpdateManager::swapLetterCase(text)), text);
    bool ok = false;
    const QJsonValue back = UpdateManager::decodeText(
        UpdateManager::encodeText(QString::fromUtf8(QJsonDocument(kOffer).toJson())), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.toObject(), kOffer);
}

TEST_F(UpdateManagerTest, DecodeTellsObjectsArraysAndText)
{
    struct Case
    {
        const char *name;
        QString input;
        bool ok;
        QJsonValue::Type type;
        QString text;
    };
    const QString plainJson = QStringLiteral("{\"Version\":\"2.0\"}");
    const Case cases[] = {
        {"array", QString::fromUtf8(encodedJson(QJsonDocument(QJsonArray{1, 2}))), true,
         QJsonValue::Array, QString()},
        {"plain json is garbled", plainJson, false, QJsonValue::String, QString()},
        {"encoded text", UpdateManager::encodeText(QStringLiteral("maintenance")), false,
         QJsonValue::String, QStringLiteral("maintenance")},
        {"empty", QString(), false, QJsonValue::String, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = !c.ok;
        const QJsonValue value = UpdateManager::decodeText(c.input, ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(value.type(), c.type);
        if (!c.text.isNull()) {
            EXPECT_EQ(value.toString(), c.text);
        }
    }
}

TEST_F(UpdateManagerTest, RequestUrlHasOneSlashAndTheEncodedSystemType)
{
    UpdateManager manager;
    manager.m_strBaseUrl = QStringLiteral("https://updates.example.org//");
    const QUrl url = manager.buildRequestUrl();
    EXPECT_EQ(url.path(), QStringLiteral("/UpdateInfo"));
    EXPECT_EQ(url.host(), QStringLiteral("updates.example.org"));
    const QString value = QUrlQuery(url).queryItemValue(QStringLiteral("systype"),
                                                        QUrl::FullyDecoded);
    bool ok = false;
    EXPECT_EQ(UpdateManager::decodeText(value, ok).toString(),
              QStringLiteral("systype=Windows ") + QSysInfo::productVersion());

    manager.m_bKeyValueForm = false;
    EXPECT_EQ(manager.encodedQueryValue(),
              UpdateManager::encodeText(QStringLiteral("Windows ") + QSysInfo::productVersion()));
    manager.m_bEncodeQuery = false;
    EXPECT_EQ(QUrlQuery(manager.buildRequestUrl())
                  .queryItemValue(QStringLiteral("systype"), QUrl::FullyDecoded),
              QStringLiteral("Windows ") + QSysInfo::productVersion());
}

TEST_F(UpdateManagerTest, BaseAddressComesFromTheSettings)
{
    {
        UpdateManager manager;
        EXPECT_EQ(manager.m_strBaseUrl, QString::fromLatin1(UpdateManager::defaultBaseUrl));
    }
    {
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        settings.setValue(QString::fromLatin1(UpdateManager::settingsKeyBaseUrl),
                          QStringLiteral("https://mirror.example.net"));
    }
    UpdateManager manager;
    EXPECT_EQ(manager.m_strBaseUrl, QStringLiteral("https://mirror.example.net"));
}

TEST_F(UpdateManagerTest, AnswersFromTheService)
{
    struct Case
    {
        const char *name;
        HttpResponse response;
        bool signalled;
        const char *log;
    };
    const Case cases[] = {
        {"200 encoded object", {200, encodedJson(QJsonDocument(kOffer)), {}, false, -1}, true,
         "HTTP status: 200"},
        {"422 encoded object", {422, encodedJson(QJsonDocument(kOffer)), {}, false, -1}, true,
         "HTTP status: 422"},
        {"404", {404, encodedJson(QJsonDocument(kOffer)), {}, false, -1}, false,
         "Network error: "},
        {"500", {500, encodedJson(QJsonDocument(kOffer)), {}, false, -1}, false,
         "Network error: "},
        {"plain json", {200, QJsonDocument(kOffer).toJson(), {}, false, -1}, false,
         "Decoded response text: "},
        {"array", {200, encodedJson(QJsonDocument(QJsonArray{1})), {}, false, -1}, false,
         "Decoded response text: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        FakeHttpServer server([&c](const HttpRequest &) { return c.response; });
        ASSERT_TRUE(server.start());
        UpdateManager manager;
        QSignalSpy spy(&manager, &UpdateManager::sigReplyFinished);
        runCheck(manager, server);
        // Each path ends with the signal or with its final log line.
        ASSERT_TRUE(waitUntil([&]() {
            return c.signalled ? spy.count() > 0 : m_log.contains(QString::fromLatin1(c.log));
        }));
        if (c.signalled) {
            EXPECT_EQ(spy.at(0).at(0).toJsonObject(), kOffer);
        } else {
            EXPECT_EQ(spy.count(), 0);
        }
        EXPECT_TRUE(m_log.contains(QString::fromLatin1(c.log)));

        ASSERT_EQ(server.requests().size(), 1);
        const QByteArray head = server.requests().first().head;
        EXPECT_TRUE(head.startsWith("GET /UpdateInfo?systype=")) << head.constData();
        EXPECT_FALSE(head.toLower().contains("authorization")) << head.constData();
        EXPECT_FALSE(head.toLower().contains("cookie")) << head.constData();
    }
}

TEST_F(UpdateManagerTest, ArrayAnswerIsLoggedWithEmptyText)
{
    FakeHttpServer server([](const HttpRequest &) {
        return HttpResponse{200, encodedJson(QJsonDocument(QJsonArray{1, 2})), {}, false, -1};
    });
    ASSERT_TRUE(server.start());
    UpdateManager manager;
    runCheck(manager, server);
    ASSERT_TRUE(
        waitUntil([this]() { return m_log.contains(QStringLiteral("Decoded response text:")); }));
    EXPECT_TRUE(m_log.messages().contains(QStringLiteral("Decoded response text: ")));
}

TEST_F(UpdateManagerTest, RefusedConnectionIsOnlyLogged)
{
    // Held without listening: connections are refused, and no other test can take the port
    // meanwhile (no address sharing).
    QTcpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const quint16 port = holder.localPort();
    UpdateManager manager;
    QSignalSpy spy(&manager, &UpdateManager::sigReplyFinished);
    manager.m_strBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QMetaObject::invokeMethod(&manager, "startUpdateCheck");
    ASSERT_TRUE(waitUntil([this]() { return m_log.contains(QStringLiteral("Network error: ")); }));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(UpdateManagerTest, SilentServiceIsAbortedAfterTheTimeout)
{
    FakeHttpServer server([](const HttpRequest &) {
        HttpResponse response;
        response.silent = true;
        return response;
    });
    ASSERT_TRUE(server.start());
    UpdateManager manager;
    manager.m_nTimeoutSeconds = 1;
    QSignalSpy spy(&manager, &UpdateManager::sigReplyFinished);
    runCheck(manager, server);
    ASSERT_TRUE(waitUntil([this]() { return m_log.contains(QStringLiteral("Network error: ")); }));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(UpdateManagerTest, FailedChecksAreLoggedButTheAnswerStillGoesOut)
{
    struct Case
    {
        const char *name;
        QString expectedResult;
        QString expectedVersion;
        bool requireUrl;
        QJsonObject reply;
        QString log; // empty: nothing logged
    };
    QJsonObject noUrl = kOffer;
    noUrl.insert(QStringLiteral("URL"), QString());
    const Case cases[] = {
        {"all pass", QStringLiteral("ok"), QStringLiteral("2.4.0"), true, kOffer, QString()},
        {"result", QStringLiteral("success"), QStringLiteral("9"), true, noUrl,
         QStringLiteral("Result mismatch. expected=success actual=ok")},
        {"version", QString(), QStringLiteral("3.0"), true, noUrl,
         QStringLiteral("Version mismatch. expected=3.0 actual=2.4.0")},
        {"url", QString(), QString(), true, noUrl,
         QStringLiteral("URL is required but decoded response URL is empty.")},
        {"url not required", QString(), QString(), false, noUrl, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        UpdateManager manager;
        manager.m_strExpectedResult = c.expectedResult;
        manager.m_strExpectedVersion = c.expectedVersion;
        manager.m_bRequireUrl = c.requireUrl;
        manager.checkReply(c.reply);
        if (c.log.isEmpty()) {
            EXPECT_TRUE(m_log.messages().isEmpty()) << m_log.text().toStdString();
        } else {
            // The first failing check stops the others.
            EXPECT_EQ(m_log.messages(), QStringList{c.log});
        }
    }

    FakeHttpServer server([](const HttpRequest &) {
        return HttpResponse{200, encodedJson(QJsonDocument(kOffer)), {}, false, -1};
    });
    ASSERT_TRUE(server.start());
    UpdateManager manager;
    manager.m_strExpectedVersion = QStringLiteral("3.0");
    QSignalSpy spy(&manager, &UpdateManager::sigReplyFinished);
    runCheck(manager, server);
    ASSERT_TRUE(waitUntil([&]() { return spy.count() > 0; }));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Version mismatch.")));
}

TEST_F(UpdateManagerTest, OnlyANewerVersionIsOffered)
{
    struct Case
    {
        const char *running;
        const char *offered;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.9", "1.2.10", true},  {"1.2.10", "1.2.9", false}, {"2.0", "10.0", true},
        {"10.0", "9.9.9", false},   {"1.2", "1.2.0", false},    {"1.2.0", "1.2", false},
        {"1.2", "1.2.1", true},     {"1.4.0", "1.4.0", false},  {"v1.4.0", "1.4.1", true},
        {"1.4.0", "garbage", false}, {"1.4.0", "", false},      {"", "1.0", false},
        {" 1.4.0 ", "1.4.1-beta", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.running) + " -> " + c.offered);
        EXPECT_EQ(UpdateManager::isNewerVersion(QString::fromLatin1(c.running),
                                                QString::fromLatin1(c.offered)),
                  c.newer);
    }
}

TEST_F(UpdateManagerTest, OnlyHttpsUpdateAddressesAreAllowed)
{
    struct Case
    {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/FenrikStudio-2.4.0.exe", true},
        {"http://example.org/FenrikStudio-2.4.0.exe", false},
        {"file:///usr/bin/sh", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/x", false},
        {"HTTPS://example.org/x", true},
        {"https:///no-host", false},
        {"", false},
        {"example.org/x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        m_log.clear();
        EXPECT_EQ(UpdateManager::isAllowedUpdateUrl(QString::fromLatin1(c.url)), c.allowed);
        EXPECT_EQ(m_log.messages().isEmpty(), c.allowed);
    }
}

} // namespace

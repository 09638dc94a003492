#include <machine/CNCStateManager.h>
#include <maintenance/ControlFirmwareUpdate.h>
#include <maintenance/internal/ControlUpdateLogDlg.h>
#include <maintenance/internal/FirmwareRelease.h>
#include <platform/AppDataPaths.h>
#include <widgets/MenuTitleWdg.h>

#include <support/FakeHttpServer.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrlQuery>

#include <gtest/gtest.h>

using fenrik::test::FakeHttpServer;
using fenrik::test::HttpRequest;
using fenrik::test::HttpResponse;
using fenrik::test::waitUntil;

namespace {

HttpResponse answer200(int status, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets an environment variable for one scope.
struct EnvVar
{
    EnvVar(const char *name, const QByteArray &value) : m_name(name) { qputenv(name, value); }
    ~EnvVar() { qunsetenv(m_name); }
    const char *m_name;
};

} // namespace

TEST(FirmwareRelease, LetterCaseSwapAndTheRequestEncoding)
{
    EXPECT_EQ(FirmwareRelease::swapLetterCase(QByteArray("abc").toBase64()), QByteArray("ywjJ"));
    const QByteArray mixed("aZ09+/=xY");
    EXPECT_EQ(FirmwareRelease::swapLetterCase(FirmwareRelease::swapLetterCase(mixed)), mixed);
    QJsonObject record{{"Device_Type", "Q7Pro"}, {"Version", "1.2.3"}};
    const QByteArray encoded = FirmwareRelease::encodeRecord(record).toLatin1();
    EXPECT_EQ(FirmwareRelease::decodeReply(encoded), record);
    EXPECT_TRUE(FirmwareRelease::decodeReply("not base64 json").isEmpty());
}

TEST(FirmwareRelease, OnlyModelsThatReportThemSendTheirCounters)
{
    FirmwareRelease::RequestFields fields;
    FirmwareRelease::fillMachineRecord(2, QStringLiteral("SN1"),
                                       {QStringLiteral("2024/01/02 03:04"), QStringLiteral("50"),
                                        QStringLiteral("7")},
                                       fields);
    EXPECT_EQ(fields.machineSerial, QStringLiteral("SN1"));
    EXPECT_EQ(fields.firstPowerOn, QStringLiteral("2024/01/02 03:04:00"));
    EXPECT_EQ(fields.totalRunning, QStringLiteral("7"));
    FirmwareRelease::fillMachineRecord(1, QStringLiteral("SN1"), {QStringLiteral("x")}, fields);
    EXPECT_EQ(fields.machineSerial, QStringLiteral("null"));
    EXPECT_EQ(fields.firstPowerOn, QStringLiteral("1900/01/01 00:00:00"));
    EXPECT_EQ(fields.totalPowerOn, QStringLiteral("0"));
    FirmwareRelease::fillMachineRecord(3, QString(), {}, fields);
    EXPECT_EQ(fields.machineSerial, QStringLiteral("null"));
}

TEST(FirmwareRelease, ProxiesComeFromTheEnvironmentByUrlRules)
{
    for (const char *name : {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
        qunsetenv(name);
    struct Case
    {
        const char *value;
        const char *host;
        int port;
    };
    const Case cases[] = {
        {"http://proxy.lan:3128", "proxy.lan", 3128},
        {"proxy.lan", "proxy.lan", 8080},
        // A user part is no host.
        {"http://user:secret@proxy.lan:3128", "proxy.lan", 3128},
        {"proxy.lan:0", "proxy.lan", 8080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EnvVar proxy("http_proxy", c.value);
        const QNetworkProxy found = FirmwareRelease::proxyFromEnvironment();
        EXPECT_EQ(found.type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(found.hostName().toStdString(), c.host);
        EXPECT_EQ(found.port(), c.port);
        EXPECT_TRUE(found.user().isEmpty());
    }
    EnvVar low("http_proxy", "low.lan:1");
    EnvVar high("HTTPS_PROXY", "high.lan:2");
    EXPECT_EQ(FirmwareRelease::proxyFromEnvironment().hostName(), QStringLiteral("high.lan"));
}

TEST(FirmwareRelease, DigestsCompareAsBytesAndOnlyHttpsIsAsked)
{
    const QByteArray data("firmware");
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    EXPECT_TRUE(FirmwareRelease::md5Matches(data, hex));
    EXPECT_TRUE(FirmwareRelease::md5Matches(data, hex.toUpper()));
    EXPECT_FALSE(FirmwareRelease::md5Matches(data + "x", hex));
    EXPECT_FALSE(FirmwareRelease::md5Matches(data, QString()));
    EXPECT_TRUE(FirmwareRelease::isAllowedUrl(QStringLiteral("https://fw.example/ping")));
    EXPECT_FALSE(FirmwareRelease::isAllowedUrl(QStringLiteral("http://fw.example/ping")));
    EXPECT_FALSE(FirmwareRelease::isAllowedUrl(QStringLiteral("ping")));
}

TEST(ControlUpdateLogDlg, OnlyTheTitleCloseSaysClosedAndTheStartUpBoxSignals)
{
    ControlUpdateLogDlg dialog;
    QSignalSpy closed(&dialog, &ControlUpdateLogDlg::sigClosed);
    QSignalSpy startUp(&dialog, &ControlUpdateLogDlg::sigCheckUpdateStartUp);
    EXPECT_FALSE(dialog.isOnlineUpdateEnabled());
    EXPECT_TRUE(dialog.notes().isEmpty());
    dialog.setCheckOnStartUp(1);
    ASSERT_EQ(startUp.count(), 1);
    EXPECT_EQ(startUp.first().first().toInt(), 2);
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btnMain_pushButton_UpdateLog_Close"))->click();
    EXPECT_EQ(closed.count(), 0);
    dialog.show();
    dialog.sltCloseWindow();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

// The page against a loopback release service over TLS, trusted by this fixture only.
class FirmwareUpdatePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The loopback service is reached directly whatever the machine's proxy.
        for (const char *name : {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
            qunsetenv(name);
        certificate = QSslCertificate(fileBytes(fenrik::test::testDataPath(
                                          QStringLiteral("../updates/data/tls/test-only-cert.pem"))),
                                      QSsl::Pem);
        const QSslKey key(fileBytes(fenrik::test::testDataPath(
                              QStringLiteral("../updates/data/tls/test-only-key.pem"))),
                          QSsl::Rsa, QSsl::Pem);
        ASSERT_FALSE(certificate.isNull());
        server.enableTls(certificate, key);
        ASSERT_TRUE(server.start());
        image = fileBytes(QStringLiteral("/usr/bin/ls"));
        ASSERT_FALSE(image.isEmpty());
        CNCStateManager::instance().resetStatus();
        CNCStateManager::instance().onNormalInfo("model = Q7Pro, 4, 0");
        deviceType = QString::fromUtf8(CNCStateManager::instance().machineStatus().info.modelName);
        ASSERT_FALSE(deviceType.isEmpty());
        server.route("/fw/ping", answer200(200, "ok: success"));
        server.route("/dead/ping", answer200(404, "no"));
        server.route("/fw/image.bin", answer200(200, image));
        md5 = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
        serveRelease();

        page = std::make_unique<ControlFirmwareUpdate>();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({certificate});
        page->setSslConfiguration(ssl);
        page->setSavePath(dir.filePath(QStringLiteral("firmware.bin")));
        ControlFirmwareUpdate::Modals modals;
        modals.inform = [this](QWidget *, const QString &, const QString &text) { told << text; };
        modals.question = [this](QWidget *, const QString &, const QString &text) {
            asked << text;
            return answer;
        };
        modals.openFile = [this](QWidget *, const QString &, const QString &) { return picked; };
        page->setModals(modals);
    }

    void TearDown() override { CNCStateManager::instance().resetStatus(); }

    void serveRelease()
    {
        const QJsonObject release{{"Publish_Datetime", "2026-12-01"}, {"ReleaseNote", "Faster homing"},
                                  {"Type", "Firmware"}, {"URL", server.baseUrl() + "/fw/image.bin"},
                                  {"Version", "1.2.0"}, {"MD5", md5}};
        const QJsonObject reply{{deviceType, QJsonArray{release}},
                                {"Firmware", QJsonArray{release, release}}};
        server.route("/fw/StudioAccess",
                     answer200(200, FirmwareRelease::encodeRecord(reply).toLatin1()));
    }

    bool check()
    {
        QSignalSpy done(page.get(), &ControlFirmwareUpdate::checkFinished);
        page->checkLatestVersion();
        return waitUntil([&] { return done.count() == 1; }, 20000);
    }

    QList<HttpRequest> requestsTo(const QByteArray &path) const
    {
        QList<HttpRequest> found;
        for (const HttpRequest &request : server.requests())
            if (request.path == path)
                found << request;
        return found;
    }

    QPushButton *button(const char *name) const
    {
        return page->findChild<QPushButton *>(QLatin1String(name));
    }

    fenrik::test::TempAppData appData;
    QTemporaryDir dir;
    FakeHttpServer server;
    QSslCertificate certificate;
    QByteArray image;
    QString md5;
    QString deviceType;
    std::unique_ptr<ControlFirmwareUpdate> page;
    QStringList told;
    QStringList asked;
    bool answer = true;
    QString picked;
};

// Dead and plain-http addresses are passed over; the release request reports the machine,
// the offered release fills the page, and the verified image is handed on as bytes.
TEST_F(FirmwareUpdatePage, FindsTheReleaseAndHandsOnTheVerifiedImage)
{
    page->setServerUrls({QString(), QStringLiteral("http://127.0.0.1:9/fw/"),
                         server.baseUrl() + QStringLiteral("/dead/"),
                         server.baseUrl() + QStringLiteral("/fw/")});
    page->setFirmwareVersion(QStringLiteral("1.1.0"));
    page->setMachineInfo(3, QStringLiteral("1.1.0"));
    QSignalSpy need(page.get(), &ControlFirmwareUpdate::sigControlFirmware_isNeedUpdate);
    ASSERT_TRUE(check());
    EXPECT_EQ(requestsTo("/dead/ping").size(), 1);
    const QList<HttpRequest> posts = requestsTo("/fw/StudioAccess");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().method, QByteArray("POST"));
    const QUrlQuery query(QUrl(QString::fromLatin1("https://x" + posts.first().target)));
    const QJsonObject sent = FirmwareRelease::decodeReply(
        query.queryItemValue(QStringLiteral("AccessLog"), QUrl::FullyDecoded).toLatin1());
    EXPECT_EQ(sent.value("Device_Type").toString(), deviceType);
    EXPECT_EQ(sent.value("Firmware_Ver").toString(), QStringLiteral("1.1.0"));
    EXPECT_EQ(sent.value("Connection_Type").toString(), QStringLiteral("WiFi"));
    ASSERT_EQ(need.count(), 1);
    EXPECT_TRUE(need.first().first().toBool());
    EXPECT_EQ(page->offeredVersion(), QStringLiteral("1.2.0"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("lblLatestVersionData"))->text(),
              QStringLiteral("1.2.0"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("lblModelData"))->text(),
              QStringLiteral("Fenrik Q7Pro"));
    EXPECT_TRUE(button("btnMainURLUpdate")->isEnabled());
    EXPECT_EQ(page->updateLogDialog()->notes(), QStringLiteral("Faster homing"));
    page->setUpdateEnabled(false);
    EXPECT_FALSE(button("btnMainURLUpdate")->isEnabled());
    page->setUpdateEnabled(true);

    QSignalSpy bytes(page.get(), &ControlFirmwareUpdate::sigUpdateFirmwareFromByteArray);
    button("btnMainURLUpdate")->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isDownloading(); }, 20000));
    ASSERT_EQ(bytes.count(), 1) << told.join('|').toStdString();
    EXPECT_EQ(QCryptographicHash::hash(bytes.first().first().toByteArray(), QCryptographicHash::Md5)
                  .toHex(),
              md5.toLatin1());
    const QString saved = dir.filePath(QStringLiteral("firmware.bin"));
    EXPECT_EQ(QFile(saved).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // The reset is offered once the machine has the image; the kept copy goes either way.
    QSignalSpy reset(page.get(), &ControlFirmwareUpdate::sigResetFirmware);
    answer = false;
    page->tipForSuccess();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_FALSE(QFile::exists(saved));
}

TEST_F(FirmwareUpdatePage, AWrongDigestHandsNothingOn)
{
    md5 = QString(32, QLatin1Char('0'));
    serveRelease();
    page->setServerUrls({server.baseUrl() + QStringLiteral("/fw/")});
    page->setFirmwareVersion(QStringLiteral("1.1.0"));
    ASSERT_TRUE(check());
    QSignalSpy bytes(page.get(), &ControlFirmwareUpdate::sigUpdateFirmwareFromByteArray);
    button("btnMainURLUpdate")->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isDownloading(); }, 20000));
    EXPECT_EQ(bytes.count(), 0);
    EXPECT_EQ(told, QStringList({"Url resource download error!"}));
}

TEST_F(FirmwareUpdatePage, WithoutAnAnsweringServerNothingIsAskedOrOffered)
{
    page->setServerUrls({server.baseUrl() + QStringLiteral("/dead/"), QString()});
    ASSERT_TRUE(check());
    EXPECT_TRUE(requestsTo("/fw/StudioAccess").isEmpty());
    EXPECT_TRUE(page->offeredVersion().isEmpty());
    // With nothing offered the latest version shows as unknown and nothing can be updated.
    page->setVersionInfo(QStringLiteral("1.1.0"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("lblLatestVersionData"))->text(),
              QStringLiteral("******"));
    EXPECT_FALSE(button("btnMainURLUpdate")->isEnabled());
    EXPECT_FALSE(button("btnUpdateNotes")->isEnabled());
}

TEST_F(FirmwareUpdatePage, ALocalImageIsHandedOnOnlyWhenConfirmedAndPlausible)
{
    QSignalSpy paths(page.get(), &ControlFirmwareUpdate::sigUpdateFirmware);
    picked = dir.filePath(QStringLiteral("empty.bin"));
    QFile(picked).open(QIODevice::WriteOnly);
    button("btnLocalUpdate")->click();
    EXPECT_EQ(paths.count(), 0);
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(asked.isEmpty());

    picked = dir.filePath(QStringLiteral("update.bin"));
    {
        QFile file(picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image.left(4096));
    }
    answer = false;
    button("btnLocalUpdate")->click();
    EXPECT_EQ(paths.count(), 0);
    EXPECT_EQ(told.last(), QStringLiteral("User cancelled the operation."));
    answer = true;
    button("btnLocalUpdate")->click();
    ASSERT_EQ(paths.count(), 1);
    EXPECT_EQ(paths.first().first().toString(), picked);
}

// The start-up check box is remembered in the user's settings and preset from them.
TEST(FirmwareUpdatePageSettings, TheStartUpChoiceIsKept)
{
    fenrik::test::TempAppData appData;
    {
        ControlFirmwareUpdate page;
        emit page.updateLogDialog()->sigCheckUpdateStartUp(Qt::Checked);
    }
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    EXPECT_EQ(config.value(QStringLiteral("StartUpCheckUpdate/show_update")).toInt(), 1);
    ControlFirmwareUpdate again;
    QSignalSpy startUp(again.updateLogDialog(), &ControlUpdateLogDlg::sigCheckUpdateStartUp);
    again.updateLogDialog()->setCheckOnStartUp(0);
    EXPECT_EQ(startUp.count(), 1);
}

// The page with a machine and an offered release, and its release notes, written to
// $FENRIK_SHOTS_DIR.
TEST_F(FirmwareUpdatePage, ScreensInBothLanguages)
{
    const QString shots = qEnvironmentVariable("FENRIK_SHOTS_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "FENRIK_SHOTS_DIR is not set";
    page->setServerUrls({server.baseUrl() + QStringLiteral("/fw/")});
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        QTranslator translator;
        if (language != QLatin1String("en")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        page->resize(1100, 420);
        page->setPageEnabled(true);
        page->setFirmwareVersion(QStringLiteral("1.1.0"));
        page->setMachineInfo(2, QStringLiteral("1.1.0"));
        page->show();
        ASSERT_TRUE(check());
        QApplication::processEvents();
        EXPECT_TRUE(page->grab().save(shots + QStringLiteral("/firmware_page_%1.png").arg(language)));
        ControlUpdateLogDlg *notes = page->updateLogDialog();
        notes->show();
        QApplication::processEvents();
        EXPECT_TRUE(notes->grab().save(shots + QStringLiteral("/firmware_notes_%1.png").arg(language)));
        notes->hide();
        QCoreApplication::removeTranslator(&translator);
    }
}

#include <support/FakeHttpServer.h>
#include <support/LogCapture.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>
#include <updates/FileDownloader.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fenrik::test::FakeHttpServer;
using fenrik::test::HttpResponse;
using fenrik::test::waitUntil;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray payload(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

TEST(FileDownloaderUniqueNameTest, PicksTheFirstFreeNumberedName)
{
    struct Case
    {
        QStringList existing;
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
        {{}, "model.fks", "model.fks"},
        {{"model.fks"}, "model.fks", "model(1).fks"},
        {{"model.fks", "model(1).fks"}, "model.fks", "model(2).fks"},
        {{"model.fks", "model(2).fks"}, "model.fks", "model(1).fks"},
        {{"readme"}, "readme", "readme(1)"},
        {{"a.tar.gz"}, "a.tar.gz", "a.tar(1).gz"},
        {{".hidden"}, ".hidden", "(1).hidden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const QString &name : c.existing)
            writeFile(dir.filePath(name), "x");
        EXPECT_EQ(FileDownloader::uniqueFilePath(dir.path(), QString::fromLatin1(c.name)),
                  dir.filePath(QString::fromLatin1(c.expected)));
    }
}

TEST(FileDownloaderNameTest, NamesFromOutsideStayInsideTheFolder)
{
    struct Case
    {
        const char *given;
        const char *expected;
    };
    const Case cases[] = {
        {"model.fks", "model.fks"},
        {"parts/model.fks", "model.fks"},
        {"../../.bashrc", ".bashrc"},
        {"..\\..\\evil.exe", "evil.exe"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\me/mixed\\name.stl", "name.stl"},
        {"", "downloaded_file"},
        {".", "downloaded_file"},
        {"..", "downloaded_file"},
        {"dir/..", "downloaded_file"},
        {"dir\\.", "downloaded_file"},
        {"dir/", "downloaded_file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(FileDownloader::plainFileName(QString::fromLatin1(c.given)),
                  QString::fromLatin1(c.expected));
    }
}

// Downloads against a loopback TLS server trusted only by this fixture.
class FileDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray certificate = readFile(
            fenrik::test::testDataPath(QStringLiteral("../updates/data/tls/test-only-cert.pem")));
        const QByteArray key = readFile(
            fenrik::test::testDataPath(QStringLiteral("../updates/data/tls/test-only-key.pem")));
        m_certificate = QSslCertificate(certificate, QSsl::Pem);
        m_key = QSslKey(key, QSsl::Rsa, QSsl::Pem);
        ASSERT_FALSE(m_certificate.isNull());
        ASSERT_FALSE(m_key.isNull());

        // QStandardPaths reads the download location from user-dirs.dirs.
        m_downloads = m_appData.root() + QStringLiteral("/Downloads");
        writeFile(m_appData.root() + QStringLiteral("/config/user-dirs.dirs"),
                  "XDG_DOWNLOAD_DIR=\"" + m_downloads.toUtf8() + "\"\n");
        ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), m_downloads);
        m_folder = m_downloads + QStringLiteral("/FenrikStudio");
        ASSERT_EQ(FileDownloader::downloadFolder(), m_folder);
        ASSERT_TRUE(QDir().mkpath(m_folder));

        m_server = std::make_unique<FakeHttpServer>();
        m_server->enableTls(m_certificate, m_key);
        ASSERT_TRUE(m_server->start());
    }

    QSslConfiguration trustingConfiguration() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({m_certificate});
        return configuration;
    }

    std::unique_ptr<FileDownloader> makeDownloader() const
    {
        auto downloader = std::make_unique<FileDownloader>();
        downloader->setSslConfiguration(trustingConfiguration());
        return downloader;
    }

    QString url(const char *path) const
    {
        return m_server->baseUrl() + QLatin1String(path);
    }

    QStringList folderEntries() const
    {
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Starts a download and waits for its end; returns the finished path or
    // the error text.
    struct Outcome
    {
        QString path;
        QString error;
        QList<QPair<qint64, qint64>> progress;
    };
    Outcome download(FileDownloader &downloader, const QString &address, const QString &name)
    {
        Outcome outcome;
        QObject context;
        QObject::connect(&downloader, &FileDownloader::downloadFinished, &context,
                         [&outcome](const QString &path) { outcome.path = path; });
        QObject::connect(&downloader, &FileDownloader::downloadError, &context,
                         [&outcome](const QString &error) { outcome.error = error; });
        QObject::connect(&downloader, &FileDownloader::downloadProgress, &context,
                         [&outcome](qint64 received, qint64 total) {
                             outcome.progress.append({received, total});
                         });
        downloader.downloadFile(address, name);
        EXPECT_TRUE(waitUntil([&outcome]() {
            return !outcome.path.isEmpty() || !outcome.error.isEmpty();
        }));
        return outcome;
    }

    fenrik::test::TempAppData m_appData;
    QString m_downloads;
    QString m_folder;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::unique_ptr<FakeHttpServer> m_server;
};

TEST_F(FileDownloaderTest, SavesTheFileUnderItsPlainNameWithProgress)
{
    const QByteArray body = payload(300 * 1024);
    m_server->route("/files/model.fks", HttpResponse{200, body, {}, false, -1});
    auto downloader = makeDownloader();

    const Outcome first = download(*downloader, url("/files/model.fks"),
                                   QStringLiteral("../../escape/model.fks"));
    ASSERT_EQ(first.error, QString());
    EXPECT_EQ(first.path, m_folder + QStringLiteral("/model.fks"));
    EXPECT_EQ(readFile(first.path), body);
    ASSERT_FALSE(first.progress.isEmpty());
    EXPECT_EQ(first.progress.last(), qMakePair(qint64(body.size()), qint64(body.size())));
    EXPECT_FALSE(QFileInfo::exists(m_downloads + QStringLiteral("/escape")));

    // The same name again must not overwrite the first file.
    const Outcome second = download(*downloader, url("/files/model.fks"),
                                    QStringLiteral("model.fks"));
    ASSERT_EQ(second.error, QString());
    EXPECT_EQ(second.path, m_folder + QStringLiteral("/model(1).fks"));
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("model(1).fks"),
                                             QStringLiteral("model.fks")}));

    const Outcome unnamed = download(*downloader, url("/files/model.fks"), QStringLiteral(".."));
    ASSERT_EQ(unnamed.error, QString());
    EXPECT_EQ(unnamed.path, m_folder + QStringLiteral("/downloaded_file"));
}

TEST_F(FileDownloaderTest, FailedTransfersLeaveNothingBehind)
{
    m_server->route("/cut", HttpResponse{200, payload(64 * 1024), {}, false, 1000});
    m_server->route("/gone", HttpResponse{404, "not here", {}, false, -1});
    m_server->route("/to-http",
                    HttpResponse{302,
                                 {},
                                 {{"Location", "http://127.0.0.1:"
                                                   + QByteArray::number(m_server->serverPort())
                                                   + "/cut"}},
                                 false,
                                 -1});
    struct Case
    {
        const char *path;
        const char *name;
    };
    const Case cases[] = {{"/cut", "cut.fks"}, {"/gone", "gone.fks"}, {"/to-http", "red.fks"}};
    auto downloader = makeDownloader();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome outcome = download(*downloader, url(c.path), QString::fromLatin1(c.name));
        EXPECT_EQ(outcome.path, QString());
        EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("Download Error: ")))
            << outcome.error.toStdString();
        EXPECT_EQ(folderEntries(), QStringList());
    }
}

TEST_F(FileDownloaderTest, UntrustedServerIsRefused)
{
    m_server->route("/model.fks", HttpResponse{200, "data", {}, false, -1});
    FileDownloader downloader; // system trust only: the test certificate is unknown
    const Outcome outcome = download(downloader, url("/model.fks"), QStringLiteral("model.fks"));
    EXPECT_TRUE(outcome.error.startsWith(QStringLiteral("Download Error: ")))
        << outcome.error.toStdString();
    EXPECT_EQ(folderEntries(), QStringList());
    EXPECT_TRUE(m_server->requests().isEmpty());
}

TEST_F(FileDownloaderTest, RefusesBadAddressesWithoutTouchingDiskOrNetwork)
{
    struct Case
    {
        QString address;
        const char *error;
    };
    const QByteArray port = QByteArray::number(m_server->serverPort());
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/model.fks").arg(port.constData()),
         "Only https downloads are allowed"},
        {QStringLiteral("ftp://127.0.0.1/model.fks"), "Only https downloads are allowed"},
        {QStringLiteral("file:///etc/passwd"), "Only https downloads are allowed"},
        {QStringLiteral("https:///model.fks"), "Only https downloads are allowed"},
        {QStringLiteral("http://[::1"), "Invalid URL address"},
    };
    auto downloader = makeDownloader();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        QSignalSpy errors(downloader.get(), &FileDownloader::downloadError);
        downloader->downloadFile(c.address, QStringLiteral("model.fks"));
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).toString(), QString::fromLatin1(c.error));
    }
    // Refused before any request went out.
    EXPECT_TRUE(downloader->findChildren<QNetworkReply *>().isEmpty());
    EXPECT_EQ(folderEntries(), QStringList());
    EXPECT_TRUE(m_server->requests().isEmpty());
}

TEST_F(FileDownloaderTest, NoQueryValueOrPasswordOfAnAddressReachesTheLog)
{
    m_server->route("/files/m.fks", HttpResponse{200, "data", {}, false, -1});
    fenrik::test::LogCapture logs({QStringLiteral("fenrik.*")});
    auto downloader = makeDownloader();
    const Outcome done =
        download(*downloader, url("/files/m.fks?token=T0kenValue&code=C0deValue&v=Sess10n"),
                 QStringLiteral("m.fks"));
    ASSERT_EQ(done.error, QString());

    // Refused before any request, in the spellings parsers accept for user-info.
    const QStringList refused = {
        QStringLiteral("//user:Pa55word@h.example/m.fks"),
        QStringLiteral("https:user:Pa55word@h.example/m.fks"),
        QStringLiteral("https:\\\\user:Pa55word@h.example\\m.fks"),
        QStringLiteral("http://user:Pa55word@h.example/m.fks?token=T0kenValue"),
    };
    for (const QString &address : refused) {
        SCOPED_TRACE(address.toStdString());
        QSignalSpy errors(downloader.get(), &FileDownloader::downloadError);
        downloader->downloadFile(address, QStringLiteral("m.fks"));
        ASSERT_EQ(errors.count(), 1);
    }

    const QString all = logs.text();
    EXPECT_TRUE(all.contains(QStringLiteral("/files/m.fks?token=***&code=***&v=***")))
        << all.toStdString();
    for (const char *secret : {"T0kenValue", "C0deValue", "Sess10n", "Pa55word"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret << "\n" << all.toStdString();
}

TEST_F(FileDownloaderTest, MissingFolderFailsToCreateTheFile)
{
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    auto downloader = makeDownloader();
    QSignalSpy errors(downloader.get(), &FileDownloader::downloadError);
    downloader->downloadFile(url("/model.fks"), QStringLiteral("model.fks"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
              QStringLiteral("Unable to create local file: ") + m_folder
                  + QStringLiteral("/model.fks"));
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

TEST_F(FileDownloaderTest, SecondRequestWhileBusyIsRefusedAndTheFirstCompletes)
{
    const QByteArray body = payload(1024);
    m_server->route("/a.fks", HttpResponse{200, body, {}, false, -1});
    auto downloader = makeDownloader();
    QSignalSpy errors(downloader.get(), &FileDownloader::downloadError);
    QSignalSpy finished(downloader.get(), &FileDownloader::downloadFinished);
    downloader->downloadFile(url("/a.fks"), QStringLiteral("a.fks"));
    downloader->downloadFile(url("/a.fks"), QStringLiteral("b.fks"));
    ASSERT_EQ(errors.count(), 1);
    ASSERT_TRUE(waitUntil([&finished]() { return finished.count() > 0; }));
    EXPECT_EQ(finished.at(0).at(0).toString(), m_folder + QStringLiteral("/a.fks"));
    EXPECT_EQ(readFile(m_folder + QStringLiteral("/a.fks")), body);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("a.fks")});
}

TEST_F(FileDownloaderTest, DestroyedMidTransferLeavesNothingBehind)
{
    HttpResponse silent;
    silent.silent = true;
    m_server->route("/slow.fks", silent);
    {
        auto downloader = makeDownloader();
        downloader->downloadFile(url("/slow.fks"), QStringLiteral("slow.fks"));
        ASSERT_TRUE(waitUntil([this]() { return !m_server->requests().isEmpty(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(folderEntries(), QStringList());
}

} // namespace

/*
 * Downloads one file at a time through Qt's network classes. downloadFile checks the address,
 * opens a temporary file in the target folder and starts the request; onReadyRead appends bytes as
 * they arrive, and onFinished renames the file or reports an error. A non-null m_pReply marks a
 * running download, and m_strWriteError carries a disk error from onReadyRead to onFinished. A
 * started download that runs to its end emits either downloadFinished or downloadError, after the
 * object is idle again.
 */
#include "FileDownloader.h"

#include "internal/Log.h"

#include <logging/LogRedaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// Only marked for translation here; tr looks the text up when it is emitted, so the context must
// stay equal to the class name.
const char *const kMsgInvalidUrl = QT_TRANSLATE_NOOP("FileDownloader", "Invalid URL address");
const char *const kMsgNotHttps =
    QT_TRANSLATE_NOOP("FileDownloader", "Only https downloads are allowed");
const char *const kMsgBusy =
    QT_TRANSLATE_NOOP("FileDownloader", "Another download is still running");
const char *const kMsgCreateFailed =
    QT_TRANSLATE_NOOP("FileDownloader", "Unable to create local file: ");
const char *const kMsgSaveFailed =
    QT_TRANSLATE_NOOP("FileDownloader", "Unable to save local file: ");
const char *const kMsgDownloadError = QT_TRANSLATE_NOOP("FileDownloader", "Download Error: ");

const char *const kFolderName = "/FenrikStudio";
const char *const kDefaultFileName = "downloaded_file";

// A concurrent writer may take the chosen name between start and finish.
constexpr int kRenameAttempts = 20;

} // namespace

FileDownloader::FileDownloader(QObject *parent)
    : QObject(parent),
      m_pNetwork(new QNetworkAccessManager(this)),
      m_sslConfiguration(QSslConfiguration::defaultConfiguration())
{
}

FileDownloader::~FileDownloader()
{
    // The temporary file removes itself; nothing half-written stays.
    if (m_pReply != nullptr) {
        // Disconnected first, because abort emits finished and would run onFinished on an object
        // being destroyed.
        m_pReply->disconnect(this);
        m_pReply->abort();
        m_pReply->deleteLater();
    }
}

QString FileDownloader::downloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
           + QLatin1String(kFolderName);
}

void FileDownloader::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_sslConfiguration = configuration;
}

QString FileDownloader::plainFileName(const QString &fileName)
{
    // Both separators count on every platform: "a\b/part.nc" gives "part.nc", and "a/" leaves an
    // empty name and so the default.
    const int slash = qMax(fileName.lastIndexOf(QLatin1Char('/')),
                           fileName.lastIndexOf(QLatin1Char('\\')));
    const QString name = fileName.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString::fromLatin1(kDefaultFileName);
    return name;
}

QString FileDownloader::uniqueFilePath(const QString &folder, const QString &fileName)
{
    const QString first = folder + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(first))
        return first;
    // Splits at the last dot: "part.tar.gz" becomes "part.tar(1).gz", "README" becomes "README(1)"
    // and ".profile" becomes "(1).profile".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    // The name found is not reserved, so onFinished has to check it again.
    for (int n = 1;; ++n) {
        QString candidate = folder + QLatin1Char('/') + base + QLatin1Char('(')
                            + QString::number(n) + QLatin1Char(')');
        if (!suffix.isEmpty())
            candidate += QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void FileDownloader::downloadFile(const QString &url, const QString &fileName)
{
    if (m_pReply != nullptr) {
        emit downloadError(tr(kMsgBusy));
        return;
    }
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid()) {
        emit downloadError(tr(kMsgInvalidUrl));
        return;
    }
    // Links arrive from web pages and other programs: never fetch in the clear.
    if (address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        qCWarning(lcAppUpdate).noquote()
            << QStringLiteral("Refused download that is not https: %1")
                   .arg(LogRedaction::addressForLog(url));
        emit downloadError(tr(kMsgNotHttps));
        return;
    }

    const QString folder = downloadFolder();
    const QString name = plainFileName(fileName);
    const QString path = uniqueFilePath(folder, name);

    // In the same folder as the target, so the final rename stays on one file system. Qt replaces
    // the XXXXXX with a unique part.
    auto file = std::make_unique<QTemporaryFile>(folder + QLatin1Char('/') + name
                                                 + QStringLiteral(".XXXXXX.part"));
    // A missing folder is an error here, not created. The file is still a local, so a failure
    // leaves the members idle.
    if (!QFileInfo(folder).isDir() || !file->open()) {
        emit downloadError(tr(kMsgCreateFailed) + path);
        return;
    }
    m_pFile = std::move(file);
    m_strFilePath = path;
    m_strWriteError.clear();

    QNetworkRequest request(address);
    // Redirects may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setSslConfiguration(m_sslConfiguration);
    m_pReply = m_pNetwork->get(request);

    connect(m_pReply, &QNetworkReply::readyRead, this, &FileDownloader::onReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &FileDownloader::onFinished);
    connect(m_pReply, &QNetworkReply::downloadProgress, this,
            &FileDownloader::onDownloadProgress);

    qCDebug(lcAppUpdate).noquote() << QStringLiteral("开始下载:") << LogRedaction::addressForLog(url);
    qCDebug(lcAppUpdate).noquote() << QStringLiteral("保存到:") << path;
}

void FileDownloader::onReadyRead()
{
    // After a write error further bytes are ignored; appending them would leave a gap in the file.
    if (m_pFile == nullptr || m_pReply == nullptr || !m_strWriteError.isEmpty())
        return;
    const QByteArray bytes = m_pReply->readAll();
    if (m_pFile->write(bytes) != bytes.size()) {
        // A full disk must not end as a "finished" truncated file.
        m_strWriteError = m_pFile->errorString();
        // abort can run onFinished before it returns, which clears m_pReply and m_pFile, so
        // nothing may use them after this.
        m_pReply->abort();
    }
}

void FileDownloader::onFinished()
{
    if (m_pReply == nullptr)
        return;
    // Takes what is still buffered in the reply. This last write can fail too, so m_strWriteError
    // is tested only afterwards.
    if (m_strWriteError.isEmpty() && m_pReply->error() == QNetworkReply::NoError)
        onReadyRead();

    QString error;
    QString savedPath;
    // The write error comes first: the abort it caused also sets an error on the reply, which
    // would hide the real reason.
    if (!m_strWriteError.isEmpty()) {
        error = tr(kMsgSaveFailed) + m_strFilePath + QStringLiteral(" (") + m_strWriteError
                + QLatin1Char(')');
    } else if (m_pReply->error() != QNetworkReply::NoError) {
        error = tr(kMsgDownloadError) + m_pReply->errorString();
    } else if (!m_pFile->flush()) {
        error = tr(kMsgSaveFailed) + m_strFilePath;
    } else {
        QString path = m_strFilePath;
        // Never replace a file: when another one took the chosen name meanwhile,
        // take the next free name.
        for (int attempt = 0; attempt < kRenameAttempts && savedPath.isEmpty(); ++attempt) {
            // New names always start from m_strFilePath, not from the last try: for "part.nc" they
            // run "part(1).nc", "part(2).nc" and never "part(1)(1).nc".
            if (attempt > 0)
                path = uniqueFilePath(QFileInfo(path).absolutePath(),
                                      QFileInfo(m_strFilePath).fileName());
            if (!QFileInfo::exists(path) && m_pFile->rename(path)) {
                // Without this, resetting m_pFile below would delete the file just saved. Until
                // the rename succeeds it stays on, so failures clean up.
                m_pFile->setAutoRemove(false);
                savedPath = path;
            }
        }
        if (savedPath.isEmpty())
            error = tr(kMsgSaveFailed) + m_strFilePath;
    }

    // Back to idle before telling anyone, so a receiver may start the next download.
    m_pFile.reset();
    m_strFilePath.clear();
    m_strWriteError.clear();
    releaseReply();

    if (!error.isEmpty()) {
        emit downloadError(error);
        return;
    }
    emit downloadFinished(savedPath);
    qCDebug(lcAppUpdate).noquote() << QStringLiteral("下载成功:") << savedPath;
}

// bytesTotal is -1 when the server gives no size, and receivers get it unchanged.
void FileDownloader::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    emit downloadProgress(bytesReceived, bytesTotal);
}

void FileDownloader::releaseReply()
{
    if (m_pReply == nullptr)
        return;
    // Runs inside a slot called by the reply, so the reply may only be deleted later, from the
    // event loop. Disconnecting keeps its late signals away from the next download.
    m_pReply->disconnect(this);
    m_pReply->deleteLater();
    m_pReply = nullptr;
}

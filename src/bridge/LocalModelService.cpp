#include "LocalModelService.h"

#include "internal/BridgeHttp.h"

#include <project/AppDataPaths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int kMaxHeadBytes = 16384;
constexpr qint64 kMaxFileBytes = 268435456;
constexpr int kDefaultClientTimeoutMsecs = 15000;
constexpr int kLingerMsecs = 2000;
// What is read and dropped from a refused client whose body length is unknown.
constexpr qint64 kUnknownDrainBytes = qint64(1) << 20;

const char kListenAddress[] = "127.0.0.1";
const char kStatusPath[] = "/bridge/v1/status";
const char kFilesPath[] = "/bridge/v1/files";
const char kUploadFolder[] = "FenrikStudio";
const char kFileIdPrefix[] = "local-file-";
const char kAdvertisedFormat[] = "stl";

const char kMsgAlreadyRunning[] = "Local model service is already running";
const char kMsgIdAndTokenRequired[] = "requestId and token are required";
const char kMsgUnsupportedVersion[] = "Unsupported protocolVersion";
const char kMsgListenFailed[] = "Failed to start local model service on port %1: %2";
const char kMsgBusy[] = "Service is busy";
const char kMsgHeadTooLarge[] = "Request header is too large";
const char kMsgBadRequestLine[] = "Invalid HTTP request line";
const char kMsgBadTarget[] = "Invalid request target";
const char kMsgConflictingLength[] = "Conflicting Content-Length headers";
const char kMsgStatusOnlyGet[] = "Only GET is allowed for status endpoint";
const char kMsgFilesOnlyPost[] = "Only POST is allowed for files endpoint";
const char kMsgUnknownPath[] = "Unknown request path";
const char kMsgRequestIdMismatch[] = "requestId does not match";
const char kMsgLengthRequired[] = "Content-Length is required";
const char kMsgTooLarge[] = "Upload file is too large";
const char kMsgSizeMismatch[] = "size does not match Content-Length";
const char kMsgBadAxisCount[] = "axisCount must be 3 or 4";
const char kMsgBadToken[] = "Invalid authorization token";
const char kMsgNoUploadDirectory[] = "Failed to create upload directory";
const char kMsgNoTemporaryFile[] = "Failed to create temporary file: %1";
const char kMsgWriteFailed[] = "Failed to write uploaded data";
const char kMsgSaveFailed[] = "Failed to save uploaded file";
const char kMsgOriginNotAllowed[] = "Origin is not allowed";
const char kMsgUnsupportedFormat[] = "Unsupported file format";
const char kMsgTimedOut[] = "Request timed out";

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool hasControlCharacter(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

const quint16 LocalModelService::defaultPort = 47821;
const char *const LocalModelService::settingsKeyAllowedOrigins = "LocalModelBridge/allowedOrigins";
const char *const LocalModelService::defaultAllowedOrigin = "https://www.fenrikstudio.com";

LocalModelService::LocalModelService(QObject *parent)
    : QObject(parent),
      m_server(new QTcpServer(this)),
      m_listenPort(defaultPort),
      m_clientTimeoutMsecs(kDefaultClientTimeoutMsecs),
      m_clientTimer(new QTimer(this))
{
    m_clientTimer->setSingleShot(true);
    connect(m_server, &QTcpServer::newConnection, this, &LocalModelService::onNewConnection);
    connect(m_clientTimer, &QTimer::timeout, this, &LocalModelService::onClientTimeout);
}

LocalModelService::~LocalModelService()
{
    stop();
}

void LocalModelService::setListenPort(quint16 listenPort)
{
    m_listenPort = listenPort;
}

void LocalModelService::setUploadDirectory(const QString &directory)
{
    m_uploadDirectory = directory;
}

void LocalModelService::setAcceptedSuffixes(const QStringList &suffixes)
{
    m_acceptedSuffixes = suffixes;
}

void LocalModelService::setClientTimeout(int msecs)
{
    m_clientTimeoutMsecs = std::max(1, msecs);
}

bool LocalModelService::isUploadInProgress() const
{
    return m_uploadInProgress.load();
}

QStringList LocalModelService::allowedOriginsFromSettings()
{
    const QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    const QVariant value = settings.value(QString::fromLatin1(settingsKeyAllowedOrigins));
    if (!value.isValid())
        return {QString::fromLatin1(defaultAllowedOrigin)};
    return value.toStringList();
}

bool LocalModelService::startForRequest(const QString &strRequestId, const QString &strToken,
                                        const QString &strOrigin, int nProtocolVersion)
{
    if (m_server->isListening()) {
        emit errorOccurred(text(kMsgAlreadyRunning));
        return false;
    }
    const QString trimmedId = strRequestId.trimmed();
    const QString trimmedToken = strToken.trimmed();
    if (trimmedId.isEmpty() || trimmedToken.isEmpty()) {
        emit errorOccurred(text(kMsgIdAndTokenRequired));
        return false;
    }
    if (nProtocolVersion != BridgeHttp::kProtocolVersion) {
        emit errorOccurred(text(kMsgUnsupportedVersion));
        return false;
    }

    closeConnection(true, true);
    requestId = trimmedId;
    token = trimmedToken;
    origin = strOrigin.trimmed();
    protocolVersion = BridgeHttp::kProtocolVersion;
    m_method.clear();
    m_path.clear();
    m_fileName.clear();
    m_fileId.clear();
    m_tempPath.clear();
    m_finalPath.clear();
    axisCount = 3;
    m_expectedBytes = -1;
    m_receivedBytes = 0;
    port = 0;
    m_receivingBody = false;
    m_stopNotified = false;
    m_allowedOrigins = BridgeHttp::normaliseOrigins(allowedOriginsFromSettings());

    if (!m_server->listen(QHostAddress(QString::fromLatin1(kListenAddress)), m_listenPort)) {
        m_stopNotified = true;
        emit errorOccurred(
            text(kMsgListenFailed).arg(QString::number(m_listenPort), m_server->errorString()));
        emit serviceStopped();
        emit finished();
        return false;
    }
    port = m_server->serverPort();
    emit serviceStarted(port);
    return true;
}

void LocalModelService::stop()
{
    closeConnection(true, true);
    // Connections still being closed gracefully belong to the server.
    const auto closing = m_server->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : closing) {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
    if (m_server->isListening())
        m_server->close();
    port = 0;
    m_receivingBody = false;
    m_uploadInProgress = false;
    if (!m_stopNotified) {
        m_stopNotified = true;
        emit serviceStopped();
        emit finished();
    }
}

void LocalModelService::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_socket) {
            sendResponse(socket, 503, errorBody(text(kMsgBusy)));
            BridgeHttp::closeGracefully(socket, kUnknownDrainBytes, kLingerMsecs);
            continue;
        }
        m_socket = socket;
        m_headBuffer.clear();
        m_receivingBody = false;
        m_expectedBytes = -1;
        m_receivedBytes = 0;
        m_responseOrigin.clear();
        m_requestContentLength = -1;
        m_requestBodySeen = 0;
        connect(socket, &QIODevice::readyRead, this, [this, socket] {
            if (socket == m_socket)
                onReadyRead();
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            if (socket == m_socket)
                onSocketDisconnected();
        });
        // Bounds the whole head; the body phase restarts it on every read instead.
        m_clientTimer->start(m_clientTimeoutMsecs);
    }
}

void LocalModelService::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (m_receivingBody) {
        m_requestBodySeen += bytes.size();
        m_clientTimer->start(m_clientTimeoutMsecs);
        writeBody(bytes);
        return;
    }

    m_headBuffer += bytes;
    const int end = m_headBuffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // The terminator of a head of exactly the largest size may still be on its way.
        if (m_headBuffer.size() > kMaxHeadBytes + 3)
            fail(431, text(kMsgHeadTooLarge));
        return;
    }
    if (end > kMaxHeadBytes) {
        fail(431, text(kMsgHeadTooLarge));
        return;
    }
    const QByteArray head = m_headBuffer.left(end);
    const QByteArray rest = m_headBuffer.mid(end + 4);
    m_headBuffer.clear();
    m_requestBodySeen = rest.size();

    if (!parseHead(head))
        return;
    if (m_method == QLatin1String("OPTIONS")) {
        sendResponse(m_socket, 204, QByteArray());
        closeConnection(false, false);
        return;
    }
    if (m_socket && m_receivingBody) {
        m_clientTimer->start(m_clientTimeoutMsecs);
        writeBody(rest);
    }
}

void LocalModelService::onSocketDisconnected()
{
    closeConnection(true, true);
}

void LocalModelService::onClientTimeout()
{
    if (!m_socket)
        return;
    const QString message = text(kMsgTimedOut);
    sendResponse(m_socket, 408, errorBody(message));
    closeConnection(false, true, false);
    emit errorOccurred(message);
}

bool LocalModelService::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\r');

    QHash<QString, QString> headers;
    bool conflictingLength = false;
    const QString contentLengthName = QStringLiteral("content-length");
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(colon)).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(colon + 1)).trimmed();
        if (name == contentLengthName && headers.contains(name) && headers.value(name) != value)
            conflictingLength = true;
        headers.insert(name, value);
    }
    if (!conflictingLength) {
        bool ok = false;
        const qint64 length = headers.value(contentLengthName).toLongLong(&ok);
        m_requestContentLength = ok && length > 0 ? length : 0;
    }

    const QStringList parts = QString::fromUtf8(lines.first()).split(QLatin1Char(' '),
                                                                      Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        fail(400, text(kMsgBadRequestLine));
        return false;
    }
    m_method = parts.at(0).trimmed().toUpper();
    const QString target = parts.at(1).trimmed();
    QUrl url(target);
    if (url.isRelative())
        url = QUrl(QStringLiteral("http://127.0.0.1%1").arg(target));
    if (!url.isValid() || url.path(QUrl::FullyDecoded).isEmpty()) {
        fail(400, text(kMsgBadTarget));
        return false;
    }
    m_path = url.path(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    if (conflictingLength) {
        fail(400, text(kMsgConflictingLength));
        return false;
    }

    const QString originName = QStringLiteral("origin");
    if (headers.contains(originName)) {
        const QString requestOrigin = headers.value(originName);
        if (!originAllowed(requestOrigin)) {
            fail(403, text(kMsgOriginNotAllowed));
            return false;
        }
        m_responseOrigin = requestOrigin;
    }

    if (m_method == QLatin1String("OPTIONS"))
        return true;
    if (m_path == QLatin1String(kStatusPath)) {
        if (m_method != QLatin1String("GET")) {
            fail(405, text(kMsgStatusOnlyGet));
            return false;
        }
        return handleStatus(query.queryItemValue(QStringLiteral("requestId"), QUrl::FullyDecoded));
    }
    if (m_path == QLatin1String(kFilesPath)) {
        if (m_method != QLatin1String("POST")) {
            fail(405, text(kMsgFilesOnlyPost));
            return false;
        }
        return handleUploadRequest(query, headers);
    }
    fail(404, text(kMsgUnknownPath));
    return false;
}

bool LocalModelService::handleStatus(const QString &queryRequestId)
{
    if (queryRequestId.trimmed() != requestId) {
        fail(403, text(kMsgRequestIdMismatch));
        return false;
    }
    QJsonObject status;
    status.insert(QStringLiteral("protocolVersion"), BridgeHttp::kProtocolVersion);
    status.insert(QStringLiteral("ready"), true);
    status.insert(QStringLiteral("formats"), QJsonArray{text(kAdvertisedFormat)});
    status.insert(QStringLiteral("axisCounts"), QJsonArray{3, 4});
    status.insert(QStringLiteral("maxFileBytes"), static_cast<double>(kMaxFileBytes));
    sendResponse(m_socket, 200, compactJson(status));
    m_uploadInProgress = false;
    closeConnection(false, false);
    return true;
}

bool LocalModelService::handleUploadRequest(const QUrlQuery &query,
                                            const QHash<QString, QString> &headers)
{
    const QString bearerPrefix = QStringLiteral("Bearer ");
    const QString authorization = headers.value(QStringLiteral("authorization"));
    const QString presented = authorization.startsWith(bearerPrefix, Qt::CaseInsensitive)
                                  ? authorization.mid(bearerPrefix.size()).trimmed()
                                  : QString();

    bool ok = false;
    const qint64 contentLength = headers.value(QStringLiteral("content-length")).toLongLong(&ok);
    if (!ok || contentLength <= 0) {
        fail(411, text(kMsgLengthRequired));
        return false;
    }
    if (contentLength > kMaxFileBytes) {
        fail(413, text(kMsgTooLarge));
        return false;
    }
    const qint64 declaredSize = query.queryItemValue(QStringLiteral("size")).toLongLong(&ok);
    if (ok && declaredSize > 0 && declaredSize != contentLength) {
        fail(400, text(kMsgSizeMismatch));
        return false;
    }
    const int axes = query.queryItemValue(QStringLiteral("axisCount")).toInt(&ok);
    if (!ok || (axes != 3 && axes != 4)) {
        fail(400, text(kMsgBadAxisCount));
        return false;
    }
    m_expectedBytes = contentLength;
    m_fileName = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
    axisCount = axes;

    if (query.queryItemValue(QStringLiteral("requestId"), QUrl::FullyDecoded).trimmed()
        != requestId) {
        fail(403, text(kMsgRequestIdMismatch));
        return false;
    }
    if (presented.isEmpty()
        || !BridgeHttp::constantTimeEquals(presented.toUtf8(), token.toUtf8())) {
        fail(401, text(kMsgBadToken));
        return false;
    }

    const QString storedName = BridgeHttp::sanitiseFileName(m_fileName);
    const int dot = storedName.lastIndexOf(QLatin1Char('.'));
    const QString baseName = storedName.left(dot);
    const QString suffix = storedName.mid(dot + 1);
    if (!m_acceptedSuffixes.contains(suffix.toLower())) {
        fail(415, text(kMsgUnsupportedFormat));
        return false;
    }

    const QString directoryPath = uploadDirectory();
    if (directoryPath.isEmpty() || !QDir().mkpath(directoryPath)) {
        fail(500, text(kMsgNoUploadDirectory));
        return false;
    }
    const QDir directory(directoryPath);
    m_fileId = text(kFileIdPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);

    QString finalName = storedName;
    for (int counter = 1; directory.exists(finalName); ++counter)
        finalName = QStringLiteral("%1_%2.%3").arg(baseName, QString::number(counter), suffix);
    m_finalPath = directory.absoluteFilePath(finalName);
    m_tempPath = m_finalPath + QStringLiteral(".part");

    QFile::remove(m_tempPath);
    m_file = std::make_unique<QFile>(m_tempPath);
    // NewOnly: never write through a link someone placed under the temporary name.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString error = m_file->errorString();
        m_file.reset();
        fail(500, text(kMsgNoTemporaryFile).arg(error));
        return false;
    }
    m_receivingBody = true;
    m_receivedBytes = 0;
    m_uploadInProgress = true;
    return true;
}

void LocalModelService::writeBody(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !m_file || !m_file->isOpen())
        return;
    const qint64 remaining = m_expectedBytes - m_receivedBytes;
    if (remaining <= 0)
        return;
    // Bytes beyond Content-Length are not part of the file.
    const qint64 count = std::min<qint64>(remaining, bytes.size());
    if (m_file->write(bytes.constData(), count) != count) {
        fail(500, text(kMsgWriteFailed), true);
        return;
    }
    m_receivedBytes += count;
    if (m_receivedBytes >= m_expectedBytes)
        finishUpload();
}

void LocalModelService::finishUpload()
{
    // The write above only filled the buffer; a full disk shows up here.
    if (!m_file->flush()) {
        fail(500, text(kMsgWriteFailed), true);
        return;
    }
    m_file->close();
    m_file.reset();
    if (!QFile::rename(m_tempPath, m_finalPath)) {
        fail(500, text(kMsgSaveFailed), true);
        return;
    }

    QJsonObject result;
    result.insert(QStringLiteral("fileId"), m_fileId);
    result.insert(QStringLiteral("size"), static_cast<double>(m_receivedBytes));
    sendResponse(m_socket, 200, compactJson(result));
    m_uploadInProgress = false;
    const QString storedPath = m_finalPath;
    m_tempPath.clear();
    closeConnection(false, false);
    emit modelFileReceived(requestId, storedPath, axisCount);
    QTimer::singleShot(0, this, &LocalModelService::stop);
}

void LocalModelService::fail(int status, const QString &message, bool stopAfterwards)
{
    sendResponse(m_socket, status, errorBody(message));
    closeConnection(false, true);
    emit errorOccurred(message);
    if (stopAfterwards)
        QTimer::singleShot(0, this, &LocalModelService::stop);
}

void LocalModelService::sendResponse(QTcpSocket *socket, int status, const QByteArray &body) const
{
    if (!socket || !socket->isWritable())
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' '
                      + BridgeHttp::reasonPhrase(status) + "\r\n";
    head += "Content-Type: application/json; charset=utf-8\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n";
    head += "Cache-Control: no-store\r\n";
    // Only an origin that passed the allow-list is echoed; never "*".
    if (socket == m_socket && !m_responseOrigin.isEmpty())
        head += "Access-Control-Allow-Origin: " + m_responseOrigin.toUtf8() + "\r\n";
    head += "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n";
    head += "Access-Control-Allow-Headers: Authorization, Content-Type\r\n";
    head += "Access-Control-Allow-Private-Network: true\r\n";
    head += "\r\n";
    socket->write(head + body);
}

QByteArray LocalModelService::errorBody(const QString &message) const
{
    QJsonObject body;
    body.insert(QStringLiteral("ok"), false);
    body.insert(QStringLiteral("message"), message);
    return compactJson(body);
}

void LocalModelService::closeConnection(bool abort, bool removeTemporary, bool drainBody)
{
    const qint64 drain = drainBody ? unreadBodyBytes() : 0;
    m_uploadInProgress = false;
    m_clientTimer->stop();
    if (m_file) {
        if (m_file->isOpen()) {
            m_file->flush();
            m_file->close();
        }
        m_file.reset();
    }
    if (removeTemporary && !m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
    if (QTcpSocket *socket = m_socket.data()) {
        m_socket.clear();
        disconnect(socket, nullptr, this, nullptr);
        if (abort) {
            socket->abort();
            socket->deleteLater();
        } else {
            BridgeHttp::closeGracefully(socket, drain, kLingerMsecs);
        }
    }
    m_headBuffer.clear();
    m_receivingBody = false;
    m_tempPath.clear();
    m_responseOrigin.clear();
    m_requestContentLength = -1;
    m_requestBodySeen = 0;
}

qint64 LocalModelService::unreadBodyBytes() const
{
    if (m_requestContentLength < 0)
        return kUnknownDrainBytes;
    return std::max<qint64>(0, m_requestContentLength - m_requestBodySeen);
}

bool LocalModelService::originAllowed(const QString &requestOrigin) const
{
    // The value is echoed into our answer's head, so it must stay one clean line.
    if (hasControlCharacter(requestOrigin))
        return false;
    const QString normalised = BridgeHttp::normaliseOrigin(requestOrigin);
    if (normalised.isEmpty() || !m_allowedOrigins.contains(normalised))
        return false;
    return origin.isEmpty() || BridgeHttp::normaliseOrigin(origin) == normalised;
}

QString LocalModelService::uploadDirectory() const
{
    if (!m_uploadDirectory.isEmpty())
        return m_uploadDirectory;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        return QString();
    return QDir(downloads).filePath(text(kUploadFolder));
}

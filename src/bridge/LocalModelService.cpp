/*
 * Runs a small HTTP server on the IPv4 loopback address that takes one model file from a web page
 * for one start request. startForRequest opens the port. onNewConnection admits sockets and wraps
 * them in Client records, and onReadyRead collects a request head and passes it to parseHead,
 * which answers, refuses or opens an upload. Body bytes go through writeBody into a ".part" file
 * that finishUpload renames before emitting modelFileReceived and queuing stop. Several clients
 * may send heads at once, but m_uploadClient marks the single one whose body is being stored.
 * closeClient destroys its Client, so code that may have called it must return or look the client
 * up again with clientOf.
 */
#include "internal/LocalModelService.h"

#include "internal/BridgeHttp.h"
#include "internal/Log.h"

#include <platform/LoopbackPeer.h>
#include <platform/AppDataPaths.h>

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

#include <sys/socket.h>

namespace {

// Counts the bytes before the blank line, without its four-byte terminator.
constexpr int kMaxHeadBytes = 16384;
constexpr qint64 kMaxFileBytes = 268435456;
// Limits silence, not total duration: each body read restarts the timer, so a slow but steady
// upload may run far longer than 15 seconds.
constexpr int kDefaultClientTimeoutMsecs = 15000;
// A browser sends its request head right after connecting; a client that has not within this
// time only holds a connection.
constexpr int kDefaultHeadTimeoutMsecs = 5000;
constexpr int kLingerMsecs = 2000;
// What is read and dropped from a refused client whose body length is unknown.
constexpr qint64 kUnknownDrainBytes = qint64(1) << 20;

// IPv4 loopback only, so other machines cannot connect, and neither can a client that tries ::1.
const char kListenAddress[] = "127.0.0.1";
const char kStatusPath[] = "/bridge/v1/status";
const char kFilesPath[] = "/bridge/v1/files";
const char kUploadFolder[] = "FenrikStudio";
const char kFileIdPrefix[] = "local-file-";
const char kAdvertisedFormat[] = "stl";

// Most of these texts reach the page as "message" in a JSON answer, and fail also emits them
// through errorOccurred. The numbered placeholders are filled in at the call.
const char kMsgAlreadyRunning[] = "Local model service is already running";
const char kMsgIdAndTokenRequired[] = "requestId and token are required";
const char kMsgUnsupportedVersion[] = "Unsupported protocolVersion";
const char kMsgListenFailed[] = "Failed to start local model service on port %1: %2";
const char kMsgBusy[] = "Service is busy";
const char kMsgHeadTooLarge[] = "Request header is too large";
const char kMsgBadRequestLine[] = "Invalid HTTP request line";
const char kMsgBadTarget[] = "Invalid request target";
const char kMsgConflictingLength[] = "Conflicting Content-Length headers";
const char kMsgTransferEncoding[] = "Transfer-Encoding is not supported";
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

const char kLogStrangerRefused[] =
    "LocalModelService: closed a connection of another user or unknown owner, peer port";
const char kLogOverLimit[] = "LocalModelService: too many connections, closed one from";

// Reads the constants above as Latin-1, so a character outside that set would come out garbled.
QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Covers U+0000 to U+001F and U+007F, which includes the CR and LF that could start a new header
// line in an answer.
bool hasControlCharacter(const QString &value)
{
    return std::any_of(value.cbegin(), value.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

// State of one admitted connection, from accept until closeClient erases it. The socket may
// outlive it while an answer is still being closed, which is why m_heldSockets tracks sockets
// separately.
struct LocalModelService::Client
{
    // A child of the server.
    QTcpSocket *socket = nullptr;
    // Bounds the head, then the silence between body reads; owned by the service and deleted
    // later, since a client may end inside its own time-out.
    QTimer *timer = nullptr;
    // Collects bytes until the blank line arrives, then is emptied; body bytes never stay here.
    QByteArray headBuffer;
    QString method;
    // Set once an upload has passed all its checks and its file is open. From then on onReadyRead
    // treats everything from this socket as body.
    bool receivingBody = false;
    // Origin echoed in Access-Control-Allow-Origin; set once the request's Origin passed.
    QString responseOrigin;
    // Content-Length of the request being read (-1: unknown) and the body bytes that came with
    // its head, to know how much of a refused body is still on its way.
    qint64 requestContentLength = -1;
    qint64 requestBodySeen = 0;

    // Tells closeClient how much of a body to let in before closing. With a Content-Length of 1000
    // and 300 bytes seen the result is 700. A head that was never parsed, or one with an unusable
    // length, gives the fixed 1 MiB instead, and the result is never negative.
    qint64 unreadBodyBytes() const
    {
        if (requestContentLength < 0)
            return kUnknownDrainBytes;
        return std::max<qint64>(0, requestContentLength - requestBodySeen);
    }
};

const quint16 LocalModelService::defaultPort = 47821;
// A browser opens at most six connections to one host.
const int LocalModelService::maxConnections = 16;
const int LocalModelService::maxConnectionsPerPeer = 6;
const char *const LocalModelService::settingsKeyAllowedOrigins = "LocalModelBridge/allowedOrigins";
const char *const LocalModelService::defaultAllowedOrigin = "https://www.fenrikstudio.com";

// The peer check defaults to LoopbackPeer::isOwnUser, and setPeerCheck can replace it. Listening
// begins only in startForRequest.
LocalModelService::LocalModelService(QObject *parent)
    : QObject(parent),
      m_server(new QTcpServer(this)),
      m_listenPort(defaultPort),
      m_clientTimeoutMsecs(kDefaultClientTimeoutMsecs),
      m_headTimeoutMsecs(kDefaultHeadTimeoutMsecs),
      m_peerCheck(&LoopbackPeer::isOwnUser)
{
    connect(m_server, &QTcpServer::newConnection, this, &LocalModelService::onNewConnection);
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

// handleUploadRequest lowers the upload's suffix before looking it up here, so entries must be
// lower case: "STL" in this list would match nothing.
void LocalModelService::setAcceptedSuffixes(const QStringList &suffixes)
{
    m_acceptedSuffixes = suffixes;
}

// At least 1 ms, because a single-shot timer of 0 would fire on the next pass of the event loop.
void LocalModelService::setClientTimeout(int msecs)
{
    m_clientTimeoutMsecs = std::max(1, msecs);
}

void LocalModelService::setHeadTimeout(int msecs)
{
    m_headTimeoutMsecs = std::max(1, msecs);
}

// An empty check does not switch the test off: admit then refuses every connection.
void LocalModelService::setPeerCheck(PeerCheck check)
{
    m_peerCheck = std::move(check);
}

bool LocalModelService::isUploadInProgress() const
{
    return m_uploadInProgress.load();
}

// A key that is present replaces the default instead of adding to it, so the default origin must
// be listed as well if it is still wanted.
QStringList LocalModelService::allowedOriginsFromSettings()
{
    const QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    const QVariant value = settings.value(QString::fromLatin1(settingsKeyAllowedOrigins));
    if (!value.isValid())
        return {QString::fromLatin1(defaultAllowedOrigin)};
    return value.toStringList();
}

// Returns true only once the port is listening. The three early refusals emit just errorOccurred
// and change no state, so a running service carries on. A failed listen also emits listenFailed,
// serviceStopped and finished, so an owner waiting for finished is released.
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

    // Drops what an earlier run may have left, including a partial file, before the shared fields
    // are reset. It has to come before m_tempPath is cleared, since discardUpload needs that path
    // to remove the file.
    closeAllClients();
    requestId = trimmedId;
    token = trimmedToken;
    origin = strOrigin.trimmed();
    protocolVersion = BridgeHttp::kProtocolVersion;
    m_fileName.clear();
    m_fileId.clear();
    m_tempPath.clear();
    m_finalPath.clear();
    axisCount = 3;
    m_expectedBytes = -1;
    m_receivedBytes = 0;
    port = 0;
    // Arms the pair serviceStopped and finished for this run; stop emits it once, however often
    // stop is called.
    m_stopNotified = false;
    m_allowedOrigins = BridgeHttp::normaliseOrigins(allowedOriginsFromSettings());

    if (!m_server->listen(QHostAddress(QString::fromLatin1(kListenAddress)), m_listenPort)) {
        // Set before the signals below, so that a later stop, also the one in the destructor, does
        // not announce the end a second time.
        m_stopNotified = true;
        emit errorOccurred(
            text(kMsgListenFailed).arg(QString::number(m_listenPort), m_server->errorString()));
        emit listenFailed(m_listenPort);
        emit serviceStopped();
        emit finished();
        return false;
    }
    // Qt listens with a queue of 50: another user's reconnect flood would fill it, and the page's
    // own connection would be dropped and retried for seconds. The kernel caps this at
    // net.core.somaxconn.
    ::listen(int(m_server->socketDescriptor()), SOMAXCONN);
    // Asks the server for the port it got, because m_listenPort may be 0, which lets the system
    // choose one.
    port = m_server->serverPort();
    emit serviceStarted(port);
    return true;
}

// Ends every connection, closes the port and announces the end once per run. May be called again
// at any time, as by the destructor after a queued stop.
void LocalModelService::stop()
{
    closeAllClients();
    // Connections being answered, closed or not yet taken belong to the server.
    const auto closing = m_server->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : closing) {
        // Cuts the signals first, so that abort does not run handlers on a socket that is being
        // torn down.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
    m_heldSockets.clear();
    if (m_server->isListening())
        m_server->close();
    port = 0;
    m_uploadInProgress = false;
    if (!m_stopNotified) {
        m_stopNotified = true;
        emit serviceStopped();
        emit finished();
    }
}

// One newConnection signal may stand for several waiting sockets, so the loop takes them until
// none is left. Each is refused by admit, answered 503 while an upload runs, or given a Client.
void LocalModelService::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (!admit(socket)) {
            // Nothing is read or answered: a refused peer costs no more than the accept.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_heldSockets.emplace_back(socket);
        if (m_uploadClient) {
            sendResponse(socket, 503, errorBody(text(kMsgBusy)));
            // Nothing of this request has been read, so its body length is unknown and the fixed
            // amount is drained.
            BridgeHttp::closeGracefully(socket, kUnknownDrainBytes, kLingerMsecs);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->timer = new QTimer(this);
        client->timer->setSingleShot(true);
        // The handlers capture the socket and look its Client up on each call, because the Client
        // may have been destroyed since. A captured Client pointer could dangle.
        connect(socket, &QIODevice::readyRead, this, [this, socket] {
            if (Client *c = clientOf(socket))
                onReadyRead(*c);
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            // A peer that leaves in mid-upload loses its partial file and frees the upload slot.
            // No error is emitted and the service keeps listening, so the page may try again.
            if (Client *c = clientOf(socket))
                closeClient(*c, true, true);
        });
        connect(client->timer, &QTimer::timeout, this, [this, socket] {
            if (Client *c = clientOf(socket))
                onClientTimeout(*c);
        });
        // Bounds the whole head; the body phase restarts it on every read instead.
        client->timer->start(m_headTimeoutMsecs);
        m_clients.push_back(std::move(client));
    }
}

// Decides from the connection alone, first by its owner and then by the number of sockets still
// open. The count includes sockets whose Client is gone but whose answer is still being closed.
bool LocalModelService::admit(QTcpSocket *socket)
{
    // Before anything is read: the bytes of another user's process never reach the parser.
    if (!m_peerCheck || !m_peerCheck(*socket)) {
        qCDebug(lcAppBridge) << kLogStrangerRefused << socket->peerPort();
        return false;
    }
    const QHostAddress peer = socket->peerAddress();
    int total = 0;
    int fromPeer = 0;
    auto held = m_heldSockets.begin();
    while (held != m_heldSockets.end()) {
        // Entries leave the list here when their socket was deleted or is no longer connected, so
        // the list stays short without a handler on each socket.
        if (held->isNull() || (*held)->state() == QAbstractSocket::UnconnectedState) {
            held = m_heldSockets.erase(held);
            continue;
        }
        ++total;
        if ((*held)->peerAddress() == peer)
            ++fromPeer;
        ++held;
    }
    // Closed rather than queued, so one peer cannot make the others wait behind it.
    if (total >= maxConnections || fromPeer >= maxConnectionsPerPeer) {
        qCDebug(lcAppBridge) << kLogOverLimit << peer.toString();
        return false;
    }
    return true;
}

// Returns null once the client has been closed, which callers use as the test of whether it still
// exists.
LocalModelService::Client *LocalModelService::clientOf(const QTcpSocket *socket) const
{
    for (const auto &client : m_clients) {
        if (client->socket == socket)
            return client.get();
    }
    return nullptr;
}

// Has two phases. While the head is incomplete, bytes are buffered under the one head timer, so
// sending slowly does not win more time. Once receivingBody is set, each read restarts the timer
// and goes to writeBody. Either phase may destroy the client, hence the return after each call
// that can end it.
void LocalModelService::onReadyRead(Client &client)
{
    QTcpSocket *const socket = client.socket;
    const QByteArray bytes = socket->readAll();
    if (client.receivingBody) {
        client.requestBodySeen += bytes.size();
        client.timer->start(m_clientTimeoutMsecs);
        writeBody(client, bytes);
        return;
    }

    client.headBuffer += bytes;
    const int end = client.headBuffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // The terminator of a head of exactly the largest size may still be on its way.
        if (client.headBuffer.size() > kMaxHeadBytes + 3)
            fail(client, 431, text(kMsgHeadTooLarge));
        return;
    }
    if (end > kMaxHeadBytes) {
        fail(client, 431, text(kMsgHeadTooLarge));
        return;
    }
    const QByteArray head = client.headBuffer.left(end);
    // Bytes behind the blank line are already body; a small upload may arrive whole in this one
    // read.
    const QByteArray rest = client.headBuffer.mid(end + 4);
    client.headBuffer.clear();
    // Set before parseHead, because a refusal in there computes from it how much body is still to
    // come.
    client.requestBodySeen = rest.size();

    // A refused request, and a status request once answered, have ended their client.
    if (!parseHead(client, head))
        return;
    // parseHead also returns true for an answered status request, whose Client no longer exists,
    // so the reference must not be used without this lookup.
    Client *const still = clientOf(socket);
    if (!still)
        return;
    if (still->method == QLatin1String("OPTIONS")) {
        sendResponse(socket, 204, QByteArray(), still->responseOrigin);
        closeClient(*still, false, false);
        return;
    }
    if (still->receivingBody) {
        still->timer->start(m_clientTimeoutMsecs);
        writeBody(*still, rest);
    }
}

// Serves both time-outs, that of the head and that of a silent body. The client has stopped
// sending, so no body is drained. An upload's partial file is removed and the service goes on
// listening.
void LocalModelService::onClientTimeout(Client &client)
{
    const QString message = text(kMsgTimedOut);
    sendResponse(client.socket, 408, errorBody(message), client.responseOrigin);
    closeClient(client, false, true, false);
    emit errorOccurred(message);
}

// Returns false after a refusal. True means a preflight to answer, a status request already
// answered, or an upload ready for its body. The order of the checks matters: the body length
// comes first, so that a refusal knows how much to drain, and the origin comes before anything
// that depends on the path.
bool LocalModelService::parseHead(Client &client, const QByteArray &head)
{
    // Splitting at CR leaves the LF at the start of each following line; trimming the header name
    // removes it. "GET /x HTTP/1.1\r\nHost: a" gives "GET /x HTTP/1.1" and "\nHost: a".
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
        // Repeated equal lengths are accepted, while "5" followed by "6" is a conflict. The
        // comparison is textual, so "5" and "05" conflict too. For other repeated headers the last
        // value wins.
        if (name == contentLengthName && headers.contains(name) && headers.value(name) != value)
            conflictingLength = true;
        headers.insert(name, value);
    }
    // A body we do not decode has no length we could trust.
    const bool transferEncoded = headers.contains(QStringLiteral("transfer-encoding"));
    if (!conflictingLength && !transferEncoded) {
        bool ok = false;
        const qint64 length = headers.value(contentLengthName).toLongLong(&ok);
        // Stays -1 when the length is conflicting or the body is transfer-encoded, which selects
        // the fixed drain amount. A missing or unreadable length counts as no body.
        client.requestContentLength = ok && length > 0 ? length : 0;
    }
    // Catches clients that connected before the upload began; later ones are turned away in
    // onNewConnection. This also keeps handleUploadRequest from overwriting the fields of the
    // running upload.
    if (m_uploadClient) {
        sendResponse(client.socket, 503, errorBody(text(kMsgBusy)));
        closeClient(client, false, false);
        return false;
    }

    const QStringList parts = QString::fromUtf8(lines.first()).split(QLatin1Char(' '),
                                                                      Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        fail(client, 400, text(kMsgBadRequestLine));
        return false;
    }
    client.method = parts.at(0).trimmed().toUpper();
    const QString target = parts.at(1).trimmed();
    QUrl url(target);
    // The usual target, such as "/bridge/v1/status?requestId=a", has no scheme and gets a base
    // here. An absolute URL is taken as it is, and only its path and query are used.
    if (url.isRelative())
        url = QUrl(QStringLiteral("http://127.0.0.1%1").arg(target));
    if (!url.isValid() || url.path(QUrl::FullyDecoded).isEmpty()) {
        fail(client, 400, text(kMsgBadTarget));
        return false;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    if (conflictingLength) {
        fail(client, 400, text(kMsgConflictingLength));
        return false;
    }
    // Chunk framing would otherwise be stored as the file; a browser sends a Blob with
    // Content-Length.
    if (transferEncoded) {
        fail(client, 501, text(kMsgTransferEncoding));
        return false;
    }

    // A page's requests to us are cross-origin, so the browser always names the page; a
    // request without an Origin comes from some program, which the token alone does not vouch
    // for.
    const QString requestOrigin = headers.value(QStringLiteral("origin"));
    if (!originAllowed(requestOrigin)) {
        fail(client, 403, text(kMsgOriginNotAllowed));
        return false;
    }
    // Refusals before this point carry no Access-Control-Allow-Origin, so the browser does not let
    // the page read them; later ones do.
    client.responseOrigin = requestOrigin;

    // A browser's preflight carries no Authorization header, so it passes on its origin alone,
    // whatever the path. onReadyRead sends the 204.
    if (client.method == QLatin1String("OPTIONS"))
        return true;
    if (path == QLatin1String(kStatusPath)) {
        if (client.method != QLatin1String("GET")) {
            fail(client, 405, text(kMsgStatusOnlyGet));
            return false;
        }
        return handleStatus(client,
                            query.queryItemValue(QStringLiteral("requestId"), QUrl::FullyDecoded));
    }
    if (path == QLatin1String(kFilesPath)) {
        if (client.method != QLatin1String("POST")) {
            fail(client, 405, text(kMsgFilesOnlyPost));
            return false;
        }
        return handleUploadRequest(client, query, headers);
    }
    fail(client, 404, text(kMsgUnknownPath));
    return false;
}

// Needs the request id but no token. The id was trimmed when the service started, so the query's
// value is trimmed as well.
bool LocalModelService::handleStatus(Client &client, const QString &queryRequestId)
{
    if (queryRequestId.trimmed() != requestId) {
        fail(client, 403, text(kMsgRequestIdMismatch));
        return false;
    }
    QJsonObject status;
    status.insert(QStringLiteral("protocolVersion"), BridgeHttp::kProtocolVersion);
    status.insert(QStringLiteral("ready"), true);
    status.insert(QStringLiteral("formats"), QJsonArray{text(kAdvertisedFormat)});
    status.insert(QStringLiteral("axisCounts"), QJsonArray{3, 4});
    // JSON numbers are doubles here; 268435456 is far below 2^53 and so stays exact.
    status.insert(QStringLiteral("maxFileBytes"), static_cast<double>(kMaxFileBytes));
    sendResponse(client.socket, 200, compactJson(status), client.responseOrigin);
    closeClient(client, false, false);
    return true;
}

// Checks the length, size, axis count, id, token and file kind in that order, and touches the disk
// only after all have passed. On success the client becomes m_uploadClient and the temporary file
// is open; each failure has already ended the client.
bool LocalModelService::handleUploadRequest(Client &client, const QUrlQuery &query,
                                            const QHash<QString, QString> &headers)
{
    const QString bearerPrefix = QStringLiteral("Bearer ");
    const QString authorization = headers.value(QStringLiteral("authorization"));
    // A missing header or another scheme leaves this empty, which is refused below as a bad token.
    const QString presented = authorization.startsWith(bearerPrefix, Qt::CaseInsensitive)
                                  ? authorization.mid(bearerPrefix.size()).trimmed()
                                  : QString();

    bool ok = false;
    const qint64 contentLength = headers.value(QStringLiteral("content-length")).toLongLong(&ok);
    if (!ok || contentLength <= 0) {
        fail(client, 411, text(kMsgLengthRequired));
        return false;
    }
    if (contentLength > kMaxFileBytes) {
        fail(client, 413, text(kMsgTooLarge));
        return false;
    }
    const qint64 declaredSize = query.queryItemValue(QStringLiteral("size")).toLongLong(&ok);
    // The size parameter is optional: a missing, unreadable, zero or negative value is ignored. A
    // size of 100 with a Content-Length of 120 is refused.
    if (ok && declaredSize > 0 && declaredSize != contentLength) {
        fail(client, 400, text(kMsgSizeMismatch));
        return false;
    }
    const int axes = query.queryItemValue(QStringLiteral("axisCount")).toInt(&ok);
    if (!ok || (axes != 3 && axes != 4)) {
        fail(client, 400, text(kMsgBadAxisCount));
        return false;
    }
    m_expectedBytes = contentLength;
    m_fileName = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
    axisCount = axes;

    if (query.queryItemValue(QStringLiteral("requestId"), QUrl::FullyDecoded).trimmed()
        != requestId) {
        fail(client, 403, text(kMsgRequestIdMismatch));
        return false;
    }
    if (presented.isEmpty()
        || !BridgeHttp::constantTimeEquals(presented.toUtf8(), token.toUtf8())) {
        fail(client, 401, text(kMsgBadToken));
        return false;
    }

    const QString storedName = BridgeHttp::sanitiseFileName(m_fileName);
    // "part.STL" splits into "part" and "STL". The suffix is lowered only for the lookup, so the
    // stored name keeps its case.
    const int dot = storedName.lastIndexOf(QLatin1Char('.'));
    const QString baseName = storedName.left(dot);
    const QString suffix = storedName.mid(dot + 1);
    if (!m_acceptedSuffixes.contains(suffix.toLower())) {
        fail(client, 415, text(kMsgUnsupportedFormat));
        return false;
    }

    const QString directoryPath = uploadDirectory();
    if (directoryPath.isEmpty() || !QDir().mkpath(directoryPath)) {
        fail(client, 500, text(kMsgNoUploadDirectory));
        return false;
    }
    const QDir directory(directoryPath);
    m_fileId = text(kFileIdPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);

    QString finalName = storedName;
    // Picks the first free name: if "part.stl" and "part_1.stl" exist, the file becomes
    // "part_2.stl".
    for (int counter = 1; directory.exists(finalName); ++counter)
        finalName = QStringLiteral("%1_%2.%3").arg(baseName, QString::number(counter), suffix);
    m_finalPath = directory.absoluteFilePath(finalName);
    m_tempPath = m_finalPath + QStringLiteral(".part");

    // Clears a leftover of the same name, which would otherwise make the NewOnly open below fail.
    QFile::remove(m_tempPath);
    m_file = std::make_unique<QFile>(m_tempPath);
    // NewOnly: never write through a link someone placed under the temporary name.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString error = m_file->errorString();
        m_file.reset();
        // Whatever is there under that name is not ours to remove.
        m_tempPath.clear();
        fail(client, 500, text(kMsgNoTemporaryFile).arg(error));
        return false;
    }
    client.receivingBody = true;
    // The pointer stays valid while m_clients grows, since the list holds owning pointers and the
    // Client itself does not move. discardUpload resets it before the Client is erased.
    m_uploadClient = &client;
    m_receivedBytes = 0;
    m_uploadInProgress = true;
    return true;
}

// Appends to the temporary file and finishes the upload when the last expected byte is in. With
// 1000 expected, 900 received and 150 arriving, 100 are written and 50 dropped. The client may be
// gone on return.
void LocalModelService::writeBody(Client &client, const QByteArray &bytes)
{
    if (bytes.isEmpty() || !m_file || !m_file->isOpen())
        return;
    const qint64 remaining = m_expectedBytes - m_receivedBytes;
    if (remaining <= 0)
        return;
    // Bytes beyond Content-Length are not part of the file.
    const qint64 count = std::min<qint64>(remaining, bytes.size());
    if (m_file->write(bytes.constData(), count) != count) {
        fail(client, 500, text(kMsgWriteFailed), true);
        return;
    }
    m_receivedBytes += count;
    if (m_receivedBytes >= m_expectedBytes)
        finishUpload(client);
}

void LocalModelService::finishUpload(Client &client)
{
    // The write above only filled the buffer; a full disk shows up here.
    if (!m_file->flush()) {
        fail(client, 500, text(kMsgWriteFailed), true);
        return;
    }
    m_file->close();
    m_file.reset();
    // QFile::rename does not overwrite, so a file that took the final name during the upload makes
    // this fail instead of being replaced.
    if (!QFile::rename(m_tempPath, m_finalPath)) {
        fail(client, 500, text(kMsgSaveFailed), true);
        return;
    }

    QJsonObject result;
    result.insert(QStringLiteral("fileId"), m_fileId);
    result.insert(QStringLiteral("size"), static_cast<double>(m_receivedBytes));
    sendResponse(client.socket, 200, compactJson(result), client.responseOrigin);
    const QString storedPath = m_finalPath;
    // The temporary name no longer belongs to this upload, so discardUpload must find nothing to
    // remove.
    m_tempPath.clear();
    closeClient(client, false, false);
    emit modelFileReceived(requestId, storedPath, axisCount);
    // Queued, because this runs inside a signal of the socket and stop tears the sockets down.
    QTimer::singleShot(0, this, &LocalModelService::stop);
}

// Answers, closes and reports, in that order. The client is destroyed on return, so callers must
// leave at once. Only failed writes, flushes and renames stop the service; after other refusals
// the page can send a new request.
void LocalModelService::fail(Client &client, int status, const QString &message,
                             bool stopAfterwards)
{
    sendResponse(client.socket, status, errorBody(message), client.responseOrigin);
    closeClient(client, false, true);
    emit errorOccurred(message);
    if (stopAfterwards)
        QTimer::singleShot(0, this, &LocalModelService::stop);
}

void LocalModelService::sendResponse(QTcpSocket *socket, int status, const QByteArray &body,
                                     const QString &allowOrigin) const
{
    if (!socket || !socket->isWritable())
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' '
                      + BridgeHttp::reasonPhrase(status) + "\r\n";
    head += "Content-Type: application/json; charset=utf-8\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Each connection serves one request, so nothing after it is parsed as another.
    head += "Connection: close\r\n";
    head += "Cache-Control: no-store\r\n";
    // Only an origin that passed the allow-list is echoed; never "*".
    if (!allowOrigin.isEmpty())
        head += "Access-Control-Allow-Origin: " + allowOrigin.toUtf8() + "\r\n";
    head += "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n";
    head += "Access-Control-Allow-Headers: Authorization, Content-Type\r\n";
    // Chromium-based browsers may ask for this in a preflight before a public page may reach a
    // loopback address.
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

// The one place where a Client ends. The reference is dangling after the erase, so everything
// needed from it is read before that.
void LocalModelService::closeClient(Client &client, bool abort, bool removeTemporary,
                                    bool drainBody)
{
    const qint64 drain = drainBody ? client.unreadBodyBytes() : 0;
    if (&client == m_uploadClient)
        discardUpload(removeTemporary);
    QTcpSocket *const socket = client.socket;
    // Comes before abort, whose disconnected signal would otherwise enter closeClient again for
    // the same client.
    disconnect(socket, nullptr, this, nullptr);
    client.timer->stop();
    client.timer->deleteLater();
    if (abort) {
        socket->abort();
        // Deleted later, since this may run inside one of the socket's own signals.
        socket->deleteLater();
    } else {
        BridgeHttp::closeGracefully(socket, drain, kLingerMsecs);
    }
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [&client](const auto &one) { return one.get() == &client; });
    if (it != m_clients.end())
        m_clients.erase(it);
}

void LocalModelService::closeAllClients()
{
    // closeClient erases the entry it is given, so taking the last one each time empties the list
    // without iterating over it while it changes.
    while (!m_clients.empty())
        closeClient(*m_clients.back(), true, true);
    discardUpload(true);
}

// Frees the upload slot and forgets the temporary path whether or not the file is removed, so a
// later call cannot delete a file under an old name. The file is closed before it is removed.
void LocalModelService::discardUpload(bool removeTemporary)
{
    m_uploadClient = nullptr;
    m_uploadInProgress = false;
    if (m_file) {
        if (m_file->isOpen()) {
            m_file->flush();
            m_file->close();
        }
        m_file.reset();
    }
    if (removeTemporary && !m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
    m_tempPath.clear();
}

// The origin must be in the allow-list and, if the start request named one, also equal that one.
// Both sides are compared in normalised form, and an origin that normalises to nothing is refused.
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

// Returns an empty string when the system names no download folder, which handleUploadRequest
// answers with 500. The folder is created there, not here.
QString LocalModelService::uploadDirectory() const
{
    if (!m_uploadDirectory.isEmpty())
        return m_uploadDirectory;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        return QString();
    return QDir(downloads).filePath(text(kUploadFolder));
}

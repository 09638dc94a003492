/*
 * Takes one browser redirect through a small loopback HTTP exchange. startServer opens the port,
 * onNewConnection registers accepted sockets in m_clients, onReadyRead collects a request head,
 * and handleRequest either answers 400 or ends the login. A socket leaves m_clients when it
 * disconnects, times out or is cut off by a stop, and is then deleted from the event loop.
 * setExpectedState has to be called before the redirect arrives, or the redirect is refused.
 * m_port goes back to 0 wherever the listener is closed.
 */
#include "internal/LocalServer.h"

#include "internal/Log.h"
#include "internal/SameSecret.h"

#include <platform/LoopbackPeer.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

namespace {

const QString kPageSuccess = QStringLiteral(
    "<html><body><h1>Authorization Successful</h1><p>You can now close this window.</p>"
    "</body></html>");
const QString kPageBadRequest = QStringLiteral("<html><body><h1>400 Bad Request</h1></body></html>");
const QString kResponseTemplate = QStringLiteral(
    "HTTP/1.1 %1 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %2\r\n"
    "Connection: close\r\n\r\n%3");
const QString kErrAlreadyRunning = QStringLiteral("Server is already running");
const QString kErrStartFailed = QStringLiteral("Failed to start server: %1");

const QByteArray kCallbackPath = QByteArrayLiteral("/callback");
const QString kCodeItem = QStringLiteral("code");
const QString kStateItem = QStringLiteral("state");

constexpr int kPortsTried = 5;
// A browser's request head is far below this; more is not a callback.
constexpr qint64 kMaxHeadBytes = 8192;
const QByteArray kHeadEnd = QByteArrayLiteral("\r\n\r\n");

struct Callback
{
    QString code;
    QString state;
};

// Only "GET /callback?..." with exactly one non-empty code and state counts.
std::optional<Callback> parseCallback(const QByteArray &head)
{
    // "GET /callback?code=a1&state=b2 HTTP/1.1" splits into three parts; mark is then 9, the path
    // before it is "/callback" and the query is "code=a1&state=b2". An empty head splits into a
    // single part and is refused here.
    const int lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    if (parts.size() != 3 || parts.at(0) != "GET" || !parts.at(2).startsWith("HTTP/1."))
        return std::nullopt;
    const QByteArray &target = parts.at(1);
    const int mark = target.indexOf('?');
    if (mark < 0 || target.left(mark) != kCallbackPath)
        return std::nullopt;
    const QUrlQuery query(QString::fromUtf8(target.mid(mark + 1)));
    const QStringList codes = query.allQueryItemValues(kCodeItem, QUrl::FullyDecoded);
    const QStringList states = query.allQueryItemValues(kStateItem, QUrl::FullyDecoded);
    // A repeated item is refused rather than resolved, so there is no question which of two codes
    // or states counts.
    if (codes.size() != 1 || states.size() != 1 || codes.first().isEmpty()
        || states.first().isEmpty())
        return std::nullopt;
    return Callback{codes.first(), states.first()};
}

} // namespace

LocalServer::LocalServer(QObject *parent) : QObject(parent), m_listener(new QTcpServer(this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &LocalServer::onNewConnection);
}

LocalServer::~LocalServer()
{
    stopServer();
}

bool LocalServer::startServer(quint16 port)
{
    if (!m_listener) {
        emit errorOccurred(kErrStartFailed.arg(QString()));
        return false;
    }
    if (m_listener->isListening()) {
        emit errorOccurred(kErrAlreadyRunning);
        return false;
    }
    // The sum is taken as int so it cannot wrap: from port 65534 only 65534 and 65535 are tried,
    // then the loop ends.
    for (int i = 0; i < kPortsTried && int(port) + i <= 0xffff; ++i) {
        const quint16 candidate = quint16(port + i);
        if (m_listener->listen(QHostAddress::LocalHost, candidate)) {
            // Port 0 is the system's choice: the port it gave is the one to tell.
            m_port = m_listener->serverPort();
            emit serverStarted(m_port);
            return true;
        }
    }
    emit errorOccurred(kErrStartFailed.arg(m_listener->errorString()));
    return false;
}

void LocalServer::stopServer()
{
    // After finishLogin the listener is already closed, so a later stop, the destructor's
    // included, emits no second serverStopped.
    if (!isListening())
        return;
    const QList<QTcpSocket *> clients = m_clients;
    m_clients.clear();
    for (QTcpSocket *socket : clients) {
        // abort() emits disconnected, so the connections go first; otherwise onSocketDisconnected
        // would run for each socket in the middle of this loop.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
    m_listener->close();
    m_port = 0;
    emit serverStopped();
}

bool LocalServer::isListening() const
{
    return m_listener && m_listener->isListening();
}

quint16 LocalServer::port() const
{
    return m_port;
}

void LocalServer::setClientTimeout(int msecs)
{
    m_clientTimeoutMsecs = msecs;
}

void LocalServer::setExpectedState(const QString &state)
{
    m_strExpectedState = state;
}

void LocalServer::onNewConnection()
{
    if (!m_listener)
        return;
    // Several clients may be waiting, so the queue is emptied until it returns null.
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        // 127.0.0.1 is open to every local user; only the user's own browser may answer.
        if (!LoopbackPeer::isOwnUser(*socket)) {
            qCWarning(lcAppAuth) << "Closed a connection to the login receiver from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_clients.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, &LocalServer::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &LocalServer::onSocketDisconnected);
        // Idle or half-open clients are cut off so they hold nothing for long.
        QTimer::singleShot(m_clientTimeoutMsecs, socket, [this, socket] {
            // The socket may have left the list while its deferred deletion is still due. An
            // answered client stays listed until it disconnects, so this limit covers it too.
            if (m_clients.contains(socket))
                dropClient(socket);
        });
    }
}

void LocalServer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // A request may arrive in pieces; judge it once its head is complete.
    const QByteArray pending = socket->peek(kMaxHeadBytes + 1);
    const int end = pending.indexOf(kHeadEnd);
    // peek leaves the bytes in the buffer, so the next readyRead sees the head from its start
    // again. At 8193 bytes without a blank line the waiting ends, and the empty head below leads
    // to a 400.
    if (end < 0 && pending.size() <= kMaxHeadBytes)
        return;
    const QByteArray head = end < 0 ? QByteArray() : socket->read(end + kHeadEnd.size());
    // One request per connection: later bytes are not looked at.
    disconnect(socket, &QTcpSocket::readyRead, this, &LocalServer::onReadyRead);
    handleRequest(socket, head);
}

void LocalServer::handleRequest(QTcpSocket *socket, const QByteArray &head)
{
    const auto callback = isListening() ? parseCallback(head) : std::nullopt;
    if (!callback) {
        qCDebug(lcAppAuth) << "Refused a request to the login receiver";
        sendResponse(socket, kPageBadRequest, 400);
        return;
    }
    if (m_strExpectedState.isEmpty() || !sameSecret(callback->state, m_strExpectedState)) {
        // Keeps listening: the real redirect may still come.
        qCWarning(lcAppAuth) << "Refused a login callback whose state does not match";
        sendResponse(socket, kPageBadRequest, 400);
        return;
    }
    // The listener is closed and the other clients dropped before the code is announced, so a
    // handler of authorizationCodeReceived finds the receiver stopped and may start it again.
    finishLogin(socket);
    sendResponse(socket, kPageSuccess, 200);
    emit authorizationCodeReceived(callback->code, callback->state);
}

void LocalServer::sendResponse(QTcpSocket *socket, const QString &body, int status)
{
    if (!socket || !socket->isWritable())
        return;
    // Content-Length counts bytes, not characters, so the size is taken from the UTF-8 form.
    const QByteArray payload = body.toUtf8();
    // The body is filled in last, so a percent sign followed by a digit inside it is not taken for
    // a placeholder.
    const QString text = kResponseTemplate.arg(status).arg(payload.size()).arg(body);
    socket->write(text.toUtf8());
    socket->flush();
    // Closes only after the pending bytes are written; the disconnected signal then brings the
    // socket to onSocketDisconnected, which deletes it.
    socket->disconnectFromHost();
}

void LocalServer::onSocketDisconnected()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    m_clients.removeAll(socket);
    socket->deleteLater();
}

void LocalServer::dropClient(QTcpSocket *socket)
{
    m_clients.removeAll(socket);
    // Cut first, because abort() emits disconnected and would otherwise enter onSocketDisconnected
    // for a socket handled here.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LocalServer::finishLogin(QTcpSocket *keep)
{
    // Iterates over a copy, since dropClient removes entries from m_clients.
    const QList<QTcpSocket *> others = m_clients;
    for (QTcpSocket *socket : others) {
        if (socket != keep)
            dropClient(socket);
    }
    m_listener->close();
    m_port = 0;
    emit serverStopped();
}

/*
 * Passes one UTF-8 text between processes over a local socket, with the sender's disconnect
 * marking the end of the message. The receiver gathers each connection's bytes in m_pending, where
 * an entry means the connection is still undecided. Either finish() takes the entry and reports
 * the text, or drop() removes it, so later signals for that socket find nothing to do.
 */
#include "internal/StartupHandOverChannel.h"

#include "internal/Log.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

HandOverReceiver::HandOverReceiver(QObject *parent) : QObject(parent) {}

HandOverReceiver::~HandOverReceiver() = default;

bool HandOverReceiver::listen(const QString &serverName)
{
    if (!m_pServer) {
        m_pServer = new QLocalServer(this);
        // Owner-only socket on top of the owner-only folder.
        m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_pServer, &QLocalServer::newConnection, this,
                &HandOverReceiver::handleNewConnection);
    }
    if (m_pServer->listen(serverName))
        return true;
    // On Unix a crashed process can leave its socket file behind, which makes the first listen
    // fail; removing the name lets the retry bind.
    QLocalServer::removeServer(serverName);
    return m_pServer->listen(serverName);
}

void HandOverReceiver::close()
{
    if (m_pServer)
        m_pServer->close();
}

bool HandOverReceiver::isListening() const
{
    return m_pServer && m_pServer->isListening();
}

void HandOverReceiver::setLimits(int maxBytes, int timeoutMs)
{
    m_nMaxBytes = maxBytes;
    m_nTimeoutMs = timeoutMs;
}

void HandOverReceiver::handleNewConnection()
{
    while (QLocalSocket *socket = m_pServer->nextPendingConnection()) {
        qCDebug(lcAppStartup) << "socket connect";
        m_pending.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, &HandOverReceiver::handleReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket]() { finish(socket); });
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this,
                [this, socket]() { drop(socket, "hand-over message timed out"); });
        // The timer is the socket's child and is deleted with it. Arriving data does not restart
        // it, so the limit covers the whole message.
        timer->start(m_nTimeoutMs);
        collect(socket);
        // The sender may have written and closed before we got here.
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish(socket);
    }
}

void HandOverReceiver::handleReadyRead()
{
    if (auto *socket = qobject_cast<QLocalSocket *>(sender()))
        collect(socket);
}

void HandOverReceiver::collect(QLocalSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    it.value() += socket->readAll();
    // Exactly m_nMaxBytes still passes: with a limit of 10, 10 bytes are kept and 11 are dropped.
    if (it.value().size() > m_nMaxBytes)
        drop(socket, "hand-over message too long");
}

void HandOverReceiver::finish(QLocalSocket *socket)
{
    if (!m_pending.contains(socket))
        return;
    collect(socket);
    // The last read can exceed the limit, and drop() has then already removed the entry.
    if (!m_pending.contains(socket))
        return;
    const QByteArray bytes = m_pending.take(socket);
    socket->deleteLater();
    if (!bytes.isEmpty())
        emit messageReceived(QString::fromUtf8(bytes));
}

void HandOverReceiver::drop(QLocalSocket *socket, const char *reason)
{
    // The entry goes before abort(), which can emit disconnected; finish() would otherwise report
    // the partial message.
    if (!m_pending.remove(socket))
        return;
    qCWarning(lcAppStartup) << reason;
    socket->abort();
    socket->deleteLater();
}

bool sendHandOverMessage(const QString &serverName, const QString &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message.toUtf8());
    // Each wait has its own timeout, so a call with 1000 ms can block for about 3000 ms.
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

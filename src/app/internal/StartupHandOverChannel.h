#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The running program's end of the hand-over: a local server whose every
// connection carries one message. The bytes are collected until the sender
// closes the connection, however many reads that takes; a connection that
// sends too much or stays open too long is cut off and its bytes dropped.
class HandOverReceiver : public QObject
{
    Q_OBJECT

public:
    // Hand-over texts are URLs or paths; far below this.
    static constexpr int kDefaultMaxBytes = 64 * 1024;
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit HandOverReceiver(QObject *parent = nullptr);
    ~HandOverReceiver() override;

    // Listens on `serverName` (a socket path); a socket file left by a crashed
    // run is removed and listened to once more.
    bool listen(const QString &serverName);
    void close();
    bool isListening() const;

    void setLimits(int maxBytes, int timeoutMs);

signals:
    void messageReceived(const QString &message);

public slots:
    void handleNewConnection();
    void handleReadyRead();

private:
    void collect(QLocalSocket *socket);
    void finish(QLocalSocket *socket);
    void drop(QLocalSocket *socket, const char *reason);

    QLocalServer *m_pServer = nullptr;
    QHash<QLocalSocket *, QByteArray> m_pending;
    int m_nMaxBytes = kDefaultMaxBytes;
    int m_nTimeoutMs = kDefaultTimeoutMs;
};

// A later start's end: connects to `serverName`, writes `message` as UTF-8 and
// closes. true when the bytes were written within `timeoutMs` (each step).
bool sendHandOverMessage(const QString &serverName, const QString &message, int timeoutMs);

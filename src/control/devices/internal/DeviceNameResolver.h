#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

// Finds a saved machine's address by its name: sends "QUERY" to the last known address and to
// the broadcast address every 800 ms and takes the sender of the first reply that carries the
// name. Ends once with finished, on a reply or at the limit; never blocks. GUI thread.
class DeviceNameResolver : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kLocalPort = 3333;
    static constexpr quint16 kMachinePort = 2222;
    static constexpr int kResendMs = 800;
    static constexpr int kLimitMs = 3000;

    explicit DeviceNameResolver(QObject *parent = nullptr);
    ~DeviceNameResolver() override;

    // Tests point the exchange at loopback ports.
    void setPorts(quint16 localPort, quint16 machinePort);
    void setBroadcastAddress(const QHostAddress &address) { m_broadcast = address; }

    // False when a resolution is already running or the port cannot be had (then finished is
    // not emitted).
    bool start(const QString &name, const QString &knownAddress);
    void setLimitMs(int ms) { m_nLimitMs = ms; }
    bool isRunning() const { return m_pSocket != nullptr; }
    void cancel();

    // The sender of a reply naming the machine, "::ffff:" dropped; empty for other replies.
    static QString replySender(const QByteArray &payload, const QString &sender,
                               const QString &name);

signals:
    // resolved empty when no machine answered within the limit.
    void finished(const QString &name, const QString &resolved);

private:
    void sendNameQuery();
    void readNameQueryReplies();
    void finish(const QString &resolved);

    QUdpSocket *m_pSocket = nullptr;
    QTimer *m_pLimit = nullptr;
    QTimer *m_pResend = nullptr;
    QString m_strName;
    QString m_strKnown;
    int m_nLimitMs = kLimitMs;
    quint16 m_nLocalPort = kLocalPort;
    quint16 m_nMachinePort = kMachinePort;
    QHostAddress m_broadcast = QHostAddress::Broadcast;
};

#include "internal/DeviceNameResolver.h"

#include "../internal/Log.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

DeviceNameResolver::DeviceNameResolver(QObject *parent) : QObject(parent)
{
    m_pLimit = new QTimer(this);
    m_pLimit->setSingleShot(true);
    m_pResend = new QTimer(this);
    m_pResend->setInterval(kResendMs);
    connect(m_pResend, &QTimer::timeout, this, &DeviceNameResolver::sendNameQuery);
    connect(m_pLimit, &QTimer::timeout, this, [this] {
        qCWarning(lcControl).noquote() << "resolveDeviceIPByName timeout for " << m_strName;
        finish(QString());
    });
}

DeviceNameResolver::~DeviceNameResolver()
{
    delete m_pSocket;
}

void DeviceNameResolver::setPorts(quint16 localPort, quint16 machinePort)
{
    m_nLocalPort = localPort;
    m_nMachinePort = machinePort;
}

bool DeviceNameResolver::start(const QString &name, const QString &knownAddress)
{
    if (m_pSocket)
        return false;
    auto *socket = new QUdpSocket;
    if (!socket->bind(QHostAddress::AnyIPv4, m_nLocalPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qCWarning(lcControl) << "resolveDeviceIPByName: failed to bind UDP port" << m_nLocalPort;
        delete socket;
        return false;
    }
    m_pSocket = socket;
    m_strName = name;
    m_strKnown = knownAddress;
    connect(m_pSocket, &QUdpSocket::readyRead, this, &DeviceNameResolver::readNameQueryReplies);
    m_pLimit->start(m_nLimitMs);
    m_pResend->start();
    sendNameQuery();
    return true;
}

void DeviceNameResolver::cancel()
{
    m_pLimit->stop();
    m_pResend->stop();
    if (m_pSocket) {
        m_pSocket->deleteLater();
        m_pSocket = nullptr;
    }
}

void DeviceNameResolver::sendNameQuery()
{
    if (!m_pSocket)
        return;
    const QByteArray query("QUERY");
    const QHostAddress known(m_strKnown);
    if (!known.isNull())
        m_pSocket->writeDatagram(query, known, m_nMachinePort);
    m_pSocket->writeDatagram(query, m_broadcast, m_nMachinePort);
}

QString DeviceNameResolver::replySender(const QByteArray &payload, const QString &sender,
                                        const QString &name)
{
    const QStringList parts = QString::fromUtf8(payload).split(QLatin1Char(','));
    if (parts.size() <= 3 || parts.first() != name)
        return {};
    return sender.startsWith(QLatin1String("::ffff:")) ? sender.mid(7) : sender;
}

void DeviceNameResolver::readNameQueryReplies()
{
    while (m_pSocket && m_pSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_pSocket->receiveDatagram(4096);
        const QString sender =
            replySender(datagram.data(), datagram.senderAddress().toString(), m_strName);
        if (!sender.isEmpty()) {
            qCDebug(lcControl).noquote()
                << "DevicesConnectDlg::resolveDeviceIPByName" << "resolved" << m_strName << "->"
                << sender << (sender == m_strKnown ? "(unchanged)" : "(changed)");
            finish(sender);
            return;
        }
    }
}

void DeviceNameResolver::finish(const QString &resolved)
{
    cancel();
    emit finished(m_strName, resolved);
}

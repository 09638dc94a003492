#include "MachineDetector.h"

#include "../LinkClock.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QStringList>
#include <QUdpSocket>

#include <algorithm>

using fenrik::machine::discovery::kMaxDatagramSize;
using fenrik::machine::discovery::parseMachineDatagram;

namespace {

QString keyOf(const std::string &machineId)
{
    return QString::fromStdString(machineId);
}

// A datagram may only speak for the host that sent it.
bool sentByAnnouncedHost(const QHostAddress &sender, const std::string &announced)
{
    return sender.isEqual(QHostAddress(QString::fromStdString(announced)),
                          QHostAddress::TolerantConversion);
}

QList<DiscoveredMachine> newestFirst(QList<DiscoveredMachine> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const DiscoveredMachine &a, const DiscoveredMachine &b) {
                         return a.lastSeen > b.lastSeen;
                     });
    return list;
}

} // namespace

MachineDetector::MachineDetector(QObject *parent, quint16 port, LinkClock *externalClock)
    : ModuleBase(parent)
    , ownClock(externalClock ? nullptr : LinkClock::system())
    , clock(externalClock ? externalClock : ownClock.get())
    , listenPort(port)
    , socket(new QUdpSocket(this))
{
    qRegisterMetaType<DiscoveredMachine>();
    qRegisterMetaType<std::string>();
    connect(socket, &QUdpSocket::readyRead, this, &MachineDetector::onUdpDataReceived);
    discoveryTimer = clock->createTimer(true, [this] { onDiscoveryTimeout(); });
    cleanupTimer = clock->createTimer(false, [this] { onCleanupTimeout(); });
    cleanupTimer->start(CLEANUP_INTERVAL_MS);
}

MachineDetector::~MachineDetector()
{
    if (discoveryTimer->isActive())
        closeWindow();
    cleanupTimer->stop();
}

qint64 MachineDetector::nowSeconds() const
{
    return clock->nowMs() / 1000;
}

qint64 MachineDetector::ageOf(const DiscoveredMachine &machine) const
{
    return (clock->nowMs() - machine.lastSeen * 1000) / 1000;
}

bool MachineDetector::startDiscovery(int timeoutMs)
{
    if (discoveryTimer->isActive())
        return false;
    if (socket->state() == QAbstractSocket::BoundState)
        socket->close();
    if (!socket->bind(QHostAddress::Any, listenPort,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    discoveryTimer->start(timeoutMs);
    emit sigDiscoveryStarted();
    return true;
}

void MachineDetector::closeWindow()
{
    discoveryTimer->stop();
    socket->close();
    emit sigDiscoveryStopped();
}

void MachineDetector::stopDiscovery()
{
    closeWindow();
}

bool MachineDetector::isDiscovering() const
{
    return discoveryTimer->isActive();
}

quint16 MachineDetector::boundPort() const
{
    return socket->state() == QAbstractSocket::BoundState ? socket->localPort() : 0;
}

void MachineDetector::onUdpDataReceived()
{
    while (socket->hasPendingDatagrams()) {
        if (socket->pendingDatagramSize() > kMaxDatagramSize) {
            socket->receiveDatagram(0);
            continue;
        }
        const QNetworkDatagram datagram = socket->receiveDatagram(kMaxDatagramSize);
        takeDatagram(datagram.data(), datagram.senderAddress());
    }
}

void MachineDetector::takeDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    DiscoveredMachine heard;
    if (!parseMachineDatagram(datagram, heard))
        return;
    if (!sentByAnnouncedHost(sender, heard.ipAddress)) {
        logDebug("Ignored status datagram for " + heard.ipAddress + " sent by "
                 + sender.toString().toStdString());
        return;
    }
    heard.lastSeen = nowSeconds();
    const QString key = keyOf(heard.machineId);
    auto it = machines.find(key);
    if (it != machines.end()) {
        DiscoveredMachine &known = it.value();
        known.lastSeen = heard.lastSeen;
        const bool nameChanged = known.name != heard.name;
        const bool busyChanged = known.isBusy != heard.isBusy;
        if (!nameChanged && !busyChanged)
            return;
        std::string line = "Machine info changed: " + known.name;
        if (nameChanged)
            line += " -> " + heard.name;
        if (busyChanged)
            line += heard.isBusy ? " [Busy]" : " [Available]";
        known.name = heard.name;
        known.isBusy = heard.isBusy;
        logDebug(line);
        emit machineUpdated(known);
        return;
    }
    if (machines.size() >= MAX_MACHINES) {
        if (!tableFullLogged)
            logWarning("Machine table full, ignoring " + heard.machineId);
        tableFullLogged = true;
        return;
    }
    machines.insert(key, heard);
    emit machineDiscovered(heard);
}

void MachineDetector::onDiscoveryTimeout()
{
    discoveryTimer->stop();
    socket->close();
    emit sigDiscoveryStopped();
    if (machines.isEmpty())
        logInfo("Discovery completed: no machines found");
    emit sigFindWifiMachine(machines.size());
}

void MachineDetector::onCleanupTimeout()
{
    cleanupOfflineMachines(OFFLINE_AFTER_SECONDS);
}

QList<DiscoveredMachine> MachineDetector::getOnlineMachines(int maxAgeSeconds) const
{
    QList<DiscoveredMachine> list;
    for (const DiscoveredMachine &machine : machines) {
        if (ageOf(machine) <= maxAgeSeconds)
            list.append(machine);
    }
    return newestFirst(list);
}

QList<DiscoveredMachine> MachineDetector::getDiscoveredMachines() const
{
    return newestFirst(machines.values());
}

bool MachineDetector::isMachineOnline(const std::string &machineId, int maxAgeSeconds) const
{
    const auto it = machines.constFind(keyOf(machineId));
    return it != machines.constEnd() && ageOf(it.value()) <= maxAgeSeconds;
}

void MachineDetector::updateLastSeen(const std::string &machineId)
{
    const auto it = machines.find(keyOf(machineId));
    if (it != machines.end())
        it.value().lastSeen = nowSeconds();
}

void MachineDetector::cleanupOfflineMachines(int maxAgeSeconds)
{
    if (machines.isEmpty())
        return;
    QList<QString> offline;
    for (auto it = machines.cbegin(); it != machines.cend(); ++it) {
        if (ageOf(it.value()) > maxAgeSeconds)
            offline.append(it.key());
    }
    for (const QString &key : offline) {
        const DiscoveredMachine machine = machines.take(key);
        emit machineLost(machine.machineId);
        logDebug("Machine marked as offline: " + machine.name + " (" + machine.machineId + ")");
    }
    if (!offline.isEmpty()) {
        tableFullLogged = false;
        logDebug("Cleaned up " + std::to_string(offline.size()) + " offline machines");
    }
}

void MachineDetector::refreshPresence()
{
    logDebug("Refreshing machine presence status");
    cleanupOfflineMachines(OFFLINE_AFTER_SECONDS);
}

void MachineDetector::clearDiscoveredMachines()
{
    const int count = machines.size();
    machines.clear();
    tableFullLogged = false;
    logInfo("Cleared " + std::to_string(count) + " discovered machines");
}

std::string MachineDetector::queryMachine(const std::string &ip, int port, int timeoutMs)
{
    const std::string target = ip + ":" + std::to_string(port);
    const QHostAddress address(QString::fromStdString(ip));
    QUdpSocket querySocket;
    querySocket.bind(QHostAddress::Any, listenPort,
                     QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    if (address.isNull() || port < 1 || port > 65535
        || querySocket.writeDatagram(QByteArray("QUERY"), address, static_cast<quint16>(port))
               < 0) {
        logError("Failed to send query to " + target);
        return std::string();
    }
    logDebug("Sent query to " + target);
    std::string result;
    bool answered = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        logWarning("Query timeout for " + target);
        loop.quit();
    }, Qt::DirectConnection);
    connect(&querySocket, &QUdpSocket::readyRead, &loop, [&] {
        while (querySocket.hasPendingDatagrams() && !answered) {
            const QNetworkDatagram reply = querySocket.receiveDatagram(kMaxDatagramSize);
            if (!reply.senderAddress().isEqual(address, QHostAddress::TolerantConversion)
                || reply.senderPort() != port)
                continue;
            const QStringList fields = QString::fromUtf8(reply.data()).split(QLatin1Char(','));
            if (fields.size() < 4)
                continue;
            result = fields.at(0).toStdString();
            answered = true;
            loop.quit();
        }
    }, Qt::DirectConnection);
    timer.start(timeoutMs);
    loop.exec();
    if (answered)
        logInfo("Received machine name from " + target + ": " + result);
    return result;
}

#pragma once

#include "DiscoveredMachine.h"

#include "../ModuleBase.h"

#include <QHash>
#include <QList>

#include <memory>
#include <string>

class LinkClock;
class LinkTimer;
class QUdpSocket;

// Finds machines on the local network: while a discovery window is open it
// listens on UDP port 3333 for the machines' status datagrams and keeps a
// table of the machines heard, keyed by address and port. A datagram counts
// only when it comes from the address it announces, and the table is bounded.
// Machines not heard for 30 s are dropped by a clean-up every 10 s, for the
// detector's lifetime. Belongs to one thread.
class MachineDetector : public ModuleBase
{
    Q_OBJECT

public:
    static constexpr quint16 DISCOVERY_PORT = 3333;
    static constexpr int CLEANUP_INTERVAL_MS = 10000;
    static constexpr int OFFLINE_AFTER_SECONDS = 30;
    // Machines heard beyond this many are not taken into the table.
    static constexpr int MAX_MACHINES = 256;

    // listenPort 0 takes any free port (see boundPort); clock null uses the
    // system clock, else it is not owned and must outlive the detector.
    explicit MachineDetector(QObject *parent = nullptr, quint16 listenPort = DISCOVERY_PORT,
                             LinkClock *clock = nullptr);
    ~MachineDetector() override;

    void initialize() override {}
    void cleanup() override {}

    // False while a window is open or when the port cannot be bound.
    bool startDiscovery(int timeoutMs);
    void stopDiscovery();
    bool isDiscovering() const;
    // The port the window listens on; 0 when none is open.
    quint16 boundPort() const;

    // Newest lastSeen first.
    QList<DiscoveredMachine> getOnlineMachines(int maxAgeSeconds) const;
    QList<DiscoveredMachine> getDiscoveredMachines() const;
    bool isMachineOnline(const std::string &machineId, int maxAgeSeconds) const;
    void updateLastSeen(const std::string &machineId);
    void cleanupOfflineMachines(int maxAgeSeconds);
    void refreshPresence();
    void clearDiscoveredMachines();

    // Sends "QUERY" from the listen port to ip:port and waits up to timeoutMs
    // (running the thread's events) for that machine's reply; its name, or
    // empty. Only a reply from ip:port counts.
    std::string queryMachine(const std::string &ip, int port, int timeoutMs);

signals:
    void sigDiscoveryStarted();
    void sigDiscoveryStopped();
    void sigFindWifiMachine(int nWifiCount);
    void machineDiscovered(DiscoveredMachine machine);
    void machineUpdated(DiscoveredMachine machine);
    void machineLost(std::string machineId);

private slots:
    void onUdpDataReceived();
    void onDiscoveryTimeout();
    void onCleanupTimeout();

private:
    qint64 nowSeconds() const;
    qint64 ageOf(const DiscoveredMachine &machine) const;
    void closeWindow();
    void takeDatagram(const QByteArray &datagram, const class QHostAddress &sender);

    std::unique_ptr<LinkClock> ownClock;
    LinkClock *clock;
    quint16 listenPort;
    QUdpSocket *socket;
    std::unique_ptr<LinkTimer> discoveryTimer;
    std::unique_ptr<LinkTimer> cleanupTimer;
    QHash<QString, DiscoveredMachine> machines;
    bool tableFullLogged = false;
};

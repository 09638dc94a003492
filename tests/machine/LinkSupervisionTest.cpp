#include "LinkTestSupport.h"
#include "MachineTestSupport.h"

#include <machine/BaseStream.h>
#include <machine/MachineFrame.h>
#include <machine/StateMachineManager.h>

#include <support/QtPrinters.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {

using fenrik::test::kClientLimitText;
using fenrik::test::LinkTest;
using fenrik::test::waitUntil;

// Supervision timings of kFastLinkSettings, in ms.
constexpr int kHeartbeatTimeout = 400;
constexpr int kReconnectDelay = 60;
constexpr int kStableTime = 300;

class LinkSupervisionTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        clock.start();
        QObject::connect(manager.get(), &ConnectionManager::reconnecting, &context,
                         [this](int attempt, int) {
                             attempts.push_back(attempt);
                             attemptTimes.push_back(clock.elapsed());
                         });
    }

    // Status polls as the controller's I/O loop sends them, with its reads.
    void startPolling()
    {
        poller.setInterval(20);
        QObject::connect(&poller, &QTimer::timeout, &context, [this] {
            if (manager->isConnected()) {
                manager->write(MachineFrame::build(MachinePacketType::REALTIME, "?"));
                manager->readAll();
            }
        });
        poller.start();
    }

    QElapsedTimer clock;
    QTimer poller;
    std::vector<int> attempts;
    std::vector<qint64> attemptTimes;
};

TEST_F(LinkSupervisionTest, DroppedPeerIsReconnectedAndCountResetsWhenStable)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy succeeded(manager.get(), &ConnectionManager::reconnectSucceeded);
    states.clear();
    const qint64 dropped = clock.elapsed();
    machine->dropLink();

    ASSERT_TRUE(waitUntil([&] { return succeeded.count() > 0; }));
    ASSERT_EQ(attempts, std::vector<int>{1});
    EXPECT_GE(attemptTimes[0] - dropped, kReconnectDelay - 10);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_EQ(machine->connectionCount(), 2);
    EXPECT_EQ(states, (std::vector<int>{5, 2, 3}));
    EXPECT_TRUE(console.contains(QStringLiteral("Reconnect to machines success!")));

    EXPECT_EQ(manager->reconnectAttempts(), 1);
    ASSERT_TRUE(waitUntil([&] { return manager->reconnectAttempts() == 0; }, kStableTime * 4));
}

TEST_F(LinkSupervisionTest, FailingAttemptsDoubleTheirDelayThenGiveUp)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy failed(manager.get(), &ConnectionManager::reconnectFailed);
    states.clear();
    const qint64 dropped = clock.elapsed();
    machine.reset(); // the machine goes away: every attempt is refused

    ASSERT_TRUE(waitUntil([&] { return failed.count() > 0; }, 5000));
    ASSERT_EQ(attempts, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_GE(attemptTimes[0] - dropped, kReconnectDelay - 10);
    for (int i = 1; i < 5; ++i) {
        const qint64 gap = attemptTimes[i] - attemptTimes[i - 1];
        EXPECT_GE(gap, (kReconnectDelay << (i - 1)) - 10) << "before attempt " << i + 1;
    }
    EXPECT_EQ(states.back(), 8);
    EXPECT_EQ(std::count(states.begin(), states.end(), 7), 5);
    EXPECT_TRUE(console.contains(QStringLiteral("Reconnected failed!")));
    EXPECT_TRUE(manager->currentAddress().isEmpty());
    EXPECT_FALSE(manager->isReconnecting());

    // Nothing is left to reconnect to.
    spin(kReconnectDelay * 4);
    EXPECT_EQ(attempts.size(), 5u);
    manager->startAutoReconnect();
    EXPECT_TRUE(logged("No connection info in memory"));
    EXPECT_EQ(failed.count(), 2);
}

TEST_F(LinkSupervisionTest, ClientLimitAlarmStopsReconnecting)
{
    StateMachineManager receiver;
    QObject::connect(&receiver, &StateMachineManager::sigSuppressAutoReconnect, manager.get(),
                     &ConnectionManager::suppressAutoReconnect);
    ASSERT_TRUE(connectWifi());
    machine->sendFrame(MachinePacketType::ALARM_INFO, kClientLimitText);
    ASSERT_TRUE(waitUntil([&] {
        manager->feedReceiver(receiver);
        return manager->isMaxClientsReached();
    }));

    machine->dropLink();
    spin(kReconnectDelay * 8);
    EXPECT_TRUE(attempts.empty());
    EXPECT_EQ(machine->connectionCount(), 1);
    EXPECT_FALSE(manager->isConnected());
    EXPECT_TRUE(manager->isMaxClientsReached());
    EXPECT_TRUE(manager->currentAddress().isEmpty());
}

TEST_F(LinkSupervisionTest, SilentPeerIsTimedOutDespiteTheHostsOwnPolls)
{
    machine->setSilent(true);
    ASSERT_TRUE(connectWifi());
    QSignalSpy lost(manager.get(), &ConnectionManager::disconnected);
    const qint64 opened = clock.elapsed();
    startPolling();

    ASSERT_TRUE(waitUntil([&] { return lost.count() > 0; }, kHeartbeatTimeout * 5));
    EXPECT_GE(clock.elapsed() - opened, kHeartbeatTimeout);
    EXPECT_TRUE(logged("Heartbeat timeout! Last data: "));
    // Not a manual close: the link is tried again.
    ASSERT_TRUE(waitUntil([&] { return machine->connectionCount() == 2; }));
}

TEST_F(LinkSupervisionTest, AnsweringPeerStaysConnected)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy lost(manager.get(), &ConnectionManager::disconnected);
    startPolling();
    spin(kHeartbeatTimeout * 3);
    EXPECT_EQ(lost.count(), 0);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_FALSE(logged("Heartbeat timeout!"));
}

TEST_F(LinkSupervisionTest, ErrorOnALinkThatStaysOpenIsNotADisconnect)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy errors(manager.get(), &ConnectionManager::errorOccurred);
    ASSERT_TRUE(QMetaObject::invokeMethod(manager->stream(ConnectionType::Wifi), "errorOccurred",
                                          Q_ARG(QString, QStringLiteral("transient"))));
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }));
    spin(kReconnectDelay * 3);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_FALSE(manager->isReconnecting());
    EXPECT_TRUE(attempts.empty());

    // Supervision still works: a real drop is reconnected.
    QSignalSpy succeeded(manager.get(), &ConnectionManager::reconnectSucceeded);
    machine->dropLink();
    ASSERT_TRUE(waitUntil([&] { return succeeded.count() > 0; }));
}

TEST_F(LinkSupervisionTest, ManualCloseForgetsTheAddress)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy failed(manager.get(), &ConnectionManager::reconnectFailed);
    manager->close(true);
    spin(kReconnectDelay * 4);
    EXPECT_TRUE(attempts.empty());
    EXPECT_TRUE(manager->currentAddress().isEmpty());
    EXPECT_EQ(machine->connectionCount(), 1);

    manager->startAutoReconnect();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(logged("No connection info in memory"));

    logs.clear();
    manager->close(true);
    EXPECT_FALSE(logged("Disconnected from machine"));
}

TEST_F(LinkSupervisionTest, DeviceRemovalNeverReconnects)
{
    ASSERT_TRUE(connectWifi());
    states.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(manager->stream(ConnectionType::Usb), "deviceRemoved",
                                          Q_ARG(QString, QStringLiteral("unplugged"))));
    ASSERT_TRUE(waitUntil([&] { return !states.empty(); }));
    EXPECT_EQ(states, std::vector<int>{10});
    spin(kReconnectDelay * 4);
    EXPECT_TRUE(attempts.empty());
    EXPECT_FALSE(manager->isConnected());
    EXPECT_TRUE(console.contains(
        QStringLiteral("Device disconnected: the connection is no longer available (unplugged).")));
}

} // namespace

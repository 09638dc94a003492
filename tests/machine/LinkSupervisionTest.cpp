/*
 * Drives ConnectionManager through drops, silence, alarms and manual closes of a Wi-Fi link to a
 * fake machine, and checks when it reconnects and when it must not. Two kinds of time are at work:
 * socket events arrive through the event loop in real time, while heartbeat and reconnect timers
 * follow the manual clock. Tests therefore first wait for the socket side to settle and then
 * advance the clock, which makes the delays exact to the millisecond. Attempts, states and log
 * lines are recorded by the fixture.
 */
#include "LinkTestSupport.h"
#include "MachineTestSupport.h"

#include <machine/BaseStream.h>
#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>

#include <support/QtPrinters.h>

#include <QSignalSpy>

#include <algorithm>

namespace {

using fenrik::test::frame;
using fenrik::test::kClientLimitText;
using fenrik::test::kHeartbeatInterval;
using fenrik::test::kHeartbeatTimeout;
using fenrik::test::kReconnectDelay;
using fenrik::test::kStableTime;
using fenrik::test::LinkTest;
using fenrik::test::waitUntil;

using LinkSupervisionTest = LinkTest;

TEST_F(LinkSupervisionTest, DroppedPeerIsReconnectedAndCountResetsWhenStable)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy succeeded(manager.get(), &ConnectionManager::reconnectSucceeded);
    states.clear();
    machine->dropLink();
    // The reconnect delay starts when the drop is handled. Advancing the clock before that would
    // use up time the timer has not begun to count.
    ASSERT_TRUE(waitForWifiDrops(1));
    ASSERT_TRUE(manager->isReconnecting());

    // Both sides of the limit are checked: nothing after 59 ms, the first attempt at 60 ms.
    clock->advance(kReconnectDelay - 1);
    EXPECT_TRUE(attempts.empty());
    clock->advance(1);
    ASSERT_EQ(attempts, std::vector<int>{1});
    ASSERT_TRUE(waitUntil([&] { return succeeded.count() > 0; }));
    EXPECT_TRUE(manager->isConnected());
    EXPECT_TRUE(machine->waitForConnections(2));
    EXPECT_EQ(states, (std::vector<int>{5, 2, 3}));
    EXPECT_TRUE(console.contains(QStringLiteral("Reconnect to machines success!")));

    // A successful reconnect does not clear the count at once. The link has to hold for the stable
    // time first: still 1 after 299 ms, 0 after 300 ms. A link that keeps dropping early thus goes
    // on using up its attempts.
    EXPECT_EQ(manager->reconnectAttempts(), 1);
    clock->advance(kStableTime - 1);
    EXPECT_EQ(manager->reconnectAttempts(), 1);
    clock->advance(1);
    EXPECT_EQ(manager->reconnectAttempts(), 0);
}

TEST_F(LinkSupervisionTest, FailingAttemptsDoubleTheirDelayThenGiveUp)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy failed(manager.get(), &ConnectionManager::reconnectFailed);
    states.clear();
    machine.reset(); // the machine goes away: every attempt is refused
    ASSERT_TRUE(waitForWifiDrops(1));
    const qint64 dropped = clock->nowMs();

    // Waits of 60, 60, 120, 240 and 480 ms before the five attempts.
    clock->advance(kReconnectDelay * 16 - 1);
    // The five waits add up to 60 + 60 + 120 + 240 + 480 = 960 ms, which is 16 delays; one
    // millisecond earlier the fifth attempt is still due.
    ASSERT_EQ(attempts, (std::vector<int>{1, 2, 3, 4}));
    clock->advance(1);
    ASSERT_EQ(attempts, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(attemptTimes[0] - dropped, kReconnectDelay);
    for (int i = 1; i < 5; ++i) {
        const qint64 gap = attemptTimes[i] - attemptTimes[i - 1];
        // The shift yields the doubling: 60 << 0 = 60 ms before attempt 2, up to 60 << 3 = 480 ms
        // before attempt 5.
        EXPECT_EQ(gap, kReconnectDelay << (i - 1)) << "before attempt " << i + 1;
    }
    // The fifth refusal ends the series within the same advance, with no further wait before the
    // failure is reported.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(states.back(), 8);
    EXPECT_EQ(std::count(states.begin(), states.end(), 7), 5);
    EXPECT_TRUE(console.contains(QStringLiteral("Reconnected failed!")));
    EXPECT_TRUE(manager->currentAddress().isEmpty());
    EXPECT_FALSE(manager->isReconnecting());

    // Nothing is left to reconnect to.
    EXPECT_FALSE(clock->hasPending());
    manager->startAutoReconnect();
    EXPECT_TRUE(logged("No connection info in memory"));
    // With the address forgotten, a start by hand fails at once instead of setting a timer, which
    // makes this the second report.
    EXPECT_EQ(failed.count(), 2);
}

TEST_F(LinkSupervisionTest, ClientLimitAlarmStopsReconnecting)
{
    StateMachineManager receiver;
    // The manager does not parse frames itself: it hands its bytes to the receiver, which
    // recognises the alarm and signals back. Without this connection the alarm would never reach
    // suppressAutoReconnect().
    QObject::connect(&receiver, &StateMachineManager::sigSuppressAutoReconnect, manager.get(),
                     &ConnectionManager::suppressAutoReconnect);
    ASSERT_TRUE(connectWifi());
    machine->sendFrame(MachinePacketType::ALARM_INFO, kClientLimitText);
    // Feeding belongs inside the condition, because the alarm's bytes arrive only while the wait
    // runs the event loop.
    ASSERT_TRUE(waitUntil([&] {
        manager->feedReceiver(receiver);
        return manager->isMaxClientsReached();
    }));

    machine->dropLink();
    ASSERT_TRUE(waitForWifiDrops(1));
    // Eight delays, 480 ms, are far more than the 60 ms after which a first attempt would be made.
    clock->advance(kReconnectDelay * 8);
    EXPECT_TRUE(attempts.empty());
    EXPECT_FALSE(manager->isReconnecting());
    EXPECT_EQ(machine->connectionCount(), 1);
    EXPECT_FALSE(manager->isConnected());
    EXPECT_TRUE(manager->isMaxClientsReached());
    EXPECT_TRUE(manager->currentAddress().isEmpty());
}

// The machine closes right behind its last frames: the host hears of the
// drop before it has read them, and must still parse every one.
TEST_F(LinkSupervisionTest, FramesSentJustBeforeTheCloseAreAllParsed)
{
    StateMachineManager receiver;
    QList<QByteArray> lines;
    QObject::connect(&receiver, &StateMachineManager::normalInfoReceived, &context,
                     [&](const QByteArray &line) { lines.append(line); });
    ASSERT_TRUE(connectWifi());
    QList<QByteArray> sent;
    QByteArray bytes;
    for (int i = 0; i < 50; ++i) {
        sent.append("line " + QByteArray::number(i));
        bytes += frame(MachinePacketType::NORMAL_INFO, sent.constLast());
    }
    // All 50 frames go out as one block with the close right behind them, so the host may hold
    // many unread frames when it learns of the drop.
    machine->sendThenDrop(bytes);
    ASSERT_TRUE(waitForWifiDrops(1));
    // The link already counts as closed here, yet feedReceiver() must still deliver what was
    // received before the close.
    EXPECT_FALSE(manager->isConnected());

    ASSERT_TRUE(waitUntil([&] {
        manager->feedReceiver(receiver);
        return lines.size() >= sent.size();
    }));
    EXPECT_EQ(lines, sent);
    // Then the drop is handled as any other: the link is tried again.
    ASSERT_TRUE(waitUntil([&] { return manager->isReconnecting(); }));
    clock->advance(kReconnectDelay);
    EXPECT_EQ(attempts, std::vector<int>{1});
    EXPECT_TRUE(machine->waitForConnections(2));
}

TEST_F(LinkSupervisionTest, ClientLimitAlarmJustBeforeTheCloseStopsReconnecting)
{
    StateMachineManager receiver;
    QObject::connect(&receiver, &StateMachineManager::sigSuppressAutoReconnect, manager.get(),
                     &ConnectionManager::suppressAutoReconnect);
    QSignalSpy lost(manager.get(), &ConnectionManager::disconnected);
    ASSERT_TRUE(connectWifi());
    machine->sendThenDrop(frame(MachinePacketType::ALARM_INFO, kClientLimitText));
    // The drop is reported before the alarm is read: its handling waits for it.
    ASSERT_TRUE(waitForWifiDrops(1));
    // The disconnected signal is held back until the buffered bytes are read. The alarm is thus
    // parsed before the manager decides about reconnecting; in the other order an attempt would
    // already be scheduled.
    ASSERT_TRUE(waitUntil([&] {
        manager->feedReceiver(receiver);
        return lost.count() > 0;
    }));
    EXPECT_TRUE(manager->isMaxClientsReached());

    // 32 delays are 1920 ms, which also outlasts the one second or so that unread data may hold up
    // the handling of a drop.
    clock->advance(kReconnectDelay * 32);
    EXPECT_TRUE(attempts.empty());
    EXPECT_FALSE(manager->isReconnecting());
    EXPECT_EQ(machine->connectionCount(), 1);
    EXPECT_TRUE(manager->currentAddress().isEmpty());
}

// Without a reader the unread bytes hold the drop's handling up only briefly.
TEST_F(LinkSupervisionTest, UnreadBytesOfADroppedLinkDelayItsReconnectBriefly)
{
    ASSERT_TRUE(connectWifi());
    machine->sendThenDrop(frame(MachinePacketType::NORMAL_INFO, "never read"));
    ASSERT_TRUE(waitForWifiDrops(1));
    EXPECT_FALSE(manager->isReconnecting());
    const qint64 dropped = clock->nowMs();
    // Nobody calls readAll() or feedReceiver() here, so only the clock can end the wait. The 60000
    // ms bound keeps the loop finite if the reconnect never starts.
    while (!manager->isReconnecting() && clock->nowMs() - dropped < 60000)
        clock->advance(kHeartbeatInterval);
    ASSERT_TRUE(manager->isReconnecting());
    // The wait for a reader is capped at 1000 ms; one heartbeat interval is added because the
    // clock moves in steps of that size.
    EXPECT_LE(clock->nowMs() - dropped, 1000 + kHeartbeatInterval);
    EXPECT_TRUE(logged("Unread data of the dropped link was not read in time"));
    clock->advance(kReconnectDelay);
    EXPECT_EQ(attempts, std::vector<int>{1});
}

TEST_F(LinkSupervisionTest, SilentPeerIsTimedOutDespiteTheHostsOwnPolls)
{
    // Set before connecting, so that not even a first answer counts as received data.
    machine->setSilent(true);
    ASSERT_TRUE(connectWifi());
    QSignalSpy lost(manager.get(), &ConnectionManager::disconnected);
    const qint64 opened = clock->nowMs();

    // Status polls as the controller's I/O loop sends them, with its reads;
    // each reaches the machine before the time moves on.
    int polls = 0;
    while (lost.isEmpty() && clock->nowMs() - opened <= 2 * kHeartbeatTimeout) {
        ASSERT_TRUE(manager->write(frame(MachinePacketType::REALTIME, "?")));
        // Waiting for the frame ties the manual clock to the real socket: each poll is delivered
        // before the next 20 ms pass. The machine stays silent, so the writes are the only
        // traffic, and they must not count as a sign of life.
        ASSERT_TRUE(machine->waitForFrames(++polls));
        manager->readAll();
        clock->advance(kHeartbeatInterval);
    }
    ASSERT_EQ(lost.count(), 1);
    const qint64 silence = clock->nowMs() - opened;
    EXPECT_GT(silence, kHeartbeatTimeout);
    // The clock moves in steps of 20 ms, so the two bounds leave one value, 420 ms: the first step
    // past the 400 ms timeout.
    EXPECT_LE(silence, kHeartbeatTimeout + kHeartbeatInterval);
    EXPECT_TRUE(logged("Heartbeat timeout! Last data: "));

    // Not a manual close: the link is tried again.
    ASSERT_TRUE(waitForWifiDrops(1));
    ASSERT_TRUE(manager->isReconnecting());
    clock->advance(kReconnectDelay);
    ASSERT_EQ(attempts, std::vector<int>{1});
    EXPECT_TRUE(machine->waitForConnections(2));
}

// This program held up past the timeout (a loaded computer) says nothing about the machine:
// its replies may wait unread, so the first check after the hold-up keeps the link. A machine
// that stays silent afterwards is still timed out a timeout later.
TEST_F(LinkSupervisionTest, AHeldUpProgramDoesNotTimeTheMachineOut)
{
    machine->setSilent(true);
    ASSERT_TRUE(connectWifi());
    QSignalSpy lost(manager.get(), &ConnectionManager::disconnected);
    ASSERT_TRUE(manager->write(frame(MachinePacketType::REALTIME, "?")));
    ASSERT_TRUE(machine->waitForFrames(1));
    manager->readAll();
    clock->advance(kHeartbeatInterval);
    // No check for three timeouts, then one.
    clock->holdUp(3 * kHeartbeatTimeout);
    EXPECT_EQ(lost.count(), 0);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_FALSE(logged("Heartbeat timeout!"));
    const qint64 resumed = clock->nowMs();
    // Starts at 1 because one poll was already sent before the hold-up, and waitForFrames() takes
    // the total.
    int polls = 1;
    while (lost.isEmpty() && clock->nowMs() - resumed <= 2 * kHeartbeatTimeout) {
        ASSERT_TRUE(manager->write(frame(MachinePacketType::REALTIME, "?")));
        ASSERT_TRUE(machine->waitForFrames(++polls));
        manager->readAll();
        clock->advance(kHeartbeatInterval);
    }
    ASSERT_EQ(lost.count(), 1);
    // One interval more than for a plain silent peer, since the silence is measured anew from the
    // first check after the hold-up: at most 440 ms.
    EXPECT_LE(clock->nowMs() - resumed, kHeartbeatTimeout + 2 * kHeartbeatInterval);
    EXPECT_TRUE(logged("Heartbeat timeout! Last data: "));
}

TEST_F(LinkSupervisionTest, AnsweringPeerStaysConnected)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy lost(manager.get(), &ConnectionManager::disconnected);
    const qint64 opened = clock->nowMs();
    while (clock->nowMs() - opened < 3 * kHeartbeatTimeout) {
        ASSERT_TRUE(manager->write(frame(MachinePacketType::REALTIME, "?")));
        // readSome() blocks until the answer is in, so it is read before the clock moves on. Over
        // three timeouts, 1200 ms, the received data alone keeps the link up.
        ASSERT_FALSE(readSome().isEmpty());
        clock->advance(kHeartbeatInterval);
    }
    EXPECT_EQ(lost.count(), 0);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_TRUE(manager->isHeartbeatRunning());
    EXPECT_FALSE(logged("Heartbeat timeout!"));
}

TEST_F(LinkSupervisionTest, ErrorOnALinkThatStaysOpenIsNotADisconnect)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy errors(manager.get(), &ConnectionManager::errorOccurred);
    // Emits the stream's signal by name, without a real socket fault. The argument type has to
    // match the signal's signature, or the call returns false and the test stops here.
    ASSERT_TRUE(QMetaObject::invokeMethod(manager->stream(ConnectionType::Wifi), "errorOccurred",
                                          Q_ARG(QString, QStringLiteral("transient"))));
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }));
    clock->advance(kReconnectDelay * 3);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_FALSE(manager->isReconnecting());
    EXPECT_TRUE(attempts.empty());

    // Supervision still works: a real drop is reconnected.
    QSignalSpy succeeded(manager.get(), &ConnectionManager::reconnectSucceeded);
    // Shows that the reported error left no flag behind that would make the manager ignore a later
    // real drop.
    machine->dropLink();
    ASSERT_TRUE(waitForWifiDrops(1));
    clock->advance(kReconnectDelay);
    ASSERT_TRUE(waitUntil([&] { return succeeded.count() > 0; }));
}

TEST_F(LinkSupervisionTest, ManualCloseForgetsTheAddress)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy failed(manager.get(), &ConnectionManager::reconnectFailed);
    manager->close(true);
    ASSERT_TRUE(waitForWifiDrops(1));
    clock->advance(kReconnectDelay * 8);
    EXPECT_TRUE(attempts.empty());
    EXPECT_TRUE(manager->currentAddress().isEmpty());
    EXPECT_EQ(machine->connectionCount(), 1);

    // Fails immediately, because close(true) cleared the address along with the link.
    manager->startAutoReconnect();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(logged("No connection info in memory"));

    // The first close may have logged the same text, so the log is emptied to see that closing a
    // closed link does not report it again.
    logs.clear();
    manager->close(true);
    EXPECT_FALSE(logged("Disconnected from machine"));
}

TEST_F(LinkSupervisionTest, DeviceRemovalNeverReconnects)
{
    ASSERT_TRUE(connectWifi());
    states.clear();
    // The removal is reported by the USB stream although the open link is Wi-Fi; the manager still
    // closes that link, as the drop awaited below shows.
    ASSERT_TRUE(QMetaObject::invokeMethod(manager->stream(ConnectionType::Usb), "deviceRemoved",
                                          Q_ARG(QString, QStringLiteral("unplugged"))));
    ASSERT_TRUE(waitUntil([&] { return !states.empty(); }));
    EXPECT_EQ(states, std::vector<int>{10});
    ASSERT_TRUE(waitForWifiDrops(1));
    clock->advance(kReconnectDelay * 8);
    EXPECT_TRUE(attempts.empty());
    EXPECT_FALSE(manager->isConnected());
    EXPECT_TRUE(console.contains(
        QStringLiteral("Device disconnected: the connection is no longer available (unplugged).")));
}

} // namespace

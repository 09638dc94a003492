/*
 * Runs the connection manager against a fake machine on a local TCP link and checks state,
 * address, received bytes and heartbeat through opens, failed opens, replaced links and drops.
 * Uploads and downloads go over that same link, and one test lets a second thread use it while the
 * streams are being replaced. A second fixture puts a command dispatcher on top of the manager and
 * compares the frames that reach the machine with the signals the dispatcher emits. Much of this
 * happens through the event loop, so the tests wait for a condition before they check a result.
 */
#include "LinkTestSupport.h"
#include "MachineTestSupport.h"

#include <machine/AdvancedProcessingManager.h>
#include <machine/BaseStream.h>
#include <machine/CommandDispatcher.h>
#include <machine/FileTransferManager.h>
#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>
#include <machine/internal/USBStream.h>

#include <support/FreePort.h>
#include <support/LogCapture.h>
#include <support/QtPrinters.h>

#include <QPointer>
#include <QSignalSpy>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using fenrik::test::bytesOf;
using fenrik::test::frame;
using fenrik::test::RefusingPort;
using fenrik::test::kReconnectDelay;
using fenrik::test::LinkTest;
using fenrik::test::LogCapture;
using fenrik::test::waitUntil;
using Frame = FakeMachine::Frame;

TEST_F(LinkTest, ConnectsByTypeAndAddressAndPassesBytesBothWays)
{
    ASSERT_TRUE(connectWifi());
    EXPECT_TRUE(manager->isConnected());
    EXPECT_EQ(manager->connectionType(), ConnectionType::Wifi);
    EXPECT_EQ(manager->currentAddress(), address());
    // The two numbers are the states reported during one open. A failed open, tested next, also
    // starts with 2 but ends with 4 instead of 3.
    EXPECT_EQ(states, (std::vector<int>{2, 3}));
    EXPECT_TRUE(logged("Opening connection: type=WiFi, address=" + address().toStdString()));
    EXPECT_TRUE(manager->isHeartbeatRunning());

    // The spy is attached before the poll is written, because the machine's answer may be
    // announced as soon as the event loop runs.
    QSignalSpy announced(manager.get(), &ConnectionManager::sigDataReceived);
    ASSERT_TRUE(manager->write(frame(MachinePacketType::REALTIME, "?")));
    ASSERT_TRUE(machine->waitForFrames(1));
    // In this frame a1 is the real-time command and 3f the '?' it carries. Comparing raw bytes
    // keeps the check independent of the parser, which is used only for the reply below.
    EXPECT_EQ(machine->receivedBytes(), QByteArray::fromHex("86680004a13f353355aa"));

    const QByteArray reply = readSome();
    quint8 command = 0;
    QByteArray payload;
    ASSERT_TRUE(MachineFrame::parse(reply, command, payload)) << reply.toHex().constData();
    EXPECT_EQ(command, static_cast<quint8>(MachinePacketType::STATUS));
    EXPECT_EQ(payload, FakeMachine::DEFAULT_STATUS);
    // The reply must be announced exactly once, and with the same bytes that reading returned.
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toByteArray(), reply);
}

TEST_F(LinkTest, FailedOpenReportsFailureAndKeepsThePreviousAddress)
{
    ASSERT_TRUE(connectWifi());
    // Drops the states of the successful open, so that the list below holds those of the failed
    // attempt alone.
    states.clear();
    const RefusingPort closed;
    const QByteArray refused = "127.0.0.1:" + QByteArray::number(closed.port());
    EXPECT_FALSE(manager->openConnection(ConnectionType::Wifi, refused));
    EXPECT_FALSE(manager->isConnected());
    // The old link is gone, yet its address stays: an attempt that fails does not overwrite the
    // address of the last link that opened.
    EXPECT_EQ(manager->currentAddress(), address());
    EXPECT_EQ(states, (std::vector<int>{2, 4}));
    EXPECT_TRUE(logged("Connection failed to: " + refused.toStdString()));
}

TEST_F(LinkTest, AbsentUsbDeviceFailsWithoutStartingAReconnect)
{
    ASSERT_TRUE(connectWifi());
    EXPECT_FALSE(manager->openConnection(ConnectionType::Usb, "VID:1234:PID:5678"));
    EXPECT_TRUE(logged("Connection failed to: VID:1234:PID:5678"));
    // A failed open is not a dropped link: nothing may be reconnected, not
    // even once the Wi-Fi link's close has been reported.
    ASSERT_TRUE(waitForWifiDrops(1));
    EXPECT_FALSE(manager->isReconnecting());
    EXPECT_FALSE(clock->hasPending());
    // Still one connection in total, the one made at the start, so no attempt was made behind the
    // test's back.
    EXPECT_EQ(machine->connectionCount(), 1);
    EXPECT_TRUE(manager->currentUsbDeviceInfo().deviceId().isEmpty());
}

TEST_F(LinkTest, DiscoveredDevicesNeedAnIdentifierAndAnAddress)
{
    struct Case
    {
        DiscoveredDevice device;
        QByteArray address;
    };
    // The type number selects the field that gives the address. Type 1 joins IP and port and needs
    // both, so port 0 or an empty IP gives an empty address. Types 2 and 3 use the device path.
    // Type 7 gives nothing, although both a path and an IP are filled in.
    const std::vector<Case> cases = {
        {{"id", "net", 1, "", "10.0.0.5", 2222}, "10.0.0.5:2222"},
        {{"id", "net", 1, "", "10.0.0.5", 0}, ""},
        {{"id", "net", 1, "", "", 2222}, ""},
        {{"id", "serial", 2, "/dev/ttyUSB0", "", 0}, "/dev/ttyUSB0"},
        {{"id", "ble", 3, "/dev/rfcomm0", "", 0}, "/dev/rfcomm0"},
        {{"id", "other", 7, "/dev/x", "1.2.3.4", 1}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConnectionManager::connectionAddressFor(c.device), c.address)
            << c.device.name.toStdString();

    // Address and port are good here and would connect, so the refusal can come only from the
    // empty identifier.
    EXPECT_FALSE(manager->connectToDevice({"", "nameless", 1, "", "127.0.0.1", port}));
    EXPECT_TRUE(logged("Invalid device: empty ID"));
    EXPECT_FALSE(manager->connectToDevice({"id", "no port", 1, "", "127.0.0.1", 0}));
    EXPECT_TRUE(logged("Cannot determine connection address for device"));
    EXPECT_TRUE(manager->connectToDevice({"id", "fake", 1, "", "127.0.0.1", port}));
    EXPECT_TRUE(manager->isConnected());
}

TEST_F(LinkTest, WriteWithoutLinkFails)
{
    EXPECT_FALSE(manager->write(QByteArray("x")));
    EXPECT_TRUE(logged("Cannot send data: not connected"));
}

TEST_F(LinkTest, ReopenDropsPartialFrameOfTheOldLink)
{
    StateMachineManager receiver;
    QSignalSpy replies(&receiver, &StateMachineManager::normalInfoReceived);
    ASSERT_TRUE(connectWifi());
    // The old link dies in the middle of a long frame: only its first bytes
    // arrive. Kept, its header would hold back the new link's replies until
    // 2000 more bytes came.
    machine->sendRaw(frame(MachinePacketType::NORMAL_INFO, QByteArray(2000, 'x')).left(6));
    // Waits until exactly the six cut-off bytes sit in the receiver. Reopening earlier would leave
    // nothing to drop, and the test would pass without showing anything.
    ASSERT_TRUE(waitUntil([&] {
        manager->feedReceiver(receiver);
        return receiver.bufferedSize() == 6;
    }));

    // Opens a second link to the same machine, which replaces the first. The leftover bytes must
    // be gone before the new link's first frame is parsed.
    ASSERT_TRUE(connectWifi());
    machine->sendFrame(MachinePacketType::NORMAL_INFO, "fresh");
    // The receiver is fed again on each pass, since the frame may arrive at any time or in several
    // pieces.
    ASSERT_TRUE(waitUntil([&] {
        manager->feedReceiver(receiver);
        return replies.count() > 0;
    }));
    EXPECT_EQ(replies.at(0).at(0).toByteArray(), QByteArray("fresh"));
}

TEST_F(LinkTest, LateDisconnectReportOfReplacedLinkKeepsTheNewAddress)
{
    // A second machine on its own port gives the new link a different address, so a late report
    // that changed or cleared the address would be noticed.
    FakeMachine second;
    const quint16 secondPort = second.listenTcp();
    ASSERT_TRUE(connectWifi());
    const QByteArray secondAddress = "127.0.0.1:" + QByteArray::number(secondPort);
    ASSERT_TRUE(manager->openConnection(ConnectionType::Wifi, secondAddress));
    ASSERT_TRUE(second.waitForConnections(1));
    // The first link's close is reported through the event loop, after the new open.
    ASSERT_TRUE(waitForWifiDrops(1));
    EXPECT_EQ(manager->currentAddress(), secondAddress);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_FALSE(manager->isReconnecting());

    // And the new link is still supervised as an ordinary one: its drop reconnects.
    QSignalSpy reconnected(manager.get(), &ConnectionManager::reconnectSucceeded);
    second.dropLink();
    // Two drops in all: the late report of the replaced link, already counted, and the one just
    // caused.
    ASSERT_TRUE(waitForWifiDrops(2));
    // The reconnect waits on the fixture's clock rather than on real time, so it becomes due only
    // when the test moves that clock forward.
    clock->advance(kReconnectDelay);
    ASSERT_TRUE(waitUntil([&] { return reconnected.count() > 0; }));
    // The count includes the first open on this machine, so 2 means one reconnect.
    EXPECT_TRUE(second.waitForConnections(2));
}

// The controller's I/O thread keeps reading and polling the link while the
// owner thread replaces the streams and opens a new link on them, round
// after round: it must only ever use streams that are alive, and get each new
// link's bytes.
TEST_F(LinkTest, IoThreadUsesTheLinkSafelyWhileTheStreamsAreReplaced)
{
    // Qt's own warnings too, such as a stream's mutex destroyed while held.
    LogCapture log;
    // Both threads log now; the fixture's list belongs to this one.
    manager->setLogCallback({});
    // Built once before the thread starts; after that the thread only reads it.
    const std::vector<uint8_t> poll = bytesOf(frame(MachinePacketType::REALTIME, "?"));
    std::atomic<bool> stop{false};
    std::atomic<int> chunks{0};
    std::thread io([&] {
        while (!stop.load()) {
            // The link may be replaced between this check and the write, so the write's result is
            // ignored. A write may fail during the swap, but it must not touch a destroyed stream.
            if (manager->isConnected())
                manager->write(poll);
            // The result is not needed: the call is here to use the stream from this thread at the
            // same time as the owner thread replaces it.
            manager->hasData();
            if (!manager->readAll().isEmpty())
                ++chunks;
        }
    });

    // A QPointer turns null when its object is destroyed, so the old streams can be checked at the
    // end without being touched.
    std::vector<QPointer<BaseStream>> replaced;
    for (int round = 0; round < 100 && !HasFatalFailure(); ++round) {
        for (ConnectionType type :
             {ConnectionType::Usb, ConnectionType::Wifi, ConnectionType::Serial})
            replaced.emplace_back(manager->stream(type));
        manager->initialize();
        // Taken after the streams were replaced and before the new link opens, so the wait below
        // looks for bytes read in this round and not in an earlier one.
        const int before = chunks.load();
        ASSERT_TRUE(connectWifi()) << "round " << round;
        ASSERT_TRUE(waitUntil([&] { return chunks.load() > before; })) << "round " << round;
    }
    // The thread uses the flag, the counter and the poll by reference, so it has to end before
    // they go out of scope. Once it is joined, nothing is using the old streams when they are
    // checked.
    stop = true;
    io.join();

    // Each stream noted during the rounds must have been destroyed by now, so replacing them leaks
    // none.
    for (const QPointer<BaseStream> &old : replaced)
        EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(log.contains(QStringLiteral("destroying locked mutex")));
}

TEST_F(LinkTest, TransfersRunThroughTheOpenLinkAndRestoreTheHeartbeat)
{
    ASSERT_TRUE(connectWifi());
    QSignalSpy finished(manager.get(), &ConnectionManager::sigTransferFinished);
    const QByteArray content(3000, 'g');
    ASSERT_TRUE(manager->uploadData(content, QStringLiteral("/sd/job.nc")));
    // The heartbeat pauses for the length of the transfer. The refused calls below must not start
    // it again, since the first upload is still running.
    EXPECT_FALSE(manager->isHeartbeatRunning());
    // A second upload is refused by the manager; a download by the engine,
    // which must not leave the download flag set behind it.
    EXPECT_FALSE(manager->uploadData(content, QStringLiteral("/sd/other.nc")));
    EXPECT_TRUE(logged("Another file transfer is in progress"));
    EXPECT_FALSE(manager->downloadFile(QStringLiteral("/sd/job.nc"),
                                       QDir(settingsDir.path()).filePath("copy.nc")));
    EXPECT_FALSE(manager->isHeartbeatRunning());

    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    // The signal's first argument tells an upload's success from a download's, and the third is
    // the plain result.
    EXPECT_EQ(finished.at(0).at(0).value<TransState>(), UPLOAD_SUCCESS);
    EXPECT_TRUE(finished.at(0).at(2).toBool());
    EXPECT_EQ(machine->file(QStringLiteral("/sd/job.nc")), content);
    EXPECT_TRUE(manager->isHeartbeatRunning());
    // The engine takes one transfer at a time, so the test waits until it is really done with the
    // upload before asking for a download.
    manager->fileTransferManager()->waitForFinished();

    const QString local = QDir(settingsDir.path()).filePath("copy.nc");
    // Without this, index 0 would still be the upload's result and the wait below would end at
    // once.
    finished.clear();
    ASSERT_TRUE(manager->downloadFile(QStringLiteral("/sd/job.nc"), local));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(finished.at(0).at(0).value<TransState>(), DOWNLOAD_SUCCESS);
    QFile copy(local);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), content);
}

TEST_F(LinkTest, TransferRefusedWhenNotConnected)
{
    EXPECT_FALSE(manager->uploadData("x", QStringLiteral("/sd/x")));
    EXPECT_TRUE(logged("Cannot upload: not connected"));
    EXPECT_FALSE(manager->downloadFile(QStringLiteral("/sd/x"), QStringLiteral("/tmp/x")));
    EXPECT_TRUE(logged("Cannot download: not connected"));
}

// The dispatcher writing through a connected manager to the fake machine.
class DispatcherTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        dispatcher = std::make_unique<CommandDispatcher>(manager.get());
        dispatcher->setLogCallback([this](LogLevel level, const std::string &message) {
            logs.emplace_back(level, message);
        });
        // The context object is the receiver, which ties these connections to its lifetime.
        QObject::connect(dispatcher.get(), &CommandDispatcher::commandExecuted, &context,
                         [this](const QString &c) { executed.append(c); });
        // A failure is kept as "command|reason", so one string comparison covers both parts.
        QObject::connect(
            dispatcher.get(), &CommandDispatcher::commandFailed, &context,
            [this](const QString &c, const QString &e) { failed.append(c + "|" + e); });
    }

    void TearDown() override
    {
        // The dispatcher works on a pointer to the fixture's manager, so it has to go before the
        // base fixture is torn down.
        dispatcher.reset();
        LinkTest::TearDown();
    }

    QList<Frame> framesAfter(int count)
    {
        // A non-void function cannot use ASSERT_TRUE. After a timeout it records the failure and
        // still returns what has arrived, so callers check the size before they index the list.
        EXPECT_TRUE(machine->waitForFrames(count));
        return machine->receivedFrames();
    }

    QStringList executed;
    QStringList failed;
    std::unique_ptr<CommandDispatcher> dispatcher;
};

TEST_F(DispatcherTest, FramesEachKindOfSendByteExact)
{
    ASSERT_TRUE(connectWifi());
    // With true as the second argument the poll goes out without a commandExecuted signal. The
    // Ctrl-X of emergencyStop() is a real-time frame as well, but it does appear in the list
    // below.
    dispatcher->sendRealtimeCommand('?', true);
    ASSERT_TRUE(machine->waitForFrames(1));
    EXPECT_EQ(machine->receivedBytes(), QByteArray::fromHex("86680004a13f353355aa"));
    EXPECT_TRUE(executed.isEmpty());

    dispatcher->home();
    dispatcher->emergencyStop();
    dispatcher->executeCommandBytes("diagnose\n", false);
    // One file command comes without a line feed and the next with one. Both must arrive with
    // exactly one, in escaped form.
    dispatcher->sendFileCommand(QStringLiteral("download /sd/a.nc"));
    dispatcher->sendFileCommand(QStringLiteral("upload /sd/b.nc\n"));
    // The count of six includes the poll sent at the start.
    const QList<Frame> frames = framesAfter(6);
    ASSERT_GE(frames.size(), 6);
    const std::vector<std::pair<int, QByteArray>> expected = {
        {0xA1, "?"},
        {0xA2, "$H"},
        {0xA1, "\x18"},
        {0xA2, "diagnose\n"},
        // Spaces become 0x01 and the line feed its hexadecimal escape.
        {0xB0, "download\x01/sd/a.nc\\x0a"},
        {0xB0, "upload\x01/sd/b.nc\\x0a"},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frames[i].command, expected[i].first) << i;
        EXPECT_EQ(frames[i].payload, expected[i].second) << i;
    }
    // Five entries for six frames, because the poll is not reported. File commands are reported in
    // their escaped form, as sent.
    EXPECT_EQ(executed, (QStringList{"$H", "\x18", "diagnose\n", "download\x01/sd/a.nc\\x0a",
                                     "upload\x01/sd/b.nc\\x0a"}));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(logged("Emergency stop command executed"));
}

TEST_F(DispatcherTest, ClosedLinkFailsAndEmptyCommandsSendNothing)
{
    // Runs before any link is opened, so the command must be reported as failed and not kept for
    // later: the poll further down is the first frame the machine gets.
    dispatcher->executeCommand(QStringLiteral("$H"));
    EXPECT_EQ(failed, QStringList{"$H|Not connected to machine"});

    ASSERT_TRUE(connectWifi());
    failed.clear();
    dispatcher->executeCommand(QString());
    dispatcher->executeCommandBytes(QByteArray());
    dispatcher->sendFileCommand(QString());
    // Whatever went out before it reaches the machine before this poll.
    dispatcher->sendRealtimeCommand('?', true);
    // Exactly one frame may arrive. A frame sent by one of the three empty commands would stand
    // before the poll and make the count larger.
    const QList<Frame> frames = framesAfter(1);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].command, 0xA1);
    EXPECT_TRUE(executed.isEmpty());
    // An empty command is only logged: it raises neither signal, unlike a command sent without a
    // link.
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(logged("Attempted to execute empty command"));
    EXPECT_TRUE(logged("Attempted to execute empty multi-char command"));
    EXPECT_TRUE(logged("Attempted to execute empty transfile command"));
}

TEST_F(DispatcherTest, WifiJoinGoesOutWholeButIsEchoedMasked)
{
    // The password is masked in the failure signal too, not only after a successful send. The
    // network name and the trailing option stay readable.
    dispatcher->executeCommand(QStringLiteral("wlan home s3cret -e"));
    EXPECT_EQ(failed, QStringList{"wlan home *** -e|Not connected to machine"});

    ASSERT_TRUE(connectWifi());
    dispatcher->executeCommand(QStringLiteral("wlan home s3cret -e"));
    const QList<Frame> frames = framesAfter(1);
    ASSERT_EQ(frames.size(), 1);
    // The mask must not reach the frame: the machine needs the real password to join.
    EXPECT_EQ(frames[0].payload, QByteArray("wlan home s3cret -e"));
    EXPECT_EQ(executed, QStringList{"wlan home *** -e"});
}

TEST_F(DispatcherTest, CommandNoFrameCanCarryFailsAndSendsNothing)
{
    ASSERT_TRUE(connectWifi());
    const int limit = MachineFrame::MAX_PAYLOAD_SIZE;
    // The text is plain ASCII, so its number of characters equals its number of bytes in UTF-8,
    // and the limit is hit exactly.
    const QString longest(limit, QLatin1Char('G'));
    const QString tooLong(limit + 1, QLatin1Char('G'));
    const std::vector<std::pair<const char *, std::function<void()>>> sends = {
        {"command", [&] { dispatcher->executeCommand(tooLong); }},
        {"command bytes", [&] { dispatcher->executeCommandBytes(tooLong.toUtf8()); }},
        {"queued command", [&] { dispatcher->queueCommand(tooLong); }},
        // The line feed the file command adds makes it one byte too long.
        {"file command", [&] { dispatcher->sendFileCommand(longest); }},
    };
    for (const auto &send : sends) {
        failed.clear();
        send.second();
        // The queued command is not sent inside the call but later from the event loop, so the
        // failure is awaited in the same way for all four.
        ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); })) << send.first;
        // Each attempt must be reported once, even where one kind of send passes through another
        // on its way out.
        EXPECT_EQ(failed.size(), 1) << send.first;
        EXPECT_TRUE(failed.at(0).endsWith(QStringLiteral("|Command too long for one frame")))
            << send.first;
    }
    EXPECT_TRUE(executed.isEmpty());
    EXPECT_TRUE(logged("Cannot send packet: payload of " + std::to_string(limit + 1) +
                       " bytes exceeds the frame limit of " + std::to_string(limit)));

    // The longest that fits goes out whole, and is the first thing the machine gets.
    dispatcher->executeCommand(longest);
    EXPECT_EQ(executed, QStringList{longest});
    // Waits for the full number of bytes, since a frame this large can arrive in several pieces.
    ASSERT_TRUE(machine->waitForReceivedBytes(limit + MachineFrame::OVERHEAD));
    // Compares all that was received since the link opened, so a single byte sent by a refused
    // command would also fail the test.
    EXPECT_EQ(machine->receivedBytes(), frame(MachinePacketType::COMMAND, longest.toUtf8()));
}

TEST_F(DispatcherTest, QueuedLinesAreSentInOrderOncePerLine)
{
    ASSERT_TRUE(connectWifi());
    dispatcher->queueCommand(QStringLiteral("G0 X1"));
    dispatcher->queueCommand(QStringLiteral("G0 X2"));
    // The sizes 1 and 2 show that queueing sends nothing by itself: the first line is still
    // waiting when the second one joins it.
    EXPECT_TRUE(logged("Command queued: G0 X1 (queue size: 1)"));
    EXPECT_TRUE(logged("Command queued: G0 X2 (queue size: 2)"));
    // Waiting lets the event loop run, and that is what empties the queue.
    ASSERT_TRUE(waitUntil([&] { return dispatcher->queueSize() == 0; }));
    // Whatever went out before it reaches the machine before this poll.
    dispatcher->sendRealtimeCommand('?', true);
    const QList<Frame> frames = framesAfter(3);
    // Two lines and the poll make three frames. A line sent twice would give four or push the poll
    // out of third place.
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0].payload, QByteArray("G0 X1"));
    EXPECT_EQ(frames[1].payload, QByteArray("G0 X2"));
    EXPECT_EQ(frames[2].command, 0xA1);
    EXPECT_EQ(executed, (QStringList{"G0 X1", "G0 X2"}));
}

TEST_F(DispatcherTest, ConfigQueryReplyRuleSkipsChatter)
{
    ASSERT_TRUE(connectWifi());
    // sendCommandSync() does not return until it has its answer, so the replies must come from
    // another thread.
    std::thread feeder([this] {
        // The replies count only once the command is waiting for them.
        while (!dispatcher->isWaitingForResponse())
            std::this_thread::yield();
        // Of the three lines only the middle one answers the question. The "ok" before it must not
        // end the wait, and "later" must not replace the answer already found.
        dispatcher->onRawDataReceived("ok");
        dispatcher->onRawDataReceived("spindle.max is set to 24000");
        dispatcher->onRawDataReceived("later");
    });
    const QString reply = dispatcher->sendCommandSync(QStringLiteral("config-get spindle.max"));
    feeder.join();
    EXPECT_EQ(reply, QStringLiteral("spindle.max is set to 24000"));
    // The waiting flag has to be cleared again, otherwise lines that come in later would be taken
    // for a reply.
    EXPECT_FALSE(dispatcher->isWaitingForResponse());
}

TEST_F(DispatcherTest, LevelingCancelGoesOutAsRealtimeCharacter)
{
    ASSERT_TRUE(connectWifi());
    AdvancedProcessingManager module;
    // The module reaches the machine by two separate routes: text lines go through the dispatcher
    // as commands, single characters as real-time frames.
    module.setCommandExecutor([this](const std::string &line) {
        dispatcher->executeCommand(QString::fromStdString(line));
    });
    module.setRealtimeSender([this](quint8 c) { dispatcher->sendRealtimeCommand(c); });
    module.startAutoLeveling(2, 2, false);
    ASSERT_TRUE(module.cancelLeveling());
    // Two frames are expected: the command that starts the leveling, then the cancel. The cancel
    // must be a real-time 0xA1 frame holding Ctrl-X, not a 0xA2 command line.
    const QList<Frame> frames = framesAfter(2);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].command, 0xA2);
    EXPECT_EQ(frames[1].command, 0xA1);
    EXPECT_EQ(frames[1].payload, QByteArray("\x18"));
}

} // namespace

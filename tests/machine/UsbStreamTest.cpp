/*
 * Runs USBStream against a fake libusb backend, covering open, transfer, pause, close, reset and
 * device loss without hardware. The fixture plugs in one machine and looks up its device id; a
 * test then opens the stream, plays the machine by completing IN transfers, and reads what the
 * stream sent from bus.written(), which accumulates over the test. Completions and calls from
 * other threads are served while the test thread sits in waitUntil, so most results are waited
 * for. The stream must be gone and its device closed before the bus is destroyed. The last test
 * takes the same path through a ConnectionManager.
 */
#include "../usblink/FakeUsbBackend.h"
#include "ManualLinkClock.h"
#include "MachineTestSupport.h"
#include "fake/FakeTransferPeer.h"

#include <machine/ConnectionManager.h>
#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>
#include <machine/internal/USBStream.h>
#include <machine/XMODEM.h>

#include <usblink/QUsb.h>

#include <support/Wait.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using fenrik::test::bytesOf;
using fenrik::test::frame;
using fenrik::test::ManualLinkClock;
using fenrik::test::qbytes;
using fenrik::test::waitUntil;

// The high bit of a USB endpoint address marks the direction towards the host, so this is IN
// endpoint 1.
constexpr uint8_t kUsbIn = 0x81;
// What one completed IN transfer of the machine carries at most.
constexpr int kUsbChunk = 512;

class UsbStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handle = bus.plug(FakeUsbBackend::bulkDevice(USBStream::MACHINE_VID, USBStream::MACHINE_PID, 1, {2},
                                            QStringLiteral("M1")));
        const QList<QUsbDeviceInfo> found =
            QUsb::findBulkDevices(USBStream::MACHINE_VID, USBStream::MACHINE_PID);
        // The id is taken from the library's own search, not put together by hand. A failed
        // assertion here skips the test body, but TearDown still runs, with a null stream that
        // reset() accepts.
        ASSERT_EQ(found.size(), 1);
        deviceId = found.first().deviceId();
        stream = std::make_unique<USBStream>();
    }

    void TearDown() override
    {
        stream.reset();
        // The device closes on a thread of its own; the bus must outlive it.
        ASSERT_TRUE(waitUntil([&] { return USBStream::devicesClosing() == 0; }));
        // A handle still open here means that some path of the test opened the device without
        // closing it.
        EXPECT_EQ(bus.openHandles(), 0);
    }

    bool openStream() { return stream->open(deviceId.toStdString()); }

    void feedMachine(const QByteArray &bytes)
    {
        // Cuts the bytes as the device would deliver them: 1100 bytes become completions of 512,
        // 512 and 76. An empty array completes nothing.
        for (int at = 0; at < bytes.size(); at += kUsbChunk)
            bus.feedIn(kUsbIn, LIBUSB_TRANSFER_COMPLETED, bytes.mid(at, kUsbChunk));
    }

    // Hands what the program wrote since the last call to the peer.
    void pumpPeer(FakeTransferPeer &peer)
    {
        // Works on one snapshot, since the engine may write more while the peer handles this part.
        // With 10 bytes seen and 25 in the snapshot, the peer gets the last 15; anything written
        // meanwhile is picked up by the next call.
        const QByteArray all = bus.written();
        if (all.size() > writtenSeen) {
            peer.feed(all.mid(writtenSeen));
            writtenSeen = all.size();
        }
    }

    // Declared before the stream, so that it is destroyed after it.
    FakeUsbBackend bus;
    int handle = -1;
    QString deviceId;
    std::unique_ptr<USBStream> stream;
    // How many bytes of bus.written() the peer already has. It only grows, as bus.written() does
    // within the upload.
    int writtenSeen = 0;
};

TEST_F(UsbStreamTest, OpensTheNamedDeviceAndWritesReachIt)
{
    QSignalSpy opened(stream.get(), &USBStream::portOpened);
    ASSERT_TRUE(openStream());
    // Checked without waiting: the signal is out by the time open returns.
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(stream->isOpen());
    EXPECT_EQ(stream->connectedDeviceInfo().deviceId(), deviceId);
    EXPECT_EQ(stream->statusText(),
              "USB Stream - VID: 0x303a, PID: 0x4002, Serial: M1, Interface: 0, Connected: Yes");

    const QByteArray command = frame(MachinePacketType::COMMAND, "?");
    ASSERT_TRUE(stream->write(bytesOf(command)));
    EXPECT_TRUE(waitUntil([&] { return bus.written() == command; }));
}

TEST_F(UsbStreamTest, UnknownIdentifierDoesNotOpen)
{
    QSignalSpy opened(stream.get(), &USBStream::portOpened);
    // These ids match nothing on the bus. The refused open leaves the stream as it was: no signal,
    // and writes are turned down.
    EXPECT_FALSE(stream->open("VID:1234:PID:5678"));
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(stream->statusText(), "USB Stream - Not connected");
    EXPECT_FALSE(stream->write(bytesOf("x")));
}

TEST_F(UsbStreamTest, ReceivedBytesAreBufferedAndPushed)
{
    ASSERT_TRUE(openStream());
    QSignalSpy pushed(stream.get(), &BaseStream::dataReceived);
    feedMachine("ok 1\n");
    ASSERT_TRUE(waitUntil([&] { return stream->hasData(); }));
    EXPECT_EQ(qbytes(stream->readAll()), QByteArray("ok 1\n"));
    EXPECT_FALSE(stream->hasData());
    // The signal and the buffer each carry the bytes; a listener takes nothing away from readAll.
    // One completion makes one push.
    ASSERT_EQ(pushed.count(), 1);
    EXPECT_EQ(pushed.at(0).at(0).toByteArray(), QByteArray("ok 1\n"));
}

TEST_F(UsbStreamTest, PauseKeepsOrdinaryTrafficOffTheTransferBytes)
{
    ASSERT_TRUE(openStream());
    feedMachine("stale");
    ASSERT_TRUE(waitUntil([&] { return stream->hasData(); }));
    stream->pauseOtherOperations();
    // What came before the pause is not the transfer's.
    EXPECT_FALSE(stream->hasData());
    EXPECT_FALSE(stream->write(bytesOf("poll")));

    feedMachine("frame");
    std::vector<uint8_t> got;
    // This read may block for up to 30 seconds, so it gets its own thread while this one goes on
    // serving events.
    std::thread reader([&] { got = stream->readForTransfer(5, 30.0); });
    ASSERT_TRUE(waitUntil([&] { return !got.empty(); }));
    reader.join();
    EXPECT_EQ(qbytes(got), QByteArray("frame"));
    // The transfer's bytes never show up for an ordinary reader.
    EXPECT_TRUE(stream->readAll().empty());

    stream->sendForTransfer(bytesOf("ack"));
    // Exactly "ack": the "poll" refused during the pause was dropped, not queued. After the resume
    // only the new one follows, giving "ackpoll".
    EXPECT_TRUE(waitUntil([&] { return bus.written() == "ack"; }));

    stream->resumeOtherOperations();
    EXPECT_TRUE(stream->write(bytesOf("poll")));
    EXPECT_TRUE(waitUntil([&] { return bus.written() == "ackpoll"; }));
}

TEST_F(UsbStreamTest, CloseEndsAWaitingRead)
{
    ASSERT_TRUE(openStream());
    QSignalSpy closed(stream.get(), &USBStream::portClosed);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // No byte is fed and the limit is 600 seconds, so a close that left the reader asleep
        // would hold up the join below for ten minutes.
        stream->read(4, 600.0);
        done = true;
    });
    // The reader is waiting once no byte is left to take; close must wake it.
    stream->close();
    reader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(stream->isOpen());
}

TEST_F(UsbStreamTest, VanishedDeviceIsReportedOnce)
{
    ASSERT_TRUE(openStream());
    QSignalSpy removed(stream.get(), &USBStream::deviceRemoved);
    // The status libusb gives a transfer whose device has been disconnected. It carries no bytes,
    // only the news of the loss.
    bus.feedIn(kUsbIn, LIBUSB_TRANSFER_NO_DEVICE, {});
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 1; }));
    EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("USB transfer reported no device"));
    bus.feedIn(kUsbIn, LIBUSB_TRANSFER_NO_DEVICE, {});
    // Completions arrive in order: once these bytes are in, the second loss was handled.
    feedMachine("after");
    ASSERT_TRUE(waitUntil([&] { return stream->hasData(); }));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(stream->isOpen());
}

TEST_F(UsbStreamTest, RefusedWriteToAnUnpluggedDeviceReportsItsLoss)
{
    ASSERT_TRUE(openStream());
    QSignalSpy removed(stream.get(), &USBStream::deviceRemoved);
    bus.unplug(handle);
    // The expected reason has two parts, a failed write and a missing device, so the test sets up
    // both: the device is off the bus and the next submit is refused.
    bus.nextSubmitError = LIBUSB_ERROR_NO_DEVICE;
    EXPECT_FALSE(stream->write(bytesOf("?")));
    // Not waited for: the loss is reported from within the failing write.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(),
              QStringLiteral("USB write failed and device is gone"));
}

TEST_F(UsbStreamTest, UploadRunsOverTheStream)
{
    ASSERT_TRUE(openStream());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray content;
    for (int i = 0; i < 3000; ++i)
        content.append(char('a' + i % 26));
    const std::string path = dir.filePath(QStringLiteral("job.nc")).toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(content.constData(), content.size());
    }
    // Read, changed and set back as a whole, so that the other timings keep their values. Only the
    // pause between packets goes, to keep the test short.
    XMODEM::Timing timing = stream->engine().timing();
    timing.packetPause = std::chrono::milliseconds(0);
    stream->engine().setTiming(timing);

    // What the peer answers goes back to the stream as IN completions, so the engine reads it as
    // it would read a machine.
    FakeTransferPeer peer([this](const QByteArray &bytes) { feedMachine(bytes); });
    // The peer learns of the upload directly; this command does not pass through the stream.
    peer.feed(FakeTransferPeer::fileCommand(QStringLiteral("upload"), QStringLiteral("/job.nc")));
    // The engine blocks its thread; this one plays the machine.
    std::atomic<int> outcome{-1};
    std::thread transfer([&] {
        outcome = stream->sendFile(path, FakeTransferPeer::md5Hex(content).toStdString(), {})
                      ? 1
                      : 0;
    });
    // Each poll carries the engine's new output to the peer, whose replies let the engine go on.
    // Without this pumping the two would wait for each other. The outcome stays -1 while the
    // transfer runs, then becomes 1 for success or 0 for failure.
    const bool finished = waitUntil([&] {
        pumpPeer(peer);
        return outcome.load() >= 0;
    }, 60000);
    // Cancel comes before the join, which could otherwise wait on a stuck engine. The assertion
    // comes after it, because leaving the test with a joinable std::thread would terminate the
    // program.
    if (!finished)
        stream->cancelTransfer();
    transfer.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_EQ(peer.file(QStringLiteral("/job.nc")), content);
    // Resumed: ordinary writes go through again.
    EXPECT_TRUE(stream->write(bytesOf("?")));
}

TEST_F(UsbStreamTest, ResetDropsTheDeviceAndTheNextOpenStartsAfresh)
{
    ASSERT_TRUE(openStream());
    QSignalSpy closed(stream.get(), &USBStream::portClosed);
    QSignalSpy opened(stream.get(), &USBStream::portOpened);
    std::atomic<bool> readDone{false};
    std::thread reader([&] {
        stream->read(4, 600.0);
        readDone = true;
    });
    // Asked from another thread, the reset runs on the stream's.
    std::atomic<bool> resetDone{false};
    std::thread resetter([&] {
        stream->resetDevice();
        resetDone = true;
    });
    // The reset needs this thread to serve it, so joining the resetter at once would deadlock. The
    // same wait shows that the reset also ends the pending read.
    ASSERT_TRUE(waitUntil([&] { return resetDone.load() && readDone.load(); }));
    resetter.join();
    reader.join();
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(stream->inEndpoint(), nullptr);
    // A reset is not announced as a close, so listeners to portClosed hear nothing.
    EXPECT_EQ(closed.count(), 0);
    // Checked without waiting, unlike in TearDown: once resetDevice has returned, the device must
    // already be released.
    EXPECT_EQ(bus.openHandles(), 0);

    ASSERT_TRUE(openStream());
    // The spy was attached after the first open, so it counts only the second one.
    EXPECT_EQ(opened.count(), 1);
    ASSERT_TRUE(stream->write(bytesOf("?")));
    EXPECT_TRUE(waitUntil([&] { return bus.written() == "?"; }));
    feedMachine("ok");
    ASSERT_TRUE(waitUntil([&] { return stream->hasData(); }));
    EXPECT_EQ(qbytes(stream->readAll()), QByteArray("ok"));
}

TEST_F(UsbStreamTest, CancelledEndpointsRecover)
{
    ASSERT_TRUE(openStream());
    QUsbEndpoint *in = stream->inEndpoint();
    ASSERT_NE(in, nullptr);
    // Reading stops: nothing re-arms the cancelled read.
    in->setPolling(false);
    in->cancelTransfer();
    // The cancelled read has to come back first. Were it still pending, it could take the bytes
    // fed below, and the count of reads would not be settled.
    ASSERT_TRUE(waitUntil([&] { return bus.pendingTransfers() == 0 && bus.eventsDrained(); }));
    const int reads = bus.submittedReads();
    feedMachine("after");
    // With no read in flight the bytes stay on the bus, and nothing may submit a new read for
    // them.
    EXPECT_EQ(bus.submittedReads(), reads);

    // Recovery puts a read back in place, which then picks up the bytes that have been waiting.
    EXPECT_TRUE(stream->recoverCanceledEndpoint(in));
    ASSERT_TRUE(waitUntil([&] { return stream->hasData(); }));
    EXPECT_EQ(qbytes(stream->readAll()), QByteArray("after"));
    // Reading goes on after the first chunk.
    feedMachine("more");
    ASSERT_TRUE(waitUntil([&] { return stream->hasData(); }));
    EXPECT_EQ(qbytes(stream->readAll()), QByteArray("more"));

    // The OUT endpoint was not cancelled here; recovering it must still succeed and leave it able
    // to write.
    EXPECT_TRUE(stream->recoverCanceledEndpoint(stream->outEndpoint()));
    ASSERT_TRUE(stream->write(bytesOf("?")));
    EXPECT_TRUE(waitUntil([&] { return bus.written() == "?"; }));

    // Only the open device's endpoints.
    EXPECT_FALSE(stream->recoverCanceledEndpoint(nullptr));
    stream->close();
    EXPECT_FALSE(stream->recoverCanceledEndpoint(in));
}

TEST_F(UsbStreamTest, OpenByIdsPicksTheMatchingInterface)
{
    FakeUsbBackend::Device second = FakeUsbBackend::bulkDevice(
        USBStream::MACHINE_VID, USBStream::MACHINE_PID, 1, {5}, QStringLiteral("M2"));
    // Same ids as the first machine, but interface number 1 where M1 has 0, so only the interface
    // tells openMachine(1) which of them to take.
    second.configs[0].interfaces[0][0].number = 1;
    bus.plug(second);
    bus.plug(FakeUsbBackend::bulkDevice(0x1234, 0x5678, 1, {6}, QStringLiteral("M3")));

    ASSERT_TRUE(stream->openMachine(1));
    EXPECT_EQ(stream->connectedDeviceInfo().serialNumber(), QStringLiteral("M2"));
    EXPECT_EQ(stream->connectedDeviceInfo().interfaceNumber(), 1);

    // Called while M2 is open: the stream switches to M1. M1's interface is 0, so 255 here does
    // not restrict the match to an interface of that number.
    ASSERT_TRUE(stream->openDevice(USBStream::MACHINE_VID, USBStream::MACHINE_PID,
                                   QStringLiteral("M1"), 255));
    EXPECT_EQ(stream->connectedDeviceInfo().deviceId(), deviceId);

    // Attached after the successful opens, so the zero counts below mean that a failed search
    // neither closes nor reopens anything.
    QSignalSpy opened(stream.get(), &USBStream::portOpened);
    QSignalSpy closed(stream.get(), &USBStream::portClosed);
    // A serial number is matched exactly; no match leaves the open device be.
    EXPECT_FALSE(stream->openDevice(USBStream::MACHINE_VID, USBStream::MACHINE_PID,
                                    QStringLiteral("m1"), 255));
    EXPECT_FALSE(stream->openMachine(3));
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(stream->connectedDeviceInfo().deviceId(), deviceId);
}

TEST_F(UsbStreamTest, PresenceAndLiveRecordFollowTheDevice)
{
    // True before the first open, so the answer does not depend on an open handle.
    EXPECT_TRUE(stream->isDevicePresent());
    ASSERT_TRUE(openStream());
    EXPECT_TRUE(stream->isDevicePresent());
    const QUsbDeviceInfo live = stream->currentDeviceInfo();
    EXPECT_EQ(live.vid(), USBStream::MACHINE_VID);
    EXPECT_EQ(live.serialNumber(), QStringLiteral("M1"));
    EXPECT_EQ(live.deviceAddress(), bus.addressOf(handle));

    bus.unplug(handle);
    // The stream has not been closed yet, and still the answer follows the bus.
    EXPECT_FALSE(stream->isDevicePresent());
    stream->close();
    // Unplugged and closed, the stream still names the device it last had.
    EXPECT_EQ(stream->currentDeviceInfo().deviceId(), deviceId);
}

// Reads and writes asked for on another thread run on the stream's own,
// so they never meet a close there half-way.
TEST_F(UsbStreamTest, ReadAndWriteFromAnotherThreadRunOnTheStreamsThread)
{
    ASSERT_TRUE(openStream());
    // Called on the stream's own thread here, where it must do its work without waiting for this
    // thread to serve it.
    ASSERT_TRUE(stream->writeFromAnyThread(bytesOf("a")));
    feedMachine("0123456789");

    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<int> written{0};
    std::atomic<int> refused{0};
    QByteArray received;
    std::thread worker([&] {
        while (!stop) {
            // Each call counts as either accepted or refused. The exact tally is what the bytes on
            // the bus are compared with at the end.
            if (stream->writeFromAnyThread(bytesOf("w")))
                ++written;
            else
                ++refused;
            received.append(qbytes(stream->readAllFromAnyThread()));
        }
        finished = true;
    });
    // Waiting here is what serves the worker's calls. The result is kept, not asserted at once,
    // since the worker has to be stopped and joined first.
    const bool wrote = waitUntil([&] { return written >= 20; });
    stream->close();
    // After the close the worker's calls must come back refused, not hang. Five of them show that
    // this lasts.
    const bool refusedAfterClose = waitUntil([&] { return refused >= 5; });
    stop = true;
    // The worker's last call waits for this thread to serve it.
    EXPECT_TRUE(waitUntil([&] { return finished.load(); }));
    worker.join();
    ASSERT_TRUE(wrote);
    ASSERT_TRUE(refusedAfterClose);
    // What the worker took plus what is left in the buffer must give every digit once and in
    // order, wherever the close fell between the reads.
    EXPECT_EQ(received + qbytes(stream->readAll()), QByteArray("0123456789"));
    // An accepted write reaches the bus and a refused one does not: 23 accepted calls leave "a"
    // followed by 23 times "w".
    EXPECT_EQ(bus.written(), "a" + QByteArray(written.load(), 'w'));
}

TEST_F(UsbStreamTest, ReadAndWriteFromAnotherThreadAreRefusedWhilePaused)
{
    ASSERT_TRUE(openStream());
    stream->pauseOtherOperations();
    std::atomic<int> outcome{-1};
    std::thread worker([&] {
        const bool wrote = stream->writeFromAnyThread(bytesOf("w"));
        const bool read = !stream->readAllFromAnyThread().empty();
        // One flag for both calls: 0 only if neither got through, while -1 means that the worker
        // has not finished.
        outcome = wrote || read ? 1 : 0;
    });
    ASSERT_TRUE(waitUntil([&] { return outcome >= 0; }));
    worker.join();
    EXPECT_EQ(outcome.load(), 0);
    EXPECT_TRUE(bus.written().isEmpty());
}

TEST_F(UsbStreamTest, DisconnectNoticeReportsTheOpenDeviceOnce)
{
    QSignalSpy removed(stream.get(), &USBStream::deviceRemoved);
    // Closed: nothing to lose.
    stream->onUsbDeviceDisconnected(deviceId);
    ASSERT_TRUE(openStream());
    // Same vendor and product ids as the open device, but a different rest, so the whole id has to
    // match. An empty id must match nothing either.
    stream->onUsbDeviceDisconnected(QStringLiteral("USB_303a_4002_1_9_0_OTHER"));
    stream->onUsbDeviceDisconnected(QString());
    EXPECT_EQ(removed.count(), 0);
    stream->onUsbDeviceDisconnected(deviceId);
    stream->onUsbDeviceDisconnected(deviceId);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("USB device disconnected"));
    // The owner decides what follows a loss.
    EXPECT_TRUE(stream->isOpen());
}

TEST_F(UsbStreamTest, LibraryMonitorsLossReachesTheStream)
{
    const int other = bus.plug(FakeUsbBackend::bulkDevice(
        USBStream::MACHINE_VID, USBStream::MACHINE_PID, 1, {7}, QStringLiteral("M9")));
    ASSERT_TRUE(openStream());
    QSignalSpy removed(stream.get(), &USBStream::deviceRemoved);
    QUsb monitor;
    QSignalSpy lost(&monitor, &QUsb::deviceLost);
    // The monitor watches by vendor and product id and so reports both machines; the stream has to
    // sort out which loss is its own.
    QObject::connect(&monitor, &QUsb::deviceLost, stream.get(),
                     &USBStream::onUsbDeviceDisconnected);
    monitor.startMonitoring(USBStream::MACHINE_VID, USBStream::MACHINE_PID);

    bus.unplug(other);
    // The spy proves that the other machine's loss was really reported. Without it, a removed
    // count of zero could just mean that nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return lost.count() == 1; }));
    EXPECT_EQ(removed.count(), 0);
    bus.unplug(handle);
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 1; }));
    monitor.stopMonitoring();
}

TEST_F(UsbStreamTest, UsbErrorSlotReportsTheError)
{
    QSignalSpy errors(stream.get(), &USBStream::errorOccurred);
    // Calls the slot by name through Qt's meta-object, which works whatever its C++ access. It
    // returns false if no slot of that name takes a QString.
    ASSERT_TRUE(QMetaObject::invokeMethod(stream.get(), "onErrorOccurred",
                                          Q_ARG(QString, QStringLiteral("Pipe error"))));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Pipe error"));
}

TEST(UsbLinkTest, FramesFromTheDeviceReachTheReceiverThroughTheManager)
{
    FakeUsbBackend bus;
    bus.plug(FakeUsbBackend::bulkDevice(USBStream::MACHINE_VID, USBStream::MACHINE_PID, 1, {4},
                                        QStringLiteral("M2")));
    // value(0) yields an empty record if nothing was found, so a failed search shows as a failed
    // open below, not as an access past the end of the list.
    const QString id =
        QUsb::findBulkDevices(USBStream::MACHINE_VID, USBStream::MACHINE_PID).value(0).deviceId();
    {
        // The inner scope destroys the manager, and with it the connection, before the wait for
        // closing devices; the bus outlives both.
        ConnectionManager manager(std::make_unique<ManualLinkClock>());
        StateMachineManager receiver;
        QSignalSpy replies(&receiver, &StateMachineManager::normalInfoReceived);
        ASSERT_TRUE(manager.openConnection(ConnectionType::Usb, id.toUtf8()));
        EXPECT_EQ(manager.currentUsbDeviceInfo().deviceId(), id);
        bus.feedIn(kUsbIn, LIBUSB_TRANSFER_COMPLETED, frame(MachinePacketType::NORMAL_INFO, "ok"));
        ASSERT_TRUE(waitUntil([&] {
            // The manager is asked on each poll to pass on what has arrived, since the frame may
            // come in after the first one.
            manager.feedReceiver(receiver);
            return replies.count() == 1;
        }));

        ASSERT_TRUE(manager.write(QByteArray("x")));
        EXPECT_TRUE(waitUntil([&] { return bus.written() == "x"; }));

        // Attached only now, so the state change made by the open is not taken for the loss.
        QSignalSpy removed(&manager, &ConnectionManager::sigConnectionState);
        bus.feedIn(kUsbIn, LIBUSB_TRANSFER_NO_DEVICE, {});
        EXPECT_TRUE(waitUntil([&] { return removed.count() > 0; }));
    }
    ASSERT_TRUE(waitUntil([&] { return USBStream::devicesClosing() == 0; }));
    EXPECT_EQ(bus.openHandles(), 0);
}

} // namespace

#include "../usblink/FakeUsbBackend.h"
#include "ManualLinkClock.h"
#include "MachineTestSupport.h"
#include "fake/FakeTransferPeer.h"

#include <machine/ConnectionManager.h>
#include <machine/MachineFrame.h>
#include <machine/StateMachineManager.h>
#include <machine/USBStream.h>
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
        ASSERT_EQ(found.size(), 1);
        deviceId = found.first().deviceId();
        stream = std::make_unique<USBStream>();
    }

    void TearDown() override
    {
        stream.reset();
        // The device closes on a thread of its own; the bus must outlive it.
        ASSERT_TRUE(waitUntil([&] { return USBStream::devicesClosing() == 0; }));
        EXPECT_EQ(bus.openHandles(), 0);
    }

    bool openStream() { return stream->open(deviceId.toStdString()); }

    void feedMachine(const QByteArray &bytes)
    {
        for (int at = 0; at < bytes.size(); at += kUsbChunk)
            bus.feedIn(kUsbIn, LIBUSB_TRANSFER_COMPLETED, bytes.mid(at, kUsbChunk));
    }

    // Hands what the program wrote since the last call to the peer.
    void pumpPeer(FakeTransferPeer &peer)
    {
        const QByteArray all = bus.written();
        if (all.size() > writtenSeen) {
            peer.feed(all.mid(writtenSeen));
            writtenSeen = all.size();
        }
    }

    FakeUsbBackend bus;
    int handle = -1;
    QString deviceId;
    std::unique_ptr<USBStream> stream;
    int writtenSeen = 0;
};

TEST_F(UsbStreamTest, OpensTheNamedDeviceAndWritesReachIt)
{
    QSignalSpy opened(stream.get(), &USBStream::portOpened);
    ASSERT_TRUE(openStream());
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
    std::thread reader([&] { got = stream->readForTransfer(5, 30.0); });
    ASSERT_TRUE(waitUntil([&] { return !got.empty(); }));
    reader.join();
    EXPECT_EQ(qbytes(got), QByteArray("frame"));
    EXPECT_TRUE(stream->readAll().empty());

    stream->sendForTransfer(bytesOf("ack"));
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
    bus.nextSubmitError = LIBUSB_ERROR_NO_DEVICE;
    EXPECT_FALSE(stream->write(bytesOf("?")));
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
    XMODEM::Timing timing = stream->engine().timing();
    timing.packetPause = std::chrono::milliseconds(0);
    stream->engine().setTiming(timing);

    FakeTransferPeer peer([this](const QByteArray &bytes) { feedMachine(bytes); });
    peer.feed(FakeTransferPeer::fileCommand(QStringLiteral("upload"), QStringLiteral("/job.nc")));
    // The engine blocks its thread; this one plays the machine.
    std::atomic<int> outcome{-1};
    std::thread transfer([&] {
        outcome = stream->sendFile(path, FakeTransferPeer::md5Hex(content).toStdString(), {})
                      ? 1
                      : 0;
    });
    const bool finished = waitUntil([&] {
        pumpPeer(peer);
        return outcome.load() >= 0;
    }, 60000);
    if (!finished)
        stream->cancelTransfer();
    transfer.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_EQ(peer.file(QStringLiteral("/job.nc")), content);
    // Resumed: ordinary writes go through again.
    EXPECT_TRUE(stream->write(bytesOf("?")));
}

TEST(UsbLinkTest, FramesFromTheDeviceReachTheReceiverThroughTheManager)
{
    FakeUsbBackend bus;
    bus.plug(FakeUsbBackend::bulkDevice(USBStream::MACHINE_VID, USBStream::MACHINE_PID, 1, {4},
                                        QStringLiteral("M2")));
    const QString id =
        QUsb::findBulkDevices(USBStream::MACHINE_VID, USBStream::MACHINE_PID).value(0).deviceId();
    {
        ConnectionManager manager(std::make_unique<ManualLinkClock>());
        StateMachineManager receiver;
        QSignalSpy replies(&receiver, &StateMachineManager::normalInfoReceived);
        ASSERT_TRUE(manager.openConnection(ConnectionType::Usb, id.toUtf8()));
        EXPECT_EQ(manager.currentUsbDeviceInfo().deviceId(), id);
        bus.feedIn(kUsbIn, LIBUSB_TRANSFER_COMPLETED, frame(MachinePacketType::NORMAL_INFO, "ok"));
        ASSERT_TRUE(waitUntil([&] {
            manager.feedReceiver(receiver);
            return replies.count() == 1;
        }));

        ASSERT_TRUE(manager.write(QByteArray("x")));
        EXPECT_TRUE(waitUntil([&] { return bus.written() == "x"; }));

        QSignalSpy removed(&manager, &ConnectionManager::sigConnectionState);
        bus.feedIn(kUsbIn, LIBUSB_TRANSFER_NO_DEVICE, {});
        EXPECT_TRUE(waitUntil([&] { return removed.count() > 0; }));
    }
    ASSERT_TRUE(waitUntil([&] { return USBStream::devicesClosing() == 0; }));
    EXPECT_EQ(bus.openHandles(), 0);
}

} // namespace

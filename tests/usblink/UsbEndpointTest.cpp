/*
 * Drives QUsbEndpoint reads and writes over a fake bus and checks data, signals, statuses and the
 * transfers left pending. A test opens an endpoint, scripts how transfers end with feedIn or
 * scriptOut, and waits for the result, because completions run on an events thread. Recorder
 * carries the signals over to the test thread, where the assertions read them. The later tests
 * cover shutdown: closing an endpoint, closing the device, a cancel that has no effect, and an
 * unplugged device.
 */
#include "FakeUsbBackend.h"

#include <usblink/QUsbDevice.h>
#include <usblink/QUsbEndpoint.h>

#include <support/Wait.h>


#include <gtest/gtest.h>

namespace {

using fenrik::test::waitUntil;

// Bounds the blocking waits of the endpoint, which only a failure reaches.
constexpr int kIoLimitMs = 10000;

// Collects endpoint signals on the test thread (they come from the events thread).
class Recorder : public QObject
{
public:
    explicit Recorder(QUsbEndpoint *endpoint)
    {
        // With the recorder as context object, a signal emitted on another thread is queued to the
        // recorder's own thread. The lists therefore need no lock, but they grow only while the
        // test thread processes events, hence the waits before they are read.
        connect(endpoint, &QUsbEndpoint::error, this,
                [this](QUsbEndpoint::Status status) { errors.append(status); });
        connect(endpoint, &QIODevice::readyRead, this, [this] { ++readyReads; });
        connect(endpoint, &QIODevice::bytesWritten, this,
                [this](qint64 count) { written.append(count); });
    }

    QList<QUsbEndpoint::Status> errors;
    int readyReads = 0;
    QList<qint64> written;
};

// An opened device with one bulk endpoint per direction, each watched by its own Recorder. The
// endpoints themselves start closed, so each test chooses mode and polling.
class UsbEndpoint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handle = bus.plug(FakeUsbBackend::bulkDevice(0x303A, 0x4002, 1, {3}, QStringLiteral("S1")));
        device = std::make_unique<QUsbDevice>();
        device->setId(QUsb::Id(0x4002, 0x303A));
        device->setTimeout(1000);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a device
        // that did not open.
        ASSERT_EQ(device->open(), 0);
        in = new QUsbEndpoint(device.get(), QUsbEndpoint::bulkEndpoint, 0x81);
        out = new QUsbEndpoint(device.get(), QUsbEndpoint::bulkEndpoint, 0x01);
        inEvents = std::make_unique<Recorder>(in);
        outEvents = std::make_unique<Recorder>(out);
    }

    void TearDown() override
    {
        // Destroying a recorder disconnects it, so signals raised while the device goes down are
        // not recorded. The device goes before the bus, which is a member and outlives this call.
        inEvents.reset();
        outEvents.reset();
        device.reset();
    }

    FakeUsbBackend bus;
    int handle = -1;
    std::unique_ptr<QUsbDevice> device;
    QUsbEndpoint *in = nullptr;
    QUsbEndpoint *out = nullptr;
    std::unique_ptr<Recorder> inEvents;
    std::unique_ptr<Recorder> outEvents;
};

TEST_F(UsbEndpoint, OpensOnlyOneDirection)
{
    // Bit 7 of address 0x81 marks the IN direction, so a mode that includes writing is refused and
    // the endpoint stays closed.
    EXPECT_FALSE(in->open(QIODevice::ReadWrite));
    EXPECT_FALSE(in->isOpen());
    EXPECT_TRUE(in->open(QIODevice::ReadOnly));
    EXPECT_TRUE(in->isSequential());
}

TEST_F(UsbEndpoint, PolledReadDeliversBytes)
{
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    EXPECT_TRUE(in->polling());
    bus.feedIn(0x81, LIBUSB_TRANSFER_COMPLETED, "ok 1\n");
    ASSERT_TRUE(waitUntil([&] { return inEvents->readyReads == 1; }));
    // Five bytes arrived; reading 3 takes "ok " and leaves "1\n" for readAll.
    EXPECT_EQ(in->bytesAvailable(), 5);
    EXPECT_EQ(in->read(3), QByteArray("ok "));
    EXPECT_EQ(in->readAll(), QByteArray("1\n"));
    // The next read was armed by the completion.
    EXPECT_TRUE(waitUntil([&] { return bus.pendingTransfers() == 1; }));
    EXPECT_EQ(in->status(), QUsbEndpoint::transferCompleted);
}

TEST_F(UsbEndpoint, TimedOutReadKeepsItsPartialData)
{
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    // A time-out is reported as an error, yet the bytes that came before it are kept. Here 10
    // bytes stay buffered and the next transfer adds 7, which gives the 17 awaited below.
    bus.feedIn(0x81, LIBUSB_TRANSFER_TIMED_OUT, "<Idle|MPos");
    ASSERT_TRUE(waitUntil([&] { return inEvents->errors.size() == 1; }));
    EXPECT_EQ(inEvents->errors.first(), QUsbEndpoint::transferTimeout);
    ASSERT_TRUE(waitUntil([&] { return inEvents->readyReads == 1; }));
    bus.feedIn(0x81, LIBUSB_TRANSFER_COMPLETED, ":0,0,0>");
    ASSERT_TRUE(waitUntil([&] { return in->bytesAvailable() == 17; }));
    EXPECT_EQ(in->readAll(), QByteArray("<Idle|MPos:0,0,0>"));
    // The error string follows the latest transfer, so the good read has replaced the time-out
    // text.
    EXPECT_EQ(in->errorString(), QStringLiteral("transferCompleted"));
}

TEST_F(UsbEndpoint, FailedReadKeepsNoData)
{
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    // Unlike a time-out, an overflow discards what the transfer carried: no bytes are available
    // and readyRead stays silent.
    bus.feedIn(0x81, LIBUSB_TRANSFER_OVERFLOW, "garbage");
    ASSERT_TRUE(waitUntil([&] { return inEvents->errors.size() == 1; }));
    EXPECT_EQ(inEvents->errors.first(), QUsbEndpoint::transferOverflow);
    EXPECT_EQ(in->errorString(), QStringLiteral("transferOverflow"));
    EXPECT_EQ(in->bytesAvailable(), 0);
    EXPECT_EQ(inEvents->readyReads, 0);
}

TEST_F(UsbEndpoint, IdlePollingReportsTimeoutsAndKeepsPolling)
{
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    for (int i = 0; i < 3; ++i)
        bus.feedIn(0x81, LIBUSB_TRANSFER_TIMED_OUT, QByteArray());
    ASSERT_TRUE(waitUntil([&] { return inEvents->errors.size() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return bus.pendingTransfers() == 1; }));
    // Three reads ended by time-out, and each armed a successor: 3 finished plus 1 pending makes
    // 4.
    EXPECT_EQ(bus.submittedReads(), 4);
    EXPECT_EQ(inEvents->readyReads, 0);
}

TEST_F(UsbEndpoint, InterruptEndpointPollsOnOpen)
{
    auto *interrupt = new QUsbEndpoint(device.get(), QUsbEndpoint::interruptEndpoint, 0x82);
    // No setPolling call is needed for an interrupt endpoint. The first read is already pending
    // when open() returns, so no wait is used.
    ASSERT_TRUE(interrupt->open(QIODevice::ReadOnly));
    EXPECT_TRUE(interrupt->polling());
    EXPECT_EQ(bus.pendingTransfers(), 1);
}

TEST_F(UsbEndpoint, PollingNeedsReadMode)
{
    ASSERT_TRUE(out->open(QIODevice::WriteOnly));
    // Asking a write-only endpoint to poll is ignored: the flag stays off and no transfer is
    // submitted.
    out->setPolling(true);
    EXPECT_FALSE(out->polling());
    EXPECT_FALSE(out->poll());
    EXPECT_EQ(bus.pendingTransfers(), 0);
    EXPECT_EQ(out->read(4), QByteArray());

    EXPECT_FALSE(in->poll()); // not open
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    // A single read can be armed by hand while polling is off. Once polling is on and a read is
    // already out, another manual poll is refused.
    EXPECT_TRUE(in->poll());
    EXPECT_EQ(bus.pendingTransfers(), 1);
    in->setPolling(true);
    EXPECT_FALSE(in->poll());
}

TEST_F(UsbEndpoint, WriteTakenInTwoTransfersReportsTheLastCount)
{
    ASSERT_TRUE(out->open(QIODevice::WriteOnly));
    // The first transfer takes 3 of the 7 bytes, so the endpoint submits the other 4 itself.
    // bytesWritten fires once, at the end, and carries 4 rather than 7; code that adds up the
    // signal would undercount.
    bus.scriptOut({LIBUSB_TRANSFER_COMPLETED, 3});
    EXPECT_EQ(out->write("G0 X10\n"), 7);
    ASSERT_TRUE(waitUntil([&] { return !outEvents->written.isEmpty(); }));
    EXPECT_TRUE(out->waitForBytesWritten(fenrik::test::guardMs(kIoLimitMs)));
    EXPECT_EQ(outEvents->written, QList<qint64>({4}));
    EXPECT_EQ(bus.written(), QByteArray("G0 X10\n"));
    EXPECT_EQ(out->bytesToWrite(), 0);
}

TEST_F(UsbEndpoint, FailedWriteEndsAndDropsItsRest)
{
    ASSERT_TRUE(out->open(QIODevice::WriteOnly));
    bus.scriptOut({LIBUSB_TRANSFER_STALL, 2});
    // The return value is the number of bytes accepted, not sent. The stall lets "ab" through and
    // drops "cdef".
    EXPECT_EQ(out->write("abcdef"), 6);
    ASSERT_TRUE(waitUntil([&] { return outEvents->errors.size() == 1; }));
    EXPECT_EQ(outEvents->errors.first(), QUsbEndpoint::transferStall);
    // A failed write leaves nothing outstanding, so the wait succeeds; failure is seen through the
    // error signal and the status.
    EXPECT_TRUE(out->waitForBytesWritten(fenrik::test::guardMs(kIoLimitMs)));
    // A cancelled write that moved nothing ends too instead of resubmitting.
    bus.scriptOut({LIBUSB_TRANSFER_CANCELLED, 0});
    EXPECT_EQ(out->write("xyz"), 3);
    ASSERT_TRUE(waitUntil([&] { return outEvents->errors.size() == 2; }));
    EXPECT_EQ(out->write("next"), 4);
    ASSERT_TRUE(out->waitForBytesWritten(fenrik::test::guardMs(kIoLimitMs)));
    // The stalled write gave "ab", the cancelled one nothing and the unscripted one all of "next".
    EXPECT_EQ(bus.written(), QByteArray("abnext"));
}

TEST_F(UsbEndpoint, SubmitFailureReachesTheDeviceStatus)
{
    ASSERT_TRUE(out->open(QIODevice::WriteOnly));
    QList<QUsbDevice::DeviceStatus> statuses;
    QObject::connect(device.get(), &QUsbDevice::statusChanged, device.get(),
                     [&](QUsbDevice::DeviceStatus s) { statuses.append(s); });
    // The submission itself fails, so write() reports -1 at once and the device status has changed
    // by the time it returns. No wait is needed before the checks.
    bus.nextSubmitError = LIBUSB_ERROR_IO;
    EXPECT_EQ(out->write("abc"), -1);
    EXPECT_EQ(out->status(), QUsbEndpoint::transferError);
    EXPECT_EQ(device->status(), QUsbDevice::statusIoError);
    EXPECT_EQ(statuses, QList<QUsbDevice::DeviceStatus>({QUsbDevice::statusIoError}));
    EXPECT_EQ(out->bytesToWrite(), 0);
    // The gate was given back: the next write goes through.
    EXPECT_EQ(out->write("def"), 3);
    EXPECT_TRUE(out->waitForBytesWritten(fenrik::test::guardMs(kIoLimitMs)));
    EXPECT_EQ(bus.written(), QByteArray("def"));
}

TEST_F(UsbEndpoint, BufferedDataSurvivesCloseAndReopen)
{
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    bus.feedIn(0x81, LIBUSB_TRANSFER_COMPLETED, "kept");
    ASSERT_TRUE(waitUntil([&] { return inEvents->readyReads == 1; }));
    in->close();
    char buffer[8];
    // A closed endpoint answers -1, even with bytes still stored. Reopening makes those bytes
    // readable again without a new transfer.
    EXPECT_EQ(in->read(buffer, 8), -1);
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    EXPECT_EQ(in->readAll(), QByteArray("kept"));
}

TEST_F(UsbEndpoint, ReadWaitWithNegativeLimitReturnsAtOnce)
{
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    // Taken for "no limit", the wait would last until data came, which none does:
    // the test would end by its time-out.
    EXPECT_FALSE(in->waitForReadyRead(-1));
    // Polling is off in this test, so one read is armed by hand to take the byte fed next.
    in->poll();
    bus.feedIn(0x81, LIBUSB_TRANSFER_COMPLETED, "x");
    EXPECT_TRUE(in->waitForReadyRead(fenrik::test::guardMs(kIoLimitMs)));
}

TEST_F(UsbEndpoint, EndpointCloseCancelsThePendingRead)
{
    device->setTimeout(0); // no transfer timeout: only a cancel ends the read
    // The first cancel is lost. A close that cancels before it waits asks once
    // more after its wait; one that only cancels after the wait gives the read up.
    bus.ignoreNextCancels = 1;
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    ASSERT_EQ(bus.pendingTransfers(), 1);
    in->close();
    // The ignored first cancel and the repeated one make two calls; the second is what ended the
    // read.
    EXPECT_EQ(bus.cancelCalls(), 2);
    EXPECT_EQ(bus.pendingTransfers(), 0);
    EXPECT_FALSE(in->polling());
    // Every completion has run: the cancelled read did not re-arm.
    ASSERT_TRUE(waitUntil([&] { return bus.eventsDrained(); }));
    EXPECT_EQ(bus.pendingTransfers(), 0);
    EXPECT_EQ(bus.submittedReads(), 1);
}

TEST_F(UsbEndpoint, DeviceCloseCancelsTransfersOfOpenEndpoints)
{
    device->setTimeout(0);
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    ASSERT_EQ(bus.pendingTransfers(), 1);
    // A close that waited instead of cancelling would give the read up and
    // leave it pending.
    device->close();
    EXPECT_EQ(bus.pendingTransfers(), 0);
    EXPECT_EQ(bus.openHandles(), 0);
    EXPECT_FALSE(in->polling());
    char buffer[4];
    // Closing the device leaves the endpoint object open, so a read finds no data and returns 0,
    // where a closed endpoint would give -1.
    EXPECT_EQ(in->read(buffer, 4), 0);
    // poll() may return either value here; what counts is that no transfer is left pending after
    // it.
    EXPECT_FALSE(in->poll() && bus.pendingTransfers() > 0);
}

TEST_F(UsbEndpoint, DeviceCloseGivesUpOnATransferThatNeverEnds)
{
    device->setTimeout(0);
    // Unlike ignoreNextCancels, which counts down, this flag drops every cancel, so the read
    // cannot be ended that way.
    bus.ignoreCancel = true;
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    // It gives up after one bounded wait; waiting for ever, the test would end by its time-out.
    device->close();
    EXPECT_FALSE(device->isConnected());
}

TEST_F(UsbEndpoint, UnpluggedDeviceFailsTransfers)
{
    ASSERT_TRUE(in->open(QIODevice::ReadOnly));
    in->setPolling(true);
    bus.unplug(handle);
    ASSERT_TRUE(waitUntil([&] { return inEvents->errors.size() == 2; }));
    // The pending read ends with "no device"; its re-arm cannot be submitted.
    EXPECT_EQ(inEvents->errors.at(0), QUsbEndpoint::transferNoDevice);
    EXPECT_EQ(inEvents->errors.at(1), QUsbEndpoint::transferError);
    // Losing the hardware changes the status but does not close the device: isConnected() stays
    // true until close() is called.
    EXPECT_TRUE(waitUntil([&] { return device->status() == QUsbDevice::statusNoSuchDevice; }));
    EXPECT_TRUE(device->isConnected());
}

TEST(UsbEndpointControl, SetupPacketIsLittleEndian)
{
    char buffer[8] = {};
    QUsbEndpoint::makeControlPacket(buffer, QUsbEndpoint::requestVendor,
                                    QUsbEndpoint::requestGetDescriptor, 0x1234, 0xABCD, 0x0040);
    // The explicit length keeps the trailing zero byte in the comparison. After the two request
    // bytes 40 06, each 16-bit value goes low byte first: 0x1234 as 34 12, 0xABCD as cd ab, 0x0040
    // as 40 00.
    const QByteArray bytes(buffer, 8);
    EXPECT_EQ(bytes, QByteArray::fromHex("4006" "3412" "cdab" "4000"));
}

} // namespace

/*
 * Runs the Wi-Fi stream over loopback TCP against a fake machine, from a status poll to a whole
 * upload and download, and through links that close, drop or never come up. The fixture starts the
 * fake's listener and builds its address; each test opens the stream itself. Reads that have to be
 * interrupted run on threads of their own, and waitingReaders tells when such a read is really
 * waiting. Signals are counted on the test thread, so a count is checked only after waiting or
 * processing events. The tests at the end cover address parsing and failing opens without the
 * fixture.
 */
#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"

#include <machine/BaseStream.h>
#include <machine/FileTransferManager.h>
#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>
#include <machine/WIFIStream.h>
#include <machine/XMODEM.h>

#include <support/FreePort.h>
#include <support/LogCapture.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

namespace {

using fenrik::test::bytesOf;
using fenrik::test::frameBytes;
using fenrik::test::RefusingPort;
using fenrik::test::kMachineCategories;
using fenrik::test::LogCapture;
using fenrik::test::qbytes;
using fenrik::test::waitUntil;

// Long enough that a read ending early shows what ended it, not the time-out.
constexpr double kLongReadSeconds = 60.0;
// Half of the 60 seconds a long read may take, so a reader that ends within this time was ended by
// something other than its time-out.
constexpr unsigned long kReaderEndMs = 30000;

// Counts emissions on the test thread, whatever thread emits.
struct SignalCount
{
    // Receiver of the connections. Emissions from other threads are queued to the thread it was
    // created on, and its destruction disconnects them, so the lambda is not called on a
    // SignalCount that is gone.
    QObject context;
    std::atomic<int> count{0};
    QString lastText;

    template <typename Sender, typename Signal>
    void watch(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &context, [this](auto... args) {
            // A signal without arguments leaves lastText alone. Otherwise the arguments are used
            // to construct a QString, so watch() only compiles for signals whose arguments allow
            // that.
            if constexpr (sizeof...(args) > 0)
                lastText = QString(args...);
            ++count;
        });
    }
};

// The Wi-Fi stream as the transfer layer sees it, counting the transfer
// channel's reads that found nothing once the link was down: a loop that
// polls the dead link makes them pile up.
class LinkLossCounter : public BaseStream
{
public:
    // Keeps a reference and owns nothing: the stream must outlive the counter.
    explicit LinkLossCounter(WIFIStream &inner) : m_inner(inner) {}

    bool open(const std::string &address) override { return m_inner.open(address); }
    void close() override { m_inner.close(); }
    bool isOpen() override { return m_inner.isOpen(); }
    bool write(const std::vector<uint8_t> &data) override { return m_inner.write(data); }
    std::vector<uint8_t> readAll() override { return m_inner.readAll(); }
    bool isReady() override { return m_inner.isReady(); }
    bool hasData() override { return m_inner.hasData(); }
    std::vector<uint8_t> readForTransfer(int maxBytes, double timeoutSeconds) override
    {
        // Taken before the read, so a read already waiting when the link goes down is not counted,
        // only one that starts on a dead link. Bytes still buffered after the loss are no empty
        // read either.
        const bool lost = !m_inner.isOpen();
        std::vector<uint8_t> bytes = m_inner.readForTransfer(maxBytes, timeoutSeconds);
        if (lost && bytes.empty())
            ++emptyReadsAfterLoss;
        return bytes;
    }
    void sendForTransfer(const std::vector<uint8_t> &data) override
    {
        m_inner.sendForTransfer(data);
    }
    int type() override { return m_inner.type(); }
    std::string statusText() override { return m_inner.statusText(); }
    void pauseOtherOperations() override { m_inner.pauseOtherOperations(); }
    void resumeOtherOperations() override { m_inner.resumeOtherOperations(); }

    // Atomic, as the transfer's thread may raise it while the test thread polls it.
    std::atomic<int> emptyReadsAfterLoss{0};

private:
    WIFIStream &m_inner;
};

class WifiStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 means that the fake could not listen; the assertion then skips the test body.
        port = machine.listenTcp();
        ASSERT_NE(port, 0);
        address = "127.0.0.1:" + std::to_string(port);
    }

    // Polls the stream as the machine link's I/O loop does.
    QByteArray pollUntil(int bytes)
    {
        QByteArray got;
        // Ends once enough bytes are in or waitUntil gives up, so a missing reply shows in the
        // caller's comparison instead of hanging the test. The result may be longer than asked
        // for, as whole chunks are appended.
        waitUntil([&] {
            got += qbytes(stream.readUnlessPaused());
            return got.size() >= bytes;
        });
        return got;
    }

    FakeMachine machine;
    // Declared after the machine, so it is destroyed first, while its peer still exists.
    WIFIStream stream;
    quint16 port = 0;
    std::string address;
};

TEST_F(WifiStreamTest, StatusQueryAndConsoleCommandGetTheirReplies)
{
    machine.setStatusReport("<Run|MPos:1.000,2.000,3.000|FS:500,8000>");
    machine.setConsoleReplies("M114", {"X:1 Y:2", "ok"});
    SignalCount opened;
    opened.watch(&stream, &WIFIStream::connected);

    ASSERT_TRUE(stream.open(address));
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.statusText(), "WiFi Stream - Connected");
    ASSERT_TRUE(stream.write(frameBytes(MachinePacketType::REALTIME, "?")));
    ASSERT_TRUE(stream.write(frameBytes(MachinePacketType::COMMAND, "M114")));

    StateMachineManager receiver;
    QList<QByteArray> statuses;
    QList<QByteArray> infos;
    QObject context;
    QObject::connect(&receiver, &StateMachineManager::statusPacketReceived, &context,
                     [&](const QByteArray &data) { statuses << data; });
    QObject::connect(&receiver, &StateMachineManager::normalInfoReceived, &context,
                     [&](const QByteArray &data) { infos << data; });
    // The size of all three reply frames together, so polling goes on until the last of them is
    // in. The receiver then gets everything in one piece and has to split it into one status and
    // two infos itself.
    const int expected =
        MachineFrame::build(MachinePacketType::STATUS, "<Run|MPos:1.000,2.000,3.000|FS:500,8000>")
            .size()
        + MachineFrame::build(MachinePacketType::NORMAL_INFO, "X:1 Y:2").size()
        + MachineFrame::build(MachinePacketType::NORMAL_INFO, "ok").size();
    receiver.feedData(pollUntil(expected));

    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses.first(), QByteArray("<Run|MPos:1.000,2.000,3.000|FS:500,8000>"));
    EXPECT_EQ(infos, (QList<QByteArray>{"X:1 Y:2", "ok"}));
    // The emission may still be queued to this thread when open returns, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return opened.count.load() == 1; }));

    stream.close();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.statusText(), "WiFi Stream - Not connected");
    EXPECT_FALSE(stream.write(frameBytes(MachinePacketType::REALTIME, "?")));
}

TEST_F(WifiStreamTest, PeerDropSignalsDisconnectedAndEndsPendingRead)
{
    SignalCount disconnected;
    SignalCount errors;
    disconnected.watch(&stream, &WIFIStream::disconnected);
    errors.watch(&stream, &WIFIStream::errorOccurred);
    LogCapture log{kMachineCategories};
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(machine.waitForConnections(1));

    // Starts with one byte in it, so finding it empty later proves that the read returned and gave
    // nothing.
    std::vector<uint8_t> got{1};
    std::unique_ptr<QThread> reader(
        QThread::create([&] { got = stream.read(4, kLongReadSeconds); }));
    reader->start();
    // The drop must find the reader waiting, not come before its read.
    ASSERT_TRUE(waitUntil([&] { return stream.waitingReaders() == 1; }));
    machine.dropLink();
    ASSERT_TRUE(reader->wait(kReaderEndMs));

    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(stream.isOpen());
    ASSERT_TRUE(waitUntil([&] { return disconnected.count.load() == 1; }));
    // A closed remote end is left to the heartbeat: no error report.
    EXPECT_EQ(errors.count.load(), 0);
    EXPECT_TRUE(log.contains("Remote host closed connection, will be detected by heartbeat"));
}

TEST_F(WifiStreamTest, ReadWaitsForTheWholeCountAndKeepsAShortBuffer)
{
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(machine.waitForConnections(1));
    machine.sendRaw("abc");

    QElapsedTimer timer;
    timer.start();
    // Three of four bytes are there. The read waits out its second and returns nothing, but leaves
    // "abc" in the buffer for the next read.
    EXPECT_TRUE(stream.read(4, 1.0).empty());
    // Allows 100 ms below the full second for timers that fire a little early.
    EXPECT_GE(timer.elapsed(), 900);

    // The last byte comes while the reader waits for it.
    std::unique_ptr<QThread> late(QThread::create([&] {
        // Sending only once a reader waits makes sure that this byte wakes the read and is not
        // simply found in the buffer.
        if (waitUntil([&] { return stream.waitingReaders() == 1; }))
            machine.sendRaw("d");
    }));
    late->start();
    // The three bytes kept from the failed read come first, then the late one.
    EXPECT_EQ(qbytes(stream.read(4, kLongReadSeconds)), QByteArray("abcd"));
    late->wait();
    EXPECT_TRUE(stream.read(0, 1.0).empty());
}

TEST_F(WifiStreamTest, CloseEndsPendingReadAtOnce)
{
    ASSERT_TRUE(stream.open(address));
    std::vector<uint8_t> got{1};
    std::unique_ptr<QThread> reader(
        QThread::create([&] { got = stream.read(10, kLongReadSeconds); }));
    reader->start();
    // The close must find the reader waiting, not come before its read.
    ASSERT_TRUE(waitUntil([&] { return stream.waitingReaders() == 1; }));
    // Called on this thread while the reader blocks on another: close has to wake it, not just
    // mark the stream closed.
    stream.close();
    ASSERT_TRUE(reader->wait(kReaderEndMs));
    EXPECT_TRUE(got.empty());
}

TEST_F(WifiStreamTest, ReadAllHandsOutAtMostOneKilobyteAtATime)
{
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(machine.waitForConnections(1));
    const QByteArray sent(3000, 'y');
    machine.sendRaw(sent);
    // However the bytes arrive, no chunk handed out is larger.
    QByteArray got;
    std::vector<std::size_t> chunks;
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<uint8_t> chunk = stream.readAll();
        if (!chunk.empty())
            chunks.push_back(chunk.size());
        // Putting the chunks back together checks that the limit costs no bytes and keeps their
        // order; the sizes are checked apart, after the loop.
        got += qbytes(chunk);
        return got.size() >= sent.size();
    }));
    EXPECT_EQ(got, sent);
    for (std::size_t size : chunks)
        EXPECT_LE(size, std::size_t(WIFIStream::READ_ALL_LIMIT));
    EXPECT_TRUE(stream.readAll().empty());
    EXPECT_FALSE(stream.hasData());
}

TEST_F(WifiStreamTest, PausedStreamKeepsOrdinaryTrafficOffTheTransferChannel)
{
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(machine.waitForConnections(1));
    stream.pauseOtherOperations();

    EXPECT_FALSE(stream.write(frameBytes(MachinePacketType::COMMAND, "G0 X1")));
    EXPECT_FALSE(stream.sendBytes(frameBytes(MachinePacketType::COMMAND, "G0 X2")));
    // This call has no result to check; that it was refused shows in the list of received frames
    // below.
    stream.send(frameBytes(MachinePacketType::COMMAND, "G0 X3"), 1.0);
    stream.sendForTransfer(frameBytes(MachinePacketType::REALTIME, "?"));
    // The refused frames would have reached the machine ahead of this one.
    ASSERT_TRUE(machine.waitForFrames(1));
    const auto frames = machine.receivedFrames();
    ASSERT_EQ(frames.size(), 1);
    // The transfer's own frame goes out during the pause and is the only one the machine has seen.
    EXPECT_EQ(frames.first().command, static_cast<quint8>(MachinePacketType::REALTIME));

    const int replySize = MachineFrame::build(MachinePacketType::STATUS, FakeMachine::DEFAULT_STATUS).size();
    ASSERT_TRUE(waitUntil([&] { return stream.hasData(); }));
    // The reply is already in the buffer, yet the ordinary reader gets nothing, so the bytes stay
    // there for readForTransfer.
    EXPECT_TRUE(stream.readUnlessPaused().empty());
    const QByteArray reply = qbytes(stream.readForTransfer(replySize, 2.0));
    EXPECT_EQ(reply, MachineFrame::build(MachinePacketType::STATUS, FakeMachine::DEFAULT_STATUS));

    stream.resumeOtherOperations();
    EXPECT_TRUE(stream.write(frameBytes(MachinePacketType::COMMAND, "G0 X4")));
    // The count runs from the start of the connection: the transfer's frame and this one make two.
    EXPECT_TRUE(machine.waitForFrames(2));
}

TEST_F(WifiStreamTest, UploadAndDownloadRunOverThePausedTransferChannel)
{
    ASSERT_TRUE(stream.open(address));
    QByteArray content;
    // Since 7 is odd, 256 steps run through every byte value: 0, 7, 14 and so on, with i = 37
    // giving 259 & 0xFF = 3. Bytes that look like protocol control characters are therefore part
    // of the content.
    for (int i = 0; i < 20000; ++i)
        content.append(static_cast<char>((i * 7) & 0xFF));
    const QString md5 = QString::fromLatin1(FakeTransferPeer::md5Hex(content));

    // What the file-transfer layer does around a transfer.
    stream.pauseOtherOperations();
    // The engine knows the stream only through these two functions. Both use the transfer channel,
    // which stays open to it while ordinary reads and writes are shut out.
    XMODEM engine(
        [this](int count, double timeout) { return qbytes(stream.readForTransfer(count, timeout)); },
        [this](const QByteArray &bytes) { stream.sendForTransfer(bytesOf(bytes)); },
        QString::fromLatin1(XMODEM::MODE_WIFI));
    // Sent on the transfer channel too: an ordinary write would be refused while the stream is
    // paused.
    stream.sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("upload", "/sd/part.nc")));
    std::istringstream in(content.toStdString());
    int progressCalls = 0;
    EXPECT_EQ(engine.send(in, md5, 2.0, [&](int, int, int, int) { ++progressCalls; }),
              UPLOAD_SUCCESS);
    EXPECT_EQ(machine.file("/sd/part.nc"), content);
    EXPECT_GT(progressCalls, 0);

    stream.sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("download", "/sd/part.nc")));
    std::ostringstream out;
    // Fetches back what the upload stored, so this comparison covers both directions.
    EXPECT_EQ(engine.recv(out, QString(), 5, 2.0, 0.0), DOWNLOAD_SUCCESS);
    EXPECT_EQ(QByteArray::fromStdString(out.str()), content);
    stream.resumeOtherOperations();

    // Nothing of the transfer is left for the ordinary reader: the first bytes
    // it gets are the answer to a poll sent now.
    ASSERT_TRUE(stream.write(frameBytes(MachinePacketType::REALTIME, "?")));
    const QByteArray status =
        MachineFrame::build(MachinePacketType::STATUS, FakeMachine::DEFAULT_STATUS);
    // Any byte left over from the transfer would come ahead of the status frame and make the two
    // differ.
    EXPECT_EQ(pollUntil(status.size()), status);
}

TEST_F(WifiStreamTest, UploadOverALinkThatDiesFailsAtOnceWithoutSpinning)
{
    LogCapture log{kMachineCategories};
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(machine.waitForConnections(1));
    // The machine drops the link halfway through its request for packet 2.
    machine.addTransferFault(
        {FakeTransferPeer::Fault::Disconnect, MachinePacketType::FILE_DATA, 2});
    LinkLossCounter counted(stream);
    FileTransferManager transfers;
    std::atomic<int> outcome{-1};
    // A direct connection runs the lambda on whichever thread emits, so the outcome is set without
    // this thread having to process events. That is why it is atomic.
    QObject::connect(
        &transfers, &FileTransferManager::transferFinished, &transfers,
        [&](TransState state, const QString &, bool) { outcome = state; }, Qt::DirectConnection);

    ASSERT_TRUE(transfers.startUploadData(&counted, QByteArray(3 * 8192, 'u'),
                                          QStringLiteral("/sd/part.nc"), 10, 3.0));
    // An upload that spins reads the dead link without end: stop it early.
    constexpr int kSpinning = 1000;
    // Two ways out: the upload reports its end, or the empty reads pass 1000 and it is taken to be
    // spinning.
    ASSERT_TRUE(waitUntil(
        [&] { return outcome.load() >= 0 || counted.emptyReadsAfterLoss.load() > kSpinning; }));
    transfers.cancelTransfer();
    // Once the upload has finished, the outcome and the count no longer change, and its thread
    // does not use the counter after the test has left.
    transfers.waitForFinished();

    EXPECT_EQ(outcome.load(), UPLOAD_FAILED);
    // A read or two on the dead link may be needed to notice the loss; more would mean polling it.
    EXPECT_LE(counted.emptyReadsAfterLoss.load(), 2);
    EXPECT_TRUE(log.containsLine(QtCriticalMsg, QStringLiteral("send: link closed, aborting.")));
    // A retry loop that logs each failure would flood the log even if its reads were few.
    EXPECT_LT(log.entries().size(), 100u);
}

TEST_F(WifiStreamTest, OpenOnAnOpenStreamReconnects)
{
    SignalCount disconnected;
    disconnected.watch(&stream, &WIFIStream::disconnected);
    ASSERT_TRUE(stream.open(address));
    // The second open gives up the first connection and makes a new one: the machine sees two
    // connections, the stream signals one disconnect, and the new link carries frames.
    ASSERT_TRUE(stream.open(address));
    EXPECT_TRUE(stream.isOpen());
    EXPECT_TRUE(machine.waitForConnections(2));
    ASSERT_TRUE(waitUntil([&] { return disconnected.count.load() == 1; }));
    EXPECT_TRUE(stream.write(frameBytes(MachinePacketType::REALTIME, "?")));
    EXPECT_TRUE(machine.waitForFrames(1));
}

TEST(WifiStreamAddress, ParsesHostAndOptionalPort)
{
    struct Case
    {
        const char *address;
        bool valid;
        const char *host;
        quint16 port;
    };
    // A missing port means 2222, and whatever follows a second colon is ignored. An empty host, or
    // a port that is empty, not a number, or outside 1 to 65535, makes the whole address invalid.
    const Case cases[] = {
        {"192.168.4.1", true, "192.168.4.1", 2222},
        {"192.168.4.1:8080", true, "192.168.4.1", 8080},
        {"machine.local:1", true, "machine.local", 1},
        {"192.168.4.1:8080:extra", true, "192.168.4.1", 8080},
        {"", false, "", 0},
        {":8080", false, "", 0},
        {"192.168.4.1:", false, "", 0},
        {"192.168.4.1:http", false, "", 0},
        {"192.168.4.1:0", false, "", 0},
        {"192.168.4.1:-5", false, "", 0},
        // Would otherwise wrap around to port 4464.
        {"192.168.4.1:70000", false, "", 0},
    };
    for (const Case &c : cases) {
        QString host;
        // Fresh for each case, so no value from an earlier one can pass for a result. After a
        // refusal neither the host nor the port is checked.
        quint16 port = 0;
        EXPECT_EQ(WIFIStream::parseAddress(c.address, host, port), c.valid) << c.address;
        if (c.valid) {
            EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.address;
            EXPECT_EQ(port, c.port) << c.address;
        }
    }
}

TEST(WifiStreamOpen, InvalidAddressIsRefusedWithItsText)
{
    LogCapture log{kMachineCategories};
    WIFIStream stream;
    EXPECT_FALSE(stream.open("192.168.4.1:abc"));
    // The log has to quote the address as it was given, so that a typing error can be seen.
    EXPECT_TRUE(log.contains("Invalid address format: 192.168.4.1:abc"));
    EXPECT_FALSE(stream.isOpen());
}

TEST(WifiStreamOpen, DefaultPortIs2222)
{
    FakeMachine machine;
    // The default port cannot be chosen freely, so a host where it is in use skips the test
    // instead of failing it.
    if (machine.listenTcp(2222) == 0)
        GTEST_SKIP() << "port 2222 is taken on this host";
    WIFIStream stream;
    EXPECT_TRUE(stream.open("127.0.0.1"));
    EXPECT_TRUE(machine.waitForConnections(1));
}

TEST(WifiStreamOpen, RefusedPortFailsFastWithTheSocketError)
{
    LogCapture log{kMachineCategories};
    WIFIStream stream;
    SignalCount errors;
    errors.watch(&stream, &WIFIStream::errorOccurred);
    // Stays in scope during the open, so that the port goes on refusing connections.
    const RefusingPort closed;
    EXPECT_FALSE(stream.open("127.0.0.1:" + std::to_string(closed.port())));
    EXPECT_FALSE(stream.isOpen());
    // Refused at once: the socket's error ended the wait, not the connect time-out.
    const QString line = log.lineWith("WiFi connect failed: state=");
    EXPECT_TRUE(line.contains("lastError=")) << line.toStdString();
    // This text would mean that open sat out its whole time-out without hearing from the socket.
    EXPECT_FALSE(line.contains("no error signal within timeout")) << line.toStdString();
    EXPECT_TRUE(log.contains("Network error: "));
    // Refusal is not one of the errors users are told about.
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.count.load(), 0);
}

TEST(WifiStreamOpen, UnknownHostFailsWithAnErrorReport)
{
    LogCapture log{kMachineCategories};
    WIFIStream stream;
    SignalCount errors;
    errors.watch(&stream, &WIFIStream::errorOccurred);
    // Bounded by the connect time-out: the open returns, by an error or by the time-out.
    EXPECT_FALSE(stream.open("no-such-machine.invalid:2222"));
    EXPECT_TRUE(log.contains("WiFi connect failed: state="));
    // Without an error from the resolver there is nothing to report, so the checks below apply
    // only if one arrived in time.
    if (log.contains("(no error signal within timeout)"))
        GTEST_SKIP() << "the resolver did not answer within the connect time-out";
    ASSERT_TRUE(waitUntil([&] { return errors.count.load() == 1; }));
    EXPECT_FALSE(errors.lastText.isEmpty());
}

TEST(WifiStreamOpen, UnreachableHostGivesUpAfterTheConnectTimeOut)
{
    LogCapture log{kMachineCategories};
    WIFIStream stream;
    // TEST-NET-1: never routed, so the attempt either fails at once or hangs.
    // Bounded by the connect time-out: the open returns, by an error or by the time-out.
    EXPECT_FALSE(stream.open("192.0.2.1:2222"));
    EXPECT_FALSE(stream.isOpen());
    // Both ways of failing write this line, so the check holds whether the network rejects the
    // address at once or stays silent.
    EXPECT_TRUE(log.contains("WiFi connect failed: state="));
}

} // namespace

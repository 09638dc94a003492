#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"
#include "fake/MessageCapture.h"

#include <machine/MachineFrame.h>
#include <machine/StateMachineManager.h>
#include <machine/WIFIStream.h>
#include <machine/XMODEM.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

namespace {

using fenrik::test::bytesOf;
using fenrik::test::closedPort;
using fenrik::test::frameBytes;
using fenrik::test::qbytes;

// Counts emissions on the test thread, whatever thread emits.
struct SignalCount
{
    QObject context;
    std::atomic<int> count{0};
    QString lastText;

    template <typename Sender, typename Signal>
    void watch(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &context, [this](auto... args) {
            if constexpr (sizeof...(args) > 0)
                lastText = QString(args...);
            ++count;
        });
    }
};

class WifiStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port = machine.listenTcp();
        ASSERT_NE(port, 0);
        address = "127.0.0.1:" + std::to_string(port);
    }

    // Polls the stream as the machine link's I/O loop does.
    QByteArray pollUntil(int bytes, int timeoutMs = 3000)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        while (got.size() < bytes && timer.elapsed() < timeoutMs) {
            if (stream.hasData())
                got += qbytes(stream.readUnlessPaused());
            else
                QThread::msleep(5);
        }
        return got;
    }

    FakeMachine machine;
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
    QObject::connect(&receiver, &StateMachineManager::statusPacketReceived,
                     [&](const QByteArray &data) { statuses << data; });
    QObject::connect(&receiver, &StateMachineManager::normalInfoReceived,
                     [&](const QByteArray &data) { infos << data; });
    const int expected =
        MachineFrame::build(MachinePacketType::STATUS, "<Run|MPos:1.000,2.000,3.000|FS:500,8000>")
            .size()
        + MachineFrame::build(MachinePacketType::NORMAL_INFO, "X:1 Y:2").size()
        + MachineFrame::build(MachinePacketType::NORMAL_INFO, "ok").size();
    receiver.feedData(pollUntil(expected));

    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses.first(), QByteArray("<Run|MPos:1.000,2.000,3.000|FS:500,8000>"));
    EXPECT_EQ(infos, (QList<QByteArray>{"X:1 Y:2", "ok"}));
    QTRY_COMPARE(opened.count.load(), 1);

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
    MessageCapture log;
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(machine.waitForConnections(1));

    QElapsedTimer timer;
    timer.start();
    std::vector<uint8_t> got;
    QThread *reader = QThread::create([&] { got = stream.read(4, 10.0); });
    reader->start();
    QThread::msleep(100);
    machine.dropLink();
    ASSERT_TRUE(reader->wait(5000));
    delete reader;

    EXPECT_TRUE(got.empty());
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(stream.isOpen());
    QTRY_COMPARE(disconnected.count.load(), 1);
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
    EXPECT_TRUE(stream.read(4, 1.0).empty());
    EXPECT_GE(timer.elapsed(), 900);

    QThread *late = QThread::create([&] {
        QThread::msleep(200);
        machine.sendRaw("d");
    });
    late->start();
    EXPECT_EQ(qbytes(stream.read(4, 2.0)), QByteArray("abcd"));
    late->wait();
    delete late;
    EXPECT_TRUE(stream.read(0, 1.0).empty());
}

TEST_F(WifiStreamTest, CloseEndsPendingReadAtOnce)
{
    ASSERT_TRUE(stream.open(address));
    std::vector<uint8_t> got{1};
    QElapsedTimer timer;
    QThread *reader = QThread::create([&] { got = stream.read(10, 10.0); });
    reader->start();
    QThread::msleep(100);
    timer.start();
    stream.close();
    ASSERT_TRUE(reader->wait(3000));
    delete reader;
    EXPECT_TRUE(got.empty());
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(WifiStreamTest, ReadAllHandsOutAtMostOneKilobyteAtATime)
{
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(machine.waitForConnections(1));
    machine.sendRaw(QByteArray(3000, 'y'));
    // Loopback delivers 3000 bytes at once; give the socket thread a moment.
    QTRY_VERIFY(stream.hasData());
    QThread::msleep(200);
    EXPECT_EQ(stream.readAll().size(), 1024u);
    EXPECT_EQ(stream.readAll().size(), 1024u);
    EXPECT_EQ(stream.readAll().size(), 952u);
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
    stream.send(frameBytes(MachinePacketType::COMMAND, "G0 X3"), 1.0);
    stream.sendForTransfer(frameBytes(MachinePacketType::REALTIME, "?"));
    ASSERT_TRUE(machine.waitForFrames(1));
    QThread::msleep(100);
    const auto frames = machine.receivedFrames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames.first().command, static_cast<quint8>(MachinePacketType::REALTIME));

    const int replySize = MachineFrame::build(MachinePacketType::STATUS, FakeMachine::DEFAULT_STATUS).size();
    QTRY_VERIFY(stream.hasData());
    EXPECT_TRUE(stream.readUnlessPaused().empty());
    const QByteArray reply = qbytes(stream.readForTransfer(replySize, 2.0));
    EXPECT_EQ(reply, MachineFrame::build(MachinePacketType::STATUS, FakeMachine::DEFAULT_STATUS));

    stream.resumeOtherOperations();
    EXPECT_TRUE(stream.write(frameBytes(MachinePacketType::COMMAND, "G0 X4")));
    EXPECT_TRUE(machine.waitForFrames(2));
}

TEST_F(WifiStreamTest, UploadAndDownloadRunOverThePausedTransferChannel)
{
    ASSERT_TRUE(stream.open(address));
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content.append(static_cast<char>((i * 7) & 0xFF));
    const QString md5 = QString::fromLatin1(FakeTransferPeer::md5Hex(content));

    // What the file-transfer layer does around a transfer.
    stream.pauseOtherOperations();
    XMODEM engine(
        [this](int count, double timeout) { return qbytes(stream.readForTransfer(count, timeout)); },
        [this](const QByteArray &bytes) { stream.sendForTransfer(bytesOf(bytes)); },
        QString::fromLatin1(XMODEM::MODE_WIFI));
    stream.sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("upload", "/sd/part.nc")));
    std::istringstream in(content.toStdString());
    int progressCalls = 0;
    EXPECT_EQ(engine.send(in, md5, 2.0, [&](int, int, int, int) { ++progressCalls; }),
              UPLOAD_SUCCESS);
    EXPECT_EQ(machine.file("/sd/part.nc"), content);
    EXPECT_GT(progressCalls, 0);

    stream.sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("download", "/sd/part.nc")));
    std::ostringstream out;
    EXPECT_EQ(engine.recv(out, QString(), 5, 2.0, 0.0), DOWNLOAD_SUCCESS);
    EXPECT_EQ(QByteArray::fromStdString(out.str()), content);
    stream.resumeOtherOperations();

    // Nothing of the transfer is left for the ordinary reader.
    QThread::msleep(100);
    EXPECT_TRUE(stream.readUnlessPaused().empty());
}

TEST_F(WifiStreamTest, OpenOnAnOpenStreamReconnects)
{
    SignalCount disconnected;
    disconnected.watch(&stream, &WIFIStream::disconnected);
    ASSERT_TRUE(stream.open(address));
    ASSERT_TRUE(stream.open(address));
    EXPECT_TRUE(stream.isOpen());
    EXPECT_TRUE(machine.waitForConnections(2));
    QTRY_COMPARE(disconnected.count.load(), 1);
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
    MessageCapture log;
    WIFIStream stream;
    EXPECT_FALSE(stream.open("192.168.4.1:abc"));
    EXPECT_TRUE(log.contains("Invalid address format: 192.168.4.1:abc"));
    EXPECT_FALSE(stream.isOpen());
}

TEST(WifiStreamOpen, DefaultPortIs2222)
{
    FakeMachine machine;
    if (machine.listenTcp(2222) == 0)
        GTEST_SKIP() << "port 2222 is taken on this host";
    WIFIStream stream;
    EXPECT_TRUE(stream.open("127.0.0.1"));
    EXPECT_TRUE(machine.waitForConnections(1));
}

TEST(WifiStreamOpen, RefusedPortFailsFastWithTheSocketError)
{
    MessageCapture log;
    WIFIStream stream;
    SignalCount errors;
    errors.watch(&stream, &WIFIStream::errorOccurred);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(stream.open("127.0.0.1:" + std::to_string(closedPort())));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(stream.isOpen());
    const QString line = log.lineWith("WiFi connect failed: state=");
    EXPECT_TRUE(line.contains("lastError=")) << line.toStdString();
    EXPECT_TRUE(log.contains("Network error: "));
    // Refusal is not one of the errors users are told about.
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.count.load(), 0);
}

TEST(WifiStreamOpen, UnknownHostFailsWithAnErrorReport)
{
    MessageCapture log;
    WIFIStream stream;
    SignalCount errors;
    errors.watch(&stream, &WIFIStream::errorOccurred);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(stream.open("no-such-machine.invalid:2222"));
    EXPECT_LT(timer.elapsed(), 6500);
    EXPECT_TRUE(log.contains("WiFi connect failed: state="));
    if (log.contains("(no error signal within timeout)"))
        GTEST_SKIP() << "the resolver did not answer within the connect time-out";
    QTRY_COMPARE(errors.count.load(), 1);
    EXPECT_FALSE(errors.lastText.isEmpty());
}

TEST(WifiStreamOpen, UnreachableHostGivesUpAfterTheConnectTimeOut)
{
    MessageCapture log;
    WIFIStream stream;
    QElapsedTimer timer;
    timer.start();
    // TEST-NET-1: never routed, so the attempt either fails at once or hangs.
    EXPECT_FALSE(stream.open("192.0.2.1:2222"));
    EXPECT_LT(timer.elapsed(), 6500);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_TRUE(log.contains("WiFi connect failed: state="));
}

} // namespace

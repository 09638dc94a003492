/*
 * Runs SerialPortStream against a fake machine over a pair of linked pseudo-terminals, covering
 * opening, plain traffic, file transfers and a vanished device. The stream opens one end and the
 * fake machine answers on the other, so bytes pass through a real port and the port's own I/O
 * thread. Because arrival is asynchronous, tests wait for a frame count or a buffered byte count
 * before they check anything. Transfers follow a fixed order: the upload or download command goes
 * out through the transfer channel, then sendFile or receiveFile runs the exchange. The last tests
 * need no fake machine, as their streams never open.
 */
#include "MachineTestSupport.h"
#include "fake/FakeMachine.h"
#include "fake/PtyPair.h"

#include <machine/MachineFrame.h>
#include <machine/SerialPortStream.h>
#include <machine/internal/StateMachineManager.h>
#include <machine/XMODEM.h>

#include <support/LogCapture.h>
#include <support/Wait.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using fenrik::test::bytesOf;
using fenrik::test::frameBytes;
using fenrik::test::kMachineCategories;
using fenrik::test::LogCapture;
using fenrik::test::qbytes;
using fenrik::test::waitUntil;

// A repeatable pattern: 7, 38, 69 and so on, wrapping at 256. As 31 is odd, 256 successive bytes
// take every value once, control bytes included, so a link that altered some of them would show
// up.
QByteArray sampleContent(int size)
{
    QByteArray content;
    for (int i = 0; i < size; ++i)
        content.append(static_cast<char>((i * 31 + 7) & 0xFF));
    return content;
}

// True when the whole content was accepted; the file is closed on return, so the stream can open
// it straight afterwards.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing file reads as empty, which still fails a comparison with the non-empty content the
// tests expect.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records the data-terminal-ready levels of the reset pulse instead of
// sending them to the pty, which rejects modem-line requests.
struct DtrRecorder
{
    std::mutex mutex;
    std::vector<bool> levels;

    // The returned function keeps a pointer to this recorder, so the recorder has to outlive the
    // stream that holds it. Returning true tells the port that the level was set.
    SerialPort::ControlLineFunction function()
    {
        return [this](QSerialPort &, bool level) {
            // Guards the append; the tests read the levels after open() has returned.
            std::lock_guard<std::mutex> lock(mutex);
            levels.push_back(level);
            return true;
        };
    }
};

class SerialStreamTest : public ::testing::Test
{
protected:
    // The order matters: the pty pair must exist before the machine opens its end, and the pulse
    // recorder must be in place before a test calls open(). Without socat the skip leaves the
    // stream null and the test body does not run.
    void SetUp() override
    {
        if (!PtyPair::socatAvailable())
            GTEST_SKIP() << "socat is not installed";
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(machine.openSerial(pty.machineEnd()));
        stream = std::make_unique<SerialPortStream>();
        stream->setDataTerminalReadyFunction(dtr.function());
        // Pauses of one millisecond keep the transfer tests short.
        XMODEM::Timing fast;
        fast.packetPause = std::chrono::milliseconds(1);
        fast.firstRequestPause = std::chrono::milliseconds(1);
        stream->engine().setTiming(fast);
    }

    // Ends the stream first, while the recorder, the machine and the pty it uses are still there.
    void TearDown() override { stream.reset(); }

    std::string portName() const { return pty.programEnd().toStdString(); }

    // Polls the stream as the machine link's I/O loop does.
    QByteArray pollUntil(int bytes)
    {
        // On a time-out it returns what has come so far, so a caller that compares the result sees
        // the shortfall. It may also return more than asked, since readAll takes whatever is
        // there.
        QByteArray got;
        waitUntil([&] {
            if (stream->hasData())
                got += qbytes(stream->readAll());
            return got.size() >= bytes;
        });
        return got;
    }

    // Waits until the port has buffered count received bytes.
    bool waitForBuffered(int count)
    {
        // The comma is part of the search: without it, waiting for 2 bytes would also match a
        // count of 20.
        const std::string buffered = "Bytes available: " + std::to_string(count) + ",";
        return waitUntil(
            [&] { return stream->statusText().find(buffered) != std::string::npos; });
    }

    // Lets the port's thread finish what it has begun, then delivers the
    // reports it has posted to this thread.
    void drainPortThread()
    {
        // The thread is found by its object name, so a rename in the stream fails the assertion
        // below.
        QThread *io = stream->findChild<QThread *>(QStringLiteral("SerialPortIO"));
        ASSERT_NE(io, nullptr);
        // The empty call is queued behind the work already posted to that thread's dispatcher and
        // blocks until it has run. It must come from another thread, or it would wait for itself.
        ASSERT_TRUE(QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(io), [] {}, Qt::BlockingQueuedConnection));
        // Reports sent from the port's thread sit in this thread's event queue until it is
        // processed.
        QCoreApplication::sendPostedEvents();
    }

    // Members are destroyed in reverse order, so the stream, declared last, goes before what it
    // depends on.
    PtyPair pty;
    FakeMachine machine;
    DtrRecorder dtr;
    std::unique_ptr<SerialPortStream> stream;
};

TEST_F(SerialStreamTest, OpensWithResetPulseAndExchangesFrames)
{
    int opened = 0;
    int closed = 0;
    // The stream outlives the test body. The context dies at its end, before the counters declared
    // above it, and takes the connections along, so a later close cannot call into dead locals.
    QObject context;
    QObject::connect(stream.get(), &SerialPortStream::portOpened, &context, [&] { ++opened; });
    QObject::connect(stream.get(), &SerialPortStream::portClosed, &context, [&] { ++closed; });
    machine.setStatusReport("<Idle|MPos:5.000,0.000,0.000|FS:0,0>");

    ASSERT_TRUE(stream->open(portName()));
    EXPECT_TRUE(stream->isOpen());
    EXPECT_EQ(stream->type(), 2);
    EXPECT_EQ(opened, 1);
    // The reset pulse is the line going low, then high.
    EXPECT_EQ(dtr.levels, (std::vector<bool>{false, true}));
    EXPECT_EQ(stream->statusText(), "Serial Stream - Port: " + portName()
                                        + ", Baud: 115200, Open: Yes, Bytes available: 0"
                                          ", Bytes to write: 0");

    ASSERT_TRUE(stream->write(frameBytes(MachinePacketType::REALTIME, "?")));
    // Built to know how many bytes to wait for; the content is checked through the real receiver
    // below.
    const QByteArray expected =
        MachineFrame::build(MachinePacketType::STATUS, "<Idle|MPos:5.000,0.000,0.000|FS:0,0>");
    StateMachineManager receiver;
    QList<QByteArray> statuses;
    QObject::connect(&receiver, &StateMachineManager::statusPacketReceived, &context,
                     [&](const QByteArray &data) { statuses << data; });
    receiver.feedData(pollUntil(expected.size()));
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses.first(), QByteArray("<Idle|MPos:5.000,0.000,0.000|FS:0,0>"));
    // Writing nothing on an open stream counts as success.
    EXPECT_TRUE(stream->write({}));

    stream->close();
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(stream->statusText(), "Serial Stream - Not connected");
}

// The port hands written bytes to the device later, on its own thread: a close right after a
// write still lets all of them out first.
TEST_F(SerialStreamTest, CloseRightAfterAWriteLetsEveryFrameOut)
{
    ASSERT_TRUE(stream->open(portName()));
    std::vector<uint8_t> burst;
    // Enough frames in one write that a close which dropped pending bytes would lose some of them.
    constexpr int kFrames = 2000;
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<uint8_t> frame =
            frameBytes(MachinePacketType::COMMAND, "G1 X" + QByteArray::number(i));
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(stream->write(burst));
    stream->close();
    EXPECT_FALSE(stream->isOpen());
    // Waiting after the close is fine: the machine reads its own end of the pty, which stays open.
    ASSERT_TRUE(machine.waitForFrames(kFrames));
    EXPECT_EQ(machine.receivedFrames().size(), kFrames);
}

TEST_F(SerialStreamTest, WriteOnAClosedStreamFailsWithItsLogLine)
{
    LogCapture log{kMachineCategories};
    EXPECT_FALSE(stream->write(bytesOf("?")));
    EXPECT_TRUE(log.contains("Serial Port is not open"));
    // Reads on a closed stream give nothing instead of failing loudly.
    EXPECT_TRUE(stream->readAll().empty());
    EXPECT_TRUE(stream->read(4, 0.1).empty());
}

TEST_F(SerialStreamTest, ReopenClosesFirstAndPulsesAgain)
{
    int closed = 0;
    QObject context;
    QObject::connect(stream.get(), &SerialPortStream::portClosed, &context, [&] { ++closed; });
    ASSERT_TRUE(stream->open(portName()));
    // No close() in between: open() has to close the old port itself, hence one closed signal and
    // a second low-high pulse.
    ASSERT_TRUE(stream->open(portName()));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dtr.levels, (std::vector<bool>{false, true, false, true}));
    ASSERT_TRUE(stream->write(frameBytes(MachinePacketType::COMMAND, "$I")));
    EXPECT_TRUE(machine.waitForFrames(1));
}

TEST_F(SerialStreamTest, PausedStreamLeavesReceivedBytesToTheTransferChannel)
{
    ASSERT_TRUE(stream->open(portName()));
    stream->pauseOtherOperations();
    // Refused while paused. The check of the first received frame below confirms that it was not
    // sent either.
    EXPECT_FALSE(stream->write(frameBytes(MachinePacketType::COMMAND, "G0")));
    stream->sendForTransfer(frameBytes(MachinePacketType::REALTIME, "?"));
    ASSERT_TRUE(machine.waitForFrames(1));
    EXPECT_EQ(machine.receivedFrames().first().command,
              static_cast<quint8>(MachinePacketType::REALTIME));

    const QByteArray reply = MachineFrame::build(MachinePacketType::STATUS, FakeMachine::DEFAULT_STATUS);
    // The reply must already be buffered; otherwise hasData() would be false for the plain reason
    // that nothing had come.
    ASSERT_TRUE(waitForBuffered(reply.size()));
    EXPECT_FALSE(stream->hasData());
    EXPECT_TRUE(stream->readAll().empty());
    // The same bytes that the normal reads denied are handed over whole here.
    EXPECT_EQ(qbytes(stream->readForTransfer(reply.size(), 2.0)), reply);

    stream->resumeOtherOperations();
    EXPECT_TRUE(stream->write(frameBytes(MachinePacketType::COMMAND, "G0")));
    // Two in total: the earlier poll and this command.
    EXPECT_TRUE(machine.waitForFrames(2));
}

TEST_F(SerialStreamTest, TimedReadReturnsAsSoonAsTheCountIsBuffered)
{
    ASSERT_TRUE(stream->open(portName()));
    // The second half comes once the first is buffered, while the read waits.
    std::unique_ptr<QThread> writer(QThread::create([this] {
        machine.sendRaw("ab");
        // Holding back the second half until the first is buffered makes the read meet an
        // incomplete count.
        if (waitForBuffered(2))
            machine.sendRaw("cd");
    }));
    // Past the test's own time limit: a read that waited for it instead of
    // returning when the count is there fails the test by its time-out.
    constexpr double kReadSeconds = 3600.0;
    writer->start();
    EXPECT_EQ(qbytes(stream->read(4, kReadSeconds)), QByteArray("abcd"));
    // The thread must have finished before its QThread object is destroyed.
    writer->wait();

    // Unlike the TCP stream, a short read hands out what came.
    machine.sendRaw("xyz");
    ASSERT_TRUE(waitForBuffered(3));
    // Three of the ten bytes are there, so the read runs out its 0.3 seconds and then returns
    // them.
    EXPECT_EQ(qbytes(stream->read(10, 0.3)), QByteArray("xyz"));
    EXPECT_TRUE(stream->read(0, 1.0).empty());
}

TEST_F(SerialStreamTest, SendFileUploadsWithTheMd5Check)
{
    ASSERT_TRUE(stream->open(portName()));
    QTemporaryDir dir;
    const QString local = dir.filePath("part.nc");
    const QByteArray content = sampleContent(1500);
    ASSERT_TRUE(writeFile(local, content));
    const std::string md5 = FakeTransferPeer::md5Hex(content).toStdString();

    // Keeps normal reads and writes off the port, so they neither take the machine's transfer
    // replies nor slip bytes into the packets.
    stream->pauseOtherOperations();
    // Tells the machine where to store the file; it has to go out before the first packet.
    stream->sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("upload", "/sd/part.nc")));
    std::vector<int> sequences;
    EXPECT_TRUE(stream->sendFile(local.toStdString(), md5,
                                 [&](int32_t, int32_t sequence, int32_t, int32_t) {
                                     sequences.push_back(sequence);
                                 }));
    stream->resumeOtherOperations();
    EXPECT_EQ(machine.file("/sd/part.nc"), content);
    // 128-byte packets on a serial link.
    EXPECT_EQ(sequences.size(), 12u);
}

TEST_F(SerialStreamTest, SendFileFailsWhenTheMachineSeesAnotherMd5)
{
    LogCapture log{kMachineCategories};
    ASSERT_TRUE(stream->open(portName()));
    QTemporaryDir dir;
    const QString local = dir.filePath("part.nc");
    ASSERT_TRUE(writeFile(local, sampleContent(600)));
    stream->sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("upload", "/sd/part.nc")));
    // The sum belongs to other content, so the machine's own check of what it received must turn
    // the upload down.
    EXPECT_FALSE(stream->sendFile(local.toStdString(),
                                  FakeTransferPeer::md5Hex("other").toStdString(), {}));
    EXPECT_TRUE(log.contains("Upload failed: " + local));
}

// The local file is opened before anything is sent, so neither the machine nor the callback hears
// of the attempt.
TEST_F(SerialStreamTest, SendFileWithoutTheLocalFileTouchesNothing)
{
    LogCapture log{kMachineCategories};
    ASSERT_TRUE(stream->open(portName()));
    const std::string missing = QDir::temp().filePath("no-such-dir/none.nc").toStdString();
    bool called = false;
    EXPECT_FALSE(stream->sendFile(missing, "0", [&](int32_t, int32_t, int32_t, int32_t) {
        called = true;
    }));
    EXPECT_TRUE(log.contains(QString::fromStdString("Cannot open file for upload: " + missing)));
    EXPECT_FALSE(called);
    // Whatever went out before it reaches the machine ahead of this poll.
    const std::vector<uint8_t> poll = frameBytes(MachinePacketType::REALTIME, "?");
    ASSERT_TRUE(stream->write(poll));
    ASSERT_TRUE(machine.waitForFrames(1));
    // Compares the entire byte stream, not just frames, so even a single stray byte before the
    // poll would show.
    EXPECT_EQ(machine.receivedBytes(), qbytes(poll));
}

TEST_F(SerialStreamTest, ReceiveFileDownloadsAndVerifies)
{
    ASSERT_TRUE(stream->open(portName()));
    const QByteArray content = sampleContent(5000);
    machine.addFile("/sd/log.txt", content);
    machine.setTransferPacketSize(1024);
    QTemporaryDir dir;
    const QString local = dir.filePath("log.txt");

    stream->sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("download", "/sd/log.txt")));
    int progressCalls = 0;
    // The empty sum means there is no earlier copy to compare with, so the data is sent in any
    // case.
    EXPECT_TRUE(stream->receiveFile(local.toStdString(), "",
                                    [&](int32_t, int32_t, int32_t, int32_t) { ++progressCalls; }));
    EXPECT_EQ(readFile(local), content);
    // 5000 bytes in packets of 1024: four full ones hold 4096, the fifth the remaining 904.
    EXPECT_EQ(progressCalls, 5);
    // No partial file may remain beside the finished one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.txt"});
}

// The machine answers "same MD5" before any data: the copy already on disk
// must survive, not be left truncated to nothing.
TEST_F(SerialStreamTest, ReceiveFileKeepsTheLocalCopyWhenTheMachineHasTheSameFile)
{
    ASSERT_TRUE(stream->open(portName()));
    const QByteArray content = sampleContent(3000);
    machine.addFile("/sd/log.txt", content);
    QTemporaryDir dir;
    const QString local = dir.filePath("log.txt");
    ASSERT_TRUE(writeFile(local, content));

    LogCapture log{kMachineCategories};
    stream->sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("download", "/sd/log.txt")));
    // The machine finds the sum equal to that of its own file and sends no data; that counts as
    // success.
    EXPECT_TRUE(stream->receiveFile(local.toStdString(),
                                    FakeTransferPeer::md5Hex(content).toStdString(), {}));
    EXPECT_TRUE(log.contains("This File has been downloaded before!"));
    EXPECT_EQ(readFile(local), content);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.txt"});
}

TEST_F(SerialStreamTest, FailedReceiveLeavesAnEarlierCopyIntact)
{
    ASSERT_TRUE(stream->open(portName()));
    QTemporaryDir dir;
    const QString local = dir.filePath("log.txt");
    ASSERT_TRUE(writeFile(local, "earlier copy"));

    LogCapture log{kMachineCategories};
    stream->sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("download", "/sd/missing.txt")));
    // The machine has no such file, so the transfer fails after the local side was prepared.
    EXPECT_FALSE(stream->receiveFile(local.toStdString(), "", {}));
    EXPECT_TRUE(log.contains("Download failed: " + local));
    EXPECT_EQ(readFile(local), QByteArray("earlier copy"));
}

// Links planted under the local name or the name of its partial file are never written through.
TEST_F(SerialStreamTest, ReceiveFileWritesThroughNoPlantedLink)
{
    ASSERT_TRUE(stream->open(portName()));
    const QByteArray content = sampleContent(3000);
    machine.addFile("/sd/log.txt", content);
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    // Stands for a file outside the transfer: its content must be the same after both attempts.
    ASSERT_TRUE(writeFile(victim, "victim"));

    const QString linked = dir.filePath("linked.txt");
    ASSERT_TRUE(QFile::link(victim, linked));
    // Refused before the machine is asked for anything.
    EXPECT_FALSE(stream->receiveFile(linked.toStdString(), "", {}));
    EXPECT_EQ(readFile(victim), QByteArray("victim"));
    // The refused call leaves the link itself in place as well.
    EXPECT_TRUE(QFileInfo(linked).isSymLink());

    // A link where the partial file goes is removed, not followed.
    const QString local = dir.filePath("log.txt");
    // The partial file's name is the local name plus ".download".
    ASSERT_TRUE(QFile::link(victim, local + ".download"));
    stream->sendForTransfer(bytesOf(FakeTransferPeer::fileCommand("download", "/sd/log.txt")));
    EXPECT_TRUE(stream->receiveFile(local.toStdString(), "", {}));
    EXPECT_EQ(readFile(local), content);
    EXPECT_EQ(readFile(victim), QByteArray("victim"));
}

TEST_F(SerialStreamTest, FileOperationsOnAClosedStreamReleaseTheCallback)
{
    LogCapture log{kMachineCategories};
    // Each lambda holds a copy of the pointer. A count of 1 afterwards shows that the stream kept
    // neither callback.
    auto token = std::make_shared<int>(0);
    EXPECT_FALSE(stream->sendFile("/tmp/x", "", [token](int32_t, int32_t, int32_t, int32_t) {}));
    EXPECT_FALSE(stream->receiveFile("/tmp/x", "", [token](int32_t, int32_t, int32_t, int32_t) {}));
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_TRUE(log.contains("Cannot upload: port is not open"));
    EXPECT_TRUE(log.contains("Cannot download: port is not open"));
}

TEST_F(SerialStreamTest, PulledCableIsReportedAsRemovalOnce)
{
    std::atomic<int> removed{0};
    QObject context;
    QObject::connect(stream.get(), &SerialPortStream::deviceRemoved, &context,
                     [&](const QString &) { ++removed; });
    ASSERT_TRUE(stream->open(portName()));
    // Takes the device away while the port is open, as unplugging would.
    pty.stop();
    ASSERT_TRUE(waitUntil([&] { return !stream->isOpen() && removed.load() > 0; }));
    // The closed port raises no further errors; those it raised before are
    // all delivered now.
    drainPortThread();
    // Checked after the drain, so a duplicate report still in the queue would be counted.
    EXPECT_EQ(removed.load(), 1);
}

// The machine's parting frames are in the port's buffer when the device goes:
// they stay there for the link's reader.
TEST_F(SerialStreamTest, BytesReceivedBeforeTheCableIsPulledStayReadable)
{
    ASSERT_TRUE(stream->open(portName()));
    QByteArray bytes;
    for (int i = 0; i < 20; ++i)
        bytes +=
            MachineFrame::build(MachinePacketType::NORMAL_INFO, "line " + QByteArray::number(i));
    machine.sendRaw(bytes);
    // Bytes still on their way when the pty stops would be lost, so all of them must be in the
    // port's buffer first.
    ASSERT_TRUE(waitForBuffered(bytes.size()));
    pty.stop();
    ASSERT_TRUE(waitUntil([&] { return !stream->isOpen(); }));
    drainPortThread();

    // The port is closed by now, yet its buffered bytes can still be read until they run out.
    EXPECT_TRUE(stream->hasData());
    EXPECT_EQ(pollUntil(bytes.size()), bytes);
    EXPECT_FALSE(stream->hasData());
}

TEST(SerialStreamOpen, MissingPortFailsWithTheDeviceError)
{
    LogCapture log{kMachineCategories};
    SerialPortStream stream;
    int opened = 0;
    QObject context;
    QObject::connect(&stream, &SerialPortStream::portOpened, &context, [&] { ++opened; });
    EXPECT_FALSE(stream.open("/dev/fenrik-no-such-port"));
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(opened, 0);
    const QString line = log.lineWith("Failed to open serial port: /dev/fenrik-no-such-port - ");
    EXPECT_FALSE(line.isEmpty());
    // Longer than the fixed part, so the device's own error text follows the dash.
    EXPECT_GT(line.size(),
              QStringLiteral("Failed to open serial port: /dev/fenrik-no-such-port - ").size());
}

TEST(SerialStreamOpen, BackslashesInThePortNameAreDoubled)
{
    LogCapture log{kMachineCategories};
    SerialPortStream stream;
    EXPECT_FALSE(stream.open("/dev/fenrik\\port"));
    // The module log quotes its text, so each backslash shows escaped.
    const QString line = log.lineWith("Failed to open serial port: /dev/fenrik");
    // The name has one backslash, the message doubles it to two and the log's quoting to four. The
    // literal writes those four as eight.
    EXPECT_TRUE(line.contains(QStringLiteral("/dev/fenrik\\\\\\\\port - "))) << line.toStdString();
}

TEST(SerialStreamBasics, TypesAndClosedStateAnswers)
{
    SerialPortStream stream;
    EXPECT_EQ(stream.type(), 2);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.isReady());
    EXPECT_FALSE(stream.hasData());
    EXPECT_EQ(stream.statusText(), "Serial Stream - Not connected");
    // Closing a stream that was never opened must do nothing harmful.
    stream.close();
}

} // namespace

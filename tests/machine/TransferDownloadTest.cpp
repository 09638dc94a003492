/*
 * Drives XMODEM::recv() against a fake machine in memory and checks the result code, the bytes
 * written, the progress calls and the frames sent back. A test first gives the peer a file and
 * perhaps a fault, adjusts the fixture's settings, and then calls download(), which builds the
 * engine and returns when the transfer is over. What the program wrote is read back from the link
 * afterwards, so the order of requests, retries and the closing end or cancel frame can be
 * checked. The scripted tests at the end replace the peer's answers with a fixed list of frames.
 */
#include "fake/FakeTransferPeer.h"
#include "fake/TransferHarness.h"

#include <machine/XMODEM.h>

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

namespace {

using fenrik::test::frame;
using fenrik::test::seq;

const QString kDownloadPath = QStringLiteral("/sd/config.txt");
constexpr double kDownloadTimeout = 0.02;

// Accepts limit bytes, then fails like a full disk.
class FullDiskBuffer : public std::streambuf
{
public:
    explicit FullDiskBuffer(std::streamsize limit) : m_left(limit) {}

protected:
    // Returning less than was asked for makes std::ostream::write() set badbit, which is how the
    // failure reaches the writer. With a limit of 10000, a first write of 8192 leaves 1808, and a
    // second one of 8192 is cut to 1808.
    std::streamsize xsputn(const char *, std::streamsize count) override
    {
        const std::streamsize taken = std::min(count, m_left);
        m_left -= taken;
        return taken;
    }
    // The buffer has no put area, so single characters arrive here and are refused, whatever is
    // left of the limit.
    int_type overflow(int_type) override { return traits_type::eof(); }

private:
    std::streamsize m_left;
};

class TransferDownload : public ::testing::Test
{
protected:
    // Builds a new engine on every call and runs recv() to its end on the calling thread. Timing,
    // timeout, linkState and out are read here, so a test has to set them before the call.
    TransState download(const QString &md5 = QString(), int retries = 3,
                        const QString &mode = QStringLiteral("wifiMode"), bool announce = true)
    {
        engine = link.engine(mode);
        engine->setTiming(timing);
        if (linkState)
            engine->setLinkState(linkState);
        // The peer learns from this command which file is wanted, so it is written before recv()
        // starts. Scripted tests leave it out, as their answers are already queued.
        if (announce)
            link.writer()(FakeTransferPeer::fileCommand(QStringLiteral("download"), kDownloadPath));
        return engine->recv(*out, md5, retries, timeout, 0,
                            [this](int p, int s, int n, int r) {
                                progress.append({p, s, n, r});
                                if (onProgress)
                                    onProgress(s);
                            });
    }

    QByteArray received() const { return QByteArray::fromStdString(buffer.str()); }
    // Entry 0 is the file command when download() has written it, which is why tests skip the
    // first entry or count one frame more than recv() itself sends.
    QList<Packet> programFrames() const { return framesOf(link.written()); }
    QList<quint8> commandsSent() const
    {
        QList<quint8> commands;
        for (const Packet &p : programFrames())
            commands.append(p.command);
        return commands;
    }

    // Without pauses the tests don't spend time between packets; a test about pacing sets its own
    // value in timing.
    static XMODEM::Timing quickTiming()
    {
        XMODEM::Timing quick;
        quick.packetPause = std::chrono::milliseconds(0);
        quick.firstRequestPause = std::chrono::milliseconds(0);
        return quick;
    }

    // Declared before the engine that is made from it, so that the engine is destroyed first.
    MemoryTransferLink link;
    LogCapture log{kMachineCategories};
    std::unique_ptr<XMODEM> engine;
    XMODEM::Timing timing = quickTiming();
    double timeout = kDownloadTimeout;
    std::ostringstream buffer{std::ios::binary};
    // Can be pointed at another stream to test write errors; received() reads buffer only and then
    // stays empty.
    std::ostream *out = &buffer;
    QList<ProgressCall> progress;
    // Runs inside recv(), after the progress call has been recorded, so it can act on the engine
    // while the download is still going on.
    std::function<void(int)> onProgress;
    // Given to the engine when set.
    XMODEM::LinkStateFunction linkState;
};

// The expected packet count is size divided by packetSize, rounded up: 20000 / 8192 gives 2 full
// packets and a rest of 3616, so 3; 1000 / 128 gives 7 and a rest of 104, so 8.
struct DownloadSizeCase
{
    int size;
    int packetSize;
    int packets;
};

class TransferDownloadSizes : public TransferDownload, public ::testing::WithParamInterface<DownloadSizeCase>
{
};

TEST_P(TransferDownloadSizes, ReceivesTheFileByteForByte)
{
    const DownloadSizeCase c = GetParam();
    const QByteArray content = randomBytes(c.size, quint32(c.size) + 1);
    link.peer().addFile(kDownloadPath, content);
    link.peer().setPacketSize(c.packetSize);
    // This MD5 is not that of the content, so the shortcut for an unchanged file is not taken and
    // the whole file is fetched.
    ASSERT_EQ(download(QStringLiteral("0123456789abcdef0123456789abcdef")), DOWNLOAD_SUCCESS);
    EXPECT_EQ(received(), content);
    ASSERT_EQ(progress.size(), c.packets);
    for (int i = 0; i < c.packets; ++i) {
        // The nominal packet size is reported for the last packet too, even when it holds less:
        // the one-byte file still reports 8192.
        EXPECT_EQ(progress[i].packetSize, c.packetSize);
        EXPECT_EQ(progress[i].sequence, i + 1);
        EXPECT_EQ(progress[i].total, c.packets);
        EXPECT_EQ(progress[i].reserved, 0);
    }
    EXPECT_EQ(link.peer().completedDownloads(), 1);
    EXPECT_EQ(commandsSent().constLast(), quint8(PT::FILE_END));
    EXPECT_EQ(commandsSent().count(quint8(PT::FILE_RETRY)), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, TransferDownloadSizes,
                         ::testing::Values(DownloadSizeCase{1, 8192, 1}, DownloadSizeCase{4096, 4096, 1},
                                           DownloadSizeCase{8192 * 3, 8192, 3}, DownloadSizeCase{20000, 8192, 3},
                                           DownloadSizeCase{1000, 128, 8},
                                           DownloadSizeCase{300 * 1024 + 3, 8192, 38}),
                         [](const ::testing::TestParamInfo<DownloadSizeCase> &p) {
                             // GoogleTest needs a unique name for each case, built from letters,
                             // digits and underscores. Two cases that share both size and packet
                             // size would clash.
                             return "Size" + std::to_string(p.param.size) + "_Packet"
                                    + std::to_string(p.param.packetSize);
                         });

TEST_F(TransferDownload, RequestsFollowTheMachinesAnswers)
{
    link.peer().addFile(kDownloadPath, randomBytes(3 * 8192, 2));
    ASSERT_EQ(download(), DOWNLOAD_SUCCESS);
    const QList<Packet> frames = programFrames();
    // File command, view request, requests 1..3, FILE_END.
    ASSERT_EQ(frames.size(), 6);
    EXPECT_EQ(frames[1].command, quint8(PT::FILE_VIEW));
    EXPECT_TRUE(frames[1].payload.isEmpty());
    // Frames 0 and 1 are the file command and the view request, so request 1 is frame 2 and
    // request 3 is frame 4; frame 5 ends the transfer.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(frames[1 + i].command, quint8(PT::FILE_DATA));
        EXPECT_EQ(frames[1 + i].payload, seq(i));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("XMODEM::recv start, mode: wifiMode, md5: empty")));
}

TEST_F(TransferDownload, SameMd5SkipsTheDownload)
{
    const QByteArray content = randomBytes(5000, 3);
    link.peer().addFile(kDownloadPath, content);
    EXPECT_EQ(download(QString::fromLatin1(FakeTransferPeer::md5Hex(content))), DOWNLOAD_SAME_MD5);
    EXPECT_TRUE(received().isEmpty());
    EXPECT_TRUE(progress.isEmpty());
    // After the file command, the cancel is the only frame sent: the MD5 is compared before the
    // view or any data is requested.
    EXPECT_EQ(commandsSent().mid(1), QList<quint8>{quint8(PT::FILE_CANCEL)});
    EXPECT_TRUE(log.contains(QStringLiteral("Cached download cancellation acknowledged by machine.")));
}

TEST_F(TransferDownload, SameMd5WithoutAcknowledgementStillSkips)
{
    const QByteArray content = randomBytes(5000, 3);
    link.peer().addFile(kDownloadPath, content);
    // The caller's copy is known to be current by then, so a missing answer to the cancel changes
    // the log line but not the result.
    link.peer().setAcknowledgeCancel(false);
    EXPECT_EQ(download(QString::fromLatin1(FakeTransferPeer::md5Hex(content))), DOWNLOAD_SAME_MD5);
    EXPECT_TRUE(log.contains(QStringLiteral("No cancellation acknowledgement received for cached download.")));
}

TEST_F(TransferDownload, MismatchingMachineMd5FailsTheDownload)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 4));
    // No MD5 was passed to download(), so this is the machine's own value failing to match the
    // received data. The transfer must then close with a cancel instead of FILE_END, and the peer
    // doesn't count it as completed.
    link.peer().addFault({Fault::BadMd5, PT::FILE_MD5});
    EXPECT_EQ(download(), DOWNLOAD_FAILED);
    EXPECT_EQ(commandsSent().constLast(), quint8(PT::FILE_CANCEL));
    EXPECT_EQ(link.peer().completedDownloads(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("recv: MD5 mismatch")));
}

TEST_F(TransferDownload, MissingFileIsOpenFailed)
{
    // No file was added to the peer, so it answers the file command with a cancel that carries the
    // error text.
    EXPECT_EQ(download(), DOWNLOAD_OPEN_FAILED);
    EXPECT_EQ(engine->machineResponse(), QStringLiteral("Error: failed to open file [/sd/config.txt]"));
    EXPECT_TRUE(log.containsLine(QtWarningMsg,
        QStringLiteral("recv: machine response: Error: failed to open file [/sd/config.txt]")));
    // Nothing is sent back after the machine's cancel.
    EXPECT_EQ(programFrames().size(), 1);
}

TEST_F(TransferDownload, OpenFailureTextLaterIsAMachineCancel)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 5));
    // The text is that of a failed open, but it comes once data is being requested. The result
    // therefore depends on when the cancel arrives and not on its wording alone.
    link.peer().addFault({Fault::MachineCancel, PT::FILE_DATA, 2, 1, "Error: failed to open file [x]"});
    EXPECT_EQ(download(), DOWNLOAD_CANCELED_BY_MACHINE);
    EXPECT_EQ(engine->machineResponse(), QStringLiteral("Error: failed to open file [x]"));
}

TEST_F(TransferDownload, EmptyFileIsReportedByTheMachine)
{
    link.peer().addFile(kDownloadPath, QByteArray());
    EXPECT_EQ(download(), DOWNLOAD_CANCELED_BY_MACHINE);
    EXPECT_TRUE(log.contains(QStringLiteral("Device reported total_packet=0")));
    // A total of 0 doesn't stop recv() by itself: it still asks for packet 1, and the machine's
    // refusal of that request ends the download.
    EXPECT_EQ(programFrames().constLast().payload, seq(1));
    EXPECT_EQ(engine->machineResponse(), QStringLiteral("Error: invalid packet request"));
}

// One fault and the way the link hands out bytes. A readChunk of 1 or 7 splits frames over many
// reads, so they have to be put together again; the other cases pass 0.
struct DownloadRecoverCase
{
    const char *name;
    FakeTransferPeer::FaultRule rule;
    int readChunk;
};

class TransferDownloadRecovers : public TransferDownload,
                                 public ::testing::WithParamInterface<DownloadRecoverCase>
{
};

TEST_P(TransferDownloadRecovers, StillReceivesTheFile)
{
    const DownloadRecoverCase c = GetParam();
    // 5001 bytes in packets of 1000 make six packets, the last with a single byte. Faults on
    // packets 1 to 4 thus leave more packets to come, which shows that the sequence goes on
    // correctly after the recovery.
    const QByteArray content = randomBytes(5 * 1000 + 1, 6);
    link.peer().addFile(kDownloadPath, content);
    link.peer().setPacketSize(1000);
    link.peer().addFault(c.rule);
    link.setReadChunk(c.readChunk);
    ASSERT_EQ(download(), DOWNLOAD_SUCCESS) << c.name;
    EXPECT_EQ(received(), content) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransferDownloadRecovers,
    ::testing::Values(
        DownloadRecoverCase{"DroppedPacket", {Fault::DropFrame, PT::FILE_DATA, 2}, 0},
        DownloadRecoverCase{"CorruptPacket", {Fault::CorruptCrc, PT::FILE_DATA, 3}, 0},
        DownloadRecoverCase{"DroppedView", {Fault::DropFrame, PT::FILE_VIEW}, 0},
        DownloadRecoverCase{"MachineAsksForRequestAgain", {Fault::AskResend, PT::FILE_DATA, 2}, 0},
        DownloadRecoverCase{"NoiseBeforePacket", {Fault::NoiseBefore, PT::FILE_DATA, 4}, 0},
        DownloadRecoverCase{"StatusReportBeforePacket", {Fault::StatusBefore, PT::FILE_DATA, 1}, 0},
        DownloadRecoverCase{"OneBytePerRead", {Fault::NoiseBefore, PT::FILE_DATA, 2}, 1},
        DownloadRecoverCase{"SevenBytesPerRead", {Fault::CorruptCrc, PT::FILE_DATA, 2}, 7}),
    [](const ::testing::TestParamInfo<DownloadRecoverCase> &param) { return std::string(param.param.name); });

TEST_F(TransferDownload, SilentMachineFailsAfterTheRetries)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 7));
    link.peer().addFault({Fault::GoSilent, PT::FILE_DATA, 2});
    EXPECT_EQ(download(QString(), 4), DOWNLOAD_FAILED);
    const QList<quint8> commands = commandsSent();
    // The retries argument is the number of FILE_RETRY frames sent before giving up, and the
    // cancel follows the last of them.
    EXPECT_EQ(commands.count(quint8(PT::FILE_RETRY)), 4);
    EXPECT_EQ(commands.constLast(), quint8(PT::FILE_CANCEL));
    EXPECT_TRUE(log.containsLine(QtCriticalMsg, QStringLiteral("recv: retry_count reached 4, aborting.")));
    // Packets are written as they arrive, so a failed download leaves the first 8192 bytes in the
    // stream. The caller can't take written data as a sign of success.
    EXPECT_EQ(received(), link.peer().file(kDownloadPath).left(8192));
}

// Status reports are no answer: each wait for the machine's answer ends
// after its time-out however many reports arrive meanwhile.
TEST_F(TransferDownload, StatusReportsDoNotKeepAnUnansweredDownloadAlive)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 7));
    link.peer().addFault({Fault::GoSilent, PT::FILE_MD5});
    link.setStatusReports(std::chrono::milliseconds(20));
    timeout = 0.2;
    EXPECT_EQ(download(QString(), 3), DOWNLOAD_FAILED);
    const QList<quint8> commands = commandsSent();
    EXPECT_EQ(commands.count(quint8(PT::FILE_RETRY)), 3);
    EXPECT_EQ(commands.constLast(), quint8(PT::FILE_CANCEL));
    EXPECT_TRUE(log.containsLine(QtCriticalMsg, QStringLiteral("recv: retry_count reached 3, aborting.")));
    // At one report every 20 ms, 600 ms has room for about 30; the lower bound leaves some slack.
    EXPECT_GE(link.statusReports(), 25);
    // Three waits of 0.2 s, each cut short by nothing.
    EXPECT_GE(link.elapsedMs(), 600);
    EXPECT_LE(link.elapsedMs(), 700);
}

TEST_F(TransferDownload, AnsweredDownloadSucceedsWithStatusReportsInBetween)
{
    const QByteArray content = randomBytes(5 * 1000 + 1, 23);
    link.peer().addFile(kDownloadPath, content);
    link.peer().setPacketSize(1000);
    link.setStatusReports(std::chrono::milliseconds(20));
    // The pause is longer than the 20 ms between reports, so reports fall between the packets.
    // None of them may be taken for a missing answer, hence no retry below.
    timing.packetPause = std::chrono::milliseconds(50);
    timeout = 0.2;
    ASSERT_EQ(download(QString(), 3, QStringLiteral("SerialPortMode")), DOWNLOAD_SUCCESS);
    EXPECT_EQ(received(), content);
    EXPECT_GE(link.statusReports(), 10);
    EXPECT_EQ(commandsSent().count(quint8(PT::FILE_RETRY)), 0);
}

TEST_F(TransferDownload, DisconnectMidTransferFails)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 8));
    link.peer().addFault({Fault::Disconnect, PT::FILE_DATA, 2});
    EXPECT_EQ(download(), DOWNLOAD_FAILED);
    EXPECT_TRUE(link.peer().isDisconnected());
    EXPECT_EQ(received().size(), 8192);
}

TEST_F(TransferDownload, LinkThatDiesEndsTheDownloadAtOnce)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 8));
    link.peer().addFault({Fault::Disconnect, PT::FILE_DATA, 2});
    // Without this function a closed link is noticed only through the retries, as in the test
    // before. Here the engine can ask, and stops without using them up.
    linkState = [this] { return !link.peer().isDisconnected(); };
    // Retries enough that only the closed link can end it early.
    EXPECT_EQ(download(QString(), 1000), DOWNLOAD_FAILED);
    EXPECT_TRUE(log.containsLine(QtCriticalMsg, QStringLiteral("recv: link closed, aborting.")));
    EXPECT_FALSE(log.contains(QStringLiteral("retry_count reached")));
    EXPECT_EQ(received().size(), 8192);
}

TEST_F(TransferDownload, AlarmEndsTheDownload)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 9));
    link.peer().addFault({Fault::Alarm, PT::FILE_DATA, 3});
    EXPECT_EQ(download(), DOWNLOAD_ALARM);
    // An alarm has its own result code, but the machine is still sent a cancel.
    EXPECT_EQ(commandsSent().constLast(), quint8(PT::FILE_CANCEL));
}

TEST_F(TransferDownload, WriteFailureCancels)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 10));
    // Room for the first packet of 8192 bytes and only 1808 of the second, so the write fails at
    // sequence 2.
    FullDiskBuffer disk(10000);
    std::ostream full(&disk);
    out = &full;
    EXPECT_EQ(download(), DOWNLOAD_FAILED);
    EXPECT_EQ(commandsSent().constLast(), quint8(PT::FILE_CANCEL));
    EXPECT_TRUE(log.contains(QStringLiteral("recv: stream write failed at seq=2")));
    // Progress is reported only for packets that were written in full, so packet 2 doesn't show.
    EXPECT_EQ(progress.size(), 1);
}

TEST_F(TransferDownload, CancelFromProgressEndsTheDownload)
{
    link.peer().addFile(kDownloadPath, randomBytes(5 * 8192, 11));
    // Requests the cancel on the thread that is running recv(), in the middle of a file of five
    // packets, so recv() has to notice it between two packets.
    onProgress = [this](int sequence) {
        if (sequence == 2)
            engine->requestCancel();
    };
    EXPECT_EQ(download(), DOWNLOAD_CANCELED_BY_USER);
    EXPECT_EQ(commandsSent().constLast(), quint8(PT::FILE_CANCEL));
    EXPECT_TRUE(log.contains(QStringLiteral("Transmission canceled by user.")));
}

TEST_F(TransferDownload, CancelFromAnotherThreadAfterTheRetry)
{
    link.peer().addFile(kDownloadPath, randomBytes(20000, 12));
    link.peer().addFault({Fault::GoSilent, PT::FILE_DATA, 2});
    // The engine doesn't exist yet at this point. The callback captures this and looks the engine
    // up when it runs, by which time download() has made it.
    auto canceller = std::make_unique<IdleCanceller>(link, [this] { engine->requestCancel(); });
    // Enough retries that only the cancel ends it.
    const TransState outcome = download(QString(), 1000);
    // Ends the canceller before the results are examined, while the engine it calls is still
    // there.
    canceller.reset();
    EXPECT_EQ(outcome, DOWNLOAD_CANCELED_BY_USER);
    const QList<quint8> commands = commandsSent();
    ASSERT_GE(commands.size(), 2);
    EXPECT_EQ(commands.constLast(), quint8(PT::FILE_CANCEL));
    // A retry right before the cancel shows that the request came while recv() was waiting for an
    // answer.
    EXPECT_EQ(commands.at(commands.size() - 2), quint8(PT::FILE_RETRY));
}

// Scripted machine answers, beyond what a well-behaved machine sends.
class TransferDownloadScript : public TransferDownload
{
protected:
    // The whole script is queued before recv() starts, so the frames are read in list order
    // whatever the program sends. A script must therefore hold every answer the download needs.
    TransState run(const QList<QByteArray> &machineFrames, int retries)
    {
        for (const QByteArray &f : machineFrames)
            link.queueForProgram(f);
        return download(QString(), retries, QStringLiteral("wifiMode"), false);
    }
};

TEST_F(TransferDownloadScript, StalePacketsAreNotWrittenAndTheRequestIsRepeated)
{
    const QByteArray one = seq(1) + "aaaa";
    // The view answer holds the packet count, 2, and the packet size, 4, so "aaaa" is a full
    // packet and "bb" a short last one. The length is passed to QByteArray because the leading
    // zero byte would otherwise end the string.
    ASSERT_EQ(run({frame(PT::FILE_MD5, "x"), frame(PT::FILE_VIEW, seq(2) + QByteArray("\x00\x04", 2)),
                   frame(PT::FILE_DATA, one), frame(PT::FILE_DATA, one), frame(PT::FILE_DATA, one),
                   frame(PT::FILE_DATA, seq(2) + "bb")},
                  2),
              DOWNLOAD_SUCCESS);
    EXPECT_EQ(received(), QByteArray("aaaabb"));
    QList<QByteArray> requests;
    for (const Packet &p : programFrames())
        if (p.command == quint8(PT::FILE_DATA))
            requests.append(p.payload);
    // Request 2 once after packet 1, again after two stale packets.
    EXPECT_EQ(requests, (QList<QByteArray>{seq(1), seq(2), seq(2)}));
}

TEST_F(TransferDownloadScript, ExpectedPacketWithoutDataIsIgnored)
{
    // The empty frame has the right sequence number, 1, but must not count as that packet;
    // otherwise the one-packet file would end with nothing written. The same number is accepted
    // again once it brings data.
    ASSERT_EQ(run({frame(PT::FILE_MD5, "x"), frame(PT::FILE_VIEW, seq(1) + QByteArray("\x00\x04", 2)),
                   frame(PT::FILE_DATA, seq(1)), frame(PT::FILE_DATA, seq(1) + "abc")},
                  3),
              DOWNLOAD_SUCCESS);
    EXPECT_EQ(received(), QByteArray("abc"));
    EXPECT_EQ(progress.size(), 1);
}

TEST_F(TransferDownloadScript, StatusAndUnknownFramesAreTolerated)
{
    // Status frames stand before the MD5 and before the view, and the machine's FILE_RETRY before
    // the data. With just one retry allowed, the download still succeeds.
    ASSERT_EQ(run({frame(PT::STATUS, "<Idle>"), frame(PT::FILE_MD5, "x"), frame(PT::STATUS, "<Run>"),
                   frame(PT::FILE_VIEW, seq(1) + QByteArray("\x00\x08", 2)), frame(PT::FILE_RETRY),
                   frame(PT::FILE_DATA, seq(1) + "12345678")},
                  1),
              DOWNLOAD_SUCCESS);
    EXPECT_EQ(received(), QByteArray("12345678"));
    // The machine's retry repeated request 1.
    QList<QByteArray> requests;
    for (const Packet &p : programFrames())
        if (p.command == quint8(PT::FILE_DATA))
            requests.append(p.payload);
    // The second request comes from the machine's FILE_RETRY, which makes the program send its
    // last request again and not move on to the next.
    EXPECT_EQ(requests, (QList<QByteArray>{seq(1), seq(1)}));
}

} // namespace

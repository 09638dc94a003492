/*
 * Runs the engine's send against an in-memory link whose fake machine asks for the MD5, view and
 * data frames and stores the file. A test sets faults, status reports or timing first, then calls
 * upload(), and afterwards compares the stored file, the frames written, the progress calls and
 * the log. The scripted tests queue the machine's requests themselves instead of announcing an
 * upload. One test works without the link and gives the engine its own read function and clock.
 */
#include "fake/FakeTransferPeer.h"
#include "fake/TransferHarness.h"

#include <machine/XMODEM.h>

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QRandomGenerator>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using fenrik::test::frame;
using fenrik::test::seq;
using fenrik::test::seqAt;

const QString kUploadPath = QStringLiteral("/sd/part.nc");
// Each wait for a machine request lasts 8 times this.
constexpr double kUploadTimeout = 0.01;

// A new fixture is built for each test, so link, fake machine, log and timing start fresh. Timing
// must be changed before upload(), which hands it to the engine it creates.
class TransferUpload : public ::testing::Test
{
protected:
    // A null md5 stands for the right hash of the content; a test passes another one to provoke a
    // mismatch. With announce off no file command is written first, so the link carries just what
    // the engine writes.
    TransState upload(const QByteArray &content, const QString &mode = QStringLiteral("wifiMode"),
                      QByteArray md5 = QByteArray(), bool announce = true)
    {
        // Kept in the fixture so that callbacks can cancel it and a test can use it again after
        // this method returns. Another upload() replaces it.
        engine = link.engine(mode);
        engine->setTiming(timing);
        if (md5.isNull())
            md5 = FakeTransferPeer::md5Hex(content);
        if (announce)
            link.writer()(FakeTransferPeer::fileCommand(QStringLiteral("upload"), kUploadPath));
        // The explicit size keeps zero bytes in random content, which would otherwise cut the file
        // short.
        std::istringstream file(std::string(content.constData(), std::size_t(content.size())),
                                std::ios::binary);
        return engine->send(file, QString::fromLatin1(md5), kUploadTimeout,
                            [this](int p, int s, int n, int r) {
                                // The call is recorded before the hook runs, so a cancel from the
                                // hook at packet 2 still leaves two entries.
                                progress.append({p, s, n, r});
                                if (onProgress)
                                    onProgress(s);
                            });
    }

    QList<Packet> programFrames() const { return framesOf(link.written()); }
    // Needs at least one written frame, since constLast() must not be called on an empty list.
    Packet lastProgramFrame() const { return programFrames().constLast(); }

    // Removes the pauses and sets a silence limit of 50 ms. One empty wait of 8 x 10 ms is already
    // longer, so a machine that stops answering ends the upload quickly.
    static XMODEM::Timing quickTiming()
    {
        XMODEM::Timing quick;
        quick.packetPause = std::chrono::milliseconds(0);
        quick.firstRequestPause = std::chrono::milliseconds(0);
        quick.silenceLimitSeconds = 0.05;
        return quick;
    }

    MemoryTransferLink link;
    LogCapture log{kMachineCategories};
    // Declared after link and therefore destroyed before it, while the link that made the engine
    // still exists.
    std::unique_ptr<XMODEM> engine;
    XMODEM::Timing timing = quickTiming();
    QList<ProgressCall> progress;
    std::function<void(int)> onProgress;
};

struct UploadSizeCase
{
    const char *mode;
    int size;
    int packets;
    int packetSize;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TransferUploadSizes : public TransferUpload, public ::testing::WithParamInterface<UploadSizeCase>
{
};

// Progress must come once per packet, counted from 1. The reported packet size is the mode's full
// size even for a short packet: a 1-byte file in wifiMode still reports 8192.
TEST_P(TransferUploadSizes, DeliversTheFileByteForByte)
{
    const UploadSizeCase c = GetParam();
    const QByteArray content = randomBytes(c.size, quint32(c.size));
    ASSERT_EQ(upload(content, QString::fromLatin1(c.mode)), UPLOAD_SUCCESS);
    EXPECT_EQ(link.peer().file(kUploadPath), content);
    ASSERT_EQ(progress.size(), c.packets);
    for (int i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].packetSize, c.packetSize);
        EXPECT_EQ(progress[i].sequence, i + 1);
        EXPECT_EQ(progress[i].total, c.packets);
        EXPECT_EQ(progress[i].reserved, 0);
    }
    EXPECT_EQ(link.peer().receivedCount(PT::FILE_CANCEL), 0);
}

// Sizes sit on and around packet borders. 16384 is exactly 2 x 8192 and must not add an empty
// third packet, while 8193 needs a second packet for one byte. 20000 bytes in steps of 128 fill
// 156 packets and leave 32 bytes for the 157th.
INSTANTIATE_TEST_SUITE_P(
    Files, TransferUploadSizes,
    ::testing::Values(UploadSizeCase{"wifiMode", 1, 1, 8192}, UploadSizeCase{"wifiMode", 8192, 1, 8192},
                      UploadSizeCase{"wifiMode", 16384, 2, 8192}, UploadSizeCase{"wifiMode", 20000, 3, 8192},
                      UploadSizeCase{"USBMode", 8193, 2, 8192},
                      UploadSizeCase{"wifiMode", 300 * 1024 + 17, 38, 8192},
                      UploadSizeCase{"SerialPortMode", 128, 1, 128},
                      UploadSizeCase{"SerialPortMode", 20000, 157, 128}),
    [](const ::testing::TestParamInfo<UploadSizeCase> &p) {
        // The mode is part of the name because size 20000 occurs in two modes and test names must
        // be unique.
        return std::string(p.param.mode) + "_Size" + std::to_string(p.param.size);
    });

TEST_F(TransferUpload, SendsTheViewAndPacketsOfA20000ByteFile)
{
    const QByteArray content = randomBytes(20000, 7);
    ASSERT_EQ(upload(content), UPLOAD_SUCCESS);
    QList<QByteArray> data;
    QByteArray view;
    for (const Packet &p : link.peer().receivedPackets()) {
        if (p.command == quint8(PT::FILE_VIEW))
            view = p.payload;
        if (p.command == quint8(PT::FILE_DATA))
            data.append(p.payload);
    }
    // Four bytes of packet count, 3, then two bytes of packet size, 0x2000 or 8192.
    EXPECT_EQ(view.toHex(' '), QByteArray("00 00 00 03 20 00"));
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[0].left(4), seq(1));
    // Each data payload starts with a four-byte sequence number, which is taken off to get the
    // data length. The last packet carries 20000 - 2 x 8192 = 3616 bytes, without padding.
    EXPECT_EQ(data[0].size() - 4, 8192);
    EXPECT_EQ(data[2].left(4), seq(3));
    EXPECT_EQ(data[2].size() - 4, 3616);
    EXPECT_TRUE(log.contains(QStringLiteral("All 3 packets sent, waiting for FILE_END")));
    const Packet first = programFrames().at(1); // after the file command
    EXPECT_EQ(first.command, quint8(PT::FILE_MD5));
    EXPECT_EQ(first.payload, FakeTransferPeer::md5Hex(content));
}

// No packets can be announced for an empty file, so the engine gives up at the view and tells the
// machine with a cancel frame.
TEST_F(TransferUpload, EmptyFileIsRefusedWithCancel)
{
    EXPECT_EQ(upload(QByteArray()), UPLOAD_FAILED);
    EXPECT_TRUE(log.contains(QStringLiteral("calcViewData: file is empty")));
    EXPECT_EQ(lastProgramFrame().command, quint8(PT::FILE_CANCEL));
    EXPECT_FALSE(link.peer().hasFile(kUploadPath));
}

TEST_F(TransferUpload, UnknownModeWritesNothing)
{
    // The announcement is left out because it would itself put a frame into written(). The engine
    // must refuse the mode before it writes anything, even a cancel.
    EXPECT_EQ(upload("abc", QStringLiteral("bogusMode"), QByteArray(), false), UPLOAD_FAILED);
    EXPECT_TRUE(link.written().isEmpty());
    EXPECT_TRUE(log.containsLine(QtCriticalMsg, QStringLiteral("Invalid mode: bogusMode")));
}

// The transfer itself runs normally here; the machine finds the mismatch and cancels. The engine
// still answers with a cancel frame of its own.
TEST_F(TransferUpload, WrongMd5IsRejectedByTheMachine)
{
    const QByteArray content = randomBytes(20000, 3);
    EXPECT_EQ(upload(content, QStringLiteral("wifiMode"), FakeTransferPeer::md5Hex("other")),
              UPLOAD_CANCELED_BY_MACHINE);
    EXPECT_FALSE(link.peer().hasFile(kUploadPath));
    EXPECT_EQ(lastProgramFrame().command, quint8(PT::FILE_CANCEL));
}

struct UploadRecoverCase
{
    const char *name;
    FakeTransferPeer::FaultRule rule;
    // Set where the request is lost or unreadable: the engine then has nothing to answer, and the
    // upload goes on only if the machine asks again.
    bool peerRepeats;
};

class TransferUploadRecovers : public TransferUpload,
                               public ::testing::WithParamInterface<UploadRecoverCase>
{
};

TEST_P(TransferUploadRecovers, StillDeliversTheFile)
{
    const UploadRecoverCase c = GetParam();
    link.peer().addFault(c.rule);
    link.setPeerRepeatsWhenIdle(c.peerRepeats);
    // 389 bytes make three full packets and one of 5 bytes, so the faults on data requests strike
    // before the short last packet.
    const QByteArray content = randomBytes(3 * 128 + 5, 11);
    ASSERT_EQ(upload(content, QStringLiteral("SerialPortMode")), UPLOAD_SUCCESS) << c.name;
    EXPECT_EQ(link.peer().file(kUploadPath), content) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TransferUploadRecovers,
    ::testing::Values(
        UploadRecoverCase{"DroppedRequest", {Fault::DropFrame, PT::FILE_DATA, 3}, true},
        UploadRecoverCase{"CorruptRequest", {Fault::CorruptCrc, PT::FILE_DATA, 2}, true},
        UploadRecoverCase{"DroppedViewRequest", {Fault::DropFrame, PT::FILE_VIEW}, true},
        UploadRecoverCase{"MachineAsksForPacketAgain", {Fault::AskResend, PT::FILE_DATA, 2}, false},
        UploadRecoverCase{"MachineAsksForViewAgain", {Fault::AskResend, PT::FILE_VIEW}, false},
        UploadRecoverCase{"NoiseBeforeARequest", {Fault::NoiseBefore, PT::FILE_DATA, 2}, false},
        UploadRecoverCase{"StatusReportInBetween", {Fault::StatusBefore, PT::FILE_DATA, 1}, false}),
    [](const ::testing::TestParamInfo<UploadRecoverCase> &param) { return std::string(param.param.name); });

// A machine that sends the MD5 back is asking for it again, so it receives the frame twice, and
// the upload then carries on as usual.
TEST_F(TransferUpload, EchoedMd5IsAnsweredWithTheMd5Again)
{
    link.peer().setEchoMd5(true);
    const QByteArray content = randomBytes(1000, 5);
    ASSERT_EQ(upload(content), UPLOAD_SUCCESS);
    EXPECT_EQ(link.peer().receivedCount(PT::FILE_MD5), 2);
    EXPECT_EQ(link.peer().file(kUploadPath), content);
}

struct EndCase
{
    const char *name;
    FakeTransferPeer::FaultRule rule;
    TransState outcome;
    const char *logLine;
};

class TransferUploadEnds : public TransferUpload, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(TransferUploadEnds, EndsWithCancelToTheMachine)
{
    const EndCase c = GetParam();
    link.peer().addFault(c.rule);
    EXPECT_EQ(upload(randomBytes(3 * 128, 2), QStringLiteral("SerialPortMode")), c.outcome)
        << c.name;
    EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine))) << c.name;
    EXPECT_FALSE(link.peer().hasFile(kUploadPath));
    // No cancel frame can be expected over a cut link, so the last frame is checked only while the
    // link stands.
    if (!link.peer().isDisconnected()) {
        EXPECT_EQ(lastProgramFrame().command, quint8(PT::FILE_CANCEL)) << c.name;
    }
}

// A silent machine and a cut link share outcome and log line, as both reach the engine as missing
// answers. The "9s" is part of the message text and appears even with the 50 ms limit used here.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TransferUploadEnds,
    ::testing::Values(
        EndCase{"Alarm", {Fault::Alarm, PT::FILE_DATA, 2}, UPLOAD_ALARM,
                "send: alarm info received during transfer"},
        EndCase{"MachineCancel", {Fault::MachineCancel, PT::FILE_DATA, 2, 1, "Error: disk full"},
                UPLOAD_CANCELED_BY_MACHINE, "send: transmission canceled by machine."},
        EndCase{"SilentMachine", {Fault::GoSilent, PT::FILE_DATA, 2}, UPLOAD_FAILED,
                "send: no response for 9s, aborting."},
        EndCase{"Disconnect", {Fault::Disconnect, PT::FILE_DATA, 2}, UPLOAD_FAILED,
                "send: no response for 9s, aborting."}),
    [](const ::testing::TestParamInfo<EndCase> &param) { return std::string(param.param.name); });

// A machine that keeps reporting its status but has dropped the transfer
// must not hold the upload: only its answers count against the silence.
TEST_F(TransferUpload, StatusReportsDoNotKeepAnUnansweredUploadAlive)
{
    link.peer().addFault({Fault::GoSilent, PT::FILE_VIEW});
    link.setStatusReports(std::chrono::milliseconds(20));
    // Replaces the 50 ms limit to leave room for reports: 1000 ms at one report every 20 ms gives
    // the 50 expected below.
    timing.silenceLimitSeconds = 1.0;
    EXPECT_EQ(upload(randomBytes(3 * 128, 2), QStringLiteral("SerialPortMode")), UPLOAD_FAILED);
    EXPECT_TRUE(log.containsLine(QtCriticalMsg, QStringLiteral("send: no response for 9s, aborting.")));
    EXPECT_EQ(lastProgramFrame().command, quint8(PT::FILE_CANCEL));
    EXPECT_FALSE(link.peer().hasFile(kUploadPath));
    // Reports flowed all along, and the upload ended with the silence limit
    // of link time, not when the reports ran out.
    EXPECT_GE(link.statusReports(), 50);
    EXPECT_GE(link.elapsedMs(), 1000);
    EXPECT_LE(link.elapsedMs(), 1100);
}

TEST_F(TransferUpload, AnsweredUploadSucceedsWithStatusReportsInBetween)
{
    link.setStatusReports(std::chrono::milliseconds(20));
    // Pauses move the link's time on, so reports fall between the answers.
    timing.packetPause = std::chrono::milliseconds(50);
    timing.silenceLimitSeconds = 1.0;
    // 643 bytes make six packets. With a pause of 50 ms for each, about 300 ms pass, enough for
    // some 15 reports; the check asks for 10.
    const QByteArray content = randomBytes(5 * 128 + 3, 17);
    ASSERT_EQ(upload(content, QStringLiteral("SerialPortMode")), UPLOAD_SUCCESS);
    EXPECT_EQ(link.peer().file(kUploadPath), content);
    EXPECT_GE(link.statusReports(), 10);
    EXPECT_EQ(link.peer().receivedCount(PT::FILE_CANCEL), 0);
}

// Reports that stop before the silence limit ends leave the plain silence
// to end the upload, measured from the machine's last answer.
TEST_F(TransferUpload, SilenceCountsFromTheLastAnswerNotTheLastReport)
{
    link.peer().addFault({Fault::GoSilent, PT::FILE_DATA, 2});
    // Five reports 100 ms apart are over after about 500 ms. Counting the silence from the last
    // one would end the upload near 1500 ms, well past the upper bound below. Counting from the
    // last answer overshoots 1000 ms by at most one 80 ms wait.
    link.setStatusReports(std::chrono::milliseconds(100), 5);
    timing.silenceLimitSeconds = 1.0;
    EXPECT_EQ(upload(randomBytes(3 * 128, 4), QStringLiteral("SerialPortMode")), UPLOAD_FAILED);
    EXPECT_TRUE(log.contains(QStringLiteral("send: no response for 9s, aborting.")));
    EXPECT_EQ(link.statusReports(), 5);
    // The last answer came at time 0; each empty wait lasts 8 x 10 ms.
    EXPECT_LE(link.elapsedMs(), 1100);
}

TEST_F(TransferUpload, CancelFromProgressEndsTheUpload)
{
    onProgress = [this](int sequence) {
        if (sequence == 2)
            engine->requestCancel();
    };
    EXPECT_EQ(upload(randomBytes(5 * 128, 4), QStringLiteral("SerialPortMode")),
              UPLOAD_CANCELED_BY_USER);
    EXPECT_EQ(lastProgramFrame().command, quint8(PT::FILE_CANCEL));
    EXPECT_TRUE(log.contains(QStringLiteral("Transmission canceled by user.")));
    EXPECT_FALSE(link.peer().hasFile(kUploadPath));
    // The cancel takes effect before a third packet is sent, although the file has five.
    EXPECT_EQ(progress.size(), 2);

    // The flag was cleared: the same engine uploads again.
    progress.clear();
    onProgress = nullptr;
    // upload() would build a new engine and hide a cancel flag that was left set, so the file
    // command and send are issued directly here.
    link.writer()(FakeTransferPeer::fileCommand(QStringLiteral("upload"), kUploadPath));
    const QByteArray content = randomBytes(300, 9);
    std::istringstream file(std::string(content.constData(), 300), std::ios::binary);
    EXPECT_EQ(engine->send(file, QString::fromLatin1(FakeTransferPeer::md5Hex(content)), kUploadTimeout),
              UPLOAD_SUCCESS);
}

TEST_F(TransferUpload, CancelFromAnotherThreadWhileWaiting)
{
    link.peer().addFault({Fault::GoSilent, PT::FILE_DATA, 2});
    // The callback reads the engine member when it runs, not now, so it cancels the engine
    // assigned just below.
    auto canceller = std::make_unique<IdleCanceller>(link, [this] { engine->requestCancel(); });
    // A long silence limit: only the cancel can end this upload.
    engine = link.engine(QStringLiteral("wifiMode"));
    XMODEM::Timing patient;
    patient.silenceLimitSeconds = 3600;
    engine->setTiming(patient);
    link.writer()(FakeTransferPeer::fileCommand(QStringLiteral("upload"), kUploadPath));
    // Three packets in wifiMode, so the file is still incomplete when the machine falls silent.
    const QByteArray content = randomBytes(20000, 1);
    std::istringstream file(std::string(content.constData(), 20000), std::ios::binary);
    const TransState outcome =
        engine->send(file, QString::fromLatin1(FakeTransferPeer::md5Hex(content)), kUploadTimeout);
    canceller.reset();
    EXPECT_EQ(outcome, UPLOAD_CANCELED_BY_USER);
    EXPECT_EQ(lastProgramFrame().command, quint8(PT::FILE_CANCEL));
}

// A stream that gives up on every read at once while its link stands: the
// engine polls it through the silence instead of spinning, and thins out
// the log line each empty read leaves.
TEST_F(TransferUpload, ReadsThatGiveUpAtOnceArePolledAndLoggedSparingly)
{
    using Clock = std::chrono::steady_clock;
    // Far more reads than the silence leaves room for when they are polled.
    constexpr int kSpinning = 10000;
    Clock::duration elapsed{};
    int reads = 0;
    // The read function refers to the object being constructed, which works because it runs only
    // once send is called.
    XMODEM polled(
        [&](int, double) {
            // Even a read that answers at once takes a moment.
            elapsed += std::chrono::microseconds(1);
            // Stops an engine that spins: 10000 reads move the clock by only 10 ms, far from the
            // silence limit. The outcome would then be a user cancel and fail the check on
            // UPLOAD_FAILED.
            if (++reads == kSpinning)
                polled.requestCancel();
            return QByteArray();
        },
        [](const QByteArray &) {}, QStringLiteral("wifiMode"));
    // Time is simulated: a sleep just moves elapsed forward, so nine seconds of silence pass
    // without real waiting.
    polled.setClock({[&] { return Clock::time_point(elapsed); },
                     [&](std::chrono::milliseconds duration) { elapsed += duration; }});
    polled.setLinkState([] { return true; });
    std::istringstream file("content");

    EXPECT_EQ(polled.send(file, QStringLiteral("md5"), 3.0), UPLOAD_FAILED);
    EXPECT_TRUE(log.contains(QStringLiteral("send: no response for 9s, aborting.")));
    // Nine seconds of silence in pauses of 50 ms.
    EXPECT_LE(reads, 9000 / 50 + 2);
    // The 1st, 2nd, 4th ... 128th empty read.
    const QStringList empty = log.messages().filter(QStringLiteral("getc returned empty"));
    // The powers of two from 1 to 128 are eight lines. The next one, at 256, lies beyond the 182
    // reads allowed above.
    EXPECT_EQ(empty.size(), 8);
    EXPECT_TRUE(log.contains(QStringLiteral("recvPacket: getc returned empty (128 in a row)")));
}

// Scripted machine requests, beyond what a well-behaved machine sends.
class TransferUploadScript : public TransferUpload
{
protected:
    // All requests are queued before send starts, and the engine takes them one by one. Without
    // the announcement the written frames begin with the MD5 instead of a file command. The
    // default size gives ten full packets.
    TransState run(const QList<QByteArray> &machineFrames, int size = 10 * 128)
    {
        for (const QByteArray &f : machineFrames)
            link.queueForProgram(f);
        content = randomBytes(size, 21);
        return upload(content, QStringLiteral("SerialPortMode"), QByteArray(), false);
    }

    // Data packets the program sent, as (sequence, data).
    QList<QPair<qint32, QByteArray>> dataSent() const
    {
        QList<QPair<qint32, QByteArray>> sent;
        for (const Packet &p : programFrames()) {
            if (p.command == quint8(PT::FILE_DATA)) {
                // The first four payload bytes are the sequence number, the rest is file data.
                sent.append({seqAt(p.payload), p.payload.mid(4)});
            }
        }
        return sent;
    }
    QList<quint8> commandsSent() const
    {
        QList<quint8> commands;
        for (const Packet &p : programFrames())
            commands.append(p.command);
        return commands;
    }

    // Kept so that tests can compare sent packets with slices of the file: packet n starts at byte
    // (n - 1) x 128.
    QByteArray content;
};

// The same packet must go out twice, with the same number and bytes. The machine's FILE_END then
// decides the outcome: the upload succeeds though only packets 1 and 2 of ten were sent.
TEST_F(TransferUploadScript, RepeatedRequestResendsThePacketUnchanged)
{
    ASSERT_EQ(run({frame(PT::FILE_VIEW), frame(PT::FILE_DATA, seq(1)), frame(PT::FILE_DATA, seq(2)),
                   frame(PT::FILE_DATA, seq(2)), frame(PT::FILE_END)}),
              UPLOAD_SUCCESS);
    const auto sent = dataSent();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1], sent[2]);
    EXPECT_EQ(sent[2].second, content.mid(128, 128));
}

// Packet 5 starts at byte 4 x 128 = 512. The request for 6 checks that the engine goes on from the
// new position, not from where it stood before the jump.
TEST_F(TransferUploadScript, JumpSeeksAndContinuesFromThere)
{
    ASSERT_EQ(run({frame(PT::FILE_VIEW), frame(PT::FILE_DATA, seq(1)), frame(PT::FILE_DATA, seq(2)),
                   frame(PT::FILE_DATA, seq(5)), frame(PT::FILE_DATA, seq(6)), frame(PT::FILE_END)}),
              UPLOAD_SUCCESS);
    const auto sent = dataSent();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[2].first, 5);
    EXPECT_EQ(sent[2].second, content.mid(4 * 128, 128));
    EXPECT_EQ(sent[3].first, 6);
    EXPECT_EQ(sent[3].second, content.mid(5 * 128, 128));
    EXPECT_TRUE(log.contains(QStringLiteral("Re-sent packet seq=5 (jump/resume), bytes=128")));
}

// 100 bytes fit into one packet, so each request for packet 2 is past the end. The first three are
// answered with FILE_END; the fourth makes the engine cancel.
TEST_F(TransferUploadScript, RequestsBeyondTheEndGetThreeFileEndsThenCancel)
{
    const QByteArray beyond = frame(PT::FILE_DATA, seq(2));
    ASSERT_EQ(run({frame(PT::FILE_VIEW), frame(PT::FILE_DATA, seq(1)), beyond, beyond, beyond,
                   beyond},
                  100),
              UPLOAD_FAILED);
    const QList<quint8> commands = commandsSent();
    EXPECT_EQ(commands.count(quint8(PT::FILE_END)), 3);
    EXPECT_EQ(commands.constLast(), quint8(PT::FILE_CANCEL));
    EXPECT_TRUE(log.contains(QStringLiteral("send: sent FILE_END 3 times without device confirmation")));
}

// Data makes no sense to the machine before it knows the packet count, so the view goes out
// instead. A retry repeats the last frame sent, giving MD5, view, view.
TEST_F(TransferUploadScript, DataRequestBeforeViewGetsTheView)
{
    ASSERT_EQ(run({frame(PT::FILE_DATA, seq(1)), frame(PT::FILE_RETRY), frame(PT::FILE_END)}),
              UPLOAD_SUCCESS);
    const QList<Packet> frames = programFrames();
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[1].command, quint8(PT::FILE_VIEW));
    // 0x0a is the ten packets and 0x80 the 128 bytes of each.
    EXPECT_EQ(frames[1].payload.toHex(), QByteArray("0000000a0080"));
    // The retry repeats the view, not the MD5.
    EXPECT_EQ(frames[2].command, quint8(PT::FILE_VIEW));
    EXPECT_TRUE(dataSent().isEmpty());
}

TEST_F(TransferUploadScript, InvalidSequenceNumberAborts)
{
    EXPECT_EQ(run({frame(PT::FILE_VIEW), frame(PT::FILE_DATA, seq(1)), frame(PT::FILE_DATA, seq(-7))}),
              UPLOAD_FAILED);
    EXPECT_EQ(commandsSent().constLast(), quint8(PT::FILE_CANCEL));
    // The number is rejected as signed but logged as unsigned: -7 appears as 4294967296 - 7.
    EXPECT_TRUE(log.contains(QStringLiteral("Device requested invalid seq <= 0: 4294967289")));
}

TEST_F(TransferUploadScript, CorruptRequestIsSkippedWhileTheMachineIsRecent)
{
    QByteArray bad = frame(PT::FILE_DATA, seq(1));
    // Changes the second CRC byte, just ahead of the two footer bytes, so the frame keeps its
    // shape and fails only the checksum.
    bad[bad.size() - 3] = static_cast<char>(bad.at(bad.size() - 3) ^ 0x10);
    ASSERT_EQ(run({frame(PT::FILE_VIEW), bad, frame(PT::FILE_DATA, seq(1)), frame(PT::FILE_END)}),
              UPLOAD_SUCCESS);
    // One data packet for two requests shows that the corrupt one got no answer.
    EXPECT_EQ(dataSent().size(), 1);
}

} // namespace

/*
 * Feeds framed bytes to StateMachineManager and checks which packets come out, in what order, and
 * what stays buffered. Most tests build frames, add noise or damage, cut the bytes into reads and
 * compare the recorded signals with the expected list. The receiver has to find valid frames
 * regardless of read boundaries and false headers, and must not let its buffer grow without end. A
 * status frame also updates the process-wide status model, so the fixture starts that afresh for
 * each test.
 */
#include "FrameReference.h"
#include "MachineTestSupport.h"
#include "StatusModelFixture.h"

#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>

#include <support/QtPrinters.h>

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

using fenrik::test::AnnouncedPacket;
using fenrik::test::feedInReads;
using fenrik::test::frame;
using fenrik::test::hex;
using fenrik::test::kClientLimitText;

// Every signal of a receiver, in order, as "signal payload".
class PacketLog : public QObject
{
public:
    // Passes itself as the connection context, so the connections end when the log is destroyed.
    // The helpers make one recording slot per signal name, holding a pointer to a string literal,
    // which stays valid.
    explicit PacketLog(StateMachineManager &receiver)
    {
        auto bytes = [this](const char *name) {
            return [this, name](const QByteArray &data) {
                // Bytes that are not valid UTF-8 turn into replacement characters, so expected
                // texts for binary payloads must go through the same conversion.
                events << QString::fromLatin1(name) + QLatin1Char(' ') + QString::fromUtf8(data);
            };
        };
        auto text = [this](const char *name) {
            return [this, name](const QString &data) {
                events << QString::fromLatin1(name) + QLatin1Char(' ') + data;
            };
        };
        using R = StateMachineManager;
        connect(&receiver, &R::statusPacketReceived, this, bytes("status"));
        connect(&receiver, &R::diagnosePacketReceived, this, bytes("diagnose"));
        connect(&receiver, &R::normalInfoReceived, this, bytes("normal"));
        connect(&receiver, &R::fileDataReceived, this, bytes("file"));
        connect(&receiver, &R::loadInfoReceived, this, bytes("loadInfo"));
        connect(&receiver, &R::loadFinished, this, bytes("loadFinished"));
        connect(&receiver, &R::loadError, this, bytes("loadError"));
        connect(&receiver, &R::sigAlarmInfo, this, text("alarm"));
        connect(&receiver, &R::sigQueryInfo, this, text("query"));
        connect(&receiver, &R::sigSuppressAutoReconnect, this,
                [this] { events << QStringLiteral("suppress"); });
    }

    QStringList events;
};

// Status frames reach the process-wide model, so each test starts it afresh.
class StateMachineManagerTest : public fenrik::test::StatusModelTest
{
protected:
    // Declared before the log, which connects to it while being constructed.
    StateMachineManager receiver;
    PacketLog log{receiver};
};

// Several kinds, with noise between frames and a frame holding a 0x86 byte.
QByteArray sampleStream()
{
    // The noise holds a lone 0x86 with no 0x68 after it. The file payload looks like a zero-length
    // frame of its own and must still come out as data. The tail is a bare footer and half a
    // header.
    return frame(MachinePacketType::STATUS, "<Idle|WPos:1,2,3,0>")
           + frame(MachinePacketType::NORMAL_INFO, "ok") + hex("01 02 86 03")
           + frame(MachinePacketType::FILE_DATA, hex("86 68 00 00 55 AA"))
           + frame(MachinePacketType::FILE_QUERY, QByteArray())
           + frame(MachinePacketType::DIAGNOSE, "diag") + hex("55 AA 86");
}

// An empty payload still gives an event, here "query " with nothing after the space.
const QStringList kSampleEvents = {
    QStringLiteral("status <Idle|WPos:1,2,3,0>"),
    QStringLiteral("normal ok"),
    QStringLiteral("file ") + QString::fromUtf8(hex("86 68 00 00 55 AA")),
    QStringLiteral("query "),
    QStringLiteral("diagnose diag"),
};

TEST_F(StateMachineManagerTest, EveryChunkingYieldsTheSamePackets)
{
    const QByteArray stream = sampleStream();
    // From byte by byte up to the whole stream in one read, so each possible frame boundary gets
    // split at some size.
    for (int chunk = 1; chunk <= stream.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        // A fresh receiver and log, as the leftover tail of one round would otherwise run into the
        // next.
        StateMachineManager r;
        PacketLog l(r);
        for (int pos = 0; pos < stream.size(); pos += chunk)
            r.feedData(stream.mid(pos, chunk));
        EXPECT_EQ(l.events, kSampleEvents);
    }
}

TEST_F(StateMachineManagerTest, FrameSplitOverTwoReadsIsHandledOnTheSecond)
{
    const QByteArray f = frame(MachinePacketType::NORMAL_INFO, "ok");
    // The first five bytes are the header, the length and the command; the payload is still to
    // come.
    receiver.feedData(f.left(5));
    EXPECT_TRUE(log.events.isEmpty());
    receiver.feedData(f.mid(5));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
    EXPECT_EQ(receiver.bufferedSize(), 0);
}

TEST_F(StateMachineManagerTest, FewerThanAFrameIsKeptEvenAfterAHeader)
{
    // The length 00 05 announces five bytes and four have come, so this may yet become a frame and
    // must be kept.
    receiver.feedData(hex("86 68 00 05 A2 24 48 6C"));
    EXPECT_EQ(receiver.bufferedSize(), 8);
    EXPECT_TRUE(log.events.isEmpty());
}

// Bytes placed directly ahead of a good frame, with the name shown in the test's title.
struct Damage
{
    const char *name;
    QByteArray before;
};

class ReceiverDamage : public StateMachineManagerTest,
                       public ::testing::WithParamInterface<Damage>
{
};

// Whatever comes before it, the next good frame is handled, alone.
TEST_P(ReceiverDamage, NextFrameIsStillHandled)
{
    const QByteArray good = frame(MachinePacketType::NORMAL_INFO, "next");
    receiver.feedData(GetParam().before + good);
    // Comparing the whole list also shows that the damaged part produced no packet of its own.
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal next")});
    EXPECT_EQ(receiver.bufferedSize(), 0);
}

QByteArray statusFrameWithBadCrc()
{
    QByteArray f = frame(MachinePacketType::STATUS, "<Idle>");
    // Bytes 0 to 4 are header, length and command, so byte 6 is the "I": the payload turns into
    // "<Jdle>" while the checksum stays that of "<Idle>".
    f[6] = 'J';
    return f;
}

QByteArray statusFrameWithBadFooter()
{
    QByteArray f = frame(MachinePacketType::STATUS, "<Idle>");
    // Changes the last footer byte from 0xAA to 0xAB; length and checksum still agree.
    f[f.size() - 1] = static_cast<char>(0xAB);
    return f;
}

// The false headers announce 0xFFFF = 65535 or 0x2009 = 8201 bytes that never come. A receiver
// that waited for them would not deliver the good frame here.
INSTANTIATE_TEST_SUITE_P(
    Damages, ReceiverDamage,
    ::testing::Values(Damage{"Noise", hex("01 02 03")},
                      Damage{"HalfHeaders", hex("86 86 68 86 55 AA 68")},
                      Damage{"BadCrc", statusFrameWithBadCrc()},
                      Damage{"BadFooter", statusFrameWithBadFooter()},
                      Damage{"LengthZero", hex("86 68 00 00 55 AA")},
                      // One stray header must not hold back the packets behind it.
                      Damage{"FalseHeaderAnnouncingMax", hex("86 68 FF FF")},
                      Damage{"FalseHeaderAboveLimit", hex("86 68 20 09 A2")},
                      Damage{"ManyFalseHeaders", hex("86 68 FF FF 86 68 FF FF 86 68 FF")},
                      Damage{"LotsOfNoise", QByteArray(300000, 'n')}),
    [](const ::testing::TestParamInfo<Damage> &p) { return std::string(p.param.name); });

TEST_F(StateMachineManagerTest, FalseHeaderDoesNotDelayLaterPacketsSentInSmallReads)
{
    receiver.feedData(hex("86 68 FF FF"));
    const QByteArray good = frame(MachinePacketType::NORMAL_INFO, "ok");
    // The packet must be out after its own last byte, with the false header's announced length
    // still far from filled.
    for (char byte : good)
        receiver.feedData(QByteArray(1, byte));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
}

TEST_F(StateMachineManagerTest, LongestAcceptedFrameIsHandled)
{
    // The length field counts three bytes besides the payload, so this frame's length is exactly
    // MAX_FRAME_LENGTH.
    const QByteArray payload(StateMachineManager::MAX_FRAME_LENGTH - 3, 'd');
    receiver.feedData(frame(MachinePacketType::FILE_DATA, payload));
    ASSERT_EQ(log.events.size(), 1);
    // The 5 is the "file " put in front by the log. Each payload byte is a plain letter, so
    // characters and bytes count the same.
    EXPECT_EQ(log.events.front().size(), 5 + payload.size());
}

// A payload with false headers inside: some announcing short frames that end
// past the long frame, some announcing more than MAX_FRAME_LENGTH.
QByteArray longPayload(int size)
{
    QByteArray payload(size, '\0');
    // Varied bytes, so a piece that was lost or moved would not compare equal.
    for (int i = 0; i < size; ++i)
        payload[i] = static_cast<char>((i * 131) >> 3);
    // Plants a header at 0, 1500, 3000 and so on, FF FF first and then alternating with 1F F0,
    // which is 8176. The bound keeps the last one inside, so the payload's size does not change.
    for (int i = 0; i + 4 <= size; i += 1500)
        payload.replace(i, 4, (i / 1500) % 2 ? hex("86 68 1F F0") : hex("86 68 FF FF"));
    return payload;
}

// The payload of a frame whose LEN is one above MAX_FRAME_LENGTH.
constexpr int kJustAboveTheLimit = StateMachineManager::MAX_FRAME_LENGTH + 1 - 3;

// One long frame and the size of the reads it arrives in.
struct LongFrameCase
{
    const char *name;
    int payloadSize;
    int readSize; // 0: all at once
};

class ReceiverLongFrame : public StateMachineManagerTest,
                          public ::testing::WithParamInterface<LongFrameCase>
{
};

// A frame longer than MAX_FRAME_LENGTH is taken once it has arrived whole and
// valid, however it was split, along with the packets around it.
TEST_P(ReceiverLongFrame, IsHandledWithThePacketsAroundIt)
{
    const LongFrameCase &c = GetParam();
    // The payload has false headers of its own, so searching inside the unfinished frame finds
    // candidates that must not be taken for packets.
    const QByteArray payload = longPayload(c.payloadSize);
    QObject context;
    std::vector<AnnouncedPacket> packets;
    fenrik::test::recordPackets(receiver, context, packets);

    // The short frames on both sides show that the long one neither swallows nor delays its
    // neighbours.
    feedInReads(receiver,
                frame(MachinePacketType::STATUS, "<Idle>")
                    + frame(MachinePacketType::FILE_DATA, payload)
                    + frame(MachinePacketType::NORMAL_INFO, "after"),
                c.readSize);

    // Compared as raw bytes, since the payload is not text and the log's conversion would blur
    // differences.
    const std::vector<AnnouncedPacket> expected = {
        {"status", "<Idle>"}, {"fileData", payload}, {"normalInfo", "after"}};
    EXPECT_EQ(packets, expected);
    EXPECT_EQ(receiver.bufferedSize(), 0);
}

// Reads of 7 bytes cut the frames at shifting places. The largest payload comes both in one piece
// and byte by byte, the two extremes of splitting.
INSTANTIATE_TEST_SUITE_P(
    LongFrames, ReceiverLongFrame,
    ::testing::Values(
        LongFrameCase{"JustAboveTheLimit", kJustAboveTheLimit, 0},
        LongFrameCase{"JustAboveTheLimitInReadsOf7", kJustAboveTheLimit, 7},
        LongFrameCase{"TwentyKilobytesInReadsOf1000", 20000, 1000},
        LongFrameCase{"LargestAtOnce", MachineFrame::MAX_PAYLOAD_SIZE, 0},
        LongFrameCase{"LargestByteByByte", MachineFrame::MAX_PAYLOAD_SIZE, 1}),
    [](const ::testing::TestParamInfo<LongFrameCase> &p) { return std::string(p.param.name); });

TEST_F(StateMachineManagerTest, LongFrameBehindAFalseLongHeaderIsHandled)
{
    const QByteArray payload = longPayload(20000);
    QObject context;
    std::vector<AnnouncedPacket> packets;
    fenrik::test::recordPackets(receiver, context, packets);

    feedInReads(receiver,
                hex("01 86 68 FF FF 02") + frame(MachinePacketType::FILE_DATA, payload)
                    + frame(MachinePacketType::NORMAL_INFO, "after"),
                512);

    const std::vector<AnnouncedPacket> expected = {{"fileData", payload},
                                                   {"normalInfo", "after"}};
    EXPECT_EQ(packets, expected);
    EXPECT_EQ(receiver.bufferedSize(), 0);
}

// False headers announcing long frames, in noise that never completes them:
// a packet is handled as soon as its last byte is in, and no more than one
// largest frame is ever held.
TEST_F(StateMachineManagerTest, FalseLongHeadersNeitherStallPacketsNorGrowTheBuffer)
{
    // 300 reads of 1000 bytes are 300000 in all, several times the largest announced frame, so a
    // buffer that kept everything would pass the limit.
    QByteArray noise(1000, 'n');
    noise.replace(100, 4, hex("86 68 FF FF"));
    // 0xC000 is 49152. Together with the 65535 above, new long candidates keep appearing before
    // older ones could be filled.
    noise.replace(700, 4, hex("86 68 C0 00"));
    int sent = 0;
    for (int read = 0; read < 300; ++read) {
        receiver.feedData(noise);
        // Checked after each read, as a buffer trimmed now and then could look fine at the end.
        ASSERT_LT(receiver.bufferedSize(), StateMachineManager::MAX_HELD_SIZE);
        // True for reads 49, 99 and so on up to 299, which makes six reports.
        if (read % 50 == 49) {
            const QByteArray report =
                frame(MachinePacketType::NORMAL_INFO, QByteArray::number(sent));
            receiver.feedData(report.left(5));
            receiver.feedData(report.mid(5));
            // The report carries the old value of sent, and the increment makes it the expected
            // count. After the first report the list has one entry, and that entry reads "normal
            // 0".
            ASSERT_EQ(log.events.size(), ++sent);
            EXPECT_EQ(log.events.back(), QStringLiteral("normal %1").arg(sent - 1));
        }
    }
}

TEST_F(StateMachineManagerTest, ClearedBufferDoesNotGlueAnOldPartialFrameToNewBytes)
{
    // A link drops mid-frame; the new link starts with a complete frame.
    receiver.feedData(frame(MachinePacketType::STATUS, "<Run>").left(7));
    receiver.clearReceiveBuffer();
    // Checked before new bytes come in, so it is the clear that emptied the buffer and not the
    // parsing of the next frame.
    EXPECT_EQ(receiver.bufferedSize(), 0);
    receiver.feedData(frame(MachinePacketType::NORMAL_INFO, "ok"));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
}

TEST_F(StateMachineManagerTest, ResetKeepsAPartialFrame)
{
    const QByteArray f = frame(MachinePacketType::NORMAL_INFO, "ok");
    receiver.feedData(f.left(4));
    // Unlike clearReceiveBuffer(), this leaves the received bytes alone, so the second half still
    // completes the frame.
    receiver.reset();
    receiver.feedData(f.mid(4));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
}

// The command is a raw byte, so that a route can also use a kind the receiver has no signal of its
// own for.
struct Route
{
    const char *name;
    quint8 command;
    QByteArray payload;
    QStringList events;
};

class ReceiverRoute : public StateMachineManagerTest,
                      public ::testing::WithParamInterface<Route>
{
};

TEST_P(ReceiverRoute, EmitsTheSignalsOfItsKind)
{
    receiver.feedData(MachineFrame::build(GetParam().command, GetParam().payload));
    // Equality of the lists covers the order of the signals and rules out extra ones.
    EXPECT_EQ(log.events, GetParam().events);
}

// The client limit is recognised by its exact text, and then the suppress signal comes before the
// alarm. With a newline added it is an ordinary alarm, passed on unchanged. The query's bytes C3
// A9 are decoded as UTF-8 into the one character U+00E9. The real-time command 0xA1 comes out as
// file data.
INSTANTIATE_TEST_SUITE_P(
    Routes, ReceiverRoute,
    ::testing::Values(
        Route{"Diagnose", 0x82, "d", {QStringLiteral("diagnose d")}},
        Route{"LoadInfo", 0x83, "i", {QStringLiteral("loadInfo i")}},
        Route{"LoadFinished", 0x84, "f", {QStringLiteral("loadFinished f")}},
        Route{"LoadError", 0x85, "e", {QStringLiteral("loadError e")}},
        Route{"NormalInfo", 0x90, "ok", {QStringLiteral("normal ok")}},
        Route{"Alarm", 0x91, "door", {QStringLiteral("alarm door")}},
        Route{"ClientLimit",
              0x91,
              kClientLimitText,
              {QStringLiteral("suppress"), QStringLiteral("alarm ") + kClientLimitText}},
        Route{"ClientLimitWithNewline",
              0x91,
              QByteArray(kClientLimitText) + '\n',
              {QStringLiteral("alarm ") + kClientLimitText + '\n'}},
        Route{"Query", 0xB7, "q\xc3\xa9", {QStringLiteral("query q") + QChar(0xE9)}},
        Route{"FileData", 0xB3, "x", {QStringLiteral("file x")}},
        Route{"Realtime", 0xA1, "?", {QStringLiteral("file ?")}}),
    [](const ::testing::TestParamInfo<Route> &p) { return std::string(p.param.name); });

// A slot on the signal can read the model and find the new status already there.
TEST_F(StateMachineManagerTest, StatusReachesTheModelBeforeTheSignal)
{
    QStringList order;
    QObject context;
    QObject::connect(&manager(), &CNCStateManager::sigStatusUpdated, &context,
                     [&order] { order << QStringLiteral("model"); });
    QObject::connect(&receiver, &StateMachineManager::statusPacketReceived, &context,
                     [&order] { order << QStringLiteral("signal"); });
    receiver.feedData(frame(MachinePacketType::STATUS, "<Run|WPos:5,6,7,0>"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("model"), QStringLiteral("signal")}));
    // The first WPos value has arrived in the model.
    EXPECT_EQ(status().workPos.x, 5.0);
}

// One read may hold several packets; all of them are emitted within the same feedData call, in the
// order of their bytes.
TEST_F(StateMachineManagerTest, TwoFramesInOneReadAreHandledInOrder)
{
    receiver.feedData(frame(MachinePacketType::LOAD_INFO, "1")
                      + frame(MachinePacketType::LOAD_FINISHED, "2"));
    EXPECT_EQ(log.events,
              (QStringList{QStringLiteral("loadInfo 1"), QStringLiteral("loadFinished 2")}));
}

} // namespace

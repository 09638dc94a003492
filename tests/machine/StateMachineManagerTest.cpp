#include "MachineTestSupport.h"
#include "StatusModelFixture.h"

#include <machine/MachineFrame.h>
#include <machine/StateMachineManager.h>

#include <support/QtPrinters.h>

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using fenrik::test::frame;
using fenrik::test::hex;
using fenrik::test::kClientLimitText;

// Every signal of a receiver, in order, as "signal payload".
class PacketLog : public QObject
{
public:
    explicit PacketLog(StateMachineManager &receiver)
    {
        auto bytes = [this](const char *name) {
            return [this, name](const QByteArray &data) {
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
    StateMachineManager receiver;
    PacketLog log{receiver};
};

// Several kinds, with noise between frames and a frame holding a 0x86 byte.
QByteArray sampleStream()
{
    return frame(MachinePacketType::STATUS, "<Idle|WPos:1,2,3,0>")
           + frame(MachinePacketType::NORMAL_INFO, "ok") + hex("01 02 86 03")
           + frame(MachinePacketType::FILE_DATA, hex("86 68 00 00 55 AA"))
           + frame(MachinePacketType::FILE_QUERY, QByteArray())
           + frame(MachinePacketType::DIAGNOSE, "diag") + hex("55 AA 86");
}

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
    for (int chunk = 1; chunk <= stream.size(); ++chunk) {
        SCOPED_TRACE(chunk);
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
    receiver.feedData(f.left(5));
    EXPECT_TRUE(log.events.isEmpty());
    receiver.feedData(f.mid(5));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
    EXPECT_EQ(receiver.bufferedSize(), 0);
}

TEST_F(StateMachineManagerTest, FewerThanAFrameIsKeptEvenAfterAHeader)
{
    receiver.feedData(hex("86 68 00 05 A2 24 48 6C"));
    EXPECT_EQ(receiver.bufferedSize(), 8);
    EXPECT_TRUE(log.events.isEmpty());
}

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
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal next")});
    EXPECT_EQ(receiver.bufferedSize(), 0);
}

QByteArray statusFrameWithBadCrc()
{
    QByteArray f = frame(MachinePacketType::STATUS, "<Idle>");
    f[6] = 'J';
    return f;
}

QByteArray statusFrameWithBadFooter()
{
    QByteArray f = frame(MachinePacketType::STATUS, "<Idle>");
    f[f.size() - 1] = static_cast<char>(0xAB);
    return f;
}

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
    for (char byte : good)
        receiver.feedData(QByteArray(1, byte));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
}

TEST_F(StateMachineManagerTest, LongestAcceptedFrameIsHandled)
{
    const QByteArray payload(StateMachineManager::MAX_FRAME_LENGTH - 3, 'd');
    receiver.feedData(frame(MachinePacketType::FILE_DATA, payload));
    ASSERT_EQ(log.events.size(), 1);
    EXPECT_EQ(log.events.front().size(), 5 + payload.size());
}

TEST_F(StateMachineManagerTest, ClearedBufferDoesNotGlueAnOldPartialFrameToNewBytes)
{
    // A link drops mid-frame; the new link starts with a complete frame.
    receiver.feedData(frame(MachinePacketType::STATUS, "<Run>").left(7));
    receiver.clearReceiveBuffer();
    EXPECT_EQ(receiver.bufferedSize(), 0);
    receiver.feedData(frame(MachinePacketType::NORMAL_INFO, "ok"));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
}

TEST_F(StateMachineManagerTest, ResetKeepsAPartialFrame)
{
    const QByteArray f = frame(MachinePacketType::NORMAL_INFO, "ok");
    receiver.feedData(f.left(4));
    receiver.reset();
    receiver.feedData(f.mid(4));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("normal ok")});
}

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
    EXPECT_EQ(log.events, GetParam().events);
}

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
    EXPECT_EQ(status().workPos.x, 5.0);
}

TEST_F(StateMachineManagerTest, TwoFramesInOneReadAreHandledInOrder)
{
    receiver.feedData(frame(MachinePacketType::LOAD_INFO, "1")
                      + frame(MachinePacketType::LOAD_FINISHED, "2"));
    EXPECT_EQ(log.events,
              (QStringList{QStringLiteral("loadInfo 1"), QStringLiteral("loadFinished 2")}));
}

} // namespace

/*
 * Checks the pure byte and text functions of the protocol layer without a socket or an event loop.
 * Static RftCodec calls build requests, name codes, describe bodies and parse discovery datagrams,
 * so those tests only compare results. RftFrameReader is the one type here that keeps state: Feed
 * adds bytes to its buffer, returns the frames it could finish and leaves a partial frame for the
 * next call. Frames for it come from rftReply, and the tests read its buffer and its discarded
 * counter to see what became of the other bytes.
 */
#include "FakeRftDevice.h"

#include <rft/RftCodec.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using fenrik::test::u;
using fenrik::test::rftReply;

// The body is empty, so these 15 bytes are the whole cost of a frame, the number the other tests
// add to or take from a body size. The length field holds 9: the seven bytes from A3 up to the
// checksum plus the two checksum bytes.
TEST(RftCodec, BuildsTheDocumentedStopLightingFrame)
{
    EXPECT_EQ(RftCodec::BuildRequest(3, 1, {}).toHex(' ').toUpper(),
              QByteArray("86 68 00 09 A3 03 00 00 01 00 00 BD 54 55 AA"));
}

TEST(RftCodec, RefusesRequestsOverTheirFrameLimitOrWithIdZero)
{
    struct Case
    {
        quint8 command;
        quint16 id;
        int bodySize;
        bool accepted;
    };
    // The cases sit on both sides of each limit: 497 + 15 = 512 bytes pass and 513 fail for
    // command 2, while command 13 may reach 8197 + 15 = 8212. The last two rows have harmless
    // sizes, so only their id of 0 can cause the refusal.
    const Case cases[] = {{2, 7, 497, true},  {2, 7, 498, false}, {13, 7, 8197, true},
                          {13, 7, 8198, false}, {3, 0, 0, false},   {13, 0, 10, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.command) << "/" << c.bodySize << "/" << c.id);
        if (c.accepted) {
            EXPECT_EQ(RftCodec::BuildRequest(c.command, c.id, QByteArray(c.bodySize, 'x')).size(), c.bodySize + 15);
        } else {
            // BuildRequest reports a refusal by throwing, so reaching the line after the call is
            // itself a failure. Size and id share one message.
            try {
                RftCodec::BuildRequest(c.command, c.id, QByteArray(c.bodySize, 'x'));
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error &error) {
                EXPECT_EQ(QString::fromUtf8(error.what()), u("A3 请求长度或编号无效"));
            }
        }
    }
}

TEST(RftFrameReader, RoundTripsEveryMessageKind)
{
    for (quint8 command = 1; command <= 13; ++command) {
        for (quint8 type = 0; type <= 3; ++type) {
            // Command 13 gets the largest body it may carry, the others 3 to 36 bytes, so both
            // short and long frames are covered.
            const QByteArray body = command == 13 ? QByteArray(8197, char(command)) : QByteArray(command * 3, 'b');
            RftFrameReader reader;
            const auto messages = reader.Feed(rftReply(command, type, quint16(0xBEEF + command), 0x0102, body));
            // Stops here on a wrong count, because the lines below index the first message.
            ASSERT_EQ(messages.size(), 1) << int(command) << "/" << int(type);
            EXPECT_EQ(messages[0].command, command);
            EXPECT_EQ(messages[0].type, type);
            EXPECT_EQ(messages[0].requestId, quint16(0xBEEF + command));
            // The two bytes of the status differ, as do those of the id, so a swapped byte order
            // would show up.
            EXPECT_EQ(messages[0].status, 0x0102);
            EXPECT_EQ(messages[0].body, body);
            EXPECT_EQ(reader.discarded, 0);
            EXPECT_TRUE(reader.buffer.isEmpty());
        }
    }
}

TEST(RftFrameReader, CutsFramesOutOfChunksAndGarbage)
{
    const QByteArray a = rftReply(5, 2, 1, 0, "\x14");
    const QByteArray b = rftReply(7, 2, 2, 0, "\x03");
    RftFrameReader reader;
    EXPECT_EQ(reader.Feed(a + b).size(), 2);

    // This frame has 15 + 12 = 27 bytes and arrives as 3, 5 and 19. The reader must keep the first
    // two pieces and return the message only with the third.
    const QByteArray split = rftReply(10, 2, 3, 0, "fw=1,sn=null");
    EXPECT_TRUE(reader.Feed(split.left(3)).isEmpty());
    EXPECT_TRUE(reader.Feed(split.mid(3, 5)).isEmpty());
    EXPECT_EQ(reader.Feed(split.mid(8)).size(), 1);

    RftFrameReader garbage;
    EXPECT_EQ(garbage.Feed(QByteArray("\x01\x02\x03", 3) + a).size(), 1);
    EXPECT_EQ(garbage.discarded, 3);

    RftFrameReader noHeader;
    // 0x86 is the first byte of the header 86 68, so it has to stay in case 68 comes next. The two
    // bytes before it leave the buffer but are not added to the discarded counter.
    EXPECT_TRUE(noHeader.Feed(QByteArray("\x10\x20\x86", 3)).isEmpty());
    EXPECT_EQ(noHeader.discarded, 0);
    EXPECT_EQ(noHeader.buffer, QByteArray("\x86", 1));
}

TEST(RftFrameReader, SkipsABadCrcByOneByteAndKeepsTheNextFrame)
{
    QByteArray bad = rftReply(5, 2, 1, 0, "\x14");
    // The third byte from the end is the last checksum byte, just before the closing 55 AA. XOR
    // with a nonzero value is certain to change it, whatever it was.
    bad[bad.size() - 3] = char(bad[bad.size() - 3] ^ 0x55);
    const QByteArray good = rftReply(5, 2, 2, 0, "\x15");
    RftFrameReader reader;
    const auto messages = reader.Feed(bad + good);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].requestId, 2);
    // The bad frame's first byte, then its remaining bytes up to the next header.
    EXPECT_EQ(reader.discarded, bad.size());
}

TEST(RftFrameReader, AllowsLongFramesOnlyForTheFirmwareUpgrade)
{
    RftFrameReader reader;
    const auto upgrade = reader.Feed(rftReply(13, 2, 1, 0, QByteArray(8212 - 15, 'u')));
    EXPECT_EQ(upgrade.size(), 1);
    RftFrameReader other;
    // The same 8212-byte frame under command 1 gives no message, and its bytes start to be
    // discarded. The reader's limit therefore depends on the command, as it does in BuildRequest.
    EXPECT_TRUE(other.Feed(rftReply(1, 2, 1, 0, QByteArray(8212 - 15, 'u'))).isEmpty());
    EXPECT_GT(other.discarded, 0);
}

TEST(RftCodec, NamesCodesAndFallsBackToTheLastRow)
{
    EXPECT_EQ(RftCodec::CommandName(13), u("固件升级"));
    EXPECT_EQ(RftCodec::CommandName(0), u("未知指令"));
    // 13 is the highest named command, so 0 and 14 test the values just outside the table on
    // either side.
    EXPECT_EQ(RftCodec::CommandName(14), u("未知指令"));
    EXPECT_EQ(RftCodec::MessageTypeName(4), u("未知消息类型"));
    EXPECT_EQ(RftCodec::BandName(3), u("中国频段"));
    EXPECT_EQ(RftCodec::BandName(9), u("未知频段"));
    EXPECT_EQ(RftCodec::UpgradeOperationName(6), u("查询升级状态"));
    EXPECT_EQ(RftCodec::UpgradeStageName(5), u("未知升级阶段"));
    EXPECT_EQ(RftCodec::StatusText(18), u("闪存操作失败"));
    // An unknown status keeps its number in the text, padded to four lowercase hex digits, so
    // 0x00AB reads 0x00ab.
    EXPECT_EQ(RftCodec::StatusText(0x00AB), u("未知状态（0x00ab）"));
    EXPECT_EQ(RftCodec::StatusText(0x1234), u("未知状态（0x1234）"));
}

TEST(RftCodec, DescribesBodiesWithoutSecretsOrImageBytes)
{
    const QByteArray credentials = RftCodec::EncodeWifiCredentials(QStringLiteral("Shop"), QStringLiteral("secret-pass"));
    const QString wifi = RftCodec::DescribeBody(11, 0, 0, credentials);
    EXPECT_EQ(wifi, u("网络凭据已隐藏"));
    EXPECT_FALSE(wifi.contains(QStringLiteral("secret")));

    // An upload body is one operation byte, a 32-bit packet number and then the image data. Here
    // that is 2, 7 and ten bytes, and the description gives only the length of the last part.
    QByteArray data(1, 2);
    RftCodec::AppendU32(data, 7);
    data.append(QByteArray("IMAGEBYTES"));
    const QString line = RftCodec::DescribeBody(13, 0, 0, data);
    EXPECT_EQ(line, u("升级操作=上传固件数据（0x02），固件数据包序号=7，固件数据长度=10 字节"));
    EXPECT_FALSE(line.contains(QStringLiteral("IMAGE")));

    EXPECT_EQ(RftCodec::DescribeBody(12, 0, 0, "AB-1"), u("待写产品序列号=AB-1"));
    EXPECT_EQ(RftCodec::DescribeBody(4, 2, 0, "\x21"), u("实际功率=33 dBm"));
    EXPECT_EQ(RftCodec::DescribeBody(6, 0, 0, "\x02"), u("目标频段=欧洲频段（0x02）"));
    // The leading 02 is the length of the tag code and is left out of the text; only the two bytes
    // ABCD are shown.
    EXPECT_EQ(RftCodec::DescribeBody(9, 3, 0, QByteArray::fromHex("02ABCD")), u("已停止点灯的标签编码=ABCD"));
    // With an empty body the status decides the wording: a failed reply states a length of 0
    // bytes, a successful one says that the body is empty.
    EXPECT_EQ(RftCodec::DescribeBody(1, 2, 5, {}), u("正文长度=0 字节"));
    EXPECT_EQ(RftCodec::DescribeBody(3, 2, 0, {}), u("正文为空"));
}

TEST(RftDiscovery, AcceptsOnlyWellFormedAnnouncements)
{
    struct Case
    {
        const char *datagram;
        bool valid;
    };
    // After the two valid rows, each one breaks a single rule: exactly twelve uppercase hex digits
    // after the RFT_ prefix, exactly five fields, an IPv4 address, a port from 1 to 65535 and a
    // busy flag of 0 or 1. The last field may be empty, but its comma must be there.
    const Case cases[] = {
        {"RFT_0123456789AB,192.168.1.5,2222,0,x", true},
        {"RFT_0123456789AB,192.168.1.5,2222,1,", true},
        {"RFT_0123456789ab,192.168.1.5,2222,0,x", false},
        {"RFT_0123456789A,192.168.1.5,2222,0,x", false},
        {"RFT_0123456789ABC,192.168.1.5,2222,0,x", false},
        {"RFX_0123456789AB,192.168.1.5,2222,0,x", false},
        {"RFT_0123456789AB,192.168.1.5,2222,0", false},
        {"RFT_0123456789AB,192.168.1.5,2222,0,x,y", false},
        {"RFT_0123456789AB,::1,2222,0,x", false},
        {"RFT_0123456789AB,192.168.1.5,0,0,x", false},
        {"RFT_0123456789AB,192.168.1.5,65536,0,x", false},
        {"RFT_0123456789AB,192.168.1.5,abc,0,x", false},
        {"RFT_0123456789AB,192.168.1.5,2222,2,x", false},
        {"RFT_0123456789AB,192.168.1.5,2222,true,x", false},
    };
    for (const Case &c : cases) {
        RftCodec::DiscoveredDevice device;
        EXPECT_EQ(RftCodec::ParseDiscoveryDatagram(c.datagram, device), c.valid) << c.datagram;
    }
    RftCodec::DiscoveredDevice device;
    ASSERT_TRUE(RftCodec::ParseDiscoveryDatagram("RFT_0123456789AB,10.0.0.9,2223,1,z", device));
    EXPECT_EQ(device.name, QStringLiteral("RFT_0123456789AB"));
    EXPECT_EQ(device.ip, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(device.port, 2223);
    EXPECT_TRUE(device.busy);
}

} // namespace

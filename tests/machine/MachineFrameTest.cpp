/*
 * Pins the byte layout of machine frames by building them, parsing them back and damaging them. A
 * frame is a two-byte header, a big-endian length, the command, the payload, a two-byte CRC and a
 * two-byte footer. The length counts command, payload and CRC, so a one-byte payload gives 4. The
 * known frames fix the bytes, and the reject suite then changes one good frame at a time to show
 * that parse() refuses it.
 */
#include "MachineTestSupport.h"

#include <machine/MachineFrame.h>

#include <support/QtPrinters.h>

#include <QByteArray>

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace {

using fenrik::test::hex;

struct BuildCase
{
    const char *name;
    quint8 command;
    QByteArray payload;
    QByteArray frame;
};

class MachineFrameBuild : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(MachineFrameBuild, BuildsTheKnownBytesAndParsesThemBack)
{
    const BuildCase &c = GetParam();
    // Compared as spaced hex text, so that a mismatch prints readable bytes.
    EXPECT_EQ(MachineFrame::build(c.command, c.payload).toHex(' '), c.frame.toHex(' '));

    quint8 command = 0;
    // Starts non-empty so that parse() has to replace the content. In the EmptyPayload case this
    // shows that the old bytes are cleared.
    QByteArray payload("stale");
    ASSERT_TRUE(MachineFrame::parse(c.frame, command, payload));
    EXPECT_EQ(command, c.command);
    EXPECT_EQ(payload, c.payload);
}

INSTANTIATE_TEST_SUITE_P(
    KnownFrames, MachineFrameBuild,
    ::testing::Values(
        BuildCase{"StatusQuery", 0xA1, QByteArray("?"), hex("86 68 00 04 A1 3F 35 33 55 AA")},
        BuildCase{"HomingCommand", 0xA2, QByteArray("$H"), hex("86 68 00 05 A2 24 48 6C 57 55 AA")},
        BuildCase{"EmptyPayload", 0xB7, QByteArray(), hex("86 68 00 03 B7 82 6F 55 AA")}),
    [](const ::testing::TestParamInfo<BuildCase> &p) { return std::string(p.param.name); });

TEST(MachineFrame, EnumFormBuildsTheSameFrame)
{
    EXPECT_EQ(MachineFrame::build(MachinePacketType::REALTIME, "?"),
              hex("86 68 00 04 A1 3F 35 33 55 AA"));
}

TEST(MachineFrame, CrcMatchesTheXmodemCheckValue)
{
    const QByteArray digits("123456789");
    // Covers both overloads, the byte array and the raw pointer with a size. A length of 0 gives
    // 0, which is the start value of this CRC.
    EXPECT_EQ(crc16Xmodem(digits, digits.size()), 0x31C3);
    EXPECT_EQ(crc16Xmodem(digits.constData(), std::size_t{9}), 0x31C3);
    EXPECT_EQ(crc16Xmodem(QByteArray(), 0), 0);
    EXPECT_EQ(crc16Xmodem(digits.constData(), std::size_t{0}), 0);
    // Only the first length bytes count.
    EXPECT_EQ(crc16Xmodem(digits + "tail", digits.size()), 0x31C3);
}

TEST(MachineFrame, PayloadThatFillsTheLengthFieldRoundTrips)
{
    const QByteArray payload(MachineFrame::MAX_PAYLOAD_SIZE, 'x');
    const QByteArray frame = MachineFrame::build(0xB3, payload);
    // The length field holds 0xFFFF; header, length field and footer add 6 bytes that it does not
    // count. With 3 bytes for command and CRC, the largest payload is 65532 bytes.
    ASSERT_EQ(frame.size(), 0xFFFF + 6);
    EXPECT_EQ(static_cast<quint8>(frame.at(2)), 0xFF);
    EXPECT_EQ(static_cast<quint8>(frame.at(3)), 0xFF);
    quint8 command = 0;
    QByteArray parsed;
    ASSERT_TRUE(MachineFrame::parse(frame, command, parsed));
    EXPECT_EQ(parsed, payload);
}

TEST(MachineFrame, PayloadTooLongForTheLengthFieldIsRefused)
{
    // Would wrap LEN to 0 and go out as garbage.
    EXPECT_TRUE(MachineFrame::build(0xB3, QByteArray(MachineFrame::MAX_PAYLOAD_SIZE + 1, 'x'))
                    .isEmpty());
    // Well past the limit the length would wrap to a plausible value instead of 0: 70003 - 65536 =
    // 4467. An empty result is how build() reports a refusal.
    EXPECT_TRUE(MachineFrame::build(0xB3, QByteArray(70000, 'x')).isEmpty());
}

struct BadFrame
{
    const char *name;
    QByteArray frame;
};

class MachineFrameReject : public ::testing::TestWithParam<BadFrame>
{
};

// A caller may keep earlier values in its output variables, so parse() must finish its checks
// before it writes to either of them. The odd start values make a stray write visible.
TEST_P(MachineFrameReject, FailsAndLeavesTheOutputsAlone)
{
    quint8 command = 0x42;
    QByteArray payload("kept");
    EXPECT_FALSE(MachineFrame::parse(GetParam().frame, command, payload));
    EXPECT_EQ(command, 0x42);
    EXPECT_EQ(payload, QByteArray("kept"));
}

// Takes the frame by value, so the shared good frame stays unchanged. The index must lie inside
// the frame.
QByteArray withByte(QByteArray frame, int index, quint8 value)
{
    frame[index] = static_cast<char>(value);
    return frame;
}

// The same 11 bytes as the HomingCommand case: payload at index 5 and 6, CRC at 7 and 8, footer at
// 9 and 10. It is built during static initialisation, before main() runs.
const QByteArray kGood = MachineFrame::build(0xA2, "$H");

// Extra bytes at either end are refused too, so parse() expects exactly one frame and does not
// search for a header. LengthTooLarge claims 6 where 5 is right, which would need 12 bytes when
// only 11 are there.
INSTANTIATE_TEST_SUITE_P(
    BadFrames, MachineFrameReject,
    ::testing::Values(
        BadFrame{"Empty", QByteArray()},
        BadFrame{"FirstEightBytes", kGood.left(8)},
        BadFrame{"PayloadBitFlipped", withByte(kGood, 5, 0x24 ^ 0x01)},
        BadFrame{"CrcChanged", withByte(kGood, 8, 0x58)},
        BadFrame{"ByteInFront", QByteArray(1, '\0') + kGood},
        BadFrame{"ByteBehind", kGood + QByteArray(1, '\0')},
        BadFrame{"FooterAB", withByte(kGood, 10, 0xAB)},
        BadFrame{"WrongHeader", withByte(kGood, 1, 0x69)},
        BadFrame{"LengthTooLarge", withByte(kGood, 3, 0x06)}),
    [](const ::testing::TestParamInfo<BadFrame> &p) { return std::string(p.param.name); });

} // namespace

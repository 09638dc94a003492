/*
 * Runs the engine's recv over an in-memory link that already holds a whole transfer, and checks
 * the result, the output and the log. Each download is an MD5 frame, a view frame and one data
 * frame, queued in the order recv takes them. The parameterised cases put damaged bytes ahead of
 * these frames, the limit tests vary the data length, and the last test checks the packet size of
 * each mode.
 */
#include "fake/TransferHarness.h"

#include <machine/XMODEM.h>

#include <QByteArray>

#include <sstream>

#include <gtest/gtest.h>

namespace {

using fenrik::test::frame;
using fenrik::test::seq;

// A one-packet download whose frames arrive behind the given bytes.
struct ReceiverCase
{
    const char *name;
    QByteArray before; // bytes ahead of the MD5 frame
    // With nullptr the log is not checked, so a case may still leave a warning.
    const char *warning; // expected warning, or nullptr
};

class TransferFrameReceiver : public ::testing::TestWithParam<ReceiverCase>
{
};

TEST_P(TransferFrameReceiver, FindsTheFramesBehindDamagedBytes)
{
    const ReceiverCase c = GetParam();
    MemoryTransferLink link;
    LogCapture log{kMachineCategories};
    link.queueForProgram(c.before);
    link.queueForProgram(frame(PT::FILE_MD5, "abc"));
    // The view holds the packet count, here 1, and a two-byte packet size, here 3 for "xyz". The
    // explicit length is needed because the size starts with a zero byte, which would end a C
    // string.
    link.queueForProgram(frame(PT::FILE_VIEW, seq(1) + QByteArray("\x00\x03", 2)));
    link.queueForProgram(frame(PT::FILE_DATA, seq(1) + "xyz"));
    const auto engine = link.engine(QStringLiteral("wifiMode"));
    std::ostringstream out;
    ASSERT_EQ(engine->recv(out, QString(), 5, 0.01, 0), DOWNLOAD_SUCCESS) << c.name;
    EXPECT_EQ(out.str(), "xyz") << c.name;
    if (c.warning) {
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.warning))) << c.name;
    }
}

QByteArray header(const char *lengthField)
{
    return QByteArray("\x86\x68", 2) + QByteArray::fromHex(lengthField);
}

QByteArray md5FrameWithBadFooter()
{
    QByteArray f = frame(PT::FILE_MD5, "zz");
    f[f.size() - 1] = 'Q';
    return f;
}

QByteArray md5FrameWithBadCrc()
{
    QByteArray f = frame(PT::FILE_MD5, "zz");
    // The footer is the last two bytes, so this byte belongs to the CRC. Flipping a bit makes it
    // differ whatever its value was.
    f[f.size() - 4] = static_cast<char>(f.at(f.size() - 4) ^ 0x40);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Noise, TransferFrameReceiver,
    ::testing::Values(
        ReceiverCase{"Garbage", QByteArray("garbage\x55\xaa\x68", 10), nullptr},
        ReceiverCase{"LoneHeaderByte", QByteArray("\x86\x86", 2), nullptr},
        ReceiverCase{"LengthZero", header("0000"), "READ_LENGTH: invalid expectedLength, resetting"},
        ReceiverCase{"LengthAboveLimit", header("2009"),
                     "READ_LENGTH: invalid expectedLength, resetting"},
        ReceiverCase{"BadFooter", md5FrameWithBadFooter(),
                     "CHECK_FOOTER: invalid frame end, expected 0x55AA, got 0x55"},
        ReceiverCase{"BadCrc", md5FrameWithBadCrc(), nullptr}),
    [](const ::testing::TestParamInfo<ReceiverCase> &param) { return std::string(param.param.name); });

TEST(TransferFrameReceiverLimits, AcceptsTheLargestFrame)
{
    MemoryTransferLink link;
    LogCapture log{kMachineCategories};
    const QByteArray data(8193, 'd');
    link.queueForProgram(frame(PT::FILE_MD5, "abc"));
    // 0x2001 is 8193, the length of the data below and one more than the 8192 packet size.
    link.queueForProgram(frame(PT::FILE_VIEW, seq(1) + QByteArray("\x20\x01", 2)));
    link.queueForProgram(frame(PT::FILE_DATA, seq(1) + data));
    const auto engine = link.engine(QStringLiteral("wifiMode"));
    std::ostringstream out;
    ASSERT_EQ(engine->recv(out, QString(), 1, 0.01, 0), DOWNLOAD_SUCCESS);
    EXPECT_EQ(out.str().size(), 8193u);
}

TEST(TransferFrameReceiverLimits, RefusesAFrameOneByteTooLong)
{
    MemoryTransferLink link;
    LogCapture log{kMachineCategories};
    link.queueForProgram(frame(PT::FILE_MD5, "abc"));
    // 0x2002 is 8194 and matches the data, so view and data agree and the frame length is what
    // gets refused.
    link.queueForProgram(frame(PT::FILE_VIEW, seq(1) + QByteArray("\x20\x02", 2)));
    link.queueForProgram(frame(PT::FILE_DATA, seq(1) + QByteArray(8194, 'd')));
    const auto engine = link.engine(QStringLiteral("wifiMode"));
    std::ostringstream out;
    EXPECT_EQ(engine->recv(out, QString(), 1, 0.01, 0), DOWNLOAD_FAILED);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(log.contains(QStringLiteral("READ_LENGTH: invalid expectedLength, resetting")));
}

TEST(TransferModes, PacketSizes)
{
    EXPECT_EQ(XMODEM::packetSizeForMode(QStringLiteral("wifiMode")), 8192);
    EXPECT_EQ(XMODEM::packetSizeForMode(QStringLiteral("USBMode")), 8192);
    EXPECT_EQ(XMODEM::packetSizeForMode(QStringLiteral("SerialPortMode")), 128);
    // Mode names are matched by case, and an unknown name gives 0.
    EXPECT_EQ(XMODEM::packetSizeForMode(QStringLiteral("wifimode")), 0);
    EXPECT_EQ(XMODEM::packetSizeForMode(QString()), 0);
}

} // namespace

/*
 * Runs each hand-built byte stream through two checks. First the plain reference parser must find
 * the packets listed by hand for that stream; then the receiver, fed the same bytes in reads of
 * several sizes, must announce what the reference found. Both sides are reduced to signal names
 * with their data, so order and content are compared together. The streams mix valid frames with
 * noise, damaged frames, false headers and frames nested in payloads.
 */
#include "FrameReference.h"
#include "MachineTestSupport.h"
#include "StatusModelFixture.h"

#include <machine/MachineFrame.h>
#include <machine/internal/StateMachineManager.h>

#include <QByteArray>
#include <QObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The reference the frame receiver fuzz target checks against, on inputs
// whose frames are known, and the receiver against it in many read sizes.

namespace {

using fenrik::test::AnnouncedPacket;
using fenrik::test::frame;
using fenrik::test::hex;

// The expected results below pin this limit to a range: LEN 7936 (1F 00) has to be waited for,
// while LEN 9003, a 9000 byte payload, has to be held without waiting.
constexpr int kWaited = StateMachineManager::MAX_FRAME_LENGTH;

// Bytes that hold no 0x86, so that they never start a header.
QByteArray filler(int size, char seed)
{
    // The modulus keeps values within 0 to 127; seed 1 gives 1, 38, 75, 112, then 149 % 128 = 21.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((seed + i * 37) % 0x80);
    return bytes;
}

QByteArray withFrameAt(QByteArray payload, int at, const QByteArray &inner)
{
    // Overwrites as many bytes as inner has, so the payload keeps its size as long as inner fits
    // behind at.
    return payload.replace(at, inner.size(), inner);
}

const QByteArray kStatus = frame(MachinePacketType::STATUS, "<Idle>");
const QByteArray kAfter = frame(MachinePacketType::NORMAL_INFO, "after");
const QByteArray kInner = frame(MachinePacketType::LOAD_INFO, "inner");
const QByteArray kLong = filler(9000, 1);
const QByteArray kLargest = filler(MachineFrame::MAX_PAYLOAD_SIZE, 2);
// The inner frame takes 9009 bytes from payload offset 5000, so its last byte arrives long before
// the outer frame's. Both are too long to be waited for, so both headers are held at once.
const QByteArray kOuter =
    withFrameAt(filler(30000, 3), 5000, frame(MachinePacketType::FILE_DATA, kLong));
const QByteArray kHolder = withFrameAt(filler(12000, 4), 3000, kInner);

QByteArray corrupted(QByteArray bytes, int at)
{
    // Flipping one bit keeps the length. Byte 6 of kStatus is its second payload byte, so 'I'
    // becomes 'H' and the CRC no longer matches.
    bytes[at] = static_cast<char>(bytes.at(at) ^ 0x01);
    return bytes;
}

// A long frame whose last bytes are a false header announcing a short frame
// that would end well behind it.
QByteArray longFrameEndingInAFalseHeader()
{
    // The false header announces LEN 4096, a frame of 4102 bytes. Only 8 bytes run from it to the
    // end of the long frame (4 of its own, CRC, 55 AA), one short of the 9 at which the scan reads
    // a header. The long frame is therefore judged first.
    QByteArray payload = kLong;
    payload.replace(payload.size() - 4, 4, hex("86 68 10 00"));
    return payload;
}

struct TrickyInput
{
    // Becomes part of the test name, so it must be unique in the table and hold only letters and
    // digits.
    const char *name;
    QByteArray stream;
    // Written by hand in delivery order, not computed, so that it can check the reference itself.
    std::vector<AnnouncedPacket> expected;
};

class FrameReferenceTable : public fenrik::test::StatusModelTest,
                            public ::testing::WithParamInterface<TrickyInput>
{
};

TEST_P(FrameReferenceTable, ReferenceFindsTheKnownFrames)
{
    const TrickyInput &c = GetParam();
    EXPECT_EQ(fenrik::test::announced(fenrik::test::referenceFrames(c.stream, kWaited)),
              c.expected);
}

TEST_P(FrameReferenceTable, ReceiverAgreesWithTheReferenceInAnyReads)
{
    const TrickyInput &c = GetParam();
    const std::vector<AnnouncedPacket> reference =
        fenrik::test::announced(fenrik::test::referenceFrames(c.stream, kWaited));
    // 0 feeds the whole stream at once; the small sizes split headers, lengths and footers across
    // reads.
    for (int readSize : {0, 1, 2, 3, 5, 9, 64, 1000, 4096}) {
        SCOPED_TRACE(readSize);
        // A new receiver for each size, since a stream may end in an incomplete frame whose bytes
        // would otherwise run into the next round.
        StateMachineManager receiver;
        QObject context;
        std::vector<AnnouncedPacket> packets;
        // Must connect before feeding. No event loop runs before the comparison, so packets have
        // to be announced during feedData.
        fenrik::test::recordPackets(receiver, context, packets);
        fenrik::test::feedInReads(receiver, c.stream, readSize);
        EXPECT_EQ(packets, reference);
    }
}

// A false header within the waited length blocks what follows until its announced end. 00 40 means
// 70 bytes, which the trailing filler supplies, so the frames behind it are found; 1F 00 means
// 7942 bytes, which never arrive, so nothing is expected. FF FF is above the limit and holds
// nothing up.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FrameReferenceTable,
    ::testing::Values(
        TrickyInput{"Nothing", QByteArray(), {}},
        TrickyInput{"NoiseAroundFrames",
                    hex("00 86 55 AA 68") + kStatus + hex("86 86 68") + kAfter + hex("86"),
                    {{"status", "<Idle>"}, {"normalInfo", "after"}}},
        TrickyInput{"FrameCutShortThenFrames",
                    kStatus.left(7) + kStatus + kAfter,
                    {{"status", "<Idle>"}, {"normalInfo", "after"}}},
        TrickyInput{"BadCrcThenFrame", corrupted(kStatus, 6) + kAfter, {{"normalInfo", "after"}}},
        TrickyInput{"BadFooterThenFrame",
                    corrupted(kStatus, kStatus.size() - 1) + kAfter,
                    {{"normalInfo", "after"}}},
        TrickyInput{"LengthBelowThree",
                    hex("86 68 00 02 A1 55 AA") + kAfter,
                    {{"normalInfo", "after"}}},
        TrickyInput{"FalseShortHeaderAheadOfFrames",
                    hex("86 68 00 40") + kStatus + kAfter + filler(64, 5),
                    {{"status", "<Idle>"}, {"normalInfo", "after"}}},
        TrickyInput{"FalseShortHeaderNeverCompleted", hex("86 68 1F 00") + kStatus, {}},
        TrickyInput{"EmptyPayloads",
                    frame(MachinePacketType::FILE_QUERY) + frame(MachinePacketType::FILE_END),
                    {{"query", ""}, {"fileData", ""}}},
        TrickyInput{"PayloadHoldingAFrame",
                    frame(MachinePacketType::FILE_DATA, kInner) + kAfter,
                    {{"fileData", kInner}, {"normalInfo", "after"}}},
        TrickyInput{"FalseLongHeaderAheadOfFrames",
                    hex("86 68 FF FF") + kStatus + kAfter,
                    {{"status", "<Idle>"}, {"normalInfo", "after"}}},
        TrickyInput{"LongFrame",
                    kStatus + frame(MachinePacketType::FILE_DATA, kLong) + kAfter,
                    {{"status", "<Idle>"}, {"fileData", kLong}, {"normalInfo", "after"}}},
        TrickyInput{"LargestFrame",
                    frame(MachinePacketType::DIAGNOSE, kLargest) + kAfter,
                    {{"diagnose", kLargest}, {"normalInfo", "after"}}},
        TrickyInput{"LongFramesBackToBack",
                    frame(MachinePacketType::FILE_DATA, kLong)
                        + frame(MachinePacketType::LOAD_INFO, kLong.left(8500)),
                    {{"fileData", kLong}, {"loadInfo", kLong.left(8500)}}},
        TrickyInput{"LongFrameBehindAFalseLongHeader",
                    hex("86 68 FF FF") + frame(MachinePacketType::FILE_DATA, kLong),
                    {{"fileData", kLong}}},
        TrickyInput{"LongFrameEndingInAFalseShortHeader",
                    frame(MachinePacketType::FILE_DATA, longFrameEndingInAFalseHeader()) + kAfter,
                    {{"fileData", longFrameEndingInAFalseHeader()}, {"normalInfo", "after"}}},
        TrickyInput{"LongFrameCutShortThenFrames",
                    frame(MachinePacketType::FILE_DATA, kLong).left(5000) + kStatus + kAfter,
                    {{"status", "<Idle>"}, {"normalInfo", "after"}}},
        TrickyInput{"LongFrameWithBadCrc",
                    corrupted(frame(MachinePacketType::FILE_DATA, kLong), 100) + kAfter,
                    {{"normalInfo", "after"}}},
        // The frame inside is complete before the long one: with no wait for
        // the long one, it goes out first, and the long one overlaps it.
        TrickyInput{"LongFrameHoldingAFrame",
                    frame(MachinePacketType::FILE_DATA, kHolder) + kAfter,
                    {{"loadInfo", "inner"}, {"normalInfo", "after"}}},
        TrickyInput{"LongFrameHoldingALongFrame",
                    frame(MachinePacketType::FILE_DATA, kOuter) + kAfter,
                    {{"fileData", kLong}, {"normalInfo", "after"}}}),
    [](const ::testing::TestParamInfo<TrickyInput> &p) { return std::string(p.param.name); });

} // namespace

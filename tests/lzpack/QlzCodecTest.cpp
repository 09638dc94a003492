// The block codec against the firmware's reference packets and against damaged packets.

#include "LzpackTestData.h"

#include <lzpack/QlzCompressor.h>
#include <lzpack/QlzDecoder.h>
#include <lzpack/QlzFormat.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace lzpacktest;

TEST(QlzCompressor, ReproducesEveryReferencePacket)
{
    if (vectorsDir().isEmpty())
        GTEST_SKIP() << "shared reference packets not available";
    const std::vector<ReferenceVector> vectors = referenceVectors();
    // A folder that exists but holds no complete pair must fail here, or the loop would pass
    // without checking anything.
    ASSERT_FALSE(vectors.empty());
    for (const ReferenceVector &vector : vectors) {
        SCOPED_TRACE(vector.name.toStdString());
        // Comparing hex text keeps a mismatch readable in the failure message.
        EXPECT_EQ(compress(vector.input).toHex(), vector.packet.toHex());
    }
}

TEST(QlzDecoder, ReadsEveryReferencePacket)
{
    if (vectorsDir().isEmpty())
        GTEST_SKIP() << "shared reference packets not available";
    const std::vector<ReferenceVector> vectors = referenceVectors();
    ASSERT_FALSE(vectors.empty());
    for (const ReferenceVector &vector : vectors) {
        SCOPED_TRACE(vector.name.toStdString());
        // The default capacity of 4096 applies, so a larger reference input would be refused and
        // fail the test.
        EXPECT_EQ(decompress(vector.packet), vector.input);
    }
}

TEST(QlzCompressor, WritesZeroPaddingAfterShortBodies)
{
    // The firmware's example packets carry zeros there; our buffers are never pre-zeroed.
    lzpack::QlzCompressor compressor;
    // The 0xAA fill exposes padding bytes that the compressor leaves unwritten.
    std::vector<std::uint8_t> packet(lzpack::qlzCompressBound(3), 0xAA);
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    // 12 bytes are a 3-byte header, a 4-byte control word, 3 literals and 2 bytes of padding.
    ASSERT_EQ(compressor.compress(abc, 3, packet.data()), 12u);
    packet.resize(12);
    EXPECT_EQ(toByteArray(packet).toHex(), hex("4d0c03 00000080 616263 0000").toHex());
}

TEST(QlzDecoder, IgnoresPaddingValues)
{
    // The same packet as above except for its last two bytes, which must not change the result.
    EXPECT_EQ(decompress(hex("4d0c03 00000080 616263 aaff")), QByteArray("abc"));
}

TEST(QlzCompressor, StartsEachPacketWithAnEmptyTable)
{
    // A packet made after other packets must equal the packet made by a fresh compressor.
    lzpack::QlzCompressor reused;
    const QByteArray first = gcodeText(4096, 3);
    const auto firstBytes = bytesOf(first);
    // The result is dropped on purpose; the call only fills the compressor's match table. Entries
    // that survived into the next packet could change its matches.
    reused.compress(firstBytes.data(), firstBytes.size());
    const QByteArray second = gcodeText(4096, 4);
    const auto secondBytes = bytesOf(second);
    EXPECT_EQ(toByteArray(reused.compress(secondBytes.data(), secondBytes.size())),
              compress(second));
}

// The match choice, pinned without the shared reference packets: of equal lengths the nearest
// wins, a longer match beats a nearer one, and a bucket whose 8-bit counter wrapped searches only
// its newest slots.
TEST(QlzCompressor, ChoosesMatchesAsTheFirmwareDoes)
{
    struct Case
    {
        const char *what;
        QByteArray input;
        const char *packet;
    };
    // In the first input, "abcd" at position 10 also occurs at 5 and at 0, and the copy 5 back is
    // taken. In the second, position 12 could match 3 bytes at distance 4 but takes 7 bytes at
    // distance 12. The third packet covers 3 literals, a match of 255 up to 258, a literal, a
    // match of 255 from 259 up to 514, a literal, a match of 81 up to 596 and 4 literals: 600
    // bytes.
    const Case cases[] = {
        {"equal lengths: offset 5, not 10", "abcdXabcdYabcdZ1234567890",
         "4d1c19 a0000080 6162636458 4601 59 4601 5a31323334353637383930"},
        {"longer beats nearer: length 7 at 12, not 3 at 4", "abcdefgXabcYabcdefgZ123456789",
         "4d1d1d 00050080 6162636465666758 20 59 1203 5a313233343536373839"},
        {"wrapped counter: literals at 258 and 514", QByteArray(600, 'a'),
         "4f 22000000 58020000 a8000080 616161 03fe0100 61 03fe0100 61 03a70100 61616161"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compress(c.input).toHex(), hex(c.packet).toHex());
    }
}

TEST(QlzCompressor, RoundTripsVariedInputs)
{
    struct Kind
    {
        const char *name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        QByteArray (*make)(int size);
    };
    const Kind kinds[] = {
        {"gcode", [](int size) { return gcodeText(size, 9); }},
        {"random", [](int size) { return randomBytes(size, 9); }},
        {"zeros", [](int size) { return QByteArray(size, '\0'); }},
        {"period2", [](int size) { return QByteArray("ab").repeated(size).left(size); }},
        {"mixed",
         [](int size) {
             // The unit is 900 + 700 + 300 + 400 = 2300 bytes, and its last part repeats the noise
             // from 1000 bytes earlier. One unit more than size / 2300 always covers the requested
             // size: 4096 takes two units, 4600 bytes, before the cut.
             const QByteArray noise = randomBytes(700, 5);
             return (gcodeText(900, 5) + noise + QByteArray(300, 'x') + noise.left(400))
                 .repeated(size / 2300 + 1)
                 .left(size);
         }},
    };
    // Every small size (header forms, padding, end-of-block rules), chunk sizes, and sizes past
    // one chunk where distances exceed the short token forms.
    std::vector<int> sizes;
    for (int size = 1; size <= 300; ++size)
        sizes.push_back(size);
    for (const int size : {1000, 4095, 4096, 20000, 70000, 140000})
        sizes.push_back(size);
    for (const Kind &kind : kinds) {
        for (const int size : sizes) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size));
            const QByteArray input = kind.make(size);
            const QByteArray packet = compress(input);
            // The bound must hold for stored packets too, since callers size their output buffer
            // with it.
            ASSERT_LE(std::size_t(packet.size()), lzpack::qlzCompressBound(std::size_t(size)));
            // Short header exactly below 216 bytes, whether stored or compressed.
            EXPECT_EQ((packet[0] & lzpack::kQlzFlagLongHeader) != 0, size >= 216);
            // The capacity is exactly the input size, so the decoder must succeed without spare
            // room after the output.
            ASSERT_EQ(decompress(packet, std::size_t(size)), input);
        }
    }
}

TEST(QlzCompressor, StoresIncompressibleChunksVerbatim)
{
    const QByteArray input = randomBytes(4096, 11);
    const QByteArray packet = compress(input);
    // Both fields are little-endian: 0x1009 = 4105 is the packet size, 9 header bytes plus 4096
    // data bytes, and 0x1000 = 4096 is the uncompressed size.
    EXPECT_EQ(packet.left(9).toHex(), hex("4e 09100000 00100000").toHex());
    EXPECT_EQ(packet.mid(9), input);
}

TEST(QlzDecoder, RejectsMalformedPackets)
{
    struct Case
    {
        const char *what;
        const char *packet;
        std::size_t capacity;
        const char *expected; // decoded text, or nullptr when the packet must be refused
    };
    // The valid controls show that the base packets are accepted, so a refusal further down comes
    // from the changed field and not from a mistake in the hex. For example, in the n - 11 control
    // the match starts at 9 in 20 bytes, which is just allowed; its refused partner sets the next
    // control bit and starts at 10. In the "last 4 bytes" case, 3 literals and a match of 8 end at
    // 11, past 14 - 4 = 10.
    const Case cases[] = {
        {"valid control: abc", "4d0c03 00000080 616263 0000", 4096, "abc"},
        {"valid control: match at 3", "4d100e 08000080 616161 d200 61616161", 4096,
         "aaaaaaaaaaaaaa"},
        {"valid control: match starting at n - 11",
         "4d1914 00020080 616263616263616263 0c 6162636162636162", 4096, "abcabcabcabcabcabcab"},
        {"valid control: one-byte match", "4d130e 08000080 616161 0c 6161616161616161", 4096,
         "aaaaaaaaaaaaaa"},
        {"two bytes only", "4d0c", 4096, nullptr},
        {"long header cut short", "4f0c000000", 4096, nullptr},
        {"level bits not 3", "450c03 00000080 616263 0000", 4096, nullptr},
        {"streaming bits set", "5d0c03 00000080 616263 0000", 4096, nullptr},
        {"bit 7 set", "cd0c03 00000080 616263 0000", 4096, nullptr},
        {"header packet size too large", "4d0d03 00000080 616263 0000", 4096, nullptr},
        {"header packet size too small", "4d0b03 00000080 616263 0000", 4096, nullptr},
        {"uncompressed size 0", "4d0c00 00000080 616263 0000", 4096, nullptr},
        {"uncompressed size above capacity", "4d0c03 00000080 616263 0000", 2, nullptr},
        {"stored size larger than packet", "4c0a14 61626364656667", 4096, nullptr},
        {"stored size smaller than packet", "4c0a02 61626364656667", 4096, nullptr},
        {"compressed body under 9 bytes", "4d0b03 00000080 616263 00", 4096, nullptr},
        {"control word without sentinel", "4d0c03 00000000 616263 0000", 4096, nullptr},
        {"match offset before the start", "4d100e 08000080 616161 1201 61616161", 4096, nullptr},
        {"match offset 2", "4d100e 08000080 616161 9200 61616161", 4096, nullptr},
        {"match offset 0", "4d130e 08000080 616161 00 6161616161616161", 4096, nullptr},
        {"match into the last 4 bytes", "4d0f0e 08000080 616161 d600 616161", 4096, nullptr},
        {"match starting after n - 11", "4d1914 00040080 61626361626361626361 0c 61626361626361",
         4096, nullptr},
        {"long match past the end", "4d110e 08000080 616161 03fe0100 616161", 4096, nullptr},
        {"token cut at the packet end", "4d0d0e 20000080 6162636162 0e", 4096, nullptr},
        {"literals missing", "4d0c0e 00000080 6161616161", 4096, nullptr},
        {"unread bytes after the last item", "4d0d05 00000080 6162636465 ff", 4096, nullptr},
        {"second control word missing", // 31 literals, then a 32nd item without its word
         "4d2620 00000080 "
         "61616161616161616161616161616161616161616161616161616161616161",
         4096, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray decoded = decompress(hex(c.packet), c.capacity);
        // Only a null array means refusal, so a wrongly accepted packet fails and its decoded
        // bytes are printed.
        if (c.expected)
            EXPECT_EQ(decoded, QByteArray(c.expected));
        else
            EXPECT_TRUE(decoded.isNull()) << decoded.toHex().toStdString();
    }
}

// Hand-made packets of literals, one match and a literal tail, over the offsets and lengths
// where a match copy may go in wide steps and the tails that leave it little room. The output
// must equal a byte-by-byte forward copy, and nothing may be written past the decoded size.
TEST(QlzDecoder, CopiesEveryMatchForwardWithinTheOutput)
{
    for (std::size_t offset = 3; offset <= 40; ++offset) {
        for (std::size_t length = 3; length <= 70; ++length) {
            for (const std::size_t tail : {4, 5, 9, 16, 33}) {
                // Two more literals than the offset, so the match source begins at index 2 and not
                // at the very start of the output.
                const std::size_t prefix = offset + 2;
                const std::size_t size = prefix + length + tail;
                // The match starts at prefix, and size - prefix is length + tail. Length 3 with
                // tail 4 gives 7 and is skipped; length 3 with tail 9 gives 12 and is tested.
                if (length + tail < 11)
                    continue; // a match may not start after n - 11
                SCOPED_TRACE("offset " + std::to_string(offset) + " length " +
                             std::to_string(length) + " tail " + std::to_string(tail));
                std::vector<std::uint8_t> expected;
                // 37 is odd, so the at most 42 prefix bytes all differ and a copy from a wrong
                // offset shows up.
                for (std::size_t i = 0; i < prefix; ++i)
                    expected.push_back(std::uint8_t(i * 37 + 1));
                // The vector grows while it is read, so a match longer than its offset repeats
                // bytes it has just produced: offset 3 and length 5 turn p q r into p q r p q r p
                // q.
                for (std::size_t i = 0; i < length; ++i)
                    expected.push_back(expected[expected.size() - offset]);
                for (std::size_t i = 0; i < tail; ++i)
                    expected.push_back(std::uint8_t(200 + i));

                // Three- and four-byte tokens, alternately.
                std::vector<std::uint8_t> token;
                const auto d = std::uint32_t(offset);
                const auto l = std::uint32_t(length);
                // The three-byte form has five bits for length - 2, so 33 is its longest match.
                // The parity test lets both forms meet short lengths.
                if (length <= 33 && (offset + length) % 2 == 0) {
                    // Offset 3 and length 5 give 384 + 12 + 3 = 0x18F, written as 8f 01 00. Bits 2
                    // to 6 are never all zero here, while the four-byte form leaves them zero.
                    const std::uint32_t v = (d << 7) | ((l - 2) << 2) | 3u;
                    token = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
                } else {
                    // The length takes bits 7 to 14 and the offset starts at bit 15. Offset 3 and
                    // length 4 give 0x18083, written as 83 80 01 00.
                    const std::uint32_t v = (d << 15) | ((l - 3) << 7) | 3u;
                    token = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                             std::uint8_t(v >> 24)};
                }
                // Items: the prefix literals, the match, the tail literals; a control word
                // before every 31 of them.
                std::vector<std::vector<std::uint8_t>> items;
                for (std::size_t i = 0; i < prefix; ++i)
                    items.push_back({expected[i]});
                items.push_back(token);
                for (std::size_t i = 0; i < tail; ++i)
                    items.push_back({expected[prefix + length + i]});
                QByteArray body;
                for (std::size_t first = 0; first < items.size(); first += 31) {
                    // Bit 31 is the sentinel above the 31 item flags. The match is item number
                    // prefix, so with offset 40 it is item 42 and sets bit 11 of the second word.
                    std::uint32_t control = 0x80000000u;
                    if (prefix >= first && prefix < first + 31)
                        control |= 1u << (prefix - first);
                    for (int b = 0; b < 4; ++b)
                        body.append(char(control >> (8 * b)));
                    for (std::size_t i = first; i < std::min(first + 31, items.size()); ++i)
                        for (const std::uint8_t byte : items[i])
                            body.append(char(byte));
                }
                // Sizes here stay at or below 42 + 70 + 33 = 145, where the compressor would write
                // a short header; the decoder must take the long one as well.
                QByteArray packet = hex("4f");
                // The first field counts the 9 header bytes along with the body, the second is the
                // decoded size.
                for (const std::size_t field : {9 + std::size_t(body.size()), size})
                    for (int b = 0; b < 4; ++b)
                        packet.append(char(field >> (8 * b)));
                packet += body;
                const auto bytes = bytesOf(packet);
                // The capacity passed below includes the 64 guard bytes, so it is the decoded
                // size, not the end of the buffer, that must stop a wide copy.
                std::vector<std::uint8_t> out(size + 64, 0xEE);
                ASSERT_EQ(lzpack::qlzDecompress(bytes.data(), bytes.size(), out.data(), out.size()),
                          size);
                EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + std::ptrdiff_t(size)),
                          expected);
                // A single changed guard byte lowers the count and fails the test.
                EXPECT_EQ(std::count(out.begin() + std::ptrdiff_t(size), out.end(), 0xEE), 64);
            }
        }
    }
}

// The container as the firmware reads it: golden layouts, chunk boundaries, damaged files.

#include "LzpackTestData.h"

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

using namespace lzpacktest;

TEST(LzpackContainer, WritesAbcExactlyAsTheFirmwareExpects)
{
    // One block and the checksum, 18 bytes. 0000000c is the big-endian stored length 12. The
    // packet has 3 header bytes (flag 4d, packet size 0c, data size 03), a 4-byte control word,
    // the 3 literals and 2 closing bytes. The checksum is the byte sum 0x61 + 0x62 + 0x63 =
    // 0x0126.
    const QByteArray expected = hex("0000000c 4d0c03 00000080 616263 0000 0126");
    EXPECT_EQ(containerOf("abc").toHex(), expected.toHex());
    // Reads the golden bytes rather than the writer's result, so a mistake shared by writer and
    // reader cannot cancel out.
    const Unpacked unpacked = unpack(expected);
    EXPECT_EQ(unpacked.error, QString());
    EXPECT_EQ(unpacked.data, QByteArray("abc"));
}

TEST(LzpackContainer, EmptyDataIsTheChecksumAlone)
{
    // No data means no block at all, rather than a block of size 0, which the reader refuses.
    EXPECT_EQ(containerOf(QByteArray()).toHex(), QByteArray("0000"));
    const Unpacked unpacked = unpack(hex("0000"));
    EXPECT_EQ(unpacked.error, QString());
    EXPECT_TRUE(unpacked.data.isEmpty());
}

TEST(LzpackContainer, WrapsEveryReferencePacketUnchanged)
{
    if (vectorsDir().isEmpty())
        GTEST_SKIP() << "shared reference packets not available";
    const std::vector<ReferenceVector> vectors = referenceVectors();
    // An empty list would run no comparison and still pass.
    ASSERT_FALSE(vectors.empty());
    for (const ReferenceVector &vector : vectors) {
        SCOPED_TRACE(vector.name.toStdString());
        // The reference packet becomes the one block of the expected container, so this comparison
        // suits inputs of 1 to 4096 bytes.
        const QByteArray expected = singleBlockContainer(vector.packet, vector.input);
        EXPECT_EQ(containerOf(vector.input).toHex(), expected.toHex());
        const Unpacked unpacked = unpack(expected);
        EXPECT_EQ(unpacked.error, QString());
        EXPECT_EQ(unpacked.data, vector.input);
    }
}

TEST(LzpackContainer, CutsDataIntoIndependentChunks)
{
    struct Case
    {
        int size;
        std::vector<std::uint32_t> chunkSizes;
        std::vector<bool> longHeaders;
    };
    // The sizes sit on two borders. A chunk holds 4096 bytes, so 4097 splits into 4096 + 1. A
    // chunk of 215 bytes still gets the short 3-byte header, one of 216 the long 9-byte header.
    const Case cases[] = {
        {4095, {4095}, {true}},
        {4096, {4096}, {true}},
        {4097, {4096, 1}, {true, false}},
        {8192, {4096, 4096}, {true, true}},
        {8193, {4096, 4096, 1}, {true, true, false}},
        {4096 + 215, {4096, 215}, {true, false}},
        {4096 + 216, {4096, 216}, {true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray input = gcodeText(c.size, 21);
        const QByteArray container = containerOf(input);
        const std::vector<Block> blocks = blocksOf(container);
        // Must stop the test on failure, because the loop below indexes chunkSizes and longHeaders
        // by block number.
        ASSERT_EQ(blocks.size(), c.chunkSizes.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].uncompressedSize, c.chunkSizes[i]);
            EXPECT_EQ((blocks[i].flag & 0x02) != 0, bool(c.longHeaders[i]));
        }
        // Each block is the packet of its own chunk, compressed from scratch.
        int at = 0;
        // `at` walks the container and `offset` the input: a block moves `at` by its 4-byte length
        // field plus the packet, but `offset` by the data it stands for.
        int offset = 0;
        for (const Block &block : blocks) {
            EXPECT_EQ(container.mid(at + 4, int(block.storedLength)),
                      compress(input.mid(offset, int(block.uncompressedSize))));
            at += 4 + int(block.storedLength);
            offset += int(block.uncompressedSize);
        }
        const Unpacked unpacked = unpack(container);
        EXPECT_EQ(unpacked.error, QString());
        EXPECT_EQ(unpacked.data, input);
    }
}

TEST(LzpackContainer, ChecksumWrapsAtSixteenBits)
{
    // 65536 bytes of value 1 add up to 0x10000, whose low 16 bits are 0. The sum runs on across
    // all 16 chunks.
    const QByteArray container = containerOf(QByteArray(65536, '\x01'));
    EXPECT_EQ(container.right(2).toHex(), QByteArray("0000"));
    EXPECT_EQ(unpack(container).data, QByteArray(65536, '\x01'));
}

TEST(LzpackContainer, ReadsBackHighlyRepetitiveData)
{
    // 4096 zero bytes pack into far less than 1/16 of their size.
    for (const int size : {4096, 8192, 1 << 20}) {
        SCOPED_TRACE(size);
        const QByteArray input(size, '\0');
        const QByteArray container = containerOf(input);
        // For 4096 bytes the container must stay below 256, length field and checksum included.
        EXPECT_LT(std::size_t(container.size()) * 16, std::size_t(size));
        const Unpacked unpacked = unpack(container);
        EXPECT_EQ(unpacked.error, QString());
        EXPECT_EQ(unpacked.data, input);
    }
}

TEST(LzpackContainer, RefusesDamagedAndHostileContainers)
{
    const QByteArray input = gcodeText(10000, 33);
    const QByteArray good = containerOf(input);
    const std::vector<Block> blocks = blocksOf(good);
    // The chunks are 4096, 4096 and 1808 bytes. Most damage below is aimed at the second block, so
    // a good one comes before it.
    ASSERT_EQ(blocks.size(), 3u);
    const int secondBlock = 4 + int(blocks[0].storedLength);
    const int thirdBlock = secondBlock + 4 + int(blocks[1].storedLength);

    // A packet for more than one chunk, from a compressor that would accept it.
    const QByteArray bigPacket = compress(QByteArray(5000, 'z'));

    struct Case
    {
        const char *what;
        QByteArray container;
        const char *error;
        int decodedBytes; // what the reader produced before it stopped
    };
    QByteArray flippedChecksum = good;
    flippedChecksum[good.size() - 1] = char(flippedChecksum[good.size() - 1] ^ 0x01);
    QByteArray longerStoredLength = good;
    longerStoredLength.replace(secondBlock, 4, bigEndian32(blocks[1].storedLength + 1));
    QByteArray shorterStoredLength = good;
    shorterStoredLength.replace(secondBlock, 4, bigEndian32(blocks[1].storedLength - 1));
    QByteArray headerSizeChanged = good;
    // Skips the 4 length bytes and the flag to reach the low byte of the packet size.
    headerSizeChanged[secondBlock + 4 + 1] = char(headerSizeChanged[secondBlock + 4 + 1] + 1);
    QByteArray zeroStoredLength = good;
    zeroStoredLength.replace(secondBlock, 4, bigEndian32(0));
    QByteArray hugeStoredLength = good;
    hugeStoredLength.replace(secondBlock, 4, bigEndian32(0xFFFFFFFFu));
    // A long header that agrees with a stored length no packet of one chunk can have.
    QByteArray oversized = hex("4f a0860100 00100000") + QByteArray(100000 - 9, '\0');
    QByteArray stretched =
        good.left(secondBlock) + bigEndian32(100000) + oversized + good.mid(secondBlock);

    // A fault in the second block leaves the first 4096 bytes decoded. The cut at thirdBlock
    // splits no packet, so 8192 bytes decode and the loss shows only in the checksum. The
    // hand-made packets are the sole block of their container and carry matching sizes, so the
    // refusal comes from their content and nothing is decoded.
    const Case cases[] = {
        {"checksum flipped", flippedChecksum, "Decompression failed - checksum mismatch", 10000},
        {"cut inside a packet", good.left(thirdBlock - 100), "Failed to read compressed block",
         4096},
        {"cut inside a length field", good.left(secondBlock + 3), "Failed to read compressed block",
         4096},
        {"cut between blocks", good.left(thirdBlock), "Decompression failed - checksum mismatch",
         8192},
        {"stored length longer than the packet", longerStoredLength,
         "Invalid compressed block header", 4096},
        {"stored length shorter than the packet", shorterStoredLength,
         "Invalid compressed block header", 4096},
        {"packet size in the header changed", headerSizeChanged, "Invalid compressed block header",
         4096},
        {"stored length 0", zeroStoredLength, "Invalid compressed block header", 4096},
        {"stored length past the end", hugeStoredLength, "Failed to read compressed block", 4096},
        {"stored length longer than any packet", stretched, "Invalid compressed block header",
         4096},
        {"block larger than a chunk", singleBlockContainer(bigPacket, QByteArray(5000, 'z')),
         "Decompressed size exceeds buffer capacity", 0},
        {"match offset before the start",
         singleBlockContainer(hex("4d100e 08000080 616161 1201 61616161"), QByteArray(14, 'a')),
         "Failed to decompress block - decompressed size is 0", 0},
        {"match length past the end",
         singleBlockContainer(hex("4d110e 08000080 616161 03fe0100 616161"), QByteArray(14, 'a')),
         "Failed to decompress block - decompressed size is 0", 0},
        {"uncompressed size 0",
         singleBlockContainer(hex("4d0c00 00000080 616263 0000"), QByteArray()),
         "Failed to decompress block - decompressed size is 0", 0},
        {"no bytes", QByteArray(), "Failed to read checksum", 0},
        {"one byte", QByteArray(1, '\0'), "Failed to read checksum", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Unpacked unpacked = unpack(c.container);
        EXPECT_EQ(unpacked.error, QString::fromUtf8(c.error));
        EXPECT_EQ(unpacked.data, input.left(c.decodedBytes));
    }
}

TEST(LzpackContainer, ChecksumCatchesADamagedStoredByte)
{
    // Stored packets carry the data verbatim, so only the checksum can notice the damage.
    const QByteArray input = randomBytes(5000, 17);
    QByteArray container = containerOf(input);
    // 0x4E is a stored packet (bit 0x01 clear) with the long header (bit 0x02 set). The index
    // below depends on both.
    ASSERT_EQ(std::uint8_t(container[4]), 0x4E);
    // After 4 length bytes and 9 header bytes this is input byte 100. Flipping bit 0x04 moves the
    // sum by 4, so it cannot stay equal.
    container[4 + 9 + 100] = char(container[4 + 9 + 100] ^ 0x04);
    const Unpacked unpacked = unpack(container);
    EXPECT_EQ(unpacked.error, QStringLiteral("Decompression failed - checksum mismatch"));
    EXPECT_EQ(unpacked.data.size(), input.size());
}

/*
 * Supplies the lzpack tests with byte conversions, file access, generated inputs and QByteArray
 * wrappers around the library's codec and container calls. Generated inputs depend only on size
 * and seed, so a failing case can be repeated exactly. The wrappers turn the library's result
 * conventions into Qt values: a decoder result of 0 becomes a null array, and the container
 * reader's error text becomes a QString. Block headers and single-block containers are parsed and
 * built here by hand, so tests that use them do not lean on the library's own reader or writer.
 */
#include "LzpackTestData.h"

#include <lzpack/LzpackContainer.h>
#include <lzpack/QlzCompressor.h>
#include <lzpack/QlzDecoder.h>

#include <support/TestData.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lzpacktest {

std::vector<std::uint8_t> bytesOf(const QByteArray &data)
{
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

QByteArray toByteArray(const std::vector<std::uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString vectorsDir()
{
    const QString shared = fenrik::test::sharedDir();
    const QString dir = shared + QStringLiteral("/vectors/quicklz");
    // With no shared directory the joined path would be /vectors/quicklz at the filesystem root,
    // so an empty shared path must give an empty result even if that folder exists.
    return !shared.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

std::vector<ReferenceVector> referenceVectors()
{
    std::vector<ReferenceVector> vectors;
    const QString dir = vectorsDir();
    if (dir.isEmpty())
        return vectors;
    const QStringList inputs = QDir(dir).entryList({QStringLiteral("*.in")}, QDir::Files);
    for (const QString &input : inputs) {
        // Drops the three characters of ".in", so "a.in" pairs with "a.qlz". An input without its
        // packet is left out silently.
        const QString name = input.chopped(3);
        const QString packet = dir + '/' + name + QStringLiteral(".qlz");
        if (QFileInfo::exists(packet))
            vectors.push_back({name, readFile(dir + '/' + input), readFile(packet)});
    }
    return vectors;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // The flush makes a write error that only shows when Qt's buffer is emptied count as a failure
    // too.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

namespace {

std::uint32_t nextRandom(std::uint32_t &state)
{
    // xorshift32: fixed sequence on every platform.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

QByteArray gcodeText(int size, std::uint32_t seed)
{
    QByteArray text;
    // The added 1 gives seed 0 a non-zero state; xorshift maps zero to zero and would repeat it
    // forever.
    std::uint32_t state = seed * 2654435761u + 1u;
    double x = 0, y = 0;
    while (text.size() < size) {
        const std::uint32_t r = nextRandom(state);
        // Steps run from -1.000 (remainder 0) to 1.000 (remainder 2000). The cast to int must come
        // before the subtraction, or small remainders would wrap as unsigned.
        x += double(int(r % 2001) - 1000) / 1000.0;
        y += double(int((r >> 11) % 2001) - 1000) / 1000.0;
        if (r % 7 == 0)
            text += "G0 Z" + QByteArray::number(double((r >> 5) % 50) / 10.0, 'f', 3) + '\n';
        text += (r % 3 ? "G1 X" : "G1 F1200 X") + QByteArray::number(x, 'f', 3) + " Y" +
                QByteArray::number(y, 'f', 3) + '\n';
    }
    // The loop stops at or past the size, so the last line is usually cut short.
    return text.left(size);
}

QByteArray randomBytes(int size, std::uint32_t seed)
{
    QByteArray data(size, Qt::Uninitialized);
    std::uint32_t state = seed * 2246822519u + 7u;
    for (int i = 0; i < size; ++i)
        data[i] = char(nextRandom(state) >> 24);
    return data;
}

QByteArray compress(const QByteArray &data)
{
    lzpack::QlzCompressor compressor;
    const auto bytes = bytesOf(data);
    return toByteArray(compressor.compress(bytes.data(), bytes.size()));
}

QByteArray decompress(const QByteArray &packet, std::size_t capacity)
{
    const auto bytes = bytesOf(packet);
    std::vector<std::uint8_t> out(capacity);
    const std::size_t size =
        lzpack::qlzDecompress(bytes.data(), bytes.size(), out.data(), capacity);
    // The null array lets callers tell a refusal from decoded data with isNull().
    if (size == 0)
        return QByteArray();
    out.resize(size);
    return toByteArray(out);
}

QByteArray bigEndian32(std::uint32_t value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
    return out;
}

std::uint32_t readBigEndian32(const QByteArray &data, int at)
{
    // Each char goes through uint8_t first; where char is signed, a byte such as 0xFF would
    // otherwise sign-extend and overwrite the higher bytes.
    return (std::uint32_t(std::uint8_t(data[at])) << 24) |
           (std::uint32_t(std::uint8_t(data[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(data[at + 2])) << 8) | std::uint8_t(data[at + 3]);
}

QByteArray containerOf(const QByteArray &data)
{
    const auto bytes = bytesOf(data);
    return toByteArray(lzpack::writeContainer(bytes.data(), bytes.size()));
}

QByteArray singleBlockContainer(const QByteArray &packet, const QByteArray &data)
{
    // Layout is length, packet, then the 16-bit big-endian sum of the uncompressed bytes. For
    // "abc" the sum is 97 + 98 + 99 = 294, stored as 01 26; larger sums keep only their low 16
    // bits.
    QByteArray container = bigEndian32(std::uint32_t(packet.size())) + packet;
    unsigned sum = 0;
    for (const char c : data)
        sum += std::uint8_t(c);
    container += char((sum >> 8) & 0xFF);
    container += char(sum & 0xFF);
    return container;
}

std::vector<Block> blocksOf(const QByteArray &container)
{
    std::vector<Block> blocks;
    int at = 0;
    // The last two bytes are the checksum, not a block. One 12-byte packet makes an 18-byte
    // container: the walk moves from 0 to 16 and stops, because 16 + 2 is not below 18.
    while (at + 2 < container.size()) {
        Block block;
        block.storedLength = readBigEndian32(container, at);
        const QByteArray packet = container.mid(at + 4, int(block.storedLength));
        block.flag = std::uint8_t(packet[0]);
        // Flag bit 0x02 marks the long header, with the uncompressed size little-endian in bytes 5
        // to 8. The short header holds it in byte 2 alone.
        if (block.flag & 0x02) {
            block.uncompressedSize = std::uint8_t(packet[5]) | (std::uint8_t(packet[6]) << 8) |
                                     (std::uint8_t(packet[7]) << 16) |
                                     (std::uint32_t(std::uint8_t(packet[8])) << 24);
        } else {
            block.uncompressedSize = std::uint8_t(packet[2]);
        }
        blocks.push_back(block);
        // The stored length does not count its own four bytes.
        at += 4 + int(block.storedLength);
    }
    return blocks;
}

Unpacked unpack(const QByteArray &container)
{
    const auto bytes = bytesOf(container);
    std::vector<std::uint8_t> output;
    const std::string error = lzpack::readContainer(bytes.data(), bytes.size(), output);
    return {toByteArray(output), QString::fromStdString(error)};
}

} // namespace lzpacktest

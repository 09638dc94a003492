#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// Inputs and reference data shared by the lzpack tests.
namespace lzpacktest {

std::vector<std::uint8_t> bytesOf(const QByteArray &data);
QByteArray toByteArray(const std::vector<std::uint8_t> &bytes);
// Hex text with optional spaces ("4d 0c 03").
QByteArray hex(const char *text);

// The reference packet folder of the shared data, or an empty string when it is absent.
QString vectorsDir();
// One .in/.qlz pair of vectorsDir(): an input and the firmware codec's packet for it.
struct ReferenceVector
{
    QString name; // without extension
    QByteArray input;
    QByteArray packet;
};
// Every pair in vectorsDir(), by name.
std::vector<ReferenceVector> referenceVectors();
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);

// Deterministic inputs: G-code lines and incompressible bytes.
QByteArray gcodeText(int size, std::uint32_t seed = 1);
QByteArray randomBytes(int size, std::uint32_t seed = 1);

// The packet of one fresh compressor for `data`.
QByteArray compress(const QByteArray &data);
// The decoded bytes, or a null array when the decoder refused the packet.
QByteArray decompress(const QByteArray &packet, std::size_t capacity = 4096);

// The container's 4-byte big-endian length fields.
QByteArray bigEndian32(std::uint32_t value);
std::uint32_t readBigEndian32(const QByteArray &data, int at);

// The container made by the library, and the container assembled from one reference packet.
QByteArray containerOf(const QByteArray &data);
QByteArray singleBlockContainer(const QByteArray &packet, const QByteArray &data);

// One block of a container as its header states it.
struct Block
{
    std::uint8_t flag = 0;
    std::uint32_t storedLength = 0;
    std::uint32_t uncompressedSize = 0;
};
// Walks a well-formed container without the library's reader.
std::vector<Block> blocksOf(const QByteArray &container);

// Reads a container in memory; the error text is empty on success.
struct Unpacked
{
    QByteArray data;
    QString error;
};
Unpacked unpack(const QByteArray &container);

} // namespace lzpacktest

#pragma once

#include <cstddef>
#include <cstdint>

// Packet layout of the block codec (QuickLZ level 3, no streaming buffer), shared by the
// compressor and the decoder. The header's size fields are little-endian, unlike the
// big-endian framing of the container around the packets.
namespace lzpack {

// Flag byte bits. Bits 2-3 carry the level (3), bits 4-5 the streaming setting (0) and bit 6
// is always set, so only four flag values ever occur.
constexpr std::uint8_t kQlzFlagCompressed = 0x01;
constexpr std::uint8_t kQlzFlagLongHeader = 0x02;
constexpr std::uint8_t kQlzFlagFixedBits = 0x4C;
constexpr std::uint8_t kQlzFlagFixedMask = 0xFC;

constexpr std::size_t kQlzShortHeaderSize = 3;
constexpr std::size_t kQlzLongHeaderSize = 9;
// Inputs of this many bytes and more get the 9-byte header.
constexpr std::size_t kQlzLongHeaderFrom = 216;
// A compressed body is padded with zeros up to this size.
constexpr std::size_t kQlzMinBodySize = 9;
// Room the compressor needs beyond the input size (header included).
constexpr std::size_t kQlzHeadroom = 400;

// The sizes stated in a packet header.
struct QlzHeader
{
    bool compressed = false;
    std::size_t headerSize = 0;
    std::uint32_t packetSize = 0;       // bytes, header included
    std::uint32_t uncompressedSize = 0; // bytes
};

// Reads the header at the start of `available` bytes. False when the bytes are too few for the
// header form the flag announces or the flag is not one this codec writes.
bool qlzReadHeader(const std::uint8_t *packet, std::size_t available, QlzHeader &header);

// Largest output buffer qlzCompress may fill for `size` input bytes.
constexpr std::size_t qlzCompressBound(std::size_t size)
{
    return size + kQlzHeadroom;
}

} // namespace lzpack

#include "QlzDecoder.h"

#include "QlzFormat.h"

#include <cstring>

namespace lzpack {

namespace {

std::uint32_t getLe(const std::uint8_t *in, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= std::uint32_t(in[i]) << (8 * i);
    return value;
}

} // namespace

bool qlzReadHeader(const std::uint8_t *packet, std::size_t available, QlzHeader &header)
{
    if (available < kQlzShortHeaderSize)
        return false;
    const std::uint8_t flag = packet[0];
    // A packet of another level or with a streaming buffer would decode to wrong bytes.
    if ((flag & kQlzFlagFixedMask) != kQlzFlagFixedBits)
        return false;
    header.compressed = (flag & kQlzFlagCompressed) != 0;
    if (flag & kQlzFlagLongHeader) {
        if (available < kQlzLongHeaderSize)
            return false;
        header.headerSize = kQlzLongHeaderSize;
        header.packetSize = getLe(packet + 1, 4);
        header.uncompressedSize = getLe(packet + 5, 4);
    } else {
        header.headerSize = kQlzShortHeaderSize;
        header.packetSize = packet[1];
        header.uncompressedSize = packet[2];
    }
    return true;
}

std::size_t qlzDecompress(const std::uint8_t *packet, std::size_t packetSize, std::uint8_t *output,
                          std::size_t capacity)
{
    QlzHeader header;
    if (!qlzReadHeader(packet, packetSize, header) || header.packetSize != packetSize)
        return 0;
    const std::size_t size = header.uncompressedSize;
    if (size == 0 || size > capacity)
        return 0;
    const std::uint8_t *in = packet + header.headerSize;
    const std::uint8_t *const end = packet + packetSize;
    const auto bodySize = static_cast<std::size_t>(end - in);
    if (!header.compressed) {
        if (bodySize != size)
            return 0;
        std::memcpy(output, in, size);
        return size;
    }
    if (bodySize < kQlzMinBodySize)
        return 0;

    std::uint32_t control = 1; // only the sentinel left: a control word comes next
    std::size_t produced = 0;
    while (produced < size) {
        if (control == 1) {
            if (end - in < 4)
                return 0;
            control = getLe(in, 4);
            in += 4;
            // Without the sentinel the item count of the word would be undefined.
            if ((control & 0x80000000u) == 0)
                return 0;
        }
        if (control & 1) {
            const std::size_t left = static_cast<std::size_t>(end - in);
            if (left < 1)
                return 0;
            const std::uint8_t first = in[0];
            std::size_t tokenSize = 0;
            std::size_t length = 0;
            std::size_t offset = 0;
            switch (first & 3) {
            case 0:
                tokenSize = 1;
                length = 3;
                offset = first >> 2;
                break;
            case 1:
                tokenSize = 2;
                if (left < tokenSize)
                    return 0;
                length = 3;
                offset = getLe(in, 2) >> 2;
                break;
            case 2:
                tokenSize = 2;
                if (left < tokenSize)
                    return 0;
                length = ((getLe(in, 2) >> 2) & 0x0F) + 3;
                offset = getLe(in, 2) >> 6;
                break;
            default:
                if ((first >> 2) & 0x1F) {
                    tokenSize = 3;
                    if (left < tokenSize)
                        return 0;
                    length = ((getLe(in, 3) >> 2) & 0x1F) + 2;
                    offset = getLe(in, 3) >> 7;
                } else {
                    tokenSize = 4;
                    if (left < tokenSize)
                        return 0;
                    length = ((getLe(in, 4) >> 7) & 0xFF) + 3;
                    offset = getLe(in, 4) >> 15;
                }
                break;
            }
            in += tokenSize;
            // Offsets below 3 are never written; the last four bytes are always literals and no
            // match starts after n - 11. Accepting nothing else keeps the output identical to
            // the firmware's decoder, which switches to literals near the end of a block.
            if (offset < 3 || offset > produced || produced + 11 > size ||
                produced + length + 4 > size)
                return 0;
            std::uint8_t *to = output + produced;
            const std::uint8_t *from = to - offset;
            if (offset >= length) {
                std::memcpy(to, from, length);
            } else {
                for (std::size_t i = 0; i < length; ++i)
                    to[i] = from[i]; // overlapping: repeats the last `offset` bytes
            }
            produced += length;
        } else {
            if (in == end)
                return 0;
            output[produced++] = *in++;
        }
        control >>= 1;
    }
    // Short bodies are padded to 9 bytes; anything else left over means a damaged packet.
    if (in != end && bodySize != kQlzMinBodySize)
        return 0;
    return size;
}

} // namespace lzpack

#include "QlzDecoder.h"

#include "QlzFormat.h"
#include "internal/QlzBytes.h"

#include <algorithm>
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

using detail::loadLe32;

// The five token forms, told apart by the low bits of the first byte: 00 one byte, 01 two bytes
// of length 3, 10 two bytes, 11 three bytes unless bits 2-6 are all zero, which marks four. A
// table lets a token decode without a branch per form.
struct TokenForm
{
    std::uint8_t size;
    std::uint8_t lengthShift;
    std::uint8_t lengthMask;
    std::uint8_t lengthBias;
    std::uint8_t offsetShift;
    std::uint32_t offsetMask;
};

constexpr TokenForm kTokenForms[5] = {
    {1, 0, 0x00, 3, 2, 0xFFu},
    {2, 0, 0x00, 3, 2, 0xFFFFu},
    {2, 2, 0x0F, 3, 6, 0xFFFFu},
    {3, 2, 0x1F, 2, 7, 0xFFFFFFu},
    {4, 7, 0xFF, 3, 15, 0xFFFFFFFFu},
};

const TokenForm &tokenForm(std::uint32_t token)
{
    return kTokenForms[(token & 3) + ((token & 0x7F) == 3 ? 1 : 0)];
}

// Copies a match forward as the format defines it: an offset below the length repeats the last
// `offset` bytes. `room` is the output left from `to`. Each step of a copy reads only bytes
// written before it as long as the step is no longer than the offset; short matches go in
// fixed steps that may write past the match, inside `room`, for later items to overwrite.
void copyMatch(std::uint8_t *to, std::size_t offset, std::size_t length, std::size_t room)
{
    const std::uint8_t *from = to - offset;
    if (offset >= 16 && length <= 32 && room >= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + 16, from + 16, 16);
        return;
    }
    if (offset < 8) {
        for (std::size_t i = 0; i < length; ++i)
            to[i] = from[i];
        return;
    }
    if (length <= 16 && room >= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + 8, from + 8, 8);
        return;
    }
    std::uint8_t *const stop = to + length;
    for (; stop - to >= 8; to += 8, from += 8)
        std::memcpy(to, from, 8);
    for (; to < stop; ++to, ++from)
        *to = *from;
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
        header.packetSize = loadLe32(packet + 1);
        header.uncompressedSize = loadLe32(packet + 5);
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
            control = loadLe32(in);
            in += 4;
            // Without the sentinel the item count of the word would be undefined.
            if ((control & 0x80000000u) == 0)
                return 0;
        }
        // The literals up to the next match or the end of the control word; most runs are
        // short, so one fixed copy covers any run while both buffers have room for it.
        std::size_t run = static_cast<std::size_t>(__builtin_ctz(control));
        const std::size_t room = size - produced;
        if (room >= 32 && static_cast<std::size_t>(end - in) >= 32) {
            std::memcpy(output + produced, in, 32);
        } else {
            run = std::min(run, room);
            if (static_cast<std::size_t>(end - in) < run)
                return 0;
            std::memcpy(output + produced, in, run);
        }
        in += run;
        produced += run;
        control >>= run;
        if (control == 1 || produced == size)
            continue;

        const std::size_t left = static_cast<std::size_t>(end - in);
        if (left < 1)
            return 0;
        // Whole tokens are read at once when four bytes remain; the masks take only the token's
        // own bytes.
        const std::uint32_t v = left >= 4 ? loadLe32(in) : getLe(in, left);
        const TokenForm &form = tokenForm(v);
        const std::size_t tokenSize = form.size;
        const std::size_t length = ((v >> form.lengthShift) & form.lengthMask) + form.lengthBias;
        const std::size_t offset = (v & form.offsetMask) >> form.offsetShift;
        if (left < tokenSize)
            return 0;
        in += tokenSize;
        // Offsets below 3 are never written; the last four bytes are always literals and no
        // match starts after n - 11. Accepting nothing else keeps the output identical to the
        // firmware's decoder, which switches to literals near the end of a block.
        if (offset < 3 || offset > produced || produced + 11 > size ||
            produced + length + 4 > size)
            return 0;
        copyMatch(output + produced, offset, length, size - produced);
        produced += length;
        control >>= 1;
    }
    // Short bodies are padded to 9 bytes; anything else left over means a damaged packet.
    if (in != end && bodySize != kQlzMinBodySize)
        return 0;
    return size;
}

} // namespace lzpack

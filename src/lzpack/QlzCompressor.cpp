#include "QlzCompressor.h"

#include "QlzFormat.h"
#include "internal/QlzBytes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace lzpack {

namespace {

constexpr std::size_t kBucketCount = 4096;
constexpr std::size_t kSlotsPerBucket = 16;
constexpr std::size_t kItemsPerControlWord = 31;
constexpr std::uint32_t kControlSentinel = 0x80000000u;
constexpr std::size_t kMaxMatchLength = 255;
constexpr std::size_t kMinMatchLength = 3;
// Matches stop before the last four bytes; none starts after n - 11.
constexpr std::size_t kTailLiterals = 4;
constexpr std::size_t kMatchSearchEnd = 11;
constexpr std::size_t kMaxDistance = 131071; // exclusive

using detail::loadLe32;
using detail::loadLe64;
using detail::storeLe32;

// The three bytes at `at` as one key; reads a fourth, so at least four bytes must follow.
std::uint32_t trigramAt(const std::uint8_t *at) { return loadLe32(at) & 0xFFFFFFu; }

std::size_t bucketOf(std::uint32_t trigram)
{
    return (trigram ^ (trigram >> 12)) & (kBucketCount - 1);
}

// Length of the match of `from` with `pos`, whose first three bytes agree, up to `maxLength`.
// Compares eight bytes at a time while all of them lie below pos + maxLength.
std::size_t matchLength(const std::uint8_t *source, std::size_t from, std::size_t pos,
                        std::size_t maxLength)
{
    std::size_t length = kMinMatchLength;
    while (length + 8 <= maxLength) {
        const std::uint64_t diff = loadLe64(source + from + length) ^ loadLe64(source + pos + length);
        if (diff != 0)
            return length + static_cast<std::size_t>(__builtin_ctzll(diff)) / 8;
        length += 8;
    }
    while (length < maxLength && source[from + length] == source[pos + length])
        ++length;
    return length;
}

// Appends the token for a match and returns its size; the form follows the reference
// compressor's order of preference, not the shortest encoding.
std::size_t writeToken(std::uint8_t *out, std::size_t length, std::size_t distance)
{
    const auto d = static_cast<std::uint32_t>(distance);
    const auto l = static_cast<std::uint32_t>(length);
    if (length == 3 && distance <= 63) {
        out[0] = static_cast<std::uint8_t>(d << 2);
        return 1;
    }
    std::uint32_t v = 0;
    std::size_t bytes = 0;
    if (length == 3 && distance <= 16383) {
        v = (d << 2) | 1u;
        bytes = 2;
    } else if (length <= 18 && distance <= 1023) {
        v = (d << 6) | ((l - 3) << 2) | 2u;
        bytes = 2;
    } else if (length <= 33) {
        v = (d << 7) | ((l - 2) << 2) | 3u;
        bytes = 3;
    } else {
        v = (d << 15) | ((l - 3) << 7) | 3u;
        bytes = 4;
    }
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return bytes;
}

} // namespace

// Buckets shared by every trigram that hashes to them. The 8-bit counter wraps after 256
// insertions, after which fewer slots are searched; the firmware's packets depend on that.
struct QlzCompressor::Table
{
    std::array<std::uint32_t, kBucketCount * kSlotsPerBucket> slots;
    std::array<std::uint8_t, kBucketCount> counters;

    void insert(std::size_t bucket, std::size_t position)
    {
        const std::uint8_t count = counters[bucket];
        slots[bucket * kSlotsPerBucket + (count % kSlotsPerBucket)] =
            static_cast<std::uint32_t>(position);
        counters[bucket] = static_cast<std::uint8_t>(count + 1);
    }
};

// Left uninitialised on purpose: compress() clears the counters, and only slots written since
// then are read. Zeroing 256 KiB per object would cost more than compressing a chunk.
QlzCompressor::QlzCompressor() : m_table(new Table) {}

QlzCompressor::~QlzCompressor() = default;

std::size_t QlzCompressor::compress(const std::uint8_t *source, std::size_t size,
                                    std::uint8_t *packet)
{
    if (size == 0 || size > std::numeric_limits<std::uint32_t>::max() - kQlzHeadroom)
        return 0;
    const bool longHeader = size >= kQlzLongHeaderFrom;
    const std::size_t headerSize = longHeader ? kQlzLongHeaderSize : kQlzShortHeaderSize;
    std::uint8_t *body = packet + headerSize;
    Table &table = *m_table;
    table.counters.fill(0);

    std::size_t controlAt = 0;
    std::size_t written = 4; // the first control word is reserved up front
    std::uint32_t controlBits = 0;
    std::size_t items = 0;
    std::size_t pos = 0;
    bool stored = false;

    const auto startControlWord = [&] {
        storeLe32(body + controlAt, controlBits | kControlSentinel);
        controlAt = written;
        written += 4;
        controlBits = 0;
        items = 0;
    };

    if (size >= kMatchSearchEnd) {
        const std::size_t searchEnd = size - kMatchSearchEnd;
        while (pos <= searchEnd) {
            if (items == kItemsPerControlWord) {
                // Give up on data that does not shrink; judged only at control word
                // boundaries past the middle, which is why short blocks may grow.
                if (pos > size / 2 && written > pos - pos / 32) {
                    stored = true;
                    break;
                }
                startControlWord();
            }
            const std::size_t maxLength = std::min(kMaxMatchLength, size - kTailLiterals - pos);
            // Every byte read below lies before pos + maxLength + 3, at most size - 1.
            const std::uint32_t trigram = trigramAt(source + pos);
            const std::size_t bucket = bucketOf(trigram);
            // The searched slots hold the newest positions of the bucket, even after the
            // counter wraps, so walking back from the last one visits them nearest first. The
            // nearest wins a tie, so a farther candidate counts only when it is longer.
            const std::size_t count = table.counters[bucket];
            const std::size_t searched = std::min(count, kSlotsPerBucket);
            const std::uint32_t *slots = &table.slots[bucket * kSlotsPerBucket];
            std::size_t bestLength = 0;
            std::size_t bestFrom = 0;
            for (std::size_t k = 1; k <= searched; ++k) {
                const std::size_t from = slots[(count - k) % kSlotsPerBucket];
                if (from + kMinMatchLength > pos || trigramAt(source + from) != trigram)
                    continue;
                // Longer means at least the byte at the best length agrees.
                if (bestLength != 0 && source[from + bestLength] != source[pos + bestLength])
                    continue;
                const std::size_t length = matchLength(source, from, pos, maxLength);
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = from;
                    if (length == maxLength)
                        break;
                }
            }
            table.insert(bucket, pos);
            if (bestLength != 0 && pos - bestFrom < kMaxDistance) {
                for (std::size_t i = 1; i < bestLength; ++i)
                    table.insert(bucketOf(trigramAt(source + pos + i)), pos + i);
                controlBits |= 1u << items;
                written += writeToken(body + written, bestLength, pos - bestFrom);
                pos += bestLength;
            } else {
                body[written++] = source[pos++];
            }
            ++items;
        }
    }

    std::size_t packetSize = 0;
    if (stored) {
        std::memcpy(body, source, size);
        packetSize = headerSize + size;
    } else {
        for (; pos < size; ++pos) {
            if (items == kItemsPerControlWord)
                startControlWord();
            body[written++] = source[pos];
            ++items;
        }
        storeLe32(body + controlAt, controlBits | kControlSentinel);
        if (written < kQlzMinBodySize) {
            std::memset(body + written, 0, kQlzMinBodySize - written);
            written = kQlzMinBodySize;
        }
        packetSize = headerSize + written;
    }

    packet[0] = static_cast<std::uint8_t>(kQlzFlagFixedBits | (stored ? 0 : kQlzFlagCompressed) |
                                          (longHeader ? kQlzFlagLongHeader : 0));
    if (longHeader) {
        storeLe32(packet + 1, static_cast<std::uint32_t>(packetSize));
        storeLe32(packet + 5, static_cast<std::uint32_t>(size));
    } else {
        packet[1] = static_cast<std::uint8_t>(packetSize);
        packet[2] = static_cast<std::uint8_t>(size);
    }
    return packetSize;
}

std::vector<std::uint8_t> QlzCompressor::compress(const std::uint8_t *source, std::size_t size)
{
    std::vector<std::uint8_t> packet(qlzCompressBound(size));
    packet.resize(compress(source, size, packet.data()));
    return packet;
}

} // namespace lzpack

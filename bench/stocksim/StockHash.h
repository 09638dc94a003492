#pragma once

#include <stocksim/CompressVolume.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stocksim::bench {

// FNV-1a over every column's piece count and its live pieces, bit for bit. Slots past the
// count are left out: they hold whatever a cut left there before, so two equal stocks may
// differ in them.
inline std::uint64_t columnsHash(const std::vector<DexelColumn> &columns)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void *bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char *>(bytes)[i];
            hash *= 1099511628211ull;
        }
    };
    for (const DexelColumn &c : columns) {
        mix(&c.segmentCount, sizeof c.segmentCount);
        for (std::int32_t i = 0; i < c.segmentCount && i < DexelColumn::kMaxSegments; ++i)
            mix(c.segments[std::size_t(i)].data(), 2 * sizeof(float));
    }
    return hash;
}

} // namespace stocksim::bench

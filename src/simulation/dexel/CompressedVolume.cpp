/*
 * Holds the stock as a grid of columns with solid Z intervals and answers whether a point is
 * inside it. Changes of shape mark all rows as changed, and cover merges later marks into one
 * range that the device copies read. A separate bitmap, allocated on first need, records the
 * columns kept as a height alone.
 */
#include "CompressedVolume.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DexelNS {

void DexelColumn::append(float bottom, float topValue)
{
    if (count >= kDexelSegments)
        return;
    intervals[std::size_t(count)] = {bottom, topValue};
    ++count;
}

std::pair<float, float> DexelColumn::segment(int k) const
{
    if (k < 0 || k >= count)
        return {0.0f, 0.0f};
    // Top comes first here, the reverse of the stored order.
    return {intervals[std::size_t(k)][1], intervals[std::size_t(k)][0]};
}

CompressedVolume::CompressedVolume(int w, int h, float top)
{
    initialise(w, h, top);
}

void CompressedVolume::initialise(int w, int h, float top)
{
    width = w;
    height = h;
    topZ = top;
    columns.resize(std::size_t(w) * std::size_t(h));
    for (DexelColumn &c : columns)
        c.append(0.0f, top);
    changedRows.whole = true;
    changedFloorRows.whole = true;
    topOnlyWords = 0;
    topOnlyBits.clear();
}

void CompressedVolume::setTopOnly(int x, int y, bool kept)
{
    if (topOnlyBits.empty()) {
        if (!kept)
            return;
        // Rounded up to whole words per row: a width of 100 takes 2 words.
        topOnlyWords = (std::size_t(width) + 63) / 64;
        topOnlyBits.assign(topOnlyWords * std::size_t(height), 0);
    }
    // With 2 words per row, column 70 of row 3 is bit 6 of word 3 * 2 + 1 = 7.
    std::uint64_t &word = topOnlyBits[std::size_t(y) * topOnlyWords + std::size_t(x) / 64];
    const std::uint64_t bit = std::uint64_t(1) << (std::size_t(x) % 64);
    word = kept ? word | bit : word & ~bit;
}

void CompressedVolume::keepAllTopOnly()
{
    if (!(topZ > 0.0f) || width <= 0 || height <= 0)
        return;
    topOnlyWords = (std::size_t(width) + 63) / 64;
    topOnlyBits.assign(topOnlyWords * std::size_t(height), ~std::uint64_t(0));
    // No bits past a row's last column.
    const std::size_t tail = std::size_t(width) % 64;
    // For a width of 100 the tail is 36, so the last word of each row keeps only its low 36 bits.
    if (tail != 0)
        for (int y = 0; y < height; ++y)
            topOnlyBits[(std::size_t(y) + 1) * topOnlyWords - 1] = (std::uint64_t(1) << tail) - 1;
}

void CompressedVolume::ChangedRows::cover(int from, int to)
{
    if (from >= to)
        return;
    if (begin >= end) {
        begin = from;
        end = to;
        return;
    }
    // One range spans both: [2, 4) and [8, 9) become [2, 9), including the unmarked rows between.
    begin = std::min(begin, from);
    end = std::max(end, to);
}

DexelColumn *CompressedVolume::column(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    return &columns[std::size_t(x) + std::size_t(y) * std::size_t(width)];
}

const DexelColumn *CompressedVolume::column(int x, int y) const
{
    return const_cast<CompressedVolume *>(this)->column(x, y);
}

bool CompressedVolume::isSolid(float x, float y, float z, const float *floors) const
{
    // Floor, not truncation: points just left of the grid are outside it.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // Written as a negation so that NaN coordinates are refused too, before the conversion to int.
    if (!(fx >= 0.0f && fy >= 0.0f && fx < float(width) && fy < float(height)))
        return false;
    const DexelColumn *c = column(int(fx), int(fy));
    if (c->count <= 0 || z < c->intervals[0][0] || z > c->top())
        return false;
    const float cutTo = floors ? floors[std::size_t(fx) + std::size_t(fy) * std::size_t(width)]
                               : std::numeric_limits<float>::infinity();
    if (z >= cutTo) {
        // The cut from above keeps, at its very bottom, only the interval it ends.
        if (z > cutTo)
            return false;
        // With intervals [0, 10] and [20, 30], a floor of 25 leaves z = 25 solid. A floor of 20
        // doesn't leave z = 20 solid, as the upper interval is then cut away completely.
        for (int k = 0; k < c->count; ++k)
            if (c->intervals[std::size_t(k)][0] < cutTo && cutTo <= c->intervals[std::size_t(k)][1])
                return true;
        return false;
    }
    for (int k = 0; k < c->count; ++k)
        if (c->intervals[std::size_t(k)][0] <= z && z <= c->intervals[std::size_t(k)][1])
            return true;
    return false;
}

} // namespace DexelNS

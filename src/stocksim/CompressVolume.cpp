/*
 * Builds the stock's column grid as a box or bar and maintains its side tables: cached Z extents,
 * collision channels and row states. Height ranges are scanned once and then served from the
 * cache, so code that writes columns has to clear heightRangeValid or store a new range. kindsRow
 * is written for concurrent workers and uses an atomic byte per row to settle who fills it.
 */
#include "CompressVolume.h"
#include "ToolDexelMap.h"

#include "internal/Messages.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace stocksim {

std::pair<float, float> columnsHeightRange(const std::vector<DexelColumn> &columns)
{
    float low = std::numeric_limits<float>::max();
    float high = -std::numeric_limits<float>::max();
    for (const DexelColumn &c : columns)
        for (int k = 0; k < c.segmentCount; ++k) {
            low = std::min(low, c.segments[std::size_t(k)][0]);
            high = std::max(high, c.segments[std::size_t(k)][1]);
        }
    if (low > high)
        return {0.0f, 0.0f};
    return {low, high};
}

CompressVolume::CompressVolume(float sizeX, float sizeY, float height, float cell, bool cylindrical)
{
    if (height == 0.0f)
        height = 10.0f;
    // Written so that NaN fails too.
    if (!(sizeX > 0) || !(sizeY > 0) || !(height > 0) || !(cell > 0))
        throw std::invalid_argument(messages::kVolumeNotPositive);
    cellSize = cell;
    // Rounded up, so the grid covers the whole size and may overhang it: 10 mm with 3 mm cells
    // gives 4 columns and maxX = 12.
    countX = std::uint64_t(std::ceil(sizeX / cell));
    countY = std::uint64_t(std::ceil(sizeY / cell));
    maxX = float(countX) * cell + minX;
    maxY = float(countY) * cell + minY;
    minZ = 0;
    maxZ = height;
    columns.assign(countX * countY, DexelColumn());
    if (!cylindrical) {
        for (DexelColumn &c : columns)
            c.append(0.0f, height);
        wholeBox = true;
        return;
    }
    // An ellipse of half-axes sizeY/2 and height/2 about the bar's axis: the round bar when
    // the section is square.
    const float r = sizeY / 2.0f;
    const float m = height / 2.0f;
    for (std::uint64_t y = 0; y < countY; ++y) {
        // t is the row centre's offset from the axis in half-widths. With sizeY and height 10 and
        // cell 1, row 0 gives t = -0.9, q = 0.19, k about 2.18 and the interval 2.82 to 7.18.
        const float t = ((float(y) + 0.5f) * cell + minY - r) / r;
        const float q = 1.0f - t * t;
        // A centre in the overhang misses the ellipse: with sizeY 10 and cell 3, row 3 sits at
        // 10.5, so t = 1.1 and its columns stay empty.
        if (q < 0)
            continue;
        const float k = std::sqrt(q) * m;
        const float low = std::max(m - k, 0.0f);
        const float high = std::min(m + k, height);
        if (!(low < high))
            continue;
        for (std::uint64_t x = 0; x < countX; ++x)
            at(x, y).append(low, high);
    }
}

void CompressVolume::ensureCollisionChannel(std::size_t i)
{
    if (i >= kCollisionKinds)
        return;
    if (collisionRanges[i].size() != columns.size())
        collisionRanges[i].assign(columns.size(), CollisionRange());
    if (collisionRows[i].size() != countY)
        collisionRows[i].assign(countY, 0);
}

bool CompressVolume::hasCollisionChannel(std::size_t i) const
{
    // The empty test matters for a volume without columns, where the sizes would match at 0.
    return i < kCollisionKinds && !collisionRanges[i].empty() &&
           collisionRanges[i].size() == columns.size();
}

bool CompressVolume::isCollisionChannelTouched(std::size_t i) const
{
    if (i >= kCollisionKinds)
        return false;
    const auto &rows = collisionRows[i];
    return std::any_of(rows.begin(), rows.end(), [](std::uint8_t f) { return f != 0; });
}

std::pair<float, float> CompressVolume::heightRange()
{
    if (!heightRangeValid) {
        const auto range = columnsHeightRange(columns);
        setHeightRange(range.first, range.second);
    }
    return {heightRangeLow, heightRangeHigh};
}

void CompressVolume::setHeightRange(float low, float high)
{
    if (low > high)
        low = high = 0.0f;
    heightRangeLow = low;
    heightRangeHigh = high;
    heightRangeValid = true;
}

std::uint8_t *CompressVolume::kindsRow(std::uint64_t y, float *tops)
{
    std::uint8_t *kinds = columnKinds.data() + y * countX;
    if (columnRows.empty())
        return kinds;
    std::uint8_t *state = columnRows.data() + y;
    const std::uint8_t done = tops ? kRowWritten : kRowKinds;
    for (;;) {
        // Acquire pairs with the release store below: a worker that sees the row as done also sees
        // the bytes written into it.
        std::uint8_t was = __atomic_load_n(state, __ATOMIC_ACQUIRE);
        if (was == kRowWritten || was == done)
            return kinds;
        if (was == kRowBusy) {
            // Another worker writes it: a row takes it well under a microsecond.
            std::this_thread::yield();
            continue;
        }
        if (!__atomic_compare_exchange_n(state, &was, kRowBusy, false, __ATOMIC_ACQUIRE,
                                         __ATOMIC_RELAXED))
            continue;
        // A row at kRowKinds that now needs its tops keeps its kinds; refilling them would erase
        // kRecord marks set since.
        if (was == kRowFresh)
            std::fill(kinds, kinds + countX, kTopsAlone);
        if (tops)
            std::fill(tops, tops + countX, maxZ);
        __atomic_store_n(state, tops ? kRowWritten : kRowKinds, __ATOMIC_RELEASE);
        return kinds;
    }
}

std::pair<float, float> ToolDexelMap::heightRange()
{
    if (!heightRangeValid) {
        const auto range = columnsHeightRange(columns);
        heightRangeLow = range.first;
        heightRangeHigh = range.second;
        heightRangeValid = true;
    }
    // Copied on cached calls too, so lowZ and highZ follow the cached range whatever they held
    // before.
    lowZ = heightRangeLow;
    highZ = heightRangeHigh;
    return {heightRangeLow, heightRangeHigh};
}

} // namespace stocksim

#pragma once

#include "CompressVolume.h"
#include "MillingProgress.h"

#include <array>
#include <cstdint>
#include <vector>

namespace stocksim {

// The changed columns of one grid row inside a delta. 24 bytes: sent on to the preview worker
// as it is.
struct PreviewRun
{
    std::int32_t row = 0;
    std::int32_t columnBegin = 0;
    std::int32_t columnEnd = 0; // exclusive
    std::int32_t reserved = 0;
    // Where this run's columns begin in the delta's columns.
    std::uint64_t firstColumn = 0;
};
static_assert(sizeof(PreviewRun) == 24, "runs travel to the preview worker as they are");

// The columns that changed since the previous delta, row by row. Immutable once published.
struct MillingPreviewDelta
{
    std::vector<PreviewRun> runs;
    std::vector<DexelColumn> columns;
    // Per channel whose collisionPresent is set: one record per element of columns.
    std::array<std::vector<CollisionRange>, kCollisionKinds> collisionRanges;
    std::array<bool, kCollisionKinds> collisionPresent{};
    MillingProgress progress;
    std::int32_t version = 0;
    std::uint64_t runGeneration = 0;
    std::int32_t countX = 0;
    std::int32_t countY = 0;
};

} // namespace stocksim

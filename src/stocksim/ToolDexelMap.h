#pragma once

#include "CompressVolume.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace stocksim {

struct HeightStamp;
struct SolidStamp;

// A cutting end the top-side cut stamps as the round tool itself rather than as the map's
// columns: a flat end or a whole ball of endRadius, tip at the origin, axis +Z.
enum class CutterEnd : std::uint8_t
{
    None,
    Flat,
    Ball,
};

// One tool part at one A angle as dexel columns along +Z, in the tool's frame with its tip at
// the origin: adding a point's Z places the intervals in the stock. Column (ix, iy) samples
// (minX + (ix + 0.5) cellSize, minY + (rowOffset + iy + 0.5) cellSize); row-major. A plain
// value.
struct ToolDexelMap
{
    std::uint64_t countX = 0;
    std::uint64_t countY = 0;
    float cellSize = 0.1f;
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    std::vector<DexelColumn> columns;
    // The row of the tool's whole grid from minY the columns start at: rows that never reach
    // the stock are left out (see cropToolMapRows). Row iy samples minY + (rowOffset + iy +
    // 0.5) cellSize.
    std::uint64_t rowOffset = 0;
    bool heightRangeValid = false;
    float heightRangeLow = 0;
    float heightRangeHigh = 0;
    // The Z extent the overlap tests use: the height range as last taken.
    float lowZ = 0;
    float highZ = 0;
    // What the map's solid stands for where it is round; None leaves the cut to the map.
    CutterEnd end = CutterEnd::None;
    float endRadius = 0;
    // The top-side cut's stamp of the columns, made on first use (see cachedHeightStamp); the
    // columns never change once a map is cut with.
    mutable std::shared_ptr<const HeightStamp> stampCache;
    // The solid the map was made from, for cuts that evaluate the tool itself at the column
    // centres: the profile (radius, axial distance from the tip) revolved about solidAxis
    // through the tip. Empty when the map stands for no known profile.
    std::vector<float> solidRadii;
    std::vector<float> solidHeights;
    std::array<float, 3> solidAxis{0.0f, 0.0f, 1.0f};
    // The column cut's stamp of that solid (see prepareSolidStamp).
    mutable std::shared_ptr<const SolidStamp> solidCache;
    // The rows of that stamp the program's placements of the map read, when known: a long
    // tool turned for the A axis reaches far past the stock, and only these are made.
    std::int64_t stampRowBegin = 0;
    std::int64_t stampRowEnd = std::numeric_limits<std::int64_t>::max();

    // Cached Z extent of the solid, (0, 0) without intervals; also copied into lowZ/highZ.
    std::pair<float, float> heightRange();
};

} // namespace stocksim

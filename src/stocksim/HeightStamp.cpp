#include "ToolSweep.h"

#include "internal/SweepParts.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The height stamps of the top-side cut: per tool map, the bottoms its placements cut to.
namespace stocksim {

using sweep::solidAlongZ;

namespace {

// The tool itself at each column centre, the round end or else the map's solid standing along
// +Z, for each place of the tip in its cell: stamp
// cell (j, k) lies (minX + (k - fx) s, minY + (j - fy) s) from the tip whose place in its cell
// is (fx, fy).
void roundToolGrids(HeightStamp &stamp, const ToolDexelMap &map, float cellSize)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int n = HeightStamp::kPhases;
    stamp.phases = n;
    stamp.grids = std::size_t(n * n);
    const double r = map.endRadius;
    const bool ball = map.end == CutterEnd::Ball;
    const bool round = map.end != CutterEnd::None;
    const SolidColumns solid(map.solidRadii, map.solidHeights, map.solidAxis);
    std::vector<std::array<float, 2>> column;
    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px) {
            const std::size_t v = std::size_t(py * n + px);
            const double fx = (px + 0.5) / n, fy = (py + 0.5) / n;
            std::vector<float> &grid = stamp.sides[v];
            grid.assign(std::size_t(stamp.width * stamp.height), inf);
            stamp.spans[v].assign(std::size_t(stamp.height), {0, 0});
            for (std::int64_t j = 0; j < stamp.height; ++j) {
                const double y = double(map.minY) + (double(j) - fy) * cellSize;
                std::int32_t lo = std::int32_t(stamp.width), hi = 0;
                for (std::int64_t k = 0; k < stamp.width; ++k) {
                    const double x = double(map.minX) + (double(k) - fx) * cellSize;
                    float bottom = inf;
                    if (round) {
                        const double rho2 = x * x + y * y;
                        if (rho2 > r * r)
                            continue;
                        bottom = ball ? float(r - std::sqrt(r * r - rho2)) : 0.0f;
                    } else {
                        column.clear();
                        if (solid.append(x, y, column) <= 0)
                            continue;
                        bottom = column[0][0];
                    }
                    grid[std::size_t(j * stamp.width + k)] = bottom;
                    lo = std::min(lo, std::int32_t(k));
                    hi = std::max(hi, std::int32_t(k + 1));
                }
                stamp.spans[v][std::size_t(j)] = {lo, std::max(lo, hi)};
            }
        }
}

// The map's bottoms with the neighbour rule applied, one grid per side.
void neighbourRuleGrids(HeightStamp &stamp, std::int64_t mcx, std::int64_t mcy)
{
    const float inf = std::numeric_limits<float>::infinity();
    auto bottom = [&](std::int64_t j, std::int64_t k) {
        return j < 0 || j >= mcy || k < 0 || k >= mcx ? inf
                                                      : stamp.bottoms[std::size_t(j * mcx + k)];
    };
    for (int sideY = -1; sideY <= 1; ++sideY)
        for (int sideX = -1; sideX <= 1; ++sideX) {
            const std::size_t v = std::size_t((sideY + 1) * 3 + sideX + 1);
            std::vector<float> &grid = stamp.sides[v];
            grid.assign(std::size_t(stamp.width * stamp.height), inf);
            stamp.spans[v].assign(std::size_t(stamp.height), {0, 0});
            for (std::int64_t j = -1; j <= mcy; ++j) {
                std::int32_t lo = std::int32_t(stamp.width), hi = 0;
                for (std::int64_t k = -1; k <= mcx; ++k) {
                    // Its own row reaches a column from the map column there and, beside it,
                    // the one the X rule shifts over; the row the Y rule shifts over reaches
                    // the column from its own map column only.
                    float b = bottom(j, k);
                    if (sideX != 0)
                        b = std::min(b, bottom(j, k - sideX));
                    if (sideY != 0)
                        b = std::min(b, bottom(j - sideY, k));
                    grid[std::size_t((j + 1) * stamp.width + k + 1)] = b;
                    if (b < inf) {
                        lo = std::min(lo, std::int32_t(k + 1));
                        hi = std::max(hi, std::int32_t(k + 2));
                    }
                }
                stamp.spans[v][std::size_t(j + 1)] = {lo, std::max(lo, hi)};
            }
        }
}

} // namespace

HeightStamp heightStampOf(const ToolDexelMap &map, float cellSize)
{
    HeightStamp stamp;
    // A map cropped to the stock's rows is cut column by column.
    if (map.countX == 0 || map.countY == 0 || map.rowOffset != 0 || !(cellSize > 0) ||
        std::fabs(map.cellSize - cellSize) > 1e-6f * cellSize ||
        map.columns.size() != map.countX * map.countY)
        return stamp;
    stamp.bottoms.resize(map.columns.size(), std::numeric_limits<float>::infinity());
    float top = std::numeric_limits<float>::infinity();
    bool any = false;
    for (std::size_t k = 0; k < map.columns.size(); ++k) {
        const DexelColumn &c = map.columns[k];
        if (c.segmentCount <= 0)
            continue;
        if (c.segmentCount != 1) {
            stamp.bottoms.clear();
            return stamp;
        }
        stamp.bottoms[k] = c.segments[0][0];
        top = std::min(top, c.segments[0][1]);
        any = true;
    }
    if (!any) {
        stamp.bottoms.clear();
        return stamp;
    }
    stamp.lowestTop = top;
    const std::int64_t mcx = std::int64_t(map.countX);
    const std::int64_t mcy = std::int64_t(map.countY);
    stamp.width = mcx + 2;
    stamp.height = mcy + 2;
    const float inf = std::numeric_limits<float>::infinity();
    if ((map.end != CutterEnd::None && map.endRadius > 0) || solidAlongZ(map))
        roundToolGrids(stamp, map, cellSize);
    else
        neighbourRuleGrids(stamp, mcx, mcy);
    stamp.paddedWidth = (stamp.width + 7) / 8 * 8;
    stamp.wideWidth = stamp.paddedWidth + 2 * HeightStamp::kWideLead;
    for (std::size_t v = 0; v < stamp.grids; ++v) {
        stamp.wideSides[v].assign(std::size_t(stamp.wideWidth * stamp.height), inf);
        for (std::int64_t j = 0; j < stamp.height; ++j)
            std::copy_n(stamp.sides[v].begin() + j * stamp.width, stamp.width,
                        stamp.wideSides[v].begin() + j * stamp.wideWidth + HeightStamp::kWideLead);
    }
    stamp.usable = true;
    return stamp;
}

const HeightStamp &cachedHeightStamp(const ToolDexelMap &map, float cellSize)
{
    const HeightStamp *kept = map.stampCache.get();
    if (!kept || kept->cellSize != cellSize || kept->end != map.end ||
        kept->endRadius != map.endRadius || kept->fromSolid != solidAlongZ(map)) {
        auto made = std::make_shared<HeightStamp>(heightStampOf(map, cellSize));
        made->cellSize = cellSize;
        made->end = map.end;
        made->endRadius = map.endRadius;
        made->fromSolid = solidAlongZ(map);
        map.stampCache = made;
        kept = made.get();
    }
    return *kept;
}

bool heightFieldApplies(const CompressData &data, const PreparedMove &move,
                        const HeightStamp &stamp)
{
    if (!stamp.usable || move.rotary || !move.cuttingMap)
        return false;
    for (const ToolDexelMap *part : move.partMaps)
        if (part)
            return false;
    const float ceiling = std::max(data.maxZ, data.heightRangeHigh);
    return std::min(move.start[2], move.end[2]) + stamp.lowestTop >= ceiling;
}

void prepareColumnTops(CompressData &data)
{
    // The step clears the mark once this is done: its cuts write the records from then on.
    const bool box = data.wholeBox;
    if (data.columnTops.size() == data.columns.size() &&
        data.pendingCuts.size() == data.columns.size())
        return;
    // Each step sets the cells it gathers in before it lowers them.
    data.pendingCuts.resize(data.columns.size());
    if (box) {
        // Every column is [0, maxZ]: known without reading one, and lowered from above by
        // writing its top alone. A row's tops and kinds are written as a cut first reaches
        // it (CompressVolume::kindsRow), on memory it then reads at once.
        data.columnTops.resize(data.columns.size());
        data.columnKinds.resize(data.columns.size());
        data.columnRows.assign(data.countY, CompressVolume::kRowFresh);
        return;
    }
    // No height at all to begin with: a patch then reads each column it reaches once and
    // keeps its real top, instead of a first pass reading every column of the stock, most of
    // which a program's first steps never reach.
    data.columnTops.assign(data.columns.size(), std::numeric_limits<float>::infinity());
    data.columnKinds.clear();
    data.columnRows.clear();
}

float columnTopBound(const CompressData &data, std::size_t k)
{
    const std::size_t y = k / std::size_t(data.countX);
    if (!data.columnRows.empty() && data.columnRows[y] != CompressVolume::kRowWritten)
        return data.maxZ;
    return data.columnTops[k];
}

} // namespace stocksim

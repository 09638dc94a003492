#pragma once

#include "CompressData.h"
#include "ToolSolids.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// Material removal as the moves are replayed: the cutting map of each move is stamped along
// it, and the holder parts' maps record where they meet material. Runs on the simulation
// thread, which may fork workers for disjoint bands of rows within one step.
namespace stocksim {

// Changed columns of one move: [columnBegin, columnEnd) x [rowBegin, rowEnd).
struct DirtyRect
{
    std::int32_t columnBegin = 0;
    std::int32_t columnEnd = 0;
    std::int32_t rowBegin = 0;
    std::int32_t rowEnd = 0;
};

struct PreparedMove
{
    const ToolDexelMap *cuttingMap = nullptr;
    std::array<const ToolDexelMap *, kCollisionKinds> partMaps{};
    Vec3 start{};
    Vec3 end{};
    std::int32_t rowBegin = 0;
    std::int32_t rowEnd = 0;
    std::int32_t columnBegin = 0;
    std::int32_t columnEnd = 0;
    bool rotary = false;
    // The first sample repeats the last placement of the move before, which used the same
    // maps: placing the same solids at the same point again changes nothing.
    bool skipStart = false;
};

// Rows [begin, end) of the volume a placement may write.
struct RowBand
{
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

// Processes up to maxMoves moves from nextMove on. False, with nextMove unchanged, when the
// stop flag ended the step (moves already applied stay applied). threadCap limits the
// workers (0: no limit); dirty, when given, receives one rectangle per applied move.
// Allocation failures of the workers are rethrown here.
bool advanceMoves(int maxMoves, CompressData &data, const std::atomic<bool> *stop, int threadCap,
                  std::vector<DirtyRect> *dirty);

// The maps, end points and footprint of move index, or nothing when it removes and records
// nothing.
std::optional<PreparedMove> prepareMove(const CompressData &data, std::int32_t index);
// Applies one move to the whole grid.
void applyMove(CompressData &data, std::int32_t index);
// One prepared move restricted to a band of rows; returns the gaps merged.
std::uint64_t applyPreparedMove(CompressVolume &volume, const PreparedMove &move, RowBand band);

// Subtracts the cutting map placed with its tip at point from the columns of the band;
// returns the gaps merged.
std::uint64_t stampCuttingMap(CompressVolume &volume, const ToolDexelMap &map, Vec3 point,
                              RowBand band);
// Records where the part map placed at point overlaps material, in channel kind.
void recordCollisions(CompressVolume &volume, const ToolDexelMap &map, std::size_t kind, Vec3 point,
                      RowBand band);
// Samples from start to end every half cell: collisions of each part, then the cut. Throws
// std::length_error when the part of the sweep near the stock needs more samples than
// supported.
std::uint64_t sweepMove(CompressVolume &volume, const ToolDexelMap *cuttingMap,
                        const std::array<const ToolDexelMap *, kCollisionKinds> &partMaps,
                        Vec3 start, Vec3 end, RowBand band, bool skipStart = false);

// A cutting map as bottoms only, for sweeps whose tool reaches over the whole stock: then a
// placement removes everything of a column above its bottom, and a sweep over a column
// removes everything above its lowest bottom. Usable for maps of one interval per column on
// the volume's cell size.
struct HeightStamp
{
    bool usable = false;
    // Per map column, the bottom in the tool's frame; infinity where the map is empty.
    std::vector<float> bottoms;
    // The lowest top over the map's columns, in the tool's frame.
    float lowestTop = 0;
    // Grids of (countX + 2) x (countY + 2) cells, one cell wider each way than the map, and
    // per row of each the span of finite cells [first, second). For a map of a flat end or a
    // whole ball (phases > 0): the tool's own underside at the column centres, one grid per
    // place of the tip within its cell, that cell split phases times each way (index
    // phaseY * phases + phaseX), so a column is cut to the round tool's height at its centre
    // with the tip moved by at most an eighth of a cell. Otherwise (phases 0) the map's
    // bottoms with the neighbour rule applied, one grid per side (-1, 0, 1 in X, then in Y;
    // index (sideY + 1) * 3 + sideX + 1).
    static constexpr int kPhases = 4;
    static constexpr std::size_t kMostGrids = std::size_t(kPhases * kPhases);
    int phases = 0;
    std::size_t grids = 9;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::array<std::vector<float>, kMostGrids> sides;
    std::array<std::vector<std::pair<std::int32_t, std::int32_t>>, kMostGrids> spans;
    // The same grids with rows padded by infinity: kWideLead cells before each row and,
    // after it, up to a multiple of eight cells (paddedWidth) and kWideLead more, so a row
    // may be read in whole lanes, shifted by up to kWideLead cells.
    std::int64_t paddedWidth = 0;
    static constexpr std::int64_t kWideLead = 8;
    std::int64_t wideWidth = 0;
    std::array<std::vector<float>, kMostGrids> wideSides;
    // What the stamp was made for, as cachedHeightStamp keeps it.
    float cellSize = 0;
    CutterEnd end = CutterEnd::None;
    float endRadius = 0;
    bool fromSolid = false;
};
HeightStamp heightStampOf(const ToolDexelMap &map, float cellSize);

// The map's solid itself at the column centres, for the column cut: one grid of
// (countX + 2) x (countY + 2) columns, one cell wider each way than the map, per place of the
// tip within its cell (the cell split kPhases times each way, index phaseY * kPhases +
// phaseX), so a placement cuts each column it reaches with the solid's intervals along that
// column's centre line, the tip moved by at most an eighth of a cell. Column (j, k) of the
// grid of phase (fx, fy) lies (minX + (k - fx) s, minY + (j - fy) s) from the tip.
struct SolidStamp
{
    static constexpr int kPhases = 4;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Intervals of column c of grid v: spans[first[v][c] .. first[v][c + 1]).
    std::array<std::vector<std::uint32_t>, std::size_t(kPhases *kPhases)> first;
    std::vector<std::array<float, 2>> spans;
    // The rows made; the others are left empty.
    std::int64_t rowBegin = 0;
    std::int64_t rowEnd = 0;
    // Bit v set for each grid v made; the others are left empty.
    std::uint32_t gridsMade = 0;
    static constexpr std::uint32_t kAllGrids = (std::uint32_t(1) << (kPhases * kPhases)) - 1;
};
// Empty (width 0) for a map without a solid. Up to threadCap threads (0: as many as OpenMP
// has) make the grids in `wanted` (and those they are mirrored from): the rows the map says
// its placements read, or all of them. Each grid is the same whichever others are made.
SolidStamp solidStampOf(const ToolDexelMap &map, int threadCap = 1, bool allRows = false,
                        std::uint32_t wanted = SolidStamp::kAllGrids);
// `made`, a stamp of the map as solidStampOf(map, ...) gave it, with the grids in `wanted` it
// lacks made as well.
SolidStamp withSolidStampGrids(const ToolDexelMap &map, const SolidStamp &made,
                               std::uint32_t wanted, int threadCap = 1);
// Which place of the tip within a cell (0 to kPhases - 1) a placement's grid coordinate g
// stands for.
inline int solidStampPhase(double g)
{
    return std::clamp(int((g - std::floor(g)) * SolidStamp::kPhases), 0, SolidStamp::kPhases - 1);
}
// A grid of countX x countY columns of cell `cell`, column (0, 0) from (minX, minY): the
// stock a solid stamp is placed on, in whatever unit the map has.
struct StampGrid
{
    double minX = 0;
    double minY = 0;
    double cell = 0.1;
    std::int64_t countX = 0;
    std::int64_t countY = 0;
};
// The solid a stamp stands for mirrored through the tip: across y = 0 (the map placing it is
// then the mirrored solid's, its Y extent the stamp's negated) and/or across z = 0.
struct StampMirror
{
    bool alongY = false;
    bool alongZ = false;
};
// Calls cut(x, y, first, last) for every column (x, y) of the grid's rows [rows.begin,
// rows.end) that the stamp, placed with the tip at (px, py), reaches: first..last are the
// solid's intervals along that column's centre line, relative to the tip's height, never
// empty. Nothing for a point that is not finite or a stamp wholly off the grid. With a
// mirror, the mirrored solid's columns: rows and phases along Y read backwards, intervals
// negated in rising order. False, having cut nothing, when the placement reads rows or a grid
// the stamp did not make.
template <class Cut>
bool forEachSolidStampColumn(const ToolDexelMap &map, const SolidStamp &solid, double px, double py,
                             const StampGrid &grid, RowBand rows, Cut &&cut,
                             StampMirror mirror = {})
{
    const double s = grid.cell;
    const std::int64_t r0 = std::max<std::int64_t>(rows.begin, 0);
    const std::int64_t r1 = std::min<std::int64_t>(rows.end, grid.countY);
    const double gx0 = (0.5 * map.cellSize + double(map.minX) + px - grid.minX) / s;
    const double gy0 = (0.5 * map.cellSize + double(map.minY) + py - grid.minY) / s;
    if (r0 >= r1 || grid.countX <= 0 || !(s > 0) || !std::isfinite(gx0) || !std::isfinite(gy0))
        return true;
    // The stamp's rows start at the map's first row.
    const double fx0 = std::floor(gx0), fy0 = std::floor(gy0);
    const double fyb = fy0 + double(map.rowOffset);
    // Far off the grid, and clear of the index range.
    if (fx0 + double(solid.width) < 0 || fx0 > double(grid.countX) ||
        fyb + double(solid.height) < 0 || fyb > double(grid.countY))
        return true;
    const std::int64_t x0 = std::int64_t(fx0), y0 = std::int64_t(fyb);
    const int n = SolidStamp::kPhases;
    const int phaseX = solidStampPhase(gx0);
    const int phaseY = solidStampPhase(gy0);
    const int gridY = mirror.alongY ? n - 1 - phaseY : phaseY;
    const std::vector<std::uint32_t> &first = solid.first[std::size_t(gridY * n + phaseX)];
    if (first.empty() && solid.width > 0)
        return false;
    const std::int64_t j0 = std::max<std::int64_t>(0, r0 - y0 + 1);
    const std::int64_t j1 = std::min<std::int64_t>(solid.height, r1 - y0 + 1);
    const std::int64_t k0 = std::max<std::int64_t>(0, 1 - x0);
    const std::int64_t k1 = std::min<std::int64_t>(solid.width, grid.countX - x0 + 1);
    if (j0 < j1) {
        const std::int64_t lowest = mirror.alongY ? solid.height - j1 : j0;
        const std::int64_t highest = mirror.alongY ? solid.height - j0 : j1;
        if (lowest < solid.rowBegin || highest > solid.rowEnd)
            return false;
    }
    std::array<std::array<float, 2>, DexelColumn::kMaxSegments> flipped;
    for (std::int64_t j = j0; j < j1; ++j) {
        const std::int64_t row = mirror.alongY ? solid.height - 1 - j : j;
        for (std::int64_t k = k0; k < k1; ++k) {
            const std::size_t c = std::size_t(row * solid.width + k);
            const std::uint32_t b = first[c], e = first[c + 1];
            if (b == e)
                continue;
            if (!mirror.alongZ) {
                cut(x0 + k - 1, y0 + j - 1, solid.spans.data() + b, solid.spans.data() + e);
                continue;
            }
            const std::size_t count = std::min<std::size_t>(e - b, flipped.size());
            for (std::size_t q = 0; q < count; ++q)
                flipped[q] = {-solid.spans[e - 1 - q][1], -solid.spans[e - 1 - q][0]};
            cut(x0 + k - 1, y0 + j - 1, flipped.data(), flipped.data() + count);
        }
    }
    return true;
}
// Makes and keeps the map's solid stamp unless it has one. Simulation thread only: the cuts
// on the workers read it.
void prepareSolidStamp(const ToolDexelMap &map, int threadCap = 1);
// The map's stamp for the cell size, made once and kept with the map until the cell size or
// what the map stands for changes. Simulation thread only.
const HeightStamp &cachedHeightStamp(const ToolDexelMap &map, float cellSize);
// Whether the move's cut may go through the height field: a straight top-side cut with no
// part maps, whose tool tops stay at or over the stock's top all along.
bool heightFieldApplies(const CompressData &data, const PreparedMove &move,
                        const HeightStamp &stamp);
// Sizes data.columnTops and data.pendingCuts, when they do not match the columns. A whole
// box's columns are then known by their tops (data.columnKinds); otherwise the tops start at
// infinity: a sweep reads a column's real top when it first reaches it.
void prepareColumnTops(CompressData &data);
// Column k's bound of data.columnTops (its material never rises above it), its row written or
// not. Not beside a cut.
float columnTopBound(const CompressData &data, std::size_t k);
// The cut of count such moves in a row. A flat end, and a ball on a level move, cut each
// column to the lowest point the moving tool takes over its centre. Other tools and moves
// take applyPreparedMove's samples and neighbour rule: a patch of samples gathers the lowest
// bottom per column in a scratch height field; one move goes patch by patch along its length,
// several share one patch over all their footprints. Either way the lowest cut per column is
// gathered in data.pendingCuts first, and only columns whose top lies above it are then read
// and cut, once each. Only the columns [columns.begin, columns.end) of the band's rows are
// cut. Needs prepareColumnTops first.
std::uint64_t sweepHeightField(CompressData &data, const PreparedMove *moves, std::size_t count,
                               const HeightStamp &stamp, RowBand band,
                               RowBand columns = {0, std::numeric_limits<std::int32_t>::max()});

// Removes the tool column raised by z from the material column. Every piece of material
// outside the tool's intervals stays; pieces of no length that the cut leaves are dropped.
// When the result would need more than 20 intervals the narrowest gaps are filled back;
// returns true then.
bool subtractToolColumn(DexelColumn &volume, const DexelColumn &tool, float z);

// Workers for n units of work: 1 below 2, else at most the OpenMP maximum, n and cap (> 0).
int threadsForWork(std::int64_t work, int cap);

} // namespace stocksim

#pragma once

#include "../ToolSweep.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// What the sweeps, the height field's gathering and the steps share.
namespace stocksim::sweep {

// Pieces of material this short that a cut leaves are dropped: they hold nothing and would
// only fill the column's 20 places.
inline constexpr float kShortestPiece = 1e-5f;
// Cells of the patch a run of short moves shares.
inline constexpr std::int64_t kPatchCells = 8192;

inline bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

bool solidAlongZ(const ToolDexelMap &map);

// The samples of a move from start to end, every half cell, that lie where some map can
// reach the stock: i in [first, last] places the tool at i / samples of the move.
bool sweepSamples(const CompressVolume &volume, const ToolDexelMap *cuttingMap,
                  const std::array<const ToolDexelMap *, kCollisionKinds> &partMaps, Vec3 start,
                  Vec3 end, bool skipStart, double &samples, std::int64_t &first,
                  std::int64_t &last, double spacing = 0.5);
Vec3 samplePoint(Vec3 start, Vec3 end, std::int64_t i, double samples);

// The maps of the last tool and angle looked up: a step's moves mostly share them, and four
// lookups in two-level maps per move were most of preparing it.
struct MapMemo
{
    std::int32_t tool = 0;
    std::int32_t key = -1;
    const ToolDexelMap *cutting = nullptr;
    std::array<const ToolDexelMap *, kCollisionKinds> parts{};
};
std::optional<PreparedMove> prepareMove(const CompressData &data, std::int32_t index,
                                        MapMemo &memo);

// Cuts from above gathered per column before any column is read, in a field of floats:
// data.pendingCuts itself, or a worker's own rectangle of it. On each row they lie within one
// span of columns, and [c0, c1) x [r0, r1) bounds the spans; none when c0 >= c1. A cell
// outside every span holds anything: a span's cells are set to infinity as it takes them, so
// a flush reads and clears only what the moves reached, not the rectangle around them.
struct PendingRect
{
    // Column (x, y) at cuts[(y - originY) * stride + x - originX].
    float *cuts = nullptr;
    std::int64_t stride = 0;
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    std::int64_t c0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t c1 = 0;
    std::int64_t r0 = std::numeric_limits<std::int64_t>::max();
    std::int64_t r1 = 0;
    // Row y's span at spans[y - spanFirst], empty when its first is not below its past, for
    // the rows the cuts may reach.
    std::vector<std::array<std::int64_t, 2>> spans;
    std::int64_t spanFirst = 0;
    bool empty() const { return c0 >= c1 || r0 >= r1; }
    // Column x of row y for x within the field.
    float *at(std::int64_t x, std::int64_t y) const
    {
        return cuts + (y - originY) * stride + (x - originX);
    }
    // Sizes the spans to rows [first, first + rows) of the field, all empty.
    void setRows(std::int64_t first, std::int64_t rows)
    {
        spanFirst = first;
        spans.assign(std::size_t(rows), {0, 0});
    }
    std::array<std::int64_t, 2> &span(std::int64_t y) { return spans[std::size_t(y - spanFirst)]; }
    const std::array<std::int64_t, 2> &span(std::int64_t y) const
    {
        return spans[std::size_t(y - spanFirst)];
    }
    // Widens row y's span to take [x0, x1), before cuts are lowered there: the cells it
    // newly takes, and any between, start at infinity.
    void take(std::int64_t x0, std::int64_t x1, std::int64_t y)
    {
        if (x0 >= x1)
            return;
        auto &row = span(y);
        const float inf = std::numeric_limits<float>::infinity();
        if (row[0] >= row[1]) {
            std::fill(at(x0, y), at(x1, y), inf);
            row = {x0, x1};
        } else {
            if (x0 < row[0]) {
                std::fill(at(x0, y), at(row[0], y), inf);
                row[0] = x0;
            }
            if (x1 > row[1]) {
                std::fill(at(row[1], y), at(x1, y), inf);
                row[1] = x1;
            }
        }
        bound(x0, x1, y, y + 1);
    }
    void cover(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1)
    {
        for (std::int64_t y = y0; y < y1; ++y)
            take(x0, x1, y);
    }
    // Widens the bounds alone: for a rectangle that only measures.
    void bound(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1)
    {
        c0 = std::min(c0, x0);
        c1 = std::max(c1, x1);
        r0 = std::min(r0, y0);
        r1 = std::max(r1, y1);
    }
    // Empties the spans and the bounds; the cells keep what they hold.
    void clear()
    {
        if (!empty() && !spans.empty())
            for (std::int64_t y = r0; y < r1; ++y)
                span(y) = {0, 0};
        c0 = r0 = std::numeric_limits<std::int64_t>::max();
        c1 = r1 = 0;
    }
};

// A rectangle over data.pendingCuts, covering nothing yet.
PendingRect pendingOf(CompressData &data);
// The same for cuts within the rows of band alone.
PendingRect pendingOf(CompressData &data, RowBand band);
// Cuts every column of the rectangle whose top lies above its pending cut, and clears the
// cuts; returns the gaps merged. The cuts are data.pendingCuts'.
std::uint64_t flushPending(CompressData &data, PendingRect &pending);
// The same with up to threads workers, each on rows of its own, where the spans are long
// enough to share; not within another parallel loop.
std::uint64_t flushPending(CompressData &data, PendingRect &pending, int threads);
// Span cells a worker of the flush above takes at least.
inline constexpr std::int64_t kFlushCellsPerWorker = 16384;
// Level moves of one ball at one height, every place finite: a run of them is gathered
// together, each column's root taken once (see gatherHeightField).
inline bool levelBall(const PreparedMove &move)
{
    const ToolDexelMap *map = move.cuttingMap;
    if (!map || map->end != CutterEnd::Ball || !(map->endRadius > 0) ||
        move.start[2] != move.end[2])
        return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(move.start[i]) || !std::isfinite(move.end[i]))
            return false;
    return true;
}
inline bool sameLevelBall(const PreparedMove &a, const PreparedMove &b)
{
    return levelBall(a) && levelBall(b) && a.cuttingMap == b.cuttingMap && a.start[2] == b.start[2];
}
// Cells of the scratch a run of level ball moves shares.
inline constexpr std::int64_t kLevelBallCells = 32768;
// sweepHeightField's gathering: the moves' cuts lowered into the pending field, within
// pending. A flat end or a ball is swept exactly; the other tools by their stamps' samples.
void gatherHeightField(CompressData &data, const PreparedMove *moves, std::size_t count,
                       const HeightStamp &stamp, RowBand band, RowBand columns,
                       PendingRect &pending);

} // namespace stocksim::sweep

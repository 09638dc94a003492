#include "ToolSweep.h"

#include "internal/SweepParts.h"
#include "internal/TeamWait.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

// The top-side cut's gathering: each move's lowest cut per column in the compact field of
// pending cuts, by the swept round tool itself or by its stamp's samples, and the flush that
// then cuts every column once.
namespace stocksim {

using namespace sweep;

namespace {

// Samples one scratch rectangle gathers before it is applied: bounds the rectangle of a long
// diagonal move.
constexpr std::int64_t kSamplesPerPatch = 32;

// Scratch of the height-field sweep, one per worker thread.
thread_local std::vector<float> tlsPatch;

// Volume cells [c0, c1) x [p0, p1) gathering the lowest bottom of the placements stamped.
struct Patch
{
    std::int64_t c0 = 0, c1 = 0, p0 = 0, p1 = 0;
    std::vector<float> *cells = nullptr;
    // Cells per stored row: the width and room for a whole padded stamp row, shifted by up
    // to HeightStamp::kWideLead cells, past it.
    std::int64_t stride = 0;
    std::int64_t width() const { return c1 - c0; }
    void reset(std::int64_t padded)
    {
        stride = width() + padded + HeightStamp::kWideLead;
        cells->assign(std::size_t(stride * (p1 - p0)), std::numeric_limits<float>::infinity());
    }
};

// The hot loop of the top-side cut: eight lanes where the processor has them. The clones'
// resolver runs before a sanitizer's runtime is up, so sanitized builds go without.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define STOCKSIM_LANE_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define STOCKSIM_LANE_CLONES
#endif
#endif
#ifndef STOCKSIM_LANE_CLONES
#if defined(__clang__)
// Lanes twice as wide where the processor has them. The cuts must keep their bits, so no
// product and sum is fused into one rounding, as that clone's instructions would allow.
#pragma clang fp contract(off)
#define STOCKSIM_LANE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define STOCKSIM_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif

// Where one sample puts the stamp: the volume cell of its map column (0, 0), the grid its
// place within that cell picks (a phase of the tip, or a side of the neighbour rule), and its
// height.
struct Placement
{
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::size_t v = 0;
    float z = 0;
};

// False for a sample that can lower nothing: off any finite place, or at a height that is
// not a number or is infinitely high.
bool placementOf(const CompressData &data, const ToolDexelMap &map, const HeightStamp &stamp,
                 Vec3 p, Placement &out)
{
    const float s = data.cellSize;
    const float gx0 = (0.5f * map.cellSize + map.minX + p[0] - data.minX) / s;
    const float gy0 = (0.5f * map.cellSize + map.minY + p[1] - data.minY) / s;
    if (!std::isfinite(gx0) || !std::isfinite(gy0) || std::isnan(p[2]) ||
        p[2] == std::numeric_limits<float>::infinity())
        return false;
    out.x0 = std::int64_t(std::floor(gx0));
    out.y0 = std::int64_t(std::floor(gy0));
    const float fx = gx0 - float(out.x0);
    const float fy = gy0 - float(out.y0);
    if (stamp.phases > 0) {
        const int n = stamp.phases;
        const int px = std::clamp(int(fx * float(n)), 0, n - 1);
        const int py = std::clamp(int(fy * float(n)), 0, n - 1);
        out.v = std::size_t(py * n + px);
    } else {
        const int sideX = fx < 0.3f ? -1 : (fx > 0.7f ? 1 : 0);
        const int sideY = fy < 0.3f ? -1 : (fy > 0.7f ? 1 : 0);
        out.v = std::size_t((sideY + 1) * 3 + sideX + 1);
    }
    out.z = p[2];
    return true;
}

STOCKSIM_LANE_CLONES void stampPatch(const HeightStamp &stamp, Patch &patch, const Placement &at)
{
    const std::int64_t x0 = at.x0;
    const std::int64_t y0 = at.y0;
    const std::size_t v = at.v;
    const float *grid = stamp.sides[v].data();
    // Stamp cell (j, k) lands on volume column (x0 - 1 + k, y0 - 1 + j).
    const std::int64_t gxFirst = x0 - 1;
    const std::int64_t k0 = std::max<std::int64_t>(0, patch.c0 - gxFirst);
    const std::int64_t k1 = std::min<std::int64_t>(stamp.width, patch.c1 - gxFirst);
    if (k0 >= k1)
        return;
    const float z = at.z;
    const std::int64_t width = patch.stride;
    const std::int64_t j0 = std::max<std::int64_t>(0, patch.p0 - (y0 - 1));
    const std::int64_t j1 = std::min<std::int64_t>(stamp.height, patch.p1 - (y0 - 1));
    if (gxFirst >= patch.c0 && gxFirst - patch.c0 + stamp.paddedWidth <= patch.stride) {
        // Whole padded rows: the cells past the patch's width are never applied.
        const std::int64_t w = stamp.paddedWidth;
        const float *padded = stamp.wideSides[v].data() + HeightStamp::kWideLead;
        for (std::int64_t j = j0; j < j1; ++j) {
            const float *bottom = padded + j * stamp.wideWidth;
            float *row =
                patch.cells->data() + (y0 - 1 + j - patch.p0) * width + (gxFirst - patch.c0);
#pragma omp simd
            for (std::int64_t k = 0; k < w; ++k) {
                const float was = row[k];
                const float cut = z + bottom[k];
                row[k] = cut < was ? cut : was;
            }
        }
        return;
    }
    for (std::int64_t j = j0; j < j1; ++j) {
        const auto span = stamp.spans[v][std::size_t(j)];
        const std::int64_t kFrom = std::max<std::int64_t>(k0, span.first);
        const std::int64_t kPast = std::min<std::int64_t>(k1, span.second);
        const float *bottom = grid + j * stamp.width;
        float *row = patch.cells->data() + (y0 - 1 + j - patch.p0) * width + (gxFirst - patch.c0);
#pragma omp simd
        for (std::int64_t k = kFrom; k < kPast; ++k) {
            // By value, not std::min's reference: the loop stays free of branches.
            const float was = row[k];
            const float cut = z + bottom[k];
            row[k] = cut < was ? cut : was;
        }
    }
}

// Placements at one row of cells, the first cells of their stamps less than
// HeightStamp::kWideLead apart, stamped together.
struct StampBatch
{
    static constexpr int kMost = 32;
    std::int64_t x0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y0 = 0;
    int count = 0;
    std::array<Placement, kMost> placements;
};

// Rows and grids hold plain floats at any alignment: lanes are loaded and stored through
// memcpy, which compiles to unaligned vector moves (an under-aligned vector type does not
// keep every compiler from emitting aligned ones).
using Lanes = float __attribute__((vector_size(32)));

// Each patch row is read and written once per batch instead of once per placement; the
// placements' sums are gathered in lanes first. As with one placement at a time, a cell ends
// at the least of its value and the sums, and sums that are not numbers change nothing.
STOCKSIM_LANE_CLONES void stampBatch(const HeightStamp &stamp, Patch &patch,
                                     const StampBatch &batch)
{
    const std::int64_t gxFirst = batch.x0 - 1;
    const std::int64_t wide = stamp.paddedWidth + HeightStamp::kWideLead;
    if (batch.count == 1 || gxFirst < patch.c0 || gxFirst - patch.c0 + wide > patch.stride) {
        for (int i = 0; i < batch.count; ++i)
            stampPatch(stamp, patch, batch.placements[std::size_t(i)]);
        return;
    }
    const std::int64_t y0 = batch.y0;
    const std::int64_t j0 = std::max<std::int64_t>(0, patch.p0 - (y0 - 1));
    const std::int64_t j1 = std::min<std::int64_t>(stamp.height, patch.p1 - (y0 - 1));
    std::array<const float *, StampBatch::kMost> grids;
    std::array<float, StampBatch::kMost> heights;
    for (int i = 0; i < batch.count; ++i) {
        const Placement &at = batch.placements[std::size_t(i)];
        grids[std::size_t(i)] =
            stamp.wideSides[at.v].data() + HeightStamp::kWideLead - (at.x0 - batch.x0);
        heights[std::size_t(i)] = at.z;
    }
    const std::int64_t vectors = wide / 8;
    // Up to four vectors of a row at once, so their minima run side by side.
    const float inf = std::numeric_limits<float>::infinity();
    auto chunk = [&](float *row, std::int64_t from, auto lanes) {
        constexpr int n = decltype(lanes)::value;
        Lanes least[n];
#pragma GCC unroll 4
        for (int q = 0; q < n; ++q)
            least[q] = Lanes{inf, inf, inf, inf, inf, inf, inf, inf};
        for (int i = 0; i < batch.count; ++i) {
            const float z = heights[std::size_t(i)];
            const float *grid = grids[std::size_t(i)] + from;
#pragma GCC unroll 4
            for (int q = 0; q < n; ++q) {
                Lanes side;
                std::memcpy(&side, grid + q * 8, sizeof side);
                const Lanes cut = z + side;
                least[q] = cut < least[q] ? cut : least[q];
            }
        }
#pragma GCC unroll 4
        for (int q = 0; q < n; ++q) {
            Lanes was;
            std::memcpy(&was, row + q * 8, sizeof was);
            const Lanes kept = least[q] < was ? least[q] : was;
            std::memcpy(row + q * 8, &kept, sizeof kept);
        }
    };
    for (std::int64_t j = j0; j < j1; ++j) {
        float *row =
            patch.cells->data() + (y0 - 1 + j - patch.p0) * patch.stride + (gxFirst - patch.c0);
        const std::int64_t from = j * stamp.wideWidth;
        std::int64_t q = 0;
        for (; q + 4 <= vectors; q += 4)
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 4>());
        switch (vectors - q) {
        case 3:
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 3>());
            break;
        case 2:
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 2>());
            break;
        case 1:
            chunk(row + q * 8, from + q * 8, std::integral_constant<int, 1>());
            break;
        default:
            break;
        }
    }
}

// The samples of a sweep that fall in one volume cell, gathered before they are stamped: a
// sweep along a row puts two or three samples in each cell, and stamping only the lowest
// per grid, and no grid another lies under, leaves the patch exactly as stamping them all.
// (A grid lies under another where it takes the rule's neighbours of every side the other
// takes; then at no more height it is nowhere higher, float sums being monotonic. The phase
// grids of a round tool lie under none but themselves.)
class PlacementGroup
{
public:
    void add(const HeightStamp &stamp, Patch &patch, const Placement &at)
    {
        if (held_ != 0 && (at.x0 != x0_ || at.y0 != y0_))
            finishCell(stamp, patch);
        x0_ = at.x0;
        y0_ = at.y0;
        const unsigned bit = 1u << at.v;
        if (!(held_ & bit) || at.z < z_[at.v])
            z_[at.v] = at.z;
        held_ |= bit;
    }

    void flush(const HeightStamp &stamp, Patch &patch)
    {
        finishCell(stamp, patch);
        if (batch_.count > 0)
            stampBatch(stamp, patch, batch_);
        batch_.count = 0;
    }

private:
    void finishCell(const HeightStamp &stamp, Patch &patch)
    {
        for (std::size_t v = 0; v < stamp.grids; ++v) {
            if (!(held_ & (1u << v)) || (stamp.phases == 0 && covered(v)))
                continue;
            if (batch_.count > 0 &&
                (y0_ != batch_.y0 || batch_.count == StampBatch::kMost ||
                 std::max(batch_.x1, x0_) - std::min(batch_.x0, x0_) >= HeightStamp::kWideLead)) {
                stampBatch(stamp, patch, batch_);
                batch_.count = 0;
            }
            if (batch_.count == 0) {
                batch_.x0 = batch_.x1 = x0_;
                batch_.y0 = y0_;
            }
            batch_.x0 = std::min(batch_.x0, x0_);
            batch_.x1 = std::max(batch_.x1, x0_);
            batch_.placements[std::size_t(batch_.count++)] = Placement{x0_, y0_, v, z_[v]};
        }
        held_ = 0;
    }

    // Whether another held grid at no more height lies under grid v.
    bool covered(std::size_t v) const
    {
        const int sx = int(v % 3) - 1, sy = int(v / 3) - 1;
        for (std::size_t w = 0; w < 9; ++w) {
            if (w == v || !(held_ & (1u << w)) || !(z_[w] <= z_[v]))
                continue;
            const int wx = int(w % 3) - 1, wy = int(w / 3) - 1;
            if ((sx == 0 || sx == wx) && (sy == 0 || sy == wy))
                return true;
        }
        return false;
    }

    std::int64_t x0_ = 0;
    std::int64_t y0_ = 0;
    unsigned held_ = 0;
    std::array<float, HeightStamp::kMostGrids> z_{};
    StampBatch batch_;
};

} // namespace

PendingRect sweep::pendingOf(CompressData &data)
{
    return pendingOf(data, RowBand{0, std::int32_t(data.countY)});
}

PendingRect sweep::pendingOf(CompressData &data, RowBand band)
{
    PendingRect pending;
    pending.cuts = data.pendingCuts.data();
    pending.stride = std::int64_t(data.countX);
    pending.setRows(band.begin, std::int64_t(band.end) - band.begin);
    return pending;
}

namespace {

// Lowers the pending cuts to the patch's bottoms. A column's record lies a cache line or more
// from its neighbour's, and a run of moves lowers most columns several times: they are read
// and cut once, when the run ends (see flushPending), not once per patch.
void gatherPatch(const Patch &patch, PendingRect &pending)
{
    const std::int64_t width = patch.width();
    pending.cover(patch.c0, patch.c1, patch.p0, patch.p1);
    for (std::int64_t y = patch.p0; y < patch.p1; ++y) {
        const float *row = patch.cells->data() + (y - patch.p0) * patch.stride;
        float *cuts = pending.at(patch.c0, y);
#pragma omp simd
        for (std::int64_t k = 0; k < width; ++k) {
            const float bottom = row[k];
            const float was = cuts[k];
            cuts[k] = bottom < was ? bottom : was;
        }
    }
}

// Cuts one column from above at bottom, its top known or, when infinity, read here.
std::uint64_t cutFromAbove(DexelColumn &column, float &top, float bottom)
{
    const float inf = std::numeric_limits<float>::infinity();
    const int n = column.segmentCount;
    if (top == inf) {
        // First reached: its real top, and nothing to cut where the cut stays above.
        top = n > 0 ? column.segments[std::size_t(n - 1)][1] : -inf;
        if (!(bottom < top))
            return 0;
    }
    if (n == 1 && bottom > column.segments[0][0] + kShortestPiece) {
        // A column of one piece, the usual top-side stock: its top comes down.
        column.segments[0][1] = std::min(column.segments[0][1], bottom);
        top = column.segments[0][1];
        return 0;
    }
    DexelColumn tool;
    tool.segmentCount = 1;
    tool.segments[0] = {bottom, std::numeric_limits<float>::max()};
    const bool merged = subtractToolColumn(column, tool, 0.0f);
    top = column.segmentCount > 0 ? column.segments[std::size_t(column.segmentCount - 1)][1]
                                  : -inf;
    return merged ? 1 : 0;
}

} // namespace

// Cuts every column of the spans whose top lies above its pending cut, and clears the
// spans. Cuts from above taken together remove what they remove one by one, so the stock ends
// as if each patch had been applied at once; every other kind of cut waits for this first.
// The cuts are data.pendingCuts'.
namespace {

// Work on memory fetched ahead: each item is done once kAhead more have been asked for, so
// what it touches has come by then instead of one miss after another.
template <typename Item, typename Do> class FetchedAhead
{
public:
    // A stock's records come cold from memory: 64 ahead left the cut waiting on them, 256 no
    // better than 128.
    static constexpr std::size_t kAhead = 128;
    explicit FetchedAhead(Do work) : m_do(work) {}
    void ask(const Item &item)
    {
        Item &slot = m_items[m_asked % kAhead];
        if (m_asked >= kAhead)
            m_do(slot);
        slot = item;
        ++m_asked;
    }
    // The items still waiting.
    void finish()
    {
        for (std::size_t i = m_asked > kAhead ? m_asked - kAhead : 0; i < m_asked; ++i)
            m_do(m_items[i % kAhead]);
        m_asked = 0;
    }

private:
    Do m_do;
    std::array<Item, kAhead> m_items;
    std::size_t m_asked = 0;
};

// flushPending's cut of rows [y0, y1) of the spans, leaving them as they are.
std::uint64_t flushRows(CompressData &data, const PendingRect &pending, std::int64_t y0,
                        std::int64_t y1)
{
    const std::int64_t cx = std::int64_t(data.countX);
    std::uint64_t merged = 0;
    // The columns to cut are found on the compact fields first and their records fetched
    // ahead. Each column is cut on its own: the order among them changes nothing.
    struct Due
    {
        DexelColumn *column;
        float *top;
        float bottom;
    };
    const auto cut = [&merged](const Due &d) {
        merged += cutFromAbove(*d.column, *d.top, d.bottom);
    };
    FetchedAhead<Due, decltype(cut)> due(cut);
    // Columns known by their tops take one float written, on one line.
    struct Low
    {
        float *high;
        float bottom;
    };
    const auto lower = [](const Low &l) { *l.high = l.bottom; };
    FetchedAhead<Low, decltype(lower)> lows(lower);
    const bool known = data.columnKinds.size() == data.columns.size();
    for (std::int64_t y = y0; y < y1; ++y) {
        const auto span = pending.span(y);
        const float *cuts = data.pendingCuts.data() + y * cx;
        float *tops = data.columnTops.data() + y * cx;
        DexelColumn *columns = data.columns.data() + y * cx;
        const auto record = [&](std::int64_t k, float bottom) {
            const char *at = reinterpret_cast<const char *>(columns + k);
            __builtin_prefetch(at, 1);
            // The count and the first piece may straddle two lines.
            __builtin_prefetch(at + 2 * sizeof(float) + sizeof(std::int32_t), 1);
            due.ask({columns + k, tops + k, bottom});
        };
        if (!known || span[0] >= span[1]) {
            for (std::int64_t k = span[0]; k < span[1]; ++k)
                if (cuts[k] < tops[k])
                    record(k, cuts[k]);
            continue;
        }
        std::uint8_t *kinds = data.kindsRow(std::uint64_t(y), tops);
        for (std::int64_t k = span[0]; k < span[1]; ++k) {
            const float bottom = cuts[k];
            if (!(bottom < tops[k]))
                continue;
            if (kinds[k] != CompressVolume::kRecord) {
                // [0, top] as cutFromAbove cuts a column of one piece: its top comes down.
                if (bottom > 0.0f + kShortestPiece) {
                    tops[k] = bottom;
                    float *high = &columns[k].segments[0][1];
                    __builtin_prefetch(high, 1);
                    lows.ask({high, bottom});
                    continue;
                }
                // Through the bottom: cut as records are.
                kinds[k] = CompressVolume::kRecord;
            }
            record(k, bottom);
        }
    }
    due.finish();
    lows.finish();
    return merged;
}

} // namespace

std::uint64_t sweep::flushPending(CompressData &data, PendingRect &pending)
{
    if (pending.empty())
        return 0;
    const std::uint64_t merged = flushRows(data, pending, pending.r0, pending.r1);
    pending.clear();
    return merged;
}

std::uint64_t sweep::flushPending(CompressData &data, PendingRect &pending, int threads)
{
    if (pending.empty())
        return 0;
    std::int64_t cells = 0;
    for (std::int64_t y = pending.r0; y < pending.r1; ++y) {
        const auto span = pending.span(y);
        cells += std::max<std::int64_t>(0, span[1] - span[0]);
    }
    // Reading the records waits on memory: workers on rows of their own wait side by side.
    constexpr std::int64_t kRows = 16;
    const std::int64_t blocks = (pending.r1 - pending.r0 + kRows - 1) / kRows;
    const int workers = threadsForWork(std::min(blocks, cells / kFlushCellsPerWorker), threads);
    if (workers < 2)
        return flushPending(data, pending);
    std::atomic<std::uint64_t> merged{0};
    std::atomic<std::int64_t> next{0};
    TeamWait left;
    const std::int64_t r0 = pending.r0, r1 = pending.r1;
#pragma omp parallel num_threads(workers)
    {
        std::uint64_t mine = 0;
        for (std::int64_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1))
            mine += flushRows(data, pending, r0 + b * kRows, std::min(r1, r0 + (b + 1) * kRows));
        merged.fetch_add(mine);
        left.leave(omp_get_thread_num() == 0, omp_get_num_threads());
    }
    pending.clear();
    return merged.load();
}

namespace {

// A move's runs of columns per row, one per worker thread.
thread_local std::vector<std::array<std::int64_t, 2>> tlsRuns;

// Volume cells of map columns 0 and count - 1 placed at lo and hi, one more each side.
void patchRange(float s, float lo, float hi, float mapMin, std::int64_t count, std::int64_t limit,
                std::int64_t &begin, std::int64_t &end)
{
    const float low = std::floor((0.5f * s + mapMin + lo) / s) - 1.0f;
    const float past = std::floor(((float(count) - 0.5f) * s + mapMin + hi) / s) + 2.0f;
    begin = std::clamp<std::int64_t>(std::isfinite(low) ? std::int64_t(low) : 0, 0, limit);
    end = std::clamp<std::int64_t>(std::isfinite(past) ? std::int64_t(past) : 0, begin, limit);
}

// What the runs of a move's stadium need, worked out once per move.
struct StadiumShape
{
    double radius = 0, r2 = 0, minX = 0, cell = 0, a0 = 0, a1 = 0;
    double endX[2]{}, endY[2]{};
    double length = 0, ux = 0, uy = 0;
};

// Rows of a stadium worked out side by side.
constexpr int kStadiumRowsAtOnce = 256;

// For count rows from row r0, whose centres lie at minY + (y + 0.5) cell, the first and last
// column index (as doubles, not yet rounded to whole columns' bounds) whose centres lie within
// the stadium: i0 > i1 for a row it misses. The rows in lanes: each takes the same operations
// as one row alone would, as selects, so each comes out to the same bits.
STOCKSIM_LANE_CLONES void stadiumRowEnds(const StadiumShape &shape, double minY, std::int64_t r0,
                                         int count, double *i0, double *i1)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double first = double(r0);
    const double radius = shape.radius, r2 = shape.r2, cell = shape.cell, minX = shape.minX;
    const double a0 = shape.a0, a1 = shape.a1;
    const double ex0 = shape.endX[0], ex1 = shape.endX[1];
    const double ey0 = shape.endY[0], ey1 = shape.endY[1];
    const double length = shape.length, ux = shape.ux, uy = shape.uy;
    // A slope of zero across or along the segment tests its offset instead of bounding x;
    // that and whether there is a segment are the same for every row, so the loop takes them
    // as constants. Inlined, so the loop takes the clone's lanes.
    const auto rows = [&](auto segment, auto across, auto along) __attribute__((always_inline))
    {
        constexpr bool withSegment = decltype(segment)::value;
        for (int j = 0; j < count; ++j) {
            const double y = minY + (first + double(j) + 0.5) * cell;
            double lo = inf;
            double hi = -inf;
            const double dy0 = y - ey0, dy1 = y - ey1;
            const double q0 = r2 - dy0 * dy0, q1 = r2 - dy1 * dy1;
            const double w0 = std::sqrt(q0 >= 0 ? q0 : 0.0);
            const double w1 = std::sqrt(q1 >= 0 ? q1 : 0.0);
            const double lo0 = ex0 - w0, hi0 = ex0 + w0;
            lo = q0 >= 0 && lo0 < lo ? lo0 : lo;
            hi = q0 >= 0 && hi < hi0 ? hi0 : hi;
            const double lo1 = ex1 - w1, hi1 = ex1 + w1;
            lo = q1 >= 0 && lo1 < lo ? lo1 : lo;
            hi = q1 >= 0 && hi < hi1 ? hi1 : hi;
            if constexpr (withSegment) {
                // Across the segment within the radius and along it within its length, both
                // linear in x along the row: low <= slope * (x - a0) + offset <= high.
                const double ry = y - a1;
                double b0 = -inf;
                double b1 = inf;
                bool any = true;
                const auto within = [&](auto flat, double slope, double offset, double low,
                                        double high) __attribute__((always_inline))
                {
                    if constexpr (decltype(flat)::value) {
                        any = any && offset >= low && offset <= high;
                    } else {
                        const double e0 = (low - offset) / slope;
                        const double e1 = (high - offset) / slope;
                        const double f0 = a0 + (e0 > e1 ? e1 : e0);
                        const double f1 = a0 + (e0 > e1 ? e0 : e1);
                        b0 = b0 < f0 ? f0 : b0;
                        b1 = f1 < b1 ? f1 : b1;
                    }
                };
                within(across, -uy, ux * ry, -radius, radius);
                within(along, ux, uy * ry, 0.0, length);
                const bool band = any && b0 <= b1;
                lo = band && b0 < lo ? b0 : lo;
                hi = band && hi < b1 ? b1 : hi;
            }
            // Centres minX + (i + 0.5) cell in [lo, hi].
            const bool reached = lo <= hi;
            const double c0 = std::ceil((lo - minX) / cell - 0.5);
            const double c1 = std::floor((hi - minX) / cell - 0.5);
            i0[j] = reached ? c0 : inf;
            i1[j] = reached ? c1 : -inf;
        }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    const bool acrossFlat = -uy == 0, alongFlat = ux == 0;
    if (!(length > 0))
        rows(No(), No(), No());
    else if (acrossFlat && alongFlat)
        rows(Yes(), Yes(), Yes());
    else if (acrossFlat)
        rows(Yes(), Yes(), No());
    else if (alongFlat)
        rows(Yes(), No(), Yes());
    else
        rows(Yes(), No(), No());
}

// The columns [first, past) whose centres lie within radius of the segment from a to a + d in
// the plane, row by row: the stadium the tool's disc sweeps is convex, so on each row they are
// one run, the hull of the end discs' runs and the band's between them. What does not change
// from row to row is worked out once per move, by the same operations, so each row's run comes
// out to the same bits.
class StadiumRows
{
public:
    StadiumRows(const double a[2], const double d[2], double radius, double minX, double cell)
    {
        m_shape.radius = radius;
        m_shape.r2 = radius * radius;
        m_shape.minX = minX;
        m_shape.cell = cell;
        m_shape.a0 = a[0];
        m_shape.a1 = a[1];
        for (int t = 0; t < 2; ++t) {
            m_shape.endX[t] = a[0] + double(t) * d[0];
            m_shape.endY[t] = a[1] + double(t) * d[1];
        }
        m_shape.length = std::hypot(d[0], d[1]);
        if (m_shape.length > 0) {
            m_shape.ux = d[0] / m_shape.length;
            m_shape.uy = d[1] / m_shape.length;
        }
    }

    // The runs of rows [r0, r1), whose centres lie at minY + (y + 0.5) cell, within columns
    // [k0, k1); empty ones {0, 0}. The rows' roots and quotients are worked out in lanes, a
    // block of rows at a time, before any is used.
    void runs(std::int64_t r0, std::int64_t r1, double minY, std::int64_t k0, std::int64_t k1,
              std::vector<std::array<std::int64_t, 2>> &out) const
    {
        out.resize(std::size_t(std::max<std::int64_t>(0, r1 - r0)));
        double i0s[kStadiumRowsAtOnce];
        double i1s[kStadiumRowsAtOnce];
        for (std::int64_t from = r0; from < r1; from += kStadiumRowsAtOnce) {
            const int count = int(std::min<std::int64_t>(kStadiumRowsAtOnce, r1 - from));
            stadiumRowEnds(m_shape, minY, from, count, i0s, i1s);
            for (int j = 0; j < count; ++j) {
                const double i0 = i0s[j], i1 = i1s[j];
                std::array<std::int64_t, 2> run{0, 0};
                if (i0 <= i1 && !(i1 < -1.0) && !(i0 > 9.0e18)) {
                    const std::int64_t first = std::max(std::int64_t(std::max(i0, -1.0)), k0);
                    const std::int64_t past =
                        std::min(i1 >= 9.0e18 ? std::numeric_limits<std::int64_t>::max()
                                              : std::int64_t(i1) + 1,
                                 k1);
                    if (first < past)
                        run = {first, past};
                }
                out[std::size_t(from - r0 + j)] = run;
            }
        }
    }

private:
    StadiumShape m_shape;
};

// How far a level ball's radius reaches past a column centre at (wx, wy) from its segment's
// start along d: the squared radius less the centre's squared distance to the segment. One
// expression for the single moves and the gathered runs, which must give the same bits.
inline double levelBallReach(double wx, double wy, const double *d, double invHh, double r2)
{
    const double t = std::min(1.0, std::max(0.0, (wx * d[0] + wy * d[1]) * invHh));
    const double px = wx - t * d[0], py = wy - t * d[1];
    return r2 - (px * px + py * py);
}

// The swept round tool itself, evaluated at every column centre it passes over: the lowest
// point of the flat end, or of the ball on a level move, over each column of the band's rows
// and the given columns, lowered into data.pendingCuts. False, having cut nothing, for a move
// with a place that is not finite or a ball's move up or down.
STOCKSIM_LANE_CLONES bool gatherRoundSweep(CompressData &data, const PreparedMove &move,
                                           RowBand band, RowBand columns, PendingRect &pending)
{
    const ToolDexelMap &map = *move.cuttingMap;
    const double a[3] = {move.start[0], move.start[1], move.start[2]};
    const double d[3] = {double(move.end[0]) - a[0], double(move.end[1]) - a[1],
                         double(move.end[2]) - a[2]};
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(a[i]) || !std::isfinite(d[i]))
            return false;
    const double radius = map.endRadius;
    const bool ball = map.end == CutterEnd::Ball;
    if (ball && d[2] != 0)
        return false;
    // Its underside never comes below its tip: a move over the stock leaves every column.
    if (std::min(move.start[2], move.end[2]) >= std::max(data.maxZ, data.heightRangeHigh))
        return true;
    const double s = data.cellSize;
    const double hh = d[0] * d[0] + d[1] * d[1];
    const double invHh = hh > 0 ? 1.0 / hh : 0.0;
    const double r2 = radius * radius;
    const std::int64_t cx = std::int64_t(data.countX);
    const std::int64_t cy = std::int64_t(data.countY);
    const std::int64_t r0 = std::max<std::int64_t>({band.begin, move.rowBegin, 0});
    const std::int64_t r1 = std::min<std::int64_t>({band.end, move.rowEnd, cy});
    const std::int64_t k0 = std::max<std::int64_t>({columns.begin, move.columnBegin, 0});
    const std::int64_t k1 = std::min<std::int64_t>({columns.end, move.columnEnd, cx});
    const float inf = std::numeric_limits<float>::infinity();
    const StadiumRows stadium(a, d, radius, data.minX, s);
    std::vector<std::array<std::int64_t, 2>> &runs = tlsRuns;
    stadium.runs(r0, r1, double(data.minY), k0, k1, runs);
    for (std::int64_t y = r0; y < r1; ++y) {
        const double yc = double(data.minY) + (double(y) + 0.5) * s;
        const auto [first, past] = runs[std::size_t(y - r0)];
        if (first >= past)
            continue;
        pending.take(first, past, y);
        float *cuts = pending.at(first, y);
        // The loops keep to selects, no branches, so they run in lanes.
        const double wy = yc - a[1];
        const double x0 = double(data.minX) + 0.5 * s - a[0];
        if (!ball && d[2] == 0) {
            // A flat end moving level cuts its whole stadium to its height.
            const float z = move.start[2];
            for (std::int64_t k = first; k < past; ++k)
                cuts[k - first] = z < cuts[k - first] ? z : cuts[k - first];
        } else if (ball) {
            // A ball moving level: its height over each centre from the centre's distance to
            // the segment.
            for (std::int64_t k = first; k < past; ++k) {
                const double wx = x0 + double(k) * s;
                const double q = levelBallReach(wx, wy, d, invHh, r2);
                const double root = std::sqrt(std::max(q, 0.0));
                const float h = q >= 0 ? float(a[2] + radius - root) : inf;
                cuts[k - first] = h < cuts[k - first] ? h : cuts[k - first];
            }
        } else if (hh == 0) {
            // A plunge: its disc, at the lower end's height.
            const float z = float(a[2] + std::min(0.0, d[2]));
            for (std::int64_t k = first; k < past; ++k)
                cuts[k - first] = z < cuts[k - first] ? z : cuts[k - first];
        } else {
            // A flat end moving up or down covers the centre over one stretch of the move,
            // |w - t d| <= radius in the plane, and is lowest at the stretch's lower end.
            const bool rising = d[2] > 0;
            for (std::int64_t k = first; k < past; ++k) {
                const double wx = x0 + double(k) * s;
                const double wd = wx * d[0] + wy * d[1];
                const double disc = wd * wd - hh * (wx * wx + wy * wy - r2);
                const double root = std::sqrt(std::max(disc, 0.0));
                const double t0 = std::max(0.0, (wd - root) * invHh);
                const double t1 = std::min(1.0, (wd + root) * invHh);
                const double h = a[2] + (rising ? t0 : t1) * d[2];
                const float cut = disc >= 0 && t0 <= t1 ? float(h) : inf;
                cuts[k - first] = cut < cuts[k - first] ? cut : cuts[k - first];
            }
        }
    }
    return true;
}

// Level moves of one ball at one height (see levelBall): over a column's centre each cuts to
// float(z + radius - sqrt(q)), q the squared radius less the centre's squared distance to its
// segment, which only falls as q rises. So the most q per column over the moves is gathered
// first, as each move works it out, and the root taken once: the same bits as the least of the
// moves' cuts, for a root a move instead of one per move reaching the column.
thread_local std::vector<double> tlsReach;
thread_local std::vector<std::array<std::int64_t, 2>> tlsReachRows;

STOCKSIM_LANE_CLONES void gatherBallLevel(CompressData &data, const PreparedMove *moves,
                                          std::size_t count, RowBand band, RowBand columns,
                                          PendingRect &pending)
{
    const double s = data.cellSize;
    const std::int64_t cx = std::int64_t(data.countX);
    const std::int64_t cy = std::int64_t(data.countY);
    const double radius = moves[0].cuttingMap->endRadius;
    const double z = moves[0].start[2];
    // Its underside never comes below its tip: moves over the stock leave every column.
    if (moves[0].start[2] >= std::max(data.maxZ, data.heightRangeHigh))
        return;
    const auto rowsOf = [&](const PreparedMove &m) {
        return std::array<std::int64_t, 4>{
            std::max<std::int64_t>({band.begin, m.rowBegin, 0}),
            std::min<std::int64_t>({band.end, m.rowEnd, cy}),
            std::max<std::int64_t>({columns.begin, m.columnBegin, 0}),
            std::min<std::int64_t>({columns.end, m.columnEnd, cx})};
    };
    std::int64_t p0 = cy, p1 = 0, c0 = cx, c1 = 0;
    for (std::size_t m = 0; m < count; ++m) {
        const auto [r0, r1, k0, k1] = rowsOf(moves[m]);
        if (r0 >= r1 || k0 >= k1)
            continue;
        p0 = std::min(p0, r0), p1 = std::max(p1, r1);
        c0 = std::min(c0, k0), c1 = std::max(c1, k1);
    }
    if (p0 >= p1 || c0 >= c1)
        return;
    const std::int64_t width = c1 - c0;
    // Each row's cells set as its span takes them.
    std::vector<double> &reach = tlsReach;
    if (reach.size() < std::size_t(width * (p1 - p0)))
        reach.resize(std::size_t(width * (p1 - p0)));
    std::vector<std::array<std::int64_t, 2>> &spans = tlsReachRows;
    spans.assign(std::size_t(p1 - p0), {0, 0});
    const double none = -std::numeric_limits<double>::infinity();
    const double r2 = radius * radius;
    for (std::size_t m = 0; m < count; ++m) {
        const PreparedMove &move = moves[m];
        const double a[2] = {move.start[0], move.start[1]};
        const double d[2] = {double(move.end[0]) - a[0], double(move.end[1]) - a[1]};
        const double hh = d[0] * d[0] + d[1] * d[1];
        const double invHh = hh > 0 ? 1.0 / hh : 0.0;
        const auto [r0, r1, k0, k1] = rowsOf(move);
        const StadiumRows stadium(a, d, radius, data.minX, s);
        std::vector<std::array<std::int64_t, 2>> &runs = tlsRuns;
        stadium.runs(r0, r1, double(data.minY), k0, k1, runs);
        for (std::int64_t y = r0; y < r1; ++y) {
            const double yc = double(data.minY) + (double(y) + 0.5) * s;
            const auto [first, past] = runs[std::size_t(y - r0)];
            if (first >= past)
                continue;
            auto &span = spans[std::size_t(y - p0)];
            // Column x of the row at row[x - c0].
            double *row = reach.data() + (y - p0) * width;
            if (span[0] >= span[1]) {
                std::fill(row + (first - c0), row + (past - c0), none);
                span = {first, past};
            } else {
                if (first < span[0]) {
                    std::fill(row + (first - c0), row + (span[0] - c0), none);
                    span[0] = first;
                }
                if (past > span[1]) {
                    std::fill(row + (span[1] - c0), row + (past - c0), none);
                    span[1] = past;
                }
            }
            double *most = row + (first - c0);
            const double wy = yc - a[1];
            const double x0 = double(data.minX) + 0.5 * s - a[0];
            // Columns counted in 32 bits, which convert to doubles in lanes; the same values.
            const std::int32_t from = std::int32_t(first);
            for (std::int32_t k = from; k < std::int32_t(past); ++k) {
                const double wx = x0 + double(k) * s;
                const double q = levelBallReach(wx, wy, d, invHh, r2);
                most[k - from] = q > most[k - from] ? q : most[k - from];
            }
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (std::int64_t y = p0; y < p1; ++y) {
        const auto span = spans[std::size_t(y - p0)];
        if (span[0] >= span[1])
            continue;
        pending.take(span[0], span[1], y);
        const double *most = reach.data() + (y - p0) * width + (span[0] - c0);
        float *cuts = pending.at(span[0], y);
        for (std::int64_t k = 0; k < span[1] - span[0]; ++k) {
            const double q = most[k];
            const double root = std::sqrt(std::max(q, 0.0));
            const float h = q >= 0 ? float(z + radius - root) : inf;
            cuts[k] = h < cuts[k] ? h : cuts[k];
        }
    }
}

// sweepHeightField's gathering by samples: the moves' cuts lowered into data.pendingCuts,
// within pending.
void gatherSampled(CompressData &data, const PreparedMove *moves, std::size_t count,
                   const HeightStamp &stamp, RowBand band, RowBand columns, PendingRect &pending)
{
    if (count == 0)
        return;
    const float s = data.cellSize;
    const std::int64_t cx = std::int64_t(data.countX);
    const std::int64_t cy = std::int64_t(data.countY);
    Patch patch;
    patch.cells = &tlsPatch;
    PlacementGroup group;
    Placement at;
    // The round tools' grids place the tool itself within an eighth of a cell each way, so a
    // sample every cell keeps each column within half a cell's diagonal of the swept tool;
    // the neighbour rule's grids need one every half cell.
    const double spacing = stamp.phases > 0 ? 1.0 : 0.5;

    if (count > 1) {
        // Short moves one after another share one patch over their footprints.
        patch.c0 = cx, patch.p0 = cy;
        for (std::size_t m = 0; m < count; ++m) {
            patch.c0 = std::min<std::int64_t>(patch.c0, moves[m].columnBegin);
            patch.c1 = std::max<std::int64_t>(patch.c1, moves[m].columnEnd);
            patch.p0 = std::min<std::int64_t>(patch.p0, moves[m].rowBegin);
            patch.p1 = std::max<std::int64_t>(patch.p1, moves[m].rowEnd);
        }
        patch.p0 = std::max<std::int64_t>(patch.p0, band.begin);
        patch.p1 = std::min<std::int64_t>(patch.p1, band.end);
        patch.c0 = std::max<std::int64_t>(patch.c0, columns.begin);
        patch.c1 = std::min<std::int64_t>(patch.c1, columns.end);
        if (patch.c0 >= patch.c1 || patch.p0 >= patch.p1)
            return;
        patch.reset(stamp.paddedWidth);
        for (std::size_t m = 0; m < count; ++m) {
            const PreparedMove &move = moves[m];
            double samples = 0;
            std::int64_t first = 0, last = -1;
            if (!sweepSamples(data, move.cuttingMap, move.partMaps, move.start, move.end,
                              move.skipStart, samples, first, last, spacing))
                continue;
            for (std::int64_t i = first; i <= last; ++i)
                if (placementOf(data, *move.cuttingMap, stamp,
                                samplePoint(move.start, move.end, i, samples), at))
                    group.add(stamp, patch, at);
        }
        group.flush(stamp, patch);
        gatherPatch(patch, pending);
        return;
    }

    const PreparedMove &move = moves[0];
    const ToolDexelMap &map = *move.cuttingMap;
    double samples = 0;
    std::int64_t first = 0, last = -1;
    if (!sweepSamples(data, move.cuttingMap, move.partMaps, move.start, move.end, move.skipStart,
                      samples, first, last, spacing))
        return;
    const std::int64_t r0 = std::max<std::int64_t>({band.begin, move.rowBegin, 0});
    const std::int64_t r1 = std::min<std::int64_t>({band.end, move.rowEnd, cy});
    if (r0 >= r1)
        return;
    // A long move goes patch by patch, so no patch spans a long diagonal's whole box.
    for (std::int64_t from = first; from <= last; from += kSamplesPerPatch) {
        const std::int64_t to = std::min(last, from + kSamplesPerPatch - 1);
        const Vec3 a = samplePoint(move.start, move.end, from, samples);
        const Vec3 b = samplePoint(move.start, move.end, to, samples);
        patchRange(s, std::min(a[0], b[0]) - data.minX, std::max(a[0], b[0]) - data.minX, map.minX,
                   std::int64_t(map.countX), cx, patch.c0, patch.c1);
        patchRange(s, std::min(a[1], b[1]) - data.minY, std::max(a[1], b[1]) - data.minY, map.minY,
                   std::int64_t(map.countY), cy, patch.p0, patch.p1);
        patch.p0 = std::max(patch.p0, r0);
        patch.p1 = std::min(patch.p1, r1);
        patch.c0 = std::max<std::int64_t>(patch.c0, columns.begin);
        patch.c1 = std::min<std::int64_t>(patch.c1, columns.end);
        if (patch.c0 >= patch.c1 || patch.p0 >= patch.p1)
            continue;
        patch.reset(stamp.paddedWidth);
        for (std::int64_t i = from; i <= to; ++i)
            if (placementOf(data, map, stamp, samplePoint(move.start, move.end, i, samples), at))
                group.add(stamp, patch, at);
        group.flush(stamp, patch);
        gatherPatch(patch, pending);
    }
}

} // namespace

// sweepHeightField's gathering: the moves' cuts lowered into data.pendingCuts, within pending.
// A flat end or a ball is swept exactly; the other tools by their stamps' samples.
void sweep::gatherHeightField(CompressData &data, const PreparedMove *moves, std::size_t count,
                              const HeightStamp &stamp, RowBand band, RowBand columns,
                              PendingRect &pending)
{
    if (count == 0)
        return;
    const ToolDexelMap &map = *moves[0].cuttingMap;
    if (stamp.phases == 0 || map.end == CutterEnd::None || !(map.endRadius > 0)) {
        gatherSampled(data, moves, count, stamp, band, columns, pending);
        return;
    }
    // A ball moving up or down is evaluated at every column by a quadratic; its samples, each
    // a lane-wide minimum per stamp row, cost less on the short moves of a 3D finish.
    const bool ball = map.end == CutterEnd::Ball;
    std::size_t m = 0;
    while (m < count) {
        std::size_t sampled = m;
        while (sampled < count && ball && moves[sampled].start[2] != moves[sampled].end[2])
            ++sampled;
        if (sampled > m) {
            gatherSampled(data, moves + m, sampled - m, stamp, band, columns, pending);
            m = sampled;
            continue;
        }
        if (ball && levelBall(moves[m])) {
            // As many as their boxes' hull keeps the scratch small.
            std::int64_t c0 = moves[m].columnBegin, c1 = moves[m].columnEnd;
            std::int64_t r0 = moves[m].rowBegin, r1 = moves[m].rowEnd;
            std::size_t level = m + 1;
            for (; level < count && sameLevelBall(moves[m], moves[level]); ++level) {
                const PreparedMove &next = moves[level];
                const std::int64_t n0 = std::min<std::int64_t>(c0, next.columnBegin);
                const std::int64_t n1 = std::max<std::int64_t>(c1, next.columnEnd);
                const std::int64_t o0 = std::min<std::int64_t>(r0, next.rowBegin);
                const std::int64_t o1 = std::max<std::int64_t>(r1, next.rowEnd);
                if (std::max<std::int64_t>(0, n1 - n0) * std::max<std::int64_t>(0, o1 - o0) >
                    kLevelBallCells)
                    break;
                c0 = n0, c1 = n1, r0 = o0, r1 = o1;
            }
            if (level - m > 1) {
                gatherBallLevel(data, moves + m, level - m, band, columns, pending);
                m = level;
                continue;
            }
        }
        if (!gatherRoundSweep(data, moves[m], band, columns, pending))
            gatherSampled(data, moves + m, 1, stamp, band, columns, pending);
        ++m;
    }
}


std::uint64_t sweepHeightField(CompressData &data, const PreparedMove *moves, std::size_t count,
                               const HeightStamp &stamp, RowBand band, RowBand columns)
{
    PendingRect pending = pendingOf(data);
    gatherHeightField(data, moves, count, stamp, band, columns, pending);
    return flushPending(data, pending);
}
} // namespace stocksim

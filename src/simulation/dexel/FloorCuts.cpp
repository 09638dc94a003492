// The cuts from above the simulator gathers as floors per column, and their cut into the
// columns once something reads them.
#include "DexelTools.h"

#include <stocksim/ToolSweep.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DexelNS {
namespace {

// What subtractDexelInterval leaves of the column when the cut is one interval from `bottom`
// up past every piece of it: the pieces below, the one across cut off there.
void cutFromAbove(DexelColumn &column, float bottom)
{
    if (column.count == 1) {
        if (column.intervals[0][1] < bottom)
            return;
        if (column.intervals[0][0] < bottom)
            column.intervals[0][1] = bottom;
        else
            column.clear();
        return;
    }
    std::array<std::array<float, 2>, kDexelSegments> kept;
    std::size_t count = 0;
    for (int i = 0; i < std::min(column.count, kDexelSegments); ++i) {
        const auto [lo, hi] = column.intervals[std::size_t(i)];
        if (hi < bottom)
            kept[count++] = {lo, hi};
        else if (lo < bottom)
            kept[count++] = {lo, bottom};
    }
    column.clear();
    for (std::size_t i = 0; i < count; ++i)
        column.append(kept[i][0], kept[i][1]);
}

// Lowers row[0, kBlock) to z + bottom there. _mm_min_ps(a, b) is a < b ? a : b, as the
// scalar loop has it, bit for bit.
inline void lowerBlock(float *row, const float *bottom, float z)
{
#if defined(__SSE2__)
    static_assert(BottomStamp::kBlock == 8, "two vectors a block");
    const __m128 lift = _mm_set1_ps(z);
    const __m128 a = _mm_add_ps(lift, _mm_loadu_ps(bottom));
    const __m128 b = _mm_add_ps(lift, _mm_loadu_ps(bottom + 4));
    _mm_storeu_ps(row, _mm_min_ps(a, _mm_loadu_ps(row)));
    _mm_storeu_ps(row + 4, _mm_min_ps(b, _mm_loadu_ps(row + 4)));
#else
    for (std::int64_t i = 0; i < BottomStamp::kBlock; ++i) {
        const float cut = z + bottom[i];
        const float was = row[i];
        row[i] = cut < was ? cut : was;
    }
#endif
}

// Lowers the floor under stamp rows [j0, j1) of grid v of `stamp` placed with its column
// (0, 0) at `corner`, rows `width` apart, block by block: every block's columns must lie in
// the volume. A band of rows takes the rows of a stamp that fall in it.
void lowerStampBlocks(float *corner, std::int64_t width, const BottomStamp &stamp, std::size_t v,
                      float z, std::int64_t j0, std::int64_t j1)
{
    const float *bottoms = stamp.bottoms[v].data();
    const auto *rows = stamp.rows[v].data();
    for (std::int64_t j = j0; j < j1; ++j) {
        float *row = corner + j * width;
        const float *bottom = bottoms + j * stamp.stride;
        for (std::int64_t k = rows[j].first; k < rows[j].second; k += BottomStamp::kBlock)
            lowerBlock(row + k, bottom + k, z);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FENRIK_WIDE_FLOORS 1
// lowerBlock a vector at a time, on processors that have them; the same bits.
__attribute__((target("avx"))) inline void lowerBlockWide(float *row, const float *bottom,
                                                          __m256 lift)
{
    static_assert(BottomStamp::kBlock == 8, "one vector a block");
    const __m256 cut = _mm256_add_ps(lift, _mm256_loadu_ps(bottom));
    _mm256_storeu_ps(row, _mm256_min_ps(cut, _mm256_loadu_ps(row)));
}

// lowerStampBlocks a vector a block.
__attribute__((target("avx"))) void lowerStampWide(float *corner, std::int64_t width,
                                                   const BottomStamp &stamp, std::size_t v, float z,
                                                   std::int64_t j0, std::int64_t j1)
{
    const float *bottoms = stamp.bottoms[v].data();
    const auto *rows = stamp.rows[v].data();
    const __m256 lift = _mm256_set1_ps(z);
    for (std::int64_t j = j0; j < j1; ++j) {
        float *row = corner + j * width;
        const float *bottom = bottoms + j * stamp.stride;
        for (std::int64_t k = rows[j].first; k < rows[j].second; k += BottomStamp::kBlock)
            lowerBlockWide(row + k, bottom + k, lift);
    }
}
#endif

std::atomic<bool> wideFloors{true};

#if defined(FENRIK_WIDE_FLOORS)
// Whether floors are lowered a vector a block: on processors that have them, unless switched off.
bool lowersWide()
{
    static const bool wide = __builtin_cpu_supports("avx");
    return wide && wideFloors.load(std::memory_order_relaxed);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FENRIK_WIDE_SPANS 1
using Span = std::pair<std::int32_t, std::int32_t>;
static_assert(sizeof(Span) == 8, "four spans a vector");

// Widens spans[0, 4) by stamp rows[0, 4) moved `column0` along, as FloorSpans::addRows does
// one at a time, when every one of the four rows is a span that meets or touches the row's
// held one; false, having written nothing, otherwise.
__attribute__((target("avx2"))) bool widenFour(Span *spans, const Span *rows,
                                               std::int32_t column0)
{
    // Lanes (first, second) per row: even lanes firsts, odd lanes seconds.
    const __m256i held = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(spans));
    const __m256i added = _mm256_add_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows)), _mm256_set1_epi32(column0));
    const __m256i heldSwapped = _mm256_shuffle_epi32(held, _MM_SHUFFLE(2, 3, 0, 1));
    const __m256i addedSwapped = _mm256_shuffle_epi32(added, _MM_SHUFFLE(2, 3, 0, 1));
    // In the even lanes: an empty held span or stamp row, or one past the other's end.
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i bad = _mm256_or_si256(
        _mm256_or_si256(_mm256_xor_si256(_mm256_cmpgt_epi32(heldSwapped, held), ones),
                        _mm256_xor_si256(_mm256_cmpgt_epi32(addedSwapped, added), ones)),
        _mm256_or_si256(_mm256_cmpgt_epi32(added, heldSwapped),
                        _mm256_cmpgt_epi32(held, addedSwapped)));
    if ((_mm256_movemask_ps(_mm256_castsi256_ps(bad)) & 0x55) != 0)
        return false;
    const __m256i widened =
        _mm256_blend_epi32(_mm256_min_epi32(held, added), _mm256_max_epi32(held, added), 0xAA);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(spans), widened);
    return true;
}
#endif

void lowerStamp(float *corner, std::int64_t width, const BottomStamp &stamp, std::size_t v, float z,
                std::int64_t j0, std::int64_t j1)
{
#if defined(FENRIK_WIDE_FLOORS)
    if (lowersWide()) {
        lowerStampWide(corner, width, stamp, v, z, j0, j1);
        return;
    }
#endif
    lowerStampBlocks(corner, width, stamp, v, z, j0, j1);
}

#if defined(FENRIK_WIDE_FLOORS)
// lowerRow's whole blocks a vector each; the same bits. Returns where they stop.
__attribute__((target("avx"))) std::int64_t lowerRowBlocksWide(float *row, const float *bottom,
                                                               float z, std::int64_t k,
                                                               std::int64_t past,
                                                               std::int64_t limit)
{
    const __m256 lift = _mm256_set1_ps(z);
    for (; k < past && k + BottomStamp::kBlock <= limit; k += BottomStamp::kBlock)
        lowerBlockWide(row + k, bottom + k, lift);
    return k;
}
#endif

// Lowers row[k] to z + bottom[k] for k in [from, past), in whole blocks reaching up to `limit`
// past `past`, where the row's bottoms are infinite and leave the floor as it was: no loop tail
// per row.
void lowerRow(float *row, const float *bottom, float z, std::int64_t from, std::int64_t past,
              std::int64_t limit)
{
    constexpr std::int64_t n = BottomStamp::kBlock;
    std::int64_t k = from;
#if defined(FENRIK_WIDE_FLOORS)
    if (lowersWide())
        k = lowerRowBlocksWide(row, bottom, z, k, past, limit);
#endif
    for (; k < past && k + n <= limit; k += n)
        lowerBlock(row + k, bottom + k, z);
    // At the volume's edge.
    for (; k < past; ++k) {
        const float cut = z + bottom[k];
        const float was = row[k];
        row[k] = cut < was ? cut : was;
    }
}

// Whether a column cut from above may be kept as its height alone: one interval from +0,
// nothing written past it, as a fresh column of that interval is.
bool holdsTopOnly(const DexelColumn &column)
{
    if (column.count != 1 || std::memcmp(&column.intervals[0][0], "\0\0\0\0", 4) != 0)
        return false;
    static const DexelColumn fresh{};
    return std::memcmp(&column.intervals[1], &fresh.intervals[1],
                       sizeof(column.intervals) - sizeof(column.intervals[0])) == 0;
}

// Cuts the columns of `rect` (within the volume) to their floors, setting those back to
// infinity. A column kept as its height keeps it as its floor; with `pendingOnly` such a
// column is left as it is, and any other one left as a height alone is kept so.
void cutToFloors(CompressedVolume &volume, float *floors, const ColumnRect &rect,
                 bool pendingOnly = false)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::size_t width = std::size_t(volume.width);
    const bool keeps = !volume.topOnlyBits.empty();
    for (int y = rect.r0; y < rect.r1; ++y) {
        float *floor = floors + std::size_t(y) * width;
        DexelColumn *columns = volume.columns.data() + std::size_t(y) * width;
        const std::uint64_t *bits =
            keeps ? volume.topOnlyBits.data() + std::size_t(y) * volume.topOnlyWords : nullptr;
        for (int x = rect.c0; x < rect.c1; ++x) {
            if (pendingOnly && keeps) {
                // Past the columns kept as heights a word at a time, their floors unread.
                const std::uint64_t whole = ~bits[std::size_t(x) / 64] >> (std::size_t(x) % 64);
                if (whole == 0) {
                    x = (x / 64 + 1) * 64 - 1;
                    continue;
                }
                x += int(__builtin_ctzll(whole));
                if (x >= rect.c1)
                    break;
            }
            const float bottom = floor[x];
            if (!(bottom < inf))
                continue;
            const bool kept = keeps && ((bits[std::size_t(x) / 64] >> (std::size_t(x) % 64)) & 1u);
            if (kept && pendingOnly)
                continue;
            DexelColumn &column = columns[x];
            if (column.count > 0 && bottom < column.top())
                cutFromAbove(column, bottom);
            if (kept)
                continue;
            floor[x] = inf;
            if (keeps && holdsTopOnly(column)) {
                volume.setTopOnly(x, y, true);
                floor[x] = column.intervals[0][1];
            }
        }
    }
}

} // namespace

void FloorTiles::expandTops(CompressedVolume &volume, float *floor, const ColumnRect &within)
{
    if (volume.topOnlyBits.empty())
        return;
    const int c0 = std::max(within.c0, 0), c1 = std::min(within.c1, volume.width);
    const int r0 = std::max(within.r0, 0), r1 = std::min(within.r1, volume.height);
    const float inf = std::numeric_limits<float>::infinity();
    for (int y = r0; y < r1; ++y)
        for (int x = c0; x < c1; ++x)
            if (volume.topOnly(x, y)) {
                volume.setTopOnly(x, y, false);
                floor[std::size_t(y) * std::size_t(volume.width) + std::size_t(x)] = inf;
            }
}

DexelColumn columnAsCut(const CompressedVolume &volume, const float *floors, int x, int y)
{
    DexelColumn column;
    const DexelColumn *held = volume.column(x, y);
    if (!held)
        return column;
    const float floor =
        floors ? floors[std::size_t(y) * std::size_t(volume.width) + std::size_t(x)]
               : std::numeric_limits<float>::infinity();
    if (volume.topOnly(x, y)) {
        if (floor > 0.0f)
            column.append(0.0f, floor);
        return column;
    }
    column = *held;
    if (column.count > 0 && floor < column.top())
        cutFromAbove(column, floor);
    return column;
}

void useWideFloors(bool use)
{
    wideFloors.store(use, std::memory_order_relaxed);
}

bool Tool::lowerFloor(const CompressedVolume &volume, float *floor, float x, float y, float z,
                      int rowBegin, int rowEnd, ColumnRect &touched, FloorSpans *spans) const
{
    const BottomStamp *stamp = m_bottoms.get();
    if (!stamp || !m_map.solidCache || m_flipY || m_flipZ)
        return false;
    // Where cut's stamp would land, worked out as it does.
    if (!std::isfinite(double(z)))
        return true;
    const std::int64_t width = volume.width;
    const std::int64_t height = volume.height;
    const std::int64_t r0 = std::max<std::int64_t>(rowBegin, 0);
    const std::int64_t r1 = std::min<std::int64_t>(rowEnd, height);
    const double gx0 = 0.5 * m_map.cellSize + double(m_map.minX) + double(x);
    const double gy0 = 0.5 * m_map.cellSize + double(m_map.minY) + double(y);
    if (r0 >= r1 || width <= 0 || !std::isfinite(gx0) || !std::isfinite(gy0))
        return true;
    const double fx0 = std::floor(gx0), fy0 = std::floor(gy0);
    const double fyb = fy0 + double(m_map.rowOffset);
    if (fx0 + double(stamp->width) < 0 || fx0 > double(width) || fyb + double(stamp->height) < 0 ||
        fyb > double(height))
        return true;
    const std::int64_t x0 = std::int64_t(fx0), y0 = std::int64_t(fyb);
    constexpr int n = stocksim::SolidStamp::kPhases;
    const int phaseX = stocksim::solidStampPhase(gx0);
    const int phaseY = stocksim::solidStampPhase(gy0);
    const std::size_t v = std::size_t(phaseY * n + phaseX);
    if (stamp->bottoms[v].empty())
        return false;
    // Each column's piece then ends at or above the stock's top: the cut takes everything
    // above its bottom.
    if (!(z + stamp->lowestTop[v] >= volume.topZ))
        return false;
    const std::int64_t j0 = std::max<std::int64_t>(0, r0 - y0 + 1);
    const std::int64_t j1 = std::min<std::int64_t>(stamp->height, r1 - y0 + 1);
    const std::int64_t k0 = std::max<std::int64_t>(0, 1 - x0);
    const std::int64_t k1 = std::min<std::int64_t>(stamp->width, width - x0 + 1);
    const std::vector<float> &bottoms = stamp->bottoms[v];
    const auto &rows = stamp->rows[v];
    // What was lowered: none while lowK >= highK.
    std::int64_t lowK = std::numeric_limits<std::int64_t>::max(), highK = 0, lowJ = 0, highJ = 0;
    if (spans && stamp->level[v]) {
        spans->lower(floor, z + stamp->levelBottom[v]);
        const ColumnRect lowered = spans->addRows(floor, rows.data(), j0, j1, k0, k1, y0 - 1, x0 - 1,
                                                  stamp->extent[v]);
        if (!lowered.empty())
            touched.cover(lowered.c0, lowered.c1, lowered.r0, lowered.r1);
        return true;
    }
    const std::array<std::int32_t, 4> &box = stamp->extent[v];
    if (k0 == 0 && x0 - 1 + stamp->stride <= width) {
        // The stamp's blocks lie in the volume: no clipping per row, only to the rows asked
        // (a band's, or the volume's at its ends).
        const std::int64_t b0 = std::max<std::int64_t>(j0, box[0]);
        const std::int64_t b1 = std::min<std::int64_t>(j1, box[1]);
        if (b0 >= b1)
            return true;
        lowerStamp(floor + (y0 - 1) * width + (x0 - 1), width, *stamp, v, z, b0, b1);
        if (b0 == box[0] && b1 == box[1]) {
            touched.cover(int(x0 + box[2] - 1), int(x0 + box[3] - 1), int(y0 + box[0] - 1),
                          int(y0 + box[1] - 1));
            return true;
        }
        for (std::int64_t j = b0; j < b1; ++j) {
            const auto span = rows[std::size_t(j)];
            if (span.first >= span.second)
                continue;
            if (lowK >= highK)
                lowJ = j;
            lowK = std::min<std::int64_t>(lowK, span.first);
            highK = std::max<std::int64_t>(highK, span.second);
            highJ = j + 1;
        }
        if (lowK < highK)
            touched.cover(int(x0 + lowK - 1), int(x0 + highK - 1), int(y0 + lowJ - 1),
                          int(y0 + highJ - 1));
        return true;
    }
    for (std::int64_t j = j0; j < j1; ++j) {
        const auto span = rows[std::size_t(j)];
        const std::int64_t from = std::max<std::int64_t>(k0, span.first);
        const std::int64_t past = std::min<std::int64_t>(k1, span.second);
        if (from >= past)
            continue;
        // Stamp column (j, k) lands on volume column (x0 + k - 1, y0 + j - 1).
        lowerRow(floor + (y0 + j - 1) * width + (x0 - 1), bottoms.data() + j * stamp->stride, z,
                 from, past, width - x0 + 1);
        if (lowK >= highK)
            lowJ = j;
        lowK = std::min(lowK, from);
        highK = std::max(highK, past);
        highJ = j + 1;
    }
    if (lowK < highK)
        touched.cover(int(x0 + lowK - 1), int(x0 + highK - 1), int(y0 + lowJ - 1),
                      int(y0 + highJ - 1));
    return true;
}

void FloorSpans::reset(int rowBegin, int rowEnd, std::int64_t width)
{
    m_rowBegin = rowBegin;
    m_width = width;
    m_spans.assign(std::size_t(std::max(rowEnd - rowBegin, 0)), {0, 0});
    m_low = m_high = 0;
}

ColumnRect FloorSpans::addRows(float *floor, const std::pair<std::int32_t, std::int32_t> *rows,
                               std::int64_t j0, std::int64_t j1, std::int64_t k0, std::int64_t k1,
                               std::int64_t row0, std::int64_t column0,
                               const std::array<std::int32_t, 4> &box)
{
    // Locals, not members, through the loop: the spans written may not alias them.
    std::pair<std::int32_t, std::int32_t> *spans = m_spans.data() + (row0 - m_rowBegin);
    // Rows whose span starts here: the first and the last, as rows rise with j.
    std::int64_t firstNew = -1, lastNew = -1;
    auto add = [&](std::int64_t j, std::int64_t from, std::int64_t past) {
        const std::int32_t c0 = std::int32_t(column0 + from), c1 = std::int32_t(column0 + past);
        auto &span = spans[j];
        if (span.first >= span.second) {
            span = {c0, c1};
            lastNew = row0 + j - m_rowBegin;
            if (firstNew < 0)
                firstNew = lastNew;
        } else if (c0 <= span.second && c1 >= span.first) {
            span = {std::min(span.first, c0), std::max(span.second, c1)};
        } else {
            writeRow(floor, row0 + j - m_rowBegin);
            span = {c0, c1};
        }
    };
#if defined(FENRIK_WIDE_SPANS)
    static const bool wideSpans = __builtin_cpu_supports("avx2");
#endif
    ColumnRect lowered;
    const std::int64_t ja = std::max<std::int64_t>(j0, box[0]);
    const std::int64_t jb = std::min<std::int64_t>(j1, box[1]);
    if (box[0] < box[1] && k0 <= box[2] && k1 >= box[3]) {
        // No column cut off: each row's span as it is, in the rows asked for (a band's).
        std::int64_t j = ja;
#if defined(FENRIK_WIDE_SPANS)
        // Most rows of a sweep widen a span they meet: four at once, where all four do.
        if (wideSpans && wideFloors.load(std::memory_order_relaxed))
            while (j + 4 <= jb && widenFour(spans + j, rows + j, std::int32_t(column0)))
                j += 4;
#endif
        for (; j < jb; ++j)
            if (rows[j].first < rows[j].second)
                add(j, rows[j].first, rows[j].second);
        if (ja == box[0] && jb == box[1]) {
            // The box is what they cover.
            lowered.cover(int(column0 + box[2]), int(column0 + box[3]), int(row0 + box[0]),
                          int(row0 + box[1]));
        } else {
            std::int64_t lowK = std::numeric_limits<std::int64_t>::max(), highK = 0,
                         lowJ = jb, highJ = ja;
            for (std::int64_t r = ja; r < jb; ++r) {
                if (rows[r].first >= rows[r].second)
                    continue;
                lowJ = std::min(lowJ, r);
                highJ = r + 1;
                lowK = std::min<std::int64_t>(lowK, rows[r].first);
                highK = std::max<std::int64_t>(highK, rows[r].second);
            }
            if (lowK < highK)
                lowered.cover(int(column0 + lowK), int(column0 + highK), int(row0 + lowJ),
                              int(row0 + highJ));
        }
    } else {
        std::int64_t lowK = std::numeric_limits<std::int64_t>::max(), highK = 0, lowJ = j1,
                     highJ = j0;
        for (std::int64_t j = j0; j < j1; ++j) {
            const std::int64_t from = std::max<std::int64_t>(k0, rows[j].first);
            const std::int64_t past = std::min<std::int64_t>(k1, rows[j].second);
            if (from >= past)
                continue;
            lowJ = std::min(lowJ, j);
            highJ = j + 1;
            lowK = std::min(lowK, from);
            highK = std::max(highK, past);
            add(j, from, past);
        }
        if (lowK < highK)
            lowered.cover(int(column0 + lowK), int(column0 + highK), int(row0 + lowJ),
                          int(row0 + highJ));
    }
    if (lastNew >= 0) {
        m_low = m_low < m_high ? std::min(m_low, firstNew) : firstNew;
        m_high = std::max(m_high, lastNew + 1);
    }
    return lowered;
}

void FloorSpans::lower(float *floor, float bottom)
{
    // Another height: the spans held so far go down to theirs first.
    if (m_low < m_high && std::memcmp(&bottom, &m_bottom, sizeof(float)) != 0)
        write(floor);
    m_bottom = bottom;
}

void FloorSpans::writeRow(float *floor, std::int64_t r)
{
    auto &span = m_spans[std::size_t(r)];
    float *row = floor + (m_rowBegin + r) * m_width;
    const float cut = m_bottom;
    for (std::int64_t k = span.first; k < span.second; ++k) {
        const float was = row[k];
        row[k] = cut < was ? cut : was;
    }
    span = {0, 0};
}

void FloorSpans::write(float *floor)
{
    for (std::int64_t r = m_low; r < m_high; ++r)
        if (m_spans[std::size_t(r)].first < m_spans[std::size_t(r)].second)
            writeRow(floor, r);
    m_low = m_high = 0;
}

PlacementCutter::PlacementCutter(CompressedVolume &volume, float *floor, int rowBegin, int rowEnd,
                                 FloorTiles *tiles)
    : m_volume(volume), m_floor(floor), m_rowBegin(rowBegin), m_rowEnd(rowEnd), m_tiles(tiles)
{
    m_spans.reset(std::max(rowBegin, 0), std::min(rowEnd, volume.height), volume.width);
}

void PlacementCutter::cut(const Tool &tool, float x, float y, float z)
{
    if (!m_tiles) {
        if (tool.lowerFloor(m_volume, m_floor, x, y, z, m_rowBegin, m_rowEnd, m_pending,
                            &m_spans))
            return;
        // Cuts of other kinds do not commute with the floors: those come first. A turned stock
        // (the one without tiles) keeps no column as its top alone.
        flush();
    } else {
        ColumnRect touched;
        if (tool.lowerFloor(m_volume, m_floor, x, y, z, m_rowBegin, m_rowEnd, touched,
                            &m_spans)) {
            m_tiles->mark(touched);
            return;
        }
        // Only the columns this cut reaches need their floors first.
        m_spans.write(m_floor);
        const auto [r0, r1] = tool.rowsReached(y);
        const auto [c0, c1] = tool.columnsReached(x);
        ColumnRect reach;
        reach.cover(c0, c1, std::max(r0, m_rowBegin), std::min(r1, m_rowEnd));
        m_tiles->settle(m_volume, m_floor, reach);
        // The cut writes the columns it reaches: none of them is a height alone any more.
        FloorTiles::expandTops(m_volume, m_floor, reach);
    }
    tool.cutAt(m_volume, x, y, z, m_rowBegin, m_rowEnd);
}

void PlacementCutter::finish()
{
    m_spans.write(m_floor);
}

void PlacementCutter::flush()
{
    m_spans.write(m_floor);
    if (m_tiles) {
        ColumnRect band;
        band.cover(0, m_volume.width, m_rowBegin, m_rowEnd);
        m_tiles->settle(m_volume, m_floor, band);
        return;
    }
    if (m_pending.empty())
        return;
    cutToFloors(m_volume, m_floor, m_pending);
    m_pending = {};
}

void FloorTiles::reset(int width, int height)
{
    m_across = std::max(0, (width + kColumns - 1) / kColumns);
    m_down = std::max(0, (height + kRows - 1) / kRows);
    m_marked.assign(std::size_t(m_across) * std::size_t(m_down), 0);
}

void FloorTiles::mark(const ColumnRect &rect)
{
    if (rect.empty())
        return;
    const int t0 = std::max(rect.c0, 0) / kColumns;
    const int t1 = std::min((rect.c1 - 1) / kColumns + 1, m_across);
    const int u0 = std::max(rect.r0, 0) / kRows;
    const int u1 = std::min((rect.r1 - 1) / kRows + 1, m_down);
    // Written only where it changes: threads cutting neighbouring bands mark tiles of one
    // cache line, mostly marked already.
    for (int u = u0; u < u1; ++u)
        for (int t = t0; t < t1; ++t) {
            std::uint8_t &tile = m_marked[std::size_t(u) * std::size_t(m_across) + std::size_t(t)];
            if (tile != kPending)
                tile = kPending;
        }
}

bool FloorTiles::any() const
{
    return std::find_if(m_marked.begin(), m_marked.end(), [](std::uint8_t m) { return m != 0; }) !=
           m_marked.end();
}

bool FloorTiles::anyPending() const
{
    return std::find(m_marked.begin(), m_marked.end(), kPending) != m_marked.end();
}

std::size_t FloorTiles::marked() const
{
    return std::size_t(
        std::count_if(m_marked.begin(), m_marked.end(), [](std::uint8_t m) { return m != 0; }));
}

ColumnRect FloorTiles::settle(CompressedVolume &volume, float *floor, const ColumnRect &within,
                              bool pendingOnly)
{
    ColumnRect cut;
    const int c0 = std::max(within.c0, 0), c1 = std::min(within.c1, volume.width);
    const int r0 = std::max(within.r0, 0), r1 = std::min(within.r1, volume.height);
    if (c0 >= c1 || r0 >= r1)
        return cut;
    const int t0 = c0 / kColumns, t1 = std::min((c1 - 1) / kColumns + 1, m_across);
    for (int u = r0 / kRows; u <= (r1 - 1) / kRows && u < m_down; ++u) {
        std::uint8_t *marks = m_marked.data() + std::size_t(u) * std::size_t(m_across);
        const int y0 = u * kRows, y1 = std::min((u + 1) * kRows, volume.height);
        // Runs of marked tiles, each cut row by row across the run: the columns of a row lie
        // one after another in memory, so each row of a run is one stream, not one a tile.
        const std::uint8_t least = pendingOnly ? kPending : kHeights;
        for (int t = t0; t < t1;) {
            if (marks[t] < least) {
                ++t;
                continue;
            }
            int end = t;
            // The whole tile: a tile is marked for as long as any floor of it waits.
            while (end < t1 && marks[end] >= least)
                marks[end++] = pendingOnly ? kHeights : 0;
            ColumnRect run;
            run.cover(t * kColumns, std::min(end * kColumns, volume.width), y0, y1);
            cutToFloors(volume, floor, run, pendingOnly);
            cut.cover(run.c0, run.c1, run.r0, run.r1);
            t = end;
        }
    }
    return cut;
}

std::pair<int, int> Tool::rowsReached(float y) const
{
    // The stamp spans the map and a cell more each way; one more for the rounding.
    const double row = std::floor(double(y));
    if (!std::isfinite(row) || std::abs(row) > 1e9)
        return {0, 0};
    return {int(row) + minY - 2, int(row) + maxY + 3};
}

std::pair<int, int> Tool::columnsReached(float x) const
{
    const double column = std::floor(double(x));
    if (!std::isfinite(column) || std::abs(column) > 1e9)
        return {0, 0};
    return {int(column) + minX - 2, int(column) + maxX + 3};
}

} // namespace DexelNS

// Cuts of the stock with a tool's stamp: one placement at a time, or gathered into floors.

#include "DexelTools.h"

#include <stocksim/ToolSweep.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

} // namespace

void Tool::cut(CompressedVolume &volume, double px, double py, double pz, int rowBegin,
               int rowEnd) const
{
    const stocksim::SolidStamp *stamp = m_map.solidCache.get();
    if (!stamp || !std::isfinite(pz))
        return;
    const float z = float(pz);
    // Column i spans [i, i + 1) cells from the volume's corner.
    const stocksim::StampGrid grid{0.0, 0.0, 1.0, volume.width, volume.height};
    DexelColumn tool;
    const auto cutColumn = [&](std::int64_t x, std::int64_t y, const std::array<float, 2> *b,
                               const std::array<float, 2> *e) {
        DexelColumn &column = volume.columns[std::size_t(y * grid.countX + x)];
        // A tool that only touches the material's bottom or top leaves it as it is: most
        // columns of a pass over a floor or a surface already cut.
        if (column.count <= 0 || z + e[-1][1] <= column.intervals[0][0] ||
            z + b[0][0] >= column.top())
            return;
        tool.count = int(std::min<std::ptrdiff_t>(e - b, kDexelSegments));
        std::copy(b, b + tool.count, tool.intervals.begin());
        subtractDexelInterval(column, tool, z);
    };
    const stocksim::RowBand rows{rowBegin, std::min(rowEnd, volume.height)};
    if (stocksim::forEachSolidStampColumn(m_map, *stamp, px, py, grid, rows, cutColumn,
                                          {m_flipY, m_flipZ}))
        return;
    // A grid the stamp was not made with: the whole stamp, for this placement alone.
    m_wholeStampCuts.fetch_add(1, std::memory_order_relaxed);
    const stocksim::SolidStamp whole = stocksim::solidStampOf(stampSource(), 1);
    stocksim::forEachSolidStampColumn(m_map, whole, px, py, grid, rows, cutColumn,
                                      {m_flipY, m_flipZ});
}

void Tool::cutAtPose(CompressedVolume &volume) const
{
    cut(volume, m_position[0], m_position[1], m_position[2], 0, volume.height);
}

void Tool::cutAt(CompressedVolume &volume, float x, float y, float z, int rowBegin,
                 int rowEnd) const
{
    cut(volume, double(x), double(y), double(z), rowBegin, rowEnd);
}

bool Tool::lowerFloor(const CompressedVolume &volume, float *floor, float x, float y, float z,
                      int rowBegin, int rowEnd, ColumnRect &touched) const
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
    const int phaseX = std::clamp(int((gx0 - fx0) * n), 0, n - 1);
    const int phaseY = std::clamp(int((gy0 - fy0) * n), 0, n - 1);
    const std::size_t v = std::size_t(phaseY * n + phaseX);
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
    for (std::int64_t j = j0; j < j1; ++j) {
        const auto span = rows[std::size_t(j)];
        const std::int64_t from = std::max<std::int64_t>(k0, span.first);
        const std::int64_t past = std::min<std::int64_t>(k1, span.second);
        if (from >= past)
            continue;
        const float *bottom = bottoms.data() + j * stamp->width;
        // Stamp column (j, k) lands on volume column (x0 + k - 1, y0 + j - 1).
        float *row = floor + (y0 + j - 1) * width + (x0 - 1);
        for (std::int64_t k = from; k < past; ++k) {
            const float cut = z + bottom[k];
            const float was = row[k];
            row[k] = cut < was ? cut : was;
        }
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

PlacementCutter::PlacementCutter(CompressedVolume &volume, float *floor, int rowBegin, int rowEnd)
    : m_volume(volume), m_floor(floor), m_rowBegin(rowBegin), m_rowEnd(rowEnd)
{
}

void PlacementCutter::cut(const Tool &tool, float x, float y, float z)
{
    if (tool.lowerFloor(m_volume, m_floor, x, y, z, m_rowBegin, m_rowEnd, m_pending))
        return;
    // Cuts of other kinds do not commute with the floors: those come first.
    flush();
    tool.cutAt(m_volume, x, y, z, m_rowBegin, m_rowEnd);
}

void PlacementCutter::flush()
{
    if (m_pending.empty())
        return;
    const float inf = std::numeric_limits<float>::infinity();
    const std::size_t width = std::size_t(m_volume.width);
    for (int y = m_pending.r0; y < m_pending.r1; ++y) {
        float *floor = m_floor + std::size_t(y) * width;
        DexelColumn *columns = m_volume.columns.data() + std::size_t(y) * width;
        for (int x = m_pending.c0; x < m_pending.c1; ++x) {
            const float bottom = floor[x];
            if (!(bottom < inf))
                continue;
            floor[x] = inf;
            DexelColumn &column = columns[x];
            if (column.count > 0 && bottom < column.top())
                cutFromAbove(column, bottom);
        }
    }
    m_pending = {};
}

std::pair<int, int> Tool::rowsReached(float y) const
{
    // The stamp spans the map and a cell more each way; one more for the rounding.
    const double row = std::floor(double(y));
    if (!std::isfinite(row) || std::abs(row) > 1e9)
        return {0, 0};
    return {int(row) + minY - 2, int(row) + maxY + 3};
}

void subtractDexelInterval(DexelColumn &column, const DexelColumn &cut, float z)
{
    if (column.count == 1 && cut.count == 1) {
        // Nearly every cut of a three-axis program: one piece of stock, one of the tool. The
        // same pieces as below, without the copies.
        const float lo = column.intervals[0][0];
        const float hi = column.intervals[0][1];
        const float c = z + cut.intervals[0][0];
        const float d = z + cut.intervals[0][1];
        if (hi < c || lo > d)
            return;
        if (lo < c && hi > d) {
            column.intervals[0][1] = c;
            column.intervals[1] = {d, hi};
            column.count = 2;
        } else if (lo < c) {
            column.intervals[0][1] = c;
        } else if (hi > d) {
            column.intervals[0][0] = d;
        } else {
            column.clear();
        }
        return;
    }
    // Each cut interval splits at most one piece in two: 12 + 12 pieces at most.
    using Pieces = std::array<std::array<float, 2>, 2 * kDexelSegments + 1>;
    Pieces pieces;
    Pieces next;
    std::size_t count = std::size_t(std::clamp(column.count, 0, kDexelSegments));
    std::copy_n(column.intervals.begin(), count, pieces.begin());
    for (int m = 0; m < std::min(cut.count, kDexelSegments); ++m) {
        const float c = z + cut.intervals[std::size_t(m)][0];
        const float d = z + cut.intervals[std::size_t(m)][1];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const float lo = pieces[i][0];
            const float hi = pieces[i][1];
            if (hi < c || lo > d) {
                next[kept++] = {lo, hi};
                continue;
            }
            if (lo < c)
                next[kept++] = {lo, c};
            if (hi > d)
                next[kept++] = {d, hi};
        }
        pieces.swap(next);
        count = kept;
    }
    // Over capacity: close the narrowest gap, keeping material rather than losing a piece.
    while (count > std::size_t(kDexelSegments)) {
        std::size_t best = 0;
        float gap = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i + 1 < count; ++i)
            if (pieces[i + 1][0] - pieces[i][1] < gap) {
                gap = pieces[i + 1][0] - pieces[i][1];
                best = i;
            }
        pieces[best][1] = pieces[best + 1][1];
        std::copy(pieces.begin() + std::ptrdiff_t(best) + 2, pieces.begin() + std::ptrdiff_t(count),
                  pieces.begin() + std::ptrdiff_t(best) + 1);
        --count;
    }
    column.clear();
    for (std::size_t i = 0; i < count; ++i)
        column.append(pieces[i][0], pieces[i][1]);
}

} // namespace DexelNS

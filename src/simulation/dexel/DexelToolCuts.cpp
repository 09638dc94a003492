// Cuts of the stock with a tool's stamp, one placement at a time.

#include "DexelTools.h"

#include <stocksim/ToolSweep.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace DexelNS {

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

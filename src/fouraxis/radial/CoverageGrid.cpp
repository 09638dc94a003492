/*
 * Maps where a tool can stand at one cutting radius, as a grid with a row per slice and a column
 * per angle, and finds moves on it. buildCoverageGrid marks the reachable cells from the surface
 * field, and the other functions just read those marks. Columns wrap around the part while rows
 * end at the first and last slice, so column differences take the short way round and rows are
 * range-checked. buildSweepRegions groups reachable cells into areas without branches, and
 * findGridDetour looks for a three-leg way between two cells.
 */
#include "internal/CoverageGrid.h"

#include "internal/RadialPoses.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

namespace fouraxis::radial {

CoverageGrid buildCoverageGrid(const std::vector<SliceLayer> &slices,
                               const std::vector<SliceLayer> &collisionSlices,
                               const RadialSurfaceField &field, float radius, std::int32_t columns,
                               float phase, const PlannerParams &params, bool parallel)
{
    CoverageGrid grid;
    grid.rows = std::int32_t(slices.size());
    grid.columns = columns;
    grid.radius = radius;
    grid.phase = wrapAngle(phase);
    // A grid past this would not fit in memory: the slices or the columns are unusable.
    if (double(grid.rows) * double(columns) > 4e8)
        throw std::runtime_error("The roughing grid of this radius layer is too large");
    const std::size_t cells = std::size_t(grid.rows) * std::size_t(columns);
    grid.reachable.assign(cells, 0);
    grid.covered.assign(cells, 0);
    const float k = footprintRadiusOf(params);
    const std::int32_t ns = field.sampleCount;
    // Arc length between two field samples at this radius, kept above zero because the window
    // widths divide by it.
    const float g = std::max(0.00001f, (kTwoPi / float(ns)) * radius);
    const std::int64_t half = ns / 2;
    // The surface must stay below the cutting radius by the allowance plus the tolerance.
    const float limit = params.roughing_finish_allowance_mm + params.geometry_tolerance_mm;
#pragma omp parallel for schedule(static) if (parallel)
    // Each pass writes the cells of its own row alone, so rows can run in parallel without locks.
    for (std::int32_t a = 0; a < grid.rows; ++a) {
        const float z = slices[std::size_t(a)].height;
        const std::size_t lo = firstSliceAtOrAbove(collisionSlices, z - k - 0.000001f);
        const std::size_t hi = firstSliceAbove(collisionSlices, z + k + 0.000001f);
        // Each slice's half width in samples depends on its distance from the row alone.
        std::vector<std::int64_t> widths;
        widths.reserve(hi > lo ? hi - lo : 0);
        for (std::size_t s = lo; s < hi; ++s) {
            const float dz = std::fabs(collisionSlices[s].height - z);
            // Half the chord of the tool's round footprint at this height: a footprint of 5 and a
            // slice 3 away give 4. With samples 0.5 apart that makes 8, plus one spare. The cap at
            // half a turn is applied as a double, before the conversion, so a huge ratio cannot
            // overflow.
            const float c = std::sqrt(std::max(0.0f, k * k - dz * dz));
            widths.push_back(std::int64_t(std::min(double(std::ceil(c / g)), double(half))) + 1);
        }
        for (std::int32_t i = 0; i < columns; ++i) {
            const float ai = wrapAngle(float(i) * kTwoPi / float(columns) + grid.phase);
            // Index of the field sample nearest this column's angle; grid and field each have
            // their own phase and count.
            const std::int64_t o = roundHalfAway(float(ns) * wrapAngle(ai - field.phase) / kTwoPi);
            float t = 0.0f;
            bool reachable = true;
            // The first slice that blocks the cell decides it; the rest cannot unblock it.
            for (std::size_t s = lo; s < hi && reachable; ++s) {
                t = std::max(t, cyclicWindowMax(field.values.data() + s * std::size_t(ns), ns, o,
                                                widths[s - lo]));
                reachable = radius > t + limit;
            }
            grid.reachable[std::size_t(a) * std::size_t(columns) + std::size_t(i)] =
                reachable ? 1 : 0;
        }
    }
    return grid;
}

// Signed short way from c0 to c1. With 360 columns, 350 to 10 gives 20 and 10 to 350 gives -20;
// exactly half a turn stays positive.
std::int32_t shortColumnDifference(const CoverageGrid &grid, std::int32_t c0, std::int32_t c1)
{
    std::int32_t d = cyclicIndex(std::int64_t(c1) - c0, grid.columns);
    if (d > grid.columns / 2)
        d -= grid.columns;
    return d;
}

bool gridSegmentClear(const CoverageGrid &grid, std::int32_t row0, std::int32_t column0,
                      std::int32_t row1, std::int32_t column1)
{
    const std::int32_t d = shortColumnDifference(grid, column0, column1);
    const std::int32_t e = row1 - row0;
    // Two samples per cell of the longer direction, so neither row nor column changes by more than
    // one between samples, and the corner test below sees each diagonal step.
    const std::int32_t n = std::max({1, 2 * std::abs(e), 2 * std::abs(d)});
    std::int32_t lastRow = row0, lastColumn = column0;
    for (std::int32_t i = 0; i <= n; ++i) {
        const float f = float(i) / float(n);
        const auto row = std::int32_t(roundHalfAway(float(row0) + f * float(e)));
        const auto column = std::int32_t(roundHalfAway(float(column0) + f * float(d)));
        // The row is tested first because rows do not wrap. The column is passed on unwrapped and
        // may lie beyond the seam.
        if (row < 0 || row >= grid.rows || !grid.isReachable(row, column))
            return false;
        // A diagonal step sweeps the tool past both corner cells: the two end cells alone
        // leave a sliver beside the move where the stock to leave could be cut.
        if (row != lastRow && column != lastColumn &&
            (!grid.isReachable(lastRow, column) || !grid.isReachable(row, lastColumn)))
            return false;
        lastRow = row;
        lastColumn = column;
    }
    return true;
}

namespace {

std::size_t findRoot(std::vector<std::size_t> &parent, std::size_t i)
{
    while (parent[i] != i) {
        // Pointing each visited entry at its grandparent shortens the chain for later lookups.
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

} // namespace

// Splits the columns into vertical runs of reachable cells and joins runs of neighbouring columns
// that overlap one to one. Where a run from row 0 to 9 meets runs 0 to 3 and 6 to 9, nothing is
// joined and three regions result.
std::vector<SweepRegion> buildSweepRegions(const CoverageGrid &grid)
{
    std::vector<GridRun> runs;
    std::vector<std::vector<std::size_t>> byColumn(std::size_t(grid.columns));
    for (std::int32_t c = 0; c < grid.columns; ++c) {
        std::int32_t r = 0;
        while (r < grid.rows) {
            if (!grid.isReachable(r, c)) {
                ++r;
                continue;
            }
            const std::int32_t first = r;
            while (r + 1 < grid.rows && grid.isReachable(r + 1, c))
                ++r;
            byColumn[std::size_t(c)].push_back(runs.size());
            runs.push_back({c, first, r});
            ++r;
        }
    }
    std::vector<std::size_t> parent(runs.size());
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    auto overlaps = [&runs](std::size_t u, std::size_t v) {
        return std::max(runs[u].firstRow, runs[v].firstRow) <=
               std::min(runs[u].lastRow, runs[v].lastRow);
    };
    for (std::int32_t c = 0; c < grid.columns; ++c) {
        const auto &left = byColumn[std::size_t(c)];
        // The last column is paired with the first, so a region can continue across the seam.
        const auto &right = byColumn[std::size_t(cyclicIndex(std::int64_t(c) + 1, grid.columns))];
        std::vector<std::pair<std::size_t, std::size_t>> links;
        std::vector<int> leftCount(left.size(), 0), rightCount(right.size(), 0);
        for (std::size_t i = 0; i < left.size(); ++i)
            for (std::size_t j = 0; j < right.size(); ++j)
                if (overlaps(left[i], right[j])) {
                    links.push_back({i, j});
                    ++leftCount[i];
                    ++rightCount[j];
                }
        // The counts must be complete before any joining, since a later overlap can still turn a
        // pair into a branch.
        for (const auto &[i, j] : links)
            if (leftCount[i] == 1 && rightCount[j] == 1) {
                const std::size_t a = findRoot(parent, left[i]);
                const std::size_t b = findRoot(parent, right[j]);
                if (a != b)
                    parent[std::max(a, b)] = std::min(a, b);
            }
    }
    std::vector<SweepRegion> regions;
    // Regions are numbered by their first run. Within one, runs are in rising column order, so a
    // region across the seam is still listed from the lowest column.
    std::vector<std::size_t> regionOfRoot(runs.size(), SIZE_MAX);
    for (std::size_t u = 0; u < runs.size(); ++u) {
        const std::size_t root = findRoot(parent, u);
        if (regionOfRoot[root] == SIZE_MAX) {
            regionOfRoot[root] = regions.size();
            regions.emplace_back();
        }
        regions[regionOfRoot[root]].push_back(runs[u]);
    }
    return regions;
}

// Tries each column i for a path along row r0 to i, across the rows, then along r1 to c1, and
// keeps the one with the fewest column steps. The budget limits each row leg separately, not their
// sum or the row travel. An empty result means no way was found.
std::vector<GridCell> findGridDetour(const CoverageGrid &grid, std::int32_t r0, std::int32_t c0,
                                     std::int32_t r1, std::int32_t c1, std::int32_t budget)
{
    if (r0 < 0 || r0 >= grid.rows || r1 < 0 || r1 >= grid.rows || budget <= 0 ||
        !grid.isReachable(r0, c0) || !grid.isReachable(r1, c1))
        return {};
    std::int32_t best = -1;
    std::int32_t bestSum = INT32_MAX;
    for (std::int32_t i = 0; i < grid.columns; ++i) {
        const std::int32_t a = std::abs(shortColumnDifference(grid, c0, i));
        const std::int32_t b = std::abs(shortColumnDifference(grid, i, c1));
        // Columns that cannot beat the best are dropped before the costly clearance tests; ties
        // keep the lower column.
        if (a > budget || b > budget || a + b >= bestSum)
            continue;
        if (!gridSegmentClear(grid, r0, c0, r0, i) || !grid.isReachable(r0, i) ||
            !grid.isReachable(r1, i))
            continue;
        bool axial = true;
        if (r1 != r0) {
            const std::int32_t step = r1 > r0 ? 1 : -1;
            for (std::int32_t r = r0; r != r1 && axial; r += step) {
                const std::int32_t next = r + step;
                axial = next >= 0 && next < grid.rows && grid.isReachable(next, i) &&
                        gridSegmentClear(grid, r, i, next, i);
            }
        }
        if (!axial || !gridSegmentClear(grid, r1, i, r1, c1))
            continue;
        best = i;
        bestSum = a + b;
    }
    if (best < 0)
        return {};
    std::vector<GridCell> path;
    path.push_back({r0, cyclicIndex(c0, grid.columns)});
    auto walkRow = [&](std::int32_t row, std::int32_t from, std::int32_t to) {
        // This is the same short way that gridSegmentClear tested, so the cells walked are the
        // ones found clear. The start cell is left out because it is already in the path: from 98
        // to 2 of 100 columns adds 99, 0, 1, 2.
        const std::int32_t d = shortColumnDifference(grid, from, to);
        const std::int32_t step = d >= 0 ? 1 : -1;
        for (std::int32_t s = 1; s <= std::abs(d); ++s)
            path.push_back(
                {row, cyclicIndex(std::int64_t(from) + std::int64_t(step) * s, grid.columns)});
    };
    walkRow(r0, c0, best);
    if (r1 != r0) {
        const std::int32_t step = r1 > r0 ? 1 : -1;
        // Row r1 must be included whether the rows rise or fall, so the loop ends by the break
        // after the push.
        for (std::int32_t r = r0 + step;; r += step) {
            path.push_back({r, best});
            if (r == r1)
                break;
        }
    }
    walkRow(r1, best, c1);
    return path;
}

} // namespace fouraxis::radial

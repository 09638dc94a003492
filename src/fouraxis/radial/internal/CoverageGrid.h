#pragma once

#include "../PlannerRecords.h"
#include "RadialSurfaceField.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace fouraxis::radial {

// The Z x A grid of one radius layer: a row per planner slice, a column per A sample; a cell is
// reachable when the tool tip may stand there. Columns are cyclic.
struct CoverageGrid
{
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    float phase = 0.0f; // angle of column 0
    float radius = 0.0f;
    std::vector<std::uint8_t> reachable; // row-major
    std::vector<std::uint8_t> covered;

    bool isReachable(std::int32_t row, std::int32_t column) const
    {
        return reachable[std::size_t(row) * std::size_t(columns) +
                         std::size_t(cyclicIndex(column, columns))] != 0;
    }
};

// A maximal run of reachable cells in one column.
struct GridRun
{
    std::int32_t column = 0;
    std::int32_t firstRow = 0;
    std::int32_t lastRow = 0;
};

using SweepRegion = std::vector<GridRun>;
using GridCell = std::pair<std::int32_t, std::int32_t>; // row, column

// Rows in parallel when asked; each cell tests the field under the tool's footprint, widened by
// one guard sample on each side.
CoverageGrid buildCoverageGrid(const std::vector<SliceLayer> &slices,
                               const std::vector<SliceLayer> &collisionSlices,
                               const RadialSurfaceField &field, float radius, std::int32_t columns,
                               float phase, const PlannerParams &params, bool parallel = true);

// Every cell along the straight grid segment (the short way round) is reachable, with both
// corner cells of each diagonal step.
bool gridSegmentClear(const CoverageGrid &grid, std::int32_t row0, std::int32_t column0,
                      std::int32_t row1, std::int32_t column1);

// The column runs joined across column boundaries where each side has exactly one link.
std::vector<SweepRegion> buildSweepRegions(const CoverageGrid &grid);

// An angular move at the start row, an axial move along one column and an angular move at the
// target row, within maxDetour columns of both ends; empty when there is none.
std::vector<GridCell> findGridDetour(const CoverageGrid &grid, std::int32_t fromRow,
                                     std::int32_t fromColumn, std::int32_t toRow,
                                     std::int32_t toColumn, std::int32_t maxDetour);

// The short way from c0 to c1 in columns (half a turn on an even count goes positive).
std::int32_t shortColumnDifference(const CoverageGrid &grid, std::int32_t c0, std::int32_t c1);

} // namespace fouraxis::radial

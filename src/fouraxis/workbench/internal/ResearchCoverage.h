#pragma once

#include "../../radial/internal/CoverageGrid.h"
#include "../../radial/PlannerMesh.h"
#include "../../radial/PlannerRecords.h"
#include "../../radial/internal/RadialCoverage.h"
#include "../../radial/internal/RadialSurfaceField.h"

#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis::radial {

struct SliceLayer;

// The research form's pose angle: the representative of `angle` nearest the reference, one
// turn higher when that lies more than the tolerance below it, so the A axis never turns back.
float forwardAngleNear(float angle, float reference, float tolerance = 0.000001f);

// The reachable, uncovered row of the column nearest the current row, the lower one on a tie;
// -1 when the column has none.
std::int32_t researchNearestOpenRow(const CoverageGrid &grid, std::int32_t column,
                                    std::int32_t currentRow);

// A pass walks towards row 0 from a start row above rows / 2 (integer division), else towards
// the last row: -1 or +1.
std::int32_t researchPassDirection(std::int32_t startRow, std::int32_t rows);

// The research form's grid of one radius layer: field and grid share their sample count, and
// a cell reads the samples within the footprint's half width around its own, and one guard
// sample on each side.
CoverageGrid buildResearchCoverageGrid(const std::vector<SliceLayer> &slices,
                                       const std::vector<SliceLayer> &collisionSlices,
                                       const RadialSurfaceField &field, float radius,
                                       float phase, const PlannerParams &params);

// The research form's axial roughing over the production form's picture of the part (its
// field, splats and collision slices: anything coarser lets the poses cut into it): radius layers from the stock radius inwards, each column
// visited once in ascending order, passes walking along it from the uncovered row nearest the
// tool, every cell of a pass a pose. Moves between passes run on the layer's cylinder and only
// where the grid proved them clear, turning A forwards; anything else starts a new component.
// The result has no sweep-region or neighbour counts. `roughing` is the roughing copy of the
// parameters. With a job, each radius layer asks for the cancel and reports progress.
RadialRoughingResult planResearchRadialCoverage(const std::vector<SliceLayer> &slices,
                                                const std::vector<SliceLayer> &collisionSlices,
                                                const PlannerMesh &mesh,
                                                const PlannerParams &roughing, float stockRadius,
                                                JobContext *job = nullptr);

} // namespace fouraxis::radial

#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include "../../radial/PlannerMesh.h"

#include <iosfwd>

class JobContext;

namespace fouraxis::layerplanner {

// A mesh (model coordinates) as per-layer toolpaths: the slice direction as the orientation
// mode says, the mesh in the planning frame sliced into planning layers, and per layer, in
// parallel, the accessibility, the raw MDS segments, the short-run filter and the layer's
// connection with reordered chains; pieces no safe transfer reaches are left out, counted in
// the layer's row and told on its progress line. Each layer writes only its own slots, so the
// plan does not hang on the thread count. The first layer error is rethrown after the loop, a
// stop of the job ends the call with JobCancelled. Progress lines (seconds fixed, 3 decimals)
// go to log when given. Throws std::runtime_error when slicing gives no layer.
SlicedMeshPlan combineMdsSegments(const SlicePlannerParams &params, const PlannerMesh &mesh,
                                  std::ostream *log = nullptr, JobContext *job = nullptr);

// Only the layer nearest to heightMm (along the slice direction before the planning frame's
// translation), combined with the single-layer length classes and medium fallback.
SlicedMeshPlan combineMdsSegmentsSingleLayer(const SlicePlannerParams &params,
                                             const PlannerMesh &mesh, float heightMm,
                                             bool reorderComponents, std::ostream *log = nullptr,
                                             JobContext *job = nullptr);

// Adds the path's transfers, retracts, side switches, transfer length and rotary travel.
void accumulatePoseStatistics(const Path4d &poses, LayerStatistics &row);

} // namespace fouraxis::layerplanner

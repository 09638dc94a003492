#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include "../../radial/PlannerMesh.h"

#include <iosfwd>

class JobContext;

namespace fouraxis::layerplanner {

// The per-layer reachable contours of a mesh in model coordinates: slice direction as the
// orientation mode says, the mesh moved into the planning frame, sliced and built into
// planning layers, then the per-layer road. params go through validateSliceDirection first.
// Throws std::runtime_error when slicing gives no layer.
SlicedMeshPlan computeReachableContours(const SlicePlannerParams &params, const PlannerMesh &mesh,
                                        std::ostream *log = nullptr, JobContext *job = nullptr);

} // namespace fouraxis::layerplanner

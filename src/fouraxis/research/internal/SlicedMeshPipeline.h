#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include "../../radial/PlannerMesh.h"

#include <iosfwd>

class JobContext;

namespace fouraxis::layerplanner {

// A whole part (model coordinates) as one four-axis path: the slice direction as the
// orientation mode says, the mesh in the planning frame sliced into planning layers, and per
// layer, in parallel, accessibility, raw MDS segments, the short-run filter, sweep splitting,
// the layer's connection and the repair of unsafe cuts; then the layers chained in slice order,
// each joined to the last layer with poses by a safe transfer, or machined backwards when only
// that is reachable. Where no transfer leaves the last layer's end, the tool first goes back
// along that layer, cut moves as links, to the latest pose it can leave from (where it came
// down onto the layer, its first pose, or a few poses whose tool points out from the axis);
// a layer whose first pose no transfer reaches is entered at such a pose and goes back along
// itself to its first pose before it is cut.
// The moves out of and into a layer are tested against the material of
// every slice too (each slice united with one neighbour each way, at its own height). Pieces
// of a layer, or whole layers, that no safe transfer reaches are left out, counted in the
// layer's row and told on the progress lines, not a failure of the plan. Each layer writes
// only its own slots, so the plan does not hang on the thread count; the first layer error is
// rethrown after the loop, a stop of the job ends the call with JobCancelled. Progress lines
// (seconds fixed, 3 decimals) go to log when given.
SlicedMeshPlan planSlicedMesh(const SlicePlannerParams &params, const PlannerMesh &mesh,
                              std::ostream *log = nullptr, JobContext *job = nullptr);

} // namespace fouraxis::layerplanner

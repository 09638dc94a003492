#pragma once

#include "../PlannerMesh.h"
#include "../PlannerRecords.h"

#include <ostream>

class JobContext;

namespace fouraxis::radial {

// The radial planner from the part's mesh to its roughing poses: the rotation axis (given or
// searched), the planning frame, the slices at layer height and the roughing (axial coverage in
// radius layers behind over-the-top transfers, or closed offset loops per slice behind checked
// transfers). `params` must have passed validateSliceDirection. With a job the work reports its
// stages and stops when cancelled (JobCancelled); progress lines go to `log` when one is given.
// The poses are the same on any thread count.
PlannerResult planRadialRoughing(const PlannerParams &params, const PlannerMesh &mesh,
                                 JobContext *job = nullptr, std::ostream *log = nullptr);

// The roughing copy of the parameters: tip and shank radius both the roughing tool's.
PlannerParams roughingParamsOf(const PlannerParams &params);

} // namespace fouraxis::radial

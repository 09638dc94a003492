#pragma once

#include "PlannerMesh.h"
#include "PlannerRecords.h"

#include <ostream>

class JobContext;

namespace fouraxis::radial {

// The radial planner from the part's mesh to its poses: the rotation axis (given or searched),
// the planning frame, the slices, the roughing (axial coverage in radius layers behind
// over-the-top transfers, or closed offset loops per slice behind checked transfers) and,
// unless roughingOnly, one closed finishing path per slice behind collision-free transfers.
// `params` must have passed validateSliceDirection. With a job the work
// reports its stages and stops when cancelled (JobCancelled); progress lines go to `log` when
// one is given. The poses are the same on any thread count.
PlannerResult planRadialRoughing(const PlannerParams &params, const PlannerMesh &mesh,
                                 bool roughingOnly, JobContext *job = nullptr,
                                 std::ostream *log = nullptr);

// The research form of the same driver, for a record that passed
// validateResearchSliceDirection: its axial roughing is the research coverage (no end turns, no
// surface preview) over the production form's collision slices; its closed loops are the
// research form's.
PlannerResult planResearchRadialRoughing(const PlannerParams &params, const PlannerMesh &mesh,
                                         bool roughingOnly, JobContext *job = nullptr,
                                         std::ostream *log = nullptr);

// The roughing copy of the parameters: tip and shank radius both the roughing tool's.
PlannerParams roughingParamsOf(const PlannerParams &params);

} // namespace fouraxis::radial

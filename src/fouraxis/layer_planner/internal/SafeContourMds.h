#pragma once

#include "AtomRecords.h"

#include "../../radial/PlannerMesh.h"

#include <iosfwd>
#include <optional>

class JobContext;

namespace fouraxis::layerplanner {

// The per-layer road of the contour entries: accessibility of every atom against its own layer,
// then the MDS decomposition and the short-segment filter. Layers run in parallel, one per
// chunk; each writes only its own slots, so the plan does not hang on the thread count. The
// first error of a layer is rethrown after the loop, a stop of the job ends the call with
// JobCancelled. No poses are made. Progress and timing lines (seconds fixed, 3 decimals), each
// layer's led by `word`, go to `log` when given.
void runLayerSteps(SlicedMeshPlan &plan, const SlicePlannerParams &params, const char *word,
                   std::ostream *log, JobContext *job);

// The safe-contour MDS of ready-made layer contours in model coordinates (the finish or window
// profiles of the stage): sliceNormal is normalised in place, the frame is the rotation to +Z
// with the contours centred in X and Y and set on Z = 0, or the finish configuration's
// override. params go through validateSliceDirection with the normal as their direction.
// Throws std::runtime_error for empty contours, no points or no layer with atoms,
// std::invalid_argument for a zero normal and for what validateSliceDirection refuses.
SlicedMeshPlan planSafeContourMds(const SlicePlannerParams &params, const SliceLayerMap &contours,
                                  Vec3f &sliceNormal,
                                  const std::optional<PlanningFrame> &frameOverride = std::nullopt,
                                  std::ostream *log = nullptr, JobContext *job = nullptr);

} // namespace fouraxis::layerplanner

#pragma once

#include "AtomRecords.h"

#include <iosfwd>
#include <optional>

class JobContext;

namespace fouraxis::layerplanner {

// Every point p of every contour as R p + t of the frame; keys and orders unchanged.
SliceLayerMap transformSliceLayerMap(const PlanningFrame &frame, const SliceLayerMap &map);

// The closed-backbone MDS of both stages: per layer of closedContours (model coordinates) a
// planning layer of contour atoms, a material collision layer and the MDS segments of its
// accessible atoms, each atom with one chosen direction. The collision layer is the stage's
// collision contours of that layer (the middle configuration adds the backbone itself); for a
// tapered finish tool outside fast mode it is every model slice within the shank's reach of
// the layer, the accessibility also asks the collision mesh and the segments are split where
// a move between neighbours is blocked. sliceNormal is normalised in place; the frame is the
// rotation to +Z with the backbone centred in X and Y and set on Z = 0, or the finish
// configuration's override. params go through validateSliceDirection with the normal as their
// direction.
//
// Layers run in parallel in two phases, one layer per chunk, each writing only its own slots,
// so the plan does not hang on the thread count. The first error of a layer is rethrown
// unchanged after its loop; a stop of the job ends the call with JobCancelled. The timing
// report (15 lines finishing, one line for the middle stage; seconds fixed, 3 decimals) goes
// to `log` when given. Throws std::runtime_error "Closed backbone contours are empty", "Closed
// backbone contours contain no points", "Closed contours produced no valid backbone layers",
// std::invalid_argument "sliceNormal cannot be the zero vector" and what validation refuses.
SlicedMeshPlan
planClosedBackboneMds(const SlicePlannerParams &params, const SliceLayerMap &closedContours,
                      const SliceLayerMap &collisionContours, const SliceLayerMap &modelSlices,
                      Vec3f &sliceNormal,
                      const std::optional<PlanningFrame> &frameOverride = std::nullopt,
                      std::ostream *log = nullptr, JobContext *job = nullptr);

} // namespace fouraxis::layerplanner

#pragma once

#include "../../radial/PlannerMesh.h"
#include "../../radial/PlannerRecords.h"
#include "../../radial/internal/SegmentIndex.h"

#include <iosfwd>
#include <vector>

class JobContext;

namespace fouraxis {
struct MeshCollisionGeometry;
}

namespace fouraxis::radial {

struct SliceLayer;

// One closed finishing path per slice, in parallel, each slice writing only its own path and
// its row of stats. The free directions are also tested against the whole model when its
// index is given, since the tool reaches past its own slice plane. The first failure by slice
// position is rethrown, so which error comes out does not hang on the thread count. The
// segments see the part only in the slice planes, while the ball reaches its radius past them
// (a shoulder that lies in a plane is missed): with the model's mesh each path is also sampled
// against it with the finishing tool to its whole length, and a slice whose path would touch
// the part is skipped with a note instead.
std::vector<std::vector<ToolPose>>
planFinishingLayers(std::vector<SliceLayer> &slices, const PlannerParams &params,
                    std::vector<LayerStats> &stats, const SegmentIndex *model = nullptr,
                    JobContext *job = nullptr, std::ostream *log = nullptr,
                    const MeshCollisionGeometry *mesh = nullptr);

// Whether the path, its poses and the straight moves between them sampled every 0.05 mm and
// half a degree, brings the finishing tool into the part.
bool pathTouchesModel(const std::vector<ToolPose> &path, const MeshCollisionGeometry &mesh,
                      const PlannerParams &params, const ToolPose *before = nullptr,
                      const ToolPose *after = nullptr);

// Appends the non-empty layer paths in slice order, each behind a collision-free transfer from
// the pose before it, reversed when only its end can be reached. Throws std::runtime_error
// naming both slices when neither end can.
void appendFinishingLayers(PlannerResult &result, std::vector<std::vector<ToolPose>> layerPaths,
                           const PlannerParams &params, const SegmentRefs &modelSegments,
                           const SegmentIndex &index, float envelopeRadius,
                           std::size_t &previousSlice, bool &appended,
                           const MeshCollisionGeometry *mesh = nullptr);

// After roughing the part still carries its allowance, and the finishing tool comes down
// onto each cut along its own axis: the part of that way within depth of the cut's first pose
// becomes a feed (its end poses marked cutting), split where it crosses depth, so the tool
// never enters the stock at rapid. Ways in from the side are left as they are.
void feedFinishingEntries(std::vector<ToolPose> &poses, float depth);

// The radial planner of planRadialRoughing with one closed finishing path per slice behind
// collision-free transfers, its slices offset by the finishing tool; roughing first unless the
// parameters turn it off.
PlannerResult planRadialWithFinishing(const PlannerParams &params, const PlannerMesh &mesh,
                                      JobContext *job = nullptr, std::ostream *log = nullptr);

} // namespace fouraxis::radial

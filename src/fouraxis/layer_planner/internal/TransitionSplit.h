#pragma once

#include "AtomCollisionBvh.h"

#include <vector>

namespace fouraxis::layerplanner {

// The split of the closed-backbone segments for tapered finish tools: each segment's cutting
// poses, and every move from one to the next, are tested against the layer's material
// collision atoms and the part's collision mesh; a segment is cut where a move is blocked.

// The new segment list: pieces of at least two atoms between blocked moves, flagged closed
// (the whole contour, its closing move clear), mesh_proven or size_judged. Throws what
// buildSegmentPoses throws.
std::vector<MdsSegment>
splitSegmentsByTransitions(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                           const SlicePlannerParams &params, const AtomCollisionBvh &bvh,
                           const TaperProfile *profile, BvhCounters *counters);

// Whether the tool can cut from a to b. Fast mode judges the move by its size alone. Else the
// move is sampled (both ends included) against the atoms and the mesh, then proven against the
// mesh when there is one; without a mesh the samples lie so close that no point of the tool
// moves farther than the sample step between two of them. A move too long to sample, or not
// finite, is blocked.
bool transitionIsClear(const ToolPose &a, const ToolPose &b, const AtomCollisionBvh &bvh,
                       const SlicePlannerParams &params, const TaperProfile *profile,
                       BvhCounters *counters);

// The sampled pose p of the move from a to b against the mesh and the atoms, leaving out the
// atoms of the same slice that the end poses cut.
bool poseIsClear(const ToolPose &p, const ToolPose &a, const ToolPose &b,
                 const AtomCollisionBvh &bvh, const SlicePlannerParams &params,
                 const TaperProfile *profile, BvhCounters *counters);

} // namespace fouraxis::layerplanner

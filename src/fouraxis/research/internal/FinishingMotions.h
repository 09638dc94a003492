#pragma once

#include "PathSegments.h"
#include "../../radial/PlannerRecords.h"

#include <vector>

namespace fouraxis::radial {

// The direction indices (k x 5 degrees) free in any run of the segment, nearest the reference
// angle first; equally near ones in ascending order.
std::vector<int> freeDirectionsByDistance(const AtomicSegment &segment, float reference);

// Give pose i, or pose i - 1, another free direction so that the motions into and out of it
// become safe; false (and the path unchanged) when no free direction does.
bool reorientPose(std::vector<ToolPose> &path, std::size_t i, const SliceLayer &slice,
                  const PlannerParams &params);
bool reorientPreviousPose(std::vector<ToolPose> &path, std::size_t i, const SliceLayer &slice,
                          const PlannerParams &params);

// Every continuous cutting motion that would sweep the tool through the slice is repaired by
// turning one of its poses, within a budget, and otherwise reached by a safe transfer instead.
// Throws std::runtime_error naming the slice when no transfer reaches such a pose.
std::vector<ToolPose> replaceUnsafeCuttingMotions(std::vector<ToolPose> path,
                                                  const SliceLayer &slice,
                                                  const PlannerParams &params);

// The path segments cut wherever the motion between two consecutive poses is not clear, so
// each piece can be milled in one continuous sweep.
std::vector<PathSegment> splitPathSegments(const SliceLayer &slice,
                                           const std::vector<PathSegment> &segments,
                                           const PlannerParams &params);

} // namespace fouraxis::radial

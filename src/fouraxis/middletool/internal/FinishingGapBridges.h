#pragma once

#include "MiddleToolPlan.h"

#include <cstdint>
#include <vector>

namespace fouraxis::middletool {

// Closes the short gaps of the finishing contour: two finishing cut poses of one layer at one
// axial position (within 0.0001 mm), at most 1 mm apart in the slice plane, with only
// finishing non-cutting poses of that layer between them, are joined by cutting poses every
// 0.02 mm, each turned from the previous direction towards the far end's until it passes the
// slice test. `poses` is replaced by the bridged list; a repeated pose (same motion, same
// centre) is dropped everywhere. A sample with no safe direction goes to plan.bridgeFailures
// and the rest of that bridge still runs; plan.bridges and plan.bridgeSamples count the rest.
// `segments` runs parallel to `layers`. Throws std::runtime_error "Missing slice for middle
// finishing bridge" when a gap's layer is not in `layers`.
void bridgeMiddleGaps(std::vector<CuttingPose> &poses, const std::vector<std::int32_t> &layers,
                      const std::vector<SliceSegments> &segments, MiddleToolPlan &plan,
                      float radius, float reach);

} // namespace fouraxis::middletool

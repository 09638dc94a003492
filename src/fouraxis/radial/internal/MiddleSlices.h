#pragma once

#include "../PlannerRecords.h"

#include <cstdint>
#include <optional>
#include <unordered_set>

class JobContext;

namespace fouraxis::radial {

// The middle stage's loops: closed offset loops around the finishing poses of the chosen
// slices (every slice when none are named), cut only inside the pockets a radially approaching
// tool cannot see and only where the tool clears the part. The result keeps the prepared
// frame, slices and rows; its poses are the new loops, slice by slice, then every prepared pose.
// `params` must have passed validateResearchSliceDirection. With a job the slices report
// progress and stop when cancelled (JobCancelled). The same on any thread count.
PlannerResult planMiddleSlices(const PlannerParams &params, const PlannerResult &prepared,
                               const std::optional<std::unordered_set<std::int32_t>> &slices =
                                   std::nullopt,
                               JobContext *job = nullptr);

} // namespace fouraxis::radial

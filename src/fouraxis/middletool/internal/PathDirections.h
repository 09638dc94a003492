#pragma once

#include "../ConnectedPath.h"
#include "MiddleCollisionModel.h"

#include <array>
#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis::middletool {

// Per position from 1 of a region's path list, one cell per combination of directions,
// indexed by (reversed here) + 2 x (reversed before): kLinkUntested allowed until tested,
// kLinkClear tested and allowed, kLinkRejected refused.
inline constexpr std::uint8_t kLinkUntested = 0xFF;
inline constexpr std::uint8_t kLinkClear = 1;
inline constexpr std::uint8_t kLinkRejected = 0;
using LinkCells = std::array<std::uint8_t, 4>;

// The directions of the paths of one region, in list order, by dynamic programming: fewest
// refused links, then shortest links (1e-9 mm), then least turning; the earlier choice wins
// ties. links holds one entry per position (entry 0 unused).
std::vector<MiddlePathVisit> chooseRegionDirections(const std::vector<std::uint64_t> &list,
                                                    const std::vector<MiddleConnectPath> &paths,
                                                    const std::vector<LinkCells> &links);

// chooseRegionDirections, again until every direct link it relies on has passed the sampled
// link sweep (each tested once, on the OpenMP team); adds to the verification counters and
// timings of result. JobCancelled once the job is cancelled.
std::vector<MiddlePathVisit> directRegionPaths(const std::vector<std::uint64_t> &list,
                                               const std::vector<MiddleConnectPath> &paths,
                                               const MiddleCollisionModel &model,
                                               const std::vector<ToolCapsule> &capsules,
                                               const MiddleConnectionSettings &settings,
                                               MiddleConnectionResult &result,
                                               JobContext *job = nullptr);

} // namespace fouraxis::middletool

#pragma once

// The support-aware levels of one group of contours: every pass of a request from its start
// depth down, shaped around the helper's supports. Any thread, one helper per thread.

#include <toolpath/path/PathHelper.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace toolpath {
struct PassRequest;
struct PathGenParams;
} // namespace toolpath

namespace cam {

struct DepthLevels;
struct PassPattern;

// What the level passes take besides the request and the contours.
struct SupportLevelPlan
{
    std::int32_t mode = 0;      // the pass mode (PassMode)
    std::int32_t orderCode = 4; // the pass processor's ring order
    float layerStep = 0.0f;     // between levels below the start depth
    std::int32_t layerCount = 0;
    float contourOffset = 0.0f; // signed side offset, negative inward
    float stepSpacing = 0.0f;   // between fill lines or rings
    bool keepDirection = false;
    float secondRadius = 0.0f; // the next tool's radius, 0 for none
    // A line fill keeps in helper.offsetPaths what its deepest level leaves for the next tool.
    bool keepRest = false;
};

// The plan of a request's levels as the shape runs cut them: its pass pattern, its depth
// levels and the radius of the next tool (0 for none), whose rest a line fill keeps.
SupportLevelPlan supportLevelPlan(const toolpath::PathGenParams &params, const PassPattern &pattern,
                                  const DepthLevels &levels, float nextToolRadius);

// The requests of the plan's passes in order, none given a ring set: over the contours, or
// for helical contours and offset clearing over each ring of theirs alike.
std::vector<toolpath::PassRequest> supportLevelRequests(const toolpath::PathGenParams &params,
                                                        const SupportLevelPlan &plan);

// The passes of the levels over the contours into helper.moves (layerCount levels below the
// start depth, an offset-ring level never below the end depth, then the finishing level at
// the end depth when the request asks for it, and one rapid up to the request's retract
// height). step runs after every pass with the passes done and the passes of the whole call,
// and may throw to stop the run. Throws ToolpathError as the pass processor does.
void generateSupportAwareLevels(
    toolpath::PathHelper &helper, const std::vector<toolpath::polygon> &contours,
    const toolpath::PathGenParams &params, const SupportLevelPlan &plan,
    const std::function<void(std::int32_t done, std::int32_t total)> &step);

// Rings cleared side by side at once: how far the making runs past a failed ring or a Stop
// before it is heard, and how long each window waits for its slowest pass.
inline constexpr std::size_t kRingsAtOnce = 4096;

// Every ring's passes at the offset clearing requests, made on the shared workers
// `ringsAtOnce` rings at a time (at least one) and joined in the rings' order into
// helper.moves, each ring followed by a rapid up to params.startZ: what
// processPassWithSupports gives ring after ring, request after request.
// passDone runs for every pass in order as the passes are made, on the calling thread, and
// may throw to stop: the moves then hold the passes up to that one, as ring after ring. A
// ring's failure comes out once the rings before it are joined, as ring after ring.
void clearRingsSideBySide(toolpath::PathHelper &helper, const std::vector<toolpath::polygon> &rings,
                          const toolpath::PathGenParams &params,
                          const std::vector<toolpath::PassRequest> &requests,
                          const std::function<void()> &passDone,
                          std::size_t ringsAtOnce = kRingsAtOnce);

} // namespace cam

/*
 * Plans closed roughing loops for the chosen slices and places them ahead of the poses already
 * prepared. Finishing poses are grouped by layer, each chosen slice is planned in parallel from
 * its own group against the segments of the whole model, and the results are joined in slice
 * order.
 */
#include "internal/MiddleSlices.h"

#include "internal/ClosedRoughingLoops.h"
#include "internal/SegmentIndex.h"
#include "internal/SliceLayers.h"

#include "internal/ParallelItems.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace fouraxis::radial {

PlannerResult planMiddleSlices(const PlannerParams &params, const PlannerResult &prepared,
                               const std::optional<std::unordered_set<std::int32_t>> &slices,
                               JobContext *job)
{
    PlannerResult result = prepared;
    result.poses.clear();

    const ModelSegments model = modelSegmentsOf(result.slices);
    SegmentIndex index;
    index.build(model.segments);

    PlannerParams loops = params;
    // The innermost ring stands a step off boundary A, and never nearer than the allowance.
    loops.roughing_finish_allowance_mm =
        std::max(params.roughing_stepover_mm, params.roughing_finish_allowance_mm);
    loops.middle_tool_innermost_contour = false;

    std::unordered_map<std::int32_t, std::vector<ToolPose>> finishing;
    for (const ToolPose &p : prepared.poses)
        if (p.path_kind == PathKind::Finishing)
            finishing[p.layer].push_back(p);

    const std::size_t n = result.slices.size();
    // A null entry means no loops for that slice. The pointers reach into finishing, which must
    // stay unchanged until the parallel loop is done.
    std::vector<const std::vector<ToolPose> *> input(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t id = result.slices[i].index;
        // No set means every slice, an empty set none; the test goes by the slice's own index, not
        // its place i.
        if (slices && !slices->count(id))
            continue;
        const auto found = finishing.find(id);
        if (found != finishing.end() && !found->second.empty())
            input[i] = &found->second;
    }

    const ClosedLoopModel m{&model.segments, &index, model.envelopeRadius, model.topZ,
                            model.envelopeRadius};
    // Each slice has its own slot, so the joined order does not depend on which one finishes
    // first.
    std::vector<std::vector<ToolPose>> perSlice(n);
    detail::parallelItems(n, job, 1, [&](std::size_t i) {
        if (input[i])
            perSlice[i] = planClosedRoughingLoops(result.slices[i], *input[i], loops, 0.0f, m,
                                               ClosedLoopForm::MiddleSlices);
    });

    std::size_t total = prepared.poses.size();
    for (const auto &s : perSlice)
        total += s.size();
    result.poses.reserve(total);
    for (const auto &s : perSlice)
        result.poses.insert(result.poses.end(), s.begin(), s.end());
    // Taken between the two inserts: 300 loop poses and 1200 prepared ones give counts of 300 and
    // 1200, with the prepared ones starting at pose 300.
    result.roughing_pose_count = result.poses.size();
    result.poses.insert(result.poses.end(), prepared.poses.begin(), prepared.poses.end());
    result.finishing_pose_count = prepared.poses.size();
    return result;
}

} // namespace fouraxis::radial

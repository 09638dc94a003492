/*
 * Builds the middle tool's plan for a packaged part and keeps it, with the mesh it was cut from,
 * in a cache keyed by file name. The part is turned into the planning frame, sliced, given a
 * finishing loop per slice and then passed to the middle slice planner. Both public functions read
 * the same cache entry, so plan and mesh belong together and either may be asked for first.
 */
#include "MiddleToolPartFixtures.h"

#include "FourAxisFixtures.h"

#include <fouraxis/radial/internal/MiddleSlices.h>
#include <fouraxis/radial/internal/PlanningFrame.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <map>
#include <utility>

namespace middlepartfixtures {

namespace rd = fouraxis::radial;

namespace {

rd::PlannerParams middleParams()
{
    rd::PlannerParams p;
    p.finishing_tool = kMiddleTool;
    p.roughing_tool = p.finishing_tool;
    p.layer_height_mm = 1.0f;
    p.atomic_spacing_mm = 0.4f;
    // All radii and the length must agree with the dimensions written out in kMiddleTool; changing
    // one without the other would plan for a different tool.
    p.tool_tip_radius_mm = kRadius;
    p.tool_shank_radius_mm = kRadius;
    p.roughing_tool_radius_mm = kRadius;
    p.tool_length_mm = kReach;
    p.roughing_strategy = rd::RoughingStrategy::Rotary;
    p.roughing_stepover_mm = 0.5f;
    p.roughing_segment_spacing_mm = 0.3f;
    p.middle_tool_innermost_contour = true;
    return rd::validateResearchSliceDirection(p);
}

struct PartPlan
{
    rd::PlannerResult plan;
    fouraxis::PlannerMesh mesh;
};

const PartPlan *partPlan(const std::string &file)
{
    static std::map<std::string, PartPlan> cache;
    const auto found = cache.find(file);
    if (found != cache.end())
        return &found->second;
    // A missing part is not cached, so each later call looks for it again and returns nullptr
    // until it is found.
    const auto triangles = fouraxistest::packagedPart(file);
    if (!triangles)
        return nullptr;
    const rd::PlannerParams params = middleParams();
    rd::PlannerResult r;
    r.planning_rotation = rd::rotationToAxis({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    fouraxis::PlannerMesh mesh;
    mesh.triangles = *triangles;
    for (const auto &t : *triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    fouraxis::PlannerMesh planning =
        rd::transformMeshToPlanningFrame(mesh, r.planning_rotation, r.planning_translation);
    // Every tenth slice keeps the run short; the rings see only their own slice anyway.
    for (rd::SliceLayer &slice : rd::buildOffsetSliceLayers(planning, params, 0.0f))
        if (slice.index % 10 == 2)
            r.slices.push_back(std::move(slice));
    for (const rd::SliceLayer &slice : r.slices) {
        if (slice.contours.empty())
            continue;
        // The contour with the most segments stands for the outermost; on a tie the earlier one
        // stays, as the comparison is strict.
        std::size_t outer = 0;
        for (std::size_t c = 1; c < slice.contours.size(); ++c)
            if (slice.contours[c].size() > slice.contours[outer].size())
                outer = c;
        // The loop closes on its first pose, as the finishing contour of a slice does.
        const std::size_t first = r.poses.size();
        // An index marks the loop's start because push_back may move the poses and leave a pointer
        // dangling.
        for (const rd::AtomicSegment &s : slice.contours[outer]) {
            rd::ToolPose pose;
            pose.layer = slice.index;
            pose.path_kind = rd::PathKind::Finishing;
            pose.cc = s.surfacePoint;
            pose.cl = s.centerPoint;
            pose.dir = s.normal;
            r.poses.push_back(pose);
        }
        r.poses.push_back(r.poses[first]);
    }
    PartPlan part{rd::planMiddleSlices(params, r), std::move(planning)};
    // Map entries stay in place when others are added, so pointers handed out earlier remain valid
    // for the run.
    return &cache.emplace(file, std::move(part)).first->second;
}

} // namespace

const rd::PlannerResult *middlePlan(const std::string &file)
{
    const PartPlan *p = partPlan(file);
    return p ? &p->plan : nullptr;
}

const fouraxis::PlannerMesh *planningMesh(const std::string &file)
{
    const PartPlan *p = partPlan(file);
    return p ? &p->mesh : nullptr;
}

} // namespace middlepartfixtures

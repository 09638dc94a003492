#include "LayerPlannerFixtures.h"

#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/AngleHelpers.h>
#include <fouraxis/layer_planner/AtomCollisionBvh.h>
#include <fouraxis/layer_planner/PlanningLayers.h>
#include <fouraxis/layer_planner/SliceFrame.h>

#include <algorithm>
#include <cmath>

namespace fouraxistest {

namespace lp = fouraxis::layerplanner;

fouraxis::PlannerMesh plannerMeshOf(const std::vector<fouraxis::MeshTriangle> &triangles)
{
    fouraxis::PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const auto &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

std::optional<std::vector<lp::AtomLayer>>
packagedPlanningLayers(const std::string &path, const lp::SlicePlannerParams &params,
                       std::size_t maxLayers)
{
    const auto triangles = packagedPart(path);
    if (!triangles)
        return std::nullopt;
    lp::Vec3f translation{};
    const fouraxis::PlannerMesh frameMesh = lp::transformMeshToPlanningFrame(
        plannerMeshOf(*triangles), lp::rotationBetween({1, 0, 0}, {0, 0, 1}), translation);
    std::vector<lp::AtomLayer> all =
        lp::buildPlanningLayers(frameMesh, lp::validateSliceDirection(params));
    if (all.size() <= maxLayers)
        return all;
    std::vector<lp::AtomLayer> picked;
    for (std::size_t i = 0; i < maxLayers; ++i)
        picked.push_back(std::move(all[(2 * i + 1) * all.size() / (2 * maxLayers)]));
    return picked;
}

std::vector<lp::DirectionInterval> intervalsOfFlags(const std::array<bool, 72> &flags)
{
    std::vector<lp::DirectionInterval> out;
    int unset = -1;
    for (int i = 0; i < 72 && unset < 0; ++i)
        if (!flags[std::size_t(i)])
            unset = i;
    if (unset < 0) {
        lp::DirectionInterval all;
        for (int i = 0; i < 72; ++i)
            lp::addDirectionToMask(all.mask, i);
        all.width = 6.2831855f;
        return {all};
    }
    for (int j = 1; j <= 72;) {
        const int pos = (unset + j) % 72;
        if (!flags[std::size_t(pos)]) {
            ++j;
            continue;
        }
        lp::DirectionInterval run;
        int length = 0;
        while (j <= 72 && flags[std::size_t((unset + j) % 72)]) {
            lp::addDirectionToMask(run.mask, (unset + j) % 72);
            ++length;
            ++j;
        }
        run.start_angle = lp::wrapAngle(float(pos) * 0.08726647f - 0.043633234f);
        run.width = float(length) * 0.08726647f;
        out.push_back(run);
    }
    return out;
}

void sampleLayerAccessibility(lp::AtomLayer &layer, const lp::SlicePlannerParams &params)
{
    const lp::AtomCollisionBvh tree = lp::buildAtomCollisionBvh(layer);
    const float exclusion =
        std::max(2.2f * params.tool_tip_radius_mm, 1.1f * params.atomic_spacing_mm);
    std::vector<std::vector<float>> arcs(layer.contours.size());
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
        const auto &contour = layer.contours[c];
        arcs[c].assign(contour.size() + 1, 0.0f);
        for (std::size_t k = 0; k < contour.size(); ++k) {
            const auto &a = contour[k].offset_mid,
                       &b = contour[(k + 1) % contour.size()].offset_mid;
            arcs[c][k + 1] = arcs[c][k] + std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
        }
    }
    for (std::size_t c = 0; c < layer.contours.size(); ++c)
        for (std::size_t k = 0; k < layer.contours[c].size(); ++k) {
            lp::ContourAtom &atom = layer.contours[c][k];
            std::array<bool, 72> flags{};
            for (int j = 0; j < 72; ++j) {
                const float angle = lp::directionAngle(j);
                if (std::cos(angle) * atom.normal[0] + std::sin(angle) * atom.normal[1] <= 1e-4f)
                    continue;
                const lp::ToolPose pose = lp::makeAtomPose(atom, angle, layer.slice_index, params);
                const lp::BvhQuery query =
                    lp::poseQuery(pose, params, params.tool_length_mm, nullptr);
                const auto hits = [&](const lp::CollisionPrimitive &p) {
                    if (p.contour == c) {
                        const float perimeter = arcs[c].back();
                        if (lp::ringDistance(arcs[c][p.index], arcs[c][k], perimeter) <= exclusion)
                            return false;
                    }
                    return lp::atomHitsToolInBox(*p.atom, pose, params, params.tool_length_mm,
                                                 lp::AxisBox{p.box_min, p.box_max}, query.box);
                };
                flags[std::size_t(j)] = lp::queryAtomBvh(tree, query, hits, nullptr);
            }
            atom.accessibility = intervalsOfFlags(flags);
        }
}

} // namespace fouraxistest

#include "LayerPlannerFixtures.h"

#include "FourAxisFixtures.h"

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

} // namespace fouraxistest

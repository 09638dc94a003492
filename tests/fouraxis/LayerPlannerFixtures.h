#pragma once

#include <fouraxis/layer_planner/AtomRecords.h>
#include <fouraxis/radial/PlannerMesh.h>

#include <optional>
#include <string>
#include <vector>

namespace fouraxistest {

// The planning layers of a packaged part sliced along the mesh's X axis (the rotary axis), in
// the planning frame; nothing when the part is not installed. At most maxLayers, taken evenly
// over the part.
std::optional<std::vector<fouraxis::layerplanner::AtomLayer>>
packagedPlanningLayers(const std::string &path,
                       const fouraxis::layerplanner::SlicePlannerParams &params,
                       std::size_t maxLayers);

fouraxis::PlannerMesh plannerMeshOf(const std::vector<fouraxis::MeshTriangle> &triangles);

} // namespace fouraxistest

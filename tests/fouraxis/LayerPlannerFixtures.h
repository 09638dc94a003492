#pragma once

#include <fouraxis/layer_planner/AtomRecords.h>
#include <fouraxis/radial/PlannerMesh.h>

#include <array>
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

// The intervals of 72 per-direction flags: runs around the circle from the direction after the
// first unset one, as the layer planner stores them.
std::vector<fouraxis::layerplanner::DirectionInterval>
intervalsOfFlags(const std::array<bool, 72> &flags);

// Every atom's accessibility against its own layer: the directions facing out of the atom whose
// tool, to its whole length, misses every atom farther along the contours than the exclusion
// arc. Only input for the steps after it.
void sampleLayerAccessibility(fouraxis::layerplanner::AtomLayer &layer,
                              const fouraxis::layerplanner::SlicePlannerParams &params);

} // namespace fouraxistest

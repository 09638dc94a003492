#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include "../../radial/PlannerMesh.h"

#include <vector>

class JobContext;

namespace fouraxis::layerplanner {

// The candidate of the golden-angle spiral over the upper hemisphere to which most of the
// surface lies parallel (area-weighted); (0, 0, 1) for no samples. The radial planner's
// search: one home.
Vec3f chooseSliceDirection(const PlannerMesh &mesh, std::int32_t samples);

// The mesh rotated, centred in X and Y and set on Z = 0 by its vertices; the translation goes
// to `translation`.
PlannerMesh transformMeshToPlanningFrame(const PlannerMesh &mesh,
                                         const std::array<float, 9> &rotation, Vec3f &translation);

struct PlanningLayerTimings
{
    double extraction_seconds = 0.0;
    double compensation_seconds = 0.0;
    double mapping_seconds = 0.0;
    double build_seconds = 0.0;
};

// The layers the tool's shank reaches from a layer: ceil(shank radius / layer height), at
// least 1. A window of one layer whatever the tool would leave the material of farther
// layers out of the union, and a plan clear of it could still gouge them.
std::int32_t planningLayerWindow(const SlicePlannerParams &params);

// The planning-frame mesh sliced along +Z at the layer height, every slice united with the
// layers its shank reaches (or, given a window above 0, that many each way), each turned into
// a planning layer; layers without atoms are left out. Ascending slice index. A stop of the
// job ends the call with JobCancelled.
std::vector<AtomLayer> buildPlanningLayers(const PlannerMesh &frameMesh,
                                           const SlicePlannerParams &params,
                                           PlanningLayerTimings *timings = nullptr,
                                           JobContext *job = nullptr, std::int32_t window = 0);

// The planning-frame mesh's slices along +Z at the layer height, before any union: what
// buildPlanningLayers builds from, so layers of several windows can share one slicing.
SliceLayerMap slicePlanningMesh(const PlannerMesh &frameMesh, const SlicePlannerParams &params);

// buildPlanningLayers of slices slicePlanningMesh made with the same parameters.
std::vector<AtomLayer> buildPlanningLayers(const SliceLayerMap &slices,
                                           const SlicePlannerParams &params,
                                           PlanningLayerTimings *timings = nullptr,
                                           JobContext *job = nullptr, std::int32_t window = 0);

// The one planning layer whose Z lies nearest to height (the lower index on a tie), or none.
std::vector<AtomLayer> buildPlanningLayerNearHeight(const PlannerMesh &frameMesh,
                                                    const SlicePlannerParams &params, float height);

} // namespace fouraxis::layerplanner

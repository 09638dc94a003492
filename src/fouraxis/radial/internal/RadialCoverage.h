#pragma once

#include "../PlannerMesh.h"
#include "../PlannerRecords.h"
#include "RadialSurfaceField.h"

#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis::radial {

struct SliceLayer;

// The axial roughing's pieces, each cut without interruption, and what it counted.
struct RadialRoughingResult
{
    std::vector<std::vector<ToolPose>> components;
    std::uint64_t layerCount = 0;
    std::int32_t outerAngleSamples = 0;
    std::int32_t innerAngleSamples = 0;
    float millingSpacing = 0.0f;
    std::uint64_t coveredCells = 0;
    std::uint64_t obstacleCells = 0;
    std::uint64_t unreachableCells = 0;
    std::uint64_t neighbourConnectionCount = 0;
    std::uint64_t sweepRegionCount = 0;
    double surfaceSeconds = 0.0;
    double gridSeconds = 0.0;
    double pathSearchSeconds = 0.0;
    // Radius of each processed layer, outermost first.
    std::vector<float> layerRadii;
};

// Mills the stock outside the part in radius layers from the stock radius R inwards: straight
// axial runs at constant A over each layer's reachable cells, joined by direct moves, short
// detours or plunges, else split into components. `roughing` is the roughing copy of the
// parameters (tip and shank radius the roughing tool's). With a job, each radius layer asks
// for the cancel and reports progress.
RadialRoughingResult planRadialCoverage(const std::vector<SliceLayer> &slices,
                                        const std::vector<SliceLayer> &collisionSlices,
                                        const PlannerMesh &mesh, const PlannerParams &roughing,
                                        float stockRadius, JobContext *job = nullptr);

// Drops the middle poses of straight axial runs at one angle and radius layer.
std::vector<ToolPose> cleanUpComponent(const std::vector<ToolPose> &component);

// Pushes the turns of a component at the first or last slice out by the extension, where the
// pushed moves clear the part.
std::vector<ToolPose> extendEndTurns(const std::vector<ToolPose> &component, float zFirst,
                                     float zLast, float extension, const RadialSurfaceField &field,
                                     const std::vector<SliceLayer> &collisionSlices,
                                     const PlannerParams &roughing);

// One surface-following axial pass per field sample, in place of the radius layers.
RadialRoughingResult planSurfacePreview(const std::vector<SliceLayer> &slices,
                                        const std::vector<SliceLayer> &collisionSlices,
                                        const RadialSurfaceField &field,
                                        const PlannerParams &roughing, float stockRadius);

} // namespace fouraxis::radial

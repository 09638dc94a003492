/*
 * Turns a mesh in the planning frame into the layers used for planning. The mesh is cut into
 * contours along Z, the contours are combined over a window of layers derived from the tool
 * radius, and each combined layer is then built into an AtomLayer. Callers can start from a mesh
 * or from slices they already have, or ask for the single layer nearest a height. Timings and the
 * job are optional in the full builds, and a null pointer switches either off.
 */
#include "internal/PlanningLayers.h"

#include "../layer_planner/internal/AtomLayers.h"
#include "../layer_planner/internal/SliceFrame.h"

#include "../radial/internal/PlanningFrame.h"
#include <platform/Job.h>
#include "../sections/LayeredSections.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace fouraxis::layerplanner {

namespace {

using Clock = std::chrono::steady_clock;

double layersSecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A window of zero or less means the one derived from the tool and the layer height.
SliceLayerMap unitedSlices(const SliceLayerMap &slices, const SlicePlannerParams &params,
                           JobContext *job = nullptr, std::int32_t window = 0)
{
    return buildLayerProfiles(slices, window > 0 ? window : planningLayerWindow(params),
                              params.layer_height_mm, job);
}

// Shared by both public overloads. The caller supplies t0, which decides whether extraction time
// includes slicing the mesh.
std::vector<AtomLayer> buildLayers(const SliceLayerMap &slices, const SlicePlannerParams &params,
                                   PlanningLayerTimings *timings, JobContext *job,
                                   std::int32_t window, Clock::time_point t0)
{
    // Combining the slices gets the first 30 percent of the progress range and the loop below the
    // rest. The part exists only when there is a job.
    std::optional<JobPart> unionPart;
    if (job)
        unionPart.emplace(*job, 0.0, 0.3);
    const SliceLayerMap united = unitedSlices(slices, params, job ? &*unionPart : nullptr, window);
    if (timings)
        timings->extraction_seconds = layersSecondsSince(t0);
    const auto t1 = Clock::now();
    std::vector<AtomLayer> layers;
    std::size_t done = 0;
    for (const auto &[index, contours] : united) {
        // Cancellation is checked between layers, so a layer already started is finished first.
        // Progress counts completed layers: with 10 layers, the fifth starts at 0.3 + 0.7 * 0.4 =
        // 0.58.
        if (job) {
            job->throwIfCancelled();
            job->progress(0.3 + 0.7 * double(done++) / double(united.size()));
        }
        AtomLayer layer = BuildPlanningLayer(index, contours, params,
                                             timings ? &timings->compensation_seconds : nullptr,
                                             timings ? &timings->mapping_seconds : nullptr);
        // Layers without contours are dropped, so a position in the returned vector is not the
        // layer index.
        if (!layer.contours.empty())
            layers.push_back(std::move(layer));
    }
    if (timings)
        timings->build_seconds = layersSecondsSince(t1);
    // The loop reports before each layer and so stops short of 1.0, at 0.93 for 10 layers; with no
    // layers it reports nothing.
    if (job)
        job->progress(1.0);
    return layers;
}

} // namespace

// Without a positive sample count the mesh is not examined and the direction is +Z.
Vec3f chooseSliceDirection(const PlannerMesh &mesh, std::int32_t samples)
{
    if (samples <= 0)
        return {0.0f, 0.0f, 1.0f};
    return radial::chooseRotationAxis(mesh, samples);
}

PlannerMesh transformMeshToPlanningFrame(const PlannerMesh &mesh,
                                         const std::array<float, 9> &rotation, Vec3f &translation)
{
    return radial::transformMeshToPlanningFrame(mesh, rotation, translation);
}

// Number of layers the wider of the two tool radii spans, rounded up. A radius of 3 mm with 0.4 mm
// layers gives 7.5, hence 8. The floor on the height prevents division by zero, and clamping
// before the cast keeps the value within integer range.
std::int32_t planningLayerWindow(const SlicePlannerParams &params)
{
    const float shank = std::max(params.tool_shank_radius_mm, params.tool_tip_radius_mm);
    const float w = std::ceil(shank / std::max(0.001f, params.layer_height_mm));
    // Past a thousand layers the union covers any part the planner could slice.
    return std::int32_t(std::clamp(w, 1.0f, 1000.0f));
}

// Cuts along +Z only, so the mesh must already be in the planning frame. The tolerance is kept at
// 0.0001 or more.
SliceLayerMap slicePlanningMesh(const PlannerMesh &frameMesh, const SlicePlannerParams &params)
{
    const LayerContourMap slices =
        sliceMeshLayers(frameMesh.triangles, {0.0f, 0.0f, 1.0f}, params.layer_height_mm,
                        std::max(0.0001f, params.contact_tolerance_mm));
    SliceLayerMap map;
    for (const auto &[index, loops] : slices) {
        // Creates the entry even when a layer has no loops, so later code has to cope with empty
        // layers.
        auto &contours = map[index];
        for (const auto &loop : loops)
            contours.emplace_back(loop.begin(), loop.end());
    }
    return map;
}

std::vector<AtomLayer> buildPlanningLayers(const PlannerMesh &frameMesh,
                                           const SlicePlannerParams &params,
                                           PlanningLayerTimings *timings, JobContext *job,
                                           std::int32_t window)
{
    // Taken before slicing, so the extraction time covers both cutting the mesh and combining the
    // slices.
    const auto t0 = Clock::now();
    return buildLayers(slicePlanningMesh(frameMesh, params), params, timings, job, window, t0);
}

// For slices cut beforehand; the clock starts here, so extraction time covers only the combining.
std::vector<AtomLayer> buildPlanningLayers(const SliceLayerMap &slices,
                                           const SlicePlannerParams &params,
                                           PlanningLayerTimings *timings, JobContext *job,
                                           std::int32_t window)
{
    return buildLayers(slices, params, timings, job, window, Clock::now());
}

// Slices and combines the whole mesh but builds just one layer. The result holds one layer, or is
// empty when there is no usable contour.
std::vector<AtomLayer> buildPlanningLayerNearHeight(const PlannerMesh &frameMesh,
                                                    const SlicePlannerParams &params, float height)
{
    const SliceLayerMap united = unitedSlices(slicePlanningMesh(frameMesh, params), params);
    // Points into united, which must therefore outlive the build call below.
    const SliceLayerMap::value_type *best = nullptr;
    float bestDistance = 0.0f;
    for (const auto &layer : united) {
        if (layer.second.empty() || layer.second.front().empty())
            continue;
        // The Z of the first point stands for the whole layer, as the cuts are level. For a height
        // of 0.5, layers at 0.2 and 0.6 give the one at 0.6; on a tie the layer visited first
        // stays.
        const float d = std::fabs(layer.second.front().front()[2] - height);
        if (!best || d < bestDistance) {
            best = &layer;
            bestDistance = d;
        }
    }
    if (!best)
        return {};
    AtomLayer layer = BuildPlanningLayer(best->first, best->second, params);
    if (layer.contours.empty())
        return {};
    return {std::move(layer)};
}

} // namespace fouraxis::layerplanner

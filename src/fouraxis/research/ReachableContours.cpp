/*
 * Turns the mesh so the chosen slicing direction points along +Z, builds the planning layers from
 * the turned mesh and runs the per-layer steps on them. Everything gathers in one SlicedMeshPlan:
 * the frame first, then the layers, then what runLayerSteps adds. The closing report reads its
 * timings back from the plan's statistics, so it has to come after both stages.
 */
#include "internal/ReachableContours.h"

#include "internal/PlanningLayers.h"

#include "../layer_planner/internal/SafeContourMds.h"
#include "../internal/Timing.h"
#include "../layer_planner/internal/SliceFrame.h"

#include <platform/Job.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <omp.h>

namespace fouraxis::layerplanner {

namespace {

constexpr const char *kNoSlices = "Mesh slicing produced no valid contours";

using detail::Clock;
using detail::fixed3;
using detail::secondsSince;

} // namespace

SlicedMeshPlan computeReachableContours(const SlicePlannerParams &given, const PlannerMesh &mesh,
                                        std::ostream *log, JobContext *job)
{
    // The clock starts before validation, so the direction search and the mesh transform count in
    // both preparation_seconds and planning_seconds.
    const Clock::time_point start = Clock::now();
    const SlicePlannerParams params = validateSliceDirection(given);
    SlicedMeshPlan plan;
    plan.worker_count = omp_get_max_threads();
    const Vec3f direction = params.orientation_mode == OrientationMode::Optimized
                                ? chooseSliceDirection(mesh, params.orientation_samples)
                                : params.requested_slice_direction;
    plan.selected_rotation_axis = direction;
    plan.frame.rotation = rotationBetween(direction, {0.0f, 0.0f, 1.0f});
    const PlannerMesh frameMesh =
        transformMeshToPlanningFrame(mesh, plan.frame.rotation, plan.frame.translation);
    if (log)
        *log << "Computing per-layer reachable contours...\n";

    PlanningLayerTimings timings;
    // Without a job both stay empty and the calls below get a null pointer. With one, layer
    // building takes the first 30 percent of the progress range and the layer steps take the rest.
    std::optional<JobPart> slicing, layers;
    if (job) {
        slicing.emplace(*job, 0.0, 0.3);
        layers.emplace(*job, 0.3, 1.0);
    }
    plan.layers = buildPlanningLayers(frameMesh, params, &timings, slicing ? &*slicing : nullptr);
    if (plan.layers.empty())
        throw std::runtime_error(kNoSlices);
    // Spans everything since the start. The four figures after it come from work inside that span,
    // so they must not be added to it.
    plan.statistics["preparation_seconds"] = secondsSince(start);
    plan.statistics["extraction_seconds"] = timings.extraction_seconds;
    plan.statistics["compensation_seconds"] = timings.compensation_seconds;
    plan.statistics["mapping_seconds"] = timings.mapping_seconds;
    plan.statistics["construction_seconds"] = timings.build_seconds;

    if (log)
        *log << "Processing " << plan.layers.size() << " layers with " << plan.worker_count
             << " OpenMP workers...\n";
    runLayerSteps(plan, params, "Layer ", log, layers ? &*layers : nullptr);

    double slowest = 0.0;
    // The strict comparison keeps the first of equally slow layers; slowest_layer keeps its
    // default if no row took more than zero seconds.
    for (const LayerStatistics &row : plan.layer_statistics)
        if (row.layer_seconds > slowest) {
            slowest = row.layer_seconds;
            plan.slowest_layer = row.layer;
        }
    plan.planning_seconds = secondsSince(start);
    // at() throws on a missing key. The two CPU sums are not set in this function, so
    // runLayerSteps must have stored them, even when there is no log.
    const auto &s = plan.statistics;
    std::ostringstream report;
    report << "Reachable contours complete: " << plan.layers.size() << " layers in "
           << fixed3(plan.planning_seconds) << " s\n"
           << "  preparation (transform + slice): " << fixed3(s.at("preparation_seconds")) << " s\n"
           << "    contour extraction: " << fixed3(s.at("extraction_seconds")) << " s\n"
           << "    contour compensation + sampling: " << fixed3(s.at("compensation_seconds"))
           << " s\n"
           << "    atom construction + nearest contour mapping: " << fixed3(s.at("mapping_seconds"))
           << " s\n"
           << "    layer/MDS construction: " << fixed3(s.at("construction_seconds")) << " s\n"
           << "  accessibility CPU sum: " << fixed3(s.at("accessibility_cpu_seconds")) << " s\n"
           << "  decomposition CPU sum: " << fixed3(s.at("decomposition_cpu_seconds")) << " s\n"
           << "  slowest layer: " << plan.slowest_layer << " (" << fixed3(slowest) << " s)";
    if (log)
        *log << report.str() << '\n';
    return plan;
}

} // namespace fouraxis::layerplanner

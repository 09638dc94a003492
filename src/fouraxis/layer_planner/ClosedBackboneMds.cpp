/*
 * Plans the cutting segments of closed backbone contours, slice by slice. It first turns the
 * contours into a common frame in which the slice normal points along Z, then works in two
 * parallel phases. The first builds a planning layer and a collision layer for each slice; the
 * second finds which directions are accessible and decomposes each layer into segments, with a
 * further split for tapered finishing tools. Workers write just to the slot of their own index,
 * and the serial code between the phases drops slices without usable layers, so later arrays share
 * one index.
 */
#include "internal/ClosedBackboneMds.h"

#include "internal/AtomAccessibility.h"
#include "internal/AtomCollisionBvh.h"
#include "internal/AtomLayers.h"
#include "internal/ClosedContourMds.h"
#include "internal/SliceFrame.h"
#include "internal/TransitionSplit.h"

#include "../internal/ParallelItems.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <omp.h>

namespace fouraxis::layerplanner {

namespace {

constexpr const char *kBackboneEmpty = "Closed backbone contours are empty";
constexpr const char *kBackboneZeroNormal = "sliceNormal cannot be the zero vector";
constexpr const char *kBackboneNoPoints = "Closed backbone contours contain no points";
constexpr const char *kBackboneNoLayers = "Closed contours produced no valid backbone layers";

using BackboneClock = std::chrono::steady_clock;

double backboneSecondsSince(BackboneClock::time_point start)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(BackboneClock::now() - start)
                      .count()) /
           1e9;
}

// One worker's result for one slice. A slice that is given up leaves planning or collision empty,
// which is the sign for the merge to drop it.
struct PreparedBackboneLayer
{
    AtomLayer planning;
    AtomLayer collision;
    std::int32_t slice_index = -1;
    double transform_seconds = 0;
    double planning_layer_seconds = 0;
    double collection_seconds = 0;
    double collision_layer_seconds = 0;
    double layer_total_seconds = 0;
    std::uint64_t planning_atoms = 0;
    std::uint64_t collision_atoms = 0;
    double compensation_seconds = 0;
    double mapping_seconds = 0;
};

// The figures that outlive the prepared layers, whose contents are moved away. Entry l belongs to
// plan.layers[l].
struct BackboneLayerTiming
{
    std::int32_t slice_index = -1;
    double transform_seconds = 0;
    double planning_layer_seconds = 0;
    double collection_seconds = 0;
    double collision_layer_seconds = 0;
    double layer_total_seconds = 0;
    std::uint64_t planning_atoms = 0;
    std::uint64_t collision_atoms = 0;
};

// Points into the map of transformed model slices without owning them, so that map must stay alive
// and unchanged while the list is in use.
struct OrderedSlice
{
    float height = 0;
    const std::vector<std::vector<Vec3f>> *contours = nullptr;
};

std::uint64_t atomCount(const AtomLayer &layer)
{
    std::uint64_t n = 0;
    for (const auto &c : layer.contours)
        n += c.size();
    return n;
}

bool isTaperedTool(const ToolShape &tool)
{
    return tool.kind == tridexel::TaperedBallEnd || tool.kind == tridexel::TaperedFlatEnd;
}

std::string backboneFixed3(double seconds)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << seconds;
    return s.str();
}

} // namespace

// Moves each slice into the planning frame under its old key, so lookups by slice index still
// work.
SliceLayerMap transformSliceLayerMap(const PlanningFrame &frame, const SliceLayerMap &map)
{
    SliceLayerMap out;
    for (const auto &[index, contours] : map)
        out[index] = transformContours(frame, contours);
    return out;
}

// sliceNormal is both input and output: it is scaled to unit length in place, and the caller sees
// that even if a later step throws. Empty input, a zero normal, contours without points and a run
// that leaves no layer all end in an exception.
SlicedMeshPlan planClosedBackboneMds(const SlicePlannerParams &given,
                                     const SliceLayerMap &closedContours,
                                     const SliceLayerMap &collisionContours,
                                     const SliceLayerMap &modelSlices, Vec3f &sliceNormal,
                                     const std::optional<PlanningFrame> &frameOverride,
                                     std::ostream *log, JobContext *job)
{
    const BackboneClock::time_point t0 = BackboneClock::now();
    const bool finish = given.isFinish();
    // Tapered handling applies to finishing alone; in other modes a tapered tool goes the same way
    // as the rest. It is also the one case that needs modelSlices.
    const bool tapered = finish && isTaperedTool(given.collision_tool);
    if (closedContours.empty() || collisionContours.empty() || (tapered && modelSlices.empty()))
        throw std::runtime_error(kBackboneEmpty);
    const float n2 = sliceNormal[0] * sliceNormal[0] + sliceNormal[1] * sliceNormal[1] +
                     sliceNormal[2] * sliceNormal[2];
    // Written as a negated comparison so that a normal containing NaN is refused as well.
    if (!(n2 > 1e-12f))
        throw std::invalid_argument(kBackboneZeroNormal);
    const float inverse = 1.0f / std::sqrt(n2);
    for (float &c : sliceNormal)
        c *= inverse;
    // Validation works on a copy that already holds the unit normal. From here on params is used
    // in place of given.
    SlicePlannerParams checked = given;
    checked.requested_slice_direction = sliceNormal;
    const SlicePlannerParams params = validateSliceDirection(checked);

    SlicedMeshPlan plan;
    plan.worker_count = omp_get_max_threads();
    plan.selected_rotation_axis = sliceNormal;
    plan.frame.rotation = rotationBetween(sliceNormal, {0.0f, 0.0f, 1.0f});
    // Starting from the largest float values lets the first point replace them. If no point turns
    // up, lo stays above hi, which is how empty contours are noticed below. For Z just the lowest
    // value is needed.
    float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float hi[2] = {-3.4028235e38f, -3.4028235e38f};
    for (const auto &[index, layer] : closedContours)
        for (const auto &contour : layer)
            for (const Vec3f &p : contour) {
                const Vec3f q = applyRotation(plan.frame.rotation, p);
                for (int k = 0; k < 2; ++k) {
                    lo[k] = std::fmin(lo[k], q[std::size_t(k)]);
                    hi[k] = std::fmax(hi[k], q[std::size_t(k)]);
                }
                lo[2] = std::fmin(lo[2], q[2]);
            }
    if (lo[0] > hi[0])
        throw std::runtime_error(kBackboneNoPoints);
    // Centres the contours in X and Y and puts their lowest point at Z = 0. An X range of 2 to 10
    // gives a shift of -6, and a lowest Z of 3 a shift of -3.
    plan.frame.translation = {-(lo[0] + hi[0]) * 0.5f, -(lo[1] + hi[1]) * 0.5f, -lo[2]};
    const BackboneClock::time_point frameReady = BackboneClock::now();
    // A given frame replaces the computed one in finishing mode. The check for missing points has
    // already run by then, so an override does not make empty contours acceptable.
    if (finish && frameOverride)
        plan.frame = *frameOverride;

    // The same tool at two lengths: one for finding accessible directions, one for checking the
    // moves in the split. Both stay unset for tools that are not tapered.
    std::optional<TaperProfile> accessProfile, collisionProfile;
    if (tapered) {
        accessProfile = makeTaperProfile(params, params.accessibility_length_mm);
        collisionProfile = makeTaperProfile(params, params.tool_length_mm);
    }
    BackboneClock::time_point mark = BackboneClock::now();
    // Other tools do not look at the model slices, so they get an empty map and skip the cost of
    // transforming it.
    const SliceLayerMap frameSlices =
        tapered ? transformSliceLayerMap(plan.frame, modelSlices) : SliceLayerMap{};
    const double collisionTransformSeconds = backboneSecondsSince(mark);
    mark = BackboneClock::now();
    // Lists the slices by height for the binary search in phase 1. The first point of the first
    // contour stands for the height of the whole slice, so slices lacking it are left out.
    std::vector<OrderedSlice> ordered;
    for (const auto &[index, contours] : frameSlices)
        if (!contours.empty() && !contours.front().empty())
            ordered.push_back({contours.front().front()[2], &contours});
    // Stable, so equal heights keep their key order whatever the library.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const OrderedSlice &a, const OrderedSlice &b) { return a.height < b.height; });
    const double collisionOrderingSeconds = backboneSecondsSince(mark);

    // The first phase reports into the first 30 percent of the job and the second into the rest.
    // Without a job both stay empty and a null pointer is passed on.
    std::optional<JobPart> preparing, planning;
    if (job) {
        preparing.emplace(*job, 0.0, 0.3);
        planning.emplace(*job, 0.3, 1.0);
    }

    // Phase 1: the planning and material collision layers of every backbone layer.
    const BackboneClock::time_point preparationStart = BackboneClock::now();
    // The workers need access by number, which the map does not offer. The pointers refer to its
    // entries, so closedContours must not change meanwhile.
    std::vector<const SliceLayerMap::value_type *> inputs;
    for (const auto &entry : closedContours)
        inputs.push_back(&entry);
    // Sized up front, so each worker can fill its own element without a lock and the vector does
    // not move.
    std::vector<PreparedBackboneLayer> prepared(inputs.size());
    // Decides where the obstacles of a tapered tool come from: the nearby model slices, or, when
    // the mesh check is skipped, the collision contours of the same slice.
    const bool collectSlices = tapered && !params.skip_mesh_collision;
    detail::parallelItems(
        inputs.size(), preparing ? &*preparing : nullptr, 1,
        [&](std::size_t i) {
            const BackboneClock::time_point layerStart = BackboneClock::now();
            const auto &[k, contours] = *inputs[i];
            PreparedBackboneLayer &r = prepared[i];
            r.slice_index = k;
            // A slice without a collision entry under the same key is left empty and later
            // dropped, not treated as free of obstacles.
            const auto collisionLayer = collisionContours.find(k);
            if (collisionLayer == collisionContours.end())
                return;
            // Outside finishing, compensation and mapping are the two times recorded here; the
            // other fields keep their zeros.
            if (!finish) {
                if (collisionLayer->second.empty())
                    return;
                const std::vector<Contour3f> c = transformContours(plan.frame, contours);
                std::vector<Contour3f> material =
                    transformContours(plan.frame, collisionLayer->second);
                r.planning =
                    BuildPlanningLayer(k, c, params, &r.compensation_seconds, &r.mapping_seconds);
                // The closed contours are obstacles as well, so they join the material before the
                // collision layer is built.
                material.insert(material.end(), c.begin(), c.end());
                r.collision = BuildMaterialCollisionLayer(k, material);
                return;
            }
            BackboneClock::time_point step = BackboneClock::now();
            const std::vector<Contour3f> c = transformContours(plan.frame, contours);
            r.transform_seconds = backboneSecondsSince(step);
            step = BackboneClock::now();
            AtomLayer planningLayer =
                BuildPlanningLayer(k, c, params, &r.compensation_seconds, &r.mapping_seconds);
            r.planning_layer_seconds = backboneSecondsSince(step);
            // Counted before the layer is moved into its slot, since a layer that has been moved
            // from can no longer be relied on for its contours.
            r.planning_atoms += atomCount(planningLayer);
            // The height of the slice is read from this first point further down, so it has to
            // exist.
            if (c.empty() || c.front().empty())
                return;
            step = BackboneClock::now();
            std::vector<Contour3f> material;
            if (!collectSlices) {
                material = transformContours(plan.frame, collisionLayer->second);
            } else {
                const float z = c.front().front()[2];
                // Half the height of the window: one layer, but at least 0.0001, plus the shank
                // radius. With 0.2 mm layers and a 6 mm shank it is 3.2, so a slice at Z = 10
                // collects the model slices from 6.8 to 13.2.
                const float h = std::fmax(0.0001f, params.layer_height_mm) +
                                float(0.5 * params.collision_tool.shankDiameter);
                // Jumps to the first slice not below the window; the loop then runs up to and
                // including its upper limit. This depends on ordered being sorted by height.
                auto it = std::lower_bound(
                    ordered.begin(), ordered.end(), z - h,
                    [](const OrderedSlice &s, float height) { return s.height < height; });
                for (; it != ordered.end() && it->height <= z + h; ++it)
                    material.insert(material.end(), it->contours->begin(), it->contours->end());
            }
            r.collection_seconds = backboneSecondsSince(step);
            step = BackboneClock::now();
            AtomLayer collision = BuildMaterialCollisionLayer(k, material);
            r.collision_layer_seconds = backboneSecondsSince(step);
            r.collision_atoms += atomCount(collision);
            // Both layers are handed over together or not at all, so a slice with one half missing
            // is dropped in the merge.
            if (!planningLayer.contours.empty() && !collision.contours.empty()) {
                r.planning = std::move(planningLayer);
                r.collision = std::move(collision);
                r.layer_total_seconds = backboneSecondsSince(layerStart);
            }
        },
        finish ? detail::AfterFailure::RunRest : detail::AfterFailure::SkipRest);

    double compensation = 0, mapping = 0;
    std::vector<AtomLayer> collisionLayers;
    std::vector<BackboneLayerTiming> timings;
    for (PreparedBackboneLayer &r : prepared) {
        // Added before the check for empty layers, so the totals include time spent on slices that
        // are then dropped.
        compensation += r.compensation_seconds;
        mapping += r.mapping_seconds;
        if (r.planning.contours.empty() || r.collision.contours.empty())
            continue;
        // The three lists grow in step and in input order. Phase 2 uses one index for all of them,
        // so nothing may be added to just one.
        plan.layers.push_back(std::move(r.planning));
        collisionLayers.push_back(std::move(r.collision));
        timings.push_back({r.slice_index, r.transform_seconds, r.planning_layer_seconds,
                           r.collection_seconds, r.collision_layer_seconds, r.layer_total_seconds,
                           r.planning_atoms, r.collision_atoms});
    }
    const double preparationWall = backboneSecondsSince(preparationStart);
    auto &stats = plan.statistics;
    stats["preparation_seconds"] = backboneSecondsSince(t0);
    // Finishing counts construction from the very start; other modes count from the moment the
    // frame was ready.
    stats["construction_seconds"] =
        finish ? stats["preparation_seconds"] : backboneSecondsSince(frameReady);
    stats["compensation_seconds"] = compensation;
    stats["mapping_seconds"] = mapping;
    if (plan.layers.empty())
        throw std::runtime_error(kBackboneNoLayers);

    // Phase 2: accessibility, decomposition and, for tapered tools, the split.
    const std::size_t count = plan.layers.size();
    // Given their full size before the workers start, which then assign by index and need no lock.
    plan.layer_segments.assign(count, {});
    plan.layer_statistics.assign(count, {});
    const BackboneClock::time_point phaseStart = BackboneClock::now();
    detail::parallelItems(count, planning ? &*planning : nullptr, 1, [&](std::size_t l) {
        const BackboneClock::time_point layerStart = BackboneClock::now();
        // Accessibility is worked out on this layer in place, and the decomposition reads the same
        // layer, so that order must be kept in each branch.
        AtomLayer &layer = plan.layers[l];
        const AtomLayer &collision = collisionLayers[l];
        LayerStatistics row;
        std::uint64_t unmachinable = 0;
        std::vector<MdsSegment> segments;
        if (!finish) {
            BackboneClock::time_point step = BackboneClock::now();
            accessibilityAgainstLayer(layer, collision, params);
            row.accessibility_seconds = backboneSecondsSince(step);
            step = BackboneClock::now();
            segments = decomposeClosedContours(layer, unmachinable, PlannerVariant::Middle);
            row.decomposition_seconds = backboneSecondsSince(step);
        } else if (tapered) {
            // One set of counters serves both the accessibility pass and the split, so it is
            // copied to the row after the split has finished.
            BvhCounters counters;
            BackboneClock::time_point step = BackboneClock::now();
            // The split queries the same tree again, so it has to live until the end of this
            // branch.
            const AtomCollisionBvh tree = buildAtomCollisionBvh(collision);
            row.bvh_build_seconds = backboneSecondsSince(step);
            computeCollisionAccessibility(layer, tree, params, &*accessProfile, &counters);
            // The clock was not restarted after the tree was built, so this time includes the
            // build. A build of 0.2 s and a pass of 0.5 s are recorded as 0.2 and 0.7.
            row.accessibility_seconds = backboneSecondsSince(step);
            step = BackboneClock::now();
            segments = decomposeClosedContours(layer, unmachinable, PlannerVariant::Finish);
            row.closed_decomposition_seconds = backboneSecondsSince(step);
            const BackboneClock::time_point split = BackboneClock::now();
            segments = splitSegmentsByTransitions(layer, segments, params, tree, &*collisionProfile,
                                                  &counters);
            row.split_seconds = backboneSecondsSince(split);
            // Measured from the start of the closed decomposition, so it covers that step and the
            // split together.
            row.decomposition_seconds = backboneSecondsSince(step);
            row.bvh_nodes_visited = counters.nodes_visited;
            row.profile_pruned_nodes = counters.profile_pruned;
            row.exact_primitive_tests = counters.exact_primitive_tests;
        } else {
            BackboneClock::time_point step = BackboneClock::now();
            {
                // The inner scope frees the tree before the clock is read, as no split follows
                // that would need it. No profile or counters are passed for these tools.
                const AtomCollisionBvh tree = buildAtomCollisionBvh(collision);
                computeCollisionAccessibility(layer, tree, params, nullptr, nullptr);
            }
            row.accessibility_seconds = backboneSecondsSince(step);
            step = BackboneClock::now();
            segments = decomposeClosedContours(layer, unmachinable, PlannerVariant::Finish);
            row.closed_decomposition_seconds = backboneSecondsSince(step);
            row.decomposition_seconds = row.closed_decomposition_seconds;
        }
        row.layer = layer.slice_index;
        row.contours = layer.contours.size();
        row.atomic_segments = atomCount(layer);
        row.unmachinable = unmachinable;
        // Has to be read before segments is moved into the plan below. For tapered tools it is the
        // number after the split.
        row.path_segments = row.raw_path_segments = segments.size();
        if (finish) {
            row.closed_transform_seconds = timings[l].transform_seconds;
            row.collision_collection_seconds = timings[l].collection_seconds;
            row.collision_layer_seconds = timings[l].collision_layer_seconds;
        }
        plan.layer_segments[l] = std::move(segments);
        // Covers phase 2 alone; the preparation time of the slice is not part of it.
        row.layer_seconds = backboneSecondsSince(layerStart);
        plan.layer_statistics[l] = row;
    });
    const double layerPhaseWall = backboneSecondsSince(phaseStart);

    // The layers ran side by side, so these sums are worker time and may exceed the time that
    // passed. Eight layers of 0.5 s on four threads add up to 4 s but take about 1 s.
    double accessibility = 0, decomposition = 0, closedDecomposition = 0, split = 0, bvhBuild = 0;
    std::uint64_t visited = 0, pruned = 0, exact = 0;
    for (const LayerStatistics &row : plan.layer_statistics) {
        accessibility += row.accessibility_seconds;
        decomposition += row.decomposition_seconds;
        closedDecomposition += row.closed_decomposition_seconds;
        split += row.split_seconds;
        bvhBuild += row.bvh_build_seconds;
        visited += row.bvh_nodes_visited;
        pruned += row.profile_pruned_nodes;
        exact += row.exact_primitive_tests;
    }
    stats["accessibility_cpu_seconds"] = accessibility;
    stats["decomposition_cpu_seconds"] = decomposition;
    plan.planning_seconds = backboneSecondsSince(t0);
    std::ostringstream report;
    // Other modes end here with a short report, so the finer statistics below are present for
    // finishing alone.
    if (!finish) {
        report << "Closed-backbone MDS complete: " << count << " layers in "
               << backboneFixed3(plan.planning_seconds) << " s (build "
               << backboneFixed3(stats["construction_seconds"]) << " s, accessibility CPU "
               << backboneFixed3(accessibility) << " s, decomposition CPU "
               << backboneFixed3(decomposition) << " s)\n";
        // The log is optional; a null pointer means the report is dropped.
        if (log)
            *log << report.str();
        return plan;
    }

    double transformCpu = 0, planningCpu = 0, collectionCpu = 0, collisionCpu = 0;
    for (const BackboneLayerTiming &t : timings) {
        transformCpu += t.transform_seconds;
        planningCpu += t.planning_layer_seconds;
        collectionCpu += t.collection_seconds;
        collisionCpu += t.collision_layer_seconds;
    }
    stats["collision_transform_seconds"] = collisionTransformSeconds;
    stats["collision_ordering_seconds"] = collisionOrderingSeconds;
    stats["closed_transform_cpu_seconds"] = transformCpu;
    stats["planning_layer_cpu_seconds"] = planningCpu;
    stats["collision_collection_cpu_seconds"] = collectionCpu;
    stats["collision_layer_cpu_seconds"] = collisionCpu;
    stats["preparation_wall_seconds"] = preparationWall;
    stats["layer_phase_wall_seconds"] = layerPhaseWall;
    stats["closed_decomposition_cpu_seconds"] = closedDecomposition;
    stats["split_cpu_seconds"] = split;
    stats["bvh_build_cpu_seconds"] = bvhBuild;
    stats["bvh_nodes_visited"] = double(visited);
    stats["profile_pruned_nodes"] = double(pruned);
    stats["exact_primitive_tests"] = double(exact);
    double slowestSeconds = 0;
    std::uint64_t slowestAtoms = 0, slowestCollisionAtoms = 0;
    // The comparison is strict, so of equally slow layers the first one is kept.
    for (const LayerStatistics &row : plan.layer_statistics)
        if (row.layer_seconds > slowestSeconds) {
            slowestSeconds = row.layer_seconds;
            plan.slowest_layer = row.layer;
            slowestAtoms = row.atomic_segments;
            // Looks up the matching entry by slice index, because the statistics row does not
            // carry the number of collision atoms.
            for (const BackboneLayerTiming &t : timings)
                if (t.slice_index == row.layer) {
                    slowestCollisionAtoms = t.collision_atoms;
                    break;
                }
        }
    stats["slowest_layer_seconds"] = slowestSeconds;
    stats["slowest_layer_atoms"] = double(slowestAtoms);
    stats["slowest_layer_collision_atoms"] = double(slowestCollisionAtoms);
    // Adds up the four measured stretches of passed time, which follow one another without
    // overlapping. The worker sums are left out, since they lie inside two of these stretches and
    // would count twice.
    const double instrumented =
        collisionTransformSeconds + collisionOrderingSeconds + preparationWall + layerPhaseWall;
    stats["instrumented_seconds"] = instrumented;
    // What remains is work between the measured stretches, such as finding the frame and merging
    // the layers. A total of 2.0 s with 1.9 s covered leaves 0.1 s.
    stats["unaccounted_seconds"] = plan.planning_seconds - instrumented;

    const auto f = backboneFixed3;
    report << "Closed-backbone MDS complete: " << count << " layers in " << f(plan.planning_seconds)
           << " s\n"
           << "  collision contour transform: " << f(collisionTransformSeconds) << " s\n"
           << "  ordered collision slices: " << f(collisionOrderingSeconds) << " s\n"
           << "  closed planning transform CPU sum: " << f(transformCpu) << " s\n"
           << "  BuildPlanningLayer CPU sum: " << f(planningCpu) << " s\n"
           << "  physical collision collection CPU sum: " << f(collectionCpu) << " s\n"
           << "  BuildMaterialCollisionLayer CPU sum: " << f(collisionCpu) << " s\n"
           << "  parallel layer preparation wall: " << f(preparationWall) << " s\n"
           << "  layer phase wall: " << f(layerPhaseWall) << " s\n"
           << "  accessibility CPU sum: " << f(accessibility) << " s\n"
           << "  decomposition CPU sum: " << f(decomposition)
           << " s (closed=" << f(closedDecomposition) << " s, split=" << f(split) << " s)\n"
           << "  collision BVH build CPU sum: " << f(bvhBuild) << " s\n"
           << "  BVH nodes visited: " << visited << ", profile-pruned: " << pruned
           << ", exact primitive tests: " << exact << "\n"
           << "  slowest layer: " << plan.slowest_layer << " (" << f(slowestSeconds)
           << " s, atoms=" << slowestAtoms << ", collision atoms=" << slowestCollisionAtoms << ")\n"
           << "  instrumentation covered: " << f(instrumented)
           << " s, unaccounted: " << f(plan.planning_seconds - instrumented) << " s\n";
    if (log)
        *log << report.str();
    return plan;
}

} // namespace fouraxis::layerplanner

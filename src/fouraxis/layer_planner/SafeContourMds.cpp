/*
 * Turns sliced outer contours into a plan of path segments, layer by layer. planSafeContourMds
 * first fixes one frame for the whole part, then builds the layers in parallel and hands the plan
 * to runLayerSteps. That function works on the plan in place: the reach of a layer's atoms is
 * computed before the layer is split into segments, and short segments are filtered out last.
 * Parallel work writes into slots sized beforehand, one per index, so only the progress log needs
 * a lock.
 */
#include "internal/SafeContourMds.h"

#include "internal/AtomAccessibility.h"
#include "internal/AtomLayers.h"
#include "internal/MdsDecomposition.h"
#include "internal/SliceFrame.h"

#include "../internal/ParallelItems.h"
#include "../internal/Timing.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <omp.h>

namespace fouraxis::layerplanner {

namespace {

constexpr const char *kContoursEmpty = "Safe outer contours are empty";
constexpr const char *kZeroNormal = "sliceNormal cannot be the zero vector";
constexpr const char *kNoPoints = "Safe outer contours contain no points";
constexpr const char *kNoLayers = "Safe outer contours produced no valid MDS layers";

using detail::Clock;
using detail::fixed3;
using detail::secondsSince;

// One line to the log, when there is one.
void writeLine(std::ostream *log, const std::string &text)
{
    if (log)
        *log << text << '\n';
}

// The text in what must end with a space, because "with" follows it directly.
std::string workersLine(const char *what, std::size_t layers, std::int32_t workers)
{
    std::ostringstream line;
    line << "Processing " << layers << " " << what << "with " << workers << " OpenMP workers...";
    return line.str();
}

} // namespace

// Expects plan.layers to be filled and hands those layers out for change while it runs. Both
// result vectors stay parallel to plan.layers, so index i means the same layer in each of them. A
// null log or job is allowed; word is a message prefix that brings its own trailing space.
void runLayerSteps(SlicedMeshPlan &plan, const SlicePlannerParams &params, const char *word,
                   std::ostream *log, JobContext *job)
{
    const std::size_t count = plan.layers.size();
    // Sized before the workers start, so each one assigns to an existing element and neither
    // vector grows while others write to it.
    plan.layer_segments.assign(count, {});
    plan.layer_statistics.assign(count, {});
    std::mutex progressMutex;
    detail::parallelItems(count, job, 1, [&](std::size_t i) {
        const Clock::time_point layerStart = Clock::now();
        AtomLayer &layer = plan.layers[i];
        computeAtomAccessibility(layer, params);
        const double accessibility = secondsSince(layerStart);

        const Clock::time_point decompositionStart = Clock::now();
        std::uint64_t unmachinable = 0;
        const std::vector<MdsSegment> raw = buildLayerMdsSegments(layer, unmachinable);
        ShortSegmentFilterResult filtered = filterShortMdsSegments(layer, raw, params);
        plan.layer_segments[i] = std::move(filtered.kept);
        const double decomposition = secondsSince(decompositionStart);

        LayerStatistics row;
        row.layer = layer.slice_index;
        row.contours = layer.contours.size();
        for (const auto &c : layer.contours)
            row.atomic_segments += c.size();
        row.unmachinable = unmachinable;
        row.path_segments = plan.layer_segments[i].size();
        row.raw_path_segments = raw.size();
        row.filtered_short_segments = filtered.removed_count;
        row.filtered_short_cut_length_mm = filtered.removed_cut_length_mm;
        row.accessibility_seconds = accessibility;
        row.decomposition_seconds = decomposition;
        row.layer_seconds = secondsSince(layerStart);
        plan.layer_statistics[i] = row;

        // The number is the layer's position, not a count of finished layers, so lines may appear
        // out of order. With 120 layers, positions 50, 100 and 120 report. The text is put
        // together before the lock is taken, which keeps other workers waiting only for the write.
        if (log && ((i + 1) % 50 == 0 || i + 1 == count)) {
            std::ostringstream line;
            line << word << (i + 1) << "/" << count << " (slice " << layer.slice_index
                 << ") reachable in " << fixed3(row.layer_seconds) << " s";
            const std::lock_guard<std::mutex> lock(progressMutex);
            writeLine(log, line.str());
        }
    });
    // Times are summed over layers that may run side by side, so the totals can exceed the elapsed
    // time: four workers busy for 2 s each add up to 8 s.
    double accessibility = 0, decomposition = 0;
    for (const LayerStatistics &row : plan.layer_statistics) {
        accessibility += row.accessibility_seconds;
        decomposition += row.decomposition_seconds;
    }
    plan.statistics["accessibility_cpu_seconds"] = accessibility;
    plan.statistics["decomposition_cpu_seconds"] = decomposition;
}

// sliceNormal is both input and output: the caller gets it back at unit length, even when a later
// check throws. A returned plan has at least one layer, since input that yields none ends in an
// exception.
SlicedMeshPlan planSafeContourMds(const SlicePlannerParams &given, const SliceLayerMap &contours,
                                  Vec3f &sliceNormal,
                                  const std::optional<PlanningFrame> &frameOverride,
                                  std::ostream *log, JobContext *job)
{
    const Clock::time_point start = Clock::now();
    if (contours.empty())
        throw std::runtime_error(kContoursEmpty);
    const float n2 = sliceNormal[0] * sliceNormal[0] + sliceNormal[1] * sliceNormal[1] +
                     sliceNormal[2] * sliceNormal[2];
    // Compares the squared length, so normals shorter than about 1e-6 are refused. Written as a
    // negation because a NaN fails every comparison and is caught here as well.
    if (!(n2 > 1e-12f))
        throw std::invalid_argument(kZeroNormal);
    const float n = std::sqrt(n2);
    for (float &c : sliceNormal)
        c /= n;
    // Checked here too: a length of zero or less would empty or reverse every reach test.
    SlicePlannerParams checked = given;
    // The normal passed as an argument replaces the direction in the parameters. The code below
    // must read params, not given, to see the clamped values.
    checked.requested_slice_direction = sliceNormal;
    const SlicePlannerParams params = validateSliceDirection(checked);

    SlicedMeshPlan plan;
    plan.worker_count = omp_get_max_threads();
    plan.selected_rotation_axis = sliceNormal;
    plan.frame.rotation = rotationBetween(sliceNormal, {0.0f, 0.0f, 1.0f});

    // Starting from infinities lets the first point set each bound. The upper Z bound is not
    // tracked because the translation only needs the lowest Z.
    float lo[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::infinity()};
    float hi[2] = {-std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()};
    bool anyPoint = false;
    for (const auto &[index, layer] : contours)
        for (const auto &contour : layer)
            for (const Vec3f &p : contour) {
                const Vec3f q = applyRotation(plan.frame.rotation, p);
                anyPoint = true;
                for (int k = 0; k < 2; ++k) {
                    lo[k] = std::fmin(lo[k], q[std::size_t(k)]);
                    hi[k] = std::fmax(hi[k], q[std::size_t(k)]);
                }
                lo[2] = std::fmin(lo[2], q[2]);
            }
    // A map can hold layers and still have no points. The bounds would then be infinite and the
    // translation below would become NaN.
    if (!anyPoint)
        throw std::runtime_error(kNoPoints);
    // Centres the rotated part in X and Y and puts its lowest point at Z 0. An X range of 10 to 30
    // gives a shift of -20 and so a range of -10 to 10.
    plan.frame.translation = {-(lo[0] + hi[0]) / 2.0f, -(lo[1] + hi[1]) / 2.0f, -lo[2]};
    // The override replaces rotation and translation together, and is ignored unless the
    // parameters ask for finishing.
    if (frameOverride && params.isFinish())
        plan.frame = *frameOverride;

    // Every layer built into its own slot; kept in index order afterwards.
    const Clock::time_point buildStart = Clock::now();
    // Pointers to the map entries give the parallel loop access by index; the map is not changed
    // meanwhile, so they stay valid.
    std::vector<const SliceLayerMap::value_type *> inputs;
    for (const auto &entry : contours)
        inputs.push_back(&entry);
    struct BuiltLayer
    {
        AtomLayer layer;
        double compensation = 0, mapping = 0;
    };
    std::vector<BuiltLayer> built(inputs.size());
    // Building the layers takes the first fifth of the job's range and the layer steps the rest.
    // Without a job both stay empty and null is passed on.
    std::optional<JobPart> building, planning;
    if (job) {
        building.emplace(*job, 0.0, 0.2);
        planning.emplace(*job, 0.2, 1.0);
    }
    detail::parallelItems(inputs.size(), building ? &*building : nullptr, 1, [&](std::size_t i) {
        const auto &[index, layer] = *inputs[i];
        built[i].layer = BuildPlanningLayer(index, transformContours(plan.frame, layer), params,
                                            &built[i].compensation, &built[i].mapping);
    });
    double compensation = 0, mapping = 0;
    // Layers without contours are dropped here, so a position in plan.layers need not equal the
    // slice index.
    for (BuiltLayer &slot : built) {
        compensation += slot.compensation;
        mapping += slot.mapping;
        if (!slot.layer.contours.empty())
            plan.layers.push_back(std::move(slot.layer));
    }
    plan.statistics["compensation_seconds"] = compensation;
    plan.statistics["mapping_seconds"] = mapping;
    plan.statistics["construction_seconds"] = secondsSince(buildStart);
    plan.statistics["preparation_seconds"] = secondsSince(start);
    if (plan.layers.empty())
        throw std::runtime_error(kNoLayers);

    writeLine(log, workersLine("safe-contour layers ", plan.layers.size(), plan.worker_count));
    runLayerSteps(plan, params, "Safe layer ", log, planning ? &*planning : nullptr);
    plan.planning_seconds = secondsSince(start);
    std::ostringstream done;
    done << "Safe-contour MDS complete: " << plan.layers.size() << " layers in "
         << fixed3(plan.planning_seconds) << " s";
    if (!params.isFinish())
        done << " (build " << fixed3(plan.statistics["construction_seconds"])
             << " s, accessibility CPU " << fixed3(plan.statistics["accessibility_cpu_seconds"])
             << " s, decomposition CPU " << fixed3(plan.statistics["decomposition_cpu_seconds"])
             << " s)";
    writeLine(log, done.str());
    return plan;
}

} // namespace fouraxis::layerplanner

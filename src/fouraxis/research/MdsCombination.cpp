/*
 * Plans tool poses for a mesh, either over all its slice layers or for the one layer nearest a
 * given height. Both entries turn the mesh into a planning frame, slice it, compute atom
 * accessibility, build MDS segments and connect them into poses, gathering statistics per layer.
 * The full run handles layers in parallel, each worker writing to its own index, and joins the
 * paths in layer order afterwards. Both throw if slicing gives no layers.
 */
#include "internal/MdsCombination.h"

#include "../layer_planner/internal/AtomAccessibility.h"
#include "internal/Figure9Circuit.h"
#include "internal/LayerCombination.h"
#include "../layer_planner/internal/MdsDecomposition.h"
#include "internal/Path4dConnector.h"
#include "internal/PlanningLayers.h"
#include "internal/ShortSegmentRuns.h"
#include "../layer_planner/internal/SliceFrame.h"

#include "../internal/ParallelItems.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <omp.h>

namespace fouraxis::layerplanner {

namespace {

constexpr const char *kNoLayerContours = "Mesh slicing produced no valid contours";

using CombinationClock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time can't distort a duration.
double secondsFrom(CombinationClock::time_point start)
{
    return std::chrono::duration<double>(CombinationClock::now() - start).count();
}

std::string threeDecimals(double seconds)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << seconds;
    return s.str();
}

// A null log turns output off. Every line is flushed at once, and there is no locking here, so
// parallel callers must hold their own mutex.
void logLine(std::ostream *log, const std::string &text)
{
    if (log)
        *log << text << std::endl;
}

// Slice direction, frame and planning-frame mesh of both entries.
PlannerMesh enterPlanningFrame(SlicedMeshPlan &plan, const SlicePlannerParams &params,
                               const PlannerMesh &mesh)
{
    // The most threads OpenMP would use for a parallel region, recorded for the plan and the log
    // line; it does not set the number.
    plan.worker_count = omp_get_max_threads();
    plan.selected_rotation_axis = params.orientation_mode == OrientationMode::Optimized
                                      ? chooseSliceDirection(mesh, params.orientation_samples)
                                      : params.requested_slice_direction;
    // Turns the slice direction onto +z, so that layer heights are z values in the planning frame.
    // It must be set before the transform below, which takes it.
    plan.frame.rotation = rotationBetween(plan.selected_rotation_axis, {0.0f, 0.0f, 1.0f});
    return transformMeshToPlanningFrame(mesh, plan.frame.rotation, plan.frame.translation);
}

// Fills just the counts known before connecting; the callers add filtering, pose and timing
// figures. atomic_segments sums over the contours, so contours of 3 and 5 atoms give 8.
LayerStatistics layerRow(const AtomLayer &layer, std::uint64_t unmachinable, std::size_t raw)
{
    LayerStatistics row;
    row.layer = layer.slice_index;
    row.contours = layer.contours.size();
    for (const auto &c : layer.contours)
        row.atomic_segments += c.size();
    row.unmachinable = unmachinable;
    row.raw_path_segments = raw;
    return row;
}

} // namespace

// Walks neighbouring pose pairs and adds to the row. For Cut, Retract, Retract, Transfer, Cut it
// counts one transfer, one retract and the length of all four moves. Paths with fewer than two
// poses add nothing.
void accumulatePoseStatistics(const Path4d &poses, LayerStatistics &row)
{
    bool saved = false;
    Vec3f savedDir{};
    for (std::size_t i = 1; i < poses.size(); ++i) {
        const ToolPose &p = poses[i - 1], &c = poses[i];
        const bool pCut = p.motion == PoseMotion::Cut, cCut = c.motion == PoseMotion::Cut;
        // Leaving a cut starts a transfer. The tool direction there is kept until cutting resumes,
        // for the side test below.
        if (!cCut && pCut) {
            ++row.transfers;
            savedDir = p.dir;
            saved = true;
        }
        if (c.motion == PoseMotion::Retract && p.motion != PoseMotion::Retract)
            ++row.retracts;
        // Just moves between two cut poses are left out, so the move off the last cut and the move
        // onto the next one both count as transfer.
        if (!pCut || !cCut) {
            const float x = c.cl[0] - p.cl[0], y = c.cl[1] - p.cl[1], z = c.cl[2] - p.cl[2];
            row.transfer_length_mm += std::sqrt(x * x + y * y + z * z);
            // Unwrapped angles make whole turns count: from 0.1 to 6.4 adds 6.3 radians, not the
            // 0.02 left after removing a full turn.
            row.rotary_travel += std::fabs(c.angle_unwrapped - p.angle_unwrapped);
            if (cCut && saved) {
                // A negative dot product means the tool resumes cutting more than 90 degrees away
                // from how it left. An approach before the first cut has no saved direction and is
                // not tested.
                if (savedDir[0] * c.dir[0] + savedDir[1] * c.dir[1] + savedDir[2] * c.dir[2] < 0.0f)
                    ++row.side_switches;
                saved = false;
            }
        }
    }
}

SlicedMeshPlan combineMdsSegments(const SlicePlannerParams &given, const PlannerMesh &mesh,
                                  std::ostream *log, JobContext *job)
{
    const CombinationClock::time_point start = CombinationClock::now();
    const SlicePlannerParams params = validateSliceDirection(given);
    SlicedMeshPlan plan;
    const PlannerMesh frameMesh = enterPlanningFrame(plan, params, mesh);
    logLine(log, "Combining MDS segments into per-layer toolpaths...");
    // Progress is split into a first fifth for slicing and the rest for the layers. Without a job
    // both stay empty and null is passed on.
    std::optional<JobPart> slicing, layers;
    if (job) {
        slicing.emplace(*job, 0.0, 0.2);
        layers.emplace(*job, 0.2, 1.0);
    }
    plan.layers = buildPlanningLayers(frameMesh, params, nullptr, slicing ? &*slicing : nullptr);
    if (plan.layers.empty())
        throw std::runtime_error(kNoLayerContours);
    const std::size_t n = plan.layers.size();
    // Sized before the parallel loop, so workers fill separate elements and nothing reallocates
    // under them.
    plan.layer_segments.assign(n, {});
    plan.layer_statistics.assign(n, {});
    std::vector<Path4d> paths(n);
    {
        std::ostringstream line;
        line << "Processing " << n << " layers with " << plan.worker_count << " OpenMP workers...";
        logLine(log, line.str());
    }
    std::mutex logMutex;
    detail::parallelItems(n, layers ? &*layers : nullptr, 1, [&](std::size_t i) {
        const CombinationClock::time_point layerStart = CombinationClock::now();
        // Worked on in place, so what the accessibility step writes to the layer stays in the
        // returned plan.
        AtomLayer &layer = plan.layers[i];
        computeAtomAccessibility(layer, params);
        std::uint64_t unmachinable = 0;
        const std::vector<MdsSegment> raw = buildLayerMdsSegments(layer, unmachinable);
        // Stored before filtering, so this list can be longer than the path_segments count in the
        // same layer's row.
        plan.layer_segments[i] = raw;
        const ShortSegmentFilterResult filtered = filterShortSegmentRuns(layer, raw, params);
        // The per-layer steps reorder the chains of both Path4d strategies.
        UnjoinedCuts unjoined;
        paths[i] = connectLayer(layer, filtered.kept, params, true, &unjoined);
        LayerStatistics row = layerRow(layer, unmachinable, raw.size());
        row.unjoined_components = unjoined.components;
        row.unjoined_cut_length_mm = unjoined.cut_length_mm;
        row.filtered_short_segments = filtered.removed_count;
        row.filtered_short_cut_length_mm = filtered.removed_cut_length_mm;
        row.path_segments = filtered.kept.size();
        // Run on each layer's own path, so the move from one layer's last pose to the next layer's
        // first is in no row.
        accumulatePoseStatistics(paths[i], row);
        row.layer_seconds = secondsFrom(layerStart);
        plan.layer_statistics[i] = row;
        if (log) {
            std::ostringstream line;
            line << "Layer " << (i + 1) << "/" << n << " (slice " << layer.slice_index
                 << ") combined in " << threeDecimals(row.layer_seconds) << " s"
                 << unjoinedNote(unjoined);
            // The text is put together outside the lock, which covers just the write. Lines appear
            // as layers finish, not necessarily in layer order.
            const std::lock_guard<std::mutex> lock(logMutex);
            logLine(log, line.str());
        }
    });
    // Joined by index after the loop, so the pose order doesn't depend on which worker finished
    // first.
    for (const Path4d &path : paths)
        plan.poses.insert(plan.poses.end(), path.begin(), path.end());
    plan.planning_seconds = secondsFrom(start);
    std::ostringstream done;
    done << "MDS combination complete: " << n << " layers, " << plan.poses.size()
         << " tool poses in " << threeDecimals(plan.planning_seconds) << " s";
    logLine(log, done.str());
    return plan;
}

// heightMm is given without the frame's z translation. The reorder choice is left to the caller
// here, while the full run passes true.
SlicedMeshPlan combineMdsSegmentsSingleLayer(const SlicePlannerParams &given,
                                             const PlannerMesh &mesh, float heightMm,
                                             bool reorderComponents, std::ostream *log,
                                             JobContext *job)
{
    const CombinationClock::time_point start = CombinationClock::now();
    const SlicePlannerParams params = validateSliceDirection(given);
    SlicedMeshPlan plan;
    const PlannerMesh frameMesh = enterPlanningFrame(plan, params, mesh);
    {
        std::ostringstream line;
        line << "Combining MDS segments (single layer @ height " << heightMm << ")...";
        logLine(log, line.str());
    }
    // Planning heights include this shift. With a shift of 12, a requested height of 5 is looked
    // up at 17, and a layer at 17.2 is then 0.2 away.
    const float shift = plan.frame.translation[2];
    std::vector<AtomLayer> layers =
        buildPlanningLayerNearHeight(frameMesh, params, heightMm + shift);
    if (layers.empty())
        throw std::runtime_error(kNoLayerContours);
    // Several candidates may come back; the nearest is kept. The comparison is strict, so of two
    // equally near layers the earlier one stays.
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < layers.size(); ++i)
        if (std::fabs(layers[i].height - shift - heightMm) <
            std::fabs(layers[chosen].height - shift - heightMm))
            chosen = i;
    plan.layers = {std::move(layers[chosen])};
    // The single point where this entry looks for cancellation, ahead of the accessibility and
    // connecting work. The job isn't handed to the steps below, so a later cancel doesn't
    // interrupt them.
    if (job && job->cancelled())
        throw JobCancelled();
    AtomLayer &layer = plan.layers[0];
    computeAtomAccessibility(layer, params);
    std::uint64_t unmachinable = 0;
    const std::vector<MdsSegment> raw = buildLayerMdsSegments(layer, unmachinable);
    plan.layer_segments = {raw};
    // Takes the raw segments and reports the filtering itself, so the filter and unjoined figures
    // below are read from its result.
    LayerToolpath toolpath = combineLayerSegments(layer, raw, params, reorderComponents);
    plan.poses = std::move(toolpath.poses);
    LayerStatistics row = layerRow(layer, unmachinable, raw.size());
    row.filtered_short_segments = toolpath.filtered_short_segments;
    row.filtered_short_cut_length_mm = toolpath.filtered_short_cut_length_mm;
    row.path_segments = toolpath.path_segments;
    row.unjoined_components = toolpath.unjoined.components;
    row.unjoined_cut_length_mm = toolpath.unjoined.cut_length_mm;
    // Needs the poses already moved into the plan, since toolpath.poses has been moved from.
    accumulatePoseStatistics(plan.poses, row);
    plan.layer_statistics = {row};
    plan.planning_seconds = secondsFrom(start);
    if (job)
        job->progress(1.0);
    std::ostringstream done;
    done << "Single-layer MDS combination complete: slice " << layer.slice_index << ", "
         << plan.poses.size() << " tool poses in " << threeDecimals(plan.planning_seconds) << " s"
         << unjoinedNote(toolpath.unjoined);
    logLine(log, done.str());
    return plan;
}

} // namespace fouraxis::layerplanner

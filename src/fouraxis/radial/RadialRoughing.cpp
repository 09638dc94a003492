/*
 * Drives the radial planner from mesh to finished pose list. The mesh is turned so that the
 * rotation axis is Z, then sliced, and the slice segments are gathered into one index that the
 * later stages share. Finishing paths are planned before the roughing but appended after it, since
 * the closed roughing loops read them. Roughing runs either as closed loops for each slice or as
 * axial coverage in radius layers; both produce components that are appended one after another
 * through a context, which carries the current slice on to the finishing. The segment lists point
 * into the result's slices, so those slices must not be changed once the lists are filled.
 */
#include "internal/RadialRoughing.h"

#include "internal/ClosedRoughingLoops.h"
#include "internal/ComponentConnection.h"
#include "internal/PlanningFrame.h"
#include "internal/RadialCoverage.h"
#include "internal/RadialDriver.h"
#include "internal/RoughingStock.h"
#include "internal/SegmentIndex.h"
#include "internal/SliceLayers.h"

#include "../collision/MeshCollisionGeometry.h"
#include "../internal/ParallelItems.h"

#include <platform/Job.h>

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

namespace fouraxis::radial {

namespace {

using Clock = std::chrono::steady_clock;

double plannerSecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Stage shares of the job's progress.
constexpr double kSliced = 0.1;
// The assembly and the finishing's appending share the last tenth; they report no fraction until
// the final 1.0.
constexpr double kCovered = 0.9;

} // namespace

// Both radii have to change, because toolRadiusOf takes the larger of the two: a wider finishing
// shank left in place would still set the size of the roughing disk.
PlannerParams roughingParamsOf(const PlannerParams &params)
{
    PlannerParams r = params;
    r.tool_tip_radius_mm = params.roughing_tool_radius_mm;
    r.tool_shank_radius_mm = params.roughing_tool_radius_mm;
    return r;
}

// The research form differs in its axial roughing, its collision slices and its loops' form.
PlannerResult planRadial(const PlannerParams &params, const PlannerMesh &mesh,
                         const RadialDriverForm &form, JobContext *job, std::ostream *log)
{
    // The form decides the run by its null members: no finishing means roughing only, and no
    // researchCoverage means the production coverage.
    const bool roughingOnly = form.finishing == nullptr;
    const bool research = form.researchCoverage != nullptr;
    const auto start = Clock::now();
    PlannerResult result;
    result.openmp_workers = std::uint32_t(std::max(1, omp_get_max_threads()));
    // Fractions only: stage names would reach the user untranslated.
    auto report = [job](double fraction) {
        if (!job)
            return;
        // The cancel check comes first, so a cancelled job leaves by exception before it reports
        // another stage.
        job->throwIfCancelled();
        job->progress(fraction);
    };
    report(0.0);

    const Vec3f axis = params.orientation_mode
                           ? chooseRotationAxis(mesh, params.orientation_candidate_count)
                           : params.SliceDirection;
    result.selected_rotation_axis = axis;
    // The rotation carries the chosen axis to +Z. From here on a height is a z value and a radius
    // is hypot(x, y), which the slicing, the envelope and the stock all rely on.
    result.planning_rotation = rotationToAxis(axis, {0.0f, 0.0f, 1.0f});
    const PlannerMesh planning =
        transformMeshToPlanningFrame(mesh, result.planning_rotation, result.planning_translation);

    float stock = params.cylinder_stock_radius_mm;
    // Without a positive stock radius (NaN counts as none) half the diagonal of the part's XY box
    // stands in: a box of 30 by 40 gives 25. An empty mesh gives 0, which later skips the stock
    // model.
    if (!(stock > 0.0f)) {
        float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
        for (const auto &v : planning.vertices)
            for (std::size_t i = 0; i < 2; ++i) {
                lo[i] = std::min(lo[i], v[i]);
                hi[i] = std::max(hi[i], v[i]);
            }
        stock =
            planning.vertices.empty()
                ? 0.0f
                : std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1])) /
                      2.0f;
    }
    result.cylinder_stock_radius_mm = stock;
    // A cutter centred at this radius clears the stock cylinder by 0.002 mm: stock 25 and tool
    // radius 5 give 30.002.
    result.cylinder_stock_cutter_radius_mm = stock + params.roughing_tool_radius_mm + 0.002f;

    if (log)
        *log << "Slicing mesh...\n";
    report(0.02);
    result.slices = roughingOnly ? buildSliceLayers(planning, params.layer_height_mm,
                                                    params.geometry_tolerance_mm)
                                 : buildOffsetSliceLayers(planning, params, 0.0f);
    // Past this check there is at least one slice, and the per-slice vectors below are sized from
    // that count and share its index.
    if (result.slices.empty())
        throw std::runtime_error("Mesh slicing produced no valid contours");
    result.layer_stats.resize(result.slices.size());
    if (log)
        *log << "Processing " << result.slices.size() << " layers with " << result.openmp_workers
             << " OpenMP workers..." << std::endl;

    // The slices keep their segments from here on, so these references stay valid.
    SegmentRefs model;
    // The same pointers are kept twice: model holds the whole part for the index, perSlice holds
    // them by slice for the appending.
    std::vector<SegmentRefs> perSlice(result.slices.size());
    float envelope = 0.0f;
    float topZ = -FLT_MAX;
    for (std::size_t i = 0; i < result.slices.size(); ++i)
        for (const auto &contour : result.slices[i].contours)
            for (const AtomicSegment &s : contour) {
                model.push_back(&s);
                perSlice[i].push_back(&s);
                // The envelope is the largest distance of a surface point from the axis, over all
                // slices.
                envelope = std::max(envelope, std::hypot(s.surfacePoint[0], s.surfacePoint[1]));
                topZ = std::max(topZ, s.boxMax[2]);
            }
    SegmentIndex index;
    index.build(model);

    // The part itself, for the finishing checks the slice segments cannot make.
    MeshCollisionGeometry collisionMesh;
    // The triangles are already in the planning frame, hence the identity transform. With roughing
    // only the geometry stays empty, as nothing else reads it.
    if (!roughingOnly && !planning.triangles.empty())
        collisionMesh = buildMeshCollisionGeometry(planning.triangles, identityPlanningTransform());
    const auto finishingStart = Clock::now();
    // One path per slice, left empty when there is no finishing; the closed loops below receive
    // them either way.
    std::vector<std::vector<ToolPose>> layerPaths(result.slices.size());
    if (!roughingOnly) {
        std::unique_ptr<JobPart> part;
        // Finishing takes the progress from 0.05 to 0.1. Without a job the part stays null, and so
        // does the pointer handed on.
        if (job)
            part = std::make_unique<JobPart>(*job, kSliced * 0.5, kSliced);
        layerPaths = form.finishing->plan(result.slices, params, result.layer_stats, index,
                                          part.get(), log, collisionMesh);
    }
    result.finishing_processing_seconds = plannerSecondsSince(finishingStart);
    // These tell the finishing where the roughing stopped. With roughing off they stay at slice 0
    // and nothing appended.
    std::size_t previousSlice = 0;
    bool appended = false;

    if (params.roughing_enabled) {
        const PlannerParams roughing = roughingParamsOf(params);
        const auto roughStart = Clock::now();
        if (params.roughing_strategy != RoughingStrategy::Axial) {
            if (log)
                *log << "Generating closed offset roughing loops with " << result.openmp_workers
                     << " OpenMP workers..." << std::endl;
            // This holds pointers to the local model and index, so both must outlive the parallel
            // loop.
            const ClosedLoopModel loopModel{&model, &index, envelope, topZ,
                                            result.cylinder_stock_cutter_radius_mm};
            std::vector<std::vector<ToolPose>> loops(result.slices.size());
            std::unique_ptr<JobPart> part;
            if (job)
                part = std::make_unique<JobPart>(*job, kSliced, kCovered);
            // Each item stores its path in its own loops[i], so the workers need no lock for the
            // results, and the assembly can then go through them in slice order whatever order
            // they finished in. After a failure the later items are skipped.
            detail::parallelItems(result.slices.size(), part.get(), 1, [&](std::size_t i) {
                loops[i] = planClosedRoughingLoops(
                    result.slices[i], layerPaths[i], roughing, 0.0f, loopModel,
                    research ? ClosedLoopForm::Research : ClosedLoopForm::Production);
            }, detail::AfterFailure::SkipLater);
            result.roughing_generation_seconds = plannerSecondsSince(roughStart);
            const auto assemblyStart = Clock::now();
            std::size_t total = 0;
            for (const auto &l : loops)
                total += l.size();
            // The 1024 poses per slice are room for the moves between components. This only saves
            // reallocations and sets no limit.
            result.poses.reserve(result.poses.size() + total + 1024 * result.slices.size());
            // The trailing 0 and false start previousSlice and appended. The context carries them
            // from one component to the next, so the components must be appended one at a time and
            // in order.
            RoughingAppendContext context{result, params, roughing, stock, perSlice,
                                          model,  index,  envelope, 0,     false};
            for (auto &l : loops) {
                if (job)
                    job->throwIfCancelled();
                appendRoughingComponent(context, std::move(l));
            }
            previousSlice = context.previousSlice;
            appended = context.appended;
            result.roughing_assembly_seconds = plannerSecondsSince(assemblyStart);
        } else {
        // The collision slices are as fine as the smallest of the layer height, a quarter of the
        // tool radius and a quarter of the segment spacing, but not below 0.02 mm, which bounds
        // their number. Layer height 1, radius 3 and spacing 2 give min(1, 0.75, 0.5) = 0.5.
        const float collisionSpacing = std::max(
            0.02f, std::min({params.layer_height_mm, params.roughing_tool_radius_mm * 0.25f,
                             params.roughing_segment_spacing_mm * 0.25f}));
        std::vector<SliceLayer> collision;
        RadialRoughingResult coverage;
        if (research) {
            if (log)
                *log << "Building radial roughing safety envelope at " << params.layer_height_mm
                     << " mm..." << std::endl;
            report(kSliced * 0.5);
            // The production form's fine slices: the planner's own, a layer apart, leave the
            // part between them unseen.
            collision = buildSliceLayers(planning, collisionSpacing, params.geometry_tolerance_mm);
            if (log)
                *log << "Generating radial Z x A coverage roughing paths..." << std::endl;
            report(kSliced);
            std::unique_ptr<JobPart> part;
            if (job)
                part = std::make_unique<JobPart>(*job, kSliced, kCovered);
            coverage = form.researchCoverage(result.slices, collision, planning, roughing, stock,
                                             part.get());
        } else {
            if (log)
                *log << "Building radial roughing safety envelope at " << params.layer_height_mm
                     << " mm path spacing..." << std::endl;
            report(kSliced * 0.5);
            collision = buildSliceLayers(planning, collisionSpacing, params.geometry_tolerance_mm);
            if (log) {
                *log << "  collision slice spacing: " << collisionSpacing << " mm (" << collision.size()
                     << " slices)" << std::endl;
                *log << "Generating radial Z x A coverage roughing paths..." << std::endl;
            }
            report(kSliced);
            std::unique_ptr<JobPart> part;
            if (job)
                part = std::make_unique<JobPart>(*job, kSliced, kCovered);
            coverage =
                planRadialCoverage(result.slices, collision, planning, roughing, stock, part.get());
        }
        result.roughing_radial_layer_count = coverage.layerCount;
        result.roughing_angle_sample_count = std::uint32_t(coverage.outerAngleSamples);
        result.roughing_minimum_angle_sample_count = std::uint32_t(coverage.innerAngleSamples);
        result.roughing_angular_milling_spacing_mm = coverage.millingSpacing;
        result.roughing_covered_cell_count = coverage.coveredCells;
        result.roughing_obstacle_cell_count = coverage.obstacleCells;
        result.roughing_unreachable_cell_count = coverage.unreachableCells;
        result.roughing_surface_seconds = coverage.surfaceSeconds;
        result.roughing_grid_seconds = coverage.gridSeconds;
        result.roughing_path_search_seconds = coverage.pathSearchSeconds;
        // A retract lies between two components, so there is one fewer. The empty case is apart
        // because size() - 1 would wrap round to a huge unsigned number.
        result.roughing_retract_component_count =
            coverage.components.empty() ? 0 : coverage.components.size() - 1;
        // Counted now, since the components are moved away during the appending.
        std::size_t total = 0;
        for (const auto &c : coverage.components)
            total += c.size();
        if (log)
            *log << "Generated " << coverage.components.size()
                 << " radial coverage components across " << coverage.layerCount
                 << " radius layers; covered " << coverage.coveredCells << " cells, unreachable "
                 << coverage.unreachableCells << ", cutting poses " << total << ".\n"
                 << "  A samples outer/inner: " << coverage.outerAngleSamples << "/"
                 << coverage.innerAngleSamples
                 << ", target milling spacing: " << coverage.millingSpacing << " mm\n"
                 << "  Surface field: " << coverage.surfaceSeconds
                 << " s, grids: " << coverage.gridSeconds
                 << " s, path search: " << coverage.pathSearchSeconds << " s" << std::endl;
        if (log && !research)
            *log << "  Sweep regions: " << coverage.sweepRegionCount
                 << ", neighbour G1 connections: " << coverage.neighbourConnectionCount
                 << std::endl;
        result.roughing_generation_seconds = plannerSecondsSince(roughStart);
        report(kCovered);
        const auto assemblyStart = Clock::now();
        result.poses.reserve(result.poses.size() + total + 3 * coverage.components.size() +
                             1024 * result.slices.size());
        RoughingAppendContext context{result, params, roughing, stock, perSlice,
                                      model,  index,  envelope, 0,     false};
        // The stock as the components cut it, for their ways down.
        std::optional<RoughingStock> cleared;
        // The optional is declared outside this block because the context keeps a pointer into it
        // for the whole appending loop below.
        if (stock > 0.0f) {
            float zLow = FLT_MAX, zHigh = -FLT_MAX;
            for (const auto &component : coverage.components)
                for (const ToolPose &p : component) {
                    // The height range must be read before the components are moved. If they hold
                    // no poses, zLow stays above zHigh, the check below fails and no stock is set
                    // up.
                    zLow = std::min(zLow, p.cl[2]);
                    zHigh = std::max(zHigh, p.cl[2]);
                }
            const float reach = params.roughing_tool_radius_mm;
            // A roughing tool without an overall length falls back to the general tool length.
            const float length = params.roughing_tool.overallLength > 0.0
                                     ? float(params.roughing_tool.overallLength)
                                     : params.tool_length_mm;
            if (zLow <= zHigh && reach > 0.0f && length > 0.0f) {
                // The range is widened by the tool radius at both ends, so that a cutter standing
                // at the lowest or highest pose still lies within the modelled heights.
                cleared.emplace(stock, zLow - reach, zHigh + reach, reach,
                                params.roughing_tool.kind == tridexel::BallEnd, length);
                context.stock = &*cleared;
            }
        }
        // The order matters here too: the way down to a component depends on what the earlier ones
        // have cut.
        for (auto &component : coverage.components) {
            if (job)
                job->throwIfCancelled();
            appendRoughingComponent(context, std::move(component));
        }
        previousSlice = context.previousSlice;
        appended = context.appended;
        result.roughing_assembly_seconds = plannerSecondsSince(assemblyStart);
        }
    }
    if (!roughingOnly) {
        // This gives the layer paths away, so it has to follow the closed loops, which read them.
        form.finishing->append(result, std::move(layerPaths), params, model, index, envelope,
                               previousSlice, appended, collisionMesh);
        // The roughing left its allowance on the part: the finish goes into it at feed.
        if (params.roughing_enabled)
            form.finishing->feedEntries(result.poses, params.roughing_finish_allowance_mm +
                                                          params.roughing_safe_clearance_mm);
    }

    // Counted only after feedEntries has worked on the list. Whatever isn't marked as roughing
    // counts as finishing, so each pose falls in exactly one of the two.
    for (const ToolPose &p : result.poses) {
        if (p.path_kind == PathKind::Roughing)
            ++result.roughing_pose_count;
        else
            ++result.finishing_pose_count;
    }
    result.planning_seconds = plannerSecondsSince(start);
    // Unlike report, this does not check for cancelling, so a request that comes this late does
    // not throw the finished result away.
    if (job)
        job->progress(1.0);
    return result;
}

PlannerResult planRadialRoughing(const PlannerParams &params, const PlannerMesh &mesh,
                                 JobContext *job, std::ostream *log)
{
    return planRadial(params, mesh, RadialDriverForm{}, job, log);
}

} // namespace fouraxis::radial

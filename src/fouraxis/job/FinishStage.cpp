/*
 * Turns a part's slices into a finishing program. Sections become tool profiles, profiles become
 * connected boundaries, and a closed backbone is planned on those; its paths are then assembled,
 * cleared of bridge material, linked and written. Tapered tools are planned against the part's
 * mesh with slices taken either side of each plane, while straight ones get detours spliced in
 * from a second, safe plan. The phases run in strict order, since each reads what earlier ones
 * left in local maps, and the helpers convert settings and results between the planner's types and
 * the stage's. Empty slices, boundaries or paths end the stage with an exception.
 */
#include "internal/FinishStage.h"

#include "../collision/ToolBody.h"
#include "../finish/internal/FinishLayerLinks.h"
#include "../layer_planner/internal/AtomRecords.h"
#include "../layer_planner/internal/ClosedBackboneMds.h"
#include "../layer_planner/internal/LayerProfiles.h"
#include "../layer_planner/internal/ProfileContraction.h"
#include "../layer_planner/internal/SafeContourMds.h"
#include "../layers/internal/BridgeCleanup.h"
#include "../layers/internal/ConnectedBoundaries.h"
#include "../layers/internal/DetourSplicing.h"
#include "../layers/internal/FinishConnections.h"
#include "../internal/Log.h"

#include <platform/Job.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace fouraxis {

namespace {

namespace lp = layerplanner;
using Clock = std::chrono::steady_clock;

// Thrown as the message when the slice set has no contours: "the finishing slices are empty". The
// next two say that the closed MDS gave no valid material boundary, and that it gave no toolpath
// to export.
constexpr char kNoSlices[] = "精加工切片为空";
constexpr char kNoBoundary[] = "闭合MDS没有生成有效材料边界";
constexpr char kNothingToWrite[] = "闭合MDS没有生成可导出的刀路";

// Where each phase of the stage starts in its share of the job.
constexpr double kSectionsTo = 0.02, kProfilesBuiltTo = 0.13, kProfilesTo = 0.15,
                 kBoundariesTo = 0.25, kBackboneTo = 0.6, kSafeTo = 0.7, kConnectionsTo = 0.85;

// Decides the stage's main split. True brings in the shifted slices, the mesh in the planner
// request and the shank radius in the clean-up; false brings in the tool centre envelopes and the
// safe contour plan.
bool finishToolTapered(const ToolShape &tool)
{
    return tool.kind == tridexel::TaperedBallEnd || tool.kind == tridexel::TaperedFlatEnd;
}

double finishSecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The job's share of one phase, or none without a job.
std::unique_ptr<JobPart> finishPhase(JobContext *job, double from, double to)
{
    // Callers pass part.get() on, so without a job the later calls receive a null pointer and run
    // without progress or cancelling.
    if (!job)
        return nullptr;
    // Cancelling is heard here at the start of every phase, before any of its work is done.
    job->throwIfCancelled();
    return std::make_unique<JobPart>(*job, from, to);
}

// The side slices of a tapered tool's collision profile: the part cut on the stage's planes
// moved by offset along the axis, so the layer indices stay the stage's own.
LayerContourMap shiftedSlices(const std::vector<MeshTriangle> &triangles, const SliceSet &slices,
                              float offset)
{
    // Inverted infinities, so the first corner replaces both bounds whatever its sign.
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            for (std::size_t i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[i]);
                hi[i] = std::max(hi[i], c[i]);
            }
    // The diagonal of the part's bounding box scales the slicer's tolerance to the part: 200 gives
    // 2e-4, while anything under 10 falls to the floor of 1e-5.
    const float diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) +
                                     (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
    return sliceMeshLayers(triangles, slices.axis, slices.spacing,
                           std::max(1e-5f, 1e-6f * diagonal), nullptr, true, offset);
}

// Fills the planner's request from the finishing parameters; the backbone and the safe contour
// plan share the one result, so a change here reaches both. A null mesh is expected for tools that
// aren't tapered.
lp::SlicePlannerParams plannerRequest(const FinishParams &params, const SliceSet &slices,
                                      std::shared_ptr<const MeshCollisionGeometry> mesh)
{
    const ToolShape &tool = params.finishTool;
    lp::SlicePlannerParams p;
    p.variant = lp::PlannerVariant::Finish;
    p.collision_mesh = std::move(mesh);
    p.skip_mesh_collision = params.fastChecks;
    p.tool = tool;
    p.collision_tool = lp::finishCollisionTool(tool);
    p.layer_height_mm = params.samplingSpacing;
    p.atomic_spacing_mm = params.atomicSpacing;
    p.direction_step_deg = 5.0f;
    // The tool is described by diameters and the planner takes radii, so both are halved: a tip of
    // 3 mm gives 1.5.
    p.tool_tip_radius_mm = float(tool.tipDiameter * 0.5);
    p.tool_shank_radius_mm = float(tool.shankDiameter * 0.5);
    p.min_tool_length_mm = 0.001f;
    p.tool_length_mm = float(tool.overallLength);
    p.accessibility_length_mm = float(tool.overallLength);
    p.retract_distance_mm = params.retractDistance;
    p.contact_tolerance_mm = 0.0001f;
    p.profile_pruning = true;
    p.feed_rate_mm_min = params.finishFeed;
    p.orientation_samples = params.finishPlannerLimit;
    p.direction_smoothing_iterations = 200;
    p.min_mds_segment_length_mm = params.minSegmentLength;
    p.short_segment_length_mm = 2.0f;
    p.medium_segment_length_mm = 10.0f;
    p.min_mds_segment_atoms = lp::countSetting(params.minSegmentAtoms);
    p.short_run_min_segments = lp::countSetting(params.finishPlannerCount);
    p.short_run_max_length_mm = params.finishPlannerFactor;
    // The planner is given the slicing axis as its direction, the same one the sections, profiles
    // and envelopes are built along.
    p.requested_slice_direction = slices.axis;
    p.orientation_mode = lp::OrientationMode::Forced;
    p.connection_strategy = lp::LayerConnectionStrategy::Path4dClosedContours;
    return p;
}

// Entries 0 to 8 of the transform are copied as the rotation in their stored order and 9 to 11 as
// the translation, so frame[10] becomes translation[1].
lp::PlanningFrame plannerFrameOf(const PlanningTransform &frame)
{
    lp::PlanningFrame f;
    for (std::size_t i = 0; i < 9; ++i)
        f.rotation[i] = frame[i];
    for (std::size_t i = 0; i < 3; ++i)
        f.translation[i] = frame[9 + i];
    return f;
}

} // namespace

// Copies a plan into the records the assembly takes. Layers and pathGroups run in step by
// position, while the slice index travels inside each record and path as its key, so gaps in the
// slice numbering do no harm.
PlannerMdsResult plannerMdsResultOf(const lp::SlicedMeshPlan &plan)
{
    PlannerMdsResult out;
    out.frameColumns = plan.frame.rotation;
    out.origin = plan.frame.translation;
    out.layers.reserve(plan.layers.size());
    // Sized up front, so a layer without segments still has its own empty group.
    out.pathGroups.resize(plan.layers.size());
    for (std::size_t v = 0; v < plan.layers.size(); ++v) {
        const lp::AtomLayer &layer = plan.layers[v];
        PlannerLayerRecord record;
        record.layerIndex = layer.slice_index;
        for (const auto &contour : layer.contours) {
            std::vector<PlannerContactItem> section;
            section.reserve(contour.size());
            for (const lp::ContourAtom &atom : contour) {
                PlannerContactItem item;
                item.reference = atom.offset_mid;
                item.contact = atom.contact_mid;
                item.normal = atom.normal;
                // Contact items keep just the direction masks; the paths below also keep each
                // interval's start angle and width. An atom with no accessible direction gets an
                // empty mask list.
                for (const lp::DirectionInterval &d : atom.accessibility)
                    item.masks.push_back(d.mask);
                section.push_back(std::move(item));
            }
            record.sections.push_back(std::move(section));
        }
        out.layers.push_back(std::move(record));
        // The plan may hold fewer segment lists than layers. The layer's record is already stored
        // by now, so only its paths are left out.
        if (v >= plan.layer_segments.size())
            continue;
        for (const lp::MdsSegment &segment : plan.layer_segments[v]) {
            PlannerPath path;
            path.layerKey = layer.slice_index;
            path.polyline = segment.contour;
            path.items = segment.atoms;
            for (const lp::DirectionInterval &d : segment.directions)
                path.access.push_back({d.mask, d.start_angle, d.width});
            path.closed = segment.closed != 0;
            path.marker[0] = segment.size_judged != 0;
            path.marker[1] = segment.mesh_proven != 0;
            out.pathGroups[v].push_back(std::move(path));
        }
    }
    return out;
}

// Runs the whole stage and returns the program, its statistics and the final MDS. Each phase's
// JobPart lives in a block of its own, so it is gone before the next one is made. The job may be
// null.
FinishStageResult runFourAxisFinishStage(const SliceSet &slices,
                                         const std::vector<MeshTriangle> &triangles,
                                         const FinishParams &params,
                                         const PlanningTransform &frame, float bridgeWidth,
                                         float manualSafetyRadius, JobContext *job)
{
    if (slices.contours.empty())
        throw std::runtime_error(kNoSlices);
    const ToolShape &tool = params.finishTool;
    // Checked before any radius or length is taken from the tool.
    tridexel::validateToolShape(tool);
    const bool tapered = finishToolTapered(tool);
    const float tipRadius = float(tool.tipDiameter * 0.5);
    const float length = float(tool.overallLength);
    const std::array<float, 3> axis = slices.axis;

    // A tapered tool follows every point of the sections, making an atom, a pose and a move
    // of each. Where its moves are simplified to the chord tolerance, fine sections and their
    // profiles are thinned first, standing off the part by no more than that.
    const bool simplify = params.simplifyMoves && tapered;
    // Thinning needs a tapered tool as well as both settings: a flat end with thinSections on
    // still uses the original contours, because simplify is false for it.
    const bool thin = simplify && params.thinSections;
    auto start = Clock::now();
    LayerContourMap thinned, before, after;
    if (thin) {
        const auto part = finishPhase(job, 0.0, kSectionsTo);
        thinned = lp::thinSectionsOutward(slices.contours, axis, part.get());
    }
    // A reference, not a copy: it names a local map or the caller's slices, both of which outlive
    // the planning below.
    const LayerContourMap &sections = thin ? thinned : slices.contours;
    if (tapered) {
        // The planes move by the shank radius each way: a 6 mm shank gives slices 3 mm before and
        // 3 mm after each layer, under the same layer indices.
        const float rs = float(tool.shankDiameter * 0.5);
        before = shiftedSlices(triangles, slices, -rs);
        after = shiftedSlices(triangles, slices, rs);
        if (thin) {
            before = lp::thinSectionsOutward(before, axis);
            after = lp::thinSectionsOutward(after, axis);
        }
        qCInfo(lcFourAxisFinish).nospace()
            << "Finish tapered collision profile: radius=" << rs
            << " mm, included angle=" << 2 * tool.taperHalfAngle << " deg";
    }
    LayerContourMap profiles;
    {
        // Only a plain ball end takes the window profiles. A tapered ball goes the other way with
        // the flat tools, and only tapered tools pass the shifted slices there.
        const auto part = finishPhase(job, kSectionsTo, kProfilesBuiltTo);
        if (tool.kind == tridexel::BallEnd)
            profiles =
                lp::buildWindowLayerProfiles(sections, axis, tipRadius, slices.spacing, part.get());
        else
            profiles = lp::buildToolLayerProfiles(
                sections, axis, tool, slices.spacing, tapered ? &before : nullptr,
                tapered ? &after : nullptr, true, nullptr, nullptr, part.get());
    }
    if (thin) {
        // Neighbouring layers' thinned sections differ a little, and their union has the
        // points of them all.
        const auto part = finishPhase(job, kProfilesBuiltTo, kProfilesTo);
        // This phase runs only when thinning; otherwise the job's share from 0.13 to 0.15 is
        // passed over.
        profiles = lp::thinSectionsOutward(profiles, axis, part.get());
        const auto points = [](const LayerContourMap &layers) {
            std::size_t n = 0;
            for (const auto &[index, rings] : layers)
                for (const SectionLoop &ring : rings)
                    n += ring.size();
            return n;
        };
        qCInfo(lcFourAxisFinish).nospace()
            << "Finish thinned sections: points " << points(slices.contours) << " -> "
            << points(sections) << ", profile points " << points(profiles);
    }
    const double profileSeconds = finishSecondsSince(start);

    start = Clock::now();
    LayerConnectionReport connection;
    LayerContourMap loops, envelopes;
    {
        const auto part = finishPhase(job, kProfilesTo, kBoundariesTo);
        // Besides the joined regions this fills the connection report, whose bridges the clean-up
        // needs later to find the material they closed over.
        const LayerContourMap boundaries =
            connectLayerRegions(profiles, axis, bridgeWidth, &connection, part.get());
        loops = largestLayerLoops(boundaries, axis);
        if (!tapered)
            envelopes = toolCentreEnvelopes(loops, axis, tipRadius, part.get());
    }
    // Envelopes are made for straight tools only, so an empty map is a failure for them and normal
    // for a tapered tool.
    if (loops.empty() || (!tapered && envelopes.empty()))
        throw std::runtime_error(kNoBoundary);
    const double boundarySeconds = finishSecondsSince(start);

    // Every tool is proven against the part: planner B asks the mesh for tapered tools only,
    // but the connections and the writer check flat and ball programs against it too.
    const auto geometry = std::make_shared<const MeshCollisionGeometry>(
        buildMeshCollisionGeometry(triangles, frame));
    lp::SlicePlannerParams request =
        plannerRequest(params, slices, tapered ? geometry : nullptr);
    const lp::PlanningFrame planningFrame = plannerFrameOf(frame);

    start = Clock::now();
    lp::Vec3f normal = axis;
    lp::SlicedMeshPlan backbone;
    {
        const auto part = finishPhase(job, kBoundariesTo, kBackboneTo);
        backbone = lp::planClosedBackboneMds(request, loops, profiles, sections, normal,
                                             planningFrame, nullptr, part.get());
    }
    std::size_t withPaths = 0;
    std::uint64_t inaccessible = 0, atoms = 0;
    for (std::size_t v = 0; v < backbone.layers.size(); ++v) {
        if (v < backbone.layer_segments.size() && !backbone.layer_segments[v].empty())
            ++withPaths;
        for (const auto &contour : backbone.layers[v].contours)
            for (const lp::ContourAtom &atom : contour) {
                ++atoms;
                // An atom counts as inaccessible when the planner left it no direction interval at
                // all. The counts are only logged and stop nothing.
                inaccessible += atom.accessibility.empty() ? 1 : 0;
            }
    }
    qCInfo(lcFourAxisFinish).nospace() << "Finish MDS backbone: input layers=" << loops.size()
                                       << ", layers with paths=" << withPaths
                                       << ", inaccessible atoms=" << inaccessible << "/" << atoms;
    const double backboneSeconds = finishSecondsSince(start);

    start = Clock::now();
    CombinedMds mds;
    if (tapered) {
        CombinedMds assembled =
            assembleFinishCombinedMds(plannerMdsResultOf(backbone), axis, true, &tool);
        mds = recountMdsPoses(assembled);
        // Both flags must hold, so recounting cannot turn an incomplete assembly into a completed
        // one.
        mds.completed = mds.completed && assembled.completed;
    } else {
        lp::SlicedMeshPlan safe;
        {
            const auto part = finishPhase(job, kBackboneTo, kSafeTo);
            lp::Vec3f safeNormal = axis;
            safe = lp::planSafeContourMds(request, profiles, safeNormal, planningFrame, nullptr,
                                          part.get());
        }
        const CombinedMds closed =
            assembleFinishCombinedMds(plannerMdsResultOf(backbone), axis, false, nullptr);
        const CombinedMds safeMds =
            assembleFinishCombinedMds(plannerMdsResultOf(safe), axis, false, nullptr);
        // The closed paths are the base and the safe ones supply the detours. Both were planned
        // from the same request and profiles, so their layers and contours describe the same
        // sections.
        mds = spliceSafeContourDetours(closed, safeMds, envelopes, profiles, axis,
                                       params.atomicSpacing, tipRadius, length);
    }
    if (!mds.completed)
        throw std::runtime_error(kNothingToWrite);
    std::size_t prepared = 0;
    for (const MdsLayer &layer : mds.layers)
        prepared += layer.pieces.empty() ? 0 : 1;
    qCInfo(lcFourAxisFinish).nospace()
        << "Finish MDS assembly: prepared layers=" << prepared << "/" << mds.layers.size();
    // For a tapered tool this time covers the assembly alone, as no safe plan is made.
    const double safeSeconds = finishSecondsSince(start);

    start = Clock::now();
    // The material standing in the gaps the bridges closed is cut for every tool. The clean-up
    // keeps a straight tool of one radius clear of the contours: a tapered one is kept clear
    // with its shank's, the widest its body gets; its mesh checks below still hold.
    const float bodyRadius = tapered ? float(tool.shankDiameter * 0.5) : tipRadius;
    // Has to come before the connections are planned, which take the MDS with its clean-up and
    // return the one that replaces it.
    mds.bridgeCleanup = cleanupArtificialBridges(mds, connection.bridges, profiles, axis,
                                                 params.atomicSpacing, bodyRadius, length);
    if (job)
        job->throwIfCancelled();
    // Links hold a pointer to this body and the writer takes it too, so it must outlive both
    // calls.
    const ToolBody body(tool);
    FinishConnectionParams links;
    links.atomicSpacing = params.atomicSpacing;
    links.fastChecks = params.fastChecks;
    links.dynamicSafetyRadius = params.dynamicSafetyRadius;
    links.safetyClearance = params.safetyClearance;
    links.manualSafetyRadius = manualSafetyRadius;
    links.cutter = &body;
    links.tapered = tapered;
    links.geometry = geometry.get();
    {
        const auto part = finishPhase(job, kSafeTo, kConnectionsTo);
        mds = planFinishConnections(mds, profiles, axis, links, part.get());
    }
    const double connectionSeconds = finishSecondsSince(start);

    start = Clock::now();
    FinishExportOptions options;
    options.fast = params.fastChecks;
    options.geometry = geometry.get();
    options.simplify = simplify;
    // The log line after the writing repeats this figure as text, so the two have to be changed
    // together.
    options.chordTolerance = 0.004f;
    options.adaptiveLinks = params.adaptiveLayerLinks;
    options.linkMaxDistance = params.maxLinkDistance;
    options.linkMaxAngle = params.maxLinkAngle;
    options.dynamicSafetyRadius = params.dynamicSafetyRadius;
    options.clearance = params.safetyClearance;
    // These are the tool profiles, thinned if that was asked for, and not the raw slices. The
    // options keep a pointer, so the map must stay unchanged until the writer returns.
    options.sliceContours = &profiles;
    FinishStageResult result;
    {
        const auto part = finishPhase(job, kConnectionsTo, 1.0);
        FinishProgram program = buildClosedMdsFinishProgram(
            mds, manualSafetyRadius, params.finishFeed, body, options, part.get());
        result.program = std::move(program.program);
        result.stats = program.stats;
    }
    qCInfo(lcFourAxisFinish).nospace()
        << "Finish in-layer G1 simplification: retained " << result.stats.retainedCuttingPoses
        << "/" << result.stats.sourceCuttingPoses << " cutting poses ("
        << (options.simplify ? "enabled, 0.004 mm chord tolerance" : "disabled") << ")";
    qCInfo(lcFourAxisFinish).nospace()
        << "Finish stage seconds: profiles " << profileSeconds << ", boundaries " << boundarySeconds
        << ", backbone " << backboneSeconds << ", safe contours " << safeSeconds << ", connections "
        << connectionSeconds << ", writing " << finishSecondsSince(start);
    // Moved out last, once the writer has finished reading it.
    result.mds = std::move(mds);
    return result;
}

} // namespace fouraxis

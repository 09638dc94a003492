/*
 * Turns what the rough cutter left on the part into a program for the middle tool. Data passes
 * through a fixed chain: a boundary from the slices, rest regions per layer, planned poses on the
 * layers with rest, a safety pass, intersection with the rest, grouping into regions, connection
 * and writing. Several links take over the result of the one before by moving it, so the order
 * cannot be changed freely. The stage ends early with an empty program if nothing is left to mill,
 * and throws if the base slices or bridges collide.
 */
#include "internal/MiddleStage.h"

#include "../middle/ResidualRegions.h"
#include "../middletool/internal/ConnectMiddlePaths.h"
#include "../middletool/internal/MiddleDiagnosticsCsv.h"
#include "../middletool/MiddleRegionsCsv.h"
#include "../middletool/internal/MiddleFinishWriter.h"
#include "../middletool/internal/MiddleRegionPartition.h"
#include "../middletool/internal/MiddleSliceSafety.h"
#include "../middletool/internal/Stage3Segments.h"
#include "../radial/internal/MiddleSlices.h"
#include "../radial/internal/SliceLayers.h"
#include "../internal/Log.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unordered_set>

namespace fouraxis {

namespace {

using Clock = std::chrono::steady_clock;

double middleSecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A null job gives null, and the phases then run without progress or Stop. Otherwise a Stop is
// honoured before the phase begins. The fractions are those of the job handed in, which for
// runStages is the share of step 3 and not the whole job.
std::unique_ptr<JobPart> middlePhase(JobContext *job, double from, double to)
{
    if (!job)
        return nullptr;
    job->throwIfCancelled();
    return std::make_unique<JobPart>(*job, from, to);
}

// The frame holds its rotation by columns in m[0] to m[8] and the translation in m[9] to m[11], so
// x' takes m[0], m[3] and m[6].
std::array<float, 3> toPlanning(const PlanningTransform &m, const std::array<float, 3> &p)
{
    return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + m[9],
            m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + m[10],
            m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + m[11]};
}

// Planner C's request as the middle stage fills it.
radial::PlannerParams plannerCRequest(const RestParams &rest)
{
    const ToolShape &tool = rest.middleTool;
    radial::PlannerParams p;
    // The middle tool fills both roles, so the planner works with a single cutter. The tool's
    // sizes, the allowance, the stepover and the segment spacing come from the rest parameters;
    // the other values are fixed here.
    p.finishing_tool = tool;
    p.roughing_tool = tool;
    p.layer_height_mm = 0.2f;
    p.atomic_spacing_mm = 0.2f;
    p.direction_step_deg = 5.0f;
    p.tool_tip_radius_mm = float(tool.tipDiameter / 2);
    p.tool_shank_radius_mm = float(tool.shankDiameter / 2);
    p.roughing_tool_radius_mm = float(tool.tipDiameter / 2);
    p.minimum_tool_length_mm = 0.001f;
    p.tool_length_mm = float(tool.overallLength);
    p.retract_distance_mm = 35.0f;
    p.geometry_tolerance_mm = 0.0001f;
    // Not the feed of the finished program, which is written with rest.middleFeed.
    p.feed_rate_mm_per_min = 800.0f;
    p.roughing_enabled = true;
    p.roughing_strategy = radial::RoughingStrategy::Rotary;
    p.roughing_finish_allowance_mm = rest.allowance;
    p.roughing_stepover_mm = rest.middleStep;
    p.roughing_segment_spacing_mm = rest.middleSegmentSpacing;
    p.roughing_safe_clearance_mm = 1.0f;
    p.skip_unorientable_loops = false;
    p.middle_tool_innermost_contour = true;
    p.orientation_candidate_count = 2000;
    p.direction_smoothing_iterations = 50;
    p.SliceDirection = {0.0f, 0.0f, 1.0f};
    p.orientation_mode = false;
    p.connection_strategy = radial::ConnectionStrategy::Path4dClosedContours;
    return radial::validateResearchSliceDirection(p);
}

// The middle MDS input as planner C reads it: the slices' segments as slice layers, boundary
// A's poses as the finishing poses of their layers.
radial::PlannerResult plannerCInput(const MiddleMdsInput &input)
{
    radial::PlannerResult r;
    for (std::size_t i = 0; i < 9; ++i)
        r.planning_rotation[i] = input.frame[i];
    r.planning_translation = {input.frame[9], input.frame[10], input.frame[11]};
    r.selected_rotation_axis = {0.0f, 0.0f, 1.0f};
    for (const MiddleMdsLayer &layer : input.layers) {
        radial::SliceLayer slice;
        slice.index = layer.layerIndex;
        slice.height = layer.z;
        for (const auto &list : layer.segmentLists) {
            std::vector<radial::AtomicSegment> contour;
            contour.reserve(list.size());
            for (const MiddleMdsSegment &s : list) {
                radial::AtomicSegment a;
                a.start = s.a;
                a.end = s.b;
                a.boxMin = s.min;
                a.boxMax = s.max;
                a.surfacePoint = s.mid;
                contour.push_back(std::move(a));
            }
            slice.contours.push_back(std::move(contour));
        }
        r.slices.push_back(std::move(slice));
    }
    for (const MiddleMdsPose &p : input.poses) {
        radial::ToolPose pose;
        pose.layer = p.layerIndex;
        // Every pose handed in is marked as finishing, which is why the finishing count below is
        // simply the number of poses.
        pose.path_kind = radial::PathKind::Finishing;
        pose.cc = p.position;
        pose.cl = p.reference;
        pose.dir = p.axis;
        pose.angle = p.angle;
        pose.angle_unwrapped = p.referenceAngle;
        r.poses.push_back(pose);
    }
    r.finishing_pose_count = r.poses.size();
    r.cylinder_stock_radius_mm = input.stockRadius;
    r.cylinder_stock_cutter_radius_mm = input.safeRadius;
    return r;
}

} // namespace

// Works on a copy so that the rest regions and timings gathered so far survive; only the program
// is emptied and the total time filled in. This is a normal result, not a failure.
MiddleStageResult skipRestMilling(const MiddleStageResult &sofar, Clock::time_point start)
{
    MiddleStageResult out = sofar;
    out.program = {};
    qCInfo(lcFourAxisMiddle, "Rest milling: no toolpath regions; skipping T2 and continuing to "
                             "finishing");
    out.totalSeconds = middleSecondsSince(start);
    return out;
}

void refuseUnsafeMiddleSlices(const middletool::MiddleToolPlan &safe)
{
    // Unsafe offsets alone do not stop the job; they are only quoted in the message. 0 unsafe
    // bases, 7 unsafe offsets and no failed bridge pass, while a single unsafe base or failed
    // bridge throws.
    if (safe.baseUnsafe > 0 || !safe.bridgeFailures.empty())
        throw std::runtime_error("中刀基础轮廓或外扩刀路碰撞：基础 " + std::to_string(safe.baseUnsafe) +
                                 "，外扩 " + std::to_string(safe.offsetUnsafe) +
                                 "（外扩异常将按残料区域丢弃），桥接 " +
                                 std::to_string(safe.bridgeFailures.size()) + "；未生成加工程序");
}

MiddleStageResult runFourAxisMiddleStage(const std::vector<MeshTriangle> &triangles,
                                         const SliceSet &slices, const FinishParams &finish,
                                         const RestParams &rest, const PlanningTransform &frame,
                                         float bridgeWidth, JobContext *job,
                                         const MiddleSliceSafetyStep &safety,
                                         const CylindricalDexelField *roughStock)
{
    validateRestParams(rest);
    const Clock::time_point start = Clock::now();
    const ToolShape &tool = rest.middleTool;
    const float radius = float(tool.tipDiameter / 2);
    MiddleStageResult result;

    Clock::time_point phase = Clock::now();
    // Declared outside the block that fills it. The block ends this phase's JobPart before the
    // next phase opens its own, and the later phases follow the same pattern.
    CombinedMds boundaryA;
    {
        const auto part = middlePhase(job, 0.0, 0.45);
        boundaryA = runMiddleResidualMds(slices, finish, rest, bridgeWidth, part.get());
    }
    // The largest distance of a corner from planning z', the rotary axis. It is measured after the
    // transform, because the frame may shift the part off that axis.
    float widest = 0;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners) {
            const auto q = toPlanning(frame, c);
            widest = std::max(widest, std::hypot(q[0], q[1]));
        }
    // A given radius wins; 0 or less means the part's widest radius plus the margin, so 18 with a
    // margin of 2 gives 20.
    const float stockRadius = rest.stockRadius > 0 ? rest.stockRadius : widest + rest.stockMargin;
    const MiddleMdsInput input =
        buildMiddleMdsInput(frame, stockRadius, boundaryA, slices.contours, slices.axis, radius);
    ResidualRegionSet residual;
    {
        const auto part = middlePhase(job, 0.45, 0.5);
        residual = buildResidualRegions(input, part.get());
    }
    // The phase clock was not restarted in between, so this covers the boundary and the rest
    // regions together.
    result.restRegionSeconds = middleSecondsSince(phase);
    // A copy, because the regions are needed again for the intersections. Stored before the first
    // early return, so the caller receives them even when nothing is milled.
    result.restRegions = residual;

    const radial::PlannerParams request = plannerCRequest(rest);
    const std::vector<std::int32_t> selected = layersWithRest(residual, 0.05);
    if (selected.empty())
        return skipRestMilling(result, start);

    phase = Clock::now();
    radial::PlannerResult planned;
    {
        const auto part = middlePhase(job, 0.5, 0.6);
        const std::unordered_set<std::int32_t> chosen(selected.begin(), selected.end());
        planned = radial::planMiddleSlices(request, plannerCInput(input), chosen, part.get());
        // Planner C passes every prepared pose through; only the chosen layers are milled.
        std::vector<radial::ToolPose> kept;
        std::uint64_t keptRough = 0;
        // Roughing poses come first in the list, so an index below the old roughing count marks
        // one. Dropping poses shifts that border, and both counts must be rebuilt: of 5 poses with
        // 3 roughing, losing indices 1 and 4 leaves 3 poses, 2 of them roughing.
        for (std::size_t i = 0; i < planned.poses.size(); ++i)
            if (chosen.count(planned.poses[i].layer)) {
                kept.push_back(planned.poses[i]);
                keptRough += i < planned.roughing_pose_count ? 1 : 0;
            }
        planned.poses = std::move(kept);
        planned.roughing_pose_count = keptRough;
        planned.finishing_pose_count = planned.poses.size() - keptRough;
    }
    result.plannerSeconds = middleSecondsSince(phase);

    phase = Clock::now();
    middletool::MiddleToolPlan safe;
    {
        const auto part = middlePhase(job, 0.6, 0.7);
        // An empty function selects the built-in step. The conditional makes a temporary, which
        // this reference keeps alive to the end of the block.
        const MiddleSliceSafetyStep &step =
            safety ? safety : MiddleSliceSafetyStep(middletool::planMiddleSliceSafety);
        safe = step(std::move(planned), radius, float(tool.overallLength), true, part.get());
    }
    result.safetySeconds = middleSecondsSince(phase);
    // The folder name is taken as UTF-8 and converted to the platform's own path encoding, so
    // names beyond ASCII work on Windows too.
    const std::filesystem::path diagnostics = std::filesystem::u8path(rest.middleDiagnosticsFolder);
    const bool writeFiles = !rest.middleDiagnosticsFolder.empty();
    // Written before the refusal below, so the files exist to look at even when the stage throws
    // there.
    if (writeFiles) {
        middletool::writeBridgeSafetyCsv(safe, diagnostics / "bridge_safety.csv");
        middletool::writeOffsetSafetyCsv(safe, diagnostics / "offset_safety.csv");
        middletool::writeMiddleOffsetCsv(safe, diagnostics / "middle_offsets.csv");
        if (roughStock)
            middletool::writeThreeSliceRestContours(*roughStock, safe,
                                                    diagnostics / "three_slice_rest.csv");
    }
    refuseUnsafeMiddleSlices(safe);

    phase = Clock::now();
    middletool::Stage3Result contours;
    {
        const auto part = middlePhase(job, 0.7, 0.75);
        // The variant that writes files takes no JobPart, so with diagnostics this phase hands on
        // neither progress nor Stop. Both variants get the same plan and rest regions.
        contours = writeFiles ? middletool::writeMiddleIntersectionsCsv(
                                    safe, diagnostics / "rest_contours.csv",
                                    diagnostics / "middle_intersections.csv", &residual)
                              : middletool::planMiddleIntersections(safe, &residual, part.get());
    }
    result.restContourSeconds = middleSecondsSince(phase);

    phase = Clock::now();
    middletool::MiddleRegionPlan regions;
    {
        const auto part = middlePhase(job, 0.75, 0.8);
        regions = middletool::planMiddleRegions(std::move(contours.segments),
                                                {15.0, 30.0, 1.0, true}, part.get());
    }
    result.groupingSeconds = middleSecondsSince(phase);
    // Has to come before connectMiddlePaths, which takes the rows over, and comes before the early
    // return so that a skipped stage leaves the file as well.
    if (writeFiles)
        middletool::writeMiddleRegionsCsv(diagnostics / "middle_regions.csv", regions.rows);
    // The second way to end early: there may be rows and still no region that counts for
    // machining.
    if (regions.rows.empty() || regions.machiningRegionCount == 0)
        return skipRestMilling(result, start);

    phase = Clock::now();
    // The triangles arrive in model coordinates while the paths lie in the planning frame, so the
    // mesh is rebuilt there. Vertices are added three per triangle in corner order, without
    // sharing.
    PlannerMesh mesh;
    mesh.triangles.reserve(triangles.size());
    for (const MeshTriangle &t : triangles) {
        MeshTriangle m;
        for (std::size_t c = 0; c < 3; ++c) {
            m.corners[c] = toPlanning(frame, t.corners[c]);
            mesh.vertices.push_back(m.corners[c]);
        }
        mesh.triangles.push_back(m);
    }
    {
        const auto part = middlePhase(job, 0.8, 0.97);
        result.connection = middletool::connectMiddlePaths(
            std::move(regions.rows), mesh, tool,
            {15.0, 1.0, 0.02, 2.0, rest.middleShortRetracts, rest.allowance}, part.get());
    }
    if (writeFiles)
        middletool::writeConnectedPathCsv(result.connection.moves,
                                          (diagnostics / "middle_connected.csv").u8string());
    const auto &c = result.connection;
    qCInfo(lcFourAxisMiddle).nospace()
        << "Middle paths: screened=" << c.pathsScreened << ", within the allowance "
        << rest.allowance << " mm and dropped=" << c.pathsRejected;
    qCInfo(lcFourAxisMiddle).nospace()
        << "Middle layer links: direct=" << c.directLayerLinks << ", safe transfers=" << c.transfers
        << ", total retracts=" << c.retracts;
    // Short retracts are part of the total, so the rest are cylinder transfers: 12 with 5 short
    // ones leaves 7. The std::min keeps the difference from going below zero.
    if (rest.middleShortRetracts)
        qCInfo(lcFourAxisMiddle).nospace()
            << "Middle short retracts: accepted=" << c.shortRetracts
            << ", cylinder transfers=" << (c.retracts - std::min(c.retracts, c.shortRetracts))
            << " (target model trial)";
    result.connectionSeconds = middleSecondsSince(phase);

    phase = Clock::now();
    // This phase opens no JobPart, so the Stop is checked by hand before the program is built.
    if (job)
        job->throwIfCancelled();
    result.program =
        middletool::buildMiddleFinishProgram(result.connection, tool, rest.middleFeed, true)
            .program;
    result.writingSeconds = middleSecondsSince(phase);
    result.totalSeconds = middleSecondsSince(start);
    // The last phase share ends at 0.97; this fills the remainder once the program exists.
    if (job)
        job->progress(1.0);
    qCInfo(lcFourAxisMiddle).nospace()
        << "Middle stage seconds: rest regions " << result.restRegionSeconds << ", planner C "
        << result.plannerSeconds << ", slice safety " << result.safetySeconds << ", rest contours "
        << result.restContourSeconds << ", regions " << result.groupingSeconds << ", connection "
        << result.connectionSeconds << ", writing " << result.writingSeconds << ", total "
        << result.totalSeconds;
    return result;
}

} // namespace fouraxis

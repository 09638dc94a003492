/*
 * Builds the passes of a rotary milling job in the caller's thread and returns them as G-code and
 * preview lines. Triangles are first shifted so that the A axis runs through the origin; each
 * enabled stage then makes its tool, its grid and a list of pass points, and that one list feeds
 * both outputs. Preview lines are moved back to model coordinates, while the programs stay about
 * the axis and the result's transform carries the shift. The stage index 0, 1, 2 selects the entry
 * in the per-stage arrays, so their order must agree. Any failure leaves by exception, without a
 * partial result.
 */
#include "RotaryPassPipeline.h"

#include <gcode/fouraxis/FourAxisStagePrograms.h>
#include <gcode/writer/GcodeWriter.h>
#include <geometry/Box3.h>
#include <preview/RotationReliefPreviewBuilder.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/heightmap/FBVH.h>
#include <toolpath/heightmap/TriangleBvh.h>

#include <glm/vec3.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

namespace workbench {

namespace {

using Clock = std::chrono::steady_clock;

// Step 1 is the mesh, steps 2 to 4 the stages, 5 the combining and 6 the closing report. A stage
// that is switched off leaves its number unreported.
constexpr int kProgressSteps = 6;
constexpr const char *kStageNames[3] = {"Rough", "Middle", "Finish"};
// The names the combined program and the export give the stages.
constexpr const char *kProgramNames[3] = {"ROUGHING", "REST_MILLING", "FINISHING"};
constexpr const char *kStageProgress[3] = {"Generating roughing toolpath",
                                           "Generating middle toolpath",
                                           "Generating finishing toolpath"};
constexpr char kStopped[] = "The four-axis job was stopped.";
// Cut moves of each stage, and the links between passes.
constexpr std::array<float, 3> kStageColours[3] = {
    {0.95f, 0.35f, 0.25f}, {0.95f, 0.8f, 0.2f}, {0.3f, 0.85f, 0.4f}};
constexpr std::array<float, 3> kLinkColour{0.55f, 0.55f, 0.6f};
// Above the stock, for retracts and traverses.
constexpr float kSafeMargin = 5.0f;
// How far past the stock radius the model may reach before the stock counts as too small.
constexpr float kStockTolerance = 0.00001f;
// A stage without a spindle speed of its own still turns the spindle.
constexpr float kDefaultSpindleSpeed = 12000.0f;
// Middle passes lie half the tool apart, finish passes a fifth.
constexpr double kRoughStepOverPercent = 50.0;
constexpr double kFinishStepOverPercent = 20.0;

// Stays at its defaults, with an empty program, when a stage yields fewer than two points.
struct Stage
{
    std::string program;
    std::vector<FourAxisPreviewSegment> segments;
    // Counts pass points, not lines: ten points make nine segments and a count of 10.
    std::uint64_t moves = 0;
};

// The stage must be 0, 1 or 2, since it indexes the request's arrays without a check.
toolpath::PathGenParams stageTool(const FourAxisPipelineParams &p, int stage, float safeRadius)
{
    toolpath::PathGenParams t;
    const bool finish = stage == 2;
    const int panelType =
        stage == 0 ? p.roughToolType : stage == 1 ? p.middleToolType : p.finishToolType;
    // The request has a shank diameter and an included angle for the finish tool alone, so a taper
    // is worked out only there.
    const bool tapered = finish && (panelType == 2 || panelType == 3);
    const float diameter =
        stage == 0 ? p.roughDiameter : stage == 1 ? p.middleDiameter : p.finishTipDiameter;
    t.toolType = toolpath4DLibraryToolType(panelType);
    // A tapered tool takes its body from the shank and its tip from the tip diameter: a 3.175
    // shank with a 0.2 tip gives radii of 1.5875 and 0.1. On a straight tool the two radii are
    // equal.
    t.toolRadius = 0.5f * (tapered ? p.finishShankDiameter : diameter);
    t.tipRadius = 0.5f * diameter;
    t.toolHalfAngle = tapered ? 0.5f * p.finishIncludedAngle : 0.0f;
    t.toolAngle = tapered ? p.finishIncludedAngle : 0.0f;
    // Zero or less means that the stage has no stick-out of its own.
    const float stickout = p.stickouts[std::size_t(stage)];
    t.fluteLength = stickout > 0.0f ? stickout : p.defaultStickout;
    t.finishing = finish;
    t.reliefDirection = 0;
    t.stepOver = finish ? kFinishStepOverPercent : kRoughStepOverPercent;
    // Finishing steps down by half the tip, but never by less than 0.05: a tip of 0.06 would give
    // 0.03 and is raised.
    t.stepDown = finish ? std::max(0.5f * diameter, 0.05f) : p.layerHeight;
    // Both values are distances from the A axis, not heights above a table.
    t.startZ = safeRadius;
    t.safeZ = safeRadius;
    t.useRamping = false;
    t.feedRate = p.feeds[std::size_t(stage)];
    t.plungeFeedRate = p.feeds[std::size_t(stage)];
    const std::int32_t speed = p.spindleSpeeds[std::size_t(stage)];
    t.spindleSpeed = speed >= 1 ? float(speed) : kDefaultSpindleSpeed;
    t.coolant = p.coolant[std::size_t(stage)];
    t.toolNumber = p.toolNumbers[std::size_t(stage)];
    return t;
}

// Triangles and box must already be relative to the pivot; the pivot itself serves only to shift
// the preview back. Settings go into the grid before the triangles, then comes the knife map, then
// the passes, and the lists are read last.
Stage runStage(const FourAxisPipelineParams &p, int stage,
               const std::vector<fbvh::BvhTriangle> &triangles, const Box3 &box,
               const glm::vec3 &pivot, float safeRadius)
{
    const toolpath::PathGenParams tool = stageTool(p, stage, safeRadius);
    fbvh::FBVH g;
    g.safeHeight = safeRadius;
    g.stepDown = tool.stepDown;
    // The request's roughing step, not below a micron.
    g.stepOver = stage == 0 ? std::max(p.roughStep, 0.001f) : toolpath::rotaryStepOver(tool);
    g.rampEnabled = false;
    g.toolDiameter = 2.0f * tool.toolRadius;
    g.cellSize = p.samplingStep;
    g.loadTriangles(triangles);
    toolpath::RotaryKnife knife;
    std::string reason;
    // Finishing leaves no material on the part; for the other stages a negative allowance counts
    // as none.
    const float allowance = stage == 2 ? 0.0f : std::max(p.allowance, 0.0f);
    // A rejected tool ends the whole run, so programs already made by earlier stages do not reach
    // the caller.
    if (!toolpath::rotaryKnifeOf(tool, allowance, knife, reason))
        throw std::invalid_argument(std::string(kStageNames[stage]) + " tool: " + reason);
    if (knife.bullNose)
        g.buildBullNoseKnifeMap(knife.width, knife.cornerRadius, 0.0f);
    else
        g.buildKnifeMap(knife.width, knife.width, knife.angle, 0.0f, knife.profile,
                        knife.tipRadius, knife.taperHeight);
    fbvh::FBVH::RotaryScene scene;
    scene.workArea = box;
    scene.meshBoxes = {box};
    // Rings about the axis.
    const int alongAxis = 0;
    if (stage == 2) {
        g.buildOnGpu(scene, alongAxis);
    } else {
        g.buildRotaryPartGrid(scene);
        g.rotaryCarvingPasses(alongAxis);
    }

    Stage out;
    // The four lists run in parallel, one entry for each point. The last three may be shorter, and
    // the loop below then fills in code 0, flag 0 and feed factor 1.0.
    const std::vector<glm::vec4> points = g.passList();
    const std::vector<std::int32_t> codes = g.passCodes();
    const std::vector<std::int32_t> flags = g.passFlags();
    const std::vector<double> feeds = g.passFeeds();
    // A single point makes no move. The caller leaves such a stage out of the combined program.
    if (points.size() < 2)
        return out;
    toolpath::Toolpath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The mark in w belongs to the move that leaves a point, so the kind of a move is read
        // from the point before it. With w of 0, 1, 0 the move to the second point cuts and the
        // move to the third is a link.
        const bool link = i > 0 && points[i - 1].w > 0.5f;
        path.append(glm::vec3(points[i]),
                    link ? toolpath::MoveKind::Rapid : toolpath::MoveKind::Cut);
        path.aAngles.push_back(i < codes.size() ? codes[i] : 0);
        path.negativeRadius.push_back(i < flags.size() ? flags[i] : 0);
        path.feedFactors.push_back(i < feeds.size() ? feeds[i] : 1.0);
        if (i == 0)
            continue;
        // Only these copies are shifted; the path given to the writer keeps its coordinates about
        // the axis.
        const glm::vec3 a = glm::vec3(points[i - 1]) + pivot;
        const glm::vec3 b = glm::vec3(points[i]) + pivot;
        FourAxisPreviewSegment s;
        s.start = {a.x, a.y, a.z};
        s.end = {b.x, b.y, b.z};
        s.colour = link ? kLinkColour : kStageColours[stage];
        s.rapid = link ? 1 : 0;
        s.toolNumber = tool.toolNumber;
        out.segments.push_back(s);
    }
    gcode::GcodeWriter writer;
    out.program = writer.writeRotaryPath(gcode::ToolpathGeometry(path), tool);
    out.moves = points.size();
    return out;
}

} // namespace

// Any number other than 0, 1 or 2, negative ones included, gives the engraving type.
std::int32_t toolpath4DLibraryToolType(int panelToolType)
{
    switch (panelToolType) {
    case 0:
        return toolpath::kFlatEndToolType;
    case 1:
        return toolpath::kBallNoseToolType;
    case 2:
        return toolpath::kTaperedBallNoseToolType;
    default:
        return toolpath::kEngravingToolType;
    }
}

FourAxisPipelineResult RotaryPassPipeline::runFourAxisPipeline(FourAxisPipelineParams params)
{
    checkFourAxisParams(params);
    const Clock::time_point started = Clock::now();
    const auto report = [&](const char *text, int step) {
        if (params.progress)
            params.progress(text, step, kProgressSteps,
                            std::chrono::duration<double>(Clock::now() - started).count());
    };
    // Asked before each enabled stage and before the combining. A stage that has begun runs to its
    // end.
    const auto checkStop = [&] {
        if (params.stopRequested && params.stopRequested())
            throw std::runtime_error(kStopped);
    };
    report("Preparing four-axis mesh", 1);
    Box3 box;
    for (const auto &p : params.triangles)
        box.expandByPoint(glm::vec3(p[0], p[1], p[2]));
    // The A axis through the middle of the model's Y-Z extent.
    const glm::vec3 pivot(0.0f, 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z));
    std::vector<fbvh::BvhTriangle> triangles;
    triangles.reserve(params.triangles.size() / 3);
    // Largest distance of a vertex from the axis: one that lies 3 off in Y and 4 off in Z reaches
    // 5.
    float reach = 0.0f;
    // The bound leaves out an incomplete last triangle: eight points give two triangles.
    for (std::size_t k = 0; k + 2 < params.triangles.size(); k += 3) {
        glm::vec3 v[3];
        for (int c = 0; c < 3; ++c) {
            const auto &q = params.triangles[k + std::size_t(c)];
            v[c] = glm::vec3(q[0], q[1], q[2]) - pivot;
            reach = std::max(reach, std::hypot(v[c].y, v[c].z));
        }
        triangles.emplace_back(v[0], v[1], v[2]);
    }
    if (params.stockRadius > 0.0f && reach > params.stockRadius + kStockTolerance)
        throw std::invalid_argument("The stock radius is smaller than the model's largest "
                                    "radial extent");
    // Without a stock radius the stock is taken 1 larger than the model: a reach of 20 gives a
    // stock of 21 and a safe radius of 26.
    const float stockRadius = params.stockRadius > 0.0f ? params.stockRadius : reach + 1.0f;
    const float safeRadius = stockRadius + kSafeMargin;
    Box3 local;
    local.min = box.min - pivot;
    local.max = box.max - pivot;

    FourAxisPipelineResult result;
    result.triangleCount = params.triangles.size() / 3;
    const bool run[3] = {params.runRough, params.runMiddle, params.runFinish};
    std::string *programs[3] = {&result.roughProgram, &result.middleProgram,
                                &result.finishProgram};
    std::vector<FourAxisStageProgram> made;
    for (int stage = 0; stage < 3; ++stage) {
        if (!run[stage])
            continue;
        checkStop();
        report(kStageProgress[stage], stage + 2);
        Stage s = runStage(params, stage, triangles, local, pivot, safeRadius);
        result.moveCount += s.moves;
        result.previewSegments.insert(result.previewSegments.end(), s.segments.begin(),
                                      s.segments.end());
        *programs[stage] = std::move(s.program);
        // The text has been moved into the result by now, so the test reads it there. The list for
        // combining receives a copy.
        if (!programs[stage]->empty())
            made.push_back({kProgramNames[stage], *programs[stage],
                            params.toolNumbers[std::size_t(stage)]});
    }
    checkStop();
    report("Combining four-axis stages", 5);
    // The programs are written about the pivot: model to machine is the shift onto it.
    result.transform[12] = 0.0f - pivot.x;
    // Elements 12 to 14 are the translation of a column-major matrix. Subtracting from zero,
    // unlike negating, gives plain zero rather than negative zero for a coordinate of zero.
    result.transform[13] = 0.0f - pivot.y;
    result.transform[14] = 0.0f - pivot.z;
    result.handoffCheck.safeRadius = safeRadius;
    // With no program from any stage the combined text stays empty, without even the transform
    // record.
    if (!made.empty())
        result.combinedProgram =
            fourAxisTransformRecord(result.transform) + "\n" + combineFourAxisStages(made);
    report("Four-axis toolpath ready", 6);
    return result;
}

// The second argument is not consulted: stages from this pipeline share one safe radius at their
// joins.
std::string RotaryPassPipeline::combineFourAxisPrograms(const std::vector<FourAxisStageProgram> &stages,
                                                        const FourAxisHandoffCheck &)
{
    return combineFourAxisStages(stages);
}

} // namespace workbench

// The V-carve driver on headless scenes with a recording engine in place of the carving: what
// outlines reach the engine, how layers become preview meshes, the time estimate, and how
// refusals, failures and Stop end a run.

#include "LineMeshes.h"

#include <preview/VCarveGenerator.h>

#include <geometry/Clipper.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/ToolpathError.h>

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace toolpath {
namespace {

using test::addLineMesh;
using test::hubLog;
using test::HubLog;
using test::namedMeshes;
using test::rectOutline;

// A record's place in the list given to setParams is the tool index that a polyline refers to.
PathGenParams vbitRecord(float angle = 90.0f)
{
    return test::vbitRequest(angle);
}

// A record the driver does not count as a V-bit: a run with this one alone ends with
// kNoMachinableRegion, and after a V-bit in the list it leaves the limits to that V-bit.
PathGenParams flatRecord()
{
    PathGenParams p = vbitRecord();
    p.toolType = 1;
    p.toolAngle = 0.0f;
    return p;
}

// The tool is an index into the records. groupIndex and layerIndex stay 0 even for polylines the
// tests put in later groups or layers, so the cutting order they check cannot come from these
// fields.
VCarvePolyline polyline(std::vector<glm::vec3> points, std::uint32_t tool, bool closed = false)
{
    VCarvePolyline p;
    p.points = std::move(points);
    p.toolIndex = tool;
    p.pathId = 0;
    p.groupIndex = 0;
    p.layerIndex = 0;
    p.closed = closed;
    return p;
}

// Every layer gets the same top and bottom, so layers differ only by their index and their
// polylines.
VCarveLayer layer(std::int64_t index, std::vector<VCarvePolyline> polylines)
{
    VCarveLayer l;
    l.index = index;
    l.top = 0.0;
    l.bottom = 1.0;
    l.polylines = std::move(polylines);
    return l;
}

// What the recording engine saw, and what it answers.
struct EngineLog
{
    // One entry for each call of group, holding all the outlines of that call.
    std::vector<Clip::PathsD> groupedInputs;
    // One entry for each call of carve, so its size is the number of groups carved so far.
    std::vector<VCarveLimits> limits;
    std::vector<std::uint32_t> methods;
    // Each outline its own group unless set.
    std::function<std::vector<Clip::PathsD>(const Clip::PathsD &)> group;
    // Layers of the n-th carved group.
    std::function<std::vector<VCarveLayer>(std::size_t)> carve;
};

class VCarveGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is shared between tests; without the reset, entries or an onStep handler from an
        // earlier test would carry over.
        hubLog() = HubLog{};
        // The node is moved away from the origin so that world and node coordinates differ: a
        // shape drawn at x 110 to 130 must reach the engine at 10 to 30.
        scene.addAxisNode({100.0f, 50.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
        ASSERT_NE(scene.currentAxisNode(), nullptr);
        generator.setEngine(recordingEngine());
        generator.setParams({vbitRecord()});
    }

    // Both functions write to the fixture's log through this, so the engine must not be used after
    // the fixture is gone. Any other driver given this engine records into the same log.
    VCarveEngine recordingEngine()
    {
        VCarveEngine engine;
        engine.group = [this](const Clip::PathsD &outlines) {
            log.groupedInputs.push_back(outlines);
            if (log.group)
                return log.group(outlines);
            std::vector<Clip::PathsD> groups;
            for (const Clip::PathD &p : outlines)
                groups.push_back({p});
            return groups;
        };
        engine.carve = [this](const Clip::PathsD &, const VCarveLimits &limits,
                              const std::vector<PathGenParams> &, const MedialAxisOptions &medial,
                              const ChainOrderOptions &, const JobContext *) {
            log.limits.push_back(limits);
            log.methods.push_back(medial.medial_axis_method);
            // Taken after the push, so the first carved group is number 0.
            const std::size_t n = log.limits.size() - 1;
            // Without a carve function the engine returns no layers; such a run still ends with
            // kGenerationDone, which the outline tests rely on.
            return log.carve ? log.carve(n) : std::vector<VCarveLayer>{};
        };
        return engine;
    }

    MeshNameMap run(std::int32_t &result)
    {
        // Overwrites the code of the previous run, so a run that sets none cannot pass with the
        // old one.
        result = 99;
        return generator.run(result);
    }

    // The scene has to stay declared before the generator, which is built with its address and is
    // destroyed first.
    Scene scene;
    VCarveGenerator generator{&scene};
    EngineLog log;
};

// ---- outlines ----

TEST_F(VCarveGeneratorTest, OutlinesReachTheEngineInTheAxisFrame)
{
    Mesh *shape = addLineMesh(scene, rectOutline(110, 60, 130, 70));
    generator.setTargetMeshes({shape});
    std::int32_t result = 0;
    run(result);
    EXPECT_EQ(result, kGenerationDone);
    ASSERT_EQ(log.groupedInputs.size(), 1u);
    ASSERT_EQ(log.groupedInputs[0].size(), 1u);
    const Clip::PathD &outline = log.groupedInputs[0][0];
    ASSERT_GE(outline.size(), 4u);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Clip::PointD &p : outline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The axis node sits at (100, 50): the outline is 10..30 by 10..20 in its frame.
    EXPECT_NEAR(minX, 10.0, 1e-6);
    EXPECT_NEAR(maxX, 30.0, 1e-6);
    EXPECT_NEAR(minY, 10.0, 1e-6);
    EXPECT_NEAR(maxY, 20.0, 1e-6);
}

TEST_F(VCarveGeneratorTest, OpenOrUnusableOutlinesEndWithNothingToCarve)
{
    struct Case
    {
        const char *name;
        std::vector<glm::vec3> positions; // in vertex order
        int kind;
    };
    // Each case breaks one condition. The last is a properly closed triangle whose kind is 1
    // instead of 2, so only the kind can rule it out.
    const Case cases[] = {
        {"ends 0.2 apart in x", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0.2f, 0, 0}}, 2},
        {"two points", {{0, 0, 0}, {10, 0, 0}}, 2},
        {"no area", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}, 2},
        {"not a line mesh", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *geometry = new Geometry;
        geometry->position.setData(c.positions);
        Mesh mesh(geometry, nullptr, c.kind);
        mesh.updateMatrixWorld();
        // The mesh is a local of this pass of the loop, so the target has to be set again before
        // each run.
        generator.setTargetMeshes({&mesh});
        // A run that finds nothing to carve must hand back the ids it was given, unchanged.
        const MeshNameMap before{{0, {"kept"}}};
        generator.setMeshIdMap(before);
        std::int32_t result = 0;
        EXPECT_EQ(run(result), before);
        EXPECT_EQ(result, kNoMachinableRegion);
        EXPECT_TRUE(log.limits.empty());
    }
    // Closed within 0.1 counts.
    auto *geometry = new Geometry;
    // The last point is 0.05 off in both x and y, about 0.07 in a straight line, so the ends are
    // within 0.1 whether measured per axis or as a distance.
    geometry->position.setData(
        std::vector<glm::vec3>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0.05f, 0.05f, 0}});
    Mesh mesh(geometry, nullptr, 2);
    mesh.updateMatrixWorld();
    generator.setTargetMeshes({&mesh});
    std::int32_t result = 0;
    run(result);
    EXPECT_EQ(result, kGenerationDone);
}

TEST_F(VCarveGeneratorTest, EveryPathOfASelfTouchingOutlineIsKept)
{
    // One outline through two squares that meet at (10, 10): its union has two paths.
    Mesh *shape = addLineMesh(scene, {{110, 50},
                                      {120, 50},
                                      {120, 60},
                                      {130, 60},
                                      {130, 70},
                                      {120, 70},
                                      {120, 60},
                                      {110, 60}});
    generator.setTargetMeshes({shape});
    std::int32_t result = 0;
    run(result);
    EXPECT_EQ(result, kGenerationDone);
    ASSERT_EQ(log.groupedInputs.size(), 1u);
    // Both paths must arrive in the same call; keeping just the first one of the union would lose
    // half of the shape.
    EXPECT_EQ(log.groupedInputs[0].size(), 2u);
    // The sign of Area depends on the winding, hence fabs. Two squares of 10 by 10 give 200.
    EXPECT_NEAR(std::fabs(Clip::Area(log.groupedInputs[0])), 200.0, 1e-6);
}

TEST_F(VCarveGeneratorTest, NoAxisNodeOrNoVBitEndsWithNothingToCarve)
{
    Mesh *shape = addLineMesh(scene, rectOutline(110, 60, 130, 70));
    generator.setTargetMeshes({shape});
    std::int32_t result = 0;

    generator.setParams({flatRecord()});
    run(result);
    EXPECT_EQ(result, kNoMachinableRegion);

    generator.setParams({vbitRecord()});
    Scene bare;
    VCarveGenerator withoutNode(&bare);
    // This driver records into the fixture's log as well, so the final check that nothing was
    // carved covers it too.
    withoutNode.setEngine(recordingEngine());
    withoutNode.setParams({vbitRecord()});
    withoutNode.setTargetMeshes({shape});
    withoutNode.run(result);
    EXPECT_EQ(result, kNoMachinableRegion);

    VCarveGenerator withoutScene(nullptr);
    withoutScene.setTargetMeshes({shape});
    withoutScene.run(result);
    EXPECT_EQ(result, kNoMachinableRegion);
    EXPECT_TRUE(log.limits.empty());
}

// ---- limits ----

TEST_F(VCarveGeneratorTest, TheLastVBitSetsTheLimits)
{
    Mesh *shape = addLineMesh(scene, rectOutline(110, 60, 130, 70));
    generator.setTargetMeshes({shape});
    PathGenParams first = vbitRecord(60.0f);
    PathGenParams last = vbitRecord(90.0f);
    last.startDepth = 0.5f;
    last.stepDown = 2.0f;
    last.enableLastLayer = true;
    last.finishStepDown = 3.0f;
    // The order separates the possible choices: taking the first V-bit would give 60 degrees,
    // taking the last record 0, and only the last V-bit gives 90.
    generator.setParams({first, last, flatRecord()});
    generator.setMedialAxisMethod(1);
    std::int32_t result = 0;
    run(result);
    ASSERT_EQ(log.limits.size(), 1u);
    // Exact comparison works because 90, 0.5, 2 and 3 are represented exactly in a float and do
    // not change when widened to double.
    EXPECT_EQ(log.limits[0].included_angle_degrees, 90.0);
    EXPECT_EQ(log.limits[0].top_depth, 0.5);
    EXPECT_EQ(log.limits[0].step_down, 2.0);
    // The flat depth is passed on as it is and not added to the start depth: 3.0, not 3.5.
    EXPECT_EQ(log.limits[0].depth_limit, 3.0);
    EXPECT_EQ(log.methods[0], 1u);
    // Without the flat depth nothing bounds the depth.
    EXPECT_EQ(vcarveLimits(first).depth_limit, 1000000.0);
}

// ---- previews ----

TEST_F(VCarveGeneratorTest, OneMeshPerToolWithLinksAndCutsInLayerOrder)
{
    // This shape is not among the targets. If it were carved too, there would be a third group,
    // and its cuts would show up in the positions expected below.
    addLineMesh(scene, rectOutline(110, 60, 130, 70));
    Mesh *a = addLineMesh(scene, rectOutline(110, 60, 130, 70));
    Mesh *b = addLineMesh(scene, rectOutline(140, 60, 160, 70));
    generator.setTargetMeshes({a, b});
    generator.setParams({vbitRecord(), flatRecord()});
    generator.setMeshIdMap({{0, {"earlier"}}});
    // Group 0 has layers 0 and 1, group 1 layer 0: the cutting order is A0, B0, A1.
    log.carve = [](std::size_t n) {
        if (n == 0)
            return std::vector<VCarveLayer>{
                layer(0, {polyline({{0, 0, -1}, {1, 0, -1}}, 0)}),
                layer(1, {polyline({{0, 0, -2}, {2, 0, -2}}, 0),
                          polyline({{5, 5, -2}, {6, 5, -2}, {6, 6, -2}, {5, 5, -2}}, 1, true)})};
        return std::vector<VCarveLayer>{layer(0, {polyline({{1, 0, -1}, {1, 3, -1}}, 0)})};
    };
    std::int32_t result = 0;
    const MeshNameMap ids = run(result);
    ASSERT_EQ(result, kGenerationDone);
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_EQ(ids.at(0).size(), 2u);
    // New ids are appended after those already held for the tool, while tool 1, which had none,
    // starts its own list.
    EXPECT_EQ(ids.at(0)[0], "earlier");
    ASSERT_EQ(ids.at(1).size(), 1u);
    EXPECT_EQ(generator.meshIdMap(), ids);

    // Looks up only the ids of this run, since "earlier" names no mesh in the scene. The tool 0
    // mesh comes first, then that of tool 1.
    const std::vector<Mesh *> placed = namedMeshes(scene, {{0, {ids.at(0)[1]}}, {1, ids.at(1)}});
    ASSERT_EQ(placed.size(), 2u);
    for (Mesh *m : placed) {
        EXPECT_EQ(m->name, "gcode_polyline");
        EXPECT_EQ(m->parent, scene.currentAxisNode());
    }
    const auto *vbit = dynamic_cast<const GCodeGeometry *>(placed[0]->geometry);
    ASSERT_NE(vbit, nullptr);
    // A0 cut, no link (B0 starts where A0 ends), B0 cut, link back to A1's start, A1 cut.
    const std::vector<glm::vec3> expected = {{0, 0, -1}, {1, 0, -1}, {1, 0, -1}, {1, 3, -1},
                                             {1, 3, -1}, {0, 0, -2}, {0, 0, -2}, {2, 0, -2}};
    EXPECT_EQ(vbit->position.values, expected);
    // One tag per point: the two points of the link back to A1 carry 1, and the same points are
    // drawn red.
    const std::vector<std::int32_t> flags = {0, 0, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(vbit->vertexTags, flags);
    ASSERT_EQ(vbit->color.values.size(), 8u);
    EXPECT_EQ(vbit->color.values[4], glm::vec3(1, 0, 0));
    EXPECT_EQ(vbit->color.values[0], glm::vec3(0, 0, 1));

    // The closed ring repeats its first point: three cuts and no closing segment.
    const auto *flat = dynamic_cast<const GCodeGeometry *>(placed[1]->geometry);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->position.values.size(), 6u);
    EXPECT_GT(generator.totalTime(), 0.0);
}

TEST(VCarvePreviewPath, ClosedRingsCloseAndLinksJoinOnlyGaps)
{
    // The lone point at (7, 7) makes no segment and does not count as a position of the tool: the
    // link runs straight from (0, 5) to (0, 6).
    const Toolpath path = VCarveGenerator::previewPath({
        polyline({{0, 0, -1}, {1, 0, -1}, {1, 1, -1}}, 0, true),
        polyline({{0, 0, -1}, {0, 5, -1}}, 0),
        polyline({{7, 7, -1}}, 0),
        polyline({{0, 6, -1}, {0, 7, -1}}, 0),
    });
    const std::vector<glm::vec3> expected = {
        {0, 0, -1}, {1, 0, -1}, {1, 0, -1}, {1, 1, -1}, {1, 1, -1}, {0, 0, -1}, // ring, closed
        {0, 0, -1}, {0, 5, -1},                                                 // starts at ring end
        {0, 5, -1}, {0, 6, -1},                                                 // link over the gap
        {0, 6, -1}, {0, 7, -1}};
    EXPECT_EQ(path.positions, expected);
    ASSERT_EQ(path.kinds.size(), expected.size());
    // Kinds are stored per point, so index 8 is the first point of the link and index 7 the last
    // point of the cut before it.
    EXPECT_EQ(path.kinds[8], MoveKind::Rapid);
    EXPECT_EQ(path.kinds[7], MoveKind::Cut);
    EXPECT_TRUE(path.consistent());
}

TEST(VCarveTimeEstimate, SumsRapidFeedAndPlungeDistances)
{
    PathGenParams p = vbitRecord();
    p.safeZ = 10.0f;
    p.startZ = 5.0f;
    p.stepDown = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    // The first line is 5 long (3 by 4), the gap to the second is 4, and the second is 1 long;
    // these are the 4, 5 and 1 in the sums below.
    const std::vector<VCarvePolyline> lines = {
        polyline({{0, 0, -1}, {3, 4, -1}}, 0),
        polyline({{3, 8, -2}, {3, 9, -2}}, 0),
    };
    // With nothing to cut, even the descent from safeZ is left out.
    EXPECT_EQ(VCarveGenerator::estimateTime({}, p), 0.0);
    // Rapid: |5 - 10| + (4 + |5 + 2| + |-2 + 2 - 5|) = 21; feed: 6 + 5 + 2 + 1 = 14.
    EXPECT_NEAR(VCarveGenerator::estimateTime(lines, p), 21.0 / 3000 * 60 + 14.0 / 600 * 60,
                1e-9);
    // From a start position the first descent is a plunge and the way there a rapid.
    p.enableStartPosition = true;
    p.startX = 0.0f;
    p.startY = -10.0f;
    // Compared with the first estimate, the 10 from (0, -10) to (0, 0) joins the rapids, 21 + 10 =
    // 31, and the first descent of 6 moves from feed to plunge, 14 - 6 = 8. Rates are per minute
    // and the result is in seconds: 0.62 + 0.8 + 1.2 = 2.62.
    EXPECT_NEAR(VCarveGenerator::estimateTime(lines, p),
                31.0 / 3000 * 60 + 8.0 / 600 * 60 + 6.0 / 300 * 60, 1e-9);
}

// ---- failures and Stop ----

TEST_F(VCarveGeneratorTest, RefusedValuesAndFailuresEndWithTheirCodesAndNoPreview)
{
    Mesh *shape = addLineMesh(scene, rectOutline(110, 60, 130, 70));
    generator.setTargetMeshes({shape});
    // A successful run first, so the total time has a value to keep.
    log.carve = [](std::size_t) {
        return std::vector<VCarveLayer>{layer(0, {polyline({{0, 0, -1}, {1, 0, -1}}, 0)})};
    };
    std::int32_t result = 0;
    const MeshNameMap first = run(result);
    ASSERT_EQ(result, kGenerationDone);
    const double time = generator.totalTime();
    // Counted after the good run, so its preview is included; a failed run must neither add a mesh
    // nor remove that one.
    const std::size_t children = scene.currentAxisNode()->children.size();

    struct Case
    {
        const char *name;
        std::function<std::vector<VCarveLayer>(std::size_t)> carve;
        std::int32_t code;
    };
    const Case cases[] = {
        {"refused step",
         [](std::size_t) -> std::vector<VCarveLayer> {
             // The type of the exception decides the code: this one gives kInvalidRequest, a plain
             // runtime_error gives kGenerationFailed.
             throw ToolpathArgumentError("step_down must be finite and positive");
         },
         kInvalidRequest},
        {"engine failure",
         [](std::size_t) -> std::vector<VCarveLayer> { throw std::runtime_error("broken"); },
         kGenerationFailed},
        {"a tool index past the records",
         [](std::size_t) {
             // Here the engine itself succeeds; the failure comes from the driver, because there
             // is just one record, index 0, and the polyline asks for tool 4.
             return std::vector<VCarveLayer>{layer(0, {polyline({{0, 0, -1}, {1, 0, -1}}, 4)})};
         },
         kGenerationFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a new log for each case, so the last busy entry checked below belongs to this
        // run.
        hubLog() = HubLog{};
        log.carve = c.carve;
        EXPECT_EQ(run(result), first);
        EXPECT_EQ(result, c.code);
        EXPECT_FALSE(generator.lastError().empty());
        EXPECT_EQ(generator.totalTime(), time);
        EXPECT_EQ(scene.currentAxisNode()->children.size(), children);
        ASSERT_FALSE(hubLog().busy.empty());
        // A run that fails must still end its busy state.
        EXPECT_FALSE(hubLog().busy.back());
    }
    // The loop ended with the tool index case, so the refusal is run once more to check that
    // lastError carries the text of the exception.
    log.carve = [](std::size_t) -> std::vector<VCarveLayer> {
        throw ToolpathArgumentError("step_down must be finite and positive");
    };
    run(result);
    EXPECT_NE(generator.lastError().find("step_down"), std::string::npos);
}

TEST_F(VCarveGeneratorTest, StopBetweenGroupsEndsWithoutPreviewAndTheNextRunStartsClean)
{
    std::vector<Mesh *> shapes;
    // The rectangles are 20 wide and start 30 apart, so they never touch and make five separate
    // groups.
    for (int i = 0; i < 5; ++i)
        shapes.push_back(addLineMesh(scene, rectOutline(110 + 30 * i, 60, 130 + 30 * i, 70)));
    generator.setTargetMeshes(shapes);
    log.carve = [](std::size_t) {
        return std::vector<VCarveLayer>{layer(0, {polyline({{0, 0, -1}, {1, 0, -1}}, 0)})};
    };
    // The progress dialog's Stop, pressed while the second group's step is shown.
    hubLog().onStep = [](int step) {
        // Step 1 comes before the groups and step 2 belongs to the first group, so 3 is the second
        // group's.
        if (step == 3)
            Sigs::instance()->calculationStopRequested = true;
    };
    std::int32_t result = 0;
    EXPECT_TRUE(run(result).empty());
    hubLog().onStep = nullptr;
    EXPECT_EQ(result, kGenerationStopped);
    // The group whose step was showing is still carved; the Stop takes effect before the third.
    EXPECT_EQ(log.limits.size(), 2u);
    EXPECT_TRUE(scene.currentAxisNode()->children.empty());
    ASSERT_EQ(hubLog().started.size(), 1u);
    EXPECT_EQ(hubLog().started[0], std::make_pair(std::string("1/1"), 5 + 4));
    EXPECT_FALSE(hubLog().busy.back());

    hubLog() = HubLog{};
    log.limits.clear();
    // The test does not clear calculationStopRequested, so the run has to do so itself or it would
    // stop at once.
    run(result);
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_EQ(log.limits.size(), 5u);
    EXPECT_EQ(hubLog().steps, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// A group that takes long: the caller's events are served while it is carved, so a Stop
// pressed then ends the run at once, without waiting for the group and without a preview.
TEST_F(VCarveGeneratorTest, StopInsideALongGroupEndsTheRunBeforeTheGroupEnds)
{
    Mesh *shape = addLineMesh(scene, rectOutline(110, 60, 130, 70));
    generator.setTargetMeshes({shape});
    // The group may still be running when the test body has ended, so the flags are shared and
    // captured by value instead of living on the stack.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    VCarveEngine engine = recordingEngine();
    // Replaces the recording carve with one that does not touch the fixture or its log, because it
    // can outlast both.
    engine.carve = [release, started](const Clip::PathsD &, const VCarveLimits &,
                                      const std::vector<PathGenParams> &, const MedialAxisOptions &,
                                      const ChainOrderOptions &, const JobContext *) {
        started->store(true);
        // Holds the group until the test lets it go, well after the run has returned.
        while (!release->load())
            std::this_thread::yield();
        return std::vector<VCarveLayer>{layer(0, {polyline({{0, 0, -1}, {1, 0, -1}}, 0)})};
    };
    generator.setEngine(engine);
    // The progress dialog's Stop, as the event loop delivers it once the group is running.
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [started] {
        // Waits until the group has started, so the Stop falls inside the carving and not before
        // it.
        if (started->load())
            Sigs::instance()->calculationStopRequested = true;
    });
    // With an interval of 0 the timer fires whenever the event loop is idle, so it depends on the
    // run serving events while it waits for the group.
    stop.start(0);
    std::int32_t result = 0;
    EXPECT_TRUE(run(result).empty());
    // The started flag stays set, so every further tick would request another Stop.
    stop.stop();
    EXPECT_EQ(result, kGenerationStopped);
    EXPECT_FALSE(release->load()) << "the run waited for the group";
    EXPECT_TRUE(scene.currentAxisNode()->children.empty());
    // Lets the waiting group finish; without it the loop in carve would spin on. The checks above
    // are EXPECTs, which do not return early, so a failed one cannot skip this line.
    release->store(true);
}

} // namespace
} // namespace toolpath

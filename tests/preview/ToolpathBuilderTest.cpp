/*
 * Exercises contour toolpath generation from input meshes to preview: rectangular line meshes go
 * into a scene, a builder runs over them, and the checks read the result code, the preview meshes
 * found again by name and the moves stored behind their geometry. The fixture tests share
 * hubLog(), a global record of the busy, start and step notifications of a run, which also carries
 * the hooks that make a step throw or run code. It has to be reset between tests. The grouping,
 * segment and subtraction helpers are tested directly, without a scene.
 */
#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>
#include <preview/ToolpathMesh.h>

#include <cam/MoveSegments.h>
#include <cam/SlicePasses.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/PathHelper.h>

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::addLineMesh;
using test::hubLog;
using test::HubLog;
using test::makeLineMesh;
using test::namedMeshes;
using test::rectOutline;

// gtest builds a new fixture for each test, so each one starts with an empty scene and a cleared
// log.
class ToolpathBuilderTest : public ::testing::Test
{
protected:
    // The log outlives the fixture, so entries, a throwAtStep value or an onStep hook left by one
    // test would otherwise act on the next.
    void SetUp() override { hubLog() = HubLog{}; }

    // A line mesh placed in the scene's layer; the scene holds it.
    Mesh *addShape(const std::vector<glm::vec2> &outline) { return addLineMesh(scene, outline); }

    static PathGenParams contourRequest(PathKind kind)
    {
        // Many expectations below are worked out from these numbers. Depths 0 to 2 in steps of 1
        // give cutting levels at z = -1 and z = -2, and a tool radius of 1 insets a 20 x 10
        // rectangle to x 1..19 and y 1..9. Changing a value here means recomputing them.
        PathGenParams params;
        params.pathKind = kind;
        params.toolRadius = 1.0f;
        params.startDepth = 0.0f;
        params.endDepth = 2.0f;
        params.stepDown = 1.0f;
        params.startZ = 5.0f;
        params.safeZ = 10.0f;
        params.feedRate = 600.0f;
        params.plungeFeedRate = 300.0f;
        return params;
    }

    // One plain run of the kind over the shapes.
    static MeshNameMap run(ToolpathBuilder &builder, PathKind kind, std::int32_t &result)
    {
        PathGenParams params = contourRequest(kind);
        // Overwrites the code of an earlier run, so a run that failed to set the result could not
        // pass on the old value.
        result = 99;
        return builder.generateForWorkArea(params, result, false, false);
    }

    std::vector<Mesh *> previews(const MeshNameMap &names) const
    {
        // Names whose mesh has left the scene give no entry, so the size of the list also tells
        // how many previews still exist.
        return namedMeshes(scene, names);
    }

    // The builders are locals of the test bodies and keep a pointer to this scene; as a fixture
    // member it outlives them.
    Scene scene;
};

// ---- grouping by nesting ----

struct GroupingCase
{
    const char *name;
    std::vector<std::vector<glm::vec2>> outlines;
    // Each group as indices into outlines.
    std::vector<std::vector<int>> groups;
};

// A group is an outer contour followed by the holes directly inside it. An island within a hole
// starts a group of its own, so square, holeA, island and islandHole give {0, 1} and {2, 3}.
TEST(ContourGrouping, RegionsFollowNestingAndInputOrder)
{
    const auto square = rectOutline(0, 0, 100, 100);
    const auto holeA = rectOutline(10, 10, 40, 40);
    const auto holeB = rectOutline(60, 60, 90, 90);
    const auto island = rectOutline(15, 15, 35, 35);
    const auto islandHole = rectOutline(20, 20, 30, 30);
    // Crossing rectangles contain neither one the other and are expected to give no group at all.
    // In the case with the hole listed first, the outer (index 2) still leads its group, and that
    // group comes before {1} because its hole has index 0.
    const std::vector<GroupingCase> cases = {
        {"one closed contour", {square}, {{0}}},
        {"square with two holes", {square, holeA, holeB}, {{0, 1, 2}}},
        {"hole holding an island", {square, holeA, island}, {{0, 1}, {2}}},
        {"island with its own hole", {square, holeA, island, islandHole}, {{0, 1}, {2, 3}}},
        {"crossing rectangles", {rectOutline(0, 0, 10, 10), rectOutline(5, 5, 15, 15)}, {}},
        {"hole listed before its outer",
         {holeA, rectOutline(200, 0, 210, 10), square},
         {{2, 0}, {1}}},
        {"no meshes", {}, {}},
    };
    for (const GroupingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Kept in a named local because meshes is a reference into it.
        const test::LineMeshSet shapes = test::makeLineMeshes(c.outlines);
        const std::vector<Mesh *> &meshes = shapes.meshes;
        std::vector<std::vector<int>> got;
        for (const auto &group : groupContoursByNesting(meshes, false)) {
            // Pointers are turned back into input positions so that groups can be compared as
            // numbers. A mesh that was not in the input would give meshes.size(), an index that no
            // case expects.
            std::vector<int> indices;
            for (Mesh *m : group)
                indices.push_back(
                    static_cast<int>(std::find(meshes.begin(), meshes.end(), m) - meshes.begin()));
            got.push_back(indices);
        }
        EXPECT_EQ(got, c.groups);
        // The world variant is compared by number of groups only, not by their members.
        EXPECT_EQ(groupContoursByNestingWorld(meshes).size(), c.groups.size());
    }
}

// ---- entry points ----

TEST_F(ToolpathBuilderTest, NullSceneDropsNamesAndReportsDone)
{
    ToolpathBuilder builder(nullptr);
    builder.setMeshNameMap({{0, {"stale"}}});
    PathGenParams params = contourRequest(OnPathInside);
    std::int32_t result = 99;
    const MeshNameMap names = builder.generateForWorkArea(params, result, true, false);
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(builder.getMeshNameMap().empty());
    // Without a scene the run never announces that it is busy, yet it still sends the closing
    // false.
    EXPECT_EQ(hubLog().busy, std::vector<bool>{false});
}

TEST_F(ToolpathBuilderTest, InsideContourLeavesPreviewsInsideTheShapeAndReportsProgress)
{
    Mesh *shape = addShape(rectOutline(0, 0, 20, 10));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    std::int32_t result = 0;
    const MeshNameMap names = run(builder, OnPathInside, result);
    ASSERT_EQ(result, kGenerationDone);
    const std::vector<Mesh *> meshes = previews(names);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->name, preview::kToolpathMeshName);
    EXPECT_EQ(meshes[0]->kind, MeshKind::Toolpath);

    const auto *geometry = dynamic_cast<const GCodeGeometry *>(meshes[0]->geometry);
    ASSERT_NE(geometry, nullptr);
    const auto &path = *geometry->sourceToolpath;
    // One flag for z = -1 and one for z = -2; both must be set, so a run that skips a level or
    // goes straight to full depth fails.
    bool sawLevel[2] = {false, false};
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Only cutting positions are held to the inset rectangle; rapids are not checked.
        if (path.kinds[i] != MoveKind::Cut)
            continue;
        const glm::vec3 p = path.positions[i];
        EXPECT_GE(p.x, 1.0f - 1e-3f);
        EXPECT_LE(p.x, 19.0f + 1e-3f);
        EXPECT_GE(p.y, 1.0f - 1e-3f);
        EXPECT_LE(p.y, 9.0f + 1e-3f);
        // Depths count downwards from z = 0, so endDepth 2 is z = -2 and nothing may cut below it.
        EXPECT_GE(p.z, -2.0f - 1e-6f);
        if (std::abs(p.z + 1.0f) < 1e-6f)
            sawLevel[0] = true;
        if (std::abs(p.z + 2.0f) < 1e-6f)
            sawLevel[1] = true;
    }
    EXPECT_TRUE(sawLevel[0] && sawLevel[1]);
    EXPECT_GT(builder.getProcessingTime(), 0.0);
    EXPECT_EQ(builder.passParams().size(), 1u);

    ASSERT_EQ(hubLog().started.size(), 1u);
    EXPECT_EQ(hubLog().started[0], (std::pair<std::string, int>{"1/1", 2}));
    EXPECT_EQ(hubLog().steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(hubLog().busy, (std::vector<bool>{true, false}));
}

TEST_F(ToolpathBuilderTest, SecondRunReplacesTheFirstRunsPreviews)
{
    // Previews hang under the current axis node (here the world frame) and are found there
    // again.
    const std::string node = scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, "");
    Mesh *shape = addShape(rectOutline(0, 0, 20, 10));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    std::int32_t result = 0;
    const MeshNameMap first = run(builder, OnPathOutside, result);
    ASSERT_EQ(previews(first).size(), 1u);
    EXPECT_EQ(previews(first)[0]->parent, scene.findAxisNodeMesh(node));

    // The work area hands the stored map back before the next run; one name is already gone.
    MeshNameMap stored = first;
    // The missing name is put in front, so a cleanup that gave up at the first name it could not
    // find would leave the old preview in place and fail the check on first.
    stored[0].insert(stored[0].begin(), "no-longer-in-the-scene");
    builder.setMeshNameMap(stored);
    const MeshNameMap second = run(builder, OnPathOutside, result);
    ASSERT_EQ(result, kGenerationDone);
    EXPECT_TRUE(previews(first).empty());
    EXPECT_EQ(previews(second).size(), 1u);
    // A later run must not reuse a name, or a stored old name would resolve to the new mesh.
    EXPECT_NE(first, second);
}

// The node sits at (10, 20, 0) with its axes parallel to the world's. The rectangle from (10, 20)
// to (30, 30) therefore becomes (0, 0) to (20, 10) in the node's frame, and the inset of 1 gives
// 1..19 and 1..9.
TEST_F(ToolpathBuilderTest, PassesAreInTheAxisNodesWorkFrame)
{
    scene.addAxisNode({10, 20, 0}, {0, 1, 0}, {0, 0, 1}, "");
    Mesh *shape = addShape(rectOutline(10, 20, 30, 30));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    std::int32_t result = 0;
    const std::vector<Mesh *> meshes = previews(run(builder, OnPathInside, result));
    ASSERT_EQ(meshes.size(), 1u);
    // The cast is to a reference, so a geometry of another type throws and fails the test instead
    // of yielding a null pointer.
    const auto &path = *dynamic_cast<const GCodeGeometry &>(*meshes[0]->geometry).sourceToolpath;
    // The limits start inverted, so a path without a single cut fails the checks below instead of
    // passing them.
    glm::vec2 low(1e9f), high(-1e9f);
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path.kinds[i] == MoveKind::Cut) {
            low = glm::min(low, glm::vec2(path.positions[i]));
            high = glm::max(high, glm::vec2(path.positions[i]));
        }
    EXPECT_NEAR(low.x, 1.0f, 1e-3f);
    EXPECT_NEAR(low.y, 1.0f, 1e-3f);
    EXPECT_NEAR(high.x, 19.0f, 1e-3f);
    EXPECT_NEAR(high.y, 9.0f, 1e-3f);
}

TEST_F(ToolpathBuilderTest, ResultCodesForShapesThatCannotBeMachined)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<glm::vec2>> outlines;
        bool openFirst;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"open polyline", {rectOutline(0, 0, 10, 10)}, true, kShapeNotClosed},
        {"crossing shapes",
         {rectOutline(0, 0, 10, 10), rectOutline(5, 5, 15, 15)},
         false,
         kNoMachinableRegion},
        {"no shapes", {}, false, kNoMachinableRegion},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own scene, declared before the builder so that it is destroyed after
        // it.
        Scene local;
        std::vector<Mesh *> meshes;
        for (const auto &outline : c.outlines) {
            Mesh *mesh = makeLineMesh(outline).release();
            local.add(mesh);
            meshes.push_back(mesh);
        }
        // The outline ends by repeating its first point; dropping that point leaves the polyline
        // open. The flag may only be set on a case with at least one outline, since meshes[0] is
        // used unchecked.
        if (c.openFirst)
            meshes[0]->geometry->position.values.pop_back();
        ToolpathBuilder builder(&local);
        builder.setInputMeshes(meshes);
        PathGenParams params = contourRequest(OnPathInside);
        std::int32_t result = 99;
        EXPECT_TRUE(builder.generateForWorkArea(params, result, true, false).empty());
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(ToolpathBuilderTest, RequestsThatCannotGiveLevelsAreRefused)
{
    Mesh *shape = addShape(rectOutline(0, 0, 20, 10));
    struct Case
    {
        const char *name;
        float startDepth, endDepth, stepDown;
    };
    // A zero step never advances from one level to the next, NaN makes every ordered comparison
    // false, and a start of 3 with an end of 2 leaves no depth to cut. Each must be refused with
    // kInvalidRequest and leave no names.
    const std::vector<Case> cases = {
        {"zero step", 0.0f, 2.0f, 0.0f},
        {"NaN step", 0.0f, 2.0f, std::nanf("")},
        {"start below end", 3.0f, 2.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({shape});
        PathGenParams params = contourRequest(OnPathInside);
        params.startDepth = c.startDepth;
        params.endDepth = c.endDepth;
        params.stepDown = c.stepDown;
        std::int32_t result = 99;
        EXPECT_TRUE(builder.generateForWorkArea(params, result, false, false).empty());
        EXPECT_EQ(result, kInvalidRequest);
    }
}

TEST_F(ToolpathBuilderTest, ProcessingTimeBelongsToTheLastRun)
{
    Mesh *shape = addShape(rectOutline(0, 0, 20, 10));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    std::int32_t result = 0;
    run(builder, OnPathInside, result);
    // Without a positive time from the first run, the zero expected after the second would prove
    // nothing.
    ASSERT_GT(builder.getProcessingTime(), 0.0);
    // A kind that generates nothing leaves no preview, so no time either.
    run(builder, static_cast<PathKind>(9), result);
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_EQ(builder.getProcessingTime(), 0.0);
}

TEST_F(ToolpathBuilderTest, ShapeClosedWithinToleranceIsCutAsARegion)
{
    // The last point stops 0.0005 short of the first: closed for the check, so the passes must
    // stay inside the shape rather than around an open stroke.
    Mesh *shape = addShape(rectOutline(0, 0, 20, 10));
    // The closing point moves from x = 0 to x = 0.0005. The bounds below allow 1e-3, which is
    // wider than this gap.
    shape->geometry->position.values.back().x += 0.0005f;
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    std::int32_t result = 0;
    const std::vector<Mesh *> meshes = previews(run(builder, OnPathInside, result));
    ASSERT_EQ(result, kGenerationDone);
    ASSERT_EQ(meshes.size(), 1u);
    const auto &path = *dynamic_cast<const GCodeGeometry &>(*meshes[0]->geometry).sourceToolpath;
    // With an empty path the loop below would check nothing and the test would pass.
    ASSERT_FALSE(path.empty());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path.kinds[i] != MoveKind::Cut)
            continue;
        // A stroke offset to its outer side by the radius would reach x = -1 and x = 21, well past
        // these bounds.
        EXPECT_GE(path.positions[i].x, 1.0f - 1e-3f);
        EXPECT_LE(path.positions[i].x, 19.0f + 1e-3f);
        EXPECT_GE(path.positions[i].y, 1.0f - 1e-3f);
        EXPECT_LE(path.positions[i].y, 9.0f + 1e-3f);
    }
}

TEST_F(ToolpathBuilderTest, FailingRunStillEndsBusyAndPlacesNoHalfResult)
{
    // Two separate shapes: the first group is cut, then the progress slot throws during the
    // second group.
    Mesh *a = addShape(rectOutline(0, 0, 20, 10));
    Mesh *b = addShape(rectOutline(40, 0, 60, 10));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({a, b});
    // A run over one shape logs steps 1 to 3. The step count runs on from group to group, so 4 is
    // reached only once a second shape is being worked on.
    hubLog().throwAtStep = 4;
    std::int32_t result = 0;
    // The exception from the slot must not leave the builder: the run turns it into
    // kGenerationFailed and an empty map, dropping the first group although it was already cut.
    const MeshNameMap names = run(builder, OnPathInside, result);
    EXPECT_EQ(result, kGenerationFailed);
    EXPECT_EQ(hubLog().busy.back(), false);
    EXPECT_TRUE(names.empty());

    // No step has this number, so the slot stops throwing. The same builder must then complete a
    // run with one preview for each shape.
    hubLog().throwAtStep = -1;
    const MeshNameMap next = run(builder, OnPathInside, result);
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_EQ(previews(next).size(), 2u);
}

TEST_F(ToolpathBuilderTest, StopPressedWhileEventsRunEndsTheRun)
{
    // Three shapes: the Stop arrives as a queued event that the step slot lets through during
    // the second shape, as a click on the progress dialog would.
    Mesh *a = addShape(rectOutline(0, 0, 20, 10));
    Mesh *b = addShape(rectOutline(40, 0, 60, 10));
    Mesh *c = addShape(rectOutline(80, 0, 100, 10));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({a, b, c});
    // Lives in this thread, so a queued call to it waits until events are processed here.
    QObject receiver;
    bool queued = false;
    hubLog().onStep = [&](int step) {
        // The stop is posted at step 4 and delivered by processEvents within the same hook call,
        // so requestStop runs while generateForWorkArea is still on the stack. The flag keeps it
        // from being posted twice.
        if (step == 4 && !queued) {
            queued = true;
            QMetaObject::invokeMethod(
                &receiver, [&builder] { builder.requestStop(); }, Qt::QueuedConnection);
        }
        QCoreApplication::processEvents();
    };
    std::int32_t result = 0;
    const MeshNameMap names = run(builder, OnPathInside, result);
    // The hook holds references to locals of this test while the log is global, so it must be
    // cleared before they go. Clearing it here also keeps it out of the second run.
    hubLog().onStep = nullptr;
    EXPECT_EQ(result, kGenerationStopped);
    EXPECT_EQ(hubLog().busy.back(), false);
    // The run must notice the stop before it reports another step.
    EXPECT_EQ(hubLog().steps.back(), 4);
    // Nothing of the stopped run is placed.
    EXPECT_TRUE(names.empty());

    // A stop belongs to its run: the next one goes to the end.
    const MeshNameMap next = run(builder, OnPathInside, result);
    // A stop request left set in the builder would end this run early as well.
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_EQ(previews(next).size(), 3u);
}

// ---- contours from scene meshes ----

TEST_F(ToolpathBuilderTest, ContoursFromLineMeshesInTheWorkFrame)
{
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    AxisNodeMesh *axis = scene.findAxisNodeMesh(node);
    ASSERT_NE(axis, nullptr);
    // Moves the work frame to (10, 20, 0), so the parent's corners (10, 20) and (14, 23) are
    // expected at (0, 0) and (4, 3).
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)), true);
    axis->updateMatrixWorld();

    // Closed, with a repeated vertex, and a child that is open.
    auto parent = makeLineMesh(rectOutline(10, 20, 14, 23));
    auto &pos = parent->geometry->position.values;
    // Doubles the first vertex. The contour is expected to come out with five points, the repeat
    // dropped and the closing point kept.
    pos.insert(pos.begin() + 1, pos[0]);
    Mesh *child = makeLineMesh(rectOutline(0, 0, 1, 1)).release();
    child->geometry->position.values.pop_back();
    parent->add(child);
    parent->updateMatrixWorld();

    ToolpathBuilder builder(&scene);
    builder.resetContours({parent.get()});
    ASSERT_EQ(builder.contours().size(), 2u);
    // A reference into the builder's own list, so it must not be used after the next
    // resetContours.
    const FlaggedContour &outer = builder.contours()[0];
    EXPECT_TRUE(outer.closed);
    const std::vector<glm::dvec2> expected = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
    // Exact comparison works because the coordinates are small whole numbers, which floating point
    // holds without rounding.
    EXPECT_EQ(outer.points, expected);
    EXPECT_FALSE(builder.contours()[1].closed);
    // The bounds cover both contours: the child starts at world x = 0, which is -10 in the work
    // frame, and the parent ends at 14 - 10 = 4.
    EXPECT_EQ(builder.bounds().min.x, -10.0f);
    EXPECT_EQ(builder.bounds().max.x, 4.0f);

    builder.resetContours({});
    EXPECT_TRUE(builder.contours().empty());
    // With no contours the box is inverted, its minimum above its maximum, so callers must test
    // for that before using its size.
    EXPECT_GT(builder.bounds().min.x, builder.bounds().max.x);
}

TEST_F(ToolpathBuilderTest, WithoutAnAxisNodeTheWorkFrameIsTheWorld)
{
    ToolpathBuilder builder(&scene);
    EXPECT_EQ(builder.workFrame(), glm::mat4(1.0f));
    auto mesh = makeLineMesh(rectOutline(1, 2, 3, 4));
    mesh->updateMatrixWorld();
    builder.resetContours({mesh.get()});
    ASSERT_EQ(builder.contours().size(), 1u);
    EXPECT_EQ(builder.contours()[0].points.front(), glm::dvec2(1, 2));
}

TEST_F(ToolpathBuilderTest, ContourFromMeshTakesTheLastPolylineFound)
{
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    AxisNodeMesh *axis = scene.findAxisNodeMesh(node);
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)), true);
    axis->updateMatrixWorld();
    Mesh group("group");
    group.add(makeLineMesh(rectOutline(0, 0, 1, 1)).release());
    group.add(new Mesh("empty"));
    group.add(makeLineMesh(rectOutline(200, 0, 201, 1)).release());
    group.updateMatrixWorld();
    ToolpathBuilder builder(&scene);
    // The flag selects the frame: false gives world coordinates, true those of the work frame.
    // With the node at x = 100, the last polyline starts at 200 in the world and at 200 - 100 =
    // 100 in the frame.
    EXPECT_EQ(builder.contourFromMesh(&group, false).points.front(), glm::dvec2(200, 0));
    EXPECT_EQ(builder.contourFromMesh(&group, true).points.front(), glm::dvec2(100, 0));
    // A mesh without a polyline gives a contour with no points, so callers must check before
    // reading front().
    EXPECT_TRUE(builder.contourFromMesh(group.children[1], true).points.empty());
}

// ---- the preview of the generated moves ----

struct PreviewCase
{
    const char *name;
    std::vector<ToolpathPoint> moves;
    // Number of points left once repeated travels are merged, not the number of segments.
    std::size_t merged;
    // One entry per vertex, so each segment has two; the flags below are laid out the same way.
    std::vector<MoveKind> kinds;
    std::vector<std::int32_t> flags;
};

TEST(PassPreview, SegmentsAsTheViewDrawsThem)
{
    const auto travel = [](double x, double y, double z) {
        return toolpathPoint(x, y, z, kTravelMoveKind);
    };
    const auto cut = [](double x, double y, double z) {
        return toolpathPoint(x, y, z, kCutMoveKind);
    };
    const auto rampStart = [](double x, double y, double z) {
        return toolpathPoint(x, y, z, kRampStartMoveKind);
    };
    const MoveKind C = MoveKind::Cut, R = MoveKind::Rapid;
    // A move between two points takes the kind of its end point where it ends in a cut: travel,
    // travel, cut gives R R C C. Leaving a cut by a travel or towards a ramp's start is drawn as
    // three rapid segments, hence six vertices from two points. A single point still gives one
    // pair, so it is not lost.
    const std::vector<PreviewCase> cases = {
        {"repeated travel merged",
         {travel(0, 0, 5), travel(0, 0, 5), travel(10, 0, 5), cut(10, 0, 0)},
         3,
         {R, R, C, C},
         {1, 0, 0, 0}},
        {"travel then cut", {travel(0, 0, 5), cut(1, 0, 0)}, 2, {C, C}, {1, 0}},
        {"cut leaving by a travel", {cut(0, 0, 0), travel(0, 0, 5)}, 2, {R, R, R, R, R, R},
         {1, 0, 0, 0, 0, 0}},
        {"cut before a ramp's start", {cut(0, 0, 0), rampStart(0, 0, 2)}, 2,
         {R, R, R, R, R, R}, {1, 1, 1, 1, 1, 0}},
        {"one point: a segment of no length", {cut(0, 0, 0)}, 1, {C, C}, {1, 0}},
        {"no point", {}, 0, {}, {}},
    };
    for (const PreviewCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ToolpathPoint> merged = cam::mergeRepeatedTravels(c.moves);
        EXPECT_EQ(merged.size(), c.merged);
        const Toolpath path = cam::previewSegments(merged);
        EXPECT_EQ(path.kinds, c.kinds);
        EXPECT_EQ(path.retractBefore, c.flags);
        // Vertices are drawn in pairs; one too many would shift the pairs that follow it.
        EXPECT_EQ(path.positions.size() % 2, 0u);
    }
}

TEST_F(ToolpathBuilderTest, EverySegmentOfThePassesIsDrawn)
{
    // The view draws vertex 2k to 2k + 1: a contour round a rectangle must show all four sides
    // at each level, not every second one.
    Mesh *shape = addShape(rectOutline(0, 0, 20, 10));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    std::int32_t result = 0;
    const MeshNameMap names = run(builder, OnPathInside, result);
    ASSERT_EQ(result, kGenerationDone);
    const std::vector<Mesh *> meshes = previews(names);
    ASSERT_EQ(meshes.size(), 1u);
    const std::vector<glm::vec3> &v = meshes[0]->geometry->position.values;
    ASSERT_EQ(v.size() % 2, 0u);
    // Sides of the level at z = -2 (inset by the tool radius 1), by the direction they run.
    int alongX = 0, alongY = 0;
    for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
        const glm::vec3 a = v[k], b = v[k + 1];
        // Both ends must lie at z = -2, which leaves out the other level and the moves between
        // heights.
        if (std::abs(a.z + 2.0f) > 1e-4f || std::abs(b.z + 2.0f) > 1e-4f)
            continue;
        // The inset sides are 18 long in x and 8 in y, so the limits of 17 and 7 accept whole
        // sides and reject short pieces.
        if (std::abs(a.y - b.y) < 1e-4f && std::abs(a.x - b.x) > 17.0f)
            ++alongX;
        if (std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) > 7.0f)
            ++alongY;
    }
    // If the five points of a closed contour were stored as a plain strip, the pairs (0, 1) and
    // (2, 3) would show only two sides, both in the same direction, and one of these counts would
    // stay at 0.
    EXPECT_GE(alongX, 2);
    EXPECT_GE(alongY, 2);
}

TEST(ContourHelpers, SubtractContourSets)
{
    const FlaggedContour square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const FlaggedContour cover({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    // Covers the square from x = 5 onwards, so 5 x 10 = 50 of its 100 remains.
    const FlaggedContour half({{5, -1}, {11, -1}, {11, 11}, {5, 11}});
    EXPECT_TRUE(cam::subtractContourSets({square}, {cover}).empty());

    // Shoelace sum over all contours. The absolute value is taken only at the end, so a hole wound
    // against its outer is subtracted. The modulo closes each ring, and a repeated closing point
    // adds nothing.
    auto area = [](const std::vector<FlaggedContour> &contours) {
        double sum = 0.0;
        for (const FlaggedContour &c : contours)
            for (std::size_t i = 0; i < c.points.size(); ++i) {
                const glm::dvec2 &p = c.points[i];
                const glm::dvec2 &q = c.points[(i + 1) % c.points.size()];
                sum += p.x * q.y - q.x * p.y;
            }
        return std::abs(sum) / 2.0;
    };
    const auto alone = cam::subtractContourSets({square}, {});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_NEAR(area(alone), 100.0, 1e-6);
    // Subtracting nothing still returns the contour, with one edge flag per point and every flag
    // 0.
    EXPECT_EQ(alone[0].edgeFlags, std::vector<std::uint8_t>(alone[0].points.size(), 0));
    EXPECT_NEAR(area(cam::subtractContourSets({square}, {half})), 50.0, 1e-6);
}

TEST_F(ToolpathBuilderTest, NamesAreReplacedWhole)
{
    ToolpathBuilder builder(&scene);
    builder.setNames({"a", "b"});
    builder.setNames({"c"});
    // A setter that appended would give a, b, c here.
    EXPECT_EQ(builder.names(), std::vector<std::string>{"c"});
}

} // namespace
} // namespace preview

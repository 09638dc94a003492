// The tangential cut preview on headless scenes: which outlines are cut, how they are grouped,
// the preview mesh and its time estimate, what a second or a failed build leaves behind, and
// the knife on the closed outlines of installed drawings read through the DXF import, written
// back by the knife's G-code writer.
#include "DrawnOutlines.h"
#include "KnifeAngles.h"
#include "LineMeshes.h"

#include <preview/TangentialCutPreviewBuilder.h>

#include <gcode/writer/GcodeWriter.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace toolpath {
namespace {

using knifetest::programAngles;
using knifetest::writtenForm;

using test::makeLineMesh;
using test::rectOutline;

// Safe and start height 0, 1 deep, feeds 600 and plunges 300, a knife without offset.
PathGenParams squareRequest()
{
    // The tests build on these numbers. With a depth of 1, the cut points lie at z -1 in the
    // preview's own coordinates, and with safe and start height both 0 no approach or retract
    // height hides in the expected times. A tool radius of 0 leaves the blade's trail out, so path
    // points fall on the outline itself.
    PathGenParams p;
    p.safeZ = 0.0f;
    p.startZ = 0.0f;
    p.startDepth = 0.0f;
    p.endDepth = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.toolRadius = 0.0f;
    return p;
}

// Each test gets a fresh scene with an axis node and a builder bound to that scene. A test sets
// the targets, calls build() and then reads the status, the returned id map and the meshes left in
// the scene.
class TangentialCutBuilderTest : public ::testing::Test
{
protected:
    // A builder without an axis node has no frame to cut in and fails, so the node comes before
    // anything else. A fatal failure here also keeps the test body from running.
    void SetUp() override
    {
        scene.addAxisNode({0.0f, 0.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
        ASSERT_NE(scene.currentAxisNode(), nullptr);
    }

    // A line mesh in the scene's layer, its world matrix refreshed.
    Mesh *addOutline(const std::vector<glm::vec2> &outline)
    {
        return test::addLineMesh(scene, outline);
    }

    // Null unless the map holds exactly one pass with exactly one mesh id, the mesh is still in
    // this fixture's scene and its geometry is a G-code geometry. Callers must check for null
    // before they read from it.
    const GCodeGeometry *previewGeometry(const MeshNameMap &ids) const
    {
        if (ids.size() != 1 || ids.begin()->second.size() != 1)
            return nullptr;
        Mesh *mesh = scene.findMeshRecursive(ids.begin()->second.front());
        return mesh ? dynamic_cast<const GCodeGeometry *>(mesh->geometry) : nullptr;
    }

    // Declared before the builder, which takes its address: members are constructed in this order
    // and destroyed in reverse, so the scene outlives the builder.
    Scene scene;
    TangentialCutPreviewBuilder builder{&scene};
};

// The time is checked twice, once on vertices made by hand and once through build(), so a
// difference between the two points at the way from mesh to contour and not at the estimate.
TEST_F(TangentialCutBuilderTest, KnifeSquareTakesFiveAndAHalfSeconds)
{
    // The square's commands straight, and the same square cut from a line mesh.
    FlaggedContour square;
    // The four corners without a repeated first point; the closed flag alone asks for the last
    // side. The contour read from a line mesh does repeat it, and both forms must give the same 16
    // vertices.
    square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    square.closed = true;
    const PathGenParams request = squareRequest();
    const std::vector<KnifeVertex> vertices = mergeKnifeVertices(
        commandsToVertices(buildKnifeCommands(square, TangentialCutPreviewBuilder::knifeParams(request))));
    EXPECT_EQ(vertices.size(), 16u);
    // Feeds are per minute. The 40 of outline at 600 take 4 s; the remaining 1.5 s go to the moves
    // that do not follow the outline.
    EXPECT_NEAR(estimateKnifeProcessingTime(vertices, request), 5.5, 1e-9);

    builder.setTargetMeshes({addOutline(rectOutline(0, 0, 10, 10))});
    // The value before a first successful build. Setting targets does not compute a time; only the
    // build below replaces it with 5.5.
    EXPECT_DOUBLE_EQ(builder.processingTime(), 3210.0);
    // The log outlives single calls, so it is emptied here to leave only what the coming build
    // reports.
    test::hubLog().busy.clear();
    // A start value unlike the expected status, so a build that never wrote its status would not
    // pass for a finished one.
    std::int32_t status = 99;
    const MeshNameMap ids = builder.build(request, &status);
    ASSERT_EQ(status, kTangentialCutDone);
    // Exactly one report, and it is false: the build ends the busy state but does not begin it.
    EXPECT_EQ(test::hubLog().busy, std::vector<bool>{false});
    EXPECT_EQ(builder.previewVertices().size(), 16u);
    EXPECT_NEAR(builder.processingTime(), 5.5, 1e-9);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids.begin()->first, 0);
    EXPECT_EQ(builder.meshIdMap(), ids);
    Mesh *mesh = scene.findMeshRecursive(ids.at(0).at(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, "gcode_polyline");
    EXPECT_EQ(mesh->kind, MeshKind::Toolpath);
    // The preview hangs under the axis node, so its vertices are in the node's frame and need the
    // mesh's world matrix to be compared with the outline.
    EXPECT_EQ(mesh->parent, scene.currentAxisNode());
}

// Uses the same square as the 5.5 s test, so whatever exceeds 5.5 is the approach. Raising the
// safe height to 10 must not change the time of the cut itself.
TEST_F(TangentialCutBuilderTest, EstimateChargesTheApproachFromTheStartPosition)
{
    PathGenParams request = squareRequest();
    request.enableStartPosition = true;
    request.startX = -30.0f;
    request.startY = -40.0f; // 50 from the first vertex at the origin
    request.safeZ = 10.0f;   // 10 between start and safe height
    request.maxFeedRate = 3000.0;
    FlaggedContour square;
    square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    square.closed = true;
    const std::vector<KnifeVertex> vertices = mergeKnifeVertices(
        commandsToVertices(buildKnifeCommands(square, TangentialCutPreviewBuilder::knifeParams(request))));
    // The two legs are added, not taken as one slanted move: 50 + 10 = 60 at the maximum feed of
    // 3000 a minute is 1.2 s, 6.7 s in total. A straight line would be about 51 long.
    EXPECT_NEAR(estimateKnifeProcessingTime(vertices, request), 5.5 + 60.0 * 60.0 / 3000.0,
                1e-9);
    // With fewer than two vertices there is no move to time, and the approach is not charged
    // either, although the start position is still enabled.
    EXPECT_EQ(estimateKnifeProcessingTime({vertices.front()}, request), 0.0);
    EXPECT_EQ(estimateKnifeProcessingTime({}, request), 0.0);
}

TEST_F(TangentialCutBuilderTest, LonePointDrawsABlueAndAFramedRedSegment)
{
    // A command lists its kind, x, y, blade angle and z. All three stand at (1, 2), so only the
    // height changes: 5, then -1, then 5.
    const std::vector<KnifeVertex> w = mergeKnifeVertices(commandsToVertices(
        {{kKnifeMove, 1, 2, 30, 5}, {kKnifePlunge, 1, 2, 30, -1}, {kKnifeLift, 1, 2, 30, 5}}));
    // Nothing merges although x and y are equal: the cutting vertex of the plunge stands between
    // the two travel vertices.
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].colour, kKnifeTravelColour);
    EXPECT_EQ(w[1].colour, kKnifeCutColour);
    EXPECT_EQ(w[2].colour, kKnifeTravelColour);
    const Toolpath path = knifePreviewToolpath(w);
    // Three vertices make two segments. The plunge takes two points, 5 to -1. The lift takes six:
    // a pair resting at -1, the pair from -1 to 5 and a pair resting at 5.
    ASSERT_EQ(path.size(), 8u);
    EXPECT_TRUE(path.consistent());
    // A segment takes its kind from the vertex it ends at: the plunge ends at a cutting vertex,
    // the lift at a travel one.
    const std::vector<MoveKind> kinds{MoveKind::Cut,   MoveKind::Cut,   MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid, MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid};
    EXPECT_EQ(path.kinds, kinds);
    EXPECT_EQ(path.retractBefore, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<float> z{5, -1, -1, -1, -1, 5, 5, 5};
    for (std::size_t i = 0; i < z.size(); ++i)
        EXPECT_EQ(path.positions[i], glm::vec3(1, 2, z[i])) << i;
    // The angle is repeated for each path point, not stored once per command, because the G-code
    // writer reads it alongside the positions.
    EXPECT_EQ(path.knifeAngles, std::vector<double>(8, 30.0));
    // Below two vertices there is nothing to draw.
    EXPECT_TRUE(knifePreviewToolpath({w.front()}).empty());
}

TEST_F(TangentialCutBuilderTest, LiftAndMoveAtOneSpotMergeTheLaterWinning)
{
    // Six commands must give five vertices. The lift and the first move share x, y and z, so they
    // become one vertex with the move's angle of 90, the one the blade has when it travels on.
    const std::vector<KnifeVertex> w = mergeKnifeVertices(commandsToVertices({
        {kKnifeCut, 10, 0, 180, -1},
        {kKnifeLift, 10, 0, 180, 5},
        {kKnifeMove, 10, 0, 90, 5},  // the same spot: merged, its angle kept
        {kKnifeMove, 10, 1, 90, 5},  // elsewhere: kept
        {kKnifeTurn, 10, 1, 45, 5},  // a cutting vertex
        {kKnifeTurn, 10, 1, 45, 5},  // is never merged
    }));
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[1].angle, 90.0);
    EXPECT_EQ(w[2].y, 1.0);
    // A turn counts as a cutting vertex by its colour even when it happens at lift height, and
    // this is what keeps the two equal turns apart.
    EXPECT_EQ(w[4].colour, kKnifeCutColour);
}

TEST_F(TangentialCutBuilderTest, LineMeshesAnywhereInTheTargetsAreCollected)
{
    // Segment pairs repeat every inner point: one contour of the distinct points.
    Mesh *square = addOutline(rectOutline(0, 0, 10, 10));
    // The targets are passed in directly, so setTargetMeshes() is not needed before this call.
    std::vector<FlaggedContour> contours = builder.contoursOfTargets({square});
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].points, (std::vector<glm::dvec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_TRUE(contours[0].closed);

    // A line mesh under a model mesh, moved by its parent; the model itself gives nothing.
    auto *model = new Mesh(new Geometry, nullptr, MeshKind::Ordinary);
    // Three vertices that would show up as a contour of their own if ordinary meshes were read as
    // outlines.
    model->geometry->position.setData({{0, 0, 0}, {1, 1, 1}, {2, 0, 0}});
    model->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0)), false);
    model->add(makeLineMesh(rectOutline(0, 0, 5, 5)).release());
    scene.add(model);
    // Contours come back in world coordinates, so the parent's shift has to reach the child's
    // matrix first: (0, 0) becomes (100, 0) and (5, 5) becomes (105, 5).
    model->updateMatrixWorld();
    contours = builder.contoursOfTargets({model});
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].points.front(), glm::dvec2(100, 0));
    EXPECT_EQ(contours[0].points[2], glm::dvec2(105, 5));

    // Without an axis node there is no frame to cut in.
    Scene bare;
    TangentialCutPreviewBuilder lost(&bare);
    EXPECT_TRUE(lost.contoursOfTargets({square}).empty());
}

// The outline stays put in the world while the node's origin and directions change. The way into
// the node's frame and back out through the mesh's world matrix must therefore cancel out in every
// case.
TEST(TangentialCutFrames, PreviewLiesOnTheOutlineUnderTurnedAndFlippedNodes)
{
    const float s = std::sqrt(0.5f);
    struct Case
    {
        const char *name;
        glm::vec3 origin, d1, d2;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"turned 45 degrees", {5, -3, 0}, {-s, s, 0}, {0, 0, 1}},
        {"flipped", {0, 0, 2}, {0, -1, 0}, {0, 0, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.addAxisNode(c.origin, c.d1, c.d2, "");
        AxisNodeMesh *node = scene.currentAxisNode();
        ASSERT_NE(node, nullptr);
        // The node's matrix defines the frame of the cut, so it is brought up to date before the
        // build.
        node->updateMatrixWorld();
        Mesh *outline = test::addLineMesh(scene, rectOutline(10, 10, 30, 20));
        TangentialCutPreviewBuilder builder(&scene);
        builder.setTargetMeshes({outline});
        std::int32_t status = 99;
        const MeshNameMap ids = builder.build(squareRequest(), &status);
        ASSERT_EQ(status, kTangentialCutDone);
        Mesh *mesh = scene.findMeshRecursive(ids.at(0).at(0));
        ASSERT_NE(mesh, nullptr);
        mesh->updateMatrixWorld();
        const auto *geometry = dynamic_cast<const GCodeGeometry *>(mesh->geometry);
        ASSERT_NE(geometry, nullptr);
        // Every cut vertex, in the world, lies on the outline's rectangle.
        const toolpath::Toolpath &path = *geometry->sourceToolpath;
        std::size_t cuts = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            // Keeps the points at full depth, z -1 in the preview's own frame. Travel points at
            // height 0 are passed over.
            if (std::fabs(path.positions[i].z + 1.0f) > 1e-4f)
                continue;
            // Only x and y are compared below; the world height is left unchecked, as it differs
            // with the node's origin and direction.
            const glm::vec3 w = glm::vec3(mesh->worldMatrix * glm::vec4(path.positions[i], 1.0f));
            const bool onX = std::fabs(w.x - 10) < 1e-3f || std::fabs(w.x - 30) < 1e-3f;
            const bool onY = std::fabs(w.y - 10) < 1e-3f || std::fabs(w.y - 20) < 1e-3f;
            // Being on a side's line is not enough, since a point could lie on its extension; the
            // other coordinate must also fall within the side, with 0.01 to spare.
            EXPECT_TRUE((onX && w.y > 9.99f && w.y < 20.01f) || (onY && w.x > 9.99f && w.x < 30.01f))
                << w.x << " " << w.y;
            ++cuts;
        }
        // Without this the loop would pass on a path that has no point at cutting depth. Eight
        // points would be just the two ends of each of the four sides.
        EXPECT_GT(cuts, 8u);
    }
}

TEST_F(TangentialCutBuilderTest, OutlinesAreGroupedIntoRegions)
{
    // Closes the outline by repeating its first point, after any reversal by the caller, and
    // leaves the closed flag to the contour.
    const auto contour = [](const std::vector<glm::vec2> &outline) {
        std::vector<glm::dvec2> points(outline.begin(), outline.end());
        points.push_back(points.front());
        return FlaggedContour(points);
    };
    // Two squares apart: two regions, the left one first.
    auto groups = TangentialCutPreviewBuilder::groupContours(
        {contour(rectOutline(20, 0, 30, 10)), contour(rectOutline(0, 0, 10, 10))});
    // The right square was passed first, so the order of the result comes from position and not
    // from input order.
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_LT(groups[0][0].bounds.max.x, 10.5f);
    EXPECT_GT(groups[1][0].bounds.min.x, 19.5f);
    for (const auto &group : groups)
        for (const FlaggedContour &c : group) {
            EXPECT_TRUE(c.closed);
            // One flag per point, all 0, also after the contours have been rebuilt by the
            // grouping.
            EXPECT_EQ(c.edgeFlags, std::vector<std::uint8_t>(c.points.size(), 0));
        }
    // A square inside another, drawn either way: one region of its outline and its hole;
    // an island in the hole is a region of its own.
    for (const bool reversed : {false, true}) {
        // Reversing the points flips the winding. Nesting must follow from position alone, as
        // drawings give no promise about direction.
        std::vector<glm::vec2> inner = rectOutline(10, 10, 20, 20);
        if (reversed)
            std::reverse(inner.begin(), inner.end());
        groups = TangentialCutPreviewBuilder::groupContours(
            {contour(rectOutline(0, 0, 30, 30)), contour(inner)});
        ASSERT_EQ(groups.size(), 1u) << reversed;
        ASSERT_EQ(groups[0].size(), 2u) << reversed;
        // The outline comes first within its region and the hole after it.
        EXPECT_FLOAT_EQ(groups[0][0].bounds.max.x, 30.0f);
        EXPECT_FLOAT_EQ(groups[0][1].bounds.max.x, 20.0f);
    }
    groups = TangentialCutPreviewBuilder::groupContours({contour(rectOutline(0, 0, 30, 30)),
                                                         contour(rectOutline(10, 10, 20, 20)),
                                                         contour(rectOutline(12, 12, 18, 18))});
    ASSERT_EQ(groups.size(), 2u);
    // Outer square and hole share a region and the island has its own, three contours in all.
    // Which of the two regions comes first is left open.
    EXPECT_EQ(groups[0].size() + groups[1].size(), 3u);
    // Crossing outlines unite into one.
    groups = TangentialCutPreviewBuilder::groupContours(
        {contour(rectOutline(0, 0, 10, 10)), contour(rectOutline(5, 5, 15, 15))});
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 1u);
    // The squares overlap between 5 and 10; the united outline reaches to 15, the far side of the
    // second one.
    EXPECT_FLOAT_EQ(groups[0][0].bounds.max.x, 15.0f);
    EXPECT_EQ(TangentialCutPreviewBuilder::groupContoursUnsorted(
                  {contour(rectOutline(0, 0, 30, 30)), contour(rectOutline(10, 10, 20, 20))})
                  .size(),
              1u);
    EXPECT_TRUE(TangentialCutPreviewBuilder::groupContours({}).empty());
}

TEST_F(TangentialCutBuilderTest, SecondBuildLeavesOnlyItsOwnPreview)
{
    Mesh *small = addOutline(rectOutline(0, 0, 10, 10));
    Mesh *large = addOutline(rectOutline(0, 0, 40, 20));
    builder.setTargetMeshes({small});
    std::int32_t status = 99;
    const MeshNameMap first = builder.build(squareRequest(), &status);
    ASSERT_EQ(status, kTangentialCutDone);
    // Counted while the first preview exists. The second build removes one mesh and adds one, so
    // the number must come out the same.
    const int live = Mesh::liveCount();
    const std::size_t children = scene.currentAxisNode()->children.size();

    builder.setTargetMeshes({large});
    // The map names the previews that the next build takes out of the scene before it leaves its
    // own.
    builder.setMeshIdMap(builder.meshIdMap());
    const MeshNameMap second = builder.build(squareRequest(), &status);
    ASSERT_EQ(status, kTangentialCutDone);
    EXPECT_EQ(test::previewsInScene(scene, first), 0u);
    EXPECT_EQ(test::previewsInScene(scene, second), 1u);
    // The first preview is freed, not only detached.
    EXPECT_EQ(Mesh::liveCount(), live);
    EXPECT_EQ(scene.currentAxisNode()->children.size(), children);
    // The mesh holds the second build's vertices only: none beyond the large outline's box.
    const GCodeGeometry *geometry = previewGeometry(second);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(geometry->sourceToolpath, nullptr);
    bool reachesFar = false;
    for (const glm::vec3 &p : geometry->sourceToolpath->positions) {
        reachesFar = reachesFar || p.x > 39.0f;
        // This corner tells the two apart: it lies inside the large outline, while the small
        // square's other three corners lie on the large one's edges.
        EXPECT_NE(glm::vec2(p), glm::vec2(10, 10)) << "a corner of the first square";
    }
    EXPECT_TRUE(reachesFar);
    // The builder keeps its vertices as they were before merging, so they are merged here before
    // the estimate is repeated.
    EXPECT_NEAR(builder.processingTime(),
                estimateKnifeProcessingTime(mergeKnifeVertices(builder.previewVertices()),
                                            squareRequest()),
                1e-12);
}

TEST_F(TangentialCutBuilderTest, FailuresAreNotReportedAsSuccess)
{
    builder.setTargetMeshes({addOutline(rectOutline(0, 0, 10, 10))});
    std::int32_t status = 99;
    const MeshNameMap first = builder.build(squareRequest(), &status);
    ASSERT_EQ(status, kTangentialCutDone);
    // Kept for comparison: a failed build must leave the time of the last successful one in place.
    const double seconds = builder.processingTime();

    // Nothing to cut: the previous preview is gone and no map comes back.
    builder.setTargetMeshes({});
    // The old preview has to go even when the build then finds nothing to cut, or the scene would
    // show a path for targets no longer chosen.
    builder.setMeshIdMap(first);
    EXPECT_TRUE(builder.build(squareRequest(), &status).empty());
    EXPECT_EQ(status, kTangentialNothingToCut);
    EXPECT_EQ(test::previewsInScene(scene, first), 0u);
    EXPECT_DOUBLE_EQ(builder.processingTime(), seconds);

    // A model mesh alone is no outline.
    auto *model = new Mesh(new Geometry, nullptr, MeshKind::Ordinary);
    model->geometry->position.setData({{0, 0, 0}, {1, 1, 1}, {2, 0, 0}});
    scene.add(model);
    builder.setTargetMeshes({model});
    EXPECT_TRUE(builder.build(squareRequest(), &status).empty());
    EXPECT_EQ(status, kTangentialNothingToCut);

    // Feeds of 0 give no finite time: no preview, and the time stays.
    builder.setTargetMeshes({addOutline(rectOutline(0, 0, 10, 10))});
    PathGenParams stopped = squareRequest();
    stopped.feedRate = 0.0f;
    EXPECT_TRUE(builder.build(stopped, &status).empty());
    // A different status from the cases above: here there was an outline, but its time could not
    // be computed.
    EXPECT_EQ(status, kTangentialCutFailed);
    EXPECT_DOUBLE_EQ(builder.processingTime(), seconds);
    // Neither the first preview nor anything from the failed attempts is left under the node.
    EXPECT_TRUE(scene.currentAxisNode()->children.empty());

    // No axis node, or no scene: failed, whatever the targets.
    Scene bare;
    // A usable outline, so the missing axis node alone causes the failure. It is reported as
    // failed, not as nothing to cut.
    Mesh *outline = test::addLineMesh(bare, rectOutline(0, 0, 10, 10));
    TangentialCutPreviewBuilder lost(&bare);
    lost.setTargetMeshes({outline});
    EXPECT_TRUE(lost.build(squareRequest(), &status).empty());
    EXPECT_EQ(status, kTangentialCutFailed);
    TangentialCutPreviewBuilder none(nullptr);
    // An id that matches no mesh. Even without a scene to search, the build must drop the map, so
    // stale ids are not kept.
    none.setMeshIdMap({{0, {"gone"}}});
    EXPECT_TRUE(none.build(squareRequest(), &status).empty());
    EXPECT_EQ(status, kTangentialCutFailed);
    EXPECT_TRUE(none.meshIdMap().empty());
}

// Recomputes the builder's commands from the same contours, checks the blade command by command,
// and then follows the angles through the preview's toolpath into the written program and back.
TEST_F(TangentialCutBuilderTest, KnifeFollowsTheClosedOutlinesOfInstalledDrawings)
{
    std::size_t drawings = 0, corners = 0;
    for (const char *drawing : pipelinetest::kDrawings) {
        std::vector<pipelinetest::Ring> rings = pipelinetest::drawingOutlines(drawing);
        // No outlines means there is nothing to test in this drawing; it is not counted, and the
        // test is skipped only if that holds for all of them.
        if (rings.empty())
            continue;
        SCOPED_TRACE(drawing);
        if (rings.size() > 40)
            rings.resize(40);
        ++drawings;

        Scene drawn;
        drawn.addAxisNode({0.0f, 0.0f, 0.0f}, {0, 1, 0}, {0, 0, 1}, "");
        std::vector<Mesh *> targets;
        for (const pipelinetest::Ring &ring : rings) {
            std::vector<glm::vec2> outline;
            for (const glm::dvec2 &p : ring)
                outline.emplace_back(p);
            targets.push_back(test::addLineMesh(drawn, outline));
        }
        // A builder of its own for each drawing's scene; the fixture's builder and scene are not
        // used here.
        TangentialCutPreviewBuilder knife(&drawn);
        knife.setTargetMeshes(targets);
        PathGenParams request = squareRequest();
        request.startZ = 5.0f;
        request.toolRadius = 0.25f; // the blade trails its point of contact
        std::int32_t status = 99;
        const MeshNameMap ids = knife.build(request, &status);
        ASSERT_EQ(status, kTangentialCutDone);

        // The commands the builder cut, again from its own contours.
        const KnifeParams params = TangentialCutPreviewBuilder::knifeParams(request);
        std::vector<KnifeCommand> commands;
        // The same grouping gives the same order of outlines as in the build, which the comparison
        // by index below depends on.
        for (const auto &group : TangentialCutPreviewBuilder::groupContours(
                 knife.contoursOfTargets(targets)))
            for (const FlaggedContour &contour : group) {
                const std::vector<KnifeCommand> more = buildKnifeCommands(contour, params);
                commands.insert(commands.end(), more.begin(), more.end());
            }
        ASSERT_FALSE(commands.empty());
        const std::vector<KnifeVertex> vertices = commandsToVertices(commands);
        // One vertex per command, before merging. If the counts differed, the index into the
        // builder's vertices could run past their end.
        ASSERT_EQ(knife.previewVertices().size(), vertices.size());

        // Starts at the first command's own position, so its step has length 0 and is not tested
        // for direction.
        glm::dvec2 at(commands.front().x, commands.front().y);
        bool down = false;
        std::size_t cuts = 0, lifts = 0;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const KnifeCommand &c = commands[i];
            EXPECT_EQ(knife.previewVertices()[i].angle, c.angle);
            const glm::dvec2 to(c.x, c.y);
            // A cut without length has no direction to compare the blade with.
            if (c.kind == kKnifeCut && glm::length(to - at) > 1e-9) {
                // The blade points along the cut.
                const double expected =
                    normalizeAngle360(180.0 - std::atan2(to.y - at.y, to.x - at.x) * 180.0 / M_PI);
                // A cut along +X has direction 0 and blade angle 180; along +Y, 90 and 90. The
                // difference is wrapped, so angles just below 360 and just above 0 count as close.
                EXPECT_NEAR(wrapAngle180(c.angle - expected), 0.0, 1e-6) << i;
                ++cuts;
            }
            if (i > 0) {
                // Wrapped as well: going from 350 to 10 is a turn of 20, not 340.
                const double turn = std::fabs(wrapAngle180(c.angle - commands[i - 1].angle));
                // The blade never turns by more than the limit while it is down.
                if (turn > params.swivelLimit + 1e-9) {
                    // A turn in the air after a lift, or a move to the next outline.
                    EXPECT_FALSE(down) << i;
                    EXPECT_TRUE(c.kind == kKnifeTurn || c.kind == kKnifeMove) << i;
                    EXPECT_EQ(c.z, params.liftZ) << i;
                    // Counts turns beyond the limit, not lift commands.
                    ++lifts;
                }
            }
            // The state changes only after the checks, so each command is judged by where the
            // blade was before it.
            if (c.kind == kKnifePlunge)
                down = true;
            if (c.kind == kKnifeLift)
                down = false;
            at = to;
        }
        // A closed outline has at least three sides.
        EXPECT_GE(cuts, 3u);
        EXPECT_FALSE(down);

        // The preview's toolpath carries the commands' angles, vertex by vertex, and the
        // knife's writer puts them back.
        const GCodeGeometry *geometry = nullptr;
        // The fixture's helper would search the wrong scene, so the lookup is repeated on this
        // drawing's scene.
        if (ids.size() == 1 && ids.begin()->second.size() == 1)
            if (Mesh *mesh = drawn.findMeshRecursive(ids.begin()->second.front()))
                geometry = dynamic_cast<const GCodeGeometry *>(mesh->geometry);
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(geometry->sourceToolpath, nullptr);
        const Toolpath &path = *geometry->sourceToolpath;
        EXPECT_EQ(path, knifePreviewToolpath(mergeKnifeVertices(vertices)));
        ASSERT_EQ(path.knifeAngles.size(), path.size());
        EXPECT_EQ(geometry->position.values.size(), path.size());
        std::vector<double> commandAngles;
        for (const KnifeCommand &c : commands)
            commandAngles.push_back(c.angle);
        // The raw lists differ in length, since merging drops vertices and drawing repeats points:
        // three commands at one spot can become eight path points. The written form makes them
        // comparable.
        EXPECT_EQ(writtenForm(path.knifeAngles), writtenForm(commandAngles));

        gcode::GcodeWriter writer;
        const std::string program =
            writer.writeTangentialKnifePath(gcode::ToolpathGeometry(path), request, true);
        // The angles are read back from the program text, so this covers the writer as well as the
        // path.
        EXPECT_EQ(programAngles(program), writtenForm(commandAngles));
        corners += lifts;
    }
    if (drawings == 0)
        GTEST_SKIP() << "librecad-data is not installed";
    // The drawings have corners sharper than the limit.
    EXPECT_GT(corners, drawings);
}

} // namespace
} // namespace toolpath

// The relief preview builder over headless scenes: pass meshes and their time, the keys of
// its map, what a second build leaves, what a failed one leaves, and the scene queries.

#include "LineMeshes.h"
#include "ReliefScene.h"

#include <cam/Relief3DGenerator.h>
#include <geometry/Box3.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Sigs.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <cmath>
#include <set>

namespace relieftest {
namespace {

using glm::vec3;
using glm::vec4;
using preview::HeightMapPreviewBuilder;
using preview::MeshNameMap;
using toolpath::PathGenParams;

// Checks the preview builder at three levels: its static helpers for time and vertices, whole
// builds on box and ramp models, and rest builds fed by a fake simulation. The fixtures stack up:
// ReliefBuild adds the models, ReliefRest adds a grid, source programs and a clock stepped by
// hand. A build test sets targets and additional tools, calls build, then follows the mesh ids of
// the returned map into the scene. To have a build's previews replaced, its map goes to
// setMeshIdMap before the next build.
double seconds(double length, double rate)
{
    return length / rate * 60.0;
}

// The feed, plunge and rapid rates all differ, so a move charged at the wrong one changes the sum.
// startZ and safeZ lie 6 apart, which costs 6 / 3000 * 60 = 0.12 s at the head of a path.
PathGenParams rates()
{
    PathGenParams q;
    q.feedRate = 600.0f;
    q.plungeFeedRate = 200.0f;
    q.maxFeedRate = 3000.0;
    q.safeZ = 10.0f;
    q.startZ = 4.0f;
    q.stepDown = 0.5f;
    q.enableStartPosition = false;
    return q;
}

TEST(ReliefEstimate, ChargesEveryMoveOfTheTable)
{
    const PathGenParams q = rates();
    const double head = seconds(6.0, 3000.0); // |startZ - safeZ| at rapid
    struct Case
    {
        const char *name;
        std::vector<vec4> points;
        double expected;
    };
    // A single point costs nothing, not even the head. With two or more, the first segment's
    // length is charged at the plunge rate and again at the feed rate: 0.12 + 1.5 + 0.5 = 2.12 s
    // for two points. In the last case the link rises 5 from z -1 to 4, crosses 6, descends 5 to z
    // -1 and plunges the last 1.0 to z -2. That gives 0.12 + 1.5 + 0.5 + 0.1 + 0.12 + 0.5 + 0.3 +
    // 0.2 = 3.34 s; the break on the final point adds nothing.
    const Case cases[] = {
        {"one point", {{0, 0, 0, 0}}, 0.0},
        {"two points", {{0, 0, -1, 0}, {3, 4, -1, 0}},
         head + seconds(5.0, 200.0) + seconds(5.0, 600.0)},
        {"three ordinary points", {{0, 0, -1, 0}, {3, 4, -1, 0}, {3, 10, -1, 0}},
         head + seconds(5.0, 200.0) + seconds(11.0, 600.0)},
        // P1 ends a pass: its first segment is cut before the link, then the link charges the
        // retract to startZ, the traverse, the descent and the plunge of two step-downs.
        {"first segment ends a pass",
         {{0, 0, -1, 0}, {3, 4, -1, 1}, {3, 10, -2, 0}, {3, 12, -2, 1}},
         head + seconds(5.0, 200.0) + seconds(5.0, 600.0) + seconds(5.0, 3000.0) +
             seconds(6.0, 3000.0) + seconds(std::fabs(1.0 - 2.0 - 4.0), 600.0) +
             seconds(1.0, 200.0) + seconds(2.0, 600.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The relative part allows for coordinates and rates held as floats; the absolute part
        // keeps a tolerance for the case that expects zero.
        EXPECT_NEAR(HeightMapPreviewBuilder::estimatePassProcessingTime(c.points, q), c.expected,
                    1e-9 + c.expected * 1e-6);
    }
    // With the start position, the traverse from it comes first at rapid.
    PathGenParams s = q;
    s.enableStartPosition = true;
    s.startX = -3.0f;
    s.startY = -4.0f;
    // From (-3, -4) to the first point at (0, 0) is a distance of 5, so 0.1 s is added and the
    // rest of the sum stays as it was.
    EXPECT_NEAR(HeightMapPreviewBuilder::estimatePassProcessingTime(cases[1].points, s),
                cases[1].expected + seconds(5.0, 3000.0), 1e-9);
}

TEST(ReliefPassMesh, SegmentsTakeTheColourOfTheirStartAndLinksSixVertices)
{
    std::vector<vec3> positions, colours;
    std::vector<std::int32_t> flags;
    // Without breaks each pair of neighbours gives two vertices, so the middle point is stored
    // twice. The flag is 1 on the first vertex of the pass alone.
    HeightMapPreviewBuilder::passMeshVertices({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}},
                                              positions, colours, flags);
    EXPECT_EQ(positions, (std::vector<vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(colours, std::vector<vec3>(4, vec3(0, 0, 1)));
    EXPECT_EQ(flags, (std::vector<std::int32_t>{1, 0, 0, 0}));

    // Read in pairs, the six vertices are start-start, start-end and end-end, so only the middle
    // line has a length here. The vectors still hold the first call's four vertices, which must be
    // replaced and not added to.
    HeightMapPreviewBuilder::passMeshVertices({{0, 0, 0, 1}, {5, 0, 0, 0}}, positions, colours,
                                              flags);
    EXPECT_EQ(positions, (std::vector<vec3>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 0, 0},
                                            {5, 0, 0}, {5, 0, 0}}));
    EXPECT_EQ(colours, std::vector<vec3>(6, vec3(1, 0, 0)));
}

TEST(TriDexelStatusRecord, StartsReadyAndCopiesWhole)
{
    const toolpath::TriDexelStatus fresh;
    // The ready flag and the status text are separate: a fresh record reads "Ready" while its flag
    // is still false.
    EXPECT_FALSE(fresh.loading || fresh.ready || fresh.playing || fresh.failed);
    EXPECT_EQ(fresh.currentMove, 0u);
    EXPECT_EQ(fresh.moveCount, 0u);
    EXPECT_EQ(fresh.elapsedSeconds, 0.0);
    EXPECT_EQ(fresh.statusText, "Ready");
    EXPECT_EQ(fresh.toolOrientation, (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(fresh.stockTransform, glm::mat4(1.0f));

    toolpath::TriDexelStatus a;
    // Text this long does not fit a string's inline buffer, so a copy that shared storage would
    // show the change made to a below.
    a.statusText = std::string(200, 'x') + " Parsing G-code and creating stock";
    a.moveCount = 7;
    toolpath::TriDexelStatus b;
    b = a;
    a.statusText[0] = 'y';
    EXPECT_EQ(b.statusText[0], 'x') << "the copy shares no text";
    EXPECT_EQ(b.moveCount, 7u);
    // Assigning a record to itself must leave its contents intact.
    b = *&b;
    EXPECT_EQ(b.moveCount, 7u);
}

// -- builds on box models --

class ReliefBuild : public ReliefTest
{
protected:
    // Two boxes side by side, their tops at z 0.
    void addTwoBoxes()
    {
        // One mesh made of two parts with a gap of 10 between them. The depths differ, 6 and 4,
        // but the tops are level, so both parts yield outlines at the same height.
        std::vector<vec3> soup = boxTriangles({0, 0, -6}, {10, 10, 0});
        const std::vector<vec3> second = boxTriangles({20, 0, -4}, {30, 10, 0});
        soup.insert(soup.end(), second.begin(), second.end());
        model = addModel(soupModel(soup));
    }
    // Two ramps side by side, each falling from z 0 at its low x end to depth at its high one,
    // with a floor below.
    void addTwoRamps(float depth)
    {
        std::vector<vec3> soup;
        for (const float x0 : {0.0f, 20.0f}) {
            const float x1 = x0 + 10.0f;
            // The vertex order decides which way a triangle faces: these two wind anticlockwise
            // seen from above and face up, while the floor pair below winds the other way and
            // faces down. The ramps have no side walls.
            soup.insert(soup.end(), {{x0, 0, 0}, {x1, 0, -depth}, {x1, 10, -depth},
                                     {x0, 0, 0}, {x1, 10, -depth}, {x0, 10, 0}});
            soup.insert(soup.end(), {{x0, 0, -depth - 1}, {x1, 10, -depth - 1},
                                     {x1, 0, -depth - 1}, {x0, 0, -depth - 1},
                                     {x0, 10, -depth - 1}, {x1, 10, -depth - 1}});
        }
        model = addModel(soupModel(soup));
    }
    // Null until addTwoBoxes or addTwoRamps has run, so a test calls one of them before it names
    // the model as a target.
    Mesh *model = nullptr;
};

// Drops the keys and merges the ids of all tools, for checks that ask only whether a mesh exists.
std::set<std::string> idsOf(const MeshNameMap &map)
{
    std::set<std::string> ids;
    for (const auto &entry : map)
        ids.insert(entry.second.begin(), entry.second.end());
    return ids;
}

TEST_F(ReliefBuild, ASecondBuildLeavesOnlyItsOwnPreviewsAndFreesTheFirst)
{
    addTwoBoxes();
    addGrid(-5, -5, 35, 15);
    builder.setTargetMeshes({model});
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.finishing = true;
    // Starts as a failure value, so that a build which forgets to write its status cannot pass for
    // a success. The tests that expect a failure start from 0 for the same reason.
    std::int32_t status = 1;
    const MeshNameMap first = builder.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(first.empty());
    const std::size_t children = meshesUnderNode();
    // Counts live Mesh objects, not scene entries: a preview taken out of the scene but never
    // deleted shows up here and not in the child count.
    const int alive = Mesh::liveCount();

    // The first preview is selected: it must leave the selection with the scene.
    Mesh *firstMesh = scene.findMeshRecursive(first.begin()->second.front());
    ASSERT_NE(firstMesh, nullptr);
    scene.selection.push_back(firstMesh);

    builder.setMeshIdMap(first);
    const MeshNameMap second = builder.build(q, &status);
    ASSERT_EQ(status, 0);
    // The same request makes the same number of previews, so equal counts mean that each new one
    // took the place of an old one.
    EXPECT_EQ(meshesUnderNode(), children);
    EXPECT_EQ(Mesh::liveCount(), alive) << "the first build's previews are still alive";
    EXPECT_TRUE(scene.selection.empty());
    for (const std::string &id : idsOf(first))
        EXPECT_EQ(scene.findMeshRecursive(id), nullptr);
    for (const std::string &id : idsOf(second)) {
        Mesh *mesh = scene.findMeshRecursive(id);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->kind, MeshKind::Toolpath);
        EXPECT_EQ(mesh->name, "gcode_polyline");
        EXPECT_EQ(mesh->parent, node);
    }
}

TEST_F(ReliefBuild, KeysAreTheToolsPlacesAndStartAgainEachBuild)
{
    addTwoBoxes();
    addGrid(-5, -5, 35, 15);
    builder.setTargetMeshes({model});
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.finishing = true;
    PathGenParams u1 = ballRequest(1.0f, 1.0f);
    u1.finishing = true;
    PathGenParams u2 = u1;
    u2.toolType = 4; // bull nose: its own torus map
    u2.toolRadius = 2.0f;
    u2.cornerRadius = 0.5f;
    // Key 0 is the main tool, 1 and 2 are the additional ones in the order given. The second run
    // would show higher keys if the builder counted on from the build before.
    for (int run = 0; run < 2; ++run) {
        for (const bool parallel : {false, true}) {
            SCOPED_TRACE(parallel ? "parallel" : "offset");
            PathGenParams main = q;
            main.pathKind = parallel ? toolpath::TwoWay : toolpath::Offset;
            u1.pathKind = u2.pathKind = main.pathKind;
            builder.setToolRequests({u1, u2});
            // Starts with no earlier previews to take away, so the map checked below comes from
            // this build alone.
            builder.setMeshIdMap({});
            std::int32_t status = 1;
            const MeshNameMap map = builder.build(main, &status);
            ASSERT_EQ(status, 0);
            std::vector<std::int32_t> keys;
            for (const auto &entry : map) {
                keys.push_back(entry.first);
                EXPECT_EQ(entry.second.size(), 1u) << "key " << entry.first;
            }
            EXPECT_EQ(keys, (std::vector<std::int32_t>{0, 1, 2}));
            builder.setMeshIdMap(map);
            builder.build(main, &status); // removes them again
        }
    }
}

TEST_F(ReliefBuild, TheMainToolOfEveryRegionStepsByItsOwnStepDown)
{
    addTwoRamps(6.0f);
    builder.setTargetMeshes({model});
    PathGenParams q = ballRequest(1.0f, 1.5f);
    q.bounding = 0;
    q.toolType = 1; // flat: its passes sit on the levels
    PathGenParams u = q;
    u.stepDown = 0.7f;
    u.toolRadius = 0.5f;
    builder.setToolRequests({u});
    std::int32_t status = 1;
    const MeshNameMap map = builder.build(q, &status);
    ASSERT_EQ(status, 0);
    // One region per box, two tools each: the main tool's previews under key 0.
    ASSERT_EQ(map.count(0), 1u);
    // Two regions and two tools make four previews. Key 0 holds two of them, one per region,
    // because a tool's key does not depend on the region.
    ASSERT_EQ(map.at(0).size(), 2u);
    for (const std::string &id : map.at(0)) {
        const auto *g =
            dynamic_cast<const GCodeGeometry *>(scene.findMeshRecursive(id)->geometry);
        ASSERT_NE(g, nullptr);
        // Heights are matched by exact float value. -1.5, -3 and -4.5 have exact binary forms, and
        // indexing a height that was never met yields a count of 0.
        std::map<float, int> atHeight;
        for (const vec3 &p : g->sourceToolpath->positions)
            ++atHeight[p.z];
        // Layers of the main tool's step-down, none of the additional tool's (the last
        // pass follows the surface and meets a height now and then).
        for (const float level : {-1.5f, -3.0f, -4.5f})
            EXPECT_GT(atHeight[level], 4) << id << " at " << level;
        for (const float level : {-0.7f, -1.4f, -2.1f, -2.8f})
            EXPECT_LT(atHeight[level], 3) << id << " at " << level;
    }
}

TEST_F(ReliefBuild, NothingMadeIsAFailureThatClearsMapAndTime)
{
    builder.setTargetMeshes({});
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = 0; // model boundary without a model
    std::int32_t status = 0;
    EXPECT_TRUE(builder.build(q, &status).empty());
    EXPECT_EQ(status, cam::kReliefNothingMade);
    // No time may be left standing for a build that returned no passes.
    EXPECT_EQ(builder.processingTime(), 0.0);
    EXPECT_EQ(meshesUnderNode(), 0u);
}

TEST_F(ReliefBuild, ToolsWithoutAProfileOrWithBrokenRecordsAreRefused)
{
    addTwoBoxes();
    addGrid(-5, -5, 35, 15);
    builder.setTargetMeshes({model});
    const PathGenParams q = ballRequest(1.5f, 2.0f);
    struct Case
    {
        const char *name;
        std::function<void(PathGenParams &)> change;
    };
    // Each change spoils a fresh copy of a request that is otherwise accepted, so the refusal can
    // be traced to that one tool. Both ends of the engraving angle are covered: 0 and 90 degrees
    // are refused alike.
    const Case cases[] = {
        {"drill", [](PathGenParams &p) { p.toolType = 5; }},
        {"thread mill", [](PathGenParams &p) { p.toolType = 6; }},
        {"no radius", [](PathGenParams &p) { p.toolRadius = 0.0f; }},
        {"huge radius", [](PathGenParams &p) { p.toolRadius = 5000.0f; }},
        {"engraving of no angle", [](PathGenParams &p) {
             p.toolType = 3;
             p.toolHalfAngle = 0.0f;
         }},
        {"engraving flat at 90", [](PathGenParams &p) {
             p.toolType = 3;
             p.toolHalfAngle = 90.0f;
         }},
        {"tapered without flute", [](PathGenParams &p) {
             p.toolType = 7;
             p.fluteLength = 0.0f;
             p.cornerRadius = 0.5f;
         }},
        {"allowance not a number", [](PathGenParams &p) { p.axialAllowance = NAN; }},
    };
    // Eight cases, each tried as the main tool and beside a good main tool, make sixteen builds.
    // One bad additional tool refuses the whole build, and no preview of the good one may remain.
    for (const bool asAdditional : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (asAdditional ? " (additional)" : " (main)"));
            PathGenParams t = q;
            c.change(t);
            // The list is set in every round, empty for a main tool case, so that a tool from an
            // earlier round does not carry over.
            builder.setToolRequests(asAdditional ? std::vector<PathGenParams>{t}
                                                 : std::vector<PathGenParams>{});
            std::int32_t status = 0;
            EXPECT_TRUE(builder.build(asAdditional ? q : t, &status).empty());
            EXPECT_EQ(status, cam::kReliefToolRefused);
            EXPECT_EQ(meshesUnderNode(), 1u) << "only the model stays";
        }
    }
}

TEST_F(ReliefBuild, TargetsAreResolvedToEachOwnerOnce)
{
    Mesh *a = addModel(soupModel(boxTriangles({0, 0, -1}, {1, 1, 0})));
    Mesh *b = addModel(soupModel(boxTriangles({2, 0, -1}, {3, 1, 0})));
    a->kind = b->kind = MeshKind::FaceSelectable;
    const auto face = [](Mesh *owner) {
        Mesh *f = soupModel(boxTriangles({0, 0, -1}, {1, 1, 0}));
        f->kind = MeshKind::FaceSelectable;
        owner->add(f);
        return f;
    };
    Mesh *fa1 = face(a), *fa2 = face(a), *fb = face(b);
    // Two faces of a, one of b and a repeat of the first: the four entries shrink to two owners,
    // in the order in which they are first met.
    builder.setTargetMeshes({fa1, fa2, fb, fa1});
    EXPECT_EQ(builder.resolveTargetMeshes(), (std::vector<Mesh *>{a, b}));
    // A, B and their faces are all part meshes, each once.
    EXPECT_EQ(builder.collectPartMeshes().size(), 5u);
}

TEST_F(ReliefBuild, GridRectangleUnderATurnedFrameCoversTheGrid)
{
    Mesh *grid = addGrid(-10, -20, 30, 20);
    // The frame turned 45 degrees about z.
    node->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), vec3(0, 0, 1)), false);
    // The contour is measured in the node's frame, so its world matrix has to be current before
    // gridContour and the inverse below use it.
    node->updateMatrixWorld();
    const FlaggedContour c = builder.gridContour();
    ASSERT_EQ(c.points.size(), 5u);
    EXPECT_TRUE(c.closed);
    const double width = c.points[1].x - c.points[0].x;
    // All corners of the world box have to be turned into the frame, not just the lowest and the
    // highest. The grid is 40 by 40, so the diagonal between those two runs at 45 degrees; turned
    // back by the frame's 45, both ends get the same y, and a rectangle spanned by them alone
    // would have no height.
    const double height = c.points[2].y - c.points[1].y;
    EXPECT_GT(width, 1.0);
    EXPECT_GT(height, 1.0);
    const glm::mat4 toWork = glm::inverse(node->worldMatrix);
    for (const vec3 &corner : grid->worldBoundingBox().corners()) {
        const vec4 p = toWork * vec4(corner, 1.0f);
        EXPECT_GE(p.x, c.points[0].x - 1e-4);
        EXPECT_LE(p.x, c.points[1].x + 1e-4);
        EXPECT_GE(p.y, c.points[0].y - 1e-4);
        EXPECT_LE(p.y, c.points[2].y + 1e-4);
    }
}

TEST_F(ReliefBuild, OutlinesOfTwoBoxesAreTwoOuterSquares)
{
    addTwoBoxes();
    Box3 box;
    const std::vector<FlaggedContour> outlines = builder.modelOutlines({model}, box);
    ASSERT_EQ(outlines.size(), 2u);
    for (const FlaggedContour &c : outlines) {
        EXPECT_TRUE(c.closed);
        // Four corners and the first one again to close the square; the diagonals between the
        // triangles of a top leave no points.
        EXPECT_EQ(c.points.size(), 5u);
    }
    EXPECT_FLOAT_EQ(box.max.z, 0.0f);
    // Only the tops face up: the box of the outline is the tops'.
    EXPECT_FLOAT_EQ(box.min.z, 0.0f);
    Box3 none;
    EXPECT_TRUE(builder.modelOutlines({}, none).empty());
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ReliefBuild, ModelBoundaryProgressSpreadsItsShareOverRegionsAndTools)
{
    addTwoRamps(3.0f); // one target of two regions
    builder.setTargetMeshes({model});
    PathGenParams q = ballRequest(1.0f, 1.0f);
    q.bounding = 0;
    q.finishing = true;
    PathGenParams u = q;
    u.toolRadius = 0.5f;
    builder.setToolRequests({u});
    preview::test::HubLog &log = preview::test::hubLog();
    // The log is shared through a reference, so entries of earlier builds are wiped before this
    // one is counted.
    log = preview::test::HubLog();
    std::int32_t status = 1;
    builder.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(log.started.size(), 1u);
    EXPECT_EQ(log.started[0], (std::pair<std::string, std::int32_t>{"1/1", 100}));
    // ceil(65 / 7 / 2) = 5 a step: 10, 35, then four steps of the main tool and three of the
    // additional one per region.
    const std::vector<std::int32_t> firstRegion = {10, 35, 40, 45, 50, 55, 60, 65, 70};
    ASSERT_GE(log.steps.size(), firstRegion.size() + 7);
    EXPECT_EQ(std::vector<std::int32_t>(log.steps.begin(), log.steps.begin() + 9), firstRegion);
    // The second region adds another seven steps of 5 to the 70 reached by the first: 70 + 35 =
    // 105. Rounding each step up from about 4.64 is what carries the sum past 100.
    EXPECT_EQ(log.steps.back(), 105);
    ASSERT_FALSE(log.busy.empty());
    EXPECT_TRUE(log.busy.front());
    EXPECT_FALSE(log.busy.back()) << "the dialog closes when the build returns";
}

Mesh *addSquareOutline(Mesh *parent, float x0, float y0, float x1, float y1)
{
    auto *g = new Geometry;
    // The first corner is repeated as the fifth point, which closes the outline; lineMeshContour
    // returns these five points.
    g->position.setData({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
    auto *line = new Mesh(g, nullptr, MeshKind::Shape);
    parent->add(line);
    line->updateMatrixWorld();
    return line;
}

TEST_F(ReliefBuild, SelectedVectorsBoundTheToolsAndTheLastLineMeshIsTheContour)
{
    addTwoRamps(3.0f);
    Mesh *inside = addSquareOutline(node, 1, 1, 9, 9);
    Mesh *second = addSquareOutline(inside, 21, 1, 29, 9); // a child of a line mesh: not read
    EXPECT_EQ(builder.lineMeshContour(inside, true).points.size(), 5u);
    EXPECT_DOUBLE_EQ(builder.lineMeshContour(inside, true).points[0].x, 1.0);
    Mesh *group = addModel(new Mesh("group"));
    addSquareOutline(group, 0, 0, 1, 1);
    addSquareOutline(group, 5, 5, 7, 7);
    EXPECT_DOUBLE_EQ(builder.lineMeshContour(group, true).points[0].x, 5.0) << "the last wins";

    // The outline travels in the same target list as the model. It surrounds part of the first
    // ramp only, so one region and one key come out although the model has two ramps.
    builder.setTargetMeshes({model, inside});
    PathGenParams q = ballRequest(0.5f, 1.0f);
    q.bounding = 2;
    q.toolContainment = 0;
    q.finishing = true;
    std::int32_t status = 1;
    const MeshNameMap map = builder.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(map.size(), 1u);
    const auto *g = dynamic_cast<const GCodeGeometry *>(
        scene.findMeshRecursive(map.at(0).front())->geometry);
    // The outline runs from 1 to 9 in x and the tool's radius is 0.5, so its centre may move from
    // 1.5 to 8.5. The small margin absorbs float rounding.
    for (const vec3 &p : g->sourceToolpath->positions) {
        // The tool stays inside the outline, half its diameter in.
        EXPECT_GE(p.x, 1.5f - 1e-3f);
        EXPECT_LE(p.x, 8.5f + 1e-3f);
    }
    (void)second;
}

TEST_F(ReliefBuild, MeshRoughingFilesEveryToolUnderItsPlace)
{
    addTwoRamps(6.0f);
    addGrid(-5, -5, 35, 15);
    builder.setTargetMeshes({model});
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.toolType = 1;
    PathGenParams u = q;
    u.toolRadius = 0.75f;
    builder.setToolRequests({u});
    // Unlike build, this returns the status itself and leaves the map inside the builder, where
    // meshIdMap reads it.
    EXPECT_EQ(builder.runMeshRoughing(q), 0);
    const MeshNameMap map = builder.meshIdMap();

    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first, 0);
    EXPECT_EQ(map.rbegin()->first, 1);
    q.toolType = 5;
    EXPECT_EQ(builder.runMeshRoughing(q), cam::kReliefToolRefused);
}

// -- rest machining against a fake simulation --

class FakeSimulation : public toolpath::TriDexelSimulation
{
public:
    // Kept outside the simulation because the factory gives the object away as a unique_ptr; the
    // test can still read the record once the simulation is gone. It must therefore outlive every
    // simulation that points to it.
    struct Seen
    {
        std::string loaded;
        float cell = 0.0f;
        int made = 0;
    };
    FakeSimulation(bool finishing, Seen *record) : finishes(finishing), seen(record)
    {
        ++seen->made;
    }
    void load(const std::string &program, float cellSize) override
    {
        seen->loaded = program;
        seen->cell = cellSize;
        // Without finishing, the state keeps its defaults: neither ready nor failed, which leaves
        // the builder waiting.
        if (finishes) {
            state.ready = true;
            state.moveCount = 3;
        }
    }
    toolpath::TriDexelStatus status() const override { return state; }
    // Playback is over as soon as it starts: the current move jumps to the last one, so a wait for
    // the end is met at the first look at the status.
    void play() override
    {
        state.playing = false;
        state.currentMove = state.moveCount;
    }
    bool takeResultMesh(toolpath::TriDexelResultMesh &out) override
    {
        if (!finishes)
            return false;
        // The stock left: a slab over the part, as vertices of position and normal.
        for (const vec3 &p : boxTriangles({-5, -5, -1}, {35, 15, 0})) {
            out.indices.push_back(static_cast<std::uint32_t>(out.vertices.size()));
            out.vertices.push_back({p.x, p.y, p.z, 0, 0, 1});
        }
        return true;
    }

    bool finishes;
    Seen *seen;
    // Public, so that a test can put the simulation into a state such as failed before handing it
    // over.
    toolpath::TriDexelStatus state;
};

class ReliefRest : public ReliefBuild
{
protected:
    void SetUp() override
    {
        ReliefBuild::SetUp();
        addTwoBoxes();
        addGrid(-5, -5, 35, 15);
        builder.setTargetMeshes({model});
        builder.setRestSources(sources());
        // A clock that moves 1 ms each time it is read: the waits end by the deadline, not by
        // the wall clock.
        builder.setSimulationWait(
            std::chrono::milliseconds(50), [this] { return now += std::chrono::milliseconds(1); },
            [] {});
    }
    // One source whose program the export writes as it is: a four-axis job alone.
    static cam::ReliefRestSources sources()
    {
        gcode::ExportOperation source;
        source.fourAxisJob = true;
        source.pathState = 1;
        source.fourAxisProgram = "G0 Z5\nG1 X10 F100\n";
        cam::ReliefRestSources rest;
        rest.operations = {source};
        return rest;
    }
    PathGenParams restRequest() const
    {
        PathGenParams q = ballRequest(1.0f, 1.0f);
        q.pathKind = toolpath::TwoWay;
        // These two settings turn an ordinary two-way request into a rest request, which needs a
        // simulation of the source programs before passes can be made.
        q.useReferencePaths = true;
        q.referencePathIds = {"earlier"};
        return q;
    }
    // The clock handed to the builder advances this value, so a test can measure how long the
    // builder waited by comparing it before and after a build.
    std::chrono::steady_clock::time_point now{};
};

TEST_F(ReliefRest, ASimulationThatNeverLoadsFailsByTheDeadlineAndLeavesNoStock)
{
    FakeSimulation::Seen seen;
    builder.setSimulationFactory(
        [&seen] { return std::make_unique<FakeSimulation>(false, &seen); });
    const auto start = now;
    std::int32_t status = 0;
    EXPECT_TRUE(builder.build(restRequest(), &status).empty());
    EXPECT_EQ(status, cam::kReliefRestFailed);
    // The limit is 50 ms and each look at the clock costs 1 ms; the extra 10 leave room for looks
    // outside the wait itself.
    EXPECT_LE(now - start, std::chrono::milliseconds(60));
    EXPECT_EQ(builder.processingTime(), 0.0);
    EXPECT_EQ(seen.made, 1);

    // A simulation that reports its failure ends the wait at once.
    builder.setSimulationFactory([&seen] {
        auto s = std::make_unique<FakeSimulation>(false, &seen);
        // load leaves the state alone when the simulation does not finish, so the failure set here
        // is still there when the builder asks for the status.
        s->state.failed = true;
        return s;
    });
    const auto before = now;
    builder.build(restRequest(), &status);
    EXPECT_EQ(status, cam::kReliefRestFailed);
    EXPECT_LT(now - before, std::chrono::milliseconds(5));

    // Without any simulation the rest passes are not made as full passes.
    builder.setSimulationFactory(nullptr);
    builder.build(restRequest(), &status);
    EXPECT_EQ(status, cam::kReliefRestFailed);

    // Nor without source toolpaths to replay; no simulation is started for them.
    builder.setSimulationFactory([&seen] { return std::make_unique<FakeSimulation>(true, &seen); });
    builder.setRestSources(cam::ReliefRestSources());
    // The count so far is kept because the record is shared by all the factories of this test; it
    // must not grow during the next build.
    const int made = seen.made;
    EXPECT_TRUE(builder.build(restRequest(), &status).empty());
    EXPECT_EQ(status, cam::kReliefRestFailed);
    EXPECT_EQ(seen.made, made);
}

// The source's stock is simulated in dexels as fine as its sample count allows, so that a small
// rest tool finds what a ball left beside upright walls; a large stock still gets the coarsest.
TEST_F(ReliefRest, TheStockIsSimulatedAsFinelyAsItsSizeAllows)
{
    struct Stock
    {
        const char *name;
        bool cuboid;
        double length, width, height, diameter;
        float cell;
    };
    // The cell grows with the stock, from 0.2 for the small block to 0.6 for the large one. An
    // unknown size gets the coarsest cell too. A bar is described by length and diameter alone,
    // its width and height staying 0.
    const Stock stocks[] = {
        {"unknown", true, 0, 0, 0, 0, 0.6f},
        {"small block", true, 40, 40, 10, 0, 0.2f},
        {"default block", true, 100, 100, 20, 0, 0.3f},
        {"bar", false, 100, 0, 0, 40, 0.3f},
        {"large block", true, 1000, 600, 50, 0, 0.6f},
    };
    for (const Stock &stock : stocks) {
        SCOPED_TRACE(stock.name);
        cam::ReliefRestSources rest = sources();
        rest.project.cuboidStock = stock.cuboid;
        rest.project.stockLength = stock.length;
        rest.project.stockWidth = stock.width;
        rest.project.stockHeight = stock.height;
        rest.project.stockDiameter = stock.diameter;
        builder.setRestSources(rest);
        // A new record for each stock, and a new factory with it, since the factory refers to the
        // record of its own round.
        FakeSimulation::Seen seen;
        builder.setSimulationFactory(
            [&seen] { return std::make_unique<FakeSimulation>(true, &seen); });
        std::int32_t status = 1;
        builder.build(restRequest(), &status);
        EXPECT_EQ(status, 0);
        EXPECT_FLOAT_EQ(seen.cell, stock.cell);
    }
}

TEST_F(ReliefRest, StopEndsTheWaitForTheSimulation)
{
    FakeSimulation::Seen seen;
    builder.setSimulationFactory(
        [&seen] { return std::make_unique<FakeSimulation>(false, &seen); });
    int waits = 0;
    // The clock stands still and the limit is an hour, so the deadline cannot end this wait. The
    // last function runs between looks at the status; its third call asks for a stop, and exactly
    // three calls prove that the builder did not go on waiting after that.
    builder.setSimulationWait(std::chrono::hours(1), [this] { return now; }, [&waits] {
        if (++waits == 3)
            Sigs::instance()->calculationStopRequested = true;
    });
    std::int32_t status = 0;
    EXPECT_TRUE(builder.build(restRequest(), &status).empty());
    EXPECT_EQ(status, toolpath::kGenerationStopped);
    EXPECT_EQ(waits, 3);
    // The flag lives in the shared Sigs instance, so it is lowered again or it would stop builds
    // in later tests.
    Sigs::instance()->calculationStopRequested = false;
}

TEST_F(ReliefRest, AFinishedSimulationGivesRestPassesAndItsStockLeavesAgain)
{
    FakeSimulation::Seen seen;
    builder.setSimulationFactory(
        [&seen] { return std::make_unique<FakeSimulation>(true, &seen); });
    // Taken after the model and the grid exist, so the final comparison covers just what the two
    // builds create, the simulated stock included.
    const int alive = Mesh::liveCount();
    std::int32_t status = 1;
    const MeshNameMap map = builder.build(restRequest(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(map.empty());
    EXPECT_EQ(seen.made, 1);
    // sources() names no stock size, so this is the cell of the unknown stock.
    EXPECT_FLOAT_EQ(seen.cell, 0.6f);
    // The program the relief job replays of the same sources.
    EXPECT_EQ(seen.loaded, cam::reliefRestProgram(sources()));
    EXPECT_NE(seen.loaded.find("G0 Z5\nG1 X10 F100\n"), std::string::npos);
    // A failing build after it takes the previews away: nothing of either build stays alive.
    builder.setMeshIdMap(map);
    builder.setSimulationFactory(nullptr);
    // The build fails before it makes any pass, yet it still removes the previews named in the map
    // it was given.
    builder.build(restRequest(), &status);
    EXPECT_EQ(status, cam::kReliefRestFailed);
    EXPECT_EQ(Mesh::liveCount(), alive);
}

} // namespace
} // namespace relieftest

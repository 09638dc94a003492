// The relief job on headless scenes: the time of its passes, the keys of its layers, what it
// refuses, its progress, its boundaries and rest machining, and the scene queries its snapshot
// reads.

#include "LineMeshes.h"
#include "ReliefScene.h"

#include <cam/Relief3DGenerator.h>
#include <cam/ReliefRules.h>
#include <platform/Job.h>
#include <preview/internal/ReliefSceneQueries.h>
#include <geometry/Box3.h>
#include <render/scene/MeshRef.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <map>
#include <cmath>
#include <set>

namespace relieftest {
namespace {

using glm::vec3;
using glm::vec4;
using toolpath::PathGenParams;

// Time in seconds for a length cut at a rate per minute: 5 at 600 gives 5 / 600 * 60 = 0.5 s.
double seconds(double length, double rate)
{
    return length / rate * 60.0;
}

// Plunge, feed and rapid get three different rates, so a move charged at the wrong one changes the
// expected time. The start position is off here; the test switches it on for its last check.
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
    // The drop is |4 - 10| = 6, which takes 0.12 s at 3000.
    const double head = seconds(6.0, 3000.0); // |startZ - safeZ| at rapid
    // One row of the table. The fourth component of a point is 1 where a pass ends there and 0
    // elsewhere.
    struct Case
    {
        const char *name;
        std::vector<vec4> points;
        double expected;
    };
    // The first segment is charged twice, once at the plunge rate and once at the feed rate: two
    // points take 0.12 + 1.5 + 0.5 = 2.12 s. A single point costs nothing, not even the drop from
    // safeZ. In the last row the descent runs from startZ 4 to two step-downs above z -2, that is
    // to z -1, so 5 long at the feed rate, and the whole row comes to 3.34 s.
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
        // The relative part of the tolerance takes up single precision rounding of the points and
        // rates; the absolute part keeps the bound above zero for the row that expects 0.
        EXPECT_NEAR(cam::estimateReliefPassTime(c.points, q), c.expected,
                    1e-9 + c.expected * 1e-6);
    }
    // With the start position, the traverse from it comes first at rapid.
    PathGenParams s = q;
    // From (-3, -4) to the first point (0, 0) the traverse is 5 long, 0.1 s at 3000, on top of the
    // row's own time.
    s.enableStartPosition = true;
    s.startX = -3.0f;
    s.startY = -4.0f;
    EXPECT_NEAR(cam::estimateReliefPassTime(cases[1].points, s),
                cases[1].expected + seconds(5.0, 3000.0), 1e-9);
}

TEST(TriDexelStatusRecord, StartsReadyAndCopiesWhole)
{
    const toolpath::TriDexelStatus fresh;
    EXPECT_FALSE(fresh.loading || fresh.ready || fresh.playing || fresh.failed);
    EXPECT_EQ(fresh.currentMove, 0u);
    EXPECT_EQ(fresh.moveCount, 0u);
    EXPECT_EQ(fresh.elapsedSeconds, 0.0);
    EXPECT_EQ(fresh.statusText, "Ready");
    EXPECT_EQ(fresh.toolOrientation, (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(fresh.stockTransform, glm::mat4(1.0f));

    toolpath::TriDexelStatus a;
    // Two hundred characters are far more than a string keeps inside itself, so the text lies on
    // the heap and a shallow copy would show when a's first letter changes.
    a.statusText = std::string(200, 'x') + " Parsing G-code and creating stock";
    a.moveCount = 7;
    toolpath::TriDexelStatus b;
    b = a;
    a.statusText[0] = 'y';
    EXPECT_EQ(b.statusText[0], 'x') << "the copy shares no text";
    EXPECT_EQ(b.moveCount, 7u);
    // Self-assignment must leave the record as it was.
    b = *&b;
    EXPECT_EQ(b.moveCount, 7u);
}

// -- runs on box models --

class ReliefBuild : public ReliefTest
{
protected:
    // Two boxes side by side, their tops at z 0.
    void addTwoBoxes()
    {
        // Both boxes go into one mesh, so where a test finds two regions they come from the
        // outline of the geometry and not from the number of targets. The bottoms differ, -6 and
        // -4, and the gap runs from x 10 to x 20.
        std::vector<vec3> soup = boxTriangles({0, 0, -6}, {10, 10, 0});
        const std::vector<vec3> second = boxTriangles({20, 0, -4}, {30, 10, 0});
        soup.insert(soup.end(), second.begin(), second.end());
        model = addModel(soupModel(soup));
    }
    // Two ramps side by side, each falling from z 0 at its low x end to depth at its high one,
    // with a floor below.
    void addTwoRamps(float depth)
    {
        // The slope faces up and the floor, one below its deepest point, faces down. The sides
        // stay open. On a slope each level leaves a different area to cut, so the passes of
        // several step-downs can be told apart by their heights.
        std::vector<vec3> soup;
        for (const float x0 : {0.0f, 20.0f}) {
            const float x1 = x0 + 10.0f;
            soup.insert(soup.end(), {{x0, 0, 0}, {x1, 0, -depth}, {x1, 10, -depth},
                                     {x0, 0, 0}, {x1, 10, -depth}, {x0, 10, 0}});
            soup.insert(soup.end(), {{x0, 0, -depth - 1}, {x1, 10, -depth - 1},
                                     {x1, 0, -depth - 1}, {x0, 0, -depth - 1},
                                     {x0, 10, -depth - 1}, {x1, 10, -depth - 1}});
        }
        model = addModel(soupModel(soup));
    }
    // Set by addTwoBoxes or addTwoRamps, and null until one of them has run.
    Mesh *model = nullptr;
};

// Key 0 is the main tool, and the additional tools take 1, 2 and so on in the order they were
// given.
TEST_F(ReliefBuild, KeysAreTheToolsPlacesWithOnePassListEach)
{
    addTwoBoxes();
    // The grid spans both boxes with a margin of 5. One path per tool is expected here, whereas
    // the tests with bounding 0 on the same boxes get one per box.
    addGrid(-5, -5, 35, 15);
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.finishing = true;
    PathGenParams u1 = ballRequest(1.0f, 1.0f);
    u1.finishing = true;
    PathGenParams u2 = u1;
    u2.toolType = 4; // bull nose: its own torus map
    u2.toolRadius = 2.0f;
    u2.cornerRadius = 0.5f;
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "offset");
        PathGenParams main = q;
        main.pathKind = parallel ? toolpath::TwoWay : toolpath::Offset;
        // The additional tools get the main tool's path kind, so each round runs all three tools
        // with one strategy.
        u1.pathKind = u2.pathKind = main.pathKind;
        const cam::OperationResult made = relief({model}, main, {u1, u2});
        ASSERT_EQ(made.code, 0);
        std::vector<std::int32_t> keys;
        for (const auto &entry : made.passes) {
            keys.push_back(entry.first);
            // One path per key, and of more than one point: an entry made for a tool that cut
            // nothing would fail here.
            EXPECT_EQ(entry.second.size(), 1u) << "key " << entry.first;
            for (const auto &path : entry.second)
                EXPECT_GT(path->size(), 1u) << "key " << entry.first;
        }
        // Comparing the whole list also catches a surplus key, a missing one or another order.
        EXPECT_EQ(keys, (std::vector<std::int32_t>{0, 1, 2}));
        EXPECT_GT(made.processingTime, 0.0);
    }
}

TEST_F(ReliefBuild, TheMainToolOfEveryRegionStepsByItsOwnStepDown)
{
    addTwoRamps(6.0f);
    PathGenParams q = ballRequest(1.0f, 1.5f);
    q.bounding = 0;
    q.toolType = 1; // flat: its passes sit on the levels
    PathGenParams u = q;
    // Within the ramp's depth of 6 no multiple of 0.7 meets a multiple of the main tool's 1.5, so
    // a height tells whose step-down made it.
    u.stepDown = 0.7f;
    u.toolRadius = 0.5f;
    const cam::OperationResult made = relief({model}, q, {u});
    ASSERT_EQ(made.code, 0);
    // One region per ramp, two tools each: the main tool's passes under key 0.
    ASSERT_EQ(made.passes.count(0), 1u);
    ASSERT_EQ(made.passes.at(0).size(), 2u);
    for (const auto &path : made.passes.at(0)) {
        // Points are counted by their exact height. Asking for a height that was not met inserts a
        // count of 0, which fails the first loop below and passes the second.
        std::map<float, int> atHeight;
        for (const vec3 &p : path->positions)
            ++atHeight[p.z];
        // Layers of the main tool's step-down, none of the additional tool's (the last
        // pass follows the surface and meets a height now and then).
        for (const float level : {-1.5f, -3.0f, -4.5f})
            EXPECT_GT(atHeight[level], 4) << "at " << level;
        for (const float level : {-0.7f, -1.4f, -2.1f, -2.8f})
            EXPECT_LT(atHeight[level], 3) << "at " << level;
    }
}

TEST_F(ReliefBuild, TheModelOutlineMakesARegionPerBoxWithinItsTop)
{
    addTwoBoxes();
    PathGenParams q = ballRequest(1.0f, 2.0f);
    // With bounding 0 the regions come from the model's own outline, so no grid is added.
    q.bounding = 0;
    q.finishing = true;
    const cam::OperationResult made = relief({model}, q);
    ASSERT_EQ(made.code, 0);
    ASSERT_EQ(made.passes.count(0), 1u);
    const auto &paths = made.passes.at(0);
    ASSERT_EQ(paths.size(), 2u) << "one region per box";
    // Each region's cutting stays over one box's top, grown by no more than the tool.
    std::set<int> boxes;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &path = *paths[i];
        std::set<int> met;
        for (std::size_t k = 0; k < path.size(); ++k) {
            // Only cutting moves are held to the box; the other kinds may travel outside it.
            if (path.kinds[k] != toolpath::MoveKind::Cut)
                continue;
            const vec3 &p = path.positions[k];
            // x 15 is the middle of the gap between the boxes, so a point is given to the nearer
            // one.
            const int box = p.x < 15.0f ? 0 : 1;
            met.insert(box);
            // The tool's radius is 1, so the first box allows x from -1 to 11 and the second from
            // 19 to 31, with 1e-3 for rounding.
            EXPECT_GE(p.x, box * 20.0f - 1.0f - 1e-3f) << k;
            EXPECT_LE(p.x, box * 20.0f + 11.0f + 1e-3f) << k;
            EXPECT_GE(p.y, -1.0f - 1e-3f) << k;
            EXPECT_LE(p.y, 11.0f + 1e-3f) << k;
        }
        // A path without a cutting move leaves the set empty and fails as well, which also makes
        // the read of its first element below valid.
        ASSERT_EQ(met.size(), 1u) << "a region's cutting spans both boxes";
        boxes.insert(*met.begin());
    }
    // Two paths over the same box would pass the checks above; this one asks for both boxes.
    EXPECT_EQ(boxes, (std::set<int>{0, 1}));
}

TEST_F(ReliefBuild, ToolsWithoutAProfileOrWithBrokenRecordsAreRefused)
{
    addTwoBoxes();
    addGrid(-5, -5, 35, 15);
    const PathGenParams q = ballRequest(1.5f, 2.0f);
    // A change is applied to a fresh copy of a request that is otherwise in order, so the refusal
    // comes from that change alone.
    struct Case
    {
        const char *name;
        std::function<void(PathGenParams &)> change;
    };
    const Case cases[] = {
        {"drill", [](PathGenParams &p) { p.toolType = 5; }},
        {"thread mill", [](PathGenParams &p) { p.toolType = 6; }},
        {"no radius", [](PathGenParams &p) { p.toolRadius = 0.0f; }},
        {"huge radius", [](PathGenParams &p) { p.toolRadius = 5000.0f; }},
        {"engraving of no angle", [](PathGenParams &p) {
             // The half angle has to lie strictly between 0 and 90 degrees: at 0 the cone has no
             // width and at 90 it is flat.
             p.toolType = 3;
             p.toolHalfAngle = 0.0f;
         }},
        {"engraving flat at 90", [](PathGenParams &p) {
             p.toolType = 3;
             p.toolHalfAngle = 90.0f;
         }},
        {"tapered without flute", [](PathGenParams &p) {
             // The corner radius is set as well, so that the missing flute length is what gets
             // this tool refused.
             p.toolType = 7;
             p.fluteLength = 0.0f;
             p.cornerRadius = 0.5f;
         }},
        {"allowance not a number", [](PathGenParams &p) { p.axialAllowance = NAN; }},
    };
    // Each record is tried as the main tool and as an additional one. A refused additional tool
    // refuses the whole operation, so the main tool's passes are absent too.
    for (const bool asAdditional : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (asAdditional ? " (additional)" : " (main)"));
            PathGenParams t = q;
            c.change(t);
            const cam::OperationResult made =
                asAdditional ? relief({model}, q, {t}) : relief({model}, t);
            EXPECT_EQ(made.code, cam::kReliefToolRefused);
            EXPECT_TRUE(made.passes.empty());
            EXPECT_EQ(made.processingTime, 0.0);
        }
    }
    // Counted after all sixteen runs, so a mesh left behind by one of them would show.
    EXPECT_EQ(meshesUnderNode(), 1u) << "the run adds nothing to the scene";
}

// Selected faces stand for the part that owns them. Null entries are skipped, repeats collapse,
// and the owners come out in the order they were first met.
TEST_F(ReliefBuild, TargetsAreResolvedToEachOwnerOnce)
{
    Mesh *a = addModel(soupModel(boxTriangles({0, 0, -1}, {1, 1, 0})));
    Mesh *b = addModel(soupModel(boxTriangles({2, 0, -1}, {3, 1, 0})));
    // Owners and faces share one kind, so the kind alone cannot tell a face from its owner; the
    // parent has to be looked at.
    a->kind = b->kind = MeshKind::FaceSelectable;
    const auto face = [](Mesh *owner) {
        Mesh *f = soupModel(boxTriangles({0, 0, -1}, {1, 1, 0}));
        f->kind = MeshKind::FaceSelectable;
        owner->add(f);
        return f;
    };
    Mesh *fa1 = face(a), *fa2 = face(a), *fb = face(b);
    EXPECT_EQ(preview::resolveReliefTargets({fa1, fa2, fb, nullptr, fa1}),
              (std::vector<Mesh *>{a, b}));
    // A, B and their faces are all part meshes, each once.
    EXPECT_EQ(preview::reliefPartMeshes(scene).size(), 5u);
}

TEST_F(ReliefBuild, GridRectangleUnderATurnedFrameCoversTheGrid)
{
    Mesh *grid = addGrid(-10, -20, 30, 20);
    // The frame turned 45 degrees about z.
    node->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), vec3(0, 0, 1)), false);
    // The world matrix has to follow the new local one before its inverse is taken.
    node->updateMatrixWorld();
    const glm::mat4 toWork = glm::inverse(node->worldMatrix);
    const FlaggedContour c = preview::gridContourIn(grid->worldBoundingBox(), toWork);
    // Four corners and the first one again. Points 0 and 1 span the width and points 1 and 2 the
    // height, which is how the bounds below are read.
    ASSERT_EQ(c.points.size(), 5u);
    EXPECT_TRUE(c.closed);
    const double width = c.points[1].x - c.points[0].x;
    const double height = c.points[2].y - c.points[1].y;
    EXPECT_GT(width, 1.0);
    EXPECT_GT(height, 1.0);
    // Each corner of the grid's world box, carried into the turned frame, must lie inside the
    // rectangle.
    for (const vec3 &corner : grid->worldBoundingBox().corners()) {
        const vec4 p = toWork * vec4(corner, 1.0f);
        EXPECT_GE(p.x, c.points[0].x - 1e-4);
        EXPECT_LE(p.x, c.points[1].x + 1e-4);
        EXPECT_GE(p.y, c.points[0].y - 1e-4);
        EXPECT_LE(p.y, c.points[2].y + 1e-4);
    }
    // A default box is empty and gives a contour without points.
    EXPECT_TRUE(preview::gridContourIn(Box3(), toWork).points.empty());
}

TEST_F(ReliefBuild, ZRangeIsTheMeshesBoxInTheFrameAndNoMeshLeavesItAlone)
{
    addTwoBoxes();
    // Values that the boxes could not give, so an untouched result is recognised.
    float bottom = 7.0f, top = 8.0f;
    preview::zRangeIn({}, glm::mat4(1.0f), bottom, top);
    EXPECT_EQ(bottom, 7.0f);
    EXPECT_EQ(top, 8.0f);
    // The boxes reach from -6 to 0 together, the deeper one setting the bottom; the shift of 2
    // makes that -4 to 2.
    preview::zRangeIn({model}, glm::translate(glm::mat4(1.0f), vec3(0, 0, 2)), bottom, top);
    EXPECT_FLOAT_EQ(bottom, -4.0f);
    EXPECT_FLOAT_EQ(top, 2.0f);
}

TEST_F(ReliefBuild, ModelBoundaryProgressSpreadsItsShareOverRegionsAndTools)
{
    addTwoRamps(3.0f); // one target of two regions
    PathGenParams q = ballRequest(1.0f, 1.0f);
    q.bounding = 0;
    q.finishing = true;
    PathGenParams u = q;
    u.toolRadius = 0.5f;
    // Records each report in the order it comes. The percent is rounded to the nearest, so a
    // fraction a hair below 0.35 still reads 35.
    struct Reports : JobContext
    {
        // The run is meant to reach its end, so that the last report can be checked.
        bool cancelled() const override { return false; }
        void progress(double fraction, const QString &stage) override
        {
            percent.push_back(static_cast<std::int32_t>(std::lround(fraction * 100.0)));
            stages.insert(stage.toStdString());
        }
        std::vector<std::int32_t> percent;
        std::set<std::string> stages;
    } job;
    const cam::OperationResult made =
        cam::generateRelief3D(preview::relief3DInputOf(scene, {model}, q, {u}), job);
    ASSERT_EQ(made.code, 0);
    // The stage names the target out of the targets, and both regions belong to the one target.
    EXPECT_EQ(job.stages, (std::set<std::string>{"1/1"}));
    // ceil(65 / 7 / 2) = 5 a step: 10, 35, then four steps of the main tool and three of the
    // additional one per region.
    const std::vector<std::int32_t> firstRegion = {10, 35, 40, 45, 50, 55, 60, 65, 70};
    // Sixteen reports at least: nine up to the end of the first region and seven for the second.
    // Fewer would let the range below run past the end.
    ASSERT_GE(job.percent.size(), firstRegion.size() + 7);
    EXPECT_EQ(std::vector<std::int32_t>(job.percent.begin(), job.percent.begin() + 9),
              firstRegion);
    // The step is rounded up from 4.64 to 5, so the fourteen steps add 70 to the 35 and the last
    // report is 105; a receiver has to cope with a fraction above 1.
    EXPECT_EQ(job.percent.back(), 105);
}

// A closed outline: the first corner is repeated as the fifth point. Since it starts at (x0, y0),
// a test can tell from points[0].x which outline was read.
Mesh *addSquareOutline(Mesh *parent, float x0, float y0, float x1, float y1)
{
    auto *g = new Geometry;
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
    addSquareOutline(inside, 21, 1, 29, 9); // a child of a line mesh: not read
    const glm::mat4 toWork = glm::inverse(node->worldMatrix);
    EXPECT_EQ(preview::lineMeshContourIn(inside, toWork).points.size(), 5u);
    EXPECT_DOUBLE_EQ(preview::lineMeshContourIn(inside, toWork).points[0].x, 1.0);
    // A target that is no line mesh itself is searched among its children.
    Mesh *group = addModel(new Mesh("group"));
    addSquareOutline(group, 0, 0, 1, 1);
    addSquareOutline(group, 5, 5, 7, 7);
    EXPECT_DOUBLE_EQ(preview::lineMeshContourIn(group, toWork).points[0].x, 5.0)
        << "the last wins";

    // Bounding 2 takes the boundary from the selected vectors, and containment 0 keeps the whole
    // tool inside it. With a radius of 0.5 the outline from 1 to 9 leaves 1.5 to 8.5 for the tool
    // centre.
    PathGenParams q = ballRequest(0.5f, 1.0f);
    q.bounding = 2;
    q.toolContainment = 0;
    q.finishing = true;
    // The outline travels in the target list beside the model. Had its child over the second ramp
    // been read, the passes would lie beyond x 8.5.
    const cam::OperationResult made = relief({model, inside}, q);
    ASSERT_EQ(made.code, 0);
    ASSERT_EQ(made.passes.size(), 1u);
    ASSERT_EQ(made.passes.count(0), 1u);
    ASSERT_FALSE(made.passes.at(0).empty());
    for (const auto &path : made.passes.at(0))
        for (const vec3 &p : path->positions) {
            // The tool stays inside the outline, half its diameter in.
            EXPECT_GE(p.x, 1.5f - 1e-3f);
            EXPECT_LE(p.x, 8.5f + 1e-3f);
        }
}

// -- rest machining against a fake simulation --

class FakeSimulation : public toolpath::TriDexelSimulation
{
public:
    // What the fake was given. It lives in the test because the job takes ownership of the
    // simulation itself, and it has to outlive that simulation.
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
    // Loading finishes on the spot with three moves. A fake that does not finish stays unready, so
    // the wait for it ends by its failed flag or by the deadline.
    void load(const std::string &program, float cellSize) override
    {
        seen->loaded = program;
        seen->cell = cellSize;
        if (finishes) {
            state.ready = true;
            state.moveCount = 3;
        }
    }
    toolpath::TriDexelStatus status() const override { return state; }
    // Playing jumps straight to the last move, so the job sees a finished run at its next look at
    // the status.
    void play() override
    {
        state.playing = false;
        state.currentMove = state.moveCount;
    }
    bool takeResultMesh(toolpath::TriDexelResultMesh &out) override
    {
        // Without a result the caller's mesh is left untouched.
        if (!finishes)
            return false;
        // The stock left: a slab over the part, as vertices of position and normal.
        for (const vec3 &p : boxTriangles({-5, -5, -1}, {35, 15, 0})) {
            // The index is taken before the vertex is appended, so it names the vertex about to be
            // added. No vertices are shared between triangles, and all of them carry an upward
            // normal.
            out.indices.push_back(static_cast<std::uint32_t>(out.vertices.size()));
            out.vertices.push_back({p.x, p.y, p.z, 0, 0, 1});
        }
        return true;
    }

    bool finishes;
    Seen *seen;
    // Open to the factory, which can set the failure before it hands the simulation over.
    toolpath::TriDexelStatus state;
};

class ReliefRest : public ReliefBuild
{
protected:
    // Overriding SetUp replaces the base's, so it is called first: the scene it prepares is needed
    // to add the boxes and the grid.
    void SetUp() override
    {
        ReliefBuild::SetUp();
        addTwoBoxes();
        addGrid(-5, -5, 35, 15);
    }
    // One source whose program the export writes as it is: a four-axis job alone.
    static cam::ReliefRestSources sources()
    {
        gcode::ExportOperation source;
        source.fourAxisJob = true;
        source.pathState = 1;
        // Text short enough to be searched for word for word in the program that the simulation is
        // given.
        source.fourAxisProgram = "G0 Z5\nG1 X10 F100\n";
        cam::ReliefRestSources rest;
        rest.operations = {source};
        return rest;
    }
    // The rest run's input with the sources and, for the factory's simulations, a clock that
    // moves 1 ms each time it is read: the waits end by the deadline, not by the wall clock.
    cam::Relief3DInput restInput(cam::ReliefSimulationFactory factory)
    {
        PathGenParams q = ballRequest(1.0f, 1.0f);
        q.pathKind = toolpath::TwoWay;
        q.useReferencePaths = true;
        q.referencePathIds = {"earlier"};
        cam::Relief3DInput input = preview::relief3DInputOf(scene, {model}, q, {});
        // Replaces whatever sources the snapshot found, so the tests do not depend on an operation
        // named "earlier" being there.
        input.restSources = sources();
        input.restSimulation = std::move(factory);
        // With the clock below, 50 ms are used up after about fifty reads.
        input.restWait = std::chrono::milliseconds(50);
        // The closure holds the fixture, so the input must not be used after the test has ended.
        input.clock = [this] { return now += std::chrono::milliseconds(1); };
        return input;
    }
    static cam::OperationResult run(const cam::Relief3DInput &input)
    {
        InlineJobContext job;
        return cam::generateRelief3D(input, job);
    }
    // Only the clock moves it, so a difference between two of its values counts the reads in
    // milliseconds.
    std::chrono::steady_clock::time_point now{};
};

TEST_F(ReliefRest, ASimulationThatFailsEndsTheWaitAtOnceAndNoSourcesStartNone)
{
    FakeSimulation::Seen seen;
    cam::Relief3DInput input = restInput([&seen] {
        auto s = std::make_unique<FakeSimulation>(false, &seen);
        s->state.failed = true;
        return s;
    });
    const auto before = now;
    const cam::OperationResult failed = run(input);
    EXPECT_EQ(failed.code, cam::kReliefRestFailed);
    EXPECT_TRUE(failed.passes.empty());
    EXPECT_EQ(failed.processingTime, 0.0);
    // Fewer than five clock reads, against the fifty or so of a full wait: the failure is noticed
    // and not waited out.
    EXPECT_LT(now - before, std::chrono::milliseconds(5));
    EXPECT_EQ(seen.made, 1);

    // Without source toolpaths to replay no simulation is started.
    input.restSimulation = [&seen] { return std::make_unique<FakeSimulation>(true, &seen); };
    // The factory would now give a simulation that finishes, so the failure comes from the missing
    // sources, and the unchanged count shows that the factory was not called.
    input.restSources = cam::ReliefRestSources();
    EXPECT_EQ(run(input).code, cam::kReliefRestFailed);
    EXPECT_EQ(seen.made, 1);
}

// The source's stock is simulated in dexels as fine as its sample count allows, so that a small
// rest tool finds what a ball left beside upright walls; a large stock still gets the coarsest.
TEST_F(ReliefRest, TheStockIsSimulatedAsFinelyAsItsSizeAllows)
{
    // A stock and the cell size expected for it. A cuboid is described by length, width and
    // height, a bar by length and diameter.
    struct Stock
    {
        const char *name;
        bool cuboid;
        double length, width, height, diameter;
        float cell;
    };
    // The cell grows with the stock from 0.2 to 0.6. At 0.3 the face of the 100 x 100 block is
    // about 333 cells on a side. A stock without sizes gets the coarsest cell, the same as the
    // large block.
    const Stock stocks[] = {
        {"unknown", true, 0, 0, 0, 0, 0.6f},
        {"small block", true, 40, 40, 10, 0, 0.2f},
        {"default block", true, 100, 100, 20, 0, 0.3f},
        {"bar", false, 100, 0, 0, 40, 0.3f},
        {"large block", true, 1000, 600, 50, 0, 0.6f},
    };
    for (const Stock &stock : stocks) {
        SCOPED_TRACE(stock.name);
        // A new record for each stock, so the cell read below belongs to this run.
        FakeSimulation::Seen seen;
        cam::Relief3DInput input =
            restInput([&seen] { return std::make_unique<FakeSimulation>(true, &seen); });
        input.restSources.project.cuboidStock = stock.cuboid;
        input.restSources.project.stockLength = stock.length;
        input.restSources.project.stockWidth = stock.width;
        input.restSources.project.stockHeight = stock.height;
        input.restSources.project.stockDiameter = stock.diameter;
        EXPECT_EQ(run(input).code, 0);
        EXPECT_FLOAT_EQ(seen.cell, stock.cell);
    }
}

TEST_F(ReliefRest, AFinishedSimulationGivesRestPassesOfTheSourcesProgram)
{
    FakeSimulation::Seen seen;
    const cam::OperationResult made =
        run(restInput([&seen] { return std::make_unique<FakeSimulation>(true, &seen); }));
    EXPECT_EQ(made.code, 0);
    EXPECT_FALSE(made.passes.empty());
    EXPECT_GT(made.processingTime, 0.0);
    EXPECT_EQ(seen.made, 1);
    // The sources set no stock size, so this is the cell of the unknown stock in the test above.
    EXPECT_FLOAT_EQ(seen.cell, 0.6f);
    // The program the relief job replays of the same sources.
    EXPECT_EQ(seen.loaded, cam::reliefRestProgram(sources()));
    // The source's text arrives unchanged, which also rules out that the two programs were equal
    // because both were empty.
    EXPECT_NE(seen.loaded.find("G0 Z5\nG1 X10 F100\n"), std::string::npos);
}

} // namespace
} // namespace relieftest

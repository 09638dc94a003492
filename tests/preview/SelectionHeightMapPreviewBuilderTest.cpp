// The selection relief builder over headless scenes: what a second build leaves, its statuses,
// the main tool's own steps on every vector, the pass meshes against the generator's passes on
// a real part, and its scene queries.

#include "LineMeshes.h"
#include "ReliefScene.h"

#include <preview/SelectionHeightMapPreviewBuilder.h>
#include <preview/internal/TriangleUnionOutlines.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/scene/Sigs.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace relieftest {
namespace {

using glm::vec3;
using glm::vec4;
using preview::SelectionHeightMapPreviewBuilder;
using toolpath::PathGenParams;

// The scene, its node and the plain relief builder come from the base fixture. The helpers here
// add models and outlines to that scene, and each test then picks its selection, sets the
// additional tools and builds, since the builder reads the scene's selection when it runs.
class SelectionRelief : public ReliefTest
{
protected:
    // Two boxes side by side, their tops at z 0, as one model.
    Mesh *addTwoBoxes()
    {
        // The boxes differ in depth, 6 against 4, but share their top height, and the gap from x
        // 10 to 20 keeps them separate in plan.
        std::vector<vec3> soup = boxTriangles({0, 0, -6}, {10, 10, 0});
        const std::vector<vec3> second = boxTriangles({20, 0, -4}, {30, 10, 0});
        soup.insert(soup.end(), second.begin(), second.end());
        return addModel(soupModel(soup));
    }
    // Two ramps side by side falling from z 0 to depth along x, with a floor below.
    Mesh *addTwoRamps(float depth)
    {
        std::vector<vec3> soup;
        for (const float x0 : {0.0f, 20.0f}) {
            const float x1 = x0 + 10.0f;
            // The sloped face is wound counter-clockwise seen from above, so it faces up. The
            // floor below it is wound the other way and faces down.
            soup.insert(soup.end(), {{x0, 0, 0},
                                     {x1, 0, -depth},
                                     {x1, 10, -depth},
                                     {x0, 0, 0},
                                     {x1, 10, -depth},
                                     {x0, 10, 0}});
            // The floor lies one unit under the ramp's lowest edge, so a depth of 6 puts it at z
            // -7 and it never touches the slope.
            soup.insert(soup.end(), {{x0, 0, -depth - 1},
                                     {x1, 10, -depth - 1},
                                     {x1, 0, -depth - 1},
                                     {x0, 0, -depth - 1},
                                     {x0, 10, -depth - 1},
                                     {x1, 10, -depth - 1}});
        }
        return addModel(soupModel(soup));
    }
    Mesh *addSquareOutline(float x0, float y0, float x1, float y1)
    {
        auto *g = new Geometry;
        // The first corner is repeated as a fifth point, which closes the square.
        g->position.setData({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
        return addModel(new Mesh(g, nullptr, MeshKind::Shape));
    }
    const GCodeGeometry *previewGeometry(const std::string &id) const
    {
        // Null comes back both for an id that is not in the scene and for a mesh whose geometry is
        // of another class, so callers have to check before they read it.
        Mesh *mesh = scene.findMeshRecursive(id);
        return mesh ? dynamic_cast<const GCodeGeometry *>(mesh->geometry) : nullptr;
    }

    // Bound to the fixture's scene and kept through a whole test, so previews and tool requests
    // from one build are still there when the next one starts.
    SelectionHeightMapPreviewBuilder selection{&scene};
};

TEST_F(SelectionRelief, ASecondBuildLeavesOnlyItsOwnPreviewsAndFreesTheFirst)
{
    Mesh *model = addTwoBoxes();
    addGrid(-5, -5, 35, 15);
    scene.selection = {model};
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.finishing = true;
    PathGenParams u = ballRequest(1.0f, 1.0f);
    u.finishing = true;
    selection.setToolRequests({u});
    std::int32_t status = 1;
    const std::vector<std::string> first = selection.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(first.size(), 2u) << "one preview per tool";
    // Both counts are taken after the first build and before the second, so they hold the model
    // plus one set of previews. A second build that added to the first instead of replacing it
    // would raise them.
    const std::size_t children = meshesUnderNode();
    const int alive = Mesh::liveCount();

    // A selected preview must leave the selection with the scene.
    scene.selection.push_back(scene.findMeshRecursive(first.front()));
    // The first build's ids are handed back before building again. Afterwards none of them may
    // resolve to a mesh.
    selection.setMeshIds(first);
    const std::vector<std::string> second = selection.build(q, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(meshesUnderNode(), children);
    // The count under the node would miss a preview that was detached but not deleted. The live
    // count catches it.
    EXPECT_EQ(Mesh::liveCount(), alive) << "the first build's previews are still alive";
    // A removed preview left in the selection would be a dangling pointer, so only the model may
    // remain there.
    EXPECT_EQ(scene.selection, std::vector<Mesh *>{model});
    for (const std::string &id : first)
        EXPECT_EQ(scene.findMeshRecursive(id), nullptr);
    for (const std::string &id : second) {
        Mesh *mesh = scene.findMeshRecursive(id);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->kind, MeshKind::Toolpath);
        EXPECT_EQ(mesh->name, "gcode_polyline");
        EXPECT_EQ(mesh->parent, node);
    }
    EXPECT_EQ(selection.previewIds(), second);
}

TEST_F(SelectionRelief, FailuresAreReportedAndLeaveNoPreview)
{
    Mesh *model = addTwoBoxes();
    addGrid(-5, -5, 35, 15);
    const PathGenParams q = ballRequest(1.5f, 2.0f);
    struct Case
    {
        const char *name;
        bool selected;
        // Each case edits fresh copies of the main request and an empty list of additional tools,
        // so a change in one case cannot leak into the next.
        std::function<void(PathGenParams &main, std::vector<PathGenParams> &more)> change;
        std::int32_t status;
    };
    const Case cases[] = {
        {"nothing selected", false, [](PathGenParams &, std::vector<PathGenParams> &) {},
         cam::kReliefNothingMade},
        {"model boundary of nothing", false,
         [](PathGenParams &p, std::vector<PathGenParams> &) { p.bounding = 0; },
         cam::kReliefNothingMade},
        {"drill as main tool", true,
         [](PathGenParams &p, std::vector<PathGenParams> &) { p.toolType = 5; },
         cam::kReliefToolRefused},
        {"thread mill as additional tool", true,
         [](PathGenParams &p, std::vector<PathGenParams> &more) {
             // The additional tool is a copy of the valid main tool with only its type altered, so
             // the type alone causes the refusal.
             more.push_back(p);
             more.back().toolType = 6;
         },
         cam::kReliefToolRefused},
        {"no radius", true,
         [](PathGenParams &p, std::vector<PathGenParams> &) { p.toolRadius = 0.0f; },
         cam::kReliefToolRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scene.selection = c.selected ? std::vector<Mesh *>{model} : std::vector<Mesh *>{};
        PathGenParams main = q;
        std::vector<PathGenParams> more;
        c.change(main, more);
        selection.setToolRequests(more);
        // Starting from the success value 0 means a build that returned early without writing its
        // status would fail the next check.
        std::int32_t status = 0;
        EXPECT_TRUE(selection.build(main, &status).empty());
        EXPECT_EQ(status, c.status);
        // The model is the one mesh counted. A failed build must not leave a half-made preview
        // behind under the node.
        EXPECT_EQ(meshesUnderNode(), 1u) << "only the model stays";
    }
    // A builder without a scene has to report that nothing was made, not reach through the null
    // pointer.
    SelectionHeightMapPreviewBuilder sceneless(nullptr);
    std::int32_t status = 0;
    EXPECT_TRUE(sceneless.build(q, &status).empty());
    EXPECT_EQ(status, cam::kReliefNothingMade);
}

TEST_F(SelectionRelief, TheMainToolOfEveryVectorStepsByItsOwnStepDown)
{
    Mesh *ramps = addTwoRamps(6.0f);
    // Each square lies one unit inside its ramp's edges, 1 to 9 within 0 to 10, so both vectors
    // have sloped material under them.
    Mesh *left = addSquareOutline(1, 1, 9, 9);
    Mesh *right = addSquareOutline(21, 1, 29, 9);
    scene.selection = {ramps, left, right};
    PathGenParams q = ballRequest(1.0f, 1.5f);
    q.bounding = 2;
    q.toolType = 1; // flat: its passes sit on the levels
    q.toolContainment = 0;
    // Copied after the main request is complete, so the two tools differ only in step-down and
    // radius and any difference in levels comes from those.
    PathGenParams u = q;
    u.stepDown = 0.7f;
    u.toolRadius = 0.5f;
    selection.setToolRequests({u});
    std::int32_t status = 1;
    const std::vector<std::string> ids = selection.build(q, &status);
    ASSERT_EQ(status, 0);
    // Per vector the main tool, then the additional one.
    ASSERT_EQ(ids.size(), 4u);
    // Previews come in the order main, additional, main, additional, so indices 0 and 2 are the
    // main tool's. The second vector is checked too because a step-down left over from the
    // additional tool would first show there.
    for (const std::size_t mainPreview : {std::size_t(0), std::size_t(2)}) {
        SCOPED_TRACE(mainPreview == 0 ? "first vector" : "second vector");
        const GCodeGeometry *g = previewGeometry(ids[mainPreview]);
        ASSERT_NE(g, nullptr);
        // Heights are matched as exact floats, so only points lying on a level count towards it.
        // Looking up a height nobody visited inserts a zero, which reads correctly as no points.
        std::map<float, int> atHeight;
        for (const vec3 &p : g->sourceToolpath->positions)
            ++atHeight[p.z];
        // Levels of the main tool's step-down, none of the additional tool's; the last pass
        // follows the ramp on its own grid and meets neither.
        for (const float level : {-1.5f, -3.0f})
            EXPECT_GT(atHeight[level], 100) << "at " << level;
        // Multiples of 0.7 belong to the additional tool. One or two chance hits from the last
        // pass along the slope are tolerated, a full level is not.
        for (const float level : {-0.7f, -1.4f, -2.8f})
            EXPECT_LT(atHeight[level], 3) << "at " << level;
    }
}

TEST_F(SelectionRelief, EveryStageRunsUpToItsAnnouncedMaximum)
{
    Mesh *model = addTwoBoxes();
    addGrid(-5, -5, 35, 15);
    scene.selection = {model};
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.finishing = true;
    PathGenParams u = ballRequest(1.0f, 1.0f);
    u.finishing = true;
    // Three tools take part, the main one and two more, so the announced maximum has to cover the
    // steps of all of them.
    selection.setToolRequests({u, u});
    for (const int bounding : {1, 0}) {
        SCOPED_TRACE(bounding == 1 ? "material" : "model");
        q.bounding = bounding;
        preview::test::HubLog &log = preview::test::hubLog();
        // The log is shared, so it is emptied before each build. Otherwise the second round would
        // also see the first round's steps.
        log = preview::test::HubLog();
        std::int32_t status = 1;
        // Handing over the new ids keeps the builder's record current for the next round of the
        // loop.
        selection.setMeshIds(selection.build(q, &status));
        ASSERT_EQ(status, 0);
        ASSERT_EQ(log.started.size(), 1u);
        EXPECT_EQ(log.started[0], (std::pair<std::string, std::int32_t>{"1/1", 12}));
        // Comparing the whole list 1 to 12, not just its last value, rules out a skipped, repeated
        // or out-of-order step as well as an early end.
        std::vector<std::int32_t> expected(12);
        for (int i = 0; i < 12; ++i)
            expected[static_cast<std::size_t>(i)] = i + 1;
        EXPECT_EQ(log.steps, expected);
    }
}

TEST_F(SelectionRelief, PreviewVerticesAreThePassPointsOfARealPart)
{
    const std::vector<vec3> soup = tenthSizeHead();
    if (soup.empty())
        GTEST_SKIP() << "occt-misc head.stl is not installed";
    Mesh *head = addModel(soupModel(soup));
    scene.selection = {head};
    // Roughing in layers: links between passes as well as cuts.
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = 0;
    std::int32_t status = 1;
    const std::vector<std::string> ids = selection.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ids.size(), 1u);
    const GCodeGeometry *g = previewGeometry(ids.front());
    ASSERT_NE(g, nullptr);
    const std::vector<vec4> passes = selection.heightMapGenerator()->passList();
    ASSERT_GT(passes.size(), 100u);

    std::vector<vec3> positions, colours;
    std::vector<std::int32_t> flags;
    // The same conversion is run on the generator's own pass list, so equal positions and tags
    // show that the preview holds exactly those passes, in their order.
    SelectionHeightMapPreviewBuilder::passMeshVertices(passes, positions, colours, flags);
    EXPECT_EQ(g->position.values, positions);
    EXPECT_EQ(g->vertexTags, flags);
    // The exported toolpath holds every pass point in order; a link's end is reached fast and
    // then plunged into at the same point, so it stands there twice.
    const toolpath::Toolpath &path = *g->sourceToolpath;
    ASSERT_FALSE(path.kinds.empty());
    EXPECT_EQ(path.kinds.front(), toolpath::MoveKind::Plunge);
    // Rapids are left out and every other move is kept. A link ending at P is stored as a rapid to
    // P and a plunge to P, so P is collected once and the list can be compared with the passes
    // point by point.
    std::vector<vec3> reached;
    for (std::size_t i = 0; i < path.positions.size(); ++i) {
        if (path.kinds[i] == toolpath::MoveKind::Rapid) {
            // The last move may not be a rapid, which also keeps the look at the following move
            // inside the arrays.
            ASSERT_LT(i + 1, path.positions.size());
            EXPECT_EQ(path.kinds[i + 1], toolpath::MoveKind::Plunge)
                << "a rapid is never cut from";
            EXPECT_EQ(path.positions[i + 1], path.positions[i]);
            continue;
        }
        reached.push_back(path.positions[i]);
    }
    ASSERT_EQ(reached.size(), passes.size());
    for (std::size_t i = 0; i < passes.size(); ++i)
        ASSERT_EQ(reached[i], vec3(passes[i])) << "pass point " << i;
    // Grey only: dark from a pass end, light while cutting.
    const vec3 dark(135.0f / 255.0f), light(220.0f / 255.0f);
    // Both shades must occur. A count of zero or one equal to the whole would mean that links and
    // cuts were not told apart.
    std::size_t darkCount = 0;
    for (const vec3 &c : g->color.values) {
        ASSERT_TRUE(c == dark || c == light);
        darkCount += c == dark;
    }
    EXPECT_GT(darkCount, 0u);
    EXPECT_LT(darkCount, g->color.values.size());
    EXPECT_EQ(g->angleDegrees, 0.0);

    // Inside the head's outline seen from above, which this build cuts within.
    Box3 box;
    // The call fills the box with the model's extents besides returning the outlines, and the box
    // is then used to check that the top is at z 0 or below.
    const std::vector<FlaggedContour> outlines = selection.modelOutlines({head}, box);
    ASSERT_FALSE(outlines.empty());
    EXPECT_LE(box.max.z, 1e-4f);
    for (const vec4 &p : passes) {
        // The tool's centre may pass the outline by its radius. With a radius of 1.5 and 0.1 of
        // slack, points up to 1.6 outside are accepted.
        EXPECT_GE(p.x, outlines.front().bounds.min.x - q.toolRadius - 0.1f);
        EXPECT_LE(p.x, outlines.front().bounds.max.x + q.toolRadius + 0.1f);
    }
}

TEST_F(SelectionRelief, OnlyTheLargestIslandOfATargetIsCut)
{
    // The large island covers 100 square units and each of the two small ones 16, so there is one
    // clear largest.
    std::vector<vec3> soup = boxTriangles({0, 0, -3}, {10, 10, 0});
    for (const vec3 &lo : {vec3(20, 0, -3), vec3(40, 0, -3)}) {
        const std::vector<vec3> small = boxTriangles(lo, lo + vec3(4, 4, 3));
        soup.insert(soup.end(), small.begin(), small.end());
    }
    scene.selection = {addModel(soupModel(soup))};
    PathGenParams q = ballRequest(1.0f, 1.0f);
    q.bounding = 0;
    q.finishing = true;
    PathGenParams u = ballRequest(0.5f, 1.0f);
    u.finishing = true;
    selection.setToolRequests({u});
    std::int32_t status = 1;
    const std::vector<std::string> ids = selection.build(q, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ids.size(), 2u);
    for (const std::string &id : ids)
        for (const vec3 &p : previewGeometry(id)->sourceToolpath->positions)
            ASSERT_LT(p.x, 15.0f) << "a pass over a smaller island";
}

TEST_F(SelectionRelief, EveryAdditionalToolCutsWithAMapOfItsOwnProfile)
{
    scene.selection = {addTwoBoxes()};
    addGrid(-5, -5, 35, 15);
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.finishing = true;
    PathGenParams tapered = ballRequest(2.0f, 1.0f);
    tapered.toolType = 7;
    tapered.cornerRadius = 0.5f;
    tapered.fluteLength = 10.0f;
    tapered.toolHalfAngle = 10.0f;
    tapered.finishing = true;
    // The bull nose keeps the tapered tool's corner, flute and angle values and changes only type
    // and radius.
    PathGenParams bull = tapered;
    bull.toolType = 4;
    bull.toolRadius = 2.5f;
    for (const PathGenParams &u : {tapered, bull}) {
        SCOPED_TRACE(u.toolType == 7 ? "tapered ball" : "bull nose");
        selection.setToolRequests({u});
        std::int32_t status = 1;
        selection.setMeshIds(selection.build(q, &status));
        ASSERT_EQ(status, 0);
        // The map the additional tool's passes were made with is its own, not the ball's.
        fbvh::FBVH own;
        // A reference map is built apart from the builder, from the same settings and the
        // additional tool alone. There is just one additional tool per round, so the map left in
        // the builder's generator after the build should be that tool's.
        preview::HeightMapPreviewBuilder::copyRequestSettings(own, q, {u});
        ASSERT_TRUE(preview::HeightMapPreviewBuilder::buildGeneratorToolMap(own, u, 0.0f));
        const fbvh::KnifeHeightMap *used = selection.heightMapGenerator()->knife();
        ASSERT_NE(used, nullptr);
        // The sizes have to agree before the values are compared, because the comparison reads
        // width times height values from both maps.
        ASSERT_EQ(used->width(), own.knife()->width());
        ASSERT_EQ(used->height(), own.knife()->height());
        EXPECT_TRUE(std::equal(used->data(), used->data() + used->width() * used->height(),
                               own.knife()->data()));
    }
}

TEST_F(SelectionRelief, MeshRoughingCutsTheSelectionForEveryTool)
{
    scene.selection = {addTwoRamps(6.0f)};
    addGrid(-5, -5, 35, 15);
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.toolType = 1;
    PathGenParams u = q;
    u.toolRadius = 0.75f;
    selection.setToolRequests({u});
    preview::test::HubLog &log = preview::test::hubLog();
    log = preview::test::HubLog();
    // The status is returned directly here, and the previews are read afterwards through the
    // builder's id list.
    EXPECT_EQ(selection.runMeshRoughing(q), 0);
    ASSERT_EQ(log.started.size(), 1u);
    EXPECT_EQ(log.started[0], (std::pair<std::string, std::int32_t>{"1/1", 9}));
    // The list must have entries before its last one is read. Only the end of the stage is pinned
    // here, not each step on the way.
    ASSERT_FALSE(log.steps.empty());
    EXPECT_EQ(log.steps.back(), 9) << "the stage ends at its maximum";
    const std::vector<std::string> ids = selection.previewIds();
    ASSERT_EQ(ids.size(), 2u) << "one preview per tool";
    for (const std::string &id : ids) {
        const GCodeGeometry *g = previewGeometry(id);
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->position.values.empty());
    }
    q.toolType = 5;
    EXPECT_EQ(selection.runMeshRoughing(q), cam::kReliefToolRefused);
    // The refused run also leaves the earlier previews in place, so the id list still names the
    // two from the successful run.
    EXPECT_EQ(selection.previewIds(), ids) << "a refused run adds nothing";
}

TEST_F(SelectionRelief, SceneQueries)
{
    Mesh *shown = addModel(soupModel(boxTriangles({0, 0, -1}, {1, 1, 0})));
    Mesh *hidden = addModel(soupModel(boxTriangles({2, 0, -1}, {3, 1, 0})));
    hidden->visible = false;
    EXPECT_EQ(selection.collectVisiblePartMeshes(), std::vector<Mesh *>{shown});

    // Faces stand for their owner, each owner once; line meshes as they are.
    Mesh *face = soupModel(boxTriangles({0, 0, -1}, {1, 1, 0}));
    shown->kind = face->kind = MeshKind::FaceSelectable;
    shown->add(face);
    Mesh *line = addSquareOutline(0, 0, 1, 1);
    // The first face resolves to the shown mesh, the line stays itself, and the two later entries
    // resolve to an owner already listed. The result is the owner and then the line, in order of
    // first appearance.
    scene.selection = {face, line, shown, face};
    EXPECT_EQ(selection.resolveSelectedMeshes(), (std::vector<Mesh *>{shown, line}));

    // Under a frame turned over about x the bottom still lies below the top.
    node->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), vec3(1, 0, 0)), false);
    node->updateMatrixWorld();
    // The half turn about x flips the sign of z, so the slab's local range of -2 to 3 becomes -3
    // to 2 in the world. Carrying the local bottom over as the world bottom would swap the two
    // ends.
    Mesh *slab = soupModel(boxTriangles({0, 0, -2}, {1, 1, 3}));
    scene.addToLayer("models", slab);
    slab->updateMatrixWorld();
    selection.updateZRange({slab});
    EXPECT_FLOAT_EQ(selection.bottomOfRegion(), -3.0f);
    EXPECT_FLOAT_EQ(selection.topOfRegion(), 2.0f);
    selection.updateZRange({});
    EXPECT_FLOAT_EQ(selection.bottomOfRegion(), -3.0f) << "no meshes change nothing";
}

TEST_F(SelectionRelief, OutlinesAreTheTriangleUnionLargestFirst)
{
    Mesh *big = addModel(soupModel(boxTriangles({0, 0, -1}, {10, 10, 0})));
    Mesh *overlapping = addModel(soupModel(boxTriangles({5, 5, -2}, {12, 12, 0})));
    Mesh *apart = addModel(soupModel(boxTriangles({30, 0, -1}, {33, 3, 0})));
    Box3 box;
    // The boxes overlap from 5 to 10 in both directions and merge into one outline. The box still
    // reaches down to the deeper of the two, z -2.
    EXPECT_EQ(selection.modelOutlines({big, overlapping}, box).size(), 1u);
    EXPECT_FLOAT_EQ(box.min.z, -2.0f);
    box = Box3();
    // The small mesh is passed first on purpose: the order of the result has to come from the
    // areas, 10 by 10 before 3 by 3, and not from the arguments.
    const std::vector<FlaggedContour> two = selection.modelOutlines({apart, big}, box);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_FLOAT_EQ(preview::contourArea(two[0]), 100.0f);
    EXPECT_FLOAT_EQ(preview::contourArea(two[1]), 9.0f);
    for (const FlaggedContour &c : two) {
        EXPECT_TRUE(c.closed);
        // A closed contour repeats its first point at the end, so code walking its edges needs no
        // wrap-around.
        EXPECT_EQ(c.points.front(), c.points.back());
    }
    Box3 none;
    EXPECT_TRUE(selection.modelOutlines({}, none).empty());
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(SelectionRelief, TheReliefBuildersTriangleUnionMembersAreTheSharedOutlines)
{
    Mesh *a = addModel(soupModel(boxTriangles({0, 0, -1}, {10, 10, 0})));
    Mesh *b = addModel(soupModel(boxTriangles({20, 0, -1}, {23, 3, 0})));
    Box3 own, shared;
    // The same two meshes go through the member and the free function, each with its own box, and
    // the contours have to agree in order and point by point.
    const auto members = builder.modelOutlinesByTriangleUnion({a, b}, own);
    const auto free = preview::modelOutlinesByTriangleUnion(&scene, {a, b}, shared);
    ASSERT_EQ(members.size(), 2u);
    ASSERT_EQ(members.size(), free.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(members[i].points, free[i].points);
    EXPECT_EQ(own.min, shared.min);
    EXPECT_FALSE(builder.hasNoModelOutline({a}));
    EXPECT_TRUE(builder.hasNoModelOutline({}));
    Box3 corners;
    // A box has 12 triangles of three corners, giving 36 points. A corner shared by several
    // triangles is returned once for each, not reduced to the box's 8.
    EXPECT_EQ(builder.triangleCornerPoints(a, corners, true).size(), 36u);
    EXPECT_EQ(selection.indexedVertexPoints(a, corners, true).size(), 36u);
}

TEST(SelectionReliefPoints, TurnsByDegreesAndTheDemoPrintsAQuarterTurn)
{
    glm::dvec2 p;
    // A positive angle turns counter-clockwise, so (2, 0) goes to (0, 2). The tolerance on x is
    // wider because near a quarter turn a small error in the angle moves x in proportion, but y
    // only by its square.
    preview::rotatePointDegrees(p, {2.0, 0.0}, 90.0);
    EXPECT_NEAR(p.x, 0.0, 1e-6);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    testing::internal::CaptureStdout();
    EXPECT_EQ(preview::printRotatedPointDemo(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Preset to the point before its turn, so values that were never parsed could not pass the
    // checks below.
    double x = 1.0, y = 0.0;
    ASSERT_EQ(std::sscanf(out.c_str(), "Rotated point: (%lf, %lf)", &x, &y), 2) << out;
    EXPECT_NEAR(x, 0.0, 1e-7);
    EXPECT_DOUBLE_EQ(y, 1.0);
}

} // namespace
} // namespace relieftest

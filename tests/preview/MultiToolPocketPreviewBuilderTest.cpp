// The multi-tool pocket preview on hand-made outlines: regions, their order, the depth
// layers, the further tools on what the first tool left, the path mesh and the statuses.

#include "LineMeshes.h"

#include <preview/MultiToolPocketPreviewBuilder.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace toolpath;

namespace preview {
namespace {

using Outline = std::vector<glm::vec2>;

// Fields not set here keep the record's defaults. One of them is singleRing, which is true, so
// tests that need the whole pocket filled with rings switch it off themselves.
PocketOperationRecord pocketOperation(float radius, float depth, float stepDown)
{
    PocketOperationRecord op;
    op.toolType = 1;
    op.radius = radius;
    op.stepOver = radius; // half the tool's width between rings
    op.endDepth = depth;
    op.stepDown = stepDown;
    return op;
}

// Takes the same three values as the operation, so a test can make a further tool that must be
// refused (step down 0) or that finds nothing to do (radius 0).
ToolPassRecord furtherTool(float radius, float depth, float stepDown)
{
    return ToolPassRecord(pocketOperation(radius, depth, stepDown));
}

// The distinct heights of the moves of a kind.
std::set<double> heightsOf(const std::vector<PathMove> &moves, std::int32_t kind)
{
    // The set merges equal heights from different rings and compares doubles exactly, so the tests
    // that use it rely on layer heights such as -2 coming out without rounding error.
    std::set<double> z;
    for (const PathMove &m : moves)
        if (m.kind == kind)
            z.insert(m.z);
    return z;
}

// Projects p onto the line through a and b and clamps the foot to the segment. For a (0, 0) and b
// (10, 0), p (3, 4) gives t 0.3 and distance 4, while p (13, 4) gives t 1.3, clamped to 1, and
// distance 5 to the end point. a and b must differ, since the squared length of ab is the divisor.
double distanceToSegment(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 ab = b - a;
    const double t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
    return glm::length(p - (a + t * ab));
}

// The index wraps round, so the edge from the last point back to the first counts as a wall too.
// The result has no sign: it tells how far a point is from the nearest wall, not on which side of
// it. Without outlines the starting value 1e300 comes back.
double distanceToOutlines(const glm::dvec2 &p, const std::vector<Outline> &outlines)
{
    double best = 1e300;
    for (const Outline &o : outlines)
        for (std::size_t i = 0; i < o.size(); ++i)
            best = std::min(best, distanceToSegment(p, o[i], o[(i + 1) % o.size()]));
    return best;
}

class PocketPreview : public ::testing::Test
{
protected:
    // Every added mesh is also selected, because build() takes its outlines from the scene's
    // selection and not from an argument. The order of the calls is the order of the selection.
    Mesh *add(const Outline &outline)
    {
        Mesh *mesh = test::addLineMesh(scene, outline);
        scene.selection.push_back(mesh);
        return mesh;
    }
    // Names that no longer lead to a mesh in the scene are left out, so comparing this count with
    // previewMeshNames() shows whether the builder still lists a preview that is gone.
    std::vector<Mesh *> previews() const
    {
        std::vector<Mesh *> found;
        for (const std::string &id : builder.previewMeshNames())
            if (Mesh *mesh = scene.findMeshRecursive(id))
                found.push_back(mesh);
        return found;
    }

    // Declared before the builder, which is given its address: members are destroyed in reverse
    // order, so the scene outlives the builder that points to it.
    Scene scene;
    MultiToolPocketPreviewBuilder builder{&scene};
};

TEST(PocketPreviewRecords, DefaultOperationIsFiveDeepInStepsOfOne)
{
    const PocketOperationRecord op;
    EXPECT_EQ(op.endDepth - op.startDepth, 5.0f);
    EXPECT_EQ(op.stepDown, 1.0f);
    EXPECT_EQ(op.radius, 1.0f);
    EXPECT_EQ(op.stepOver, 1.0);
    EXPECT_EQ(glm::vec3(op.startX, op.startY, op.startZ), glm::vec3(0, 0, 15));
    EXPECT_TRUE(op.singleRing);
    EXPECT_EQ(op.passMode, 0);
    EXPECT_EQ(op.outputName, "test_gcode.txt");
}

TEST(PocketPreviewRecords, CopiesAreIndependentOfTheirSource)
{
    PocketOperationRecord op;
    op.depth.setEndDepth(7.0);
    op.params.toolId = "a";
    op.passMode = 1;
    op.carried = 42;
    PocketOperationRecord copy = op;
    // The source is changed only after the copy was made, so a depth or params object shared
    // between the two records would show up in the copy.
    op.depth.setEndDepth(1.0);
    op.params.toolId = "b";
    op.tool = Tool();
    EXPECT_EQ(copy.depth.getEndDepth(), 7.0);
    EXPECT_EQ(copy.params.toolId, "a");

    const ToolPassRecord tool(copy);
    EXPECT_EQ(tool.passMode, 1);
    EXPECT_EQ(tool.carried, 42);
    EXPECT_EQ(tool.params.toolId, "a");
}

TEST(PocketPreviewRecords, NamedPathMovesAndTranslates)
{
    NamedPath3d path;
    path.points = {{1, 2, 3}, {4, 5, 6}};
    path.name = "p";
    path.colour = "#ff0000";
    path.closed = true;
    path.translate({1, 1, -1});
    EXPECT_EQ(path.points[1], glm::dvec3(5, 6, 5));
    // Copied after the translation and before the move, to keep the expected points once path has
    // given its own away.
    NamedPath3d copy(path);
    NamedPath3d moved;
    moved = std::move(path);
    EXPECT_EQ(moved.points, copy.points);
    EXPECT_EQ(moved.colour, "#ff0000");
    EXPECT_TRUE(moved.closed);
    // The language only promises that a moved-from object is valid, and a plain member-wise move
    // would leave closed at true. The record resets itself to the empty state, and these lines
    // hold it to that.
    EXPECT_TRUE(path.points.empty());
    EXPECT_TRUE(path.name.empty());
    EXPECT_FALSE(path.closed);
}

TEST_F(PocketPreview, NestedSquaresFormOuterWithHoleAndTheInnermostAlone)
{
    Mesh *outer = add(test::rectOutline(0, 0, 30, 30));
    Mesh *middle = add(test::rectOutline(5, 5, 25, 25));
    Mesh *inner = add(test::rectOutline(10, 10, 20, 20));
    // Nesting alternates between outline and hole: the middle square is a hole in the outer one,
    // and the innermost, lying inside that hole, is material to be cut again and starts a region
    // of its own.
    const auto regions = builder.groupRegions({outer, middle, inner});
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0], (std::vector<Mesh *>{outer, middle}));
    EXPECT_EQ(regions[1], (std::vector<Mesh *>{inner}));
    // Each entry is the index of the directly enclosing outline, or -1 for none. The innermost
    // square gets 1, the middle one, although the outer square encloses it as well.
    EXPECT_EQ(MultiToolPocketPreviewBuilder::findContainers({outer, middle, inner}),
              (std::vector<std::int32_t>{-1, 0, 1}));
}

TEST_F(PocketPreview, RegionsAreTintedTheSameOnEveryRun)
{
    Mesh *outer = add(test::rectOutline(0, 0, 30, 30));
    Mesh *hole = add(test::rectOutline(5, 5, 25, 25));
    for (Mesh *mesh : {outer, hole})
        mesh->material = new MeshBasicMaterial(glm::vec3(1.0f));
    // Grouping also recolours the meshes' materials, which is why both start out white: a colour
    // other than white afterwards is the region's tint.
    ASSERT_EQ(builder.groupRegions({outer, hole}).size(), 1u);
    const glm::vec3 tint = outer->material->color;
    // The hole darker than its outline, both fully in the tint at a blend weight of 1.
    EXPECT_NE(tint, glm::vec3(1.0f));
    EXPECT_EQ(hole->material->color, tint * 0.85f);
    EXPECT_EQ(outer->material->baseColor, tint);

    // The meshes still carry the first builder's tint here. Getting the same colour again shows
    // that the tint neither depends on earlier groupings nor builds up on the colour already
    // there.
    MultiToolPocketPreviewBuilder other(&scene);
    other.groupRegions({outer, hole});
    EXPECT_EQ(outer->material->color, tint) << "a new builder draws the same tints";
}

TEST_F(PocketPreview, CrossingSquaresFormNoRegion)
{
    Mesh *a = add(test::rectOutline(0, 0, 10, 10));
    Mesh *b = add(test::rectOutline(5, 5, 15, 15));
    // The squares overlap in [5, 10] x [5, 10] and neither encloses the other, so neither can be
    // the hole of the other and both are left out of the regions.
    EXPECT_EQ(MultiToolPocketPreviewBuilder::classifyContainment(a, b).relation,
              OutlineRelation::Crossing);
    EXPECT_TRUE(builder.groupRegions({a, b}).empty());
    EXPECT_EQ(builder.build(pocketOperation(1, 2, 1)), MultiToolPocketPreviewBuilder::kNoRegion);
    EXPECT_TRUE(previews().empty());
}

TEST_F(PocketPreview, RegionsAreOrderedByTheirDistance)
{
    // Disjoint squares come in list order; order 3 puts the farthest from the selection's
    // centre first, order 0 the nearest to the start point.
    Mesh *near = add(test::rectOutline(40, 0, 50, 10));
    Mesh *far = add(test::rectOutline(0, 0, 10, 10));
    Mesh *farther = add(test::rectOutline(100, 0, 110, 10));
    auto regions = builder.groupRegions({near, far, farther});
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].front(), near);
    EXPECT_EQ(regions[1].front(), far);

    LayerPassSettings s;
    s.regionOrder = 3;
    builder.orderRegionsPrimary(regions, s); // centre (55, 5): keys 15, 55, 45 away
    EXPECT_EQ(regions[0].front(), far);
    EXPECT_EQ(regions[1].front(), farther);
    EXPECT_EQ(regions[2].front(), near);

    s.regionOrder = 0;
    s.startX = 120;
    // From x 120 the square starting at x 100 is nearest. Going on from there, the one at 40 is 60
    // away along x and the one at 0 is 100 away, so near comes before far.
    builder.orderRegionsPrimary(regions, s);
    EXPECT_EQ(regions[0].front(), farther);
    EXPECT_EQ(regions[1].front(), near); // chained from the first
    EXPECT_EQ(regions[2].front(), far);

    // Order 2 of the further tools leads with near, the square closest to the selection's centre,
    // even though startX is still 120 from the step before.
    s.regionOrder = 2;
    builder.orderRegionsFurther(regions, s);
    EXPECT_EQ(regions[0].front(), near);
}

TEST_F(PocketPreview, StatusesOfTheRun)
{
    // Nothing selected: no region.
    EXPECT_EQ(builder.build(pocketOperation(1, 2, 1)), MultiToolPocketPreviewBuilder::kNoRegion);

    test::HubLog &log = test::hubLog();
    // The log is reached by reference and outlives a single test, so it is emptied first; stages
    // recorded by earlier runs would otherwise break the checks that nothing was started.
    log = test::HubLog();
    Mesh *open = test::makeLineMesh({{0, 0}, {10, 0}, {10, 10}}).release();
    // An open polyline: its last segment does not come back to the start.
    open->geometry->position.values.pop_back();
    open->geometry->position.values.pop_back();
    scene.add(open);
    scene.selection = {open};
    EXPECT_EQ(builder.build(pocketOperation(1, 2, 1)),
              MultiToolPocketPreviewBuilder::kNotClosed);
    EXPECT_TRUE(log.started.empty());
    EXPECT_TRUE(previews().empty());

    // A step down of 0 would count infinitely many layers: refused, not reported as done.
    scene.selection = {};
    // add() appends to the selection, so it was emptied above to keep the open polyline out of the
    // runs that follow.
    add(test::rectOutline(0, 0, 20, 20));
    EXPECT_EQ(builder.build(pocketOperation(1, 2, 0)),
              MultiToolPocketPreviewBuilder::kInvalidLayers);
    // So would a step too small to count the layers of in an int.
    EXPECT_EQ(builder.build(pocketOperation(1, 2, 1e-9f)),
              MultiToolPocketPreviewBuilder::kInvalidLayers);
    // Here the operation's own layers are valid and only the further tool's step down is 0. The
    // run is refused as a whole before any stage starts, so no preview of the first tool is left
    // behind.
    builder.setOperation(pocketOperation(1, 2, 1), {furtherTool(0.5f, 2, 0)});
    EXPECT_EQ(builder.build(pocketOperation(1, 2, 1)),
              MultiToolPocketPreviewBuilder::kInvalidLayers);
    EXPECT_TRUE(log.started.empty());
    EXPECT_TRUE(previews().empty());
}

// One run of the layer test: the settings that decide the layers and the heights they must give.
// Depths are positive numbers, while heights are measured downwards from 0 and so are negative.
struct LayerCase
{
    float depth;
    float stepDown;
    bool lastLayer;
    float finish;
    std::set<double> heights;
};

TEST_F(PocketPreview, LayersAtMultiplesOfTheStepDownToTheDepth)
{
    add(test::rectOutline(0, 0, 20, 20));
    // With depth 5 and step 2 the third layer would fall at -6, so it is held at -5. With depth 4
    // the second layer lands on the depth itself and no extra one follows. In the last case the
    // finishing step of 6 is larger than the whole depth of 5, which leaves a single layer at -5.
    const std::vector<LayerCase> cases = {
        {5, 2, false, 1, {-2, -4, -5}},
        {4, 2, false, 1, {-2, -4}},
        {5, 1, false, 1, {-1, -2, -3, -4, -5}},
        {5, 2, true, 6, {-5}},
    };
    for (const LayerCase &c : cases) {
        // Names the case in the output of a failing check, which would otherwise show only the
        // line inside the loop.
        SCOPED_TRACE(testing::Message() << c.depth << " by " << c.stepDown);
        PocketOperationRecord op = pocketOperation(1, c.depth, c.stepDown);
        op.enableLastLayer = c.lastLayer;
        op.finishStepDown = c.finish;
        ASSERT_EQ(builder.build(op), MultiToolPocketPreviewBuilder::kDone);
        ASSERT_TRUE(builder.pathWork());
        EXPECT_EQ(heightsOf(builder.pathWork()->moves, kCutMoveKind), c.heights);
        // One preview for the one region, the one before removed.
        EXPECT_EQ(previews().size(), 1u);
        EXPECT_EQ(builder.previewMeshNames().size(), 1u);
    }
}

TEST_F(PocketPreview, RingsKeepTheToolOffTheWalls)
{
    const Outline outline = test::rectOutline(0, 0, 30, 20);
    const Outline island = test::rectOutline(12, 8, 18, 12);
    add(outline);
    add(island);
    // Rings closer together than the radius: the first one still lies a radius in.
    PocketOperationRecord op = pocketOperation(2, 2, 1);
    // With a spacing of 0.8 and a radius of 2, a first ring placed one spacing from the wall would
    // cut 1.2 into it.
    op.stepOver = 0.8;
    op.singleRing = false;
    ASSERT_EQ(builder.build(op), 0);
    ASSERT_TRUE(builder.pathWork());
    std::size_t cuts = 0;
    for (const PathMove &m : builder.pathWork()->moves) {
        if (m.kind != kCutMoveKind)
            continue;
        ++cuts;
        // The island's edges count as walls as well, and the 1e-3 leaves room for rounding in the
        // offset rings.
        EXPECT_GE(distanceToOutlines({m.x, m.y}, {outline, island}), 2.0 - 1e-3)
            << m.x << ", " << m.y;
    }
    // Without a minimum count the test would also pass on a path that has no cuts at all.
    EXPECT_GT(cuts, 20u);
}

TEST_F(PocketPreview, PathMeshVerticesAreThePassPoints)
{
    add(test::rectOutline(0, 0, 20, 10));
    PocketOperationRecord op = pocketOperation(1, 2, 1);
    op.singleRing = false;
    ASSERT_EQ(builder.build(op), 0);
    const std::vector<Mesh *> meshes = previews();
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->name, "gcode_polyline");
    const std::vector<glm::vec3> &vertices = meshes[0]->geometry->position.values;
    const std::vector<PathMove> &moves = builder.pathWork()->moves;
    ASSERT_GE(moves.size(), 2u);
    // Every vertex is a pass point, every pass point a vertex, in pass order.
    std::vector<glm::vec3> distinct;
    // The mesh repeats the end of one segment as the start of the next, so runs of equal vertices
    // are reduced to one. The moves get the same treatment below, which makes the two lists
    // comparable point by point.
    for (const glm::vec3 &v : vertices)
        if (distinct.empty() || distinct.back() != v)
            distinct.push_back(v);
    std::vector<glm::vec3> points;
    for (const PathMove &m : moves) {
        // The moves hold doubles and the mesh floats. Narrowing the moves the same way allows an
        // exact comparison.
        const glm::vec3 p(float(m.x), float(m.y), float(m.z));
        if (points.empty() || points.back() != p)
            points.push_back(p);
    }
    EXPECT_EQ(distinct, points);
    // A segment per consecutive pair, and two zero-length ones where a cut leaves the
    // material.
    std::size_t leaves = 0;
    for (std::size_t k = 0; k + 1 < moves.size(); ++k)
        if (moves[k].kind == kCutMoveKind && moves[k + 1].kind != kCutMoveKind)
            ++leaves;
    // Makes sure the term for the zero-length segments in the next check is really exercised.
    EXPECT_GT(leaves, 0u);
    // Six moves with one leave give 5 segments, so 10 vertices, plus 4 for the two zero-length
    // segments: 14.
    EXPECT_EQ(vertices.size(), 2 * (moves.size() - 1) + 4 * leaves);
}

TEST_F(PocketPreview, SecondToolCutsOnlyWhereTheFirstCouldNotReach)
{
    const Outline outline = test::rectOutline(0, 0, 40, 30);
    const Outline island = test::rectOutline(15, 10, 25, 20);
    add(outline);
    add(island);
    const float r1 = 3.0f;
    const float r2 = 0.5f;
    PocketOperationRecord op = pocketOperation(r1, 2, 1);
    op.singleRing = false;
    // The further tools are handed over here and kept by the builder; build() is given the
    // operation alone.
    builder.setOperation(op, {furtherTool(r2, 2, 1)});
    ASSERT_EQ(builder.build(op), 0);
    // The first tool's preview, then one per region the first tool left.
    const std::vector<Mesh *> meshes = previews();
    ASSERT_GE(meshes.size(), 2u);
    std::size_t cuts = 0;
    // Starts at 1 because the first preview belongs to the first tool, whose rings reach farther
    // from the walls than the upper bound allows.
    for (std::size_t i = 1; i < meshes.size(); ++i) {
        for (const glm::vec3 &v : meshes[i]->geometry->position.values) {
            ++cuts;
            const double d = distanceToOutlines({v.x, v.y}, {outline, island});
            // Off the walls by its own radius, and never out where the first tool's centre
            // went.
            EXPECT_GE(d, r2 - 1e-3) << v.x << ", " << v.y;
            // The first tool's centre keeps 3 from the walls, so what it leaves lies in the strip
            // beside them and the second tool's centre stays between 0.5 and 3 from the nearest
            // wall.
            EXPECT_LE(d, r1 + 1e-3) << v.x << ", " << v.y;
        }
    }
    EXPECT_GT(cuts, 0u);
}

TEST_F(PocketPreview, FurtherToolsReportTheirStagesAndWorkOnWhatIsLeft)
{
    add(test::rectOutline(0, 0, 40, 30));
    add(test::rectOutline(15, 10, 25, 20));
    PocketOperationRecord op = pocketOperation(3, 2, 1);
    op.singleRing = false;
    builder.setOperation(op, {furtherTool(1.5f, 2, 1), furtherTool(0.75f, 2, 1),
                              furtherTool(0.4f, 2, 1)});
    test::HubLog &log = test::hubLog();
    log = test::HubLog();
    ASSERT_EQ(builder.build(op), 0);
    std::vector<std::string> stages;
    for (const auto &entry : log.started)
        stages.push_back(entry.first);
    // The operation itself counts as the first stage, so three further tools make four.
    EXPECT_EQ(stages, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));
    // Two layers over two regions for every stage.
    for (const auto &entry : log.started)
        EXPECT_EQ(entry.second, 2 * 1);
    // Fatal on purpose: front() and back() must not be called on an empty list. The first entry
    // switches the busy state on, and the last must switch it off again.
    ASSERT_FALSE(log.busy.empty());
    EXPECT_TRUE(log.busy.front());
    EXPECT_FALSE(log.busy.back());
    // The last tool has no tool after it to leave outlines to.
    EXPECT_TRUE(builder.outlineMeshes().empty());
    // At least one preview per stage; a stage that finds several separate regions may add more.
    EXPECT_GE(previews().size(), 4u);
}

TEST_F(PocketPreview, FurtherToolWithoutRegionLeftStops)
{
    add(test::rectOutline(0, 0, 40, 30));
    PocketOperationRecord op = pocketOperation(3, 2, 1);
    // A tool of no radius leaves the first tool nothing to keep for it.
    builder.setOperation(op, {furtherTool(0.0f, 2, 1)});
    // By the time the further tool turns out to have no region, the first tool has been worked
    // through, so this status does not mean that the scene is unchanged.
    EXPECT_EQ(builder.build(op), MultiToolPocketPreviewBuilder::kNoFurtherRegion);
    // The operation's own preview stays.
    EXPECT_EQ(previews().size(), 1u);
}

TEST_F(PocketPreview, RepeatedRunsReplaceTheirPreviews)
{
    add(test::rectOutline(0, 0, 40, 30));
    add(test::rectOutline(15, 10, 25, 20));
    PocketOperationRecord op = pocketOperation(3, 2, 1);
    builder.setOperation(op, {furtherTool(1.0f, 2, 1)});
    ASSERT_EQ(builder.build(op), 0);
    const std::vector<std::string> first = builder.previewMeshNames();
    // Taken after the first run, with its previews in place. An equal count after the second run
    // means that as many meshes were freed as were made.
    const int alive = Mesh::liveCount();
    ASSERT_EQ(builder.build(op), 0);
    // Detached previews are freed, not only taken out of the scene.
    EXPECT_EQ(Mesh::liveCount(), alive);
    for (const std::string &id : first)
        EXPECT_EQ(scene.findMeshRecursive(id), nullptr);
    // The names and the meshes in the scene must agree: a leftover name or a preview that is no
    // longer listed would make the counts differ.
    EXPECT_EQ(previews().size(), builder.previewMeshNames().size());
    EXPECT_EQ(previews().size(), first.size());
}

TEST_F(PocketPreview, PerMeshModeRunsEveryMeshWithoutGrouping)
{
    // Crossing outlines form no region, but the per-mesh mode never groups them.
    add(test::rectOutline(0, 0, 10, 10));
    add(test::rectOutline(5, 5, 15, 15));
    PocketOperationRecord op = pocketOperation(1, 2, 1);
    // Pass mode 1 on the operation handles each selected mesh by itself, so the two crossing
    // squares that give kNoRegion when grouped yield one preview each here.
    op.passMode = 1;
    op.kind = 0; // inside contour
    ASSERT_EQ(builder.build(op), 0);
    ASSERT_EQ(previews().size(), 2u);
    ASSERT_TRUE(builder.pathWork());
    EXPECT_EQ(heightsOf(builder.pathWork()->moves, kCutMoveKind), (std::set<double>{-1, -2}));
    // Run again, the previews are replaced; without a step down it is refused.
    ASSERT_EQ(builder.build(op), 0);
    EXPECT_EQ(previews().size(), 2u);
    op.stepDown = 0.0f;
    EXPECT_EQ(builder.build(op), MultiToolPocketPreviewBuilder::kInvalidLayers);
}

TEST_F(PocketPreview, StockFrameLayersInsetTheStockRectangle)
{
    PocketOperationRecord op = pocketOperation(1, 3, 1);
    op.tool.setTipDiameter(0.5);
    op.tool.setStepDown(1.0);
    op.depth.setEndDepth(3.0);
    op.stock.setLength(30.0);
    op.stock.setWidth(50.0);
    op.kind = 6; // on the contour
    builder.buildStockFramePreview(op);
    ASSERT_EQ(builder.contours().size(), 1u);
    const FlaggedContour &frame = builder.contours().front();
    EXPECT_TRUE(frame.closed);
    // The width runs along x in this frame: 50 wide and inset by 1 puts the second corner at (49,
    // 1).
    EXPECT_EQ(frame.points[1], glm::dvec2(50 - 1.0, 1.0));
    EXPECT_EQ(previews().size(), 1u);
    EXPECT_EQ(heightsOf(builder.pathWork()->moves, kCutMoveKind), (std::set<double>{-1, -2, -3}));

    // A tool without a step down counts no layer: nothing is made.
    op.tool.setStepDown(0.0);
    builder.buildStockFramePreview(op);
    EXPECT_TRUE(builder.contours().empty());
    EXPECT_TRUE(previews().empty());
}

TEST_F(PocketPreview, ContoursOfGroupMeshes)
{
    auto group = std::make_unique<Mesh>(std::string("group"));
    Mesh *first = test::makeLineMesh(test::rectOutline(0, 0, 10, 10)).release();
    Mesh *second = test::makeLineMesh(test::rectOutline(20, 0, 30, 10)).release();
    group->add(first);
    group->add(second);
    // The group is not part of the scene, so its world matrices and those of its children are
    // brought up to date by hand before positions are read.
    group->updateMatrixWorld();
    const FlaggedContour contour = builder.contourFromMesh(group.get(), true);
    // The segment pairs' repeats are dropped; the outline comes back to its start.
    EXPECT_EQ(contour.points.size(), 5u);
    EXPECT_TRUE(contour.closed);
    EXPECT_EQ(contour.points[1], glm::dvec2(10, 0));
    builder.loadContours({group.get()});
    ASSERT_EQ(builder.contours().size(), 2u);
    EXPECT_EQ(builder.contours()[1].points[0], glm::dvec2(20, 0));
}

TEST_F(PocketPreview, VBitWallsMoveInEveryLayer)
{
    Mesh *outline = add(test::rectOutline(0, 0, 30, 20));
    PocketOperationRecord op = pocketOperation(2, 2, 1);
    // A tool of type 1 cuts upright walls, so nothing is added to the offset from layer to layer
    // and the result is 0.
    EXPECT_EQ(builder.runPrimaryLayers({outline}, op, 0.0f), 0.0);
    op.toolType = 2;
    op.halfAngle = 45.0f;
    op.allowance = 0.5f;
    // The allowance of 0.5 plus 1.0, the sideways shift of a wall at 45 degrees over one step of 1
    // (1 times tan 45). The sign is negative.
    EXPECT_NEAR(builder.runPrimaryLayers({outline}, op, 0.0f), -(0.5 + 1.0), 1e-6);
    // A step down of 0 ends the loop with the contours loaded and nothing cut.
    op.stepDown = 0.0f;
    // runPrimaryLayers() is called directly here, so the step down of 0 reaches the loop instead
    // of being refused by build() with kInvalidLayers.
    EXPECT_EQ(builder.runPrimaryLayers({outline}, op, 0.0f), 0.0);
    EXPECT_EQ(builder.contours().size(), 1u);
    EXPECT_TRUE(builder.pathWork()->moves.empty());
}

TEST_F(PocketPreview, RampedRingsEnterFromAbove)
{
    add(test::rectOutline(0, 0, 30, 20));
    PocketOperationRecord op = pocketOperation(2, 2, 1);
    op.useRamping = true;
    op.rampingDistance = 5.0f;
    op.rampAngle = 0.2f;
    op.rampAngle2 = 0.2f;
    op.rampingZ = 1.0f;
    ASSERT_EQ(builder.build(op), 0);
    const std::vector<PathMove> &moves = builder.pathWork()->moves;
    std::size_t ramps = 0;
    for (std::size_t k = 0; k < moves.size(); ++k) {
        EXPECT_NE(moves[k].kind, kTravelMoveKind) << "rings are entered by their ramps";
        if (moves[k].kind == kRampStartMoveKind) {
            ++ramps;
            // The move after a ramp start is already on the way down, so it must lie lower than
            // the start.
            EXPECT_GT(moves[k].z, moves[k + 1].z);
        }
    }
    // singleRing keeps its default of true, and depth 2 in steps of 1 gives two layers, hence two
    // ramps in all.
    EXPECT_EQ(ramps, 2u) << "one ring per layer";
}

TEST_F(PocketPreview, ParallelFurtherToolCutsInsideWhatIsLeft)
{
    const Outline outline = test::rectOutline(0, 0, 40, 30);
    add(outline);
    PocketOperationRecord op = pocketOperation(3, 1, 1);
    op.singleRing = false;
    ToolPassRecord lines = furtherTool(0.5f, 1, 1);
    // On a further tool, pass mode 1 cuts parallel lines at hatchAngle, stepOver apart, instead of
    // rings.
    lines.passMode = 1;
    lines.stepOver = 0.4;
    lines.hatchAngle = 30.0f;
    builder.setOperation(op, {lines});
    ASSERT_EQ(builder.build(op), 0);
    ASSERT_TRUE(builder.pathWork());
    std::size_t cuts = 0;
    // These are the moves of the last tool only. The first tool's inner rings lie more than 3 from
    // the outline and would fail the upper bound.
    for (const PathMove &m : builder.pathWork()->moves) {
        if (m.kind != kCutMoveKind)
            continue;
        ++cuts;
        const double d = distanceToOutlines({m.x, m.y}, {outline});
        EXPECT_GE(d, 0.5 - 1e-3) << m.x << ", " << m.y;
        EXPECT_LE(d, 3.0 + 1e-3) << m.x << ", " << m.y;
    }
    EXPECT_GT(cuts, 10u);
}

TEST_F(PocketPreview, PerMeshZigZagSpacesLinesByThePercentOfTheTool)
{
    add(test::rectOutline(0, 0, 20, 10));
    PocketOperationRecord op = pocketOperation(1, 1, 1);
    op.passMode = 1;
    op.kind = 3;
    op.stepOver = 40; // percent of the 2 mm tool
    ASSERT_EQ(builder.build(op), 0);
    std::set<double> rows;
    for (const PathMove &m : builder.pathWork()->moves)
        if (m.kind == kCutMoveKind)
            rows.insert(std::round(m.y * 1000.0) / 1000.0);
    // Rounding to thousandths before filling the set merges cuts of one row that differ only by
    // rounding noise; the set alone would count them as separate rows.
    ASSERT_GE(rows.size(), 3u);
    std::vector<double> ys(rows.begin(), rows.end());
    // Inside the outline shrunk by the radius, lines 0.8 apart (the ring itself aside).
    std::size_t spaced = 0;
    for (std::size_t i = 1; i < ys.size(); ++i)
        if (std::abs(ys[i] - ys[i - 1] - 0.8) < 1e-3)
            ++spaced;
    // The outline shrunk by the radius runs from y 1 to 9, which has room for about ten gaps of
    // 0.8. Asking for five leaves slack for rows of the ring that fall between two lines and split
    // a gap.
    EXPECT_GE(spaced, 5u);
}

TEST_F(PocketPreview, PreviewWithToolsRunsEveryToolOverTheSelection)
{
    add(test::rectOutline(0, 0, 40, 30));
    const PocketOperationRecord op = pocketOperation(3, 2, 1);
    const std::vector<ToolPassRecord> tools = {furtherTool(1.0f, 2, 1), furtherTool(0.5f, 2, 1)};
    builder.previewWithTools(op, tools);
    EXPECT_EQ(previews().size(), 3u) << "the operation's and one per tool";
    EXPECT_EQ(builder.toolList().size(), 2u);
    // One more than the tool list, because the operation's own settings are kept along with those
    // of the two tools.
    EXPECT_EQ(builder.settingsList().size(), 3u);
    const std::vector<std::string> first = builder.previewMeshNames();
    // The second call must replace the three previews of the first one, not add to them.
    builder.previewWithTools(op, tools);
    for (const std::string &id : first)
        EXPECT_EQ(scene.findMeshRecursive(id), nullptr);
    EXPECT_EQ(previews().size(), 3u);
}

TEST(PocketPreviewFits, EveryContourFitsIntoItsOwnSlot)
{
    std::vector<FlaggedContour> contours;
    for (int k = 0; k < 16; ++k) {
        std::vector<glm::dvec2> circle;
        // A 95 degree arc, closed by its chord.
        for (int i = 0; i < 20; ++i) {
            // The angle runs from 0 to 95 degrees in steps of 5. The arcs' centres are 100 apart
            // with a radius of 10, so a fit written into the wrong slot misses its expected centre
            // by at least 100.
            const double a = 5.0 * i * 3.141592653589793 / 180.0;
            circle.emplace_back(100.0 * k + 10 * std::cos(a), 10 * std::sin(a));
        }
        contours.emplace_back(circle);
    }
    std::vector<std::vector<gcode::FittedArc>> arcs;
    std::vector<std::vector<PathMove>> moves;
    MultiToolPocketPreviewBuilder::fitContoursInParallel(arcs, moves, contours);
    // Both outputs start empty and must come back with one slot per contour before they are
    // indexed by k.
    ASSERT_EQ(arcs.size(), contours.size());
    ASSERT_EQ(moves.size(), contours.size());
    for (std::size_t k = 0; k < contours.size(); ++k) {
        ASSERT_FALSE(arcs[k].empty());
        EXPECT_NEAR(arcs[k].front().centerX, 100.0 * double(k), 1e-3);
        EXPECT_NEAR(arcs[k].front().radius, 10.0, 1e-3);
    }
}

TEST(PocketPreviewPaths, ParallelLinesEnterEveryStretchByTravel)
{
    const Polylines lines = {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {{0, 1}, {10, 1}}};
    // The points of a line are taken in pairs, each pair one stretch to cut. The first line gives
    // 0 to 10 and 20 to 30, the second 0 to 10, so there are three stretches and 6 moves, and the
    // gap from 10 to 20 is crossed by travel.
    const auto oneWay = MultiToolPocketPreviewBuilder::hatchSegmentsToPoints(0, lines, -2.0);
    ASSERT_EQ(oneWay.size(), 6u);
    EXPECT_EQ(oneWay[0].kind, kTravelMoveKind);
    EXPECT_EQ(oneWay[1].kind, kCutMoveKind);
    EXPECT_EQ(oneWay[2].kind, kTravelMoveKind);
    EXPECT_EQ(oneWay[2].x, 20.0);
    EXPECT_EQ(oneWay[5].z, -2.0);
    // Zig-zag: the second line runs backwards from its last point.
    const auto zigZag = MultiToolPocketPreviewBuilder::hatchSegmentsToPoints(1, lines, -2.0);
    // Index 4 is the first move of the second line, entered at its far end x 10 and cut back to 0.
    EXPECT_EQ(zigZag[4].x, 10.0);
    EXPECT_EQ(zigZag[4].kind, kTravelMoveKind);
    EXPECT_EQ(zigZag[5].x, 0.0);

    const Polylines paths = MultiToolPocketPreviewBuilder::splitPointsAtTravel(oneWay);
    // Every travel move begins a new path, so the three stretches come back as separate polylines,
    // reduced to x and y.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[1], (Polyline{{20, 0}, {30, 0}}));
}

} // namespace
} // namespace preview

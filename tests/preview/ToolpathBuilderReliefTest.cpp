// The relief job's boundaries, the builder's outline and triangle queries on model meshes and its
// support-tab marker updates.

#include "LineMeshes.h"

#include <cam/ReliefBoundary.h>
#include <preview/ToolpathBuilder.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/TriangleGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

constexpr double kTol = 2e-3; // the ring builder works on a 1e-4 grid with round joins

// ---- relief boundaries ----

FlaggedContour squareContour(double x0, double y0, double x1, double y1)
{
    // The first point is repeated at the end to close the contour. It runs counter-clockwise as
    // long as x0 < x1 and y0 < y1.
    return FlaggedContour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// A 4 mm cylindrical tool clearing by rings 2 mm apart, one layer.
PathGenParams reliefRequest(PathKind kind, std::int32_t containment, float boundOffset)
{
    PathGenParams p;
    p.pathKind = kind;
    p.toolType = 1;
    p.toolRadius = 2.0f;
    // A percentage of the cutting diameter: 50 % of 4 mm gives the 2 mm between rings.
    p.stepOver = 50.0;
    p.stepDown = 1.0f;
    p.startDepth = 0.0f;
    p.endDepth = 1.0f;
    p.clearDirection = 5; // rings as built
    p.toolContainment = containment;
    p.boundOffset = boundOffset;
    return p;
}

// Starts inverted, so the first point sets both ends. With no points it stays at plus and minus
// infinity, and a comparison with an expected finite value then fails instead of passing by
// accident.
struct XRange
{
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
};

XRange xRangeOf(const std::vector<PathMove> &moves)
{
    XRange r;
    for (const PathMove &m : moves) {
        r.min = std::min(r.min, m.x);
        r.max = std::max(r.max, m.x);
    }
    return r;
}

// The distinct x of the points left of x = limit, ascending: on a square, the left sides of
// the rings.
std::vector<double> distinctXBelow(const std::vector<PathMove> &moves, double limit)
{
    std::vector<double> out;
    for (const PathMove &m : moves) {
        // Compares with each value kept so far and not just the last one, because a closed ring
        // comes back to its left side. With limit 15, the x values 2, 38, 38, 2 give a single 2.
        if (m.x < limit && std::none_of(out.begin(), out.end(),
                                        [&m](double v) { return std::fabs(v - m.x) < kTol; }))
            out.push_back(m.x);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The path work and contours a relief run keeps, over the job's boundary operations.
class ReliefBoundaryWork
{
public:
    std::vector<PathMove> reliefBoundaryPasses(FlaggedContour contour, const PathGenParams &p)
    {
        // lst goes in as the working contours and is changed by the run, so contours() shows the
        // moved boundary afterwards.
        return cam::reliefBoundaryPasses({*helper, lst}, std::move(contour), p);
    }
    // Returns the lines and writes the boundary they belong to into outline. A refused request
    // leaves outline as the caller set it.
    std::vector<std::vector<glm::dvec2>>
    reliefBoundaryPassLines(FlaggedContour contour, const PathGenParams &p, FlaggedContour &outline)
    {
        return cam::reliefBoundaryPassLines({*helper, lst}, std::move(contour), p, outline);
    }
    // The moved boundary the pass lines hand back with an Offset request.
    FlaggedContour boundaryOf(FlaggedContour contour, const PathGenParams &p)
    {
        // Starts empty, so a refused request shows up as a contour without points, which the
        // callers check before they read its bounds.
        FlaggedContour outline;
        reliefBoundaryPassLines(std::move(contour), p, outline);
        return outline;
    }
    // Works with the helper alone and never touches lst. The distance is a non-const reference, so
    // callers must pass a variable and not a literal.
    FlaggedContour offsetContour(FlaggedContour contour, double &distance, bool outward)
    {
        return cam::offsetReliefContour(*helper, std::move(contour), distance, outward);
    }
    const std::vector<FlaggedContour> &contours() const { return lst; }

private:
    // Shared by the calls made on one object. Tests over a table of cases create a new object for
    // each case, so no contours carry over from one case to the next.
    std::shared_ptr<toolpath::PathHelper> helper = toolpath::makePathHelper();
    std::vector<FlaggedContour> lst;
};

TEST(ReliefBoundary, ContainmentPlacesTheOuterPassOnTheTool)
{
    // 0 keeps the tool inside (its centre one reach in), 2 puts its centre on the boundary,
    // 1 keeps it one reach outside.
    struct Case
    {
        std::int32_t containment;
        double outerX;
    };
    for (const Case &c : {Case{0, 2.0}, Case{2, 0.0}, Case{1, -2.0}}) {
        SCOPED_TRACE(c.containment);
        ReliefBoundaryWork work;
        const std::vector<PathMove> moves = work.reliefBoundaryPasses(
            squareContour(0, 0, 40, 40), reliefRequest(Offset, c.containment, 0.0f));
        ASSERT_FALSE(moves.empty());
        const XRange r = xRangeOf(moves);
        EXPECT_NEAR(r.min, c.outerX, kTol);
        // The square is symmetric, so the right side mirrors the left: with containment 1 the
        // centre runs from -2 to 42.
        EXPECT_NEAR(r.max, 40.0 - c.outerX, kTol);
        // The moves are flat: z stays 0 although the request cuts down to a depth of 1.
        for (const PathMove &m : moves)
            EXPECT_EQ(m.z, 0.0);
    }
}

TEST(ReliefBoundary, BoundOffsetMovesTheBoundaryBeforeTheContainment)
{
    ReliefBoundaryWork work;
    // A positive bound offset grows the boundary from 0 to -3, then containment 0 brings the
    // tool's centre 2 back in, to -1.
    const std::vector<PathMove> grown =
        work.reliefBoundaryPasses(squareContour(0, 0, 40, 40), reliefRequest(Offset, 0, 3.0f));
    EXPECT_NEAR(xRangeOf(grown).min, -3.0 + 2.0, kTol);
    // The contours hold the moved boundary afterwards.
    ASSERT_EQ(work.contours().size(), 1u);
    EXPECT_NEAR(work.contours()[0].bounds.min.x, -3.0, kTol);

    // Runs on the same object as the grown case, so passes left over from there, starting at -1,
    // would pull the minimum below 3. Containment 2 adds no inset, so the centre follows the
    // boundary that was moved 3 in.
    const std::vector<PathMove> shrunk =
        work.reliefBoundaryPasses(squareContour(0, 0, 40, 40), reliefRequest(Offset, 2, -3.0f));
    EXPECT_NEAR(xRangeOf(shrunk).min, 3.0, kTol);
}

// The boundary the pass lines show must be the one the passes work within: the bound offset
// kept under the containment, and the same reach for every containment.
TEST(ReliefBoundary, ThePassLinesBoundaryIsTheOneThePassesWorkWithin)
{
    const double growth[] = {0.0, 4.0, 2.0}; // by containment: none, twice the reach, once
    for (std::int32_t containment = 0; containment <= 2; ++containment) {
        for (float boundOffset : {0.0f, 3.0f, -3.0f}) {
            SCOPED_TRACE("containment " + std::to_string(containment) + ", bound offset " +
                         std::to_string(boundOffset));
            const PathGenParams p = reliefRequest(Offset, containment, boundOffset);
            ReliefBoundaryWork work;
            const FlaggedContour boundary = work.boundaryOf(squareContour(0, 0, 40, 40), p);
            ASSERT_FALSE(boundary.points.empty());
            // With containment 1 and bound offset 3 the boundary starts at -3 - 4 = -7, and the
            // passes checked below start one reach further in, at -5.
            const double expectedMin = -boundOffset - growth[containment];
            EXPECT_NEAR(boundary.bounds.min.x, expectedMin, kTol);
            // Checks the opposite side on the other axis, so a boundary that was shifted instead
            // of grown would be noticed.
            EXPECT_NEAR(boundary.bounds.max.y, 40.0 - expectedMin, kTol);

            const std::vector<PathMove> passes =
                work.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p);
            // The inset from this boundary is the same 2 mm for each containment. The containment
            // acts only through how far the boundary was grown first.
            EXPECT_NEAR(xRangeOf(passes).min, boundary.bounds.min.x + 2.0, kTol);
        }
    }
}

TEST(ReliefBoundary, TaperedToolsReachWhatTheCutDepthGivesThem)
{
    // Containment 2 grows the boundary by exactly the reach.
    struct Case
    {
        const char *name;
        std::int32_t toolType;
        float angle; // full angle for type 2, half angle for type 3
        float tipRadius;
        float depth;
        float offset;
        double reach;
    };
    // Half of 90 degrees has a tangent of 1, so a 0.5 cut reaches 0.5, and a 5 deep one would
    // reach 5 but stops at the 2 mm radius. The engraving tool gives 0.25 + 0.5 = 0.75, and 0.25 +
    // 4 is capped at 2 again. The cylinder ignores the depth and adds the allowance: 2 + 1 = 3.
    const Case cases[] = {
        {"V bit, shallow cut: depth x tan(half angle)", 2, 90.0f, 0.0f, 0.5f, 0.0f, 0.5},
        {"V bit, deep cut: capped at the radius", 2, 90.0f, 0.0f, 5.0f, 0.0f, 2.0},
        {"engraving tool: tip radius added", 3, 45.0f, 0.25f, 0.5f, 0.0f, 0.75},
        {"engraving tool, deep: capped", 3, 45.0f, 0.25f, 4.0f, 0.0f, 2.0},
        {"cylinder plus allowance", 1, 0.0f, 0.0f, 1.0f, 1.0f, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams p = reliefRequest(Offset, 2, 0.0f);
        p.toolType = c.toolType;
        // The same number goes into both angle fields, and the tool type decides how it counts: 90
        // as a full angle for type 2, 45 as a half angle for type 3.
        p.toolAngle = c.angle;
        p.toolHalfAngle = c.angle;
        p.tipRadius = c.tipRadius;
        p.endDepth = c.depth;
        p.offset = c.offset;
        ReliefBoundaryWork work;
        const FlaggedContour boundary = work.boundaryOf(squareContour(0, 0, 40, 40), p);
        ASSERT_FALSE(boundary.points.empty());
        // The square starts at 0 and there is no bound offset, so the boundary's minimum is the
        // reach itself with its sign turned.
        EXPECT_NEAR(boundary.bounds.min.x, -c.reach, kTol);
    }
}

TEST(ReliefBoundary, StepFollowsTheRadiusTheToolTypeCutsWith)
{
    struct Case
    {
        std::int32_t toolType;
        double step;
    };
    // Step over 60 % of the diameter of the tip (3), the corner (7) or the tool; steps the ring
    // builder takes as they are (below 1.8 times the reach).
    for (const Case &c : {Case{3, 0.6}, Case{7, 1.8}, Case{1, 2.4}}) {
        SCOPED_TRACE(c.toolType);
        PathGenParams p = reliefRequest(Offset, 0, 0.0f);
        p.toolType = c.toolType;
        p.stepOver = 60.0;
        // The tip, corner and tool radii all differ, so using the wrong one shows in the step: 60
        // % of 1, 3 and 4 mm gives 0.6, 1.8 and 2.4.
        p.tipRadius = 0.5f;
        p.cornerRadius = 1.5f;
        p.toolHalfAngle = 45.0f;
        ReliefBoundaryWork work;
        // The limit of 15 stays short of the square's centre at 20, so only left sides are
        // collected, from the outermost ring inwards.
        const std::vector<double> rings =
            distinctXBelow(work.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p), 15.0);
        ASSERT_GE(rings.size(), 3u);
        // Only the gaps are compared, since the place of the first ring depends on the reach,
        // which differs between the tools.
        EXPECT_NEAR(rings[1] - rings[0], c.step, kTol);
        EXPECT_NEAR(rings[2] - rings[1], c.step, kTol);
    }
}

TEST(ReliefBoundary, ZigZagPassesStayOneReachInside)
{
    PathGenParams p = reliefRequest(TwoWay, 0, 0.0f);
    p.parallelAngle = 30.0f;
    ReliefBoundaryWork work;
    const std::vector<PathMove> moves =
        work.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p);
    // Makes sure there are enough moves for the loop below to mean something; it would pass
    // without checking anything on an empty list.
    ASSERT_GT(moves.size(), 10u);
    for (const PathMove &m : moves) {
        EXPECT_GE(m.x, 2.0 - kTol);
        EXPECT_LE(m.x, 38.0 + kTol);
        EXPECT_GE(m.y, 2.0 - kTol);
        EXPECT_LE(m.y, 38.0 + kTol);
    }

    // For a TwoWay request the outline is the region the lines fill, 2..38 here. An Offset request
    // with the same containment 0 and no bound offset hands back the boundary itself, 0..40.
    FlaggedContour outline;
    const Polylines lines =
        work.reliefBoundaryPassLines(squareContour(0, 0, 40, 40), p, outline);
    EXPECT_FALSE(lines.empty());
    // The fill's region: the boundary one reach in.
    EXPECT_NEAR(outline.bounds.min.x, 2.0, kTol);
    EXPECT_NEAR(outline.bounds.max.x, 38.0, kTol);
}

TEST(ReliefBoundary, RequestsThatCannotGivePassesGiveNone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *name;
        // A plain function pointer takes only lambdas without a capture, so the not-a-number value
        // is passed in as the second argument.
        void (*spoil)(PathGenParams &, float);
    };
    const Case cases[] = {
        {"zero step down", [](PathGenParams &p, float) { p.stepDown = 0.0f; }},
        {"path kind without relief passes", [](PathGenParams &p, float) { p.pathKind = OnLine; }},
        {"containment outside 0 to 2", [](PathGenParams &p, float) { p.toolContainment = 3; }},
        {"tool radius not a number", [](PathGenParams &p, float n) { p.toolRadius = n; }},
        {"zero tool radius", [](PathGenParams &p, float) { p.toolRadius = 0.0f; }},
        {"zero step over", [](PathGenParams &p, float) { p.stepOver = 0.0; }},
        {"infinite bound offset",
         [](PathGenParams &p, float) { p.boundOffset = std::numeric_limits<float>::infinity(); }},
        {"depth not a number", [](PathGenParams &p, float n) { p.endDepth = n; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a request that gives passes, so the one field spoiled next is the only
        // reason for an empty result.
        PathGenParams p = reliefRequest(Offset, 0, 0.0f);
        c.spoil(p, nan);
        ReliefBoundaryWork work;
        EXPECT_TRUE(work.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p).empty());
        // Filled with a square that the run would not produce, so the 5 found afterwards shows
        // that a refused request does not write to the outline.
        FlaggedContour outline = squareContour(5, 5, 6, 6);
        EXPECT_TRUE(
            work.reliefBoundaryPassLines(squareContour(0, 0, 40, 40), p, outline).empty());
        EXPECT_EQ(outline.bounds.min.x, 5.0f);
    }
}

TEST(ReliefBoundary, OffsetContourMovesOneContourToOneSide)
{
    ReliefBoundaryWork work;
    // The same variable serves both calls, so the 3.0 expected from the second one also shows that
    // the first left the distance unchanged.
    double distance = 3.0;
    const FlaggedContour out = work.offsetContour(squareContour(0, 0, 40, 40), distance, true);
    EXPECT_NEAR(out.bounds.min.x, -3.0, kTol);
    EXPECT_NEAR(out.bounds.max.y, 43.0, kTol);
    const FlaggedContour in = work.offsetContour(squareContour(0, 0, 40, 40), distance, false);
    EXPECT_NEAR(in.bounds.min.x, 3.0, kTol);
    EXPECT_TRUE(work.contours().empty()); // untouched

    // Half of the 40 mm side is 20, so moving each side in by 25 leaves no area and the contour
    // comes back without points.
    double beyondInradius = 25.0;
    EXPECT_TRUE(
        work.offsetContour(squareContour(0, 0, 40, 40), beyondInradius, false).points.empty());
    double notANumber = std::nan("");
    EXPECT_TRUE(
        work.offsetContour(squareContour(0, 0, 40, 40), notANumber, true).points.empty());
}

// ---- outline and triangle queries ----

// A triangle mesh of the kind from positions and index triples. The caller owns it.
std::unique_ptr<Mesh> triangleMesh(const std::vector<glm::vec3> &positions,
                                   const std::vector<std::uint32_t> &indices,
                                   int kind = MeshKind::Ordinary)
{
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->indices.setData(indices);
    return std::make_unique<Mesh>(geometry, nullptr, kind);
}

// A closed box with outward-facing triangles, counter-clockwise seen from outside.
std::unique_ptr<Mesh> boxMesh(float l, float w, float h)
{
    // Vertices 0 to 3 are the bottom corners, counter-clockwise from above, and each vertex i + 4
    // lies right above vertex i. The outline queries tell facing triangles by their winding, so a
    // flipped triple here would change which side counts as top.
    return triangleMesh(
        {{0, 0, 0}, {l, 0, 0}, {l, w, 0}, {0, w, 0}, {0, 0, h}, {l, 0, h}, {l, w, h}, {0, w, h}},
        {4, 5, 6, 4, 6, 7,   // top
         0, 2, 1, 0, 3, 2,   // bottom
         0, 1, 5, 0, 5, 4,   // front
         3, 7, 6, 3, 6, 2,   // back
         0, 4, 7, 0, 7, 3,   // left
         1, 2, 6, 1, 6, 5}); // right
}

// Twice the signed area of a loop in XY (counter-clockwise positive).
double doubleArea(const std::vector<glm::dvec3> &loop)
{
    double a = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const glm::dvec3 &p = loop[i];
        // The modulo joins the last point to the first, so the loop need not repeat its start. A
        // 30 x 20 rectangle gives 1200 counter-clockwise and -1200 clockwise.
        const glm::dvec3 &q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

TEST(MeshOutline, BoxSeenFromAboveAndBelow)
{
    // The outline and triangle queries work without a scene; the points then stay where the mesh
    // has them.
    ToolpathBuilder builder(nullptr);
    std::unique_ptr<Mesh> box = boxMesh(30, 20, 10);
    Box3 bounds;
    // Only the triangles facing the direction count. The two top ones share a diagonal, which is
    // not part of the outline, so a single loop of four corners is left.
    const auto top = builder.projectedContourLoops(box.get(), bounds, {0, 0, 1}, true);
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(top[0].size(), 4u);
    EXPECT_DOUBLE_EQ(doubleArea(top[0]), 2.0 * 600.0);
    for (const glm::dvec3 &p : top[0])
        EXPECT_EQ(p.z, 0.0);
    // The bounds keep the real height of the facing triangles, here just the top at z = 10, while
    // the loop points are flattened to z = 0.
    EXPECT_EQ(bounds.min, glm::vec3(0, 0, 10));
    EXPECT_EQ(bounds.max, glm::vec3(30, 20, 10));

    // The length of the direction does not matter, only where it points. The bottom's loop keeps
    // the sense of its triangles, which is clockwise in XY, so its area is negative.
    const auto bottom = builder.projectedContourLoops(box.get(), bounds, {0, 0, -5}, true);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_DOUBLE_EQ(doubleArea(bottom[0]), -2.0 * 600.0);

    // Walls have no area seen from above, whatever the direction.
    EXPECT_TRUE(builder.projectedContourLoops(box.get(), bounds, {1, 0, 0}, true).empty());
}

TEST(MeshOutline, UnusableDirectionGivesNothingAndLeavesTheBounds)
{
    ToolpathBuilder builder(nullptr);
    std::unique_ptr<Mesh> box = boxMesh(30, 20, 10);
    const float inf = std::numeric_limits<float>::infinity();
    for (const glm::vec3 &d :
         {glm::vec3(0, 0, 0), glm::vec3(0, 0, inf), glm::vec3(0, std::nanf(""), 1)}) {
        // A new box for each direction: it starts out empty and must still be empty after the
        // refused query.
        Box3 bounds;
        EXPECT_TRUE(builder.projectedContourLoops(box.get(), bounds, d, true).empty());
        EXPECT_TRUE(bounds.isEmpty());
    }
}

TEST(MeshOutline, PlateWithAHoleGivesTwoLoopsOfOppositeSense)
{
    // A 30 mm plate around a 10 mm hole, two triangles per side of the ring.
    const std::vector<glm::vec3> p = {{0, 0, 1},   {30, 0, 1},  {30, 30, 1}, {0, 30, 1},
                                      {10, 10, 1}, {20, 10, 1}, {20, 20, 1}, {10, 20, 1}};
    std::vector<std::uint32_t> idx;
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Outer corners are 0 to 3 and the matching hole corners 4 to 7. Each k covers the strip
        // between one outer and one inner edge, and the modulo closes the ring: k = 3 gives outer
        // 3, 0 and inner 7, 4.
        const std::uint32_t o0 = k, o1 = (k + 1) % 4, i0 = 4 + k, i1 = 4 + (k + 1) % 4;
        idx.insert(idx.end(), {o0, o1, i1, o0, i1, i0});
    }
    std::unique_ptr<Mesh> plate = triangleMesh(p, idx);
    ToolpathBuilder builder(nullptr);
    Box3 bounds;
    const auto loops = builder.projectedContourLoops(plate.get(), bounds, {0, 0, 1}, true);
    ASSERT_EQ(loops.size(), 2u);
    std::vector<double> areas = {doubleArea(loops[0]), doubleArea(loops[1])};
    // Sorted because the order of the loops is not part of the check. The hole runs clockwise and
    // comes first with -200, then the outer edge with 1800.
    std::sort(areas.begin(), areas.end());
    EXPECT_DOUBLE_EQ(areas[0], -2.0 * 100.0);
    EXPECT_DOUBLE_EQ(areas[1], 2.0 * 900.0);
}

TEST(MeshOutline, LoopsTouchingAtOneVertexAreBothFound)
{
    // Two squares sharing the corner (10, 10): that vertex has two edges in and two out.
    std::unique_ptr<Mesh> pair = triangleMesh(
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}},
        {0, 1, 2, 0, 2, 3, 2, 4, 5, 2, 5, 6});
    ToolpathBuilder builder(nullptr);
    Box3 bounds;
    // Vertex 2 belongs to all four triangles. A walk that took the wrong way out there would join
    // both squares into one loop of eight points, so each must come back alone with four points
    // and twice 100 as its area.
    const auto loops = builder.projectedContourLoops(pair.get(), bounds, {0, 0, 1}, true);
    ASSERT_EQ(loops.size(), 2u);
    for (const auto &loop : loops) {
        EXPECT_EQ(loop.size(), 4u);
        EXPECT_DOUBLE_EQ(doubleArea(loop), 200.0);
    }
}

TEST(MeshOutline, ChildrenCountAndTheWorkFrameMovesThePoints)
{
    Scene scene;
    const std::string node = scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "");
    AxisNodeMesh *axis = scene.findAxisNodeMesh(node);
    ASSERT_NE(axis, nullptr);
    axis->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)), true);
    // The node's world matrix must be up to date before the query, which uses it to bring the
    // points into the work frame.
    axis->updateMatrixWorld();

    auto group = std::make_unique<Mesh>("group");
    // release() keeps the unique_ptr from deleting the box while it hangs in the group.
    Mesh *box = boxMesh(30, 20, 10).release();
    group->add(box);
    group->updateMatrixWorld();
    ToolpathBuilder builder(&scene);

    Box3 bounds;
    // The flag true asks for work coordinates, so the world corner (0, 0) becomes (-10, -20). With
    // false, as in the second query, the points stay in world coordinates.
    const auto moved = builder.projectedContourLoops(group.get(), bounds, {0, 0, 1}, true);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(bounds.min, glm::vec3(-10, -20, 10));
    const auto kept = builder.projectedContourLoops(group.get(), bounds, {0, 0, 1}, false);
    ASSERT_EQ(kept.size(), 1u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Points are compared index by index, so both queries must also start at the same corner
        // and run the same way round.
        EXPECT_DOUBLE_EQ(moved[0][i].x, kept[0][i].x - 10.0);
        EXPECT_DOUBLE_EQ(moved[0][i].y, kept[0][i].y - 20.0);
    }
}

TEST(MeshTriangles, FaceSelectionPicksTheTrianglesOfTheSelectedFaces)
{
    // Two triangles, face 1 and face 2; a third straddles both and counts only with both.
    std::unique_ptr<Mesh> faces =
        triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                     {0, 1, 2, 3, 4, 5, 0, 1, 5}, MeshKind::FaceSelectable);
    // Face ids are stored per vertex and not per triangle. The third triangle uses vertices 0, 1
    // and 5 and so carries the ids 1, 1 and 2.
    faces->geometry->face_id.setData(std::vector<float>{1, 1, 1, 2, 2, 2});
    ToolpathBuilder builder(nullptr);

    struct Case
    {
        const char *name;
        int picked;
        std::vector<int> selected;
        std::vector<double> xs; // the x of each corner returned
    };
    // Positive ids in the list decide; without one, a positive picked face does; with neither, all
    // triangles come back. The straddling triangle adds the x values 0, 1, 5, so it can be seen
    // only in the rows with both faces or with no usable selection.
    const Case cases[] = {
        {"no selection: every triangle", -1, {}, {0, 1, 0, 5, 6, 5, 0, 1, 5}},
        {"picked face", 2, {}, {5, 6, 5}},
        {"the list wins over the picked face", 2, {1}, {0, 1, 0}},
        {"both faces listed", -1, {2, 1}, {0, 1, 0, 5, 6, 5, 0, 1, 5}},
        {"a face listed twice counts once", -1, {1, 1}, {0, 1, 0}},
        // Ids of 0 or less (a scene file, a stored choice) name no face.
        {"a listed 0 leaves the picked face", 2, {0}, {5, 6, 5}},
        {"nothing positive: every triangle", 0, {-1, 0}, {0, 1, 0, 5, 6, 5, 0, 1, 5}},
        {"a picked face below 1: every triangle", -2, {}, {0, 1, 0, 5, 6, 5, 0, 1, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        faces->pickedFace = c.picked;
        faces->selectedFaces = c.selected;
        Box3 bounds;
        const std::vector<glm::dvec2> corners = builder.meshTrianglesXY(faces.get(), bounds, true);
        // The sizes must match before the loop below, which indexes xs by the corner count.
        ASSERT_EQ(corners.size(), c.xs.size());
        for (std::size_t i = 0; i < corners.size(); ++i)
            EXPECT_EQ(corners[i].x, c.xs[i]);
        // The relief's pieces carry the same selection.
        const std::vector<glm::vec3> relief = builder.triangleCorners(faces.get(), false);
        ASSERT_EQ(relief.size(), c.xs.size());
        for (std::size_t i = 0; i < relief.size(); ++i)
            EXPECT_EQ(relief[i].x, c.xs[i]);
    }
    // An index past the positions drops only its triangle.
    faces->pickedFace = -1;
    faces->selectedFaces = {};
    // Index 60 lies past the six positions, so the triangle 0, 1, 60 goes and 3, 4, 5 stays. The
    // first corner (5, 0) tells which one was kept.
    faces->geometry->indices.values = {0, 1, 60, 3, 4, 5};
    Box3 bounds;
    const std::vector<glm::dvec2> corners = builder.meshTrianglesXY(faces.get(), bounds, true);
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(corners[0], glm::dvec2(5, 0));
}

TEST(MeshTriangles, HiddenMeshesAreLeftOut)
{
    auto group = std::make_unique<Mesh>("group");
    Mesh *shown = triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}).release();
    Mesh *hidden = triangleMesh({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {0, 1, 2}).release();
    Mesh *belowHidden = triangleMesh({{9, 0, 0}, {8, 0, 0}, {9, 1, 0}}, {0, 1, 2}).release();
    group->add(shown);
    group->add(hidden);
    hidden->add(belowHidden);
    group->updateMatrixWorld();
    // Only this mesh's own flag is cleared. belowHidden keeps its flag and is left out because of
    // its parent.
    hidden->setVisible(false);
    ToolpathBuilder builder(nullptr);

    Box3 bounds;
    const std::vector<glm::dvec2> corners = builder.visibleMeshTrianglesXY(group.get(), bounds);
    ASSERT_EQ(corners.size(), 3u);
    // The bounds follow the same rule: the hidden triangles reach x = 6 and x = 9 but do not widen
    // the box.
    EXPECT_EQ(bounds.max.x, 1.0f);
    // Asked below a hidden parent: nothing.
    EXPECT_TRUE(builder.visibleMeshTrianglesXY(belowHidden, bounds).empty());
    // Without the visibility rule all three count.
    EXPECT_EQ(builder.meshTrianglesXY(group.get(), bounds, true).size(), 9u);
}

TEST(MeshTriangles, IndexesBeyondThePositionsAreSkipped)
{
    // Seven indices over three positions: 0, 1, 2 is good, 0, 1, 7 points past the end, and the
    // lone 5 makes no full triangle. One triangle is left, which gives three corners and one loop.
    std::unique_ptr<Mesh> broken =
        triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 7, 5});
    ToolpathBuilder builder(nullptr);
    Box3 bounds;
    EXPECT_EQ(builder.meshTrianglesXY(broken.get(), bounds, false).size(), 3u);
    EXPECT_EQ(builder.projectedContourLoops(broken.get(), bounds, {0, 0, 1}, false).size(), 1u);
}

// ---- support-tab markers ----

class TabMarkerTest : public ::testing::Test
{
protected:
    // A marker in the scene, its geometry a 1 mm square; the scene holds it.
    SupportTabItem tabWithMarker()
    {
        auto *marker = new Mesh(new TriangleGeometry(0.0f, 0.0f, 0.5f), nullptr, 1);
        // Placed away from the origin, so a marker rebuilt around the scene's origin instead of
        // its own would show in the width check.
        marker->setPosition({7, 8, 0});
        scene.add(marker);
        SupportTabItem tab;
        // The tab knows its marker only by this id, and the builder has to find the mesh in the
        // scene again through it.
        tab.meshId = marker->id;
        tab.shape = 0;
        tab.length = 1.0f;
        tab.width = 0.5f;
        return tab;
    }

    // Reads the geometry's own coordinates, so the marker's position at (7, 8) does not enter the
    // range.
    static XRange markerWidth(const Mesh &marker)
    {
        XRange r;
        for (const glm::vec3 &p : marker.geometry->position.values) {
            r.min = std::min(r.min, double(p.x));
            r.max = std::max(r.max, double(p.x));
        }
        return r;
    }

    Scene scene;
};

TEST_F(TabMarkerTest, SettingsReachEveryTabWhoseMarkerExists)
{
    std::vector<SupportTabItem> tabs = {tabWithMarker(), tabWithMarker(), tabWithMarker()};
    // Breaks the link of the middle tab, so the update of the third one shows that a missing
    // marker does not end the loop.
    tabs[1].meshId = "no such mesh";
    ToolpathBuilder builder(&scene);
    builder.setTabShape(5, 4.0f, 2.5f, tabs);

    for (std::size_t i : {0u, 2u}) {
        // setTabShape was given 5 but stores 1, whereas applyTabTemplate keeps a 5 as it is.
        EXPECT_EQ(tabs[i].shape, 1);
        EXPECT_EQ(tabs[i].length, 4.0f);
        EXPECT_EQ(tabs[i].width, 2.5f);
        const Mesh *marker = scene.findMeshRecursive(tabs[i].meshId);
        ASSERT_NE(marker, nullptr);
        // A square 4 mm wide about the marker's own origin.
        const XRange r = markerWidth(*marker);
        EXPECT_EQ(r.min, -2.0);
        EXPECT_EQ(r.max, 2.0);
    }
    // A tab without a marker keeps all its old settings, so the stored sizes and the drawn markers
    // do not drift apart.
    EXPECT_EQ(tabs[1].shape, 0);
    EXPECT_EQ(tabs[1].length, 1.0f);
    EXPECT_EQ(tabs[1].width, 0.5f);
}

TEST_F(TabMarkerTest, TemplateShapeIsStoredAsItIs)
{
    std::vector<SupportTabItem> tabs = {tabWithMarker()};
    SupportTabItem tmpl;
    tmpl.shape = 5;
    tmpl.length = 6.0f;
    tmpl.width = 1.5f;
    ToolpathBuilder builder(&scene);
    builder.applyTabTemplate(tmpl, tabs);
    EXPECT_EQ(tabs[0].shape, 5);
    EXPECT_EQ(tabs[0].length, 6.0f);
    EXPECT_EQ(tabs[0].width, 1.5f);
    // The marker is redrawn from the template's length: 6 mm about its own origin ends at x = 3.
    EXPECT_EQ(markerWidth(*scene.findMeshRecursive(tabs[0].meshId)).max, 3.0);
}

TEST_F(TabMarkerTest, SizesThatAreNotNumbersChangeNothing)
{
    std::vector<SupportTabItem> tabs = {tabWithMarker()};
    ToolpathBuilder builder(&scene);
    // Each bad value is tried once as the length and once as the width, with a good value in the
    // other place.
    for (float bad : {std::nanf(""), -1.0f, std::numeric_limits<float>::infinity()}) {
        builder.setTabShape(1, bad, 1.0f, tabs);
        // The length of 2 is usable here, so the old length of 1 found below shows that nothing is
        // stored before the width has been checked too.
        builder.setTabShape(1, 2.0f, bad, tabs);
    }
    EXPECT_EQ(tabs[0].shape, 0);
    EXPECT_EQ(tabs[0].length, 1.0f);
    // Still half of the first 1 mm square, so the marker was not redrawn either.
    EXPECT_EQ(markerWidth(*scene.findMeshRecursive(tabs[0].meshId)).max, 0.5);
}

} // namespace
} // namespace preview

// The builder's relief boundaries, its outline and triangle queries on model meshes and its
// support-tab marker updates.

#include <preview/ToolpathBuilder.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/TriangleGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace toolpath {
namespace {

constexpr double kTol = 2e-3; // the ring builder works on a 1e-4 grid with round joins

// ---- relief boundaries ----

FlaggedContour squareContour(double x0, double y0, double x1, double y1)
{
    return FlaggedContour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// A 4 mm cylindrical tool clearing by rings 2 mm apart, one layer.
PathGenParams reliefRequest(PathKind kind, std::int32_t containment, float boundOffset)
{
    PathGenParams p;
    p.pathKind = kind;
    p.toolType = 1;
    p.toolRadius = 2.0f;
    p.stepOver = 50.0;
    p.stepDown = 1.0f;
    p.startDepth = 0.0f;
    p.endDepth = 1.0f;
    p.clearDirection = 5; // rings as built
    p.toolContainment = containment;
    p.boundOffset = boundOffset;
    return p;
}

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
        if (m.x < limit && std::none_of(out.begin(), out.end(),
                                        [&m](double v) { return std::fabs(v - m.x) < kTol; }))
            out.push_back(m.x);
    }
    std::sort(out.begin(), out.end());
    return out;
}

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
        ToolpathBuilder builder(nullptr);
        const std::vector<PathMove> moves = builder.reliefBoundaryPasses(
            squareContour(0, 0, 40, 40), reliefRequest(Offset, c.containment, 0.0f));
        ASSERT_FALSE(moves.empty());
        const XRange r = xRangeOf(moves);
        EXPECT_NEAR(r.min, c.outerX, kTol);
        EXPECT_NEAR(r.max, 40.0 - c.outerX, kTol);
        for (const PathMove &m : moves)
            EXPECT_EQ(m.z, 0.0);
    }
}

TEST(ReliefBoundary, BoundOffsetMovesTheBoundaryBeforeTheContainment)
{
    ToolpathBuilder builder(nullptr);
    const std::vector<PathMove> grown =
        builder.reliefBoundaryPasses(squareContour(0, 0, 40, 40), reliefRequest(Offset, 0, 3.0f));
    EXPECT_NEAR(xRangeOf(grown).min, -3.0 + 2.0, kTol);
    // The contours hold the moved boundary afterwards.
    ASSERT_EQ(builder.contours().size(), 1u);
    EXPECT_NEAR(builder.contours()[0].bounds.min.x, -3.0, kTol);

    const std::vector<PathMove> shrunk =
        builder.reliefBoundaryPasses(squareContour(0, 0, 40, 40), reliefRequest(Offset, 2, -3.0f));
    EXPECT_NEAR(xRangeOf(shrunk).min, 3.0, kTol);
}

// The preview's boundary must be the one the passes work within: the bound offset kept under
// the containment, and the same reach for every containment.
TEST(ReliefBoundary, BoundaryContourAgreesWithThePasses)
{
    const double growth[] = {0.0, 4.0, 2.0}; // by containment: none, twice the reach, once
    for (std::int32_t containment = 0; containment <= 2; ++containment) {
        for (float boundOffset : {0.0f, 3.0f, -3.0f}) {
            SCOPED_TRACE("containment " + std::to_string(containment) + ", bound offset " +
                         std::to_string(boundOffset));
            const PathGenParams p = reliefRequest(Offset, containment, boundOffset);
            ToolpathBuilder builder(nullptr);
            for (bool outside : {true, false}) {
                const FlaggedContour boundary =
                    builder.reliefBoundaryContour(squareContour(0, 0, 40, 40), p, outside);
                ASSERT_FALSE(boundary.points.empty());
                const double expectedMin = -boundOffset - growth[containment];
                EXPECT_NEAR(boundary.bounds.min.x, expectedMin, kTol);
                EXPECT_NEAR(boundary.bounds.max.y, 40.0 - expectedMin, kTol);

                FlaggedContour outline;
                builder.reliefBoundaryPassLines(squareContour(0, 0, 40, 40), p, outline);
                EXPECT_NEAR(outline.bounds.min.x, boundary.bounds.min.x, 1e-6);
                EXPECT_NEAR(outline.bounds.max.x, boundary.bounds.max.x, 1e-6);
                EXPECT_EQ(outline.points.size(), boundary.points.size());

                const std::vector<PathMove> passes =
                    builder.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p);
                EXPECT_NEAR(xRangeOf(passes).min, boundary.bounds.min.x + 2.0, kTol);
            }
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
        p.toolAngle = c.angle;
        p.toolHalfAngle = c.angle;
        p.tipRadius = c.tipRadius;
        p.endDepth = c.depth;
        p.offset = c.offset;
        ToolpathBuilder builder(nullptr);
        const FlaggedContour boundary =
            builder.reliefBoundaryContour(squareContour(0, 0, 40, 40), p, true);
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
        p.tipRadius = 0.5f;
        p.cornerRadius = 1.5f;
        p.toolHalfAngle = 45.0f;
        ToolpathBuilder builder(nullptr);
        const std::vector<double> rings =
            distinctXBelow(builder.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p), 15.0);
        ASSERT_GE(rings.size(), 3u);
        EXPECT_NEAR(rings[1] - rings[0], c.step, kTol);
        EXPECT_NEAR(rings[2] - rings[1], c.step, kTol);
    }
}

TEST(ReliefBoundary, ZigZagPassesStayOneReachInside)
{
    PathGenParams p = reliefRequest(TwoWay, 0, 0.0f);
    p.parallelAngle = 30.0f;
    ToolpathBuilder builder(nullptr);
    const std::vector<PathMove> moves =
        builder.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p);
    ASSERT_GT(moves.size(), 10u);
    for (const PathMove &m : moves) {
        EXPECT_GE(m.x, 2.0 - kTol);
        EXPECT_LE(m.x, 38.0 + kTol);
        EXPECT_GE(m.y, 2.0 - kTol);
        EXPECT_LE(m.y, 38.0 + kTol);
    }

    FlaggedContour outline;
    const Polylines lines =
        builder.reliefBoundaryPassLines(squareContour(0, 0, 40, 40), p, outline);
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
        PathGenParams p = reliefRequest(Offset, 0, 0.0f);
        c.spoil(p, nan);
        ToolpathBuilder builder(nullptr);
        EXPECT_TRUE(builder.reliefBoundaryPasses(squareContour(0, 0, 40, 40), p).empty());
        FlaggedContour outline = squareContour(5, 5, 6, 6);
        EXPECT_TRUE(
            builder.reliefBoundaryPassLines(squareContour(0, 0, 40, 40), p, outline).empty());
        EXPECT_EQ(outline.bounds.min.x, 5.0f);
    }
}

TEST(ReliefBoundary, OffsetContourMovesOneContourToOneSide)
{
    ToolpathBuilder builder(nullptr);
    double distance = 3.0;
    const FlaggedContour out = builder.offsetContour(squareContour(0, 0, 40, 40), distance, true);
    EXPECT_NEAR(out.bounds.min.x, -3.0, kTol);
    EXPECT_NEAR(out.bounds.max.y, 43.0, kTol);
    const FlaggedContour in = builder.offsetContour(squareContour(0, 0, 40, 40), distance, false);
    EXPECT_NEAR(in.bounds.min.x, 3.0, kTol);
    EXPECT_TRUE(builder.contours().empty()); // untouched

    double beyondInradius = 25.0;
    EXPECT_TRUE(
        builder.offsetContour(squareContour(0, 0, 40, 40), beyondInradius, false).points.empty());
    double notANumber = std::nan("");
    EXPECT_TRUE(
        builder.offsetContour(squareContour(0, 0, 40, 40), notANumber, true).points.empty());
}

} // namespace
} // namespace toolpath

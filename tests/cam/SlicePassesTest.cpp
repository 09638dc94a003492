// One slice of the 3D pocket at z 0, as its job makes it: the region a tool may clear from the
// slice's contours and one level of passes over it.

#include <cam/SlicePasses.h>

#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace toolpath;

namespace {

// A closed ring: the first corner is repeated at the end. Every rectangle runs the same way round,
// outer or island, so winding doesn't tell the two apart.
FlaggedContour rect(double x0, double y0, double x1, double y1)
{
    return FlaggedContour({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// Compares only the extent, so extra points or a different start point on the ring make no
// difference.
void expectBox(const FlaggedContour &c, double x0, double y0, double x1, double y1)
{
    ASSERT_FALSE(c.points.empty());
    // The box starts inside out, so the first point sets all four sides.
    double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const glm::dvec2 &p : c.points) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    EXPECT_NEAR(box[0], x0, 1e-3);
    EXPECT_NEAR(box[1], y0, 1e-3);
    EXPECT_NEAR(box[2], x1, 1e-3);
    EXPECT_NEAR(box[3], y1, 1e-3);
}

// With radius 1 and allowance 0.5, a pass along a wall runs 1.5 from it, the distance the pass
// test measures.
PathGenParams clearingRequest()
{
    PathGenParams p;
    p.pathKind = Offset;
    p.toolType = 1;
    p.toolRadius = 1.0f;
    p.stepOver = 50.0;
    p.stepDown = 1.0f;
    p.radialAllowance = 0.5f;
    return p;
}

TEST(SliceRegion, WithoutOffsetTheContoursStayAsTheyAre)
{
    // The first flag is off, so the request's allowance of 0.5 must leave both rings unmoved.
    const std::vector<FlaggedContour> made = cam::sliceRegionContours(
        {rect(0, 0, 10, 10), rect(4, 4, 6, 6)}, {}, clearingRequest(), false, false);
    ASSERT_EQ(made.size(), 2u);
    expectBox(made[0], 0, 0, 10, 10);
    expectBox(made[1], 4, 4, 6, 6);
}

TEST(SliceRegion, TheOuterContourGrowsWhateverItsPlace)
{
    // The island comes first: the outer is found by nesting, not by order.
    struct Case
    {
        std::int32_t containment;
        // With allowance 0.5 and reach 1: 2 * 0.5 + 2 * 1 = 3, and for containment 2, 2 * 0.5 + 1
        // = 2.
        double grow; // twice the allowance plus the reach, once for containment 2
    };
    for (const Case c : {Case{1, 3.0}, Case{2, 2.0}}) {
        SCOPED_TRACE(c.containment);
        PathGenParams p = clearingRequest();
        p.toolContainment = c.containment;
        const std::vector<FlaggedContour> made = cam::sliceRegionContours(
            {rect(4, 4, 6, 6), rect(0, 0, 10, 10)}, {}, p, true, false);
        ASSERT_EQ(made.size(), 2u);
        // The outer comes back first though it was given second; for a growth of 3 it spans -3 to
        // 13. The island keeps its size.
        expectBox(made[0], -c.grow, -c.grow, 10 + c.grow, 10 + c.grow);
        expectBox(made[1], 4, 4, 6, 6);
    }
}

TEST(SliceRegion, AnObstacleCoveringTheRegionLeavesOnlyTheIslands)
{
    PathGenParams p = clearingRequest();
    p.toolContainment = 1;
    // The obstacle covers even the outer grown to -3 to 13, so nothing of that is left. The island
    // lies under the obstacle too, yet stays whole.
    const std::vector<FlaggedContour> made = cam::sliceRegionContours(
        {rect(0, 0, 10, 10), rect(4, 4, 6, 6)}, {rect(-20, -20, 30, 30)}, p, true, true);
    ASSERT_EQ(made.size(), 1u);
    expectBox(made[0], 4, 4, 6, 6);
}

TEST(SlicePasses, PassesStayOneReachAndTheAllowanceInside)
{
    for (std::int32_t kind : {static_cast<std::int32_t>(TwoWay), static_cast<std::int32_t>(Offset)}) {
        SCOPED_TRACE(kind);
        PathGenParams p = clearingRequest();
        p.pathKind = kind;
        const std::vector<PathMove> moves = cam::slicePasses({rect(0, 0, 10, 10)}, p, 0);
        ASSERT_FALSE(moves.empty());
        double nearest = INFINITY;
        for (const PathMove &m : moves) {
            // Travel moves may cross the margin; only cuts are measured.
            if (m.kind != gcode::kCutMoveKind)
                continue;
            // Distance to the nearest side, negative for a cut outside the square.
            const double wall = std::min({m.x, m.y, 10.0 - m.x, 10.0 - m.y});
            EXPECT_GE(wall, 1.5 - 1e-3) << m.x << " " << m.y;
            EXPECT_EQ(m.z, 0.0);
            nearest = std::min(nearest, wall);
        }
        // The bound above would also accept passes too far in; this one needs a cut that reaches
        // the margin. With no cuts at all, nearest stays infinite and fails here.
        EXPECT_NEAR(nearest, 1.5, 1e-2);
    }
}

TEST(SlicePasses, NoPassesWithoutStepDownAndAnErrorForNonFiniteValues)
{
    PathGenParams p = clearingRequest();
    p.stepDown = 0.0f;
    EXPECT_TRUE(cam::slicePasses({rect(0, 0, 10, 10)}, p, 0).empty());
    EXPECT_TRUE(cam::slicePasses({}, clearingRequest(), 0).empty());
    // A fresh request restores the step down, so the allowance is the only bad value left.
    p = clearingRequest();
    p.radialAllowance = NAN;
    EXPECT_THROW(cam::slicePasses({rect(0, 0, 10, 10)}, p, 0), ToolpathError);
    EXPECT_THROW(cam::sliceRegionContours({rect(0, 0, 10, 10)}, {}, p, true, false), ToolpathError);
}

} // namespace

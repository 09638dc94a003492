// How closed paths lie to each other, segment crossing tests and the pair intersection.

#include "GeometryTestSupport.h"

#include <geometry/ClipperHelper.h>
#include <geometry/FlaggedContour.h>
#include <geometry/GeometryError.h>

#include <gtest/gtest.h>

#include <ostream>

using namespace GeometryTest;
using Utility::ClipperHelper;
using Utility::PathRelation;

namespace {

// One row of the table. The expected value reads in argument order: SecondInside means that second
// lies within first. GoogleTest appends name to the test name, so it must be unique and hold only
// letters, digits and underscores.
struct RelationCase
{
    std::string name;
    Clip::PathD first;
    Clip::PathD second;
    PathRelation expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const RelationCase &c, std::ostream *os) { *os << c.name; }

std::vector<RelationCase> relationCases()
{
    // The arms cover x from 0 to 3 and from 7 to 10, with a gap between them above y = 3. The bar
    // from x = 1 to 9 has all four corners in the arms, so testing vertices alone would wrongly
    // find it inside.
    const Clip::PathD u{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
    return {
        {"IdenticalSquaresTouchEverywhere", square(0, 0, 10), square(0, 0, 10), PathRelation::Other},
        {"SmallInsideBig", square(0, 0, 10), square(2, 2, 6), PathRelation::SecondInside},
        {"BigAroundSmall", square(2, 2, 6), square(0, 0, 10), PathRelation::FirstInside},
        {"FarApart", square(0, 0, 1), square(50, 50, 1), PathRelation::Apart},
        {"Overlapping", square(0, 0, 10), square(5, 5, 10), PathRelation::Other},
        // No vertex of either bar lies inside the other: only their edges show the crossing.
        {"CrossingBars", rect(0, 4, 20, 2), rect(9, -5, 2, 20), PathRelation::Other},
        // Both ends of the bar sit in the arms of the U, but the bar spans its gap.
        {"BarAcrossTheGapOfAU", u, rect(1, 6, 8, 1), PathRelation::Other},
        {"BarInsideOneArmOfAU", u, rect(1, 4, 1, 4), PathRelation::SecondInside},
        {"TwoPointPathInsideSquare", square(0, 0, 10), {{2, 2}, {3, 3}},
         PathRelation::SecondInside},
        {"VertexOnTheOtherEdge", square(0, 0, 10), {{10, 5}, {12, 4}, {12, 6}}, PathRelation::Other},
    };
}

class PathRelationTable : public ::testing::TestWithParam<RelationCase>
{
};

TEST_P(PathRelationTable, ClassifiesTheCase)
{
    ClipperHelper helper;
    const RelationCase &c = GetParam();
    EXPECT_EQ(helper.pathRelation(c.first, c.second), c.expected);
    // The relation does not depend on where either ring starts or on its direction.
    Clip::PathD rotated = c.second;
    // Moves the first vertex to the end; the reversal then flips the direction. Dereferencing past
    // begin() needs a non-empty path, which each row of the table provides.
    std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    std::reverse(rotated.begin(), rotated.end());
    EXPECT_EQ(helper.pathRelation(c.first, rotated), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PathRelationTable, ::testing::ValuesIn(relationCases()),
                         [](const auto &tested) { return tested.param.name; });

TEST(PathRelation, EmptyPathThrows)
{
    ClipperHelper helper;
    // An empty path is refused in either position.
    EXPECT_THROW(helper.pathRelation({}, square(0, 0, 1)), GeometryError);
    EXPECT_THROW(helper.pathRelation(square(0, 0, 1), {}), GeometryError);
}

TEST(PathRelation, ClosedPolylinesKeepTheirRepeatedPoint)
{
    ClipperHelper helper;
    // These rectangles carry their first point again at the end; that zero-length closing edge
    // must not change the result. The second pair repeats the crossing bars from the table.
    EXPECT_EQ(helper.polylineRelation(rectPolyline(0, 0, 10, 10), rectPolyline(2, 2, 1, 1)),
              PathRelation::SecondInside);
    EXPECT_EQ(helper.polylineRelation(rectPolyline(0, 4, 20, 2), rectPolyline(9, -5, 2, 20)),
              PathRelation::Other);
}

TEST(SegmentCrossesPaths, TouchingCountsParallelDoesNot)
{
    ClipperHelper helper;
    const Clip::PathsD rings{square(0, 0, 10)};
    Clip::PathD crossed;
    EXPECT_TRUE(helper.segmentCrossesPaths(rings, -5, 5, 0, 5, crossed)); // ends on an edge
    // On a hit the last argument receives the ring that was met.
    EXPECT_EQ(crossed, rings[0]);
    crossed.clear();
    EXPECT_TRUE(helper.segmentCrossesPaths(rings, -1, -1, 1, 1, crossed)); // through a vertex
    // The argument resets crossed before the call, so the next check shows that a miss leaves it
    // empty. The segment lies on the bottom edge but stops short of both side edges.
    EXPECT_FALSE(helper.segmentCrossesPaths(rings, 2, 0, 8, 0, crossed = {})); // along an edge
    EXPECT_TRUE(crossed.empty());
    // Only edges count, not the area: a segment wholly within the ring meets none.
    EXPECT_FALSE(helper.segmentCrossesPaths(rings, 2, 2, 8, 8, crossed)); // inside
    EXPECT_FALSE(helper.segmentCrossesPaths(rings, 5, 5, 5, 5, crossed)); // zero length
}

TEST(SegmentCrossesPaths, TestsTheClosingEdgeOfAnOpenListedRing)
{
    ClipperHelper helper;
    // The edge from (0, 10) back to (0, 0) is only implied.
    const Clip::PathsD rings{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, square(50, 50, 1)};
    Clip::PathD crossed;
    // At y = 5, running from x = -1 to 1, the segment can only meet the left side, which is the
    // implied edge.
    EXPECT_TRUE(helper.segmentCrossesPaths(rings, -1, 5, 1, 5, crossed));
    EXPECT_EQ(crossed, rings[0]);
    // This segment misses the first ring, so crossed, still holding that ring, must be overwritten
    // with the second.
    EXPECT_TRUE(helper.segmentCrossesPaths(rings, 49, 50.5, 52, 50.5, crossed));
    EXPECT_EQ(crossed, rings[1]);
    EXPECT_TRUE(helper.segmentCrossesContours({FlaggedContour(toPolyline(rings[0]))}, -1, 5, 1, 5));
    EXPECT_FALSE(helper.segmentCrossesContours({FlaggedContour(toPolyline(rings[0]))}, 1, 5, 2, 5));
}

TEST(IsCounterClockwise, FollowsTheSignedArea)
{
    ClipperHelper helper;
    EXPECT_FALSE(helper.isCounterClockwise(rectPolyline(0, 0, 1, 1, true)));
    EXPECT_TRUE(helper.isCounterClockwise(rectPolyline(0, 0, 1, 1)));
    // Two points enclose no area, and zero counts as counter-clockwise.
    EXPECT_TRUE(helper.isCounterClockwise({{0, 0}, {1, 1}}));
}

TEST(IntersectPolylinePair, GivesTheCommonSquareOpenAndFloatRounded)
{
    ClipperHelper helper;
    // Only the first two rings take part: the third shares nothing with the second, so including
    // it would leave no common area. The overlap runs from 5.1 to 10, a side of 4.9.
    const Polylines out = helper.intersectPolylinePair(
        {rectPolyline(0, 0, 10, 10), rectPolyline(5.1, 5.1, 10, 10), rectPolyline(0, 0, 1, 1)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].front(), out[0].back());
    EXPECT_NEAR(regionArea({toPath(out[0])}), 4.9 * 4.9, 1e-3);
    // A coordinate survives the trip through float unchanged only if it was already rounded to
    // float precision; the double 5.1 would not.
    for (const glm::dvec2 &p : out[0])
        EXPECT_EQ(p.x, static_cast<double>(static_cast<float>(p.x)));
    // A second path without area gives nothing, and so does a list with no second path.
    EXPECT_TRUE(helper.intersectPolylinePair({rectPolyline(0, 0, 1, 1), {{0, 0}, {1, 1}}}).empty());
    EXPECT_TRUE(helper.intersectPolylinePair({rectPolyline(0, 0, 1, 1)}).empty());
}

} // namespace

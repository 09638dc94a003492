// Closed contours rebuilt from polylines, their merge by union and triangle grouping.

#include "GeometryTestSupport.h"

#include <geometry/ContourRebuild.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace contourrebuild {

using glm::dvec2;

// The closed form the rebuilt contours take: the first point is repeated at the end.
const Polyline kTriangleRing{{0, 0}, {1, 0}, {1, 1}, {0, 0}};

// Counter-clockwise for a positive side and left open. It starts at (x, y), which lets a test
// recognise a square by its first point.
Polyline square(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// The sum does not wrap from the last point to the first, so the ring must already repeat its
// first point, as the rebuilt contours do. The absolute value hides the orientation, and a single
// point gives 0.
double shoelace(const Polyline &p)
{
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        sum += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
    return std::fabs(sum) * 0.5;
}

TEST(ContoursFromPolylines, ClosesAndDeduplicatesEveryInputForm)
{
    struct Case
    {
        const char *name;
        Polyline input;
        Polyline ring;
    };
    // Apart from the single point, the inputs describe one triangle and must end in the same ring.
    // The seam case has its first point twice at the start and once more at the end, and keeps one
    // at either end. A lone point is not doubled to close it.
    const Case cases[] = {
        {"open", {{0, 0}, {1, 0}, {1, 1}}, kTriangleRing},
        {"already closed", kTriangleRing, kTriangleRing},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, kTriangleRing},
        {"repeat at the seam", {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 0}}, kTriangleRing},
        {"single point", {{2, 3}}, {{2, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FlaggedContour> contours = contoursFromPolylines({c.input}, false);
        ASSERT_EQ(contours.size(), 1u);
        const FlaggedContour &contour = contours.front();
        EXPECT_EQ(contour.points, c.ring);
        // There is one flag per ring point, the closing one included, and they start at zero.
        EXPECT_EQ(contour.edgeFlags, std::vector<std::uint8_t>(c.ring.size(), 0));
        EXPECT_TRUE(contour.closed);
    }
}

TEST(ContoursFromPolylines, BoxesThePointsAtZeroHeight)
{
    const std::vector<FlaggedContour> contours =
        contoursFromPolylines({{{0, 0}, {1, 0}, {1, 1}}}, false);
    ASSERT_EQ(contours.size(), 1u);
    // The points are two-dimensional, so the box is flat: both of its corners have z = 0.
    EXPECT_EQ(contours[0].bounds.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(contours[0].bounds.max, glm::vec3(1, 1, 0));
}

TEST(ContoursFromPolylines, SkipsEmptyPolylinesAndKeepsOrderUnsorted)
{
    const std::vector<FlaggedContour> contours =
        contoursFromPolylines({square(0, 0, 1), {}, square(5, 0, 3)}, false);
    // The empty polyline leaves no placeholder, so the third input becomes contour 1. Without
    // sorting, the square of side 1 stays ahead of the one of side 3.
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].points.front(), dvec2(0, 0));
    EXPECT_EQ(contours[1].points.front(), dvec2(5, 0));
    EXPECT_TRUE(contoursFromPolylines({}, true).empty());
}

TEST(ContoursFromPolylines, SortsLargestFirstWhateverTheOrientation)
{
    Polyline clockwiseLarge = square(10, 0, 4);
    // Reversed, this square has a signed area of -16 and would sort last if the sign counted.
    std::reverse(clockwiseLarge.begin(), clockwiseLarge.end());
    const std::vector<FlaggedContour> contours =
        contoursFromPolylines({square(0, 0, 1), clockwiseLarge, {{7, 7}}, square(20, 0, 2)}, true);
    ASSERT_EQ(contours.size(), 4u);
    // Sides 4, 2 and 1 give 16, 4 and 1; the lone point has no area and goes to the end, but is
    // not dropped.
    const double expected[] = {16.0, 4.0, 1.0, 0.0};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(shoelace(contours[i].points), expected[i]) << "contour " << i;
}

TEST(MergeRegionContours, UnitesOverlapsAndKeepsSeparateRegions)
{
    // Two overlapping squares, one of them clockwise, and a third apart: all count as outer.
    Polyline clockwise = square(1, 0, 2);
    // The squares overlap in a strip 1 wide and 2 high. Reversing one checks that opposite
    // orientations do not cancel out there.
    std::reverse(clockwise.begin(), clockwise.end());
    const std::vector<FlaggedContour> merged = mergeRegionContours(
        contoursFromPolylines({square(0, 0, 2), clockwise, square(10, 10, 1)}, false));
    ASSERT_EQ(merged.size(), 2u);
    double total = 0.0;
    for (const FlaggedContour &contour : merged) {
        EXPECT_TRUE(contour.closed);
        // The shoelace sum below relies on this closing point.
        EXPECT_EQ(contour.points.front(), contour.points.back());
        total += shoelace(contour.points);
    }
    // The overlapping pair covers 4 + 4 - 2 = 6 and the separate square adds 1. Counting the
    // overlap twice would give 9.
    EXPECT_NEAR(total, 6.0 + 1.0, 1e-6);
    EXPECT_TRUE(mergeRegionContours({}).empty());
}

TEST(GroupTriangles, CutsWholeTrianglesAndDropsATrailingRest)
{
    // Eight corners make two triangles; the last two points are not enough for a third and are
    // dropped.
    const std::vector<dvec2> corners{{0, 0}, {1, 0}, {0, 1}, {2, 2},
                                     {3, 2}, {2, 3}, {9, 9}, {8, 8}};
    const Polylines triangles = groupTriangles(corners);
    ASSERT_EQ(triangles.size(), 2u);
    // The triangles stay open, three points without a closing repeat, unlike the contours above.
    EXPECT_EQ(triangles[0], (Polyline{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(triangles[1], (Polyline{{2, 2}, {3, 2}, {2, 3}}));
    EXPECT_TRUE(groupTriangles({{0, 0}, {1, 1}}).empty());
}

} // namespace contourrebuild

namespace footprint {

using GeometryTest::signedArea;
using GeometryTest::toPath;
using glm::dvec2;

// An L: two triangles of the lower bar and two of the upright, sharing an edge part.
const std::vector<dvec2> kLFootprint{{0, 0}, {3, 0}, {3, 1}, {0, 0}, {3, 1}, {0, 1},
                                     {0, 1}, {1, 1}, {1, 3}, {0, 1}, {1, 3}, {0, 3}};

TEST(FootprintToContours, UnitesTrianglesAndKeepsTheNotch)
{
    const std::vector<FlaggedContour> contours = footprintToContours(kLFootprint, false, true);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(contours[0].closed);
    // The lower bar covers 3 * 1 and the upright 1 * 2, which makes 5. The positive sign is what
    // proves the counter-clockwise order. The slack is wider than for the hull below because the
    // clean-up may shift corners slightly.
    EXPECT_NEAR(signedArea(toPath(contours[0].points)), 5.0, 1e-3) << "counter-clockwise, notch open";
    // The notch corner (1, 1) stays (the clean-up may move it by its 0.01 offsets): the hull
    // would cut it off.
    EXPECT_TRUE(std::any_of(contours[0].points.begin(), contours[0].points.end(),
                            [](const dvec2 &p) { return glm::length(p - dvec2(1, 1)) < 0.02; }));

    // With the second argument true the result is the convex hull: the 3 by 3 box without the
    // corner triangle between (3, 1) and (1, 3), so 9 - 2 = 7.
    const std::vector<FlaggedContour> hull = footprintToContours(kLFootprint, true, true);
    ASSERT_EQ(hull.size(), 1u);
    EXPECT_NEAR(signedArea(toPath(hull[0].points)), 7.0, 1e-9);
}

TEST(FootprintToContours, FallsBackToTheHullOfDegenerateTriangles)
{
    EXPECT_TRUE(footprintToContours({}, false, true).empty());
    EXPECT_TRUE(footprintToContours({}, true, true).empty());

    struct Case
    {
        const char *name;
        std::vector<dvec2> footprint;
        Polyline points;
    };
    // These triangles have no area, so a union leaves nothing and the hull of their corners stands
    // in, even though the hull was not asked for. Two extremes are closed into a ring of three
    // points that goes there and back; a single point stays alone.
    const Case cases[] = {
        {"collinear corners give the two extremes",
         {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {1, 0}, {2, 0}},
         {{0, 0}, {3, 0}, {0, 0}}},
        {"coinciding corners give one point", {{4, 4}, {4, 4}, {4, 4}}, {{4, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FlaggedContour> contours = footprintToContours(c.footprint, false, true);
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_EQ(contours[0].points, c.points);
    }
}

TEST(ConvexHullOfPoints, DropsRepeatsAndCollinearPointsCounterClockwise)
{
    const Polyline hull =
        convexHullOfPoints({{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}, {1, 1}, {2, 2}, {0, 0}});
    // The point (1, 0) lies on an edge, (1, 1) inside, and (2, 2) and (0, 0) come twice. The
    // comparison is exact, so the start at (0, 0) and the missing closing point are part of what
    // is checked.
    EXPECT_EQ(hull, (Polyline{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_TRUE(convexHullOfPoints({}).empty());
}

} // namespace footprint

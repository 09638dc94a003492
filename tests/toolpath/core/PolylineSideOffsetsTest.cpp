/*
 * Runs the open and the circular side offset on small inputs and compares the results with
 * hand-worked points, distance bounds or an expected exception. Exact cases go through tables and
 * expectPoints, while sharp corners are measured with distanceToPolyline, because there the rule
 * is a clearance and a reach rather than fixed coordinates. The measuring helpers work in double,
 * so the tolerances mostly absorb the float rounding of the offsets themselves. A circle builder
 * supplies round input with or without a repeated start point.
 */
#include <toolpath/ToolpathError.h>
#include <toolpath/core/PolylineSideOffsets.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sideoffsets {

using Points = std::vector<glm::vec2>;
using toolpath::offsetCircularPolyline;
using toolpath::offsetOpenPolyline;

constexpr double kPi = 3.14159265358979323846;

// Projects p onto the line through a and b and clamps the parameter to 0..1, so a point past an
// end is measured to that end. With a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, and
// the distance is 5. The points a and b must differ, since the squared length is the divisor.
double distanceToSegment(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 ab = b - a;
    const double t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
    return glm::length(p - (a + t * ab));
}

// Takes the minimum over consecutive pairs and adds no closing segment. A line of fewer than two
// points gives infinity.
double distanceToPolyline(const glm::vec2 &p, const Points &line)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, distanceToSegment(p, line[i], line[i + 1]));
    return best;
}

// The size assertion leaves only this helper, so a table loop goes on to its next case, and the
// indexing below never passes the end of the shorter list. An empty want requires an empty result.
void expectPoints(const Points &got, const Points &want, const char *name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << name << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << name << " point " << i;
    }
}

// Positive distances go to the left of the direction of travel, negative ones to the right:
// heading along +x, 2 moves y from 0 to 2, and heading along +y, -2 moves x from 0 to 2. Input
// without any direction, a lone point or coincident points, is expected back unchanged.
TEST(OffsetOpenPolyline, MovesEveryPointToTheDistanceFromItsSegments)
{
    struct Case
    {
        const char *name;
        Points points;
        float distance;
        Points expected;
    };
    const float r2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"collinear interior points, left",
         {{0, 0}, {5, 0}, {10, 0}},
         2.0f,
         {{0, 2}, {5, 2}, {10, 2}}},
        {"collinear interior points, right",
         {{0, 0}, {0, 5}, {0, 10}},
         -2.0f,
         {{2, 0}, {2, 5}, {2, 10}}},
        // The vertex moves by distance x sqrt(2) along the bisector, inside and outside.
        {"square corner, inner side", {{0, 0}, {10, 0}, {10, 10}}, 1.0f, {{0, 1}, {9, 1}, {9, 10}}},
        {"square corner, outer side",
         {{0, 0}, {10, 0}, {10, 10}},
         -1.0f,
         {{0, -1}, {11, -1}, {11, 10}}},
        {"repeated point takes its neighbours' directions",
         {{0, 0}, {5, 0}, {5, 0}, {10, 0}},
         1.0f,
         {{0, 1}, {5, 1}, {5, 1}, {10, 1}}},
        {"one point", {{3, 4}}, 1.0f, {{3, 4}}},
        {"no length", {{3, 4}, {3, 4}}, 1.0f, {{3, 4}, {3, 4}}},
    };
    for (const Case &c : cases)
        expectPoints(offsetOpenPolyline(c.points, c.distance), c.expected, c.name);
    // The same outer corner stated as a length: from (10, 0) to (11, -1) is sqrt(2) for a distance
    // of 1.
    const Points corner = offsetOpenPolyline({{0, 0}, {10, 0}, {10, 10}}, -1.0f);
    EXPECT_NEAR(glm::length(corner[1] - glm::vec2(10, 0)), r2, 1e-6);
}

// A turn sharper than 120 degrees used to put its vertex distance / cos(turn / 2) away: about
// 1146 distances at 179.9 degrees, and a division by zero at a reversal.
TEST(OffsetOpenPolyline, SquaresSharpTurnsInsteadOfSpiking)
{
    for (const double turnDegrees : {121.0, 150.0, 179.9, 180.0}) {
        // Mirroring the turn and flipping the distance puts the corner on both the inner and the
        // outer side of the offset, for left and right turns alike.
        for (const double side : {1.0, -1.0}) {
            for (const float distance : {1.5f, -1.5f}) {
                // The first leg runs along +x, so the heading of the second leg is the turn angle
                // itself. At 180 degrees the second leg folds back onto the first.
                const double heading = side * turnDegrees * kPi / 180.0;
                const glm::vec2 vertex(10, 0);
                const Points points{{0, 0},
                                    vertex,
                                    vertex +
                                        10.0f * glm::vec2(std::cos(heading), std::sin(heading))};
                const Points out = offsetOpenPolyline(points, distance);
                // Two end points plus two points for the squared corner. The test must stop on
                // another count, because out[1] and out[2] are read as the corner below.
                ASSERT_EQ(out.size(), 4u) << turnDegrees;
                for (const glm::vec2 &p : out)
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << turnDegrees;
                // The corner's points keep the distance from both legs (the far ends of nearly
                // folded legs lie near the other leg whatever the corner does).
                for (const glm::vec2 &p : {out[1], out[2]}) {
                    EXPECT_GE(distanceToPolyline(p, points), std::fabs(distance) - 1e-4)
                        << turnDegrees << " side " << side << " distance " << distance;
                    // The upper bound on reach: without it, a far spike would still satisfy the
                    // clearance check above.
                    EXPECT_LE(glm::length(p - vertex),
                              toolpath::kSideOffsetMiterLimit * std::fabs(distance) + 1e-4)
                        << turnDegrees << " side " << side << " distance " << distance;
                }
            }
        }
    }
    // Up to 120 degrees the miter stays: one point at most distance x 2 along the bisector.
    const double heading = 119.9 * kPi / 180.0;
    const Points out = offsetOpenPolyline(
        {{0, 0}, {10, 0}, {10 + 10 * float(std::cos(heading)), 10 * float(std::sin(heading))}},
        -1.0f);
    ASSERT_EQ(out.size(), 3u);
    // Half the turn is 59.95 degrees, so the miter length is 1 / cos(59.95 degrees), about 1.997
    // and just under the limit of 2. Three points show that the corner was not split.
    EXPECT_NEAR(glm::length(out[1] - glm::vec2(10, 0)), 1.0 / std::cos(119.9 * kPi / 360.0), 1e-4);
}

// Spaces count points evenly, counterclockwise from the +x side. With closed set, an exact copy of
// the first point follows, so the result has count + 1 points.
Points circle(const glm::vec2 &centre, float radius, int count, bool closed)
{
    Points points;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * kPi * i / count;
        points.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    if (closed)
        points.push_back(points.front());
    return points;
}

TEST(OffsetCircularPolyline, GrowsACircleAboutItsCentre)
{
    const glm::vec2 centre(3, 4);
    for (const bool closed : {false, true}) {
        const Points in = circle(centre, 10.0f, 72, closed);
        const Points out = offsetCircularPolyline(in, 2.0f);
        // The repeated start has to survive: 72 points in give 72 out, and 73 give 73.
        ASSERT_EQ(out.size(), in.size());
        // A closed loop's repeated start must not pull the centre towards it (by 10/73 mm
        // here).
        for (const glm::vec2 &p : out)
            EXPECT_NEAR(glm::length(p - centre), 12.0, 1e-4) << "closed " << closed;
    }
}

TEST(OffsetCircularPolyline, GivesNothingForShapesThatAreNoCircle)
{
    struct Case
    {
        const char *name;
        Points points;
        float distance;
        Points expected;
    };
    // The square's corners lie sqrt(2) from the centre, its edge midpoints 1: beyond 10 %.
    const Points square{{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    // The square's radii average about 1.207, which puts its points some 17 % off a common circle.
    // In the shrinking case the radius becomes exactly 10 - 10 = 0, and that already counts as
    // nothing left.
    const Case cases[] = {
        {"irregular polygon", square, 1.0f, {}},
        {"shrunk past its centre", circle({0, 0}, 10.0f, 36, true), -10.0f, {}},
        {"all points on one spot", {{1, 1}, {1, 1}, {1, 1}}, 1.0f, {}},
        {"two points come back unchanged", {{0, 0}, {1, 0}}, 1.0f, {{0, 0}, {1, 0}}},
    };
    for (const Case &c : cases)
        expectPoints(offsetCircularPolyline(c.points, c.distance), c.expected, c.name);
}

TEST(SideOffsets, RefuseValuesThatAreNotNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Points good = circle({0, 0}, 5.0f, 12, false);
    // Differs from good in a single coordinate, so one infinite value anywhere in the input has to
    // be enough for a refusal. The calls with nan use good points, which leaves the distance as
    // the only cause.
    Points bad = good;
    bad[3].y = std::numeric_limits<float>::infinity();
    EXPECT_THROW(offsetOpenPolyline(good, nan), ToolpathError);
    EXPECT_THROW(offsetOpenPolyline(bad, 1.0f), ToolpathError);
    EXPECT_THROW(offsetCircularPolyline(good, nan), ToolpathError);
    EXPECT_THROW(offsetCircularPolyline(bad, 1.0f), ToolpathError);
}

} // namespace sideoffsets

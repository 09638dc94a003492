// Direction frames, nearest path point, hull and triangle and sphere tests.

#include <geometry/GeometryError.h>
#include <geometry/PointFrames.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using glm::vec2;
using glm::vec3;

// The tolerance bounds each axis on its own, not the distance between the points, so a vector may
// be off by up to √3 times it.
void expectNear(const vec3 &a, const vec3 &b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(DirectionFrame, UpIsTheIdentityAndXBecomesTheThirdAxis)
{
    const std::vector<vec3> points{{1, 2, 3}, {-4, 5, 0.5f}};
    // The length of 5 must not scale the result: only the direction counts.
    const auto up = Utility::toDirectionFrame(points, vec3(0, 0, 5));
    expectNear(up[0], points[0]);
    expectNear(up[1], points[1]);
    // The axes rotate cyclically, (x, y, z) to (y, z, x), so (1, 2, 3) becomes (2, 3, 1).
    const auto x = Utility::toDirectionFrame(points, vec3(1, 0, 0));
    expectNear(x[0], vec3(2, 3, 1));
}

TEST(DirectionFrame, RoundTripsForAnyDirectionIncludingMinusX)
{
    const std::vector<vec3> points{{1, 2, 3}, {-4, 5, 0.5f}, {0, 0, -7}};
    for (const vec3 &d : {vec3(0.3f, -0.2f, 0.9f), vec3(-1, 0, 0), vec3(1, 0, 0),
                          vec3(0, -1, 0)}) {
        const auto back = Utility::fromDirectionFrame(Utility::toDirectionFrame(points, d), d);
        for (std::size_t i = 0; i < points.size(); ++i)
            expectNear(back[i], points[i], 1e-4f);
        // The direction itself maps onto +z.
        expectNear(Utility::directionFrame(d) * glm::normalize(d), vec3(0, 0, 1));
    }
    // Neither a zero vector nor one holding NaN can be normalised, so no frame exists and the call
    // throws.
    EXPECT_THROW(Utility::directionFrame(vec3(0)), GeometryError);
    EXPECT_THROW(Utility::directionFrame(vec3(NAN, 0, 1)), GeometryError);
}

TEST(ClosestPointOnPath, FindsTheSegmentBackToTheVertexBefore)
{
    const std::vector<vec3> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The nearest edge is y = 0, which belongs to vertex 1 and runs back to vertex 0. The
    // direction is therefore -x, at unit length although the edge is 10 long.
    const Utility::PathProjection p = Utility::closestPointOnPath(square, vec3(5, -3, 0));
    EXPECT_EQ(p.point, vec2(5, 0));
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(p.segmentStart, vec3(10, 0, 0));
    EXPECT_EQ(p.segmentEnd, vec3(0, 0, 0));
    expectNear(p.direction, vec3(-1, 0, 0));
    EXPECT_TRUE(p.label.empty());
}

TEST(ClosestPointOnPath, InterpolatesHeightAndPrefersTheEarlierSegment)
{
    const std::vector<vec3> ramp{{0, 0, 0}, {10, 0, 10}, {10, 10, 10}};
    // Distance is measured in x and y alone: x = 2.5 is a quarter of the way along the ramp,
    // giving z = 2.5. A 3D projection would give 1.25.
    const Utility::PathProjection p = Utility::closestPointOnPath(ramp, vec3(2.5f, -1, 0));
    EXPECT_NEAR(p.z, 2.5f, 1e-5f);
    // (12, -2) is nearest vertex 1, which ends the segments of vertices 1 and 2: the
    // segment of the lower vertex wins.
    const Utility::PathProjection corner = Utility::closestPointOnPath(ramp, vec3(12, -2, 0));
    EXPECT_EQ(corner.segmentStart, vec3(10, 0, 10));
    EXPECT_EQ(corner.segmentEnd, vec3(0, 0, 0));
    EXPECT_THROW(Utility::closestPointOnPath({}, vec3(0)), GeometryError);
    // A single vertex is a valid path and is the answer however far away the query lies.
    const Utility::PathProjection far = Utility::closestPointOnPath({{1, 2, 3}}, vec3(1e6f, 0, 0));
    EXPECT_EQ(far.point, vec2(1, 2));
}

TEST(ConvexHull2D, DropsInteriorAndEdgePointsAndRunsCounterClockwise)
{
    // (5, 5) is interior and (5, 0) lies on the bottom edge, so both go.
    const std::vector<vec2> hull =
        Utility::convexHull2D({{10, 10}, {5, 5}, {0, 10}, {5, 0}, {0, 0}, {10, 0}});
    EXPECT_EQ(hull, (std::vector<vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_TRUE(Utility::convexHull2D({}).empty());
    EXPECT_EQ(Utility::convexHull2D({{1, 2}}), (std::vector<vec2>{{1, 2}}));
    // Two points come back ordered by x, not in input order.
    EXPECT_EQ(Utility::convexHull2D({{3, 2}, {1, 2}}), (std::vector<vec2>{{1, 2}, {3, 2}}));
}

TEST(BoxedTriangle, EdgesAndVerticesAreInsideTheRestOfTheBoxIsNot)
{
    // The long edge is x + y = 4: (2, 2) lies on it and counts as inside, while (3, 3) is within
    // the bounding box but beyond the edge.
    const Utility::BoxedTriangle t({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    EXPECT_TRUE(t.containsPoint({0, 0, 0}));
    EXPECT_TRUE(t.containsPoint({2, 0, 0}));
    EXPECT_TRUE(t.containsPoint({2, 2, 0}));
    EXPECT_TRUE(t.containsPoint({1, 1, 0}));
    EXPECT_FALSE(t.containsPoint({3, 3, 0}));
    EXPECT_FALSE(t.containsPoint({5, 0, 0}));
    EXPECT_TRUE(Utility::pointInTriangle({3, 3, 0}, {0, 0, 0}, {8, 0, 0}, {0, 8, 0}));
}

TEST(Sphere, SurfaceIsOutside)
{
    // With radius 2 about z = 1, z = 2.9 is 1.9 away and inside; z = 3 is exactly 2 away, so the
    // comparison must stay strict.
    const Utility::Sphere s{{1, 1, 1}, 2};
    EXPECT_TRUE(s.containsPoint({1, 1, 2.9}));
    EXPECT_FALSE(s.containsPoint({1, 1, 3}));
}

} // namespace

/*
 * Samples the highest surface above each point of a list and checks the host and device routes
 * against the same expectations. Triangles arrive raised by a lift that the result takes off
 * again, and a point without a usable surface yields kNoHeight. The grid size helper is tested
 * apart from the routes: it counts points per axis and throws when the step or the total cannot
 * work.
 */
#include <simulation/meshkernels/internal/HeightMap.h>
#include <compute/opencl/ClRuntime.h>

#include <geometry/GeometryError.h>

#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using simulation::kNoHeight;
using simulation::Point_CL;
using simulation::Triangle_CL;

Triangle_CL flat(float x0, float y0, float size, float z)
{
    // The right angle sits at (x0, y0), so a point is covered while its offsets from there add up
    // to at most size.
    return {{x0, y0, z}, {x0 + size, y0, z}, {x0, y0 + size, z}};
}

using HeightMapFn = std::function<std::vector<float>(const std::vector<Point_CL> &,
                                                     const std::vector<Triangle_CL> &, float)>;

struct Route
{
    std::string name;
    HeightMapFn run;
};

// The host route is there on any machine and the device route joins when OpenCL is available, so
// these tests still check something without a device. A new route added here is covered by each
// test that loops over the list.
std::vector<Route> routes()
{
    std::vector<Route> all{{"host", [](const auto &p, const auto &t, float lift) {
                                return simulation::heightMapOnHost(p, t, lift);
                            }}};
    if (simulation::openClAvailable())
        all.push_back({"device", [](const auto &p, const auto &t, float lift) {
                           // The runtime is built inside the call, so listing the routes does not
                           // set up a device context.
                           const simulation::ClRuntime runtime;
                           return simulation::heightMapOnDevice(runtime, p, t, lift);
                       }});
    return all;
}

TEST(HeightMap, KeepsTheHighestCoveringSurfaceAndRemovesTheLift)
{
    const float lift = 4.0f;
    const std::vector<Triangle_CL> triangles{
        flat(0.0f, 0.0f, 4.0f, 1.0f + lift),
        flat(0.0f, 0.0f, 2.0f, 2.5f + lift),
        // A vertical wall over the same points never counts.
        {{0.0f, 0.5f, 0.0f}, {3.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 50.0f}},
        // Left at or below zero by the lift: its bit pattern cannot beat the start.
        flat(5.0f, 0.0f, 2.0f, 0.0f),
        flat(8.0f, 0.0f, 2.0f, -2.0f),
        // Lifted to just above zero: too small to tell from no surface.
        flat(11.0f, 0.0f, 2.0f, 5e-7f),
    };
    // The first point lies under both leading triangles and gets the higher, 2.5; its own z of 9
    // plays no part. For the second the offsets add up to 3.5, inside the triangle of size 4 but
    // outside that of size 2, which leaves 1. The third lies under nothing.
    const std::vector<Point_CL> points{{0.5f, 0.5f, 9.0f}, {3.0f, 0.5f, 0.0f}, {20.0f, 20.0f, 0.0f},
                                       {5.5f, 0.5f, 0.0f}, {8.5f, 0.5f, 0.0f}, {11.5f, 0.5f, 0.0f}};
    for (const Route &route : routes()) {
        SCOPED_TRACE(route.name);
        const std::vector<float> heights = route.run(points, triangles, lift);
        ASSERT_EQ(heights.size(), points.size());
        EXPECT_EQ(heights[0], 2.5f);
        EXPECT_EQ(heights[1], 1.0f);
        EXPECT_EQ(heights[2], kNoHeight);
        EXPECT_EQ(heights[3], kNoHeight);
        EXPECT_EQ(heights[4], kNoHeight);
        EXPECT_EQ(heights[5], kNoHeight);
    }
}

TEST(HeightMap, EmptyInputsGiveEmptyResults)
{
    const std::vector<Triangle_CL> triangles{flat(0.0f, 0.0f, 1.0f, 1.0f)};
    const std::vector<Point_CL> points{{0.1f, 0.1f, 0.0f}};
    // Forced to the host so a device would not even be asked.
    fenrik::test::ScopedEnvironment environment;
    environment.set(simulation::kOpenClSwitch, "off");
    EXPECT_TRUE(simulation::heightMap({}, triangles, 0.0f).empty());
    // Without triangles the result is empty, not a list of kNoHeight, so a caller cannot count on
    // one height per point.
    EXPECT_TRUE(simulation::heightMap(points, {}, 0.0f).empty());
    EXPECT_EQ(simulation::heightMap(points, triangles, 0.0f), std::vector<float>{1.0f});
}

TEST(HeightMap, PointsOnEveryTileBorderAreSampled)
{
    // A sloped surface sampled on a grid larger than one device tile, with points placed
    // on tile and bin borders: every point lies on it, so none may be missed.
    const std::vector<Triangle_CL> triangles{
        {{-1.0f, -1.0f, 1.0f}, {101.0f, -1.0f, 2.0f}, {101.0f, 101.0f, 3.0f}},
        {{-1.0f, -1.0f, 1.0f}, {101.0f, 101.0f, 3.0f}, {-1.0f, 101.0f, 2.0f}},
    };
    std::vector<Point_CL> points;
    for (int i = 0; i <= 100; ++i)
        for (int j = 0; j <= 100; ++j)
            points.push_back({static_cast<float>(j), static_cast<float>(i), 0.0f});
    for (const Route &route : routes()) {
        SCOPED_TRACE(route.name);
        const std::vector<float> heights = route.run(points, triangles, 0.0f);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Both triangles lie in this one plane: 1 at (-1, -1), 2 at (101, -1), 3 at (101,
            // 101). Points with x = y fall on the shared edge, and at least one triangle must
            // claim them.
            const float expected = 1.0f + (points[i].x + points[i].y + 2.0f) / 102.0f;
            ASSERT_NEAR(heights[i], expected, 1e-4f) << i;
        }
    }
}

TEST(HeightGridSize, CountsPointsAndRefusesGridsTooLargeToAllocate)
{
    const simulation::HeightGridSize size =
        simulation::heightGridSize(0.0f, 100.0f, -5.0f, 5.0f, 0.05f);
    // Both ends of the range are grid points: 100 / 0.05 = 2000 steps need 2001 columns. A range
    // of zero length therefore still has one.
    EXPECT_EQ(size.cols, 2001);
    EXPECT_EQ(size.rows, 201);
    const simulation::HeightGridSize point =
        simulation::heightGridSize(1.0f, 1.0f, 2.0f, 2.0f, 0.05f);
    EXPECT_EQ(point.cols, 1);
    EXPECT_EQ(point.rows, 1);
    // 20001 points each way would make about 400 million heights.
    EXPECT_THROW(simulation::heightGridSize(0.0f, 1000.0f, 0.0f, 1000.0f, 0.05f), GeometryError);
    // The quotient is about 1e60, which fits no integer type, so the limit has to be tested before
    // the conversion.
    EXPECT_THROW(simulation::heightGridSize(0.0f, 1e30f, 0.0f, 1.0f, 1e-30f), GeometryError);
    EXPECT_THROW(simulation::heightGridSize(0.0f, 10.0f, 0.0f, 10.0f, 0.0f), GeometryError);
    EXPECT_THROW(simulation::heightGridSize(0.0f, 10.0f, 0.0f, 10.0f, -1.0f), GeometryError);
}

} // namespace

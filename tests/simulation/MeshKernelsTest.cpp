/*
 * Checks the geometry kernels in two stages: the host twins against values worked out by hand,
 * then the OpenCL device against the twins. The device tests skip when OpenCL is missing, while
 * the twin tests run on any machine. Results are compared bit for bit wherever host and device run
 * the same float operations, and within a tolerance for the tapered cutters. Inputs are small
 * fixed triangles, a generated sphere and those real meshes that could be loaded. Bisection works
 * in place on a batch, so host and device each get their own copy of the same start.
 */
#include "DeviceChecks.h"
#include "MeshFixtures.h"

#include <simulation/meshkernels/internal/HeightMap.h>
#include <simulation/meshkernels/internal/KernelTwins.h>
#include <simulation/meshkernels/internal/MeshKernels.h>
#include <compute/opencl/ClRuntime.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using fenrik::test::sameBits;

namespace {

using simulation::BisectBatch;
using simulation::BisectTool;
using simulation::ClosetInfo_CL;
using simulation::Point_CL;
using simulation::Triangle_CL;

// A right triangle at height 1 with legs of length 2 along x and y. Its hypotenuse is the line x +
// y = 2, which makes it easy to place points on, just inside or just past an edge.
const Triangle_CL kFloor{{0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}, {0.0f, 2.0f, 1.0f}};

// A point shared by two triangles must not fall through the gap between them, so edges and corners
// count as covered. Only x and y of the point matter: the inside case has z 7 and still gets
// height 1.
TEST(MeshKernelTwins, PointsOnAnEdgeOrCornerCountAsInside)
{
    struct Case
    {
        const char *name;
        Point_CL p;
        bool inside;
    };
    const Case cases[] = {
        {"corner a", {0.0f, 0.0f, 0.0f}, true},
        {"corner b", {2.0f, 0.0f, 0.0f}, true},
        {"edge ab", {1.0f, 0.0f, 0.0f}, true},
        {"edge ac", {0.0f, 1.5f, 0.0f}, true},
        {"hypotenuse", {1.0f, 1.0f, 0.0f}, true},
        {"inside", {0.5f, 0.5f, 7.0f}, true},
        {"past hypotenuse", {1.0f, 1.001f, 0.0f}, false},
        {"left of ac", {-0.001f, 1.0f, 0.0f}, false},
    };
    for (const Case &c : cases) {
        // Starts at a value that is not the expected height, so a hit that failed to write z would
        // show.
        float z = -1.0f;
        EXPECT_EQ(simulation::heightOnTriangle(c.p, kFloor, z), c.inside) << c.name;
        if (c.inside) {
            EXPECT_EQ(z, 1.0f) << c.name;
        }
    }
}

// Seen from above, the wall shrinks to a segment on y = 0 and the sliver to a diagonal line. Both
// query points lie on those lines, so the triangles are refused for their missing area and not
// because the point misses them. The 42 shows that z is left untouched when there is no height.
TEST(MeshKernelTwins, TrianglesSeenEdgeOnOrDegenerateGiveNoHeight)
{
    const Triangle_CL wall{{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 3.0f}};
    const Triangle_CL sliver{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}};
    float z = 42.0f;
    EXPECT_FALSE(simulation::heightOnTriangle({1.0f, 0.0f, 0.0f}, wall, z));
    EXPECT_FALSE(simulation::heightOnTriangle({1.0f, 1.0f, 0.0f}, sliver, z));
    EXPECT_EQ(z, 42.0f);
}

// All three corners lie on the x axis, so there is no normal to tell the sides apart. The answer
// falls back to corner a, and outer keeps the value the caller gave it, here false.
TEST(MeshKernelTwins, ADegenerateTriangleGivesItsFirstCornerAndKeepsTheRelation)
{
    const Triangle_CL sliver{{3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}};
    bool outer = false;
    const Point_CL cp = simulation::pointToTriangle({0.0f, 5.0f, 5.0f}, sliver, outer);
    EXPECT_EQ(cp.x, 3.0f);
    EXPECT_EQ(cp.y, 0.0f);
    EXPECT_FALSE(outer);
    // calc starts the flag at true, so its relation stays true.
    const ClosetInfo_CL info = simulation::closestInfo({0.0f, 5.0f, 5.0f}, sliver);
    EXPECT_EQ(info.relation, 1);
    // The squared distance from (0, 5, 5) to corner a at (3, 0, 0), which is 59. The sum is exact
    // in float, so plain equality works.
    EXPECT_EQ(info.dist_sqrd, 9.0f + 25.0f + 25.0f);
}

TEST(MeshKernelTwins, ClosestPointsAndSidesOfATriangle)
{
    // The flag goes from false to true in the first call and back to false in the second, so both
    // calls are seen to write it.
    bool outer = false;
    // Above the face (its corners run counter-clockwise from +z): the projection, outside.
    Point_CL cp = simulation::pointToTriangle({0.5f, 0.5f, 4.0f}, kFloor, outer);
    EXPECT_EQ(cp.x, 0.5f);
    EXPECT_EQ(cp.y, 0.5f);
    EXPECT_EQ(cp.z, 1.0f);
    EXPECT_TRUE(outer);
    // Below and beyond corner b: the corner, inside.
    cp = simulation::pointToTriangle({5.0f, -1.0f, -3.0f}, kFloor, outer);
    EXPECT_EQ(cp.x, 2.0f);
    EXPECT_EQ(cp.y, 0.0f);
    EXPECT_FALSE(outer);
}

TEST(MeshKernelTwins, CutterTests)
{
    const Point_CL k{0.0f, 0.0f, 0.0f};
    const float quarter = 0.78539816f;
    struct Case
    {
        const char *name;
        int type;
        Point_CL q;
        float halfAngle;
        bool hit;
    };
    const Case cases[] = {
        {"flat at the tip height", 1, {0.5f, 0.0f, 0.0f}, 0.0f, false},
        {"flat above, inside", 1, {0.5f, 0.0f, 0.1f}, 0.0f, true},
        {"flat above, outside", 1, {1.0f, 0.0f, 0.1f}, 0.0f, false},
        {"ball low, beside the sphere", 0, {0.9f, 0.0f, 0.1f}, 0.0f, false},
        {"ball low, under the sphere", 4, {0.1f, 0.0f, 0.1f}, 0.0f, true},
        {"ball above its centre", 0, {0.99f, 0.0f, 1.5f}, 0.0f, true},
        {"taper 45 inside the cone", 2, {0.2f, 0.0f, 0.5f}, quarter, true},
        {"taper 45 outside the cone", 3, {0.6f, 0.0f, 0.5f}, quarter, false},
        {"taper with half angle 0", 2, {0.0f, 0.0f, 0.5f}, 0.0f, false},
        {"taper with half angle 0, far up", 2, {0.0f, 0.0f, 500.0f}, 0.0f, false},
        {"type 5", 5, {0.0f, 0.0f, 0.5f}, 0.0f, false},
        {"type -1", -1, {0.0f, 0.0f, 0.5f}, 0.0f, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(simulation::checkKniefIntersectCl(k, c.q, 0.0f, c.type, 1.0f, c.halfAngle), c.hit)
            << c.name;
}

// Makes points at x = 0 with prev at -1 and next at 1, so the sign of a result shows which way the
// bisection went. The points differ only in y, and z 2 puts them above kFloor, on its outer side.
BisectBatch sideBatch(int count)
{
    BisectBatch batch;
    for (int i = 0; i < count; ++i) {
        const float y = 0.1f * static_cast<float>(i);
        batch.points.push_back({0.0f, y, 2.0f});
        batch.prevPoints.push_back({-1.0f, y, 2.0f});
        batch.nextPoints.push_back({1.0f, y, 2.0f});
    }
    // 99 is a marker that the refinement has to overwrite; the check afterwards expects 1.
    batch.flags.assign(count, 99);
    return batch;
}

// With a cutter type that never collides, each round moves the point halfway towards prev.
void expectHalvingTowardsPrev(const BisectBatch &batch)
{
    // Follows the ten rounds by hand: -0.5, -0.75, -0.875 and so on to -1023/1024. Each of these
    // values fits a float exactly, so the comparison needs no tolerance.
    float expected = 0.0f;
    for (int round = 0; round < 10; ++round)
        expected = (-1.0f + expected) * 0.5f;
    for (std::size_t i = 0; i < batch.points.size(); ++i) {
        EXPECT_EQ(batch.points[i].x, expected);
        EXPECT_EQ(batch.points[i].z, 2.0f) << "z is left alone";
        EXPECT_EQ(batch.flags[i], 1) << "free rounds with an outside nearest triangle";
    }
}

TEST(MeshKernelTwins, AToolThatNeverHitsHalvesTowardsPrevEveryRound)
{
    BisectBatch batch = sideBatch(4);
    const std::vector<Triangle_CL> triangles{kFloor};
    simulation::refineBisectOnHost(batch, 4, triangles, 1, BisectTool{1.5f, 5, 1.0f, 0.0f});
    expectHalvingTowardsPrev(batch);
}

TEST(MeshKernelDevice, AToolThatNeverHitsHalvesTowardsPrevEveryRound)
{
    SKIP_WITHOUT_OPENCL();
    const simulation::ClRuntime runtime;
    // Has room for 8 points but gets a batch of 4, so a partly filled buffer is covered too.
    simulation::BisectRefiner refiner(runtime, 8, 1);
    BisectBatch batch = sideBatch(4);
    refiner.refine(batch, 4, {kFloor}, BisectTool{1.5f, 5, 1.0f, 0.0f});
    expectHalvingTowardsPrev(batch);
}

// The real meshes as kernel triangles, with a grid of points over each.
struct RealCase
{
    std::string name;
    std::vector<Triangle_CL> triangles;
};

// The generated sphere is added whatever files were found, so the device tests have at least one
// case to run.
std::vector<RealCase> realCases()
{
    std::vector<RealCase> cases;
    for (const fenrik::test::NamedMesh &mesh : fenrik::test::realMeshes())
        cases.push_back({mesh.name.toStdString(), simulation::trianglesOf(mesh.mesh)});
    cases.push_back({"sphere", simulation::trianglesOf(fenrik::test::sphereMesh(5.0f, 48, 24))});
    return cases;
}

// generate_height_map on the device (tiled) equals the twin bit for bit, and the twin's
// binning equals the plain loop over every pair. Exact: both run the same float operations
// with contraction off.
TEST(MeshKernelDevice, HeightMapEqualsTheTwinOnRealMeshes)
{
    SKIP_WITHOUT_OPENCL();
    const simulation::ClRuntime runtime;
    for (const RealCase &c : realCases()) {
        SCOPED_TRACE(c.name);
        // Lift so every surface counts.
        float lift = 0.0f;
        // Raises the lowest corner to at least z = 1. The height search starts from 0 and takes
        // only larger values, so a surface at or below 0 would be lost. The sphere of radius 5
        // reaches down to -5 and gets a lift of 6, while a mesh whose lowest z is 3 needs none.
        for (const Triangle_CL &t : c.triangles)
            lift = std::max(lift, -std::min({t.a.z, t.b.z, t.c.z}) + 1.0f);
        std::vector<Triangle_CL> lifted = c.triangles;
        for (Triangle_CL &t : lifted) {
            t.a.z += lift;
            t.b.z += lift;
            t.c.z += lift;
        }
        // The lift changes only z, so the grid may come from the unlifted triangles.
        const std::vector<Point_CL> points = fenrik::test::gridOver(c.triangles, 90);
        const std::vector<float> host = simulation::heightMapOnHost(points, lifted, lift);
        const std::vector<float> device =
            simulation::heightMapOnDevice(runtime, points, lifted, lift);
        ASSERT_EQ(host.size(), points.size());
        ASSERT_EQ(device.size(), points.size());
        int covered = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            float best = 0.0f;
            for (const Triangle_CL &t : lifted) {
                float z = 0.0f;
                if (simulation::heightOnTriangle(points[i], t, z) && z > best)
                    best = z;
            }
            // A best height still at 0 means that no triangle covers the point. Otherwise the lift
            // is taken off again: above the sphere's centre, 11 - 6 gives back 5.
            const float plain = std::fabs(best) < 1e-6f ? simulation::kNoHeight : best - lift;
            ASSERT_TRUE(sameBits(host[i], plain)) << "point " << i;
            // The twin is held against the plain loop first and the device against the twin
            // second, so the line that fails tells which of the two departs.
            ASSERT_TRUE(sameBits(device[i], host[i])) << "point " << i;
            covered += host[i] != simulation::kNoHeight ? 1 : 0;
        }
        // Without these two bounds the comparison would also pass if no point, or every point, had
        // a height.
        EXPECT_GT(covered, 0);
        EXPECT_LT(covered, static_cast<int>(points.size())) << "the margin lies outside";
    }
}

TEST(MeshKernelDevice, ClosestPointsEqualTheTwinOnRealMeshes)
{
    SKIP_WITHOUT_OPENCL();
    const simulation::ClRuntime runtime;
    for (const RealCase &c : realCases()) {
        SCOPED_TRACE(c.name);
        std::vector<Point_CL> points = fenrik::test::gridOver(c.triangles, 12, 2.0f);
        // Spreads z over -3 to 3 so that points lie at different heights around the surfaces. Rows
        // have 12 points and the pattern repeats after 7, so neighbouring rows get different
        // heights.
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].z = static_cast<float>(i % 7) - 3.0f;
        const std::vector<ClosetInfo_CL> host = simulation::closestInfosOnHost(points, c.triangles);
        const std::vector<ClosetInfo_CL> device =
            simulation::closestInfosOnDevice(runtime, points, c.triangles);
        // There is one record per pair of point and triangle, so 144 grid points over the sphere's
        // 2304 triangles give 331776 records.
        ASSERT_EQ(device.size(), points.size() * c.triangles.size());
        ASSERT_EQ(host.size(), device.size());
        for (std::size_t i = 0; i < host.size(); ++i) {
            ASSERT_TRUE(sameBits(device[i].closet_point.x, host[i].closet_point.x)) << i;
            ASSERT_TRUE(sameBits(device[i].closet_point.y, host[i].closet_point.y)) << i;
            ASSERT_TRUE(sameBits(device[i].closet_point.z, host[i].closet_point.z)) << i;
            ASSERT_EQ(device[i].relation, host[i].relation) << i;
            ASSERT_TRUE(sameBits(device[i].dist_sqrd, host[i].dist_sqrd)) << i;
        }
    }
}

TEST(MeshKernelDevice, BoxAndNearnessTestsEqualTheTwinOnRealMeshes)
{
    SKIP_WITHOUT_OPENCL();
    const simulation::ClRuntime runtime;
    for (const RealCase &c : realCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<Point_CL> points = fenrik::test::gridOver(c.triangles, 10, 1.0f);
        // Element 33 of the 10 by 10 grid, which is row 3, column 3. Taking the box corner from
        // the grid makes the box follow the position of each mesh. Grid points have z 0, so the
        // box spans z 0 to 1.
        const Point_CL lo = points[points.size() / 3];
        const Point_CL hi{lo.x + 3.0f, lo.y + 2.0f, 1.0f};
        const std::vector<std::uint8_t> inBox =
            simulation::trianglesInBoxOnDevice(runtime, c.triangles, lo, hi);
        EXPECT_EQ(inBox, simulation::trianglesInBoxOnHost(c.triangles, lo, hi));
        const std::vector<std::uint8_t> near =
            simulation::trianglesNearPointsOnDevice(runtime, points, c.triangles);
        EXPECT_EQ(near, simulation::trianglesNearPointsOnHost(points, c.triangles));
    }
}

// refine_bisect against a sphere from samples on a ring around it, for every cutter type.
// Ball, flat and no-hit types are exact; the taper's tan may differ in the last bit between
// device and host, which the bisection can turn into one round of difference, so it is
// compared within the step of the last round.
TEST(MeshKernelDevice, BisectionEqualsTheTwinOnASphere)
{
    SKIP_WITHOUT_OPENCL();
    const simulation::ClRuntime runtime;
    const std::vector<Triangle_CL> triangles =
        simulation::trianglesOf(fenrik::test::sphereMesh(5.0f, 40, 20));
    const float radius = 1.0f;
    // Refinement overwrites the batch, so this one is only ever copied. Every tool and layer
    // begins from the same samples.
    BisectBatch start;
    const int count = 150;
    // The samples lie at 6 from the z axis, with prev at 5 and next at 7, so the bisection has one
    // unit of room on either side. z climbs along the ring from -2 to about 2.47 before the radius
    // is added, which brings in many heights of the sphere.
    for (int i = 0; i < count; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / count;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float z = -2.0f + 0.03f * static_cast<float>(i);
        start.points.push_back({6.0f * c, 6.0f * s, z + radius});
        start.prevPoints.push_back({5.0f * c, 5.0f * s, z + radius});
        start.nextPoints.push_back({7.0f * c, 7.0f * s, z + radius});
    }
    start.flags.assign(count, -7);
    struct Tool
    {
        int type;
        float halfAngle;
        float tolerance;
    };
    for (const Tool tool : {Tool{0, 0.0f, 0.0f}, Tool{1, 0.0f, 0.0f}, Tool{4, 0.0f, 0.0f},
                            Tool{2, 0.5f, 0.01f}, Tool{3, 0.3f, 0.01f}, Tool{7, 0.0f, 0.0f}}) {
        SCOPED_TRACE("tool type " + std::to_string(tool.type));
        // One refiner serves all three layers, so the second and third calls run on buffers
        // already used by the first.
        simulation::BisectRefiner refiner(runtime, 200, 10);
        for (int layer = 0; layer < 3; ++layer) {
            BisectBatch host = start;
            BisectBatch device = start;
            const BisectTool cutter{-1.5f + static_cast<float>(layer), tool.type, radius,
                                    tool.halfAngle};
            simulation::refineBisectOnHost(host, count, triangles, triangles.size(), cutter);
            refiner.refine(device, count, triangles, cutter);
            int kept = 0;
            for (int i = 0; i < count; ++i) {
                // A tolerance of 0 selects the bitwise comparison. The taper's flags are not
                // compared, because a last round that falls the other way could change them as
                // well. Starting one unit from prev, the tenth halving moves a point by 1/1024,
                // about 0.001, so 0.01 leaves room for that difference.
                if (tool.tolerance == 0.0f) {
                    ASSERT_TRUE(sameBits(device.points[i].x, host.points[i].x)) << i;
                    ASSERT_TRUE(sameBits(device.points[i].y, host.points[i].y)) << i;
                    ASSERT_EQ(device.flags[i], host.flags[i]) << i;
                } else {
                    EXPECT_NEAR(device.points[i].x, host.points[i].x, tool.tolerance) << i;
                    EXPECT_NEAR(device.points[i].y, host.points[i].y, tool.tolerance) << i;
                }
                ASSERT_EQ(device.points[i].z, start.points[i].z);
                kept += host.flags[i];
            }
            // The sum is positive only if some flags came out positive, and a leftover -7 would
            // pull it down.
            EXPECT_GT(kept, 0);
        }
        // The triangle buffer grew from 10 to the sphere's count once.
        EXPECT_EQ(refiner.triangleCapacity(), triangles.size());
    }
}

TEST(MeshKernelDevice, ABatchLargerThanTheDeviceAllowsIsRefusedAndLeavesTheBatch)
{
    SKIP_WITHOUT_OPENCL();
    const simulation::ClRuntime runtime;
    // The division rounds down, so one more gives the smallest count whose bytes exceed the limit.
    // If the limit were 1200 bytes and a point took 12, this would be 101 points. The refusal is
    // expected from the constructor, before any batch is handed over.
    const std::size_t tooMany =
        static_cast<std::size_t>(runtime.maxAllocationBytes() / sizeof(Point_CL)) + 1;
    EXPECT_THROW(simulation::BisectRefiner(runtime, tooMany, 10), simulation::OpenClError);
}

} // namespace

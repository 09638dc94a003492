/*
 * Checks small geometry helpers on inputs that can be worked out by hand: face planes of a joint
 * bounding box, contours grouped into outlines and holes, a footprint tested against a height
 * grid, and scalar, vector and cyclic-index routines. The tests share no state, only a helper that
 * turns 2D points into a flat mesh. Most results are compared exactly, so a change in rounding or
 * result order can fail them.
 */
#include <simulation/meshkernels/internal/FaceOrientation.h>
#include <simulation/meshkernels/internal/SmallGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace small_geometry_test {
namespace {

// Fills positions only, at z 0 and without indices. The point order is kept, so the caller chooses
// the winding.
MeshData ring(std::vector<glm::vec2> points)
{
    MeshData mesh;
    for (const glm::vec2 &p : points)
        mesh.positions.push_back({p.x, p.y, 0.0f});
    return mesh;
}

TEST(BoxFacePlanes, SixOutwardPlanesOfTheUnitedBox)
{
    const MeshData a = ring({{0, 0}, {2, 1}});
    MeshData b;
    b.positions = {{-1, 5, -3}, {1, 0, 4}};
    const std::vector<simulation::ReferencePlane> planes = simulation::boxFacePlanes({&a, &b});
    ASSERT_EQ(planes.size(), 6u);
    // The low corner takes x and z from b; the high corner takes x from a, and y and z from b.
    // Neither mesh alone gives this box.
    const glm::vec3 lo(-1, 0, -3), hi(2, 5, 4);
    const glm::vec3 normals[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                  {1, 0, 0},  {0, 1, 0},  {0, 0, 1}};
    // Order matters here: three negative normals through the low corner, then three positive ones
    // through the high corner.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(planes[static_cast<std::size_t>(i)].normal, normals[i]);
        EXPECT_EQ(planes[static_cast<std::size_t>(i)].point, i < 3 ? lo : hi);
    }
    const MeshData empty;
    EXPECT_TRUE(simulation::boxFacePlanes({&empty}).empty());
}

TEST(ContainedContours, NestedPathsJoinTheirContainerReversed)
{
    // Listed smallest first: the big square must still hold both small ones.
    const MeshData inner1 = ring({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    const MeshData inner2 = ring({{5, 5}, {6, 5}, {6, 6}, {5, 6}});
    const MeshData outer = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const MeshData apart = ring({{20, 0}, {22, 0}, {22, 2}, {20, 2}});
    // The separate square is listed before the big one yet expected second, so groups do not
    // follow input order.
    const auto groups = simulation::groupContainedContours({&inner1, &apart, &inner2, &outer});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].outer.size(), 4u);
    EXPECT_EQ(groups[0].outer[1].x, 10.0);
    ASSERT_EQ(groups[0].inner.size(), 2u);
    for (const Clip::PathD &hole : groups[0].inner) {
        // Reversed: clockwise now.
        double twiceArea = 0.0;
        // Shoelace sum; the modulo closes the last edge. The first small square gives +2 as listed
        // and -2 once reversed.
        for (std::size_t i = 0; i < hole.size(); ++i) {
            const Clip::PointD &p = hole[i], &q = hole[(i + 1) % hole.size()];
            twiceArea += p.x * q.y - q.x * p.y;
        }
        EXPECT_LT(twiceArea, 0.0);
    }
    EXPECT_EQ(groups[1].outer.front().x, 20.0);
    EXPECT_TRUE(groups[1].inner.empty());
}

TEST(FootprintTest, HitsOnlyInsideTheGridAndAboveTheOffsets)
{
    // A 3 x 3 grid of 1 mm cells at the origin; the middle cell is 5 high.
    simulation::HeightGrid map;
    map.origin = {0.0, 0.0};
    map.cell = 1.0;
    map.cols = 3;
    map.rows = 3;
    map.heights = {0, 0, 0, 0, 5, 0, 0, 0, 0};
    // A single-cell footprint of radius 0.
    const std::vector<glm::vec3> one = {{0, 0, 0}};
    EXPECT_TRUE(simulation::footprintHitsHeightMap({1.5f, 1.5f, 4.0f}, map, one, 1, 0.0f));
    // Contact at exactly the cell height is no hit; only a cell above the tool counts.
    EXPECT_FALSE(simulation::footprintHitsHeightMap({1.5f, 1.5f, 5.0f}, map, one, 1, 0.0f));
    EXPECT_FALSE(simulation::footprintHitsHeightMap({0.5f, 1.5f, 4.0f}, map, one, 1, 0.0f));
    // The footprint's own z offset lifts the cell it covers.
    EXPECT_FALSE(
        simulation::footprintHitsHeightMap({1.5f, 1.5f, 4.0f}, map, {{0, 0, 1.5f}}, 1, 0.0f));
    // Just left of the grid: flooring keeps the tool off column 0 (truncation would not).
    map.heights = {9, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(simulation::footprintHitsHeightMap({-0.5f, 0.5f, 0.0f}, map, one, 1, 0.0f));
    EXPECT_TRUE(simulation::footprintHitsHeightMap({0.5f, 0.5f, 0.0f}, map, one, 1, 0.0f));
    // Malformed inputs never hit and never read outside the lists.
    EXPECT_FALSE(simulation::footprintHitsHeightMap({0.5f, 0.5f, 0.0f}, map, one, 2, 0.0f));
    // NaN has no cell index, and converting it to an integer is undefined, so it must be rejected
    // first.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(simulation::footprintHitsHeightMap({nan, 0.5f, 0.0f}, map, one, 1, 0.0f));
    // Cell 0 still holds the 9 that hit above, so the miss must come from the list having 8
    // heights for 3 x 3 cells.
    map.heights.pop_back();
    EXPECT_FALSE(simulation::footprintHitsHeightMap({0.5f, 0.5f, 0.0f}, map, one, 1, 0.0f));
}

TEST(SmallRoutines, PredicatesNormalisationAndCyclicAccess)
{
    EXPECT_EQ(simulation::normalizedPlanar({3.0, 4.0}), glm::dvec2(0.6, 0.8));
    // A zero vector stays zero instead of becoming NaN through division by its length.
    EXPECT_EQ(simulation::normalizedPlanar({0.0, 0.0}), glm::dvec2(0.0));
    EXPECT_TRUE(simulation::withinTolerance(1.0, 1.05, 0.1));
    // In doubles 1.1 - 1.0 lies slightly above 0.1, so this does not settle whether the limit
    // itself is included.
    EXPECT_FALSE(simulation::withinTolerance(1.0, 1.1, 0.1));
    // Tolerance applies per axis: each differs by 0.009, though the distance is about 0.0156.
    EXPECT_TRUE(simulation::pointsWithinTolerance({0, 0, 0}, {0.009f, -0.009f, 0.009f}, 0.01f));
    EXPECT_FALSE(simulation::pointsWithinTolerance({0, 0, 0}, {0, 0, 0.02f}, 0.01f));
    EXPECT_TRUE(simulation::nearlyEqualFloat(1.0f, 1.0009f));
    EXPECT_FALSE(simulation::nearlyEqualFloat(1.0f, 1.0011f));
    SliceTriangle a, b;
    a.corner1 = {1, 0, 0};
    b.corner1 = {1.0005f, 0, 0};
    EXPECT_TRUE(simulation::trianglesWithinTolerance(a, b, 0.001f));
    EXPECT_FALSE(simulation::trianglesWithinTolerance(a, b, 0.0001f));
    float high = 1.0f, low = 1.0f;
    simulation::raiseTo(high, 0.5f);
    simulation::raiseTo(high, 2.0f);
    simulation::lowerTo(low, 3.0f);
    simulation::lowerTo(low, -1.0f);
    EXPECT_EQ(high, 2.0f);
    EXPECT_EQ(low, -1.0f);

    const std::vector<int> values = {10, 20, 30};
    EXPECT_EQ(simulation::cyclicAt(values, -1), 30);
    EXPECT_EQ(simulation::cyclicAt(values, 3), 10);
    // Far outside the range too, where one correction step would not do.
    EXPECT_EQ(simulation::cyclicAt(values, -7), 30);
    // 11 mod 3 is 2, the last entry. For -7 the C++ remainder is -1, which needs 3 added to reach
    // the same entry.
    EXPECT_EQ(simulation::cyclicAt(values, 11), 30);
    EXPECT_THROW(simulation::cyclicAt(std::vector<int>{}, 0), std::out_of_range);

    // The octant rule is the one of the face-orientation bins.
    EXPECT_EQ(simulation::octantIndex({1, 1, -1}), 5);
}

} // namespace
} // namespace small_geometry_test

/*
 * Checks the routines that gather flat areas, wall heights and triangle lists, on small hand-made
 * meshes whose results can be worked out on paper. The mesh gathers take a view of positions, a
 * normal count and an index list; with an empty list the positions are read three at a time.
 * Results are added to the container passed in, so some tests call a gather repeatedly on one
 * container and check what the later call changed.
 */
#include <geometry/mesh/MeshGather.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace geometry {
namespace {

// Two separate triangles (positions 3k..3k+2) of the square [0,s]² at height z, facing +z.
std::vector<glm::vec3> flatSquare(float z, float s = 2.0f)
{
    return {{0, 0, z}, {s, 0, z}, {s, s, z}, {0, 0, z}, {s, s, z}, {0, s, z}};
}

void addFlat(const std::vector<glm::vec3> &positions, FlatHeightMap &map)
{
    const std::vector<std::uint32_t> none;
    addFlatHeightAreas({positions, positions.size(), none}, {0, 0, 1}, map);
}

TEST(FlatHeightAreas, NearHeightsShareOneKeyAndFartherOnesStartAnother)
{
    FlatHeightMap map;
    addFlat(flatSquare(5.0f), map);
    // Stops the test here if the map is empty, since begin() is dereferenced next.
    ASSERT_EQ(map.size(), 1u);
    // Two triangles of area 2 each: doubled areas 4 + 4.
    EXPECT_NEAR(map.begin()->second, 8.0, 1e-9);
    // A height 0.0005 above the first falls on its key, so the second 8 is added to the first 8.
    addFlat(flatSquare(5.0005f), map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_NEAR(map.begin()->second, 16.0, 1e-9);
    addFlat(flatSquare(5.002f), map);
    EXPECT_EQ(map.size(), 2u);
}

TEST(FlatHeightAreas, IgnoresSteepDownFacingAndDegenerateFaces)
{
    FlatHeightMap map;
    // Normal 45 degrees from +z, however large.
    addFlat({{0, 0, 0}, {1000, 0, 1000}, {1000, 1000, 1000}}, map);
    // Facing down.
    addFlat({{0, 0, 1}, {2, 2, 1}, {2, 0, 1}}, map);
    // Zero area.
    addFlat({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, map);
    // One map took all three calls, so its being empty shows that none of them left even an entry
    // of zero area.
    EXPECT_TRUE(map.empty());
}

TEST(FlatHeightAreas, ReadsOnlyWholeTrianglesTheNormalsCover)
{
    FlatHeightMap map;
    const std::vector<glm::vec3> positions = flatSquare(1.0f);
    const std::vector<std::uint32_t> none;
    // Four normals: one triangle.
    addFlatHeightAreas({positions, 4, none}, {0, 0, 1}, map);
    // Normals 0 to 3 cover the first triangle but only one corner of the second, which is dropped
    // whole: 4 instead of 8.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_NEAR(map.begin()->second, 4.0, 1e-9);
    // More normals than positions read no further than the positions.
    map.clear();
    addFlatHeightAreas({positions, 100, none}, {0, 0, 1}, map);
    EXPECT_NEAR(map.begin()->second, 8.0, 1e-9);
}

// A vertical wall in the XZ plane from z0 to z1, one triangle.
std::vector<glm::vec3> wall(float z0, float z1)
{
    // Both edges lie in the plane y = 0, so the normal has no z part; z1 must differ from z0 or
    // the triangle has no area.
    return {{0, 0, z0}, {10, 0, z0}, {10, 0, z1}};
}

TEST(WallHeights, OneHeightPerMillimetreAndNearHeightsOnce)
{
    WallHeightSet heights;
    const std::vector<std::uint32_t> tri = {0, 1, 2};
    const auto first = wall(0.3f, 2.9f);
    addWallHeights({first, 0, tri}, glm::mat4(1.0f), heights);
    // Steps of 1 from the bottom edge: 0.3, 1.3, 2.3; the next, 3.3, would pass the top at 2.9.
    const std::vector<float> expected = {0.3f, 1.3f, 2.3f};
    EXPECT_EQ(std::vector<float>(heights.begin(), heights.end()), expected);
    // Would give 0.35, 1.35 and 2.35, each only 0.05 from a height already held, so the set stays
    // as it was.
    const auto second = wall(0.35f, 2.4f);
    addWallHeights({second, 0, tri}, glm::mat4(1.0f), heights);
    EXPECT_EQ(std::vector<float>(heights.begin(), heights.end()), expected);
}

TEST(WallHeights, WorldMatrixMovesTheWallAndTiltedFacesAreNoWalls)
{
    WallHeightSet heights;
    const std::vector<std::uint32_t> tri = {0, 1, 2};
    // |n.z| = 0.002 after normalising: no wall.
    const float dz = 0.002f / std::sqrt(1.0f - 0.002f * 0.002f);
    // The cross product of the two edges is (dz, -1, -dz), so dz alone sets how far the normal
    // leans out of the horizontal.
    const std::vector<glm::vec3> tilted = {{0, 0, 0}, {1, dz, 0}, {1, 0, 1}};
    addWallHeights({tilted, 0, tri}, glm::mat4(1.0f), heights);
    EXPECT_TRUE(heights.empty());

    const auto w = wall(0.0f, 1.5f);
    addWallHeights({w, 0, tri}, glm::translate(glm::mat4(1.0f), {0, 0, 10}), heights);
    // Heights are taken after the transform: the wall spans 10 to 11.5, so 12 is already too high.
    const std::vector<float> expected = {10.0f, 11.0f};
    EXPECT_EQ(std::vector<float>(heights.begin(), heights.end()), expected);
}

TEST(WallHeights, EndsOnWallsFarFromTheOrigin)
{
    // A float step of 1 does not move 1e9: the loop must still end.
    WallHeightSet heights;
    const std::vector<std::uint32_t> tri = {0, 1, 2};
    // Floats near 1e9 are 64 apart, so adding 1 rounds back to the same value and only the bottom
    // height can be recorded.
    const auto w = wall(1e9f, 1e9f + 1000.0f);
    addWallHeights({w, 0, tri}, glm::mat4(1.0f), heights);
    EXPECT_EQ(heights.size(), 1u);
}

TEST(IndexedGathers, SevenIndicesGiveTwoTrianglesAndBadIndicesNone)
{
    const std::vector<glm::vec3> positions = {{0, 0, 1}, {2, 0, 1}, {0, 2, 3}, {2, 2, -1}};
    const std::vector<std::uint32_t> indices = {0, 1, 2, 1, 3, 2, 0};
    const GeometryView g{positions, positions.size(), indices};

    std::vector<WorldTriangle> world;
    // The matrix adds 1 to x and the separate offset adds 0.5 to z: position 1, (2, 0, 1), becomes
    // (3, 0, 1.5). The seventh index starts no triangle.
    appendWorldTriangles(g, glm::translate(glm::mat4(1.0f), {1, 0, 0}), 0.5f, world);
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[0].v[1], glm::vec3(3, 0, 1.5f));
    EXPECT_EQ(world[1].v[1], glm::vec3(3, 2, -0.5f));

    std::vector<TriangleRecord> records;
    appendTriangleRecords(g, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].zMin, 1.0f);
    EXPECT_EQ(records[0].zMax, 3.0f);
    EXPECT_EQ(records[1].zMin, -1.0f);
    EXPECT_EQ(records[1].v[0], positions[1]);

    std::vector<TriangleNormal> normals;
    const std::vector<glm::vec3> flat = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    // Index 7 is past the three positions, so the second triangle is skipped while the first is
    // still gathered.
    const std::vector<std::uint32_t> bad = {0, 1, 2, 0, 1, 7};
    appendTriangleNormals({flat, 3, bad}, normals);
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_NEAR(normals[0].doubledArea, 4.0, 1e-12);
    EXPECT_EQ(normals[0].normal, glm::vec3(0, 0, 1));
}

TEST(TriangleRecords, RangeIsClampedToTheOuterLimits)
{
    const std::vector<glm::vec3> far = {{0, 0, 2e8f}, {1, 0, 3e8f}, {0, 1, 4e8f}};
    const std::vector<std::uint32_t> tri = {0, 1, 2};
    std::vector<TriangleRecord> records;
    appendTriangleRecords({far, 0, tri}, records);
    ASSERT_EQ(records.size(), 1u);
    // The lowest vertex is at 2e8, yet the minimum is held to 1e8; the maximum keeps its true
    // value.
    EXPECT_EQ(records[0].zMin, 1e8f);
    EXPECT_EQ(records[0].zMax, 4e8f);
}

TEST(GatherSteps, ModuloWindowAndContours)
{
    EXPECT_EQ(positiveModulo(-1, 100), 99);
    // The remainder of -205 by 100 is -5 in C++, and one more 100 brings it into range.
    EXPECT_EQ(positiveModulo(-205, 100), 95);
    EXPECT_EQ(positiveModulo(105, 100), 5);
    const std::vector<float> values = {0.5f, 1.0f, 2.0f};
    EXPECT_TRUE(inHeightWindow(values, 1, 1.0f, 2.0f));
    EXPECT_FALSE(inHeightWindow(values, 0, 1.0f, 2.0f));
    // Index 3 is one past the last value and must give false, even though the window would admit
    // every value in the list.
    EXPECT_FALSE(inHeightWindow(values, 3, 0.0f, 9.0f));
    std::vector<FlaggedContour> contours;
    // The last point repeats the first, which makes the contour closed; z is dropped from the
    // stored points.
    appendContourOfPoints({{0, 0, 5}, {1, 0, 5}, {0, 0, 5}}, contours);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(contours[0].closed);
    EXPECT_EQ(contours[0].points[1], glm::dvec2(1, 0));
}

} // namespace
} // namespace geometry

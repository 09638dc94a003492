/*
 * Feeds hand-made contours to buildFilledRegions and checks the triangulated regions that come
 * back: their number and order, area, facing, height, odd flag and colour. Squares are used almost
 * throughout, so the expected areas and nesting depths can be worked out in the head. Two local
 * helpers read the index triples of a region, one summing area and the other testing orientation.
 * The tests at the end cover refused arguments and the two polygon functions on their own. The
 * tests share no state, so they can run in any order.
 */
#include <toolpath/ToolpathError.h>
#include <toolpath/path/FilledRegions.h>

#include <geometry/GeometryError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using toolpath::FilledRegion;
using RegionContour = std::vector<glm::vec3>;

// Runs counter-clockwise when x0 < x1 and y0 < y1, and leaves the ring open: the first corner is
// not repeated at the end.
RegionContour regionSquare(float x0, float y0, float x1, float y1, float z = 0.0f)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// Summing absolute areas keeps triangles of opposite winding from cancelling. Overlapping
// triangles would therefore push the sum above the area of the shape, and gaps would pull it
// below.
double regionTriangleArea(const FilledRegion &region)
{
    double sum = 0.0;
    // Comparing t + 2 with the size, instead of t with size() - 2, avoids unsigned wrap-around
    // when there are no indices.
    for (std::size_t t = 0; t + 2 < region.indices.size(); t += 3) {
        const glm::dvec3 a(region.positions[region.indices[t]]);
        const glm::dvec3 b(region.positions[region.indices[t + 1]]);
        const glm::dvec3 c(region.positions[region.indices[t + 2]]);
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
    }
    return sum;
}

// Triangles facing +z, as their normals say, whichever way the contour ran.
bool allFaceUp(const FilledRegion &region)
{
    for (std::size_t t = 0; t + 2 < region.indices.size(); t += 3) {
        const glm::dvec3 a(region.positions[region.indices[t]]);
        const glm::dvec3 b(region.positions[region.indices[t + 1]]);
        const glm::dvec3 c(region.positions[region.indices[t + 2]]);
        // The cross product is twice the signed area, so a triangle of zero area fails here as
        // well as one facing down.
        if ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) <= 0.0)
            return false;
    }
    return true;
}

TEST(FilledRegions, TrianglesFaceUp)
{
    RegionContour clockwise = regionSquare(0, 0, 10, 10);
    std::reverse(clockwise.begin(), clockwise.end());
    for (const auto &contours : {std::vector<RegionContour>{regionSquare(0, 0, 10, 10)},
                                 std::vector<RegionContour>{clockwise},
                                 std::vector<RegionContour>{clockwise, regionSquare(3, 3, 6, 7)}}) {
        // The last two arguments are the precision and the parity modulus. The third input mixes a
        // clockwise outer square with a counter-clockwise hole, so opposite windings must still
        // give one region facing up.
        const std::vector<FilledRegion> regions = toolpath::buildFilledRegions(contours, 4, 2);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_TRUE(allFaceUp(regions[0]));
    }
}

TEST(FilledRegions, SingleSquareIsOneOddRegion)
{
    const std::vector<FilledRegion> regions =
        toolpath::buildFilledRegions({regionSquare(0, 0, 10, 10, 3.0f)}, 4, 2);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].positions.size(), 4u);
    // Two triangles cover the square and share its four vertices through the indices.
    EXPECT_EQ(regions[0].indices.size(), 6u);
    EXPECT_TRUE(regions[0].odd);
    EXPECT_EQ(regions[0].colour, toolpath::kFilledRegionOddColour);
    // The contour was given at z = 3, but regions are laid flat at 0.
    for (const glm::vec3 &p : regions[0].positions)
        EXPECT_EQ(p.z, 0.0f);
    EXPECT_NEAR(regionTriangleArea(regions[0]), 100.0, 1e-6);
}

TEST(FilledRegions, SquareWithHoleIsOneOddRing)
{
    // The ring lies inside one contour, though its outer ring's centre lies inside both.
    const std::vector<FilledRegion> regions =
        toolpath::buildFilledRegions({regionSquare(0, 0, 10, 10), regionSquare(3, 3, 7, 7)}, 4, 2);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].positions.size(), 8u);
    EXPECT_TRUE(regions[0].odd);
    EXPECT_EQ(regions[0].colour, toolpath::kFilledRegionOddColour);
    EXPECT_NEAR(regionTriangleArea(regions[0]), 100.0 - 16.0, 1e-6);
}

TEST(FilledRegions, IslandInAHoleFollowsItsRing)
{
    // The island is passed first and its ring's outer square second, yet the ring must come out as
    // region 0 and the island as region 1. The ring has area 100 - 36 = 64 and the island 2 * 2 =
    // 4.
    const std::vector<FilledRegion> regions = toolpath::buildFilledRegions(
        {regionSquare(4, 4, 6, 6), regionSquare(0, 0, 10, 10), regionSquare(2, 2, 8, 8)}, 4, 2);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].positions.size(), 8u);
    EXPECT_NEAR(regionTriangleArea(regions[0]), 100.0 - 36.0, 1e-6);
    EXPECT_EQ(regions[1].positions.size(), 4u);
    EXPECT_NEAR(regionTriangleArea(regions[1]), 4.0, 1e-6);
    // Its centre lies in all three contours.
    EXPECT_TRUE(regions[1].odd);
}

struct ParityCase
{
    const char *name;
    std::vector<RegionContour> contours;
    // The expected flags fit a rule in which a part is odd when its depth leaves remainder 1: with
    // modulus 4, depths 1 and 5 are odd while 3 is even.
    int parityModulus;
    std::vector<bool> odd; // per island, in collection order
};

TEST(FilledRegions, ParityCountsTheContoursAroundTheFilledPart)
{
    // A C whose outer ring's centre lies in its notch, outside the filled part.
    const RegionContour notched{{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {2, 2, 0},
                                {2, 8, 0}, {10, 8, 0}, {10, 10, 0}, {0, 10, 0}};
    std::vector<RegionContour> fiveNested;
    // Square k has side 20 - 4k, giving 20, 16, 12, 8 and 4. Filling alternates between them,
    // which leaves two rings and the innermost square, hence three islands.
    for (int k = 0; k < 5; ++k)
        fiveNested.push_back(regionSquare(2.0f * k, 2.0f * k, 20.0f - 2.0f * k, 20.0f - 2.0f * k));
    const std::vector<ParityCase> cases = {
        {"notched square", {notched}, 2, {true}},
        {"ring", {regionSquare(0, 0, 10, 10), regionSquare(3, 3, 7, 7)}, 2, {true}},
        {"island in a ring's hole",
         {regionSquare(0, 0, 10, 10), regionSquare(2, 2, 8, 8), regionSquare(4, 4, 6, 6)},
         2,
         {true, true}},
        // Depths 1, 3 and 5 modulo 4.
        {"five nested squares, modulus 4", fiveNested, 4, {true, false, true}},
    };
    for (const ParityCase &c : cases) {
        const std::vector<FilledRegion> regions =
            toolpath::buildFilledRegions(c.contours, 4, c.parityModulus);
        // Must be an ASSERT, since the loop below indexes c.odd by region number.
        ASSERT_EQ(regions.size(), c.odd.size()) << c.name;
        for (std::size_t k = 0; k < regions.size(); ++k) {
            EXPECT_EQ(regions[k].odd, c.odd[k]) << c.name << ", island " << k;
            EXPECT_EQ(regions[k].colour, c.odd[k] ? toolpath::kFilledRegionOddColour
                                                  : toolpath::kFilledRegionEvenColour)
                << c.name << ", island " << k;
        }
    }
}

TEST(FilledRegions, ShortContoursTakeNoPart)
{
    EXPECT_TRUE(toolpath::buildFilledRegions({}, 4, 2).empty());
    EXPECT_TRUE(toolpath::buildFilledRegions({{{0, 0, 0}, {5, 5, 0}}, {{1, 1, 0}}}, 4, 2).empty());
    // The two-point contour must not count towards depth either: had it been counted around the
    // square, the depth could become 2 and the region even.
    const std::vector<FilledRegion> regions =
        toolpath::buildFilledRegions({{{0, 0, 0}, {5, 5, 0}}, regionSquare(0, 0, 1, 1)}, 4, 2);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions[0].odd);
}

TEST(FilledRegions, FlatContoursGiveNoRegion)
{
    // Four points are enough to pass as a contour, but they lie on one line and enclose no area.
    EXPECT_TRUE(
        toolpath::buildFilledRegions({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, 4, 2).empty());
}

TEST(FilledRegions, RejectsBadPrecisionAndParity)
{
    // The two arguments fail with different exception types: precision 9 raises GeometryError,
    // while a parity modulus of 0 raises ToolpathError.
    EXPECT_THROW(toolpath::buildFilledRegions({regionSquare(0, 0, 1, 1)}, 9, 2), GeometryError);
    EXPECT_THROW(toolpath::buildFilledRegions({regionSquare(0, 0, 1, 1)}, 4, 0), ToolpathError);
}

TEST(FilledRegionHelpers, PointInPolygonAndArea)
{
    const std::vector<glm::dvec2> ccw{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_TRUE(toolpath::pointInPolygon({2, 2}, ccw));
    EXPECT_FALSE(toolpath::pointInPolygon({5, 2}, ccw));
    // An empty polygon contains nothing and is not an error.
    EXPECT_FALSE(toolpath::pointInPolygon({2, 2}, {}));
    EXPECT_DOUBLE_EQ(toolpath::polygonArea(ccw), 16.0);
    // The area is signed: walking the same corners backwards, clockwise, gives -16. Callers that
    // need a size must take the absolute value.
    EXPECT_DOUBLE_EQ(toolpath::polygonArea({ccw.rbegin(), ccw.rend()}), -16.0);
    EXPECT_DOUBLE_EQ(toolpath::polygonArea({{0, 0}, {1, 1}}), 0.0);
}

} // namespace

#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace layeredpasses {

using namespace fbvh;

std::set<float> levelsOf(const std::vector<glm::vec4> &out)
{
    std::set<float> levels;
    for (const glm::vec4 &p : out)
        levels.insert(p.z);
    return levels;
}

int piecesOf(const std::vector<glm::vec4> &out)
{
    int pieces = 0;
    for (const glm::vec4 &p : out)
        pieces += p.w == 1.0f;
    return pieces;
}

TEST(LayeredPasses, PolylineLevelsFallToItsLowestPoint)
{
    FBVH generator;
    generator.stepDown = 1.0f;
    std::vector<glm::vec4> out;
    generator.layeredPolylinePasses(out, {{0, 0, 0}, {4, 0, 2.5f}});
    // Levels 1.5 and 0.5, then the surface itself from 0: three level passes and three boxes.
    EXPECT_EQ(piecesOf(out), 6);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], glm::vec4(0, 0, 1.5f, 0)); // the low point raised to the level
    EXPECT_EQ(out[1], glm::vec4(2.4f, 0, 1.5f, 0));
    EXPECT_EQ(out[2], glm::vec4(4, 0, 2.5f, 1));
    EXPECT_EQ(out.back(), glm::vec4(0, 0, 0, 1)); // the last box closes on its first corner

    generator.layeredPolylinePasses(out, {{0, 0, 3}, {1, 0, 0}, {2, 0, 3}});
    EXPECT_EQ(levelsOf(out), (std::set<float>{0.0f, 1.0f, 2.0f, 3.0f})); // no extra level

    generator.layeredPolylinePasses(out, {{0, 0, 1}, {5, 0, 1}});
    EXPECT_TRUE(out.empty());
    generator.layeredPolylinePasses(out, {});
    EXPECT_TRUE(out.empty());
}

TEST(LayeredPasses, FacingClearsTheStockAboveThePart)
{
    FBVH generator;
    generator.stepDown = 1.0f;
    generator.boundaryMode = 1;
    const Box3 scan = Box3::fromPoints({0, 0, -5}, {10, 4, 2});
    const Box3 bounds = Box3::fromPoints({0, 0, -5}, {10, 4, 5});
    std::vector<glm::vec4> out;
    generator.facingLayers(out, {1, 2, 3}, scan, bounds, FlaggedContour(), 0);
    // Three steps from 5 to 2: layers 4, 3 and 2, the last at the scan box's top.
    EXPECT_EQ(levelsOf(out), (std::set<float>{2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(piecesOf(out), 6);
    // Three lines a layer: the second layer starts where the first one's alternation left off.
    EXPECT_EQ(out[0].x, 0.0f);
    EXPECT_EQ(out[6 + 5].z, 3.0f);
    EXPECT_EQ(out[6 + 5].x, 10.0f);

    // Less than a step above the part: one layer at the top of the scan box.
    generator.facingLayers(out, {1, 2, 3}, scan, Box3::fromPoints({0, 0, 0}, {10, 4, 2.5f}),
                           FlaggedContour(), 0);
    EXPECT_EQ(levelsOf(out), std::set<float>{2.0f});

    // Cut by a boundary: chains of crossings linked along it, then the boundary itself.
    generator.boundaryMode = 0;
    generator.stepOver = 1.0f;
    const FlaggedContour square(
        std::vector<glm::dvec2>{{2, 0.5}, {8, 0.5}, {8, 3.5}, {2, 3.5}, {2, 0.5}});
    generator.facingLayers(out, {1, 2, 3}, scan, Box3::fromPoints({0, 0, 0}, {10, 4, 3}),
                           square, 0);
    EXPECT_EQ(piecesOf(out), 2);
    ASSERT_EQ(out.size(), 6u + 5u);
    EXPECT_EQ(out[0], glm::vec4(2, 1, 2, 0));
    EXPECT_EQ(out[1], glm::vec4(8, 1, 2, 0));
    EXPECT_EQ(out[2], glm::vec4(8, 2, 2, 0));
    for (const glm::vec4 &p : out) {
        EXPECT_GE(p.x, 2.0f);
        EXPECT_LE(p.x, 8.0f);
    }
}

} // namespace layeredpasses

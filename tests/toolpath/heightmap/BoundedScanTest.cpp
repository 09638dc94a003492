#include <toolpath/heightmap/FBVH.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

namespace boundedscan {

using namespace fbvh;

// Tip heights of a round bump 3 high at (10, 10) on a flat floor, every 0.5 over 0..20.
HeightGrid bumpGrid()
{
    HeightGrid grid(41, 41);
    for (int r = 0; r < 41; ++r) {
        for (int c = 0; c < 41; ++c) {
            const float x = 0.5f * c, y = 0.5f * r;
            const float d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            grid.setCell(c, r, {x, y, std::max(0.0f, 3.0f - d2 / 12.0f)});
        }
    }
    return grid;
}

float bumpAt(float x, float y)
{
    const float d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
    return std::max(0.0f, 3.0f - d2 / 12.0f);
}

// A boundary whose corners stand off the scan lines, so the walks between lines cross the grid.
FlaggedContour boundary()
{
    return FlaggedContour(
        std::vector<glm::dvec2>{{2.2, 2.2}, {17.8, 2.2}, {17.8, 17.8}, {12.0, 17.8}, {9.0, 14.0},
                                {6.0, 17.8}, {2.2, 17.8}, {2.2, 2.2}});
}

TEST(BoundedScan, FinishingFollowsTheTipsInsideTheBoundary)
{
    FBVH generator;
    generator.cellSize = 0.5f;
    generator.stepOver = 1.0f;
    generator.outlinePass = true;
    std::vector<glm::vec4> out;
    generator.boundedScanPasses(out, bumpGrid(), boundary(), 0, true);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().w, 1.0f);
    int onTop = 0;
    for (const glm::vec4 &p : out) {
        ASSERT_GE(p.x, 2.2f - 1e-4f);
        ASSERT_LE(p.x, 17.8f + 1e-4f);
        // Never below the tips (between cells the bump is convex: the nearest cells bound it).
        ASSERT_GE(p.z, bumpAt(p.x, p.y) - 0.2f) << p.x << "," << p.y;
        onTop += std::abs(p.z - 3.0f) < 1e-5f;
    }
    EXPECT_GT(onTop, 0);
}

TEST(BoundedScan, RoughingCutsLevelsDownToTheLowestPoint)
{
    FBVH generator;
    generator.cellSize = 0.5f;
    generator.stepOver = 1.0f;
    generator.stepDown = 1.0f;
    std::vector<glm::vec4> out;
    generator.boundedScanPasses(out, bumpGrid(), boundary(), 1, false);
    ASSERT_FALSE(out.empty());
    std::set<float> floors;
    for (const glm::vec4 &p : out) {
        ASSERT_GE(p.z, -1e-5f);
        ASSERT_GE(p.z, bumpAt(p.x, p.y) - 0.2f) << p.x << "," << p.y;
        if (std::hypot(p.x - 10.0f, p.y - 10.0f) > 7.0f) // well off the bump
            floors.insert(p.z);
    }
    // Three levels of 1 over a 3 high bump: 2, 1 and the floor at 0, no extra level.
    EXPECT_EQ(floors, (std::set<float>{0.0f, 1.0f, 2.0f}));

    generator.stepDown = 0.0f;
    EXPECT_THROW(generator.boundedScanPasses(out, bumpGrid(), boundary(), 1, false),
                 ToolpathArgumentError);
    generator.stepDown = 1.0f;
    generator.stepOver = 0.1f; // under a cell: the next line would be this one
    EXPECT_THROW(generator.boundedScanPasses(out, bumpGrid(), boundary(), 1, true),
                 ToolpathArgumentError);
}

TEST(BoundedScan, ClippingAtALevel)
{
    const FBVH generator;
    std::vector<glm::vec4> out;
    generator.clipSegmentToLevel({0, 0, 3}, {4, 0, -1}, 1.0f, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], glm::vec4(2, 0, 1, 0));
    out.clear();
    generator.clipSegmentToLevel({0, 0, -3}, {4, 0, -1}, 1.0f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], glm::vec4(0, 0, 1, 0));
    out.clear();
    generator.clipSegmentToLevel({0, 0, 1}, {4, 0, -1}, 1.0f, out);
    EXPECT_EQ(out.size(), 1u);
}

} // namespace boundedscan

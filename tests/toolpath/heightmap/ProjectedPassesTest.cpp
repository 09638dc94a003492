#include <toolpath/heightmap/FBVH.h>
#include <toolpath/ToolpathError.h>

#include <toolpath/path/PathMove.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace projectedpasses {

using namespace fbvh;
using Polylines = std::vector<std::vector<glm::vec3>>;

toolpath::PathMove move(double x, double y, double z, bool cut)
{
    toolpath::PathMove p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.kind = cut ? toolpath::kCutMoveKind : toolpath::kTravelMoveKind;
    return p;
}

std::set<float> levelsOf(const std::vector<glm::vec4> &out)
{
    std::set<float> levels;
    for (const glm::vec4 &p : out)
        levels.insert(p.z);
    return levels;
}

TEST(ResampleSegment, SamplesEveryCellAtTheStartHeight)
{
    FBVH generator;
    generator.cellSize = 0.05f;
    struct Case
    {
        glm::vec3 a, b;
        std::size_t count;
        float lastX;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 3}, 21, 1.0f},        // whole cells: ends on b, at a's height
        {{0, 0, 1}, {1.02f, 0, 3}, 21, 1.0f},    // the last sample 0.02 short of b
        {{2, 3, 1}, {2, 3, -4}, 0, 0.0f},        // a plunge has no samples
        {{0, 0, 0}, {0.00005f, 0, 0}, 0, 0.0f}}; // nor a move under 0.0001 mm
    for (const Case &c : cases) {
        const std::vector<glm::vec3> s = generator.resampleSegment(c.a, c.b);
        ASSERT_EQ(s.size(), c.count);
        if (s.empty())
            continue;
        EXPECT_EQ(s.front(), c.a);
        EXPECT_NEAR(s.back().x, c.lastX, 1e-5f);
        for (const glm::vec3 &p : s)
            EXPECT_EQ(p.z, c.a.z);
    }
}

TEST(ResampleContours, ContourAndSegmentsEachEndAtTheirEndPoint)
{
    FBVH generator;
    generator.cellSize = 0.5f;
    const std::vector<glm::dvec2> contour{{0, 0}, {1.2, 0}, {1.2, 1.2}};
    const std::vector<std::vector<glm::dvec2>> lists{{{0, 5}, {2, 5}, {2, 6}, {0, 6}, {9, 9}}};
    const Polylines pairs = generator.resampleContours(contour, lists, true);
    ASSERT_EQ(pairs.size(), 3u); // the contour, then two pairs; the fifth point is left over
    EXPECT_EQ(pairs[0].front(), glm::vec3(0, 0, 0));
    EXPECT_EQ(pairs[0].back(), glm::vec3(1.2f, 1.2f, 0)); // not 0.2 short of the corner
    EXPECT_EQ(pairs[1].front(), glm::vec3(0, 5, 0));
    EXPECT_EQ(pairs[1].back(), glm::vec3(2, 5, 0));
    EXPECT_EQ(pairs[1].size(), 5u);
    EXPECT_EQ(pairs[2].back(), glm::vec3(0, 6, 0));

    const Polylines chain = generator.resampleContours({{0, 0}}, lists, false);
    EXPECT_EQ(chain.size(), 4u); // a one-point contour adds nothing; four consecutive segments

    generator.cellSize = 0.0f;
    EXPECT_THROW(generator.resampleContours(contour, lists, true), ToolpathArgumentError);
    generator.cellSize = 1e-9f; // would ask for billions of samples
    EXPECT_THROW(generator.resampleContours(contour, lists, true), ToolpathArgumentError);
}

TEST(SplitCutRuns, EachRunStartsAtItsTravelPointAndIsKeptToTheEnd)
{
    FBVH generator;
    generator.cellSize = 1.0f;
    const std::vector<toolpath::PathMove> twoRuns{
        move(0, 0, -1, false), move(2, 0, -1, true),  move(2, 2, -1, true),
        move(5, 5, -1, false), move(5, 5, -1, false), move(7, 5, -1, true)};
    const Polylines runs = generator.splitCutRuns(twoRuns);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<glm::vec3>{{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {2, 1, -1},
                                               {2, 2, -1}}));
    EXPECT_EQ(runs[1], (std::vector<glm::vec3>{{5, 5, -1}, {6, 5, -1}, {7, 5, -1}}));

    // A sequence ending in travel moves still gives its last run, and a travel leg between
    // two travel points is never cut.
    std::vector<toolpath::PathMove> trailing(twoRuns);
    trailing.push_back(move(9, 9, 5, false));
    trailing.push_back(move(0, 9, 5, false));
    EXPECT_EQ(generator.splitCutRuns(trailing), runs);

    EXPECT_TRUE(generator.splitCutRuns({move(0, 0, 0, false), move(3, 0, 0, false)}).empty());
    EXPECT_TRUE(generator.splitCutRuns({}).empty());
}

void setLayered(FBVH &generator)
{
    generator.cellSize = 0.1f;
    generator.toolDiameter = 6.0f;
    generator.topZ = 0.0f;
    generator.bottomZ = -5.0f;
    generator.stepDown = 2.0f;
    generator.toolDiameter = 6.0f;
}

TEST(ProjectedPasses, LevelsStopAtTheBottomAndFollowTheSurfaceAbove)
{
    FBVH generator;
    setLayered(generator);
    // A straight row: deep part, then the surface at -3.
    std::vector<glm::vec3> row;
    for (int i = 0; i <= 20; ++i)
        row.emplace_back(float(i) * 0.1f, 0.0f, i < 10 ? -9.0f : -3.0f);
    const std::vector<glm::vec4> out = generator.emitProjectedPasses({row}, false, false);
    // Levels -2, -4 and the bottom itself: never the -6 a whole third step would reach.
    EXPECT_EQ(levelsOf(out), (std::set<float>{-2.0f, -3.0f, -4.0f, -5.0f}));
    for (const glm::vec4 &p : out)
        EXPECT_GE(p.z, generator.bottomZ);
    EXPECT_EQ(out.back().w, 1.0f);

    generator.stepDown = 0.0f;
    EXPECT_THROW(generator.emitProjectedPasses({row}, false, false), ToolpathArgumentError);
    generator.stepDown = 1e-9f;
    EXPECT_THROW(generator.emitProjectedPasses({row}, false, false), ToolpathArgumentError);
    setLayered(generator);
    generator.toolDiameter = 0.0f;
    EXPECT_THROW(generator.emitProjectedPasses({row}, false, false), ToolpathArgumentError);
}

TEST(ProjectedPasses, ChainBreaksWhereItLeavesOutAPoint)
{
    FBVH generator;
    setLayered(generator);
    generator.bottomZ = -2.0f;
    // A narrow rib 2.5 above the level of -2: the points on it are left out of the level, and
    // the gap of 0.3 mm is far below the 1.05-diameter break distance.
    std::vector<glm::vec3> row;
    for (int i = 0; i <= 10; ++i)
        row.emplace_back(float(i) * 0.1f, 0.0f, i >= 4 && i <= 5 ? 0.5f : -3.0f);
    const std::vector<glm::vec4> out = generator.emitProjectedPasses({row}, false, false);
    ASSERT_FALSE(out.empty());
    for (std::size_t k = 0; k + 1 < out.size(); ++k) {
        if (out[k].w >= 0.1f)
            continue; // the tool leaves the material here
        const float low = std::min(out[k].x, out[k + 1].x), high = std::max(out[k].x, out[k + 1].x);
        EXPECT_FALSE(low < 0.45f && high > 0.35f)
            << "a move from " << out[k].x << " to " << out[k + 1].x << " runs through the rib";
    }
}

TEST(ProjectedPasses, FirstLevelHasOneRampDownToItsFirstPoint)
{
    FBVH generator;
    setLayered(generator);
    generator.rampEnabled = true;
    generator.rampLength = 2.5f;
    generator.rampAngle = 0.2f;
    generator.stepRampAngle = 0.2f;
    generator.rampHeight = 1.0f;
    // Two rows as segment pairs, so the chain is reordered before the ramp is laid on it.
    Polylines rows;
    for (int r = 0; r < 2; ++r) {
        std::vector<glm::vec3> row;
        for (int i = 0; i <= 100; ++i)
            row.emplace_back(float(r == 0 ? i : 100 - i) * 0.1f, float(r), -9.0f);
        rows.push_back(row);
    }
    const std::vector<glm::vec4> out = generator.emitProjectedPasses(rows, false, true);
    ASSERT_FALSE(out.empty());
    EXPECT_GT(out.front().z, -2.0f);
    // One descent: the height never rises again before the tool reaches the first level.
    std::size_t k = 1;
    for (; k < out.size() && out[k - 1].z > -2.0f; ++k)
        EXPECT_LE(out[k].z, out[k - 1].z) << "a second ramp starts again from above at " << k;
    ASSERT_LT(k, out.size());
    for (const glm::vec4 &p : out)
        EXPECT_GE(p.z, -5.0f);
}

TEST(RestProjectedPasses, KeepOnlyLevelsTheStockReaches)
{
    FBVH generator;
    setLayered(generator);
    generator.topZ = 4.0f;
    generator.bottomZ = -3.0f;
    std::vector<glm::vec3> row{{0, 0, -9}, {0.1f, 0, -9}, {0.2f, 0, -9}};
    // No stock drop: the stock top is 0, so the levels 2 and 0 above... only those at or
    // below 0 remain.
    std::vector<glm::vec4> out = generator.emitRestProjectedPasses({row}, {}, false, false);
    EXPECT_EQ(levelsOf(out), (std::set<float>{0.0f, -2.0f, -3.0f}));
    // Stock left up to -1 over the first two points only.
    std::vector<glm::vec3> stock{{0, 0, -1}, {0.1f, 0, -1}, {0.2f, 0, -7}};
    out = generator.emitRestProjectedPasses({row}, {stock}, false, false);
    EXPECT_EQ(levelsOf(out), (std::set<float>{-2.0f, -3.0f}));
    for (const glm::vec4 &p : out)
        EXPECT_LT(p.x, 0.15f);
    // The single pass follows the part and ignores the stock.
    out = generator.emitRestProjectedPasses({row}, {stock}, true, false);
    EXPECT_EQ(levelsOf(out), (std::set<float>{-3.0f}));
}

} // namespace projectedpasses

#include "DropCutterOracle.h"

#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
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

TEST(LayeredPasses, ClippingAtALevel)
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

// -- roughing a part that runs out through the edges of the grid --

// A ridge along x, z = c - |y - c| for y in 0..2c, far longer than the grid: the tool meets it
// on the left and right edges of every box the levels go round. Its crest lies on a grid row
// between two scan lines, where only the moves from line to line pass over it.
constexpr float kCrest = 4.8f;

std::vector<float> longRidge()
{
    const float x0 = -50.0f, x1 = 50.0f, c = kCrest, e = 2.0f * kCrest;
    return {x0, 0, 0, x1, 0, 0, x1, c, c, x0, 0, 0, x1, c, c, x0, c, c,
            x0, c, c, x1, c, c, x1, e, 0, x0, c, c, x1, e, 0, x0, e, 0};
}

std::vector<BvhTriangle> asTriangles(const std::vector<float> &v)
{
    std::vector<BvhTriangle> out;
    for (std::size_t k = 0; k + 8 < v.size(); k += 9)
        out.emplace_back(glm::vec3(v[k], v[k + 1], v[k + 2]),
                         glm::vec3(v[k + 3], v[k + 4], v[k + 5]),
                         glm::vec3(v[k + 6], v[k + 7], v[k + 8]));
    return out;
}

constexpr float kAllowance = 0.25f;
// What a 0.1 mm grid and a tool map in 0.1 mm cells can know of the exact contact.
constexpr double kGridTolerance = 0.02;

// A 2 mm ball over the ridge with stock left on it; the grid covers x 0..10 and more than the
// ridge across. A step-over of seven cells leaves the grid's last rows after the last step.
void loadRidge(FBVH &generator)
{
    generator.loadTriangles(asTriangles(longRidge()));
    generator.cellSize = 0.1f;
    generator.toolDiameter = 2.0f;
    generator.stepOver = 0.7f;
    generator.stepDown = 1.5f;
    generator.boundaryMode = 1;
    generator.rampEnabled = false;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, kAllowance, BallEnd, 0.0f, 0.0f);
    // The part grid as the diagnostics' zig-zag fills it.
    std::vector<float> lines;
    generator.diagnosticsZigzag(Box3::fromPoints({0, -3, 0}, {10, 13, kCrest}),
                                Box3::fromPoints({0, -3, -1}, {10, 13, 6}), lines);
}

// Every point of every piece and every 0.1 mm of the moves between them keeps the ball the
// allowance off the ridge.
::testing::AssertionResult keepsTheAllowance(const std::vector<glm::vec4> &passes)
{
    const droporacle::DropCutter ridge(longRidge());
    const droporacle::Tool ball = droporacle::ballTool(1.0);
    double worst = 0.0;
    glm::dvec3 where(0.0);
    const auto check = [&](const glm::dvec3 &p) {
        const std::optional<double> z = ridge.drop(ball, p.x, p.y);
        if (z && *z + kAllowance - p.z > worst) {
            worst = *z + kAllowance - p.z;
            where = p;
        }
    };
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const glm::dvec3 a(passes[i]);
        check(a);
        if (passes[i].w == 1.0f || i + 1 == passes.size())
            continue; // the move to the next piece is a link above the part
        const glm::dvec3 b(passes[i + 1]);
        const int steps = int(std::ceil(glm::distance(a, b) / 0.1));
        for (int k = 1; k < steps; ++k)
            check(a + (b - a) * (double(k) / double(steps)));
    }
    if (worst <= kGridTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << where.x << ", " << where.y << ", "
                                         << where.z << ") the ball is " << worst
                                         << " mm closer to the ridge than the allowance";
}

TEST(LayeredPasses, LevelsOverTheTipGridGoOverThePartBetweenTheirPoints)
{
    FBVH generator;
    loadRidge(generator);
    ASSERT_TRUE(generator.partGrid && generator.knifeMap);
    const int width = generator.partGrid->width(), height = generator.partGrid->height();
    HeightGrid tips(width, height);
    generator.runMaxHeightFilterClipped(*generator.partGrid, *generator.knifeMap, tips,
                                        generator.knifeMaxHeight);
    int crest = 0;
    for (int r = 0; r < height; ++r)
        if (tips.cellAt(0, r).z > tips.cellAt(0, crest).z)
            crest = r;
    // Down from the crest at the left edge, then the first and last rows linked straight across
    // the ridge at the right edge: neither the link nor the trip round the box knows the ridge
    // between these points.
    const std::vector<glm::vec3> polyline{tips.cellAt(0, crest), tips.cellAt(0, 0),
                                          tips.cellAt(width - 1, 0),
                                          tips.cellAt(width - 1, height - 1),
                                          tips.cellAt(0, height - 1)};
    ASSERT_LT(polyline[2].z, 1.0f) << "the rows lie off the ridge";
    std::vector<glm::vec4> out;
    generator.layeredPolylinePasses(out, polyline, &tips);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(keepsTheAllowance(out));
    float highest = -1e30f;
    for (const glm::vec4 &p : out)
        highest = std::max(highest, p.z);
    EXPECT_NEAR(highest, kCrest + kAllowance, kGridTolerance) << "over the crest, not through it";
    // The last level follows the polyline; its trip round the box closes where it began.
    EXPECT_EQ(out.back(), glm::vec4(polyline[1].x, polyline[1].y, polyline[1].z, 1.0f));

    // The polyline alone is all the part there is.
    generator.layeredPolylinePasses(out, polyline);
    EXPECT_FALSE(keepsTheAllowance(out));
}

} // namespace layeredpasses

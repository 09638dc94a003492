// Bilinear grid sampling, raising path points onto the part, the tool's contact height over a
// part grid, draping polylines and the two layer operations of the diagnostics code.

#include "DropCutterOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <geometry/Box3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using fbvh::FBVH;
using fbvh::HeightGrid;
using fbvh::KnifeHeightMap;

// 3 x 2 cells: z = 10 c + 100 r + 1, x = c, y = r.
HeightGrid smallGrid()
{
    HeightGrid g(3, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCell(c, r, glm::vec3(float(c), float(r), 10.0f * float(c) + 100.0f * float(r) + 1.0f));
    return g;
}

TEST(GridSampling, BlendsTheFourCellsAroundAndCountsOutsideAsZero)
{
    const HeightGrid g = smallGrid();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *name;
        float c, r;
        float z;
    };
    const Case cases[] = {
        {"a cell", 1.0f, 0.0f, 11.0f},
        {"between four cells", 0.5f, 0.5f, 0.25f * (1 + 11 + 101 + 111)},
        {"last column exactly, row between: that cell alone", 2.0f, 0.5f, 21.0f},
        {"last row exactly", 0.5f, 1.0f, 101.0f},
        {"blends in the last column", 1.5f, 0.5f, 0.25f * (11 + 21 + 111 + 121)},
        {"past the last column the cells count as zero", 2.5f, 0.5f, 0.25f * (21 + 121)},
        {"before the first column the cells count as zero too", -0.5f, 0.5f, 0.25f * (1 + 101)},
        {"far outside", 50.0f, 7.0f, 0.0f},
        {"no number", nan, 0.5f, 0.0f},
        {"beyond any int", 3e30f, 0.5f, 0.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FLOAT_EQ(g.sampleBilinear(k.c, k.r).z, k.z);
    }
    EXPECT_FLOAT_EQ(g.sampleBilinear(0.5f, 0.5f).x, 0.5f);

    KnifeHeightMap map(3, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            map.set(c, r, 10.0f * float(c) + 100.0f * float(r) + 1.0f);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FLOAT_EQ(map.sampleBilinear(k.c, k.r), k.z);
    }
    EXPECT_EQ(map.cellAt(2, 1), 121.0f);
    EXPECT_EQ(map.cellAt(3, 1), 0.0f);
    EXPECT_EQ(map.cellAt(-1, 0), 0.0f);
}

// Path points are raised to the tool's exact contact with the part and never lowered; their w
// and order stay. Without a part they are left alone.
TEST(PointDrop, RaisesPathPointsOntoThePartNeverLowering)
{
    const std::vector<float> part = droporacle::rollingRelief();
    const droporacle::DropCutter oracle(part);
    FBVH generator;
    generator.cellSize = 0.05f;
    generator.bottomZ = -20.0f;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f);
    const std::vector<glm::vec4> points{
        {0.3f, -1.2f, -50.0f, 0.0f}, {2.0f, 4.0f, 40.0f, 1.0f}, {-3.5f, 2.5f, 0.0f, 0.5f}};
    std::vector<glm::vec4> out;
    EXPECT_EQ(generator.dropPointsOntoPart(out, points), points);

    generator.setPartTriangles(part);
    generator.dropPointsOntoPart(out, points);
    ASSERT_EQ(out.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(out[k].x, points[k].x);
        EXPECT_EQ(out[k].y, points[k].y);
        EXPECT_EQ(out[k].w, points[k].w);
        const double contact = *oracle.drop(droporacle::ballTool(1.0), points[k].x, points[k].y);
        EXPECT_NEAR(out[k].z, std::max(double(points[k].z), contact), 1e-4);
    }
    EXPECT_EQ(out[1].z, 40.0f) << "above the part: kept";

    generator.knifeMap.reset();
    EXPECT_THROW(generator.dropPointsOntoPart(out, points), ToolpathArgumentError);
}

// A part grid at 0 with one cell raised to 5: the ball's contact height there follows its
// profile, from whole cells; with no tool cell over the grid nothing counts.
TEST(ToolContactHeight, RestsTheKnifeMapOnThePartGrid)
{
    FBVH generator;
    generator.cellSize = 0.1f;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f); // 21 x 21
    EXPECT_THROW(generator.toolContactHeightAt(5, 5, 30, 30), ToolpathArgumentError);
    generator.partGrid = std::make_unique<HeightGrid>(30, 30);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c)
            generator.partGrid->setCell(c, r, glm::vec3(0.1f * c, 0.1f * r, c == 10 && r == 10 ? 5.0f : 0.0f));
    // Three cells (0.3 mm) from the raised cell the ball's surface is 1 - sqrt(1 - 0.09) up.
    const glm::vec3 beside = generator.toolContactHeightAt(13.0f, 10.0f, 30, 30);
    EXPECT_NEAR(beside.z, 5.0 - (1.0 - std::sqrt(1.0 - 0.09)), 1e-5);
    EXPECT_FLOAT_EQ(beside.x, 1.3f);
    // Out of the ball's reach the flat grid itself is touched with the tip.
    EXPECT_NEAR(generator.toolContactHeightAt(25.0f, 25.0f, 30, 30).z, 0.0, 1e-6);
    // Every tool cell outside the grid size handed in: nothing counts.
    EXPECT_LT(generator.toolContactHeightAt(100.0f, 100.0f, 30, 30).z, -1e29f);
}

TEST(Drape, GivesPolylinesTheGridsHeightsAndThinsRunsThatKeepThem)
{
    FBVH generator;
    generator.cellSize = 0.5f;
    const auto fill = [](HeightGrid &grid) {
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c)
                grid.setCell(c, r, glm::vec3(0.5f * c, 0.5f * r, 3.0f));
    };
    HeightGrid flat(20, 20);
    fill(flat);
    std::vector<std::vector<glm::vec3>> out;
    generator.drapePolylinesOnGrid(
        out, flat, {{{1, 1, 0}, {2, 1, 0}}, {}, {{1, 2, 9}, {2, 2, 9}, {3, 2, 9}, {4, 2, 9}}});
    ASSERT_EQ(out.size(), 2u) << "the empty polyline is left out";
    EXPECT_EQ(out[0], (std::vector<glm::vec3>{{1, 1, 3}, {2, 1, 3}}));
    EXPECT_EQ(out[1], (std::vector<glm::vec3>{{1, 2, 3}, {4, 2, 3}}));

    // On a slope every height differs: nothing of the run goes.
    HeightGrid slope(20, 20);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            slope.setCell(c, r, glm::vec3(0.5f * c, 0.5f * r, float(c)));
    generator.drapePolylinesOnGrid(out, slope, {{{1, 1, 0}, {2, 1, 0}, {3, 1, 0}}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].front(), glm::vec3(1, 1, 2));
    EXPECT_EQ(out[0].back(), glm::vec3(3, 1, 6));
    EXPECT_GE(out[0].size(), 3u);

    // With the tool: a flat end on the flat grid rests on it.
    generator.buildKnifeMap(1.0f, 1.0f, 0.0f, 0.0f, fbvh::FlatEnd, 0.0f, 0.0f);
    EXPECT_THROW(generator.drapePolylinesWithTool(out, {{{1, 1, 0}}}), ToolpathArgumentError);
    generator.partGrid = std::make_unique<HeightGrid>(20, 20);
    fill(*generator.partGrid);
    generator.drapePolylinesWithTool(out, {{{3, 3, 0}, {4, 3, 0}}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (std::vector<glm::vec3>{{3, 3, 3}, {4, 3, 3}}));
}

TEST(LayerOperations, CutAPolylineIntoLevelsBelowItsTop)
{
    std::vector<glm::vec4> out;
    fbvh::layerPolylineByStep(out, {{0, 0, 0}, {1, 0, 3}, {2, 0, 0}}, 1.0f);
    const std::vector<glm::vec4> expected{
        // level 2: the low start raised, the crossings up and down
        {0, 0, 2, 0}, {2.0f / 3.0f, 0, 2, 0}, {1, 0, 3, 0}, {4.0f / 3.0f, 0, 2, 1},
        // level 1
        {0, 0, 1, 0}, {1.0f / 3.0f, 0, 1, 0}, {1, 0, 3, 0}, {5.0f / 3.0f, 0, 1, 1},
        // level 0: the ends lie on it, so nothing is raised or crossed
        {0, 0, 0, 0}, {1, 0, 3, 1}};
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(out[k].x, expected[k].x, 1e-6f);
        EXPECT_EQ(out[k].z, expected[k].z);
        EXPECT_EQ(out[k].w, expected[k].w);
    }
    EXPECT_TRUE(fbvh::layerPolylineByStep(out, {{0, 0, 5}}, 1.0f).empty());
    EXPECT_TRUE(fbvh::layerPolylineByStep(out, {{0, 0, 5}, {1, 0, 5.5f}}, 1.0f).empty());
    EXPECT_THROW(fbvh::layerPolylineByStep(out, {{0, 0, 0}, {1, 0, 3}}, 0.0f),
                 ToolpathArgumentError);
    EXPECT_THROW(fbvh::layerPolylineByStep(out, {{0, 0, 0}, {1, 0, 3}}, std::nanf("")),
                 ToolpathArgumentError);
    EXPECT_THROW(fbvh::layerPolylineByStep(out, {{0, 0, 0}, {1, 0, 3e30f}}, 1e-3f), ToolpathError);
}

TEST(LayerOperations, FaceTheStockAboveTheBoundsInZigZagLevels)
{
    Box3 bounds;
    bounds.min = {0, 0, 0};
    bounds.max = {10, 10, 4};
    Box3 stock;
    stock.min = {0, 0, 0};
    stock.max = {10, 10, 6.5f};
    std::vector<glm::vec4> out;
    fbvh::zigzagFacingLayers(out, {1, 2, 3}, bounds, stock, 1.0f);
    const std::vector<glm::vec4> level{{0, 1, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0},
                                       {0, 2, 0, 0}, {0, 3, 0, 0},  {10, 3, 0, 1}};
    ASSERT_EQ(out.size(), 2 * level.size()) << "levels at 5.5 and 4.5";
    for (std::size_t k = 0; k < out.size(); ++k) {
        SCOPED_TRACE(k);
        const glm::vec4 &e = level[k % level.size()];
        EXPECT_EQ(out[k].x, e.x);
        EXPECT_EQ(out[k].y, e.y);
        EXPECT_EQ(out[k].z, k < level.size() ? 5.5f : 4.5f);
        EXPECT_EQ(out[k].w, e.w);
    }
    stock.max.z = 3.0f;
    EXPECT_TRUE(fbvh::zigzagFacingLayers(out, {1, 2}, bounds, stock, 1.0f).empty());
}

} // namespace

#include "RotaryTestParts.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace rotarygridtest {

using namespace fbvh;
using rotarytest::Facet;
using rotarytest::Station;

Box3 boxAround(const glm::vec3 &low, const glm::vec3 &high)
{
    return Box3::fromPoints(low, high);
}

// A plain cylinder of radius 5 from x 0 to length about the line through axisPoint.
std::vector<BvhTriangle> plainCylinder(const glm::vec3 &axisPoint, double length = 20.0)
{
    return rotarytest::solidOfRevolution({{0.0, 5.0}, {length, 5.0}}, 720, Facet(),
                                         glm::dvec3(axisPoint));
}

struct PivotCase
{
    const char *name;
    glm::vec3 pivot;
};

class RotaryPartGrid : public ::testing::TestWithParam<PivotCase>
{
};

// The rays circle the A axis through the pivot: each one meets the cylinder about that axis at
// its radius, whatever the pivot's y and z, and ring 0 lies at the low end of the part and the
// work area, wherever the pivot is along X.
TEST_P(RotaryPartGrid, EveryRayMeetsACylinderAboutThePivotAtItsRadius)
{
    const glm::vec3 pivot = GetParam().pivot;
    FBVH generator;
    generator.loadTriangles(plainCylinder(pivot));
    generator.cellSize = 0.25f;
    generator.restrictToStock = true;
    FBVH::RotaryScene scene;
    scene.pivot = pivot;
    scene.workArea = boxAround(pivot + glm::vec3(-4, -8, -8), pivot + glm::vec3(24, 8, 8));
    scene.meshBoxes = {boxAround(pivot + glm::vec3(0, -5, -5), pivot + glm::vec3(20, 5, 5))};
    generator.buildRotaryPartGrid(scene);

    const double radius = 0.5 * generator.rotaryDiameter;
    EXPECT_NEAR(generator.rotaryDiameter, std::sqrt(16.0 * 16.0 * 2.0), 1e-4);
    EXPECT_NEAR(generator.rotaryStart.x, -4.0f, 1e-5);
    ASSERT_TRUE(generator.partGrid);
    const HeightGrid &grid = *generator.partGrid;
    EXPECT_EQ(grid.height(), generator.rows + 1);
    EXPECT_EQ(grid.width(), generator.columns);
    ASSERT_EQ(generator.samplePoints.size(), std::size_t(grid.width()) * grid.height());
    int inside = 0;
    for (int r = 0; r < grid.height(); ++r) {
        // The row's pivot-relative x, as its first sample lies.
        const double x = double(generator.samplePoints[std::size_t(r) * grid.width()].x) +
                         double(generator.rotaryStart.x);
        for (int c = 0; c < grid.width(); ++c) {
            const glm::vec3 cell = grid.cellAt(c, r);
            if (x < 0.01 || x > 19.99) {
                if (x < -0.01 || x > 20.01) {
                    EXPECT_GT(cell.z, 10000.0f) << "row " << r;
                }
                continue;
            }
            ++inside;
            // Facets of 0.5 degree sag 5 * (1 - cos 0.25 deg) < 5e-5 inside the circle.
            ASSERT_NEAR(cell.z, radius - 5.0, 1e-3) << "column " << c << " row " << r;
            EXPECT_NEAR(cell.x, x, 1e-4);
        }
    }
    EXPECT_GT(inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Pivots, RotaryPartGrid,
                         ::testing::Values(PivotCase{"AtOrigin", glm::vec3(0, 0, 0)},
                                           PivotCase{"OffsetInYAndZ", glm::vec3(3, 7, -4)},
                                           PivotCase{"FarAlongX", glm::vec3(-60, -2, 9)}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(RotaryPartGrid, RoundStockDiameterRingsAndClampedMisses)
{
    // Round stock takes its diameter from the work area's farthest corner around the axis; a
    // clamped miss with no limit above the cylinder stores the cylinder's radius.
    FBVH generator;
    generator.cellSize = 1.0f;
    generator.restrictToStock = false;
    generator.clampDepth = true;
    generator.depthLimitTop = 0.0f;
    FBVH::RotaryScene scene;
    scene.workArea = boxAround(glm::vec3(0, -10, -5), glm::vec3(100, 10, 5));
    generator.buildRotaryPartGrid(scene);
    EXPECT_NEAR(generator.rotaryDiameter, 2.0 * std::sqrt(125.0), 1e-4);
    EXPECT_EQ(generator.rows, 100);
    ASSERT_TRUE(generator.partGrid);
    EXPECT_EQ(generator.partGrid->height(), 101);
    EXPECT_NEAR(generator.samplePoints.back().x, 100.0f, 1e-3);
    const float r = float(0.5 * generator.rotaryDiameter);
    EXPECT_FLOAT_EQ(generator.partGrid->cellAt(3, 50).z, r);
    EXPECT_FALSE(generator.gridBuiltOnGpu);

    generator.depthLimitTop = 1.0f;
    generator.buildRotaryPartGrid(scene);
    EXPECT_GT(generator.partGrid->cellAt(3, 50).z, 10000.0f);
}

TEST(RotaryPartGrid, RefusesGridsItCannotHoldBeforeAllocating)
{
    FBVH generator;
    FBVH::RotaryScene scene;
    scene.workArea = boxAround(glm::vec3(0, -10, -10), glm::vec3(20, 10, 10));
    generator.cellSize = 0.0f;
    EXPECT_THROW(generator.buildRotaryPartGrid(scene), ToolpathArgumentError);
    // 20000 x 20001 cells (the caps) would want gigabytes of cells and samples.
    generator.cellSize = 1e-4f;
    EXPECT_THROW(generator.buildRotaryPartGrid(scene), ToolpathError);
}

TEST(RotaryPartGrid, RaysPastOneDeviceBatchAllLand)
{
    // More samples than one query batch: the second batch's answers land in their own cells.
    FBVH generator;
    generator.loadTriangles(plainCylinder(glm::vec3(0.0f), 50.0));
    generator.cellSize = 0.05f;
    FBVH::RotaryScene scene;
    scene.workArea = boxAround(glm::vec3(0, -6, -6), glm::vec3(50, 6, 6));
    scene.meshBoxes = {boxAround(glm::vec3(0, -5, -5), glm::vec3(50, 5, 5))};
    generator.buildRotaryPartGrid(scene);
    const HeightGrid &grid = *generator.partGrid;
    ASSERT_GT(generator.samplePoints.size(), FBVH::kRotaryRayBatch);
    const double expected = 0.5 * generator.rotaryDiameter - 5.0;
    int wrong = 0;
    for (int r = 1; r < grid.height() - 1; ++r)
        for (int c = 0; c < grid.width(); ++c)
            wrong += std::abs(grid.cellAt(c, r).z - expected) > 1e-3 ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

TEST(RotaryCellMapping, CountsRowsFromRingZeroAndWrapsColumns)
{
    FBVH generator;
    generator.cellSize = 0.5f;
    FBVH::RotaryScene scene;
    scene.pivot = glm::vec3(10, 0, 0);
    scene.workArea = boxAround(glm::vec3(4, -5, -5), glm::vec3(24, 5, 5));
    generator.buildRotaryPartGrid(scene);
    // Ring 0 is at x -6 relative to the pivot, not at the pivot.
    EXPECT_EQ(generator.rotaryCell(-6.0, 0.0).row, 0);
    EXPECT_EQ(generator.rotaryCell(0.0, 0.0).row, 12);
    EXPECT_EQ(generator.rotaryCell(0.2, 0.0).row, 12);
    const int n = generator.columns;
    const double step = 6.283185307179586 / n;
    EXPECT_EQ(generator.rotaryCell(0.0, 3 * step).column, 3);
    EXPECT_EQ(generator.rotaryCell(0.0, -step).column, n - 1);
    EXPECT_EQ(generator.rotaryCell(0.0, 6.283185307179586 * 3 + 2 * step).column, 2);
}

struct RangeCase
{
    const char *name;
    float pivotX;
    bool limitEnd;
    bool holder;
    int first;
    int last;
};

class RotaryRowRange : public ::testing::TestWithParam<RangeCase>
{
};

// A part from x 10 to 29.95 relative to the pivot, a work area from -5.05 to 25: ring 0 lies
// at -5.05, rings 0.1 apart, so the part starts at ring 151 and the work area ends at ring 300
// (counted from the pivot instead they would be 100 and 250).
TEST_P(RotaryRowRange, CoversThePartsRingsCountedFromRingZero)
{
    const RangeCase &k = GetParam();
    const glm::vec3 pivot(k.pivotX, 2, -3);
    FBVH generator;
    generator.loadTriangles(rotarytest::solidOfRevolution({{10.0, 4.0}, {29.95, 4.0}}, 64,
                                                          Facet(), glm::dvec3(pivot)));
    generator.cellSize = 0.1f;
    generator.limitRotaryEnd = k.limitEnd;
    generator.toolDiameter = 6.0f;
    generator.holderLimit = k.holder;
    FBVH::RotaryScene scene;
    scene.pivot = pivot;
    scene.workArea = boxAround(pivot + glm::vec3(-5.05f, -6, -6), pivot + glm::vec3(25, 6, 6));
    scene.meshBoxes = {boxAround(pivot + glm::vec3(10, -4, -4), pivot + glm::vec3(29.95f, 4, 4))};
    if (k.holder)
        scene.holderBox = boxAround(pivot + glm::vec3(-5, -8, -8), pivot + glm::vec3(18, 8, 8));
    generator.buildRotaryPartGrid(scene);
    std::int32_t first = 0;
    std::int32_t last = 0;
    generator.rotaryRowRange(first, last);
    EXPECT_EQ(first, k.first);
    EXPECT_EQ(last, k.last);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RotaryRowRange,
    ::testing::Values(RangeCase{"LimitedEnd", 0.0f, true, false, 151, 300},
                      RangeCase{"LimitedEndPivotFarAlongX", 37.0f, true, false, 151, 300},
                      RangeCase{"OpenEndRunsToTheLastRing", 0.0f, false, false, 151, 350},
                      // The holder ends at 18 (ring 230); 3 mm of tool radius is 30 rings.
                      RangeCase{"Holder", 0.0f, true, true, 181, 201}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(RotaryRowRange, NoColumnsNeverDividesByZero)
{
    FBVH generator;
    generator.cellSize = 0.1f;
    FBVH::RotaryScene scene;
    scene.workArea = boxAround(glm::vec3(0, 0, 0), glm::vec3(10, 0, 0));
    generator.buildRotaryPartGrid(scene);
    EXPECT_EQ(generator.columns, 0);
    std::int32_t first = 1;
    std::int32_t last = 1;
    generator.rotaryRowRange(first, last);
    EXPECT_GT(first, last);
}

} // namespace rotarygridtest

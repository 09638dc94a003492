#include "MeshFixtures.h"

#include <simulation/meshkernels/internal/KernelTwins.h>
#include <simulation/meshkernels/internal/TriangleGrid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>

namespace {

using simulation::Triangle_CL;
using simulation::TriangleGrid;

// count small triangles spread evenly over [0, 10] x [0, 10] (so the bounds are exactly that).
std::vector<Triangle_CL> spread(int perSide)
{
    std::vector<Triangle_CL> triangles;
    const float step = 10.0f / static_cast<float>(perSide);
    for (int i = 0; i < perSide; ++i) {
        for (int j = 0; j < perSide; ++j) {
            const float x = static_cast<float>(j) * step;
            const float y = static_cast<float>(i) * step;
            const float size = std::max(step * 0.5f, 0.02f);
            const float x1 = (j == perSide - 1) ? 10.0f : x + size;
            const float y1 = (i == perSide - 1) ? 10.0f : y + size;
            triangles.push_back({{x, y, 0.0f}, {x1, y, 0.0f}, {x, y1, 0.0f}});
        }
    }
    return triangles;
}

std::tuple<float, float, float, float, float, float, float, float, float> key(const Triangle_CL &t)
{
    return {t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z, t.c.x, t.c.y, t.c.z};
}

TEST(TriangleGrid, CellSizeFollowsTheDensity)
{
    TriangleGrid grid;
    grid.build(spread(32), 2.0f); // 1024 triangles over 10 x 10: density about 10
    EXPECT_EQ(grid.cellSize, 2.0f);
    EXPECT_EQ(grid.originX, -2.0f);
    EXPECT_EQ(grid.originY, -2.0f);
    EXPECT_EQ(grid.nx, 7);
    EXPECT_EQ(grid.ny, 7);
    EXPECT_EQ(grid.cellStart.size(), 50u);
    EXPECT_EQ(grid.cellStart.back(), grid.cellItems.size());

    grid.build(spread(100), 2.0f); // 10000 triangles: density 100
    EXPECT_EQ(grid.cellSize, 1.0f);
    grid.build(spread(60), 2.0f); // 3600 triangles: density 36
    EXPECT_EQ(grid.cellSize, 1.5f);
}

TEST(TriangleGrid, ALongTriangleDoublesTheCellSizeAtMostFiveTimes)
{
    // One triangle across the whole part among a few small ones: with cells of 0.5 it touches
    // far more than 12 cells per triangle on average.
    std::vector<Triangle_CL> triangles{
        {{0.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}},
        {{1.0f, 1.0f, 0.0f}, {1.1f, 1.0f, 0.0f}, {1.0f, 1.1f, 0.0f}}};
    TriangleGrid grid;
    grid.build(triangles, 0.5f);
    // 0.5 -> 1 -> 2 -> 4 -> 8: at 8 the big one covers 4 x 4 cells, (16 + 1) / 2 <= 12.
    EXPECT_EQ(grid.cellSize, 8.0f);
    std::vector<Triangle_CL> huge{
        {{0.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}, {0.0f, 1000.0f, 0.0f}}};
    grid.build(huge, 0.5f);
    EXPECT_EQ(grid.cellSize, 16.0f) << "five doublings at most";
}

TEST(TriangleGrid, QueriesReturnEveryTriangleUnderTheRectangleOnce)
{
    const MeshData sphere = fenrik::test::sphereMesh(6.0f, 60, 30);
    const std::vector<Triangle_CL> triangles = simulation::trianglesOf(sphere);
    TriangleGrid grid;
    grid.build(triangles, 2.0f);
    struct Rect
    {
        float x0, x1, y0, y1;
    };
    for (const Rect r : {Rect{-1.0f, 1.0f, -1.0f, 1.0f}, Rect{2.0f, 5.5f, -4.0f, -3.0f},
                         Rect{-6.0f, 6.0f, -6.0f, 6.0f}, Rect{5.9f, 5.9f, 0.0f, 0.0f}}) {
        const std::vector<Triangle_CL> found =
            TriangleGrid::query(grid, triangles, r.x0, r.x1, r.y0, r.y1);
        std::set<decltype(key(found[0]))> keys;
        for (const Triangle_CL &t : found)
            EXPECT_TRUE(keys.insert(key(t)).second) << "a triangle came back twice";
        for (const Triangle_CL &t : triangles) {
            const simulation::Point_CL lo = simulation::triangleMin(t);
            const simulation::Point_CL hi = simulation::triangleMax(t);
            if (hi.x >= r.x0 && lo.x <= r.x1 && hi.y >= r.y0 && lo.y <= r.y1) {
                EXPECT_EQ(keys.count(key(t)), 1u) << "a triangle under the rectangle is missing";
            }
        }
        EXPECT_LE(found.size(), triangles.size());
    }
}

TEST(TriangleGrid, RectanglesOutsideTheGridGetTheNearestBorderCells)
{
    std::vector<Triangle_CL> triangles = spread(10);
    TriangleGrid grid;
    grid.build(triangles, 2.0f);
    const auto left = TriangleGrid::query(grid, triangles, -500.0f, -400.0f, 4.0f, 5.0f);
    const auto border =
        TriangleGrid::query(grid, triangles, grid.originX, grid.originX, 4.0f, 5.0f);
    ASSERT_EQ(left.size(), border.size());
    // Far beyond the int range too.
    const auto far = TriangleGrid::query(grid, triangles, -1e30f, -1e30f, 4.0f, 5.0f);
    EXPECT_EQ(far.size(), border.size());
    // Past the int range on the high side counts as the lowest int as well: the first cell.
    const auto beyond = TriangleGrid::query(grid, triangles, 1e30f, 1e30f, 1e30f, 1e30f);
    const auto first = TriangleGrid::query(grid, triangles, -1.0f, -1.0f, -1.0f, -1.0f);
    EXPECT_EQ(beyond.size(), first.size());
    EXPECT_TRUE(TriangleGrid::query(TriangleGrid(), triangles, 0, 1, 0, 1).empty());
}

// Two small triangles a continent apart: cells of 0.5 over that extent would number about
// 10^16, more than memory holds. The grid takes larger cells and still finds both.
TEST(TriangleGrid, AHugeSparseExtentKeepsTheCellCountBounded)
{
    const std::vector<Triangle_CL> triangles{
        {{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}},
        {{5e7f, 5e7f, 0.0f}, {5e7f + 1.0f, 5e7f, 0.0f}, {5e7f, 5e7f + 1.0f, 0.0f}}};
    TriangleGrid grid;
    grid.build(triangles, 2.0f);
    EXPECT_LE(static_cast<long long>(grid.nx) * grid.ny, TriangleGrid::kMaxCells);
    EXPECT_EQ(grid.cellStart.size(), static_cast<std::size_t>(grid.nx) * grid.ny + 1);
    EXPECT_EQ(TriangleGrid::query(grid, triangles, -1.0f, 1.0f, -1.0f, 1.0f).size(), 1u);
    EXPECT_EQ(TriangleGrid::query(grid, triangles, 5e7f, 5e7f, 5e7f, 5e7f).size(), 1u);
}

} // namespace

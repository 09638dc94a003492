/*
 * Checks the filter that finds how low a tool tip may go over a height grid: at each cell, the
 * highest sum of part height and tool map value under the footprint, less the tool's maximum
 * height. The host form is tested against that definition and against small grids worked out by
 * hand. The OpenCL form is then compared with the host form, so it relies on those tests. A
 * negative tool map value marks a cell outside the tool.
 */
#include <compute/opencl/ClRuntime.h>
#include <toolpath/heightmap/FBVH.h>
#include <toolpath/heightmap/internal/FootprintFilter.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <random>

namespace footprintfilter {

using namespace fbvh;

// x and y hold the column and row, so a result shows which cell it belongs to. A fixed seed
// repeats the same heights from run to run.
HeightGrid randomGrid(int width, int height, unsigned seed)
{
    HeightGrid grid(width, height);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> z(-3.0f, 3.0f);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            grid.setCell(c, r, {float(c), float(r), z(random)});
    return grid;
}

TEST(FootprintFilter, TheBallRestsOnThePartWithoutCuttingIntoIt)
{
    FBVH generator;
    generator.cellSize = 0.5f;
    generator.buildKnifeMap(3.0f, 3.0f, 0.0f, 0.0f, BallEnd, 0.0f, 0.0f);
    const KnifeHeightMap &tool = *generator.knife();
    const HeightGrid part = randomGrid(70, 80, 4);
    HeightGrid out(part.width(), part.height());
    maxHeightFilterClippedHost(part, tool, out, generator.knifeMaxHeight);
    // Integer division turns -5 / 2 into -2, so a tool map of odd width has its middle cell over
    // (x, y).
    const int ox = -tool.width() / 2, oy = -tool.height() / 2;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const float tip = out.cellAt(x, y).z;
            EXPECT_EQ(out.cellAt(x, y).x, float(x));
            // A cell with no tool cell over it would keep this start value and fail the upper
            // bound below.
            float gap = 1e30f;
            for (int ky = 0; ky < tool.height(); ++ky) {
                for (int kx = 0; kx < tool.width(); ++kx) {
                    const int xx = x + ox + kx, yy = y + oy + ky;
                    const float t = tool.at(kx, ky);
                    if (t < 0 || xx < 0 || yy < 0 || xx >= part.width() || yy >= part.height())
                        continue;
                    // The ball's surface over that cell against the part there.
                    gap = std::min(gap, tip + generator.knifeMaxHeight - t - part.cellAt(xx, yy).z);
                }
            }
            ASSERT_GE(gap, -1e-5f) << x << "," << y; // never into the part
            ASSERT_LE(gap, 1e-5f) << x << "," << y;  // and touching it
        }
    }
}

TEST(FootprintFilter, TheToolAddsAndTheGridEndsAtItsEdges)
{
    HeightGrid part(5, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            part.setCell(c, r, {float(c), float(r), float(c + 10 * r)});
    // With one tool cell there is no maximum to take: part 3 + 10 * 1 = 13, plus 0.5, less the 2.0
    // handed in, gives 11.5.
    KnifeHeightMap single(1, 1);
    single.set(0, 0, 0.5f);
    HeightGrid out(5, 3);
    maxHeightFilterClippedHost(part, single, out, 2.0f);
    EXPECT_FLOAT_EQ(out.cellAt(3, 1).z, 13.0f + 0.5f - 2.0f);
    EXPECT_EQ(out.cellAt(3, 1).x, 3.0f);
    EXPECT_EQ(out.cellAt(3, 1).y, 1.0f);

    // Width 3 at column 0 does not reach round to the last column; rows beyond the grid are
    // skipped.
    KnifeHeightMap flat(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            flat.set(c, r, 0.0f);
    // This spike would show at (0, 0) if the footprint wrapped. Clipped, it covers columns 0..1
    // and rows 0..1 there, whose highest cell is 1 + 10 = 11.
    part.setCell(4, 0, {4, 0, 100.0f});
    maxHeightFilterClippedHost(part, flat, out, 0.0f);
    EXPECT_FLOAT_EQ(out.cellAt(0, 0).z, 11.0f);
    EXPECT_FLOAT_EQ(out.cellAt(3, 0).z, 100.0f);
    EXPECT_FLOAT_EQ(out.cellAt(0, 2).z, 21.0f); // rows 1..2 only

    HeightGrid small(2, 2);
    EXPECT_THROW(maxHeightFilterClippedHost(part, flat, small, 0.0f), ToolpathArgumentError);
}

TEST(FootprintFilter, CellsOutsideTheToolDoNotLiftIt)
{
    // A spike at the tool map's corner, which lies outside the round tool: the tool passes by.
    FBVH generator;
    generator.cellSize = 1.0f;
    generator.buildKnifeMap(4.0f, 4.0f, 0.0f, 0.0f, FlatEnd, 0.0f, 0.0f);
    const KnifeHeightMap &tool = *generator.knife(); // 5 x 5, corners outside (-1)
    ASSERT_LT(tool.at(0, 0), 0.0f);
    HeightGrid part(9, 9);
    // Centred on (4, 4), the tool has its corner cell over this spike; centred on (3, 3), its cell
    // (1, 1).
    part.setCell(2, 2, {2, 2, 5.0f});
    HeightGrid out(9, 9);
    maxHeightFilterClippedHost(part, tool, out, generator.knifeMaxHeight);
    EXPECT_FLOAT_EQ(out.cellAt(4, 4).z, 0.0f); // the corner (2, 2) is outside the footprint
    EXPECT_FLOAT_EQ(out.cellAt(3, 3).z, 5.0f); // one cell nearer it is under the tool
}

} // namespace footprintfilter

namespace footprintfilter {

TEST(FootprintFilter, TheDeviceFilterEqualsTheHostFormExactly)
{
    if (!simulation::openClAvailable())
        GTEST_SKIP() << "no OpenCL device";
    FBVH generator;
    generator.cellSize = 0.25f;
    generator.buildKnifeMap(3.0f, 3.0f, 0.0f, 0.1f, BallEnd, 0.0f, 0.0f);
    const KnifeHeightMap &tool = *generator.knife();
    HeightGrid part = randomGrid(90, 61, 9);
    part.setCell(5, 5, {5, 5, -20000.0f}); // an empty ray of a rotary grid
    HeightGrid host(part.width(), part.height()), device(part.width(), part.height());
    maxHeightFilterClippedHost(part, tool, host, generator.knifeMaxHeight);
    EXPECT_EQ(generator.runMaxHeightFilterClipped(part, tool, device, generator.knifeMaxHeight),
              0);
    // No tolerance: the device must give the host's floats exactly. The grid is not square, so
    // swapped width and height would show.
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            ASSERT_EQ(device.cellAt(x, y), host.cellAt(x, y)) << x << "," << y;
}

} // namespace footprintfilter

// Bilinear sampling of the part's height grid and of the tool's knife map.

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
    // The + 1 keeps cell (0, 0) from being zero, so it can be told from a cell outside the grid.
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
    // At (2.5, 0.5) columns 2 and 3 each weigh one half and column 3 is zero, which leaves 0.25 *
    // (21 + 121) = 35.5. Column -0.5 has to round down to -1, not towards zero, to blend the same
    // way. Exactly on the last column nothing is blended, not even between rows: 21, not 71. NaN
    // and 3e30 have no int value, so they must be caught before a conversion to a cell index.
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
    // The position is blended like the height: halfway between columns 0 and 1.
    EXPECT_FLOAT_EQ(g.sampleBilinear(0.5f, 0.5f).x, 0.5f);

    // The same heights as the grid, so one table of cases holds both samplers to the same edge
    // rules.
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

} // namespace

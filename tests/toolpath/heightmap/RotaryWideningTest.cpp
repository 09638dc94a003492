#include "RotaryWideningOracle.h"

#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace rotarywideningtest {

using namespace fbvh;
using rotarywideningoracle::widenByFullScan;

using rotarywideningoracle::kNoPart;


struct Tool
{
    const char *name;
    std::int32_t profile;
    float width;
    float angle;
    float tipRadius;
    float taperHeight;
};

struct Part
{
    const char *name;
    int width;
    int height;
    // The part's radius about the axis at a cell; <= 0 leaves the cell without part.
    double (*radiusAt)(int c, int r, int width);
};

// Deterministic scatter in 0..1.
double scatter(int c, int r)
{
    std::uint32_t h = std::uint32_t(c) * 2654435761u ^ std::uint32_t(r + 17) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h % 10007u) / 10006.0;
}

class RotaryWidening : public ::testing::TestWithParam<std::pair<Tool, Part>>
{
};

// Every cell as the full scan gives it, bit for bit: the skipped runs never held the answer.
TEST_P(RotaryWidening, MatchesTheFullScan)
{
    const Tool &tool = GetParam().first;
    const Part &shape = GetParam().second;
    FBVH g;
    rotarywideningoracle::setUpWidening(g, shape.height, tool.profile, tool.width, tool.angle,
                                        tool.tipRadius, tool.taperHeight);
    HeightGrid part(shape.width, shape.height);
    for (int r = 0; r < shape.height; ++r)
        for (int c = 0; c < shape.width; ++c) {
            const double rho = shape.radiusAt(c, r, shape.width);
            part.setCell(c, r, {float(r), float(c), rho > 0.0 ? float(10.0 - rho) : kNoPart});
        }
    const HeightGrid expected = widenByFullScan(g, part);
    HeightGrid widened(shape.width, shape.height);
    g.widenRotaryGrid(part, widened);
    int differing = 0;
    for (int r = 0; r < shape.height; ++r)
        for (int c = 0; c < shape.width; ++c) {
            const glm::vec3 a = widened.cellAt(c, r), b = expected.cellAt(c, r);
            if (a != b && ++differing <= 5)
                ADD_FAILURE() << "cell " << c << "," << r << ": " << a.z << " against " << b.z;
        }
    EXPECT_EQ(differing, 0);
}

const Tool kTools[] = {
    {"flat6", FlatEnd, 6.0f, 0.0f, 0.0f, 10.0f},
    {"vbit60", ConeWithFlatTip, 6.0f, 60.0f, 0.1f, 10.0f},
    {"ball4", BallEnd, 4.0f, 0.0f, 0.0f, 10.0f},
    {"taperedball", TaperedBallEnd, 5.0f, 20.0f, 0.75f, 4.0f},
};

const Part kParts[] = {
    // A rough bar whose middle rows neck down to under the tool's reach from the axis.
    {"neck", 61, 24,
     [](int c, int r, int) {
         const double neck = std::abs(r - 12) < 4 ? 1.2 + 0.8 * scatter(c, r) : 0.0;
         return neck > 0.0 ? neck : 6.0 + 3.0 * scatter(c, r);
     }},
    // A relief on one side only, rows with a thin spike near the axis, empty rows between.
    {"oneSided", 96, 20,
     [](int c, int r, int width) {
         if (r % 7 == 3)
             return 0.0;
         if (c == width / 3 && r % 5 == 1)
             return 0.6;
         return c < width / 2 ? 4.0 + 5.0 * scatter(c, r) : 0.0;
     }},
    // Part cells past the axis (radius read through it) and scattered holes.
    {"throughAxis", 40, 16,
     [](int c, int r, int) {
         const double s = scatter(c, r);
         return s < 0.15 ? 0.0 : s < 0.3 ? 10.0 - 12.0 * s : 2.0 + 8.0 * s;
     }},
};

std::vector<std::pair<Tool, Part>> allCases()
{
    std::vector<std::pair<Tool, Part>> cases;
    for (const Tool &t : kTools)
        for (const Part &p : kParts)
            cases.emplace_back(t, p);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ToolsAndParts, RotaryWidening, ::testing::ValuesIn(allCases()),
                         [](const auto &info) {
                             return std::string(info.param.first.name) + "_" +
                                    info.param.second.name;
                         });

} // namespace rotarywideningtest

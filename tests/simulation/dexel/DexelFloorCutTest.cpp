// The simulator's cuts from above, gathered as floors per column and cut into the columns
// only when the tick ends or a solid cut reaches them, against every move's solid cut one
// after another: the same stock byte for byte.
#include "../../stocksim/GeneratedPrograms.h"

#include <simulation/dexel/CompressedVolume.h>
#include <simulation/dexel/DexelSimulator.h>
#include <simulation/dexel/DexelTools.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DexelNS;

// A flat end's pocket layer, a ball's wavy 3D pass over it, and balls whose flutes end a
// millimetre or less above their tips cut deeper: their tops stay in the stock, so their
// placements cut as solids between the floors of the others.
std::string mixedProgram()
{
    std::string text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=30|width=24|height=10\n"
                       ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=20\n"
                       ";@FNK|TOOL|number=2|type=Ball Nose|diameter=3|flutelength=20\n"
                       ";@FNK|TOOL|number=3|type=Ball Nose|diameter=2|flutelength=1\n"
                       ";@FNK|TOOL|number=4|type=Ball Nose|diameter=2|flutelength=0.5\n"
                       ";@FNK|END\nG21 G90\nT1 M6\nM3 S12000\nG0 Z5\nG0 X4 Y4\nG1 Z-2 F400\n";
    for (int ring = 0; ring < 4; ++ring) {
        const std::string a = std::to_string(4 + 2 * ring);
        const std::string right = std::to_string(26 - 2 * ring);
        const std::string top = std::to_string(20 - 2 * ring);
        text += "G1 X" + a + " Y" + a + "\nG1 X" + right + "\nG1 Y" + top + "\nG1 X" + a +
                "\nG1 Y" + a + "\n";
    }
    text += "G0 Z5\nT2 M6\nG0 X2 Y3\nG1 Z-1 F400\n";
    for (int row = 0; row < 10; ++row) {
        const double y = 3.0 + 1.7 * row;
        for (int step = 0; step <= 26; ++step) {
            const int i = row % 2 == 0 ? step : 26 - step;
            const double z = -1.0 - 1.5 * std::abs(std::sin(0.4 * i + 0.7 * row));
            text += "G1 X" + std::to_string(2.0 + i) + " Y" + std::to_string(y) + " Z" +
                    std::to_string(z) + "\n";
        }
    }
    text += "G0 Z5\nT3 M6\nG0 X5 Y12\nG1 Z-3 F200\nG1 X25\nG1 Y16\nG1 X5\nG0 Z5\n";
    // Passes of a ball cut half a millimetre high leave eleven pieces in the columns along
    // Y 20; a floor then takes their top one, and only so does the split of a last pass fit
    // in the twelve a column holds.
    text += "T4 M6\n";
    for (int pass = 1; pass <= 11; ++pass)
        text += "G0 X1 Y20\nG1 Z-" + std::to_string(0.8 * pass) + "\nG1 X29\nG0 Z5\n";
    text += "T1 M6\nG0 X10 Y20\nG1 Z-0.3\nG1 X20\nG0 Z5\n"
            "T4 M6\nG0 X1 Y20\nG1 Z-9.6\nG1 X29\nG0 Z5\n";
    return text;
}

// The whole program at once (perTick 0), or perTick moves a tick as the view plays it.
std::vector<DexelColumn> simulatedStock(const std::string &text, int threads, int perTick,
                                        DexelSimulator &sim)
{
    sim.threadCap = threads;
    sim.load(text, true);
    if (perTick == 0) {
        sim.runAll();
    } else {
        sim.playing = true;
        while (sim.playing)
            sim.step(perTick);
    }
    return sim.volume()->columns;
}

struct FloorCase
{
    const char *name;
    std::string (*program)();
    int threads;
    int perTick;
};

class FloorCutAgainstSolidCuts : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(FloorCutAgainstSolidCuts, SameStockByteForByte)
{
    const FloorCase &c = GetParam();
    const std::string text = c.program();
    DexelSimulator sim;
    const std::vector<DexelColumn> gathered = simulatedStock(text, c.threads, c.perTick, sim);
    const CompressedVolume &v = *sim.volume();
    CompressedVolume each(v.width, v.height, v.topZ);
    std::size_t fromAbove = 0, solid = 0;
    for (const SimMove &m : sim.moves()) {
        const Tool &tool = *sim.toolCache().at(m.tool).at(0.0f);
        (tool.lowersFloor(float(m.z), v.topZ) ? fromAbove : solid) += 1;
        tool.cutAt(each, float(m.x), float(m.y), float(m.z));
    }
    ASSERT_GT(fromAbove, 100u) << "most placements cut from above";
    if (std::string(c.name).rfind("mixed", 0) == 0)
        ASSERT_GT(solid, 20u) << "the short ball cuts as a solid";
    const float top = each.columns.front().top();
    std::size_t cut = 0;
    for (const DexelColumn &column : each.columns)
        cut += column.count != 1 || column.top() < top ? 1 : 0;
    ASSERT_GT(cut, 5000u);
    ASSERT_EQ(gathered.size(), each.columns.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < gathered.size(); ++i)
        differ += std::memcmp(&gathered[i], &each.columns[i], sizeof(DexelColumn)) != 0 ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "columns unlike the solids' own cut";
}

std::string pocket()
{
    return stocksimtest::pocketProgram();
}

std::string contour()
{
    return stocksimtest::contourProgram();
}

INSTANTIATE_TEST_SUITE_P(Programs, FloorCutAgainstSolidCuts,
                         ::testing::Values(FloorCase{"pocket", pocket, 1, 0},
                                           FloorCase{"pocket_ticks", pocket, 4, 37},
                                           FloorCase{"contour", contour, 4, 0},
                                           FloorCase{"contour_ticks", contour, 1, 53},
                                           FloorCase{"mixed", mixedProgram, 1, 0},
                                           FloorCase{"mixed_threads", mixedProgram, 4, 0},
                                           FloorCase{"mixed_ticks", mixedProgram, 3, 41}),
                         [](const ::testing::TestParamInfo<FloorCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

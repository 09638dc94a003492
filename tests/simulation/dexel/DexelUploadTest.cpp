// The OpenCL caster's copy of a played stock: after each upload it holds what a frame reads,
// the columns and the floors still pending, whether it took the rows the ticks changed or the
// whole stock.
#include <simulation/dexel/DexelSimulator.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DexelNS;

// Flat passes along rows from above, then a ball nose down a diagonal: cuts to floors and
// solid cuts, over the whole stock.
std::string program()
{
    std::string text = ";@FNK|STOCK|id=cuboid|length=30|width=30|height=10\n"
                       ";@FNK|TOOL|number=1|type=Flat End|diameter=3|flutelength=20\n"
                       ";@FNK|TOOL|number=2|type=Ball Nose|diameter=2|flutelength=20\n"
                       "T1 M3 S10000\nG0 X2 Y2 Z5\n";
    for (int pass = 0; pass < 6; ++pass) {
        const std::string y = std::to_string(2 + 5 * pass);
        text += "G0 Z5\nG0 X2 Y" + y + "\nG1 Z-2 F500\nG1 X28\n";
    }
    text += "G0 Z5\nT2 M6\nG0 X3 Y27\nG1 Z-4 F300\nG1 X27 Y3 Z-1\nG1 X5 Y5 Z-3\n";
    return text;
}

// From above, beside the stock: a frame still uploads all it would, but no ray meets the stock,
// and the checks read the device copies, never the picture.
void lookDown(DexelSimulator &sim)
{
    SimCamera c;
    c.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -115, -15, -40, 1};
    const float half = 20.0f, n = 1.0f, f = 100.0f;
    c.projection = {1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (f - n), 0,
                    0,        0, -(f + n) / (f - n), 1};
    c.viewportWidth = 200;
    c.viewportHeight = 200;
    c.perspective = false;
    sim.setCamera(c);
}

// Two frames with no cut between: one of them uploads.
::testing::AssertionResult deviceMatchesStock(DexelSimulator &sim)
{
    for (int i = 0; i < 2; ++i)
        if (!sim.renderFrame())
            return ::testing::AssertionFailure() << "the caster failed";
    const DexelSimulator::FrameStock stock = sim.frameStock();
    const CompressedVolume &volume = *stock.columns;
    const std::vector<DexelColumn> device = deviceCells(volume);
    const std::vector<float> floors = deviceFloors(volume);
    if (device.size() != volume.columns.size() || floors.size() != volume.columns.size())
        return ::testing::AssertionFailure()
               << device.size() << " columns and " << floors.size() << " floors on the device, "
               << volume.columns.size() << " in the stock";
    for (std::size_t i = 0; i < device.size(); ++i)
        if (std::memcmp(&device[i], &volume.columns[i], sizeof(DexelColumn)) != 0 ||
            std::memcmp(&floors[i], &stock.floors[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "column " << i % std::size_t(volume.width) << " of row "
                   << i / std::size_t(volume.width) << " differs";
    return ::testing::AssertionSuccess();
}

TEST(DexelUpload, TheDeviceCopyFollowsPlayingSeekingBackAndPlayingOn)
{
    DexelSimulator sim;
    const std::string text = program();
    sim.load(text, true);
    lookDown(sim);
    ASSERT_TRUE(sim.volume()->rowsTracked);
    const int count = int(sim.moves().size());
    ASSERT_GT(count, 40);
    // Frames between ticks of differing sizes, then a tick with no frame after it; now and
    // then a read of the stock between, which cuts the pending floors into the columns.
    const auto play = [&](int ticks, int n) {
        for (int t = 0; t < ticks && sim.nextMove() < count; ++t) {
            sim.stepOnce(n);
            if (t % 4 == 1)
                sim.volume();
            if (t % 3 != 2)
                ASSERT_TRUE(deviceMatchesStock(sim)) << "tick " << t << " of " << n;
        }
    };
    play(12, 3);
    EXPECT_FALSE(sim.volume()->columns.empty());
    // Seeking back replays the program up to the move on a fresh stock.
    const int back = sim.nextMove() / 2;
    sim.load(text, true);
    sim.stepOnce(back);
    ASSERT_TRUE(deviceMatchesStock(sim));
    play(count, 7);
    EXPECT_EQ(sim.nextMove(), count);
    ASSERT_TRUE(deviceMatchesStock(sim));
}

TEST(DexelUpload, AStockNobodyTracksGoesUpWhole)
{
    DexelSimulator sim;
    sim.load(program(), true);
    lookDown(sim);
    sim.stepOnce(20);
    ASSERT_TRUE(deviceMatchesStock(sim));
    // Written without marking its rows: the next upload takes the whole stock.
    CompressedVolume &volume = const_cast<CompressedVolume &>(*sim.volume());
    volume.rowsTracked = false;
    volume.column(1, volume.height - 1)->clear();
    volume.column(volume.width - 1, 0)->clear();
    EXPECT_TRUE(deviceMatchesStock(sim));
}

TEST(DexelUpload, ATrackedStockSendsTheRowsItMarkedAndNoOthers)
{
    CompressedVolume v(7, 10, 50);
    v.rowsTracked = true;
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, -0.5f, -10, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.02f, 0, 0, 0, -1.0f, 1};
    std::vector<float> depth(16 * 16);
    const auto twoFrames = [&] {
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(renderGpu(v, view, projection, depth.data(), nullptr, 16, 16, 0.1f), 0);
    };
    const auto topsOnDevice = [&] {
        const std::vector<DexelColumn> cells = deviceCells(v);
        std::vector<float> tops;
        for (int y = 0; y < v.height; ++y)
            tops.push_back(cells.at(std::size_t(y * v.width + y % v.width)).top());
        return tops;
    };
    twoFrames();
    for (int y = 0; y < v.height; ++y)
        v.column(y % v.width, y)->intervals[0][1] = float(10 + y);
    // Rows 3 to 5 and, across ticks, 8; row 9 changed unmarked and stays as the card had it.
    v.markRowsChanged(3, 6);
    v.markRowsChanged(8, 9);
    twoFrames();
    EXPECT_EQ(topsOnDevice(),
              (std::vector<float>{50, 50, 50, 13, 14, 15, 16, 17, 18, 50}));
    // Marks past the stock are held to it.
    v.markRowsChanged(-4, 40);
    twoFrames();
    EXPECT_EQ(topsOnDevice(), (std::vector<float>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // A copy dropped is made again from the whole stock.
    v.column(0, 0)->intervals[0][1] = 30;
    releaseDeviceCopies(v);
    twoFrames();
    EXPECT_EQ(topsOnDevice()[0], 30.0f);
}

} // namespace

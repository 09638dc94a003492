// The simulator's cuts from above, gathered as floors per column and cut into the columns
// only when the stock is read or a solid cut reaches them, against every move's solid cut one
// after another: the same stock byte for byte.
#include "../../stocksim/GeneratedPrograms.h"

#include <simulation/dexel/CompressedVolume.h>
#include <simulation/dexel/DexelGpuRender.h>
#include <simulation/dexel/DexelSimulator.h>
#include <simulation/dexel/DexelTools.h>
#include <simulation/dexel/DexelVolumeExport.h>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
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

// A ball's dense 3D raster over the whole stock and a millimetre past its sides: enough cuts
// from above for threads to share them out by bands of rows, each band taking only the rows of
// a placement that fall in it, and at the stock's edges placements clipped to its rows and
// columns.
std::string raster()
{
    std::string text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=30|width=24|height=10\n"
                       ";@FNK|TOOL|number=1|type=Ball Nose|diameter=3|flutelength=20\n"
                       ";@FNK|END\nG21 G90\nT1 M6\nM3 S12000\nG0 Z5\nG0 X-1 Y-1\nG1 Z-1 F400\n";
    for (int row = 0; row <= 130; ++row) {
        const double y = -1.0 + 0.2 * row;
        for (int step = 0; step <= 100; ++step) {
            const int i = row % 2 == 0 ? step : 100 - step;
            const double x = -1.0 + 0.32 * i;
            const double z = -1.0 - 1.5 * std::abs(std::sin(0.3 * x + 0.5 * y));
            text += "G1 X" + std::to_string(x) + " Y" + std::to_string(y) + " Z" +
                    std::to_string(z) + "\n";
        }
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FloorCutAgainstSolidCuts,
    ::testing::Values(FloorCase{"pocket", pocket, 1, 0}, FloorCase{"pocket_ticks", pocket, 4, 37},
                      FloorCase{"contour", contour, 4, 0},
                      FloorCase{"contour_ticks", contour, 1, 53},
                      FloorCase{"mixed", mixedProgram, 1, 0},
                      FloorCase{"mixed_threads", mixedProgram, 4, 0},
                      FloorCase{"mixed_ticks", mixedProgram, 3, 41},
                      FloorCase{"raster", raster, 1, 0}, FloorCase{"raster_threads", raster, 4, 0}),
    [](const ::testing::TestParamInfo<FloorCase> &info) { return std::string(info.param.name); });

// A slot of one tool around a square, its corners at `offset` mm past round coordinates.
std::string squareOf(const std::string &tool, double offset)
{
    const auto at = [&](double v) { return std::to_string(v + offset); };
    return ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=20|width=20|height=6\n;@FNK|TOOL|number=1|" +
           tool + "\n;@FNK|END\nG21 G90\nT1 M6\nM3 S12000\nG0 Z5\nG0 X" + at(5) + " Y" +
           at(5) + "\nG1 Z-2 F400\nG1 X" + at(15) + "\nG1 Y" + at(15) + "\nG1 X" + at(5) +
           "\nG1 Y" + at(5) + "\nG0 Z5\n";
}

// Stamps kept from a program loaded before serve the next only where its tool is the very same
// body: one that differs in a single shape value, or that places its tip elsewhere in a cell,
// gets the stock it gets with nothing kept.
TEST(KeptStamps, ServeOnlyTheSameBody)
{
    const std::string flat = "type=Flat End|diameter=4|flutelength=20";
    const std::string before = squareOf(flat, 0.0);
    struct Case
    {
        const char *name;
        std::string text;
    };
    const Case cases[] = {
        {"ball of the same width", squareOf("type=Ball Nose|diameter=4|flutelength=20", 0.0)},
        {"shorter flutes", squareOf("type=Flat End|diameter=4|flutelength=1", 0.0)},
        // A cone from a 2 mm tip out to the same 4 mm over the same 20 mm: only its radii differ.
        {"tapered",
         squareOf("type=Tapered Flat End|diameter=4|tipdiameter=2|halfAngle=0|flutelength=20", 0.0)},
        {"wider", squareOf("type=Flat End|diameter=4.2|flutelength=20", 0.0)},
        {"tip elsewhere in its cells", squareOf(flat, 0.037)},
        {"the same again", before},
    };
    const auto stockOf = [](const std::string &text, std::uint64_t *wholeStampCuts) {
        DexelSimulator sim;
        sim.load(text, true);
        sim.runAll();
        *wholeStampCuts = sim.toolCache().at(1).at(0.0f)->wholeStampCuts();
        return sim.volume()->columns;
    };
    for (const Case &c : cases) {
        std::uint64_t coldWhole = 0, warmWhole = 0, unused = 0;
        Tool::dropKeptStamps();
        const std::vector<DexelColumn> cold = stockOf(c.text, &coldWhole);
        Tool::dropKeptStamps();
        stockOf(before, &unused);
        const std::vector<DexelColumn> warm = stockOf(c.text, &warmWhole);
        ASSERT_EQ(cold.size(), warm.size()) << c.name;
        EXPECT_EQ(std::memcmp(cold.data(), warm.data(), cold.size() * sizeof(DexelColumn)), 0)
            << c.name;
        // A kept stamp lacking the grids this program reads gains them.
        EXPECT_EQ(coldWhole, 0u) << c.name;
        EXPECT_EQ(warmWhole, 0u) << c.name;
    }
    // The cases cut differently from one another: a stamp of the wrong body would show.
    std::uint64_t unused = 0;
    Tool::dropKeptStamps();
    const std::vector<DexelColumn> square = stockOf(before, &unused);
    for (const Case &c : cases) {
        if (c.text == before)
            continue;
        const std::vector<DexelColumn> other = stockOf(c.text, &unused);
        EXPECT_TRUE(other.size() != square.size() ||
                    std::memcmp(other.data(), square.data(), other.size() * sizeof(DexelColumn)) != 0)
            << c.name;
    }
}

// A replay as the view runs it: ticks of a few moves, the stock read between them, frames
// rendered at the pacing's rhythm, and a seek back (the program loaded again) half way. At each
// read the stock is the moves so far cut one by one as solids, byte for byte, and so is every
// frame's depth that caster's own of those columns.
class FloorCutReplay : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(FloorCutReplay, ReadsSeeksAndFramesSeeThePlainCut)
{
    const FloorCase &c = GetParam();
    const std::string text = c.program();
    DexelSimulator sim;
    sim.threadCap = c.threads;
    sim.cpuRender = true;
    sim.load(text, true);
    // Loading again (the seek) makes a new volume of the same size and place.
    const CompressedVolume v = *sim.volume();
    SimCamera camera;
    // Looking down on the stock's middle from above, in scene millimetres.
    const glm::vec3 middle(sim.volumeCentre()[0], sim.volumeCentre()[1], sim.volumeCentre()[2]);
    const glm::mat4 view = glm::lookAt(middle + glm::vec3(0.0f, -20.0f, 60.0f), middle,
                                       glm::vec3(0.0f, 0.0f, 1.0f));
    std::copy_n(glm::value_ptr(view), 16, camera.view.begin());
    const float half = 25.0f, n = 1.0f, f = 200.0f;
    camera.projection = {1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0,
                         -(f + n) / (f - n), 1};
    camera.viewportWidth = 640;
    camera.viewportHeight = 480;

    CompressedVolume each(v.width, v.height, v.topZ);
    int plainTo = 0;
    const auto cutPlainTo = [&](int end) {
        if (end < plainTo) {
            each = CompressedVolume(v.width, v.height, v.topZ);
            plainTo = 0;
        }
        for (; plainTo < end; ++plainTo) {
            const SimMove &m = sim.moves()[std::size_t(plainTo)];
            sim.toolCache().at(m.tool).at(0.0f)->cutAt(each, float(m.x), float(m.y), float(m.z));
        }
    };
    const auto sameStock = [&] {
        const CompressedVolume &now = *sim.volume();
        return now.columns.size() == each.columns.size() &&
               std::memcmp(now.columns.data(), each.columns.data(),
                           each.columns.size() * sizeof(DexelColumn)) == 0;
    };
    const int count = int(sim.moves().size());
    ASSERT_GT(count, 4 * c.perTick);
    renderPacing().reset();
    sim.setCamera(camera);
    sim.playing = true;
    bool sought = false;
    int ticks = 0, frames = 0, reads = 0;
    while (sim.playing) {
        const int before = sim.framesRendered();
        sim.step(c.perTick);
        ++ticks;
        cutPlainTo(sim.nextMove());
        if (sim.framesRendered() != before) {
            // The caster's own depths of the plain stock, placed as the simulator places it.
            const SimFrame &frame = *sim.frame();
            const glm::vec3 origin(v.origin[0], v.origin[1], v.origin[2]);
            const glm::mat4 cells = view * glm::translate(glm::mat4(1.0f), origin) *
                                    glm::scale(glm::mat4(1.0f), glm::vec3(kDexelCell));
            std::vector<float> depth(frame.depth.size(), 0.0f);
            renderCpu(each, glm::value_ptr(cells), camera.projection.data(), depth.data(),
                      frame.width, frame.height);
            EXPECT_EQ(std::memcmp(depth.data(), frame.depth.data(), depth.size() * sizeof(float)),
                      0)
                << "frame after move " << sim.nextMove();
            frames += std::count(depth.begin(), depth.end(), 0.0f) < std::ptrdiff_t(depth.size() * 9 / 10)
                          ? 1
                          : 0;
        }
        if (ticks % 2 == 0) {
            EXPECT_TRUE(sameStock()) << "read after move " << sim.nextMove();
            ++reads;
        }
        if (!sought && sim.nextMove() > count / 2) {
            sought = true;
            const int at = sim.nextMove();
            // Back to the start and on to a third of the way, then playing on from there.
            sim.load(text, true);
            sim.setCamera(camera);
            sim.stepOnce(at / 3);
            cutPlainTo(sim.nextMove());
            EXPECT_TRUE(sameStock()) << "sought back to move " << sim.nextMove();
            sim.playing = true;
        }
    }
    ASSERT_TRUE(sought);
    ASSERT_GT(frames, 3) << "frames showing the stock";
    ASSERT_GT(reads, 3);
    EXPECT_EQ(sim.nextMove(), count);
    EXPECT_TRUE(sameStock()) << "at the end";
}

INSTANTIATE_TEST_SUITE_P(Programs, FloorCutReplay,
                         ::testing::Values(FloorCase{"pocket", pocket, 1, 67},
                                           FloorCase{"contour", contour, 4, 41},
                                           FloorCase{"mixed", mixedProgram, 1, 43},
                                           FloorCase{"mixed_threads", mixedProgram, 4, 29}),
                         [](const ::testing::TestParamInfo<FloorCase> &info) {
                             return std::string(info.param.name);
                         });

// The first `end` moves of the loaded program cut one by one as solids on a fresh stock.
std::vector<DexelColumn> plainCut(const DexelSimulator &sim, int end)
{
    const CompressedVolume &v = *sim.volume();
    CompressedVolume each(v.width, v.height, v.topZ);
    for (int i = 0; i < end; ++i) {
        const SimMove &m = sim.moves()[std::size_t(i)];
        sim.toolCache().at(m.tool).at(0.0f)->cutAt(each, float(m.x), float(m.y), float(m.z));
    }
    return each.columns;
}

bool sameColumns(const std::vector<DexelColumn> &a, const std::vector<DexelColumn> &b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(DexelColumn)) == 0;
}

// A slot from above, a short ball's pass under its floor that splits the columns in two, and
// a deeper slot from above that leaves them one interval again, read between each: the
// columns kept as their tops alone, then whole, then kept so again, read through stock() and
// volume() as the moves cut one by one as solids leave them.
TEST(ColumnsKeptAsTops, SplitAndJoinedAgainReadAsThePlainCut)
{
    const std::string text =
        ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=20|width=20|height=6\n"
        ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=20\n"
        ";@FNK|TOOL|number=2|type=Ball Nose|diameter=2|flutelength=0.5\n"
        ";@FNK|END\nG21 G90\nT1 M6\nM3 S12000\nG0 Z5\nG0 X3 Y10\nG1 Z-1 F400\nG1 X17\n"
        "G0 Z5\nT2 M6\nG0 X5 Y10\nG1 Z-4\nG1 X15\nG0 Z5\n"
        "T1 M6\nG0 X3 Y10\nG1 Z-4.5\nG1 X17\nG0 Z5\n";
    for (const int threads : {1, 4}) {
        DexelSimulator sim;
        sim.threadCap = threads;
        sim.load(text, true);
        const std::vector<SimMove> &moves = sim.moves();
        // Where each tool's moves end.
        std::vector<int> ends;
        for (std::size_t i = 1; i <= moves.size(); ++i)
            if (i == moves.size() || moves[i].tool != moves[i - 1].tool)
                ends.push_back(int(i));
        ASSERT_EQ(ends.size(), 3u);
        const CompressedVolume &held = *sim.frameStock().columns;
        CompressedVolume each(held.width, held.height, held.topZ);
        int cutTo = 0;
        std::vector<std::size_t> split;
        for (std::size_t step = 0; step < ends.size(); ++step) {
            sim.stepOnce(ends[step] - sim.nextMove());
            for (; cutTo < ends[step]; ++cutTo) {
                const SimMove &m = moves[std::size_t(cutTo)];
                sim.toolCache().at(m.tool).at(0.0f)->cutAt(each, float(m.x), float(m.y),
                                                          float(m.z));
            }
            const DexelSimulator::FrameStock stock = sim.stock();
            const CompressedVolume &v = *stock.columns;
            std::size_t differ = 0, kept = 0;
            std::vector<std::size_t> twoPieces;
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) {
                    const std::size_t i = std::size_t(y) * std::size_t(v.width) + std::size_t(x);
                    const DexelColumn read = columnAsCut(v, stock.floors, x, y);
                    differ += std::memcmp(&read, &each.columns[i], sizeof(DexelColumn)) != 0;
                    kept += v.topOnly(x, y) ? 1 : 0;
                    if (read.count == 2)
                        twoPieces.push_back(i);
                }
            EXPECT_EQ(differ, 0u) << threads << " threads, tool " << step
                                  << ": columns read through stock() unlike the plain cut";
            const auto keptAt = [&](std::size_t i) {
                return v.topOnly(int(i % std::size_t(v.width)), int(i / std::size_t(v.width)));
            };
            if (step == 0) {
                EXPECT_EQ(kept, v.columns.size()) << "a slot from above keeps every top alone";
            } else if (step == 1) {
                ASSERT_GT(twoPieces.size(), 100u) << "the short ball splits the columns";
                for (const std::size_t i : twoPieces)
                    ASSERT_FALSE(keptAt(i)) << "a split column is kept whole";
                split = twoPieces;
            } else {
                EXPECT_TRUE(twoPieces.empty());
                std::size_t again = 0;
                for (const std::size_t i : split)
                    again += keptAt(i) ? 1 : 0;
                EXPECT_EQ(again, split.size()) << "joined columns are their tops alone again";
            }
            // Read whole, the columns themselves hold the same, and a read through stock()
            // after it still does.
            EXPECT_TRUE(sameColumns(sim.volume()->columns, each.columns))
                << threads << " threads, tool " << step << ": volume() unlike the plain cut";
            const DexelSimulator::FrameStock again = sim.stock();
            differ = 0;
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) {
                    const DexelColumn read = columnAsCut(v, again.floors, x, y);
                    differ += std::memcmp(&read,
                                          &each.columns[std::size_t(y) * std::size_t(v.width) +
                                                        std::size_t(x)],
                                          sizeof(DexelColumn)) != 0;
                }
            EXPECT_EQ(differ, 0u) << threads << " threads, tool " << step << ": read again";
        }
    }
}

// Ticks that nobody reads after leave their cuts from above pending. A seek (the program
// loaded again) then starts from the untouched stock, and the first read after ticks of
// floors, or after a solid cut over pending floors, holds every move so far.
struct PendingCase
{
    const char *name;
    std::string (*program)();
    int threads;
    int perTick;
    // Ticks played unread before the seek, and the move it goes back to.
    int ticksBeforeSeek;
    int seekTo;
};

class FloorsPendingAcrossTicks : public ::testing::TestWithParam<PendingCase>
{
};

TEST_P(FloorsPendingAcrossTicks, SeeksAndLateReadsSeeThePlainCut)
{
    const PendingCase &c = GetParam();
    const std::string text = c.program();
    DexelSimulator sim;
    sim.threadCap = c.threads;
    sim.load(text, true);
    const int count = int(sim.moves().size());
    ASSERT_GT(count, c.perTick * (c.ticksBeforeSeek + 4));
    sim.playing = true;
    for (int t = 0; t < c.ticksBeforeSeek; ++t)
        sim.step(c.perTick);
    ASSERT_TRUE(sim.playing);
    sim.load(text, true);
    sim.stepOnce(c.seekTo);
    EXPECT_TRUE(sameColumns(sim.volume()->columns, plainCut(sim, c.seekTo))) << "after the seek";
    // Unread ticks to half way, one read, then unread ticks to the end.
    sim.playing = true;
    while (sim.playing && sim.nextMove() < count / 2)
        sim.step(c.perTick);
    EXPECT_TRUE(sameColumns(sim.volume()->columns, plainCut(sim, sim.nextMove())))
        << "read after move " << sim.nextMove();
    while (sim.playing)
        sim.step(c.perTick);
    EXPECT_EQ(sim.nextMove(), count);
    EXPECT_TRUE(sameColumns(sim.volume()->columns, plainCut(sim, count))) << "at the end";
}

// What the readers of a frame take a column and its pending floor for is the column cut down
// to that floor: the same solid at every height, the interval bounds and the floor itself
// above all, whichever interval the floor meets, ends or starts.
TEST(PendingFloorReaders, SeeTheColumnCutToItsFloor)
{
    struct Case
    {
        const char *name;
        std::vector<std::array<float, 2>> intervals;
        float floor;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 2>> three{{2, 5}, {7, 9}, {12, 20}};
    const Case cases[] = {
        {"none waits", three, inf},
        {"above the top", three, 25},
        {"at the top", three, 20},
        {"within the top interval", three, 15},
        {"at an interval's bottom", three, 12},
        {"between intervals", three, 10},
        {"at an interval's top", three, 9},
        {"at the lowest bottom", three, 2},
        {"below everything", three, 1},
        {"within one interval", {{0, 30}}, 17.5f},
        {"at one interval's bottom", {{3, 30}}, 3},
        {"an empty column", {}, 4},
    };
    for (const Case &c : cases) {
        CompressedVolume pending(1, 1, 30);
        pending.columns[0].clear();
        for (const auto &[lo, hi] : c.intervals)
            pending.columns[0].append(lo, hi);
        CompressedVolume cut = pending;
        std::vector<float> floors{c.floor};
        FloorTiles tiles;
        tiles.reset(1, 1);
        ColumnRect all;
        all.cover(0, 1, 0, 1);
        tiles.mark(all);
        tiles.settle(cut, floors.data(), all);
        ASSERT_FALSE(floors[0] < inf) << c.name << ": the settle leaves no floor";
        const std::vector<float> floor{c.floor};
        std::vector<float> heights{c.floor, std::nextafter(c.floor, 0.0f),
                                   std::nextafter(c.floor, inf), -1, 0, 30, 31};
        for (const auto &[lo, hi] : c.intervals)
            for (const float z : {lo, hi})
                heights.insert(heights.end(),
                               {z, std::nextafter(z, 0.0f), std::nextafter(z, inf), z + 0.5f});
        for (const float z : heights)
            EXPECT_EQ(pending.isSolid(0.5f, 0.5f, z, floor.data()), cut.isSolid(0.5f, 0.5f, z))
                << c.name << " at " << z;
    }
}

// Frames read the floors still pending beside the columns and write none: each frame, of the
// CPU caster or the OpenCL one, is that caster's own of the moves so far cut one by one as
// solids, whether the stock is read at every tick, every 4th or not before the end, after a
// seek back, and with solid cuts between the floors (the mixed program).
struct FrameCase
{
    const char *name;
    std::string (*program)();
    int threads;
    int perTick;
    // Ticks between reads of the stock; 0 for none before the end.
    int readEvery;
    bool cpu;
};

class FramesOfPendingFloors : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FramesOfPendingFloors, DrawThePlainCut)
{
    const FrameCase &c = GetParam();
    const std::string text = c.program();
    DexelSimulator sim;
    sim.threadCap = c.threads;
    sim.cpuRender = c.cpu;
    sim.load(text, true);
    // Loading again (the seek) makes a new volume of the same size and place.
    const CompressedVolume &loaded = *sim.frameStock().columns;
    const int width = loaded.width, height = loaded.height;
    const float topZ = loaded.topZ;
    const std::array<float, 3> origin = loaded.origin;
    CompressedVolume each(width, height, topZ);
    each.origin = origin;
    SimCamera camera;
    const glm::vec3 middle(sim.volumeCentre()[0], sim.volumeCentre()[1], sim.volumeCentre()[2]);
    const glm::mat4 view =
        glm::lookAt(middle + glm::vec3(0.0f, -20.0f, 60.0f), middle, glm::vec3(0.0f, 0.0f, 1.0f));
    std::copy_n(glm::value_ptr(view), 16, camera.view.begin());
    const float half = 25.0f, n = 1.0f, f = 200.0f;
    camera.projection = {
        1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
    camera.viewportWidth = 640;
    camera.viewportHeight = 480;

    int plainTo = 0;
    const auto cutPlainTo = [&](int end) {
        if (end < plainTo) {
            each = CompressedVolume(width, height, topZ);
            each.origin = origin;
            plainTo = 0;
        }
        for (; plainTo < end; ++plainTo) {
            const SimMove &m = sim.moves()[std::size_t(plainTo)];
            sim.toolCache().at(m.tool).at(0.0f)->cutAt(each, float(m.x), float(m.y), float(m.z));
        }
    };
    int frames = 0;
    // The simulator's last frame against the caster's own of the plain cut. The OpenCL copy
    // takes the stock on every second frame: two frames with no cut between show it.
    const auto frameIsPlain = [&]() -> ::testing::AssertionResult {
        if (!c.cpu && !sim.renderFrame())
            return ::testing::AssertionFailure() << "the caster failed";
        const SimFrame &frame = *sim.frame();
        std::vector<float> depth(frame.depth.size(), 0.0f);
        if (c.cpu) {
            const glm::mat4 cells = view *
                                    glm::translate(glm::mat4(1.0f), glm::make_vec3(origin.data())) *
                                    glm::scale(glm::mat4(1.0f), glm::vec3(kDexelCell));
            renderCpu(each, glm::value_ptr(cells), camera.projection.data(), depth.data(),
                      frame.width, frame.height);
        } else {
            releaseDeviceCopies(each);
            if (renderGpu(each, camera.view.data(), camera.projection.data(), depth.data(), nullptr,
                          frame.width, frame.height, 0.1f) != 0)
                return ::testing::AssertionFailure() << "the caster failed on the plain cut";
        }
        if (std::count(depth.begin(), depth.end(), 0.0f) < std::ptrdiff_t(depth.size() * 9 / 10))
            ++frames;
        if (std::memcmp(depth.data(), frame.depth.data(), depth.size() * sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "the frame differs";
        return ::testing::AssertionSuccess();
    };
    const auto sameStock = [&] { return sameColumns(sim.volume()->columns, each.columns); };
    const int count = int(sim.moves().size());
    ASSERT_GT(count, 4 * c.perTick);
    renderPacing().reset();
    sim.setCamera(camera);
    sim.playing = true;
    bool sought = false;
    int ticks = 0;
    while (sim.playing) {
        const int before = sim.framesRendered();
        sim.step(c.perTick);
        ++ticks;
        cutPlainTo(sim.nextMove());
        if (sim.framesRendered() != before)
            EXPECT_TRUE(frameIsPlain()) << "frame after move " << sim.nextMove();
        if (c.readEvery > 0 && ticks % c.readEvery == 0)
            EXPECT_TRUE(sameStock()) << "read after move " << sim.nextMove();
        if (!sought && sim.nextMove() > count / 2) {
            sought = true;
            const int at = sim.nextMove();
            sim.load(text, true);
            sim.setCamera(camera);
            sim.stepOnce(at / 3);
            cutPlainTo(sim.nextMove());
            ASSERT_TRUE(sim.renderFrame());
            EXPECT_TRUE(frameIsPlain()) << "sought back to move " << sim.nextMove();
            sim.playing = true;
        }
    }
    ASSERT_TRUE(sought);
    ASSERT_GT(frames, 3) << "frames showing the stock";
    EXPECT_EQ(sim.nextMove(), count);
    EXPECT_TRUE(frameIsPlain()) << "at the end";
    EXPECT_TRUE(sameStock()) << "at the end";
    // Read, the stock shows the same.
    ASSERT_TRUE(sim.renderFrame());
    EXPECT_TRUE(frameIsPlain()) << "after the read";
}

INSTANTIATE_TEST_SUITE_P(Programs, FramesOfPendingFloors,
                         ::testing::Values(FrameCase{"pocket", pocket, 1, 67, 0, true},
                                           FrameCase{"pocket_gpu", pocket, 4, 53, 4, false},
                                           FrameCase{"mixed", mixedProgram, 1, 43, 1, true},
                                           FrameCase{"mixed_threads", mixedProgram, 4, 37, 4, true},
                                           FrameCase{"mixed_gpu", mixedProgram, 4, 29, 0, false}),
                         [](const ::testing::TestParamInfo<FrameCase> &info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(
    Programs, FloorsPendingAcrossTicks,
    ::testing::Values(PendingCase{"pocket", pocket, 1, 61, 3, 97},
                      PendingCase{"mixed", mixedProgram, 1, 23, 5, 7},
                      PendingCase{"mixed_threads", mixedProgram, 4, 37, 2, 60}),
    [](const ::testing::TestParamInfo<PendingCase> &info) { return std::string(info.param.name); });

// Tools of several bottoms, each on a path that leaves the stock on every side (its stamp cut
// off by each edge, and ending at any column of a block short of the right one), tips off the
// cells' centres, arcs both ways and slopes; then a short-fluted ball's solids, so four threads
// cut in bands and the floors meet the band edges.
std::string edgeProgram(const std::string &tool)
{
    std::string text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=12|width=9|height=6\n"
                       ";@FNK|TOOL|number=1|" +
                       tool +
                       "\n;@FNK|TOOL|number=2|type=Ball Nose|diameter=2|flutelength=0.5\n"
                       ";@FNK|END\nG21 G90\nT1 M6\nM3 S12000\nG0 Z5\nG0 X-1.3 Y0.413\n"
                       "G1 Z-1.2 F400\nG1 X13.1 Y0.9 Z-0.6\nG1 Y8.63\nG1 X-0.77 Z-1.9\n"
                       "G1 X0.29 Y-0.8\nG2 X6.017 Y4.5 I3.1 J3.9\nG3 X11.93 Y2.2 I2.6 J-3.3\n";
    // Rows ending a column further right each time: the last block of a row meets the edge at
    // every place in it.
    for (int k = 0; k < 10; ++k) {
        const std::string y = std::to_string(1.5 + 0.71 * k);
        text += "G1 X" + std::to_string(10.3 + 0.1 * k + 0.013) + " Y" + y + " Z" +
                std::to_string(-0.5 - 0.13 * k) + "\nG1 X" + std::to_string(1.7 - 0.1 * k) + "\n";
    }
    text += "G0 Z5\nT2 M6\nG0 X1 Y4.5\nG1 Z-2.5 F200\nG1 X11\nG1 Y6\nG1 X1\nG0 Z5\n";
    return text;
}

struct EdgeCase
{
    const char *name;
    const char *tool;
    int threads;
    int perTick;
    // With the processor's widest vectors, or the narrower road every processor takes.
    bool wide;
};

class FloorCutAtEdges : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(FloorCutAtEdges, SameStockAsTheSolidsOneByOne)
{
    const EdgeCase &c = GetParam();
    struct Wide
    {
        explicit Wide(bool use) { useWideFloors(use); }
        ~Wide() { useWideFloors(true); }
    } wide(c.wide);
    DexelSimulator sim;
    const std::vector<DexelColumn> gathered =
        simulatedStock(edgeProgram(c.tool), c.threads, c.perTick, sim);
    const CompressedVolume &v = *sim.volume();
    CompressedVolume each(v.width, v.height, v.topZ);
    std::size_t fromAbove = 0, solid = 0, offEdge = 0;
    for (const SimMove &m : sim.moves()) {
        const Tool &tool = *sim.toolCache().at(m.tool).at(0.0f);
        (tool.lowersFloor(float(m.z), v.topZ) ? fromAbove : solid) += 1;
        const auto [c0, c1] = tool.columnsReached(float(m.x));
        const auto [r0, r1] = tool.rowsReached(float(m.y));
        offEdge += c0 < 0 || c1 > v.width || r0 < 0 || r1 > v.height ? 1 : 0;
        tool.cutAt(each, float(m.x), float(m.y), float(m.z));
    }
    ASSERT_GT(fromAbove, 200u) << "the first tool cuts from above";
    ASSERT_GT(solid, 64u) << "the short ball cuts as solids, in bands on four threads";
    ASSERT_GT(offEdge, 50u) << "stamps reach past the stock's edges";
    ASSERT_EQ(gathered.size(), each.columns.size());
    std::size_t differ = 0, cut = 0;
    const float top = each.columns.front().top();
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        differ += std::memcmp(&gathered[i], &each.columns[i], sizeof(DexelColumn)) != 0 ? 1 : 0;
        cut += each.columns[i].count != 1 || each.columns[i].top() < top ? 1 : 0;
    }
    ASSERT_GT(cut, 2000u);
    EXPECT_EQ(differ, 0u) << "columns unlike the solids' own cut";
}

constexpr const char kEdgeBall[] = "type=Ball Nose|diameter=3|flutelength=20";
constexpr const char kEdgeFlat[] = "type=Flat End|diameter=2.5|flutelength=20";
constexpr const char kEdgeTapered[] =
    "type=Tapered Ball Nose|diameter=4|cornerradius=0.6|halfAngle=12|flutelength=20";
constexpr const char kEdgeV[] = "type=V-Bit|diameter=3|angle=60|flutelength=20";

INSTANTIATE_TEST_SUITE_P(Tools, FloorCutAtEdges,
                         ::testing::Values(EdgeCase{"ball", kEdgeBall, 1, 0, true},
                                           EdgeCase{"ball_narrow", kEdgeBall, 1, 0, false},
                                           EdgeCase{"ball_bands", kEdgeBall, 4, 0, true},
                                           EdgeCase{"ball_ticks", kEdgeBall, 3, 29, true},
                                           EdgeCase{"flat", kEdgeFlat, 1, 0, true},
                                           EdgeCase{"flat_bands", kEdgeFlat, 4, 0, true},
                                           EdgeCase{"flat_narrow_ticks", kEdgeFlat, 1, 13, false},
                                           EdgeCase{"flat_ticks", kEdgeFlat, 1, 13, true},
                                           EdgeCase{"tapered", kEdgeTapered, 1, 0, true},
                                           EdgeCase{"tapered_bands", kEdgeTapered, 4, 0, true},
                                           EdgeCase{"vbit", kEdgeV, 1, 0, true},
                                           EdgeCase{"vbit_narrow_ticks", kEdgeV, 4, 17, false}),
                         [](const ::testing::TestParamInfo<EdgeCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

using namespace DexelNS;

// A band's spans held from one stamp, then a second stamp's rows (each its own width): the floor lowered under both, and only there, the way it goes with
// or without the wide vectors. Rows the second stamp meets, touches, misses by one column or
// more, on either side, or leaves empty, four and more of a kind side by side.
struct SpanCase
{
    const char *name;
    // Per row of the second stamp: [first, second) before the shift; first >= second for none.
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
};

class SpansOfTwoStamps : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P(SpansOfTwoStamps, LowerEveryCoveredColumnOnly)
{
    const SpanCase &c = GetParam();
    constexpr int kWidth = 64;
    const int height = int(c.rows.size());
    const std::vector<std::pair<std::int32_t, std::int32_t>> held(c.rows.size(), {20, 30});
    const auto box = [](const std::vector<std::pair<std::int32_t, std::int32_t>> &rows) {
        std::array<std::int32_t, 4> b{0, std::int32_t(rows.size()), 64, 0};
        for (const auto &r : rows)
            if (r.first < r.second) {
                b[2] = std::min(b[2], r.first);
                b[3] = std::max(b[3], r.second);
            }
        return b;
    };
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> expected(std::size_t(kWidth) * std::size_t(height), inf);
    for (int r = 0; r < height; ++r) {
        for (int k = 20; k < 30; ++k)
            expected[std::size_t(r * kWidth + k)] = 1.0f;
        for (int k = c.rows[std::size_t(r)].first; k < c.rows[std::size_t(r)].second; ++k)
            expected[std::size_t(r * kWidth + k)] = 1.0f;
    }
    for (const bool wide : {true, false}) {
        useWideFloors(wide);
        std::vector<float> floor(expected.size(), inf);
        FloorSpans spans;
        spans.reset(0, height, kWidth);
        spans.lower(floor.data(), 1.0f);
        spans.addRows(floor.data(), held.data(), 0, height, 0, kWidth, 0, 0, box(held));
        spans.addRows(floor.data(), c.rows.data(), 0, height, 0, kWidth, 0, 0, box(c.rows));
        spans.write(floor.data());
        useWideFloors(true);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < floor.size(); ++i)
            differ += std::memcmp(&floor[i], &expected[i], sizeof(float)) != 0 ? 1 : 0;
        EXPECT_EQ(differ, 0u) << (wide ? "wide" : "narrow") << ": columns lowered wrongly";
    }
}

using Rows = std::vector<std::pair<std::int32_t, std::int32_t>>;

INSTANTIATE_TEST_SUITE_P(
    Rows, SpansOfTwoStamps,
    ::testing::Values(SpanCase{"overlapping", Rows(8, {25, 40})},
                      SpanCase{"inside", Rows(8, {22, 28})},
                      SpanCase{"touching_right", Rows(8, {30, 36})},
                      SpanCase{"touching_left", Rows(8, {12, 20})},
                      SpanCase{"one_column_right", Rows(8, {31, 36})},
                      SpanCase{"one_column_left", Rows(8, {12, 19})},
                      SpanCase{"far_right", Rows(8, {40, 50})},
                      SpanCase{"mixed", Rows{{25, 40}, {30, 36}, {31, 36}, {12, 20},
                                             {12, 19}, {22, 28}, {40, 50}, {25, 40},
                                             {25, 40}, {5, 20}}},
                      SpanCase{"with_empty_rows", Rows{{25, 40}, {25, 40}, {0, 0}, {25, 40},
                                                       {25, 40}, {25, 40}, {25, 40}, {25, 40},
                                                       {0, 0}}}),
    [](const ::testing::TestParamInfo<SpanCase> &info) { return std::string(info.param.name); });

} // namespace

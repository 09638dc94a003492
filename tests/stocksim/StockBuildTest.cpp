// The stock build: boxes and their limits, the stock handed over before the maps, which tool
// maps a program needs and where they come from, and cancellation.

#include "GeneratedPrograms.h"

#include <stocksim/internal/StockBuild.h>
#include <stocksim/ToolMapSource.h>
#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace stocksim;

// The tests turn short G-code texts into programs, run them through the stock build and check the
// stock, the tool maps or the exception that comes out. Where the requests matter, a recording map
// source sits between the build and the rasteriser, so a test sees both what was asked for and
// what was stored. Maps are looked up by tool number and then by whole degree, with 0 for a
// program that does not turn. Tests that need a callback, a cancel flag or a result that outlives
// a throw call buildStockData directly instead of the helper. The long-tool test goes further and
// cuts two stocks to compare them.
gcode::CNC read(const std::string &text)
{
    gcode::CNC cnc;
    cnc.readCncText(text, "build.nc");
    return cnc;
}

// A 20 x 20 x 10 stock, its top at Z 0 of the program, and one 2 mm flat tool with 4 mm
// flutes.
const std::string kHeader = ";@FNK|STOCK|id=cuboid|length=20|width=20|height=10\n"
                            ";@FNK|ORIGIN|id=0|x=-10|y=-10|z=5\n"
                            ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=4"
                            "|handlediameter=3|shoulderlength=6\n";

// Records the requests and answers them with the rasteriser.
class CountingSource final : public ToolMapSource
{
public:
    bool buildMaps(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                   const std::atomic<bool> *cancel) override
    {
        // Logged before the failure check, so a request that ends in a throw is still recorded.
        requests.push_back(request);
        if (fail)
            throw std::runtime_error("worker gone");
        return CpuToolMapSource().buildMaps(request, out, cancel);
    }
    std::vector<ToolMapRequest> requests;
    bool fail = false;
};

// Builds with 0.1 mm cells, no callback and no cancel flag, so nothing can stop the build early
// and an exception reaches the test. With a null source the build has to find its maps without
// one.
std::shared_ptr<CompressData> build(const gcode::CNC &cnc, ToolMapSource *source,
                                    bool bottom = false,
                                    const std::map<int, ToolAssemblyProfile> &profiles = {})
{
    std::shared_ptr<CompressData> result;
    buildStockData(result, cnc, bottom, 0.1f, profiles, {}, nullptr, source);
    return result;
}

TEST(StockBuild, TakesTheStockRecordOrElseTheToolpathExtent)
{
    // 20 mm of stock at 0.1 mm a cell gives 200 columns.
    const auto stock = build(read(kHeader + "T1 M6\nG1 X1 Y1 Z-1\n"), nullptr);
    EXPECT_EQ(stock->countX, 200u);
    EXPECT_EQ(stock->maxZ, 10.0f);
    EXPECT_EQ(stock->totalMoves, std::int32_t(stock->moves.size()));
    EXPECT_EQ(stock->nextMove, 0);

    // Without a stock record the box spans the moves: X 0 to 10 and Y 0 to 5 make 100 by 50
    // columns, and Z -2 to 0 makes it 2 mm high.
    const auto bare = build(read("G0 X0 Y0 Z0\nG1 X10 Y5 Z-2\n"), nullptr);
    EXPECT_EQ(bare->countX, 100u);
    EXPECT_EQ(bare->countY, 50u);
    EXPECT_EQ(bare->maxZ, 2.0f);
    const auto flat = build(read("G0 X0 Y0\nG1 X10 Y5\n"), nullptr);
    EXPECT_EQ(flat->maxZ, 10.0f) << "a flat program gets the default height";
}

TEST(StockBuild, RefusesBadBoxesAndCellSizesBeforeAllocating)
{
    const gcode::CNC ok = read(kHeader + "G1 X1\n");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is tried as well because every ordered comparison with it is false: a check written as
    // cell <= 0 would let it through.
    for (const float cell : {0.0f, -0.1f, nan}) {
        std::shared_ptr<CompressData> result;
        try {
            buildStockData(result, ok, false, cell, {}, {}, nullptr);
            ADD_FAILURE() << cell;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "Dexel stock bounds or cell size are invalid.");
        }
        // The caller's pointer stays empty after a refusal, so no half-built stock can be taken
        // for a real one.
        EXPECT_FALSE(result);
    }
    std::shared_ptr<CompressData> result;
    try {
        // An empty program has neither a stock record nor moves to take an extent from.
        buildStockData(result, gcode::CNC(), false, 0.1f, {}, {}, nullptr);
        ADD_FAILURE();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Dexel stock bounds or cell size are invalid.");
    }
    // The only feed runs along X, so the extent is 10 mm by 0. A missing height gets a default,
    // but a missing width is refused.
    gcode::CNC line = read("G0 X0 Y0\nG1 X10\n");
    EXPECT_THROW(buildStockData(result, line, false, 0.1f, {}, {}, nullptr), std::invalid_argument);
    // A stock read from a header of the size of a city is refused, not zeroed into the
    // machine's memory.
    gcode::CNC huge = read(";@FNK|STOCK|id=cuboid|length=100000|width=100000|height=10\nG1 X1\n");
    // 100000 mm at 0.1 mm is a million columns a side, 10^12 in all. The box itself is valid,
    // hence length_error here and invalid_argument above.
    try {
        buildStockData(result, huge, false, 0.1f, {}, {}, nullptr);
        ADD_FAILURE();
    } catch (const std::length_error &e) {
        EXPECT_STREQ(e.what(), "Dexel stock grid exceeds the supported cell count.");
    }
}

TEST(StockBuild, HandsTheStockOverOnceBeforeAnyMapAndStopsWhenCancelled)
{
    const gcode::CNC cnc = read(kHeader + "T1 M6\nG0 X1 Y1 Z1\nG1 Z-1\nG1 X5\n");
    int calls = 0;
    std::atomic<bool> cancel{false};
    std::shared_ptr<CompressData> result;
    // The callback raises the flag itself, which fixes the moment of cancelling: after the stock
    // is handed over and before the first map. The build then returns without throwing, and the
    // result keeps its moves but has no maps.
    buildStockData(
        result, cnc, false, 0.1f, {},
        [&](const std::shared_ptr<CompressData> &data) {
            ++calls;
            EXPECT_EQ(data->countX, 200u);
            EXPECT_TRUE(data->cuttingToolMaps.empty());
            cancel = true;
        },
        &cancel);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->moves.empty());
    EXPECT_TRUE(result->cuttingToolMaps.empty());
    EXPECT_FALSE(result->partPresent[0]);

    // The same program without the flag does get its map, so the empty result above came from
    // cancelling and not from the program.
    buildStockData(result, cnc, false, 0.1f, {}, {}, nullptr);
    ASSERT_EQ(result->cuttingToolMaps.count(1), 1u);
    EXPECT_EQ(result->cuttingToolMaps.at(1).count(0), 1u);
}

TEST(StockBuild, BuildsMapsOnlyForToolsThatFeed)
{
    CountingSource source;
    const auto data =
        build(read(kHeader + ";@FNK|TOOL|number=2|type=Ball Nose|diameter=3|flutelength=10\n"
                             "T1 M6\nG0 X1 Y1 Z1\nG0 X5\nT2 M6\nG0 X3\nG1 X4 Z-1\n"),
              &source);
    EXPECT_EQ(data->cuttingToolMaps.count(1), 0u) << "tool 1 only moves rapid";
    EXPECT_EQ(data->cuttingToolMaps.count(2), 1u);
    ASSERT_FALSE(source.requests.empty());
    EXPECT_EQ(source.requests[0].part, "cutting_tool");
    EXPECT_EQ(source.requests[0].toolNumber, 2);
    EXPECT_EQ(source.requests[0].radialSegments, 24);
}

TEST(StockBuild, BuildsRotaryMapsAtWholeDegrees)
{
    CountingSource source;
    const auto data = build(read(";@FNK|STOCK|id=Cylinder|length=20|diameter=10\n"
                                 ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=20\n"
                                 "T1 M6\nG0 X1 Y0 Z6 A12.4\nG1 X2 A12.4\nG1 X3 A12.6\n"),
                            &source);
    ASSERT_FALSE(source.requests.empty());
    // The angles are rounded to the nearest degree and equal ones merged: 12.4 becomes 12, 12.6
    // becomes 13, and both go into one request.
    EXPECT_EQ(source.requests[0].angles, (std::vector<float>{12.0f, 13.0f}));
    EXPECT_EQ(data->cuttingToolMaps.at(1).count(12), 1u);
    EXPECT_EQ(data->cuttingToolMaps.at(1).count(13), 1u);
}

TEST(StockBuild, DeepFeedsNeedAShankMapAndNearHoldersTheirMaps)
{
    // 7 mm deep with 4 mm of flutes: the shank meets the stock.
    const std::string program = kHeader + "T1 M6\nG0 X5 Y5 Z1\nG1 Z-7\nG1 X8\n";
    std::map<int, ToolAssemblyProfile> profiles;
    // The first number of each pair is a height above the tip. With the tip at Z -7 the collar
    // starts at 9 - 7 = 2 mm above the stock's top, near enough to need a map, while the spindle
    // starts far above it.
    profiles[1].stopCollar = {{9, 5}, {14, 5}};
    profiles[1].spindle = {{60, 20}, {90, 20}};
    CountingSource source;
    const auto data = build(read(program), &source, false, profiles);
    EXPECT_TRUE(data->partPresent[Shank]);
    EXPECT_TRUE(data->partPresent[StopCollar]) << "the collar comes within 2 mm of the top";
    EXPECT_FALSE(data->partPresent[Spindle]) << "the spindle stays 50 mm above it";
    EXPECT_TRUE(data->hasCollisionChannel(Shank)) << "built without a callback";
    std::vector<std::string> parts;
    for (const ToolMapRequest &r : source.requests)
        parts.push_back(r.part);
    // The order matters as well as the names: the height check below takes the shank's request by
    // its index.
    EXPECT_EQ(parts, (std::vector<std::string>{"cutting_tool", "shank", "stop_collar"}));
    // The shank map reaches as far up the tool as the stock can: 7 mm and a cell, below the
    // collar.
    EXPECT_NEAR(source.requests[1].height, 7.1f, 1e-4f);
}

TEST(StockBuild, AProgramFromBelowBuildsItsOwnMapsAlongMinusZ)
{
    CountingSource source;
    gcode::CNC cnc = read(kHeader + "T1 M6\nG0 X5 Y5 Z1\nG1 Z-1\nG1 X8\n");
    const auto data = build(cnc, &source, true);
    // No request reaches the source although a map exists: the build makes the maps for this
    // direction itself.
    EXPECT_TRUE(source.requests.empty());
    // The 4 mm of flutes run down from the tip at 0, so the map covers Z -4 to 0.
    const ToolDexelMap &map = data->cuttingToolMaps.at(1).at(0);
    EXPECT_NEAR(map.lowZ, -4.0f, 1e-4f);
    EXPECT_NEAR(map.highZ, 0.0f, 1e-4f);
}

TEST(StockBuild, AFailingMapSourceFailsTheBuildUnlessItWasCancelled)
{
    CountingSource source;
    source.fail = true;
    const gcode::CNC cnc = read(kHeader + "T1 M6\nG0 X1 Y1 Z1\nG1 Z-1\n");
    std::shared_ptr<CompressData> result;
    try {
        // The source's own text is kept behind a prefix that names the stage which failed.
        buildStockData(result, cnc, false, 0.1f, {}, {}, nullptr, &source);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Tool map preparation failed: worker gone");
    }
    std::atomic<bool> cancel{false};
    // The source would still throw, but the flag is already up when the maps are due. An exception
    // leaving this call would fail the test.
    buildStockData(
        result, cnc, false, 0.1f, {}, [&](const auto &) { cancel = true; }, &cancel, &source);
    EXPECT_TRUE(result->cuttingToolMaps.empty());
}

TEST(StockBuild, AMissingProgramFileIsNotLookedForElsewhere)
{
    try {
        loadStockFromFile("no/such/program.nc", 0.1f);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "G-code file not found: no/such/program.nc");
    }
    const auto data = loadStockFromText(kHeader + "T1 M6\nG0 X1 Y1 Z1\nG1 Z-1\n", 0.2f, "t.nc");
    // 20 mm at 0.2 mm a cell gives 100 columns.
    EXPECT_EQ(data->countX, 100u) << "the cell size given is the stock's";
    EXPECT_EQ(data->cuttingToolMaps.count(1), 1u);
}

} // namespace

namespace {

// A 200 mm tool turned over a bar 10 mm across: its maps keep the rows that can meet the bar,
// a number the bar sets and not the tool, and the bar is cut as by the tool's whole maps.
TEST(StockBuild, ALongToolsMapsAreBoundedByTheStockAndCutAsTheWholeTool)
{
    const gcode::CNC cnc = read(";@FNK|STOCK|id=Cylinder|length=20|diameter=10\n"
                                ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=200\n"
                                "T1 M6\nG0 X1 Y0 Z7 A0\nG1 X2 Z4\nG0 Z7\nG0 A30\nG1 X3 Z4\n"
                                "G0 Z7\nG0 A90\nG1 X5 Z4\nG0 Z7\nG0 A135\nG1 X7 Z4\nG0 Z7\n"
                                "G0 A200\nG1 X9 Z4\nG0 Z7\nG0 A270\nG1 X11 Z3.5\nG1 X13 Z4\n");
    CpuToolMapSource cpu;
    const auto cropped = build(cnc, &cpu);
    const auto &maps = cropped->cuttingToolMaps.at(1);
    // One map for each of the angles 0, 30, 90, 135, 200 and 270.
    ASSERT_EQ(maps.size(), 6u);
    // The bar's 100 rows of 0.1 mm, three more each side and the cell the tip is in.
    const std::uint64_t mostRows = 100 + 2 * 3 + 2;
    std::uint64_t bytes = 0;
    for (const auto &[key, map] : maps) {
        EXPECT_LE(map.countY, mostRows) << key;
        EXPECT_EQ(map.columns.size(), map.countX * map.countY) << key;
        bytes += map.columns.capacity() * sizeof(DexelColumn);
    }
    // The sum uses capacity, not size, so memory still held after rows are dropped counts too. The
    // 2 mm tool is 20 cells wide, and 30 leaves room for a margin.
    EXPECT_LE(bytes, maps.size() * 30 * mostRows * sizeof(DexelColumn));

    // The same program cut with every map whole.
    auto whole = std::make_shared<CompressData>(createStockVolume(cnc, 0.1f));
    // createStockVolume makes only the uncut box, so the program's data is copied in by hand
    // before the moves can be run on it.
    whole->moves = cnc.moves;
    whole->runs = cnc.runs;
    whole->angles = cnc.angles;
    whole->rotaryProgram = cnc.rotary;
    whole->totalMoves = std::int32_t(cnc.moves.size());
    const gcode::CncTool &tool = findCncTool(cnc, 1);
    for (const auto &entry : maps) {
        // Nothing about the stock goes into this request, so the map cannot be cut down to the
        // bar.
        ToolMapRequest r;
        r.toolNumber = 1;
        r.part = "cutting_tool";
        r.xs = tool.cuttingRadii;
        r.ys = tool.cuttingHeights;
        r.radialSegments = kRadialSegments;
        r.cellSize = 0.1f;
        r.angles = {float(entry.first)};
        std::vector<ToolDexelMap> built;
        ASSERT_TRUE(cpu.buildMaps(r, built, nullptr));
        ASSERT_EQ(built.size(), 1u);
        setCutterEnd(built[0], tool, toolAxisDirection(r.angles[0], false));
        // At 90 degrees the tool lies across the rows: 200 mm is about 2000 of them, against a
        // bound of 10 * 108 = 1080. This shows that the maps compared with really are whole.
        if (entry.first == 90)
            EXPECT_GT(built[0].countY, 10 * mostRows);
        whole->cuttingToolMaps[1][entry.first] = std::move(built[0]);
    }
    // 100 is more than the program has moves, so both stocks are cut to the end.
    ASSERT_TRUE(advanceMoves(100, *cropped, nullptr, 1, nullptr));
    ASSERT_TRUE(advanceMoves(100, *whole, nullptr, 1, nullptr));
    EXPECT_TRUE(stocksimtest::sameColumns(*cropped, *whole));
    // Two stocks that were never cut would also be equal, so the result must differ from the fresh
    // bar.
    EXPECT_FALSE(stocksimtest::sameColumns(*cropped, createStockVolume(cnc, 0.1f)));
}

} // namespace

namespace {

// A tool kilometres across over a small block: its maps are refused before any is made.
TEST(StockBuild, RefusesToolMapsTooLargeForMemoryBeforeMakingThem)
{
    gcode::CNC cnc = read(kHeader + "T1 M6\nG0 X1 Y1 Z1\nG1 X4 Z-1\n");
    ASSERT_EQ(cnc.tools.size(), 1u);
    ASSERT_FALSE(cnc.tools[0].cuttingRadii.empty());
    // A radius of 1e6 mm at 0.1 mm a cell is 2 * 10^7 cells across.
    for (float &r : cnc.tools[0].cuttingRadii)
        r = 1.0e6f;
    std::shared_ptr<CompressData> result;
    try {
        // The stock is the small one of the header and passes its own limit, so the length_error
        // can only concern the maps; the message tells the two apart.
        buildStockData(result, cnc, false, 0.1f, {}, {}, nullptr);
        ADD_FAILURE() << "built";
    } catch (const std::length_error &e) {
        EXPECT_STREQ(e.what(),
                     "The tool maps this program needs exceed the memory of this computer.");
    }
}

} // namespace

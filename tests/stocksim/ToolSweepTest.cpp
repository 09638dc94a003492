// Material removal along moves: the column subtraction, the stamp and its neighbour rule, the
// solid stamp and its mirrors, the eligibility of moves, the banded parallel step and the stop
// flag.

#include "GeneratedPrograms.h"

#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <omp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace stocksim;

using Intervals = std::vector<std::pair<float, float>>;

DexelColumn column(const Intervals &intervals)
{
    DexelColumn c;
    for (const auto &[lo, hi] : intervals)
        c.append(lo, hi);
    return c;
}

Intervals intervals(const DexelColumn &c)
{
    Intervals out;
    for (int k = 0; k < c.segmentCount; ++k)
        out.emplace_back(c.segments[std::size_t(k)][0], c.segments[std::size_t(k)][1]);
    return out;
}

struct SubtractCase
{
    const char *name;
    Intervals material;
    Intervals tool;
    float z;
    Intervals expected;
};

void PrintTo(const SubtractCase &c, std::ostream *os)
{
    *os << c.name;
}

class SubtractToolColumn : public testing::TestWithParam<SubtractCase>
{
};

TEST_P(SubtractToolColumn, LeavesWhatTheToolDoesNotCover)
{
    const SubtractCase &c = GetParam();
    DexelColumn v = column(c.material);
    EXPECT_FALSE(subtractToolColumn(v, column(c.tool), c.z));
    EXPECT_EQ(intervals(v), c.expected);
    for (int k = v.segmentCount; k < DexelColumn::kMaxSegments; ++k)
        EXPECT_EQ(v.segments[std::size_t(k)][1], 0.0f) << "pairs past the count are zero";
}

const SubtractCase kSubtract[] = {
    {"SplitByOneInterval", {{0, 10}}, {{2, 3}}, 0, {{0, 2}, {3, 10}}},
    {"SplitByTwoIntervals", {{0, 10}}, {{2, 3}, {5, 6}}, 0, {{0, 2}, {3, 5}, {6, 10}}},
    {"BottomTrimThenSecondInterval", {{0, 10}}, {{-1, 2}, {5, 6}}, 0, {{2, 5}, {6, 10}}},
    {"TopTrimmed", {{0, 10}}, {{8, 12}}, 0, {{0, 8}}},
    {"Removed", {{1, 2}, {4, 10}}, {{0, 3}}, 0, {{4, 10}}},
    {"RaisedByZ", {{0, 10}}, {{0, 20}}, 4, {{0, 4}}},
    {"TouchingEndsLeaveNoEmptyPieces", {{0, 10}}, {{0, 5}}, 0, {{5, 10}}},
    {"ToolTouchingTheTopKeepsIt", {{0, 10}}, {{10, 12}}, 0, {{0, 10}}},
    {"ToolAboveAndBelow", {{3, 4}}, {{0, 1}, {6, 7}}, 0, {{3, 4}}},
    {"OneToolOverTwoPieces", {{0, 2}, {3, 5}, {6, 9}}, {{1, 7}}, 0, {{0, 1}, {7, 9}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SubtractToolColumn, testing::ValuesIn(kSubtract),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(SubtractToolColumn, AFullColumnSplitKeepsItsTopMaterialAndFillsTheNarrowestGap)
{
    Intervals full;
    for (int i = 0; i < 20; ++i)
        full.emplace_back(float(2 * i), float(2 * i) + 1.5f); // gaps of 0.5
    full.back().second = 60.0f;
    DexelColumn v = column(full);
    // A thin cut through the lowest interval: 21 pieces, one gap is filled back.
    EXPECT_TRUE(subtractToolColumn(v, column({{0.7f, 0.8f}}), 0));
    ASSERT_EQ(v.segmentCount, 20);
    EXPECT_EQ(v.segments[19][1], 60.0f) << "the top material stays";
    EXPECT_EQ(v.segments[0][0], 0.0f);
    // The narrowest gap was the new 0.1 mm one: filled, the column is as before.
    EXPECT_EQ(intervals(v), full);
}

// A tool of the given type with its profile built.
gcode::CncTool cutter(const char *type, float diameter, float flutes)
{
    gcode::CncTool tool;
    tool.type = type;
    tool.diameter = diameter;
    tool.fluteLength = flutes;
    tool.buildToolProfile();
    return tool;
}

std::shared_ptr<CompressData> slabWithTool(float cell)
{
    auto data = std::make_shared<CompressData>(CompressVolume(20.0f, 20.0f, 10.0f, cell, false));
    const gcode::CncTool tool = cutter("flat end", 2, 20);
    data->cuttingToolMaps[1][0] =
        buildToolMap(tool, cell, kRadialSegments, toolAxisDirection(0, false));
    return data;
}

gcode::CncRunMove move(const char *command, float x, float y, float z, int tool = 1,
                       int toolpath = 1)
{
    gcode::CncRunMove m;
    m.move.command = gcode::motionOfWord(command).value();
    m.move.position = {x, y, z};
    m.run.toolNumber = tool;
    m.run.toolpathNumber = toolpath;
    return m;
}

void add(CompressData &data, const gcode::CncRunMove &m)
{
    gcode::appendMove(data.moves, data.runs, m.move, m.run);
}

void setMoves(CompressData &data, const std::vector<gcode::CncRunMove> &list)
{
    data.moves.clear();
    data.runs.clear();
    for (const gcode::CncRunMove &m : list)
        add(data, m);
}

// The maps as the neighbour rule stamps them, as for a map that stands for no known tool:
// the height-field cut then stamps what a move applied on its own stamps.
void sampledRule(CompressData &data)
{
    for (auto &[number, maps] : data.cuttingToolMaps)
        for (auto &[key, map] : maps) {
            map.end = CutterEnd::None;
            map.solidRadii.clear();
            map.solidHeights.clear();
        }
}

float topAt(const CompressVolume &v, float x, float y)
{
    const DexelColumn &c = v.at(std::uint64_t(x / v.cellSize), std::uint64_t(y / v.cellSize));
    return c.segmentCount ? c.segments[std::size_t(c.segmentCount - 1)][1] : 0.0f;
}

TEST(ToolSweep, CutsOnlyFeedMovesWithinOneToolpathOfOneTool)
{
    auto data = slabWithTool(0.1f);
    setMoves(*data, {move("G0", 2, 2, 8),       move("G1", 2, 2, 8), // start
                   move("G1", 2, 2, 7),       move("G0", 5, 2, 7), // a rapid cuts nothing
                   move("G1", 5, 5, 7, 1, 2), // another toolpath: the link is not cut
                   move("G1", 5, 8, 7, 1, 2), move("G1", 9, 8, 7, 2, 2)}); // another tool
    data->totalMoves = std::int32_t(data->moves.size());
    ASSERT_TRUE(advanceMoves(100, *data, nullptr, 1, nullptr));
    EXPECT_EQ(data->nextMove, data->totalMoves);
    EXPECT_FLOAT_EQ(topAt(*data, 2.05f, 2.05f), 7.0f);
    EXPECT_FLOAT_EQ(topAt(*data, 3.55f, 2.05f), 10.0f) << "the rapid";
    EXPECT_FLOAT_EQ(topAt(*data, 5.05f, 3.55f), 10.0f) << "between two toolpaths";
    EXPECT_FLOAT_EQ(topAt(*data, 5.05f, 6.55f), 7.0f);
    EXPECT_FLOAT_EQ(topAt(*data, 7.05f, 8.05f), 10.0f) << "after the tool change";
}

TEST(ToolSweep, ZeroLengthMoveStampsItsEnd)
{
    auto data = slabWithTool(0.1f);
    setMoves(*data, {move("G1", 10, 10, 6), move("G1", 10, 10, 6)});
    data->totalMoves = 2;
    applyMove(*data, 1);
    EXPECT_FLOAT_EQ(topAt(*data, 10.05f, 10.05f), 6.0f);
}

TEST(ToolSweep, AMoveFarBeyondTheStockCutsOnlyWhereItCrossesIt)
{
    auto far = slabWithTool(0.1f);
    setMoves(*far, {move("G1", 10, 10, 6), move("G1", 1e9f, 10, 6)});
    far->totalMoves = 2;
    auto near = slabWithTool(0.1f);
    setMoves(*near, {move("G1", 10, 10, 6), move("G1", 25, 10, 6)});
    near->totalMoves = 2;
    ASSERT_TRUE(advanceMoves(10, *far, nullptr, 1, nullptr));
    ASSERT_TRUE(advanceMoves(10, *near, nullptr, 1, nullptr));
    EXPECT_FLOAT_EQ(topAt(*far, 19.95f, 10.05f), 6.0f);
    EXPECT_FLOAT_EQ(topAt(*far, 9.05f, 10.05f), 6.0f);
    // Both stop where their samples lie; only the sampling of the two moves differs.
    EXPECT_FLOAT_EQ(topAt(*far, 5.05f, 10.05f), 10.0f);
}

CompressData zigzag(float cell)
{
    auto data = slabWithTool(cell);
    add(*data, move("G0", 1, 1, 12));
    add(*data, move("G1", 1, 1, 7));
    for (int row = 0; row < 30; ++row) {
        const float y = 1.0f + row * 0.6f;
        add(*data, move("G1", row % 2 ? 1.0f : 19.0f, y, 7.0f - 0.05f * row));
        add(*data, move("G1", row % 2 ? 1.0f : 19.0f, y + 0.6f, 7.0f - 0.05f * row));
    }
    data->totalMoves = std::int32_t(data->moves.size());
    return *data;
}

TEST(ToolSweep, BandsOnAnyNumberOfThreadsCutWhatOneThreadCuts)
{
    CompressData serial = zigzag(0.1f);
    ASSERT_TRUE(advanceMoves(1000, serial, nullptr, 1, nullptr));
    for (const int threads : {2, 3, 8}) {
        omp_set_num_threads(threads);
        CompressData banded = zigzag(0.1f);
        std::vector<DirtyRect> dirty;
        ASSERT_TRUE(advanceMoves(1000, banded, nullptr, threads, &dirty));
        EXPECT_TRUE(stocksimtest::sameColumns(serial, banded)) << threads << " threads";
        EXPECT_FALSE(dirty.empty());
        // Step by step gives the same stock too.
        CompressData stepped = zigzag(0.1f);
        while (stepped.nextMove < stepped.totalMoves)
            ASSERT_TRUE(advanceMoves(7, stepped, nullptr, threads, nullptr));
        EXPECT_TRUE(stocksimtest::sameColumns(serial, stepped))
            << threads << " threads, steps of 7";
    }
    EXPECT_EQ(threadsForWork(1, 8), 1);
    EXPECT_LE(threadsForWork(100, 4), 4);
}

// A step's region may get fewer threads than the workers it asked for, as with no parallel
// level left to it: it still ends, and cuts what one thread cuts, by the stamp's samples or not.
TEST(ToolSweep, AStepGivenFewerThreadsThanItAskedForCutsWhatOneThreadCuts)
{
    const int levels = omp_get_max_active_levels();
    for (const bool sampled : {false, true}) {
        const auto make = [&] {
            CompressData data = zigzag(0.1f);
            if (sampled)
                sampledRule(data);
            return data;
        };
        CompressData serial = make();
        ASSERT_TRUE(advanceMoves(1000, serial, nullptr, 1, nullptr));
        omp_set_num_threads(4);
        omp_set_max_active_levels(0);
        CompressData alone = make();
        const bool done = advanceMoves(1000, alone, nullptr, 4, nullptr);
        omp_set_max_active_levels(levels);
        EXPECT_TRUE(done) << sampled;
        EXPECT_TRUE(stocksimtest::sameColumns(serial, alone)) << sampled;
    }
}

TEST(ToolSweep, AStepCutsWhatItsMovesCutOneByOne)
{
    // A step leaves out the first sample of a move that repeats the last of the move before;
    // applied one by one, every sample is stamped.
    CompressData stepped = zigzag(0.1f);
    sampledRule(stepped);
    ASSERT_TRUE(advanceMoves(1000, stepped, nullptr, 1, nullptr));
    CompressData single = zigzag(0.1f);
    sampledRule(single);
    for (std::int32_t i = 1; i < single.totalMoves; ++i)
        applyMove(single, i);
    EXPECT_TRUE(stocksimtest::sameColumns(stepped, single));
}

TEST(ToolSweep, ARaisedStopFlagAbandonsTheStep)
{
    CompressData data = zigzag(0.1f);
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(advanceMoves(1000, data, &stop, 4, nullptr));
    EXPECT_EQ(data.nextMove, 0);
}

TEST(ToolSweep, RecordsWhereTheShankMeetsMaterialWithoutCutting)
{
    auto data = slabWithTool(0.1f);
    const gcode::CncTool shank = cutter("flat end", 2, 2);
    data->partMaps[Shank][1][0] =
        buildShankMap(shank, 8, 0, 0.1f, kRadialSegments, toolAxisDirection(0, false));
    data->ensureCollisionChannel(Shank);
    // A rapid 3 mm into the material: the shank (from 2 mm up) meets 1 mm of it.
    setMoves(*data, {move("G0", 10, 10, 15), move("G0", 10, 10, 7)});
    data->totalMoves = 2;
    ASSERT_TRUE(advanceMoves(10, *data, nullptr, 1, nullptr));
    EXPECT_FLOAT_EQ(topAt(*data, 10.05f, 10.05f), 10.0f) << "collisions never cut";
    const CollisionRange &r = data->collisionRanges[Shank][100 * 200 + 100];
    EXPECT_NEAR(r.low, 9.0f, 1e-4f);
    EXPECT_NEAR(r.high, 10.0f, 1e-4f);
    EXPECT_TRUE(data->isCollisionChannelTouched(Shank));
}

// Passes of a long flat end at two depths, a short one sunk deeper than its flutes (its cut
// leaves material above it, and goes through neither the height field nor the tops alone),
// the long one again over that and through the bottom of the stock, and over its first pass
// again, higher. The short one by its solid, or by its map alone.
CompressData mixedCuts(bool solid)
{
    static const std::array<CompressData, 2> made = [] {
        std::array<CompressData, 2> out;
        for (const bool own : {false, true}) {
            auto data = slabWithTool(0.2f);
            const gcode::CncTool shortEnd = cutter("flat end", 2, 2);
            ToolDexelMap &map = data->cuttingToolMaps[2][0];
            map = buildToolMap(shortEnd, 0.2f, kRadialSegments, toolAxisDirection(0, false));
            if (!own) {
                map.end = CutterEnd::None;
                map.solidRadii.clear();
                map.solidHeights.clear();
            }
            setMoves(*data,
                     {move("G1", 2, 2, 9), move("G1", 18, 2, 9), move("G1", 18, 6, 8),
                      move("G1", 2, 6, 8), move("G1", 4, 4, 12, 2, 2), move("G1", 4, 4, 5, 2, 2),
                      move("G1", 10, 4, 5, 2, 2), move("G1", 3, 4, 12, 1, 3),
                      move("G1", 3, 4, 8, 1, 3), move("G1", 12, 4, 8, 1, 3),
                      move("G1", 12, 4, -1, 1, 3), move("G1", 12, 10, -1, 1, 3),
                      move("G1", 2, 14, 6, 1, 4), move("G1", 18, 14, 6, 1, 4),
                      // Over the first pass, above what it left.
                      move("G1", 2, 2, 9.5f, 1, 5), move("G1", 18, 2, 9.5f, 1, 5)});
            data->totalMoves = std::int32_t(data->moves.size());
            out[own ? 1 : 0] = *data;
        }
        return out;
    }();
    return made[solid ? 1 : 0];
}

// A box's columns are cut by their tops alone until something else reaches them: every road
// must leave each record as the cut of records alone leaves it, bit for bit.
TEST(ToolSweep, ABoxKnownByItsTopsEndsAsTheRecordsAloneEnd)
{
    const auto same = [&](const CompressData &a, const CompressData &b) {
        return a.columns.size() == b.columns.size() &&
               std::memcmp(a.columns.data(), b.columns.data(),
                           a.columns.size() * sizeof(DexelColumn)) == 0 &&
               a.mergedGaps == b.mergedGaps;
    };
    for (const bool solid : {true, false}) {
        const auto records = [&] {
            CompressData data = mixedCuts(solid);
            data.wholeBox = false;
            return data;
        };
        CompressData reference = records();
        ASSERT_TRUE(advanceMoves(1000, reference, nullptr, 1, nullptr));
        // The cases are there: two pieces under the short tool's cut, nothing where the long
        // one went through the bottom, one lowered piece elsewhere.
        EXPECT_EQ(reference.at(35, 20).segmentCount, 2) << solid;
        EXPECT_EQ(reference.at(60, 40).segmentCount, 0) << solid;
        ASSERT_EQ(reference.at(50, 70).segmentCount, 1) << solid;
        EXPECT_EQ(reference.at(50, 70).segments[0][1], 6.0f) << solid;
        for (const int threads : {1, 4}) {
            omp_set_num_threads(threads);
            for (const int step : {1000, 3, 1}) {
                CompressData known = mixedCuts(solid);
                ASSERT_TRUE(known.wholeBox);
                CompressData plain = records();
                while (known.nextMove < known.totalMoves) {
                    ASSERT_TRUE(advanceMoves(step, known, nullptr, threads, nullptr));
                    ASSERT_TRUE(advanceMoves(step, plain, nullptr, threads, nullptr));
                    EXPECT_TRUE(same(known, plain))
                        << solid << ", " << threads << " threads, steps of " << step << ", at move "
                        << known.nextMove;
                }
                EXPECT_TRUE(same(known, reference))
                    << solid << ", " << threads << " threads, steps of " << step;
            }
            // A step, moves applied one by one, then the rest in a step.
            for (const std::int32_t until : {6, 9, 12}) {
                CompressData known = mixedCuts(solid);
                CompressData plain = records();
                ASSERT_TRUE(advanceMoves(4, known, nullptr, threads, nullptr));
                ASSERT_TRUE(advanceMoves(4, plain, nullptr, threads, nullptr));
                for (std::int32_t i = 4; i < until; ++i) {
                    applyMove(known, i);
                    applyMove(plain, i);
                }
                known.nextMove = plain.nextMove = until;
                ASSERT_TRUE(advanceMoves(1000, known, nullptr, threads, nullptr));
                ASSERT_TRUE(advanceMoves(1000, plain, nullptr, threads, nullptr));
                EXPECT_TRUE(same(known, plain))
                    << solid << ", " << threads << " threads, applied until " << until;
            }
            // The first cuts into rows the sweep has not reached yet come off it: rows whose
            // records were cut otherwise before their tops are first written.
            for (const std::int32_t from : {4, 7}) {
                for (const int step : {1000, 1}) {
                    CompressData known = mixedCuts(solid);
                    CompressData plain = records();
                    known.nextMove = plain.nextMove = from;
                    while (known.nextMove < known.totalMoves) {
                        ASSERT_TRUE(advanceMoves(step, known, nullptr, threads, nullptr));
                        ASSERT_TRUE(advanceMoves(step, plain, nullptr, threads, nullptr));
                    }
                    EXPECT_TRUE(same(known, plain))
                        << solid << ", " << threads << " threads, from move " << from
                        << " in steps of " << step;
                }
            }
            // A block made again from a cut one's volume, as a snapshot or a replay is, cuts
            // on from the records it holds.
            for (const std::int32_t until : {4, 7, 10}) {
                CompressData first = mixedCuts(solid);
                ASSERT_TRUE(advanceMoves(until, first, nullptr, threads, nullptr));
                CompressData again(static_cast<const CompressVolume &>(first));
                again.cuttingToolMaps = first.cuttingToolMaps;
                again.moves = first.moves;
                again.runs = first.runs;
                again.angles = first.angles;
                again.totalMoves = first.totalMoves;
                again.nextMove = first.nextMove;
                again.mergedGaps = first.mergedGaps;
                ASSERT_TRUE(advanceMoves(1000, again, nullptr, threads, nullptr));
                EXPECT_TRUE(same(again, reference))
                    << solid << ", " << threads << " threads, again from " << until;
            }
        }
    }
}

} // namespace

namespace {

// A ball nose raster over a wavy surface, 0.1 mm moves, as a 3D finishing pass cuts it; the
// tool's flutes are `flutes` long.
CompressData ballRaster(float flutes, float depth, int rows = 30, float stepover = 0.33f)
{
    CompressData data(CompressVolume(12.0f, 12.0f, 10.0f, 0.1f, false));
    const gcode::CncTool tool = cutter("ball nose", 2, flutes);
    data.cuttingToolMaps[1][0] =
        buildToolMap(tool, 0.1f, kRadialSegments, toolAxisDirection(0, false));
    add(data, move("G0", 0, 0, 15));
    for (int row = 0; row < rows; ++row) {
        const float y = 1.0f + stepover * float(row);
        for (int k = 0; k < 100; ++k) {
            const float x = 1.0f + 0.1f * float(row % 2 ? 99 - k : k);
            add(data, move("G1", x, y, 10.0f - depth + 0.8f * std::sin(x) * std::cos(y / 2)));
        }
    }
    data.totalMoves = std::int32_t(data.moves.size());
    return data;
}

float top(const DexelColumn &c)
{
    return c.segmentCount ? c.segments[std::size_t(c.segmentCount - 1)][1] : -1.0f;
}

} // namespace

// Whether two stocks hold the same pieces within tol; count gets the columns whose pieces
// differ by more.
bool samePieces(const CompressVolume &a, const CompressVolume &b, float tol, std::size_t &count)
{
    count = 0;
    if (a.columns.size() != b.columns.size())
        return false;
    for (std::size_t k = 0; k < a.columns.size(); ++k) {
        const DexelColumn &p = a.columns[k];
        const DexelColumn &q = b.columns[k];
        bool same = p.segmentCount == q.segmentCount;
        for (int i = 0; same && i < p.segmentCount; ++i)
            same =
                std::fabs(p.segments[std::size_t(i)][0] - q.segments[std::size_t(i)][0]) <= tol &&
                std::fabs(p.segments[std::size_t(i)][1] - q.segments[std::size_t(i)][1]) <= tol;
        count += same ? 0 : 1;
    }
    return count == 0;
}

// The height-field cut of a tool that reaches over the stock, with the neighbour rule's
// grids, leaves the stock the sampled stamp of every move leaves, on one thread and on
// several: nearly every top the same, the
// others within the sampled tops of the column and its eight neighbours but for a few
// hundredths of a millimetre. (The neighbour rule is decided once per placement there, not
// once per map column, so where a placement sits on one of its thresholds float rounding may
// give a column the cut of the row beside it.)
TEST(ToolSweep, TheHeightFieldCutLeavesWhatTheSampledStampLeaves)
{
    CompressData sampled = ballRaster(20.0f, 2.0f);
    sampledRule(sampled);
    for (std::int32_t i = 1; i < sampled.totalMoves; ++i)
        applyMove(sampled, i);
    const PreparedMove first = *prepareMove(sampled, 2);
    ASSERT_TRUE(
        heightFieldApplies(sampled, first, heightStampOf(*first.cuttingMap, sampled.cellSize)));
    for (const int threads : {1, 4}) {
        omp_set_num_threads(threads);
        CompressData fast = ballRaster(20.0f, 2.0f);
        sampledRule(fast);
        while (fast.nextMove < fast.totalMoves)
            ASSERT_TRUE(advanceMoves(500, fast, nullptr, threads, nullptr));
        std::size_t exact = 0, cut = 0, outside = 0;
        for (std::uint64_t y = 1; y + 1 < fast.countY; ++y)
            for (std::uint64_t x = 1; x + 1 < fast.countX; ++x) {
                const float t = top(fast.at(x, y));
                float lo = 1e30f, hi = -1e30f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const float u =
                            top(sampled.at(x + std::uint64_t(dx), y + std::uint64_t(dy)));
                        lo = std::min(lo, u);
                        hi = std::max(hi, u);
                    }
                outside += t < lo - 1e-4f || t > hi + 1e-4f ? 1 : 0;
                EXPECT_GE(t, lo - 0.03f) << x << ", " << y;
                EXPECT_LE(t, hi + 0.03f) << x << ", " << y;
                exact += std::fabs(t - top(sampled.at(x, y))) <= 1e-4f ? 1 : 0;
                cut += t < 10.0f ? 1 : 0;
                EXPECT_EQ(fast.at(x, y).segmentCount, sampled.at(x, y).segmentCount);
            }
        EXPECT_LT(outside, fast.columns.size() / 100) << threads << " threads";
        EXPECT_GT(exact, fast.columns.size() * 9 / 10) << threads << " threads";
        EXPECT_GT(cut, fast.columns.size() / 2);
        // The bound on each column's top holds.
        ASSERT_EQ(fast.columnTops.size(), fast.columns.size());
        for (std::size_t k = 0; k < fast.columns.size(); ++k)
            ASSERT_GE(columnTopBound(fast, k),
                      fast.columns[k].segmentCount ? top(fast.columns[k]) : -1e30f);
    }
}

// A ball nose stepping along rows of both axes on a grid of an eighth of a millimetre, every place
// and height a sum of halves, so both cuts compute them without rounding: it plunges and climbs at
// each step, so the samples sharing a cell lie at different heights, sometimes the one taking more
// neighbours lower, sometimes the other, and the height-field cut, stamping only the samples no
// other of their cell lies under, must leave every column the sampled stamp leaves.
CompressData steppedRaster(float diameter)
{
    constexpr float cell = 0.125f;
    CompressData data(CompressVolume(16.0f, 8.0f, 8.0f, cell, false));
    const gcode::CncTool tool = cutter("ball nose", diameter, 20);
    data.cuttingToolMaps[1][0] =
        buildToolMap(tool, cell, kRadialSegments, toolAxisDirection(0, false));
    add(data, move("G0", 1, 1, 12));
    // Rows along X, then beside them rows along Y, on cell centres, on cell edges and between.
    for (int row = 0; row < 24; ++row) {
        const float across = 1.0f + 0.5f * float(row % 12) + float(row % 3) * 0.0625f;
        for (int k = 0; k < 40; ++k) {
            const float along =
                1.0f + cell * float(row % 2 ? 39 - k : k) + float(row % 4) * 0.03125f;
            const float x = row < 12 ? along : 8.0f + across;
            const float y = row < 12 ? across : along;
            const float z = 7.0f - 0.25f * float((k * 7 + row) % 5);
            add(data, move("G1", x, y, z));
            add(data, move("G1", x, y, z - 0.5f));
            add(data, move("G1", x, y, z - 0.25f * float(k % 3)));
        }
    }
    data.totalMoves = std::int32_t(data.moves.size());
    return data;
}

TEST(ToolSweep, TheHeightFieldCutOfSamplesSharingCellsLeavesWhatEverySampleLeaves)
{
    // Stamps whose rows take a few lanes and many.
    for (const float diameter : {2.0f, 5.0f}) {
        CompressData sampled = steppedRaster(diameter);
        sampledRule(sampled);
        for (std::int32_t i = 1; i < sampled.totalMoves; ++i)
            applyMove(sampled, i);
        CompressData fast = steppedRaster(diameter);
        sampledRule(fast);
        const PreparedMove first = *prepareMove(fast, 2);
        ASSERT_TRUE(
            heightFieldApplies(fast, first, heightStampOf(*first.cuttingMap, fast.cellSize)));
        ASSERT_TRUE(advanceMoves(100000, fast, nullptr, 1, nullptr));
        std::size_t differ = 0;
        EXPECT_TRUE(samePieces(sampled, fast, 0.0f, differ))
            << differ << " columns differ, " << diameter << " mm";
        std::size_t cut = 0;
        for (const DexelColumn &c : fast.columns)
            cut += top(c) < 8.0f ? 1 : 0;
        EXPECT_GT(cut, fast.columns.size() / 4);
    }
}

// The top the tool's underside leaves over (x, y) after the segments, by brute force: the tool
// placed every 2 um along each, a flat end's disc or a ball's sphere at the column centre.
// Also how close each centre comes to a swept rim, where a sample's spacing matters.
struct DenseTops
{
    std::vector<double> tops;
    std::vector<double> rimGap;
};

DenseTops denseSweep(const CompressVolume &grid, bool ball, double radius,
                     const std::vector<std::array<float, 6>> &segments, double stockTop)
{
    const double s = grid.cellSize;
    const std::int64_t nx = std::int64_t(grid.countX), ny = std::int64_t(grid.countY);
    DenseTops out{std::vector<double>(grid.columns.size(), stockTop),
                  std::vector<double>(grid.columns.size(), 1e9)};
    for (const auto &g : segments) {
        const double d[3] = {double(g[3]) - g[0], double(g[4]) - g[1], double(g[5]) - g[2]};
        // The rim in the plane: the centre's distance from the segment against the radius.
        const double hh = d[0] * d[0] + d[1] * d[1];
        for (std::int64_t y = 0; y < ny; ++y)
            for (std::int64_t x = 0; x < nx; ++x) {
                const double wx = (double(x) + 0.5) * s - g[0], wy = (double(y) + 0.5) * s - g[1];
                const double t = hh > 0 ? std::clamp((wx * d[0] + wy * d[1]) / hh, 0.0, 1.0) : 0.0;
                const double gap = std::fabs(std::hypot(wx - t * d[0], wy - t * d[1]) - radius);
                double &kept = out.rimGap[std::size_t(y * nx + x)];
                kept = std::min(kept, gap);
            }
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const std::int64_t n = std::max<std::int64_t>(1, std::int64_t(std::ceil(length / 0.002)));
        for (std::int64_t i = 0; i <= n; ++i) {
            const double t = double(i) / double(n);
            const double px = g[0] + t * d[0], py = g[1] + t * d[1], pz = g[2] + t * d[2];
            const std::int64_t x0 = std::max<std::int64_t>(0, std::int64_t((px - radius) / s) - 1);
            const std::int64_t x1 = std::min<std::int64_t>(nx, std::int64_t((px + radius) / s) + 2);
            const std::int64_t y0 = std::max<std::int64_t>(0, std::int64_t((py - radius) / s) - 1);
            const std::int64_t y1 = std::min<std::int64_t>(ny, std::int64_t((py + radius) / s) + 2);
            for (std::int64_t y = y0; y < y1; ++y)
                for (std::int64_t x = x0; x < x1; ++x) {
                    const double rho =
                        std::hypot((double(x) + 0.5) * s - px, (double(y) + 0.5) * s - py);
                    const std::size_t k = std::size_t(y * nx + x);
                    if (rho > radius)
                        continue;
                    const double h =
                        pz + (ball ? radius - std::sqrt(radius * radius - rho * rho) : 0.0);
                    out.tops[k] = std::min(out.tops[k], std::max(h, 0.0));
                }
        }
    }
    return out;
}

// A 12 x 10 x 10 mm stock at cell cut by a 3 mm ball nose or flat end along each segment,
// each a toolpath of its own: the move to its start cuts nothing.
CompressData segmentStock(const std::vector<std::array<float, 6>> &segments, bool ball, float cell)
{
    CompressData data(CompressVolume(12.0f, 10.0f, 10.0f, cell, false));
    gcode::CncTool tool;
    tool.type = ball ? "ball nose" : "flat end";
    tool.diameter = 3;
    tool.fluteLength = 20;
    tool.buildToolProfile();
    data.cuttingToolMaps[1][0] =
        buildToolMap(tool, cell, kRadialSegments, toolAxisDirection(0, false));
    int toolpath = 1;
    for (const auto &g : segments) {
        add(data, move("G1", g[0], g[1], g[2], 1, toolpath));
        add(data, move("G1", g[3], g[4], g[5], 1, toolpath));
        ++toolpath;
    }
    data.totalMoves = std::int32_t(data.moves.size());
    return data;
}

// A flat end and a ball through the height field, on one thread and on several: level moves
// along each axis and slanting, and the flat end also ramping and plunging, each cut to the
// lowest point the moving tool takes over every column centre. Only a centre within a few
// micrometres of a rim, where the samples of the brute force itself may miss it, is left out.
TEST(ToolSweep, TheHeightFieldSweepsAFlatEndOrABallToItsLowestOverEveryColumnCentre)
{
    const std::vector<std::array<float, 6>> flatMoves = {
        {2.03f, 3.01f, 8.0f, 9.97f, 3.01f, 8.0f}, {2.2f, 2.1f, 7.5f, 9.3f, 7.7f, 7.5f},
        {2.0f, 8.0f, 9.0f, 10.0f, 6.5f, 6.0f},    {6.04f, 5.02f, 9.5f, 6.04f, 5.02f, 5.0f},
        {9.5f, 1.5f, 7.0f, 9.5f, 8.75f, 8.5f},
    };
    const std::vector<std::array<float, 6>> ballMoves = {
        {3.01f, 1.5f, 7.0f, 3.01f, 8.7f, 7.0f},
        {2.5f, 8.5f, 6.5f, 9.1f, 1.9f, 6.5f},
        {1.7f, 5.05f, 8.25f, 10.3f, 5.05f, 8.25f},
    };
    for (const bool ball : {false, true}) {
        const std::vector<std::array<float, 6>> &segments = ball ? ballMoves : flatMoves;
        const auto make = [&] { return segmentStock(segments, ball, 0.1f); };
        CompressData probe = make();
        const PreparedMove first = *prepareMove(probe, 1);
        ASSERT_TRUE(
            heightFieldApplies(probe, first, heightStampOf(*first.cuttingMap, probe.cellSize)));
        const DenseTops dense = denseSweep(probe, ball, 1.5, segments, 10.0);
        for (const int threads : {1, 4}) {
            omp_set_num_threads(threads);
            CompressData data = make();
            ASSERT_TRUE(advanceMoves(100, data, nullptr, threads, nullptr));
            std::size_t cut = 0;
            for (std::size_t k = 0; k < data.columns.size(); ++k) {
                const DexelColumn &c = data.columns[k];
                ASSERT_EQ(c.segmentCount, 1) << k;
                const double t = c.segments[0][1];
                cut += t < 10.0 ? 1 : 0;
                if (dense.rimGap[k] < 0.005)
                    continue;
                EXPECT_NEAR(t, dense.tops[k], 1e-3)
                    << (ball ? "ball" : "flat end") << ", " << threads << " threads, column "
                    << k % data.countX << ", " << k / data.countX;
            }
            EXPECT_GT(cut, data.columns.size() / 5);
        }
    }
}

// A flat end moving level cuts its whole stadium and nothing else: every column whose centre
// lies within its radius of the segment, on a grid fine enough that one move spans hundreds of
// rows or columns, along each axis and slanting, above the stock's bottom and through it, on
// one thread and on several. Centres within a micrometre of the rim are left out.
TEST(ToolSweep, ALevelFlatEndCutsTheColumnsWithinItsRadiusOnEveryRowOfALongMove)
{
    const float cell = 0.01f;
    struct Case
    {
        float sizeX, sizeY;
        std::array<float, 6> segment;
    };
    const std::vector<Case> cases = {
        {1.2f, 6.0f, {0.6f, 0.4f, 8.0f, 0.6f, 5.6f, 8.0f}},
        {1.2f, 6.0f, {0.25f, 0.7f, 7.0f, 0.95f, 5.3f, 7.0f}},
        {1.2f, 6.0f, {0.1f, 3.03f, 6.0f, 1.1f, 3.03f, 6.0f}},
        {6.0f, 1.2f, {0.3f, 0.6f, 5.0f, 5.7f, 0.6f, 5.0f}},
        {6.0f, 1.2f, {0.2f, 0.45f, -1.0f, 5.8f, 0.75f, -1.0f}},
    };
    for (const Case &c : cases)
        for (const int threads : {1, 4}) {
            const auto &g = c.segment;
            CompressData data(CompressVolume(c.sizeX, c.sizeY, 10.0f, cell, false));
            gcode::CncTool tool;
            tool.type = "flat end";
            tool.diameter = 1;
            tool.fluteLength = 20;
            tool.buildToolProfile();
            data.cuttingToolMaps[1][0] =
                buildToolMap(tool, cell, kRadialSegments, toolAxisDirection(0, false));
            const double radius = data.cuttingToolMaps[1][0].endRadius;
            ASSERT_GT(radius, 0.4);
            add(data, move("G1", g[0], g[1], g[2]));
            add(data, move("G1", g[3], g[4], g[5]));
            data.totalMoves = std::int32_t(data.moves.size());
            const PreparedMove first = *prepareMove(data, 1);
            ASSERT_TRUE(
                heightFieldApplies(data, first, heightStampOf(*first.cuttingMap, data.cellSize)));
            omp_set_num_threads(threads);
            ASSERT_TRUE(advanceMoves(100, data, nullptr, threads, nullptr));
            const double d[2] = {double(g[3]) - g[0], double(g[4]) - g[1]};
            const double hh = d[0] * d[0] + d[1] * d[1];
            std::size_t cut = 0;
            for (std::uint64_t y = 0; y < data.countY; ++y)
                for (std::uint64_t x = 0; x < data.countX; ++x) {
                    const double wx = (double(x) + 0.5) * double(cell) - g[0];
                    const double wy = (double(y) + 0.5) * double(cell) - g[1];
                    const double t = std::clamp((wx * d[0] + wy * d[1]) / hh, 0.0, 1.0);
                    const double gap = std::hypot(wx - t * d[0], wy - t * d[1]) - radius;
                    if (std::fabs(gap) < 1e-6)
                        continue;
                    const DexelColumn &column = data.at(x, y);
                    cut += gap < 0 ? 1 : 0;
                    const auto where = [&] {
                        return testing::Message()
                               << "segment from " << g[0] << ", " << g[1] << ", " << threads
                               << " threads, column " << x << ", " << y;
                    };
                    if (gap < 0 && g[2] <= 0) {
                        ASSERT_EQ(column.segmentCount, 0) << where();
                        continue;
                    }
                    ASSERT_EQ(column.segmentCount, 1) << where();
                    ASSERT_EQ(column.segments[0][1], gap < 0 ? g[2] : 10.0f) << where();
                }
            EXPECT_GT(cut, data.columns.size() / 8);
        }
}

// Footprints that leave holes in their bounding rectangle (two pockets far apart, an L, a
// ring around an island), cut in one step and in steps of a few moves, on one thread and on
// several: every column as the dense sweep has it. The field of pending cuts starts out
// holding a cut below the stock everywhere, as a field left by an earlier stock may: a cell
// the moves did not reach is never cut by what it held.
TEST(ToolSweep, FootprintsWithHolesCutOnlyWhatTheMovesReach)
{
    using Segments = std::vector<std::array<float, 6>>;
    const std::vector<std::pair<const char *, Segments>> shapes = {
        {"two pockets", {{2.0f, 2.0f, 8.0f, 3.0f, 2.0f, 8.0f}, {10.0f, 8.0f, 7.0f, 10.5f, 8.0f, 7.0f}}},
        {"an L", {{2.0f, 2.0f, 8.0f, 10.0f, 2.0f, 8.0f}, {10.0f, 2.0f, 7.5f, 10.0f, 8.0f, 7.5f}}},
        // Its right side first, then the top leftwards and the left side down: rows across the
        // island are reached at both ends, the right one first.
        {"a ring",
         {{3.0f, 3.0f, 7.0f, 9.0f, 3.0f, 7.0f},
          {9.0f, 3.0f, 7.0f, 9.0f, 7.0f, 7.0f},
          {9.0f, 7.0f, 7.0f, 3.0f, 7.0f, 7.0f},
          {3.0f, 7.0f, 7.0f, 3.0f, 3.0f, 7.0f}}},
    };
    // Fine enough for the ring's spans to be shared out among the flush's workers.
    const float cell = 0.04f;
    for (const auto &[name, segments] : shapes) {
        const auto make = [&, &segments = segments] {
            CompressData data = segmentStock(segments, false, cell);
            data.pendingCuts.assign(data.columns.size(), -5.0f);
            return data;
        };
        const DenseTops dense = denseSweep(make(), false, 1.5, segments, 10.0);
        for (const int threads : {1, 4})
            for (const int step : {1000, 3}) {
                omp_set_num_threads(threads);
                CompressData data = make();
                while (data.nextMove < data.totalMoves)
                    ASSERT_TRUE(advanceMoves(step, data, nullptr, threads, nullptr));
                std::size_t kept = 0;
                for (std::size_t k = 0; k < data.columns.size(); ++k) {
                    const DexelColumn &c = data.columns[k];
                    ASSERT_EQ(c.segmentCount, 1) << name << ", column " << k;
                    kept += c.segments[0][1] == 10.0f ? 1 : 0;
                    if (dense.rimGap[k] < 0.005)
                        continue;
                    ASSERT_NEAR(c.segments[0][1], dense.tops[k], 1e-3)
                        << name << ", " << threads << " threads, steps of " << step
                        << ", column " << k % data.countX << ", " << k / data.countX;
                }
                EXPECT_GT(kept, data.columns.size() / 4) << name;
            }
    }
}

// The stock make() gives cut in one step and one move a step, on one thread and on several:
// the same bit for bit, with more than leastCut columns lowered below 10 mm.
template <typename Make>
void expectOneStepCutsAsOneMoveAStep(const Make &make, std::size_t leastCut)
{
    for (const int threads : {1, 4}) {
        omp_set_num_threads(threads);
        CompressData together = make();
        ASSERT_TRUE(advanceMoves(1000, together, nullptr, threads, nullptr));
        CompressData alone = make();
        while (alone.nextMove < alone.totalMoves)
            ASSERT_TRUE(advanceMoves(1, alone, nullptr, threads, nullptr));
        EXPECT_TRUE(stocksimtest::sameColumns(together, alone)) << threads << " threads";
        EXPECT_EQ(together.mergedGaps, alone.mergedGaps);
        std::size_t cut = 0;
        for (const DexelColumn &c : together.columns)
            cut += c.segmentCount == 1 && c.segments[0][1] < 10.0f ? 1 : 0;
        EXPECT_GT(cut, leastCut) << threads << " threads";
    }
}

// A ball's level moves at one height, crossing and doubling back (rows reached in two runs
// apart), broken by a move lower down, one over the stock and one across the whole stock, cut
// in one step and one move a step, on one thread and on several: the same stock bit for bit.
TEST(ToolSweep, LevelBallMovesCutTogetherLeaveWhatEachCutAloneLeaves)
{
    const auto make = [] {
        CompressData data(CompressVolume(12.0f, 10.0f, 10.0f, 0.05f, false));
        const gcode::CncTool tool = cutter("ball nose", 3, 20);
        data.cuttingToolMaps[1][0] =
            buildToolMap(tool, data.cellSize, kRadialSegments, toolAxisDirection(0, false));
        // A U whose lower rows the sides reach apart, a bowtie, a move lower down and the U's
        // top again, over the stock, a ring, and across the whole stock.
        std::vector<std::array<float, 3>> path = {
            {2, 3, 8},    {2, 5, 8},    {9, 5, 8},    {9, 3, 8},    {6, 3.5f, 8},
            {4, 2.5f, 8}, {6, 2.5f, 8}, {4, 3.5f, 8}, {6, 5, 7.2f}, {6.3f, 5.4f, 7.2f},
            {2, 5, 8},    {9, 5, 8},    {9, 5, 12},   {8, 6, 12},   {8, 6, 8.5f}};
        for (int k = 1; k <= 24; ++k) {
            const float a = float(k) * 2.0f * 3.14159265f / 24.0f;
            path.push_back({6.0f + 2.0f * std::cos(a), 6.0f + 2.0f * std::sin(a), 8.5f});
        }
        path.insert(path.end(), {{0.5f, 6, 8.5f}, {11.5f, 6.3f, 8.5f}, {11.5f, 1, 8.5f}});
        add(data, move("G0", 2, 3, 15));
        for (const auto &p : path)
            add(data, move("G1", p[0], p[1], p[2]));
        data.totalMoves = std::int32_t(data.moves.size());
        return data;
    };
    expectOneStepCutsAsOneMoveAStep(make, make().columns.size() / 4);
}

// A ball a few cells wide whose level moves go out every way from one point and back: rows of
// a single column up to a few dozen, of every length, cut in one step and one move a step, on
// one thread and on several: the same stock bit for bit.
TEST(ToolSweep, ALevelBallsShortRowsCutTogetherLeaveWhatEachCutAloneLeaves)
{
    const auto make = [] {
        CompressData data(CompressVolume(4.0f, 4.0f, 10.0f, 0.05f, false));
        data.cuttingToolMaps[1][0] = buildToolMap(cutter("ball nose", 0.35f, 20), data.cellSize,
                                                  kRadialSegments, toolAxisDirection(0, false));
        add(data, move("G0", 2, 2, 15));
        add(data, move("G1", 2, 2, 9.8f));
        for (int k = 0; k < 17; ++k) {
            const float a = float(k) * 3.14159265f / 8.5f;
            add(data, move("G1", 2.0f + 1.3f * std::cos(a), 2.0f + 1.1f * std::sin(a), 9.8f));
            add(data, move("G1", 2, 2, 9.8f));
        }
        data.totalMoves = std::int32_t(data.moves.size());
        return data;
    };
    expectOneStepCutsAsOneMoveAStep(make, 600);
}

// A Stop raised while a step runs, on one thread and on several: the step cuts nothing past
// what the whole step cuts, and run again it leaves the stock the uninterrupted one leaves.
// Where the flag lands differs from run to run; each outcome is checked as it comes.
TEST(ToolSweep, AStepStoppedWhileRunningCutsNoMoreThanItsMovesAndResumes)
{
    // The stock's right half, then its left half in another toolpath: each row is reached at
    // its right end first, with a strip between the halves no move reaches.
    const auto raster = [] {
        auto data = slabWithTool(0.05f);
        for (int half = 0; half < 2; ++half) {
            const float from = half == 0 ? 12.0f : 1.0f;
            const float to = from + 7.0f;
            add(*data, move("G0", from, 1, 12, 1, half + 1));
            add(*data, move("G1", from, 1, 8, 1, half + 1));
            for (int row = 0; row < 30; ++row) {
                const float y = 1.0f + float(row) * 0.6f;
                const float z = 8.0f - 0.04f * float(row);
                add(*data, move("G1", row % 2 ? from : to, y, z, 1, half + 1));
                add(*data, move("G1", row % 2 ? from : to, y + 0.6f, z, 1, half + 1));
            }
        }
        data->totalMoves = std::int32_t(data->moves.size());
        data->pendingCuts.assign(data->columns.size(), -5.0f);
        return *data;
    };
    omp_set_num_threads(1);
    CompressData whole = raster();
    ASSERT_TRUE(advanceMoves(1000, whole, nullptr, 1, nullptr));
    for (const int threads : {1, 4}) {
        omp_set_num_threads(threads);
        for (int attempt = 0; attempt < 6; ++attempt) {
            CompressData data = raster();
            std::atomic<bool> stop{false};
            std::atomic<bool> started{false};
            std::thread raiser([&] {
                while (!started.load())
                    std::this_thread::yield();
                stop.store(true);
            });
            started.store(true);
            const bool done = advanceMoves(1000, data, &stop, threads, nullptr);
            raiser.join();
            if (!done) {
                EXPECT_EQ(data.nextMove, 0);
                for (std::size_t k = 0; k < data.columns.size(); ++k) {
                    ASSERT_EQ(data.columns[k].segmentCount, 1) << k;
                    ASSERT_GE(top(data.columns[k]), top(whole.columns[k])) << threads << ", " << k;
                }
            }
            while (data.nextMove < data.totalMoves)
                ASSERT_TRUE(advanceMoves(1000, data, nullptr, threads, nullptr));
            EXPECT_TRUE(stocksimtest::sameColumns(whole, data)) << threads << " threads";
            // No cut here reaches the stock's floor: every column keeps its one piece.
            for (const DexelColumn &c : data.columns)
                ASSERT_EQ(c.segmentCount, 1);
        }
    }
}

// Flutes shorter than the cut is deep leave material above them: such moves keep the
// sampled stamp.
TEST(ToolSweep, ShortFlutesBelowTheStockTopKeepTheSampledStamp)
{
    CompressData sampled = ballRaster(1.5f, 4.0f);
    for (std::int32_t i = 1; i < sampled.totalMoves; ++i)
        applyMove(sampled, i);
    CompressData stepped = ballRaster(1.5f, 4.0f);
    const PreparedMove first = *prepareMove(stepped, 2);
    EXPECT_FALSE(
        heightFieldApplies(stepped, first, heightStampOf(*first.cuttingMap, stepped.cellSize)));
    ASSERT_TRUE(advanceMoves(100000, stepped, nullptr, 1, nullptr));
    std::size_t differ = 0;
    EXPECT_TRUE(samePieces(sampled, stepped, 1e-4f, differ)) << differ << " columns differ";
    // Material is left above the flutes.
    std::size_t twoPieces = 0;
    for (const DexelColumn &c : stepped.columns)
        twoPieces += c.segmentCount == 2 ? 1 : 0;
    EXPECT_GT(twoPieces, 0u);
}

namespace {

// The raster with a plunge through the stock's bottom halfway: the plunge and the climb out
// cut below the stock's top, so their step mixes both kinds of cut.
CompressData ballRasterWithPlunge()
{
    CompressData data = ballRaster(20.0f, 2.0f);
    const auto middle = data.moves.begin() + 1500;
    const gcode::CncMove at = *(middle - 1);
    // On the line of the move before them: its run is theirs.
    gcode::CncMove down = move("G1", at.position[0], at.position[1], -15.0f).move;
    gcode::CncMove up = move("G1", at.position[0], at.position[1], 15.0f).move;
    down.sourceLine = up.sourceLine = at.sourceLine;
    data.moves.insert(middle, {down, up});
    data.totalMoves = std::int32_t(data.moves.size());
    return data;
}

// An exported program on its 40 x 40 mm stock at 0.1 mm cells, its tools' own maps: the
// pocket's flat end and the contour's ball moving level, the drill plunging.
CompressData exportedProgram(const std::string &text)
{
    const gcode::CNC cnc = stocksimtest::readProgram(text);
    CompressData data(CompressVolume(stocksimtest::kStockLength, stocksimtest::kStockWidth,
                                     stocksimtest::kStockHeight, 0.1f, false));
    data.moves = cnc.moves;
    data.runs = cnc.runs;
    data.angles = cnc.angles;
    data.totalMoves = std::int32_t(data.moves.size());
    for (const gcode::CncTool &tool : cnc.tools)
        data.cuttingToolMaps[tool.number][0] =
            buildToolMap(tool, 0.1f, kRadialSegments, toolAxisDirection(0, false));
    return data;
}

// Short moves sharing patches across the workers' bands, steps large and small, with every
// move on the height field and with a step that also holds moves off it: every count of
// threads leaves the one-thread stock byte for byte.
TEST(ToolSweep, RastersOnAnyNumberOfThreadsCutWhatOneThreadCuts)
{
    const struct
    {
        const char *name;
        CompressData (*make)();
    } programs[] = {
        {"height field only", [] { return ballRaster(20.0f, 2.0f); }},
        {"with a plunge", ballRasterWithPlunge},
        {"short flutes", [] { return ballRaster(1.5f, 4.0f); }},
        // Steps long enough that the workers prepare their moves too.
        {"fine stepover", [] { return ballRaster(20.0f, 2.0f, 90, 0.11f); }},
        {"pocket, contour and drilling",
         [] { return exportedProgram(stocksimtest::combinedProgram()); }},
    };
    for (const auto &program : programs) {
        CompressData serial = program.make();
        omp_set_num_threads(1);
        ASSERT_TRUE(advanceMoves(100000, serial, nullptr, 1, nullptr));
        for (const int threads : {2, 3, 8}) {
            omp_set_num_threads(threads);
            for (const int step : {100000, 700, 33}) {
                CompressData banded = program.make();
                while (banded.nextMove < banded.totalMoves)
                    ASSERT_TRUE(advanceMoves(step, banded, nullptr, threads, nullptr));
                EXPECT_TRUE(stocksimtest::sameColumns(serial, banded))
                    << program.name << ", " << threads << " threads, steps of " << step;
                EXPECT_EQ(banded.mergedGaps, serial.mergedGaps) << program.name;
            }
        }
    }
    // The plunge and the climb bored through: nothing is left under them.
    CompressData plunged = ballRasterWithPlunge();
    ASSERT_TRUE(advanceMoves(100000, plunged, nullptr, 1, nullptr));
    const gcode::CncMove &down = plunged.moves[1500];
    const DexelColumn &under = plunged.at(std::uint64_t(down.position[0] / plunged.cellSize),
                                          std::uint64_t(down.position[1] / plunged.cellSize));
    EXPECT_EQ(under.segmentCount, 0);
}

// The height field starts without the columns' tops and reads each column's top when a patch
// first reaches it: the stock ends byte for byte as with every top read before the first
// step, on one thread and several, whatever moves off the height field cut first.
TEST(ToolSweep, ColumnTopsReadOnFirstReachCutWhatTopsReadAheadCut)
{
    const struct
    {
        const char *name;
        CompressData (*make)();
    } programs[] = {
        {"height field only", [] { return ballRaster(20.0f, 2.0f); }},
        {"with a plunge", ballRasterWithPlunge},
        {"short flutes", [] { return ballRaster(1.5f, 4.0f); }},
    };
    for (const auto &program : programs) {
        for (const int threads : {1, 4}) {
            omp_set_num_threads(threads);
            CompressData ahead = program.make();
            ahead.columnTops.resize(ahead.columns.size());
            for (std::size_t k = 0; k < ahead.columns.size(); ++k)
                ahead.columnTops[k] = ahead.columns[k].segmentCount > 0
                                          ? top(ahead.columns[k])
                                          : -std::numeric_limits<float>::infinity();
            // Sized with the tops, or the first step would set both afresh.
            ahead.pendingCuts.assign(ahead.columns.size(), std::numeric_limits<float>::infinity());
            CompressData late = program.make();
            for (CompressData *data : {&ahead, &late})
                while (data->nextMove < data->totalMoves)
                    ASSERT_TRUE(advanceMoves(700, *data, nullptr, threads, nullptr));
            EXPECT_TRUE(stocksimtest::sameColumns(ahead, late))
                << program.name << ", " << threads << " threads";
            EXPECT_EQ(late.mergedGaps, ahead.mergedGaps) << program.name;
            // Each column's top bounds its material (an empty column's anything), where the height
            // field ran at all.
            for (std::size_t k = 0; k < late.columnTops.size(); ++k)
                if (late.columns[k].segmentCount > 0)
                    ASSERT_GE(columnTopBound(late, k), top(late.columns[k])) << k;
        }
    }
}

// A body turned by the A axis in cells of one, as the in-program simulator lays out its map:
// a flat end or a ball on a shank, radius 12 and 40 long, the map reaching 12 each way
// across X from the tip, or 3 further on one side, and to the body's ends along Y.
ToolDexelMap turnedMap(bool ball, double degrees, bool centred)
{
    ToolDexelMap map;
    map.cellSize = 1.0f;
    const double a = degrees * M_PI / 180.0;
    map.solidAxis = {0.0f, float(-std::sin(a)), float(std::cos(a))};
    if (ball) {
        map.solidRadii = {0.0f, 6.8f, 9.4f, 11.2f, 12.0f, 12.0f};
        map.solidHeights = {0.0f, 2.0f, 4.5f, 7.0f, 12.0f, 40.0f};
    } else {
        map.solidRadii = {12.0f, 12.0f};
        map.solidHeights = {0.0f, 40.0f};
    }
    const double ey = 40.0 * double(map.solidAxis[1]);
    const int minX = -12, maxX = centred ? 12 : 15;
    const int minY = int(std::floor(std::min(ey, 0.0) - 12.0));
    const int maxY = int(std::ceil(std::max(ey, 0.0) + 12.0));
    map.countX = std::uint64_t(maxX - minX + 1);
    map.countY = std::uint64_t(maxY - minY + 1);
    map.minX = float(minX) - 0.5f;
    map.maxX = float(maxX) + 0.5f;
    map.minY = float(minY) - 0.5f;
    map.maxY = float(maxY) + 0.5f;
    return map;
}

std::vector<std::array<float, 2>> stampColumn(const SolidStamp &stamp, int grid, std::int64_t j,
                                              std::int64_t k)
{
    const std::vector<std::uint32_t> &first = stamp.first[std::size_t(grid)];
    const std::size_t c = std::size_t(j * stamp.width + k);
    return {stamp.spans.begin() + first[c], stamp.spans.begin() + first[c + 1]};
}

// The columns a stamp placed with its tip at (px, py) on a grid of 80 x 140 cells cuts, with
// their intervals, in the order met.
std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, std::vector<std::array<float, 2>>>>
placed(const ToolDexelMap &map, const SolidStamp &stamp, double px, double py, StampMirror mirror)
{
    std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, std::vector<std::array<float, 2>>>>
        out;
    forEachSolidStampColumn(
        map, stamp, px, py, StampGrid{0.0, 0.0, 1.0, 80, 140}, RowBand{0, 140},
        [&](std::int64_t x, std::int64_t y, const std::array<float, 2> *b,
            const std::array<float, 2> *e) {
            out.push_back({{x, y}, {b, e}});
        },
        mirror);
    return out;
}

// Every column of every phase grid is the solid's own intervals along its centre line, where
// the layout puts it, whether half the grids were mirrored (a map centred on the tip across
// X) or all made; placed as the solid mirrored through the tip along Y and Z, the stamp cuts
// what the mirrored body's own does.
TEST(SolidStamp, ColumnsAndMirrorsAreTheTurnedBodysOwn)
{
    constexpr int n = SolidStamp::kPhases;
    for (const bool ball : {false, true})
        for (const double degrees : {0.0, 37.0, 90.0})
            for (const bool centred : {true, false}) {
                const ToolDexelMap map = turnedMap(ball, degrees, centred);
                const SolidStamp stamp = solidStampOf(map);
                ASSERT_EQ(stamp.width, std::int64_t(map.countX) + 2);
                std::size_t solid = 0;
                for (int v = 0; v < n * n; ++v)
                    for (std::int64_t j = 0; j < stamp.height; ++j)
                        for (std::int64_t k = 0; k < stamp.width; ++k) {
                            const double x = double(map.minX) + (double(k) - (v % n + 0.5) / n);
                            const double y = double(map.minY) + (double(j) - (v / n + 0.5) / n);
                            const DexelColumn c = solidColumnAt(map.solidRadii, map.solidHeights,
                                                                map.solidAxis, x, y);
                            const std::vector<std::array<float, 2>> own(
                                c.segments.begin(), c.segments.begin() + c.segmentCount);
                            ASSERT_EQ(stampColumn(stamp, v, j, k), own)
                                << ball << " " << degrees << " " << centred << " grid " << v << " ("
                                << k << ", " << j << ")";
                            solid += own.empty() ? 0 : 1;
                        }
                ASSERT_GT(solid, std::size_t(stamp.width * stamp.height));

                // The stamp placed as the solid mirrored along Y, Z or both cuts the columns
                // the mirrored solid's own stamp does.
                for (const StampMirror mirror : {StampMirror{true, false}, StampMirror{false, true},
                                                 StampMirror{true, true}}) {
                    ToolDexelMap across = map;
                    if (mirror.alongY) {
                        across.solidAxis[1] = -map.solidAxis[1];
                        across.minY = -map.maxY;
                        across.maxY = -map.minY;
                    }
                    if (mirror.alongZ)
                        across.solidAxis[2] = -map.solidAxis[2];
                    const SolidStamp own = solidStampOf(across);
                    for (const double offset : {0.1, 0.35, 0.6, 0.85}) {
                        const auto read = placed(across, stamp, 40 + offset, 70 - offset, mirror);
                        const auto made = placed(across, own, 40 + offset, 70 - offset, {});
                        ASSERT_EQ(read.size(), made.size());
                        ASSERT_GT(read.size(), 100u);
                        for (std::size_t i = 0; i < read.size(); ++i) {
                            ASSERT_EQ(read[i].first, made[i].first);
                            ASSERT_EQ(read[i].second.size(), made[i].second.size());
                            for (std::size_t q = 0; q < read[i].second.size(); ++q)
                                for (std::size_t e = 0; e < 2; ++e)
                                    ASSERT_NEAR(read[i].second[q][e], made[i].second[q][e],
                                                mirror.alongZ ? 1e-4f : 0.0f)
                                        << degrees << " " << mirror.alongY << mirror.alongZ;
                        }
                    }
                }
            }
}

// A stamp made with some of its grids holds each of them as the whole stamp does, and the
// grids it gains later too; a placement reading a grid it lacks cuts nothing and says so. On
// upright maps (mirrored across X and Y) and turned ones (across X alone, or not at all).
TEST(SolidStamp, GridsMadeApartAreTheWholeStampsOwn)
{
    constexpr int n = SolidStamp::kPhases;
    const auto sameGrid = [](const SolidStamp &a, const SolidStamp &b, int v) {
        for (std::int64_t j = 0; j < a.height; ++j)
            for (std::int64_t k = 0; k < a.width; ++k)
                if (stampColumn(a, v, j, k) != stampColumn(b, v, j, k))
                    return false;
        return true;
    };
    for (const bool ball : {false, true})
        for (const double degrees : {0.0, 37.0})
            for (const bool centred : {true, false}) {
                const ToolDexelMap map = turnedMap(ball, degrees, centred);
                const SolidStamp whole = solidStampOf(map);
                ASSERT_EQ(whole.gridsMade, SolidStamp::kAllGrids);
                SolidStamp grown = solidStampOf(map, 1, false, 0);
                EXPECT_EQ(grown.gridsMade, 0u);
                // Lower grids last: those the others are mirrored from.
                for (int v = n * n - 1; v >= 0; --v) {
                    const std::uint32_t bit = std::uint32_t(1) << v;
                    const SolidStamp alone = solidStampOf(map, 1, false, bit);
                    ASSERT_TRUE(alone.gridsMade & bit);
                    EXPECT_TRUE(sameGrid(alone, whole, v))
                        << ball << " " << degrees << " " << centred << " grid " << v;
                    for (int other = 0; other < n * n; ++other)
                        if (!(alone.gridsMade & (std::uint32_t(1) << other)))
                            EXPECT_TRUE(alone.first[std::size_t(other)].empty()) << other;
                    grown = withSolidStampGrids(map, grown, bit);
                    ASSERT_TRUE(grown.gridsMade & bit);
                }
                ASSERT_EQ(grown.gridsMade, SolidStamp::kAllGrids);
                for (int v = 0; v < n * n; ++v)
                    EXPECT_TRUE(sameGrid(grown, whole, v))
                        << ball << " " << degrees << " " << centred << " grown grid " << v;

                // Placed at (40.1, 70.1) the stamp reads one grid: made, the cut is the whole
                // stamp's; lacking it, there is none, and the placement says so.
                const auto read = [&](const SolidStamp &stamp, bool *covered) {
                    std::size_t columns = 0;
                    *covered = forEachSolidStampColumn(
                        map, stamp, 40.1, 70.1, StampGrid{0.0, 0.0, 1.0, 80, 140}, RowBand{0, 140},
                        [&](std::int64_t, std::int64_t, const std::array<float, 2> *,
                            const std::array<float, 2> *) { ++columns; });
                    return columns;
                };
                bool covered = false;
                const std::size_t all = read(whole, &covered);
                ASSERT_TRUE(covered);
                ASSERT_GT(all, 100u);
                int made = 0, lacking = 0;
                for (int v = 0; v < n * n; ++v) {
                    const std::size_t columns =
                        read(solidStampOf(map, 1, false, std::uint32_t(1) << v), &covered);
                    EXPECT_EQ(columns, covered ? all : 0u) << v;
                    (covered ? made : lacking) += 1;
                }
                EXPECT_GT(made, 0);
                EXPECT_GT(lacking, 0);
            }
}

} // namespace

namespace {

// A map whose placements were foreseen to read a few rows of its stamp alone: the stamp makes
// only those, and a cut placed where it reads others is still the whole stamp's.
TEST(SolidStamp, RowsMadeForSomePlacementsCutAsTheWholeStamp)
{
    for (const bool ball : {false, true})
        for (const double degrees : {37.0, 90.0}) {
            const ToolDexelMap whole = turnedMap(ball, degrees, true);
            ToolDexelMap some = whole;
            some.stampRowBegin = 10;
            some.stampRowEnd = 20;
            prepareSolidStamp(whole);
            prepareSolidStamp(some);
            ASSERT_EQ(some.solidCache->rowEnd - some.solidCache->rowBegin, 10);
            ASSERT_LT(some.solidCache->spans.size(), whole.solidCache->spans.size() / 2);
            CompressVolume a(80.0f, 140.0f, 60.0f, 1.0f, false);
            CompressVolume b = a;
            for (const float y : {20.3f, 70.6f, 110.1f}) {
                const Vec3 p{a.minX + 40.2f, a.minY + y, a.minZ + 30.0f};
                stampCuttingMap(a, whole, p, {0, std::int32_t(a.countY)});
                stampCuttingMap(b, some, p, {0, std::int32_t(b.countY)});
            }
            EXPECT_TRUE(stocksimtest::sameColumns(a, b)) << ball << " " << degrees;
            EXPECT_FALSE(
                stocksimtest::sameColumns(a, CompressVolume(80.0f, 140.0f, 60.0f, 1.0f, false)));
        }
}

} // namespace

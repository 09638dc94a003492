// The copper plane's cut map of a PCB program: its grid within the texture and cell limits,
// which moves it stamps, the distances it stores, and snapshots that never change.
#include <simulation/dexel/PcbSurfaceReplay.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

using namespace stocksim;

std::shared_ptr<PcbSurfaceProgram> board(double x, double y, std::int32_t texture = 16384)
{
    auto p = std::make_shared<PcbSurfaceProgram>();
    p->sizeX = x;
    p->sizeY = y;
    p->sizeZ = 2;
    p->maxTextureSize = texture;
    return p;
}

TEST(PcbSurfaceReplay, SizesTheGridWithinTheTextureAndCellLimits)
{
    const struct
    {
        double x, y;
        std::int32_t texture;
        float cell;
        std::int32_t columns, rows;
    } cases[] = {
        {100, 80, 16384, 0.025f, 4000, 3200},
        {100, 80, 2048, 0.048828125f, 2048, 1639},
        {500, 500, 16384, 0.1220703125f, 4096, 4096},
        {500, 501, 16384, 0.0f, 4088, 4096},
    };
    for (const auto &c : cases) {
        PcbSurfaceReplay replay(board(c.x, c.y, c.texture));
        EXPECT_EQ(replay.columns(), c.columns) << c.x << " x " << c.y;
        EXPECT_EQ(replay.rows(), c.rows) << c.x << " x " << c.y;
        if (c.cell > 0) {
            EXPECT_FLOAT_EQ(replay.cellSize(), c.cell);
        }
        EXPECT_LE(double(replay.columns()) * replay.rows(), 16777216.0);
    }
    for (const double bad : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_THROW(PcbSurfaceReplay(board(bad, 10)), std::runtime_error);
    // A box of no height is taken as 10 high.
    gcode::CNC cnc;
    cnc.hasStock = true;
    cnc.stockBox.extend(0, 0, 0);
    cnc.stockBox.extend(20, 10, 0);
    EXPECT_EQ(buildPcbSurfaceProgram(cnc, 0, 4096).sizeZ, 10.0);
}

gcode::CncRunMove boardMove(const char *command, float x, float y, float z, int tool = 1)
{
    gcode::CncRunMove m;
    m.move.command = gcode::motionOfWord(command).value();
    m.move.position = {x, y, z};
    m.run.toolNumber = tool;
    m.run.toolpathNumber = 1;
    return m;
}

void setMoves(PcbSurfaceProgram &p, const std::vector<gcode::CncRunMove> &list)
{
    p.moves.clear();
    p.runs.clear();
    for (const gcode::CncRunMove &m : list)
        gcode::appendMove(p.moves, p.runs, m.move, m.run);
}

// A 1 mm flat end mill cutting through a 20 x 10 x 2 mm board's copper at y = 5.
std::shared_ptr<PcbSurfaceProgram> slot(float depth)
{
    auto p = board(20, 10, 1024);
    gcode::CncTool tool;
    tool.number = 1;
    tool.type = "flat end";
    tool.diameter = 1;
    tool.fluteLength = 5;
    tool.buildToolProfile();
    p->tools.emplace(1, tool);
    setMoves(*p, {boardMove("G0", 2, 5, 5), boardMove("G1", 2, 5, depth),
                boardMove("G1", 18, 5, depth), boardMove("G0", 18, 5, 5),
                boardMove("G1", 5, 8, 1.0f, 2)});
    return p;
}

TEST(PcbSurfaceReplay, StampsCutsThroughTheCopperAsSignedDistances)
{
    PcbSurfaceReplay replay(slot(1.8f));
    const auto before = replay.takeSnapshot();
    ASSERT_TRUE(replay.advance(5));
    const auto after = replay.takeSnapshot();
    const float cell = replay.cellSize();
    auto cellAt = [&](const PcbSurfaceSnapshot &s, double x, double y) {
        return s.at(std::int32_t(x / cell), std::int32_t(y / cell));
    };
    // Inside the slot, 0.5 mm deep into its half width; outside, beyond the band.
    EXPECT_NEAR(cellAt(*after, 10, 5), -4 * cell, 1e-6);
    EXPECT_NEAR(cellAt(*after, 10, 5.5 + 2 * cell), 2 * cell, 0.6 * cell);
    EXPECT_FLOAT_EQ(cellAt(*after, 10, 8), 4 * cell);
    // The move after a tool change is not stamped.
    EXPECT_FLOAT_EQ(cellAt(*after, 5, 8), 4 * cell);
    // The snapshot taken before keeps its values.
    EXPECT_FLOAT_EQ(cellAt(*before, 10, 5), 4 * cell);
    EXPECT_EQ(after->appliedMoves, 5);
    // Going back starts over; the same index again changes nothing.
    ASSERT_TRUE(replay.advance(2));
    EXPECT_FLOAT_EQ(cellAt(*replay.takeSnapshot(), 10, 5), 4 * cell);
    EXPECT_TRUE(replay.advance(2));
}

TEST(PcbSurfaceReplay, ALevelMoveAboveTheCopperStampsNothing)
{
    PcbSurfaceReplay replay(slot(2.5f));
    ASSERT_TRUE(replay.advance(5));
    const auto s = replay.takeSnapshot();
    EXPECT_FLOAT_EQ(s->at(s->columns / 2, s->rows / 2), 4 * replay.cellSize());
}

TEST(PcbSurfaceReplay, AnAbortLeavesTheMovesAppliedWhereTheyWere)
{
    PcbSurfaceReplay replay(slot(1.8f));
    EXPECT_FALSE(replay.advance(5, [] { return true; }));
    EXPECT_EQ(replay.appliedMoves(), 0);
    EXPECT_TRUE(replay.advance(5, [] { return false; }));
    EXPECT_EQ(replay.appliedMoves(), 5);
}

TEST(PcbSurfaceReplay, ADescendingVBitStampsTheUnionOfItsGrowingDiscs)
{
    // A 90 degree V: radius equals height. Sinking from 0.2 to 0.8 mm below the copper along
    // x, so its disc on the copper grows from 0.199 to 0.799 mm.
    auto p = board(20, 10, 1024);
    gcode::CncTool tool;
    tool.number = 1;
    tool.cuttingRadii = {0.0f, 1.0f};
    tool.cuttingHeights = {0.0f, 1.0f};
    p->tools.emplace(1, tool);
    setMoves(*p, {boardMove("G0", 5, 5, 1.8f), boardMove("G1", 5, 5, 1.8f),
                boardMove("G1", 15, 5, 1.2f)});
    PcbSurfaceReplay replay(p);
    ASSERT_TRUE(replay.advance(3));
    const auto s = replay.takeSnapshot();
    const double cell = replay.cellSize();
    const double band = 4 * cell;
    const double r0 = 0.199, r1 = 0.799;
    // The distance to the union, by brute force over the discs along the move.
    const auto oracle = [&](double x, double y) {
        double best = 1e9;
        for (int i = 0; i <= 20000; ++i) {
            const double t = i / 20000.0;
            best = std::min(best, std::hypot(x - (5 + 10 * t), y - 5) - (r0 + t * (r1 - r0)));
        }
        return std::clamp(best, -band, band);
    };
    int checked = 0;
    for (int c = int(4 / cell); c < int(16.5 / cell); c += 7)
        for (int r = int(3.8 / cell); r < int(6.2 / cell); r += 3) {
            const double x = (c + 0.5) * cell, y = (r + 0.5) * cell;
            ASSERT_NEAR(s->at(c, r), oracle(x, y), 2e-4) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 100);
}

} // namespace

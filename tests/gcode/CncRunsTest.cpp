// What the moves share in runs of lines (tool, toolpath, laser mode, rotary toolpath, G53)
// and what each keeps of its own (laser on, power, motion): every move of a read, and every
// piece a viewer read makes again, has the values of its line, looked up, walked forwards and
// walked backwards; and a move list made by hand keeps each move's values.

#include <gcode/reader/CNC.h>
#include <gcode/reader/internal/CncPieces.h>
#include <gcode/reader/internal/PendingMoves.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gcode::CNC;
using gcode::CncMotion;
using gcode::CncMove;
using gcode::CncRun;

// What every move of a line has, as the line and the lines before it say.
struct LineValues
{
    std::int32_t tool = 0;
    std::int32_t toolpath = 0;
    bool laserMode = false;
    bool laserOn = false;
    bool machine = false;
    bool rotary = false;
    float power = 0;
    CncMotion command = CncMotion::G0;
};

struct ProgramLine
{
    const char *text;
    // Null for a line that makes no move.
    const LineValues *values;
};

// Tool and toolpath changes, a toolpath that an A word on its last line makes rotary from its
// first move on, a G53 line, an arc, and the laser selected, switched on, burning at several
// powers, switched off (its feeds become rapids) and put away.
const LineValues kT1Rapid{1, 1, false, false, false, false, 0, CncMotion::G0};
const LineValues kT1Feed{1, 1, false, false, false, false, 1, CncMotion::G1};
const LineValues kT1Quarter{1, 1, false, false, false, false, 0.25f, CncMotion::G1};
const LineValues kT1Arc{1, 1, false, false, false, false, 1, CncMotion::G2};
const LineValues kT2Rapid{2, 2, false, false, false, true, 0, CncMotion::G0};
const LineValues kT2Machine{2, 2, false, false, true, true, 0, CncMotion::G0};
const LineValues kT2Feed{2, 2, false, false, false, true, 1, CncMotion::G1};
const LineValues kLaserRapid{321, 3, true, false, false, false, 0, CncMotion::G0};
const LineValues kLaserHalf{321, 3, true, true, false, false, 0.5f, CncMotion::G1};
const LineValues kLaserMost{321, 3, true, true, false, false, 0.8f, CncMotion::G1};
const LineValues kLaserFull{321, 3, true, true, false, false, 1, CncMotion::G1};
const LineValues kT2Back{2, 3, false, false, false, false, 1, CncMotion::G1};

const std::vector<ProgramLine> kProgram = {
    {";@FNK|TOOLPATH_START|toolpath_number=1", nullptr},
    {"T1 M6", nullptr},
    {"G0 X0 Y0 Z5", &kT1Rapid},
    {"G1 Z-1 F100", &kT1Feed},
    {"G1 X10 S0.25", &kT1Quarter},
    {"G2 X20 Y0 I5 J0", &kT1Arc},
    {";@FNK|TOOLPATH_START|toolpath_number=2", nullptr},
    {"T2 M6", nullptr},
    {"G0 X0 Y5", &kT2Rapid},
    {"G53 G0 Z3", &kT2Machine},
    {"G1 X5 Y5", &kT2Feed},
    {"G1 X6 A10", &kT2Feed},
    {";@FNK|TOOLPATH_START|toolpath_number=3", nullptr},
    {"M321", nullptr},
    {"G0 X0 Y0", &kLaserRapid},
    {"M3", nullptr},
    {"G1 X1 S0.5", &kLaserHalf},
    {"G1 X2 S0.8", &kLaserMost},
    {"G1 X3", &kLaserFull},
    {"M5", nullptr},
    {"G1 X4", &kLaserRapid},
    {"M322", nullptr},
    {"G1 X5", &kT2Back},
};

std::string programText()
{
    std::string text;
    for (const ProgramLine &line : kProgram)
        text += std::string(line.text) + "\n";
    return text;
}

CNC read(int mode)
{
    CNC cnc;
    std::istringstream in(programText());
    gcode::parseCncProgram(cnc, in, "runs.nc", mode);
    return cnc;
}

// The values of move `move` with its run `run` against its line's; an empty text when they
// agree.
std::string difference(const CncMove &move, const CncRun &run)
{
    if (move.sourceLine < 1 || move.sourceLine > kProgram.size() ||
        !kProgram[move.sourceLine - 1].values)
        return "a move on line " + std::to_string(move.sourceLine) + ", which makes none";
    const LineValues &v = *kProgram[move.sourceLine - 1].values;
    std::string diff;
    const auto check = [&diff](bool same, const char *what) {
        if (!same)
            diff += std::string(diff.empty() ? "" : ", ") + what;
    };
    check(run.toolNumber == v.tool, "tool");
    check(run.toolpathNumber == v.toolpath, "toolpath");
    check(run.laserMode == v.laserMode, "laser mode");
    check(run.machineCoordinates == v.machine, "G53");
    check(run.rotaryToolpath == v.rotary, "rotary toolpath");
    check(move.laserOn == v.laserOn, "laser on");
    check(move.power == v.power, "power");
    check(move.command == v.command, "motion");
    return diff.empty() ? diff : "line " + std::to_string(move.sourceLine) + ": " + diff;
}

// Every line that makes moves made at least one.
template <typename Moves> void expectEveryLineMoved(const Moves &moves, int mode)
{
    std::map<std::uint32_t, int> seen;
    for (const CncMove &m : moves)
        ++seen[m.sourceLine];
    for (std::size_t i = 0; i < kProgram.size(); ++i)
        if (kProgram[i].values)
            EXPECT_GT(seen[std::uint32_t(i + 1)], 0) << "mode " << mode << ", line " << i + 1;
}

TEST(CncRuns, EveryMoveHasTheValuesOfItsLineLookedUpAndWalkedBothWays)
{
    for (const int mode : {0, 1}) {
        const CNC cnc = read(mode);
        ASSERT_TRUE(cnc.rotary) << mode;
        ASSERT_FALSE(cnc.moves.empty()) << mode;
        expectEveryLineMoved(cnc.moves, mode);
        for (std::size_t i = 0; i < cnc.moves.size(); ++i) {
            EXPECT_EQ(difference(cnc.moves[i], cnc.runAt(i)), "") << "mode " << mode << ", move " << i;
            EXPECT_EQ(cnc.toolNumberAt(i), cnc.runAt(i).toolNumber);
            EXPECT_EQ(cnc.toolpathNumberAt(i), cnc.runAt(i).toolpathNumber);
            EXPECT_EQ(cnc.laserModeAt(i), cnc.runAt(i).laserMode);
            EXPECT_EQ(cnc.rotaryToolpathAt(i), cnc.runAt(i).rotaryToolpath);
            EXPECT_EQ(cnc.machineCoordinatesAt(i), cnc.runAt(i).machineCoordinates);
        }
        gcode::CncRunWalker forwards(cnc);
        for (std::size_t i = 0; i < cnc.moves.size(); ++i)
            EXPECT_EQ(difference(cnc.moves[i], forwards.of(cnc.moves[i])), "")
                << "forwards, mode " << mode << ", move " << i;
        // The same walker, back from the end, then forwards again from the start.
        for (std::size_t i = cnc.moves.size(); i-- > 0;)
            EXPECT_EQ(difference(cnc.moves[i], forwards.of(cnc.moves[i])), "")
                << "backwards, mode " << mode << ", move " << i;
        for (std::size_t i = 0; i < cnc.moves.size(); ++i)
            EXPECT_EQ(difference(cnc.moves[i], forwards.of(cnc.moves[i])), "")
                << "forwards again, mode " << mode << ", move " << i;
    }
}

// A viewer read keeps arcs and rotary pairs whole; the pieces made again from them have their
// line's values as a read that keeps nothing whole gives them.
TEST(CncRuns, ThePiecesOfAViewerReadHaveTheValuesOfTheirLine)
{
    const CNC cnc = read(1);
    ASSERT_FALSE(cnc.arcs.empty());
    ASSERT_FALSE(cnc.turns.empty());
    const std::vector<gcode::CncPiece> pieces = gcode::CncPieces::all(cnc);
    ASSERT_GT(pieces.size(), cnc.moves.size());
    expectEveryLineMoved(pieces, 1);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(difference(pieces[i], cnc.runOf(pieces[i])), "") << "piece " << i;
}

// A toolpath that takes the number and tool of the one before it shares its run until an A
// word makes it rotary: the flag goes on from its first move, whether its moves are made yet
// or still wait (a short viewer read makes them as they come), and not on the earlier ones.
TEST(CncRuns, AnAWordFlagsItsToolpathFromItsFirstMoveOnly)
{
    constexpr int kMoves = 40;
    std::string text = ";@FNK|TOOLPATH_START|toolpath_number=1\nT1 M6\n";
    std::uint32_t line = 2;
    for (int i = 0; i < kMoves; ++i, ++line)
        text += "G1 X" + std::to_string(i % 7) + " Y" + std::to_string(i) + "\n";
    text += ";@FNK|TOOLPATH_START|toolpath_number=1\n";
    ++line;
    const std::uint32_t firstRotary = line + 1;
    for (int i = 0; i < kMoves; ++i, ++line)
        text += "G1 X" + std::to_string(i % 5) + " Y" + std::to_string(i) + "\n";
    text += "G1 X9 A5\n";
    ++line;
    const std::uint32_t lastRotary = line;
    text += ";@FNK|TOOLPATH_START|toolpath_number=2\nG1 X1 Y1\n";
    for (const int mode : {0, 1}) {
        CNC cnc;
        std::istringstream in(text);
        gcode::parseCncProgram(cnc, in, "flag.nc", mode);
        ASSERT_GE(cnc.moves.size(), std::size_t(2 * kMoves + 2)) << mode;
        for (std::size_t i = 0; i < cnc.moves.size(); ++i) {
            const std::uint32_t at = cnc.moves[i].sourceLine;
            EXPECT_EQ(cnc.rotaryToolpathAt(i), at >= firstRotary && at <= lastRotary)
                << "mode " << mode << ", line " << at;
        }
    }
}

// The same where the toolpath's first moves are made before the A word comes, as a long read
// makes them once their room is touched: the run they share with the toolpath before is cut
// at the toolpath's first line.
TEST(CncRuns, AnAWordFlagsTheMadeMovesOfItsToolpathFromItsFirstMoveOnly)
{
    gcode::PendingMoves pending;
    pending.makeAsTheyFill();
    CNC cnc;
    const std::vector<CncMove> &moves = cnc.moves;
    const std::vector<CncRun> &runs = cnc.runs;
    gcode::PendingMoves::State state;
    state.tool = 1;
    state.toolpath = 1;
    state.command = std::uint8_t(CncMotion::G1);
    std::uint32_t line = 1;
    const auto push = [&](int count) {
        for (int i = 0; i < count; ++i, ++line)
            if (pending.push(state, {float(i), 0, 0}, line))
                pending.makeFull(cnc, SIZE_MAX);
    };
    push(20);
    const std::size_t firstState = pending.startRun();
    const std::size_t firstMove = pending.size();
    const std::uint32_t firstRotary = line;
    push(21);
    ASSERT_GT(pending.made(), firstMove) << "some of the toolpath's moves are made";
    ASSERT_LT(pending.made(), pending.size()) << "and some wait";
    pending.flagRotaryFrom(firstState, firstMove, cnc);
    state.flags = gcode::PendingMoves::RotaryToolpath;
    push(3);
    pending.moveInto(cnc, nullptr);
    ASSERT_EQ(moves.size(), std::size_t(44));
    for (const CncMove &m : moves) {
        const CncRun &run = gcode::runOfLine(runs, m.sourceLine);
        EXPECT_EQ(run.rotaryToolpath, m.sourceLine >= firstRotary) << "line " << m.sourceLine;
        EXPECT_EQ(run.toolNumber, 1) << "line " << m.sourceLine;
    }
}

// The angles stand beside the moves only where some are not 0, one for each move then, those
// of the moves before the first turn 0; a read, its split pieces and a hand-made list alike.
TEST(CncRuns, TheAnglesStandBesideTheMovesOnlyWhereSomeAreNotZero)
{
    for (const int mode : {0, 1}) {
        CNC plain;
        std::istringstream in("T1\nG0 X0 Y5\nG1 X5\nG2 X15 Y5 I5 J0\nG1 Y0 A0\n");
        gcode::parseCncProgram(plain, in, "plain.nc", mode);
        ASSERT_FALSE(plain.moves.empty());
        EXPECT_TRUE(plain.angles.empty()) << mode;
        for (std::size_t i = 0; i < plain.moves.size(); ++i)
            EXPECT_EQ(plain.anglesAt(i), (std::array<float, 3>{})) << mode;
    }
    for (const int mode : {0, 1}) {
        const CNC cnc = read(mode);
        // A alone turns.
        ASSERT_EQ(cnc.angles.aList().size(), cnc.moves.size()) << mode;
        EXPECT_TRUE(cnc.angles.bcList().empty()) << mode;
        std::size_t i = 0;
        for (; i < cnc.moves.size() && cnc.moves[i].sourceLine < 12; ++i)
            EXPECT_EQ(cnc.anglesAt(i), (std::array<float, 3>{})) << "mode " << mode << ", move " << i;
        ASSERT_LT(i, cnc.moves.size());
        EXPECT_GT(cnc.aAt(cnc.moves.size() - 1), 9.99f) << mode;
        // The pieces of the turn on line 12 step towards 10 degrees, the last one there.
        const std::vector<gcode::CncPiece> pieces = gcode::CncPieces::all(cnc);
        float last = 0;
        for (const gcode::CncPiece &p : pieces) {
            if (p.sourceLine != 12)
                continue;
            EXPECT_GE(p.a, last) << mode;
            last = p.a;
        }
        EXPECT_EQ(last, 10.0f) << mode;
    }
    CNC made;
    gcode::CncPiece turned;
    turned.a = 30;
    made.appendMove(gcode::CncPiece(), CncRun());
    EXPECT_TRUE(made.angles.empty());
    made.appendMove(turned, CncRun());
    made.appendMove(gcode::CncPiece(), CncRun());
    ASSERT_EQ(made.angles.aList().size(), 3u);
    EXPECT_TRUE(made.angles.bcList().empty());
    EXPECT_EQ(made.aAt(0), 0.0f);
    EXPECT_EQ(made.aAt(1), 30.0f);
    EXPECT_EQ(made.aAt(2), 0.0f);
    // A C angle later takes a list of its own; A and C keep their values.
    gcode::CncPiece other;
    other.c = -0.0f;
    made.appendMove(other, CncRun());
    ASSERT_EQ(made.angles.bcList().size(), 4u);
    EXPECT_EQ(made.anglesAt(1), (std::array<float, 3>{30.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(std::signbit(made.anglesAt(3)[2]));
    EXPECT_EQ(made.aAt(3), 0.0f);
}

// Moves made by hand, some without a line, keep the values each was given, with lines that
// never go back.
TEST(CncRuns, AHandMadeListKeepsEachMovesValues)
{
    const auto values = [](std::int32_t tool, std::int32_t toolpath, bool laser, bool machine) {
        CncRun run;
        run.toolNumber = tool;
        run.toolpathNumber = toolpath;
        run.laserMode = laser;
        run.machineCoordinates = machine;
        return run;
    };
    const struct
    {
        std::uint32_t line;
        CncRun run;
    } cases[] = {
        {0, CncRun()},                    // no tool yet, no line
        {0, values(4, 1, false, false)},  // a tool change on the same (missing) line
        {0, values(4, 1, false, false)},  // the same run
        {7, values(4, 2, false, false)},  // a later line
        {3, values(4, 2, false, true)},   // a line before the last one's
        {9, values(321, 2, true, false)}, // the laser
        {9, CncRun()},                    // back to nothing on the same line
    };
    CNC cnc;
    for (const auto &c : cases) {
        gcode::CncPiece m;
        m.sourceLine = c.line;
        cnc.appendMove(m, c.run);
    }
    ASSERT_EQ(cnc.moves.size(), std::size(cases));
    for (std::size_t i = 0; i < cnc.moves.size(); ++i) {
        EXPECT_TRUE(cnc.runAt(i).sameValues(cases[i].run)) << i;
        if (i > 0)
            EXPECT_GE(cnc.moves[i].sourceLine, cnc.moves[i - 1].sourceLine) << i;
    }
    EXPECT_GE(cnc.moves[3].sourceLine, 7u) << "a later line stays where it is";
    gcode::CncRunWalker walk(cnc);
    for (std::size_t i = cnc.moves.size(); i-- > 0;)
        EXPECT_TRUE(walk.of(cnc.moves[i]).sameValues(cases[i].run)) << i;
}

} // namespace

// What a viewer's read keeps with the program beside its moves: the rotary pairs and arcs kept
// whole with their splits and angles hold no room past their size, and the skipped lines give
// their notes back as the reader logs them.

#include <gcode/reader/CNC.h>
#include <gcode/reader/internal/CncPieces.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gcode::CNC;

struct KeptCase
{
    const char *name;
    std::string text;
    bool turns;
    bool arcAngles;
};

class KeptLists : public ::testing::TestWithParam<KeptCase>
{
};

template <typename T> void expectNoRoom(const std::vector<T> &list, const char *what)
{
    EXPECT_EQ(list.capacity(), list.size()) << what;
}

TEST_P(KeptLists, HoldNoRoomPastTheirSize)
{
    const KeptCase &c = GetParam();
    CNC cnc;
    std::istringstream in(c.text);
    gcode::parseCncProgram(cnc, in, "kept.nc", 1);
    ASSERT_TRUE(cnc.rotary);
    ASSERT_FALSE(cnc.arcs.empty());
    EXPECT_EQ(cnc.turns.empty(), !c.turns);
    EXPECT_EQ(cnc.arcAngles.empty(), !c.arcAngles);
    EXPECT_EQ(cnc.arcSplits.size(), cnc.arcs.size());
    expectNoRoom(cnc.turns, "turns");
    expectNoRoom(cnc.arcs, "arcs");
    expectNoRoom(cnc.arcSplits, "arc splits");
    expectNoRoom(cnc.arcAngles, "arc angles");
    expectNoRoom(cnc.moves, "moves");
    // Each kept pair and arc still names the move it stands on, in order.
    for (std::size_t i = 1; i < cnc.turns.size(); ++i)
        EXPECT_LT(cnc.turns[i - 1].move, cnc.turns[i].move) << i;
    for (std::size_t i = 1; i < cnc.arcs.size(); ++i)
        EXPECT_LT(cnc.arcs[i - 1].move, cnc.arcs[i].move) << i;
    for (std::size_t i = 0; i < cnc.arcAngles.size(); ++i)
        EXPECT_LT(cnc.arcAngles[i].move, cnc.moves.size()) << i;
}

std::string repeated(const std::string &lines, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += lines;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    CncKept, KeptLists,
    ::testing::Values(
        KeptCase{"TurnsAndTurningArcs",
                 "T1\nG0 X10 Y0 Z5 A0\nG2 X-10 Y0 I-10 J0\nG1 A30\n"
                 "G3 X10 Y0 I10 J0 A60\nG0 Z20\nG1 Y-15 A-0.5\nG1 A-720 X40\n",
                 true, true},
        // Many of each, so that lists grown one at a time would hold room past their size.
        KeptCase{"ManyOfEach",
                 "T1\nG0 X10 Y0 Z5 A0\n" +
                     repeated("G2 X-10 Y0 I-10 J0\nG1 A90\nG3 X10 Y0 I10 J0 A180\nG1 A0\n", 37),
                 true, true},
        KeptCase{"ArcsOnly", "T1\nG0 X10 Y0 Z5 A5\n" + repeated("G2 X-10 Y0 I-10 J0\nG2 X10 Y0 I10 J0\n", 21),
                 false, false}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// The skipped lines past the first hundred are counted only; the notes name line and word.
TEST(CncKept, SkippedLinesGiveTheirNotes)
{
    std::string text = "G1 X1\n";
    for (int i = 0; i < 150; ++i)
        text += i % 2 ? "G1 Y1" + std::string(5000, '0') + "\n" : "G1 X-\n";
    text += "G1 X4\n";
    CNC cnc;
    std::istringstream in(text);
    gcode::parseCncProgram(cnc, in, "skips.nc", 1);
    EXPECT_EQ(cnc.skippedLines, 150);
    ASSERT_EQ(cnc.skipped.size(), 100u);
    const std::vector<std::string> notes = cnc.notes();
    ASSERT_EQ(notes.size(), 100u);
    EXPECT_EQ(notes[0], "line 2: skipped: invalid stof argument (X)");
    EXPECT_EQ(notes[1], "line 3: skipped: stof argument out of range (Y)");
    EXPECT_EQ(notes[99], "line 101: skipped: stof argument out of range (Y)");
    ASSERT_EQ(cnc.moves.size(), 2u);
    EXPECT_EQ(cnc.moves.back().sourceLine, 152u);
}

// A long program whose moves each take a state of their own (a new power, then a new A
// angle), with the A word coming late in its toolpath: the moves are made while the read goes
// on, and each keeps its own angle, power and line, and the rotary flag of its toolpath.
TEST(CncKept, LongTurningProgramKeepsEveryMoveOwnState)
{
    constexpr int kPlain = 40000;
    constexpr int kTurning = 30000;
    // The first lines are no moves: the toolpath record and the tool.
    constexpr std::uint32_t kFirstMoveLine = 3;
    std::string text = ";@FNK|TOOLPATH_START|toolpath_number=1\nT3\n";
    text.reserve(std::size_t(kPlain + kTurning) * 32);
    char line[64];
    // Powers that come back only after more than the few states a move looks back on.
    const auto power = [](int i) { return float(i % 8 + 1) / 8.0f; };
    for (int i = 0; i < kPlain; ++i) {
        std::snprintf(line, sizeof line, "G1 X%.2f F100 S%.3f\n", i * 0.01, double(power(i)));
        text += line;
    }
    for (int j = 0; j < kTurning; ++j) {
        std::snprintf(line, sizeof line, "G1 X%.2f A%.2f S1\n", (kPlain + j) * 0.01, j * 0.25);
        text += line;
    }
    CNC cnc;
    std::istringstream in(text);
    gcode::parseCncProgram(cnc, in, "long.nc", 1);
    ASSERT_TRUE(cnc.rotary);
    ASSERT_EQ(cnc.moves.size(), std::size_t(kPlain + kTurning));
    for (std::size_t k = 0; k < cnc.moves.size(); ++k) {
        const gcode::CncMove &move = cnc.moves[k];
        const bool turning = k >= std::size_t(kPlain);
        const float a = turning ? float(int(k) - kPlain) * 0.25f : 0.0f;
        const float s = turning ? 1.0f : power(int(k));
        ASSERT_EQ(move.sourceLine, kFirstMoveLine + k) << k;
        ASSERT_EQ(move.a, a) << k;
        ASSERT_EQ(move.power, s) << k;
        ASSERT_EQ(move.toolNumber, 3) << k;
        ASSERT_EQ(move.toolpathNumber, 1) << k;
        ASSERT_TRUE(move.rotaryToolpath) << k;
    }
}

} // namespace

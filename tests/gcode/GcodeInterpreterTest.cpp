// The tests' own interpreter, which the writer and V-carving checks trust: what it makes of the
// words, modes and faults of hand-written lines.
#include "GcodeInterpreter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using gcodetest::Motion;

// A text with the moves and faults it must give. The test starts at (0, 0, 50), so z stays 50 in
// the expected ends until a Z word changes it.
struct ReadCase
{
    const char *name;
    const char *text;
    // The moves' motion, end, line and feed, in order.
    struct End
    {
        Motion motion;
        double x, y, z;
        int line;
        double feed;
    };
    std::vector<End> moves;
    // The lines named by faults, in order.
    std::vector<int> faultLines;
};

const ReadCase kCases[] = {
    {"modal motion and words kept from the line before", "G0 X1 Y2\nG1 Z-1 F300\nX4\n",
     {{Motion::Rapid, 1, 2, 50, 1, 0}, {Motion::Feed, 1, 2, -1, 2, 300}, {Motion::Feed, 4, 2, -1, 3, 300}},
     {}},
    {"the last line without its newline", "G0 X1\nG0 Y3", {{Motion::Rapid, 1, 0, 50, 1, 0}, {Motion::Rapid, 1, 3, 50, 2, 0}}, {}},
    {"a comment after the words, empty lines counted", "\nG0 X5 ; X9 Y9\n\n;G0 X7\nG0 Y1",
     {{Motion::Rapid, 5, 0, 50, 2, 0}, {Motion::Rapid, 5, 1, 50, 5, 0}}, {}},
    {"a word given twice is malformed, the line not moved", "G0 X1 X2\nG0 Y1\n", {{Motion::Rapid, 0, 1, 50, 2, 0}}, {1}},
    {"lower case and a number cut short are malformed", "g0 X1\nG0 X1.2.3\nG0 X-\nG0 Z2\n",
     {{Motion::Rapid, 0, 0, 2, 4, 0}}, {1, 2, 3}},
    {"a feed move before any feed", "G1 X1\nG1 X2 F100\n", {{Motion::Feed, 1, 0, 50, 1, 0}, {Motion::Feed, 2, 0, 50, 2, 100}}, {1}},
    {"a preset of the rotary axis is no move", "G92.4 A0 X3\nG0 A10\n", {{Motion::Rapid, 0, 0, 50, 2, 0}}, {}},
    {"arcs either way", "G1 F200 X10\nG2 X0 Y0 I-5 J0\nG3 X10 J0 I5\n",
     {{Motion::Feed, 10, 0, 50, 1, 200}, {Motion::ArcCw, 0, 0, 50, 2, 200}, {Motion::ArcCcw, 10, 0, 50, 3, 200}},
     {}},
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of ReadCase.
// Failures then show the row's name and not its bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class InterpreterReads : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(InterpreterReads, MovesAndFaultsOfTheLines)
{
    const ReadCase &c = GetParam();
    // A start other than the default shows that the given position is used.
    const gcodetest::Program read = gcodetest::interpret(c.text, glm::dvec3(0.0, 0.0, 50.0));
    // Must hold before the loop, which indexes both lists together.
    ASSERT_EQ(read.moves.size(), c.moves.size());
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        SCOPED_TRACE(i);
        const gcodetest::Move &m = read.moves[i];
        EXPECT_EQ(m.motion, c.moves[i].motion);
        EXPECT_EQ(m.to, glm::dvec3(c.moves[i].x, c.moves[i].y, c.moves[i].z));
        // Moves must join without a gap, also across lines that were malformed or had no move.
        EXPECT_EQ(m.from, i == 0 ? glm::dvec3(0.0, 0.0, 50.0) : read.moves[i - 1].to);
        EXPECT_EQ(m.line, c.moves[i].line);
        EXPECT_EQ(m.feed, c.moves[i].feed);
    }
    ASSERT_EQ(read.faults.size(), c.faultLines.size());
    for (std::size_t i = 0; i < c.faultLines.size(); ++i)
        EXPECT_EQ(read.faults[i].rfind("line " + std::to_string(c.faultLines[i]) + " ", 0), 0u)
            << read.faults[i];
}

INSTANTIATE_TEST_SUITE_P(Lines, InterpreterReads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReadCase> &param) {
                             // Test names take only letters, digits and underscores, so blanks and
                             // commas are dropped from the sentence. The rows must still differ
                             // after that.
                             std::string name;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (const char *p = param.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// An arc's centre is its start plus I and J; the rotary and knife axes and the power carry on
// until a line changes them.
TEST(InterpreterReads, ArcCentresAxesAndPowerCarryOn)
{
    // The M3 is read as a word without effect and makes no fault.
    const gcodetest::Program read =
        gcodetest::interpret("G1 X2 Y1 F100 S500 M3\nG2 X4 Y1 I1 J0 A90\nG1 X5 C45\nG1 X6 S0\n");
    ASSERT_EQ(read.moves.size(), 4u);
    EXPECT_TRUE(read.faults.empty());
    // The arc starts at (2, 1), where the first line ended, so I1 J0 puts the centre at (3, 1).
    EXPECT_EQ(read.moves[1].centre, glm::dvec3(3.0, 1.0, 0.0));
    EXPECT_EQ(read.moves[1].a, 90.0);
    // The third line has no A word, so the 90 of the second still holds.
    EXPECT_EQ(read.moves[2].a, 90.0);
    EXPECT_EQ(read.moves[2].c, 45.0);
    EXPECT_EQ(read.moves[3].c, 45.0);
    EXPECT_EQ(read.moves[0].power, 500.0);
    EXPECT_EQ(read.moves[2].power, 500.0);
    EXPECT_EQ(read.moves[3].power, 0.0);
    EXPECT_TRUE(read.moves[2].burns());
    // S0 takes effect on its own line, so this move cuts but no longer burns.
    EXPECT_FALSE(read.moves[3].burns());
}

} // namespace

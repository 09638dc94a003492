// The motion parser and the program reader read the same lines to the same places, and the
// program reader moves as rs274 (LinuxCNC's interpreter) runs the same drilling cycles and
// homing.

#include "ControllerPrograms.h"

#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeMotionParser.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Position = std::array<double, 3>;

// Counts newline characters, so a program has to end with one for its last line to have a place.
// Without it the vectors sized from this count would be one short, and ends.at() would throw for a
// move on that line.
std::size_t lineCount(const std::string &program)
{
    std::size_t lines = 0;
    for (const char c : program)
        lines += c == '\n';
    return lines;
}

// Where the tool stands after each line (index 0: before the first).
std::vector<Position> motionParserEnds(const std::string &program)
{
    GcodeMotionParser parser;
    std::istringstream in(program);
    EXPECT_TRUE(parser.parseProgram(in));
    EXPECT_EQ(parser.skippedLines, 0);
    std::vector<Position> ends(lineCount(program) + 1, Position{0, 0, 0});
    // Points come in parse order, so where a line makes several, as a drilling cycle does, later
    // ones overwrite earlier ones and the line keeps its last.
    for (const GcodePathPoint &p : parser.points)
        ends.at(std::size_t(p.line)) = {p.x, p.y, p.z};
    // Runs upwards, since a line without a move copies the entry before it, which must be filled
    // already. Whether a line moved is looked up in the points, because (0, 0, 0) may also be a
    // real end.
    for (std::size_t i = 1; i < ends.size(); ++i) {
        bool moved = false;
        for (const GcodePathPoint &p : parser.points)
            moved = moved || std::size_t(p.line) == i;
        if (!moved)
            ends[i] = ends[i - 1];
    }
    return ends;
}

// Builds the same list from the other reader, so that the two can be compared index by index; here
// the moved flags are set while the moves are walked.
std::vector<Position> programReaderEnds(const std::string &program)
{
    gcode::CNC cnc;
    std::istringstream in(program);
    gcode::parseCncProgram(cnc, in, "agree.nc");
    EXPECT_EQ(cnc.skippedLines, 0);
    std::vector<Position> ends(lineCount(program) + 1, Position{0, 0, 0});
    std::vector<bool> moved(ends.size(), false);
    for (const gcode::CncMove &m : cnc.moves) {
        const std::size_t line = std::size_t(m.sourceLine);
        // at() checks the range, which also covers the plain index into moved below, as both
        // vectors have the same length.
        ends.at(line) = {cnc.localPosition(m)[0], cnc.localPosition(m)[1], cnc.localPosition(m)[2]};
        moved[line] = true;
    }
    for (std::size_t i = 1; i < ends.size(); ++i)
        if (!moved[i])
            ends[i] = ends[i - 1];
    return ends;
}

// Every place the tool passes through, each once in a row.
std::vector<Position> withoutRepeats(const std::vector<Position> &path)
{
    // Only neighbours are merged: a cycle that goes from Z5 down to Z-2 and back to Z5 needs both
    // visits to Z5. Points are held against the last one kept, so a run of tiny steps cannot add
    // up unseen.
    std::vector<Position> out;
    for (const Position &p : path) {
        if (out.empty() || std::fabs(out.back()[0] - p[0]) > 1e-6 ||
            std::fabs(out.back()[1] - p[1]) > 1e-6 || std::fabs(out.back()[2] - p[2]) > 1e-6)
            out.push_back(p);
    }
    return out;
}

std::vector<Position> motionParserPath(const std::string &program)
{
    GcodeMotionParser parser;
    std::istringstream in(program);
    EXPECT_TRUE(parser.parseProgram(in));
    // Seeding the origin gives both readers' paths the same first place, and a first move that
    // stays there vanishes.
    std::vector<Position> path{{0, 0, 0}};
    for (const GcodePathPoint &p : parser.points)
        path.push_back({p.x, p.y, p.z});
    return withoutRepeats(path);
}

std::vector<Position> programReaderPath(const std::string &program)
{
    gcode::CNC cnc;
    std::istringstream in(program);
    gcode::parseCncProgram(cnc, in, "agree.nc");
    std::vector<Position> path{{0, 0, 0}};
    for (const gcode::CncMove &m : cnc.moves)
        path.push_back({cnc.localPosition(m)[0], cnc.localPosition(m)[1], cnc.localPosition(m)[2]});
    return withoutRepeats(path);
}

struct AgreeCase
{
    const char *name;
    const char *program;
    // Where both must end, as a controller runs the program.
    Position end;
};

class ReadersAgree : public ::testing::TestWithParam<AgreeCase>
{
};

TEST_P(ReadersAgree, OnTheEndOfEveryLine)
{
    const AgreeCase &c = GetParam();
    const std::vector<Position> parsed = motionParserEnds(c.program);
    const std::vector<Position> read = programReaderEnds(c.program);
    ASSERT_EQ(parsed.size(), read.size());
    for (std::size_t line = 1; line < parsed.size(); ++line)
        for (std::size_t axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(parsed[line][axis], read[line][axis], 1e-3)
                << "line " << line << ", axis " << axis;
    // Agreement alone would also hold if both readers went wrong in the same way, so the last
    // position is checked against the table as well.
    for (std::size_t axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(read.back()[axis], c.end[axis], 1e-3) << "axis " << axis;
}

// In the incremental row R-1 is taken from Z5 and gives Z4, L3 repeats X5 up to X15, and the
// closing G90 makes Z6 absolute. In the pecking row the later cycles give no R and keep R1, the
// level G99 returns to, hence the end at Z1. In the last row G91 acts before the axis words of its
// own line, so X1 and Z1 add to (5, 2, 0).
const AgreeCase kAgree[] = {
    {"Inches", "G20\nG1 X1 Y0.5\nG21 G1 X3\n", {3, 12.7, 0}},
    {"LowercaseAndBlanksInsideNumbers", "g1 x 1 0 y2\ng0\tz 3\nX 1 . 5\n", {1.5, 2, 3}},
    {"Comments", "G1 X3 (X9; Y1) Y4 ; X8\n(whole line X7)\nG1 Z-1 (unclosed X5\n", {3, 4, -1}},
    {"LineNumbersAndChecksums", "N10 G1 X3*71\nN20 Y4 *12\nn30 g0 z2\n", {3, 4, 2}},
    {"ArcCentreModeIsNoDistanceMode", "G91.1\nG1 X5\nG1 X5\n", {5, 0, 0}},
    {"RadiusArcsOfBothSigns",
     "G0 X0 Y0\nG2 X10 Y0 R5\nG3 X0 Y0 R-5\nG18 G2 X10 Z0 R5\n",
     {10, 0, 0}},
    {"DrillingBackToTheStartingLevel", "G0 Z5\nG98 G81 X10 Y10 Z-2 R1\nX20\nG80\n", {20, 10, 5}},
    {"DrillingBackToR", "G0 Z5\nG99 G81 X10 Y10 Z-2 R1\nX20 Y5\nG80 G0 Z6\n", {20, 5, 6}},
    {"IncrementalDrillingRepeats", "G0 Z5\nG99 G91 G81 X5 Z-3 R-1 L3\nG90 G80 G0 Z6\n", {15, 0, 6}},
    {"PeckingAndBoring",
     "G0 Z5\nG99 G83 X1 Y1 Z-3 R1 Q1\nG73 X2 Z-2 Q0.5\nG85 X3\nG80\n",
     {3, 1, 1}},
    {"DrillingInInches", "G20 G0 Z0.5\nG99 G81 X1 Z-0.1 R0.1\nG80\n", {25.4, 0, 2.54}},
    {"WordsInAnyOrder", "X5 G1 Y2\nZ1 G91 X1\n", {6, 2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Programs, ReadersAgree, ::testing::ValuesIn(kAgree),
                         [](const auto &testCase) {
                             return fenrik::test::caseName(testCase.param.name);
                         });

// Drilling cycles pass through the same places in both readers, in the order a controller
// takes them: over the hole at the higher of the tool and R, down to R, pecks, and out.
class CyclesAgree : public ::testing::TestWithParam<AgreeCase>
{
};

TEST_P(CyclesAgree, ThroughEveryPlace)
{
    const AgreeCase &c = GetParam();
    const std::vector<Position> parsed = motionParserPath(c.program);
    const std::vector<Position> read = programReaderPath(c.program);
    // A reader that leaves out a peck or a retract fails here, even if it ends in the right place.
    ASSERT_EQ(parsed.size(), read.size());
    for (std::size_t i = 0; i < parsed.size(); ++i)
        for (std::size_t axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(parsed[i][axis], read[i][axis], 1e-3) << "point " << i << ", axis " << axis;
}

// Without repeats the first row runs (0, 0, 0), (0, 0, 5), (10, 10, 5), (10, 10, 1), (10, 10, -2),
// (10, 10, 5), (20, 10, 5) and then down and up again at X20.
const AgreeCase kCycles[] = {
    {"StartAboveRBackToTheStart", "G0 Z5\nG98 G81 X10 Y10 Z-2 R1\nX20\n", {20, 10, 5}},
    {"StartAboveRBackToR", "G0 Z5\nG99 G81 X10 Y10 Z-2 R1\nX20\n", {20, 10, 1}},
    {"StartBelowR", "G0 Z-1\nG98 G81 X10 Z-2 R1\n", {10, 0, 1}},
    {"DeepHolePecks", "G0 Z5\nG98 G83 X1 Z-3 R1 Q1.5\n", {1, 0, 5}},
    {"ChipBreakingPecks", "G0 Z5\nG99 G73 X1 Z-2 R1 Q1\n", {1, 0, 1}},
    {"BoringFeedsOut", "G0 Z5\nG99 G85 X1 Z-2 R1\n", {1, 0, 1}},
};

INSTANTIATE_TEST_SUITE_P(Programs, CyclesAgree, ::testing::ValuesIn(kCycles),
                         [](const auto &testCase) {
                             return fenrik::test::caseName(testCase.param.name);
                         });

// The program reader's moves through the drilling cycles of the controller programs are
// rs274's: the dexel simulation cuts along them. Its G28 and G30 stop at their line's point, as
// it knows no home (the machines' lies at the top of their travel, and every exported program
// ends with G28).
TEST(ProgramReaderAgainstRs274, CyclesRunAsRs274RunsThem)
{
    // Skips instead of failing, so the suite can still run on machines without LinuxCNC.
    if (gcodetest::rs274::program().isEmpty())
        GTEST_SKIP() << "rs274 is not installed";
    for (const gcodetest::ControllerProgram &c : gcodetest::kControllerPrograms) {
        if (c.homes)
            continue;
        SCOPED_TRACE(c.name);
        const gcodetest::rs274::Reading reading = gcodetest::rs274::read(c.text, {0, 0, 0});
        // A failed run gives nothing to compare with. The check is fatal and ends the whole test,
        // including the programs after this one.
        ASSERT_TRUE(reading.ran) << reading.error;
        gcode::CNC cnc;
        std::istringstream in(c.text);
        gcode::parseCncProgram(cnc, in, "controller.nc");
        // Steps hold whether the move feeds, false for G0 and true for other motions, and where it
        // ends. With this, both sides can pass through joined() in the same form before they are
        // compared.
        std::vector<gcodetest::ControllerStep> read;
        for (const gcode::CncMove &m : cnc.moves)
            read.push_back(
                {m.command != gcode::CncMotion::G0,
                 glm::dvec3(cnc.localPosition(m)[0], cnc.localPosition(m)[1], cnc.localPosition(m)[2])});
        const auto expected = gcodetest::joined(gcodetest::controllerSteps(reading));
        const auto ours = gcodetest::joined(read);
        EXPECT_TRUE(gcodetest::sameSteps(expected, ours))
            << "rs274:\n"
            << gcodetest::described(expected) << "program reader:\n"
            << gcodetest::described(ours);
    }
}

} // namespace

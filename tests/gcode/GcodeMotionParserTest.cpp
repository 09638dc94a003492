/*
 * Runs short G-code programs through GcodeMotionParser and checks the results it leaves behind:
 * points, bounds, counts of moving lines, notes and the rotary flag. Most checks are tables: a
 * case struct holds a program and the expected values, a TEST_P body parses it with a fresh
 * parser, and INSTANTIATE_TEST_SUITE_P turns the rows into named tests. Source lines count from 1,
 * so the line numbers in the tables follow from the newlines in the program text.
 */
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/MachineVariableTable.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// EXPECT_TRUE is non-fatal, so a failed parse is recorded and the caller's checks still run on
// whatever the parser holds. The parser belongs to the caller, because the tests read its results
// after this call.
GcodeMotionParser &parse(GcodeMotionParser &parser, const std::string &program)
{
    std::istringstream in(program);
    EXPECT_TRUE(parser.parseProgram(in));
    return parser;
}

struct Point
{
    double x;
    double y;
    double z;
    double a;
    float cutting;
    int line;
    int tool;
};

bool operator==(const Point &p, const GcodePathPoint &q)
{
    // Coordinates get an absolute tolerance, as values such as 1 inch = 25.4 or a peck to -0.246
    // come out of floating-point sums. The cutting value, line and tool are whole numbers and must
    // match exactly.
    const double e = 1e-9;
    return std::fabs(p.x - q.x) < e && std::fabs(p.y - q.y) < e && std::fabs(p.z - q.z) < e &&
           std::fabs(p.a - q.a) < e && p.cutting == q.cutting && p.line == q.line &&
           p.tool == q.tool;
}

std::string describe(const std::vector<GcodePathPoint> &points)
{
    // Streams print six significant digits by default, so points that differ by less than that,
    // yet by more than the tolerance of the comparison, look alike in this text.
    std::ostringstream out;
    for (const GcodePathPoint &p : points)
        out << "(" << p.x << ", " << p.y << ", " << p.z << ", a " << p.a << ", cut " << p.cutting
            << ", line " << p.line << ", tool " << p.tool << ")\n";
    return out.str();
}

struct ProgramCase
{
    const char *name;
    const char *program;
    // The complete list in parse order over the whole program; a missing or an additional point
    // fails the case.
    std::vector<Point> points;
};

class MotionParserProgram : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(MotionParserProgram, GivesItsPoints)
{
    const ProgramCase &c = GetParam();
    GcodeMotionParser parser;
    parse(parser, c.program);
    // A skipped line leaves no points, which a case expecting none from that line would not show,
    // so skipping is checked apart.
    EXPECT_EQ(parser.skippedLines, 0);
    // Comparing the sizes first keeps the index within both lists. The loop ends at the first
    // difference, and the message then prints the whole parsed list.
    bool same = parser.points.size() == c.points.size();
    for (std::size_t i = 0; same && i < c.points.size(); ++i)
        same = c.points[i] == parser.points[i];
    EXPECT_TRUE(same) << "got:\n" << describe(parser.points);
}

const ProgramCase kPrograms[] = {
    {"RapidThenCutWithSpindle",
     "G0 X10 Y10\nG1 X20 S1000\n",
     {{10, 10, 0, 0, 0, 1, 0}, {20, 10, 0, 0, 1, 2, 0}}},
    {"FeedWithoutSpindleDoesNotCut", "G1 X5\n", {{5, 0, 0, 0, 0, 1, 0}}},
    {"CommentsInParenthesesAndAfterSemicolon",
     "G1 (to the (left) X5 ; Y9\n",
     {{5, 0, 0, 0, 0, 1, 0}}},
    {"WordsWithoutBlanks", "G1X5Y6\n", {{5, 6, 0, 0, 0, 1, 0}}},
    {"LowerCaseWords", "g1 x5 y-6.5\n", {{5, -6.5, 0, 0, 0, 1, 0}}},
    {"IncrementalMoves", "G91\nG1 X1\nG1 X1\n", {{1, 0, 0, 0, 0, 2, 0}, {2, 0, 0, 0, 0, 3, 0}}},
    {"ModesBeforeAxesOnALine", "X1 G91 G1\nX1\n", {{1, 0, 0, 0, 0, 1, 0}, {2, 0, 0, 0, 0, 2, 0}}},
    {"LineOpeningWithACommentKeepsItsCode", "(setup) G0 X3\n", {{3, 0, 0, 0, 0, 1, 0}}},
    {"UnclosedCommentRunsToTheLineEnd", "G0 X3 (note Y4\n", {{3, 0, 0, 0, 0, 1, 0}}},
    {"NonMotionCodesKeepTheMotionMode",
     "G1 X1 S100\nG17 G40\nX2\nG43 H1\nX3\nG49\nX4\nG94\nX5\nG54 G64 G21\nX6\n",
     {{1, 0, 0, 0, 1, 1, 0},
      {2, 0, 0, 0, 1, 3, 0},
      {3, 0, 0, 0, 1, 5, 0},
      {4, 0, 0, 0, 1, 7, 0},
      {5, 0, 0, 0, 1, 9, 0},
      {6, 0, 0, 0, 1, 11, 0}}},
    {"G92SetsThePositionWithoutMoving",
     "G1 X5\nG92 X0\nX1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 3, 0}}},
    {"G92OneClearsTheOffset",
     "G1 X5\nG92 X0\nG92.1\nG91 X1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {6, 0, 0, 0, 0, 4, 0}}},
    {"G92OffsetsAddUpAndClearTogether",
     "G1 X5 Y2 A10\nG92 X1 Y0 A0\nG92 X0\nG92.1\nG91 X1\n",
     {{5, 2, 0, 10, 0, 1, 0}, {6, 2, 0, 10, 0, 5, 0}}},
    {"G92OneIgnoresAxisWords",
     "G1 X5\nG92 X0\nG92.1 X7\nG91 X1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {6, 0, 0, 0, 0, 4, 0}}},
    {"HomeReturnsToZero", "G0 X5\nG28\nG0 Y1\n", {{5, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 3, 0}}},
    {"HomeWithAxisWordsHomesOnlyThoseAxes",
     "G0 X5 Y6 Z7\nG28 Z2\nG91 G0 X1\n",
     {{5, 6, 7, 0, 0, 1, 0}, {6, 6, 0, 0, 0, 3, 0}}},
    {"IncrementalHomeWithAZeroWord",
     "G0 X5 Y6 Z7 A9\nG91 G28 Z0\nG0 X1\n",
     {{5, 6, 7, 9, 0, 1, 0}, {6, 6, 0, 9, 0, 3, 0}}},
    {"SecondHomeWithAxisWords",
     "G0 X5 Y6 Z7 A9\nG30 X0 A1\nG91 G0 Y1\n",
     {{5, 6, 7, 9, 0, 1, 0}, {0, 7, 7, 0, 0, 3, 0}}},
    {"HomeLiesOutsideTheG92Shift",
     "G0 X5\nG92 X0\nG28 X0\nG92.1\nG91 G0 Y1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 5, 0}}},
    {"G92ThreeRestoresTheSavedOffset",
     "G1 X5\nG92 X0\nG92.2\nG92.3\nG28 X0\nG91 G0 Y1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {-5, 1, 0, 0, 0, 6, 0}}},
    {"G92OneForgetsTheSavedOffset",
     "G1 X5\nG92 X0\nG92.1\nG92.3\nG28 X0\nG91 G0 Y1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 6, 0}}},
    {"WorkOffsetMovesHome", "G10 L2 P1 X10\nG28 X0\nG91 G0 Y1\n", {{-10, 1, 0, 0, 0, 3, 0}}},
    {"WorkOffsetInInches",
     "G20\nG10 L2 P1 X1\nG28 X0\nG91 G0 Y1\n",
     {{-25.4, 25.4, 0, 0, 0, 4, 0}}},
    {"WorkOffsetInForceRenamesThePosition",
     "G1 X5\nG10 L2 P1 X2\nG91 X1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {4, 0, 0, 0, 0, 3, 0}}},
    {"SelectedWorkOffset",
     "G10 L2 P2 X10\nG1 X5\nG55\nG91 X1\n",
     {{5, 0, 0, 0, 0, 2, 0}, {-4, 0, 0, 0, 0, 4, 0}}},
    {"WorkOffsetFromTheTool",
     "G1 X5\nG10 L20 P2 X1\nG55\nG91 X1\n",
     {{5, 0, 0, 0, 0, 1, 0}, {2, 0, 0, 0, 0, 4, 0}}},
    {"OffsetLineKeepsTheRepeatCount",
     "G0 Z5\nG91 G99 G81 X5 Z-3 R-1 L2\nG10 L20 P1 Z0\nG91 G81 X5 Z-3\n",
     {{0, 0, 5, 0, 0, 1, 0},
      {5, 0, 5, 0, 0, 2, 0},
      {5, 0, 4, 0, 0, 2, 0},
      {5, 0, 1, 0, 0, 2, 0},
      {5, 0, 4, 0, 0, 2, 0},
      {10, 0, 4, 0, 0, 2, 0},
      {10, 0, 1, 0, 0, 2, 0},
      {10, 0, 4, 0, 0, 2, 0},
      {10, 0, 0, 0, 0, 4, 0},
      {15, 0, 0, 0, 0, 4, 0},
      {15, 0, -1, 0, 0, 4, 0},
      {15, 0, -4, 0, 0, 4, 0},
      {15, 0, -1, 0, 0, 4, 0},
      {20, 0, -1, 0, 0, 4, 0},
      {20, 0, -4, 0, 0, 4, 0},
      {20, 0, -1, 0, 0, 4, 0}}},
    {"DwellWordsAreNoMove",
     "G1 X5\nG4 P1 X2\nX6\n",
     {{5, 0, 0, 0, 0, 1, 0}, {6, 0, 0, 0, 0, 3, 0}}},
    {"InchesScaleLengthsNotDegrees",
     "G20\nG1 X1 A10\nG21 X2\n",
     {{25.4, 0, 0, 10, 0, 2, 0}, {2, 0, 0, 10, 0, 3, 0}}},
    {"PureRotaryMoveIsKept",
     "G0 X1\nG0 A90\nG0 A90\n",
     {{1, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 90, 0, 2, 0}}},
    {"ToolNumberGoesIntoThePoints",
     "T3 M6\nG1 X1\nM321\nG1 X2\n",
     {{1, 0, 0, 0, 0, 2, 3}, {2, 0, 0, 0, 0, 4, 7}}},
    {"DrillCycleReturnsToTheInitialLevel",
     "G0 Z5\nG90 G81 X10 Y10 Z-2 R1\n",
     {{0, 0, 5, 0, 0, 1, 0},
      {10, 10, 5, 0, 0, 2, 0},
      {10, 10, 1, 0, 0, 2, 0},
      {10, 10, -2, 0, 0, 2, 0},
      {10, 10, 5, 0, 0, 2, 0}}},
    {"DrillCycleReturnsToTheRLevel",
     "G0 Z5\nG99 G81 X10 Y10 Z-2 R1\n",
     {{0, 0, 5, 0, 0, 1, 0},
      {10, 10, 5, 0, 0, 2, 0},
      {10, 10, 1, 0, 0, 2, 0},
      {10, 10, -2, 0, 0, 2, 0},
      {10, 10, 1, 0, 0, 2, 0}}},
    {"IncrementalDrillCycleRepeats",
     "G0 Z5\nG91 G81 X5 Z-3 R-1 L3\nG90 G0 Y1\n",
     {{0, 0, 5, 0, 0, 1, 0},
      {5, 0, 5, 0, 0, 2, 0},
      {5, 0, 4, 0, 0, 2, 0},
      {5, 0, 1, 0, 0, 2, 0},
      {5, 0, 5, 0, 0, 2, 0},
      {10, 0, 5, 0, 0, 2, 0},
      {10, 0, 4, 0, 0, 2, 0},
      {10, 0, 1, 0, 0, 2, 0},
      {10, 0, 5, 0, 0, 2, 0},
      {15, 0, 5, 0, 0, 2, 0},
      {15, 0, 4, 0, 0, 2, 0},
      {15, 0, 1, 0, 0, 2, 0},
      {15, 0, 5, 0, 0, 2, 0},
      {15, 1, 5, 0, 0, 3, 0}}},
    {"DeepHoleCyclePecks",
     "G0 Z5\nG98 G83 X1 Z-2 R1 Q1.5\n",
     {{0, 0, 5, 0, 0, 1, 0},
      {1, 0, 5, 0, 0, 2, 0},
      {1, 0, 1, 0, 0, 2, 0},
      {1, 0, -0.5, 0, 0, 2, 0},
      {1, 0, 1, 0, 0, 2, 0},
      {1, 0, -0.246, 0, 0, 2, 0},
      {1, 0, -2, 0, 0, 2, 0},
      {1, 0, 5, 0, 0, 2, 0}}},
    {"DrillCycleDrillsOnlyWhereAnAxisIsGiven",
     "G0 Z5\nG99 G81 X1 Z-1 R1\nS1000\nX2\n",
     {{0, 0, 5, 0, 0, 1, 0},
      {1, 0, 5, 0, 0, 2, 0},
      {1, 0, 1, 0, 0, 2, 0},
      {1, 0, -1, 0, 0, 2, 0},
      {1, 0, 1, 0, 0, 2, 0},
      {2, 0, 1, 0, 1, 4, 0},
      {2, 0, -1, 0, 1, 4, 0},
      {2, 0, 1, 0, 1, 4, 0}}},
    {"HugeSpindleFeedAndLineNumbersAreTaken",
     "N99999999999 G1 X5 S99999999999 F99999999999\n",
     {{5, 0, 0, 0, 1, 1, 0}}},
    {"HeaderCommentsAndPercentLinesAreNoMoves",
     "%\n;@FNK|BEGIN\n; plain comment\n#1=5\n\nG0 X1\n",
     {{1, 0, 0, 0, 0, 6, 0}}},
};

// GoogleTest builds the test names from the lambda's result, so a row's name may hold only
// letters, digits and underscores and must not repeat within its table.
INSTANTIATE_TEST_SUITE_P(Programs, MotionParserProgram, ::testing::ValuesIn(kPrograms),
                         [](const auto &param) { return std::string(param.param.name); });

// Points of `line` in parse order.
std::vector<GcodePathPoint> pointsOfLine(const GcodeMotionParser &parser, int line)
{
    // Stays empty when the line made no points, so callers assert a size before they use back() or
    // an index.
    std::vector<GcodePathPoint> out;
    for (const GcodePathPoint &p : parser.points)
        if (p.line == line)
            out.push_back(p);
    return out;
}

// Clockwise from (0, 0) about (5, 0) passes over the top of the circle, through (5, 5). The chord
// step follows from a sag of 0.01: 5 * (1 - cos(step / 2)) = 0.01 gives about 0.1265 rad, and pi /
// 0.1265 = 24.8 rounds up to 25 chords.
TEST(MotionParserArc, ClockwiseHalfCircleInIJForm)
{
    GcodeMotionParser parser;
    parse(parser, "G2 X10 Y0 I5 J0\n");
    const auto points = pointsOfLine(parser, 1);
    // A step of 2 acos(1 - 0.01/5) gives 24 chords' inner points, then the end point.
    ASSERT_EQ(points.size(), 25u);
    // The last point is left out: it lies on the chord at y = 0 and would fail the check for a
    // positive y.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_GT(points[i].y, 0);
        EXPECT_NEAR(std::hypot(points[i].x - 5, points[i].y), 5, 1e-9);
    }
    // EXPECT_DOUBLE_EQ allows four units in the last place, which next to 0 is practically exact.
    // An end computed with sine and cosine could miss y = 0 by about 1e-15, so the end has to be
    // the programmed one.
    EXPECT_DOUBLE_EQ(points.back().x, 10);
    EXPECT_DOUBLE_EQ(points.back().y, 0);
}

struct ArcCase
{
    const char *name;
    const char *program;
    int line;
    // Sign of the middle point's off-chord coordinate; 0 for a straight move.
    int side;
    // The off-chord axis: 'y' or 'z'.
    char axis;
};

class MotionParserArcDirection : public ::testing::TestWithParam<ArcCase>
{
};

// The rows share one geometry, a chord of 10 along X starting at 0, so one check of the end and
// one of the height serve them all.
TEST_P(MotionParserArcDirection, RunsOverTheRightSide)
{
    const ArcCase &c = GetParam();
    GcodeMotionParser parser;
    parse(parser, c.program);
    const auto points = pointsOfLine(parser, c.line);
    ASSERT_FALSE(points.empty());
    EXPECT_DOUBLE_EQ(points.back().x, 10);
    if (c.side == 0) {
        // A radius of 4 cannot span a chord of 10, whose half is 5. No such circle exists, and the
        // move is a single point at its end.
        EXPECT_EQ(points.size(), 1u);
        return;
    }
    // With one or two points the middle index would fall on the end point, where the height is 0.
    ASSERT_GT(points.size(), 2u);
    // For 25 equal chords this is index 12, the end of the 13th chord at 93.6 degrees, where the
    // height is 5 * sin(93.6) = 4.99. The tolerance of 0.05 below covers the gap to 5.
    const GcodePathPoint &middle = points[points.size() / 2];
    const double offChord = c.axis == 'y' ? middle.y : middle.z;
    // A height of exactly 0 would count as -1 here; the next check, on the size of the bulge,
    // rejects it.
    EXPECT_EQ(offChord > 0 ? 1 : -1, c.side) << describe(points);
    EXPECT_NEAR(std::fabs(offChord), 5, 0.05);
}

// The G18 row swaps the side because the turn is judged looking against the plane's third axis,
// and seen from +Y the X and Z axes run the other way round than X and Y do from +Z. The clockwise
// half circle that rises to Y5 in the XY plane therefore sinks to Z-5 in the XZ plane.
const ArcCase kArcs[] = {
    {"G2OverPositiveY", "G2 X10 Y0 I5 J0\n", 1, 1, 'y'},
    {"G3OverNegativeY", "G3 X10 Y0 I5 J0\n", 1, -1, 'y'},
    {"G2RForm", "G2 X10 Y0 R5\n", 1, 1, 'y'},
    {"G3RForm", "G3 X10 Y0 R5\n", 1, -1, 'y'},
    {"XZPlaneTurnsTheOtherWay", "G18\nG2 X10 Z0 I5 K0\n", 2, -1, 'z'},
    {"RBelowHalfTheChordIsStraight", "G2 X10 Y0 R4\n", 1, 0, 'y'},
    // The R level of a drilling cycle stays with the cycle: the later arc is an I/J arc.
    {"DrillRLevelDoesNotTurnAnIJArcIntoAnRArc",
     "G0 Z5\nG81 X0 Y0 Z-1 R2\nG80\nG0 Z0\nG2 X10 Y0 I5 J0\n", 5, 1, 'y'},
    // The R of one arc is not the radius of the next.
    {"ArcRadiusLastsOneLine", "G2 X10 Y0 R5\nG0 X0\nG2 X10 Y0 I5 J0\n", 3, 1, 'y'},
};

INSTANTIATE_TEST_SUITE_P(Arcs, MotionParserArcDirection, ::testing::ValuesIn(kArcs),
                         [](const auto &param) { return std::string(param.param.name); });

struct RadiusSignCase
{
    const char *name;
    const char *program;
    // The point of the arc farthest from the chord on Y, signed.
    double farthestY;
};

class MotionParserRadiusSign : public ::testing::TestWithParam<RadiusSignCase>
{
};

// The sign of R picks one of two arcs through the same end points. For chord 10 and radius 10 the
// short arc rises 1.34 and the long one 18.66. With R-5 the half chord equals the radius, the
// centre lies on the chord, and both ways are half circles.
TEST_P(MotionParserRadiusSign, PositiveRTakesTheShortWayNegativeTheLong)
{
    const RadiusSignCase &c = GetParam();
    GcodeMotionParser parser;
    parse(parser, c.program);
    const auto points = pointsOfLine(parser, 1);
    ASSERT_GT(points.size(), 2u) << describe(parser.points);
    EXPECT_NEAR(points.back().x, 10, 1e-9);
    EXPECT_NEAR(points.back().y, 0, 1e-9);
    // Compared by size but stored with its sign, so an arc of the right height on the wrong side
    // of the chord still fails.
    double farthest = 0;
    for (const GcodePathPoint &p : points)
        if (std::fabs(p.y) > std::fabs(farthest))
            farthest = p.y;
    // Chord ends need not fall on the very top of the arc, so the greatest height found can be a
    // little lower than the true one.
    EXPECT_NEAR(farthest, c.farthestY, 0.05) << describe(points);
}

// Chord 10 on X, radius 10: the centre lies 8.66 off the chord.
const RadiusSignCase kRadiusSigns[] = {
    {"G2Short", "G2 X10 Y0 R10\n", 10 - 8.660254},
    {"G2Long", "G2 X10 Y0 R-10\n", 10 + 8.660254},
    {"G3Short", "G3 X10 Y0 R10\n", -(10 - 8.660254)},
    {"G3Long", "G3 X10 Y0 R-10\n", -(10 + 8.660254)},
    {"HalfCircleEitherSign", "G2 X10 Y0 R-5\n", 5},
};

INSTANTIATE_TEST_SUITE_P(Arcs, MotionParserRadiusSign, ::testing::ValuesIn(kRadiusSigns),
                         [](const auto &param) { return std::string(param.param.name); });

struct MovingLinesCase
{
    const char *name;
    const char *program;
    // G0, G1, G2, G3, drilling cycles.
    std::array<std::int64_t, 5> counts;
};

class MotionParserMovingLines : public ::testing::TestWithParam<MovingLinesCase>
{
};

// A line counts once however many points it makes: a half circle adds 1. Comparing whole arrays
// also catches a line booked under another motion code.
TEST_P(MotionParserMovingLines, CountOnlyLinesThatMove)
{
    const MovingLinesCase &c = GetParam();
    GcodeMotionParser parser;
    parse(parser, c.program);
    EXPECT_EQ(parser.movingLines, c.counts);
}

const MovingLinesCase kMovingLines[] = {
    {"ArcWithoutWords", "G0 X1\nG2\nG3\n", {1, 0, 0, 0, 0}},
    {"RArcToItsStart", "G0 X1\nG2 X1 Y0 R5\n", {1, 0, 0, 0, 0}},
    {"ArcOfZeroRadius", "G0 X1\nG3 X1 I0 J0\n", {1, 0, 0, 0, 0}},
    {"FullCircleMoves", "G0 X1\nG2 X1 I5 J0\nG3 I5\n", {1, 0, 1, 1, 0}},
    {"ArcModeKeptByABareFeedWord", "G2 X10 I5\nF100\n", {0, 0, 1, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Lines, MotionParserMovingLines, ::testing::ValuesIn(kMovingLines),
                         [](const auto &param) { return std::string(param.param.name); });

// At a sag of 0.01 a full circle of radius 999999 would take about 22200 chords, from a step of 2
// * acos(1 - 0.01 / 999999) = 0.000283 rad. The parser has to hold the number down and say so in a
// note. The lower limit of 100 rules out a circle collapsed into a few chords or dropped for
// ending at its start.
TEST(MotionParserArc, HugeRadiusIsCutIntoBoundedChordsWithANote)
{
    GcodeMotionParser parser;
    parse(parser, "G2 X0 Y0 I999999 J0\n");
    EXPECT_LE(parser.points.size(), 10001u);
    EXPECT_GT(parser.points.size(), 100u);
    ASSERT_FALSE(parser.notes.empty());
    EXPECT_THAT(parser.notes[0], HasSubstr("coarser"));
}

// No S word appears, so the box depends on the feed motion and not on a running spindle. It takes
// the ends of the G1 moves: the first cut starts at X-50 Y-50 Z9, yet the minimum is X10 Y20, and
// the closing rapid to X99 leaves the maximum at 30.
TEST(MotionParserBounds, WidenOnlyWithCuttingMotions)
{
    GcodeMotionParser parser;
    parse(parser, "G0 X-50 Y-50 Z9\nG1 X10 Y20 Z-1\nG1 X30\nG0 X99\n");
    ASSERT_TRUE(parser.bounds.valid);
    EXPECT_FLOAT_EQ(parser.bounds.min[0], 10);
    EXPECT_FLOAT_EQ(parser.bounds.max[0], 30);
    EXPECT_FLOAT_EQ(parser.bounds.min[1], 20);
    EXPECT_FLOAT_EQ(parser.bounds.max[1], 20);
    EXPECT_FLOAT_EQ(parser.bounds.min[2], -1);
}

struct CycleBoundsCase
{
    const char *name;
    const char *program;
    std::array<float, 3> min;
    std::array<float, 3> max;
};

class MotionParserCycleBounds : public ::testing::TestWithParam<CycleBoundsCase>
{
};

// For G81 the feed down counts, and only with its end, so one hole gives a box of a single point,
// (10, 10, -2). G85 also feeds out, which lifts the maximum Z to R1. With G91 from Z5, R-1 means
// Z4 and Z-3 is measured from there, so both holes of the repeat bottom at Z1, at X5 and X10.
TEST_P(MotionParserCycleBounds, HoldOnlyTheFeedMoves)
{
    const CycleBoundsCase &c = GetParam();
    GcodeMotionParser parser;
    parse(parser, c.program);
    ASSERT_TRUE(parser.bounds.valid);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(parser.bounds.min[i], c.min[i]) << "axis " << i;
        EXPECT_FLOAT_EQ(parser.bounds.max[i], c.max[i]) << "axis " << i;
    }
}

// The rapids to the hole, to the R level and back up leave the box alone.
const CycleBoundsCase kCycleBounds[] = {
    {"DrillFromTheInitialLevel", "G0 Z5\nG98 G81 X10 Y10 Z-2 R1\n", {10, 10, -2}, {10, 10, -2}},
    {"DrillToTheRLevel", "G0 Z5\nG99 G81 X10 Y10 Z-2 R1\nX20\n", {10, 10, -2}, {20, 10, -2}},
    {"BoreFeedsBackOut", "G0 Z5\nG99 G85 X10 Y10 Z-2 R1\n", {10, 10, -2}, {10, 10, 1}},
    {"IncrementalRepeats", "G0 Z5\nG91 G81 X5 Z-3 R-1 L2\n", {5, 0, 1}, {10, 0, 1}},
};

INSTANTIATE_TEST_SUITE_P(Cycles, MotionParserCycleBounds, ::testing::ValuesIn(kCycleBounds),
                         [](const auto &param) { return std::string(param.param.name); });

// The table gets a box first, so that a parse reaching 100, or the reset after it, would show as a
// changed value. The two points give a minimum of (1, 2, 3) and a maximum of (4, 5, 6).
TEST(MotionParserBounds, ParsingLeavesTheSharedTableAlone)
{
    BoundingBox published;
    published.extend(1, 2, 3);
    published.extend(4, 5, 6);
    MachineVariableTable table;
    table.publishProgramBounds(published);
    GcodeMotionParser parser;
    parse(parser, "G1 X100 Y100 Z100\n");
    parser.reset();
    EXPECT_FLOAT_EQ(table.programBounds().max[0], 4);
    EXPECT_FLOAT_EQ(table.programBounds().min[2], 3);
}

// The A program is parsed first and both parsers stay alive: a flag held in common would already
// be set when the X-only program is checked. reset() has to clear it, so that a parser used again
// does not carry A over.
TEST(MotionParserState, RotaryFlagBelongsToTheParser)
{
    GcodeMotionParser withA;
    GcodeMotionParser without;
    parse(withA, "G0 A90\n");
    parse(without, "G0 X1\n");
    EXPECT_TRUE(withA.rotaryAxisSeen);
    EXPECT_FALSE(without.rotaryAxisSeen);
    withA.reset();
    EXPECT_FALSE(withA.rotaryAxisSeen);
}

struct MalformedCase
{
    const char *name;
    // An owning string, because some rows build their program at run time, with 400 zeros or two
    // million characters.
    std::string program;
    const char *note;
};

class MotionParserMalformed : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(MotionParserMalformed, SkipsTheLineWithANote)
{
    const MalformedCase &c = GetParam();
    GcodeMotionParser parser;
    parse(parser, "G1 X1 S100\n" + c.program + "\nG1 X2\n");
    EXPECT_EQ(parser.skippedLines, 1);
    ASSERT_EQ(parser.notes.size(), 1u);
    EXPECT_THAT(parser.notes[0], HasSubstr("line 2: skipped"));
    EXPECT_THAT(parser.notes[0], HasSubstr(c.note));
    // The lines around it are parsed, and the skipped line changed no state.
    ASSERT_EQ(parser.points.size(), 2u);
    // The last line gives only X2, so leftovers show here: a G91 kept from the skipped line would
    // make it 1 + 2 = 3, and a kept Y word would move Y off 0.
    EXPECT_EQ(parser.points[1].line, 3);
    EXPECT_DOUBLE_EQ(parser.points[1].x, 2);
    EXPECT_DOUBLE_EQ(parser.points[1].y, 0);
    EXPECT_TRUE(parser.bounds.valid);
    EXPECT_FLOAT_EQ(parser.bounds.max[0], 2);
}

// A line is refused as a whole, even when its earlier words are good: G2 X2 is readable in the
// radius row, yet no point comes of it. A double ends near 1.8e308, so 1 followed by 400 zeros is
// beyond it. The 2 << 20 = 2097152 filler characters stand inside a comment, so length alone
// refuses that move. The last row shows that a comment can be refused too.
const MalformedCase kMalformed[] = {
    {"LoneMinus", "G0 X-", "\"X-\" has no number"},
    {"LetterWithoutNumber", "G0 Y", "\"Y\" has no number"},
    {"LoneDot", "G0 Y.", "has no number"},
    {"NumberBeyondDouble", "G0 Y1" + std::string(400, '0'), "out of range"},
    {"CoordinateOutsideAnyMachine", "G0 Y2000000", "outside any machine"},
    {"RadiusOutsideAnyMachine", "G2 X2 R99999999", "outside any machine"},
    {"HugeGNumber", "G9999999999 Y3", "outside any machine"},
    {"HugeRepeatCount", "G91 G81 Y1 Z-1 L100000000", "outside any machine"},
    {"LineLongerThanAMegabyte", "G0 Y5 (" + std::string(2 << 20, 'x') + ")", "longer than"},
    {"ToolCommentWithoutNumberAfterDash", "; T1-Flat", "invalid stof argument"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, MotionParserMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto &param) { return std::string(param.param.name); });

// A program with an error on line after line must not grow the list without end: the texts stop at
// 100, while both counters go on to 1000, so the true extent stays known.
TEST(MotionParserMalformed, NotesStopGrowingButAreCounted)
{
    std::string program;
    for (int i = 0; i < 1000; ++i)
        program += "G1 X-\n";
    GcodeMotionParser parser;
    parse(parser, program);
    EXPECT_EQ(parser.skippedLines, 1000);
    EXPECT_EQ(parser.noteCount, 1000);
    EXPECT_EQ(parser.notes.size(), 100u);
}

} // namespace

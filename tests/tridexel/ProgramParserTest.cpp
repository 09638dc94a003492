/*
 * Feeds short literal G-code programs to parseTriDexelProgram and checks what comes back: the list
 * of moves with their kind, tool and end position, the cutters, the stock bounds and the display
 * transform. Metadata travels in the same text as ;@FNK| records, so one string sets up tools,
 * stock or a source cursor and then the motion that uses them. Texts that must be refused go
 * through a helper that turns the exception into its message. Each test parses its own text, so
 * the tests can run in any order.
 */
#include <tridexel/TriDexelProgram.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace tridexel;

// An empty result means the parse succeeded, so a text that should be refused but is accepted
// shows up as a mismatch with the expected message. Only exceptions derived from std::exception
// are turned into text.
std::string failure(const std::string &text, const TriDexelLoadOptions &o = {})
{
    try {
        parseTriDexelProgram(text, o);
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

const char kStock[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n";

TEST(ProgramParser, RepeatedLineAppendsNothingOrAPlaceholder)
{
    // The second line ends where the first did, so without a source cursor it adds no move.
    const TriDexelProgram plain = parseTriDexelProgram("G1 X10\nG1 X10\n", {});
    ASSERT_EQ(plain.moves.size(), 1u);
    EXPECT_EQ(plain.moves[0].sourceLine, 1u);
    const TriDexelProgram cursor =
        parseTriDexelProgram(";@FNK|SOURCE|line=7\nG1 X10\nG1 X10\n", {});
    ASSERT_EQ(cursor.moves.size(), 2u);
    EXPECT_EQ(cursor.moves[1].kind, 1);
    EXPECT_EQ(cursor.moves[1].sourceLine, 7u);
}

// Between M321 and M322 the laser is the tool: its moves run 0.2 mm under the height they
// name, cutting only with the beam on (M3) at a power (S is not modal; none is full power);
// a tool line or M322 ends it, the latter giving the tool before it back.
TEST(ProgramParser, TheLaserBurnsJustUnderItsHeightAndOnlyWhileOnAtAPower)
{
    const TriDexelProgram p = parseTriDexelProgram(
        "T2\nM321\nG0 Z0\nG1 X1\nM3\nG1 X2 S0.5\nG1 X3\nG1 X4 S0\nM5\nG1 X5\n"
        "M322\nG1 X6\nM321\nM3\nT4\nG1 X7\n",
        {});
    // X1 .. X7 (Z0 moves nowhere).
    ASSERT_EQ(p.moves.size(), 7u);
    // One row per move, in program order. The sixth, X6, is back on tool 2 at Z0 after M322; the
    // seventh shows T4 ending a second laser section with no M322.
    const struct
    {
        int kind;
        int tool;
        double z;
    } expected[] = {{1, 321, -0.2}, {0, 321, -0.2}, {0, 321, -0.2}, {1, 321, -0.2},
                    {1, 321, -0.2}, {0, 2, 0.0},    {0, 4, 0.0}};
    for (std::size_t i = 0; i < p.moves.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.moves[i].kind, expected[i].kind);
        EXPECT_EQ(p.moves[i].toolNumber, expected[i].tool);
        EXPECT_NEAR(p.moves[i].endPosition[2], expected[i].z, 1e-6);
    }
    // The beam without a record of its own: 0.4 mm across, removing what it burns.
    ASSERT_EQ(p.cutters.count(321), 1u);
    EXPECT_DOUBLE_EQ(p.cutters.at(321).radius, 0.2);
    EXPECT_FALSE(p.cutters.at(321).cuts);
}

TEST(ProgramParser, UnitsIncrementsAndRotaryPieces)
{
    // The second line has no G word, so both G91 and G1 must carry over: 5 + 5 = 10.
    EXPECT_DOUBLE_EQ(parseTriDexelProgram("G91 G1 X5\nX5\n", {}).moves.back().endPosition[0], 10.0);
    EXPECT_DOUBLE_EQ(parseTriDexelProgram("G20 G1 X1\n", {}).moves.back().endPosition[0], 25.4);
    const TriDexelProgram rotary = parseTriDexelProgram("G0 Z10\nG1 A90\n", {});
    // One move for G0 and 45 for the quarter turn, which makes 2 degrees a piece.
    ASSERT_EQ(rotary.moves.size(), 46u);
    const Vec3 end = rotary.moves.back().endPosition;
    // End positions include the rotation: the point at Z10 finishes at Y10 after A90. The
    // tolerance absorbs rounding in the sine and cosine.
    EXPECT_NEAR(end[0], 0, 1e-12);
    EXPECT_NEAR(end[1], 10, 1e-12);
    EXPECT_NEAR(end[2], 0, 1e-12);
}

TEST(ProgramParser, ArcsSplitByLength)
{
    // Pieces are at most 0.2 mm long, rounded up: the half circle of radius 5 is 15.71 mm, giving
    // 79. An end equal to the start means a full circle, 31.42 mm or 158 pieces, not an empty
    // move.
    EXPECT_EQ(parseTriDexelProgram("G2 X10 Y0 I5 J0\n", {}).moves.size(), 79u);
    EXPECT_EQ(parseTriDexelProgram("G2 X0 Y0 I5 J0\n", {}).moves.size(), 158u);
    const TriDexelProgram half = parseTriDexelProgram("G2 X10 Y0 I5 J0\n", {});
    // Clockwise from (0, 0) about (5, 0) runs through y > 0.
    EXPECT_GT(half.moves[39].endPosition[1], 4.9);
    // Compared exactly: the last piece must land on the programmed end, not on a point computed
    // from the angle.
    EXPECT_EQ(half.moves.back().endPosition[0], 10.0);
}

TEST(ProgramParser, WordsAndComments)
{
    // Comments vanish even inside a word, so X(note)5 reads as X5. The nested case needs the
    // brackets counted, as stopping at the first closing one would leave "c)" in the word.
    const struct
    {
        const char *text;
        double x;
    } cases[] = {
        {"G1.1 X3\n", 3},     {"G1 X1\nG28 X0\n", 0}, {"g1 x10\n", 10},
        {"G1 X(note)5\n", 5}, {"G1 X4 ; X9\n", 4},    {"G1 X(a(b)c)6\n", 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseTriDexelProgram(c.text, {}).moves.back().endPosition[0], c.x) << c.text;
}

TEST(ProgramParser, FailureMessages)
{
    // Messages are compared whole, so rewording one in the parser breaks its row. G0 alone and M3
    // alone differ on purpose: the first moves without cutting, the second never moves.
    const struct
    {
        std::string text;
        const char *message;
    } cases[] = {
        {"G2 X10 Y0 R5\n", "G2/G3 arcs require I and J offsets"},
        {"M3 S10000 B2\n", "Only XYZ+A motion is supported"},
        {"G18 G2 X1 I1 J0\n", "Only G17 XY-plane arcs are supported"},
        {"G0 X10\n", "G-code contains no cutting movement"},
        {"M3\n", "G-code contains no supported movement"},
        {";@FNK|SOURCE|line=0\nG1 X1\n", "Invalid CPU standby source cursor"},
        {";@FNK|TRIDEXEL_STOCK|minx=0|maxx=1|miny=0|maxy=1|minz=0\nG1 X1\n",
         "Invalid explicit four-axis stock bounds"},
        {";@FNK|TRIDEXEL_STOCK|minx=0|maxx=1|miny=0|maxy=1|minz=0|maxz=1\nG1 X1\n",
         "Explicit stock bounds require their display transform"},
        {";@FNK|STOCK|id=cylinder|width=0\nG1 X1\n",
         "Cylinder stock requires a positive length and diameter"},
        // Out-of-range integers are refused instead of overflowing the conversion.
        {"T1e20 G1 X1\n", "G-code word value is out of range"},
        // Not only the line's last T or M: the motion parser converts each.
        {"T1e20 T9 G1 X1\n", "G-code word value is out of range"},
        {"M1e20 M3 G1 X1\n", "G-code word value is out of range"},
        {"G1e12 X1\n", "G-code word value is out of range"},
        // Incremental sums that overflow never reach the cutting as infinity.
        {"G91 G1 X1e308\nX1e308\n", "G-code word value is out of range"},
        {";@FNK|TOOL|number=1e30|type=Flat End|diameter=2|flutelength=5\nG1 X1\n",
         "G-code word value is out of range"},
        {";@FNK|TOOL|number=1|type=Tapered Ball Nose|diameter=0|flutelength=5\nG1 X1\n",
         "Tool diameter, cutting length, and overall length must be finite positive numbers."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure(c.text), c.message) << c.text;
}

TEST(ProgramParser, ToolRecords)
{
    const TriDexelProgram p = parseTriDexelProgram(
        ";@FNK|TOOL|number=1|type=Bull Nose|diameter=6|flutelength=20\n"
        ";@FNK|TOOL|number=2|type=V-Bit|diameter=6|flutelength=10|angle=60\n"
        ";@FNK|TOOL|number=3|type=V-Bit|diameter=6|flutelength=10\n"
        ";@FNK|TOOL|number=4|type=Tapered Ball Nose|diameter=6|flutelength=20|cornerradius=1\n"
        ";@FNK|TOOL|number=5|type=Flat End|diameter=0|flutelength=20\n"
        "G1 X1\n",
        {});
    // Five records give four cutters: a Flat End of zero diameter is left out quietly, while a
    // Tapered Ball Nose of zero diameter is refused in FailureMessages.
    ASSERT_EQ(p.cutters.size(), 4u);
    EXPECT_EQ(p.cutters.at(1).kind, 1);
    EXPECT_EQ(p.cutters.at(2).kind, 3);
    // The record gives the full angle, 60, and the cutter keeps half. Without an angle, tool 3
    // gets kind 1, the same as the bull nose.
    EXPECT_DOUBLE_EQ(p.cutters.at(2).taperHalfAngle, 30);
    EXPECT_EQ(p.cutters.at(3).kind, 1);
    const TriDexelCutterParams &tb = p.cutters.at(4);
    EXPECT_EQ(tb.kind, 2);
    EXPECT_TRUE(tb.taperFromCorner);
    EXPECT_DOUBLE_EQ(tb.tipRadius, 1);
    EXPECT_DOUBLE_EQ(tb.shoulderLength, 20);
    // The flank widens from the tip radius 1 to the tool radius 3 over the 20 - 1 = 19 mm above
    // the corner, about 6 degrees.
    EXPECT_NEAR(tb.taperHalfAngle, std::atan(2.0 / 19) * 180 / M_PI, 1e-12);
    EXPECT_EQ(p.defaultCutter.radius, 3);
}

TEST(ProgramParser, StockBoundsAndPlacement)
{
    const TriDexelProgram box = parseTriDexelProgram(std::string(kStock) + "G1 X1\n", {});
    EXPECT_EQ(box.stockMin, (Vec3{0, 0, -20}));
    EXPECT_EQ(box.stockMax, (Vec3{50, 50, 0}));
    TriDexelLoadOptions place;
    place.placeForDisplay = true;
    const TriDexelProgram shown = parseTriDexelProgram(std::string(kStock) + "G1 X1\n", place);
    // Elements 12 to 14 hold the translation that brings the box centre (25, 25, -10) to the
    // origin. The stock bounds themselves stay in program coordinates.
    EXPECT_EQ(shown.displayTransform[12], -25);
    EXPECT_EQ(shown.displayTransform[13], -25);
    EXPECT_EQ(shown.displayTransform[14], 10);
    EXPECT_EQ(shown.stockMin, (Vec3{0, 0, -20}));

    // The id matches despite its spaces and capital, and the zero diameter gives way to the 20 mm
    // height, not the 30 mm width. A stock record with no movement is accepted here, unlike M3
    // alone.
    const TriDexelProgram bar = parseTriDexelProgram(
        ";@FNK|STOCK|id= Cylinder |length=50|diameter=0|width=30|height=20\n", {});
    EXPECT_TRUE(bar.cylinderStock);
    EXPECT_EQ(bar.stockMin, (Vec3{0, -10, -10}));
    EXPECT_EQ(bar.stockMax, (Vec3{50, 10, 10}));

    // With no stock record the bounds come from the path, including its start at the origin, plus
    // a margin: -1 - 1.5875 = -2.5875 in Z.
    const TriDexelProgram fit = parseTriDexelProgram("G1 X10 Y5 Z-1\n", {});
    EXPECT_EQ(fit.stockMin, (Vec3{-1.5875, -1.5875, -2.5875}));
}

TEST(ProgramParser, SourceFractionsShareTheCursor)
{
    const TriDexelProgram p =
        parseTriDexelProgram(";@FNK|SOURCE|line=3|begin=0.25|end=0.75|pace=2\n"
                             "G1 X1 A4\n",
                             {});
    ASSERT_EQ(p.moves.size(), 2u);
    EXPECT_DOUBLE_EQ(p.moves[0].lineFraction, 0.5);
    EXPECT_DOUBLE_EQ(p.moves[1].lineFraction, 0.75);
    EXPECT_DOUBLE_EQ(p.moves[1].pace, 1.0);
    EXPECT_EQ(p.moves[1].sourceLine, 3u);
}

} // namespace

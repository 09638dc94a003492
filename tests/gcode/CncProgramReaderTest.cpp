/*
 * Runs short G-code programs through the reader and checks the moves, tools, notes and errors that
 * come out. Most tests go through readText, which parses a string into a fresh CNC; from there
 * localPosition takes a placed point back to the program's own coordinates, so expected values can
 * be read straight off the G-code. The parameterised suites pair a case table with one checking
 * body, so a new case usually needs only a new row. Read mode 0 writes rotary pieces out as moves,
 * while mode 1 leaves the split to CncPieces::all, and several tests compare the two.
 */
#include <gcode/text/GcodeError.h>
#include <gcode/reader/CNC.h>
#include <gcode/reader/internal/CncPieces.h>
#include <gcode/reader/internal/GcodeText.h>

#include <support/CaseName.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

using gcode::CNC;
using gcode::CncMotion;
using gcode::CncMove;
using gcode::CncTool;
using gcode::motionWord;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Parses text as a program named test.nc into a CNC that no earlier read has touched. The rotary
// flag has to be set before parsing, because it is an input to the read as well as something an A
// word can switch on. Parse errors pass through to the caller.
CNC readText(const std::string &text, int mode = 0, bool rotary = false)
{
    CNC cnc;
    cnc.rotary = rotary;
    std::istringstream in(text);
    gcode::parseCncProgram(cnc, in, "test.nc", mode);
    return cnc;
}

// Turns the outcome of a read into text, so that a test can match on the message. A read that
// succeeds gives "no error", which makes a missing refusal show up as a readable mismatch. Only
// GcodeError is caught; another exception type would fail the test by itself.
std::string thrownBy(const std::string &text)
{
    try {
        readText(text);
    } catch (const GcodeError &e) {
        return e.what();
    }
    return "no error";
}

// ---- tool profiles -------------------------------------------------------------------------

struct ProfileCase
{
    const char *name;
    const char *type;
    float diameter;
    float tipDiameter;
    float fluteLength;
    float cornerRadius;
    float halfAngle;
    std::vector<float> radii;
    std::vector<float> heights;
};

class ToolProfile : public ::testing::TestWithParam<ProfileCase>
{
};

// The sizes are asserted before the loop, since the loop indexes the tool's lists with the
// expected count. A wrong sample count therefore stops the test instead of reading past the end.
TEST_P(ToolProfile, SamplesTheCuttingProfile)
{
    const ProfileCase &c = GetParam();
    CncTool tool;
    tool.type = c.type;
    tool.diameter = c.diameter;
    tool.tipDiameter = c.tipDiameter;
    tool.fluteLength = c.fluteLength;
    tool.cornerRadius = c.cornerRadius;
    tool.halfAngle = c.halfAngle;
    tool.buildToolProfile();
    ASSERT_EQ(tool.cuttingRadii.size(), c.radii.size());
    ASSERT_EQ(tool.cuttingHeights.size(), c.heights.size());
    for (std::size_t i = 0; i < c.radii.size(); ++i) {
        EXPECT_NEAR(tool.cuttingRadii[i], c.radii[i], 1e-4) << "sample " << i;
        EXPECT_NEAR(tool.cuttingHeights[i], c.heights[i], 1e-4) << "sample " << i;
    }
}

// Gives n copies of v followed by the tail, for profiles that hold one value over many samples and
// then jump.
std::vector<float> repeated(std::size_t n, float v, std::vector<float> tail = {})
{
    std::vector<float> out(n, v);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Gives count + 1 evenly spaced values, both ends included: steps(12, 3) runs 0, 0.25, 0.5 up to
// 3, thirteen values in all.
std::vector<float> steps(int count, float top)
{
    std::vector<float> out;
    for (int i = 0; i <= count; ++i)
        out.push_back(float(i) * top / float(count));
    return out;
}

// Radius of a ball of radius ball at heights 0 to top above its tip, on the same thirteen heights
// as steps(12, top). With ball 3 and top 2 the last value is sqrt(9 - 1) = 2.828, so a flute
// shorter than the ball stops before the full radius. The max keeps a rounding error from putting
// a negative number under the root.
std::vector<float> ballRadii(float ball, float top)
{
    std::vector<float> out;
    for (float h : steps(12, top))
        out.push_back(std::sqrt(std::max(ball * ball - (ball - h) * (ball - h), 0.0f)));
    return out;
}

// Appends the closing sample, the one at the flute's end above the curved or conical part.
std::vector<float> withTail(std::vector<float> v, float last)
{
    v.push_back(last);
    return v;
}

// A ball of radius 3 under a 10 long flute needs thirteen ball samples and one more at height 10;
// with a flute of 2 the samples simply end at 2. The sharp V-bit reaches radius 3 at height 3 /
// tan(30°) = 5.196. A flute length of 0 still yields two distinct heights, 0 and 0.0001. A corner
// radius of 5 on a tool of radius 2 is cut down to a ball of radius 2.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToolProfile,
    ::testing::Values(
        ProfileCase{"flat_end_without_flute", "flat end", 6, 6, 0, 0, 0, {3, 3}, {0, 0.0001f}},
        ProfileCase{"unknown_kind_is_flat", "drill", 4, 4, 10, 0, 0, {2, 2}, {0, 10}},
        ProfileCase{"ball_nose_short_flute", "ball nose", 6, 6, 2, 0, 0, ballRadii(3, 2),
                    steps(12, 2)},
        ProfileCase{"ball_nose_long_flute", "ball nose", 6, 6, 10, 0, 0,
                    withTail(ballRadii(3, 3), 3), withTail(steps(12, 3), 10)},
        // A tip of 0 is a sharp point: a cone from the axis up to the body, not a cylinder.
        ProfileCase{"sharp_v_bit_is_a_cone", "v-bit", 6, 0, 10, 0, 30,
                    withTail(steps(8, 3), 3), withTail(steps(8, 3 / std::tan(kPi / 6)), 10)},
        ProfileCase{"v_bit_without_half_angle", "engraving", 6, 1, 10, 0, 0, repeated(9, 0.5f, {3}),
                    withTail(repeated(9, 0), 10)},
        ProfileCase{
            "tapered_without_corner_is_flat", "tapered ball nose", 6, 1, 10, 0, 0, {3, 3}, {0, 10}},
        ProfileCase{"tapered_corner_beyond_radius", "tapered ball nose", 4, 1, 2, 5, 0,
                    ballRadii(2, 2), steps(12, 2)}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// A plain TEST, so it does not use the parameterised fixture of the same name. It checks that the
// tool keeps two profiles: the cutting one ends at the flute length, 10, while the outline runs on
// to 11 and closes at the full radius, 3.
TEST(ToolProfile, TaperedOutlineShowsBallAndTaperBeyondTheFlute)
{
    CncTool tool;
    tool.type = "tapered ball nose";
    tool.diameter = 6;
    tool.fluteLength = 10;
    tool.cornerRadius = 1;
    tool.buildToolProfile();
    ASSERT_EQ(tool.cuttingHeights.size(), 21u);
    EXPECT_FLOAT_EQ(tool.cuttingHeights.back(), 10);
    ASSERT_EQ(tool.outlineHeights.size(), 21u);
    EXPECT_FLOAT_EQ(tool.outlineHeights.back(), 11);
    EXPECT_FLOAT_EQ(tool.outlineRadii.back(), 3);
}

// The words are matched whatever their case, and a comment with no known kind falls back to "flat
// end". "Tapered" without "ball" gives "engraving", even where "flat end" also appears.
TEST(ToolKind, CommentWordsGiveTheKind)
{
    EXPECT_EQ(gcode::parseToolKind("(T1 Flat End Mill D=3)"), "flat end");
    EXPECT_EQ(gcode::parseToolKind("(T1 something D=3)"), "flat end");
    EXPECT_EQ(gcode::parseToolKind("(T1 V-Bit D=3)"), "engraving");
    EXPECT_EQ(gcode::parseToolKind("(T1 Ball End Mill D=3)"), "ball nose");
    // A tapered ball nose or end mill also holds the words of a plain ball nose.
    EXPECT_EQ(gcode::parseToolKind("(T1 Tapered Ball Nose D=3)"), "tapered ball nose");
    EXPECT_EQ(gcode::parseToolKind("(T1 Tapered Ball End Mill D=3)"), "tapered ball nose");
    EXPECT_EQ(gcode::parseToolKind("(T1 tapered ball D=3)"), "tapered ball nose");
    EXPECT_EQ(gcode::parseToolKind("(T1 Tapered Flat End D=3)"), "engraving");
}

// ---- motion ---------------------------------------------------------------------------------

struct EndCase
{
    const char *name;
    const char *program;
    std::size_t moves;
    const char *command;
    float x;
};

class ProgramEnd : public ::testing::TestWithParam<EndCase>
{
};

// The count is settled first because back() on an empty list is undefined; a case expecting no
// moves returns before reaching it. Comparing localPosition rather than position keeps the
// placement by extent out of the expected X.
TEST_P(ProgramEnd, LastMoveLandsWhereTheProgramSays)
{
    const EndCase &c = GetParam();
    const CNC cnc = readText(c.program);
    ASSERT_EQ(cnc.moves.size(), c.moves);
    if (c.moves == 0)
        return;
    EXPECT_STREQ(motionWord(cnc.moves.back().command), c.command);
    EXPECT_FLOAT_EQ(cnc.localPosition(cnc.moves.back())[0], c.x);
}

// Expected X values include the work offset and the G92 shift. After G1 X5, G92 X0 makes 5 read as
// 0, so a later X1 lands at 6. In the tool-offset case under a shift, G92 X1 at 5 gives a shift of
// 4, L20 P2 X0 then sets G55 to 1, and G55 X1 lands at 1 + 4 + 1 = 6. G53 leaves both out. Units
// count per line: G91 with an inch and then a millimetre ends at 26.4.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramEnd,
    ::testing::Values(
        EndCase{"incremental", "G91\nG1 X10\nG1 X10\n", 2, "G1", 20},
        EndCase{"last_distance_mode_counts", "G90 G91\nG1 X10\nG1 X10\n", 2, "G1", 20},
        EndCase{"glued_words", "G01X5\n", 1, "G1", 5},
        EndCase{"modal_motion", "G0 X1\nX5\n", 2, "G0", 5},
        EndCase{"no_motion_word_yet", "X5\n", 0, "", 0},
        EndCase{"other_g_word_moves_modally", "G1 X1\nG17 X7\n", 2, "G1", 7},
        EndCase{"arc_without_offsets_is_straight", "G2 X10 Y0\n", 1, "G2", 10},
        EndCase{"comments_removed", "G1 X3 (X9; Y1) ; X8\n", 1, "G1", 3},
        EndCase{"thumbnail_ends_the_read", "G1 X3\n;(thumbnail_image_begin)\nG1 X9\n", 1, "G1", 3},
        EndCase{"inches", "G20\nG1 X1\n", 1, "G1", 25.4f},
        EndCase{"inches_then_millimetres", "G20 G91\nG1 X1\nG21\nG1 X1\n", 2, "G1", 26.4f},
        EndCase{"lowercase_words", "g1 x10\n", 1, "G1", 10},
        EndCase{"lowercase_modal_axis", "G0 X1\ng1 y0\nx7 (Lower Comment x9)\n", 3, "G1", 7},
        EndCase{"lowercase_inches", "g20 g0 x2\n", 1, "G0", 50.8f},
        EndCase{"blank_after_letter", "G1 X 10 Y 2\n", 1, "G1", 10},
        EndCase{"blanks_after_g_letter", "G 0 X1\nG  1\tX\t 4\n", 2, "G1", 4},
        EndCase{"blank_after_lowercase_letter", "g91\ng1 x 3\nx 3\n", 2, "G1", 6},
        EndCase{"shift_does_not_move", "G0 X5 Y5\nG92 X0 Y0\n", 1, "G0", 5},
        EndCase{"shift_moves_later_coordinates", "G1 X5\nG92 X0\nG1 X1\n", 2, "G1", 6},
        EndCase{"shift_dropped", "G1 X5\nG92 X0\nG92.1\nG1 X1\n", 2, "G1", 1},
        EndCase{"shift_in_inches", "G20\nG1 X1\nG92 X0\nG1 X1\n", 2, "G1", 50.8f},
        EndCase{"machine_coordinates_ignore_shift", "G1 X5\nG92 X0\nG53 G1 X2\n", 2, "G1", 2},
        EndCase{"home_point_is_rapid", "G1 X3\nG28 G91 Z0\n", 2, "G0", 3},
        EndCase{"home_point_keeps_motion_mode", "G1 X3\nG28 G91 Z0\nG90 X4\n", 3, "G1", 4},
        EndCase{"offset_setting_does_not_move", "G1 X3\nG10 L2 P1 X9\n", 1, "G1", 3},
        EndCase{"saved_shift_restored", "G1 X5\nG92 X0\nG92.2\nG1 X1\nG92.3\nG1 X1\n", 3, "G1", 6},
        EndCase{"cleared_shift_forgotten", "G1 X5\nG92 X0\nG92.1\nG92.3\nG1 X1\n", 2, "G1", 1},
        EndCase{"work_offset_in_force", "G10 L2 P1 X10\nG1 X1\n", 1, "G1", 11},
        EndCase{"work_offset_selected", "G10 L2 P2 X10\nG1 X1\nG55 G1 X1\n", 2, "G1", 11},
        EndCase{"work_offset_of_the_current_system", "G55\nG10 L2 P0 X3\nG1 X1\n", 1, "G1", 4},
        EndCase{"last_work_offset", "G10 L2 P9 X7\nG59.3 G1 X1\n", 1, "G1", 8},
        EndCase{"work_offset_in_inches", "G20\nG10 L2 P1 X1\nG1 X0\n", 1, "G1", 25.4f},
        EndCase{"work_offset_from_the_tool", "G1 X5\nG10 L20 P1 X0\nG1 X1\n", 2, "G1", 6},
        EndCase{"work_offset_from_the_tool_under_shift",
                "G1 X5\nG92 X1\nG10 L20 P2 X0\nG55 G1 X1\n", 2, "G1", 6},
        EndCase{"machine_coordinates_ignore_work_offset", "G10 L2 P1 X10\nG53 G1 X1\n", 1, "G1",
                1},
        EndCase{"arc_centre_mode_is_no_distance_mode", "G91.1\nG1 X5\nG1 X5\n", 2, "G1", 5}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// Radius 20 makes a half circle 62.8 mm long, drawn in 63 pieces of about 1 mm. Move 31 ends the
// 32nd piece, just past the middle, so its height shows which side the arc ran on.
TEST(CncProgramReader, HalfCircleArcsRunTheirWay)
{
    const CNC g2 = readText("G2 X40 Y0 I20 J0\n");
    ASSERT_EQ(g2.moves.size(), 63u);
    EXPECT_GT(g2.localPosition(g2.moves[31])[1], 19.0f);
    EXPECT_EQ(g2.localPosition(g2.moves.back()), (std::array<float, 3>{40, 0, 0}));
    EXPECT_EQ(g2.moves.back().command, CncMotion::G2);

    const CNC g3 = readText("G3 X40 Y0 I20 J0\n");
    ASSERT_EQ(g3.moves.size(), 63u);
    EXPECT_LT(g3.localPosition(g3.moves[31])[1], -19.0f);

    // In G18 the clockwise sense is seen along Y, which reverses it in X-Z order: the same G2 that
    // rises to +Y in the XY plane dips to -Z here.
    const CNC xz = readText("G18\nG2 X40 Z0 I20 K0\n");
    ASSERT_EQ(xz.moves.size(), 63u);
    EXPECT_LT(xz.localPosition(xz.moves[31])[2], -19.0f);
}

// Equal move counts show that the arc is divided by its size in millimetres, not by the numbers
// written in the program. The points may differ by a rounding, as 25.4 is applied on one side
// only.
TEST(CncProgramReader, InchArcIsTheMillimetreArc)
{
    const CNC inch = readText("G20\nG2 X2 Y0 I1 J0\n");
    const CNC mm = readText("G2 X50.8 Y0 I25.4 J0\n");
    ASSERT_EQ(inch.moves.size(), mm.moves.size());
    for (std::size_t i = 0; i < mm.moves.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(inch.localPosition(inch.moves[i])[k], mm.localPosition(mm.moves[i])[k], 1e-3) << i;
}

// An arc given by R and the box its path must fill. minMoves tells a drawn arc from a straight
// line, and first and second are the axis indices of the plane, 0 and 2 for G18.
struct RadiusArcCase
{
    const char *name;
    const char *program;
    std::size_t minMoves;
    // Extent of the drawn path in the arc's plane: first axis, then second.
    float min1, max1, min2, max2;
    std::size_t first, second;
};

class RadiusArc : public ::testing::TestWithParam<RadiusArcCase>
{
};

TEST_P(RadiusArc, RunsThroughTheCentreTheRadiusGives)
{
    const RadiusArcCase &c = GetParam();
    const CNC cnc = readText(c.program);
    ASSERT_GE(cnc.moves.size(), c.minMoves);
    // The extents start at 0 because each program starts at the origin, and that starting point is
    // not itself a move.
    float lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
    for (const CncMove &move : cnc.moves) {
        lo1 = std::min(lo1, cnc.localPosition(move)[c.first]);
        hi1 = std::max(hi1, cnc.localPosition(move)[c.first]);
        lo2 = std::min(lo2, cnc.localPosition(move)[c.second]);
        hi2 = std::max(hi2, cnc.localPosition(move)[c.second]);
    }
    // The tolerance is wide because the path is sampled: the arc's true peak may fall between two
    // piece ends.
    EXPECT_NEAR(lo1, c.min1, 0.05);
    EXPECT_NEAR(hi1, c.max1, 0.05);
    EXPECT_NEAR(lo2, c.min2, 0.05);
    EXPECT_NEAR(hi2, c.max2, 0.05);
}

// A chord of 10 with R10 puts the centre 8.66 from the chord, so the short arc rises 10 - 8.66 =
// 1.34. R-10 takes the long way round a centre at (5, 8.66), reaching 18.66 in Y and from -5 to 15
// in X. R1 cannot span the chord, which needs at least 5, and gives a straight move to the end
// point.
INSTANTIATE_TEST_SUITE_P(
    CncProgramReader, RadiusArc,
    ::testing::Values(
        RadiusArcCase{"clockwise_half", "G2 X10 Y0 R5\n", 10, 0, 10, 0, 5, 0, 1},
        RadiusArcCase{"counter_clockwise_half", "G3 X10 Y0 R5\n", 10, 0, 10, -5, 0, 0, 1},
        RadiusArcCase{"short_arc", "G2 X10 Y0 R10\n", 10, 0, 10, 0, 1.34f, 0, 1},
        RadiusArcCase{"long_arc", "G2 X10 Y0 R-10\n", 10, -5, 15, 0, 18.66f, 0, 1},
        RadiusArcCase{"inches", "G20 G2 X1 Y0 R0.5\n", 10, 0, 25.4f, 0, 12.7f, 0, 1},
        RadiusArcCase{"xz_plane", "G18 G2 X10 Z0 R5\n", 10, 0, 10, -5, 0, 0, 2},
        RadiusArcCase{"radius_too_short_is_straight", "G2 X10 Y0 R1\n", 1, 0, 10, 0, 0, 0,
                      1}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// An end point equal to the start means a whole turn, not an arc of no length. The circumference
// of 31.4 mm is drawn in 72 pieces of 5 degrees. From the start at the left of the centre (5, 0),
// clockwise climbs to positive Y first, and piece 36 ends at the opposite point, X10.
TEST(CncProgramReader, FullCircleWhenEndMeetsStart)
{
    const CNC cnc = readText("G2 X0 Y0 I5\n");
    ASSERT_EQ(cnc.moves.size(), 72u);
    // Clockwise: the first piece goes to negative y from the leftmost point of the circle.
    EXPECT_GT(cnc.localPosition(cnc.moves[0])[1], 0.0f);
    EXPECT_NEAR(cnc.localPosition(cnc.moves[35])[0], 10.0f, 1e-3);
}

// The circle is about 5.65 million mm long, so a division by length alone would give millions of
// moves. The count is held to 10000 while staying no coarser than the 72 pieces of a small full
// circle.
TEST(CncProgramReader, HugeArcIsBoundedInPieces)
{
    const CNC cnc = readText("G2 X0 Y0 I900000\n");
    EXPECT_LE(cnc.moves.size(), 10000u);
    EXPECT_GE(cnc.moves.size(), 72u);

    // An arc that also turns A: the rotary pieces of its 72 arc pieces share one budget.
    for (int mode : {0, 1}) {
        // Each of the 72 arc pieces turns A by 900000 / 72 = 12500 degrees and would ask for a
        // great many rotary pieces. The upper bound shows that the limit holds for the line as a
        // whole, the lower one that the turn is still split finely, at 100 or more per arc piece
        // on average.
        const std::vector<gcode::CncPiece> turning =
            gcode::CncPieces::all(readText("G1 Y10 A0\nG2 X0 Y10 I5 A900000\n", mode));
        EXPECT_LE(turning.size(), 2u * 10000u + 2u) << "mode " << mode;
        EXPECT_GE(turning.size(), 72u * 100u) << "mode " << mode;
        for (const CncMove &m : turning)
            for (float v : m.position)
                ASSERT_TRUE(std::isfinite(v));
    }
}

// Without an origin record, program zero sits at the stock's corner in X and Y and on its top in
// Z, so Z-3 on a stock 20 high is placed at 17.
TEST(CncProgramReader, StockAndOriginPlaceThePoints)
{
    const CNC raised =
        readText(";@FNK|STOCK|id=cuboid|length=100|width=50|height=20\nG1 X1 Y2 Z-3\n");
    ASSERT_TRUE(raised.hasStock);
    EXPECT_EQ(raised.moves[0].position, (std::array<float, 3>{1, 2, 17}));
    EXPECT_EQ(raised.localPosition(raised.moves[0]), (std::array<float, 3>{1, 2, -3}));

    // The origin is measured from the middle of the stock. Half the sizes, (50, 25, 10), plus
    // (-50, -25, 10) gives (0, 0, 20), the same corner as with no origin record, hence the same
    // placed point.
    const CNC centred = readText(";@FNK|STOCK|id=cuboid|length=100|width=50|height=20\n"
                                 ";@FNK|ORIGIN|id=6|x=-50|y=-25|z=10\nG1 X1 Y2 Z-3\n");
    EXPECT_EQ(centred.moves[0].position, (std::array<float, 3>{1, 2, 17}));

    // A cylinder takes its Y and Z size from the diameter, as width and height are 0 here. Y0 Z0
    // is then the rotation axis in the middle of the box, at 15.
    const CNC cylinder =
        readText(";@FNK|STOCK|id=Cylinder|length=100|width=0|height=0|diameter=30\nG1 X1 A0\n");
    EXPECT_TRUE(cylinder.isCylinder);
    EXPECT_EQ(cylinder.stockBox.max, (std::array<float, 3>{100, 30, 30}));
    EXPECT_EQ(cylinder.moves[0].position, (std::array<float, 3>{1, 15, 15}));

    // Without a stock the program is placed by its own extent.
    const CNC plain = readText("G1 X-5 Y3\nG1 X5 Y4\n");
    EXPECT_EQ(plain.moves[0].position, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(plain.moves[1].position, (std::array<float, 3>{10, 1, 0}));
}

// Flipping needs a size to flip within, and here no stock gives one. The read must still come out
// with usable numbers, not NaN or infinity.
TEST(CncProgramReader, FlippedWithoutStockStaysFinite)
{
    CNC cnc;
    cnc.flipped = true;
    cnc.readCncText("G1 X3 Y4 Z-1\n", "flipped");
    ASSERT_EQ(cnc.moves.size(), 1u);
    for (float v : cnc.moves[0].position)
        EXPECT_TRUE(std::isfinite(v));
}

// One way of placing a program: the header lines in front of it and the flags set on the CNC
// before the read.
struct WorkCoordinatesCase
{
    const char *name;
    std::string header;
    bool yUp;
    bool flipped;
    // A0 words: the rotary road, which places after the split.
    bool rotary;
};

// Taken back from their places on the stock, the moves' points are the program's own however
// the read placed them: within a rounding of the placed coordinate.
TEST(CncProgramReader, WorkCoordinatesComeBackFromEveryPlacement)
{
    const std::string stock = ";@FNK|STOCK|id=cuboid|length=100|width=50|height=20\n";
    const std::string origin = ";@FNK|ORIGIN|x=-3.5|y=4.25|z=1.5\n";
    const std::vector<WorkCoordinatesCase> cases = {
        {"stock", stock, false, false, false},
        {"stockAndOrigin", stock + origin, false, false, false},
        {"extent", "", false, false, false},
        {"yUp", stock + origin, true, false, false},
        {"flipped", stock + origin, false, true, false},
        {"flippedWithoutOrigin", stock, false, true, false},
        {"rotary", stock, false, false, true},
    };
    // The program's own end points, one for each line that moves. They are uneven on purpose of
    // the check: a value such as 123.457 has no exact float, so placing it and taking it back has
    // to round.
    const std::vector<std::array<float, 3>> ends = {
        {0.001f, -7.3f, -1.25f}, {123.457f, 0.5f, 3}, {130.457f, 7.5f, 3}};
    for (const WorkCoordinatesCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = c.rotary ? " A0" : "";
        CNC cnc;
        cnc.yUp = c.yUp;
        cnc.flipped = c.flipped;
        cnc.readCncText(c.header + "T1\nG1 X0.001 Y-7.3 Z-1.25" + a + "\nG1 X123.457 Y0.5 Z3" + a +
                            "\nG2 X130.457 Y7.5 I0 J7" + a + "\n",
                        "work.nc");
        // The A word itself must have switched the rotary flag on; it is not set beforehand here.
        ASSERT_EQ(cnc.rotary, c.rotary);
        ASSERT_FALSE(cnc.moves.empty());
        // The last move of each line ends where the line does.
        for (std::size_t i = 0; i < cnc.moves.size(); ++i) {
            const CncMove &move = cnc.moves[i];
            // The arc line gives many moves with one source line, and only the last of them lies
            // on the programmed end point.
            if (i + 1 < cnc.moves.size() && cnc.moves[i + 1].sourceLine == move.sourceLine)
                continue;
            // After the header's lines and the tool line.
            const std::size_t line = move.sourceLine - 2 -
                                     std::size_t(std::count(c.header.begin(), c.header.end(), '\n'));
            ASSERT_LT(line, ends.size()) << "move " << i;
            const std::array<float, 3> local = cnc.localPosition(move);
            // Between 128 and 256 neighbouring floats lie about 1.5e-5 apart, so 2e-5 leaves room
            // for a single rounding step at X130.457.
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(local[k], ends[line][k], 2e-5) << "line " << line << ", axis " << k;
            // The point was placed somewhere else unless the placement is no shift at all.
            EXPECT_NE(move.position, local) << "line " << line;
        }
    }
}

// A refused read keeps its moves as read: their work coordinates are their positions, whatever
// the read before placed.
TEST(CncProgramReader, RefusedReadTakesNoEarlierPlacement)
{
    CNC cnc;
    cnc.readCncText(";@FNK|STOCK|id=cuboid|length=100|width=50|height=20\nG1 X1 Y2 Z-3\n", "a");
    // Makes sure the first read really placed its move, at Z 17 for Z-3; otherwise the checks
    // after the refused read would prove nothing.
    ASSERT_NE(cnc.moves[0].position, cnc.localPosition(cnc.moves[0]));
    // The error comes on the second line, so the first line's move is already stored when the read
    // stops, before any placement is applied.
    EXPECT_THROW(cnc.readCncText("G1 X1 Y2 Z-3\nG1 X5000000\n", "b"), GcodeError);
    ASSERT_EQ(cnc.moves.size(), 1u);
    EXPECT_EQ(cnc.moves[0].position, (std::array<float, 3>{1, 2, -3}));
    EXPECT_EQ(cnc.localPosition(cnc.moves[0]), cnc.moves[0].position);
}

// In laser mode a G1 with the beam off becomes a G0 of power 0. After M3 the S word sets the power
// for its own line only: 0.5, then 1 on the line without S, 500 held to 1 and -2 held to 0. The
// run's tool number is 321 until M322, which brings back T4. A T word also ends laser mode, as T2
// does.
TEST(CncProgramReader, LaserModeSwitchesMovesAndPower)
{
    const CNC cnc = readText("T4\nM321\nG1 X10\nM3\nG1 X10 S0.5\nG1 X10\nG1 X10 S500\n"
                             "G1 X10 S-2\nM322\nG1 X11\nM321\nT2\nG1 X12\n");
    ASSERT_EQ(cnc.moves.size(), 7u);
    EXPECT_EQ(cnc.moves[0].command, CncMotion::G0);
    EXPECT_EQ(cnc.moves[0].power, 0.0f);
    EXPECT_EQ(cnc.runAt(0).toolNumber, 321);
    EXPECT_EQ(cnc.moves[1].command, CncMotion::G1);
    EXPECT_EQ(cnc.moves[1].power, 0.5f);
    EXPECT_TRUE(cnc.moves[1].laserOn);
    EXPECT_EQ(cnc.moves[2].power, 1.0f);
    EXPECT_EQ(cnc.moves[3].power, 1.0f);
    EXPECT_EQ(cnc.moves[4].power, 0.0f);
    EXPECT_EQ(cnc.runAt(5).toolNumber, 4);
    EXPECT_FALSE(cnc.runAt(5).laserMode);
    EXPECT_EQ(cnc.runAt(6).toolNumber, 2);
    EXPECT_FALSE(cnc.runAt(6).laserMode);
    // T4 and T2 have no description and so add nothing to the table; the one entry is the laser
    // tool that M321 supplies.
    ASSERT_EQ(cnc.tools.size(), 1u);
    EXPECT_EQ(cnc.tools[0].type, "laser");
    EXPECT_THAT(cnc.tools[0].cuttingRadii, ElementsAre(0.2f, 0.2f));
}

// Two records for tool 3 both stay in the list, but the index points to the later one, and the T3
// comment does not replace it. Comments make a tool only with a diameter above 0 and at the start
// of a line, so T6 and T7 are left out. That leaves four: both T3 records, T5 and 321.
TEST(CncProgramReader, ToolTableFollowsRecordsAndComments)
{
    const CNC cnc = readText(";@FNK|TOOL|number=3|id=a|name=First|type=Ball Nose|diameter=4"
                             "|flutelength=8\n"
                             ";@FNK|TOOL|number=3|id=b|name=Second|type=Flat End|diameter=2\n"
                             "(T3 other D=6)\n"
                             "(T5 V-bit engraver D=3.175 FL=2 SL=12)\n"
                             "(T6 no diameter D=0)\n"
                             "G1 X10 (T7 D=3)\n"
                             ";@FNK|TOOL|number=321|type=laser|diameter=1\nM321\n");
    ASSERT_EQ(cnc.tools.size(), 4u);
    EXPECT_EQ(cnc.tools[cnc.toolIndex.at(3)].id, "b");
    EXPECT_EQ(cnc.tools[0].type, "ball nose");
    const CncTool &t5 = cnc.tools[cnc.toolIndex.at(5)];
    EXPECT_EQ(t5.id, "T5");
    EXPECT_EQ(t5.name, "T5 V-bit engraver D=3.175 FL=2 SL=12");
    EXPECT_EQ(t5.type, "engraving");
    // A comment without a tip size uses D for the tip as well.
    EXPECT_FLOAT_EQ(t5.tipDiameter, 3.175f);
    EXPECT_FLOAT_EQ(t5.stickLength, 12);
    EXPECT_EQ(cnc.toolIndex.count(6), 0u);
    EXPECT_EQ(cnc.toolIndex.count(7), 0u);
    // A record for 321 is used in place of the laser tool that M321 would otherwise supply, whose
    // radius is 0.2.
    EXPECT_EQ(cnc.tools[cnc.toolIndex.at(321)].diameter, 1.0f);
    EXPECT_EQ(cnc.moves.size(), 1u);
}

// Words after a tool comment on the same line are not run: G1 X9 gives no move.
TEST(CncProgramReader, ToolCommentIsConsumedWhole)
{
    const CNC cnc = readText("G0 X1\n(T1 D=3) G1 X9\n");
    ASSERT_EQ(cnc.moves.size(), 1u);
    EXPECT_EQ(cnc.tools.size(), 1u);
}

// A cut starts at the first G1 after a rapid or after a tool change. A following G1 continues it,
// and a G0 itself is not flagged.
TEST(CncProgramReader, StartFlagsOpenCuttingRuns)
{
    const CNC cnc = readText("T1\nG1 X1\nG1 X2\nG0 Z5\nG1 Z0\nT2\nG1 X3\n");
    ASSERT_EQ(cnc.moves.size(), 5u);
    std::vector<bool> flags;
    for (const CncMove &m : cnc.moves)
        flags.push_back(m.startsCut);
    EXPECT_THAT(flags, ElementsAre(true, false, false, true, true));
}

// The moves of a large read are kept in blocks, each block after the first large one made
// ready while the one before fills: every move must come out once, in order, as read.
TEST(CncProgramReader, MovesOfManyBlocksComeOutInOrder)
{
    // The moduli 997, 1009 and 7 share no factor, so a point repeats only after 7041811 moves.
    // Within 1200000 moves each point is unique, and a lost, doubled or swapped move shows up at
    // once.
    const int count = 1200000;
    std::string text = "T1\n";
    for (int i = 0; i < count; ++i) {
        text += "G1 X" + std::to_string(i % 997) + " Y" + std::to_string(i % 1009) + " Z-" +
                std::to_string(i % 7) + '\n';
        if (i % 300000 == 0)
            text += i % 600000 == 0 ? "T2\n" : "T1\n";
    }
    const CNC cnc = readText(text);
    ASSERT_EQ(cnc.moves.size(), std::size_t(count));
    std::uint64_t line = 1;
    for (int i = 0; i < count; ++i) {
        line += i % 300000 == 1 ? 2 : 1;
        const CncMove &move = cnc.moves[std::size_t(i)];
        const std::array<float, 3> expected{float(i % 997), float(i % 1009), -float(i % 7)};
        ASSERT_EQ(cnc.localPosition(move), expected) << "move " << i;
        ASSERT_EQ(move.sourceLine, line) << "move " << i;
        // The tool lines follow moves 0, 300000, ...: T2, T1, T2, T1.
        ASSERT_EQ(cnc.runOf(move).toolNumber, i > 0 && (i - 1) / 300000 % 2 == 0 ? 2 : 1) << "move " << i;
    }
}

// Moves waiting to be made keep their line and motion in few bits: every move must still come
// out with the line it was read on, where motions change on every line over many blocks, and
// where tens of thousands of comment lines lie between two moves of the same motion.
TEST(CncProgramReader, MovesKeepTheirLinesAcrossLongGapsAndChangingMotions)
{
    struct Expected
    {
        std::uint64_t line;
        CncMotion motion;
        std::int32_t toolpath;
    };
    std::vector<Expected> expected;
    std::string text = "T1\n";
    std::uint64_t line = 1;
    std::int32_t toolpath = 0;
    // Writes one move and records what should be read back, in step with the text. The line
    // counter is raised before it is stored, since it holds the last line already written.
    const auto addMove = [&](CncMotion motion) {
        const std::size_t i = expected.size();
        text += std::string(motion == CncMotion::G0 ? "G0" : "G1") + " X" +
                std::to_string(i % 1999) + " Y" + std::to_string(i % 7) + '\n';
        expected.push_back({++line, motion, toolpath});
    };
    // Adds comment lines that make no move but still count as lines.
    const auto addGap = [&](int lines) {
        for (int k = 0; k < lines; ++k)
            text += "(gap)\n";
        line += std::uint64_t(lines);
    };
    // Motions taking turns over more than two blocks of waiting moves, a toolpath now and then.
    for (int i = 0; i < 90000; ++i) {
        if (i % 25000 == 0) {
            ++toolpath;
            text += ";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(toolpath) + "\n";
            ++line;
        }
        addMove(i % 3 == 0 ? CncMotion::G0 : CncMotion::G1);
    }
    // One motion across gaps of either side of 65536 lines.
    for (const int gap : {65534, 65535, 65536, 70000, 1, 131072}) {
        addGap(gap);
        addMove(CncMotion::G1);
        addMove(CncMotion::G1);
    }
    const CNC cnc = readText(text);
    ASSERT_EQ(cnc.moves.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CncMove &move = cnc.moves[i];
        ASSERT_EQ(move.sourceLine, expected[i].line) << "move " << i;
        ASSERT_EQ(move.command, expected[i].motion) << "move " << i;
        ASSERT_EQ(cnc.runOf(move).toolpathNumber, expected[i].toolpath) << "move " << i;
        ASSERT_EQ(cnc.localPosition(move)[0], float(i % 1999)) << "move " << i;
    }
}

// A move keeps its line in 32 bits: a line beyond them refuses the program with its number
// instead of giving the move another line.
TEST(CncProgramReader, MoveLinesBeyondThirtyTwoBitsAreRefused)
{
    const std::int64_t last = std::int64_t(UINT32_MAX);
    EXPECT_EQ(GcodeText::moveLine(1), 1u);
    EXPECT_EQ(GcodeText::moveLine(last), UINT32_MAX);
    // Cut down to 32 bits, the first two values would become 0 and INT64_MAX would become
    // UINT32_MAX, which looks like a good line. The error has to carry the full 64-bit number.
    for (const std::int64_t line : {last + 1, last * 2 + 2, INT64_MAX}) {
        try {
            GcodeText::moveLine(line);
            ADD_FAILURE() << "line " << line << " was taken";
        } catch (const GcodeError &e) {
            EXPECT_EQ(e.line(), line);
            EXPECT_THAT(e.what(), HasSubstr("too many lines"));
        }
    }
}

// ---- rotary ---------------------------------------------------------------------------------

TEST(CncProgramReader, RotaryMovesSplitByTravelAtTheRadius)
{
    const std::string program = "G1 Y10 A0\nG1 A90\n";
    const CNC sequential = readText(program, 0);
    ASSERT_EQ(sequential.moves.size(), 107u);
    EXPECT_EQ(sequential.moves[1].position, sequential.moves[0].position);
    EXPECT_NEAR(sequential.aAt(sequential.moves.size() - 1), 90.0f, 1e-4);
    EXPECT_NEAR(sequential.localPosition(sequential.moves.back())[2], -10.0f, 1e-4);

    const std::vector<gcode::CncPiece> inPlace = gcode::CncPieces::all(readText(program, 1));
    ASSERT_EQ(inPlace.size(), 106u);
    for (std::size_t i = 1; i < inPlace.size(); ++i)
        EXPECT_EQ(inPlace[i].position, sequential.moves[i + 1].position) << i;
}

// The in-place split gives the sequential split's moves, less the repeated points.
TEST(CncProgramReader, InPlaceSplitMatchesSequentialWithoutRepeats)
{
    const std::string program = ";@FNK|TOOLPATH_START|toolpath_number=1\nT1\nG0 Y12 A0\n"
                                "G1 X3 A45\nG1 X6 A-30\nT2\nG1 X8 A10\nG1 X9 A20\n"
                                ";@FNK|TOOLPATH_START|toolpath_number=2\nG1 X2 Y8\nG1 A5\n";
    const CNC sequential = readText(program, 0);
    const std::vector<gcode::CncPiece> inPlace = gcode::CncPieces::all(readText(program, 1));
    // Builds the expected list from the sequential read by dropping a point that equals the last
    // kept one but belongs to another line, which is the repeated start of a split. Equal points
    // within one line are kept.
    std::vector<gcode::CncPiece> expected{sequential.pieceAt(0)};
    for (std::size_t i = 1; i < sequential.moves.size(); ++i) {
        const gcode::CncPiece m = sequential.pieceAt(i);
        if (sequential.localPosition(m) == sequential.localPosition(expected.back()) &&
            m.sourceLine != expected.back().sourceLine) {
            // A repeated start keeps its start flag on the next piece of its line.
            continue;
        }
        expected.push_back(m);
    }
    ASSERT_EQ(inPlace.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(inPlace[i].position, expected[i].position) << i;
        EXPECT_EQ(inPlace[i].sourceLine, expected[i].sourceLine) << i;
        EXPECT_FLOAT_EQ(inPlace[i].a, expected[i].a) << i;
    }
    // Pairs across a tool change or a new toolpath are not split.
    const auto lineSeven = [](const auto &moves) {
        std::size_t count = 0;
        for (const CncMove &m : moves)
            count += m.sourceLine == 7;
        return count;
    };
    EXPECT_EQ(lineSeven(sequential.moves), 1u);
    EXPECT_EQ(lineSeven(inPlace), 1u);
}

// An A word marks the moves of its own toolpath as rotary, from the toolpath's start on, even
// when an earlier toolpath of the same number made the same kind of moves; moves before that
// start and after the next keep the flag clear.
TEST(CncProgramReader, AWordMarksOnlyItsOwnToolpath)
{
    const std::string program = ";@FNK|TOOLPATH_START|toolpath_number=1\nT1\nG1 X1\nG1 X2\n"
                                ";@FNK|TOOLPATH_START|toolpath_number=1\nG1 X3\nG1 X4\n"
                                "G1 X5 A0\n;@FNK|TOOLPATH_START|toolpath_number=2\nG1 X6\n";
    for (const int mode : {0, 1}) {
        const CNC cnc = readText(program, mode);
        ASSERT_FALSE(cnc.moves.empty());
        for (const CncMove &m : cnc.moves)
            EXPECT_EQ(cnc.runOf(m).rotaryToolpath, m.sourceLine >= 6 && m.sourceLine <= 8)
                << "mode " << mode << ", line " << m.sourceLine;
    }
}

// Opening a file decides the rotary flag from the file alone, while reading text keeps what the
// caller set. The inner block closes the stream, so the file is written out before it is opened
// for reading.
TEST(CncProgramReader, FileReadClearsRotaryTextReadKeepsIt)
{
    const std::string path = ::testing::TempDir() + "cnc_reader_rotary.nc";
    {
        std::ofstream out(path, std::ios::binary);
        out << "G1 X1\n";
    }
    CNC file;
    file.rotary = true;
    file.openCncFile(path);
    EXPECT_FALSE(file.rotary);
    EXPECT_EQ(file.sourceName, path);

    CNC text;
    text.rotary = true;
    text.readCncText("G1 X1\n", "name");
    EXPECT_TRUE(text.rotary);
    EXPECT_EQ(text.sourceName, "name");
}

TEST(CncProgramReader, MissingFileNamesThePath)
{
    CNC cnc;
    // Stands for moves left from an earlier read; they must be gone even though the new file could
    // not be opened.
    cnc.moves.resize(3);
    try {
        cnc.openCncFile("/nonexistent/dir/p.nc");
        FAIL() << "no error";
    } catch (const GcodeError &e) {
        EXPECT_THAT(e.what(), HasSubstr("failed to open CNC file: /nonexistent/dir/p.nc"));
    }
    EXPECT_TRUE(cnc.moves.empty());
}

TEST(CncProgramReader, BadNumbersEndTheReadWithTheirLine)
{
    EXPECT_THAT(thrownBy("G99999999999 X1\n"), HasSubstr("stoi argument out of range"));
    EXPECT_THAT(thrownBy(";@FNK|TOOL|number=abc\n"), HasSubstr("invalid stoi argument"));
    EXPECT_THAT(thrownBy("G1 X9999999\n"), HasSubstr("coordinate beyond the machine range"));
    EXPECT_THAT(thrownBy("G91\n" +
                         [] {
                             std::string s;
                             for (int i = 0; i < 3; ++i)
                                 s += "G1 X999999\n";
                             return s;
                         }()),
                HasSubstr("coordinate beyond the machine range (line 3)"));
}

// A three-line program whose second line holds the bad number. lastX is the X written on the third
// line, and note is part of the one note expected.
struct BadWordCase
{
    const char *name;
    std::string text;
    float lastX;
    const char *note;
};

class BadWordLine : public ::testing::TestWithParam<BadWordCase>
{
};

// One bad number skips its line only: the moves around it stay, the note names line and word.
TEST_P(BadWordLine, IsSkippedWithANote)
{
    const BadWordCase &c = GetParam();
    CNC cnc;
    std::istringstream in(c.text);
    ASSERT_NO_THROW(gcode::parseCncProgram(cnc, in, "test.nc", 0));
    ASSERT_EQ(cnc.moves.size(), 2u);
    // Compares the distance between the two remaining moves. The first is at X1 in each case, so
    // the difference must be lastX - 1, which also shows that the skipped line left no trace in
    // the position.
    EXPECT_FLOAT_EQ(cnc.localPosition(cnc.moves.back())[0] - cnc.localPosition(cnc.moves.front())[0],
                    c.lastX - 1.0f);
    EXPECT_EQ(cnc.moves.back().sourceLine, 3u);
    EXPECT_EQ(cnc.skippedLines, 1);
    EXPECT_THAT(cnc.notes(), ElementsAre(HasSubstr(c.note)));
}

// A one followed by 5000 zeros overflows a float, and the good Y2 on that line is dropped along
// with it. A bad arc offset skips its line as well; the arc does not turn into a straight move to
// X2.
INSTANTIATE_TEST_SUITE_P(
    CncProgramReader, BadWordLine,
    ::testing::Values(BadWordCase{"BareSign", "G1 X1\nG1 X-\nG1 X3\n", 3,
                                  "line 2: skipped: invalid stof argument (X)"},
                      BadWordCase{"ManyDigits",
                                  "G1 X1\nG1 Y2 X1" + std::string(5000, '0') + "\nG1 X4\n", 4,
                                  "line 2: skipped: stof argument out of range (X)"},
                      BadWordCase{"BadArcOffset", "G1 X1\nG2 X2 I-\nG1 X5\n", 5,
                                  "line 2: skipped: invalid stof argument (I)"}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// Unlike a bad tool number, a bad float in a header record is replaced quietly: text, infinity and
// an empty value give an origin of 0, and the record still counts as an origin. A bad tip diameter
// takes the tool's diameter, 4.
TEST(CncProgramReader, HeaderFloatsFallBackToDefaults)
{
    const CNC cnc = readText(";@FNK|ORIGIN|x=abc|y=inf|z=\n;@FNK|TOOL|number=2|diameter=4"
                             "|tipdiameter=-\n");
    EXPECT_TRUE(cnc.hasOrigin);
    EXPECT_EQ(cnc.origin, (std::array<float, 3>{0, 0, 0}));
    ASSERT_EQ(cnc.tools.size(), 1u);
    EXPECT_FLOAT_EQ(cnc.tools[0].tipDiameter, 4);
}

// ---- drilling cycles ---------------------------------------------------------------------

struct CycleCase
{
    const char *name;
    std::string program;
    // The moves of the cycle line (the last line that moves), as "G0 x y z".
    std::vector<std::string> moves;
};

class DrillingCycle : public ::testing::TestWithParam<CycleCase>
{
};

// Writes a move as its motion word and program coordinates. The stream prints six significant
// digits, which hides float rounding: a depth stored as about -0.946 compares equal to "-0.946".
std::string described(const CNC &cnc, const CncMove &m)
{
    const std::array<float, 3> local = cnc.localPosition(m);
    std::ostringstream out;
    out << motionWord(m.command) << ' ' << local[0] << ' ' << local[1] << ' ' << local[2];
    return out.str();
}

// Rapid over the hole, rapid to R, feed to the bottom, out to R or the starting level; pecks
// come back up; incremental lines repeat the hole.
TEST_P(DrillingCycle, RunsAsAController)
{
    const CycleCase &c = GetParam();
    const CNC cnc = readText(c.program);
    ASSERT_FALSE(cnc.moves.empty());
    // Only the last line that moved is compared, so the moves that set up the starting level stay
    // out of the expected lists.
    const std::uint64_t line = cnc.moves.back().sourceLine;
    std::vector<std::string> moves;
    for (const CncMove &m : cnc.moves)
        if (m.sourceLine == line)
            moves.push_back(described(cnc, m));
    EXPECT_EQ(moves, c.moves);
}

// With Q1.2 the pecks reach -1.2, -2.4 and then -3, the last one shortened to the bottom. G83 goes
// up to R and rapids back to 0.254 above the depth already cut, -1.2 + 0.254 = -0.946; G73 only
// backs off by that amount. In G91, R counts from the starting level and Z from R: from 5, R-1 is
// 4 and Z-3 is 1. G98 returns to the starting level, but not below R.
INSTANTIATE_TEST_SUITE_P(
    CncProgramReader, DrillingCycle,
    ::testing::Values(
        CycleCase{"BackToTheStartingLevel",
                  "G0 Z5\nG98 G81 X10 Y10 Z-2 R1\n",
                  {"G0 10 10 5", "G0 10 10 1", "G1 10 10 -2", "G0 10 10 5"}},
        CycleCase{"BackToR",
                  "G0 Z5\nG99 G81 X10 Y10 Z-2 R1\n",
                  {"G0 10 10 5", "G0 10 10 1", "G1 10 10 -2", "G0 10 10 1"}},
        CycleCase{"NextHoleFromR",
                  "G0 Z5\nG99 G82 X10 Y10 Z-2 R1 P0.5\nX20\n",
                  {"G0 20 10 1", "G1 20 10 -2", "G0 20 10 1"}},
        CycleCase{"StartBelowRRisesFirst",
                  "G0 Z-1\nG98 G81 X4 Z-2 R1\n",
                  {"G0 0 0 1", "G0 4 0 1", "G1 4 0 -2", "G0 4 0 1"}},
        CycleCase{"DeepHolePecks",
                  "G0 Z5\nG99 G83 X0 Y0 Z-3 R0 Q1.2\n",
                  {"G0 0 0 0", "G1 0 0 -1.2", "G0 0 0 0", "G0 0 0 -0.946", "G1 0 0 -2.4",
                   "G0 0 0 0", "G0 0 0 -2.146", "G1 0 0 -3", "G0 0 0 0"}},
        CycleCase{"ChipBreakingPecks",
                  "G0 Z5\nG98 G73 X0 Y0 Z-3 R0 Q1.2\n",
                  {"G0 0 0 0", "G1 0 0 -1.2", "G0 0 0 -0.946", "G1 0 0 -2.4", "G0 0 0 -2.146",
                   "G1 0 0 -3", "G0 0 0 5"}},
        CycleCase{"BoringFeedsOut",
                  "G0 Z5\nG98 G85 X2 Z-2 R1\n",
                  {"G0 2 0 5", "G0 2 0 1", "G1 2 0 -2", "G1 2 0 1", "G0 2 0 5"}},
        CycleCase{"DwellBoringFeedsOut",
                  "G0 Z5\nG99 G89 X2 Z-2 R1 P1\n",
                  {"G0 2 0 5", "G0 2 0 1", "G1 2 0 -2", "G1 2 0 1"}},
        CycleCase{"IncrementalRepeats",
                  "G0 Z5\nG91 G99 G81 X5 Z-3 R-1 L3\n",
                  {"G0 5 0 5", "G0 5 0 4", "G1 5 0 1", "G0 5 0 4", "G0 10 0 4", "G1 10 0 1",
                   "G0 10 0 4", "G0 15 0 4", "G1 15 0 1", "G0 15 0 4"}},
        CycleCase{"IncrementalBackToTheStartingLevel",
                  "G0 Z5\nG91 G98 G81 X5 Z-3 R-1 L2\n",
                  {"G0 5 0 5", "G0 5 0 4", "G1 5 0 1", "G0 5 0 5", "G0 10 0 5", "G0 10 0 4",
                   "G1 10 0 1", "G0 10 0 5"}},
        CycleCase{"Inches",
                  "G20 G0 Z0.5\nG99 G81 X1 Z-0.1 R0.1\n",
                  {"G0 25.4 0 12.7", "G0 25.4 0 2.54", "G1 25.4 0 -2.54", "G0 25.4 0 2.54"}},
        CycleCase{
            "FeedWordAloneDrillsNothing", "G0 Z5\nG99 G81 X1 Z-1 R1\nF100\nG0 Z9\n", {"G0 1 0 9"}},
        CycleCase{
            "CancelledCycleDrillsNothing", "G0 Z5\nG81 X1 Z-1 R1\nG80\nX5\nG0 Z9\n", {"G0 1 0 9"}},
        CycleCase{"ShiftedByTheWorkOffset",
                  "G10 L2 P1 X100 Z10\nG0 Z5\nG99 G81 X1 Z-1 R1\n",
                  {"G0 101 0 15", "G0 101 0 11", "G1 101 0 9", "G0 101 0 11"}}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

TEST(CncProgramReader, CycleLineStaysWithinItsMoveBudget)
{
    // A huge repeat count over a deep hole in tiny pecks costs fewer holes and larger pecks,
    // not memory without end.
    const CNC cnc = readText("G0 Z5\nG91 G99 G83 X0.01 Z-1000 R-1 Q0.0001 L9999\n");
    EXPECT_LE(cnc.moves.size(), 10001u);
    EXPECT_GT(cnc.moves.size(), 1000u);
    EXPECT_FLOAT_EQ(cnc.localPosition(cnc.moves.back())[2], 4);
}

} // namespace

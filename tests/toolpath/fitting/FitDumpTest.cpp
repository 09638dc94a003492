/*
 * Checks the text forms of fitting data: point groups are written and read back, foreign or
 * damaged text is parsed, and fitted segments are turned into G-code. The reader tests pin down
 * which lines count as points, when a new group begins and what the output holds after a refusal.
 * The G-code test compares the whole text, so number format and line order are fixed too.
 */
#include <toolpath/fitting/FitDumpFormat.h>

#include <gtest/gtest.h>

#include <string>

namespace fitdump {

using toolpath::ArcFitterSegment;
using toolpath::PointGroups;

// A quarter turn of radius 10 about the origin, starting at Z 1. An endZ of 1 keeps it flat;
// another value makes it helical.
ArcFitterSegment arcSegment(toolpath::MoveType type, float endZ)
{
    ArcFitterSegment s;
    s.path_type = type;
    s.arc_start_point = {10, 0, 1};
    s.arc_end_point = {0, 10, endZ};
    s.arc_center = {0, 0, 1};
    s.arc_radius = 10;
    s.arc_start_index = 0;
    s.arc_end_index = 9;
    return s;
}

TEST(FitDumpFormat, PointGroupsReadBackAsWritten)
{
    // Values such as 0.1f and 1e-7f need enough written digits to come back as the same float,
    // since the groups are compared exactly.
    const PointGroups groups{{{1.25f, -2.5f, 0.1f}, {3, 4, 5}}, {{-0.3f, 1e-7f, 1234.5678f}}};
    const std::string text = toolpath::formatPointGroups(groups);
    EXPECT_EQ(text.substr(0, text.find('\n')), "point_group_ 0(count:2):");
    PointGroups back;
    ASSERT_TRUE(toolpath::parsePointGroups(text, back));
    EXPECT_EQ(back, groups);
}

TEST(FitDumpFormat, ReaderTakesWorkbenchFilesAndSkipsWhatIsNoPoint)
{
    struct Case
    {
        const char *name;
        std::string text;
        PointGroups groups;
    };
    // A header without points leaves no group behind, and numbers after the third on a line are
    // ignored. In the last case 1e60 is a valid number but too large for a float, so its line is
    // skipped like the others, and the final line counts without a newline.
    const Case cases[] = {
        {"headers only", "point_group_ 0(count:0):\npath_ 1\n", {}},
        {"blank lines between points", "point_group_ 0(count:2):\n\n 1 2 3\n\n\t4 5 6\n",
         {{{1, 2, 3}, {4, 5, 6}}}},
        {"workbench path file", "path_ 0 feed\n1 2 3 0.5 9\npath_ 1\n7 8 9 1 1\n",
         {{{1, 2, 3}}, {{7, 8, 9}}}},
        {"no header, CRLF", "1 2 3\r\n4 5 6\r\n", {{{1, 2, 3}, {4, 5, 6}}}},
        {"lines that are no point", "1 2\nx 1 2 3\n1 2 nan\n1 2 inf\n1 2 1e60\n+1 -2 3e0", {{{1, -2, 3}}}},
    };
    for (const Case &c : cases) {
        // Starts with an old point to show that the reader replaces the content instead of
        // appending to it.
        PointGroups back{{{9, 9, 9}}};
        EXPECT_TRUE(toolpath::parsePointGroups(c.text, back)) << c.name;
        EXPECT_EQ(back, c.groups) << c.name;
    }
}

TEST(FitDumpFormat, ReaderRefusesMorePointsThanItsBound)
{
    std::string text;
    for (int k = 0; k < 11; ++k)
        text += "1 2 3\n";
    PointGroups back;
    // The bound is inclusive: 11 points pass with 11 and fail with 10. The second call gets the
    // groups of the first, so an empty result shows that a refusal clears them.
    EXPECT_TRUE(toolpath::parsePointGroups(text, back, 11));
    EXPECT_FALSE(toolpath::parsePointGroups(text, back, 10));
    EXPECT_TRUE(back.empty());
}

TEST(FitDumpFormat, GcodeWritesZOnlyOnHelicalArcs)
{
    ArcFitterSegment line;
    line.path_type = toolpath::Linear_move;
    line.polyline_point = {{0, 0, 1}, {10, 0, 1}};
    const std::string g = toolpath::formatFittedGcode(
        {line, arcSegment(toolpath::Arc_move_ccw, 1), arcSegment(toolpath::Arc_move_cw, 2)});
    EXPECT_EQ(g, "G90 G21\n"
                 "G1 X0.0000000 Y0.0000000 Z1.0000000\n"
                 "G1 X10.0000000 Y0.0000000 Z1.0000000\n"
                 "G0 X10.0000000 Y0.0000000 Z1.0000000\n"
                 "G3 X0.0000000 Y10.0000000 I-10.0000000 J0.0000000\n"
                 "G0 X10.0000000 Y0.0000000 Z1.0000000\n"
                 "G2 X0.0000000 Y10.0000000 I-10.0000000 J0.0000000 Z2.0000000\n");
}

} // namespace fitdump

#include <gcode/text/GcodeError.h>
#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/GcodeViewer.h>
#include <gcode/reader/MachineVariableTable.h>

#include <support/CaseName.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <istream>
#include <iterator>
#include <streambuf>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Box = std::array<float, 6>;

Box publishedBounds()
{
    MachineVariableTable &vars = gcode::CNC::vars();
    return {float(vars.value("xmin")), float(vars.value("ymin")), float(vars.value("zmin")),
            float(vars.value("xmax")), float(vars.value("ymax")), float(vars.value("zmax"))};
}

struct ViewerCase
{
    const char *name;
    const char *program;
    std::int32_t totalLines;
    float totalDistance;
    Box bounds;
    std::vector<std::int32_t> tools;
    std::vector<std::int32_t> toolpaths;
    std::size_t drawnVertices;
    std::size_t segments;
    float seconds;
};

class ViewerLoad : public ::testing::TestWithParam<ViewerCase>
{
};

TEST_P(ViewerLoad, CountsBoundsEstimateAndCollections)
{
    const ViewerCase &c = GetParam();
    GcodeViewer viewer;
    viewer.loadText(c.program);
    EXPECT_FALSE(viewer.loading);
    EXPECT_EQ(viewer.totalLines(), c.totalLines);
    EXPECT_NEAR(viewer.totalDistance(), c.totalDistance, 1e-4);
    EXPECT_EQ(publishedBounds(), c.bounds);
    EXPECT_EQ(viewer.toolNumbers(), c.tools);
    std::vector<std::int32_t> toolpaths;
    for (const GcodeToolpathInfo &info : viewer.toolpaths())
        toolpaths.push_back(info.number);
    EXPECT_EQ(toolpaths, c.toolpaths);
    EXPECT_EQ(viewer.lineGeometry().allVertices().size(), c.drawnVertices);
    EXPECT_EQ(viewer.motionSegments().size(), c.segments);
    EXPECT_NEAR(viewer.estimatedSeconds, c.seconds, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ViewerLoad,
    ::testing::Values(
        // Without a header: read as plain G-code, placed by its own extent (z raised by 1).
        ViewerCase{"plain_gcode",
                   "T1\nG0 X0 Y0 Z5\nG1 Z-1 F300\nG1 X10\nG1 Y10\nG0 Z5\n",
                   6,
                   32,
                   Box{0, 0, 0, 10, 10, 6},
                   {1},
                   {},
                   8,
                   5,
                   5.42f},
        // Header stock of height 0 keeps the coordinates; a new toolpath and a tool change
        // break the path, so the first move after each is neither drawn nor counted.
        ViewerCase{"header_toolpaths_and_tool_change",
                   ";@FNK|STOCK|id=cuboid|length=100|width=100|height=0\n"
                   ";@FNK|MAXFEEDRATE|value=6000\n"
                   ";@FNK|TOOL|number=2|type=Flat End|diameter=3\n"
                   ";@FNK|TOOLPATH_START|toolpath_number=1\nT2\nG0 X0 Y0 Z0\nG1 X20 F600\n"
                   ";@FNK|TOOLPATH_START|toolpath_number=2\nG1 Y20\nT3\nG1 X0\nG1 Y0\n",
                   12,
                   40,
                   Box{0, 0, 0, 20, 20, 0},
                   {2, 3},
                   {1, 2},
                   4,
                   4,
                   8},
        // Tool 0 moves draw nothing, but their cuts make the program's extent.
        ViewerCase{
            "no_tool", "G0 X5\nG1 X10 F600\n", 2, 0, Box{0, 0, 0, 5, 0, 0}, {}, {}, 0, 2, 0.6f},
        // Rapid moves count and draw but do not widen the bounds.
        ViewerCase{"rapid_only",
                   ";@FNK|STOCK|id=cuboid|length=9|width=9|height=0\nT1\nG0 X1\n"
                   "G0 X4 Y4\n",
                   4,
                   5,
                   Box{0, 0, 0, 0, 0, 0},
                   {1},
                   {},
                   2,
                   2,
                   0.12f},
        ViewerCase{"no_moves",
                   ";@FNK|STOCK|id=cuboid|length=9|width=9|height=3\n(nothing)\n",
                   0,
                   0,
                   Box{0, 0, 0, 0, 0, 0},
                   {},
                   {},
                   0,
                   0,
                   0}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// The cut extent in the program's own coordinates stays where the program cuts, whatever
// the reader does to place the moves on the stock for drawing (min corner to zero, a stock
// corner origin from the header); rapids do not count.
TEST(GcodeViewer, WorkBoundsStayInTheProgramsCoordinates)
{
    struct Case
    {
        const char *name;
        const char *program;
        Box work;
    };
    const Case cases[] = {
        {"centred on the origin", "T1 M6\nG0 X-50 Y-20 Z5\nG1 Z-1 F300\nG1 X50 Y20\nG0 Z5\n", {-50, -20, -1, 50, 20, 5}},
        {"away from the origin", "T1 M6\nG0 X30 Y40 Z2\nG1 Z-2 F300\nG1 X70\nG1 Y45\nG0 X500 Y500\n", {30, 40, -2, 70, 45, 2}},
        {"stock and far-corner origin",
         ";@FNK|STOCK|length=80|width=50|height=12\n;@FNK|ORIGIN|id=4\n"
         "T1 M6\nG0 X0 Y0 Z3\nG1 Z-1 F300\nG1 X-60 Y-30\n",
         {-60, -30, -1, 0, 0, 3}},
        {"no tool change", "G0 X30 Y40 Z2\nG1 Z-2 F300\nG1 X70\nG1 Y45\nG0 X500 Y500\n", {30, 40, -2, 70, 45, 2}},
        {"first cut right after the tool change", "G0 X30 Y40 Z2\nT1 M6\nG1 Z-2 F300\nG1 X70 Y45\n",
         {30, 40, -2, 70, 45, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GcodeViewer viewer;
        viewer.loadText(c.program);
        const BoundingBox &work = viewer.programWorkBounds();
        ASSERT_TRUE(work.valid);
        EXPECT_EQ((Box{work.min[0], work.min[1], work.min[2], work.max[0], work.max[1], work.max[2]}), c.work);
    }
}

TEST(GcodeViewer, ToolpathsNameTheirFirstTool)
{
    GcodeViewer viewer;
    viewer.loadText(";@FNK|TOOLPATH_START|toolpath_number=3\nG0 X1\nT4\nG1 X2\nT5\nG1 X3\n");
    const std::vector<GcodeToolpathInfo> toolpaths = viewer.toolpaths();
    ASSERT_EQ(toolpaths.size(), 1u);
    EXPECT_EQ(toolpaths[0].number, 3);
    EXPECT_EQ(toolpaths[0].toolNumber, 4);
    EXPECT_EQ(toolpaths[0].name, "toolpath3");
    EXPECT_THAT(viewer.toolNumbers(), ElementsAre(4, 5));
}

struct EstimateCase
{
    const char *name;
    const char *program;
    float seconds;
};

class ViewerEstimate : public ::testing::TestWithParam<EstimateCase>
{
};

TEST_P(ViewerEstimate, AddsSegmentTimes)
{
    GcodeViewer viewer;
    viewer.loadText(GetParam().program);
    EXPECT_NEAR(viewer.estimatedSeconds, GetParam().seconds, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ViewerEstimate,
    ::testing::Values(
        EstimateCase{"default_rapid", "G0 X10\nG1 X20 F600\n", 1.2f},
        EstimateCase{"header_rapid",
                     "(a)\n(b)\n;@FNK|MAXFEEDRATE|value=1200\nG0 X10\nG1 X20 F600\n", 1.5f},
        EstimateCase{"header_after_line_50_ignored",
                     "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
                     "\n\n\n\n\n\n\n\n\n\n\n\n;@FNK|MAXFEEDRATE|value=1200\nG0 X10\nG1 X20 F600\n",
                     1.2f},
        // Before any F word a feed move has no distance; only its turn counts (1800 deg/min).
        EstimateCase{"no_feed_yet", "G1 X10 A30\n", 1.0f},
        EstimateCase{"comments_and_lower_case", "g0 x10 (X99)\ng1 x20 f600 ; X50\n", 1.2f}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

TEST(GcodeViewer, RapidFeedAndRotarySpeedReestimate)
{
    GcodeViewer viewer;
    viewer.loadText("G0 X10\nG1 A30 F600\n");
    EXPECT_NEAR(viewer.estimatedSeconds, 0.2f + 1.0f, 1e-4);
    viewer.setRapidFeed(600);
    viewer.setRotarySpeed(900);
    EXPECT_NEAR(viewer.estimatedSeconds, 1.0f + 2.0f, 1e-4);
    viewer.setRapidFeed(-1);
    EXPECT_NEAR(viewer.estimatedSeconds, 0.2f + 2.0f, 1e-4);
}

TEST(GcodeViewer, TimelineHoldsTheLineOfEverySecond)
{
    GcodeViewer viewer;
    viewer.loadText("\n\n\n\nG0 X125\nG1 X135 F600\n");
    EXPECT_TRUE(viewer.timeline().empty());
    viewer.setTimelineEnabled(true);
    EXPECT_THAT(viewer.timeline(), ElementsAre(5, 5, 5, 6));
}

// A feed near zero gives an absurd running time; the timeline must not take memory for it.
TEST(GcodeViewer, TimelineOfAnAbsurdFeedIsBounded)
{
    GcodeViewer viewer;
    viewer.setTimelineEnabled(true);
    viewer.loadText("G1 X900000 F0.000001\n");
    EXPECT_GT(viewer.estimatedSeconds, 1e12f);
    EXPECT_LE(viewer.timeline().size(), 31u * 24 * 3600);
}

struct ThumbnailCase
{
    const char *name;
    const char *program;
    const char *text;
};

class ViewerThumbnail : public ::testing::TestWithParam<ThumbnailCase>
{
};

TEST_P(ViewerThumbnail, ReadsOnlyAConfirmedBlock)
{
    GcodeViewer viewer;
    viewer.loadText(GetParam().program);
    EXPECT_EQ(viewer.thumbnailText, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ViewerThumbnail,
    ::testing::Values(ThumbnailCase{"block",
                                    "G1 X1\n;(thumbnail_image_begin)\n; iVBOR\r\n;;\tw0KG\n"
                                    ";(thumbnail_image_end)\n",
                                    "iVBORw0KG"},
                      ThumbnailCase{"text_on_the_begin_line",
                                    ";(thumbnail_image_begin)AB\n;CD\n"
                                    ";(thumbnail_image_end)\n",
                                    "ABCD"},
                      ThumbnailCase{"end_marker_after_other_text",
                                    ";(thumbnail_image_begin)\n;AB\n"
                                    "X;(thumbnail_image_end)\n",
                                    ""},
                      ThumbnailCase{"begin_without_end", ";(thumbnail_image_begin)\n;AB\n", ""},
                      ThumbnailCase{"end_without_begin", ";AB\n;(thumbnail_image_end)\n", ""}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

TEST(GcodeViewer, VisibilityHidesToolsAndToolpaths)
{
    GcodeViewer viewer;
    viewer.loadText(";@FNK|TOOLPATH_START|toolpath_number=1\nT1\nG0 X0\nG1 X5 F100\nG1 X6\n"
                    ";@FNK|TOOLPATH_START|toolpath_number=2\nT2\nG0 Y0\nG1 Y5\n");
    ASSERT_EQ(viewer.lineGeometry().allVertices().size(), 6u);
    EXPECT_EQ(viewer.drawnRanges().size(), 2u);

    viewer.setVisibleTools({2, 99});
    const std::vector<GcodeVertex> tool2 = viewer.lineGeometry().allVertices();
    ASSERT_EQ(tool2.size(), 2u);
    EXPECT_EQ(tool2[0].tool, 2.0f);
    EXPECT_EQ(tool2[1].line, 9.0f);

    viewer.setVisibleTools({});
    EXPECT_TRUE(viewer.lineGeometry().allVertices().empty());
    EXPECT_TRUE(viewer.drawnRanges().empty());

    viewer.setVisibleTools({1, 2});
    viewer.setVisibleToolpaths({1});
    EXPECT_EQ(viewer.lineGeometry().allVertices().size(), 4u);
    EXPECT_THAT(viewer.drawnRanges(), ElementsAre(std::make_pair(std::size_t(1), std::size_t(3))));
}

// A load builds its line geometry in the same pass as its totals; showing every tool again
// must give the same geometry, also where moves with a tool lie outside any toolpath.
TEST(GcodeViewer, LoadDrawsWhatShowingEverythingDraws)
{
    const char *programs[] = {
        // A tool before the first toolpath: its moves are hidden once toolpaths exist.
        "T1\nG0 X0\nG1 X5 F100\n;@FNK|TOOLPATH_START|toolpath_number=1\nG1 Y4\nG1 X9\n"
        ";@FNK|TOOLPATH_START|toolpath_number=2\nT2\nG0 Z3\nG1 Z-1\n",
        // No toolpath at all: every move of a tool draws.
        "T1\nG0 X0 Y0\nG1 X5 F100\nG1 X5\nG2 X9 Y4 I2 J2\nT2\nG1 Y0\nG1 X0\n",
        // A toolpath named 0 and a negative one among named ones.
        ";@FNK|TOOLPATH_START|toolpath_number=0\nT3\nG0 X1\nG1 X2\n"
        ";@FNK|TOOLPATH_START|toolpath_number=-2\nG1 X3\nG1 X4\n"
        ";@FNK|TOOLPATH_START|toolpath_number=5\nG1 X5\nG1 Y5\n",
    };
    for (const char *program : programs) {
        SCOPED_TRACE(program);
        GcodeViewer viewer;
        viewer.loadText(program);
        const GcodeLineGeometry loaded = viewer.takeLineGeometry();
        const std::vector<GcodeVertex> loadedVertices = loaded.allVertices();
        const std::vector<std::pair<std::size_t, std::size_t>> loadedRanges =
            viewer.drawnRanges();
        viewer.setVisibleTools(viewer.toolNumbers());
        const GcodeLineGeometry &shown = viewer.lineGeometry();
        const std::vector<GcodeVertex> shownVertices = shown.allVertices();
        ASSERT_EQ(loadedVertices.size(), shownVertices.size());
        for (std::size_t i = 0; i < shownVertices.size(); ++i) {
            EXPECT_EQ(loadedVertices[i].x, shownVertices[i].x) << "vertex " << i;
            EXPECT_EQ(loadedVertices[i].y, shownVertices[i].y) << "vertex " << i;
            EXPECT_EQ(loadedVertices[i].line, shownVertices[i].line) << "vertex " << i;
            EXPECT_EQ(loadedVertices[i].tool, shownVertices[i].tool) << "vertex " << i;
        }
        EXPECT_EQ(loaded.boxMin, shown.boxMin);
        EXPECT_EQ(loaded.boxMax, shown.boxMax);
        EXPECT_EQ(loaded.maxLine, shown.maxLine);
        EXPECT_EQ(loadedRanges, viewer.drawnRanges());
        EXPECT_FALSE(shownVertices.empty());
    }
}

TEST(GcodeViewer, GeometryCarriesPowerLineToolAndBox)
{
    GcodeViewer viewer;
    viewer.loadText(";@FNK|STOCK|id=cuboid|length=9|width=9|height=0\nT7\nG0 X1\nG1 X3 S0.25\n"
                    "G1 X3\nG0 Z2\n");
    const GcodeLineGeometry &g = viewer.lineGeometry();
    const std::vector<GcodeVertex> vertices = g.allVertices();
    // The G1 X3 that stays in place draws no segment.
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].x, 1.0f);
    EXPECT_EQ(vertices[1].x, 3.0f);
    EXPECT_EQ(vertices[1].power, 0.25f);
    EXPECT_EQ(vertices[1].line, 4.0f);
    EXPECT_EQ(vertices[1].tool, 7.0f);
    EXPECT_EQ(vertices[3].power, 0.0f);
    EXPECT_EQ(g.maxLine, 6);
    EXPECT_EQ(g.boxMin, (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(g.boxMax, (std::array<float, 3>{3, 0, 2}));
    const GcodeLineGeometry taken = viewer.takeLineGeometry();
    EXPECT_EQ(taken.allVertices().size(), 4u);
    EXPECT_TRUE(viewer.lineGeometry().allVertices().empty());
}

// The shared bounds used to be reset to +-1e6 by every viewer and left there by a failed
// load; now only a successful load writes them.
TEST(GcodeViewer, FailedLoadKeepsTheLastGoodBounds)
{
    GcodeViewer good;
    good.loadText("T1\nG0 X0 Y0 Z0\nG1 X8 Y6 Z-2 F100\n");
    const Box expected{0, 0, 0, 8, 6, 2};
    ASSERT_EQ(publishedBounds(), expected);

    GcodeViewer other;
    EXPECT_EQ(publishedBounds(), expected);
    EXPECT_FALSE(other.load("/nonexistent/dir/missing.nc"));
    EXPECT_EQ(publishedBounds(), expected);
    EXPECT_EQ(other.program(), nullptr);
    EXPECT_FALSE(other.loading);

    EXPECT_THROW(other.loadText("T1\nG1 X1\n(T1 D=-)\n"), GcodeError);
    EXPECT_EQ(publishedBounds(), expected);
}

TEST(GcodeViewer, FailedReadKeepsListsAwayUntilTheHostRecovers)
{
    GcodeViewer viewer;
    viewer.loadText("T1\nG0 X1\nG1 X2 F10\n");
    ASSERT_EQ(viewer.toolNumbers().size(), 1u);
    viewer.clear();
    // A tool-table comment whose diameter does not convert refuses the file.
    std::istringstream bad("T2\nG1 X1 F10\n(T2 D=-)\n");
    try {
        viewer.readSource(bad, "bad.nc");
        FAIL() << "no error";
    } catch (const GcodeError &e) {
        EXPECT_THAT(e.what(), HasSubstr("invalid stof argument (line 3)"));
    }
    EXPECT_TRUE(viewer.loading);
    EXPECT_TRUE(viewer.toolNumbers().empty());
    viewer.setVisibleTools({});
    viewer.clear();
    viewer.finishLoad();
    EXPECT_FALSE(viewer.loading);
    EXPECT_TRUE(viewer.toolNumbers().empty());
    EXPECT_EQ(viewer.totalLines(), 0);
}

// The tools listed after a read are those of the program read last, also when that read
// failed part-way and the host finishes without clearing.
TEST(GcodeViewer, FinishAfterAFailedReadListsThatReadsTools)
{
    GcodeViewer viewer;
    viewer.loadText("T1\nG0 X1\nG1 X2 F10\n");
    ASSERT_THAT(viewer.toolNumbers(), ElementsAre(1));
    std::istringstream bad("T2\nG1 X1 F10\n(T2 D=-)\n");
    EXPECT_THROW(viewer.readSource(bad, "bad.nc"), GcodeError);
    viewer.finishLoad();
    EXPECT_THAT(viewer.toolNumbers(), ElementsAre(2));
}

struct ScanSkipCase
{
    const char *name;
    std::string badLine;
};

class ViewerScanSkip : public ::testing::TestWithParam<ScanSkipCase>
{
};

// One bad number costs its line only: the load goes on, the lines around it are timed.
TEST_P(ViewerScanSkip, SkipsTheLineAndReadsOn)
{
    GcodeViewer viewer;
    ASSERT_NO_THROW(viewer.loadText("T1\nG1 X1 F60\n" + GetParam().badLine + "\nG1 X3\n"));
    EXPECT_EQ(viewer.scanSkippedLines(), 1);
    const GcodeMotionSegments &segments = viewer.motionSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].line, 2);
    EXPECT_EQ(segments[1].line, 4);
    EXPECT_FLOAT_EQ(segments[1].distance, 2);
    EXPECT_FLOAT_EQ(viewer.estimatedSeconds, 3);
}

INSTANTIATE_TEST_SUITE_P(
    GcodeViewer, ViewerScanSkip,
    ::testing::Values(ScanSkipCase{"BareSign", "G1 X-"},
                      ScanSkipCase{"ManyDigits", "G1 Y2 X1" + std::string(5000, '0')},
                      ScanSkipCase{"BadFeed", "G1 X7 F-"}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// The time estimate reads the words as the program reader does: inches, case, blanks.
TEST(GcodeViewer, ScanReadsWordsAsTheReaders)
{
    GcodeViewer viewer;
    viewer.loadText("T1\nG20\ng1 x 1 f10 (X9)\nN40 G21 G1 X 3 0 . 4 *12\n");
    const GcodeMotionSegments &segments = viewer.motionSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_FLOAT_EQ(segments[0].distance, 25.4f);
    EXPECT_FLOAT_EQ(segments[0].feed, 254);
    EXPECT_FLOAT_EQ(segments[1].distance, 5);
}

TEST(GcodeViewer, ScanErrorsNameTheLine)
{
    GcodeViewer viewer;
    // The program reader stops at the thumbnail block; the scan reads on.
    EXPECT_THROW(viewer.loadText("G1 X1\n;(thumbnail_image_begin)\nG1 X9999999999\n"), GcodeError);
    try {
        viewer.loadText(";(thumbnail_image_begin)\nG99999999999 X1\n");
        FAIL() << "no error";
    } catch (const GcodeError &e) {
        EXPECT_THAT(e.what(), HasSubstr("stoi argument out of range (line 2)"));
    }
}

// The scan rides on the program reader's line pipeline: when the reader stops at a thumbnail
// block near the start, the scan must still see the many blocks of lines after it.
TEST(GcodeViewer, ScanReadsPastTheThumbnailToTheEnd)
{
    std::string text = "T1\nG1 X1 F600\n;(thumbnail_image_begin)\n;QUJD\n;(thumbnail_image_end)\n";
    const int lines = 200000;
    for (int i = 0; i < lines; ++i)
        text += i % 2 == 0 ? "G1 X2\n" : "G1 X1\n";
    GcodeViewer viewer;
    viewer.loadText(text);
    EXPECT_EQ(viewer.program()->moves.size(), 1u);
    EXPECT_EQ(viewer.motionSegments().size(), std::size_t(lines) + 1);
    EXPECT_EQ(viewer.thumbnailText, "QUJD");
}

// The scan refuses an axis word beyond any machine wherever it stands; the program reader
// only where a move uses it. When both refuse, a load names the program reader's line, also
// when the scan's comes first.
TEST(GcodeViewer, LoadNamesTheProgramReadersErrorBeforeTheScans)
{
    GcodeViewer viewer;
    try {
        viewer.loadText("X2000000\nG1 X1\nG1 Z3000000\n");
        FAIL() << "no error";
    } catch (const GcodeError &e) {
        EXPECT_EQ(e.line(), 3);
    }
    try {
        viewer.loadText("X2000000\nG1 X1\n");
        FAIL() << "no error";
    } catch (const GcodeError &e) {
        EXPECT_EQ(e.line(), 1);
    }
}

TEST(GcodeViewer, LoadsAFileAndClearsEverything)
{
    const std::string path = ::testing::TempDir() + "gcode_viewer_load.nc";
    {
        std::ofstream out(path, std::ios::binary);
        out << "T1\r\nG0 X0\r\nG1 X4 A10 F200\r\n";
    }
    GcodeViewer viewer;
    ASSERT_TRUE(viewer.load(path));
    EXPECT_EQ(viewer.program()->sourceName, path);
    EXPECT_TRUE(viewer.usesRotaryAxis);
    EXPECT_GT(viewer.estimatedSeconds, 0.0f);
    EXPECT_EQ(viewer.totalLines(), 3);
    viewer.clear();
    EXPECT_EQ(viewer.program(), nullptr);
    EXPECT_EQ(viewer.totalLines(), 0);
    EXPECT_FALSE(viewer.usesRotaryAxis);
    EXPECT_TRUE(viewer.motionSegments().empty());
    EXPECT_EQ(viewer.estimatedSeconds, 0.0f);
}

// A read with progress reports growing byte counts up to the size, gives the same program as
// a plain read, and stops as a failed read when asked to.
TEST(GcodeViewer, FileReadReportsProgressAndStopsOnRequest)
{
    const std::string path = ::testing::TempDir() + "gcode_viewer_progress.nc";
    std::string text = "T1\nG0 X0 Y0\n";
    for (int i = 0; i < 200000; ++i)
        text += "G1 X" + std::to_string(i % 97) + " Y" + std::to_string(i % 89) + " F900\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::vector<std::int64_t> reports;
    GcodeViewer viewer;
    viewer.clear();
    viewer.openFile(path, [&reports](std::int64_t done, std::int64_t total) {
        EXPECT_LE(done, total);
        reports.push_back(done);
        return true;
    });
    viewer.finishLoad();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), std::int64_t(text.size()));
    GcodeViewer plain;
    ASSERT_TRUE(plain.load(path));
    EXPECT_EQ(viewer.totalLines(), plain.totalLines());
    EXPECT_EQ(viewer.program()->moves.size(), plain.program()->moves.size());
    EXPECT_EQ(viewer.lineGeometry().allVertices().size(),
              plain.lineGeometry().allVertices().size());

    GcodeViewer stopped;
    int calls = 0;
    try {
        stopped.openFile(path, [&calls](std::int64_t, std::int64_t) { return ++calls < 2; });
        ADD_FAILURE() << "a stopped read succeeded";
    } catch (const GcodeError &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("failed to read GCode source: "));
    }
    EXPECT_TRUE(stopped.loading);
    stopped.clear();
    stopped.finishLoad();
    EXPECT_FALSE(stopped.loading);
    EXPECT_EQ(stopped.program(), nullptr);
}

// A stream that cannot seek, as a pipe: the readers cannot tell the text's size, so they
// claim no room ahead of their lists.
class UnseekableBuffer : public std::streambuf
{
public:
    explicit UnseekableBuffer(const std::string &text)
    {
        char *begin = const_cast<char *>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

bool sameMoves(const gcode::CNC &ca, const gcode::CncMove &a, const gcode::CNC &cb,
               const gcode::CncMove &b)
{
    const gcode::CncRun &ra = ca.runOf(a);
    const gcode::CncRun &rb = cb.runOf(b);
    return a.command == b.command && a.position == b.position && ra.toolNumber == rb.toolNumber &&
           a.sourceLine == b.sourceLine && ra.toolpathNumber == rb.toolpathNumber &&
           a.startsCut == b.startsCut && a.power == b.power;
}

bool sameVertices(const GcodeVertex &a, const GcodeVertex &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w && a.power == b.power &&
           a.line == b.line && a.tool == b.tool;
}

// The segment list is given room from the share of the text read: the segments must be the
// ones a list that grows as it goes gets, where the start of the text is sparser than the rest
// (the room runs out) and where it is denser (the room is too large).
TEST(GcodeViewer, ProjectedSegmentRoomKeepsTheSegments)
{
    std::string sparse = "T1 M6\nG0 X0 Y0 Z5\nG1 Z-1 F300\n";
    std::string dense = sparse;
    for (int i = 0; i < 300000; ++i) {
        const std::string move = "G1 X" + std::to_string(i % 997) + " Y" +
                                 std::to_string(i % 1009) + '\n';
        sparse += i < 30000 ? "(" + move.substr(0, move.size() - 1) + ")\n" : move;
        dense += i < 60000 ? move : "(" + move.substr(0, move.size() - 1) + ")\n";
    }
    for (const std::string *text : {&sparse, &dense}) {
        GcodeViewer projected;
        projected.loadText(*text);

        GcodeViewer plain;
        UnseekableBuffer buffer(*text);
        std::istream in(&buffer);
        plain.clear();
        plain.readSource(in, "pipe");
        plain.finishLoad();

        const GcodeMotionSegments &segments = projected.motionSegments();
        const GcodeMotionSegments &plainSegments = plain.motionSegments();
        ASSERT_EQ(segments.size(), plainSegments.size());
        ASSERT_GT(segments.size(), 50000u);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            ASSERT_EQ(segments[i].line, plainSegments[i].line) << "segment " << i;
            ASSERT_EQ(segments[i].distance, plainSegments[i].distance) << "segment " << i;
            ASSERT_EQ(segments[i].feed, plainSegments[i].feed) << "segment " << i;
        }
        EXPECT_EQ(projected.estimatedSeconds, plain.estimatedSeconds);
    }
}

// The segment list's room follows the projection closely where the text is even, and where
// the moving lines grow denser from none to all of them it takes new room before it runs out
// rather than doubling.
TEST(GcodeViewer, SegmentRoomStaysCloseToTheSegments)
{
    struct Case
    {
        const char *name;
        // Per cent of the lines in each hundred that move, for line `i` of `count`.
        int (*movingShare)(int i, int count);
        double maxRoom;
    };
    const Case cases[] = {
        {"even", [](int, int) { return 100; }, 1.04},
        {"denser later", [](int i, int count) { return int(std::int64_t(i) * 100 / count); }, 1.2},
    };
    constexpr int kLines = 400000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "T1 M6\nG0 X0 Y0 Z5\nG1 Z-1 F300\n";
        for (int i = 0; i < kLines; ++i) {
            if (i % 100 < c.movingShare(i, kLines))
                text += "G1 X" + std::to_string(i % 997) + " Y" + std::to_string(i % 1009) + '\n';
            else
                text += "(no move " + std::to_string(i % 997) + ")\n";
        }
        GcodeViewer viewer;
        viewer.loadText(text);
        const GcodeMotionSegments &segments = viewer.motionSegments();
        ASSERT_GT(segments.size(), std::size_t(kLines / 3));
        EXPECT_LE(double(segments.capacity()), c.maxRoom * double(segments.size()) + 4096);
    }
}

// Large enough (about 1.3 million moves) that the move list and the line geometry are claimed
// ahead and touched while the text is read: the result must be the one read without.
TEST(GcodeViewer, RoomClaimedAheadGivesTheSameProgram)
{
    std::string text = "T1 M6\nG0 X0 Y0 Z5\nG1 Z-1 F300\n";
    for (int i = 0; i < 1300000; ++i) {
        text += i % 50 == 0 ? "G0 X" : "G1 X";
        text += std::to_string(i % 997);
        text += " Y";
        text += std::to_string(i % 1009);
        text += '\n';
    }
    GcodeViewer ahead;
    ahead.loadText(text);

    GcodeViewer plain;
    UnseekableBuffer buffer(text);
    std::istream in(&buffer);
    plain.clear();
    plain.readSource(in, "pipe");
    plain.finishLoad();

    const std::vector<gcode::CncMove> &moves = ahead.program()->moves;
    const std::vector<gcode::CncMove> &plainMoves = plain.program()->moves;
    ASSERT_EQ(moves.size(), plainMoves.size());
    ASSERT_GT(moves.size(), 1300000u);
    // The same placement gives the same work coordinates of the same positions.
    EXPECT_EQ(ahead.program()->placement.kind, plain.program()->placement.kind);
    EXPECT_EQ(ahead.program()->placement.at, plain.program()->placement.at);
    for (std::size_t i = 0; i < moves.size(); ++i)
        ASSERT_TRUE(sameMoves(*ahead.program(), moves[i], *plain.program(), plainMoves[i])) << "move " << i;
    const std::vector<GcodeVertex> vertices = ahead.lineGeometry().allVertices();
    const std::vector<GcodeVertex> plainVertices = plain.lineGeometry().allVertices();
    ASSERT_EQ(vertices.size(), plainVertices.size());
    ASSERT_GT(vertices.size(), 2500000u);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        ASSERT_TRUE(sameVertices(vertices[i], plainVertices[i])) << "vertex " << i;
    EXPECT_EQ(ahead.totalDistance(), plain.totalDistance());
    EXPECT_EQ(ahead.motionSegments().size(), plain.motionSegments().size());
}

// A small program placed on a stock, with rapid and cutting moves, arcs both ways, a move that
// stays in place, a move before the first toolpath, a tool change and an N word. The vertices
// below are those the viewer made when it held every vertex of its geometry; the vertices it
// makes as they are written must be the same, however they are cut into pieces.
const char *const kHeldProgram = ";@FNK|STOCK|id=cuboid|length=20|width=10|height=5\n"
                                 "T1 M6\n"
                                 "G0 X0 Y0 Z5\n"
                                 "G1 Z-1 F300 S0.5\n"
                                 ";@FNK|TOOLPATH_START|toolpath_number=1\n"
                                 "G1 X4 Y0\n"
                                 "G1 X4 Y0\n"
                                 "G2 X6 Y0 I1 J-5\n"
                                 "G0 Z5\n"
                                 "N70 G1 X2 Y3 S0.25\n"
                                 ";@FNK|TOOLPATH_START|toolpath_number=2\n"
                                 "T2 M6\n"
                                 "G0 X1 Y1\n"
                                 "G3 X0 Y1 I-0.5 J-4 S1\n"
                                 "G1 X0 Y2 Z-2\n";

// x, y, z, w, power, line, tool; the last 8 of them are those of tool 2.
const GcodeVertex kHeldVertices[] = {
    {0x1p+2f, 0x0p+0f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.197096p+2f, 0x1.034514p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.197096p+2f, 0x1.034514p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.331eaep+2f, 0x1.854f56p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.331eaep+2f, 0x1.854f56p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.4ce152p+2f, 0x1.854f56p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.4ce152p+2f, 0x1.854f56p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.668f6ap+2f, 0x1.034514p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.668f6ap+2f, 0x1.034514p-4f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.8p+2f, 0x0p+0f, 0x1p+2f, 0x0p+0f, 0x1p+0f, 0x1p+3f, 0x1p+0f},
    {0x1.8p+2f, 0x0p+0f, 0x1p+2f, 0x0p+0f, 0x0p+0f, 0x1.2p+3f, 0x1p+0f},
    {0x1.8p+2f, 0x0p+0f, 0x1.4p+3f, 0x0p+0f, 0x0p+0f, 0x1.2p+3f, 0x1p+0f},
    {0x1.8p+2f, 0x0p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p-2f, 0x1.4p+3f, 0x1p+0f},
    {0x1p+1f, 0x1.8p+1f, 0x1.4p+3f, 0x0p+0f, 0x1p-2f, 0x1.4p+3f, 0x1p+0f},
    {0x1p+0f, 0x1p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p+0f, 0x1.cp+3f, 0x1p+1f},
    {0x1.558778p-1f, 0x1.07152p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p+0f, 0x1.cp+3f, 0x1p+1f},
    {0x1.558778p-1f, 0x1.07152p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p+0f, 0x1.cp+3f, 0x1p+1f},
    {0x1.54f11p-2f, 0x1.07152p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p+0f, 0x1.cp+3f, 0x1p+1f},
    {0x1.54f11p-2f, 0x1.07152p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p+0f, 0x1.cp+3f, 0x1p+1f},
    {0x0p+0f, 0x1p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p+0f, 0x1.cp+3f, 0x1p+1f},
    {0x0p+0f, 0x1p+0f, 0x1.4p+3f, 0x0p+0f, 0x1p+0f, 0x1.ep+3f, 0x1p+1f},
    {0x0p+0f, 0x1p+1f, 0x1.8p+1f, 0x0p+0f, 0x1p+0f, 0x1.ep+3f, 0x1p+1f},
};
constexpr std::size_t kHeldTool2 = 8;

void expectHeldVertices(const std::vector<GcodeVertex> &vertices, std::size_t first)
{
    const std::size_t count = std::size(kHeldVertices) - first;
    ASSERT_EQ(vertices.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_TRUE(sameVertices(vertices[i], kHeldVertices[first + i])) << "vertex " << i;
}

TEST(GcodeViewer, MadeVerticesAreThoseOnceHeld)
{
    GcodeViewer viewer;
    viewer.loadText(kHeldProgram);
    const GcodeLineGeometry &loaded = viewer.lineGeometry();
    EXPECT_TRUE(loaded.vertices.empty());
    EXPECT_EQ(loaded.vertexCount(), std::size(kHeldVertices));
    EXPECT_EQ(loaded.boxMin, (std::array<float, 3>{0, 0, 3}));
    EXPECT_EQ(loaded.boxMax, (std::array<float, 3>{6, 3, 10}));
    EXPECT_EQ(loaded.maxLine, 15);
    expectHeldVertices(loaded.allVertices(), 0);
    // Pieces of any size below the whole hold whole segments; one vertex more after the made
    // ones (the renderer's axis letters) comes last.
    for (const std::size_t piece :
         {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(6), std::size_t(1000)}) {
        SCOPED_TRACE(piece);
        GcodeLineGeometry withLetter = loaded;
        withLetter.vertices.push_back(GcodeVertex{9, 8, 7, 0, -1, 0, 100});
        std::vector<GcodeVertex> written;
        std::vector<std::size_t> pieces;
        withLetter.writeVertices(
            [&](const GcodeVertex *vertices, std::size_t count) {
                written.insert(written.end(), vertices, vertices + count);
                pieces.push_back(count);
            },
            piece);
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(sameVertices(written.back(), withLetter.vertices.back()));
        EXPECT_EQ(pieces.back(), 1u);
        written.pop_back();
        pieces.pop_back();
        expectHeldVertices(written, 0);
        for (const std::size_t count : pieces) {
            EXPECT_LE(count, std::max<std::size_t>(piece, 2));
            EXPECT_EQ(count % 2, 0u);
        }
    }
    // The geometry that holds its vertices is the same.
    expectHeldVertices(viewer.buildLineGeometry().vertices, 0);
    viewer.setVisibleTools({2});
    expectHeldVertices(viewer.lineGeometry().allVertices(), std::size(kHeldVertices) - kHeldTool2);
    viewer.setVisibleTools({1, 2});
    expectHeldVertices(viewer.takeLineGeometry().allVertices(), 0);
    EXPECT_EQ(viewer.lineGeometry().vertexCount(), 0u);
}

// A program of more moves than the smallest piece holds, written in pieces on both sides of
// it: every piece holds whole segments and the vertices, whatever the pieces, are the moves'
// ends as the program gives them, in order.
TEST(GcodeViewer, PiecesAroundTheSmallestGiveEveryVertex)
{
    constexpr int kMoves = 150;
    std::string program = "T1 M6\nG0 X0 Y0 Z0\n";
    for (int i = 1; i <= kMoves; ++i)
        program += "G1 X" + std::to_string(i) + " Y" + std::to_string(i % 2) + " Z0 F100\n";
    GcodeViewer viewer;
    viewer.loadText(program);
    const GcodeLineGeometry &geometry = viewer.lineGeometry();
    ASSERT_EQ(geometry.vertexCount(), std::size_t(2 * kMoves));
    for (const std::size_t piece :
         {std::size_t(2), std::size_t(63), std::size_t(64), std::size_t(65), std::size_t(66),
          std::size_t(129), std::size_t(2 * kMoves), std::size_t(4096)}) {
        SCOPED_TRACE(piece);
        std::vector<GcodeVertex> written;
        geometry.writeVertices(
            [&](const GcodeVertex *vertices, std::size_t count) {
                ASSERT_GT(count, 0u);
                EXPECT_LE(count, piece);
                EXPECT_EQ(count % 2, 0u);
                written.insert(written.end(), vertices, vertices + count);
            },
            piece);
        ASSERT_EQ(written.size(), std::size_t(2 * kMoves));
        for (int i = 1; i <= kMoves; ++i) {
            const GcodeVertex &from = written[std::size_t(2 * (i - 1))];
            const GcodeVertex &to = written[std::size_t(2 * (i - 1) + 1)];
            ASSERT_EQ(from.x, float(i - 1)) << "move " << i;
            ASSERT_EQ(from.y, float((i - 1) % 2)) << "move " << i;
            ASSERT_EQ(to.x, float(i)) << "move " << i;
            ASSERT_EQ(to.y, float(i % 2)) << "move " << i;
            ASSERT_EQ(to.z, 0.0f) << "move " << i;
            // Line 1 picks the tool, line 2 is the rapid that moves nowhere.
            ASSERT_EQ(from.line, float(i + 2)) << "move " << i;
            ASSERT_EQ(to.line, float(i + 2)) << "move " << i;
            ASSERT_EQ(to.tool, 1.0f) << "move " << i;
        }
    }
}

} // namespace

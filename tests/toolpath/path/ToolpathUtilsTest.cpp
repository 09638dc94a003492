#include <toolpath/path/ToolpathUtils.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using namespace toolpath;

TEST(ColorFromName, ParsesHexFormsAndFallsBackToWhite)
{
    const ColorTriple pink = colorFromName(" ff00d9 ");
    EXPECT_FLOAT_EQ(pink.r, 1.0f);
    EXPECT_FLOAT_EQ(pink.g, 0.0f);
    EXPECT_NEAR(pink.b, 0.851f, 1e-3f);
    const ColorTriple shortForm = colorFromName("#0f0");
    EXPECT_FLOAT_EQ(shortForm.g, 1.0f);
    EXPECT_FLOAT_EQ(shortForm.r, 0.0f);
    const ColorTriple alpha = colorFromName("80ff0000"); // alpha first
    EXPECT_FLOAT_EQ(alpha.r, 1.0f);
    EXPECT_FLOAT_EQ(alpha.g, 0.0f);
    for (const char *white : {"red", "", "#12345", "##ff0000", "zz0000"}) {
        const ColorTriple c = colorFromName(white);
        EXPECT_EQ(c.r + c.g + c.b, 3.0f) << white;
    }
}

TEST(TrimPathEnds, CutsTheDistanceOffBothEnds)
{
    using P = std::vector<glm::vec2>;
    EXPECT_EQ(trimPathEnds(P{{0, 0}, {10, 0}}, 2), (P{{2, 0}, {8, 0}}));
    EXPECT_TRUE(trimPathEnds(P{{0, 0}, {10, 0}}, 5).empty());
    EXPECT_EQ(trimPathEnds(P{{3, 4}}, 2), (P{{3, 4}}));
    // A cut exactly at a vertex starts at that vertex without an extra point.
    EXPECT_EQ(trimPathEnds(P{{0, 0}, {2, 0}, {10, 0}}, 2), (P{{2, 0}, {8, 0}}));
    EXPECT_EQ(trimPathEnds(P{{0, 0}, {1, 0}, {1, 5}, {6, 5}}, 3), (P{{1, 2}, {1, 5}, {3, 5}}));
}

TEST(FlaggedContourAppend, FlagsTheStartOfANewStretch)
{
    FlaggedContour c;
    c.appendPoints({{0, 0}, {1, 0}}, false);
    c.appendPoints({{2, 0}}, true);
    c.appendPoints({}, false);
    EXPECT_EQ(c.points.size(), 3u);
    EXPECT_EQ(c.edgeFlags, (std::vector<std::uint8_t>{1, 0, 0}));
}

TEST(ContourNearerTo, SortsNearestFirstAndRejectsEmptyContours)
{
    std::vector<FlaggedContour> contours{FlaggedContour({{5, 0}, {0, 9}}),
                                         FlaggedContour({{1, 0}, {0, 7}}),
                                         FlaggedContour({{3, 0}, {0, 8}})};
    std::sort(contours.begin(), contours.end(), ContourNearerTo{{0, 0}, false});
    EXPECT_EQ(contours[0].points[0].x, 1.0);
    EXPECT_EQ(contours[2].points[0].x, 5.0);
    std::sort(contours.begin(), contours.end(), ContourNearerTo{{0, 0}, true});
    EXPECT_EQ(contours[0].points.back().y, 7.0);
    EXPECT_THROW(ContourNearerTo{}(FlaggedContour(), contours[0]), ToolpathError);
}

} // namespace

// The oracle the V-carve checks lean on: if it were wrong, the carving checks would pass
// wrong results, so its distances, inside test, sampler and glyph outlines are pinned here.

#include "VCarveOracle.h"

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <cmath>

namespace vcarvetest {
namespace {

Clip::PathD rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A "C": a 10 x 10 square with the 6 x 4 notch from the right side cut out.
Clip::PathsD cShape()
{
    return {{{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 7}, {10, 7}, {10, 10}, {0, 10}}};
}

TEST(VCarveOracle, DistancesScanEveryEdgeOfEveryPath)
{
    const Clip::PathsD frame = {rect(0, 0, 20, 10), rect(8, 4, 12, 6)};
    EXPECT_DOUBLE_EQ(distanceToOutline({rect(0, 0, 20, 10)}, 10, 5), 5.0);
    EXPECT_DOUBLE_EQ(distanceToOutline(frame, 10, 7), 1.0);
    EXPECT_DOUBLE_EQ(distanceToOutline(frame, 25, 5), 5.0);
    EXPECT_DOUBLE_EQ(distanceToOutline(frame, 23, 14), 5.0);
    EXPECT_TRUE(std::isinf(distanceToOutline({}, 0, 0)));
}

TEST(VCarveOracle, HolesAreOutsideAndEdgesInside)
{
    const Clip::PathsD frame = {rect(0, 0, 20, 10), rect(8, 4, 12, 6)};
    EXPECT_TRUE(insideOutline(frame, 1, 1));
    EXPECT_FALSE(insideOutline(frame, 10, 5));
    EXPECT_FALSE(insideOutline(frame, 21, 5));
    EXPECT_TRUE(insideOutline(frame, 0, 5));
    EXPECT_TRUE(insideOutline(frame, 8, 5));
}

TEST(VCarveOracle, SamplerFindsAChordAcrossAnOpening)
{
    const Clip::PathsD c = cShape();
    // Along the back of the C and down its arms: inside.
    EXPECT_FALSE(firstEscape({{8, 1.5f, -1}, {2, 1.5f, -1}, {2, 8.5f, -1}, {8, 8.5f, -1}}, c, 1e-3));
    // From one arm's tip to the other straight over the notch: out by up to 2 mm.
    const auto escape = firstEscape({{8, 1.5f, -1}, {8, 8.5f, -1}}, c, 1e-3);
    ASSERT_TRUE(escape);
    EXPECT_NEAR(escape->point.x, 8.0, 1e-9);
    EXPECT_GT(escape->point.y, 3.0);
    EXPECT_LT(escape->point.y, 3.02);
    // Running along the outline itself stays within it.
    EXPECT_FALSE(firstEscape({{0, 0, 0}, {10, 0, 0}, {10, 3, 0}}, c, 1e-3));
    // A lone point is checked too.
    EXPECT_TRUE(firstEscape({{7, 5, 0}}, c, 1e-3));
}

TEST(VCarveOracle, ConeDepthOfTheCommonAngles)
{
    EXPECT_NEAR(coneDepth(5.0, 60.0), 8.660254, 1e-6);
    EXPECT_NEAR(coneDepth(5.0, 90.0), 5.0, 1e-12);
}

TEST(VCarveOracle, GlyphsKeepTheirHolesAndAdvance)
{
    const std::string font = dejaVuSansPath();
    if (font.empty())
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    struct Case
    {
        const char *text;
        std::size_t paths;
    };
    for (const Case &c : {Case{"B", 3}, Case{"a", 2}, Case{"e", 2}, Case{"l", 1}, Case{"Be", 5}}) {
        SCOPED_TRACE(c.text);
        const Clip::PathsD outline = textOutlines(font, c.text, 10.0);
        ASSERT_EQ(outline.size(), c.paths);
        const Clip::PathsD filled = Clip::Union(outline, Clip::FillRule::NonZero);
        EXPECT_GT(std::fabs(Clip::Area(filled)), 1.0);
        for (const Clip::PathD &path : outline)
            for (const Clip::PointD &p : path) {
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                ASSERT_LT(std::fabs(p.y), 12.0);
            }
    }
    // "B" has two holes: the filled area is the outer contour's less theirs.
    const Clip::PathsD b = textOutlines(font, "B", 10.0);
    double total = 0.0;
    for (const Clip::PathD &path : b)
        total += std::fabs(Clip::Area(path));
    EXPECT_LT(std::fabs(Clip::Area(Clip::Union(b, Clip::FillRule::NonZero))), total);

    // Pushed together at half their advance, "oo" overlaps into one region.
    const Clip::PathsD apart = Clip::Union(textOutlines(font, "oo", 10.0), Clip::FillRule::NonZero);
    const Clip::PathsD touching =
        Clip::Union(textOutlines(font, "oo", 10.0, 0.5), Clip::FillRule::NonZero);
    EXPECT_EQ(apart.size(), 4u);
    EXPECT_LT(std::fabs(Clip::Area(touching)), std::fabs(Clip::Area(apart)) - 1.0);
}

TEST(VCarveOracle, MissingFontGivesNoOutline)
{
    EXPECT_TRUE(textOutlines("/nonexistent/font.ttf", "B", 10.0).empty());
}

} // namespace
} // namespace vcarvetest

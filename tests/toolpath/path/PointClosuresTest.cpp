/*
 * Tests the helpers that build and split lists of toolpath points, and the height profile of a
 * support footprint. The splitting tests write a path as a string of letters and compare point
 * numbers, so the expected polylines can be read straight off the pattern. The profile tests
 * compare the plain and the checked form, which differ in how they treat a result that is not
 * finite.
 */
#include <toolpath/path/PointClosures.h>
#include <toolpath/path/internal/SupportPathError.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace toolpath;

std::vector<ToolpathPoint> kinds(const std::string &pattern)
{
    // 'r' a rapid, 'f' a feed; point k sits at (k, 10 k).
    std::vector<ToolpathPoint> points;
    for (std::size_t k = 0; k < pattern.size(); ++k)
        appendPoint(points, double(k), 10.0 * double(k), -1.0,
                    pattern[k] == 'r' ? kTravelMoveKind : kCutMoveKind);
    return points;
}

// Reduces each point to its number in the pattern, checking on the way that y still belongs to the
// same x.
std::vector<std::vector<int>> xsOf(const Polylines &lines)
{
    std::vector<std::vector<int>> out;
    for (const Polyline &line : lines) {
        out.emplace_back();
        for (const glm::dvec2 &p : line) {
            EXPECT_DOUBLE_EQ(p.y, 10.0 * p.x);
            out.back().push_back(int(p.x));
        }
    }
    return out;
}

TEST(SplitAtRapids, StartsAPolylineAtEveryRapid)
{
    struct Case
    {
        const char *pattern;
        std::vector<std::vector<int>> expected;
    };
    // The end point of a rapid opens the new polyline, so rapids at 0 and 3 give 0-2 and 3-4. Two
    // rapids in a row leave a polyline of one point, and leading feeds form one without a rapid.
    const Case cases[] = {
        {"rffrf", {{0, 1, 2}, {3, 4}}}, {"rrf", {{0}, {1, 2}}},       {"", {}},
        {"fff", {{0, 1, 2}}},           {"ffrr", {{0, 1}, {2}, {3}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(xsOf(splitAtRapids(kinds(c.pattern))), c.expected) << c.pattern;
}

TEST(PointClosures, AppendedPointsCarryOnlyPositionAndKindAndClearingKeepsThem)
{
    std::vector<ToolpathPoint> points;
    appendPoint(points, 1.5, -2.0, -0.25, kCutMoveKind);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].aux, 0u);
    EXPECT_EQ(points[0].auxFlag, 0);
    EXPECT_EQ(points[0].auxValue, 0);

    // Values other than zero, so that the checks can tell cleared fields from kept ones: aux
    // survives, the two after it are reset.
    points[0].aux = 7;
    points[0].auxFlag = 3;
    points[0].auxValue = -9;
    clearTrailingFields(points);
    EXPECT_EQ(points[0].x, 1.5);
    EXPECT_EQ(points[0].y, -2.0);
    EXPECT_EQ(points[0].z, -0.25);
    EXPECT_EQ(points[0].kind, kCutMoveKind);
    EXPECT_EQ(points[0].aux, 7u);
    EXPECT_EQ(points[0].auxFlag, 0);
    EXPECT_EQ(points[0].auxValue, 0);
}

TEST(SupportProfile, TriangleFallsLinearlyAndBoxStaysFlat)
{
    ObjectSupportFootprint triangle;
    triangle.topZ = 5.0;
    triangle.bottomZ = 2.0;
    triangle.shape = kTriangleFootprint;
    ObjectSupportFootprint box = triangle;
    box.shape = kBoxFootprint;
    struct Case
    {
        double position;
        double triangleHeight;
    };
    // The peak is at 10 and the half length is 4, so position 12 gives 5 - 3 * 2 / 4 = 3.5.
    // Positions 6 and 8 check the other side.
    const Case cases[] = {{10.0, 5.0}, {12.0, 3.5}, {14.0, 2.0}, {6.0, 2.0}, {8.0, 3.5}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(profileHeight(triangle, 10.0, 4.0, c.position), c.triangleHeight)
            << c.position;
        EXPECT_DOUBLE_EQ(checkedProfileHeight(triangle, 10.0, 4.0, c.position), c.triangleHeight);
        EXPECT_DOUBLE_EQ(profileHeight(box, 10.0, 4.0, c.position), 5.0);
    }
}

TEST(SupportProfile, OverflowThrowsOnlyInTheCheckedForm)
{
    ObjectSupportFootprint f;
    f.topZ = 1e308;
    f.bottomZ = -1e308; // topZ - bottomZ overflows to infinity
    f.shape = kTriangleFootprint;
    // The plain form hands the infinity on to its caller.
    EXPECT_TRUE(std::isinf(profileHeight(f, 0.0, 1.0, 1.0)));
    try {
        checkedProfileHeight(f, 0.0, 1.0, 1.0);
        FAIL() << "no error";
    } catch (const ToolpathError &e) {
        EXPECT_STREQ(e.what(), "SupportPathProcessingNewNew: profile height overflow");
    }
    // NaN is refused as well: a zero distance times an infinite drop.
    EXPECT_THROW(checkedProfileHeight(f, 0.0, 1.0, 0.0), ToolpathError);
}

} // namespace

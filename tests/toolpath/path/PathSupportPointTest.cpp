/*
 * Tests the spherical support: a move that meets it is split at the surface, the stretch inside
 * becoming a rapid and the stretches outside staying feeds. A table of moves against a unit sphere
 * covers the ways a segment can lie, and separate tests fix the surface rule, the outline and its
 * single-precision arithmetic, and the calls that have no effect on a point support.
 */
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace point_support_test {

using namespace toolpath;

struct ExpectedPoint
{
    glm::dvec3 at;
    // Kind of the move that ends at this point, not of the one that leaves it.
    std::int32_t kind;
};

struct ClipCase
{
    // Becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
    std::string name;
    glm::dvec3 from;
    glm::dvec3 to;
    // The points clipMove appends; the start of the move is not among them.
    std::vector<ExpectedPoint> points;
    // Expected return value: whether the move itself, not its extension, meets the sphere.
    bool touches;
};

constexpr std::int32_t kRapid = kTravelMoveKind;
constexpr std::int32_t kFeed = kCutMoveKind;

// Unit sphere at the origin. A chord of 0.008 lies at this distance from the centre.
const double kNearTangent = std::sqrt(1.0 - 0.004 * 0.004);

class PointSupportClip : public testing::TestWithParam<ClipCase>
{
};

TEST_P(PointSupportClip, SplitsTheMoveAtTheSphere)
{
    const ClipCase &c = GetParam();
    const PathSupportPoint support(0, 0, 0, 1);
    std::vector<ToolpathPoint> out;
    EXPECT_EQ(support.clipMove(c.from, c.to, out), c.touches);
    // Stops the test on a wrong count, so the loop cannot index past the expected points.
    ASSERT_EQ(out.size(), c.points.size());
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(out[i].x, c.points[i].at.x, 1e-9);
        EXPECT_NEAR(out[i].y, c.points[i].at.y, 1e-9);
        EXPECT_NEAR(out[i].z, c.points[i].at.z, 1e-9);
        EXPECT_EQ(out[i].kind, c.points[i].kind);
        EXPECT_EQ(out[i].aux, 0u);
        EXPECT_EQ(out[i].auxFlag, 0);
        EXPECT_EQ(out[i].auxValue, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointSupportClip,
    testing::Values(
        ClipCase{"MissesTheSphere", {-2, 2, 0}, {2, 2, 0}, {{{2, 2, 0}, kFeed}}, false},
        ClipCase{"CrossesIt",
                 {-2, 0, 0},
                 {2, 0, 0},
                 {{{-1, 0, 0}, kFeed}, {{1, 0, 0}, kRapid}, {{2, 0, 0}, kFeed}},
                 true},
        ClipCase{"EndsInside",
                 {-2, 0, 0},
                 {0.5, 0, 0},
                 {{{-1, 0, 0}, kFeed}, {{0.5, 0, 0}, kRapid}},
                 true},
        ClipCase{"StartsInside",
                 {0.5, 0, 0},
                 {2, 0, 0},
                 {{{1, 0, 0}, kRapid}, {{2, 0, 0}, kFeed}},
                 true},
        ClipCase{"MeetsItOnlyBeyondTheEnd", {-4, 0, 0}, {-2, 0, 0}, {{{-2, 0, 0}, kFeed}}, false},
        ClipCase{"BothEndsInside", {-0.5, 0, 0}, {0.5, 0, 0}, {{{0.5, 0, 0}, kRapid}}, true},
        ClipCase{"ChordTooShortForAnExit",
                 {-2, kNearTangent, 0},
                 {2, kNearTangent, 0},
                 {{{-0.004, kNearTangent, 0}, kFeed}, {{2, kNearTangent, 0}, kFeed}},
                 true},
        ClipCase{"ZeroLengthMoveOutside", {3, 0, 0}, {3, 0, 0}, {{{3, 0, 0}, kFeed}}, false},
        ClipCase{"ZeroLengthMoveInside", {0, 0, 0}, {0, 0, 0}, {{{0, 0, 0}, kRapid}}, true}),
    [](const testing::TestParamInfo<ClipCase> &caseInfo) { return caseInfo.param.name; });

TEST(PointSupport, SurfaceIsOutside)
{
    const PathSupportPoint support(1, 2, 3, 2);
    EXPECT_TRUE(support.contains(glm::dvec3(1, 2, 4.999)));
    // The distance is exactly the radius of 2, and a point on the surface does not count as
    // contained.
    EXPECT_FALSE(support.contains(glm::dvec3(1, 2, 5)));
    EXPECT_FALSE(support.contains(glm::dvec3(-1, 2, 3)));
}

TEST(PointSupport, OutlineIsThreeDiametersThroughTheCentre)
{
    const PathSupportPoint support(1, 2, 3, 0.5);
    // Consecutive pairs are the ends of one diameter, in the order x, y, z, lower end first.
    const std::vector<glm::vec3> expected = {{0.5f, 2, 3}, {1.5f, 2, 3}, {1, 1.5f, 3},
                                             {1, 2.5f, 3}, {1, 2, 2.5f}, {1, 2, 3.5f}};
    EXPECT_EQ(support.outlineSegments(), expected);
    std::vector<ToolpathPoint> contour(4);
    std::vector<ToolpathPoint> out;
    // A value other than zero, so that a write to c would show below.
    int c = 7, f = 7, l = 7;
    EXPECT_FALSE(support.raisedStretch(contour, out, c, f, l, 0));
    EXPECT_FALSE(support.bridgeStretch(contour, out, c, f, l));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(c, 7);
    EXPECT_EQ(support.offsetVector(), glm::dvec3(0.0));
    EXPECT_FALSE(support.query());
}

// The extreme points come from the centre and radius each taken to single precision and
// combined there, not from the double result rounded afterwards (which differs by one unit
// in the last place here).
TEST(PointSupport, OutlinePointsAreWorkedOutInSinglePrecision)
{
    const PathSupportPoint support(1.001, -2.5, 0.75, 0.1123);
    const std::vector<glm::vec3> points = support.outlineSegments();
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0].x, 1.001f - 0.1123f);
    // Proves that the chosen numbers tell the two ways of rounding apart; with others both could
    // give the same float and the check above would show nothing.
    EXPECT_NE(points[0].x, float(1.001 - 0.1123));
    EXPECT_EQ(points[1].x, 1.001f + 0.1123f);
    EXPECT_NE(points[1].x, float(1.001 + 0.1123));
    EXPECT_EQ(points[2].y, -2.5f - 0.1123f);
    EXPECT_EQ(points[5].z, 0.75f + 0.1123f);
}

} // namespace point_support_test

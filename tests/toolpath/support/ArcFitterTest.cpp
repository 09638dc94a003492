#include <toolpath/support/ArcFitter.h>
#include <toolpath/support/ArcGeometry.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using toolpath::ArcFitter;
using Points = ArcFitter::Points;

constexpr double kPi = 3.14159265358979323846;

Points onCircle(double radius, double fromDeg, double stepDeg, int count, float z = 0.0f)
{
    Points p;
    for (int k = 0; k < count; ++k) {
        const double a = (fromDeg + stepDeg * k) * kPi / 180.0;
        p.emplace_back(static_cast<float>(radius * std::cos(a)),
                       static_cast<float>(radius * std::sin(a)), z);
    }
    return p;
}

TEST(CircleThroughPoints, GivesDirectionAndRejectsDegenerateInput)
{
    glm::vec3 c;
    double r = 0.0;
    toolpath::MoveType dir = toolpath::Noop_move;
    toolpath::circleThroughPoints({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, c, r, dir);
    EXPECT_NEAR(r, 10.0, 1e-9);
    EXPECT_EQ(dir, toolpath::Arc_move_ccw);
    toolpath::circleThroughPoints({-10, 0, 0}, {0, 10, 0}, {10, 0, 0}, c, r, dir);
    EXPECT_EQ(dir, toolpath::Arc_move_cw);
    toolpath::circleThroughPoints({0, 0, 0}, {1, 1, 0}, {2, 2, 0}, c, r, dir);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(dir, toolpath::Noop_move);
    const Points big = onCircle(2000.5, 0, 1, 3);
    toolpath::circleThroughPoints(big[0], big[1], big[2], c, r, dir);
    EXPECT_EQ(r, 0.0);
}

TEST(ArcFitter, FitsQuarterCircleAsOneArc)
{
    const auto segments = ArcFitter::fitArcs(onCircle(50, 0, 10, 10), toolpath::kPlanarZLimit);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].path_type, toolpath::Arc_move_ccw);
    EXPECT_EQ(segments[0].arc_start_index, 0u);
    EXPECT_EQ(segments[0].arc_end_index, 9u);
    EXPECT_NEAR(segments[0].arc_radius, 50.0, 1e-3);
}

TEST(ArcFitter, KeepsHugeCirclesAndSquaresAsPolylines)
{
    const auto huge = ArcFitter::fitArcs(onCircle(2500, 0, 10, 10), toolpath::kPlanarZLimit);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].path_type, toolpath::Linear_move);
    EXPECT_EQ(huge[0].polyline_point.size(), 10u);
    const Points square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const auto runs = ArcFitter::fitArcs(square, toolpath::kPlanarZLimit);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].polyline_point.size(), 5u);
}

TEST(ArcFitter, FitsHelixOnlyWithinTheZLimit)
{
    Points helix = onCircle(10, 0, 10, 30);
    for (std::size_t k = 0; k < helix.size(); ++k)
        helix[k].z = -0.1f * static_cast<float>(k);
    const auto planar = ArcFitter::fitArcs(helix, toolpath::kPlanarZLimit);
    for (const auto &s : planar)
        EXPECT_EQ(s.path_type, toolpath::Linear_move);
    const auto helical = ArcFitter::fitArcs(helix, 2.0);
    ASSERT_FALSE(helical.empty());
    ASSERT_TRUE(toolpath::isArc(helical[0]));
    EXPECT_LT(std::fabs(helical[0].arc_end_point.z - helical[0].arc_start_point.z), 1.0f);
}

TEST(ArcFitter, SplitsPathAtColourAndLevelChanges)
{
    const glm::vec3 cut(0, 1, 1), travel(1, 0, 0);
    // A travel segment, then a ramp and a level stretch, as segment pairs.
    const Points points{{0, 0, 5}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0},
                        {2, 0, 0}, {3, 0, 0}};
    const Points colours{travel, travel, cut, cut, cut, cut, cut, cut};
    std::vector<Points> groups, groupColours;
    ArcFitter::splitPath(points, colours, groups, groupColours);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1], (Points{{0, 0, 1}, {1, 0, 0}}));
    EXPECT_EQ(groups[2], (Points{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    const auto fitted = ArcFitter::fitGroup(points, colours, toolpath::kPlanarZLimit);
    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_TRUE(fitted[0].empty());

    std::vector<Points> none, noneColours;
    ArcFitter::splitPath(Points(3), Points(3), none, noneColours);
    EXPECT_TRUE(none.empty());
}

TEST(ArcFitter, ClosedCircleBecomesWholeCircleArc)
{
    Points circle = onCircle(20, 0, 10, 37);
    circle.back() = circle.front();
    const auto segments = ArcFitter::fitArcs(circle, toolpath::kPlanarZLimit);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_TRUE(toolpath::isWholeCircle(segments[0]));
}

} // namespace

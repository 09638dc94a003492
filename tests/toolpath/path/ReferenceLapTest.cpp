/*
 * Tests ReferenceLap, a polyline measured by its length from the first point, in which segment k
 * runs from point k - 1 to point k and there is no segment 0. positionOnSegment answers for one
 * given segment, while locate searches from a start segment onwards and wraps round to the
 * segments before it. Since a vertex belongs to two segments, and the start of a closed lap to
 * both its ends, the tests fix which one is reported.
 */
#include <toolpath/ToolpathError.h>
#include <toolpath/path/internal/ReferenceLap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using toolpath::ReferenceLap;

// An L: (0, 0) -> (10, 0) -> (10, 5) -> (4, 5); cumulative 0, 10, 15, 21.
ReferenceLap lLap()
{
    return ReferenceLap({{0, 0}, {10, 0}, {10, 5}, {4, 5}});
}

TEST(ReferenceLap, MeasuresItsPointsFromTheFirst)
{
    const ReferenceLap lap = lLap();
    EXPECT_EQ(lap.cumulative(), (std::vector<double>{0, 10, 15, 21}));
    EXPECT_EQ(lap.length(), 21.0);
    // An empty lap is allowed and has length 0, whereas a NaN coordinate is refused on
    // construction.
    EXPECT_EQ(ReferenceLap({}).length(), 0.0);
    EXPECT_THROW(ReferenceLap({{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}}),
                 ToolpathError);
}

TEST(ReferenceLap, PositionOnASegment)
{
    const ReferenceLap lap = lLap();
    struct Case
    {
        const char *name;
        std::size_t segment;
        glm::dvec2 point;
        std::optional<double> position;
    };
    // A point 5e-8 off the segment is accepted and one 2e-7 off is not. An accepted point beyond
    // an end is clamped to that end: 5e-8 past (10, 5) still gives 15.0, well inside the 1e-12
    // allowed below.
    const Case cases[] = {
        {"start", 2, {10, 0}, 10.0},
        {"midpoint", 2, {10, 2.5}, 12.5},
        {"end", 2, {10, 5}, 15.0},
        {"5e-8 past the end", 2, {10, 5 + 5e-8}, 15.0},
        {"5e-8 before the start", 3, {10 + 5e-8, 5}, 15.0},
        {"2e-7 past the end", 2, {10, 5 + 2e-7}, std::nullopt},
        {"2e-7 beside", 2, {10 + 2e-7, 2.5}, std::nullopt},
        {"5e-8 beside", 2, {10 - 5e-8, 2.5}, 12.5},
        {"on another segment", 2, {5, 0}, std::nullopt},
        {"last segment", 3, {7, 5}, 18.0},
        {"segment 0 has no start", 0, {0, 0}, std::nullopt},
        {"past the last point", 4, {4, 5}, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto position = lap.positionOnSegment(c.segment, c.point);
        // Asserting that both are set or both empty makes the two dereferences below valid.
        ASSERT_EQ(position.has_value(), c.position.has_value()) << c.name;
        if (position) {
            EXPECT_NEAR(*position, *c.position, 1e-12) << c.name;
        }
    }
}

TEST(ReferenceLap, SkipsSegmentsTooShortToProject)
{
    // Segment 1 is only 1e-13 long and gives no position even for its own start. locate therefore
    // passes over it and finds (0, 0) on segment 2, whose start is near enough.
    const ReferenceLap lap({{0, 0}, {1e-13, 0}, {5, 0}});
    EXPECT_FALSE(lap.positionOnSegment(1, {0, 0}));
    EXPECT_TRUE(lap.positionOnSegment(2, {1e-13, 0}));
    const auto hit = lap.locate({0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->segment, 2u);
}

TEST(ReferenceLap, LocatesFromAStartSegmentOnwards)
{
    // A closed square lap: its last point repeats the first.
    const ReferenceLap lap({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    struct Case
    {
        const char *name;
        glm::dvec2 point;
        std::size_t from;
        std::optional<std::size_t> segment;
        // Not compared when no segment is expected.
        double position;
    };
    // Segment k covers the lengths 10(k - 1) to 10k. The point (0, 3) lies on segment 4, which
    // runs down from (0, 10), so its position is 30 + 7 = 37. The point (0, 0) is at 0 or at 40,
    // depending on the segment the search starts from.
    const Case cases[] = {
        {"lap start", {0, 0}, 1, 1, 0.0},
        {"vertex: the segment searched first", {10, 0}, 1, 1, 10.0},
        {"vertex from the next segment", {10, 0}, 2, 2, 10.0},
        {"next segment", {10, 4}, 1, 2, 14.0},
        {"far ahead", {0, 3}, 1, 4, 37.0},
        {"lap end from the last segment", {0, 0}, 4, 4, 40.0},
        {"behind the start wraps", {5, 0}, 3, 1, 5.0},
        {"start past the end is clamped", {0, 5}, 99, 4, 35.0},
        {"past the end", {0, -1e-6}, 4, std::nullopt, 0.0},
        {"off the lap", {5, 5}, 1, std::nullopt, 0.0},
    };
    for (const Case &c : cases) {
        const auto hit = lap.locate(c.point, c.from);
        ASSERT_EQ(hit.has_value(), c.segment.has_value()) << c.name;
        if (!hit)
            continue;
        EXPECT_EQ(hit->segment, *c.segment) << c.name;
        EXPECT_NEAR(hit->position, c.position, 1e-12) << c.name;
    }
    // One point makes no segment, so even that point itself is not found.
    EXPECT_FALSE(ReferenceLap({{1, 1}}).locate({1, 1}));
}

TEST(ReferenceLap, LocatesEveryPointOfALongLapInOrder)
{
    // 200000 segments around a circle: each point found on its own segment, in order.
    constexpr std::size_t count = 200000;
    std::vector<glm::dvec2> points;
    // The range includes count, which adds a last point back at the start and so gives count
    // segments.
    for (std::size_t i = 0; i <= count; ++i) {
        const double a = 2.0 * M_PI * double(i) / double(count);
        points.emplace_back(1000.0 * std::cos(a), 1000.0 * std::sin(a));
    }
    const ReferenceLap lap(points);
    std::size_t from = 1;
    for (std::size_t i = 1; i < count; ++i) {
        // Segments are about 0.03 long, far more than the tolerance, so a midpoint can match no
        // segment but its own.
        const glm::dvec2 mid = (points[i - 1] + points[i]) * 0.5;
        const auto hit = lap.locate(mid, from);
        ASSERT_TRUE(hit) << i;
        ASSERT_EQ(hit->segment, i);
        from = hit->segment;
    }
    // Points searched for out of order still go through the index, not a scan.
    for (std::size_t i = count - 1; i > count - 1000; --i) {
        const auto hit = lap.locate(points[i] * 1.0, 1);
        ASSERT_TRUE(hit);
        // Vertex i ends segment i and starts segment i + 1. Its position is the same on both, so
        // the position is compared and not the segment.
        EXPECT_NEAR(hit->position, lap.cumulative()[i], 1e-6);
    }
}

} // namespace

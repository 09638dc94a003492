// Segments on the integer grid: whether they share a point, against Boost.Geometry where its
// doubles are exact, and on coordinates whose cross products overflow 64 bits.
#include <geometry/SegmentCrossing.h>

#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Utility::GridPoint;

// One row of the table: segment a-b against segment c-d, with meet as the expected answer;
// touching at a single point counts as meeting.
struct MeetCase
{
    const char *name;
    GridPoint a, b, c, d;
    bool meet;
};

bool boostMeets(const MeetCase &m)
{
    using Point = boost::geometry::model::d2::point_xy<double>;
    using Segment = boost::geometry::model::segment<Point>;
    // Every whole number up to 2^53 converts to double exactly, so Boost can serve as the
    // reference only for small coordinates like those in the table.
    const auto at = [](const GridPoint &p) { return Point(double(p.x), double(p.y)); };
    return boost::geometry::intersects(Segment(at(m.a), at(m.b)), Segment(at(m.c), at(m.d)));
}

TEST(GridSegments, MeetAsBoostGeometrySays)
{
    // "Stops one short" is the tightest miss: (4, 4) sums to 8, while the other segment lies on x
    // + y = 9.
    const MeetCase cases[] = {
        {"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"end on the other's middle", {0, 0}, {10, 0}, {5, 0}, {5, 5}, true},
        {"shared end", {0, 0}, {10, 0}, {10, 0}, {10, 5}, true},
        {"end on an upright one", {0, 0}, {0, 10}, {0, 5}, {5, 5}, true},
        {"end on a level one", {0, 0}, {10, 0}, {5, 0}, {5, -5}, true},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true},
        {"collinear apart", {0, 0}, {4, 0}, {5, 0}, {9, 0}, false},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        {"stops short of the crossing", {0, 0}, {4, 4}, {0, 10}, {10, 0}, false},
        {"stops one short", {0, 0}, {4, 4}, {0, 9}, {9, 0}, false},
        {"reaches the other", {0, 0}, {5, 5}, {0, 10}, {10, 0}, true},
        {"a point on it", {5, 0}, {5, 0}, {0, 0}, {10, 0}, true},
        {"a point beside it", {5, 1}, {5, 1}, {0, 0}, {10, 0}, false},
    };
    for (const MeetCase &m : cases) {
        SCOPED_TRACE(m.name);
        // Checks the table itself first: a row Boost disagrees with ends the test before the grid
        // answer is judged by it.
        ASSERT_EQ(boostMeets(m), m.meet);
        EXPECT_EQ(Utility::gridSegmentsMeet(m.a, m.b, m.c, m.d), m.meet);
        // The answer must not depend on which segment comes first, nor, below, on the direction
        // each runs.
        EXPECT_EQ(Utility::gridSegmentsMeet(m.c, m.d, m.a, m.b), m.meet);
        EXPECT_EQ(Utility::gridSegmentsMeet(m.b, m.a, m.d, m.c), m.meet);
    }
}

// The engine takes coordinates up to 2^62: a cross product of 2^64 reads as zero in 64 bits,
// a point off the line as one on it.
TEST(GridSegments, ProductsPast64BitsStayExact)
{
    const std::int64_t s = std::int64_t(1) << 33;
    const GridPoint a{0, 0}, b{s, s};
    // The cross product for off is s * 3s/4 - s * s/2 = s * s/4 = 2^33 * 2^31 = 2^64.
    const GridPoint off{s / 2, s / 2 + s / 4}, far{0, s};
    EXPECT_EQ(Utility::gridSide(a, b, off), 1);
    // Both off and far lie left of a-b, so the segment joining them cannot reach it.
    EXPECT_FALSE(Utility::gridSegmentsMeet(a, b, off, far));
    const GridPoint on{s / 2, s / 2};
    EXPECT_EQ(Utility::gridSide(a, b, on), 0);
    EXPECT_TRUE(Utility::gridSegmentsMeet(a, b, on, far));
    const std::int64_t big = std::int64_t(1) << 61;
    // Both differences of the line are 2^62, so two products near 2^124 differ by just 2^62;
    // rounding 2^62 - 1 to a double would give 0.
    EXPECT_EQ(Utility::gridSide({-big, -big}, {big, big}, {big - 1, big}), 1);
    EXPECT_EQ(Utility::gridSide({-big, -big}, {big, big}, {big, big - 1}), -1);
}

} // namespace

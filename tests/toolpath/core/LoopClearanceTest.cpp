// The clearance of a point from the loops of an island set, and the small point predicates of
// the path code.

#include "PolylineTestShapes.h"

#include <toolpath/core/IslandOffsetter.h>
#include <toolpath/core/internal/PointPredicates.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using cavc::IslandLoopSet;
using Vec = cavc::Vector2<double>;
using namespace toolpathtest;

// Two 10 mm squares 10 mm apart: loop 0 at x 0..10, loop 1 (a hole, clockwise) at x 20..30.
IslandLoopSet twoSquares()
{
    IslandLoopSet set;
    set.outerLoops.emplace_back(0, square(0, 0, 10));
    cavc::Path3d hole = square(20, 0, 10);
    hole.reverse();
    set.holeLoops.emplace_back(1, std::move(hole));
    return set;
}

TEST(LoopClearance, AsksEveryLoopButTheSkippedOne)
{
    const IslandLoopSet set = twoSquares();
    std::vector<std::size_t> stack;
    struct Case
    {
        const char *name;
        std::size_t skip;
        Vec point;
        double distance;
        bool clear;
    };
    const Case cases[] = {
        {"5 mm from both, 4 asked", 0, Vec(15, 5), 4.0, true},
        {"5 mm from both, 6 asked", 0, Vec(15, 5), 6.0, false},
        {"the sign of the distance does not matter", 1, Vec(15, 5), -6.0, false},
        {"1 mm from the skipped loop", 0, Vec(11, 5), 4.0, true},
        {"1 mm from the other loop", 1, Vec(11, 5), 4.0, false},
        // Within the tolerance of 1e-4 the point still keeps its distance.
        {"just inside the tolerance", 0, Vec(15, 5), 5.0 + 0.5e-4, true},
        {"past the tolerance", 0, Vec(15, 5), 5.0 + 2e-4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set.isClearOfOthers(c.skip, c.point, c.distance, stack), c.clear);
    }
}

TEST(LoopClearance, AloneALoopIsClearOfOthers)
{
    IslandLoopSet set;
    set.outerLoops.emplace_back(0, square(0, 0, 10));
    std::vector<std::size_t> stack;
    EXPECT_TRUE(set.isClearOfOthers(0, Vec(1, 1), 50.0, stack));
    EXPECT_FALSE(set.isClearOfOthers(7, Vec(1, 1), 50.0, stack));
}

TEST(PointPredicates, RectanglesIncludeTheirEdges)
{
    const glm::vec2 lo(0, 0), hi(2, 1);
    EXPECT_TRUE(toolpath::pointInRect({0, 1}, lo, hi));
    EXPECT_TRUE(toolpath::pointInRect({2, 0.5f}, lo, hi));
    EXPECT_FALSE(toolpath::pointInRect({2.001f, 0.5f}, lo, hi));
    EXPECT_FALSE(toolpath::pointInRect({1, 1}, hi, lo)); // inverted
    EXPECT_FALSE(toolpath::pointInRect({std::nanf(""), 0.5f}, lo, hi));

    EXPECT_FALSE(toolpath::anyPointInRect({}, lo, hi));
    EXPECT_FALSE(toolpath::anyPointInRect({{-1, 0}, {3, 0}}, lo, hi));
    EXPECT_TRUE(toolpath::anyPointInRect({{-1, 0}, {3, 0}, {1, 1}}, lo, hi));
}

TEST(PointPredicates, SphereAndTriangle)
{
    EXPECT_TRUE(toolpath::isInsideSphere({1, 1, 1}, {1, 1, 2.9}, 2.0));
    EXPECT_FALSE(toolpath::isInsideSphere({1, 1, 1}, {1, 1, 3}, 2.0)); // on the sphere
    EXPECT_FALSE(toolpath::isInsideSphere({0, 0, 0}, {0, 0, 0}, 0.0));

    EXPECT_DOUBLE_EQ(toolpath::triangleSignedArea({0, 0}, {4, 0}, {0, 3}), 6.0);
    EXPECT_DOUBLE_EQ(toolpath::triangleSignedArea({0, 0}, {0, 3}, {4, 0}), -6.0);
    EXPECT_DOUBLE_EQ(toolpath::triangleSignedArea({0, 0}, {1, 1}, {2, 2}), 0.0);
}

TEST(PointPredicates, SegmentStartsNeedAFollowingPoint)
{
    struct Case
    {
        std::vector<std::uint8_t> flags;
        std::ptrdiff_t index;
        bool start;
    };
    const Case cases[] = {
        {{}, 0, false},         {{1}, 0, false}, // no point after it
        {{0, 0}, 0, true},                       // inside a piece
        {{0, 1}, 0, false},    // the next point starts a new piece: no segment joins them
        {{1, 1}, 0, true},     // a flagged point starts its own piece
        {{0, 0, 0}, 2, false}, // the last point
        {{0, 0, 0}, -1, false}, {{0, 2, 0}, 1, true}, // any non-zero flag
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.flags.size() << " index " << c.index);
        EXPECT_EQ(toolpath::isSegmentStart(c.flags, c.index), c.start);
    }
}

} // namespace

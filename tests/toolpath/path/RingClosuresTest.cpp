#include <toolpath/path/RingClosures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_set>

namespace {

using namespace toolpath;

Polyline square4(double x0, double y0, double side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

TEST(RingToSegmentPairs, PairsAreTheSegmentsThenAZeroLengthPair)
{
    EXPECT_TRUE(ringToSegmentPairs({}).empty());
    EXPECT_TRUE(ringToSegmentPairs({{1, 1}}).empty());
    const Polyline path{{0, 0}, {1, 0}, {1, 1}};
    const Polyline expected{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(ringToSegmentPairs(path), expected);
}

TEST(ClosedRingToSegmentPairs, EndsWithThePairBackToTheStart)
{
    EXPECT_TRUE(closedRingToSegmentPairs({}).empty());
    EXPECT_TRUE(closedRingToSegmentPairs({{1, 1}}).empty());
    const Polyline path{{0, 0}, {1, 0}, {1, 1}};
    const Polyline expected{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 0}};
    EXPECT_EQ(closedRingToSegmentPairs(path), expected);
}

TEST(OrderRings, ModeAndDirectionTable)
{
    const Polyline a{{0, 0}, {1, 0}, {1, 1}};
    const Polyline b{{5, 5}, {6, 5}, {6, 6}};
    auto rev = [](Polyline p) {
        std::reverse(p.begin(), p.end());
        return p;
    };
    struct Case
    {
        int mode;
        bool direction;
        Polylines expected;
    };
    const Case cases[] = {
        {0, false, {rev(b), rev(a)}},
        {0, true, {b, a}},
        {1, true, {rev(a), rev(b)}},
        {1, false, {a, b}},
        {2, true, {a, b}},
        {3, false, {a, b}},
        {4, true, {a, b}},
        {4, false, {a, b}},
    };
    for (const Case &c : cases) {
        RingMap map{{3, {a, b}}, {7, {b}}};
        orderRings(map, c.mode, c.direction);
        EXPECT_EQ(map[3], c.expected) << c.mode << " " << c.direction;
        // Every entry gets the same treatment: b reversed exactly when it is above.
        const bool reversed =
            std::find(c.expected.begin(), c.expected.end(), rev(b)) != c.expected.end();
        EXPECT_EQ(map[7], Polylines{reversed ? rev(b) : b}) << c.mode << " " << c.direction;
    }
}

TEST(RingMapToPolygons, OneClosedContourPerEntryInKeyOrder)
{
    const Polyline a = square4(0, 0, 4);
    const Polyline b = square4(10, 0, 2);
    const Polyline c = square4(20, 0, 1);
    RingMap map{{5, {c}}, {1, {a, b}}, {3, {}}};
    const std::vector<polygon> out = ringMapToPolygons(map, nullptr);
    ASSERT_EQ(out.size(), 2u); // the empty entry gives nothing
    // Entry 1: around a back to its start, then around b back to its start.
    Polyline expected = a;
    expected.push_back(a.front());
    expected.insert(expected.end(), b.begin(), b.end());
    expected.push_back(b.front());
    EXPECT_EQ(out[0].points, expected);
    EXPECT_FALSE(out[0].closed); // it ends at b, not at a's start
    Polyline expectedC = c;
    expectedC.push_back(c.front());
    EXPECT_EQ(out[1].points, expectedC);
    EXPECT_TRUE(out[1].closed);
}

TEST(RingMapToPolygons, InnermostTakesTheLastEntryClosed)
{
    const Polyline open = square4(0, 0, 2);
    Polyline closed = square4(5, 5, 1);
    closed.push_back(closed.front());
    const Polyline twoPoints{{9, 9}, {9, 10}};
    RingMap map{{0, {square4(-10, -10, 40)}}, {2, {open, closed, twoPoints}}};
    std::vector<polygon> innermost(3); // replaced, not appended to
    ringMapToPolygons(map, &innermost);
    ASSERT_EQ(innermost.size(), 2u);
    Polyline openClosed = open;
    openClosed.push_back(open.front());
    EXPECT_EQ(innermost[0].points, openClosed);
    EXPECT_EQ(innermost[1].points, closed); // already closed: no further point
    EXPECT_TRUE(innermost[0].closed);

    ringMapToPolygons({}, &innermost);
    EXPECT_TRUE(innermost.empty());
}

TEST(PointInPolygonClosures, BoundaryCountsAsInside)
{
    const std::vector<glm::dvec2> unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A concave outline: the notch's vertex and edges are on the boundary too.
    const std::vector<glm::dvec2> notch{{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}};
    struct Case
    {
        const std::vector<glm::dvec2> *polygon;
        glm::dvec2 point;
        bool inside;
    };
    const Case cases[] = {
        {&unit, {0, 0}, true},         {&unit, {1, 1}, true},        {&unit, {0.5, 0}, true},
        {&unit, {1, 0.25}, true},      {&unit, {0, 0.75}, true},     {&unit, {0.5, 0.5}, true},
        {&unit, {-0.001, 0.5}, false}, {&unit, {0.5, 1.001}, false}, {&unit, {1.001, 1.001}, false},
        {&unit, {2, 0}, false}, // on the edge's line, past it
        {&notch, {2, 2}, true},        {&notch, {3, 3}, true},       {&notch, {2, 3}, false},
        {&notch, {2, 1.999}, true},    {&notch, {1, 3.001}, false},  {&notch, {4, 2}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(closures::pointInPolygon(c.point, *c.polygon), c.inside)
            << c.point.x << "," << c.point.y;
    EXPECT_FALSE(closures::pointInPolygon({0, 0}, {{0, 0}, {1, 0}}));
    EXPECT_FALSE(closures::pointInPolygon({0, 0}, {}));
}

TEST(PointInPolygonClosures, PointOnSegmentEnds)
{
    EXPECT_TRUE(closures::pointOnSegment({1, 1}, {1, 1}, {1, 1}));
    EXPECT_FALSE(closures::pointOnSegment({1, 1.001}, {1, 1}, {1, 1}));
    EXPECT_TRUE(closures::pointOnSegment({0, 0}, {0, 0}, {3, 4}));
    EXPECT_TRUE(closures::pointOnSegment({3, 4}, {0, 0}, {3, 4}));
    EXPECT_FALSE(closures::pointOnSegment({3.3, 4.4}, {0, 0}, {3, 4}));
    EXPECT_FALSE(closures::pointOnSegment({-0.3, -0.4}, {0, 0}, {3, 4}));
}

TEST(PointOrderWithTolerance, GroupsCloseXAndYAndOrdersByZ)
{
    EXPECT_TRUE(pointOrderWithTolerance({0.0005f, 0, 1}, {0, 0, 5}));
    EXPECT_FALSE(pointOrderWithTolerance({0, 0, 5}, {0.0005f, 0, 1}));
    EXPECT_TRUE(pointOrderWithTolerance({0, 0, 9}, {0.5f, 0, 1}));
    EXPECT_TRUE(pointOrderWithTolerance({0.5f, 0, 9}, {0.5f, 1, 1}));
}

// A tolerance compared between the two points is not transitive: points 0.0007 apart chain
// into a run where the ends are ordered by x but each neighbour pair by z. std::sort with such
// an order is undefined; this checks the order is a strict weak order on exactly such a run.
TEST(PointOrderWithTolerance, IsAStrictWeakOrderOnChainedPoints)
{
    std::vector<glm::vec3> pts;
    for (int i = 0; i < 24; ++i)
        pts.emplace_back(0.0007f * float(i), 0.0004f * float(i % 3), float(23 - i));
    pts.emplace_back(std::nanf(""), 0.0f, 0.0f);
    pts.emplace_back(0.0f, std::nanf(""), 1.0f);
    const auto less = pointOrderWithTolerance;
    auto equivalent = [&](const glm::vec3 &a, const glm::vec3 &b) {
        return !less(a, b) && !less(b, a);
    };
    for (const glm::vec3 &a : pts) {
        EXPECT_FALSE(less(a, a));
        for (const glm::vec3 &b : pts)
            for (const glm::vec3 &c : pts) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << "order not transitive";
                }
                if (equivalent(a, b) && equivalent(b, c)) {
                    ASSERT_TRUE(equivalent(a, c)) << "equivalence not transitive";
                }
            }
    }
}

TEST(PointOrderWithTolerance, SortsManyRandomPoints)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coordinate(-0.05f, 0.05f);
    std::vector<glm::vec3> pts(100000);
    for (glm::vec3 &p : pts)
        p = {coordinate(rng), coordinate(rng), coordinate(rng)};
    std::sort(pts.begin(), pts.end(), pointOrderWithTolerance);
    EXPECT_TRUE(std::is_sorted(pts.begin(), pts.end(), pointOrderWithTolerance));
}

TEST(ValueOrders, AreaZyxAndSegmentParameter)
{
    const Polyline big = square4(0, 0, 3);
    Polyline smallClockwise = square4(0, 0, 2);
    std::reverse(smallClockwise.begin(), smallClockwise.end());
    EXPECT_TRUE(RingAreaLess()(smallClockwise, big)); // unsigned areas 4 < 9
    EXPECT_FALSE(RingAreaLess()(big, smallClockwise));
    EXPECT_FALSE(RingAreaLess()({{0, 0}, {5, 5}}, {{0, 0}, {9, 9}}));

    EXPECT_TRUE(PointZyxLess()({9, 9, 0}, {0, 0, 1}));
    EXPECT_TRUE(PointZyxLess()({9, 0, 1}, {0, 1, 1}));
    EXPECT_TRUE(PointZyxLess()({0, 1, 1}, {1, 1, 1}));
    EXPECT_FALSE(PointZyxLess()({1, 1, 1}, {1, 1, 1}));

    struct Case
    {
        double t;
        bool past;
    };
    const Case cases[] = {{0.0, false}, {1e-5, false},   {2e-5, true},
                          {1.0, true},  {1.0001, false}, {-0.5, false}};
    for (const Case &c : cases)
        EXPECT_EQ(segmentParameterPastStart(c.t), c.past) << c.t;
}

TEST(IndexPairHash, FnvOfTheBytesAndOrderMatters)
{
    EXPECT_EQ(fnv1a64("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar", 6), 0x85944171f73967e8ull);

    const IndexPairHash hash;
    EXPECT_EQ(hash({3, 8}), hash({3, 8}));
    EXPECT_NE(hash({3, 8}), hash({8, 3}));
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, IndexPairHash> seen;
    for (std::uint64_t i = 0; i < 50; ++i)
        for (std::uint64_t j = 0; j < 50; ++j)
            seen.insert({i, j});
    EXPECT_EQ(seen.size(), 2500u);
}

TEST(HandOverClosedPolyline, DropsTheRepeatAndEmptiesTheSource)
{
    cavc::Path3d source;
    source.addVertex(0, 0, 0);
    source.addVertex(1, 0, 0.5);
    source.addVertex(1, 1, 0);
    source.addVertex(0, 0, 0);
    std::vector<cavc::Path3d> dest(1);
    handOverClosedPolyline(source, dest);
    ASSERT_EQ(dest.size(), 2u);
    EXPECT_TRUE(dest[1].closed);
    ASSERT_EQ(dest[1].size(), 3u);
    EXPECT_EQ(dest[1][1].bulge, 0.5);
    EXPECT_TRUE(source.empty());

    cavc::Path3d two;
    two.addVertex(0, 0, 0);
    two.addVertex(1, 0, 0);
    handOverClosedPolyline(two, dest);
    EXPECT_EQ(dest.size(), 2u);
    EXPECT_EQ(two.size(), 2u);
}

} // namespace

/*
 * Pins down how rings of points become segment pairs, how a map of rings is reordered in place and
 * joined into polygons, and how points on a polygon's boundary are classified. Expected results
 * are written out as complete point lists and compared exactly, because point order, ring order
 * and repeated closing points matter here as much as the coordinates do.
 */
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
    // Fewer than two points make no segment, and then the zero-length pair is left out as well.
    EXPECT_TRUE(ringToSegmentPairs({}).empty());
    EXPECT_TRUE(ringToSegmentPairs({{1, 1}}).empty());
    const Polyline path{{0, 0}, {1, 0}, {1, 1}};
    // Read two at a time: (0,0)-(1,0), (1,0)-(1,1), then the last point paired with itself. Three
    // points thus give six.
    const Polyline expected{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(ringToSegmentPairs(path), expected);
}

TEST(ClosedRingToSegmentPairs, EndsWithThePairBackToTheStart)
{
    EXPECT_TRUE(closedRingToSegmentPairs({}).empty());
    EXPECT_TRUE(closedRingToSegmentPairs({{1, 1}}).empty());
    const Polyline path{{0, 0}, {1, 0}, {1, 1}};
    // The zero-length pair stays in place and the closing pair follows it, so three points give
    // eight.
    const Polyline expected{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 0}};
    EXPECT_EQ(closedRingToSegmentPairs(path), expected);
}

TEST(OrderRings, ModeAndDirectionTable)
{
    const Polyline a{{0, 0}, {1, 0}, {1, 1}};
    const Polyline b{{5, 5}, {6, 5}, {6, 6}};
    // The ring is taken by value, so a and b themselves stay unreversed for the other cases.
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
    // Mode 0 swaps the order of the rings and also reverses each one when direction is false. Mode
    // 1 keeps the order and reverses each ring when direction is true. The other modes listed
    // leave the rings as they are.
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
        // The map is built anew for each case because orderRings changes it in place. The entry
        // with a single ring can show a reversal but not a swap.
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
    // The keys are given out of order on purpose for the check: the results must come back as
    // entry 1, then entry 5.
    RingMap map{{5, {c}}, {1, {a, b}}, {3, {}}};
    const std::vector<polygon> out = ringMapToPolygons(map, nullptr);
    ASSERT_EQ(out.size(), 2u); // the empty entry gives nothing
    // Entry 1: around a back to its start, then around b back to its start.
    Polyline expected = a;
    expected.push_back(a.front());
    expected.insert(expected.end(), b.begin(), b.end());
    expected.push_back(b.front());
    // Ten points in all: four of a and its start again, then four of b and its start again, with
    // no break between the two rings.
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
    // Key 2 is the highest, so the large square under key 0 does not appear. Of the three rings
    // under key 2, the one with two points is dropped, which leaves two contours.
    RingMap map{{0, {square4(-10, -10, 40)}}, {2, {open, closed, twoPoints}}};
    std::vector<polygon> innermost(3); // replaced, not appended to
    ringMapToPolygons(map, &innermost);
    ASSERT_EQ(innermost.size(), 2u);
    Polyline openClosed = open;
    openClosed.push_back(open.front());
    EXPECT_EQ(innermost[0].points, openClosed);
    EXPECT_EQ(innermost[1].points, closed); // already closed: no further point
    EXPECT_TRUE(innermost[0].closed);

    // An empty map must clear the list too, or the contours of the call before would remain in it.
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
        // Points to one of the two outlines above, which outlive the table.
        const std::vector<glm::dvec2> *polygon;
        glm::dvec2 point;
        bool inside;
    };
    // The notch's edges run from (4, 4) down to (2, 2) and up to (0, 4). So (3, 3) lies on an
    // edge, (2, 3) is in the open notch, (2, 1.999) is just below its vertex, and (1, 3.001) is
    // just above the edge, which passes through (1, 3).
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
    // Two points enclose nothing, so even a point equal to one of them counts as outside; the
    // boundary rule needs a real polygon.
    EXPECT_FALSE(closures::pointInPolygon({0, 0}, {{0, 0}, {1, 0}}));
    EXPECT_FALSE(closures::pointInPolygon({0, 0}, {}));
}

TEST(PointInPolygonClosures, PointOnSegmentEnds)
{
    // A segment of zero length contains just its own point.
    EXPECT_TRUE(closures::pointOnSegment({1, 1}, {1, 1}, {1, 1}));
    EXPECT_FALSE(closures::pointOnSegment({1, 1.001}, {1, 1}, {1, 1}));
    EXPECT_TRUE(closures::pointOnSegment({0, 0}, {0, 0}, {3, 4}));
    EXPECT_TRUE(closures::pointOnSegment({3, 4}, {0, 0}, {3, 4}));
    // (3.3, 4.4) is 1.1 times the end point, so it is on the segment's line but past its end.
    // Being collinear is not enough; the range has to be checked too, here and for the point
    // before the start.
    EXPECT_FALSE(closures::pointOnSegment({3.3, 4.4}, {0, 0}, {3, 4}));
    EXPECT_FALSE(closures::pointOnSegment({-0.3, -0.4}, {0, 0}, {3, 4}));
}

} // namespace

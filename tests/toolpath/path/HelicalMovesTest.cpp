/*
 * Tests the geometry of helical tool moves: choosing an entry circle, descending along it, lapping
 * a contour downwards layer by layer, finishing at the bottom and climbing back to the retract
 * plane. Entry circles come from minEnclosingCircle, smallestAreaPolygon and the entryCircle
 * functions, are turned into points by helicalEntry, and are tied together by helicalEntryPoints.
 * Contours are followed in two forms: laps over an open ring, and turns over the closed reference
 * lap from helixReferenceLap. Heights are mostly checked against values worked out from one
 * rectangle of perimeter 20, and slopes with a chord-by-chord measure. Limits on size, progress
 * and input are checked by error message.
 */
#include "RegionOracle.h"
#include "SupportFixtures.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/path/internal/HelicalMoves.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace helicalmovestest {

using namespace toolpath;
using toolpathtest::distanceToContours;
using toolpathtest::insideRegion;
using toolpathtest::loadOutlines;
using toolpathtest::squareRing;

constexpr double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The call arrives as a closure so that it runs, and throws, inside the shared checker, which also
// compares the message.
void expectError(const std::function<void()> &call, const std::string &message)
{
    toolpath::test::expectSupportPathError(call, message);
}

glm::dvec2 xy(const ToolpathPoint &p)
{
    return {p.x, p.y};
}

// Steepest chord of a path, in degrees.
double steepestDegrees(const std::vector<ToolpathPoint> &path)
{
    double steepest = 0.0;
    for (std::size_t k = 1; k < path.size(); ++k) {
        const double run = glm::distance(xy(path[k]), xy(path[k - 1]));
        const double rise = std::abs(path[k].z - path[k - 1].z);
        // atan2 needs no division, so a vertical move counts as 90 degrees and a repeated point as
        // 0.
        steepest = std::max(steepest, std::atan2(rise, run) * 180.0 / kPi);
    }
    return steepest;
}

// Smallest enclosing circle by trying every circle over two or three of the points.
Circle2 bruteForceCircle(const std::vector<glm::dvec2> &p)
{
    // Points that define a circle lie on its edge, where rounding can put them slightly outside.
    // The relative and absolute margins keep such circles from being rejected, and the absolute
    // one also serves radius 0.
    auto holdsAll = [&](const glm::dvec2 &c, double r) {
        for (const glm::dvec2 &q : p) {
            if (glm::distance(c, q) > r * (1 + 1e-9) + 1e-9)
                return false;
        }
        return true;
    };
    // An infinite radius lets the first circle that holds the points win; for an empty set it
    // would be returned unchanged.
    Circle2 best{{0, 0}, std::numeric_limits<double>::infinity()};
    auto consider = [&](const glm::dvec2 &c, double r) {
        // The cheap radius comparison comes first, so the scan over the points runs just for
        // circles that would improve the result.
        if (r < best.radius && holdsAll(c, r))
            best = {c, r};
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A circle of radius 0 is the answer for a single point or for points that all coincide.
        consider(p[i], 0.0);
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            // A pair defines the circle that has the two points as ends of a diameter.
            consider((p[i] + p[j]) * 0.5, glm::distance(p[i], p[j]) * 0.5);
            for (std::size_t k = j + 1; k < p.size(); ++k) {
                // The circle through three points is solved relative to p[i]. For (0,0), (4,0),
                // (4,4): b = (4,0), c = (4,4), d = 32, bb = 16 and cc = 32, so the centre is
                // (64/32, 64/32) = (2,2).
                const glm::dvec2 b = p[j] - p[i], c = p[k] - p[i];
                const double d = 2 * (b.x * c.y - b.y * c.x);
                // Three points in a line have no circle through them. Skipping them loses nothing,
                // because the pair of outermost points already covers that case.
                if (std::abs(d) < 1e-12)
                    continue;
                const double bb = glm::dot(b, b), cc = glm::dot(c, c);
                const glm::dvec2 o = p[i] + glm::dvec2((c.y * bb - b.y * cc) / d,
                                                       (b.x * cc - c.x * bb) / d);
                consider(o, glm::distance(o, p[i]));
            }
        }
    }
    return best;
}

TEST(HelicalMoves, MinEnclosingCircleMatchesBruteForce)
{
    // The fixed seed makes a failing trial repeatable on the same standard library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    for (int trial = 0; trial < 200; ++trial) {
        // Set sizes cycle from 1 to 13, small enough for the brute force, which tries every triple
        // and tests it against every point.
        std::vector<glm::dvec2> points(1 + trial % 13);
        for (glm::dvec2 &p : points)
            p = {coord(random), coord(random)};
        const std::optional<Circle2> circle = minEnclosingCircle(points);
        ASSERT_TRUE(circle);
        const Circle2 expected = bruteForceCircle(points);
        EXPECT_NEAR(circle->radius, expected.radius, 1e-9) << "trial " << trial;
        EXPECT_NEAR(glm::distance(circle->centre, expected.centre), 0.0, 1e-7) << "trial " << trial;
    }
}

TEST(HelicalMoves, MinEnclosingCircleDegenerateSets)
{
    struct Case
    {
        std::vector<glm::dvec2> points;
        glm::dvec2 centre;
        double radius;
    };
    // On the line the extremes 0 and 10 decide, giving centre 5 and radius 5 however the other
    // points are spread. In the square the inner point changes nothing, and the radius is half the
    // diagonal, the root of 8.
    const Case cases[] = {
        {{{3, 4}}, {3, 4}, 0.0},
        {{{1, 1}, {1, 1}, {1, 1}}, {1, 1}, 0.0},
        {{{0, 0}, {1, 0}, {2, 0}, {10, 0}}, {5, 0}, 5.0},  // collinear
        {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}}, {2, 2}, std::sqrt(8.0)},
    };
    for (const Case &c : cases) {
        const std::optional<Circle2> circle = minEnclosingCircle(c.points);
        ASSERT_TRUE(circle);
        EXPECT_NEAR(circle->centre.x, c.centre.x, 1e-12);
        EXPECT_NEAR(circle->centre.y, c.centre.y, 1e-12);
        EXPECT_NEAR(circle->radius, c.radius, 1e-12);
    }
    // No points is an ordinary outcome without a circle, whereas a coordinate that isn't a number
    // is an error.
    EXPECT_FALSE(minEnclosingCircle({}));
    EXPECT_THROW(minEnclosingCircle({{0, 0}, {kNaN, 1}}), ToolpathError);
}

TEST(HelicalMoves, SmallestAreaPolygonKeepsTheFirstOfEqualAreas)
{
    // The areas are 16, 4, 4 and 9, so indices 1 and 2 tie and the earlier one must win.
    const std::vector<std::vector<glm::dvec2>> polygons = {
        squareRing(0, 0, 4), squareRing(10, 0, 2), squareRing(20, 0, 2), squareRing(30, 0, 3)};
    EXPECT_EQ(smallestAreaPolygon(polygons), std::optional<std::size_t>(1));
    EXPECT_FALSE(smallestAreaPolygon({}));
}

TEST(HelicalMoves, EntryWithoutSupportsNeedsTwoDistinctPoints)
{
    // A two-point entry: its second-to-last point is its first, so there is no direction.
    EXPECT_FALSE(entryCircleWithoutSupports({{1, 1}, {3, 1}}, 3.0));
    EXPECT_FALSE(entryCircleWithoutSupports({{1, 1}}, 3.0));
    EXPECT_FALSE(entryCircleWithoutSupports({{1, 1}, {1, 1}, {1, 1}}, 3.0));
    // These two points would give no circle anyway, so the throw shows that the tool radius is
    // checked before the points are judged.
    EXPECT_THROW(entryCircleWithoutSupports({{1, 1}, {3, 1}}, 0.0), ToolpathError);
    EXPECT_THROW(entryCircleWithoutSupports({{1, 1}, {3, 1}}, kNaN), ToolpathError);

    HelixEntryRequest request;
    const std::vector<std::vector<glm::dvec2>> twoPoints = {{{1, 1}, {3, 1}}};
    // The request holds a pointer, so the polygons must outlive it. At this level an entry without
    // a direction gives an empty path, not an exception.
    request.auxiliaryPolygons = &twoPoints;
    request.toolRadius = 3.0;
    request.firstPass = true;
    request.retractPlaneZ = 5.0;
    request.passZ = -1.0;
    EXPECT_TRUE(helicalEntryPoints(request).empty());
}

TEST(HelicalMoves, EntryRadiusWithoutSupports)
{
    struct Case
    {
        double side;       // of the square entry entry, closed by a repeated first point
        double toolRadius;
        double radius;
    };
    // With tool radius 3 the cap is 0.8 * 3 = 2.4. Edge 4 gives 2, within the limits; edge 0.2
    // gives 0.1, raised to 0.5; edge 10 gives 5, lowered to 2.4.
    const Case cases[] = {
        {4.0, 3.0, 2.0},   // half the edge
        {0.2, 3.0, 0.5},   // small entry: the minimum radius
        {10.0, 3.0, 2.4},  // limited to 0.8 of the tool radius
    };
    for (const Case &c : cases) {
        std::vector<glm::dvec2> entry = squareRing(0, 0, c.side);
        // Without the repeated point, the second-to-last entry would be a different corner and the
        // direction would run along the diagonal of the square.
        entry.push_back(entry.front());
        const std::optional<Circle2> circle = entryCircleWithoutSupports(entry, c.toolRadius);
        ASSERT_TRUE(circle);
        EXPECT_NEAR(circle->radius, c.radius, 1e-6);
        // On the line from the first point to its neighbour, one radius from the first point.
        const glm::dvec2 along = entry[entry.size() - 2] - entry[0];
        EXPECT_NEAR(glm::distance(circle->centre, entry[0]), c.radius, 1e-5);
        // A zero cross product puts the centre on the line through the two points; together with
        // the distance above, that fixes its place except for the side of the first point.
        EXPECT_NEAR(along.x * (circle->centre.y - entry[0].y)
                        - along.y * (circle->centre.x - entry[0].x), 0.0, 1e-5);
    }
}

TEST(HelicalMoves, EntryDescendsWithinTheRampToTheExactDepth)
{
    struct Case
    {
        double radius, startZ, passZ;
        bool rapidStart;
    };
    // The cases include a drop of 0 and a radius of 0.0005, where one turn may fall by about
    // 0.00011 at 2 degrees, so a drop of 0.1 needs more than 900 turns.
    const Case cases[] = {
        {0.5, 5.0, -1.0, true}, {2.4, 0.0, -1.0, false}, {10.0, 3.0, -7.3, true},
        {0.0005, 0.1, 0.0, false}, {1.0, -2.0, -2.0, false}, {1.3, 1e-3, 0.0, false},
        // Just under three turns of 2 degrees on the arc: steeper than that on the chords.
        {2.0, 3 * std::tan(2 * kPi / 180) * 2 * kPi * 2.0 * (1 - 1e-6), 0.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        const Circle2 circle{{3.0, -2.0}, c.radius};
        const std::vector<ToolpathPoint> helix = helicalEntry(circle, c.startZ, c.passZ, c.rapidStart);
        ASSERT_GE(helix.size(), 2u);
        // A chord is shorter than its arc, so the same drop is steeper on it. The tight margin
        // makes the last case fail if turns were counted from the arc length, since three turns
        // would then seem enough.
        EXPECT_LE(steepestDegrees(helix), 2.0 * (1 + 1e-9));
        // Both end heights are compared exactly: they must be the requested values and not the sum
        // of many small steps.
        EXPECT_EQ(helix.front().z, c.startZ);
        EXPECT_EQ(helix.back().z, c.passZ);
        EXPECT_EQ(helix.front().kind, c.rapidStart ? kTravelMoveKind : kCutMoveKind);
        for (std::size_t k = 1; k < helix.size(); ++k) {
            EXPECT_LE(helix[k].z, helix[k - 1].z);
            EXPECT_EQ(helix[k].kind, kCutMoveKind);
            EXPECT_NEAR(glm::distance(xy(helix[k]), circle.centre), c.radius, 1e-9);
        }
        // Whole turns: the helix ends where it started.
        EXPECT_NEAR(glm::distance(xy(helix.front()), xy(helix.back())), 0.0, 1e-9);
    }
}

TEST(HelicalMoves, EntryAngularStepAndFlatTurn)
{
    // A drop of 0 still makes one full turn at the depth.
    const std::vector<ToolpathPoint> flat = helicalEntry({{0, 0}, 10.0}, -1.0, -1.0, false);
    // At radius 10 a step of root 0.0008, about 0.0283 radians, leaves the chord roughly 10 *
    // 0.0008 / 8 = 0.001 away from the arc.
    const double step10 = std::sqrt(0.0008);
    // A full turn holds about 222.1 such steps, so 223 segments and 224 points. The step is not
    // evened out: the second point sits at exactly one step, which leaves a shorter last segment.
    EXPECT_EQ(flat.size(), static_cast<std::size_t>(std::ceil(2 * kPi / step10)) + 1);
    for (const ToolpathPoint &p : flat)
        EXPECT_EQ(p.z, -1.0);
    EXPECT_NEAR(std::atan2(flat[1].y, flat[1].x), step10, 1e-12);
    const std::vector<ToolpathPoint> unit = helicalEntry({{0, 0}, 1.0}, 0.0, 0.0, false);
    // At radius 1 the step is 5 degrees, so 72 segments and 73 points, first and last on the same
    // spot.
    EXPECT_NEAR(std::atan2(unit[1].y, unit[1].x), 5.0 * kPi / 180.0, 1e-12);
    EXPECT_EQ(unit.size(), 73u);
}

TEST(HelicalMoves, EntryRefusesUnboundedRequests)
{
    // At radius 1 and 2 degrees a turn falls by about 0.22, so a drop of 1e12 would take trillions
    // of turns. It has to be refused before points are stored.
    expectError([] { helicalEntry({{0, 0}, 1.0}, 1e12, 0.0, false); }, kHelixTooManyPoints);
    expectError([] { helicalEntry({{0, 0}, 1.0}, kNaN, 0.0, false); }, kHelixInvalidRequest);
    expectError([] { helicalEntry({{0, kNaN}, 1.0}, 1.0, 0.0, false); }, kHelixInvalidRequest);
    expectError([] { helicalEntry({{0, 0}, 0.0}, 1.0, 0.0, false); }, kHelixInvalidRequest);
}

TEST(HelicalMoves, EntryWithSupportsStaysInsideTheGlyph)
{
    const Polylines glyph = loadOutlines("glyph-eight.txt");
    // The bounding box of the outlines sets the range of the grid; the limits start far outside so
    // that the first point replaces them.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const Polyline &ring : glyph) {
        for (const glm::dvec2 &p : ring) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    int entries = 0, refused = 0;
    for (double x = minX; x <= maxX; x += 0.4) {
        for (double y = minY; y <= maxY; y += 0.4) {
            const glm::dvec2 c(x, y);
            // The box also covers the holes and the surroundings of the glyph, where an entry has
            // no meaning.
            if (!insideRegion(c, glyph))
                continue;
            // A small triangle whose centroid is c stands for the entry polygon. It is far smaller
            // than the minimum radius, so the size of the circle depends on the limits and not on
            // the triangle.
            const std::vector<glm::dvec2> triangle = {c + glm::dvec2(0.1, 0), c + glm::dvec2(-0.05, 0.08),
                                                      c + glm::dvec2(-0.05, -0.08)};
            const std::optional<Circle2> circle = entryCircleWithSupports(triangle, glyph, 3.0);
            if (!circle) {
                // Refused only where the smallest circle would not fit.
                EXPECT_LT(0.95 * distanceToContours(c, glyph), 0.5 + 0.2);
                ++refused;
                continue;
            }
            ++entries;
            EXPECT_GE(circle->radius, 0.5);
            // 2.4f is slightly larger than the double 2.4, which leaves room for a cap of 0.8
            // times the tool radius worked out in single precision.
            EXPECT_LE(circle->radius, 2.4f);
            // One flat turn: the circle, not the drop, decides where the helix runs.
            for (const ToolpathPoint &p : helicalEntry(*circle, -1.0, -1.0, true)) {
                ASSERT_TRUE(insideRegion(xy(p), glyph)) << x << "," << y;
                ASSERT_GT(distanceToContours(xy(p), glyph), 0.0);
            }
        }
    }
    // Both outcomes have to occur; otherwise one branch of the loop would have checked nothing.
    EXPECT_GT(entries, 0);
    EXPECT_GT(refused, 0);
}

TEST(HelicalMoves, EntryWithSupportsRefusesARegionTooSmall)
{
    // The midpoint of the two entry points, (0.05, 0), is just 0.35 from the nearest side of this
    // square, while the smallest circle needs 0.5.
    const std::vector<std::vector<glm::dvec2>> tight = {squareRing(-0.4, -0.4, 0.8)};
    EXPECT_FALSE(entryCircleWithSupports({{0, 0}, {0.1, 0}}, tight, 3.0));
    // Without contours the clearance puts no limit on the circle.
    const std::optional<Circle2> free = entryCircleWithSupports({{0, 0}, {6, 0}}, {}, 3.0);
    ASSERT_TRUE(free);
    // Half the span of 6 would be 3, so the tool radius cap of 2.4 applies.
    EXPECT_NEAR(free->radius, 2.4, 1e-6);
    EXPECT_NEAR(free->centre.x, 3.0, 1e-6);
}

TEST(HelicalMoves, EntryPointsTakeTheSmallestPolygonAndPassHeights)
{
    // The second square has area 4 against 100 and is centred on (5,5). Its enclosing circle has
    // radius root 2, below the cap of 2.4, and the contour is 6 away from that centre, so nothing
    // else limits the circle.
    const std::vector<std::vector<glm::dvec2>> polygons = {squareRing(0, 0, 10), squareRing(4, 4, 2)};
    const std::vector<std::vector<glm::dvec2>> contours = {squareRing(-1, -1, 12)};
    HelixEntryRequest request;
    request.auxiliaryPolygons = &polygons;
    request.contours = &contours;
    request.withSupports = true;
    request.toolRadius = 3.0;
    request.stepDown = 1.5;
    request.passZ = -3.0;
    request.retractPlaneZ = 5.0;
    const std::vector<ToolpathPoint> later = helicalEntryPoints(request);
    ASSERT_FALSE(later.empty());
    // A later pass starts one step down above its own depth, -3 + 1.5 = -1.5, where the previous
    // pass ended, and is cut from its first point.
    EXPECT_EQ(later.front().z, -1.5);
    EXPECT_EQ(later.front().kind, kCutMoveKind);
    EXPECT_NEAR(glm::distance(xy(later.front()), glm::dvec2(5, 5)), std::sqrt(2.0), 1e-6);
    // The first pass has no earlier cut above it, so it starts at the retract plane and reaches
    // that height with a travel move.
    request.firstPass = true;
    const std::vector<ToolpathPoint> first = helicalEntryPoints(request);
    EXPECT_EQ(first.front().z, 5.0);
    EXPECT_EQ(first.front().kind, kTravelMoveKind);
    EXPECT_EQ(first.back().z, -3.0);
}

// The ring is open: the edge from (0,4) back to (0,0), 4 long, is implied and counts in the
// perimeter. Distances from the start to the corners are 0, 6, 10 and 16, on which the heights
// below are based.
const std::vector<glm::dvec2> kRectangle = {{0, 0}, {6, 0}, {6, 4}, {0, 4}}; // perimeter 20

TEST(HelicalMoves, ConsecutiveLayerLapsFormOneDescendingHelix)
{
    HelixLapRequest request;
    request.layerStep = 1.0;
    request.helixStartOffset = 0.5;
    request.endDepth = 10.0;
    request.retractPlaneZ = 5.0;
    std::vector<ToolpathPoint> helix;
    for (int layer = 0; layer < 4; ++layer) {
        request.firstPass = layer == 0;
        // A lap starts one layer step above passZ and reaches passZ at the end of its closing
        // edge, so layer n starts at -n, where the layer before it ended. Changing one of these
        // ends alone would leave a jump between layers.
        request.passZ = -1.0 - layer;
        const HelixLayerLaps laps = helicalLayerLaps(kRectangle, request);
        EXPECT_FALSE(laps.reachedBottom);
        EXPECT_TRUE(laps.tail.empty());
        ASSERT_EQ(laps.lap.size(), kRectangle.size());
        helix.insert(helix.end(), laps.lap.begin(), laps.lap.end());
    }
    EXPECT_EQ(helix.front().kind, kTravelMoveKind);
    EXPECT_EQ(helix.front().z, 0.5);
    // After the first lap each point lies where the steady descent of 1 per 20 puts it,
    // the closing segment of one lap ending at the start of the next.
    for (std::size_t k = 5; k < helix.size(); ++k) {
        EXPECT_LE(helix[k].z, helix[k - 1].z);
        const double travelled = 20.0 * static_cast<double>(k / 4)
                                 + std::vector<double>{0, 6, 10, 16}[k % 4];
        EXPECT_NEAR(helix[k].z, -travelled / 20.0, 1e-12) << k;
    }
    // The second lap onwards has a single slope, corners and lap joins included, which would show
    // a step that the separate heights hide.
    EXPECT_NEAR(steepestDegrees({helix.begin() + 4, helix.end()}), std::atan(1.0 / 20.0) * 180 / kPi,
                1e-9);
}

TEST(HelicalMoves, LayerLapReachingTheBottom)
{
    struct Case
    {
        bool enableLastLayer, useHelixRetract, lift;
    };
    // The lift to the retract plane is added when neither flag is set. With a last layer or a
    // helical retract still to come, the path must end at the bottom.
    for (const Case &c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        HelixLapRequest request;
        request.layerStep = 1.0;
        request.passZ = -3.0;
        // End depth is a positive distance below zero, while passZ is a height: 2.5 here means a
        // floor at -2.5.
        request.endDepth = 2.5;
        request.retractPlaneZ = 5.0;
        request.enableLastLayer = c.enableLastLayer;
        request.useHelixRetract = c.useHelixRetract;
        const HelixLayerLaps laps = helicalLayerLaps(kRectangle, request);
        EXPECT_TRUE(laps.reachedBottom);
        // The lap starts at -3 + 1 = -2 and falls by 1 over 20: -2.3 after 6 and -2.5 after 10.
        // After 16 it would be at -2.8 and is held at the floor.
        EXPECT_EQ(laps.lap[0].z, -2.0);
        EXPECT_EQ(laps.lap[1].z, -2.3);
        EXPECT_EQ(laps.lap[2].z, -2.5);
        EXPECT_EQ(laps.lap[3].z, -2.5);
        // A whole lap at the bottom, back to its start, then the lift there.
        ASSERT_EQ(laps.tail.size(), kRectangle.size() + 1 + (c.lift ? 1 : 0));
        // Runs one past the last corner, and the modulo turns that extra index into the first
        // corner, so the closing edge is cut at depth as well.
        for (std::size_t k = 0; k <= kRectangle.size(); ++k) {
            EXPECT_EQ(laps.tail[k].z, -2.5);
            EXPECT_EQ(xy(laps.tail[k]), kRectangle[k % kRectangle.size()]);
        }
        if (c.lift) {
            EXPECT_EQ(laps.tail.back().kind, kTravelMoveKind);
            EXPECT_EQ(laps.tail.back().z, 5.0);
            EXPECT_EQ(xy(laps.tail.back()), kRectangle.front());
        }
    }
}

// The layer at the end depth descends to it only along its closing segment: a whole flat lap
// there must follow, or the floor along the contour is left as the helix's ramp. A layer a
// single-precision rounding above the end depth is that layer too. Both the plain laps and
// the turns over object supports.
TEST(HelicalMoves, LayerAtTheEndDepthEndsWithAWholeLapThere)
{
    // Near 2.5 neighbouring single-precision values lie about 2.4e-7 apart, so 2e-7 stands for a
    // depth that has been through a float. Comparing exactly would lose the flat lap for the value
    // just above.
    for (const double passZ : {-2.5, -2.5 + 2e-7, -2.5 - 2e-7}) {
        SCOPED_TRACE(passZ);
        HelixLapRequest request;
        request.layerStep = 1.0;
        request.passZ = passZ;
        request.endDepth = 2.5;
        request.retractPlaneZ = 5.0;
        const HelixLayerLaps laps = helicalLayerLaps(kRectangle, request);
        EXPECT_TRUE(laps.reachedBottom);
        ASSERT_EQ(laps.tail.size(), kRectangle.size() + 2);
        for (std::size_t k = 0; k <= kRectangle.size(); ++k) {
            EXPECT_NEAR(laps.tail[k].z, -2.5, 1e-6);
            EXPECT_EQ(laps.tail[k].kind, kCutMoveKind);
            EXPECT_EQ(xy(laps.tail[k]), kRectangle[k % kRectangle.size()]);
        }

        const std::vector<ToolpathPoint> reference = helixReferenceLap(kRectangle, passZ);
        const auto turns = helicalLayerTurns(reference, request, false);
        // One descending turn and one flat turn. The flat one has as many points as the reference
        // lap, which already includes the return to the start.
        ASSERT_EQ(turns.size(), 2u);
        EXPECT_EQ(turns[1].size(), reference.size());
        for (const ToolpathPoint &p : turns[1])
            EXPECT_NEAR(p.z, -2.5, 1e-6);
    }
    // A layer above the end depth ends at its own depth, without a lap.
    HelixLapRequest above;
    above.layerStep = 1.0;
    above.passZ = -1.5;
    above.endDepth = 2.5;
    EXPECT_FALSE(helicalLayerLaps(kRectangle, above).reachedBottom);
    EXPECT_EQ(helicalLayerTurns(helixReferenceLap(kRectangle, -1.5), above, false).size(), 1u);
}

// Checks the finishing pass: one lap descending by the finish step, one flat lap, then the lift.
TEST(HelicalMoves, FinishLaps)
{
    HelixLapRequest request;
    request.passZ = -2.0;
    request.finishStepDown = 0.4;
    request.retractPlaneZ = 5.0;
    const std::vector<ToolpathPoint> laps = helicalFinishLaps(kRectangle, request);
    // Four descending points, five flat ones including the return, and one lift. The descent
    // starts at -2 + 0.4 = -1.6, and the corner at distance 16 is at -1.6 - 0.32 = -1.92.
    ASSERT_EQ(laps.size(), 10u);
    EXPECT_NEAR(laps[0].z, -1.6, 1e-12);
    EXPECT_NEAR(laps[3].z, -1.6 - 0.4 * 16 / 20, 1e-12);
    // The flat lap comes back to its start: its closing segment is cut at depth too.
    for (std::size_t k = 4; k < 9; ++k) {
        EXPECT_EQ(laps[k].z, -2.0);
        EXPECT_EQ(xy(laps[k]), kRectangle[(k - 4) % kRectangle.size()]);
    }
    EXPECT_EQ(laps[9].kind, kTravelMoveKind);
    EXPECT_EQ(xy(laps[9]), kRectangle.front());
    // A helical retract takes over from the end of the flat lap, so the lift is left out and nine
    // points remain.
    request.useHelixRetract = true;
    EXPECT_EQ(helicalFinishLaps(kRectangle, request).size(), 9u);
}

TEST(HelicalMoves, RetractLapsClimbToThePlane)
{
    // From -3 to the plane at 1 with a pitch of 2, laps start at -3 and -1, and a flat third lap
    // runs at the plane.
    const auto laps = helicalRetractLaps(kRectangle, -3.0, 1.0, 2.0);
    ASSERT_EQ(laps.size(), 3u);
    EXPECT_EQ(laps[0][0].z, -3.0);
    EXPECT_EQ(laps[1][0].z, -1.0);
    for (const ToolpathPoint &p : laps[2])
        EXPECT_EQ(p.z, 1.0);
    std::vector<ToolpathPoint> climb;
    for (const auto &lap : laps)
        climb.insert(climb.end(), lap.begin(), lap.end());
    for (std::size_t k = 1; k < climb.size(); ++k) {
        EXPECT_GE(climb[k].z, climb[k - 1].z);
        EXPECT_LE(climb[k].z, 1.0);
        EXPECT_EQ(climb[k].kind, kCutMoveKind);
    }
    // The ratio comes to 0.1, a rise of 2 over a perimeter of 20, or about 5.7 degrees.
    EXPECT_LE(steepestDegrees(climb), std::atan(2.0 / 6.0 * 6.0 / 20.0) * 180 / kPi + 1e-9);
    // A pitch of 0 climbs 2 per lap; a plane at the depth gives one flat lap; below, none.
    EXPECT_EQ(helicalRetractLaps(kRectangle, 0.0, 4.0, 0.0)[1][0].z, 2.0);
    const auto flat = helicalRetractLaps(kRectangle, 1.0, 1.0, 2.0);
    // A plane level with the depth still gives a lap here, whereas helicalRetractTurns gives none
    // in that case.
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0][3].z, 1.0);
    EXPECT_TRUE(helicalRetractLaps(kRectangle, 2.0, 1.0, 2.0).empty());
}

TEST(HelicalMoves, RetractErrors)
{
    const std::vector<ToolpathPoint> reference = helixReferenceLap(kRectangle, -3.0);
    const std::vector<glm::dvec2> point = {{1, 1}, {1, 1}, {1, 1}};
    struct Case
    {
        double passZ, plane, pitch;
        const char *message;
    };
    const Case cases[] = {
        {-3.0, 1.0, -1.0, kHelixInvalidRetract},
        {-3.0, 1.0, kNaN, kHelixInvalidRetract},
        {-3.0, kNaN, 2.0, kHelixInvalidRetract},
        {kNaN, 1.0, 2.0, kHelixInvalidRetract},
        {-3.0, 1e12, 1e-3, kHelixTooManyPoints},
    };
    // Both retract functions must refuse the same input with the same message, so every row is put
    // to each of them.
    for (const Case &c : cases) {
        expectError([&] { helicalRetractLaps(kRectangle, c.passZ, c.plane, c.pitch); }, c.message);
        expectError([&] { helicalRetractTurns(reference, c.passZ, c.plane, c.pitch); }, c.message);
    }
    // At 1e20 neighbouring doubles are 16384 apart, so adding a pitch of 1 leaves the height
    // unchanged and a climbing loop would never end. The turns version needs a plane above the
    // depth, as an equal one returns early with no turns.
    expectError([] { helicalRetractLaps(kRectangle, 1e20, 1e20, 1.0); }, kHelixNoProgress);
    expectError([] { helicalRetractTurns(helixReferenceLap(kRectangle, 0), 1e20, 1e20 + 1e5, 1.0); },
                kHelixNoProgress);
    // Three equal points have length 0, and the height along a lap depends on the distance
    // travelled divided by that length.
    expectError([&] { helicalRetractLaps(point, -3.0, 1.0, 2.0); }, kHelixNoPerimeter);
}

TEST(HelicalMoves, ReferenceLapClosesTheRing)
{
    // Four corners become five points, because the start is repeated to close the ring.
    EXPECT_EQ(helixReferenceLap(kRectangle, -1.0).size(), 5u);
    std::vector<glm::dvec2> closed = kRectangle;
    // This point lies 5e-8 from the start and counts as the closing one, so no sixth point is
    // added.
    closed.push_back({0, 5e-8});
    EXPECT_EQ(helixReferenceLap(closed, -1.0).size(), 5u);
    EXPECT_EQ(helixReferenceLap({{2, 2}}, -1.0).size(), 1u);
    const std::vector<glm::dvec2> coincident = {{1, 1}, {1, 1}, {1, 1}};
    HelixLapRequest request;
    expectError([&] { helicalLayerTurns(helixReferenceLap(coincident, 0), request, false); },
                kHelixNoPerimeter);
    // A single point gives no turns, unlike several coincident points, which raise the perimeter
    // error.
    EXPECT_TRUE(helicalLayerTurns(helixReferenceLap({{2, 2}}, 0), request, false).empty());
}

TEST(HelicalMoves, TurnsWithSupports)
{
    const std::vector<ToolpathPoint> reference = helixReferenceLap(kRectangle, -3.0);
    const auto retract = helicalRetractTurns(reference, -3.0, 1.0, 2.0);
    // The climb of 4 takes two turns of 2. There is no flat turn at the plane, which is where this
    // differs from the three laps of helicalRetractLaps.
    ASSERT_EQ(retract.size(), 2u);
    EXPECT_EQ(retract[0].front().z, -3.0);
    EXPECT_EQ(retract[0].back().z, -1.0);
    EXPECT_EQ(retract[1].front().z, -1.0);
    EXPECT_EQ(retract[1].back().z, 1.0);
    EXPECT_TRUE(helicalRetractTurns(reference, 1.0, 1.0, 2.0).empty());
    // A last turn shorter than the pitch ends at the plane.
    EXPECT_EQ(helicalRetractTurns(reference, -3.0, -2.5, 2.0).back().back().z, -2.5);

    HelixLapRequest request;
    request.passZ = -3.0;
    request.layerStep = 1.0;
    request.helixStartOffset = 0.5;
    request.endDepth = 2.6;
    request.firstPass = true;
    const auto layer = helicalLayerTurns(reference, request, false);
    ASSERT_EQ(layer.size(), 2u);
    EXPECT_EQ(layer[0].front().kind, kTravelMoveKind);
    // The start is passZ plus the layer step plus the first pass offset: -3 + 1 + 0.5 = -1.5.
    EXPECT_EQ(layer[0].front().z, -1.5);
    for (const auto &turn : layer) {
        for (std::size_t k = 1; k < turn.size(); ++k) {
            // passZ is -3 but the end depth is 2.6, so no point may go below -2.6. The second turn
            // is the flat one at that height.
            EXPECT_GE(turn[k].z, -2.6);
            EXPECT_LE(turn[k].z, turn[k - 1].z);
        }
    }
    EXPECT_EQ(layer[1].front().z, -2.6);
    request.finishStepDown = 0.3;
    // The finish turn starts from the finish step, -3 + 0.3 = -2.7, before the floor applies. The
    // first pass offset plays no part although it is still set: adding it would start the turn at
    // -2.2.
    const auto finish = helicalLayerTurns(reference, request, true);
    ASSERT_EQ(finish.size(), 2u);
    EXPECT_EQ(finish[0].front().z, -2.6);  // clamped at the bottom
    EXPECT_EQ(finish[1].back().z, -2.6);
}

} // namespace helicalmovestest

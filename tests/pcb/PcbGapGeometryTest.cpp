// The gap primitives of the copper analyses: edges, segment distance, chord and neighbour
// tests, polygons with holes, and the region a tool sweeps against Boost.Geometry's buffer.

#include "PcbTestSupport.h"

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <pcb/PcbGapGeometry.h>
#include <platform/Job.h>

#include <support/BoostRegions.h>
#include <support/StopAtAsk.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/box.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using BgPoint = bgref::Point;
using BgPolygon = bgref::Polygon;
using BgMulti = bgref::Region;

namespace {

using pcbtest::circle;
using pcbtest::rect;

ContourEdge edge(double x0, double y0, double x1, double y1)
{
    ContourEdge e;
    e.start = {x0, y0};
    e.end = {x1, y1};
    return e;
}

// The even-odd region of the paths as Boost.Geometry polygons.
BgMulti toBoost(const Clip::PathsD &paths)
{
    BgMulti region;
    for (const Clip::PathD &path : paths) {
        BgPolygon ring;
        for (const Clip::PointD &p : path)
            bg::append(ring.outer(), BgPoint(p.x, p.y));
        bg::correct(ring);
        BgMulti next;
        bgref::sym_difference(region, ring, next);
        region = next;
    }
    return region;
}

// Region minus its opening by the tool, the opening from Boost.Geometry's round buffers.
double boostReachableArea(const Clip::PathsD &region, double diameter)
{
    const BgMulti r = toBoost(region);
    BgMulti shrunk, grown, opened;
    bgref::buffer(r, shrunk, -diameter / 2, 90);
    if (bg::area(shrunk) <= 1e-8)
        return 0.0;
    bgref::buffer(shrunk, grown, diameter / 2, 90);
    bgref::intersection(grown, r, opened);
    return bg::area(opened);
}

// How many rings of a have no ring of b with the same box and area (within a micrometre and
// a thousandth of a square millimetre), each ring of b matched once.
std::size_t unmatchedRings(const Clip::PathsD &a, const Clip::PathsD &b)
{
    struct Ring
    {
        PcbBounds box;
        double area;
    };
    const auto rings = [](const Clip::PathsD &paths) {
        std::vector<Ring> out;
        for (const Clip::PathD &path : paths)
            out.push_back({PcbBounds::of(path), Clip::Area(path)});
        std::sort(out.begin(), out.end(),
                  [](const Ring &x, const Ring &y) { return x.box.minX < y.box.minX; });
        return out;
    };
    const std::vector<Ring> ra = rings(a), rb = rings(b);
    std::vector<char> used(rb.size(), 0);
    const double e = 1e-3;
    std::size_t unmatched = 0;
    for (const Ring &r : ra) {
        auto it = std::lower_bound(rb.begin(), rb.end(), r.box.minX - e,
                                   [](const Ring &x, double v) { return x.box.minX < v; });
        bool found = false;
        for (; it != rb.end() && it->box.minX <= r.box.minX + e && !found; ++it) {
            const std::size_t k = std::size_t(it - rb.begin());
            if (!used[k] && std::fabs(it->box.minY - r.box.minY) <= e &&
                std::fabs(it->box.maxX - r.box.maxX) <= e &&
                std::fabs(it->box.maxY - r.box.maxY) <= e && std::fabs(it->area - r.area) <= e) {
                used[k] = 1;
                found = true;
            }
        }
        if (!found)
            ++unmatched;
    }
    return unmatched;
}

// The area covered by one set of oriented rings and not the other, both ways.
double areaApart(const Clip::PathsD &a, const Clip::PathsD &b)
{
    return netArea(Clip::Difference(a, b, Clip::FillRule::NonZero, 6)) +
           netArea(Clip::Difference(b, a, Clip::FillRule::NonZero, 6));
}

Clip::PathsD oneRun(const Clip::PathsD &paths, double delta)
{
    return Clip::InflatePaths(paths, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4,
                              0.0);
}

// 144 pads and 40 round ones on a board, and a pour with a hole around a pad of its own.
Clip::PathsD padRegion()
{
    Clip::PathsD copper;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            copper.push_back(rect(1 + i * 2.5, 1 + j * 2.5, 2.2 + i * 2.5, 2.3 + j * 2.5));
    copper.push_back(rect(35, 5, 55, 25));
    Clip::PathD cut = rect(40, 10, 50, 20);
    std::reverse(cut.begin(), cut.end());
    copper.push_back(cut);
    copper.push_back(rect(44, 14, 46, 16));
    // Rounded pads, so that the set is past the point count the groups start at.
    for (int k = 0; k < 40; ++k) {
        Clip::PathD disc;
        for (int a = 0; a < 120; ++a)
            disc.push_back({60 + 0.6 * std::cos(a * M_PI / 60) + (k % 8) * 2.5,
                            5 + 0.6 * std::sin(a * M_PI / 60) + (k / 8) * 2.5});
        copper.push_back(disc);
    }
    return pcbDifference({rect(0, 0, 82, 32)}, copper);
}

} // namespace

// The offsets of a board's copper region group by group cover what one run of the engine
// covers, ring for ring (the engine may drop a collinear vertex here and there depending on
// where its sweep starts a ring, a tenth of a micrometre off): on real layers, the region with
// its holes shrinking and the copper on its own growing. A pad lost or two joined leave a
// ring unmatched.
TEST(PcbGapGeometry, OffsetsByGroupsCoverWhatOneRunCovers)
{
    int layers = 0;
    // The large board once, the small one every way.
    for (const char *name : {"dan/top.gbx", "protel-pnp/SE_SG_IF_V2.GTL"}) {
        SCOPED_TRACE(name);
        pcbtest::RealLayer layer;
        if (!pcbtest::readLayer(name, layer))
            continue;
        ++layers;
        const Clip::PathsD region = pcbDifference(layer.board, layer.copper);
        const Clip::PathsD copper = pcbUnion(layer.copper);
        const struct
        {
            const Clip::PathsD *set;
            double delta;
        } cases[] = {{&region, -0.1}, {&region, -0.25}, {&copper, 0.1}};
        for (const auto &c : cases) {
            if (layers > 1 && c.delta != -0.1)
                continue;
            SCOPED_TRACE(c.delta);
            const Clip::PathsD one = oneRun(*c.set, c.delta);
            const Clip::PathsD grouped = pcbInflate(*c.set, c.delta);
            ASSERT_GT(one.size(), 8u);
            EXPECT_EQ(grouped.size(), one.size());
            EXPECT_EQ(unmatchedRings(grouped, one), 0u);
            EXPECT_NEAR(netArea(grouped), netArea(one), 1e-3);
            EXPECT_LT(areaApart(grouped, one), 0.02);
        }
    }
    if (layers == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
}

// On many pads, an island in a pour's hole among them, against Boost.Geometry's buffer: the
// region a tool's centre may reach, shrunk and grown.
TEST(PcbGapGeometry, OffsetsByGroupsAgainstBoostBuffer)
{
    const Clip::PathsD region = padRegion();
    const BgMulti reference = toBoost(region);
    for (double delta : {-0.3, -0.45, 0.3}) {
        SCOPED_TRACE(delta);
        BgMulti buffered;
        bgref::buffer(reference, buffered, delta, 360);
        const Clip::PathsD ours = pcbInflate(region, delta);
        EXPECT_EQ(unmatchedRings(ours, oneRun(region, delta)), 0u);
        // The arcs' chords differ, by some 20 nm over about 1.5 m of arcs; a hundredth of a
        // millimetre more or less offset moves the area by some 10 mm².
        EXPECT_NEAR(netArea(ours), bg::area(buffered), 0.05);
        std::size_t rings = 0;
        for (const BgPolygon &polygon : buffered)
            rings += 1 + polygon.inners().size();
        EXPECT_EQ(ours.size(), rings);
    }
}

namespace {

} // namespace

// Stop reaches between the groups of an offset run under a job's scope, and the asking ends
// where it said stop.
TEST(PcbGapGeometry, OffsetsByGroupsAskTheJobBetweenGroups)
{
    const Clip::PathsD region = padRegion();
    StopAtAsk whole(0);
    {
        const Utility::RingLevelJobScope scope(whole);
        pcbInflate(region, -0.3);
    }
    // A group per pad, more or less.
    EXPECT_GT(whole.asks, 150);
    for (int at : {1, 2, whole.asks / 2, whole.asks}) {
        SCOPED_TRACE(at);
        StopAtAsk job(at);
        const Utility::RingLevelJobScope scope(job);
        EXPECT_THROW(pcbInflate(region, -0.3), JobCancelled);
        EXPECT_EQ(job.asks, at);
    }
    // Without a scope nothing is asked.
    StopAtAsk unasked(1);
    EXPECT_NO_THROW(pcbInflate(region, -0.3));
    EXPECT_EQ(unasked.asks, 0);
}

TEST(PcbGapGeometry, EdgesCarryArcPositionsAndSkipShortOnes)
{
    // A right triangle 3-4-5 and a contour with one 0.005 edge that still counts in length.
    const Clip::PathsD contours{{{0, 0}, {3, 0}, {3, 4}},
                                {{0, 10}, {0.005, 10}, {1, 10}, {1, 11}},
                                {{0, 0}, {1, 1}}};
    const std::vector<ContourEdge> edges = buildContourEdges(contours);
    ASSERT_EQ(edges.size(), 6u);
    for (std::size_t i = 1; i < edges.size(); ++i)
        EXPECT_LE(edges[i - 1].bounds.minX, edges[i].bounds.minX);
    for (const ContourEdge &e : edges) {
        if (e.contourIndex == 0) {
            EXPECT_DOUBLE_EQ(e.perimeter, 12.0);
            const double expected[] = {1.5, 5.0, 9.5};
            EXPECT_DOUBLE_EQ(e.arcPosition, expected[e.edgeIndex]);
        } else {
            EXPECT_EQ(e.contourIndex, 1);
            EXPECT_NE(e.edgeIndex, 0);
            if (e.edgeIndex == 1)
                EXPECT_NEAR(e.arcPosition, 0.005 + 0.995 / 2, 1e-12);
        }
    }
}

// Equal left ends are the rule on a board (a ring's corner starts two edges, pads in a row
// share their columns): the clearance's first gap met follows their order, which must stay
// the one a sort of the edges themselves gives.
TEST(PcbGapGeometry, EdgesWithEqualLeftEndsKeepTheEdgeSortOrder)
{
    Clip::PathsD contours;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> column(0, 11);
    for (int i = 0; i < 300; ++i) {
        const double x = 0.5 * column(random), y = 0.7 * i;
        contours.push_back(i % 3 == 0
                               ? Clip::PathD{{x, y}, {x + 0.4, y}, {x + 0.4, y + 0.3}, {x, y + 0.3}}
                               : Clip::PathD{{x, y}, {x + 0.3, y + 0.2}, {x, y + 0.4}});
    }
    std::vector<ContourEdge> expected;
    for (std::size_t i = 0; i < contours.size(); ++i)
        for (std::size_t k = 0; k < contours[i].size(); ++k) {
            ContourEdge e;
            e.start = contours[i][k];
            e.end = contours[i][(k + 1) % contours[i].size()];
            e.contourIndex = static_cast<std::int32_t>(i);
            e.edgeIndex = static_cast<std::int32_t>(k);
            e.bounds.add(e.start);
            e.bounds.add(e.end);
            expected.push_back(e);
        }
    std::sort(expected.begin(), expected.end(), [](const ContourEdge &a, const ContourEdge &b) {
        return a.bounds.minX < b.bounds.minX;
    });
    const std::vector<ContourEdge> edges = buildContourEdges(contours);
    ASSERT_EQ(edges.size(), expected.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        ASSERT_EQ(edges[i].contourIndex, expected[i].contourIndex) << "at " << i;
        ASSERT_EQ(edges[i].edgeIndex, expected[i].edgeIndex) << "at " << i;
        EXPECT_EQ(edges[i].start.x, expected[i].start.x);
        EXPECT_EQ(edges[i].end.y, expected[i].end.y);
        EXPECT_EQ(edges[i].pointCount,
                  std::int64_t(contours[std::size_t(edges[i].contourIndex)].size()));
    }
}

TEST(PcbGapGeometry, SegmentDistanceCases)
{
    Clip::PointD a, b;
    EXPECT_DOUBLE_EQ(segmentDistance(edge(0, 0, 1, 0), edge(0, 0.2, 1, 0.2), a, b), 0.2);
    EXPECT_DOUBLE_EQ(a.x, 0.0);
    EXPECT_DOUBLE_EQ(b.y, 0.2);
    EXPECT_DOUBLE_EQ(segmentDistance(edge(2, 1, 2, 1), edge(0, 0, 4, 0), a, b), 1.0);
    EXPECT_DOUBLE_EQ(b.x, 2.0);
    EXPECT_NEAR(segmentDistance(edge(0, 0, 1, 1), edge(0, 1, 1, 0), a, b), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(segmentDistance(edge(0, 0, 1, 0), edge(3, 1, 4, 5), a, b), std::sqrt(5.0));
    // Brute force over sample points agrees on skew segments.
    const ContourEdge p = edge(0.3, -1, 2.1, 0.7), q = edge(2.5, 2, 1.0, 0.9);
    double best = 1e9;
    for (int i = 0; i <= 2000; ++i)
        for (int j = 0; j <= 2000; j += 10) {
            const double s = i / 2000.0, t = j / 2000.0;
            best = std::min(best, std::hypot(p.start.x + s * (p.end.x - p.start.x) -
                                                 (q.start.x + t * (q.end.x - q.start.x)),
                                             p.start.y + s * (p.end.y - p.start.y) -
                                                 (q.start.y + t * (q.end.y - q.start.y))));
        }
    EXPECT_NEAR(segmentDistance(p, q, a, b), best, 2e-3);
    EXPECT_LE(segmentDistance(p, q, a, b), best + 1e-12);
}

TEST(PcbGapGeometry, ChordSamplesMustAllBeInsideAndOffTheBoundary)
{
    const Clip::PathsD region{rect(0, 0, 16, 4), rect(6, 1, 10, 3)};
    EXPECT_TRUE(chordInsideRegion({0.5, 0.5}, {15.5, 0.5}, region));
    // Through the hole.
    EXPECT_FALSE(chordInsideRegion({0.5, 2}, {15.5, 2}, region));
    // The fifth of 16 steps lands on x = 5 exactly, on the boundary of a hole from 5.
    const Clip::PathsD touching{rect(-10, -10, 30, 10), rect(5, -1, 5.5, 1)};
    EXPECT_FALSE(chordInsideRegion({0, 0}, {16, 0}, touching));
    EXPECT_TRUE(chordInsideRegion({0, 0}, {4.9, 0}, touching));
    EXPECT_FALSE(chordInsideRegion({0, 0}, {1, 0}, {}));
}

TEST(PcbGapGeometry, NeighboursByIndexThenByArcLength)
{
    ContourEdge a = edge(0, 0, 1, 0), b = a;
    a.pointCount = b.pointCount = 12;
    a.edgeIndex = 0;
    b.edgeIndex = 10;
    EXPECT_TRUE(areContourNeighbours(a, b, 5.0));
    a.pointCount = b.pointCount = 8;
    b.edgeIndex = 6;
    a.perimeter = b.perimeter = 100.0;
    a.arcPosition = 0.5;
    b.arcPosition = 10.5;
    EXPECT_FALSE(areContourNeighbours(a, b, 0.2));
    EXPECT_TRUE(areContourNeighbours(a, b, 8.7));
    b.contourIndex = 1;
    EXPECT_FALSE(areContourNeighbours(a, b, 8.7));
}

TEST(PcbGapGeometry, PolygonsKeepTheirHolesAndIslands)
{
    const Clip::PathsD nested{rect(0, 0, 10, 10), rect(2, 2, 8, 8), rect(4, 4, 6, 6)};
    const std::vector<Clip::PathsD> polygons = unionToPolygons(nested);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].size(), 2u);
    EXPECT_NEAR(netArea(polygons[0]), 100 - 36, 1e-6);
    EXPECT_EQ(polygons[1].size(), 1u);
    EXPECT_NEAR(netArea(polygons[1]), 4, 1e-6);
    EXPECT_FALSE(hasPositiveArea({{{0, 0}, {1, 1}, {2, 2}}}));
    Clip::PathD hole = rect(2, 2, 8, 8);
    std::reverse(hole.begin(), hole.end());
    EXPECT_DOUBLE_EQ(netArea({rect(0, 0, 10, 10), hole}), 64.0);
}

// The rings given beside the polygons are the plain clipping call's contours, every one
// (holes and the islands in them too), whatever the call; what was in the list goes.
TEST(PcbGapGeometry, PolygonsWithTheirRingsGiveThePlainCallsContours)
{
    const Clip::PathsD board{rect(0, 0, 20, 12)};
    // A pad with a hole holding an island, a pad across the edge, and a line enclosing nothing.
    const Clip::PathsD copper{rect(2, 2, 8, 8),  rect(3, 3, 7, 7),          rect(4, 4, 6, 6),
                              rect(18, 5, 22, 7), {{10, 1}, {12, 1}, {14, 1}}};
    const auto sorted = [](Clip::PathsD paths) {
        for (Clip::PathD &path : paths)
            std::rotate(path.begin(),
                        std::min_element(path.begin(), path.end(),
                                         [](const Clip::PointD &a, const Clip::PointD &b) {
                                             return a.x < b.x || (a.x == b.x && a.y < b.y);
                                         }),
                        path.end());
        std::sort(paths.begin(), paths.end(), [](const Clip::PathD &a, const Clip::PathD &b) {
            return std::lexicographical_compare(
                a.begin(), a.end(), b.begin(), b.end(),
                [](const Clip::PointD &p, const Clip::PointD &q) {
                    return p.x < q.x || (p.x == q.x && p.y < q.y);
                });
        });
        return paths;
    };
    const struct
    {
        Clip::ClipType type;
        Clip::PathsD plain;
        std::size_t polygons;
    } cases[] = {
        {Clip::ClipType::Intersection, pcbIntersection(board, copper), 3},
        {Clip::ClipType::Difference, pcbDifference(board, copper), 2},
        {Clip::ClipType::Union, pcbUnion(copper), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        Clip::PathsD rings{rect(100, 100, 101, 101)};
        const std::vector<Clip::PathsD> polygons =
            clipToPolygons(c.type, c.type == Clip::ClipType::Union ? copper : board,
                           c.type == Clip::ClipType::Union ? Clip::PathsD() : copper, &rings);
        EXPECT_EQ(polygons.size(), c.polygons);
        ASSERT_EQ(rings.size(), c.plain.size());
        EXPECT_EQ(sorted(rings), sorted(c.plain));
    }
}

TEST(PcbGapGeometry, ReachableRegionAgainstBoostBuffer)
{
    // A 1 mm strip: a 1.2 mm tool fits nowhere, a 0.8 mm one rounds the corners.
    const Clip::PathsD strip{rect(0, 0, 10, 1)};
    EXPECT_TRUE(reachableRegion(strip, 1.2).empty());
    const double r = 0.4;
    EXPECT_NEAR(netArea(reachableRegion(strip, 0.8)), 10 - 4 * r * r * (1 - M_PI / 4), 2e-3);

    // Board minus a pad and a slot-shaped hole: the area a 1.0 tool clears.
    const Clip::PathsD board{rect(0, 0, 40, 30)};
    const Clip::PathsD copper{rect(5, 5, 10, 10), rect(20, 5, 20.7, 25), rect(21.3, 5, 30, 25)};
    const Clip::PathsD region = pcbDifference(board, copper);
    for (double d : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(d);
        const double ours = netArea(reachableRegion(region, d));
        EXPECT_NEAR(ours, boostReachableArea(region, d), 0.02);
    }
    // The 0.6 gap between the two copper blocks is out of reach of a 1.0 tool and inside
    // the reach of a 0.5 one: the reference tells those apart.
    EXPECT_GT(boostReachableArea(region, 0.5) - boostReachableArea(region, 1.0), 0.6 * 20 * 0.9);
}

namespace {


double xorArea(const Clip::PathsD &a, const Clip::PathsD &b)
{
    return netArea(pcbDifference(a, b)) + netArea(pcbDifference(b, a));
}

} // namespace

// A board large enough to be offset in columns: a field of finely drawn round pads, some
// closer than the tool, and tracks across the whole board, so every seam between columns
// runs through pads, gaps and tracks. Shrunk or grown it covers what one offset of the whole
// board covers, but for the clipping grid's rounding where the seams cut edges.
TEST(PcbGapGeometry, ALargeBoardOffsetInColumnsIsTheOneOffset)
{
    Clip::PathsD copper;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 10; ++j)
            copper.push_back(circle(2.0 + i * 2.2 + (j % 2) * 0.35, 2.0 + j * 2.2, 0.6 + 0.05 * (i % 3), 96));
    for (int j = 0; j < 3; ++j)
        copper.push_back(rect(1.0, 3.0 + j * 8.0, 90.0, 3.25 + j * 8.0));
    const Clip::PathsD region = pcbDifference({rect(0, 0, 92, 24)}, copper);
    std::size_t points = 0;
    for (const Clip::PathD &path : region)
        points += path.size();
    ASSERT_GT(points, 2u * 16384u) << "too few points to be offset in three columns or more";
    constexpr double kSeamRounding = 5e-3; // mm²
    for (double delta : {-0.5, 0.3}) {
        SCOPED_TRACE(delta);
        const Clip::PathsD whole = pcbInflate(region, delta);
        const Clip::PathsD columns = pcbInflateByColumns(region, delta);
        ASSERT_GT(netArea(whole), 100.0);
        EXPECT_LT(xorArea(whole, columns), kSeamRounding);
        // The measure sees an offset a micrometre off.
        EXPECT_GT(xorArea(pcbInflate(region, delta + 0.001), columns), 20 * kSeamRounding);
    }
}

TEST(PcbGapGeometry, BoxesAndIndex)
{
    PcbBounds a = PcbBounds::of(rect(0, 0, 1, 1));
    PcbBounds b = PcbBounds::of(rect(1, 1, 2, 2));
    EXPECT_TRUE(pcbBoxesOverlap(a, b));
    EXPECT_DOUBLE_EQ(boundsGapSquared(a, b), 0.0);
    b = PcbBounds::of(rect(4, 5, 6, 6));
    EXPECT_DOUBLE_EQ(boundsGapSquared(a, b), 9.0 + 16.0);
    const Clip::PathsD paths{rect(0, 0, 1, 1), {}, rect(5, 5, 6, 6)};
    const PathBoundsIndex index(paths);
    EXPECT_EQ(index.overlapping(PcbBounds::of(rect(0.5, 0.5, 5.5, 0.6))).size(), 1u);
    EXPECT_EQ(index.overlapping(PcbBounds::of(rect(-10, -10, 10, 10))).size(), 2u);
}

namespace {

// Every answer of the index against the pass over every contour; the count of points that
// differ (none expected).
int containmentMismatches(const Clip::PathsD &region, const Clip::PathD &points)
{
    const RegionContainment index(region);
    int wrong = 0;
    for (const Clip::PointD &p : points)
        if (index.locate(p) != index.locatePlain(p))
            ++wrong;
    return wrong;
}

// Points near and on the region's features: each vertex, edge middles, points at a vertex's
// height or abscissa (rays along horizontal edges), and scattered ones.
Clip::PathD probePoints(const Clip::PathsD &region, unsigned seed, int scattered)
{
    Clip::PathD points;
    PcbBounds box;
    for (const Clip::PathD &path : region)
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Clip::PointD &a = path[i], &b = path[(i + 1) % path.size()];
            box.add(a);
            points.push_back(a);
            points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
            points.push_back({a.x + 0.0137, a.y});
            points.push_back({a.x - 0.0213, a.y});
            points.push_back({a.x, a.y + 0.0071});
        }
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double w = box.maxX - box.minX, h = box.maxY - box.minY;
    for (int i = 0; i < scattered; ++i)
        points.push_back(
            {box.minX - 0.1 * w + 1.2 * w * u(random), box.minY - 0.1 * h + 1.2 * h * u(random)});
    return points;
}

} // namespace

TEST(PcbGapGeometry, ContainmentIndexAnswersAsEveryContourDoes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Overlapping rectangles, slanted quads and triangles on the clipping grid, a board with
    // them taken out: holes, islands in holes, horizontal edges shared by many features.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Clip::PathsD copper;
        for (int i = 0; i < 40; ++i) {
            const double x = 20 * u(random), y = 20 * u(random);
            const double w = 0.2 + 3 * u(random), h = 0.2 + 3 * u(random);
            if (i % 3 == 0)
                copper.push_back({{x, y}, {x + w, y + 0.3 * h}, {x + 0.5 * w, y + h}});
            else if (i % 3 == 1)
                copper.push_back(
                    {{x, y}, {x + w, y + h}, {x + w - 0.5, y + h + 1}, {x - 0.5, y + 1}});
            else
                copper.push_back(rect(std::round(x), std::round(y),
                                      std::round(x) + std::round(w) + 1, std::round(y) + 0.5));
        }
        const Clip::PathsD region = pcbDifference({rect(-1, -1, 25, 25)}, copper);
        ASSERT_TRUE(hasPositiveArea(region));
        EXPECT_EQ(containmentMismatches(region, probePoints(region, round, 4000)), 0);
    }
    // Off the clipping grid, with a repeated point, a two-point path and a zero-length edge.
    const double c = std::cos(0.3), s = std::sin(0.3);
    Clip::PathD turned;
    for (const Clip::PointD &p : rect(-2, -1, 2, 1))
        turned.push_back({3.1 + c * p.x - s * p.y, 2.7 + s * p.x + c * p.y});
    Clip::PathsD loose{
        rect(0, 0, 7, 6), turned, {{1, 1}, {2, 2}}, {{5, 5}, {6, 5}, {6, 5}, {6, 5.5}}};
    EXPECT_EQ(containmentMismatches(loose, probePoints(loose, 11, 3000)), 0);
    EXPECT_EQ(RegionContainment({}).locate({0, 0}), Clip::PointInPolygonResult::IsOutside);
    // Non-finite coordinates are asked of every contour.
    const Clip::PathsD broken{{{0, 0}, {4, 0}, {std::nan(""), 3}}};
    EXPECT_EQ(containmentMismatches(broken, {{1, 1}, {2, 0}}), 0);
}

// A chord along a row of pad edges: its samples sit at the height of horizontal region edges,
// which is where carrying the answer across a cell is most delicate.
TEST(PcbGapGeometry, ChordsAlongHorizontalEdgesAgreeWithThePlainTest)
{
    Clip::PathsD pads;
    for (int i = 0; i < 30; ++i)
        pads.push_back(rect(i * 0.5, 0, i * 0.5 + 0.3, 1.0));
    const Clip::PathsD region = pcbDifference({rect(-2, -2, 17, 3)}, pads);
    const RegionContainment index(region);
    int inside = 0;
    for (int i = 0; i + 1 < 30; ++i)
        for (double y : {0.0, 1.0, 0.5, 0.25}) {
            const Clip::PointD p{i * 0.5 + 0.3, y}, q{i * 0.5 + 0.5, y};
            EXPECT_EQ(chordInsideRegion(p, q, index), chordInsideRegion(p, q, region));
            inside += chordInsideRegion(p, q, index);
            // Along the bottom edge row from one pad to the next.
            const Clip::PointD r{i * 0.5 + 0.1, y}, t{i * 0.5 + 0.6, y};
            EXPECT_EQ(chordInsideRegion(r, t, index), chordInsideRegion(r, t, region));
        }
    EXPECT_GT(inside, 29);
    EXPECT_EQ(index.plainAnswers(), 0u);
}

namespace {

// The rings of the paths as Boost.Geometry line strings, with their boxes.
struct BgRing
{
    bgref::Line line;
    bg::model::box<BgPoint> box;
};

std::vector<BgRing> ringsOf(const Clip::PathsD &paths)
{
    std::vector<BgRing> out;
    for (const Clip::PathD &path : paths) {
        BgRing ring;
        for (const Clip::PointD &p : path)
            bg::append(ring.line, BgPoint(p.x, p.y));
        if (!path.empty())
            bg::append(ring.line, BgPoint(path.front().x, path.front().y));
        ring.box = bg::return_envelope<bg::model::box<BgPoint>>(ring.line);
        out.push_back(ring);
    }
    return out;
}

// The even-odd region of many contours as Boost.Geometry polygons, put together by the
// polygons with holes of the even-odd union (toBoost's one by one takes seconds on a board).
BgMulti polygonsToBoost(const Clip::PathsD &paths)
{
    BgMulti region;
    for (const Clip::PathsD &polygon : unionToPolygons(paths)) {
        BgPolygon p;
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            auto &ring = k == 0 ? p.outer() : (p.inners().emplace_back(), p.inners().back());
            for (const Clip::PointD &q : polygon[k])
                bg::append(ring, BgPoint(q.x, q.y));
        }
        bg::correct(p);
        region.push_back(p);
    }
    return region;
}

} // namespace

// The copper within a board, made of the contours inside it and the rest clipped together,
// against Boost.Geometry's intersection of the even-odd copper with the board; and no two of
// its contours meet, so that a pocket can nest them. Fixtures of copper rings round, across
// and inside the board, a pour with holes, copper over the whole board, and gerbv's Eagle
// copper under edges drawn across it at several places.
TEST(PcbGapGeometry, CopperWithinTheBoardIsTheIntersectionAsContoursThatNest)
{
    struct Case
    {
        const char *name;
        Clip::PathsD board, copper;
        int cut, leftOut;
    };
    Clip::PathD hole = rect(-5, -5, 25, 25);
    std::reverse(hole.begin(), hole.end());
    Clip::PathD padHole = rect(4, 4, 6, 6);
    std::reverse(padHole.begin(), padHole.end());
    std::vector<Case> cases{
        // The outer and inner contours of a ring round the board each hold all of it.
        {"a ring round the board",
         {rect(0, 0, 20, 20)},
         {rect(-6, -6, 26, 26), hole, rect(3, 3, 5, 5)},
         0,
         2},
        {"a ring crossed twice",
         {rect(0, 0, 20, 20)},
         {rect(-2, 5, 22, 15), rect(-1, 7, 21, 13)},
         2,
         0},
        {"a pour across the edge with a hole and a pad in it",
         {rect(0, 0, 20, 20)},
         {rect(-3, 2, 15, 18), padHole, rect(4.5, 4.5, 5.5, 5.5)},
         1,
         0},
        {"a pad beyond the board",
         {rect(0, 0, 20, 20)},
         {rect(30, 3, 33, 7), rect(3, 3, 6, 7)},
         0,
         1},
        {"copper over the whole board", {rect(0, 0, 20, 20)}, {rect(-1, -1, 21, 21)}, 0, 1},
        {"a board with a cut-out inside a pad",
         {rect(0, 0, 20, 20), rect(8, 8, 12, 12)},
         {rect(7, 7, 13, 13)},
         1,
         0},
    };
    pcbtest::RealLayer eagle;
    if (pcbtest::readLayer("eaglecad1/top-cop.gbx", eagle)) {
        const struct
        {
            const char *name;
            Clip::PathD edge;
        } edges[] = {
            {"inside the Eagle copper ring", rect(12.7, 12.7, 63.5, 63.5)},
            {"across the Eagle copper ring", rect(-1.27, -1.27, 49.53, 49.53)},
            {"across the Eagle wide trace", rect(48.26, 0, 73.66, 25.4)},
            {"within the Eagle wide trace", rect(66.04, 5.08, 67.82, 6.86)},
        };
        for (const auto &e : edges)
            cases.push_back({e.name, {e.edge}, eagle.copper, -1, -1});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PcbCopperOnBoard within = pcbCopperWithinBoard(c.board, c.copper);
        Clip::PathsD ours = within.pieces;
        for (std::size_t k : within.inside)
            ours.push_back(c.copper[k]);
        BgMulti reference;
        bgref::intersection(polygonsToBoost(c.copper), toBoost(c.board), reference);
        BgMulti apart;
        bgref::sym_difference(polygonsToBoost(ours), reference, apart);
        EXPECT_LT(bg::area(apart), 1e-3) << "reference area " << bg::area(reference);
        if (c.cut >= 0) {
            EXPECT_EQ(within.cut, c.cut);
            EXPECT_EQ(within.leftOut, c.leftOut);
        }
        const std::vector<BgRing> rings = ringsOf(ours);
        int meeting = 0;
        for (std::size_t i = 0; i < rings.size(); ++i)
            for (std::size_t j = i + 1; j < rings.size(); ++j)
                meeting += bg::intersects(rings[i].box, rings[j].box) &&
                           bgref::intersects(rings[i].line, rings[j].line);
        EXPECT_EQ(meeting, 0);
    }
}

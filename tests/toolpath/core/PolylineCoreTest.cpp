#include "PolylineTestShapes.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/core/IslandOffsetter.h>
#include <toolpath/core/PackedBoxIndex.h>
#include <toolpath/core/PolylineIntersects.h>
#include <toolpath/core/PolylineOffset.h>
#include <toolpath/core/internal/SegmentIndex.h>
#include <toolpath/core/internal/SegmentIntersect.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using cavc::Path3d;
using cavc::Path3f;
using cavc::PolylineVertex;
using Vec = cavc::Vector2<double>;
using namespace toolpathtest;

constexpr double kHalfTurn = 3.14159265358979323846;

TEST(PackedBoxIndex, RefusesZeroItems)
{
    EXPECT_THROW(cavc::PackedBoxIndex<double>(0), ToolpathError);
}

// A float ceil of n / 16 rounds 2^24 + 17 down; the parent level must still hold every item.
TEST(PackedBoxIndex, SizesLevelsInIntegersAboveFloatPrecision)
{
    const std::size_t n = (std::size_t(1) << 24) + 17;
    const std::vector<std::size_t> bounds = cavc::PackedBoxIndex<float>::computeLevelBounds(n);
    ASSERT_GE(bounds.size(), 2u);
    EXPECT_EQ(bounds[0], 4 * n);
    EXPECT_EQ(bounds[1] - bounds[0], 4 * ((n + 15) / 16));
    EXPECT_EQ(cavc::PackedBoxIndex<double>::computeLevelBounds(1),
              (std::vector<std::size_t>{4, 8}));
    EXPECT_EQ(cavc::PackedBoxIndex<double>::computeLevelBounds(17),
              (std::vector<std::size_t>{68, 76, 80}));
}

TEST(PackedBoxIndex, RefusesMoreBoxesThanSizedFor)
{
    cavc::PackedBoxIndex<double> index(1);
    index.add(0, 0, 1, 1);
    EXPECT_THROW(index.add(0, 0, 1, 1), ToolpathError);
}

TEST(PackedBoxIndex, SmallIndexKeepsAddOrderAndCountsTouchingBoxes)
{
    cavc::PackedBoxIndex<double> index(16);
    for (int i = 0; i < 16; ++i)
        index.add(i, 0, i + 1, 1);
    index.finish();
    std::vector<std::size_t> hits{99};
    index.query(2, 0.5, 4, 0.5, hits);
    // Appends after what was there; boxes 1 and 4 only touch the query at x = 2 and x = 4.
    EXPECT_EQ(hits, (std::vector<std::size_t>{99, 1, 2, 3, 4}));
    int visited = 0;
    std::vector<std::size_t> stack;
    index.visitQuery(
        -10, -10, 100, 100, [&](std::size_t) { return ++visited < 1; }, stack);
    EXPECT_EQ(visited, 1);
}

// Many boxes: every query finds exactly the boxes a brute-force scan finds.
TEST(PackedBoxIndex, LargeIndexFindsWhatAScanFinds)
{
    std::vector<cavc::Box2<double>> boxes;
    for (int i = 0; i < 5000; ++i) {
        const double x = std::fmod(i * 7.31, 97.0);
        const double y = std::fmod(i * 3.77, 89.0);
        boxes.push_back({x, y, x + 0.5 + (i % 5) * 0.3, y + 0.4 + (i % 3) * 0.2});
    }
    cavc::PackedBoxIndex<double> index(boxes.size());
    for (const auto &b : boxes)
        index.add(b.minX, b.minY, b.maxX, b.maxY);
    index.finish();
    for (int q = 0; q < 50; ++q) {
        const double x = q * 1.9, y = q * 1.7;
        std::vector<std::size_t> hits;
        index.query(x, y, x + 3, y + 2, hits);
        std::sort(hits.begin(), hits.end());
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (!(x + 3 < boxes[i].minX || y + 2 < boxes[i].minY || x > boxes[i].maxX ||
                  y > boxes[i].maxY))
                expected.push_back(i);
        EXPECT_EQ(hits, expected) << q;
    }
}

// Queries on a 10 x 4 grid of unit boxes one apart (more than one node): a rectangle that only
// shares a side or a corner with a box finds it; one outside the bounds finds nothing. Results
// are appended after what the caller holds and the caller's stack is left empty.
TEST(PackedBoxIndex, QueriesCountTouchingBoxesAndAppend)
{
    cavc::PackedBoxIndex<double> index(40);
    for (int i = 0; i < 40; ++i)
        index.add(2.0 * (i % 10), 2.0 * (i / 10), 2.0 * (i % 10) + 1, 2.0 * (i / 10) + 1);
    index.finish();
    struct Case
    {
        const char *name;
        double x0, y0, x1, y1;
        std::vector<std::size_t> found;
    };
    const Case cases[] = {
        {"SharesASide", 1, 0.2, 1.5, 0.8, {0}},    {"SharesACorner", 5, 3, 5.5, 3.5, {12}},
        {"BetweenBoxes", 1.2, 1.2, 1.8, 1.8, {}},  {"Spans", 0.5, 0.5, 2.5, 2.5, {0, 1, 10, 11}},
        {"RightOfTheBounds", 19.5, 0, 30, 10, {}}, {"AboveTheBounds", 0, 7.5, 30, 10, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::size_t> results{777};
        std::vector<std::size_t> stack{1, 2, 3};
        index.query(c.x0, c.y0, c.x1, c.y1, results, stack);
        ASSERT_FALSE(results.empty()) << c.name;
        EXPECT_EQ(results.front(), 777u) << c.name;
        std::vector<std::size_t> found(results.begin() + 1, results.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_TRUE(stack.empty()) << c.name;
    }
}

// Keys 19 down to 0: the sort brings 0..15 into the first block of sixteen and 16..19 into the
// second, moving each item's box and index with its key; a range inside one block is left as
// it is.
TEST(PackedBoxIndex, SortsItemsOnlyBetweenBlocksOfSixteen)
{
    cavc::PackedBoxIndex<double> index(20);
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < 20; ++i) {
        keys.push_back(std::uint32_t(19 - i));
        index.add(19 - i, 0, 20 - i, 1); // the box tells the key it came with
    }
    index.sortItems(keys, 0, 19);
    for (std::size_t p = 0; p < 20; ++p) {
        EXPECT_EQ(p < 16, keys[p] < 16) << p;
        EXPECT_EQ(index.boxes[4 * p], double(keys[p])) << p;
        EXPECT_EQ(index.indices[p], 19 - keys[p]) << p;
    }

    cavc::PackedBoxIndex<double> block(40);
    std::vector<std::uint32_t> unsorted;
    for (int i = 0; i < 40; ++i) {
        unsorted.push_back(std::uint32_t((i * 7919) % 101));
        block.add(i, 0, i + 1, 1);
    }
    std::vector<std::uint32_t> blockKeys = unsorted;
    block.sortItems(blockKeys, 17, 30);
    EXPECT_EQ(blockKeys, unsorted);
    for (std::size_t p = 0; p < 40; ++p)
        EXPECT_EQ(block.indices[p], p);
}

// Sixteen items make the root alone, unsorted, covering the bounds; a seventeenth adds a
// level of two nodes over sixteen and one item, the lone one further along the curve.
TEST(PackedBoxIndex, SixteenItemsMakeOneNodeSeventeenTwo)
{
    auto build = [](std::size_t n) {
        cavc::PackedBoxIndex<double> index(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double x = double((i * 5) % 17), y = double((i * 3) % 7);
            index.add(x, y, x + 0.5, y + 2);
        }
        index.finish();
        return index;
    };
    const cavc::PackedBoxIndex<double> sixteen = build(16);
    ASSERT_EQ(sixteen.numNodes, 17u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(sixteen.indices[i], i);
    EXPECT_EQ(sixteen.indices[16], 0u);
    EXPECT_EQ(std::vector<double>(sixteen.boxes.begin() + 64, sixteen.boxes.end()),
              (std::vector<double>{sixteen.minX, sixteen.minY, sixteen.maxX, sixteen.maxY}));

    const cavc::PackedBoxIndex<double> seventeen = build(17);
    ASSERT_EQ(seventeen.levelBounds, (std::vector<std::size_t>{68, 76, 80}));
    EXPECT_EQ(seventeen.indices[17], 0u);
    EXPECT_EQ(seventeen.indices[18], 64u);
    EXPECT_EQ(seventeen.indices[19], 68u);
    auto key = [&](std::size_t p) {
        const double *b = &seventeen.boxes[4 * p];
        using Index = cavc::PackedBoxIndex<double>;
        return cavc::hilbertXYToIndex(Index::gridCoordinate((b[0] + b[2]) / 2, seventeen.minX,
                                                            seventeen.maxX - seventeen.minX),
                                      Index::gridCoordinate((b[1] + b[3]) / 2, seventeen.minY,
                                                            seventeen.maxY - seventeen.minY));
    };
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (std::size_t p = 0; p < 16; ++p) {
        EXPECT_LE(key(p), key(16)) << p;
        x0 = std::min(x0, seventeen.boxes[4 * p]);
        y0 = std::min(y0, seventeen.boxes[4 * p + 1]);
        x1 = std::max(x1, seventeen.boxes[4 * p + 2]);
        y1 = std::max(y1, seventeen.boxes[4 * p + 3]);
    }
    const std::vector<double> nodes(seventeen.boxes.begin() + 68, seventeen.boxes.end());
    EXPECT_EQ(nodes, (std::vector<double>{x0, y0, x1, y1, seventeen.boxes[64], seventeen.boxes[65],
                                          seventeen.boxes[66], seventeen.boxes[67], seventeen.minX,
                                          seventeen.minY, seventeen.maxX, seventeen.maxY}));
}

// Many copies of one box: any order will do, every node is that box and a query finds all.
TEST(PackedBoxIndex, IdenticalBoxesMakeIdenticalNodes)
{
    cavc::PackedBoxIndex<float> index(300);
    for (int i = 0; i < 300; ++i)
        index.add(1, 2, 3, 4);
    index.finish();
    for (std::size_t p = 0; p < index.boxes.size(); p += 4)
        EXPECT_EQ(
            std::vector<float>(index.boxes.begin() + long(p), index.boxes.begin() + long(p) + 4),
            (std::vector<float>{1, 2, 3, 4}))
            << p;
    std::vector<std::size_t> hits;
    index.query(3, 4, 5, 5, hits);
    std::sort(hits.begin(), hits.end());
    ASSERT_EQ(hits.size(), 300u);
    for (std::size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits[i], i);
}

// The grid coordinate of the key is worked out in the index's own precision: the float index
// rounds 0.61036086f * 65535 up to 40000 where double arithmetic stays below it. Values the
// grid cannot hold clamp instead of overflowing the conversion.
TEST(PackedBoxIndex, GridCoordinatesInTheIndexPrecisionAndClamped)
{
    using FloatIndex = cavc::PackedBoxIndex<float>;
    using DoubleIndex = cavc::PackedBoxIndex<double>;
    const float centre = 0.610360861f;
    EXPECT_EQ(FloatIndex::gridCoordinate(centre, 0.0f, 1.0f), 40000u);
    EXPECT_EQ(DoubleIndex::gridCoordinate(double(centre), 0.0, 1.0), 39999u);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(DoubleIndex::gridCoordinate(std::nan(""), 0.0, 1.0), 0u);
    EXPECT_EQ(DoubleIndex::gridCoordinate(inf, 0.0, 1.0), 65535u);
    EXPECT_EQ(DoubleIndex::gridCoordinate(-inf, 0.0, 1.0), 0u);
    EXPECT_EQ(DoubleIndex::gridCoordinate(2.0, 0.0, 1.0), 65535u);
    EXPECT_EQ(DoubleIndex::gridCoordinate(1.0, 1.0, 0.0), 0u);
    EXPECT_EQ(DoubleIndex::gridCoordinate(1.0, 0.0, inf), 0u);
}

// An index finished before all its boxes came would hold empty boxes at the origin; finishing
// twice would write past the tree.
TEST(PackedBoxIndex, FinishesOnlyOnceAndOnlyWhenFull)
{
    cavc::PackedBoxIndex<double> index(3);
    index.add(0, 0, 1, 1);
    index.add(2, 2, 3, 3);
    EXPECT_THROW(index.finish(), ToolpathError);
    index.add(4, 4, 5, 5);
    index.finish();
    EXPECT_THROW(index.finish(), ToolpathError);
}

TEST(SegmentIntersect, LineCases)
{
    using K = cavc::LineIntersectKind;
    // End to end on one line: a single shared point, not an overlap.
    auto r = cavc::intersectLineSegments(Vec(0, 0), Vec(1, 0), Vec(1, 0), Vec(2, 0));
    EXPECT_EQ(r.kind, K::True);
    EXPECT_EQ(r.point, Vec(1, 0));
    r = cavc::intersectLineSegments(Vec(0, 0), Vec(2, 0), Vec(1, 0), Vec(3, 0));
    EXPECT_EQ(r.kind, K::Coincident);
    // Nearly parallel counts as parallel: no far-away point.
    r = cavc::intersectLineSegments(Vec(0, 0), Vec(1, 0), Vec(0, 1), Vec(1, 1 + 1e-9));
    EXPECT_EQ(r.kind, K::None);
    r = cavc::intersectLineSegments(Vec(0, 0), Vec(1, 0), Vec(3, -1), Vec(3, 1));
    EXPECT_EQ(r.kind, K::False);
    EXPECT_NEAR(r.t0, 3.0, 1e-12);
}

TEST(SegmentIntersect, ArcsOnOneCircle)
{
    using K = cavc::SegmentIntersectKind;
    // Upper half circle (ccw from (1,0) to (-1,0)) and lower half: they meet only at the ends.
    const PolylineVertex<double> a1(1, 0, 1), a2(-1, 0, 0), b1(-1, 0, 1), b2(1, 0, 0);
    auto r = cavc::intersectPolylineSegments(a1, a2, b1, b2);
    EXPECT_EQ(r.kind, K::One);
    // A quarter arc running the other way over part of the upper half: an overlap.
    const double s = std::sqrt(0.5);
    const PolylineVertex<double> c1(-s, s, -std::tan(kHalfTurn / 8)), c2(s, s, 0);
    r = cavc::intersectPolylineSegments(a1, a2, c1, c2);
    EXPECT_EQ(r.kind, K::ArcOverlap);
    // Line tangent to a circle: one point.
    r = cavc::intersectPolylineSegments(PolylineVertex<double>(-2, 1, 0),
                                        PolylineVertex<double>(2, 1, 0), a1, a2);
    EXPECT_EQ(r.kind, K::One);
    EXPECT_NEAR(r.point1.x, 0.0, 1e-6);
}

TEST(PolylineMeasures, AreaLengthWindingAndReverse)
{
    Path3d sq = square(0, 0, 1);
    EXPECT_DOUBLE_EQ(sq.signedArea(), 1.0);
    Path3d open = sq;
    open.closed = false;
    EXPECT_DOUBLE_EQ(open.signedArea(), 0.0);
    sq.reverse();
    EXPECT_DOUBLE_EQ(sq.signedArea(), -1.0);

    Path3d circle;
    circle.closed = true;
    circle.addVertex(0, 0, 1);
    circle.addVertex(2, 0, 1);
    EXPECT_NEAR(circle.signedArea(), kHalfTurn, 1e-12);
    EXPECT_NEAR(circle.length(), 2 * kHalfTurn, 1e-12);
    Path3d twice = circle;
    twice.reverse();
    EXPECT_EQ(twice[0].bulge, -1.0);
    EXPECT_EQ(twice[1].bulge, -1.0);
    twice.reverse();
    EXPECT_EQ(twice.vertices[0].x, circle.vertices[0].x);
    EXPECT_EQ(twice.vertices[1].bulge, circle.vertices[1].bulge);

    Path3f f;
    f.closed = true;
    f.addVertex(0, 0, 0);
    f.addVertex(2, 0, 1); // bulging half circle below... to the right of (2,0)->(2,2)
    f.addVertex(2, 2, 0);
    f.addVertex(0, 2, 0);
    EXPECT_EQ(f.windingNumber({1.0f, 1.0f}), 1);
    EXPECT_EQ(f.windingNumber({2.5f, 1.0f}), 1); // inside the bulge, outside the chords
    EXPECT_EQ(f.windingNumber({3.5f, 1.0f}), 0);
    f.reverse();
    EXPECT_EQ(f.windingNumber({2.5f, 1.0f}), -1);
}

// The segments the index finds across the line through a point give the winding of the walk
// round the whole outline: a wavy star far from the origin that winds twice round its middle,
// either way round, at points off it, on its vertices and edges, level with its vertices and
// a few rounding steps beside them.
TEST(PolylineMeasures, IndexedWindingIsTheWalkRoundTheOutline)
{
    Path3f star;
    star.closed = true;
    constexpr int kPoints = 601;
    for (int k = 0; k < kPoints; ++k) {
        const double turn = 4.0 * kHalfTurn * k / kPoints;
        const double r = 40.0 + 25.0 * std::sin(7.0 * turn) + 3.0 * std::cos(53.0 * turn);
        star.addVertex(float(1000.0 + r * std::cos(turn)), float(-700.0 + r * std::sin(turn)),
                       0.0f);
    }
    std::vector<cavc::Vector2<float>> points;
    for (int i = 0; i <= 60; ++i)
        for (int j = 0; j <= 60; ++j)
            points.emplace_back(930.0f + 140.0f * float(i) / 60.0f,
                                -770.0f + 140.0f * float(j) / 60.0f);
    for (std::size_t k = 0; k < star.size(); ++k) {
        const PolylineVertex<float> &a = star[k];
        const PolylineVertex<float> &b = star[(k + 1) % star.size()];
        points.emplace_back(a.x, a.y);
        points.emplace_back(0.5f * (a.x + b.x), 0.5f * (a.y + b.y));
        for (const float far : {-1.0f, 1.0f}) {
            float x = a.x;
            for (int steps = 0; steps < 4; ++steps) {
                x = std::nextafter(x, far * std::numeric_limits<float>::infinity());
                points.emplace_back(x, a.y);
                points.emplace_back(x, std::nextafter(a.y, far * 1e9f));
            }
            points.emplace_back(a.x + far * 0.01f, a.y);
        }
    }
    std::vector<std::size_t> stack;
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        if (reversed)
            star.reverse();
        ASSERT_TRUE(cavc::straightAndFinite(star));
        const cavc::PackedBoxIndex<float> index = cavc::buildSegmentIndex(star);
        int twice = 0;
        for (const cavc::Vector2<float> &p : points) {
            const int walked = star.windingNumber(p);
            twice += std::abs(walked) == 2;
            ASSERT_EQ(cavc::straightWindingNumber(star, index, p, stack), walked)
                << "at " << p.x << ", " << p.y;
        }
        EXPECT_GT(twice, 100);
    }
    Path3f arc = star;
    arc.vertices[3].bulge = 0.5f;
    EXPECT_FALSE(cavc::straightAndFinite(arc));
    Path3f lost = star;
    lost.vertices[5].y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(cavc::straightAndFinite(lost));
}

TEST(SegmentSplit, KeepsTheArcOnBothSides)
{
    const PolylineVertex<double> a(1, 0, 1), b(-1, 0, 0);
    const cavc::SplitResult s = cavc::splitSegmentAtPoint(a, b, Vec(0, 1));
    EXPECT_NEAR(s.updatedStart.bulge, std::tan(kHalfTurn / 8), 1e-12);
    EXPECT_NEAR(s.splitVertex.bulge, std::tan(kHalfTurn / 8), 1e-12);
    const cavc::SplitResult atStart = cavc::splitSegmentAtPoint(a, b, Vec(1, 0));
    EXPECT_EQ(atStart.updatedStart.bulge, 0.0);
    EXPECT_EQ(atStart.splitVertex.bulge, 1.0);
}

TEST(PolylineIntersects, TouchAtSharedVertexReportedOnce)
{
    const Path3d a = openPath({{0, 0}, {1, 1}, {2, 0}});
    const Path3d b = openPath({{0, 2}, {1, 1}, {2, 2}});
    cavc::PolylineIntersectSet<double> out;
    cavc::findPolylineIntersects(a, b, cavc::buildSegmentIndex(a), out);
    ASSERT_EQ(out.intersects.size(), 1u);
    EXPECT_EQ(out.intersects[0].pos, Vec(1, 1));
}

TEST(PolylineIntersects, FloatFormMatchesDouble)
{
    const Path3d a = closedPath({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    const Path3d b = closedPath({{2, -1}, {5, 1}, {3, 4}, {1, 2}});
    Path3f af, bf;
    af.closed = bf.closed = true;
    for (const auto &v : a.vertices)
        af.addVertex(float(v.x), float(v.y), float(v.bulge));
    for (const auto &v : b.vertices)
        bf.addVertex(float(v.x), float(v.y), float(v.bulge));
    cavc::PolylineIntersectSet<double> d;
    cavc::PolylineIntersectSet<float> f;
    cavc::findPolylineIntersects(a, b, cavc::buildSegmentIndex(a), d);
    cavc::findPolylineIntersects(af, bf, cavc::buildSegmentIndex(af), f);
    ASSERT_EQ(d.intersects.size(), f.intersects.size());
    ASSERT_EQ(d.intersects.size(), 6u);
    for (std::size_t i = 0; i < d.intersects.size(); ++i) {
        EXPECT_NEAR(d.intersects[i].pos.x, f.intersects[i].pos.x, 1e-5);
        EXPECT_NEAR(d.intersects[i].pos.y, f.intersects[i].pos.y, 1e-5);
    }
}

TEST(SelfIntersects, RetracingArcsAndZeroLengthSegments)
{
    Path3d retrace;
    retrace.closed = true;
    retrace.addVertex(0, 0, 1);
    retrace.addVertex(2, 0, -1);
    std::vector<cavc::PolylineIntersect<double>> out;
    cavc::findLocalSelfIntersects(retrace, out);
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    cavc::findLocalSelfIntersects(openPath({{0, 0}, {1, 0}, {1, 0}, {2, 1}}), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].pos, Vec(1, 0));
    // A figure eight crosses itself once, between segments that share no vertex.
    const Path3d eight = closedPath({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    out.clear();
    cavc::findSelfIntersects(eight, out, cavc::buildSegmentIndex(eight));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].pos.x, 1.0, 1e-12);
}

TEST(StitchSlices, JoinsEndsWithinTwiceTheTolerance)
{
    auto slice = [](std::size_t start, std::vector<Vec> pts) {
        return cavc::OffsetSlice(start, openPath(pts));
    };
    std::vector<cavc::OffsetSlice> near{slice(0, {{0, 0}, {1, 0}}),
                                        slice(1, {{1.0002, 0.0002}, {2, 0}})};
    EXPECT_EQ(cavc::stitchOffsetSlices(near, false, 5, 1e-4).size(), 1u);
    std::vector<cavc::OffsetSlice> far{slice(0, {{0, 0}, {1, 0}}), slice(1, {{1.0003, 0}, {2, 0}})};
    EXPECT_EQ(cavc::stitchOffsetSlices(far, false, 5, 1e-4).size(), 2u);
    std::vector<cavc::OffsetSlice> single{slice(0, {{0, 0}, {1, 0}, {0.00005, 0.00005}})};
    EXPECT_TRUE(cavc::stitchOffsetSlices(single, true, 5, 1e-4)[0].closed);
    EXPECT_FALSE(cavc::stitchOffsetSlices(single, false, 5, 1e-4)[0].closed);
}

// Short pieces that bypass part of a loop within the join reach (left by crossings just inside
// the validity tolerance) must not come back open, whichever slice the stitching starts on.
TEST(StitchSlices, ClosedInputGivesOnlyLoopsDespiteBypassPieces)
{
    auto slice = [](std::size_t start, std::vector<Vec> pts) {
        return cavc::OffsetSlice(start, openPath(pts));
    };
    std::vector<cavc::OffsetSlice> slices{
        slice(0, {{0, 0}, {1, 0}}),        slice(1, {{1, 0}, {1, 1}}),
        slice(2, {{1, 1}, {0, 1}}),        slice(3, {{0, 1}, {0, 0}}),
        slice(1, {{1, -0.00005}, {1, 0}}), slice(1, {{1.00008, 0}, {1, 1}})};
    for (std::size_t turn = 0; turn < 2 * slices.size(); ++turn) {
        if (turn == slices.size())
            std::reverse(slices.begin(), slices.end());
        std::rotate(slices.begin(), slices.begin() + 1, slices.end());
        const std::vector<Path3d> loops = cavc::stitchOffsetSlices(slices, true, 4, 1e-4);
        ASSERT_EQ(loops.size(), 1u) << turn;
        EXPECT_TRUE(loops[0].closed) << turn;
        EXPECT_NEAR(loops[0].signedArea(), 1.0, 1e-3) << turn;
    }
}

TEST(StitchClosedLoops, KeepsOnlyRings)
{
    const std::vector<Path3d> pieces{openPath({{0, 0}, {1, 0}, {1, 1}}),
                                     openPath({{1, 1}, {0, 1}, {0, 0}}), openPath({{5, 5}, {6, 5}}),
                                     openPath({{8, 8}, {8, 8.0001}})};
    const std::vector<Path3d> loops = cavc::stitchClosedLoops(pieces, 1e-4);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].closed);
    EXPECT_EQ(loops[0].size(), 4u);
}

TEST(CoincidentOverlaps, RunsAcrossSegmentsAndAcrossVertexZero)
{
    // Along the bottom edge of a square, three records on consecutive stretches.
    const Path3d first = closedPath({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}});
    const Path3d second = openPath({{-1, 0}, {4, 0}});
    std::vector<cavc::PolylineOverlap<double>> overlaps{{1, 0, Vec(2, 0), Vec(1, 0)},
                                                        {0, 0, Vec(0.5, 0), Vec(1, 0)},
                                                        {2, 0, Vec(2, 0), Vec(2.5, 0)}};
    auto runs = cavc::joinCoincidentOverlaps(overlaps, first, second);
    ASSERT_EQ(runs.first.size(), 1u);
    ASSERT_EQ(runs.second.size(), 1u);
    EXPECT_EQ(runs.first[0].pos, Vec(0.5, 0));
    EXPECT_EQ(runs.second[0].pos, Vec(2.5, 0));

    // A stretch that crosses vertex 0 sorts into a first and a last run: reported as one.
    std::vector<cavc::PolylineOverlap<double>> wrap{{0, 0, Vec(0, 0), Vec(0.5, 0)},
                                                    {5, 0, Vec(0, 2), Vec(0, 0)}};
    const Path3d other = openPath({{0, 3}, {0, -1}});
    runs = cavc::joinCoincidentOverlaps(wrap, first, other);
    ASSERT_EQ(runs.first.size(), 1u);
    EXPECT_EQ(runs.first[0].pos, Vec(0, 2));
    EXPECT_EQ(runs.second[0].pos, Vec(0.5, 0));

    // Ends 2e-5 apart start two runs.
    std::vector<cavc::PolylineOverlap<double>> gap{{0, 0, Vec(0.1, 0), Vec(0.5, 0)},
                                                   {0, 0, Vec(0.50002, 0), Vec(0.8, 0)}};
    runs = cavc::joinCoincidentOverlaps(gap, first, second);
    EXPECT_EQ(runs.first.size(), 2u);
}

TEST(OffsetValidity, PointAtExactlyTheClearanceIsInvalid)
{
    const Path3d line = openPath({{0, 0}, {10, 0}});
    const auto index = cavc::buildSegmentIndex(line);
    std::vector<std::size_t> stack;
    EXPECT_FALSE(cavc::isPointValidForOffset(line, 1.0, index, Vec(5, 1.0 - 1e-4), stack, 1e-4));
    EXPECT_TRUE(cavc::isPointValidForOffset(line, 1.0, index, Vec(5, 1.0 - 0.5e-4), stack, 1e-4));
}

} // namespace

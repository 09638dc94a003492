#include <fouraxis/middletool/internal/RestPolygons.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/length.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <vector>

namespace restpolygonstest {

namespace bg = boost::geometry;
namespace mt = fouraxis::middletool;
namespace bgref = fenrik::test::bgref;
using BPoint = bgref::Point;
using BPolygon = bgref::Polygon;
using BMulti = bgref::Region;
using BLine = bg::model::linestring<BPoint>;
using BLines = bg::model::multi_linestring<BLine>;

BPolygon boostPolygon(const Clip::PathD &path)
{
    BPolygon p;
    for (const auto &q : path)
        bg::append(p.outer(), BPoint(q.x, q.y));
    bg::correct(p);
    return p;
}

// Boost.Geometry's rest: the union of the triangles from the axis to every edge, less the
// polygons (each one a simple outer ring here).
BMulti boostRest(const Clip::PathsD &polygons)
{
    BMulti fan;
    BMulti material;
    for (const auto &path : polygons) {
        BMulti grown;
        bgref::union_(material, boostPolygon(path), grown);
        material = grown;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const auto &a = path[i];
            const auto &b = path[(i + 1) % path.size()];
            const BPolygon t = boostPolygon({{0, 0}, a, b});
            if (bg::area(t) <= 1e-12)
                continue;
            BMulti more;
            bgref::union_(fan, t, more);
            fan = more;
        }
    }
    BMulti rest;
    bgref::difference(fan, material, rest);
    return rest;
}

double area(const Clip::PathsD &paths)
{
    double a = 0;
    for (const auto &p : paths)
        a += Clip::Area(p);
    return a;
}

// A 20 mm square about the axis with a notch in its +x side, 6 mm wide and 8 mm deep; with an
// overhang the notch widens below its mouth, hidden from the axis.
Clip::PathD notch(double overhang)
{
    return {{10, -10}, {10, -3}, {2, -3 - overhang}, {2, 3 + overhang},
            {10, 3},   {10, 10}, {-10, 10},          {-10, -10}};
}

// A star of n spikes whose valleys lean over, so some of every valley is hidden.
Clip::PathD leaningStar(int n, double outer, double inner, double lean)
{
    Clip::PathD p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        p.push_back({outer * std::cos(a), outer * std::sin(a)});
        const double b = a + 3.14159265358979 / n + lean;
        p.push_back({inner * std::cos(b), inner * std::sin(b)});
    }
    return p;
}

TEST(RestPolygons, MatchBoostGeometryOnHiddenPockets)
{
    struct Case
    {
        const char *name;
        Clip::PathsD polygons;
        double atLeast; // the rest is not trivially empty
    };
    const std::vector<Case> cases{
        {"square", {Clip::PathD{{5, -5}, {5, 5}, {-5, 5}, {-5, -5}}}, 0},
        {"undercut notch", {notch(2)}, 1},
        {"leaning star", {leaningStar(7, 12, 6, 0.6)}, 1},
        {"two parts",
         {leaningStar(5, 4, 2, 0.8),
          Clip::PathD{{8, 8}, {12, 8}, {12, 9}, {9, 9}, {9, 12}, {8, 12}}},
         0.5},
    };
    for (const Case &c : cases) {
        const Clip::PathsD ours = mt::computeRestPolygons(c.polygons);
        const double reference = bg::area(boostRest(c.polygons));
        EXPECT_GE(reference, c.atLeast) << c.name;
        EXPECT_NEAR(area(ours), reference, 1e-4 * (1 + reference)) << c.name;
        // Every rest polygon lies outside the material and inside its radial hull.
        for (const auto &p : ours) {
            BMulti overlap;
            BMulti material;
            for (const auto &q : c.polygons) {
                BMulti grown;
                bgref::union_(material, boostPolygon(q), grown);
                material = grown;
            }
            bgref::intersection(boostPolygon(p), material, overlap);
            EXPECT_LT(bg::area(overlap), 1e-6) << c.name;
        }
    }
    // The comparison tells a slightly different pocket apart: an overhang 0.2 mm smaller.
    EXPECT_GT(
        std::fabs(bg::area(boostRest({notch(1.8)})) - area(mt::computeRestPolygons({notch(2)}))),
        1e-2);
}

TEST(RestPolygons, PocketSeenFromTheAxisLeavesNoRest)
{
    // Side walls along rays from the origin: the notch is open to a tool coming from outside.
    const Clip::PathD radialNotch{{10, -10}, {10, -2}, {5, -1},   {5, 1},
                                  {10, 2},   {10, 10}, {-10, 10}, {-10, -10}};
    EXPECT_NEAR(area(mt::computeRestPolygons({radialNotch})), 0, 1e-6);
    // An edge through the origin gives no triangle and no rest.
    EXPECT_NEAR(area(mt::computeRestPolygons({{{0, 0}, {4, 0}, {4, 4}}})), 0, 1e-6);
    EXPECT_TRUE(mt::radialHull({}).empty());
}

TEST(RestPolygons, FinishingLoopsNeedAClosedRun)
{
    using fouraxis::radial::MotionKind;
    mt::MiddleToolPlan plan;
    const auto add = [&plan](std::int32_t layer, float x, float y, MotionKind m = MotionKind::Cut) {
        mt::CuttingPose p;
        p.layer = layer;
        p.path_kind = fouraxis::radial::PathKind::Finishing;
        p.motion = m;
        p.cl = {x, y, 0};
        plan.finishingPoses.push_back(p);
    };
    // A closed square on layer 1, then an open run, then three poses whose last repeats the first.
    for (const auto &q : std::vector<std::array<float, 2>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}})
        add(1, q[0], q[1]);
    add(1, 9, 9, MotionKind::Retract);
    for (const auto &q : std::vector<std::array<float, 2>>{{10, 0}, {14, 0}, {14, 4}, {10, 4}})
        add(1, q[0], q[1]);
    add(2, 0, 0);
    add(1, 20, 0);
    add(1, 24, 0);
    add(1, 20, 0);
    const Clip::PathsD loops = mt::buildFinishingLoops(plan, 1);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_NEAR(std::fabs(Clip::Area(loops[0])), 16, 1e-9);
    EXPECT_TRUE(mt::buildFinishingLoops(plan, 3).empty());
}

TEST(RestPolygons, ContainingPolygonIsEvenOdd)
{
    const Clip::PathsD set{{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                           {{2, 2}, {8, 2}, {8, 8}, {2, 8}},
                           {{4, 4}, {6, 4}, {6, 6}, {4, 6}}};
    EXPECT_EQ(mt::findContainingPolygon({1, 1}, set), 0);
    EXPECT_EQ(mt::findContainingPolygon({3, 3}, set), -1);     // in the hole
    EXPECT_EQ(mt::findContainingPolygon({5, 5}, set), 0);      // island: the first that holds it
    EXPECT_EQ(mt::findContainingPolygon({2.0005, 5}, set), 1); // within 0.001 of the hole's edge
    EXPECT_EQ(mt::findContainingPolygon({20, 5}, set), -1);
}

// The pieces of many moves across a leaning star's rest, against Boost.Geometry's
// intersection of the same line with the same polygons: the same total length.
TEST(RestPolygons, ClippedPiecesMatchBoostGeometry)
{
    const Clip::PathsD rest = mt::computeRestPolygons({leaningStar(7, 12, 6, 0.6)});
    ASSERT_FALSE(rest.empty());
    BMulti reference;
    for (const auto &p : rest) {
        BMulti grown;
        bgref::union_(reference, boostPolygon(p), grown);
        reference = grown;
    }
    double ours = 0, theirs = 0;
    int withPieces = 0;
    for (int i = 0; i < 200; ++i) {
        const double a = 0.0314 * i, b = a + 1.3 + 0.01 * (i % 17);
        const double r0 = 3 + 0.04 * (i % 50), r1 = 5 + 0.03 * (i % 70);
        const fouraxis::radial::Vec3f p0{float(r0 * std::cos(a)), float(r0 * std::sin(a)), 1.5f};
        const fouraxis::radial::Vec3f p1{float(r1 * std::cos(b)), float(r1 * std::sin(b)), 1.5f};
        const auto pieces = mt::clipSegmentToRest(p0, p1, rest);
        double length = 0;
        float previous = 0;
        for (const auto &piece : pieces) {
            EXPECT_LT(piece.t0, piece.t1);
            EXPECT_GE(piece.t0, previous);
            previous = piece.t1;
            EXPECT_FLOAT_EQ(piece.start[2], 1.5f);
            length += std::hypot(piece.end[0] - piece.start[0], piece.end[1] - piece.start[1]);
        }
        BLine line;
        bg::append(line, BPoint(p0[0], p0[1]));
        bg::append(line, BPoint(p1[0], p1[1]));
        BLines inside;
        bg::intersection(line, reference, inside);
        const double expected = bg::length(inside);
        EXPECT_NEAR(length, expected, 2e-4) << i;
        ours += length;
        theirs += expected;
        withPieces += pieces.empty() ? 0 : 1;
    }
    EXPECT_GT(withPieces, 20);
    EXPECT_NEAR(ours, theirs, 1e-2);
    // The comparison sees a clip against the wrong polygons.
    const Clip::PathsD other = mt::computeRestPolygons({leaningStar(7, 12, 6, 0.55)});
    double shifted = 0;
    for (int i = 0; i < 200; ++i) {
        const double a = 0.0314 * i, b = a + 1.3 + 0.01 * (i % 17);
        const double r0 = 3 + 0.04 * (i % 50), r1 = 5 + 0.03 * (i % 70);
        for (const auto &piece :
             mt::clipSegmentToRest({float(r0 * std::cos(a)), float(r0 * std::sin(a)), 0},
                                   {float(r1 * std::cos(b)), float(r1 * std::sin(b)), 0}, other))
            shifted += std::hypot(piece.end[0] - piece.start[0], piece.end[1] - piece.start[1]);
    }
    EXPECT_GT(std::fabs(shifted - theirs), 0.1);
}

TEST(RestPolygons, ClippingEdgeCases)
{
    const Clip::PathsD square{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}};
    // Wholly inside: one piece from 0 to 1.
    auto pieces = mt::clipSegmentToRest({1, 1, 0}, {3, 2, 0}, square);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].t0, 0);
    EXPECT_EQ(pieces[0].t1, 1);
    // Across: one piece between the crossings.
    pieces = mt::clipSegmentToRest({-2, 2, 0}, {6, 2, 0}, square);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].t0, 0.25f, 1e-6f);
    EXPECT_NEAR(pieces[0].t1, 0.75f, 1e-6f);
    EXPECT_EQ(pieces[0].polygon, 0);
    // Touching a vertex only: nothing.
    EXPECT_TRUE(mt::clipSegmentToRest({2, 6, 0}, {6, 2, 0}, square).empty());
    EXPECT_TRUE(mt::clipSegmentToRest({-3, 4, 0}, {4, 11, 0}, square).empty());
    // Along an edge: it belongs to the polygon.
    pieces = mt::clipSegmentToRest({1, 0, 0}, {3, 0, 0}, square);
    ASSERT_EQ(pieces.size(), 1u);
}

} // namespace restpolygonstest

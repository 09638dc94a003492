// Boolean results are valid polygon sets: rings that neither cross nor touch themselves, meet
// one another only at single points and never carry a hole that cuts their area in two.
// Validity comes from Boost.Geometry; areas from Boost for valid input and, for input that
// crosses itself, from an exact slab integration of the winding numbers written here.

#include "GeometryTestSupport.h"

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>

#include <gtest/gtest.h>
#include <support/LogCapture.h>
#include <support/QtPrinters.h>

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace GeometryTest;
using Clip::ClipType;
using Clip::FillRule;
using Clip::PathD;
using Clip::PathsD;

namespace {

constexpr int kPrecision = 4;

PathsD run(ClipType type, const PathsD &subjects, const PathsD &clips, FillRule rule)
{
    Clip::ClipperD clipper(kPrecision);
    clipper.AddSubject(subjects);
    clipper.AddClip(clips);
    PathsD out;
    EXPECT_TRUE(clipper.Execute(type, rule, out));
    return out;
}

const char *name(ClipType type)
{
    switch (type) {
    case ClipType::Union:
        return "union";
    case ClipType::Difference:
        return "difference";
    case ClipType::Intersection:
        return "intersection";
    case ClipType::Xor:
        return "xor";
    }
    return "?";
}

// Rounding every crossing to the clipper's grid (1/16384 at precision 4) moves an edge by at
// most half a step, so the area may move by that much times the length of the edges.
double areaTolerance(const PathsD &a, const PathsD &b)
{
    double length = 0.0;
    for (const PathsD *set : {&a, &b})
        for (const PathD &p : *set)
            for (std::size_t i = 0; i < p.size(); ++i)
                length +=
                    std::hypot(p[(i + 1) % p.size()].x - p[i].x, p[(i + 1) % p.size()].y - p[i].y);
    return length / 32768.0 + 1e-9;
}

bool inside(int winding, FillRule rule)
{
    return rule == FillRule::EvenOdd ? winding % 2 != 0 : winding != 0;
}

bool combined(ClipType type, bool a, bool b)
{
    switch (type) {
    case ClipType::Union:
        return a || b;
    case ClipType::Difference:
        return a && !b;
    case ClipType::Intersection:
        return a && b;
    case ClipType::Xor:
        return a != b;
    }
    return false;
}

// Exact area of a boolean of two path sets under a fill rule: between consecutive x where a
// vertex or a crossing lies no edges cross, so each slab is a stack of trapezoids whose
// winding numbers are counted from below.
double slabArea(ClipType type, const PathsD &subjects, const PathsD &clips, FillRule rule)
{
    struct Edge
    {
        Clip::PointD a, b;
        bool subject;
    };
    std::vector<Edge> edges;
    for (int set = 0; set < 2; ++set)
        for (const PathD &p : set == 0 ? subjects : clips)
            for (std::size_t i = 0; i < p.size(); ++i)
                edges.push_back({p[i], p[(i + 1) % p.size()], set == 0});
    std::vector<double> xs;
    for (const Edge &e : edges)
        xs.push_back(e.a.x);
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge &e = edges[i], &f = edges[j];
            const double d1x = e.b.x - e.a.x, d1y = e.b.y - e.a.y;
            const double d2x = f.b.x - f.a.x, d2y = f.b.y - f.a.y;
            const double den = d1x * d2y - d1y * d2x;
            if (den == 0.0)
                continue;
            const double t = ((f.a.x - e.a.x) * d2y - (f.a.y - e.a.y) * d2x) / den;
            const double u = ((f.a.x - e.a.x) * d1y - (f.a.y - e.a.y) * d1x) / den;
            if (t > 0 && t < 1 && u > 0 && u < 1)
                xs.push_back(e.a.x + t * d1x);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    double area = 0.0;
    for (std::size_t s = 0; s + 1 < xs.size(); ++s) {
        const double x0 = xs[s], x1 = xs[s + 1], xm = (x0 + x1) / 2;
        struct Span
        {
            double y0, ym, y1;
            int delta;
            bool subject;
        };
        std::vector<Span> spans;
        for (const Edge &e : edges) {
            const double lo = std::min(e.a.x, e.b.x), hi = std::max(e.a.x, e.b.x);
            if (!(lo <= x0 && hi >= x1) || lo == hi)
                continue;
            auto y = [&](double x) {
                return e.a.y + (e.b.y - e.a.y) * (x - e.a.x) / (e.b.x - e.a.x);
            };
            spans.push_back({y(x0), y(xm), y(x1), e.b.x > e.a.x ? 1 : -1, e.subject});
        }
        std::sort(spans.begin(), spans.end(),
                  [](const Span &p, const Span &q) { return p.ym < q.ym; });
        int ws = 0, wc = 0;
        for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
            (spans[i].subject ? ws : wc) += spans[i].delta;
            if (combined(type, inside(ws, rule), inside(wc, rule)))
                area += ((spans[i + 1].y0 - spans[i].y0) + (spans[i + 1].y1 - spans[i].y1)) / 2 *
                        (x1 - x0);
        }
    }
    return area;
}

double boostArea(ClipType type, const PathsD &a, const PathsD &b)
{
    switch (type) {
    case ClipType::Union:
        return boostUnionArea(a, b);
    case ClipType::Difference:
        return boostDifferenceArea(a, b);
    case ClipType::Intersection:
        return boostIntersectionArea(a, b);
    case ClipType::Xor:
        return boostUnionArea(a, b) - boostIntersectionArea(a, b);
    }
    return 0.0;
}

std::string text(const PathsD &paths)
{
    std::ostringstream out;
    out.precision(17);
    for (const PathD &p : paths) {
        out << "[";
        for (const Clip::PointD &q : p)
            out << "(" << q.x << "," << q.y << ")";
        out << "]";
    }
    return out.str();
}

// Small integer coordinates make vertices land on other edges and rings touch often.
PathD randomTriangle(std::mt19937 &random)
{
    std::uniform_int_distribution<int> coordinate(0, 100);
    while (true) {
        PathD p;
        for (int i = 0; i < 3; ++i)
            p.push_back({double(coordinate(random)), double(coordinate(random))});
        const double area = Clip::Area(p);
        if (area == 0.0)
            continue;
        if (area < 0)
            std::reverse(p.begin(), p.end());
        return p;
    }
}

// A star-shaped ring on the integer grid: valid, often concave.
PathD randomStar(std::mt19937 &random)
{
    std::uniform_int_distribution<int> centre(30, 70), points(4, 9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double cx = centre(random), cy = centre(random);
    const int n = points(random);
    PathD p;
    for (int i = 0; i < n; ++i) {
        // Gaps below half a turn keep the centre inside, so the ring cannot cross itself.
        const double a = (i + unit(random) * 0.8) / n * 2 * M_PI;
        const double r = 10 + unit(random) * 25;
        const Clip::PointD q{std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))};
        if (p.empty() || q.x != p.back().x || q.y != p.back().y)
            p.push_back(q);
    }
    if (p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y)
        p.pop_back();
    return p;
}

// Any points in any order: crosses itself, may run either way round.
PathD randomTangle(std::mt19937 &random)
{
    std::uniform_int_distribution<int> coordinate(0, 40), points(4, 8);
    PathD p;
    const int n = points(random);
    for (int i = 0; i < n; ++i)
        p.push_back({double(coordinate(random)), double(coordinate(random))});
    return p;
}

struct RandomCase
{
    std::string name;
    PathD (*make)(std::mt19937 &);
    bool selfIntersecting;
};

void PrintTo(const RandomCase &c, std::ostream *os)
{
    *os << c.name;
}

class RandomBooleans : public ::testing::TestWithParam<RandomCase>
{
};

TEST_P(RandomBooleans, ResultsAreValidAndKeepTheirArea)
{
    const RandomCase &c = GetParam();
    std::mt19937 random(20261218u);
    for (int round = 0; round < 150; ++round) {
        const PathsD a{c.make(random)}, b{c.make(random)};
        for (ClipType type :
             {ClipType::Union, ClipType::Difference, ClipType::Intersection, ClipType::Xor}) {
            const PathsD out = run(type, a, b, FillRule::NonZero);
            const double expected = c.selfIntersecting ? slabArea(type, a, b, FillRule::NonZero)
                                                       : boostArea(type, a, b);
            SCOPED_TRACE(std::string(name(type)) + " of " + text(a) + " and " + text(b) +
                         " gives " + text(out));
            EXPECT_EQ(invalidReason(out), "");
            EXPECT_NEAR(Clip::Area(out), expected, areaTolerance(a, b));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RandomBooleans,
                         ::testing::Values(RandomCase{"Triangles", randomTriangle, false},
                                           RandomCase{"Stars", randomStar, false},
                                           RandomCase{"SelfIntersecting", randomTangle, true}),
                         [](const ::testing::TestParamInfo<RandomCase> &param) {
                             return param.param.name;
                         });

TEST(RandomBooleans, EvenOddTanglesAreValidToo)
{
    std::mt19937 random(7u);
    for (int round = 0; round < 150; ++round) {
        const PathsD a{randomTangle(random)}, b{randomTangle(random)};
        const PathsD out = run(ClipType::Union, a, b, FillRule::EvenOdd);
        SCOPED_TRACE(text(a) + " and " + text(b) + " gives " + text(out));
        EXPECT_EQ(invalidReason(out), "");
        EXPECT_NEAR(Clip::Area(out), slabArea(ClipType::Union, a, b, FillRule::EvenOdd),
                    areaTolerance(a, b));
    }
}

Polylines closed(const PathD &path)
{
    Polyline p = toPolyline(path);
    p.push_back(p.front());
    return {p};
}

TEST(RandomBooleans, UnionToRegionsGivesValidSeparateRegions)
{
    std::mt19937 random(33u);
    Utility::ClipperHelper helper;
    for (int round = 0; round < 150; ++round) {
        Polylines contours;
        PathsD input;
        for (int i = 0; i < 3; ++i) {
            const PathD p = round % 2 == 0 ? randomTriangle(random) : randomTangle(random);
            input.push_back(p);
            contours.push_back(closed(p)[0]);
        }
        const RingGroupMap regions = helper.unionToRegions(contours);
        PathsD all;
        for (const auto &[key, rings] : regions) {
            PathsD region;
            for (const Polyline &ring : rings)
                region.push_back(toPath(Polyline(ring.begin(), ring.end() - 1)));
            SCOPED_TRACE("region " + std::to_string(key) + " " + text(region) + " of " +
                         text(input));
            // One region is one polygon: its first ring the outer, the rest holes in it.
            ASSERT_FALSE(region.empty());
            EXPECT_GT(Clip::Area(region[0]), 0.0);
            for (std::size_t h = 1; h < region.size(); ++h)
                EXPECT_LT(Clip::Area(region[h]), 0.0);
            EXPECT_EQ(invalidReason(region), "");
            all.insert(all.end(), region.begin(), region.end());
        }
        SCOPED_TRACE(text(input));
        EXPECT_EQ(invalidReason(all), "");
        EXPECT_NEAR(Clip::Area(all), slabArea(ClipType::Union, input, {}, FillRule::NonZero),
                    areaTolerance(input, {}));
    }
}

struct Fixture
{
    std::string name;
    ClipType type;
    PathsD subjects;
    PathsD clips;
};

void PrintTo(const Fixture &f, std::ostream *os)
{
    *os << f.name;
}

class BooleanFixtures : public ::testing::TestWithParam<Fixture>
{
};

TEST_P(BooleanFixtures, ResultIsAValidPolygonSet)
{
    const Fixture &f = GetParam();
    const PathsD out = run(f.type, f.subjects, f.clips, FillRule::NonZero);
    SCOPED_TRACE(text(out));
    EXPECT_EQ(invalidReason(out), "");
    EXPECT_NEAR(Clip::Area(out), slabArea(f.type, f.subjects, f.clips, FillRule::NonZero),
                areaTolerance(f.subjects, f.clips));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BooleanFixtures,
    ::testing::Values(
        // A ring whose edge ran on through its own vertex (0.2, 0).
        Fixture{"XorRingThroughItsOwnVertex",
                ClipType::Xor,
                {{{1.1, 0}, {0, 0.2}, {0, 0}}},
                {{{0, 0.2}, {0, -0.1}, {0.2, 0}, {1.1, -0.4}}}},
        // An outer ring with a hole touching it at two points instead of two outer rings.
        Fixture{"XorHoleTouchingItsOuterTwice",
                ClipType::Xor,
                {{{45, 12}, {82, 33}, {79, 49}}},
                {{{65, 24}, {72, 25}, {86, 31}}}},
        // Two L shapes meeting at two corners around an empty square: two polygons.
        Fixture{"UnionOfLShapesTouchingTwice",
                ClipType::Union,
                {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
                {{{2, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}, {2, 2}}}},
        // Two pieces of the result sharing a short stretch of edge.
        Fixture{"DifferencePiecesSharingAnEdge",
                ClipType::Difference,
                {{{40, 21}, {18, 3}, {14, 38}, {34, 1}, {0, 35}}},
                {{{23, 35}, {21, 36}, {16, 31}, {13, 22}, {26, 9}, {18, 22}, {38, 27}, {28, 24}}}}),
    [](const ::testing::TestParamInfo<Fixture> &param) { return param.param.name; });

// A large result is repaired by two sweeps at once (flat and steep edges); each must still
// split the edges that run through a vertex, as the small one does. The field is large
// enough for the parallel path; each tile is the Xor whose ring ran through its own vertex,
// as given and transposed, so that the split edge is flat in one case and steep in the other.
class LargeRepair : public ::testing::TestWithParam<bool>
{
};

TEST_P(LargeRepair, SplitsEveryTileAsASingleOne)
{
    const bool transposed = GetParam();
    const auto place = [transposed](const PathD &path, double dx, double dy) {
        PathD out;
        for (const Clip::PointD &p : path)
            out.push_back(transposed ? Clip::PointD{p.y + dx, p.x + dy}
                                     : Clip::PointD{p.x + dx, p.y + dy});
        return out;
    };
    const PathD subject{{1.1, 0}, {0, 0.2}, {0, 0}};
    const PathD clip{{0, 0.2}, {0, -0.1}, {0.2, 0}, {1.1, -0.4}};
    const PathsD single = run(ClipType::Xor, {place(subject, 0, 0)}, {place(clip, 0, 0)},
                              FillRule::NonZero);
    ASSERT_EQ(invalidReason(single), "");
    constexpr int kSide = 60;
    PathsD subjects, clips;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            subjects.push_back(place(subject, 3.0 * i, 3.0 * j));
            clips.push_back(place(clip, 3.0 * i, 3.0 * j));
        }
    const PathsD field = run(ClipType::Xor, subjects, clips, FillRule::NonZero);
    std::size_t singlePoints = 0, fieldPoints = 0;
    for (const PathD &ring : single)
        singlePoints += ring.size();
    for (const PathD &ring : field)
        fieldPoints += ring.size();
    EXPECT_EQ(field.size(), single.size() * kSide * kSide);
    EXPECT_EQ(fieldPoints, singlePoints * kSide * kSide);
    EXPECT_NEAR(Clip::Area(field), Clip::Area(single) * kSide * kSide, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeRepair, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param) {
                             return param.param ? std::string("Transposed")
                                                : std::string("AsGiven");
                         });

// A grid of side x side squares of the given size on a pitch of 1.
PathsD squareGrid(double offset, double size, int side)
{
    PathsD squares;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            squares.push_back(square(i + offset, j + offset, size));
    return squares;
}

// Rings in rings and beside one another whose lowest corners share their x with corners and
// collinear points of the rings below them. The tree's nesting comes from a sweep over only
// the edges that cross some ring's lowest corner: an edge that starts or ends right at such a
// corner must still be met. Checked against Boost.Geometry's brute force over every pair.
struct NestingCase
{
    std::string name;
    PathsD subjects;
};

void PrintTo(const NestingCase &c, std::ostream *os)
{
    *os << c.name;
}

// A rectangle, counter-clockwise or clockwise, with extra points on its bottom edge at xs.
PathD boxWithStops(double x0, double y0, double x1, double y1, std::vector<double> xs,
                   bool cw = false)
{
    PathD p{{x0, y0}};
    std::sort(xs.begin(), xs.end());
    for (double x : xs)
        p.push_back({x, y0});
    p.insert(p.end(), {{x1, y0}, {x1, y1}, {x0, y1}});
    if (cw)
        std::reverse(p.begin(), p.end());
    return p;
}

// A triangle whose right side is vertical and whose lowest corner is its lower right one:
// the edge with its area above it there leaves that corner to the left.
PathD leftLeaning(double x, double y, double w, double h, bool cw = false)
{
    PathD p{{x - w, y + h / 4}, {x, y}, {x, y + h}};
    if (cw)
        std::reverse(p.begin(), p.end());
    return p;
}

std::vector<NestingCase> nestingCases()
{
    std::vector<NestingCase> cases;
    cases.push_back({"frames on shared abscissae",
                     {boxWithStops(0, 0, 12, 12, {2, 4}), boxWithStops(2, 1, 10, 11, {4}, true),
                      boxWithStops(4, 2, 8, 10, {5}), boxWithStops(5, 3, 7, 9, {}, true),
                      boxWithStops(20, 0, 30, 5, {22}), boxWithStops(22, 1, 24, 4, {}, true)}});
    cases.push_back({"islands side by side in one hole",
                     {boxWithStops(0, 0, 20, 10, {1, 5, 9, 13}),
                      boxWithStops(1, 1, 19, 9, {5, 9, 13}, true), boxWithStops(5, 2, 8, 8, {}),
                      boxWithStops(9, 2, 12, 5, {}), boxWithStops(9, 6, 12, 8, {}),
                      boxWithStops(13, 3, 18, 8, {14}), boxWithStops(14, 4, 17, 7, {}, true)}});
    cases.push_back({"corners leaning left",
                     {boxWithStops(0, 0, 20, 20, {10}), leftLeaning(10, 0.5, 8, 18, true),
                      leftLeaning(9.5, 1.5, 6, 14), leftLeaning(9, 2.5, 4, 10, true),
                      boxWithStops(12, 1, 18, 6, {}, true)}});
    // A field of frames: every column of them starts where the one below stops its edge.
    PathsD field{boxWithStops(0, 0, 44, 44, {1, 8, 15, 22, 29, 36})};
    field.push_back(boxWithStops(1, 1, 43, 43, {8, 15, 22, 29, 36}, true));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double x = 8 + 7 * i, y = 2 + 7.5 * j;
            field.push_back(boxWithStops(x, y, x + 5, y + 6, {x + 1}));
            if ((i + j) % 2 == 0) {
                field.push_back(boxWithStops(x + 1, y + 1, x + 4, y + 5, {}, true));
                field.push_back(leftLeaning(x + 3, y + 1.5, 1.5, 3));
            } else {
                field.push_back(leftLeaning(x + 4, y + 0.5, 2.5, 5, true));
            }
        }
    cases.push_back({"field of frames", field});
    return cases;
}

class RingNesting : public ::testing::TestWithParam<NestingCase>
{
};

TEST_P(RingNesting, TreeAgreesWithBoostOnWhatHoldsEachRing)
{
    Clip::ClipperD clipper(kPrecision);
    clipper.AddSubject(GetParam().subjects);
    Clip::PolyTreeD tree;
    ASSERT_TRUE(clipper.Execute(ClipType::Union, FillRule::NonZero, tree));
    PathsD rings;
    std::vector<int> parents;
    std::vector<std::pair<const Clip::PolyPathD *, int>> open{{&tree, -1}};
    while (!open.empty()) {
        const auto [node, index] = open.back();
        open.pop_back();
        for (const auto &child : *node) {
            rings.push_back(child->Polygon());
            parents.push_back(index);
            open.push_back({child.get(), static_cast<int>(rings.size()) - 1});
        }
    }
    // Every ring of the input comes back (none merges with another).
    EXPECT_EQ(rings.size(), GetParam().subjects.size());
    const std::vector<int> reference = boostRingParents(rings);
    for (std::size_t i = 0; i < rings.size(); ++i)
        EXPECT_EQ(parents[i], reference[i]) << "ring " << i << " " << text({rings[i]});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RingNesting, ::testing::ValuesIn(nestingCases()),
                         [](const ::testing::TestParamInfo<NestingCase> &info) {
                             std::string n = info.param.name;
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// Each thread keeps the repair's buffers from one boolean to the next: every union of a run
// on one thread gives its own region, as Boost.Geometry finds it, whatever came before.
TEST(RepairBuffers, UnionsInARowOnOneThreadEachGiveTheirOwnRegion)
{
    struct Union
    {
        std::string name;
        PathsD a, b;
    };
    // Triangles whose crossings the engine rounds onto the grid, next to vertices that then
    // lie on or across the rounded edges: splits all over a field of side x side copies.
    const auto field = [](const PathsD &tile, int side) {
        PathsD out;
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                for (const PathD &ring : tile) {
                    PathD moved;
                    for (const Clip::PointD &p : ring)
                        moved.push_back({p.x + 120.0 * i, p.y + 120.0 * j});
                    out.push_back(moved);
                }
        return out;
    };
    const std::vector<Union> unions = {
        {"snapped crossings",
         field({{{94, 34}, {41, 84}, {3, 99}}, {{16, 8}, {62, 48}, {85, 73}}}, 8),
         field({{{76, 27}, {94, 63}, {39, 28}}}, 8)},
        // Squares that leave a hole in every cell and nothing to mend.
        {"squares with holes", squareGrid(0.0, 0.8, 12), squareGrid(0.5, 0.8, 12)},
        // Squares side by side, into one ring.
        {"unit squares", squareGrid(0.0, 1.0, 24), squareGrid(0.5, 1.0, 24)},
        {"other snapped crossings",
         field({{{21, 53}, {14, 17}, {35, 35}}, {{68, 88}, {40, 3}, {69, 90}}}, 3),
         field({{{52, 39}, {88, 45}, {96, 51}}}, 3)},
    };
    // On a thread of its own, whose buffers start empty, in this order.
    std::vector<PathsD> results(unions.size());
    std::thread([&] {
        for (std::size_t i = 0; i < unions.size(); ++i)
            results[i] = run(ClipType::Union, unions[i].a, unions[i].b, FillRule::NonZero);
    }).join();
    for (std::size_t i = 0; i < unions.size(); ++i) {
        const Union &u = unions[i];
        SCOPED_TRACE(u.name);
        EXPECT_EQ(invalidReason(results[i]), "");
        EXPECT_NEAR(Clip::Area(results[i]), boostUnionArea(u.a, u.b), areaTolerance(u.a, u.b));
    }
}

TEST(ContourRegions, TouchingRegionsStaySeparateRegions)
{
    // A contour crossing itself whose union has pieces meeting at two points: as one region
    // the space between them would be a hole cutting that region in two.
    Utility::ClipperHelper helper;
    const PathD tangle{{7, 6}, {8, 4}, {6, 9}, {4, 1}, {8, 5}, {2, 5}};
    const RingGroupMap regions = helper.unionToRegions(closed(tangle));
    EXPECT_GE(regions.size(), 2u);
    double area = 0.0;
    for (const auto &[key, rings] : regions) {
        PathsD region;
        for (const Polyline &ring : rings)
            region.push_back(toPath(Polyline(ring.begin(), ring.end() - 1)));
        EXPECT_EQ(invalidReason(region), "") << key << " " << text(region);
        area += Clip::Area(region);
    }
    EXPECT_NEAR(area, slabArea(ClipType::Union, {tangle}, {}, FillRule::NonZero),
                areaTolerance({tangle}, {}));
}

TEST(ClipOffset, OffsetRingsTouchingAtAVertexAreSplit)
{
    // Two squares whose grown outlines meet corner to corner.
    const PathsD out =
        Clip::InflatePaths({square(0, 0, 2), square(3, 3, 2)}, 0.5, Clip::JoinType::Miter,
                           Clip::EndType::Polygon, 4.0, kPrecision);
    EXPECT_EQ(invalidReason(out), "");
    EXPECT_EQ(out.size(), 2u);
}

TEST(ClipOffset, OffsetOfManyOverlappingStarsIsValid)
{
    // Rounding leaves a spike (an edge out and straight back) in the offset of this field; it
    // must fall away rather than make the repair give up and keep the engine's rings.
    std::uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    PathsD stars;
    for (int r = 0; r < 300; ++r) {
        const double cx = next() * 200, cy = next() * 200, radius = 2 + next() * 6;
        PathD star;
        for (int i = 0; i < 24; ++i) {
            const double a = 2 * M_PI * i / 24, rr = radius * (i % 2 == 0 ? 1.0 : 0.6);
            star.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        stars.push_back(star);
    }
    const PathsD region = Clip::Union(stars, FillRule::NonZero, kPrecision);
    // Boost's check of so many rings is slow and lets a spike one grid step long pass; the
    // repair says when it has to give up.
    fenrik::test::LogCapture capture;
    const PathsD out = Clip::InflatePaths(region, -0.5, Clip::JoinType::Round,
                                          Clip::EndType::Polygon, 2.0, kPrecision);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(capture.messagesOfType(QtWarningMsg), QStringList());
}

} // namespace

// The clipping adapter: boolean operations, offsets and simplification on a table of shapes,
// with areas from Boost.Geometry and every output ring checked for validity.

#include "GeometryTestSupport.h"

#include <geometry/Clipper.h>
#include <geometry/GeometryError.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace GeometryTest;
using Clip::PathD;
using Clip::PathsD;

namespace {

// Fifteen digits are ample: the expected areas built from it are compared to within 0.05.
constexpr double kPi = 3.14159265358979;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest requires.
struct BooleanCase
{
    std::string name;
    PathsD subjects;
    PathsD clips;
};

// A fourth argument of true makes a square clockwise, which lets it cut a hole under the non-zero
// rule. In HoleFilledByClip the subject covers 100 - 16 = 84. The clip, 2..8 on both axes, raises
// the hole's winding from 0 to 1, so the union is 100, the intersection 36 - 16 = 20 and the
// difference 84 - 20 = 64.
std::vector<BooleanCase> booleanCases()
{
    return {
        {"SquareWithHoleAndBar", {square(0, 0, 10), square(3, 3, 4, true)}, {rect(-2, 4, 14, 2)}},
        {"EdgeTouchingSquares", {square(0, 0, 10)}, {square(10, 0, 10)}},
        {"CornerTouchingSquares", {square(0, 0, 10)}, {square(10, 10, 10)}},
        {"CrossingBars", {rect(0, 4, 20, 2)}, {rect(9, -5, 2, 20)}},
        // On the 1/16384 grid of precision 4, so rounding does not blur the reference.
        {"Sliver", {square(0, 0, 10)}, {rect(2, 10 - 1.0 / 1024, 6, 2.0 / 1024)}},
        {"NestedSquares", {square(0, 0, 10)}, {square(2, 2, 3)}},
        {"Apart", {square(0, 0, 1)}, {square(5, 5, 1)}},
        {"HoleFilledByClip", {square(0, 0, 10), square(3, 3, 4, true)}, {square(2, 2, 6)}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case is printed as raw bytes.
void PrintTo(const BooleanCase &c, std::ostream *os) { *os << c.name; }

class BooleanTable : public ::testing::TestWithParam<BooleanCase>
{
};

// Checks the set as a whole first, then each ring alone. The loop passes trivially on an empty
// result, so callers that expect rings must check the count or the area themselves. The checks are
// non-fatal, so one bad ring does not hide the next.
void expectValid(const PathsD &paths)
{
    EXPECT_EQ(invalidReason(paths), "");
    for (const PathD &p : paths) {
        EXPECT_GE(p.size(), 3u);
        EXPECT_TRUE(isSimpleRing(p));
    }
}

TEST_P(BooleanTable, UnionMatchesIndependentArea)
{
    const BooleanCase &c = GetParam();
    const PathsD out = Clip::Union(c.subjects, c.clips, Clip::FillRule::NonZero, 4);
    // The area is a signed sum in which clockwise holes count as negative. A hole returned with
    // the wrong orientation would therefore show up here as an area that is too large.
    EXPECT_NEAR(Clip::Area(out), boostUnionArea(c.subjects, c.clips), 1e-6);
    expectValid(out);
}

TEST_P(BooleanTable, DifferenceMatchesIndependentArea)
{
    const BooleanCase &c = GetParam();
    const PathsD out = Clip::Difference(c.subjects, c.clips, Clip::FillRule::NonZero, 4);
    EXPECT_NEAR(Clip::Area(out), boostDifferenceArea(c.subjects, c.clips), 1e-6);
    expectValid(out);
}

TEST_P(BooleanTable, IntersectionMatchesIndependentArea)
{
    const BooleanCase &c = GetParam();
    // Squares that are apart, or share just an edge or a corner, have no common area, so these
    // cases also exercise the empty or near-empty result.
    const PathsD out = Clip::Intersection(c.subjects, c.clips, Clip::FillRule::NonZero, 4);
    EXPECT_NEAR(Clip::Area(out), boostIntersectionArea(c.subjects, c.clips), 1e-6);
    expectValid(out);
}

// Paths added one at a time, interleaved with lists, give what the lists give, and what
// Boost.Geometry gives for a difference, where subjects and clips cannot be swapped.
TEST_P(BooleanTable, PathByPathGivesTheListsResult)
{
    const BooleanCase &c = GetParam();
    Clip::ClipperD lists(4);
    lists.AddSubject(c.subjects);
    lists.AddClip(c.clips);
    PathsD fromLists;
    // A failed run must stop the test here, since comparing two unfilled results below would
    // succeed without proving anything.
    ASSERT_TRUE(lists.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, fromLists));
    Clip::ClipperD single(4);
    for (std::size_t k = 0; k < c.subjects.size(); ++k) {
        // Even indices go in as a single path and odd ones as a list of one, so a case with an
        // outline and a hole uses both calls on the same object.
        if (k % 2 == 0)
            single.AddSubjectPath(c.subjects[k]);
        else
            single.AddSubject({c.subjects[k]});
    }
    for (const PathD &clip : c.clips)
        single.AddClipPath(clip);
    PathsD fromPaths;
    ASSERT_TRUE(single.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, fromPaths));
    // Exact equality covers the order of the rings, their starting vertices and every coordinate,
    // which is stricter than the area check that follows.
    EXPECT_EQ(fromPaths, fromLists);
    EXPECT_NEAR(Clip::Area(fromPaths), boostDifferenceArea(c.subjects, c.clips), 1e-6);
}

// ValuesIn copies the table, so the temporary vector may die after this statement. The lambda
// turns each case's name into the suffix of its test.
INSTANTIATE_TEST_SUITE_P(Shapes, BooleanTable, ::testing::ValuesIn(booleanCases()),
                         [](const auto &tested) { return tested.param.name; });

// One row of the offset table. The count in pieces is of output rings, so an outline with one hole
// counts as 2.
struct OffsetCase
{
    std::string name;
    PathsD paths;
    double delta;
    Clip::JoinType join;
    Clip::EndType end;
    double expectedArea; // negative: Boost's buffer of the same region is the reference
    double tolerance;
    std::size_t pieces;
};

// The exact areas follow from the geometry. A square of side 10 grown by 1 with round joins gains
// four strips of 10 and four quarter discs, 100 + 40 + pi, while mitred corners give 12 * 12 =
// 144. The polyline with square caps covers 12 * 2 for its first leg and another 2 * 10 for the
// second, 44 in all.
std::vector<OffsetCase> offsetCases()
{
    using J = Clip::JoinType;
    using E = Clip::EndType;
    // Two squares of side 10 joined by a bar 2 high. Shrinking by 1.5 takes 3 off that height, so
    // the bar disappears and two pieces remain. Each is slightly more than 7 by 7, because its
    // edge bulges towards the place where the bar was attached, which is why the area comes from
    // the reference.
    const PathsD dumbbell{{{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 0}, {24, 0}, {24, 10},
                           {14, 10}, {14, 6}, {10, 6}, {10, 10}, {0, 10}}};
    return {
        {"SquareGrowsRound", {square(0, 0, 10)}, 1, J::Round, E::Polygon, 140 + kPi, 0.05, 1},
        {"SquareGrowsMiter", {square(0, 0, 10)}, 1, J::Miter, E::Polygon, 144, 1e-6, 1},
        {"SquareShrinksWithSquareCorners", {square(0, 0, 10)}, -1, J::Round, E::Polygon, 64,
         1e-6, 1},
        {"HoleGrowsWhileOuterShrinks", {square(0, 0, 10), square(3, 3, 4, true)}, -1, J::Round,
         E::Polygon, 64 - (16 + 16 + kPi), 0.05, 2},
        {"ShrinkPastHalfVanishes", {square(0, 0, 10)}, -6, J::Round, E::Polygon, 0, 0, 0},
        {"ShrinkSplitsDumbbell", dumbbell, -1.5, J::Round, E::Polygon, -1, 0.01, 2},
        {"HoleGrowsRoundCornersByBuffer", {square(0, 0, 10), square(3, 3, 4, true)}, -1.2,
         J::Round, E::Polygon, -1, 0.01, 2},
        {"OpenSegmentRoundCaps", {{{0, 0}, {10, 0}}}, 1, J::Round, E::Round, 20 + kPi, 0.05, 1},
        {"OpenSegmentButtCaps", {{{0, 0}, {10, 0}}}, 1, J::Round, E::Butt, 20, 1e-6, 1},
        {"OpenSegmentNegativeDeltaActsAsPositive", {{{0, 0}, {10, 0}}}, -1, J::Round, E::Butt,
         20, 1e-6, 1},
        {"OpenPolylineSquareCaps", {{{0, 0}, {10, 0}, {10, 10}}}, 1, J::Miter, E::Square,
         44, 1e-6, 1},
    };
}

void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }

class OffsetTable : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(OffsetTable, AreaAndPiecesMatch)
{
    const OffsetCase &c = GetParam();
    const PathsD out = Clip::InflatePaths(c.paths, c.delta, c.join, c.end, 2.0, 4);
    // Zero is a real expectation, used by the case that vanishes, so only a negative value may
    // select the reference. boostOffsetArea receives neither the join nor the end type, so rows
    // that rely on it must use round joins on closed polygons.
    const double expected =
        c.expectedArea >= 0 ? c.expectedArea : boostOffsetArea(c.paths, c.delta);
    EXPECT_EQ(out.size(), c.pieces);
    EXPECT_NEAR(Clip::Area(out), expected, c.tolerance);
    EXPECT_NEAR(regionArea(out), expected, c.tolerance);
    expectValid(out);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OffsetTable, ::testing::ValuesIn(offsetCases()),
                         [](const auto &tested) { return tested.param.name; });

TEST(ClipOffset, ZeroDeltaReturnsInputIncludingOpenPaths)
{
    // Holds an open segment, a clockwise ring and a single point. Exact equality means that a zero
    // offset keeps order, orientation and degenerate paths, even when the end type is Polygon and
    // two of the paths enclose nothing.
    const PathsD input{{{0, 0}, {10, 0}}, square(0, 0, 3, true), {{1.25, 2.5}}};
    EXPECT_EQ(Clip::InflatePaths(input, 0.0, Clip::JoinType::Round, Clip::EndType::Round),
              input);
    EXPECT_EQ(Clip::InflatePaths(input, 0.0, Clip::JoinType::Round, Clip::EndType::Polygon),
              input);
}

TEST(ClipOffset, KeepsClockwiseOrientationOfClockwiseInput)
{
    const PathsD out = Clip::InflatePaths({square(0, 0, 10, true)}, 1, Clip::JoinType::Miter,
                                          Clip::EndType::Polygon, 2.0, 4);
    ASSERT_EQ(out.size(), 1u);
    // The lone clockwise square grows outwards to 12 by 12 and stays clockwise, hence -144. A
    // positive offset does not shrink it as if it were a hole.
    EXPECT_NEAR(Clip::Area(out[0]), -144, 1e-6);
}

TEST(ClipOffset, ArcsGetFinerWithLargerOffsetsButStayWithinATenthOfAMillimetre)
{
    for (double delta : {0.5, 5.0, 50.0}) {
        const PathsD out = Clip::InflatePaths({{{0, 0}}}, delta, Clip::JoinType::Round,
                                              Clip::EndType::Round, 2.0, 4);
        // A single point with round ends becomes a circle of radius delta around the origin, so
        // the distance of each vertex from the origin can be compared directly with delta.
        ASSERT_EQ(out.size(), 1u) << delta;
        for (const auto &p : out[0])
            EXPECT_NEAR(std::hypot(p.x, p.y), delta, 1e-3) << delta;
        // Chord sag between neighbouring vertices stays small but above zero.
        const double chord = std::hypot(out[0][0].x - out[0][1].x, out[0][0].y - out[0][1].y);
        // The sag is the radius minus the distance from the centre to the chord's middle. With
        // radius 5 and a chord of 1 it is 5 - sqrt(25 - 0.25), about 0.025.
        const double sag = delta - std::sqrt(delta * delta - chord * chord / 4);
        EXPECT_LT(sag, 0.1) << delta;
        // The lower bound catches arcs that are cut far more finely than needed, which the upper
        // bound alone would accept.
        EXPECT_GT(sag, 1e-6) << delta;
    }
}

TEST(ClipOffset, AHugeOffsetTakesABoundedNumberOfArcPoints)
{
    // A drill of twenty thousand kilometres read from a file: the circle stays
    // a few thousand points instead of taking all memory.
    const PathsD out = Clip::InflatePaths({{{0, 0}}}, 2.2e10, Clip::JoinType::Round,
                                          Clip::EndType::Round, 2.0, 4, 0.001);
    ASSERT_EQ(out.size(), 1u);
    // Holding the sag to 0.001 at this radius would take a step of about 6e-7 radians, some ten
    // million points. The limit on the count has to win over the tolerance, while the lower bound
    // below keeps the result recognisably round.
    EXPECT_LE(out[0].size(), 4100u);
    EXPECT_GE(out[0].size(), 1000u);
    // The distance is compared as a ratio because the radius is so large: a relative error of 1e-6
    // is already 22000 units here.
    for (const auto &p : out[0])
        EXPECT_NEAR(std::hypot(p.x, p.y) / 2.2e10, 1.0, 1e-6);
}

TEST(ClipBoolean, CornerTouchingUnionComesBackAsTwoSimpleRings)
{
    const PathsD out =
        Clip::Union({square(0, 0, 10), square(10, 10, 10)}, Clip::FillRule::NonZero, 4);
    // The squares share only the point (10, 10). A single ring passing through it twice would have
    // the right area but would not be simple.
    EXPECT_EQ(out.size(), 2u);
    expectValid(out);
}

TEST(ClipBoolean, SelfTouchingOutlineIsSplitIntoSimpleRings)
{
    // One ring that visits (5, 5) twice: two triangles meeting at a vertex.
    const PathD ring{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}};
    const PathsD out = Clip::Union({ring}, Clip::FillRule::NonZero, 4);
    EXPECT_EQ(out.size(), 2u);
    expectValid(out);
    // Each triangle has a base of 10 and a height of 5, so the two add up to 25 + 25.
    EXPECT_NEAR(Clip::Area(out), 50, 1e-9);
}

// Names a reproducible input: the seed fixes the sequence of random numbers, and the count says
// how many triangles are drawn before degenerate ones are dropped.
struct CoarseGridCase
{
    int triangles;
    unsigned seed;
};

void PrintTo(const CoarseGridCase &c, std::ostream *os)
{
    *os << c.triangles << " triangles, seed " << c.seed;
}

class CoarseGridUnion : public ::testing::TestWithParam<CoarseGridCase>
{
};

TEST_P(CoarseGridUnion, ManyOverlapsOnACoarseGridGiveSimpleRingsThatDoNotCross)
{
    // Triangles with corners on a half-unit grid, united at precision 0, whose grid is half a
    // unit too: crossings round onto vertices and next to edges all over the result.
    std::mt19937 random(GetParam().seed);
    std::uniform_int_distribution<int> halfUnits(0, 80);
    const auto corner = [&] {
        // Braces evaluate their elements from left to right, so x is drawn before y, and the
        // corners of a triangle are drawn in order. Function-call parentheses would leave that
        // order open and could change the shapes a seed stands for.
        return Clip::PointD{halfUnits(random) / 2.0, halfUnits(random) / 2.0};
    };
    PathsD a, b;
    for (int k = 0; k < GetParam().triangles; ++k) {
        PathD triangle{corner(), corner(), corner()};
        // Three corners on one line, or two equal ones, enclose nothing. Such a triangle is
        // skipped but still uses up its turn, so fewer than the requested number may be united.
        if (signedArea(triangle) == 0.0)
            continue;
        // All triangles must turn the same way. Under the non-zero rule a clockwise one over a
        // counter-clockwise one would sum to 0 and open a hole instead of adding to the union.
        if (signedArea(triangle) < 0.0)
            std::reverse(triangle.begin(), triangle.end());
        (k % 2 ? a : b).push_back(std::move(triangle));
    }
    const PathsD out = Clip::Union(a, b, Clip::FillRule::NonZero, 0);
    // Each ring simple, and rings meet only at vertices they share: no crossing, no vertex
    // on another ring's edge. (Coordinates are halves, so the products are exact.)
    struct Edge
    {
        Clip::PointD a, b;
        std::size_t ring;
    };
    std::vector<Edge> edges;
    for (std::size_t r = 0; r < out.size(); ++r) {
        EXPECT_TRUE(isSimpleRing(out[r])) << r;
        for (std::size_t k = 0; k < out[r].size(); ++k)
            edges.push_back({out[r][k], out[r][(k + 1) % out[r].size()], r});
    }
    // Gives the side of the line from o to p on which q lies: 1 for left, -1 for right, 0 for on
    // the line. The test against exactly zero is meaningful only because the products are exact.
    const auto side = [](const Clip::PointD &o, const Clip::PointD &p, const Clip::PointD &q) {
        const double w = (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
        return w > 0 ? 1 : (w < 0 ? -1 : 0);
    };
    // True when p lies strictly between the ends of e: it is on the line, within the edge's bounds
    // and equal to neither end. Excluding the ends is what allows rings to share vertices.
    const auto inside = [&](const Clip::PointD &p, const Edge &e) {
        return side(e.a, e.b, p) == 0 && !(p.x == e.a.x && p.y == e.a.y) &&
               !(p.x == e.b.x && p.y == e.b.y) && std::min(e.a.x, e.b.x) <= p.x &&
               p.x <= std::max(e.a.x, e.b.x) && std::min(e.a.y, e.b.y) <= p.y &&
               p.y <= std::max(e.a.y, e.b.y);
    };
    expectValid(out);
    int faults = 0;
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge &e = edges[i], &f = edges[j];
            // Edges of one ring have already been checked against each other by isSimpleRing, and
            // neighbours there share an end anyway.
            if (e.ring == f.ring)
                continue;
            // A proper crossing needs each edge's ends on strictly opposite sides of the other, so
            // both products must be negative. If an end lies on the other line its product is 0,
            // and the inside checks below take over.
            const bool cross = side(e.a, e.b, f.a) * side(e.a, e.b, f.b) < 0 &&
                               side(f.a, f.b, e.a) * side(f.a, f.b, e.b) < 0;
            if (cross || inside(f.a, e) || inside(f.b, e) || inside(e.a, f) || inside(e.b, f))
                ++faults;
        }
    EXPECT_EQ(faults, 0);
    const double reference = boostUnionArea(a, b);
    // Rounding to half a unit moves crossings noticeably on a field 40 units wide, so the area can
    // only agree to about one percent.
    EXPECT_NEAR(Clip::Area(out), reference, 0.01 * reference);
}

// With 400 triangles, snapping folds slivers over where the rings' edges no longer pair up.
INSTANTIATE_TEST_SUITE_P(ClipBoolean, CoarseGridUnion,
                         ::testing::Values(CoarseGridCase{200, 85}, CoarseGridCase{400, 83},
                                           CoarseGridCase{400, 84}, CoarseGridCase{400, 85},
                                           CoarseGridCase{400, 86}, CoarseGridCase{400, 87}));

TEST(ClipBoolean, KeepsCollinearVertices)
{
    const PathD ring{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}};
    const PathsD out = Clip::Union({ring}, Clip::FillRule::NonZero, 4);
    ASSERT_EQ(out.size(), 1u);
    // The four midpoints of the sides lie exactly on their edges and must survive along with the
    // four corners.
    EXPECT_EQ(out[0].size(), 8u);
}

TEST(ClipBoolean, EvenOddAndNonZeroDifferOnOverlap)
{
    const PathsD both{square(0, 0, 10), square(5, 0, 10)};
    // The squares overlap in 5 * 10 = 50. The non-zero rule counts that once, 200 - 50 = 150,
    // while even-odd drops it altogether, 200 - 100 = 100.
    EXPECT_NEAR(Clip::Area(Clip::Union(both, Clip::FillRule::NonZero, 4)), 150, 1e-9);
    EXPECT_NEAR(Clip::Area(Clip::Union(both, Clip::FillRule::EvenOdd, 4)), 100, 1e-9);
}

TEST(ClipBoolean, PolyTreeNestsHolesAndIslands)
{
    Clip::ClipperD clipper(4);
    // The windings from the outside in are 1, then 1 - 1 = 0 inside the clockwise square, then 1
    // again on the island. That gives three nested levels: outline, hole, island.
    clipper.AddSubject({square(0, 0, 10), square(2, 2, 6, true), square(4, 4, 2)});
    Clip::PolyTreeD tree;
    ASSERT_TRUE(clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, tree));
    ASSERT_EQ(tree.Count(), 1u);
    const Clip::PolyPathD *outer = tree.Child(0);
    EXPECT_FALSE(outer->IsHole());
    ASSERT_EQ(outer->Count(), 1u);
    const Clip::PolyPathD *hole = outer->Child(0);
    EXPECT_TRUE(hole->IsHole());
    EXPECT_EQ(hole->Parent(), outer);
    ASSERT_EQ(hole->Count(), 1u);
    EXPECT_NEAR(Clip::Area(hole->Child(0)->Polygon()), 4, 1e-9);
    EXPECT_EQ(hole->Child(0)->Level(), 3u);
}

// Integer trees carry the input's own units: no scaling on the way in or out.
TEST(ClipBoolean, IntegerPolyTreeKeepsUnitsAndNesting)
{
    const auto box = [](std::int64_t x, std::int64_t y, std::int64_t side) {
        return Clip::Path64{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    };
    Clip::Path64 hole = box(20000, 20000, 60000);
    // Reversed to clockwise so that it cancels the outline's winding. Left as built, it would
    // disappear into the union.
    std::reverse(hole.begin(), hole.end());
    Clip::Clipper64 clipper;
    clipper.AddSubject({box(0, 0, 100000), hole, box(40000, 40000, 20000), box(200000, 0, 3)});
    Clip::PolyTree64 tree;
    ASSERT_TRUE(clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, tree));
    ASSERT_EQ(tree.Count(), 2u);
    // The order of the two top-level outlines is not relied on; the one that has a child is the
    // large box.
    const Clip::PolyPath64 *outer = tree.Child(0)->Count() ? tree.Child(0) : tree.Child(1);
    const Clip::PolyPath64 *speck = outer == tree.Child(0) ? tree.Child(1) : tree.Child(0);
    EXPECT_EQ(Clip::Area(outer->Polygon()), 1e10);
    // A box 3 units wide keeps its area of exactly 9, which would not survive rounding to a
    // coarser grid.
    EXPECT_EQ(Clip::Area(speck->Polygon()), 9.0);
    EXPECT_EQ(speck->Count(), 0u);
    ASSERT_EQ(outer->Count(), 1u);
    const Clip::PolyPath64 *inner = outer->Child(0);
    EXPECT_TRUE(inner->IsHole());
    EXPECT_EQ(Clip::Area(inner->Polygon()), -3.6e9);
    ASSERT_EQ(inner->Count(), 1u);
    EXPECT_EQ(Clip::Area(inner->Child(0)->Polygon()), 4e8);
    EXPECT_EQ(inner->Child(0)->Level(), 3u);
}

TEST(ClipScale, DoubleClipperScalesByThePowerOfTwoAbove)
{
    EXPECT_EQ(Clip::ClipperD(4).Scale(), 16384.0);
    EXPECT_EQ(Clip::ClipperD(2).Scale(), 128.0);
    // The scale is the power of two strictly above 10^precision. Precision 4 gives 16384, since
    // 8192 falls short of 10000, and precision 0 gives 2 rather than 1.
    EXPECT_EQ(Clip::ClipperD(0).Scale(), 2.0);
    // Results land on the 1/128 grid at precision 2.
    const PathsD out = Clip::Union({square(0.001, 0, 1)}, Clip::FillRule::NonZero, 2);
    ASSERT_EQ(out.size(), 1u);
    // A coordinate on the grid becomes a whole number when multiplied by 128. Here 0.001 * 128 =
    // 0.128 rounds to 0, so the left side moves to x = 0.
    for (const auto &p : out[0])
        EXPECT_EQ(p.x * 128, std::round(p.x * 128));
}

// Coordinates are scaled and rounded as std::round does, halves away from zero, at every
// magnitude up to the end of the range.
TEST(ClipScale, ScaledCoordinatesRoundAsTheLibraryDoes)
{
    // These are values where adding one half and cutting off the fraction goes wrong. The double
    // just below 0.5 plus 0.5 rounds up to 1, though the right answer is 0. At 4503599627370497
    // doubles are 1 apart, so adding 0.5 lands on the even neighbour, one too high.
    std::vector<double> values = {0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  -2.5,
                                  std::nextafter(0.5, 0.0),
                                  -std::nextafter(0.5, 0.0),
                                  std::nextafter(0.5, 1.0),
                                  4503599627370495.5, // 2^52 - 1/2
                                  -4503599627370495.5,
                                  4503599627370497.0,
                                  9007199254740994.0,
                                  2305843009213693952.0, // 2^61, the end of the range
                                  -2305843009213693952.0,
                                  123456789.49999997,
                                  -123456789.50000001};
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        const double magnitude = std::ldexp(1.0, static_cast<int>(random() % 62));
        // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1.
        // Multiplied by a power of two of at most 2^61, the value stays below the end of the
        // range.
        const double v = (static_cast<double>(random() >> 11) / 9007199254740992.0) * magnitude;
        values.push_back(i % 2 ? v : -v);
    }
    // Each value as the corner of a triangle reaching away from zero's side of it, so that the
    // corner is the triangle's extreme and the union hands it back as scaled.
    for (const int precision : {0, 4}) {
        // Since the scale is a power of two, dividing by it here and multiplying again in the
        // adapter are both exact, so the number that gets rounded is v itself.
        const double scale = Clip::ClipperD(precision).Scale();
        for (const double v : values) {
            SCOPED_TRACE(v);
            // The legs are 2^20 grid steps long. Doubles near 2^61 are only a few hundred apart,
            // so the triangle keeps its shape even there. The legs point downwards for positive v
            // and upwards for negative v.
            const double d = (v < 0 ? 1048576.0 : -1048576.0) / scale, c = v / scale;
            const PathsD out =
                Clip::Union({{{c, c}, {c + d, c}, {c, c + d}}}, Clip::FillRule::NonZero, precision);
            ASSERT_EQ(out.size(), 1u);
            double extreme = out[0][0].x;
            for (const Clip::PointD &p : out[0])
                extreme = v < 0 ? std::min({extreme, p.x, p.y}) : std::max({extreme, p.x, p.y});
            EXPECT_EQ(extreme * scale, std::round(v));
        }
    }
}

struct BadInput
{
    std::string name;
    double value;
};

class RejectsBadCoordinates : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(RejectsBadCoordinates, EveryEntryPointThrows)
{
    // The same value serves first as one coordinate in the middle of an otherwise ordinary path,
    // and at the end as the offset distance for a good square.
    const double v = GetParam().value;
    const PathsD bad{{{0, 0}, {v, 0}, {1, 1}}};
    Clip::ClipperD clipper(4);
    EXPECT_THROW(clipper.AddSubject(bad), GeometryError);
    EXPECT_THROW(clipper.AddClip(bad), GeometryError);
    EXPECT_THROW(Clip::Union(bad, Clip::FillRule::NonZero, 4), GeometryError);
    EXPECT_THROW(Clip::InflatePaths(bad, 1.0, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0,
                                    4),
                 GeometryError);
    EXPECT_THROW(Clip::InflatePaths({square(0, 0, 1)}, v, Clip::JoinType::Round,
                                    Clip::EndType::Polygon, 2.0, 4),
                 GeometryError);
}

// At precision 4 the end of the range is 2^61 / 2^14 = 2^47, about 1.4e14. The last value, 3e14,
// is therefore finite and unremarkable as a double but too large once scaled.
INSTANTIATE_TEST_SUITE_P(
    Values, RejectsBadCoordinates,
    ::testing::Values(BadInput{"NaN", std::numeric_limits<double>::quiet_NaN()},
                      BadInput{"Infinity", std::numeric_limits<double>::infinity()},
                      BadInput{"MinusInfinity", -std::numeric_limits<double>::infinity()},
                      BadInput{"Huge", 1e300}, BadInput{"JustPastTheRange", 3e14}),
    [](const auto &tested) { return tested.param.name; });

TEST(ClipScale, AcceptsLargeCoordinatesInsideTheRange)
{
    const PathsD out = Clip::Union({square(1e9, 1e9, 10)}, Clip::FillRule::NonZero, 4);
    ASSERT_EQ(out.size(), 1u);
    // Products of the raw coordinates are near 1e18, where doubles are 128 apart. Reaching 100
    // within 1e-6 thus also requires an area formula that works with coordinate differences.
    EXPECT_NEAR(Clip::Area(out), 100, 1e-6);
}

TEST(ClipErrors, BadPrecisionAndOddCoordinateListsThrowWithContext)
{
    EXPECT_THROW(Clip::ClipperD(9), GeometryError);
    EXPECT_THROW(Clip::Union({square(0, 0, 1)}, Clip::FillRule::NonZero, -9), GeometryError);
    try {
        Clip::MakePath(std::vector<double>{1, 2, 3});
        // Reached only if MakePath accepts three numbers, which cannot be split into x and y
        // pairs.
        FAIL() << "no exception";
    } catch (const GeometryError &e) {
        EXPECT_NE(std::string(e.what()).find("MakePath"), std::string::npos);
    }
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(Clip::MakePath(std::vector<double>{1, 2, 3, 4}), (PathD{{1, 2}, {3, 4}}));
}

TEST(ClipSimplify, RemovesNearCollinearVerticesOnly)
{
    // With a tolerance of 0.001, the vertex at (5, 0.0005) is 0.0005 off the bottom side and goes.
    // The one at (5, 10.5) is 0.5 off the top side and stays.
    const PathD ring{{0, 0}, {5, 0.0005}, {10, 0}, {10, 10}, {5, 10.5}, {0, 10}};
    const PathD out = Clip::SimplifyPath(ring, 0.001, true);
    EXPECT_EQ(out, (PathD{{0, 0}, {10, 0}, {10, 10}, {5, 10.5}, {0, 10}}));
}

TEST(ClipSimplify, OpenPathKeepsItsEndsAndShortPathsStay)
{
    const PathD line{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    EXPECT_EQ(Clip::SimplifyPath(line, 0.1, false), (PathD{{0, 0}, {4, 0}}));
    const PathD three{{0, 0}, {1, 0}, {2, 0}};
    // Paths of fewer than four points come back as they are, even though the middle point lies
    // exactly on the line and the tolerance is huge.
    EXPECT_EQ(Clip::SimplifyPath(three, 10, true), three);
    // Closed: the first vertex is removable like any other.
    const PathD ring{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // The first vertex (5, 0) lies between the last one (0, 0) and the second (10, 0), so it can
    // only be found by looking across the seam.
    EXPECT_EQ(Clip::SimplifyPath(ring, 0.001, true).size(), 4u);
}

TEST(ClipSimplify, RemovesDuplicatePoints)
{
    const PathD ring{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Either copy of (10, 0) is at distance zero from the line through its neighbours. Once one
    // copy is gone the other is a true corner, 10 / sqrt(2) from that line, and stays.
    EXPECT_EQ(Clip::SimplifyPath(ring, 1e-9, true).size(), 4u);
}

// Simplification as stated, by brute force: while a removable vertex lies within epsilon of
// the line through its current neighbours and more than two are left, the nearest (the
// lowest index among equals) goes. Distances as the adapter measures them.
PathD simplifiedByScanning(const PathD &path, double epsilon, bool closed)
{
    const std::size_t n = path.size();
    std::vector<bool> removed(n, false);
    // Walks cyclically past removed vertices. A step of -1 becomes the largest size_t, and the
    // unsigned sum wraps round to i + n - 1, which the modulo brings back into range. The walk
    // ends because the caller keeps at least two vertices.
    auto neighbour = [&](std::size_t i, int step) {
        do
            i = (i + n + static_cast<std::size_t>(step)) % n;
        while (removed[i]);
        return i;
    };
    auto distance2 = [&](std::size_t i) {
        const Clip::PointD &p = path[i], &a = path[neighbour(i, -1)], &b = path[neighbour(i, 1)];
        const double ax = p.x - a.x, ay = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
        const double len2 = bx * bx + by * by;
        // When both neighbours coincide there is no line to measure from. Returning 0 avoids
        // dividing by zero and makes the tip of such a spike removable at any tolerance.
        if (len2 == 0.0)
            return 0.0;
        // The squared cross product over the squared base length is the squared distance to the
        // line. For (5, 0.0005) between (0, 0) and (10, 0), c is -0.005, and 0.000025 / 100 =
        // 0.0005 squared.
        const double c = ax * by - ay * bx;
        return c * c / len2;
    };
    std::size_t left = n;
    while (n >= 4 && left > 2) {
        std::size_t best = n;
        double bestDistance = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // An open path's ends are never candidates, so for such a path the wrap-around in
            // neighbour is never needed.
            if (removed[i] || (!closed && (i == 0 || i == n - 1)))
                continue;
            const double d = distance2(i);
            // A best of n means that nothing has been found yet. The strict comparison keeps the
            // first of several equal distances, and this tie rule decides which vertices survive
            // in evenly spaced input.
            if (d <= epsilon * epsilon && (best == n || d < bestDistance)) {
                best = i;
                bestDistance = d;
            }
        }
        if (best == n)
            break;
        // Only one vertex goes per pass, because its removal changes the distances of both
        // neighbours. The next pass measures everything afresh.
        removed[best] = true;
        --left;
    }
    PathD out;
    for (std::size_t i = 0; i < n; ++i)
        if (!removed[i])
            out.push_back(path[i]);
    return out;
}

TEST(ClipSimplify, RemovesNearestFirstAsAScanDoes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    std::vector<PathD> paths;
    // Finely traced arcs, as offsets give them, with a little noise or none.
    for (double noise : {0.0, 0.0005, 0.003}) {
        PathD slice{{0, 0}};
        for (int i = 0; i <= 300; ++i) {
            // A quarter circle in 301 points. Together with the centre this forms a closed slice,
            // or an open path that begins at the centre.
            const double a = M_PI / 2 * i / 300;
            // The jitter divided by 0.002 lies between -1 and 1, so noise is the greatest
            // displacement on each axis.
            slice.push_back({2.4 * std::cos(a) + noise * jitter(random) / 0.002,
                             2.4 * std::sin(a) + noise * jitter(random) / 0.002});
        }
        paths.push_back(slice);
    }
    // Exact ties: evenly spaced points on the sides of a square, and repeated points.
    PathD square;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 25; ++k) {
            const double t = k / 25.0 * 10;
            const double xy[4][2] = {{t, 0}, {10, t}, {10 - t, 10}, {0, 10 - t}};
            square.push_back({xy[side][0], xy[side][1]});
            // Doubles the points at k = 3, 10, 17 and 24 on each side, so zero distances from
            // repeated points compete with those from points along a straight side.
            if (k % 7 == 3)
                square.push_back({xy[side][0], xy[side][1]});
        }
    paths.push_back(square);
    // A zig-zag whose teeth straddle the tolerance.
    PathD zigzag;
    // The factor runs from 0.6 to 1.4, so the teeth are 0.0024 to 0.0056 high on alternating sides
    // of the axis.
    for (int i = 0; i < 200; ++i)
        zigzag.push_back({i * 0.05, (i % 2 ? 1 : -1) * 0.004 * (1 + jitter(random) * 200)});
    zigzag.push_back({10, 5});
    zigzag.push_back({0, 5});
    paths.push_back(zigzag);
    // An even zig-zag, every vertex as near the line through its neighbours: which goes first
    // decides what is left.
    PathD even;
    // Both 0.5 and 0.0078125 are powers of two, so the distances come out exactly equal and not
    // merely close. At 0.0078125 they lie between the tolerances 0.004 and 0.01.
    for (int i = 0; i < 15; ++i)
        even.push_back({i * 0.5, i % 2 ? 0.0078125 : 0.0});
    // Stores a copy of the bare zig-zag. The two far points added next turn the same teeth into
    // part of a larger ring for a second entry.
    paths.push_back(even);
    even.push_back({7, 3});
    even.push_back({0, 3});
    paths.push_back(even);
    // A wandering ring whose turns straddle the tolerances.
    std::uniform_real_distribution<double> turn(-0.02, 0.02);
    PathD walk;
    double heading = 0.0;
    Clip::PointD at{0, 0};
    for (int i = 0; i < 300; ++i) {
        // A turn of 0.02 between steps of 0.1 puts a vertex about 0.1 * sin(0.01) = 0.001 from the
        // line through its neighbours, right at the smallest tolerance.
        heading += turn(random);
        at = {at.x + 0.1 * std::cos(heading), at.y + 0.1 * std::sin(heading)};
        walk.push_back(at);
    }
    walk.push_back({at.x, at.y + 20});
    walk.push_back({0, 20});
    paths.push_back(walk);
    for (const PathD &path : paths)
        for (double epsilon : {0.001, 0.004, 0.01, 0.5})
            for (bool closed : {true, false}) {
                SCOPED_TRACE(std::to_string(path.size()) + " points, epsilon " +
                             std::to_string(epsilon) + (closed ? " closed" : " open"));
                EXPECT_EQ(Clip::SimplifyPath(path, epsilon, closed),
                          simplifiedByScanning(path, epsilon, closed));
            }
}

// A whole level's rings are simplified in batches side by side: each ring as it is alone, in
// its place, with rings of every size on either side of the batches' seams (empty ones, a
// few points, a ring larger than a batch).
TEST(ClipSimplify, ALargeSetIsEachRingSimplifiedAlone)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-0.0015, 0.0015);
    std::uniform_int_distribution<int> sizes(0, 400);
    PathsD rings;
    std::size_t points = 0;
    for (int r = 0; points < 120000; ++r) {
        // Every ninth ring has 0 to 3 points, the others up to 400, and ring 40 has 20000. At most
        // 40 * 400 = 16000 points come before that one, so the loop cannot stop short of it.
        const int n = r == 40 ? 20000 : (r % 9 == 0 ? r % 4 : sizes(random));
        PathD ring;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / std::max(n, 1);
            // Unit circles with centres 3 apart, so the rings stay clear of one another. The noise
            // reaches past the tolerance of 0.001, so some vertices go and some stay.
            ring.push_back({r * 3.0 + std::cos(a) + noise(random), std::sin(a) + noise(random)});
        }
        points += ring.size();
        rings.push_back(std::move(ring));
    }
    const PathsD simplified = Clip::SimplifyPaths(rings, 0.001, true);
    Clip::Paths64 rings64;
    for (const PathD &ring : rings) {
        Clip::Path64 r64;
        for (const Clip::PointD &p : ring)
            r64.push_back({std::llround(p.x * 1e4), std::llround(p.y * 1e4)});
        rings64.push_back(std::move(r64));
    }
    // The integer rings are the same shapes at 10000 times the size, so the tolerance grows from
    // 0.001 to 10.
    const Clip::Paths64 simplified64 = Clip::SimplifyPaths(rings64, 10.0, true);
    // Empty and tiny rings must keep their places in the result. If they were dropped, the loop
    // below would compare different rings and index past the end.
    ASSERT_EQ(simplified.size(), rings.size());
    ASSERT_EQ(simplified64.size(), rings.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // The scan takes the square of a ring's points: the large one is asked alone.
        differing += simplified[i] != (rings[i].size() < 1000
                                           ? simplifiedByScanning(rings[i], 0.001, true)
                                           : Clip::SimplifyPath(rings[i], 0.001, true));
        differing += simplified64[i] != Clip::SimplifyPath(rings64[i], 10.0, true);
    }
    EXPECT_EQ(differing, 0u);
}

TEST(ClipPointInPolygon, AnswersOnInsideOutside)
{
    const PathD sq = square(0, 0, 10);
    EXPECT_EQ(Clip::PointInPolygon({5, 5}, sq), Clip::PointInPolygonResult::IsInside);
    EXPECT_EQ(Clip::PointInPolygon({10, 5}, sq), Clip::PointInPolygonResult::IsOn);
    EXPECT_EQ(Clip::PointInPolygon({0, 0}, sq), Clip::PointInPolygonResult::IsOn);
    EXPECT_EQ(Clip::PointInPolygon({11, 5}, sq), Clip::PointInPolygonResult::IsOutside);
    EXPECT_EQ(Clip::PointInPolygon({5, 0}, square(0, 0, 10, true)),
              Clip::PointInPolygonResult::IsOn);
    // A path of two points encloses nothing, so even a point lying on its segment counts as
    // outside.
    EXPECT_EQ(Clip::PointInPolygon({0.5, 0}, PathD{{0, 0}, {1, 0}}),
              Clip::PointInPolygonResult::IsOutside);
    // Products of these coordinates reach about 2e36, while a signed 64-bit integer ends near
    // 9.2e18. A wrapped product could put a point on the wrong side or miss that it lies on the
    // sloping edge.
    const Clip::Path64 big{{0, 0}, {4000000000000000000LL / 2, 0},
                           {4000000000000000000LL / 2, 4000000000000000000LL / 2}};
    EXPECT_EQ(Clip::PointInPolygon(Clip::Point64{1000000000000000000LL, 1},
                                   big),
              Clip::PointInPolygonResult::IsInside);
    EXPECT_EQ(Clip::PointInPolygon(Clip::Point64{1000000000000000000LL, 1000000000000000000LL},
                                   big),
              Clip::PointInPolygonResult::IsOn);
}

// The sweep over many points must give the single-point answer for each, in the points'
// order: points on vertices, on horizontal edges, at the y of a vertex and between the teeth
// of a comb are where an edge let in or out of the sweep one step late shows.
TEST(ClipPointInPolygon, ManyPointsGiveTheSinglePointAnswers)
{
    // A comb: three teeth pointing up from a base, a notch with a horizontal floor.
    const PathD comb{{0, 0}, {10, 0}, {10, 6}, {8, 6}, {8, 2}, {6, 2}, {6, 6},
                     {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
    // The comb is walked in both directions, since the answers must not depend on orientation.
    for (const PathD &polygon : {comb, PathD(comb.rbegin(), comb.rend()), square(0, 0, 10)}) {
        PathD points;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Clip::PointD &a = polygon[i];
            const Clip::PointD &b = polygon[(i + 1) % polygon.size()];
            points.push_back(a);
            points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
        // Half steps from -1 to 12 pass through all vertex heights of the comb and leave a margin
        // outside it on every side.
        for (int y = -2; y <= 24; ++y)
            for (int x = -2; x <= 24; ++x)
                points.push_back({x * 0.5, y * 0.5});
        std::reverse(points.begin(), points.end()); // not in y order
        const std::vector<Clip::PointInPolygonResult> answers =
            Clip::PointsInPolygon(points, polygon);
        ASSERT_EQ(answers.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(answers[i], Clip::PointInPolygon(points[i], polygon))
                << "point " << points[i].x << ", " << points[i].y;
    }
    using R = Clip::PointInPolygonResult;
    // In order: the gap between two teeth, the middle of the first tooth, the floor of the second
    // notch and the base below the teeth. Their heights are not sorted, so the answers must be put
    // back in the order asked.
    EXPECT_EQ(Clip::PointsInPolygon({{3, 4}, {1, 4}, {7, 2}, {5, 1}}, comb),
              (std::vector<R>{R::IsOutside, R::IsInside, R::IsOn, R::IsInside}));
    EXPECT_EQ(Clip::PointsInPolygon({{0.5, 0}}, PathD{{0, 0}, {1, 0}}),
              std::vector<R>{R::IsOutside});
    EXPECT_TRUE(Clip::PointsInPolygon({}, comb).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers NaN in x alone and in y alone, beside an ordinary point. No fixed answer is demanded
    // for the NaN points, only the one the single-point call gives.
    const PathD odd{{nan, 1}, {1, 1}, {1, nan}};
    const std::vector<R> oddAnswers = Clip::PointsInPolygon(odd, comb);
    for (std::size_t i = 0; i < odd.size(); ++i)
        EXPECT_EQ(oddAnswers[i], Clip::PointInPolygon(odd[i], comb));
}

// A point asked alone takes a shorter road than a batch: it must give the batch's answer,
// in a tall region and in a wide one (swept mirrored), through a hole given as its own
// path, and on vertices and edges, the closing edge from the last point to the first among
// them.
TEST(ClipPointInPolygon, APointAskedAloneGivesTheBatchAnswer)
{
    const PathD comb{{0, 0}, {10, 0}, {10, 6}, {8, 6}, {8, 2}, {6, 2}, {6, 6},
                     {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
    // Swapping the axes turns the teeth sideways and reverses the orientation. Tripling the former
    // heights makes the shape 18 wide and 10 high.
    PathD wide;
    for (const Clip::PointD &p : comb)
        wide.push_back({p.y * 3, p.x});
    // The last point does not repeat the first, so the bottom side exists only as the implied
    // closing edge. The point (5, 0) asked about below lies on it.
    const PathD openSquare{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // The last region adds a two-point path inside the comb's base, to show that a degenerate path
    // is treated alike by both routes.
    const std::vector<PathsD> regions{
        {comb}, {wide}, {square(0, 0, 10), square(3, 3, 4, true)}, {openSquare},
        {comb, PathD{{1, 1}, {2, 1}}}};
    for (const PathsD &paths : regions) {
        PathD points;
        for (const PathD &path : paths)
            for (std::size_t i = 0; i < path.size(); ++i) {
                const Clip::PointD &a = path[i];
                const Clip::PointD &b = path[(i + 1) % path.size()];
                points.push_back(a);
                points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
            }
        // The grid runs to 20 so that it also passes the far side of the widened comb at x = 18.
        for (int y = -2; y <= 40; ++y)
            for (int x = -2; x <= 40; ++x)
                points.push_back({x * 0.5, y * 0.5});
        const std::vector<Clip::PointInPolygonResult> batch = Clip::PointsInPaths(points, paths);
        ASSERT_EQ(batch.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            // A list holding one point takes the short route, and its answer is set against that
            // point's entry in the full batch.
            EXPECT_EQ(Clip::PointsInPaths({points[i]}, paths).front(), batch[i])
                << "point " << points[i].x << ", " << points[i].y;
            if (paths.size() == 1)
                EXPECT_EQ(Clip::PointsInPolygon({points[i]}, paths.front()).front(), batch[i])
                    << "point " << points[i].x << ", " << points[i].y;
        }
    }
    using R = Clip::PointInPolygonResult;
    EXPECT_EQ(Clip::PointsInPolygon({{5, 0}}, openSquare).front(), R::IsOn);
    EXPECT_EQ(Clip::PointsInPaths({{5, 5}}, {square(0, 0, 10), square(3, 3, 4, true)}).front(),
              R::IsOutside);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A path with a NaN vertex beside the comb must leave the answer for (5, 1) as the comb alone
    // gives it.
    EXPECT_EQ(Clip::PointsInPaths({{5, 1}}, {comb, PathD{{nan, 0}, {1, 1}, {0, 1}}}).front(),
              Clip::PointInPolygon({5, 1}, comb));
}

TEST(ClipArea, SignFollowsOrientation)
{
    EXPECT_DOUBLE_EQ(Clip::Area(square(0, 0, 2)), 4.0);
    EXPECT_DOUBLE_EQ(Clip::Area(square(0, 0, 2, true)), -4.0);
    EXPECT_DOUBLE_EQ(Clip::Area(PathD{{0, 0}, {1, 1}}), 0.0);
    // A zero area counts as positive, so a degenerate path is not reported as clockwise.
    EXPECT_TRUE(Clip::IsPositive(PathD{{0, 0}, {1, 1}}));
}

TEST(ClipThreads, ObjectsOnSeveralThreadsGiveTheSerialResults)
{
    std::vector<PathsD> inputs;
    for (int i = 0; i < 8; ++i)
        inputs.push_back({square(i, 0, 10), square(0, i, 10), square(3, 3, 2 + i, true)});
    std::vector<PathsD> serial;
    for (const PathsD &in : inputs)
        serial.push_back(Clip::InflatePaths(Clip::Union(in, Clip::FillRule::NonZero, 4), -0.5,
                                            Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4));
    // Sized before any thread starts, so each thread writes to its own element and the vector
    // never reallocates under them.
    std::vector<PathsD> parallel(inputs.size());
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run. The
    // vectors are captured by reference and outlive the threads, which are joined below.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        threads.emplace_back([&, i] {
            // Repeating the work makes it likelier that the threads really overlap in time.
            for (int k = 0; k < 20; ++k)
                parallel[i] = Clip::InflatePaths(
                    Clip::Union(inputs[i], Clip::FillRule::NonZero, 4), -0.5,
                    Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4);
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(parallel, serial);
}

} // namespace

TEST(ClipOpenSubjects, IntersectionKeepsTheLinePiecesInsideTheRegion)
{
    // A line across a square with a hole: the pieces left and right of the hole remain.
    Clip::ClipperD clipper(2);
    // The line runs from x = -5 to 15 at y = 5. The square spans 0..10 and its hole 4..6, so the
    // pieces expected are 0..4 and 6..10.
    clipper.AddOpenSubject({{{-5, 5}, {15, 5}}});
    clipper.AddClip({square(0, 0, 10), square(4, 4, 2, true)});
    PathsD closed, open;
    ASSERT_TRUE(clipper.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, closed,
                                open));
    EXPECT_TRUE(closed.empty());
    ASSERT_EQ(open.size(), 2u);
    std::vector<std::pair<double, double>> spans;
    for (const auto &piece : open) {
        ASSERT_GE(piece.size(), 2u);
        // A piece may come back in either direction, so its ends are ordered here, and the pieces
        // themselves are sorted afterwards.
        const auto [lo, hi] = std::minmax(piece.front().x, piece.back().x);
        spans.emplace_back(lo, hi);
        for (const auto &p : piece)
            EXPECT_DOUBLE_EQ(p.y, 5.0);
    }
    std::sort(spans.begin(), spans.end());
    EXPECT_DOUBLE_EQ(spans[0].first, 0.0);
    EXPECT_DOUBLE_EQ(spans[0].second, 4.0);
    EXPECT_DOUBLE_EQ(spans[1].first, 6.0);
    EXPECT_DOUBLE_EQ(spans[1].second, 10.0);

    // Closed subjects beside open ones still come out as rings.
    clipper.AddSubject({square(8, 8, 4)});
    // The earlier paths are still loaded after the first run, and the result vectors are refilled
    // rather than appended to, so there are still two lines. The new square covers 8..12, of which
    // 2 by 2 lies inside the region.
    ASSERT_TRUE(clipper.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, closed,
                                open));
    EXPECT_EQ(open.size(), 2u);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NEAR(Clip::Area(closed[0]), 4.0, 1e-9);
    // Forms without an open solution would drop the lines silently.
    PathsD only;
    EXPECT_THROW(clipper.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, only),
                 GeometryError);
    // Clear also drops the open subjects, so the form with closed results alone is accepted again.
    clipper.Clear();
    clipper.AddSubject({square(0, 0, 1)});
    clipper.AddClip({square(0, 0, 1)});
    EXPECT_TRUE(clipper.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, only));
}

// Several paths count with the even-odd rule: the island inside the hole is inside again, a
// point on any path is on, and the sweep agrees with testing each path on its own.
TEST(ClipPointInPolygon, PointsInPathsUsesEvenOddOverAllPaths)
{
    const PathsD paths{square(0, 0, 10), square(2, 2, 6, true), square(4, 4, 2),
                       {{20, 0}, {30, 0}}};
    PathD points;
    for (int y = -2; y <= 24; ++y)
        for (int x = -2; x <= 24; ++x)
            points.push_back({x * 0.5, y * 0.5});
    using R = Clip::PointInPolygonResult;
    const std::vector<R> answers = Clip::PointsInPaths(points, paths);
    ASSERT_EQ(answers.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        bool inside = false;
        bool on = false;
        for (const PathD &path : paths) {
            const R r = Clip::PointInPolygon(points[i], path);
            on = on || r == R::IsOn;
            // Each path that contains the point flips the answer. The point (5, 5) lies in three
            // squares and ends up inside, (3, 3) lies in two and ends up outside.
            inside ^= r == R::IsInside;
        }
        EXPECT_EQ(answers[i], on ? R::IsOn : (inside ? R::IsInside : R::IsOutside))
            << "point " << points[i].x << ", " << points[i].y;
    }
    // The last point, (25, 0), lies on the two-point path, which encloses nothing, so it counts as
    // outside rather than on.
    EXPECT_EQ(Clip::PointsInPaths({{1, 1}, {3, 3}, {5, 5}, {4, 5}, {25, 0}}, paths),
              (std::vector<R>{R::IsInside, R::IsOutside, R::IsInside, R::IsOn, R::IsOutside}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN among the points leaves the sweep for the path-by-path answer, still even-odd.
    const std::vector<R> withNaN = Clip::PointsInPaths({{5, 5}, {3, 3}, {4, 5}, {nan, 1}}, paths);
    // Only the three ordinary points are compared; the answer for the NaN point itself is left
    // open.
    EXPECT_EQ(std::vector<R>(withNaN.begin(), withNaN.begin() + 3),
              (std::vector<R>{R::IsInside, R::IsOutside, R::IsOn}));
}

#include <toolpath/core/EarClipping.h>

#include <geometry/Clipper.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using toolpath::EarNode;
using toolpath::EarTriangulator;
using EarRing = EarTriangulator::Ring;
using EarPolygon = std::vector<EarRing>;

EarRing earRect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

EarRing earReversed(EarRing ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

EarRing earCircle(double cx, double cy, double r, int n)
{
    EarRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

EarRing earStar(int points, double inner, double outer)
{
    EarRing ring;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = M_PI * i / points;
        const double r = i % 2 == 0 ? outer : inner;
        ring.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return ring;
}

// A comb: many reflex corners along the top.
EarRing earComb(int teeth)
{
    EarRing ring{{0, 0}, {2.0 * teeth, 0}};
    for (int t = teeth; t-- > 0;) {
        ring.push_back({2.0 * t + 2.0, 5});
        ring.push_back({2.0 * t + 1.0, 5});
        ring.push_back({2.0 * t + 1.0, 1});
        ring.push_back({2.0 * t + 0.0, 1});
    }
    ring.back() = {0, 5};
    return ring;
}

// The corners with `steps` evenly spaced points on each side: long collinear runs.
EarRing earRun(const EarRing &corners, int steps)
{
    EarRing ring;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const glm::dvec2 &a = corners[k];
        const glm::dvec2 &b = corners[(k + 1) % corners.size()];
        for (int i = 0; i < steps; ++i)
            ring.push_back(a + (b - a) * (static_cast<double>(i) / steps));
    }
    return ring;
}

Clip::PathD earPath(const EarRing &ring)
{
    Clip::PathD path;
    for (const glm::dvec2 &p : ring)
        path.push_back({p.x, p.y});
    return path;
}

// Area of the region the region core sees: outer ring minus holes.
double earRegionArea(const EarPolygon &polygon)
{
    double area = std::abs(Clip::Area(earPath(polygon[0])));
    for (std::size_t k = 1; k < polygon.size(); ++k)
        area -= std::abs(Clip::Area(earPath(polygon[k])));
    return area;
}

std::vector<glm::dvec2> earVertices(const EarPolygon &polygon)
{
    std::vector<glm::dvec2> vertices;
    for (const EarRing &ring : polygon)
        vertices.insert(vertices.end(), ring.begin(), ring.end());
    return vertices;
}

bool earInsideRegion(const EarPolygon &polygon, const glm::dvec2 &p)
{
    if (Clip::PointInPolygon({p.x, p.y}, earPath(polygon[0])) !=
        Clip::PointInPolygonResult::IsInside)
        return false;
    for (std::size_t k = 1; k < polygon.size(); ++k) {
        if (Clip::PointInPolygon({p.x, p.y}, earPath(polygon[k])) !=
            Clip::PointInPolygonResult::IsOutside)
            return false;
    }
    return true;
}

struct EarRegionCase
{
    std::string name;
    EarPolygon polygon;
};

// A square with a grid of square and round holes: the bridges of later holes run to earlier
// ones or across the grid to the square's long sides.
EarPolygon earHoleGrid()
{
    EarPolygon polygon{earRect(0, 0, 60, 60)};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            if ((i + j) % 2 == 0)
                polygon.push_back(earRect(10 * i + 2, 10 * j + 2, 10 * i + 8, 10 * j + 8));
            else
                polygon.push_back(earReversed(earCircle(10 * i + 5, 10 * j + 5, 3, 12)));
        }
    }
    return polygon;
}

const std::vector<EarRegionCase> kRegions = {
    {"square", {earRect(0, 0, 10, 10)}},
    {"clockwise square", {earReversed(earRect(0, 0, 10, 10))}},
    {"l shape", {{{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}}},
    {"comb", {earComb(12)}},
    {"star hashed", {earStar(50, 3, 10)}},
    {"square with a hole", {earRect(0, 0, 10, 10), earRect(3, 3, 7, 7)}},
    {"hole given clockwise", {earRect(0, 0, 10, 10), earReversed(earRect(3, 3, 7, 7))}},
    {"two holes", {earRect(0, 0, 20, 10), earRect(2, 2, 8, 8), earRect(12, 2, 18, 8)}},
    {"collinear points on the edges",
     {{{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}}}},
    {"duplicate points",
     {{{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}}},
    {"collinear runs around a hole",
     {earRun({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 10), earRun({{3, 3}, {3, 7}, {7, 7}, {7, 3}}, 3)}},
    {"collinear runs hashed", {earRun({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, 30)}},
    {"duplicate points in a hole",
     {earRect(0, 0, 10, 10), {{3, 3}, {3, 3}, {3, 7}, {7, 7}, {7, 7}, {7, 3}}}},
    {"hole touching the outer corner", {earRect(0, 0, 10, 10), {{0, 0}, {1, 3}, {3, 1}}}},
    {"grid of holes hashed", earHoleGrid()},
    {"disc with a round hole hashed",
     {earCircle(0, 0, 10, 120), earReversed(earCircle(1, 0, 4, 60))}},
    {"holes in a row hashed",
     {earRect(0, 0, 100, 10), earRect(1, 1, 9, 9), earRect(11, 1, 19, 9), earRect(21, 1, 29, 9),
      earRect(31, 1, 39, 9), earRect(41, 1, 49, 9), earRect(51, 1, 59, 9), earRect(61, 1, 69, 9),
      earRect(71, 1, 79, 9), earRect(81, 1, 89, 9), earRect(91, 1, 99, 9),
      earCircle(50, 5, 0.3, 80)}},
};

void PrintTo(const EarRegionCase &c, std::ostream *os)
{
    *os << c.name;
}

class EarClippingRegion : public testing::TestWithParam<EarRegionCase>
{
};

TEST_P(EarClippingRegion, TrianglesCoverTheRegionExactly)
{
    const EarPolygon &polygon = GetParam().polygon;
    EarTriangulator triangulator;
    triangulator.triangulate(polygon);
    const std::vector<std::uint32_t> &indices = triangulator.indices();
    ASSERT_FALSE(indices.empty());
    ASSERT_EQ(indices.size() % 3, 0u);
    const std::vector<glm::dvec2> vertices = earVertices(polygon);
    double sum = 0.0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        ASSERT_LT(indices[t + 2], vertices.size());
        const glm::dvec2 &a = vertices[indices[t]];
        const glm::dvec2 &b = vertices[indices[t + 1]];
        const glm::dvec2 &c = vertices[indices[t + 2]];
        const double twice = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        sum += std::abs(twice) / 2.0;
        if (std::abs(twice) > 1e-9) {
            EXPECT_TRUE(earInsideRegion(polygon, (a + b + c) / 3.0)) << "triangle " << t / 3;
        }
    }
    EXPECT_NEAR(sum, earRegionArea(polygon), 1e-9 * std::max(1.0, earRegionArea(polygon)));
}

std::string earRegionName(const testing::TestParamInfo<EarRegionCase> &info)
{
    return fenrik::test::caseName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Regions, EarClippingRegion, testing::ValuesIn(kRegions), earRegionName);

struct EarDegenerateCase
{
    std::string name;
    EarPolygon polygon;
};

const double kEarNan = std::numeric_limits<double>::quiet_NaN();

const std::vector<EarDegenerateCase> kDegenerate = {
    {"no rings", {}},
    {"empty outer ring", {{}}},
    {"two points", {{{0, 0}, {1, 1}}}},
    {"collinear points", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}},
    {"one point repeated", {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}},
    {"not a number", {{{0, 0}, {1, 0}, {kEarNan, 1}}}},
    {"infinite", {{{0, 0}, {std::numeric_limits<double>::infinity(), 0}, {0, 1}}}},
};

void PrintTo(const EarDegenerateCase &c, std::ostream *os)
{
    *os << c.name;
}

class EarClippingDegenerate : public testing::TestWithParam<EarDegenerateCase>
{
};

TEST_P(EarClippingDegenerate, GivesNoTriangles)
{
    EarTriangulator triangulator;
    triangulator.triangulate(GetParam().polygon);
    EXPECT_TRUE(triangulator.indices().empty());
}

std::string earDegenerateName(const testing::TestParamInfo<EarDegenerateCase> &info)
{
    return fenrik::test::caseName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EarClippingDegenerate, testing::ValuesIn(kDegenerate),
                         earDegenerateName);

std::vector<std::uint32_t> earRingNumbers(const EarNode *start)
{
    std::vector<std::uint32_t> numbers;
    const EarNode *p = start;
    do {
        numbers.push_back(p->i);
        p = p->next;
    } while (p != start);
    return numbers;
}

// Rotated so that the smallest number comes first, for comparing cyclic orders.
std::vector<std::uint32_t> earCanonical(std::vector<std::uint32_t> numbers)
{
    std::rotate(numbers.begin(), std::min_element(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

TEST(EarClippingRings, OuterRingsLinkOneWayAndHolesTheOther)
{
    EarTriangulator triangulator;
    // Vertex numbers 0-3 for the ring, 4-7 for its reversal (point k of it is point 3 - k).
    const EarNode *forward = triangulator.buildEarRing(earRect(0, 0, 1, 1), true);
    const EarNode *backward = triangulator.buildEarRing(earReversed(earRect(0, 0, 1, 1)), true);
    std::vector<std::uint32_t> mapped;
    for (std::uint32_t n : earRingNumbers(backward))
        mapped.push_back(3 - (n - 4));
    EXPECT_EQ(earCanonical(earRingNumbers(forward)), earCanonical(mapped));
    // The same ring as a hole runs the opposite way.
    const EarNode *hole = triangulator.buildEarRing(earRect(0, 0, 1, 1), false);
    std::vector<std::uint32_t> holeNumbers;
    for (std::uint32_t n : earRingNumbers(hole))
        holeNumbers.push_back(n - 8);
    std::vector<std::uint32_t> opposite = earCanonical(earRingNumbers(forward));
    std::reverse(opposite.begin() + 1, opposite.end());
    EXPECT_EQ(earCanonical(holeNumbers), opposite);
}

TEST(EarClippingRings, RepeatedClosingPointChangesNothing)
{
    EarRing open = earStar(5, 2, 5);
    EarRing closed = open;
    closed.push_back(open.front());
    EarTriangulator a;
    a.triangulate({open});
    EarTriangulator b;
    b.triangulate({closed});
    EXPECT_FALSE(a.indices().empty());
    EXPECT_EQ(a.indices(), b.indices());
}

TEST(EarClippingRings, HashingStartsAboveEightyPoints)
{
    EarTriangulator triangulator;
    triangulator.triangulate({earCircle(0, 0, 5, 80)});
    EXPECT_FALSE(triangulator.usedHashing());
    EXPECT_EQ(triangulator.indices().size(), 78u * 3u);
    triangulator.triangulate({earCircle(0, 0, 5, 81)});
    EXPECT_TRUE(triangulator.usedHashing());
    EXPECT_EQ(triangulator.indices().size(), 79u * 3u);
    // Holes count too.
    triangulator.triangulate({earCircle(0, 0, 5, 60), earReversed(earCircle(0, 0, 2, 21))});
    EXPECT_TRUE(triangulator.usedHashing());
}

TEST(EarClippingRings, OnePointHoleBecomesAVertex)
{
    EarTriangulator triangulator;
    triangulator.triangulate({earRect(0, 0, 10, 10), {{4, 6}}});
    const std::vector<std::uint32_t> &indices = triangulator.indices();
    // The point splits the square: every triangle is used, none has zero area.
    EXPECT_EQ(indices.size(), 4u * 3u);
    EXPECT_NE(std::find(indices.begin(), indices.end(), 4u), indices.end());
}

// A star-shaped ring: random radii around the centre keep it simple.
EarRing earRandomRing(std::mt19937 &rng, glm::dvec2 centre, double rMin, double rMax, int n)
{
    std::uniform_real_distribution<double> radius(rMin, rMax);
    EarRing ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = radius(rng);
        ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return ring;
}

TEST(EarClippingRandom, StarShapedRegionsWithHolesAreCoveredExactly)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> count(3, 160);
    for (int round = 0; round < 200; ++round) {
        // The outer ring keeps radius 10 or more; holes sit on a ring of radius 6 with
        // radius below 1.5, so they stay apart and inside.
        EarPolygon polygon{earRandomRing(rng, {0, 0}, 10.0, 30.0, count(rng))};
        const int holes = round % 4;
        for (int h = 0; h < holes; ++h) {
            const double a = 2.0 * M_PI * h / 4.0;
            polygon.push_back(earRandomRing(rng, {6.0 * std::cos(a), 6.0 * std::sin(a)}, 0.5, 1.5,
                                            count(rng) / 4 + 3));
        }
        EarTriangulator triangulator;
        triangulator.triangulate(polygon);
        const std::vector<glm::dvec2> vertices = earVertices(polygon);
        double sum = 0.0;
        const std::vector<std::uint32_t> &indices = triangulator.indices();
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const glm::dvec2 &a = vertices.at(indices[t]);
            const glm::dvec2 &b = vertices.at(indices[t + 1]);
            const glm::dvec2 &c = vertices.at(indices[t + 2]);
            sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
        }
        ASSERT_NEAR(sum, earRegionArea(polygon), 1e-7 * earRegionArea(polygon))
            << "round " << round;
    }
}

TEST(EarClippingRings, HugeExtentStillTriangulates)
{
    // The z-order scale of an extent beyond the double range is 0; nothing may turn into an
    // undefined integer conversion.
    EarRing ring = earCircle(0, 0, 1e308, 100);
    EarTriangulator triangulator;
    triangulator.triangulate({ring});
    EXPECT_TRUE(triangulator.usedHashing());
    for (std::uint32_t i : triangulator.indices())
        EXPECT_LT(i, ring.size());
}

TEST(EarClippingRings, SelfCrossingRingStillEnds)
{
    // A bow tie and a ring doubling back over itself: no area to fill exactly, but the
    // clipping must end with every vertex number in range.
    for (const EarRing &ring : {EarRing{{0, 0}, {4, 4}, {4, 0}, {0, 4}},
                                EarRing{{0, 0}, {10, 0}, {10, 10}, {5, -5}, {0, 10}}}) {
        EarTriangulator triangulator;
        triangulator.triangulate({ring});
        for (std::uint32_t i : triangulator.indices())
            EXPECT_LT(i, ring.size());
    }
}

TEST(EarClippingRings, TriangulatorIsReusable)
{
    EarTriangulator triangulator;
    triangulator.triangulate({earRect(0, 0, 10, 10), earRect(3, 3, 7, 7)});
    const std::vector<std::uint32_t> first = triangulator.indices();
    triangulator.triangulate({{{0, 0}, {1, 1}}});
    EXPECT_TRUE(triangulator.indices().empty());
    triangulator.triangulate({earRect(0, 0, 10, 10), earRect(3, 3, 7, 7)});
    EXPECT_EQ(triangulator.indices(), first);
}

} // namespace

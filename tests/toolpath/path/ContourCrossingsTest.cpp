#include <toolpath/ToolpathError.h>
#include <toolpath/path/internal/ContourCrossings.h>

#include <geometry/ClipperHelper.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using toolpath::ContourCrossings;
using toolpath::polygon;

std::vector<glm::dvec2> crossingSquare(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(ContourCrossings, AgreesWithTheRegionServiceOnTouchesAndCrossings)
{
    // Integer rings and integer end points: many moves touch a vertex or run along an edge.
    const std::vector<polygon> contours{
        polygon(crossingSquare(0, 0, 20, 20)), polygon(crossingSquare(4, 4, 8, 8)),
        polygon(std::vector<glm::dvec2>{{10, 10}, {16, 11}, {12, 16}}),
        polygon(crossingSquare(13, 2, 14, 3))};
    const ContourCrossings index(contours);
    EXPECT_EQ(index.edgeCount(), 15u);
    const Utility::ClipperHelper oracle;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-2, 22);
    std::size_t crossing = 0;
    for (int i = 0; i < 20000; ++i) {
        const glm::dvec2 a(coordinate(random), coordinate(random));
        const glm::dvec2 b(coordinate(random), coordinate(random));
        const bool expected = oracle.segmentCrossesContours(contours, a.x, a.y, b.x, b.y);
        ASSERT_EQ(index.crosses(a, b), expected) << a.x << "," << a.y << " - " << b.x << "," << b.y;
        crossing += expected;
    }
    EXPECT_GT(crossing, 1000u);
    // Moves from points computed on the edges: touches that rounding puts a hair off the edge.
    std::uniform_real_distribution<double> along(0.0, 1.0);
    std::uniform_int_distribution<std::size_t> pick(0, contours.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        const auto &ring = contours[pick(random)].points;
        const std::size_t j = std::size_t(coordinate(random) + 2) % ring.size();
        const glm::dvec2 p = ring[j];
        const glm::dvec2 q = ring[(j + 1) % ring.size()];
        const glm::dvec2 a = p + along(random) * (q - p);
        const glm::dvec2 b(coordinate(random) + along(random), coordinate(random));
        ASSERT_EQ(index.crosses(a, b), oracle.segmentCrossesContours(contours, a.x, a.y, b.x, b.y))
            << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
    EXPECT_FALSE(ContourCrossings({}).crosses({0, 0}, {1, 1}));
}

// A board-like region placed as users place one: off the origin, turned, concave, with many
// small islands and long straight sides that reach across many rows of the edges.
TEST(ContourCrossings, ContainsAgreesWithBoostGeometryOnARegionWithManyIslands)
{
    namespace bg = boost::geometry;
    using BgPoint = bg::model::d2::point_xy<double>;
    using BgPolygon = bg::model::polygon<BgPoint>;
    const double turn = 0.37;
    const glm::dvec2 origin(113.25, -41.5);
    const auto place = [&](double x, double y) {
        return origin + glm::dvec2(x * std::cos(turn) - y * std::sin(turn),
                                   x * std::sin(turn) + y * std::cos(turn));
    };
    // A comb: the teeth's long sides run the region's whole height.
    std::vector<glm::dvec2> outer;
    for (int tooth = 0; tooth < 12; ++tooth) {
        const double x = tooth * 10.0;
        outer.push_back(place(x, 0.0));
        outer.push_back(place(x, 100.0));
        outer.push_back(place(x + 6.0, 100.0));
        outer.push_back(place(x + 6.0, 3.0));
    }
    outer.push_back(place(120.0, 0.0));
    std::vector<polygon> contours{polygon(outer)};
    BgPolygon region;
    for (const glm::dvec2 &p : outer)
        bg::append(region.outer(), BgPoint(p.x, p.y));
    // Islands inside the teeth: holes of the region.
    for (int tooth = 0; tooth < 12; ++tooth)
        for (int row = 0; row < 30; ++row) {
            const double x = tooth * 10.0 + 1.5, y = 5.0 + row * 3.1;
            std::vector<glm::dvec2> island{place(x, y), place(x + 2.0, y + 0.4),
                                           place(x + 2.5, y + 2.0), place(x + 0.3, y + 1.6)};
            contours.emplace_back(island);
            region.inners().emplace_back();
            for (const glm::dvec2 &p : island)
                bg::append(region.inners().back(), BgPoint(p.x, p.y));
        }
    bg::correct(region);
    const ContourCrossings index(contours);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-5.0, 125.0), y(-5.0, 105.0);
    constexpr int kPoints = 4000;
    int inside = 0;
    for (int i = 0; i < kPoints; ++i) {
        const glm::dvec2 p = place(x(random), y(random));
        // Random points miss the edges, where either answer would hold.
        const BgPoint q(p.x, p.y);
        const bool expected = bg::within(q, region);
        ASSERT_EQ(index.contains(p), expected) << p.x << "," << p.y;
        inside += expected;
    }
    // Both answers came often: the points fell in the teeth, the islands and the gaps.
    EXPECT_GT(inside, kPoints / 5);
    EXPECT_LT(inside, kPoints * 4 / 5);
    EXPECT_FALSE(ContourCrossings({}).contains({0, 0}));
}

TEST(ContourCrossings, RefusesPointsThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(ContourCrossings({polygon(std::vector<glm::dvec2>{{0, 0}, {nan, 1}, {1, 1}})}),
                 ToolpathError);
}

} // namespace

#include <toolpath/ToolpathError.h>
#include <toolpath/path/internal/ContourCrossings.h>

#include <geometry/ClipperHelper.h>

#include <gtest/gtest.h>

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

TEST(ContourCrossings, RefusesPointsThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(ContourCrossings({polygon(std::vector<glm::dvec2>{{0, 0}, {nan, 1}, {1, 1}})}),
                 ToolpathError);
}

} // namespace

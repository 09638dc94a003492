/*
 * Tests the circle check on outlines given as point pairs, and two searches for the farthest pair
 * of a 3D point set. Circle and square outlines are generated here, then varied with a stray
 * point, a NaN or a huge size. The pair searches return through reference arguments, so the tests
 * preset these to values that reveal whether they were written.
 */
#include <toolpath/fitting/PointSetShapes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pointshapes {

using toolpath::farthestPairByExtremes;
using toolpath::farthestPairByPrincipalAxis;
using toolpath::isCircleLike;
using Segments = std::vector<glm::vec2>;

constexpr double kPi = 3.14159265358979323846;

// Consecutive points of a circle as point pairs, about step apart.
Segments circleSegments(float radius, double step)
{
    Segments s;
    // Rounding up keeps the arc between neighbours no longer than step: radius 10 with step 0.5
    // gives 125.66, so 126 pairs.
    const int n = int(std::ceil(2 * kPi * radius / step));
    for (int k = 0; k < n; ++k) {
        // The end of each pair is computed like the start of the next, and the last one ends at a
        // full turn, which closes the outline up to rounding.
        const double a0 = 2 * kPi * k / n, a1 = 2 * kPi * (k + 1) / n;
        s.emplace_back(radius * std::cos(a0), radius * std::sin(a0));
        s.emplace_back(radius * std::cos(a1), radius * std::sin(a1));
    }
    return s;
}

Segments squareSegments(float side)
{
    return {{0, 0}, {side, 0}, {side, 0}, {side, side}, {side, side}, {0, side}, {0, side}, {0, 0}};
}

TEST(IsCircleLike, TellsCirclesFromOtherOutlines)
{
    struct Case
    {
        const char *name;
        Segments segments;
        bool circle;
    };
    Segments odd = circleSegments(10, 0.005);
    odd.emplace_back(500, 500); // a trailing odd point is no segment
    Segments withNan = circleSegments(10, 0.5);
    // Index 3 is the end of the second pair. One bad coordinate among 252 points is enough for the
    // answer to be false.
    withNan[3].x = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"circle R 10, steps of 0.005", circleSegments(10, 0.005), true},
        {"circle R 10, steps of 0.5", circleSegments(10, 0.5), true},
        {"trailing odd point", odd, true},
        {"square of side 10", squareSegments(10), false},
        {"one segment shorter than 0.01", {{1, 1}, {1.005f, 1}}, true},
        {"no segment", {{1, 1}}, false},
        {"nothing", {}, false},
        {"a NaN", withNan, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isCircleLike(c.segments), c.circle) << c.name;
}

// A square a thousand kilometres wide would be 4e8 samples at 0.01 mm: the sampling must stay
// within its budget and still answer.
TEST(IsCircleLike, HugeOutlinesCostBoundedWork)
{
    // Only four pairs go in, so it is the length of the sides, not the number of points, that
    // could drive the work up.
    EXPECT_FALSE(isCircleLike(squareSegments(1e9f)));
    // 2.5e7 samples at the full rate; the thinned ones still see the circle.
    EXPECT_TRUE(isCircleLike(circleSegments(2e4f, 20)));
}

TEST(FarthestPair, ByExtremesFindsTheWidestPairInXZ)
{
    std::int32_t first = -1, second = -1;
    double distance = -1.0;
    glm::vec3 mid(9.0f);
    farthestPairByExtremes({{0, 0, 0}, {10, 0, 0}, {5, 0, 1}}, first, second, distance, mid);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_DOUBLE_EQ(distance, 10.0);
    EXPECT_EQ(mid, glm::vec3(5, 0, 0));

    // y is not looked at; the pair is chosen in x and z.
    farthestPairByExtremes({{0, 100, 0}, {1, -100, 1}, {3, 0, 4}, {2, 50, 2}}, first, second,
                           distance, mid);
    // Points 0 and 2 differ by 3 in x and 4 in z, hence 5. With y included, points 0 and 1 would
    // win, being 200 apart there. The midpoint does average y: (100 + 0) / 2 = 50.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_DOUBLE_EQ(distance, 5.0);
    EXPECT_EQ(mid, glm::vec3(1.5f, 50.0f, 2.0f));
}

TEST(FarthestPair, ByExtremesKeepsOutputsWhenNoPairIsApart)
{
    std::int32_t first = 7, second = 8;
    double distance = -1.0;
    glm::vec3 mid(9.0f);
    farthestPairByExtremes({{2, 3, 4}, {2, 3, 4}, {2, 3, 4}}, first, second, distance, mid);
    // For coincident points the distance is written as 0, while the indices and the midpoint keep
    // what the caller had.
    EXPECT_EQ(distance, 0.0);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 8);
    EXPECT_EQ(mid, glm::vec3(9.0f));

    // The call above left 0 here. With no points at all even the distance must stay untouched, so
    // -1 has to survive both calls.
    distance = -1.0;
    farthestPairByExtremes({}, first, second, distance, mid);
    farthestPairByPrincipalAxis({}, first, second, distance, mid);
    EXPECT_EQ(distance, -1.0);
    EXPECT_EQ(first, 7);
}

TEST(FarthestPair, ByPrincipalAxisFindsTheEndsOfALineInAnyOrder)
{
    // x equals z in each point, so the line is the diagonal of the XZ plane, and its ends, -2 and
    // 7, sit at indices 1 and 2 rather than first and last.
    const std::vector<glm::vec3> shuffled{{3, 0, 3}, {-2, 1, -2}, {7, 2, 7}, {0, 3, 0}, {5, 4, 5}};
    std::int32_t first = -1, second = -1;
    double distance = 0.0;
    glm::vec3 mid(0.0f);
    farthestPairByPrincipalAxis(shuffled, first, second, distance, mid);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // 9 in x and 9 in z give about 12.728; the difference of 1 in y is left out, although the
    // midpoint below still averages y.
    EXPECT_NEAR(distance, 9.0 * std::sqrt(2.0), 1e-6);
    EXPECT_EQ(mid, glm::vec3(2.5f, 1.5f, 2.5f));
}

} // namespace pointshapes

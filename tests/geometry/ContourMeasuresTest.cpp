/*
 * Checks circle fitting, local contour radii, Cramer determinants, path conversions and the
 * tolerance-based orderings against small inputs whose answers can be worked out by hand. The
 * circle tests feed generated points to the fit, directly or through a window on a closed contour,
 * and compare radius and centre. The ordering tests call the comparators directly or hand them to
 * std::sort and std::set, so that both a single comparison and the resulting order are covered.
 * The tests share no state, so they can run in any order.
 */
#include <geometry/GeometryError.h>
#include <geometry/mesh/ContourMeasures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace geometry {
namespace {

// The step is span / n, so the end angle itself is left out and a full turn does not repeat its
// first point. With fromAngle 1, span 2 and n 11 the last angle is 1 + 20/11, about 2.82, not 3.
std::vector<glm::vec2> circlePoints(glm::vec2 c, float r, int n, float fromAngle, float span)
{
    std::vector<glm::vec2> points;
    for (int i = 0; i < n; ++i) {
        const float a = fromAngle + span * static_cast<float>(i) / static_cast<float>(n);
        points.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    return points;
}

TEST(CircleFitAlgebraic, FindsCentreAndRadiusOfPointsOnACircle)
{
    struct Case
    {
        glm::vec2 centre;
        float radius, from, span;
    };
    // The whole circle, and a third of one far from the origin as a contour window sees it.
    for (const Case &c : {Case{{3, -2}, 5, 0.0f, 6.2831853f}, Case{{250, 80}, 5, 1.0f, 2.0f}}) {
        // Eleven points are as many as the window of five neighbours on either side in the
        // LocalRadius test below.
        const CircleFit fit = fitCircle(circlePoints(c.centre, c.radius, 11, c.from, c.span));
        EXPECT_NEAR(fit.radius, c.radius, 1e-3f);
        EXPECT_NEAR(fit.centerX, c.centre.x, 1e-3f);
        EXPECT_NEAR(fit.centerY, c.centre.y, 1e-3f);
    }
}

TEST(CircleFitAlgebraic, FailsAllZeroForTooFewCollinearOrNonFinitePoints)
{
    const std::vector<std::vector<glm::vec2>> cases = {
        {},
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {1, 0}, {0, std::nanf("")}},
    };
    for (const auto &points : cases) {
        const CircleFit fit = fitCircle(points);
        // Zero is the failure value, so the comparison is exact; a NaN leaking through from the
        // last case would fail it too.
        EXPECT_EQ(fit.radius, 0.0f);
        EXPECT_EQ(fit.centerX, 0.0f);
        EXPECT_EQ(fit.centerY, 0.0f);
    }
}

TEST(LocalRadius, WindowWrapsAroundTheClosedContour)
{
    // A 100-point contour: a circle of radius 2 on the indices 95..99 and 0..5, a radius-50
    // circle elsewhere. The window at 0 must see only the first.
    std::vector<glm::dvec2> contour(100);
    for (int i = 0; i < 100; ++i) {
        // Indices past the middle count back from the seam: 97 becomes -3, so the small circle
        // spans the end and the start of the list.
        const int k = i >= 50 ? i - 100 : i; // -50 .. 49
        const bool near = k >= -5 && k <= 5;
        const double r = near ? 2.0 : 50.0;
        const double a = 0.1 * k;
        contour[static_cast<std::size_t>(i)] = {r * std::cos(a), r * std::sin(a)};
    }
    EXPECT_NEAR(localRadius(contour, 100, 0), 2.0f, 1e-3f);
    // The window here covers the indices 25 to 35, well clear of the small circle.
    EXPECT_NEAR(localRadius(contour, 100, 30), 50.0f, 0.05f);
    // A short contour repeats points and still fits.
    const std::vector<glm::dvec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The four corners lie on a circle around (0.5, 0.5) with radius sqrt(0.5), about 0.707, so
    // taking a corner twice does not change the fit.
    EXPECT_NEAR(localRadius(square, 4, 0), std::sqrt(0.5f), 1e-4f);
    // A count of zero, or one above the number of stored points, gives 0 instead of a read past
    // the end.
    EXPECT_EQ(localRadius(square, 0, 0), 0.0f);
    EXPECT_EQ(localRadius(square, 5, 0), 0.0f);
}

TEST(CramerSolve, ReplacesTheAskedColumn)
{
    const std::array<double, 9> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::array<double, 3> b = {4, 5, 6};
    // Putting b in place of column k of the identity leaves b[k] as the determinant, so k = 1
    // gives 5.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cramerDeterminant(identity, b, k), 4.0 + k);
    // 2x + y = 5, x + 3y + z = 7, y + 4z = 9 -> (2, 1, 2).
    const std::array<double, 9> m = {2, 1, 0, 1, 3, 1, 0, 1, 4};
    const std::array<double, 3> rhs = {5, 7, 9};
    // The determinant is 2 * (12 - 1) - 1 * 4 = 18, and the three numerators are 36, 18 and 36.
    const double det = det3(2, 1, 0, 1, 3, 1, 0, 1, 4);
    EXPECT_DOUBLE_EQ(cramerDeterminant(m, rhs, 0) / det, 2.0);
    EXPECT_DOUBLE_EQ(cramerDeterminant(m, rhs, 1) / det, 1.0);
    EXPECT_DOUBLE_EQ(cramerDeterminant(m, rhs, 2) / det, 2.0);
    EXPECT_THROW(cramerDeterminant(m, rhs, 3), GeometryError);
}

TEST(PathConversions, KeepEveryPointInOrder)
{
    EXPECT_TRUE(pathFromFloatPoints3({}).empty());
    // The first two points differ only in z, which the path drops; both must survive as equal
    // neighbours, or the indices of the points would shift.
    const Clip::PathD p = pathFromFloatPoints3({{1, 2, 9}, {1, 2, 8}, {0.5f, -3, 7}});
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].x, 1.0);
    EXPECT_EQ(p[2].y, -3.0);
    EXPECT_EQ(pathFromPoints({{0.1, 0.2}}).front().y, 0.2);
    // 0.1f widened to double is not the double 0.1, so the expected value takes the same route
    // through float.
    EXPECT_EQ(pathFromFloatPoints({{0.1f, 0.2f}}).front().x, static_cast<double>(0.1f));

    const HeightContour c = contourAtHeight(4.5f, p, true, false);
    EXPECT_EQ(c.clockwise, 1);
    EXPECT_EQ(c.counterClockwise, 0);
    ASSERT_EQ(c.points.size(), 3u);
    EXPECT_EQ(c.points[2], glm::vec3(0.5f, -3, 4.5f));
}

TEST(TolerantOrders, PointsAndTriangleRanges)
{
    const PointXYLess xy;
    // The x values differ by 0.0005 and count as equal, so y decides; a gap of 0.002 is enough for
    // x to decide again, even against y.
    EXPECT_TRUE(xy({1.0005, 2}, {1.0, 5}));
    EXPECT_FALSE(xy({1.0, 5}, {1.0005, 2}));
    EXPECT_TRUE(xy({1.0, 5}, {1.002, 2}));

    TriangleRecord a, b;
    a.zMin = 1.0f;
    a.zMax = 9.0f;
    b.zMin = 1.0005f;
    b.zMax = 2.0f;
    // The lower ends tie within the tolerance, so the smaller zMax goes first. Once b starts at
    // 1.01 the lower end decides and a goes first despite its larger zMax.
    EXPECT_TRUE(TriangleZRangeLess{}(b, a));
    b.zMin = 1.01f;
    EXPECT_TRUE(TriangleZRangeLess{}(a, b));
}

TEST(TolerantOrders, NearDuplicateTrianglesAreOneKey)
{
    std::set<TriangleKey, TolerantTriangleLess> set(TolerantTriangleLess{0.001f});
    const TriangleKey t = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    TriangleKey near = t;
    // Each coordinate moves by half the tolerance of 0.001, so neither key is less than the other
    // and the set refuses the second one.
    for (float &v : near)
        v += 0.0005f;
    TriangleKey higher = t;
    higher[8] += 0.01f;
    set.insert(t);
    EXPECT_FALSE(set.insert(near).second);
    EXPECT_TRUE(set.insert(higher).second);
    EXPECT_EQ(*set.rbegin(), higher);
}

TEST(TolerantOrders, AreasAndMagnitudes)
{
    const Clip::PathD small = {{0, 0}, {1, 0}, {1, 1}};
    const Clip::PathD large = {{0, 0}, {0, 4}, {4, 4}, {4, 0}}; // clockwise: negative area
    std::vector<Clip::PathD> paths = {small, large};
    // The areas are 0.5 and -16. Ordering by signed value would put the small path first, so this
    // holds only if the sign is ignored.
    std::sort(paths.begin(), paths.end(), PathAreaGreater{});
    EXPECT_EQ(paths.front(), large);

    const std::map<int, Clip::PathD> byKey = {{7, large}, {3, small}};
    std::vector<int> keys = {7, 3};
    // The keys are sorted by the area of the path each one maps to, not by their own value: 3
    // leads with 0.5 against 16 for 7.
    std::sort(keys.begin(), keys.end(), MappedPathAreaLess<int>{byKey});
    EXPECT_EQ(keys, (std::vector<int>{3, 7}));

    std::vector<float> values = {-3, 1, 2};
    std::sort(values.begin(), values.end(), AbsLess{});
    EXPECT_EQ(values, (std::vector<float>{1, 2, -3}));

    // A local type with nothing but an area is enough for the comparator, which needs no real tree
    // node.
    struct Node
    {
        float area;
    };
    EXPECT_TRUE(ContourNodeAreaGreater{}(Node{5}, Node{2}));
}

} // namespace
} // namespace geometry

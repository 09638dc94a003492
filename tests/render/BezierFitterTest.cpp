/*
 * Fits chains of cubic Bezier pieces to polylines and checks the results. A fitter is told whether
 * the polyline is closed, then takes the points, and fit splits them where one cubic does not stay
 * within the tolerance; curves, samples and splitIndices report the outcome. The parameterised
 * cases check general conditions through expectFitWithin, while the others pin exact splits,
 * rejected input and drawing. A closed polyline gains its first point again at the end, so its
 * last split index names that repeat.
 */
#include <render/scene/internal/BezierFitter.h>

#include <opencv2/core/mat.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tolerance is compared with this squared distance, so a tolerance of 0.01 lets a sample lie
// 0.1 from its point.
double squared(const glm::dvec2 &d)
{
    return d.x * d.x + d.y * d.y;
}

// What every fit must hold: one sample per point within the tolerance, pieces chained from
// split point to split point with their ends on the points, the first and last points split.
void expectFitWithin(const BezierFitter &fitter, double tolerance)
{
    const std::vector<glm::dvec2> &points = fitter.points();
    const std::vector<glm::dvec2> &samples = fitter.samples();
    // A failed ASSERT leaves this helper but not the calling test; here it keeps the loop below
    // from reading past a shorter sample list.
    ASSERT_EQ(samples.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
        EXPECT_LE(squared(points[k] - samples[k]), tolerance + 1e-9) << "point " << k;
    const std::vector<int> splits = fitter.splitIndices();
    ASSERT_GE(splits.size(), 2u);
    EXPECT_EQ(splits.front(), 0);
    EXPECT_EQ(splits.back(), static_cast<int>(points.size()) - 1);
    ASSERT_EQ(fitter.curves().size(), splits.size() - 1);
    for (std::size_t j = 0; j + 1 < splits.size(); ++j) {
        // Strict growth rules out a piece that spans no step, even where neighbouring points
        // coincide.
        EXPECT_LT(splits[j], splits[j + 1]);
        const CubicSegment &c = fitter.curves()[j];
        EXPECT_EQ(c.p0, points[std::size_t(splits[j])]);
        EXPECT_EQ(c.p3, points[std::size_t(splits[j + 1])]);
    }
}

// The loop stops one step before the full turn, so the first point is not repeated here; the
// closed fitter adds it.
std::vector<glm::dvec2> circle(int n, double r)
{
    std::vector<glm::dvec2> points;
    for (int k = 0; k < n; ++k)
        points.emplace_back(r * std::cos(2 * kPi * k / n), r * std::sin(2 * kPi * k / n));
    return points;
}

// With 41 points both ends lie at -amplitude. At 0.4 the straight chord misses the upper points by
// 0.8, squared 0.64, within the tolerance of 1; at 3 it misses them by 6, squared 36, far outside.
std::vector<glm::dvec2> zigzag(int n, double amplitude)
{
    std::vector<glm::dvec2> points;
    for (int k = 0; k < n; ++k)
        points.emplace_back(2.0 * k, k % 2 ? amplitude : -amplitude);
    return points;
}

std::vector<glm::dvec2> line(int n)
{
    std::vector<glm::dvec2> points;
    for (int k = 0; k < n; ++k)
        points.emplace_back(3.0 * k, 1.5 * k);
    return points;
}

} // namespace

struct FitCase
{
    std::string name;
    bool closed;
    std::vector<glm::dvec2> points;
    double tolerance;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class FittedPolyline : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(FittedPolyline, SamplesStayWithinTheTolerance)
{
    const FitCase &c = GetParam();
    BezierFitter fitter;
    fitter.closed = c.closed;
    fitter.setPoints(c.points);
    fitter.fit(c.tolerance);
    expectFitWithin(fitter, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    BezierFitter, FittedPolyline,
    ::testing::Values(FitCase{"OpenLine", false, line(30), 1.0},
                      FitCase{"ClosedCircle", true, circle(64, 20.0), 1.0},
                      FitCase{"ClosedCircleTight", true, circle(200, 50.0), 0.01},
                      FitCase{"OpenZigzag", false, zigzag(41, 3.0), 1.0},
                      FitCase{"OpenZigzagLoose", false, zigzag(41, 0.4), 1.0},
                      FitCase{"TwoPoints", false, {{0, 0}, {5, 2}}, 1.0},
                      FitCase{"ClosedWithDuplicates",
                              true,
                              {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}},
                              0.5},
                      FitCase{"OpenWithDuplicates",
                              false,
                              {{0, 0}, {4, 4}, {4, 4}, {4, 4}, {8, 0}, {12, 4}, {12, 4}},
                              0.25}),
    [](const ::testing::TestParamInfo<FitCase> &c) { return c.param.name; });

TEST(BezierFitter, CollinearPointsNeedNoSplit)
{
    BezierFitter fitter;
    fitter.closed = false;
    fitter.setPoints(line(25));
    fitter.fit(1e-6);
    EXPECT_EQ(fitter.splitIndices(), (std::vector<int>{0, 24}));
}

TEST(BezierFitter, ThreeClosedPointsAreSeededAtZeroTwoAndThree)
{
    BezierFitter fitter;
    // closed is on by default, so three points become four and index 3 is the start again.
    fitter.setPoints(std::vector<glm::ivec2>{{0, 0}, {10, 0}, {0, 10}});
    ASSERT_EQ(fitter.points().size(), 4u);
    EXPECT_EQ(fitter.points().back(), glm::dvec2(0, 0));
    fitter.fit(1.0);
    // Seeds 0, 2 and 3; the span 0..2 bends at its middle point and splits there.
    EXPECT_EQ(fitter.splitIndices(), (std::vector<int>{0, 1, 2, 3}));
    expectFitWithin(fitter, 1.0);
}

TEST(BezierFitter, PointsOnACubicAreReproducedWithoutSplit)
{
    const CubicSegment cubic{{0, 0}, {10, 30}, {40, -20}, {50, 5}};
    std::vector<glm::dvec2> points;
    // The points lie at equal steps of the parameter; t = 0.5 gives (25, 4.375). Getting p1 and p2
    // back within 1e-9 means the fitter assigned them those same parameters.
    for (int k = 0; k <= 4; ++k)
        points.push_back(cubic.at(k / 4.0));
    BezierFitter fitter;
    fitter.closed = false;
    fitter.setPoints(points);
    fitter.fit(1e-9);
    ASSERT_EQ(fitter.splitIndices(), (std::vector<int>{0, 4}));
    EXPECT_NEAR(fitter.curves().front().p1.x, 10.0, 1e-9);
    EXPECT_NEAR(fitter.curves().front().p1.y, 30.0, 1e-9);
    EXPECT_NEAR(fitter.curves().front().p2.x, 40.0, 1e-9);
    EXPECT_NEAR(fitter.curves().front().p2.y, -20.0, 1e-9);
}

TEST(BezierFitter, TooFewPointsOrNoToleranceFitNothing)
{
    BezierFitter open;
    open.closed = false;
    open.setPoints(std::vector<glm::dvec2>{{1, 1}});
    EXPECT_TRUE(open.points().empty());
    open.fit(1.0);
    EXPECT_TRUE(open.curves().empty());
    BezierFitter closedFitter;
    // Two points are too few for a closed polyline, while an open one accepts them, as in the
    // TwoPoints case.
    closedFitter.setPoints(std::vector<glm::dvec2>{{0, 0}, {1, 1}});
    EXPECT_TRUE(closedFitter.points().empty());

    BezierFitter fitter;
    fitter.setPoints(circle(32, 10.0));
    fitter.fit(0.5);
    const std::vector<int> splits = fitter.splitIndices();
    // NaN is neither zero nor less than zero, so a plain check for those would let it through.
    // Each bad value must leave the earlier fit and its tolerance as they were.
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        fitter.fit(bad);
        EXPECT_EQ(fitter.splitIndices(), splits);
        EXPECT_EQ(fitter.tolerance(), 0.5);
    }
}

TEST(BezierFitter, DrawsSpansInAlternatingColoursInsideTheMatrix)
{
    BezierFitter fitter;
    fitter.closed = false;
    // A square's three sides: corners force splits; the last point lies outside the matrix.
    fitter.setPoints(std::vector<glm::dvec2>{
        {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {4, 5}, {30, 5}});
    fitter.fit(0.01);
    const std::vector<int> splits = fitter.splitIndices();
    ASSERT_GE(splits.size(), 3u);
    cv::Mat image(8, 8, CV_8UC3, cv::Scalar(0, 0, 0));
    fitter.drawSamples(image, {255, 0, 0}, {0, 255, 0});
    const cv::Vec3b first = image.at<cv::Vec3b>(1, 1);
    EXPECT_EQ(first, cv::Vec3b(255, 0, 0));
    // The sample at x = 30 lies outside: nothing wraps into another row.
    int painted = 0;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            painted += image.at<cv::Vec3b>(y, x) != cv::Vec3b(0, 0, 0);
    // Ten of the eleven points lie inside the matrix; 9 leaves room for two samples that land on
    // one pixel.
    EXPECT_GE(painted, 9);
    // at takes row before column, so this is x = 7, y = 5, between the last two points. It stays
    // black because samples alone are painted, with no line joining them and no clamping of x = 30
    // to the edge.
    EXPECT_EQ(image.at<cv::Vec3b>(5, 7), cv::Vec3b(0, 0, 0));
}

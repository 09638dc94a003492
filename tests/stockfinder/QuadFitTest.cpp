// Quad fitting on drawn canvases: the corners come back where the rectangle was drawn, and a
// side the edges do not carry makes the whole fit fail instead of giving a doubtful quad.
#include <stockfinder/internal/MaskOps.h>
#include <stockfinder/internal/QuadFit.h>

#include "DrawnCanvas.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;

// A mottled bed with filled polygons at sub-pixel positions.
cv::Mat drawn(cv::Size size, const std::vector<std::vector<cv::Point2f>> &polygons, const cv::Scalar &colour)
{
    return test::drawnCanvas(
        size,
        [&](cv::Mat &big) {
            for (const auto &polygon : polygons)
                test::fillDrawn(big, polygon, colour);
        },
        11, 50, 80);
}

std::vector<cv::Point2f> rectangle(cv::Point2f centre, cv::Size2f size, float angle)
{
    return detail::orderedCorners(cv::RotatedRect(centre, size, angle));
}

// A rough outline: the corners pulled a few pixels off, as a threshold contour would be.
std::vector<cv::Point2f> rough(const std::vector<cv::Point2f> &corners)
{
    std::vector<cv::Point2f> out;
    const cv::Point2f jitter[4] = {{2.5f, -1.5f}, {-2.0f, 2.0f}, {1.5f, -2.5f}, {-2.0f, 1.0f}};
    for (size_t k = 0; k < 4; ++k) {
        out.push_back(corners[k] + jitter[k]);
        out.push_back(0.5f * (corners[k] + corners[(k + 1) % 4]) + cv::Point2f(1.0f, 1.0f));
    }
    return out;
}

double worstQuadCorner(const std::vector<cv::Point2f> &a, const std::vector<cv::Point2f> &b)
{
    double worst = 0.0;
    for (size_t k = 0; k < 4; ++k)
        worst = std::max(worst, double(cv::norm(a[k] - b[k])));
    return worst;
}

struct FitCase {
    const char *name;
    cv::Point2f centre;
    cv::Size2f size;
    float angle;
    cv::Scalar colour;
};

class QuadFitOnDrawnRectangle : public ::testing::TestWithParam<FitCase> {};

TEST_P(QuadFitOnDrawnRectangle, FindsTheDrawnCornersFromTheUpperLeft)
{
    const FitCase &c = GetParam();
    const std::vector<cv::Point2f> truth = rectangle(c.centre, c.size, c.angle);
    const cv::Mat canvas = drawn(cv::Size(320, 240), {truth}, c.colour);
    const std::vector<cv::Point2f> quad = detail::fitImageQuad(canvas, rough(truth), cv::Mat());
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_LT(worstQuadCorner(quad, truth), 0.35);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuadFitOnDrawnRectangle,
    ::testing::Values(FitCase{"AxisAlignedBright", {160, 120}, {180, 120}, 0.0f, cv::Scalar(200, 205, 210)},
                      FitCase{"TurnedBright", {150, 115}, {160, 100}, 17.0f, cv::Scalar(190, 200, 215)},
                      // Same lightness as the bed, told apart only by colour.
                      FitCase{"ColourOnly", {165, 125}, {150, 110}, -8.0f, cv::Scalar(40, 70, 110)},
                      FitCase{"SmallSquare", {100, 100}, {40, 40}, 5.0f, cv::Scalar(220, 220, 220)}),
    [](const auto &p) { return std::string(p.param.name); });

struct RejectCase {
    const char *name;
    // Changes the canvas, the ignore mask or the outline so that one side is not carried.
    void (*spoil)(cv::Mat &canvas, cv::Mat &mask, std::vector<cv::Point2f> &polygon);
};

const std::vector<cv::Point2f> kTruth = rectangle({160, 120}, {180, 120}, 0.0f);

class QuadFitRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(QuadFitRejects, GivesNothingRatherThanADoubtfulQuad)
{
    cv::Mat canvas = drawn(cv::Size(320, 240), {kTruth}, cv::Scalar(200, 205, 210));
    cv::Mat mask = cv::Mat::zeros(canvas.size(), CV_8UC1);
    std::vector<cv::Point2f> polygon = rough(kTruth);
    GetParam().spoil(canvas, mask, polygon);
    std::vector<double> scores{42.0};
    EXPECT_TRUE(detail::fitImageQuads(canvas, polygon, mask, &scores).empty());
    EXPECT_EQ(scores, std::vector<double>{42.0});
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuadFitRejects,
    ::testing::Values(
        // The right side under a fixture: no row of it may be searched.
        RejectCase{"SideUnderTheIgnoreMask",
                   [](cv::Mat &, cv::Mat &mask, std::vector<cv::Point2f> &) {
                       cv::rectangle(mask, cv::Rect(240, 40, 20, 170), cv::Scalar(255), cv::FILLED);
                   }},
        // The right side's edge only along its upper third: too few of the eight stretches.
        RejectCase{"EdgeAtOneEndOnly",
                   [](cv::Mat &canvas, cv::Mat &, std::vector<cv::Point2f> &) {
                       cv::rectangle(canvas, cv::Rect(245, 95, 75, 145), cv::Scalar(200, 205, 210), cv::FILLED);
                   }},
        // No rectangle at all: a bed without edges.
        RejectCase{"NoEdges",
                   [](cv::Mat &canvas, cv::Mat &, std::vector<cv::Point2f> &) {
                       canvas = drawn(canvas.size(), {}, cv::Scalar());
                   }},
        // Two points: a degenerate rectangle whose short sides are below the minimum.
        RejectCase{"TwoPointOutline",
                   [](cv::Mat &, cv::Mat &, std::vector<cv::Point2f> &polygon) {
                       polygon = {{70, 60}, {250, 60}};
                   }}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(QuadFitScores, AreAppendedBestFirstOnePerQuad)
{
    const cv::Mat canvas = drawn(cv::Size(320, 240), {kTruth}, cv::Scalar(200, 205, 210));
    std::vector<double> scores{-1.0};
    const auto quads = detail::fitImageQuads(canvas, rough(kTruth), cv::Mat(), &scores);
    ASSERT_FALSE(quads.empty());
    ASSERT_EQ(scores.size(), quads.size() + 1);
    EXPECT_EQ(scores[0], -1.0);
    for (size_t k = 1; k + 1 < scores.size(); ++k)
        EXPECT_GE(scores[k], scores[k + 1]);
    // Every side carried along nearly its whole sampled length.
    EXPECT_GT(scores[1], 3.5);
    EXPECT_LE(scores[1], 4.0);
}

TEST(QuadFitSeed, FarCornerFailsTheSeedNotTheProgram)
{
    const cv::Mat canvas = drawn(cv::Size(320, 240), {kTruth}, cv::Scalar(200, 205, 210));
    const detail::QuadEdges edges = detail::quadEdges(canvas, cv::Mat());
    double score = 7.0;
    // Sides seeded inside the search band but a seed with the wrong corner count is refused.
    EXPECT_TRUE(detail::refineImageQuad(edges, {{70, 60}, {250, 60}, {250, 180}}, &score).empty());
    EXPECT_EQ(score, 0.0);
    const auto seed = detail::orderedCorners(cv::RotatedRect({160, 120}, {175, 116}, 0.0f));
    EXPECT_EQ(detail::refineImageQuad(edges, seed, &score).size(), 4u);
    EXPECT_GT(score, 3.5);
}

struct QuantileCase {
    std::vector<double> values;
    double q;
    double expected;
};

class Quantile : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(Quantile, InterpolatesBetweenNeighbouringOrderStatistics)
{
    const QuantileCase &c = GetParam();
    const std::vector<double> before = c.values;
    EXPECT_NEAR(detail::quantile(c.values, c.q), c.expected, 1e-12);
    EXPECT_EQ(c.values, before);
}

INSTANTIATE_TEST_SUITE_P(Table, Quantile,
                         ::testing::Values(QuantileCase{{4, 1, 3, 2}, 0.5, 2.5}, QuantileCase{{4, 1, 3, 2}, 0.98, 3.94},
                                           QuantileCase{{4, 1, 3, 2}, 0.0, 1.0}, QuantileCase{{4, 1, 3, 2}, 1.0, 4.0},
                                           QuantileCase{{}, 0.5, 0.0}, QuantileCase{{7}, 0.3, 7.0}));

// The quantile of many floats against ordering them all: spreads across the sign and many
// exponents, ties, one crowded bucket, and a rank at the end of its bucket whose neighbour
// lies in a later one.
TEST(Quantile, ManyFloatsGiveTheOrderStatisticsOfTheWholeSort)
{
    std::mt19937 random(7);
    std::normal_distribution<float> wide(0.0f, 100.0f);
    std::uniform_real_distribution<float> narrow(1.0f, 1.0001f);
    struct Sample
    {
        const char *name;
        std::vector<float> values;
    };
    std::vector<Sample> samples(4);
    samples[0].name = "wide";
    samples[1].name = "ties and zeros";
    samples[2].name = "crowded";
    samples[3].name = "two far apart";
    for (int k = 0; k < 20000; ++k) {
        samples[0].values.push_back(wide(random) * std::exp2(float(k % 9) - 4.0f));
        samples[1].values.push_back(k % 3 == 0 ? (k % 2 ? -0.0f : 0.0f) : std::round(wide(random)));
        samples[2].values.push_back(narrow(random));
    }
    samples[3].values.assign(2500, 1.0f);
    samples[3].values.insert(samples[3].values.end(), 2500, 1000.0f);
    // A count that is not a multiple of the counting lanes.
    samples.push_back({"odd count", std::vector<float>(samples[0].values.begin(),
                                                       samples[0].values.begin() + 4099)});
    for (const Sample &sample : samples) {
        std::vector<double> sorted(sample.values.begin(), sample.values.end());
        std::sort(sorted.begin(), sorted.end());
        const double last = double(sorted.size() - 1);
        for (double q : {0.0, 0.05, 0.5, 0.95, 2499.5 / last, 1.0}) {
            const double pos = last * q;
            const std::size_t i = std::size_t(pos);
            const double hi = sorted[std::min(i + 1, sorted.size() - 1)];
            const double expected = sorted[i] + (pos - double(i)) * (hi - sorted[i]);
            EXPECT_EQ(detail::quantile(sample.values, q), expected) << sample.name << " q " << q;
        }
    }
}

} // namespace

#include "RegionOracle.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/path/internal/PassRamps.h>
#include <toolpath/path/PassRequest.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace passramps {

using namespace toolpath;
using toolpathtest::distanceToPolylines;

constexpr double kPassZ = -3.0;

PassRequest rampRequest(float distance, float angle, bool firstPass, float rampZ, float step)
{
    PassRequest r;
    r.useRamping = true;
    r.rampDistance = distance;
    r.rampAngle = angle;
    r.rampEntryAngle = angle;
    r.firstPass = firstPass;
    r.rampZ = rampZ;
    r.layerStep = step;
    r.passZ = kPassZ;
    return r;
}

// The slope the ramp uses: the sine of the single-precision angle.
double slopeOf(float angle)
{
    return std::sin(angle);
}

// A point the entry must reach: on the contour at x, descending after the given travel, or at
// the layer depth (travel < 0).
struct Expected
{
    double x;
    double travel;
};
constexpr double kBottom = -1.0;

// The two-point contour of length 10 on the first layer with nothing above it and a step of
// 1 at a slope of 0.04: a ramp 25 long over a stretch of 10 (seven moves), and over a
// stretch of 15 that the contour cannot hold, reached on the way back (six moves).
TEST(GenerateRampPoints, WorkedExamples)
{
    const float angle = float(std::asin(0.04));
    const double s = slopeOf(angle);
    const double z0 = kPassZ + 1.0;
    struct Case
    {
        float distance;
        std::vector<Expected> points;
    };
    const Case cases[] = {
        {10.0f,
         {{0, 0}, {10, 10}, {0, 20}, {5, kBottom}, {10, kBottom}, {10, kBottom}, {0, kBottom}}},
        {15.0f, {{0, 0}, {10, 10}, {5, 15}, {10, 20}, {5, kBottom}, {0, kBottom}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.distance);
        const std::vector<ToolpathPoint> ramp =
            generateRampPoints({{0, 0}, {10, 0}}, rampRequest(c.distance, angle, true, 0, 1));
        ASSERT_EQ(ramp.size(), c.points.size());
        for (std::size_t i = 0; i < ramp.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(ramp[i].x, c.points[i].x, 1e-5);
            EXPECT_EQ(ramp[i].y, 0.0);
            const double z = c.points[i].travel < 0 ? kPassZ : z0 - s * c.points[i].travel;
            EXPECT_NEAR(ramp[i].z, z, 1e-9);
            EXPECT_EQ(ramp[i].kind, i == 0 ? kRampStartMoveKind : kCutMoveKind);
            EXPECT_EQ(ramp[i].aux, 0u);
            EXPECT_EQ(ramp[i].auxFlag, 0);
        }
    }
}

// A straight contour along x through the integer points 0 .. last.
std::vector<glm::dvec2> straightContour(int last)
{
    std::vector<glm::dvec2> points;
    for (int x = 0; x <= last; ++x)
        points.emplace_back(x, 0);
    return points;
}

struct ShapeCase
{
    const char *name;
    int contourEnd; // the contour runs from x = 0 to this
    float distance; // ramping distance
    bool firstPass; // a first pass adds the start height 0.25 above the layer
    std::vector<Expected> points;
};

class RampShape : public testing::TestWithParam<ShapeCase>
{
};

// Each arrangement of contour length, ramping distance and ramp length (0.45 high at a slope
// of 0.1: 4.5 mm, 7 mm from 0.25 above a first layer) gives its own walk.
TEST_P(RampShape, WalksTheContourAsItsCaseAsks)
{
    const ShapeCase &c = GetParam();
    const float angle = float(std::asin(0.1));
    const double s = slopeOf(angle);
    const PassRequest request = rampRequest(c.distance, angle, c.firstPass, 0.25f, 0.45f);
    const double z0 =
        c.firstPass ? double(float(0.25 + kPassZ + double(0.45f))) : double(0.45f) + kPassZ;
    const std::vector<ToolpathPoint> ramp =
        generateRampPoints(straightContour(c.contourEnd), request);
    ASSERT_EQ(ramp.size(), c.points.size());
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ramp[i].x, c.points[i].x, 1e-5);
        const double z = c.points[i].travel < 0 ? kPassZ : z0 - s * c.points[i].travel;
        EXPECT_NEAR(ramp[i].z, z, 1e-9);
    }
}

// One walk per row reads better than one point per line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, RampShape,
    testing::Values(
        // Long contour, distance covers the ramp: one descent, then back at the layer depth
        // from the bottom point, which comes twice.
        ShapeCase{"LongContourSingleDescent", 10, 10.0f, false,
                  {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {4.5, kBottom}, {4.5, kBottom},
                   {4, kBottom}, {3, kBottom}, {2, kBottom}, {1, kBottom}, {0, kBottom}}},
        // Long contour, short distance: back and forth over the first 2 mm only.
        ShapeCase{"LongContourShortStretch", 10, 2.0f, false,
                  {{0, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}, {0.5, kBottom}, {1, kBottom},
                   {2, kBottom}, {2, kBottom}, {1, kBottom}, {0, kBottom}}},
        // Same on a first layer: 7 mm of ramp from the higher start.
        ShapeCase{"FirstLayerStartsHigher", 10, 2.0f, true,
                  {{0, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}, {1, 5}, {2, 6}, {1, kBottom},
                   {1, kBottom}, {0, kBottom}}},
        // Short contour, distance within the ramp: zig-zag to the distance, then over that
        // zig-zag; an odd count ends on the first point.
        ShapeCase{"ShortContourWithinRamp", 2, 3.0f, false,
                  {{0, 0}, {1, 1}, {2, 2}, {1, 3}, {2, 4}, {1.5, kBottom}, {1, kBottom},
                   {0, kBottom}}},
        // Short contour, distance beyond the ramp, contour holds the ramp: one descent.
        ShapeCase{"ShortContourHoldsRamp", 10, 20.0f, false,
                  {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {4.5, kBottom}, {4.5, kBottom},
                   {4, kBottom}, {3, kBottom}, {2, kBottom}, {1, kBottom}, {0, kBottom}}},
        // Contour shorter than the ramp: zig-zag to the ramp length, then back over all of it.
        ShapeCase{"ContourShorterThanRamp", 2, 20.0f, false,
                  {{0, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}, {0.5, kBottom}, {0.5, kBottom},
                   {0, kBottom}, {1, kBottom}, {2, kBottom}, {1, kBottom}, {0, kBottom}}}),
    [](const testing::TestParamInfo<ShapeCase> &shape) { return std::string(shape.param.name); });
// clang-format on

// The first length mm of the polyline.
std::vector<glm::dvec2> truncated(const std::vector<glm::dvec2> &points, double length)
{
    std::vector<glm::dvec2> out{points.front()};
    double travelled = 0.0;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double step = glm::distance(points[k - 1], points[k]);
        if (travelled + step >= length) {
            const double f = step > 0.0 ? (length - travelled) / step : 0.0;
            out.push_back(points[k - 1] + (points[k] - points[k - 1]) * f);
            return out;
        }
        travelled += step;
        out.push_back(points[k]);
    }
    return out;
}

// Random contours, distances, angles and heights: the entry stays on the first ramping
// distance of the contour, never goes below the layer nor climbs, descends no steeper than
// the slope and ends on the first point at the layer depth.
TEST(GenerateRampPoints, RandomContoursKeepTheSlopeAndTheStretch)
{
    std::mt19937 random(37);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 1000; ++round) {
        SCOPED_TRACE(round);
        std::vector<glm::dvec2> contour{{unit(random) * 20, unit(random) * 20}};
        const int count = 2 + int(unit(random) * 25);
        for (int k = 1; k < count; ++k) {
            // Some repeated points: steps of no length, though not the first, so that there is
            // a stretch to ramp along (a stretch without length can only drop straight down).
            const double step = k > 1 && unit(random) < 0.1 ? 0.0 : 0.01 + unit(random) * 3;
            const double heading = unit(random) * 6.283185307179586;
            contour.push_back(contour.back() +
                              step * glm::dvec2(std::cos(heading), std::sin(heading)));
        }
        double length = 0.0;
        for (std::size_t k = 1; k < contour.size(); ++k)
            length += glm::distance(contour[k - 1], contour[k]);
        const auto distance = float((0.01 + unit(random) * 2) * length);
        const auto angle = float(0.01 + unit(random) * 1.2);
        const bool firstPass = unit(random) < 0.5;
        PassRequest request = rampRequest(distance, angle, firstPass, float(unit(random) * 3),
                                          float(0.1 + unit(random) * 3));
        request.passZ = -unit(random) * 10;
        const std::vector<ToolpathPoint> ramp = generateRampPoints(contour, request);
        ASSERT_GE(ramp.size(), 2u);
        EXPECT_EQ(ramp.front().kind, kRampStartMoveKind);
        EXPECT_EQ(ramp.front().x, contour[0].x);
        EXPECT_EQ(ramp.front().y, contour[0].y);
        EXPECT_EQ(ramp.back().x, contour[0].x);
        EXPECT_EQ(ramp.back().y, contour[0].y);
        EXPECT_EQ(ramp.back().z, request.passZ);
        const Polylines stretch{truncated(contour, distance)};
        const double s = slopeOf(angle);
        for (std::size_t i = 1; i < ramp.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ramp[i].kind, kCutMoveKind);
            ASSERT_LE(distanceToPolylines({ramp[i].x, ramp[i].y}, stretch), 1e-9);
            EXPECT_GE(ramp[i].z, request.passZ);
            EXPECT_LE(ramp[i].z, ramp[i - 1].z);
            const double run = std::hypot(ramp[i].x - ramp[i - 1].x, ramp[i].y - ramp[i - 1].y);
            // The ramp length is single precision: the last step down may come out a
            // rounding error steeper.
            EXPECT_LE(ramp[i - 1].z - ramp[i].z, s * run * (1 + 1e-9) + 1e-9 + 1e-6);
        }
    }
}

// Degenerate contours and slopes end at once, on the first point at the layer depth.
TEST(GenerateRampPoints, DegenerateInputsEndWithoutLooping)
{
    const PassRequest later = rampRequest(3.0f, 0.1f, false, 0.0f, 1.0f);
    // Nothing to walk along.
    EXPECT_TRUE(generateRampPoints({}, later).empty());
    EXPECT_TRUE(generateRampPoints({{4, 5}}, later).empty());

    // A zero angle runs the first 3 mm level, drops at its end and comes back.
    const std::vector<ToolpathPoint> flat =
        generateRampPoints(straightContour(10), rampRequest(3.0f, 0.0f, false, 0.0f, 1.0f));
    const double xs[] = {0, 1, 2, 3, 3, 2, 1, 0};
    ASSERT_EQ(flat.size(), std::size(xs));
    for (std::size_t i = 0; i < flat.size(); ++i) {
        EXPECT_EQ(flat[i].x, xs[i]) << i;
        EXPECT_EQ(flat[i].z, i < 4 ? kPassZ + 1 : kPassZ) << i;
    }

    struct Case
    {
        const char *name;
        std::vector<glm::dvec2> contour;
        PassRequest request;
    };
    const Case cases[] = {
        // No length to travel: the counts are infinite and taken as no traversal.
        {"ZeroLengthContour", {{2, 2}, {2, 2}, {2, 2}}, later},
        // The ramp length overflows single precision.
        {"DenormalAngle", straightContour(4), rampRequest(2.0f, 1e-40f, false, 0.0f, 1.0f)},
        // Nothing to descend.
        {"NoHeight", straightContour(4), rampRequest(2.0f, 0.1f, false, 0.0f, 0.0f)},
        {"NoDistance", straightContour(4), rampRequest(0.0f, 0.1f, false, 0.0f, 1.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ToolpathPoint> ramp = generateRampPoints(c.contour, c.request);
        ASSERT_FALSE(ramp.empty());
        EXPECT_LE(ramp.size(), 2 * c.contour.size() + 2);
        EXPECT_EQ(ramp.back().x, c.contour[0].x);
        EXPECT_EQ(ramp.back().y, c.contour[0].y);
        EXPECT_EQ(ramp.back().z, kPassZ);
        for (const ToolpathPoint &p : ramp)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

// Inputs it cannot work with are refused; so is an entry that would need millions of moves
// (a nearly flat angle over a short stretch).
TEST(GenerateRampPoints, RefusesUnusableInputs)
{
    const float inf = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<glm::dvec2> contour = straightContour(4);
    struct Case
    {
        const char *name;
        std::vector<glm::dvec2> contour;
        PassRequest request;
    };
    PassRequest infiniteAngle = rampRequest(2.0f, inf, false, 0.0f, 1.0f);
    PassRequest nanDepth = rampRequest(2.0f, 0.1f, false, 0.0f, 1.0f);
    nanDepth.passZ = nan;
    const Case cases[] = {
        {"InfiniteAngle", contour, infiniteAngle},
        {"NanDepth", contour, nanDepth},
        {"InfiniteHeight", contour, rampRequest(2.0f, 0.1f, true, inf, 1.0f)},
        {"NegativeDistance", contour, rampRequest(-1.0f, 0.1f, false, 0.0f, 1.0f)},
        {"NegativeStep", contour, rampRequest(2.0f, 0.1f, false, 0.0f, -1.0f)},
        {"NanPoint", {{0, 0}, {nan, 1}}, rampRequest(2.0f, 0.1f, false, 0.0f, 1.0f)},
        {"MillionsOfMoves", {{0, 0}, {1, 0}}, rampRequest(1.0f, 1e-7f, false, 0.0f, 1.0f)},
    };
    for (const Case &c : cases)
        EXPECT_THROW(generateRampPoints(c.contour, c.request), ToolpathError) << c.name;
}

} // namespace passramps

/*
 * Runs the hyper circle fit on point sets built in code and compares centre, radius, sigma, angles
 * and sense with the circle the points were made from. Sample collects coordinates and hands them
 * to the fit as FitData, and arc() fills a Sample with an evenly stepped, optionally jittered arc.
 * Sets that have no circle are tested for the failure sigma and for finite numbers. The last test
 * fits the same sets serially and then in threads, and compares the results exactly.
 */
#include <toolpath/fitting/CircleFit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace circlefit {

using toolpath::fitCircleHyper;
using toolpath::kFailedFitSigma;

constexpr double kPi = 3.14159265358979323846;

struct Sample
{
    std::vector<double> x, y;
    void add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
    FitData data() const
    {
        return FitData(static_cast<std::int32_t>(x.size()), x.data(), y.data());
    }
};

// Both end angles are included, so the step is the span divided by count - 1: 10 to 40 degrees in
// 31 points gives 1 degree steps. count must be at least 2, because with 1 the angle becomes 0/0.
// The fixed seed makes a noisy arc the same on each run.
Sample arc(double cx, double cy, double r, double fromDeg, double toDeg, int count,
           double noise = 0.0, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    Sample s;
    for (int k = 0; k < count; ++k) {
        const double a = (fromDeg + (toDeg - fromDeg) * k / (count - 1)) * kPi / 180.0;
        // Jitter moves a point along its radius only, so the true centre stays the same and the
        // angles stay evenly spaced.
        const double rr = r + (noise > 0.0 ? jitter(rng) : 0.0);
        s.add(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return s;
}

TEST(CircleFit, FindsTheCircleOfItsPoints)
{
    struct Case
    {
        const char *name;
        Sample points;
        // centreTolerance also bounds the error of the radius.
        double cx, cy, r, centreTolerance, sigmaAtMost;
    };
    // The whole circle stops at 359 degrees because a point at 360 would repeat the first one. The
    // noisy case has a jitter of up to 0.004, hence its wider limits.
    const Case cases[] = {
        {"whole circle", arc(3, -2, 5, 0, 359, 360), 3, -2, 5, 1e-9, 1e-3},
        {"short arc", arc(3, -2, 5, 10, 40, 31), 3, -2, 5, 1e-6, 1e-3},
        // Far from the origin the squares of the coordinates keep 8 digits more than float
        // holds: a fit in float misses the centre by far more than a micrometre.
        {"far from the origin", arc(8000.5, -6000.25, 2.5, 0, 180, 91), 8000.5, -6000.25, 2.5,
         1e-6, 1e-3},
        {"noisy", arc(-40, 25, 30, 0, 270, 500, 0.004), -40, 25, 30, 3e-3, 0.02},
    };
    for (const Case &c : cases) {
        const FitData data = c.points.data();
        const FitCircle fit = fitCircleHyper(data);
        EXPECT_NEAR(fit.centerX, c.cx, c.centreTolerance) << c.name;
        EXPECT_NEAR(fit.centerY, c.cy, c.centreTolerance) << c.name;
        EXPECT_NEAR(fit.radius, c.r, c.centreTolerance) << c.name;
        EXPECT_LE(fit.sigma, c.sigmaAtMost) << c.name;
        EXPECT_EQ(fit.iter, 0) << c.name;
        EXPECT_LE(fit.inner, 99) << c.name;
    }
}

TEST(CircleFit, AnglesAndSenseFollowThePointOrder)
{
    Sample ccw = arc(0, 0, 10, 0, 90, 10);
    const FitCircle forward = fitCircleHyper(ccw.data());
    EXPECT_NEAR(forward.startAngle, 0.0, 1e-9);
    EXPECT_NEAR(forward.endAngle, kPi / 2, 1e-9);
    EXPECT_TRUE(forward.counterClockwise);

    Sample cw;
    // The index is tested before it is decremented, so the body sees 9 down to 0 and the unsigned
    // k is never used after it wraps.
    for (std::size_t k = ccw.x.size(); k-- > 0;)
        cw.add(ccw.x[k], ccw.y[k]);
    const FitCircle backward = fitCircleHyper(cw.data());
    EXPECT_NEAR(backward.startAngle, kPi / 2, 1e-9);
    EXPECT_NEAR(backward.endAngle, 0.0, 1e-9);
    EXPECT_FALSE(backward.counterClockwise);
}

TEST(CircleFit, LeavesItsInputAsItWas)
{
    const Sample s = arc(1, 2, 3, 0, 120, 12);
    FitData data = s.data();
    // The points have x between -0.5 and 4, so 123 cannot be their mean. A fit that stored its own
    // mean in the caller's data would be noticed.
    data.meanX = 123.0;
    fitCircleHyper(data);
    EXPECT_EQ(data.x, s.x);
    EXPECT_EQ(data.y, s.y);
    EXPECT_EQ(data.meanX, 123.0);
}

// Sets without a circle must say so with finite numbers: a NaN or infinite centre would reach
// arcs and G-code.
TEST(CircleFit, FailsFiniteOnSetsWithoutACircle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        Sample points;
    };
    // withInf copies withNan here, before the NaN is added below, so each of the two ends up with
    // eight good points and a single bad one.
    Sample none, one, two, withNan = arc(0, 0, 5, 0, 90, 8), withInf = withNan, line;
    one.add(1, 1);
    two.add(1, 1);
    two.add(2, 3);
    withNan.add(nan, 1);
    withInf.add(2, inf);
    // All points have y = 4 exactly, so there is no rounding that could pass for a slight curve.
    for (int k = 0; k < 6; ++k)
        line.add(k * 1.5 - 2, 4);
    const Case cases[] = {{"no point", none},  {"one point", one},       {"two points", two},
                          {"NaN", withNan},    {"infinity", withInf},    {"on a line", line}};
    for (const Case &c : cases) {
        const FitCircle fit = fitCircleHyper(c.points.data());
        EXPECT_EQ(fit.sigma, kFailedFitSigma) << c.name;
        EXPECT_TRUE(std::isfinite(fit.centerX) && std::isfinite(fit.centerY)
                    && std::isfinite(fit.radius))
            << c.name;
    }
}

TEST(CircleFit, PointsOnASlantedLineNeverGiveANonFiniteCircle)
{
    Sample line;
    // 0.1 and 0.3 have no exact binary form, so rounding can push points slightly off the line.
    // The fit may then fail or find a nearly flat circle, and both are accepted: the points span
    // about 15.5, so a radius above 1e4 is more than 600 times that.
    for (int k = 0; k < 50; ++k)
        line.add(0.1 * k + 7.0, 0.3 * k - 1.0);
    const FitCircle fit = fitCircleHyper(line.data());
    EXPECT_TRUE(std::isfinite(fit.centerX) && std::isfinite(fit.centerY)
                && std::isfinite(fit.radius) && std::isfinite(fit.sigma));
    EXPECT_TRUE(fit.sigma == kFailedFitSigma || fit.radius > 1e4) << fit.radius;
}

TEST(CircleFit, MaxRadialDeviationCountsChordMidpoints)
{
    // Four points on a circle of radius 1: every point lies on it, the chord midpoints lie
    // 1 - sqrt(1/2) inside.
    Sample square;
    // The order matters, since chords join neighbours. The midpoint of the first two is (0.5,
    // 0.5), 0.7071 from the centre, which gives 0.2929. The closing chord would give the same
    // value, so the result does not depend on whether it is counted.
    square.add(1, 0);
    square.add(0, 1);
    square.add(-1, 0);
    square.add(0, -1);
    const FitCircle unit(0, 0, 1);
    EXPECT_NEAR(toolpath::maxRadialDeviation(square.data(), unit), 1.0 - std::sqrt(0.5), 1e-6);
}

// Fits run inside parallel loops over rings: results must not depend on what other threads fit.
TEST(CircleFit, ParallelFitsMatchSerialOnes)
{
    std::vector<Sample> sets;
    // The sets differ in centre, radius, size and seed, so a value leaking from one fit into
    // another would change the result.
    for (int k = 0; k < 8; ++k)
        sets.push_back(arc(k * 10.0, -k * 3.0, 2.0 + k, 0, 200, 64 + 16 * k, 0.001, unsigned(k)));
    std::vector<FitCircle> serial;
    for (const Sample &s : sets)
        serial.push_back(fitCircleHyper(s.data()));
    // Sized before the threads start, so each thread writes only its own element and no lock is
    // needed. Growing the vector inside the threads would be a data race.
    std::vector<FitCircle> parallel(sets.size());
    std::vector<std::thread> threads;
    // k is captured by value because the loop goes on changing it while the threads run.
    for (std::size_t k = 0; k < sets.size(); ++k)
        threads.emplace_back([&, k] {
            // Repeating makes the fits overlap in time; only the last result of each thread is
            // kept and compared.
            for (int repeat = 0; repeat < 200; ++repeat)
                parallel[k] = fitCircleHyper(sets[k].data());
        });
    // The joins must come before the results are read, and destroying a thread that is still
    // joinable would end the program.
    for (std::thread &t : threads)
        t.join();
    for (std::size_t k = 0; k < sets.size(); ++k) {
        // Equality is exact on purpose: the same input must give the same number, not just a close
        // one.
        EXPECT_EQ(parallel[k].centerX, serial[k].centerX) << k;
        EXPECT_EQ(parallel[k].centerY, serial[k].centerY) << k;
        EXPECT_EQ(parallel[k].radius, serial[k].radius) << k;
        EXPECT_EQ(parallel[k].sigma, serial[k].sigma) << k;
    }
}

} // namespace circlefit

#include <toolpath/path/ContourSet.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {
namespace contourfit {

using namespace toolpath;
using Pts = std::vector<glm::dvec2>;

constexpr double kPi = 3.14159265358979323846;
// Half the hundredth a program keeps to its drawing, as the exported arcs must.
constexpr double kTolerance = 0.005;
const gcode::CutHeights kHeights{5.0, -1.0};

Pts onCircle(glm::dvec2 centre, double radius, double fromDeg, double stepDeg, int count)
{
    Pts p;
    for (int k = 0; k < count; ++k) {
        const double a = (fromDeg + stepDeg * k) * kPi / 180.0;
        p.push_back(centre + radius * glm::dvec2(std::cos(a), std::sin(a)));
    }
    return p;
}

double distanceToSegment(const glm::dvec2 &q, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 d = b - a;
    const double len2 = glm::dot(d, d);
    const double t = len2 > 0.0 ? std::clamp(glm::dot(q - a, d) / len2, 0.0, 1.0) : 0.0;
    return glm::distance(q, a + t * d);
}

double distanceToPolyline(const glm::dvec2 &q, const Pts &line)
{
    double best = line.empty() ? INFINITY : glm::distance(q, line[0]);
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, distanceToSegment(q, line[i], line[i + 1]));
    return best;
}

// The arc from its start to its end angle in its direction, finely sampled.
Pts sampleArc(const gcode::FittedArc &arc)
{
    double sweep =
        arc.counterClockwise ? arc.endAngle - arc.startAngle : arc.startAngle - arc.endAngle;
    sweep = std::fmod(sweep + 4.0 * kPi, 2.0 * kPi);
    const int steps = 2000;
    Pts p;
    for (int k = 0; k <= steps; ++k) {
        const double a = arc.startAngle + (arc.counterClockwise ? 1.0 : -1.0) * sweep * k / steps;
        p.emplace_back(arc.centerX + arc.radius * std::cos(a),
                       arc.centerY + arc.radius * std::sin(a));
    }
    return p;
}

// Every arc lies within the tolerance of the points it replaces and they of it, the arcs run
// in path order and end on their points; the points between arcs are kept as lines, so they
// match exactly. Returns the largest distance seen either way.
double fitDeviation(const Pts &points, const ArcFitResult &fit)
{
    EXPECT_EQ(fit.arcs.size(), fit.ranges.size());
    double worst = 0.0;
    std::uint32_t reached = 0;
    for (std::size_t k = 0; k < fit.arcs.size() && k < fit.ranges.size(); ++k) {
        const auto [s, e] = fit.ranges[k];
        EXPECT_LT(s, e);
        EXPECT_LT(e, points.size());
        EXPECT_GE(s, reached) << "arc " << k << " goes back over the one before";
        reached = e;
        const gcode::FittedArc &arc = fit.arcs[k];
        EXPECT_TRUE(std::isfinite(arc.centerX) && std::isfinite(arc.centerY) &&
                    std::isfinite(arc.radius));
        EXPECT_EQ(glm::dvec2(arc.startX, arc.startY), points[s]);
        EXPECT_EQ(glm::dvec2(arc.endX, arc.endY), points[e]);
        const Pts run(points.begin() + s, points.begin() + e + 1);
        const Pts curve = sampleArc(arc);
        for (const glm::dvec2 &q : run)
            worst = std::max(worst, distanceToPolyline(q, curve));
        for (const glm::dvec2 &q : curve)
            worst = std::max(worst, distanceToPolyline(q, run));
    }
    return worst;
}

TEST(ContourSetFit, EmptyPathClearsTheSet)
{
    ContourSet set;
    set.fitSegments(onCircle({0, 0}, 10, 0, 3, 20), kHeights);
    ASSERT_FALSE(set.arcs.empty());
    const ArcFitResult r = set.fitSegments({}, kHeights);
    EXPECT_TRUE(r.arcs.empty());
    EXPECT_TRUE(r.ranges.empty());
    EXPECT_TRUE(set.arcs.empty());
    EXPECT_TRUE(set.arcRanges.empty());
    EXPECT_TRUE(set.moves.empty());
}

// Points exactly on one circle: from five on, one arc from the first point to the one before
// the last (the last stays a line); fewer give none.
TEST(ContourSetFit, PointsOnOneCircleGiveOneArcUpToTheLastButOne)
{
    for (int n : {3, 4, 5, 6, 12, 60}) {
        SCOPED_TRACE(n);
        ContourSet set;
        const Pts p = onCircle({3, -2}, 15, 10, 2, n);
        const ArcFitResult r = set.fitSegments(p, kHeights);
        if (n < 5) {
            EXPECT_TRUE(r.arcs.empty());
            continue;
        }
        ASSERT_EQ(r.ranges.size(), 1u);
        EXPECT_EQ(r.ranges[0], PointRange(0, std::uint32_t(n - 2)));
        EXPECT_NEAR(r.arcs[0].centerX, 3.0, 1e-9);
        EXPECT_NEAR(r.arcs[0].centerY, -2.0, 1e-9);
        EXPECT_NEAR(r.arcs[0].radius, 15.0, 1e-9);
        EXPECT_TRUE(r.arcs[0].counterClockwise);
        EXPECT_EQ(set.arcRanges, r.ranges);
        // The moves run through the arc: lines, the arc's preview, the last line.
        EXPECT_EQ(set.moves.back().x, p.back().x);
        EXPECT_NE(std::find_if(set.gcodeLines.begin(), set.gcodeLines.end(),
                               [](const std::string &l) { return l.rfind("G3 ", 0) == 0; }),
                  set.gcodeLines.end());
    }
}

TEST(ContourSetFit, StraightRunGivesNoArc)
{
    Pts p;
    for (int k = 0; k < 40; ++k)
        p.emplace_back(1.0 + 0.5 * k, 2.0 + 0.25 * k);
    ContourSet set;
    EXPECT_TRUE(set.fitSegments(p, kHeights).arcs.empty());
}

TEST(ContourSetFit, NoArcSpansAGapWiderThanTenMillimetres)
{
    // Half a circle of radius 50 in 1 degree steps, with 85..99 degrees left out: a 12 mm gap
    // between 84 and 100 degrees.
    Pts p;
    for (int deg = 0; deg <= 180; ++deg)
        if (deg < 85 || deg > 99)
            p.push_back(50.0 * glm::dvec2(std::cos(deg * kPi / 180), std::sin(deg * kPi / 180)));
    std::size_t gap = 0;
    while (glm::distance(p[gap], p[gap + 1]) < 10.0)
        ++gap;
    ContourSet set;
    const ArcFitResult r = set.fitSegments(p, kHeights);
    ASSERT_FALSE(r.ranges.empty());
    bool before = false, after = false;
    for (const PointRange &range : r.ranges) {
        EXPECT_FALSE(range.first <= gap && range.second > gap)
            << "arc " << range.first << ".." << range.second << " spans the gap after " << gap;
        before = before || range.second <= gap;
        after = after || range.first > gap;
    }
    EXPECT_TRUE(before && after);
    EXPECT_LE(fitDeviation(p, r), kTolerance);
}

TEST(ContourSetFit, OverlappingRunsMeetAtOnePoint)
{
    // An S of two quarter circles of radius 20, tangent where they meet at point 45 (20, 20):
    // counter-clockwise about (0, 20), then clockwise about (40, 20).
    Pts p = onCircle({0, 20}, 20, -90, 2, 46);
    const Pts second = onCircle({40, 20}, 20, 180, -2, 46);
    p.insert(p.end(), second.begin() + 1, second.end());
    ContourSet set;
    const ArcFitResult r = set.fitSegments(p, kHeights);
    ASSERT_EQ(r.ranges.size(), 2u);
    EXPECT_EQ(r.ranges[0].second, r.ranges[1].first);
    EXPECT_NEAR(double(r.ranges[0].second), 45.0, 3.0);
    EXPECT_TRUE(r.arcs[0].counterClockwise);
    EXPECT_FALSE(r.arcs[1].counterClockwise);
    EXPECT_LE(fitDeviation(p, r), kTolerance);
}

// Every point lies within the tolerance of its arc or line and every arc within it of its
// points, on shapes whose curvature changes all along.
TEST(ContourSetFit, ArcsStayWithinTheToleranceBothWays)
{
    std::mt19937 rng(37);
    std::uniform_real_distribution<double> noise(-0.002, 0.002);
    struct Shape
    {
        const char *name;
        Pts points;
    };
    std::vector<Shape> shapes;
    Pts ellipse;
    for (int k = 0; k < 400; ++k)
        ellipse.emplace_back(30.0 * std::cos(k * 2 * kPi / 400),
                             15.0 * std::sin(k * 2 * kPi / 400));
    shapes.push_back({"ellipse", ellipse});
    Pts noisy = onCircle({-7, 4}, 20, 0, 1.5, 240);
    for (glm::dvec2 &q : noisy)
        q += glm::dvec2(noise(rng), noise(rng));
    shapes.push_back({"noisy circle", noisy});
    Pts spiral;
    for (double t = 0.0; t < 6 * kPi; t += 0.05)
        spiral.push_back((5.0 + 1.5 * t) * glm::dvec2(std::cos(t), std::sin(t)));
    shapes.push_back({"spiral", spiral});
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        ContourSet set;
        const ArcFitResult r = set.fitSegments(shape.points, kHeights);
        EXPECT_FALSE(r.arcs.empty());
        EXPECT_LE(fitDeviation(shape.points, r), kTolerance + 1e-9);
    }
}

// A nearly straight run (radius 15000 mm, 8 mm long) 20 m from the origin: rounded to float its
// points lie on one line, and the circle through three of them lands anywhere. In double the
// arc is the run's own circle.
TEST(ContourSetFit, NearlyStraightRunFarFromTheOriginKeepsItsCircle)
{
    const glm::dvec2 centre(20000.0, 5000.0);
    Pts p;
    for (int k = -4; k <= 4; ++k) {
        const double a = kPi / 2 + k / 15000.0;
        p.push_back(centre + 15000.0 * glm::dvec2(std::cos(a), std::sin(a)));
    }
    ContourSet set;
    const ArcFitResult r = set.fitSegments(p, kHeights);
    ASSERT_EQ(r.arcs.size(), 1u);
    EXPECT_NEAR(r.arcs[0].centerX, centre.x, 1e-3);
    EXPECT_NEAR(r.arcs[0].centerY, centre.y, 1e-3);
    EXPECT_NEAR(r.arcs[0].radius, 15000.0, 1e-3);
    EXPECT_TRUE(r.arcs[0].counterClockwise);
    EXPECT_LE(fitDeviation(p, r), kTolerance);
    for (const std::string &line : set.gcodeLines)
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
}

TEST(CircleThroughThreePoints, CentreRadiusAnglesAndSense)
{
    const FitCircle ccw = circleThroughThreePoints({6, 2}, {1, 7}, {-4, 2});
    EXPECT_NEAR(ccw.centerX, 1.0, 1e-12);
    EXPECT_NEAR(ccw.centerY, 2.0, 1e-12);
    EXPECT_NEAR(ccw.radius, 5.0, 1e-12);
    EXPECT_NEAR(ccw.startAngle, 0.0, 1e-12);
    EXPECT_NEAR(ccw.endAngle, kPi, 1e-12);
    EXPECT_TRUE(ccw.counterClockwise);
    EXPECT_FALSE(circleThroughThreePoints({-4, 2}, {1, 7}, {6, 2}).counterClockwise);
    // 20 m out, bowed by half a micrometre over 8 mm: float positions would fall on one line.
    const glm::dvec2 far(20000.0, 5000.0);
    auto onFarCircle = [&](double k) {
        return far + 15000.0 * glm::dvec2(std::cos(kPi / 2 + k / 15000.0),
                                          std::sin(kPi / 2 + k / 15000.0));
    };
    const FitCircle wide =
        circleThroughThreePoints(onFarCircle(-4), onFarCircle(-1), onFarCircle(3));
    EXPECT_NEAR(wide.centerX, far.x, 1e-3);
    EXPECT_NEAR(wide.centerY, far.y, 1e-3);
    EXPECT_NEAR(wide.radius, 15000.0, 1e-3);
    EXPECT_TRUE(wide.counterClockwise);
    const FitCircle line = circleThroughThreePoints({0, 0}, {1, 1}, {3, 3});
    EXPECT_FALSE(std::isfinite(line.centerX) && std::isfinite(line.centerY) &&
                 std::isfinite(line.radius));
}

TEST(ContourSetFit, WindowsAreCutOffAtThePathsEnd)
{
    const Pts p{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    struct Case
    {
        std::size_t start;
        std::int64_t count;
        std::size_t expected;
    };
    for (const Case &c :
         {Case{0, 3, 3}, Case{3, 5, 2}, Case{1, -1, 4}, Case{5, 2, 0}, Case{0, 0, 0}}) {
        const WindowCoordinates w = extractWindowCoordinates(p, c.start, c.count);
        ASSERT_EQ(w.x.size(), c.expected);
        ASSERT_EQ(w.y.size(), c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(w.x[0], p[c.start].x);
        }
    }
    EXPECT_TRUE(extractWindowCoordinates({}, 0, -1).x.empty());
    // A straight window is no circle; one on a circle fits it, its error the sag of the chords
    // between its points.
    EXPECT_EQ(ContourSet::fitWindow(p, 0, -1).sigma, 10000.0);
    const FitCircle c = ContourSet::fitWindow(onCircle({1, 1}, 4, 0, 10, 9), 2, 5);
    EXPECT_NEAR(c.radius, 4.0, 1e-9);
    EXPECT_NEAR(c.sigma, 4.0 * (1.0 - std::cos(5.0 * kPi / 180.0)), 1e-6);
}

} // namespace contourfit
} // namespace

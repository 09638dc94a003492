// The arc fit of long chains against the fit's plain loop as it was before it learnt to take
// whole runs of points at once: every segment the same, bit for bit.
#include <toolpath/fitting/ArcFitter.h>
#include <toolpath/fitting/ArcGeometry.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace toolpath::plainloop {
namespace {

constexpr double kSagittaRatio = 0.1205;

void appendLineStep(std::vector<ArcFitterSegment> &out, const glm::vec3 &from, const glm::vec3 &to)
{
    if (!out.empty() && out.back().path_type == Linear_move) {
        out.back().polyline_point.push_back(to);
        return;
    }
    ArcFitterSegment run;
    run.path_type = Linear_move;
    run.polyline_point = {from, to};
    out.push_back(std::move(run));
}


// kSquaredSlack for a test whose distance passes through a float square root.
constexpr double kFloatSlack = 1e-6;

enum class Band { Inside, Outside, Unsure };

// Where x lies against [lo, hi] (lo >= 0): surely within, surely outside, or too near an end.
inline Band band(double x, double lo, double hi, double slack)
{
    if (x > lo * (1.0 + slack) && x < hi * (1.0 - slack))
        return Band::Inside;
    if (x < lo * (1.0 - slack) || x > hi * (1.0 + slack))
        return Band::Outside;
    return Band::Unsure;
}

std::size_t extendArc(const glm::vec3 *p, std::size_t t, std::size_t last, double zLimit,
                      const glm::vec3 &centre, double radius, MoveType &direction)
{
    const double tolerance = kSagittaRatio * radius;
    const double nearSquared = (radius - tolerance) * (radius - tolerance);
    const double farSquared = (radius + tolerance) * (radius + tolerance);
    const double radiusSquared = radius * radius;
    const glm::dvec3 c(centre);
    // The last two points taken, their squared distances from the origin in XY and the step
    // between them, carried from point to point.
    glm::dvec3 q1(p[t + 1]), q2(p[t + 2]);
    double s1 = q1.x * q1.x + q1.y * q1.y, s2 = q2.x * q2.x + q2.y * q2.y;
    glm::dvec3 step = q2 - q1;
    double stepSquared = glm::dot(step, step);
    std::size_t e = t + 2;
    // The last point whose circle was tried; the direction follows the last of them whose
    // turns agree, found afterwards by going back from it (usually one step).
    std::size_t lastTurn = 0;
    for (std::size_t j = t + 3; j <= last; ++j) {
        const glm::dvec3 q3(p[j]);
        const glm::dvec3 toPoint = c - q3;
        const Band onCircle = band(glm::dot(toPoint, toPoint), nearSquared, farSquared, kSquaredSlack);
        if (onCircle == Band::Outside
            || (onCircle == Band::Unsure
                && std::fabs(glm::length(toPoint) - radius) > tolerance))
            break;
        const glm::dvec3 nextStep = q3 - q2;
        const double nextStepSquared = glm::dot(nextStep, nextStep);
        const int gentle = gentleTurnBySquares(step, nextStep, stepSquared, nextStepSquared);
        if (gentle == 0 || (gentle < 0 && !isGentleTurnByCosine(p[j - 2], p[j - 1], p[j])))
            break;
        if (!(std::fabs(double(p[t].z) - double(p[j].z)) < zLimit / 2.0))
            break;

        double cx = 0.0, cy = 0.0, r2Squared = 0.0;
        const double s3 = q3.x * q3.x + q3.y * q3.y;
        if (!circleCentre(q1.x, q1.y, s1, q2.x, q2.y, s2, q3.x, q3.y, s3, cx, cy, r2Squared)) {
            direction = Noop_move;
            return e;
        }
        const bool tooWide = r2Squared > kMaxArcRadius * kMaxArcRadius
                             && (r2Squared > kMaxArcRadius * kMaxArcRadius * (1.0 + kSquaredSlack)
                                 || std::sqrt(r2Squared) > kMaxArcRadius);
        if (tooWide) {
            direction = Noop_move;
            return e;
        }
        lastTurn = j;
        if (r2Squared == 0.0)
            break;
        const double h = r2Squared >= radiusSquared * (1.0 + kSquaredSlack)
                             ? tolerance
                             : kSagittaRatio * std::min(radius, std::sqrt(r2Squared));

        const float chordSquared = segmentDistanceSquared(centre, p[j - 1], p[j]);
        const Band chord =
            band(chordSquared, (radius - h) * (radius - h), (radius + h) * (radius + h), kFloatSlack);
        if (chord == Band::Outside
            || (chord == Band::Unsure && std::fabs(radius - std::sqrt(chordSquared)) > h))
            break;

        const glm::vec3 centre2(static_cast<float>(cx), static_cast<float>(cy),
                                (p[j - 2].z + p[j].z) * 0.5f);
        const glm::dvec3 apart = c - glm::dvec3(centre2);
        const double apartSquared = glm::dot(apart, apart);
        if (apartSquared > h * h * (1.0 + kSquaredSlack)
            || (apartSquared >= h * h * (1.0 - kSquaredSlack) && glm::length(apart) > h))
            break;
        e = j;
        q1 = q2;
        q2 = q3;
        s1 = s2;
        s2 = s3;
        step = nextStep;
        stepSquared = nextStepSquared;
    }
    for (std::size_t j = lastTurn; j >= t + 3 && lastTurn != 0; --j) {
        // The circle of the loop, from the same numbers in the same order.
        const glm::dvec3 a(p[j - 2]), b(p[j - 1]), q(p[j]);
        double cx = 0.0, cy = 0.0, r2Squared = 0.0;
        circleCentre(a.x, a.y, a.x * a.x + a.y * a.y, b.x, b.y, b.x * b.x + b.y * b.y, q.x, q.y,
                     q.x * q.x + q.y * q.y, cx, cy, r2Squared);
        MoveType turn = Noop_move;
        turnAboutCentre(p[j - 2], p[j - 1], p[j], cx, cy, turn);
        if (turn != Noop_move) {
            direction = turn;
            break;
        }
    }
    return e;
}

// The final circle of an arc over p[t..e], as fitArcs draws it (an arc that closes through its
// thirds, else through its middle), keeps within kArcPathTolerance of the path. An arc of no
// circle or undecided direction is written as its points, so it passes.
bool followsPath(const glm::vec3 *p, std::size_t t, std::size_t e, MoveType direction)
{
    glm::vec3 centre;
    double radius = 0.0;
    if (p[t] == p[e]) {
        const auto i1 = static_cast<std::size_t>(static_cast<float>(2 * t + e) * 0.33333334f);
        const auto i2 = static_cast<std::size_t>(static_cast<float>(t + 2 * e) * 0.33333334f);
        circleThroughPoints(p[t], p[i1], p[i2], centre, radius, direction);
    } else {
        circleThroughPoints(p[t], p[(t + e) / 2], p[e], centre, radius, direction);
    }
    if (radius == 0.0 || (direction != Arc_move_cw && direction != Arc_move_ccw))
        return true;
    return arcFollowsPath(p, t, e, centre.x, centre.y, radius, direction == Arc_move_cw,
                          kArcPathTolerance);
}


std::vector<ArcFitterSegment> oldFitArcs(const std::vector<glm::vec3> &points, double zLimit)
{
    std::vector<ArcFitterSegment> out;
    const glm::vec3 *p = points.data();
    const std::size_t n = points.size();
    if (n < 2)
        return out;
    if (n == 2) {
        appendLineStep(out, p[0], p[1]);
        return out;
    }
    const std::size_t last = n - 1;
    std::size_t t = 0;
    while (t + 2 <= last) {
        MoveType direction = Noop_move;
        glm::vec3 centre;
        double radius = 0.0;
        if (!canStartArc(p[t], p[t + 1], p[t + 2], zLimit, centre, radius, direction)) {
            appendLineStep(out, p[t], p[t + 1]);
            ++t;
            continue;
        }
        std::size_t e = extendArc(p, t, last, zLimit, centre, radius, direction);

        ArcFitterSegment arc;
        glm::vec3 finalCentre;
        double finalRadius = 0.0;
        // The arc that strays from the path by more than the tolerance is halved until it
        // keeps to it; one that does not even over its first two steps leaves them lines.
        if (!followsPath(p, t, e, direction)) {
            while (e > t + 2 && !followsPath(p, t, e, direction)) {
                e = std::max(t + 2, t + (e - t) / 2);
            }
            if (!followsPath(p, t, e, direction)) {
                appendLineStep(out, p[t], p[t + 1]);
                ++t;
                continue;
            }
        }
        if (p[t] == p[e]) {
            const auto i1 = static_cast<std::size_t>(static_cast<float>(2 * t + e) * 0.33333334f);
            const auto i2 = static_cast<std::size_t>(static_cast<float>(t + 2 * e) * 0.33333334f);
            circleThroughPoints(p[t], p[i1], p[i2], finalCentre, finalRadius, direction);
        } else {
            circleThroughPoints(p[t], p[(t + e) / 2], p[e], finalCentre, finalRadius, direction);
        }
        // No circle through the three points (a loop gone round more than once meets its start
        // at its thirds too): its points are cut as they are.
        if (finalRadius == 0.0) {
            ArcFitterSegment run;
            run.path_type = Linear_move;
            run.polyline_point.assign(p + t, p + e + 1);
            out.push_back(std::move(run));
            t = e;
            continue;
        }
        arc.path_type = direction;
        arc.arc_start_point = p[t];
        arc.arc_end_point = p[e];
        arc.arc_center = finalCentre;
        arc.arc_radius = finalRadius;
        arc.arc_start_index = t;
        arc.arc_end_index = e;
        out.push_back(std::move(arc));
        t = e;
    }
    if (t != last)
        appendLineStep(out, p[t], p[last]);
    return out;
}

} // namespace
} // namespace toolpath::plainloop

namespace {

using toolpath::ArcFitter;
using toolpath::ArcFitterSegment;
using toolpath::kPlanarZLimit;
constexpr double kReachHalfTurn = 3.14159265358979323846;
using Points = std::vector<glm::vec3>;

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(const glm::vec3 &a, const glm::vec3 &b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Where two fits first differ, or "" when they are the same.
std::string firstDifference(const std::vector<ArcFitterSegment> &want,
                            const std::vector<ArcFitterSegment> &got)
{
    const std::size_t n = std::min(want.size(), got.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ArcFitterSegment &a = want[i], &b = got[i];
        bool same = a.path_type == b.path_type
                    && a.polyline_point.size() == b.polyline_point.size();
        for (std::size_t k = 0; same && k < a.polyline_point.size(); ++k)
            same = sameBits(a.polyline_point[k], b.polyline_point[k]);
        if (same && toolpath::isArc(a))
            same = sameBits(a.arc_start_point, b.arc_start_point)
                   && sameBits(a.arc_end_point, b.arc_end_point)
                   && sameBits(a.arc_center, b.arc_center) && sameBits(a.arc_radius, b.arc_radius)
                   && a.arc_start_index == b.arc_start_index
                   && a.arc_end_index == b.arc_end_index;
        if (!same)
            return "segment " + std::to_string(i) + " (of arc indices "
                   + std::to_string(a.arc_start_index) + ".." + std::to_string(a.arc_end_index)
                   + " / " + std::to_string(b.arc_start_index) + ".."
                   + std::to_string(b.arc_end_index) + ")";
    }
    if (want.size() != got.size())
        return "counts " + std::to_string(want.size()) + " / " + std::to_string(got.size());
    return "";
}

// A spiral about (cx, cy): radius r0 + growth per point, step radians per point, z + rise per
// point.
Points spiral(double cx, double cy, double r0, double growth, double step, int count,
              double z = -1.0, double rise = 0.0)
{
    Points p;
    for (int k = 0; k < count; ++k) {
        const double a = step * k;
        const float r = static_cast<float>(r0 + growth * k);
        p.emplace_back(static_cast<float>(cx + r * std::cos(a)),
                       static_cast<float>(cy + r * std::sin(a)), static_cast<float>(z + rise * k));
    }
    return p;
}

Points concat(Points a, const Points &b)
{
    a.insert(a.end(), b.begin() + (a.empty() || b.empty() ? 0 : 1), b.end());
    return a;
}

// A small deterministic noise in [-amplitude, amplitude].
struct Noise
{
    std::uint32_t state = 12345u;
    double operator()(double amplitude)
    {
        state = state * 1664525u + 1013904223u;
        return amplitude * (double(state >> 8) / double(1u << 24) * 2.0 - 1.0);
    }
};

struct Chain
{
    const char *name;
    std::function<Points()> points;
    double zLimit;
};

TEST(ArcFitterReach, LongChainsFitAsThePlainLoopDoes)
{
    const double planar = kPlanarZLimit;
    const std::vector<Chain> chains = {
        // The export bench's spiral where arcs give way to lines: long reaches, failed starts.
        {"wide spiral",
         [] { return spiral(100.0, 100.0, 1.0 + 0.0016 * 200000, 0.0016, 0.01, 60000); }, planar},
        {"wide spiral from the middle",
         [] { return spiral(100.0, 100.0, 1.0, 0.0016, 0.01, 40000); }, planar},
        {"tight spiral", [] { return spiral(0.0, 0.0, 5.0, 0.0002, 0.02, 40000); }, planar},
        {"spiral inwards", [] { return spiral(-20.0, 30.0, 60.0, -0.0005, -0.004, 40000); },
         planar},
        {"spiral out and in",
         [] {
             return concat(spiral(0.0, 0.0, 10.0, 0.001, 0.005, 20000),
                           spiral(0.0, 0.0, 10.0 + 0.001 * 19999, -0.001, 0.005, 20000));
         },
         planar},
        {"spiral far from the origin",
         [] { return spiral(7000.0, -4000.0, 200.0, 0.0008, 0.003, 40000); }, planar},
        {"circle", [] { return spiral(3.0, 4.0, 50.0, 0.0, 2.0 * kReachHalfTurn / 3000.0, 3001); },
         planar},
        {"circle gone round twice",
         [] { return spiral(3.0, 4.0, 50.0, 0.0, 2.0 * kReachHalfTurn / 3000.0, 6001); }, planar},
        {"zig-zag",
         [] {
             Points p;
             for (int k = 0; k < 20000; ++k)
                 p.emplace_back(0.1f * static_cast<float>(k), (k % 2) ? 0.05f : 0.0f, 0.0f);
             return p;
         },
         planar},
        {"gentle zig-zag",
         [] {
             Points p;
             for (int k = 0; k < 20000; ++k)
                 p.emplace_back(0.1f * static_cast<float>(k),
                                (k / 40 % 2) ? 0.001f * (k % 40) : 0.04f - 0.001f * (k % 40), 0.0f);
             return p;
         },
         planar},
        {"helix within the z limit",
         [] { return spiral(0.0, 0.0, 30.0, 0.0, 0.004, 30000, 0.0, 0.00001); }, 1.0},
        {"helix beyond the z limit",
         [] { return spiral(0.0, 0.0, 30.0, 0.0, 0.004, 30000, 0.0, 0.0002); }, 1.0},
        {"rising spiral beside the z limit",
         [] { return spiral(0.0, 0.0, 20.0, 0.0005, 0.004, 30000, 0.0, 0.00003); }, 0.5},
        {"noisy arcs",
         [] {
             Points p = spiral(0.0, 0.0, 80.0, 0.0002, 0.003, 30000);
             Noise noise;
             for (glm::vec3 &q : p) {
                 q.x += static_cast<float>(noise(0.004));
                 q.y += static_cast<float>(noise(0.004));
             }
             return p;
         },
         planar},
        {"noisier arcs",
         [] {
             Points p = spiral(0.0, 0.0, 80.0, 0.0, 0.003, 30000);
             Noise noise;
             for (glm::vec3 &q : p) {
                 q.x += static_cast<float>(noise(0.5));
                 q.y += static_cast<float>(noise(0.5));
             }
             return p;
         },
         planar},
        // A circle that steps back along itself now and then: a sharp turn on the circle.
        {"circle with steps back",
         [] {
             Points p;
             double a = 0.0;
             for (int k = 0; k < 30000; ++k) {
                 a += (k % 97 == 50) ? -0.003 : 0.006;
                 p.emplace_back(static_cast<float>(50.0 * std::cos(a)),
                                static_cast<float>(50.0 * std::sin(a)), 0.0f);
             }
             return p;
         },
         planar},
        // Rings whose radius waves outwards and back between the runs' ends.
        {"wavy rings",
         [] {
             Points p;
             for (int k = 0; k < 40000; ++k) {
                 const double a = 0.004 * k;
                 const double r = 40.0 + 0.0004 * k + (0.3 + 0.00002 * k) * std::cos(7.0 * a);
                 p.emplace_back(static_cast<float>(r * std::cos(a)),
                                static_cast<float>(r * std::sin(a)), 0.0f);
             }
             return p;
         },
         planar},
        {"lines",
         [] {
             Points p;
             for (int k = 0; k < 20000; ++k)
                 p.emplace_back(0.3f * static_cast<float>(k), -0.2f * static_cast<float>(k), 0.0f);
             return p;
         },
         planar},
    };
    for (const Chain &chain : chains) {
        const Points p = chain.points();
        const std::vector<ArcFitterSegment> want = toolpath::plainloop::oldFitArcs(p, chain.zLimit);
        const std::vector<ArcFitterSegment> got = ArcFitter::fitArcs(p, chain.zLimit);
        EXPECT_EQ(firstDifference(want, got), "") << chain.name;
        // The chain must show the fit something: arcs on every curve.
        const bool hasArc = std::any_of(
            want.begin(), want.end(), [](const ArcFitterSegment &s) { return toolpath::isArc(s); });
        const std::string name = chain.name;
        EXPECT_TRUE(hasArc || name == "zig-zag" || name == "lines") << name;
    }
}

} // namespace

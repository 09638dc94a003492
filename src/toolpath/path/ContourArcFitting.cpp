// Arc fitting of point paths for ContourSet: window fits grown along the path until they leave
// the tolerance, the longest runs chosen, overlaps split at one point, and one arc per run.

#include "ContourSet.h"

#include "../fitting/CircleFit.h"
#include "../fitting/SegmentFitter.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace toolpath {

namespace {

constexpr double kFitTolerance = SegmentFitter::kArcTolerance; // mm
// Wider circles are taken as straight: their centres are ill-conditioned and an arc buys
// nothing over the line.
constexpr double kMaxFitRadius = 20000.0;
// A run never spans a gap wider than this between neighbours (mm).
constexpr double kMaxRunGap = 10.0;
// A new run must reach this many points further than the run continued from the start before.
constexpr std::int64_t kMinRunGain = 4;
// Runs starting this close to the last chosen one compete with it for the place.
constexpr std::int64_t kRunRivalry = 4;
constexpr double kArcFitTwoPi = 6.283185307179586;

bool finiteCircle(const FitCircle &c)
{
    return std::isfinite(c.centerX) && std::isfinite(c.centerY) && std::isfinite(c.radius);
}

// Angle from a to b in the arc's direction, in [0, 2 pi).
double sweepAngle(double from, double to, bool counterClockwise)
{
    double d = counterClockwise ? to - from : from - to;
    d = std::fmod(d, kArcFitTwoPi);
    return d < 0.0 ? d + kArcFitTwoPi : d;
}

// Distance from q to the arc of c from its start to its end angle.
double distanceToArc(const FitCircle &c, const glm::dvec2 &start, const glm::dvec2 &end,
                     const glm::dvec2 &q)
{
    const glm::dvec2 centre(c.centerX, c.centerY);
    const double sweep = sweepAngle(c.startAngle, c.endAngle, c.counterClockwise);
    const double at =
        sweepAngle(c.startAngle, std::atan2(q.y - centre.y, q.x - centre.x), c.counterClockwise);
    if (at <= sweep)
        return std::fabs(glm::distance(q, centre) - c.radius);
    return std::min(glm::distance(q, start), glm::distance(q, end));
}

// Whether points s..e and the chords between them all lie within the tolerance of the arc:
// the runs were judged about their fitted circle, and the circle through three of their
// points can stray further, or lie anywhere for a nearly straight run.
bool arcFollowsPoints(const std::vector<glm::dvec2> &p, std::size_t s, std::size_t e,
                      const FitCircle &c)
{
    if (!finiteCircle(c) || !(c.radius <= kMaxFitRadius))
        return false;
    const glm::dvec2 centre(c.centerX, c.centerY);
    for (std::size_t k = s; k <= e; ++k) {
        if (!(distanceToArc(c, p[s], p[e], p[k]) <= kFitTolerance))
            return false;
        if (k == e)
            continue;
        // A chord strays furthest from the circle where it comes closest to the centre.
        const glm::dvec2 d = p[k + 1] - p[k];
        const double len2 = glm::dot(d, d);
        const double t = len2 > 0.0 ? std::clamp(glm::dot(centre - p[k], d) / len2, 0.0, 1.0) : 0.0;
        if (!(distanceToArc(c, p[s], p[e], p[k] + t * d) <= kFitTolerance))
            return false;
    }
    return true;
}

gcode::FittedArc fittedArc(const FitCircle &c, const glm::dvec2 &start, const glm::dvec2 &end)
{
    gcode::FittedArc a;
    a.centerX = c.centerX;
    a.centerY = c.centerY;
    a.radius = c.radius;
    a.startAngle = c.startAngle;
    a.endAngle = c.endAngle;
    a.counterClockwise = c.counterClockwise;
    a.startX = start.x;
    a.startY = start.y;
    a.endX = end.x;
    a.endY = end.y;
    return a;
}

// Per start point, the number of points of the longest run from it that still fits, backed
// off by two from the window that failed; the next start continues the same run.
std::vector<std::int64_t> runLengths(const std::vector<glm::dvec2> &p)
{
    const auto n = static_cast<std::int64_t>(p.size());
    std::vector<std::int64_t> length(p.size(), 0);
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        std::int64_t &l = length[std::size_t(i)];
        float error = 0.0f;
        // Windows past the path's end are cut off there: the same points need no second fit.
        std::int64_t fitted = 0;
        while (l < n) {
            const std::int64_t h = ++l;
            if (h >= 3) {
                const std::int64_t count = std::min(h, n - i);
                if (count != fitted) {
                    error =
                        static_cast<float>(ContourSet::fitWindow(p, std::size_t(i), count).sigma);
                    fitted = count;
                }
            }
            const glm::dvec2 &last = p[std::size_t((i + h - 1) % n)];
            const glm::dvec2 &next = p[std::size_t((i + h) % n)];
            if (glm::distance(last, next) > kMaxRunGap)
                break;
            if (double(error) >= kFitTolerance)
                break;
        }
        l = l < 3 ? 0 : l - 2;
        length[std::size_t(i + 1)] = l - 1;
    }
    return length;
}

struct Run
{
    std::int64_t start = 0;
    std::int64_t length = 0;
    FitCircle circle;
};

// The runs that reach further than the ones before them; of runs starting close together the
// longer-reaching one.
std::vector<Run> chooseRuns(const std::vector<glm::dvec2> &p, const std::vector<std::int64_t> &l)
{
    const auto n = static_cast<std::int64_t>(p.size());
    std::vector<Run> runs;
    std::int64_t last = -1;
    for (std::int64_t j = 0; j < n; ++j) {
        const std::int64_t lj = l[std::size_t(j)];
        if (lj <= 0)
            continue;
        if (j > 0 && lj < l[std::size_t(j - 1)] + kMinRunGain)
            continue;
        if (last >= 0 && last + l[std::size_t(last)] >= j + lj)
            continue;
        Run run{j, lj, ContourSet::fitWindow(p, std::size_t(j), lj)};
        if (!runs.empty() && j - last <= kRunRivalry) {
            if (lj >= l[std::size_t(last)] + (j - last))
                runs.back() = run;
        } else {
            runs.push_back(run);
        }
        last = j;
    }
    for (Run &run : runs)
        run.length = std::min(run.length, n - run.start - 1);
    return runs;
}

// Neighbouring runs that overlap share one point afterwards: the point of the overlap nearest
// both fitted circles, largest overlaps first.
void splitOverlaps(const std::vector<glm::dvec2> &p, std::vector<Run> &runs)
{
    const auto n = static_cast<std::int64_t>(p.size());
    struct Overlap
    {
        std::size_t k;
        std::int64_t amount;
    };
    std::vector<Overlap> overlaps;
    for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
        const std::int64_t o = runs[k].length + runs[k].start - runs[k + 1].start;
        if (o > 0)
            overlaps.push_back({k, o});
    }
    std::stable_sort(overlaps.begin(), overlaps.end(),
                     [](const Overlap &a, const Overlap &b) { return a.amount > b.amount; });
    auto offCircle = [](const glm::dvec2 &q, const FitCircle &c) {
        return static_cast<float>(glm::distance(q, glm::dvec2(c.centerX, c.centerY)) - c.radius);
    };
    for (const Overlap &o : overlaps) {
        Run &a = runs[o.k];
        Run &b = runs[o.k + 1];
        float best = 10000000.0f;
        std::int64_t at = b.start;
        for (std::int64_t t = 0; t < o.amount; ++t) {
            const std::int64_t q = (b.start + t) % n;
            const glm::dvec2 &pq = p[std::size_t(q)];
            const float cost = offCircle(pq, b.circle) + offCircle(pq, a.circle);
            if (cost < best) {
                best = cost;
                at = q;
            }
        }
        a.length = at - a.start;
        b.length += b.start - at;
        b.start = at;
    }
}

// The arc through the first, middle and last point of s..e when it follows the points; else
// the two halves, each the same way, down to stretches too short for an arc, which stay lines.
void appendRunArcs(const std::vector<glm::dvec2> &p, std::size_t s, std::size_t e,
                   ArcFitResult &result)
{
    if (e <= s + 2)
        return;
    const std::size_t middle = (s + e) / 2;
    const FitCircle c = circleThroughThreePoints(p[s], p[middle], p[e]);
    if (arcFollowsPoints(p, s, e, c)) {
        result.arcs.push_back(fittedArc(c, p[s], p[e]));
        result.ranges.emplace_back(std::uint32_t(s), std::uint32_t(e));
        return;
    }
    appendRunArcs(p, s, middle, result);
    appendRunArcs(p, middle, e, result);
}

} // namespace

WindowCoordinates extractWindowCoordinates(const std::vector<glm::dvec2> &points, std::size_t start,
                                           std::int64_t count)
{
    WindowCoordinates w;
    if (start >= points.size())
        return w;
    const std::size_t left = points.size() - start;
    const std::size_t take = count < 0 ? left : std::min(left, std::size_t(count));
    w.x.reserve(take);
    w.y.reserve(take);
    for (std::size_t k = start; k < start + take; ++k) {
        w.x.push_back(points[k].x);
        w.y.push_back(points[k].y);
    }
    return w;
}

FitCircle ContourSet::fitWindow(const std::vector<glm::dvec2> &points, std::size_t start,
                                std::int64_t count)
{
    WindowCoordinates w = extractWindowCoordinates(points, start, count);
    FitData data;
    data.count = static_cast<std::int32_t>(w.x.size());
    data.x = std::move(w.x);
    data.y = std::move(w.y);
    FitCircle c = fitCircleHyper(data);
    if (std::isnan(c.radius) || c.radius > kMaxFitRadius)
        c.sigma = kFailedFitSigma;
    return c;
}

FitCircle circleThroughThreePoints(const glm::dvec2 &p1, const glm::dvec2 &p2, const glm::dvec2 &p3)
{
    // In double throughout: in float a nearly straight run far from the origin loses its bow
    // and the centre comes out on the wrong side or at infinity.
    using Z = std::complex<double>;
    const Z z1(p1.x, p1.y), z2(p2.x, p2.y), z3(p3.x, p3.y);
    const Z w = (z3 - z1) / (z2 - z1);
    const Z c = z1 + (z2 - z1) * (w - std::norm(w)) / (Z(0.0, 2.0) * w.imag());
    FitCircle circle(c.real(), c.imag(), std::abs(z1 - c));
    circle.sigma = 0.0;
    circle.startAngle = std::atan2(p1.y - c.imag(), p1.x - c.real());
    circle.endAngle = std::atan2(p3.y - c.imag(), p3.x - c.real());
    const glm::dvec2 centre(c.real(), c.imag());
    const glm::dvec2 a = p1 - centre, b = p2 - centre, d = p3 - centre;
    const double turn = ((a.x * b.y - a.y * b.x) + (b.x * d.y - b.y * d.x)) / 2.0;
    circle.counterClockwise = turn > 0.0;
    return circle;
}

ArcFitResult ContourSet::fitSegments(const std::vector<glm::dvec2> &points,
                                     const gcode::CutHeights &heights)
{
    ArcFitResult result;
    const std::size_t n = points.size();
    if (n > 0) {
        std::vector<Run> runs = chooseRuns(points, runLengths(points));
        splitOverlaps(points, runs);
        std::size_t reached = 0;
        for (const Run &run : runs) {
            if (run.length <= 2)
                continue;
            const auto s = std::size_t(run.start);
            const std::size_t e = std::min(s + std::size_t(run.length), n - 1);
            // An arc behind the last one would send the tool back over cut points.
            if (s >= n || s < reached)
                continue;
            appendRunArcs(points, s, e, result);
            reached = e;
        }
    }
    arcs = result.arcs;
    arcRanges = result.ranges;
    emitGCode(points, heights);
    return result;
}

} // namespace toolpath

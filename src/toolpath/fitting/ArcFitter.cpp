#include "ArcFitter.h"

#include "ArcGeometry.h"
#include "OrderedWork.h"

#include <platform/DroppedStop.h>
#include <platform/Job.h>
#include <platform/StrideStop.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace toolpath {

namespace {

constexpr double kSagittaRatio = 0.1205;
constexpr float kLevelTolerance = 0.001f;
// Arcs whose centres and radii agree within this share of the radius lie on one circle.
constexpr double kMergeRatio = 0.01;

bool isPlanarArc(const ArcFitterSegment &s)
{
    return isArc(s) && s.arc_start_point.z == s.arc_end_point.z;
}

bool onOneCircle(const ArcFitterSegment &a, const ArcFitterSegment &b)
{
    const double limit = kMergeRatio * a.arc_radius;
    return isArc(a) && isArc(b)
           && glm::length(glm::dvec3(a.arc_center) - glm::dvec3(b.arc_center)) <= limit
           && std::fabs(b.arc_radius - a.arc_radius) <= limit && a.path_type == b.path_type;
}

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

// Looks for a Stop once every few thousand points of work: one arc of a long spiral chain may
// be grown and halved over a hundred thousand points.
using StopLook = ArcFitter::StopLook;

// The distance from q to the chord a-b.
double chordDistance(const glm::dvec3 &q, const glm::dvec3 &a, const glm::dvec3 &b)
{
    const glm::dvec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(q - (a + t * ab));
}

// Runs of `points` points of a group, p[j] for j in [b * points, (b + 1) * points), with what
// extendArc needs to take a whole run at once for any start before it: whether every point passes
// the tests that do not depend on the start (gentle turn, a circle through it and the two before,
// not too wide), a capsule round the points (and the one before the run): the chord from the
// first to the last and the points' greatest distance from it, their z bounds, the bounds of
// those circles' centres and the least of their squared radii. On a spiral one arc grows over a
// hundred thousand points and the next arc grows over nearly the same ones again. Built a run at
// a time, when first asked.
class ReachRuns
{
public:
    struct Run
    {
        // Points, their z and the centres (rounded to float before they are compared) are
        // floats: kept as such, a run takes little more than half the room.
        double spread = 0.0;
        double leastRadiusSquared = 0.0;
        glm::vec3 from, to;
        glm::vec3 centreLo, centreHi;
        float zLo = 0.0f, zHi = 0.0f;
        float largest = 0.0f; // the largest coordinate, for the float rounding of the chord test
        bool built = false;
        bool good = false;
    };

    ReachRuns(const glm::vec3 *p, std::size_t n, std::size_t points)
        : m_p(p), m_points(points), m_chunks(n / points / kChunkRuns + 1)
    {
    }

    const Run &run(std::size_t b)
    {
        std::unique_ptr<Run[]> &chunk = m_chunks[b / kChunkRuns];
        if (!chunk)
            chunk = std::make_unique<Run[]>(kChunkRuns);
        Run &r = chunk[b % kChunkRuns];
        if (!r.built)
            build(b, r);
        return r;
    }

private:
    void build(std::size_t b, Run &r) const
    {
        r.built = true;
        const std::size_t kPoints = m_points;
        const std::size_t j0 = b * kPoints;
        glm::dvec3 lo(m_p[j0 - 1]), hi(lo);
        r.leastRadiusSquared = HUGE_VAL;
        bool good = true;
        for (std::size_t j = j0; j < j0 + kPoints && good; ++j) {
            const glm::dvec3 q1(m_p[j - 2]), q2(m_p[j - 1]), q3(m_p[j]);
            lo = glm::min(lo, q3);
            hi = glm::max(hi, q3);
            const glm::dvec3 step = q2 - q1, nextStep = q3 - q2;
            const int gentle = gentleTurnBySquares(step, nextStep, glm::dot(step, step),
                                                   glm::dot(nextStep, nextStep));
            if (gentle == 0
                || (gentle < 0 && !isGentleTurnByCosine(m_p[j - 2], m_p[j - 1], m_p[j]))) {
                good = false;
                break;
            }
            double cx = 0.0, cy = 0.0, r2Squared = 0.0;
            if (!circleCentre(q1.x, q1.y, q1.x * q1.x + q1.y * q1.y, q2.x, q2.y,
                              q2.x * q2.x + q2.y * q2.y, q3.x, q3.y, q3.x * q3.x + q3.y * q3.y,
                              cx, cy, r2Squared)
                || r2Squared > kMaxArcRadius * kMaxArcRadius || !(r2Squared > 0.0)) {
                good = false;
                break;
            }
            const glm::vec3 centre2(static_cast<float>(cx), static_cast<float>(cy),
                                    (m_p[j - 2].z + m_p[j].z) * 0.5f);
            if (j == j0) {
                r.centreLo = r.centreHi = centre2;
            } else {
                r.centreLo = glm::min(r.centreLo, centre2);
                r.centreHi = glm::max(r.centreHi, centre2);
            }
            r.leastRadiusSquared = std::min(r.leastRadiusSquared, r2Squared);
        }
        if (good) {
            r.from = m_p[j0 - 1];
            r.to = m_p[j0 + kPoints - 1];
            r.zLo = static_cast<float>(lo.z);
            r.zHi = static_cast<float>(hi.z);
            const glm::dvec3 from(r.from), to(r.to);
            for (std::size_t j = j0 - 1; j < j0 + kPoints; ++j)
                r.spread = std::max(r.spread, chordDistance(glm::dvec3(m_p[j]), from, to));
            const glm::dvec3 big =
                glm::max(glm::max(glm::abs(lo), glm::abs(hi)),
                         glm::max(glm::abs(glm::dvec3(r.centreLo)), glm::abs(glm::dvec3(r.centreHi))));
            r.largest = static_cast<float>(std::max({big.x, big.y, big.z}));
            good = std::isfinite(r.largest) && std::isfinite(r.leastRadiusSquared)
                   && std::isfinite(r.spread);
            // Room for the roundings of the distances in double.
            r.spread += 1e-9 * (r.largest + 1.0);
        }
        r.good = good;
    }

    const glm::vec3 *m_p;
    std::size_t m_points;
    // Runs come in chunks made when first reached: a long group's arcs reach only part of it,
    // and all its runs at once would take about 6 bytes a point.
    static constexpr std::size_t kChunkRuns = 1024;
    std::vector<std::unique_ptr<Run[]>> m_chunks;
};

// The runs of a group in two sizes.
struct Reach
{
    static constexpr std::size_t kShort = 16;
    static constexpr std::size_t kLong = 64;
    Reach(const glm::vec3 *p, std::size_t n) : shortRuns(p, n, kShort), longRuns(p, n, kLong) {}
    ReachRuns shortRuns, longRuns;
};

// The least and the greatest squared distance from c to the box [lo, hi].
void boxDistancesSquared(const glm::dvec3 &c, const glm::dvec3 &lo, const glm::dvec3 &hi,
                         double &nearest, double &farthest)
{
    nearest = farthest = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double in = c[i] < lo[i] ? lo[i] - c[i] : (c[i] > hi[i] ? c[i] - hi[i] : 0.0);
        const double out = std::max(c[i] - lo[i], hi[i] - c[i]);
        nearest += in * in;
        farthest += out * out;
    }
}

// Whether every point of the run passes extendArc's tests for the arc of that start (z of
// p[t], centre, radius): each test's bounds, taken over the run's boxes with room for the
// rounding of the test's own sums, lie clear inside its thresholds. No means "test each point",
// never "stop".
bool runKeepsArc(const ReachRuns::Run &r, double startZ, double zLimit, const glm::dvec3 &c,
                 double radius, double nearSquared, double farSquared)
{
    constexpr double kRoom = 1e-10;
    if (!r.good || !(std::fabs(startZ - r.zLo) < zLimit / 2.0)
        || !(std::fabs(startZ - r.zHi) < zLimit / 2.0))
        return false;
    // Every point of the run, and every step between them, lies within the capsule.
    const glm::dvec3 from(r.from), to(r.to);
    const double least = chordDistance(c, from, to) - r.spread;
    const double most = std::max(glm::length(c - from), glm::length(c - to)) + r.spread;
    if (!(least > 0.0))
        return false;
    const double nearest = least * least, farthest = most * most;
    if (!(nearest > nearSquared * (1.0 + kSquaredSlack) * (1.0 + kRoom)
          && farthest < farSquared * (1.0 - kSquaredSlack) * (1.0 - kRoom)))
        return false;
    // The least sagitta tolerance any point of the run gets.
    const double h = kSagittaRatio * std::min(radius, std::sqrt(r.leastRadiusSquared));
    double apartNearest = 0.0, apartFarthest = 0.0;
    boxDistancesSquared(c, glm::dvec3(r.centreLo), glm::dvec3(r.centreHi), apartNearest,
                        apartFarthest);
    if (!(apartFarthest < h * h * (1.0 - kSquaredSlack) * (1.0 - kRoom)))
        return false;
    // The chord test runs in float: a few roundings of the largest coordinate either way.
    const double largest =
        std::max({double(r.largest), std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    const double room =
        64.0 * double(std::numeric_limits<float>::epsilon()) * (largest + radius + 1.0);
    const double chordNear = least - room;
    const double chordFar = most + room;
    return chordNear > 0.0
           && chordNear * chordNear
                  > (radius - h) * (radius - h) * (1.0 + kFloatSlack) * (1.0 + 1e-5)
           && chordFar * chordFar * (1.0 + 1e-5)
                  < (radius + h) * (radius + h) * (1.0 - kFloatSlack);
}

// Grows the arc that starts on p[t], p[t + 1], p[t + 2] over the following points while each
// stays on its circle and keeps the turn gentle and the circle through its last three points
// close; returns the last point taken. Each point is tested once, against squared bounds, with
// square roots only near a bound. direction follows the last circle tried, as the arc's final
// fit expects.
std::size_t extendArc(const glm::vec3 *p, std::size_t t, std::size_t last, double zLimit,
                      const glm::vec3 &centre, double radius, MoveType &direction,
                      StopLook &look, std::unique_ptr<Reach> &reach)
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
    constexpr std::size_t kRun = Reach::kShort;
    for (std::size_t j = t + 3; j <= last; ++j) {
        // A long arc takes whole runs its bounds keep to, with the state the points would leave:
        // a long run where the arc is well inside its bounds, else a short one.
        if (j % kRun == 0 && j - t > 4 * kRun && j + kRun - 1 <= last) {
            if (!reach)
                reach = std::make_unique<Reach>(p, last + 1);
            const double startZ = p[t].z;
            std::size_t taken = 0;
            if (j % Reach::kLong == 0 && j + Reach::kLong - 1 <= last
                && runKeepsArc(reach->longRuns.run(j / Reach::kLong), startZ, zLimit, c, radius,
                               nearSquared, farSquared))
                taken = Reach::kLong;
            else if (runKeepsArc(reach->shortRuns.run(j / kRun), startZ, zLimit, c, radius,
                                 nearSquared, farSquared))
                taken = kRun;
            if (taken != 0) {
                look.done(taken);
                j += taken - 1;
                e = lastTurn = j;
                q1 = glm::dvec3(p[j - 1]);
                q2 = glm::dvec3(p[j]);
                s1 = q1.x * q1.x + q1.y * q1.y;
                s2 = q2.x * q2.x + q2.y * q2.y;
                step = q2 - q1;
                stepSquared = glm::dot(step, step);
                continue;
            }
        }
        look.done(1);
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

} // namespace

std::vector<ArcFitterSegment> ArcFitter::fitArcs(const Points &points, double zLimit)
{
    return fitArcs(ListView<glm::vec3>(points), zLimit);
}

std::vector<ArcFitterSegment> ArcFitter::fitArcs(ListView<glm::vec3> points, double zLimit)
{
    return fitArcsUntil(points, zLimit, nullptr);
}

std::vector<ArcFitterSegment> ArcFitter::fitArcsUntil(ListView<glm::vec3> points, double zLimit,
                                                      const JobContext *job)
{
    StopLook look = StopLook::reading(job);
    return fitArcs(points, zLimit, look);
}

std::vector<ArcFitterSegment> ArcFitter::fitArcs(ListView<glm::vec3> points, double zLimit,
                                                 StopLook &look)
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
    std::unique_ptr<Reach> reach;
    std::size_t t = 0;
    while (t + 2 <= last) {
        look.done(1);
        MoveType direction = Noop_move;
        glm::vec3 centre;
        double radius = 0.0;
        if (!canStartArc(p[t], p[t + 1], p[t + 2], zLimit, centre, radius, direction)) {
            appendLineStep(out, p[t], p[t + 1]);
            ++t;
            continue;
        }
        std::size_t e = extendArc(p, t, last, zLimit, centre, radius, direction, look, reach);

        ArcFitterSegment arc;
        glm::vec3 finalCentre;
        double finalRadius = 0.0;
        // The arc that strays from the path by more than the tolerance is halved until it
        // keeps to it; one that does not even over its first two steps leaves them lines.
        if (!followsPath(p, t, e, direction)) {
            while (e > t + 2 && !followsPath(p, t, e, direction)) {
                look.done(e - t);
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

std::vector<ArcFitterSegment> ArcFitter::mergeArcs(const std::vector<ArcFitterSegment> &in)
{
    std::vector<ArcFitterSegment> out;
    if (in.empty())
        return out;
    out.push_back(in[0]);
    const std::size_t n = in.size();
    std::size_t i = 1;
    while (i < n) {
        if (!isPlanarArc(in[i - 1]) || !isPlanarArc(in[i])) {
            out.push_back(in[i]);
            ++i;
            continue;
        }
        // in[i - 1] is out.back(); the run grows while the next arc lies on its circle.
        const std::size_t first = i - 1;
        std::size_t k = i;
        while (k < n && onOneCircle(in[k - 1], in[k]))
            ++k;
        const ArcFitterSegment &lastArc = in[k - 1];
        ArcFitterSegment &merged = out.back();
        merged.arc_end_point = lastArc.arc_end_point;
        merged.arc_end_index = lastArc.arc_end_index;
        if (k - first > 1 && !isWholeCircle(merged)) {
            glm::vec3 centre;
            double radius = 0.0;
            MoveType direction = merged.path_type;
            circleThroughPoints(merged.arc_start_point, lastArc.arc_start_point,
                                lastArc.arc_end_point, centre, radius, direction);
            if (radius == 0.0) {
                // No circle through the run's ends: an arc of radius 0 would be no arc at all.
                out.pop_back();
                out.insert(out.end(), in.begin() + std::ptrdiff_t(first),
                           in.begin() + std::ptrdiff_t(k));
            } else {
                merged.arc_center = centre;
                merged.arc_radius = radius;
            }
        }
        if (k < n)
            out.push_back(in[k]);
        i = k + 1;
    }
    return out;
}

ArcFitter::Points ArcFitter::simplifyPolyline(const Points &p, double tolerance)
{
    Points out;
    if (p.size() < 2)
        return out;
    const double limit = tolerance * tolerance;
    // Each pushed index lies strictly between the current ends, so the stack and the loop are
    // bounded by the point count.
    std::vector<std::size_t> ends{p.size() - 1};
    std::size_t s = 0;
    std::size_t e = p.size() - 1;
    out.push_back(p[0]);
    for (;;) {
        double worst = 0.0;
        std::size_t at = s;
        for (std::size_t k = s + 1; k < e; ++k) {
            const double d = segmentDistanceSquared(p[k], p[s], p[e]);
            if (d > worst) {
                worst = d;
                at = k;
            }
        }
        if (limit >= worst) {
            out.push_back(p[e]);
            ends.pop_back();
            if (ends.empty())
                break;
            s = e;
            e = ends.back();
        } else {
            ends.push_back(at);
            e = at;
        }
    }
    return out;
}

namespace {

// The chains of forEachGroup: one starts at point 0 and wherever the path switches between
// cutting and travel on one point, and takes the points of its class that move on.
// Appends the chain that starts at s and returns where the next one starts (or the count).
std::size_t appendChain(ListView<glm::vec3> points, ListView<MoveKind> kinds, std::size_t s,
                        ArcFitter::Points &chain, ArcFitter::Kinds &chainKinds)
{
    const std::size_t n = points.size();
    chain.push_back(points[s]);
    chainKinds.push_back(kinds[s]);
    std::size_t k = s + 1;
    if (s == 0) {
        // The first segment is taken whole.
        chain.push_back(points[1]);
        chainKinds.push_back(kinds[1]);
        k = 2;
    }
    for (; k < n; ++k) {
        const bool sameClass = isTravel(kinds[k]) == isTravel(kinds[k - 1]);
        const bool samePoint = points[k] == points[k - 1];
        if (sameClass && !samePoint) {
            chain.push_back(points[k]);
            chainKinds.push_back(kinds[k]);
        } else if (!sameClass && samePoint) {
            return k;
        }
    }
    return n;
}

bool startsChain(ListView<glm::vec3> points, ListView<MoveKind> kinds, std::size_t k)
{
    return k >= 2 && isTravel(kinds[k]) != isTravel(kinds[k - 1]) && points[k] == points[k - 1];
}

// The groups of one chain, as (first, count) of its m points: runs that share their boundary
// points, split where the chain turns from level to sloped or back.
template <typename Group>
void splitChain(const glm::vec3 *chain, std::size_t m, Group &&group)
{
    std::size_t first = 0;
    for (std::size_t j = 1; j + 1 < m; ++j) {
        const bool levelBefore = std::fabs(chain[j].z - chain[j - 1].z) < kLevelTolerance;
        const bool levelAfter = std::fabs(chain[j].z - chain[j + 1].z) < kLevelTolerance;
        if (levelBefore != levelAfter) {
            group(first, j - first + 1);
            first = j;
        }
    }
    group(first, m - first);
}

bool validPath(ListView<glm::vec3> points, ListView<MoveKind> kinds)
{
    const std::size_t n = points.size();
    return n >= 2 && n % 2 == 0 && n == kinds.size();
}

// The chains that start at points lo to hi - 1, each taken to its end, split into groups and
// fitted. Chains start at places the points alone tell, so pieces of a path fit on their own.
FittedPiece fitPiece(ListView<glm::vec3> points, ListView<MoveKind> kinds, std::size_t lo,
                     std::size_t hi, double zLimit, const JobContext *job)
{
    FittedPiece piece;
    // Segment pairs repeat every start: a chain holds about every other point.
    piece.points.reserve((hi - lo) / 2 + 64);
    piece.kinds.reserve((hi - lo) / 2 + 64);
    std::size_t s = lo;
    if (lo > 0) {
        s = std::max<std::size_t>(lo, 2);
        while (s < hi && !startsChain(points, kinds, s))
            ++s;
    }
    piece.firstPoint = s < hi ? s : points.size();
    while (s < hi) {
        const std::size_t chainFirst = piece.points.size();
        s = appendChain(points, kinds, s, piece.points, piece.kinds);
        splitChain(piece.points.data() + chainFirst, piece.points.size() - chainFirst,
                   [&](std::size_t first, std::size_t count) {
                       FittedPiece::Group group;
                       group.first = chainFirst + first;
                       group.count = count;
                       if (!isTravel(piece.kinds[group.first]))
                           group.segments = ArcFitter::fitArcsUntil(
                               {piece.points.data() + group.first, count}, zLimit, job);
                       piece.groups.push_back(std::move(group));
                   });
    }
    return piece;
}

// Points per piece of a fitted path: enough to outweigh handing the piece to a thread.
constexpr std::size_t kChunkPoints = std::size_t(1) << 15;
// Paths of fewer points are fitted on the calling thread.
constexpr std::size_t kThreadedPoints = std::size_t(1) << 17;

} // namespace

void ArcFitter::forEachGroup(ListView<glm::vec3> points, ListView<MoveKind> kinds,
                             const GroupVisitor &visit)
{
    if (!validPath(points, kinds))
        return;
    // One chain at a time, in one buffer that keeps its memory from chain to chain; its groups
    // are handed out as views into it.
    Points chain;
    Kinds chainKinds;
    std::size_t s = 0;
    while (s < points.size()) {
        chain.clear();
        chainKinds.clear();
        s = appendChain(points, kinds, s, chain, chainKinds);
        splitChain(chain.data(), chain.size(), [&](std::size_t first, std::size_t count) {
            visit({chain.data() + first, count}, {chainKinds.data() + first, count});
        });
    }
}

void FittedPiece::forEachGroup(const ArcFitter::FittedGroupVisitor &visit)
{
    for (Group &group : groups)
        visit({points.data() + group.first, group.count}, {kinds.data() + group.first, group.count},
              group.segments);
}

void ArcFitter::forEachFittedPiece(ListView<glm::vec3> points, ListView<MoveKind> kinds,
                                   double zLimit, unsigned threads, const PieceStep &ahead,
                                   const PieceStep &take, const JobContext *job)
{
    if (!validPath(points, kinds))
        return;
    const std::size_t n = points.size();
    if (threads == 0)
        threads = helperThreads();
    if (n < kThreadedPoints)
        threads = 1;
    // What the helpers read for a Stop, so that the end does not wait for long chains to fit to
    // no use. Outlives the work, whose pieces in flight read it until the work's end has waited.
    DroppedStop stop(job);
    // A few pieces per thread in flight: enough to keep them busy while take writes.
    OrderedWork<FittedPiece> work(threads, 2 * std::size_t(threads), [&](FittedPiece &piece) {
        take(piece);
    });
    // A take that throws drops the pieces in flight.
    stop.watch(work.dropped());
    for (std::size_t lo = 0; lo < n; lo += kChunkPoints) {
        const std::size_t hi = std::min(n, lo + kChunkPoints);
        work.add([points, kinds, lo, hi, zLimit, threads, &ahead, &stop] {
            FittedPiece piece = fitPiece(points, kinds, lo, hi, zLimit, &stop);
            if (ahead && threads > 1)
                ahead(piece);
            return piece;
        });
    }
    work.finish();
}

} // namespace toolpath

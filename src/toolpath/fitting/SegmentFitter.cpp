#include "SegmentFitter.h"

#include "ArcFitter.h"
#include "ArcGeometry.h"
#include "../core/Polyline.h"

#include <platform/StrideStop.h>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

// Runs of fewer points are not worth an arc.
constexpr std::size_t kMinArcRun = 5;
constexpr double kTwoPi = cavc::kTwoPi<double>;

// Appends points first..last as a line, continuing the last piece when that is a line ending
// on the first point (a stretch split into short halves comes back as lines in a row).
void appendLine(SegmentFitter::Result &out, const std::vector<glm::dvec2> &points,
                std::size_t first, std::size_t last)
{
    if (!out.empty() && out.back()->kind == 1) {
        auto &line = static_cast<FitSegLine &>(*out.back());
        if (!line.points.empty() && line.points.back() == points[first]) {
            line.points.insert(line.points.end(), points.begin() + std::ptrdiff_t(first) + 1,
                               points.begin() + std::ptrdiff_t(last) + 1);
            return;
        }
    }
    auto line = std::make_unique<FitSegLine>();
    line->points = extractPointRange(points, first, last);
    out.push_back(std::move(line));
}

double cross(const glm::dvec2 &a, const glm::dvec2 &b) { return a.x * b.y - a.y * b.x; }

bool isFinite(const glm::dvec2 &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The circle through three of the points, in double. False on points (nearly) on a line or a
// circle too wide to be an arc.
bool circleThrough(const glm::dvec2 &a, const glm::dvec2 &b, const glm::dvec2 &c,
                   glm::dvec2 &centre)
{
    double cx = 0.0, cy = 0.0, r2 = 0.0;
    // Relative to a: the determinant's collinearity bound then does not depend on where the
    // points lie, and large coordinates lose no digits.
    const glm::dvec2 u = b - a, v = c - a;
    if (!circleCentre(0.0, 0.0, 0.0, u.x, u.y, u.x * u.x + u.y * u.y, v.x, v.y,
                      v.x * v.x + v.y * v.y, cx, cy, r2))
        return false;
    if (!(r2 <= kMaxArcRadius * kMaxArcRadius))
        return false;
    centre = a + glm::dvec2(cx, cy);
    return isFinite(centre);
}

// Whether the points first..last may be written as one arc about centre: each lies within the
// tolerance of the circle through the first point, each step turns the same way about the
// centre, the whole sweep stays below a full turn (or is exactly one when the run closes) and
// the arc keeps within the tolerance of the straight moves between the points. clockwise is set
// from the turns.
bool arcHolds(const std::vector<glm::dvec2> &p, std::size_t first, std::size_t last,
              const glm::dvec2 &centre, bool &clockwise)
{
    const double radius = glm::length(p[first] - centre);
    if (!std::isfinite(radius) || radius <= SegmentFitter::kArcTolerance)
        return false;
    int sense = 0;
    double sweep = 0.0;
    for (std::size_t k = first; k <= last; ++k) {
        if (!isFinite(p[k]) || std::fabs(glm::length(p[k] - centre) - radius) > SegmentFitter::kArcTolerance)
            return false;
        if (k == first || p[k] == p[k - 1])
            continue;
        const glm::dvec2 a = p[k - 1] - centre, b = p[k] - centre;
        const double turn = cross(a, b);
        const int s = turn > 0.0 ? 1 : (turn < 0.0 ? -1 : 0);
        if (s == 0 || (sense != 0 && s != sense))
            return false;
        sense = s;
        sweep += std::atan2(std::fabs(turn), glm::dot(a, b));
    }
    if (sense == 0)
        return false;
    const bool closes = p[first] == p[last];
    // A closed run sweeps one turn up to the rounding of its steps; an open one less.
    if (closes ? std::fabs(sweep - kTwoPi) > 1e-6 : sweep >= kTwoPi - 1e-9)
        return false;
    clockwise = sense < 0;
    // Points on the circle may still be far apart: the arc between two of them must keep to
    // the straight move it replaces.
    return arcFollowsPath(p.data(), first, last, centre.x, centre.y, radius, clockwise,
                          SegmentFitter::kArcTolerance);
}

void appendArc(SegmentFitter::Result &out, const std::vector<glm::dvec2> &p, std::size_t first,
               std::size_t last, const glm::dvec2 &centre, bool clockwise)
{
    auto arc = std::make_unique<FitSegArc>();
    arc->center = centre;
    arc->clockwise = clockwise;
    arc->start = p[first];
    arc->end = p[last];
    out.push_back(std::move(arc));
}

// Writes first..last as one arc when the circle through its ends and middle holds, else
// halves the stretch and tries again; stretches too short for an arc become lines. Each level
// of halving looks at every point once, so the work is n log n at worst.
void appendCheckedStretch(SegmentFitter::Result &out, const std::vector<glm::dvec2> &p,
                          std::size_t first, std::size_t last, SegmentFitter::Stop &stop)
{
    // Each try looks at every point of the stretch.
    stop.done(last - first + 1);
    if (last - first + 1 < kMinArcRun) {
        appendLine(out, p, first, last);
        return;
    }
    glm::dvec2 centre;
    bool clockwise = false;
    const bool closes = p[first] == p[last];
    const std::size_t a = closes ? first + (last - first) / 3 : (first + last) / 2;
    const std::size_t b = closes ? first + 2 * (last - first) / 3 : last;
    if (circleThrough(p[first], p[a], p[b], centre) && arcHolds(p, first, last, centre, clockwise)) {
        appendArc(out, p, first, last, centre, clockwise);
        return;
    }
    const std::size_t middle = (first + last) / 2;
    appendCheckedStretch(out, p, first, middle, stop);
    appendCheckedStretch(out, p, middle, last, stop);
}

} // namespace

std::vector<glm::dvec2> extractPointRange(const std::vector<glm::dvec2> &points,
                                          std::size_t first, std::size_t last)
{
    if (points.empty() || first >= points.size() || last < first)
        return {};
    if (last >= points.size())
        last = points.size() - 1;
    return std::vector<glm::dvec2>(points.begin() + std::ptrdiff_t(first),
                                   points.begin() + std::ptrdiff_t(last) + 1);
}

SegmentFitter::Result SegmentFitter::fit(const std::vector<glm::dvec2> &points)
{
    Stop none;
    return fit(points, none);
}

SegmentFitter::Result SegmentFitter::fit(const std::vector<glm::dvec2> &points, Stop &stop)
{
    Result out;
    if (points.empty())
        return out;
    if (points.size() < kMinArcRun) {
        appendLine(out, points, 0, points.size() - 1);
        return out;
    }
    ArcFitter::Points flat;
    flat.reserve(points.size());
    for (std::size_t from = 0; from < points.size(); from += Stop::kStride) {
        const std::size_t to = std::min(points.size(), from + Stop::kStride);
        for (std::size_t k = from; k < to; ++k)
            flat.emplace_back(static_cast<float>(points[k].x), static_cast<float>(points[k].y),
                              0.0f);
        stop.done(to - from);
    }
    const std::vector<ArcFitterSegment> fitted = ArcFitter::mergeArcs(
        ArcFitter::fitArcs(ListView<glm::vec3>(flat), kPlanarZLimit, stop));

    // Only the stretches the fitter found round are taken from it; its circles are judged in
    // float against a share of the radius, so each stretch is checked again in double against
    // an absolute tolerance. The lines between arcs are cut from the input so that they keep
    // full precision and no stretch the fitter dropped goes missing.
    std::size_t covered = 0;
    for (const ArcFitterSegment &s : fitted) {
        stop.done();
        if (!isArc(s) || s.arc_start_index < covered || s.arc_end_index >= points.size()
            || s.arc_end_index <= s.arc_start_index)
            continue;
        const auto first = static_cast<std::size_t>(s.arc_start_index);
        const auto last = static_cast<std::size_t>(s.arc_end_index);
        if (covered < first) {
            stop.done(first - covered);
            appendLine(out, points, covered, first);
        }
        appendCheckedStretch(out, points, first, last, stop);
        covered = last;
    }
    if (covered + 1 < points.size()) {
        stop.done(points.size() - covered);
        appendLine(out, points, covered, points.size() - 1);
    }
    return out;
}

} // namespace toolpath

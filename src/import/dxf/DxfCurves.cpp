/*
 * Converts DXF lightweight polylines and splines into point lists and hands them to output() as
 * LineList objects. Both readers copy the entity's data, refuse it if a coordinate is not finite,
 * and check the point budget before they generate points. Polylines go through polylineToPoints()
 * and bulgeToPoints(), which turns a bulged segment into arc samples; splines are evaluated span
 * by span with evaluateBSpline(). What was refused, cut short or simplified is counted or flagged
 * in report.
 */
#include "internal/DxfReader.h"

#include "internal/LineList.h"

#include <dime/entities/LWPolyline.h>
#include <dime/entities/Spline.h>

#include <algorithm>
#include <cmath>

namespace dxfwrap {

namespace {

constexpr int kBulgeStepDegrees = 5;
constexpr int kSplineStepsPerSpan = 50;

// Polar angle in degrees within [0, 360): exact on the axes, elsewhere from
// the arcsine, as stored drawings were converted.
double polarDegrees(double dx, double dy, double r)
{
    if (dy == 0.0 && dx > 0.0)
        return 0.0;
    if (dx == 0.0 && dy > 0.0)
        return 90.0;
    if (dy == 0.0 && dx < 0.0)
        return 180.0;
    if (dx == 0.0 && dy < 0.0)
        return 270.0;
    // The clamp keeps a ratio rounded just past 1 from turning into NaN. The arcsine covers only
    // -90 to 90, so the sides are sorted out below: (-1, 1) gives 180 - 45 = 135, (-1, -1) gives
    // 180 + 45 = 225 and (1, -1) gives -45 + 360 = 315.
    const double a = std::asin(std::clamp(dy / r, -1.0, 1.0)) / 0.017453292f;
    if (dx < 0.0)
        return 180.0 - a;
    if (dy < 0.0)
        return a + 360.0;
    return a;
}

bool finitePoint2(const glm::vec2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// Appends to out and returns false when a bulged segment had to be drawn straight. Example: from
// (0, 0) to (2, 0) with bulge 1, f is 0, the centre (1, 0) and r 1; alpha is 180 and beta 0, so
// the sweep is 180 and the arc runs counter-clockwise below the chord in 37 points.
bool bulgeToPoints(const BulgeVertex &p1, const BulgeVertex &p2, std::vector<glm::vec2> &out)
{
    const glm::vec2 a(static_cast<float>(p1.x), static_cast<float>(p1.y));
    const glm::vec2 b(static_cast<float>(p2.x), static_cast<float>(p2.y));
    const double bulge = p1.bulge;
    if (bulge == 0.0) {
        out.push_back(a);
        out.push_back(b);
        return true;
    }
    const double f = (1.0 / bulge - bulge) / 2.0;
    const double cx = ((p1.x + p2.x) - (p2.y - p1.y) * f) / 2.0;
    const double cy = ((p2.x - p1.x) * f + (p1.y + p2.y)) / 2.0;
    const double r = std::hypot(p1.x - cx, p1.y - cy);
    // Coincident ends give radius 0 and no angle; a non-finite bulge or a
    // centre out of range gives no circle: draw the segment straight.
    if (!std::isfinite(bulge) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) ||
        !(r > 0.0)) {
        out.push_back(a);
        out.push_back(b);
        return false;
    }
    double alpha = polarDegrees(p1.x - cx, p1.y - cy, r);
    const double beta = polarDegrees(p2.x - cx, p2.y - cy, r);
    double sweep = 0.0;
    int direction = 1;
    if (bulge > 0.0) {
        sweep = (alpha > beta ? beta + 360.0 : beta) - alpha;
    } else {
        // Clockwise, so the start angle must be the larger one: from 10 to 350 degrees alpha
        // becomes 370 and the sweep 20.
        if (alpha < beta)
            alpha += 360.0;
        sweep = alpha - beta;
        direction = -1;
    }
    const std::size_t before = out.size();
    // Whole degrees in steps of 5, so the exact end is often not sampled: a sweep of 92.7 stops at
    // 90. polylineToPoints() goes on with the next segment's start or adds the last end itself.
    const int whole = static_cast<int>(std::clamp(sweep, 0.0, 360.0));
    for (int d = 0; d <= whole; d += kBulgeStepDegrees) {
        const double angle = (alpha + direction * d) * 0.017453292519943295;
        const glm::vec2 p(static_cast<float>(cx + r * std::cos(angle)),
                          static_cast<float>(cy + r * std::sin(angle)));
        if (!finitePoint2(p)) {
            // Drops the samples already written for this arc, so that the straight replacement
            // does not follow half a curve.
            out.resize(before);
            out.push_back(a);
            out.push_back(b);
            return false;
        }
        out.push_back(p);
    }
    return true;
}

std::vector<glm::vec2> polylineToPoints(const std::vector<BulgeVertex> &v, bool closed,
                                        int *degenerate)
{
    std::vector<glm::vec2> points;
    const std::size_t m = v.size();
    if (m == 0)
        return points;
    // Equal first and last vertices close the polyline even without the flag. Three distinct
    // vertices give two segments when open and three when closed, the last one running back to
    // v[0].
    const bool endsDiffer = v[0].x != v[m - 1].x || v[0].y != v[m - 1].y;
    if (!endsDiffer)
        closed = true;
    const std::size_t count = closed ? m : m - 1;
    for (std::size_t i = 0; i < count; ++i) {
        if (!bulgeToPoints(v[i], v[(i + 1) % m], points) && degenerate)
            ++*degenerate;
    }
    const BulgeVertex &last = closed ? v[0] : v[m - 1];
    const glm::vec2 end(static_cast<float>(last.x), static_cast<float>(last.y));
    if (points.empty() || points.back() != end)
        points.push_back(end);
    return points;
}

// De Boor's algorithm: blends the degree + 1 control points that act on the span until one is
// left. t should lie between knots[span] and knots[span + 1]. With degree 1, points (0, 0) and
// (10, 0), knots 0, 0, 1, 1, span 1 and t = 0.25, alpha is 0.25 and the result (2.5, 0).
glm::vec2 evaluateBSpline(int span, double t, const std::vector<glm::vec2> &controlPoints,
                          const std::vector<double> &knots, int degree)
{
    std::vector<glm::vec2> d(static_cast<std::size_t>(degree) + 1);
    for (int m = 0; m <= degree; ++m)
        d[static_cast<std::size_t>(m)] = controlPoints[static_cast<std::size_t>(span - degree + m)];
    for (int r = 1; r <= degree; ++r) {
        // m must run upwards: d[m] is overwritten in place while d[m + 1] still holds the value of
        // the previous round.
        for (int m = 0; m <= degree - r; ++m) {
            const auto lo = static_cast<std::size_t>(span - degree + r + m);
            const auto hi = static_cast<std::size_t>(span + m + 1);
            const double alpha =
                knots[hi] == knots[lo] ? 0.0 : (t - knots[lo]) / (knots[hi] - knots[lo]);
            const auto af = static_cast<float>(alpha);
            d[static_cast<std::size_t>(m)] = (1.0f - af) * d[static_cast<std::size_t>(m)] +
                                             af * d[static_cast<std::size_t>(m) + 1];
        }
    }
    return d[0];
}

void DxfReader::readLwPolyline(const dimeLWPolyline *e, bool inBlock)
{
    const int m = e->getNumVertices();
    if (m <= 0 || (e->getFlags() & 8))
        return;
    const dxfdouble *xs = e->getXCoords();
    const dxfdouble *ys = e->getYCoords();
    const dxfdouble *bulges = e->getBulges();
    if (!xs || !ys) {
        refuse();
        return;
    }
    if (!budgetLeft(static_cast<std::size_t>(m))) {
        report.limitReached = true;
        return;
    }
    const dimeVec3f &ex = e->getExtrusionDir();
    const glm::dvec3 extrusion(ex.x, ex.y, ex.z);
    const double elevation = e->getElevation();
    // The negated comparison also sends a NaN elevation through the mapping.
    const bool map = !isDefaultExtrusion(extrusion) || !(std::fabs(elevation) < 1e-12);
    const OcsAxes axes = ocsAxes(extrusion);
    std::vector<BulgeVertex> vertices(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        BulgeVertex &v = vertices[static_cast<std::size_t>(i)];
        v.x = xs[i];
        v.y = ys[i];
        if (map) {
            const glm::dvec3 p = axes.map(glm::dvec3(v.x, v.y, elevation));
            v.x = p.x;
            v.y = p.y;
        }
        v.bulge = bulges ? bulges[i] : 0.0;
        // The mapping mirrored the drawing; the arcs keep their shape.
        if (extrusion.z < 0.0)
            v.bulge = -v.bulge;
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            refuse();
            return;
        }
    }
    int degenerate = 0;
    std::vector<glm::vec2> points = polylineToPoints(vertices, e->getFlags() & 1, &degenerate);
    // Segments drawn straight for want of a circle are counted, yet the polyline is still output.
    report.refused += degenerate;
    const char *layer = e->getLayerName();
    output(std::make_unique<LineList>(points, layer ? layer : ""), inBlock);
}

void DxfReader::readSpline(const dimeSpline *e, bool inBlock)
{
    const int p = e->getDegree();
    const int n = e->getNumControlPoints();
    const int knotCount = e->getNumKnots();
    if (n <= 0) {
        readFitSpline(e, inBlock);
        return;
    }
    // The evaluation reads knots up to index n + p - 1.
    if (p < 0 || p > kMaxSplineDegree || knotCount < n + p) {
        refuse();
        return;
    }
    std::vector<double> knots(static_cast<std::size_t>(knotCount));
    for (int i = 0; i < knotCount; ++i) {
        // Knots are rounded to single precision first, so two that differ by less become equal and
        // their span counts as empty.
        knots[static_cast<std::size_t>(i)] = static_cast<float>(e->getKnotValue(i));
        if (!std::isfinite(knots[static_cast<std::size_t>(i)])) {
            refuse();
            return;
        }
    }
    std::vector<glm::vec2> control(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const dimeVec3f &c = e->getControlPoint(i);
        control[static_cast<std::size_t>(i)] =
            glm::vec2(static_cast<float>(c.x), static_cast<float>(c.y));
        if (!finitePoint2(control[static_cast<std::size_t>(i)])) {
            refuse();
            return;
        }
    }
    // Weights do not enter the evaluation. Equal weights cancel out and change nothing, so only
    // splines with differing ones are counted.
    if (e->hasWeights()) {
        const int w = e->getNumWeights();
        bool uniform = true;
        for (int i = 1; i < w && uniform; ++i)
            uniform = e->getWeight(i) == e->getWeight(0);
        if (!uniform)
            ++report.weightedSplines;
    }
    // Uses the same test as the sampling loop, so the budget and reserve match what is produced.
    // Three spans ask for 300 points; the 150 samples then give 298.
    std::size_t spans = 0;
    for (int i = p; i < n; ++i) {
        if (knots[static_cast<std::size_t>(i) + 1] != knots[static_cast<std::size_t>(i)])
            ++spans;
    }
    if (spans == 0)
        return;
    if (!budgetLeft(spans * kSplineStepsPerSpan * 2)) {
        report.limitReached = true;
        return;
    }
    std::vector<glm::vec2> samples;
    samples.reserve(spans * kSplineStepsPerSpan);
    for (int i = p; i < n; ++i) {
        const double k0 = knots[static_cast<std::size_t>(i)];
        const double k1 = knots[static_cast<std::size_t>(i) + 1];
        if (k1 == k0)
            continue;
        const double step = (k1 - k0) / kSplineStepsPerSpan;
        for (int j = 0; j < kSplineStepsPerSpan - 1; ++j)
            samples.push_back(evaluateBSpline(i, k0 + j * step, control, knots, p));
        // The last sample is taken at k1 itself, so the span ends exactly on its knot: from 0 to 1
        // the parameters are 0, 0.02 and so on up to 0.96, then 1.
        samples.push_back(evaluateBSpline(i, k1, control, knots, p));
    }
    std::vector<glm::vec2> points;
    points.reserve(samples.size() * 2);
    points.push_back(samples.front());
    // Inner samples are doubled to form segment pairs: a, b, c, d becomes a b, b c, c d.
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        points.push_back(samples[i]);
        points.push_back(samples[i]);
    }
    if (samples.size() > 1)
        points.push_back(samples.back());
    const char *layer = e->getLayerName();
    output(std::make_unique<LineList>(points, layer ? layer : ""), inBlock);
}

} // namespace dxfwrap

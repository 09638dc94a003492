/*
 * Does the plane geometry for a layer: 3D points are projected onto a frame's u and v, and
 * contours and material are handled as 2D outlines. buildPlanarContour sorts segments into a hash
 * grid, which projectOntoContour then reads to find the nearest one. MaterialPolygons tells
 * whether a tool shank or a link move meets material by sampling positions along it and testing
 * polygon edges, with touching counted as a hit. Zero directions are given a fallback before use,
 * as they cannot be normalised.
 */
#include "internal/SliceKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fouraxis {

namespace {

// Must equal the distanceSq of a fresh ContourProjection, because projectOntoContour compares with
// it to see whether any segment was offered.
constexpr float kNothing = std::numeric_limits<float>::max();

float dot3(const Vec3 &a, const Vec3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

PlanePoint projectPoint(const Vec3 &p, const PlaneFrame &f)
{
    return {dot3(p, f.u), dot3(p, f.v)};
}

float cross2(const PlanePoint &a, const PlanePoint &b)
{
    return a[0] * b[1] - a[1] * b[0];
}

PlanePoint sub2(const PlanePoint &a, const PlanePoint &b)
{
    return {a[0] - b[0], a[1] - b[1]};
}

// The mask keeps the sign bits of a negative cy out of the half that holds cx. Without it, cy = -1
// would flip all of cx's bits.
std::uint64_t cellKey(std::int64_t cx, std::int64_t cy)
{
    return (std::uint64_t(cx) << 32) ^ (std::uint64_t(cy) & 0xffffffffu);
}

// floor keeps cells equally wide across zero: with a cell of 1, x = -0.5 falls in cell -1, while
// plain truncation would put it in cell 0 together with 0.5.
std::int64_t cellOf(float x, float cell)
{
    return std::int64_t(std::floor(x / cell));
}

bool normalise(Vec3 &v)
{
    const float sq = dot3(v, v);
    if (!(sq > 1e-12f))
        return false;
    const float l = std::sqrt(sq);
    v = {v[0] / l, v[1] / l, v[2] / l};
    return true;
}

// Replaces best only when segment i is strictly nearer to q, so the first of equal candidates
// stays, and a NaN distance changes nothing. The segment after the last point closes the contour.
void offerSegment(const PlanarContour &c, std::size_t i, const PlanePoint &q,
                  ContourProjection &best)
{
    const std::size_t n = c.points.size();
    const PlanePoint &a = c.points[i];
    const PlanePoint &b = c.points[(i + 1) % n];
    const PlanePoint ab = sub2(b, a);
    const float lenSq = ab[0] * ab[0] + ab[1] * ab[1];
    const float t =
        lenSq > 0 ? std::clamp(((q[0] - a[0]) * ab[0] + (q[1] - a[1]) * ab[1]) / lenSq, 0.0f, 1.0f)
                  : 0.0f;
    const float dx = q[0] - (a[0] + t * ab[0]), dy = q[1] - (a[1] + t * ab[1]);
    const float d = dx * dx + dy * dy;
    if (!(d < best.distanceSq))
        return;
    const float len = std::sqrt(lenSq);
    best.distanceSq = d;
    best.segment = i;
    best.t = t;
    best.param = c.cumulative[i] + t * len;
    // The closing segment's end is the contour's start. On a unit square, segment 3 at t = 1 gives
    // 3 + 1 = 4, which wraps to 0.
    if (c.total > 0 && best.param >= c.total)
        best.param -= c.total;
    best.tangent = len < 1e-8f ? PlanePoint{0, 0} : PlanePoint{ab[0] / len, ab[1] / len};
}

} // namespace

// Builds a closed contour whose last point joins the first implicitly. cumulative[i] is the length
// from point 0 to point i, and total includes the closing segment. With fewer than two points left
// the grid stays empty.
PlanarContour buildPlanarContour(const std::vector<Vec3> &polyline, const PlaneFrame &frame,
                                 float cellSize)
{
    PlanarContour c;
    c.cell = std::max(cellSize, 1e-4f);
    for (const Vec3 &p : polyline) {
        const PlanePoint q = projectPoint(p, frame);
        if (!c.points.empty()) {
            // Compared with the last point kept, not the last one read, so a series of tiny steps
            // still yields a point once it has moved far enough.
            const PlanePoint d = sub2(q, c.points.back());
            if (d[0] * d[0] + d[1] * d[1] <= 1e-12f)
                continue;
        }
        c.points.push_back(q);
    }
    // A polyline that repeats its first point at the end would otherwise get a closing segment of
    // zero length.
    if (c.points.size() >= 2) {
        const PlanePoint d = sub2(c.points.back(), c.points.front());
        if (d[0] * d[0] + d[1] * d[1] <= 1e-12f)
            c.points.pop_back();
    }
    const std::size_t n = c.points.size();
    c.cumulative.assign(n, 0.0f);
    for (std::size_t i = 1; i < n; ++i) {
        const PlanePoint d = sub2(c.points[i], c.points[i - 1]);
        c.cumulative[i] = c.cumulative[i - 1] + std::sqrt(d[0] * d[0] + d[1] * d[1]);
    }
    if (n >= 2) {
        const PlanePoint d = sub2(c.points.front(), c.points.back());
        c.total = c.cumulative[n - 1] + std::sqrt(d[0] * d[0] + d[1] * d[1]);
    }
    if (n < 2)
        return c;
    for (std::size_t i = 0; i < n; ++i) {
        const PlanePoint &a = c.points[i];
        const PlanePoint &b = c.points[(i + 1) % n];
        // A segment is listed in each cell its bounding box touches, including some it may not
        // pass through. With cell size 1, the segment from (0.5, 0.5) to (2.5, 1.5) enters 3 by 2
        // = 6 cells.
        for (std::int64_t cx = cellOf(std::min(a[0], b[0]), c.cell);
             cx <= cellOf(std::max(a[0], b[0]), c.cell); ++cx)
            for (std::int64_t cy = cellOf(std::min(a[1], b[1]), c.cell);
                 cy <= cellOf(std::max(a[1], b[1]), c.cell); ++cy)
                c.grid[cellKey(cx, cy)].push_back(std::uint32_t(i));
    }
    return c;
}

// Searches the cell of the point and its eight neighbours, so a segment less than one cell size
// away is among the candidates. With nothing there, the result keeps its default distance unless
// fullScanWhenFar asks for a pass over the whole contour.
ContourProjection projectOntoContour(const Vec3 &point, const PlanarContour &contour,
                                     const PlaneFrame &frame, bool fullScanWhenFar)
{
    ContourProjection best;
    if (contour.points.size() < 2)
        return best;
    const PlanePoint q = projectPoint(point, frame);
    const std::int64_t qx = cellOf(q[0], contour.cell), qy = cellOf(q[1], contour.cell);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto it = contour.grid.find(cellKey(qx + dx, qy + dy));
            if (it == contour.grid.end())
                continue;
            for (const std::uint32_t i : it->second)
                offerSegment(contour, i, q, best);
        }
    // A segment listed in several cells is offered more than once; only a strictly nearer
    // candidate replaces, so the answer is that of its first, lowest-cell visit.
    if (fullScanWhenFar && best.distanceSq == kNothing)
        for (std::size_t i = 0; i < contour.points.size(); ++i)
            offerSegment(contour, i, q, best);
    return best;
}

// Lifts the 2D point into space because projectOntoContour takes a 3D one; with perpendicular unit
// axes the projection gives the same point back. Ties go to the earlier contour. The result does
// not say which contour it belongs to, so segment and param are relative to the winner.
ContourProjection nearestOverContours(const PlanePoint &point,
                                      const std::vector<PlanarContour> &contours,
                                      const PlaneFrame &frame, bool fullScanWhenFar)
{
    Vec3 lifted{};
    for (std::size_t k = 0; k < 3; ++k)
        lifted[k] = point[0] * frame.u[k] + point[1] * frame.v[k];
    ContourProjection best;
    for (const PlanarContour &c : contours) {
        const ContourProjection p = projectOntoContour(lifted, c, frame, fullScanWhenFar);
        if (p.distanceSq < best.distanceSq)
            best = p;
    }
    return best;
}

Vec3 slerpDirection(const Vec3 &a0, const Vec3 &b0, float t)
{
    Vec3 a = a0, b = b0;
    const bool za = !(dot3(a, a) > 1e-12f), zb = !(dot3(b, b) > 1e-12f);
    if (za && zb)
        return {0, 0, 1};
    if (za)
        a = b;
    if (zb)
        b = a;
    normalise(a);
    normalise(b);
    const float c = std::clamp(dot3(a, b), -1.0f, 1.0f);
    Vec3 out{};
    // Below about 1.8 degrees the sine in the divisor gets small, and a straight blend, normalised
    // afterwards, is as good.
    if (c > 0.9995f) {
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = (1 - t) * a[k] + t * b[k];
    } else {
        const float theta = std::acos(c);
        const float s = std::sin(theta);
        // Opposite directions have no unique plane to turn in, so the result jumps from a to b at
        // t = 0.5.
        if (std::fabs(s) <= 1e-6f)
            return t < 0.5f ? a : b;
        const float wa = std::sin((1 - t) * theta), wb = std::sin(t * theta);
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = (wa * a[k] + wb * b[k]) / s;
    }
    if (!normalise(out))
        return t < 0.5f ? a : b;
    return out;
}

// Counts the edges crossed by a ray towards +x, and an odd count means inside, whatever the
// winding. An empty polygon gives false.
bool pointInPolygon(const PlanePoint &p, const PlanePolygon &polygon)
{
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const PlanePoint &pi = polygon[i];
        const PlanePoint &pj = polygon[j];
        // The strict test on both ends makes a vertex belong to just one of two edges that pass
        // through its height, so it is not counted twice.
        if ((p[1] < pi[1]) != (p[1] < pj[1]) &&
            p[0] < (p[1] - pi[1]) * (pj[0] - pi[0]) / (pj[1] - pi[1] + 1.1920929e-7f) + pi[0])
            inside = !inside;
    }
    return inside;
}

// Returns 2 when the segments cross properly, 1 when they touch or overlap, and 0 when they are
// apart.
int classifySegmentPair(const PlanePoint &p0, const PlanePoint &p1, const PlanePoint &q0,
                        const PlanePoint &q1)
{
    const PlanePoint r = sub2(p1, p0), s = sub2(q1, q0);
    const float m = std::max(
        {std::sqrt(r[0] * r[0] + r[1] * r[1]), std::sqrt(s[0] * s[0] + s[1] * s[1]), 1.0f});
    // Cross products grow with the square of length, and so does the tolerance: a longest segment
    // of 10 gives 1e-5 * 100 = 1e-3.
    const float eps = 1e-5f * m * m;
    const float d1 = cross2(r, sub2(q0, p0)), d2 = cross2(r, sub2(q1, p0));
    const float d3 = cross2(s, sub2(p0, q0)), d4 = cross2(s, sub2(p1, q0));
    if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
        ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
        return 2;
    auto inBox = [eps](const PlanePoint &x, const PlanePoint &a, const PlanePoint &b) {
        return x[0] >= std::min(a[0], b[0]) - eps && x[0] <= std::max(a[0], b[0]) + eps &&
               x[1] >= std::min(a[1], b[1]) - eps && x[1] <= std::max(a[1], b[1]) + eps;
    };
    // A cross product near zero only puts the point on the other segment's line; the box test
    // confirms that it lies within the segment's extent.
    if ((std::fabs(d1) <= eps && inBox(q0, p0, p1)) ||
        (std::fabs(d2) <= eps && inBox(q1, p0, p1)) ||
        (std::fabs(d3) <= eps && inBox(p0, q0, q1)) || (std::fabs(d4) <= eps && inBox(p1, q0, q1)))
        return 1;
    return 0;
}

// The foot is clamped to the segment, and a segment of zero length is treated as the point a.
float pointSegmentDistanceSq(const PlanePoint &p, const PlanePoint &a, const PlanePoint &b)
{
    const PlanePoint ab = sub2(b, a);
    const float lenSq = ab[0] * ab[0] + ab[1] * ab[1];
    const float t =
        lenSq > 0 ? std::clamp(((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / lenSq, 0.0f, 1.0f)
                  : 0.0f;
    const float dx = p[0] - (a[0] + t * ab[0]), dy = p[1] - (a[1] + t * ab[1]);
    return dx * dx + dy * dy;
}

// defaultDirection is returned as given, so the caller must pass a unit vector if it needs one.
Vec3 normalizeWithFallback(const Vec3 &v, const Vec3 &fallback, const Vec3 &defaultDirection)
{
    Vec3 out = v;
    if (normalise(out))
        return out;
    out = fallback;
    if (normalise(out))
        return out;
    return defaultDirection;
}

MaterialPolygons::MaterialPolygons(std::vector<PlanePolygon> polygons, const PlaneFrame &frame,
                                   float toolLength)
    : m_polygons(std::move(polygons)), m_frame(frame), m_toolLength(toolLength)
{
    const Vec3 &u = frame.u, &v = frame.v;
    m_normal = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    normalise(m_normal);
}

PlanePoint MaterialPolygons::project(const Vec3 &p) const
{
    return projectPoint(p, m_frame);
}

bool MaterialPolygons::segmentCrosses(const PlanePoint &a, const PlanePoint &b) const
{
    for (const PlanePolygon &poly : m_polygons) {
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n; ++i)
            if (classifySegmentPair(a, b, poly[i], poly[(i + 1) % n]) != 0)
                return true;
    }
    return false;
}

// Treats the tool as a line without thickness, running from position for m_toolLength along
// direction. A tool length near zero switches the test off.
bool MaterialPolygons::shankCrosses(const Vec3 &position, const Vec3 &direction) const
{
    if (m_polygons.empty() || m_toolLength <= 1e-4f)
        return false;
    Vec3 d = direction;
    if (!normalise(d))
        d = m_normal;
    const Vec3 top{position[0] + m_toolLength * d[0], position[1] + m_toolLength * d[1],
                   position[2] + m_toolLength * d[2]};
    const PlanePoint a = project(position), b = project(top);
    // The end points are tested because a shank lying wholly inside a polygon crosses no edge;
    // segmentCrosses then catches one that passes through with both ends outside.
    for (const PlanePolygon &poly : m_polygons)
        if (pointInPolygon(a, poly) || pointInPolygon(b, poly))
            return true;
    return segmentCrosses(a, b);
}

// Tests only poses strictly between a and b, so end poses in contact do not count and a caller
// that needs them must test them itself.
bool MaterialPolygons::shankSweepCrosses(const MdsPose &a, const MdsPose &b) const
{
    if (m_polygons.empty() || m_toolLength <= 1e-4f)
        return false;
    Vec3 d0 = a.direction;
    if (!normalise(d0))
        d0 = m_normal;
    Vec3 d1 = b.direction;
    if (!normalise(d1))
        d1 = d0;
    const Vec3 delta{b.position[0] - a.position[0], b.position[1] - a.position[1],
                     b.position[2] - a.position[2]};
    const float angle = std::acos(std::clamp(dot3(d0, d1), -1.0f, 1.0f));
    // At least 2 steps, so the midpoint is tested, with at most 0.1 units or 2 degrees per step. A
    // move of 0.25 with a turn of 9 degrees needs 3 and 5, so 5 steps are used and t = 0.2, 0.4,
    // 0.6 and 0.8 are tested.
    const int steps = std::max({2, int(std::ceil(std::sqrt(dot3(delta, delta)) / 0.1f)),
                                int(std::ceil(angle / (2.0f * 3.14159265f / 180.0f)))});
    for (int i = 1; i < steps; ++i) {
        const float t = float(i) / float(steps);
        const Vec3 p{a.position[0] + t * delta[0], a.position[1] + t * delta[1],
                     a.position[2] + t * delta[2]};
        if (shankCrosses(p, slerpDirection(d0, d1, t)))
            return true;
    }
    return false;
}

// The inside test finds a move that lies entirely within material, where no edge is met. Movement
// along the plane normal is lost in the projection.
bool MaterialPolygons::linkCrosses(const Vec3 &a3, const Vec3 &b3, float step) const
{
    const PlanePoint a = project(a3), b = project(b3);
    const PlanePoint ab = sub2(b, a);
    const int n = std::max(
        1, int(std::ceil(std::sqrt(ab[0] * ab[0] + ab[1] * ab[1]) / std::max(step, 1e-4f))));
    // Every sample's path from a lies on the move, so the move meeting an edge is one test.
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        const PlanePoint s{a[0] + t * ab[0], a[1] + t * ab[1]};
        for (const PlanePolygon &poly : m_polygons)
            if (pointInPolygon(s, poly))
                return true;
    }
    return segmentCrosses(a, b);
}

// Solves for the s at which position + s * direction lies at radius from the axis, measured in the
// plane, and takes the larger root as the way out. With offset (3, 0), direction (1, 0) and radius
// 10: a = 1, b = 6, c = -91, the discriminant is 400 and s = (-6 + 20) / 2 = 7.
Vec3 exitOnSafetyCylinder(const Vec3 &position, const Vec3 &direction, const Vec3 &axisPoint,
                          const PlaneFrame &frame, float radius)
{
    const PlanePoint d = projectPoint(direction, frame);
    const Vec3 rel{position[0] - axisPoint[0], position[1] - axisPoint[1],
                   position[2] - axisPoint[2]};
    const PlanePoint r = projectPoint(rel, frame);
    const float a = d[0] * d[0] + d[1] * d[1];
    const float b = 2 * (d[0] * r[0] + d[1] * r[1]);
    const float c = r[0] * r[0] + r[1] * r[1] - radius * radius;
    const float disc = b * b - 4 * a * c;
    // A direction along the plane normal never reaches the cylinder, and a line may miss it
    // altogether; position is then returned unchanged, as it is when the exit would lie behind the
    // tool.
    if (!(a > 1e-12f) || !(disc >= 0))
        return position;
    const float s = (-b + std::sqrt(disc)) / (2 * a);
    if (!(s >= 0))
        return position;
    return {position[0] + s * direction[0], position[1] + s * direction[1],
            position[2] + s * direction[2]};
}

// The tip takes the full transform but the axis only its rotation, as a shift would change a
// direction.
PlanningToolPose toPlanningPose(const CombinedMds &mds, const MdsPose &pose)
{
    const Vec3 p = toPlanningFrame(mds, pose.position);
    const Vec3 d = rotateToPlanning(mds, pose.direction);
    PlanningToolPose out;
    for (std::size_t k = 0; k < 3; ++k) {
        out.tip[k] = p[k];
        out.axis[k] = d[k];
    }
    return out;
}

} // namespace fouraxis

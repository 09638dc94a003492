/*
 * Plans closed roughing passes around a part, slice by slice, from a tool path that already
 * follows it. planClosedRoughingLoops turns the path's cut centres into a polygon, grows it by a
 * falling list of distances and clips the rings to the stock circle. A ring is then either
 * oriented as one whole loop or, in the MiddleSlices form, cut down to the runs inside pockets
 * hidden from radial directions. A RoughingLoopState carries the path and the current angle from
 * ring to ring, so their order matters. addClosedRoughingLoops repeats this over the slices and
 * puts the roughing poses ahead of the given ones.
 */
#include "internal/ClosedRoughingLoops.h"

#include "internal/ClosedLoopOrientation.h"
#include "internal/RadialPoses.h"
#include "internal/RadialSurfaceField.h"
#include "internal/RoughingLoopConnection.h"
#include "internal/SliceLayers.h"

#include <geometry/Clipper.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace fouraxis::radial {

namespace {

// Decimal places that Clipper rounds coordinates to, so points nearer than about 1e-6 can fall
// together.
constexpr int kPrecision = 6;

std::string sliceText(const SliceLayer &slice)
{
    return std::to_string(slice.index);
}

// The smallest contact-to-centre distance of the path's cuts: the tool radius it was planned
// with (0 when the path runs on the part itself).
float pathToolRadius(const std::vector<ToolPose> &slicePath)
{
    float r = INFINITY;
    for (const ToolPose &p : slicePath)
        if (p.motion == MotionKind::Cut)
            r = std::min(r, std::hypot(p.cl[0] - p.cc[0], p.cl[1] - p.cc[1]));
    // Without a cut pose r is still infinite; returning 0 then makes the caller widen its rings by
    // the whole tool radius.
    return std::isfinite(r) ? r : 0.0f;
}

// Signed area by the shoelace sum, positive for a counterclockwise path. The corners (0,0), (1,0),
// (1,1), (0,1) sum to 2 and give 1; the same corners in reverse give -1. The sign is what
// offsetLoopsInStock uses to tell outer rings from holes.
double pathArea(const Clip::PathD &path)
{
    double a = 0.0;
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Clip::PointD &p = path[i];
        const Clip::PointD &q = path[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5;
}

// A point on an edge counts as inside, so that pass runs first over the whole region; the crossing
// test below could go either way there. After it the paths combine by even-odd: a point in an
// outer ring and also in its hole is inside two paths, and so outside the region.
bool regionContains(const Clip::PathsD &region, float x, float y)
{
    for (const Clip::PathD &path : region) {
        const std::size_t m = path.size();
        for (std::size_t j = 0; j < m; ++j) {
            const float ax = float(path[j].x), ay = float(path[j].y);
            const float bx = float(path[(j + 1) % m].x), by = float(path[(j + 1) % m].y);
            if (pointOnEdge(x, y, ax, ay, bx, by))
                return true;
        }
    }
    int inside = 0;
    for (const Clip::PathD &path : region) {
        const std::size_t m = path.size();
        bool odd = false;
        for (std::size_t j = 0, k = m - 1; j < m; k = j++) {
            const float ax = float(path[j].x), ay = float(path[j].y);
            const float bx = float(path[k].x), by = float(path[k].y);
            // The half-open comparison counts a vertex shared by two edges once, and it also rules
            // out ay == by, so the division never meets a zero.
            if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
                odd = !odd;
        }
        inside += odd ? 1 : 0;
    }
    return inside % 2 == 1;
}

// Splits runs where the tool would touch what the index holds: a dropped pose ends its run
// and the next clear one starts a new run; a start left without cuts goes.
std::vector<ToolPose> clearRunsOnly(const std::vector<ToolPose> &runs, const SegmentIndex &index,
                                    const PlannerParams &params)
{
    // In short, the pose sequence T C C x C C, with x in collision, becomes T C C T C: the first
    // clear pose after the gap turns into the new start, and the cut that led to it is not milled.
    std::vector<ToolPose> kept;
    bool broken = true;
    for (const ToolPose &p : runs) {
        const bool start = p.motion == MotionKind::Transfer;
        if (!isPoseClearInIndex(p, index, params)) {
            broken = true;
            continue;
        }
        ToolPose q = p;
        // kept.back() exists here: broken begins true and is cleared just before a pose is pushed,
        // so an unbroken run has its previous pose at the back. Both end poses may be clear while
        // the move between them is not, hence the second test.
        if (!start && !broken && !isMotionClearInIndex(kept.back(), q, index, params))
            broken = true;
        if (start || broken) {
            // The previous start got no cut before this new one, so it is replaced. This keeps two
            // Transfer poses from ever standing side by side, and a single pop at the end is then
            // enough.
            if (!kept.empty() && kept.back().motion == MotionKind::Transfer)
                kept.pop_back();
            q.motion = MotionKind::Transfer;
        }
        broken = false;
        kept.push_back(q);
    }
    if (!kept.empty() && kept.back().motion == MotionKind::Transfer)
        kept.pop_back();
    return kept;
}

} // namespace

// Cut centres in path order as an open ring: the closing edge is implied, since the users of the
// polygon wrap from the last point to the first. Transfer poses are left out, so cuts on both
// sides of one are joined by a straight edge.
Clip::PathD layerPathPolygon(const std::vector<ToolPose> &slicePath)
{
    Clip::PathD out;
    for (const ToolPose &p : slicePath) {
        if (p.motion != MotionKind::Cut)
            continue;
        const Clip::PointD q{double(p.cl[0]), double(p.cl[1])};
        if (!out.empty()) {
            const double dx = q.x - out.back().x, dy = q.y - out.back().y;
            // The limit is on the squared distance: centres within 1e-8 of the last kept one would
            // give edges without a direction.
            if (dx * dx + dy * dy <= 1e-16)
                continue;
        }
        out.push_back(q);
    }
    if (out.size() >= 2) {
        const double dx = out.back().x - out.front().x, dy = out.back().y - out.front().y;
        // A path that returns to its start repeats the first point; within 1e-6 the repeat is
        // dropped, because the wrap already closes the ring.
        if (dx * dx + dy * dy <= 1e-12)
            out.pop_back();
    }
    return out;
}

// Samples the circle of radius r at each degree, takes the distance to the nearest polygon edge,
// and returns the largest of these. For a square of half side 5 centred on the axis and r = 10,
// the worst samples face the flat sides and give 5, while those facing the corners give about 2.9.
float radialStockDepth(const Clip::PathD &polygon, float r)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return 0.0f;
    float worst = 0.0f;
    for (int i = 0; i < 360; ++i) {
        const float theta = float(i) * kTwoPi / 360.0f;
        const float qx = r * std::cos(theta), qy = r * std::sin(theta);
        float m = INFINITY;
        for (std::size_t j = 0; j < n; ++j) {
            const float ax = float(polygon[j].x), ay = float(polygon[j].y);
            const float ex = float(polygon[(j + 1) % n].x) - ax;
            const float ey = float(polygon[(j + 1) % n].y) - ay;
            const float len2 = ex * ex + ey * ey;
            float t = 0.0f;
            // An edge of no length keeps t at 0 and is measured as a point, which avoids dividing
            // by zero.
            if (len2 > 1e-16f)
                t = std::clamp(((qx - ax) * ex + (qy - ay) * ey) / len2, 0.0f, 1.0f);
            const float dx = ax + t * ex - qx, dy = ay + t * ey - qy;
            m = std::min(m, std::sqrt(dx * dx + dy * dy));
        }
        worst = std::max(worst, m);
    }
    return worst;
}

// Points run counterclockwise from the +x axis and the first is not repeated at the end, as the
// wrapping users expect. A count of zero or less gives an empty path.
Clip::PathD stockCircle(double r, int count)
{
    Clip::PathD out;
    out.reserve(std::size_t(std::max(count, 0)));
    const double twoPi = 6.2831854820251465;
    for (int i = 0; i < count; ++i)
        out.push_back({r * std::cos(twoPi * i / count), r * std::sin(twoPi * i / count)});
    return out;
}

// Rings at the given distance outside the polygon, limited to the stock, as evenly resampled 3D
// loops at the slice's height. One offset can give several loops when the circle cuts a ring
// apart.
std::vector<std::vector<Vec3f>> offsetLoopsInStock(const SliceLayer &slice,
                                                   const Clip::PathD &polygon, double offset,
                                                   float spacing, float r)
{
    if (polygon.size() < 3)
        return {};
    // A zero offset uses the polygon as it stands; this happens for the innermost contour when the
    // tool is no larger than the one the path was planned with.
    const Clip::PathsD grown =
        offset == 0.0 ? Clip::PathsD{polygon}
                      : Clip::InflatePaths({polygon}, offset, Clip::JoinType::Round,
                                           Clip::EndType::Polygon, 2.0, kPrecision, 0.0005);
    // The 360-sided circle lies slightly inside the true one, by at most r * (1 - cos(0.5
    // degrees)): about 0.002 for r = 50. regionReachBound allows for the same gap.
    const Clip::PathsD clipped = Clip::Intersection(grown, {stockCircle(r, 360)},
                                                    Clip::FillRule::NonZero, kPrecision);
    // The largest path is surely an outer ring, so its sign marks the outer direction without
    // assuming which way the input polygon runs.
    double dominant = 0.0;
    for (const Clip::PathD &p : clipped) {
        const double a = pathArea(p);
        if (std::fabs(a) > std::fabs(dominant))
            dominant = a;
    }
    std::vector<std::vector<Vec3f>> loops;
    for (const Clip::PathD &p : clipped) {
        // Holes run opposite to outer rings in Clipper's results, so their product is negative and
        // they are dropped, as are paths without area.
        if (!(pathArea(p) * dominant > 0.0))
            continue;
        std::vector<Vec3f> loop = resamplePathLoop(p, slice.height, spacing);
        if (loop.size() > 2)
            loops.push_back(std::move(loop));
    }
    return loops;
}

// Finds the places that a ray from the axis crosses before it meets the polygon's outer reaches
// but that are not in the polygon itself. The triangles from the axis to each edge cover all
// points between axis and outline; taking the polygon away leaves the undercut pockets. An outline
// that each ray from an axis inside it meets just once gives an empty region.
Clip::PathsD radialShadowRegion(const Clip::PathD &polygon)
{
    // The union first resolves self-crossings and overlaps, so the fan and the final difference
    // work from the same clean outline.
    const Clip::PathsD united = Clip::Union({polygon}, Clip::FillRule::NonZero, kPrecision);
    Clip::PathsD fan;
    for (const Clip::PathD &path : united) {
        const std::size_t m = path.size();
        for (std::size_t i = 0; i < m; ++i) {
            const Clip::PointD &a = path[i];
            const Clip::PointD &b = path[(i + 1) % m];
            const double area = 0.5 * (a.x * b.y - b.x * a.y);
            // An edge that points straight at the axis spans no triangle.
            if (std::fabs(area) <= 1e-12)
                continue;
            // All triangles are turned counterclockwise. With mixed directions, overlapping ones
            // would add +1 and -1 to a winding of 0, and the NonZero union would leave a gap
            // there.
            if (area > 0)
                fan.push_back({{0.0, 0.0}, a, b});
            else
                fan.push_back({{0.0, 0.0}, b, a});
        }
    }
    const Clip::PathsD swept = Clip::Union(fan, Clip::FillRule::NonZero, kPrecision);
    return Clip::Difference(swept, united, Clip::FillRule::NonZero, kPrecision);
}

namespace {

// The pieces between sorted crossings (ts holds 0 and 1 too) whose middles lie inside.
template <typename Contains>
std::vector<std::pair<float, float>> piecesInside(std::vector<float> &ts, const Vec3f &p0,
                                                  float dx, float dy, Contains &&contains)
{
    // Crossings arrive in edge order, and this sorts the caller's list in place. Near-equal
    // values, as two edges sharing a vertex produce, are merged below.
    std::sort(ts.begin(), ts.end());
    std::vector<float> kept;
    for (float t : ts)
        if (kept.empty() || !(t - kept.back() <= 1e-6f))
            kept.push_back(t);
    std::vector<std::pair<float, float>> out;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        const float a = kept[i - 1], b = kept[i];
        if (!(b > a + 1e-6f))
            continue;
        // No region edge is crossed between neighbouring values, so the midpoint answers for the
        // whole piece. With 0, 0.25, 0.75, 1 and a region covering the middle half, the result is
        // the one pair (0.25, 0.75). Adjacent inside pieces are not merged here; loopRunsInRegion
        // joins them again.
        const float mid = 0.5f * (a + b);
        if (contains(p0[0] + mid * dx, p0[1] + mid * dy))
            out.emplace_back(a, b);
    }
    return out;
}

} // namespace

// Returns the parts of the segment p0 to p1 inside the region as fractions from 0 to 1. Just x and
// y count; z takes no part.
std::vector<std::pair<float, float>> edgeIntervalsInRegion(const Vec3f &p0, const Vec3f &p1,
                                                           const Clip::PathsD &region)
{
    const float dx = p1[0] - p0[0], dy = p1[1] - p0[1];
    std::vector<float> ts{0.0f, 1.0f};
    for (const Clip::PathD &path : region) {
        const std::size_t m = path.size();
        for (std::size_t j = 0; j < m; ++j) {
            const float qx = float(path[j].x), qy = float(path[j].y);
            const float ex = float(path[(j + 1) % m].x) - qx;
            const float ey = float(path[(j + 1) % m].y) - qy;
            const float den = ey * dx - ex * dy;
            // Parallel edges, those lying on the segment included, give no single crossing. The
            // edges that adjoin them supply the crossings at their ends.
            if (std::fabs(den) <= 1e-10f)
                continue;
            const float t = ((qx - p0[0]) * ey - (qy - p0[1]) * ex) / den;
            // Crossings at the segment's own ends are already in ts as 0 and 1.
            if (!(t > 1e-6f && t < 0.999999f))
                continue;
            const float u = ((qx - p0[0]) * dy - (qy - p0[1]) * dx) / den;
            // The edge range is slightly wider than 0 to 1 so that rounding cannot let a crossing
            // at a shared vertex slip past both edges.
            if (u >= -1e-6f && u <= 1.000001f)
                ts.push_back(t);
        }
    }
    return piecesInside(ts, p0, dx, dy,
                        [&](float x, float y) { return regionContains(region, x, y); });
}

std::vector<std::pair<float, float>> edgeIntervalsInRegion(const Vec3f &p0, const Vec3f &p1,
                                                           const RegionEdgeGrid &region)
{
    const float dx = p1[0] - p0[0], dy = p1[1] - p0[1];
    // The ends must be seeded here as well: without 0 and 1, the pieces before the first crossing
    // and after the last would be lost.
    std::vector<float> ts{0.0f, 1.0f};
    region.crossings(p0[0], p0[1], p1[0], p1[1], ts);
    return piecesInside(ts, p0, dx, dy,
                        [&](float x, float y) { return region.contains(x, y); });
}

namespace {

double segmentDistance(double px, double py, const Clip::PointD &a, const Clip::PointD &b)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    double t = 0.0;
    if (len2 > 0.0)
        t = std::clamp(((px - a.x) * ex + (py - a.y) * ey) / len2, 0.0, 1.0);
    return std::hypot(a.x + t * ex - px, a.y + t * ey - py);
}

// Unsigned distance to the outline, so a point deep inside the polygon also gets a positive value.
// An empty polygon gives infinity.
double distanceToPolygon(double x, double y, const Clip::PathD &polygon)
{
    double best = INFINITY;
    const std::size_t n = polygon.size();
    for (std::size_t j = 0; j < n; ++j)
        best = std::min(best, segmentDistance(x, y, polygon[j], polygon[(j + 1) % n]));
    return best;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a.
double cross(const Clip::PointD &o, const Clip::PointD &a, const Clip::PointD &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool segmentsMeet(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &c,
                  const Clip::PointD &d)
{
    // Segments whose bounding boxes are apart cannot meet. This also settles collinear segments
    // with a gap between them, which the sign test below would count as meeting.
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;
    const double d1 = cross(a, b, c), d2 = cross(a, b, d);
    const double d3 = cross(c, d, a), d4 = cross(c, d, b);
    // Touching or collinear pairs count as meeting: only a plainly simple path is trusted.
    return !((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0) || (d3 > 0 && d4 > 0) ||
             (d3 < 0 && d4 < 0));
}

// No two edges but neighbours meet. Long paths are not examined.
bool plainlySimple(const Clip::PathD &polygon)
{
    const std::size_t n = polygon.size();
    // The check compares pairs of edges, so the work grows with the square of n: 4000 points
    // already mean about 8 million pairs.
    if (n < 3 || n > 4000)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            // The first and last edges are neighbours through the closing point and always touch.
            if (i == 0 && j == n - 1)
                continue;
            if (segmentsMeet(polygon[i], polygon[i + 1], polygon[j], polygon[(j + 1) % n]))
                return false;
        }
    return true;
}

} // namespace

// Upper bound on how far from the polygon a point of the region can lie, used to skip levels that
// cannot yield a run. Negative infinity means no level can, and infinity means no bound is known
// and each level must be scanned; a doubtful case must therefore end in infinity.
double regionReachBound(const Clip::PathD &polygon, const Clip::PathsD &region,
                        const RegionEdgeGrid &grid, float spacing, float r)
{
    if (region.empty() || grid.empty())
        return -INFINITY;
    if (!plainlySimple(polygon))
        return INFINITY;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, far = 0.0;
    for (const Clip::PathD &path : region)
        for (const Clip::PointD &q : path) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
            far = std::max(far, std::hypot(q.x, q.y));
        }
    // The loops run along the stock circle too, where they are no distance from the polygon:
    // the region must stay clear inside it, chords and scan tolerance included.
    const double chord = double(spacing) + 0.01;
    // Written as a negated comparison so that a NaN also ends in the cautious answer.
    if (!(far + chord + 0.01 < double(r) * std::cos(3.14159265358979323846 / 360.0) - 1e-3))
        return INFINITY;
    x0 -= 1e-3;
    y0 -= 1e-3;
    x1 += 1e-3;
    y1 += 1e-3;
    // The distance from the polygon moves no faster than a point does, so reading it at grid
    // centres the scans count as inside, and along the region's edges, bounds it within the
    // grid's spacing everywhere a run could start: a point inside whose nearest centre is
    // outside lies within that spacing of an edge.
    const double w = x1 - x0, h = y1 - y0;
    // At least 0.25, and coarser for large regions to hold the scan near 20000 cells: a box of 200
    // by 100 gives a spacing of 1. The spacing is added to the result, so a coarser grid loosens
    // the bound.
    const double g = std::max(0.25, std::sqrt(w * h / 20000.0));
    const int nx = std::max(1, int(std::ceil(w / g))), ny = std::max(1, int(std::ceil(h / g)));
    double deepest = 0.0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x = x0 + (i + 0.5) * g, y = y0 + (j + 0.5) * g;
            if (grid.contains(float(x), float(y)))
                deepest = std::max(deepest, distanceToPolygon(x, y, polygon));
        }
    for (const Clip::PathD &path : region) {
        const std::size_t m = path.size();
        for (std::size_t j = 0; j < m; ++j) {
            const Clip::PointD &a = path[j], &b = path[(j + 1) % m];
            // Edges are sampled at steps no longer than g, with both ends included.
            const int pieces = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / g)));
            for (int k = 0; k <= pieces; ++k) {
                const double t = double(k) / pieces;
                deepest = std::max(deepest, distanceToPolygon(a.x + t * (b.x - a.x),
                                                              a.y + t * (b.y - a.y), polygon));
            }
        }
    }
    // A grown ring stays within its arcs' tolerance of the offset; the loop's chords cut
    // inside it by at most their length.
    return deepest + g + 1e-3 + chord + 0.01;
}

std::vector<ToolPose> loopRunsInRegion(const SliceLayer &slice, const std::vector<Vec3f> &loop,
                                       const Clip::PathsD &region, std::int32_t level,
                                       const SegmentIndex *index, const PlannerParams *params)
{
    if (loop.size() < 2 || region.empty())
        return {};
    // Builds the edge grid for this one loop. A caller with many loops on the same region should
    // build it once and use the overload below, as planClosedRoughingLoops does.
    return loopRunsInRegion(slice, loop, RegionEdgeGrid(region), level, index, params);
}

// Walks the loop edge by edge and emits a Transfer pose where a run enters the region, then a Cut
// pose at the end of each inside piece. The scan starts at loop[0], so a run that passes through
// that point comes out as two.
std::vector<ToolPose> loopRunsInRegion(const SliceLayer &slice, const std::vector<Vec3f> &loop,
                                       const RegionEdgeGrid &grid, std::int32_t level,
                                       const SegmentIndex *index, const PlannerParams *params)
{
    const std::size_t n = loop.size();
    if (n < 2 || grid.empty())
        return {};
    const bool ccw = loopWinding(loop) >= 0.0;
    std::vector<ToolPose> poses;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f &a = loop[i];
        const Vec3f &b = loop[(i + 1) % n];
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        const float len2 = dx * dx + dy * dy + dz * dz;
        if (!(len2 > 1e-12f))
            continue;
        const float len = std::sqrt(len2);
        // The normal lies to the right of travel on a counterclockwise loop and to the left
        // otherwise, which is outward in both cases: a bottom edge running toward +x on a
        // counterclockwise loop gets (0, -1).
        const float nx = ccw ? dy / len : -dy / len;
        const float ny = ccw ? -dx / len : dx / len;
        const float angle = std::atan2(ny, nx);
        for (const auto &[s, e] : edgeIntervalsInRegion(a, b, grid)) {
            Vec3f from, to;
            for (std::size_t k = 0; k < 3; ++k) {
                from[k] = a[k] + s * (b[k] - a[k]);
                to[k] = a[k] + e * (b[k] - a[k]);
            }
            bool fresh = poses.empty();
            if (!fresh) {
                const Vec3f &last = poses.back().cl;
                float d2 = 0.0f;
                for (std::size_t k = 0; k < 3; ++k)
                    d2 += (last[k] - from[k]) * (last[k] - from[k]);
                // A piece that begins within 1e-5 of the last pose continues the same run; the
                // limit is squared. Anything farther needs a new Transfer, or the tool would cut
                // across the gap.
                fresh = d2 > 1e-10f;
            }
            if (fresh) {
                ToolPose p;
                p.layer = slice.index;
                p.radial_layer = level;
                p.motion = MotionKind::Transfer;
                p.path_kind = PathKind::Roughing;
                p.cc = p.cl = from;
                p.dir = {nx, ny, 0.0f};
                p.angle = p.angle_unwrapped = angle;
                p.closing_link = 0;
                poses.push_back(p);
            }
            // Copying the last pose hands on the layer, level and path kind; just the motion,
            // position and direction change.
            ToolPose q = poses.back();
            q.motion = MotionKind::Cut;
            q.cc = q.cl = to;
            q.dir = {nx, ny, 0.0f};
            q.angle = q.angle_unwrapped = angle;
            poses.push_back(q);
        }
    }
    // Clearance is tested when both pointers are given; otherwise the runs are returned as found.
    if (index && params)
        return clearRunsOnly(poses, *index, *params);
    return poses;
}

// Returns the roughing poses of one slice, outermost ring first, or nothing when the path gives no
// polygon or, in the MiddleSlices form, no hidden pocket. The state keeps pointers into the slice,
// which must stay in place during the call.
std::vector<ToolPose> planClosedRoughingLoops(const SliceLayer &slice,
                                              const std::vector<ToolPose> &slicePath,
                                              const PlannerParams &params, float startAngle,
                                              const ClosedLoopModel &model, ClosedLoopForm form)
{
    const bool search = form != ClosedLoopForm::MiddleSlices;
    RoughingLoopState state;
    state.slice = &slice;
    state.params = params;
    for (const auto &contour : slice.contours)
        for (const AtomicSegment &s : contour)
            state.sliceSegments.push_back(&s);
    state.modelSegments = model.segments;
    state.modelIndex = model.index;
    state.envelopeRadius = model.envelopeRadius;
    state.topZ = model.topZ;
    state.stockCutterRadius = search ? model.stockCutterRadius : 0.0f;
    state.searchOrientations = search;
    SegmentIndex sliceIndex;
    sliceIndex.build(state.sliceSegments);
    // The tool reaches its radius into the neighbouring slices, so directions are tested
    // against the whole model where there is one.
    const SegmentIndex &directions = model.index ? *model.index : sliceIndex;

    Clip::PathD polygon = layerPathPolygon(slicePath);
    // Simplifying can leave fewer than three points, so the size is tested after it. The
    // Production form keeps the polygon point for point.
    if (form != ClosedLoopForm::Production && polygon.size() >= 4)
        polygon = Clip::SimplifyPath(polygon, 0.01, true);
    if (polygon.size() < 3)
        return {};
    Clip::PathsD region;
    std::optional<RegionEdgeGrid> grid;
    // The region and its grid exist in the MiddleSlices form alone; below, grid is dereferenced
    // just where search is false.
    if (!search) {
        region = radialShadowRegion(polygon);
        if (region.empty())
            return {};
        grid.emplace(region);
    }
    // Where the roughing tool's centre touches the part, when the path was planned with a
    // smaller tool.
    const float widen = std::max(0.0f, toolRadiusOf(params) - pathToolRadius(slicePath));

    const float stockCutter = model.stockCutterRadius;
    // Levels are distances from the part side, from the deepest stock inward. With u = 10, s = 3
    // and a = 0.5 the loop keeps 7 and 4, stops at 1 because that is not above 2, and then adds
    // 0.5. The stop rule avoids a thin last pass, and the gap down to a is at most one and a half
    // stepovers. The stepover must be above 0 for the loop to end.
    const float u = radialStockDepth(polygon, stockCutter);
    const float s = params.roughing_stepover_mm;
    const float a = params.roughing_finish_allowance_mm;
    std::vector<float> levels;
    for (float d = std::max(u - s, a); d > s / 2.0f + a; d -= s)
        levels.push_back(d);
    // With the middle-tool option the ring at the allowance is left out; the contour at the end of
    // the function takes its place.
    if (!params.middle_tool_innermost_contour)
        levels.push_back(a);
    const float h = params.roughing_segment_spacing_mm * 0.999f;
    state.currentAngle = startAngle;

    if (search) {
        std::vector<ToolPose> stock =
            orientClosedLoop(slice, resamplePathLoop(stockCircle(stockCutter, 360), slice.height, h),
                             state.currentAngle, params, directions, false, true);
        // Without an oriented stock loop the slice has no starting angle for its rings, so it is
        // either skipped whole or reported as an error.
        if (stock.empty()) {
            if (params.skip_unorientable_loops)
                return {};
            throw std::runtime_error(
                "Cylinder stock loop has no collision-free orientation in slice " +
                sliceText(slice));
        }
        for (ToolPose &p : stock)
            p.radial_layer = 0;
        state.path = std::move(stock);
        // The first ring is oriented starting from where the stock loop ended, so this must come
        // before the level loop.
        state.currentAngle = state.path.back().angle_unwrapped;
    }

    // Rings grown past every point of the hidden pockets have no runs in them.
    const double reach =
        search ? INFINITY : regionReachBound(polygon, region, *grid, h, stockCutter);
    std::int32_t k = 0;
    for (float level : levels) {
        // k advances for skipped levels too, so radial_layer always tells the ring's place in
        // levels.
        ++k;
        if (double(level + widen) > reach)
            continue;
        for (const std::vector<Vec3f> &loop :
             offsetLoopsInStock(slice, polygon, double(level + widen), h, stockCutter)) {
            std::vector<ToolPose> poses =
                search ? orientClosedLoop(slice, loop, state.currentAngle, params, directions,
                                          false, true)
                       : loopRunsInRegion(slice, loop, *grid, k, model.index, &params);
            // Finding no runs is normal in the MiddleSlices form, so an empty result is an error
            // just when whole loops are being oriented.
            if (poses.empty()) {
                if (!search || params.skip_unorientable_loops)
                    continue;
                throw std::runtime_error(
                    "Roughing loop has no collision-free closed orientation in slice " +
                    sliceText(slice));
            }
            for (ToolPose &p : poses)
                p.radial_layer = k;
            appendRoughingLoop(state, std::move(poses), false);
        }
    }

    if (params.middle_tool_innermost_contour) {
        bool any = false;
        // The innermost contour runs at the tool's own offset, with no allowance, and is tested
        // against this slice alone instead of the whole model.
        for (const std::vector<Vec3f> &loop :
             offsetLoopsInStock(slice, polygon, double(widen), h, stockCutter)) {
            std::vector<ToolPose> poses = orientClosedLoop(slice, loop, state.currentAngle, params,
                                                           sliceIndex, true, search);
            if (poses.empty())
                continue;
            for (ToolPose &p : poses)
                p.radial_layer = std::int32_t(levels.size()) + 1;
            appendRoughingLoop(state, std::move(poses), true);
            any = true;
        }
        // One oriented loop is enough, but having none is an error even when
        // skip_unorientable_loops is set.
        if (!any)
            throw std::runtime_error(
                "Middle-tool innermost contour has no closed orientation in slice " +
                sliceText(slice));
    }
    // A member of a local object is not moved by a plain return, so std::move saves copying the
    // path.
    return std::move(state.path);
}

// Stores pointers to the segments, not copies: the slices must outlive the result and must not be
// changed while it is in use.
ModelSegments modelSegmentsOf(const std::vector<SliceLayer> &slices)
{
    ModelSegments m;
    // Starts at the lowest float so that a model wholly below z = 0 still gets its true top.
    m.topZ = -FLT_MAX;
    for (const SliceLayer &slice : slices)
        for (const auto &contour : slice.contours)
            for (const AtomicSegment &s : contour) {
                m.segments.push_back(&s);
                m.envelopeRadius =
                    std::max(m.envelopeRadius, std::hypot(s.surfacePoint[0], s.surfacePoint[1]));
                m.topZ = std::max(m.topZ, s.boxMax[2]);
            }
    return m;
}

PlannerResult addClosedRoughingLoops(const PlannerParams &params, const PlannerResult &given)
{
    PlannerResult copy = given;
    // The pointers refer to the slices in copy, which is why only its poses are changed below.
    const ModelSegments model = modelSegmentsOf(copy.slices);
    SegmentIndex index;
    index.build(model.segments);
    copy.poses.clear();
    PlannerParams loops = params;
    // The innermost ring stays a full stepover from the given path, leaving that much for the
    // given poses to remove.
    loops.roughing_finish_allowance_mm = params.roughing_stepover_mm;
    loops.middle_tool_innermost_contour = false;
    const ClosedLoopModel m{&model.segments, &index, model.envelopeRadius, model.topZ,
                            given.cylinder_stock_cutter_radius_mm};
    for (const SliceLayer &slice : copy.slices) {
        std::vector<ToolPose> path;
        // Poses are picked by layer number and keep their order, so the given ones need not be
        // grouped by slice.
        for (const ToolPose &p : given.poses)
            if (p.layer == slice.index)
                path.push_back(p);
        if (path.empty())
            continue;
        const std::vector<ToolPose> rough = planClosedRoughingLoops(slice, path, loops, 0.0f, m);
        copy.poses.insert(copy.poses.end(), rough.begin(), rough.end());
    }
    // The count is taken before the given poses are added, so it is also the index of the first of
    // them.
    copy.roughing_pose_count = copy.poses.size();
    copy.poses.insert(copy.poses.end(), given.poses.begin(), given.poses.end());
    copy.finishing_pose_count = given.poses.size();
    return copy;
}

} // namespace fouraxis::radial

/*
 * Turns a triangle mesh into layers of closed contours made of short segments, one layer per
 * cutting height. One builder takes the sliced edges as they are. The other grows the contours
 * outward in the slice plane by the tool radius, resamples the grown loops at an even spacing and
 * looks up the nearest contour point for each piece, so that a segment pairs a surface point with
 * a tool centre. Both leave out levels that yield no contour, so a layer's position in the result
 * can differ from its index.
 */
#include "internal/SliceLayers.h"

#include <geometry/Clipper.h>

#include <algorithm>
#include <cmath>

namespace fouraxis::radial {

namespace {

float dist2(const Vec3f &a, const Vec3f &b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}

Vec3f mid(const Vec3f &a, const Vec3f &b)
{
    return {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
}

AtomicSegment segmentBetween(const Vec3f &a, const Vec3f &b)
{
    AtomicSegment s;
    s.start = a;
    s.end = b;
    for (std::size_t i = 0; i < 3; ++i) {
        s.boxMin[i] = std::min(a[i], b[i]);
        s.boxMax[i] = std::max(a[i], b[i]);
    }
    return s;
}

LevelContours sliceAlongZ(const PlannerMesh &mesh, float spacing, float tolerance)
{
    const MeshSlicer slicer({0.0f, 0.0f, 1.0f}, spacing, tolerance);
    return slicer.slice(mesh.triangles);
}

} // namespace

std::vector<SliceLayer> buildSliceLayers(const PlannerMesh &mesh, float spacing, float tolerance)
{
    // With the floor as the first argument of std::max, a NaN setting also falls back to the
    // floor.
    const LevelContours levels =
        sliceAlongZ(mesh, std::max(0.001f, spacing), std::max(0.0001f, tolerance));
    std::vector<SliceLayer> out;
    for (const auto &[index, polylines] : levels) {
        SliceLayer layer;
        layer.index = index;
        // Taking front() is valid because the slicer makes no entry for a level without polylines.
        layer.height = polylines.front().empty() ? 0.0f : polylines.front().front()[2];
        for (const SlicePolyline &line : polylines) {
            if (line.size() < 2)
                continue;
            std::vector<AtomicSegment> contour;
            const std::size_t n = line.size();
            // The modulo joins the last point to the first. A closed polyline already repeats its
            // first point, so that edge has no length and is dropped below; an open polyline gains
            // a real closing edge.
            for (std::size_t i = 0; i < n; ++i) {
                const Vec3f &a = line[i];
                const Vec3f &b = line[(i + 1) % n];
                // The limit is a squared length: edges up to 1e-7 long are dropped.
                if (dist2(a, b) <= 1e-14f)
                    continue;
                AtomicSegment s = segmentBetween(a, b);
                s.surfacePoint = mid(a, b);
                contour.push_back(std::move(s));
            }
            if (!contour.empty())
                layer.contours.push_back(std::move(contour));
        }
        if (!layer.contours.empty())
            out.push_back(std::move(layer));
    }
    return out;
}

namespace {

// Edge i of a polyline of two points or more, to its successor, the last to the first.
Vec3f closestPointOnEdge(const Vec3f &x, const SlicePolyline &line, std::size_t i)
{
    const Vec3f &a = line[i];
    const Vec3f &b = line[(i + 1) % line.size()];
    const Vec3f ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // The negated test also catches NaN, so the division below never sees a zero or undefined
    // length.
    if (!(l2 > 1e-16f))
        return a;
    float t = ((x[0] - a[0]) * ab[0] + (x[1] - a[1]) * ab[1] + (x[2] - a[2]) * ab[2]) / l2;
    t = std::clamp(t, 0.0f, 1.0f);
    return {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
}

} // namespace

// Plain scan over every edge. The strict comparison keeps the first edge on a tie, and x itself
// comes back when no polyline has two points.
Vec3f closestPointOnContours(const Vec3f &x, const std::vector<SlicePolyline> &polylines)
{
    Vec3f best = x;
    float bestD = INFINITY;
    for (const SlicePolyline &line : polylines) {
        if (line.size() < 2)
            continue;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Vec3f c = closestPointOnEdge(x, line, i);
            const float d = dist2(c, x);
            if (d < bestD) {
                bestD = d;
                best = c;
            }
        }
    }
    return best;
}

ContourNearestPoints::ContourNearestPoints(const std::vector<SlicePolyline> &polylines)
    : m_polylines(polylines), m_tree(layerplanner::collectContourSegments(polylines))
{
    // The tree numbers the edges as the scan meets them, so the lowest number wins a tie there too.
    std::int64_t next = 0;
    m_firstEdge.reserve(polylines.size());
    for (const SlicePolyline &line : polylines) {
        // Polylines of 3, 1 and 4 points get the first edges 0, 3 and 3: a polyline too short for
        // an edge shares its number with its successor.
        m_firstEdge.push_back(next);
        if (line.size() >= 2)
            next += std::int64_t(line.size());
    }
}

Vec3f ContourNearestPoints::closestPoint(const Vec3f &x) const
{
    // Stays -1 when the tree finds no edge; the point is then returned unchanged, as the scan
    // does.
    std::int64_t id = -1;
    m_tree.nearestPoint(x, &id);
    if (id < 0)
        return x;
    // The tree's distances match the scan's; the point is taken again with the scan's own
    // arithmetic, which may differ in the sign of a zero.
    const auto line = std::size_t(std::upper_bound(m_firstEdge.begin(), m_firstEdge.end(), id) -
                                  m_firstEdge.begin() - 1);
    return closestPointOnEdge(x, m_polylines[line], std::size_t(id - m_firstEdge[line]));
}

// Returns points evenly spaced along the closed loop, starting at p[0] and without repeating it at
// the end. The count is rounded up, so the gap does not exceed s unless the cap applies: a
// perimeter of 10 at spacing 3 gives 4 points, 2.5 apart. Loops of two points or fewer, or of
// almost no length, give an empty result.
std::vector<Vec3f> resampleClosedLoop(const std::vector<Vec3f> &p, float s)
{
    const std::size_t n = p.size();
    if (n <= 2)
        return {};
    std::vector<float> len(n);
    float total = 0.0f;
    for (std::size_t j = 0; j < n; ++j) {
        len[j] = std::sqrt(dist2(p[j], p[(j + 1) % n]));
        total += len[j];
    }
    if (!(total > 1e-8f))
        return {};
    const float count = std::ceil(total / s);
    // A spacing far below the perimeter would ask for more points than memory holds.
    const std::size_t m = std::max<std::size_t>(3, count < 1e8f ? static_cast<std::size_t>(count)
                                                                : static_cast<std::size_t>(1e8));
    std::vector<Vec3f> out;
    out.reserve(m);
    std::size_t k = 0;
    float d = 0.0f, c = len[0];
    for (std::size_t l = 0; l < m; ++l) {
        // Computed from l instead of a running sum, so rounding errors do not build up around the
        // loop.
        const float a = (total / float(m)) * float(l);
        // d and c are the distances at the start and end of edge k. Since a only grows, k never
        // steps back and one pass is enough. Edges of 3, 4 and 5 with three samples: a = 4 moves
        // to edge 1 with d = 3 and c = 7, so g = 0.25. The bound on k keeps a rounded-up a on the
        // closing edge.
        while (k + 1 < n && a > c) {
            ++k;
            d = c;
            c += len[k];
        }
        float g = len[k] <= 1e-8f ? 0.0f : std::clamp((a - d) / len[k], 0.0f, 1.0f);
        const Vec3f &u = p[k];
        const Vec3f &v = p[(k + 1) % n];
        out.push_back(
            {u[0] * (1 - g) + v[0] * g, u[1] * (1 - g) + v[1] * g, u[2] * (1 - g) + v[2] * g});
    }
    return out;
}

std::vector<Vec3f> resamplePathLoop(const Clip::PathD &path, float z, float spacing)
{
    std::vector<Vec3f> loop;
    loop.reserve(path.size());
    // The offsetting works in X and Y alone, so the level's height is put back here.
    for (const Clip::PointD &q : path)
        loop.push_back({float(q.x), float(q.y), z});
    return resampleClosedLoop(loop, spacing);
}

std::vector<std::vector<Vec3f>> offsetSliceContours(const std::vector<SlicePolyline> &polylines,
                                                    const PlannerParams &params, float z,
                                                    float extraOffset)
{
    Clip::PathsD work;
    for (const SlicePolyline &line : polylines) {
        Clip::PathD path;
        for (const Vec3f &p : line) {
            const Clip::PointD q{double(p[0]), double(p[1])};
            if (path.empty()) {
                path.push_back(q);
                continue;
            }
            const double dx = q.x - path.back().x, dy = q.y - path.back().y;
            // Compares with the last point kept, not the last one read, so a run of tiny steps
            // cannot vanish as a whole.
            if (dx * dx + dy * dy > 1e-16)
                path.push_back(q);
        }
        if (path.size() >= 2) {
            const double dx = path.back().x - path.front().x;
            const double dy = path.back().y - path.front().y;
            // The path is closed implicitly, so the repeated first point would only add an edge of
            // no length.
            if (dx * dx + dy * dy <= 1e-12)
                path.pop_back();
        }
        if (path.size() >= 3)
            work.push_back(std::move(path));
    }
    std::vector<std::vector<Vec3f>> out;
    if (work.empty())
        return out;
    // A negative extra offset counts as zero: a tip radius of 1.5 with -0.2 gives 1.502.
    const double delta =
        double(params.tool_tip_radius_mm) + std::max(double(extraOffset), 0.0) + 0.002;
    // Neighbouring outlines can merge and narrow holes can close, so the grown loops need not
    // match the input one to one. The caller therefore finds surface points by distance, not by
    // position.
    const Clip::PathsD grown = Clip::InflatePaths(work, delta, Clip::JoinType::Round,
                                                  Clip::EndType::Polygon, 2.0, 6, 0.0005);
    for (const Clip::PathD &path : grown) {
        std::vector<Vec3f> loop = resamplePathLoop(path, z, params.atomic_spacing_mm);
        if (loop.size() > 2)
            out.push_back(std::move(loop));
    }
    return out;
}

std::vector<SliceLayer> buildOffsetSliceLayers(const PlannerMesh &mesh, const PlannerParams &params,
                                               float extraOffset)
{
    const LevelContours levels = sliceAlongZ(mesh, std::max(0.0001f, params.layer_height_mm),
                                             std::max(0.0001f, params.geometry_tolerance_mm));
    std::vector<SliceLayer> out;
    for (const auto &[index, polylines] : levels) {
        const float z = polylines.front().empty() ? 0.0f : polylines.front().front()[2];
        SliceLayer layer;
        layer.index = index;
        const ContourNearestPoints nearest(polylines);
        for (const std::vector<Vec3f> &loop :
             offsetSliceContours(polylines, params, z, extraOffset)) {
            std::vector<AtomicSegment> contour;
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Vec3f &p = loop[i];
                const Vec3f &q = loop[(i + 1) % n];
                const Vec3f m = mid(p, q);
                // Both ends are moved onto the contour, so the segment and its box describe the
                // part's surface, while centerPoint below stays on the grown loop.
                AtomicSegment s = segmentBetween(nearest.closestPoint(p), nearest.closestPoint(q));
                s.surfacePoint = nearest.closestPoint(m);
                s.centerPoint = m;
                Vec3f d{m[0] - s.surfacePoint[0], m[1] - s.surfacePoint[1],
                        m[2] - s.surfacePoint[2]};
                // With the midpoint practically on the contour there is no usable direction, so
                // the right-hand perpendicular of p to q stands in. For p = (0, 0) and q = (1, 0)
                // it is (0, -1), which points outward on a counter-clockwise loop.
                if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 1e-12f)
                    d = {q[1] - p[1], -(q[0] - p[0]), 0.0f};
                const float l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                if (l2 <= 1e-12f)
                    continue;
                const float l = std::sqrt(l2);
                // Unit vector from the surface point towards the tool centre, except where the
                // perpendicular stood in.
                s.normal = {d[0] / l, d[1] / l, d[2] / l};
                contour.push_back(std::move(s));
            }
            // Skipped segments can leave fewer than three, too few for a closed contour. The
            // height is set only here, which suffices because a layer without contours is not
            // returned.
            if (contour.size() >= 3) {
                layer.height = contour.front().surfacePoint[2];
                layer.contours.push_back(std::move(contour));
            }
        }
        if (!layer.contours.empty())
            out.push_back(std::move(layer));
    }
    return out;
}

} // namespace fouraxis::radial

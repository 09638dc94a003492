/*
 * Turns the contours of a slice into the atom layers the planner works on. For planning, the
 * contours are grown by the tip radius and a small clearance and resampled, and each chord of the
 * result becomes an atom whose contact points are looked up on the original contour through a tree
 * of its segments. For collision, the original edges become atoms directly. Contours are closed
 * loops throughout, with the edge from last to first point implied, and loops left with fewer than
 * three points or atoms are dropped.
 */
#include "internal/AtomLayers.h"

#include "internal/AngleHelpers.h"
#include "internal/SliceFrame.h"

#include "../layers/internal/PlaneFrame.h"
#include "../radial/internal/SliceLayers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fouraxis::layerplanner {

namespace {

using Clock = std::chrono::steady_clock;

// No layer needs more atoms than this; a spacing far below the contour asks for memory.
constexpr float kMaxSamples = 1e8f;

float distance2(const Vec3f &a, const Vec3f &b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

double atomSecondsSince(Clock::time_point t0)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count()) /
           1e9;
}

} // namespace

// Numbers the edges in contour order across all contours; nearest uses that number to settle ties.
// A repeated point gives an edge of no length, which closestPointOnSegment treats as a point.
std::vector<ContourSegment> collectContourSegments(const std::vector<Contour3f> &contours)
{
    std::vector<ContourSegment> out;
    std::int64_t id = 0;
    for (const Contour3f &c : contours) {
        if (c.size() < 2)
            continue;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Vec3f &a = c[i];
            const Vec3f &b = c[(i + 1) % c.size()];
            ContourSegment s;
            s.start = a;
            s.direction = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            s.length_squared = s.direction[0] * s.direction[0] + s.direction[1] * s.direction[1] +
                               s.direction[2] * s.direction[2];
            for (int k = 0; k < 3; ++k) {
                s.box_min[k] = std::fmin(a[k], b[k]);
                s.box_max[k] = std::fmax(a[k], b[k]);
            }
            s.id = id++;
            out.push_back(s);
        }
    }
    return out;
}

// Takes the segments over and reorders them while building; their ids keep the original order.
ContourSegmentBvh::ContourSegmentBvh(std::vector<ContourSegment> segments)
    : m_segments(std::move(segments))
{
    if (!m_segments.empty())
        build(0, std::int64_t(m_segments.size()));
}

// Makes the node over segments first to end, end excluded, then its two halves. The range must not
// be empty; eight segments or fewer stay a leaf.
std::int32_t ContourSegmentBvh::build(std::int64_t first, std::int64_t end)
{
    Node node;
    node.box_min = m_segments[std::size_t(first)].box_min;
    node.box_max = m_segments[std::size_t(first)].box_max;
    for (std::int64_t i = first + 1; i < end; ++i)
        for (int k = 0; k < 3; ++k) {
            node.box_min[k] = std::fmin(node.box_min[k], m_segments[std::size_t(i)].box_min[k]);
            node.box_max[k] = std::fmax(node.box_max[k], m_segments[std::size_t(i)].box_max[k]);
        }
    // A rounded a + t (b - a) may fall an ulp or two outside its edge's box; padding the node
    // keeps the prune from dropping the point a full scan would pick.
    for (int k = 0; k < 3; ++k) {
        // The pad grows with the coordinate, as float steps do: at 100 it is 0.0001, where
        // neighbouring floats lie about 0.000008 apart.
        const float pad = 1e-6f * std::fmax(std::fabs(node.box_min[k]), std::fabs(node.box_max[k]));
        node.box_min[k] -= pad;
        node.box_max[k] += pad;
    }
    node.first = first;
    node.end = end;
    const auto index = std::int32_t(m_nodes.size());
    m_nodes.push_back(node);
    if (end - first <= 8)
        return index;
    const float ex = node.box_max[0] - node.box_min[0];
    const float ey = node.box_max[1] - node.box_min[1];
    const float ez = node.box_max[2] - node.box_min[2];
    const int axis = (ey > ex && ey >= ez) ? 1 : (ez > ex && ez > ey) ? 2 : 0;
    const std::int64_t mid = first + (end - first) / 2;
    std::nth_element(m_segments.begin() + first, m_segments.begin() + mid, m_segments.begin() + end,
                     [axis](const ContourSegment &a, const ContourSegment &b) {
                         return a.box_min[axis] + a.box_max[axis] <
                                b.box_min[axis] + b.box_max[axis];
                     });
    const std::int32_t left = build(first, mid);
    const std::int32_t right = build(mid, end);
    // Filled in by index after both calls, because they append to m_nodes and may move it.
    m_nodes[std::size_t(index)].left = left;
    m_nodes[std::size_t(index)].right = right;
    return index;
}

// Improves best, bestD2 and bestId from the subtree at n; the caller sets them to the starting
// values before the first call.
void ContourSegmentBvh::nearest(std::int32_t n, const Vec3f &q, Vec3f &best, float &bestD2,
                                std::int64_t &bestId) const
{
    const Node &node = m_nodes[std::size_t(n)];
    // A node at exactly the best distance is still searched, as it may hold an equally near
    // segment with a lower id.
    if (bestD2 < pointBoxDistanceSquared(q, node.box_min, node.box_max))
        return;
    if (node.left >= 0) {
        const Node &l = m_nodes[std::size_t(node.left)];
        const Node &r = m_nodes[std::size_t(node.right)];
        const float dl = pointBoxDistanceSquared(q, l.box_min, l.box_max);
        const float dr = pointBoxDistanceSquared(q, r.box_min, r.box_max);
        // Going to the nearer child first shrinks the best distance early, so the other child is
        // more often skipped.
        const bool rightFirst = dr < dl;
        nearest(rightFirst ? node.right : node.left, q, best, bestD2, bestId);
        nearest(rightFirst ? node.left : node.right, q, best, bestD2, bestId);
        return;
    }
    for (std::int64_t i = node.first; i < node.end; ++i) {
        const ContourSegment &s = m_segments[std::size_t(i)];
        const Vec3f c = closestPointOnSegment(q, s.start, s.direction, s.length_squared);
        const float d2 = distance2(q, c);
        // Equal distances go to the lowest id, so the answer doesn't depend on how the tree
        // happened to order its segments. At a corner shared by edges 4 and 5, edge 4 is reported.
        if (d2 < bestD2 || (d2 == bestD2 && s.id < bestId)) {
            best = c;
            bestD2 = d2;
            bestId = s.id;
        }
    }
}

// With no segments the query itself comes back and the id is -1.
Vec3f ContourSegmentBvh::nearestPoint(const Vec3f &query, std::int64_t *id) const
{
    Vec3f best = query;
    float bestD2 = std::numeric_limits<float>::infinity();
    std::int64_t bestId = -1;
    if (!m_nodes.empty())
        nearest(0, query, best, bestD2, bestId);
    if (id)
        *id = bestId;
    return best;
}

// Places points along a closed loop. Per edge, every corner is kept and each edge is divided
// evenly on its own; otherwise radial::resampleClosedLoop does the sampling. Fewer than three
// points give an empty loop.
Contour3f resampleClosedContour(const Contour3f &p, float spacing, bool perEdge)
{
    const std::size_t n = p.size();
    if (n < 3)
        return {};
    if (!perEdge)
        return radial::resampleClosedLoop(p, spacing);
    Contour3f out;
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f &a = p[i];
        const Vec3f &b = p[(i + 1) % n];
        const float len = std::sqrt(distance2(a, b));
        if (!(len > 1e-8f))
            continue; // also a NaN edge: it has no length to sample
        // Rounded up, so no step exceeds the spacing: an edge of 2.5 at spacing 1 gets three
        // steps. A spacing of 0 gives infinity here, which the limit below refuses before it is
        // converted to an integer.
        const float k = std::max(1.0f, std::ceil(len / spacing));
        total += k;
        if (!(total <= kMaxSamples))
            throw std::invalid_argument("Contour resampling needs more points than memory holds");
        const auto steps = std::size_t(k);
        for (std::size_t j = 0; j < steps; ++j) {
            // t never reaches 1; the end of the edge is the first point of the next one, so
            // corners are not doubled.
            const float t = float(j) / float(steps);
            out.push_back(
                {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
        }
    }
    return out;
}

// Grows the slice's contours to where the tool's centre may run and samples them at the atom
// spacing. Only x and y of the input are used; all points of the result get the given height.
std::vector<Contour3f> compensateLayerContours(const std::vector<Contour3f> &contours,
                                               const SlicePlannerParams &params, float height)
{
    Clip::PathsD paths;
    for (const Contour3f &c : contours) {
        Clip::PathD path;
        for (const Vec3f &v : c) {
            const Clip::PointD q{double(v[0]), double(v[1])};
            if (!path.empty()) {
                const double dx = q.x - path.back().x, dy = q.y - path.back().y;
                // Points closer than 1e-8 to the last one kept are dropped, which removes edges
                // without a direction.
                if (dx * dx + dy * dy <= 1e-16)
                    continue;
            }
            path.push_back(q);
        }
        if (path.size() >= 2) {
            const double dx = path.back().x - path.front().x, dy = path.back().y - path.front().y;
            // A contour that repeats its first point at the end is reduced to the implied closing
            // edge.
            if (dx * dx + dy * dy <= 1e-12)
                path.pop_back();
        }
        if (path.size() >= 3)
            paths.push_back(std::move(path));
    }
    const Clip::PathsD grown =
        layerclip::inflateRegions(paths, double(params.tool_tip_radius_mm) + 0.002);
    // Tapered finishing tools keep the corners of the grown contour; other tools are sampled round
    // the whole loop.
    const bool perEdge = params.isFinish() && (params.tool.kind == tridexel::TaperedBallEnd ||
                                               params.tool.kind == tridexel::TaperedFlatEnd);
    std::vector<Contour3f> out;
    for (const Clip::PathD &path : grown) {
        Contour3f c;
        c.reserve(path.size());
        for (const Clip::PointD &q : path)
            c.push_back({float(q.x), float(q.y), height});
        Contour3f sampled = resampleClosedContour(c, params.atomic_spacing_mm, perEdge);
        if (sampled.size() > 2)
            out.push_back(std::move(sampled));
    }
    return out;
}

// Builds the atoms whose accessibility is computed. Seconds are added to what the two counters
// already hold, so one pair can sum several layers; either may be null.
AtomLayer BuildPlanningLayer(std::int32_t sliceIndex, const std::vector<Contour3f> &contours,
                             const SlicePlannerParams &params, double *compensationSeconds,
                             double *mappingSeconds)
{
    AtomLayer layer;
    layer.slice_index = sliceIndex;
    // The first point's height stands for the whole slice; without one it is 0.
    const float h0 =
        !contours.empty() && !contours.front().empty() ? contours.front().front()[2] : 0.0f;
    const auto t0 = Clock::now();
    const std::vector<Contour3f> compensated = compensateLayerContours(contours, params, h0);
    if (compensationSeconds)
        *compensationSeconds += atomSecondsSince(t0);
    const auto t1 = Clock::now();
    const ContourSegmentBvh tree(collectContourSegments(contours));
    // The same distance compensateLayerContours grows by. The two must stay equal, or the
    // correction of the midpoints below would aim at another contour.
    const float offset = params.tool_tip_radius_mm + 0.002f;
    for (const Contour3f &c : compensated) {
        std::vector<ContourAtom> atoms;
        atoms.reserve(c.size());
        const std::size_t n = c.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3f &P = c[i];
            const Vec3f &Q = c[(i + 1) % n];
            const Vec3f M{(P[0] + Q[0]) / 2.0f, (P[1] + Q[1]) / 2.0f, (P[2] + Q[2]) / 2.0f};
            ContourAtom atom;
            atom.contact_start = tree.nearestPoint(P);
            atom.contact_end = tree.nearestPoint(Q);
            atom.contact_mid = tree.nearestPoint(M);
            atom.offset_mid = M;
            Vec3f d{M[0] - atom.contact_mid[0], M[1] - atom.contact_mid[1],
                    M[2] - atom.contact_mid[2]};
            const bool fromContact = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 1e-12f;
            // The midpoint lies on the contour itself, so no normal follows from the contact. The
            // chord's right-hand side is used, which is the outside of a counterclockwise loop: a
            // chord along +x gives -y.
            if (!fromContact)
                d = {Q[1] - P[1], -(Q[0] - P[0]), 0.0f};
            const float l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            // The chord has no length either; without a normal there is no atom.
            if (l2 <= 1e-12f)
                continue;
            const float l = std::sqrt(l2);
            atom.normal = {d[0] / l, d[1] / l, d[2] / l};
            // A chord across a rounded corner of the grown contour has its midpoint nearer the
            // part than the offset; a ball centred there would cut the corner by the chord's
            // sagitta, so the midpoint goes back out to the offset along its normal.
            if (fromContact && l < offset)
                for (std::size_t k = 0; k < 3; ++k)
                    atom.offset_mid[k] = atom.contact_mid[k] + offset * atom.normal[k];
            atoms.push_back(std::move(atom));
        }
        if (atoms.size() >= 3) {
            // Taken from the contact, and overwritten by each loop kept; the contours of a slice
            // share one height.
            layer.height = atoms.front().contact_mid[2];
            layer.contours.push_back(std::move(atoms));
        }
    }
    if (mappingSeconds)
        *mappingSeconds += atomSecondsSince(t1);
    return layer;
}

// Makes each edge of the part's contour an atom, without growing or resampling it. No normal is
// set, so the result serves as the collision side of accessibilityAgainstLayer, not as the layer
// whose directions are computed.
AtomLayer BuildMaterialCollisionLayer(std::int32_t sliceIndex,
                                      const std::vector<Contour3f> &contours)
{
    AtomLayer layer;
    layer.slice_index = sliceIndex;
    for (const Contour3f &c : contours) {
        Contour3f kept;
        kept.reserve(c.size());
        for (const Vec3f &p : c)
            if (kept.empty() || distance2(kept.back(), p) > 1e-12f)
                kept.push_back(p);
        if (kept.size() >= 2 && distance2(kept.back(), kept.front()) <= 1e-12f)
            kept.pop_back();
        if (kept.size() <= 2)
            continue;
        std::vector<ContourAtom> atoms;
        atoms.reserve(kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            ContourAtom atom;
            atom.contact_start = kept[i];
            atom.contact_end = kept[(i + 1) % kept.size()];
            atom.contact_mid = {(atom.contact_start[0] + atom.contact_end[0]) / 2.0f,
                                (atom.contact_start[1] + atom.contact_end[1]) / 2.0f,
                                (atom.contact_start[2] + atom.contact_end[2]) / 2.0f};
            // No offset applies to material, so the middle of the edge serves for both.
            atom.offset_mid = atom.contact_mid;
            atoms.push_back(std::move(atom));
        }
        layer.height = atoms.front().contact_mid[2];
        layer.contours.push_back(std::move(atoms));
    }
    return layer;
}

std::vector<Contour3f> transformContours(const PlanningFrame &frame,
                                         const std::vector<Contour3f> &contours)
{
    std::vector<Contour3f> out;
    out.reserve(contours.size());
    for (const Contour3f &c : contours) {
        Contour3f t;
        t.reserve(c.size());
        for (const Vec3f &p : c) {
            // Rotates first, then shifts: the translation is given in the target frame. Contours
            // and points keep their order and number, even empty contours.
            const Vec3f r = applyRotation(frame.rotation, p);
            t.push_back({r[0] + frame.translation[0], r[1] + frame.translation[1],
                         r[2] + frame.translation[2]});
        }
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace fouraxis::layerplanner

/*
 * Decides whether a tool at a pose, or moved along a line, keeps clear of a triangle mesh. A model
 * holds either a prepared mesh geometry, tested by the shared planning routines, or a triangle
 * list under a box tree, tested against capsules that stand for the tool. Model and capsules must
 * therefore be built from the same tool. A model with no geometry answers that nothing is clear.
 * Link checks sample poses along the move, while path screening tests whole segment sweeps in
 * parallel, and its keeping variant repeats that with an enlarged tool.
 */
#include "internal/MiddleCollisionModel.h"

#include "../collision/internal/SweepChecks.h"
#include "../collision/ToolBody.h"
#include "../collision/internal/ToolPoseQuery.h"
#include "../internal/Numbers.h"
#include "../internal/ParallelItems.h"
#include "../layer_planner/internal/AtomToolTests.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

namespace fouraxis::middletool {

using detail::kPi;

namespace {

Point3d sub(const Point3d &a, const Point3d &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Point3d add(const Point3d &a, const Point3d &b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Point3d scale(double s, const Point3d &a)
{
    return {s * a[0], s * a[1], s * a[2]};
}
double dot(const Point3d &a, const Point3d &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Point3d cross(const Point3d &a, const Point3d &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm2(const Point3d &a)
{
    return dot(a, a);
}
// A zero vector comes back unchanged instead of being divided by zero.
Point3d normalised(const Point3d &a)
{
    const double l = std::sqrt(norm2(a));
    return l > 0 ? scale(1 / l, a) : a;
}

bool segmentCrossesTriangle(const Point3d &p0, const Point3d &p1, const Point3d &a,
                            const Point3d &b, const Point3d &c)
{
    const Point3d e = sub(p1, p0);
    const Point3d n = cross(sub(b, a), sub(c, a));
    const double det = dot(e, n);
    // A parallel segment or a triangle without area counts as no crossing. The distance functions
    // still find contact within the plane, through their end point and edge tests.
    if (std::fabs(det) <= 1e-12)
        return false;
    // t is the fraction of the segment at which it meets the triangle's plane; outside 0 to 1 the
    // plane lies beyond an end.
    const double t = dot(sub(a, p0), n) / det;
    if (t < 0 || t > 1)
        return false;
    const Point3d q = add(p0, scale(t, e));
    // Signed volumes of the three sub-triangles against the normal.
    const double u = dot(cross(sub(b, q), sub(c, q)), n);
    const double v = dot(cross(sub(c, q), sub(a, q)), n);
    const double w = dot(cross(sub(a, q), sub(b, q)), n);
    return u >= 0 && v >= 0 && w >= 0;
}

// The tests' common frame of one capsule placement.
struct Query
{
    Point3d boxMin, boxMax;
    // The tool direction and one axis square to it. lo and hi bound the grown shape along each,
    // which is tighter than the box when the tool stands at an angle to x and y.
    Point3d axes[2];
    double lo[2], hi[2];
};

// Takes the corner points of a capsule's axis, two for a pose or four for a sweep, and widens
// every bound by the radius so that the bounds enclose the whole capsule.
Query makeQuery(const Point3d *corners, int count, const Point3d &d, double radius)
{
    Query q;
    for (int c = 0; c < 3; ++c) {
        q.boxMin[std::size_t(c)] = DBL_MAX;
        q.boxMax[std::size_t(c)] = -DBL_MAX;
    }
    for (int i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            q.boxMin[c] = std::min(q.boxMin[c], corners[i][c]);
            q.boxMax[c] = std::max(q.boxMax[c], corners[i][c]);
        }
    for (std::size_t c = 0; c < 3; ++c) {
        q.boxMin[c] -= radius;
        q.boxMax[c] += radius;
    }
    q.axes[0] = d;
    // The cross product with z vanishes when d runs along z, so y takes over there. For d = (1, 0,
    // 0) the second axis is (0, -1, 0).
    q.axes[1] = normalised(std::fabs(d[2]) >= 0.9 ? cross(d, {0, 1, 0}) : cross(d, {0, 0, 1}));
    for (int k = 0; k < 2; ++k) {
        q.lo[k] = DBL_MAX;
        q.hi[k] = -DBL_MAX;
        for (int i = 0; i < count; ++i) {
            const double s = dot(corners[i], q.axes[k]);
            q.lo[k] = std::min(q.lo[k], s);
            q.hi[k] = std::max(q.hi[k], s);
        }
        q.lo[k] -= radius;
        q.hi[k] += radius;
    }
    return q;
}

bool boxesOverlap(const Point3d &amin, const Point3d &amax, const Point3d &bmin,
                  const Point3d &bmax)
{
    for (std::size_t c = 0; c < 3; ++c)
        if (amax[c] < bmin[c] || bmax[c] < amin[c])
            return false;
    return true;
}

// A coarse filter that may keep a node the capsule misses; the exact distance test on the
// triangles settles those.
bool nodeMayMeet(const ModelTreeNode &node, const Query &q)
{
    if (!boxesOverlap(node.boxMin, node.boxMax, q.boxMin, q.boxMax))
        return false;
    const Point3d centre = scale(0.5, add(node.boxMin, node.boxMax));
    const Point3d half = scale(0.5, sub(node.boxMax, node.boxMin));
    for (int k = 0; k < 2; ++k) {
        const Point3d &axis = q.axes[k];
        const double c = dot(centre, axis);
        // r is half the width of the box as seen along the axis: half sizes (1, 2, 3) on axis
        // (0.6, 0.8, 0) give 0.6 + 1.6 = 2.2.
        const double r = half[0] * std::fabs(axis[0]) + half[1] * std::fabs(axis[1]) +
                         half[2] * std::fabs(axis[2]);
        // The slack grows with the size of the numbers, so that rounding does not discard a box
        // that just touches.
        const double tol = (std::fabs(c) + 1 + r + std::fabs(q.lo[k]) + std::fabs(q.hi[k])) * 1e-10;
        if (c + r + tol < q.lo[k] || c - r - tol > q.hi[k])
            return false;
    }
    return true;
}

// Walks the tree for the triangles near the query; hit(triangle) decides each.
template <typename Hit> bool treeHits(const MiddleCollisionModel &model, const Query &q, Hit &&hit)
{
    // buildTree halves its range each time, so the depth grows with the logarithm of the triangle
    // count. The walk keeps at most one waiting sibling per level, which stays far below 128.
    std::int32_t stack[128];
    int top = 0;
    // root is set only when there are triangles, so callers must turn away an empty list before
    // they walk the tree.
    stack[top++] = model.root;
    while (top > 0) {
        const ModelTreeNode &node = model.nodes[std::size_t(stack[--top])];
        if (!nodeMayMeet(node, q))
            continue;
        // A negative left child marks a leaf, whose triangles are the range from first up to, but
        // not including, end.
        if (node.left < 0) {
            for (std::uint64_t i = node.first; i < node.end; ++i) {
                const ModelTriangle &t = model.triangles[std::size_t(i)];
                if (boxesOverlap(t.boxMin, t.boxMax, q.boxMin, q.boxMax) && hit(t))
                    return true;
            }
            continue;
        }
        // Right below left, so the left child is walked first.
        stack[top++] = node.right;
        stack[top++] = node.left;
    }
    return false;
}

// Builds the node for triangles s up to e, reordering them in place so that every node covers one
// unbroken range. Ranges of eight or fewer stay leaves.
std::int32_t buildTree(MiddleCollisionModel &model, std::size_t s, std::size_t e)
{
    ModelTreeNode node;
    node.boxMin = {DBL_MAX, DBL_MAX, DBL_MAX};
    node.boxMax = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (std::size_t i = s; i < e; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            node.boxMin[c] = std::min(node.boxMin[c], model.triangles[i].boxMin[c]);
            node.boxMax[c] = std::max(node.boxMax[c], model.triangles[i].boxMax[c]);
        }
    node.first = s;
    node.end = e;
    // The node is kept by index because the recursive calls append to nodes and may move its
    // storage; a reference held across them would dangle.
    const auto index = std::int32_t(model.nodes.size());
    model.nodes.push_back(node);
    if (e - s <= 8)
        return index;
    const Point3d ext = sub(node.boxMax, node.boxMin);
    std::size_t axis = 0;
    if (ext[1] > ext[0] && ext[1] >= ext[2])
        axis = 1;
    else if (ext[2] > ext[0] && ext[2] > ext[1])
        axis = 2;
    // This is twice the centre of the box, which orders the triangles just as the centre would.
    const auto centre = [axis](const ModelTriangle &t) { return t.boxMin[axis] + t.boxMax[axis]; };
    const auto less = [&](const ModelTriangle &a, const ModelTriangle &b) {
        return centre(a) < centre(b);
    };
    // Splitting by count, not by position, keeps both halves non-empty even when all centres
    // coincide. Twenty triangles become 10 and 10, then four leaves of 5.
    const std::size_t m = s + (e - s) / 2;
    auto begin = model.triangles.begin();
    // Either branch leaves the lower centres before m and the higher ones from m on, which is all
    // the split needs.
    if (e - s <= 32)
        std::stable_sort(begin + std::ptrdiff_t(s), begin + std::ptrdiff_t(e), less);
    else
        std::nth_element(begin + std::ptrdiff_t(s), begin + std::ptrdiff_t(m),
                         begin + std::ptrdiff_t(e), less);
    const std::int32_t left = buildTree(model, s, m);
    const std::int32_t right = buildTree(model, m, e);
    model.nodes[std::size_t(index)].left = left;
    model.nodes[std::size_t(index)].right = right;
    return index;
}

PlanningToolPose planningPose(const Point3d &p, const Point3d &d)
{
    PlanningToolPose pose;
    for (std::size_t c = 0; c < 3; ++c) {
        pose.tip[c] = p[c];
        pose.axis[c] = d[c];
    }
    return pose;
}

// A model built on the mesh leaves its triangle list empty, so both have to be looked at.
bool hasNothing(const MiddleCollisionModel &model)
{
    return !model.mesh && model.triangles.empty();
}

} // namespace

// Narrows the pose to float and takes the heading from the narrowed direction; the z part of the
// direction is dropped.
LinkEndpoint linkEndpoint(const Point3d &position, const Point3d &direction)
{
    LinkEndpoint e;
    for (std::size_t c = 0; c < 3; ++c)
        e.position[c] = float(position[c]);
    e.direction[0] = float(direction[0]);
    e.direction[1] = float(direction[1]);
    e.angle = std::atan2(e.direction[1], e.direction[0]);
    return e;
}

double pointTriangleDistanceSquared(const Point3d &p, const Point3d &a, const Point3d &b,
                                    const Point3d &c)
{
    const Point3d ab = sub(b, a), ac = sub(c, a);
    // A triangle without area would bring the final division close to zero, so its three edges are
    // measured instead.
    if (norm2(cross(ab, ac)) <= 1e-24)
        return std::min({segmentSegmentDistanceSquared(p, p, a, b),
                         segmentSegmentDistanceSquared(p, p, b, c),
                         segmentSegmentDistanceSquared(p, p, c, a)});
    // The closest-feature regions of the triangle.
    const Point3d ap = sub(p, a);
    // Corners, edges and face are tried in a fixed order, and later tests rely on the earlier ones
    // having failed, so they cannot be rearranged freely.
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return norm2(ap);
    const Point3d bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return norm2(bp);
    // With a (0,0,0), b (2,0,0), c (0,2,0) and p (1,-1,0), d1 is 2, d3 is -2 and vc is -8, so edge
    // ab is nearest. v is 2 / 4 = 0.5, the nearest point is (1,0,0) and the result is 1.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const double v = d1 / (d1 - d3);
        return norm2(sub(p, add(a, scale(v, ab))));
    }
    const Point3d cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return norm2(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const double w = d2 / (d2 - d6);
        return norm2(sub(p, add(a, scale(w, ac))));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return norm2(sub(p, add(b, scale(w, sub(c, b)))));
    }
    // The nearest point lies inside the face. For the same triangle and p (0.5,0.5,3), va, vb and
    // vc are 8, 4 and 4, so v and w are 0.25 and the squared distance is 9.
    const double denom = 1 / (va + vb + vc);
    const double v = vb * denom, w = vc * denom;
    return norm2(sub(p, add(a, add(scale(v, ab), scale(w, ac)))));
}

double segmentSegmentDistanceSquared(const Point3d &p0, const Point3d &p1, const Point3d &q0,
                                     const Point3d &q1)
{
    const Point3d d1 = sub(p1, p0), d2 = sub(q1, q0), r = sub(p0, q0);
    const double a = norm2(d1), e = norm2(d2), f = dot(d2, r);
    double s = 0, t = 0;
    // Segments without length are treated as points. pointTriangleDistanceSquared depends on this
    // when it passes p as both ends.
    if (a <= 1e-18 && e <= 1e-18)
        return norm2(r);
    if (a <= 1e-18) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = dot(d1, r);
        if (e <= 1e-18) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = dot(d1, d2);
            const double denom = a * e - b * b;
            // Parallel segments give a zero denominator; s then starts at 0 and t is solved to
            // match.
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // Once t is clamped, the earlier s is no longer the best one and is solved again for
            // that end. For (0,0,0)-(4,0,0) against (3,1,0)-(3,5,0), t is -0.25, becomes 0, s is
            // 12 / 16 = 0.75 and the squared distance is 1.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return norm2(sub(add(p0, scale(s, d1)), add(q0, scale(t, d2))));
}

double segmentTriangleDistanceSquared(const Point3d &p0, const Point3d &p1, const Point3d tri[3])
{
    if (segmentCrossesTriangle(p0, p1, tri[0], tri[1], tri[2]))
        return 0;
    // Without a crossing, the nearest pair involves an end of the segment or an edge of the
    // triangle, so these five distances are enough.
    double best = std::min(pointTriangleDistanceSquared(p0, tri[0], tri[1], tri[2]),
                           pointTriangleDistanceSquared(p1, tri[0], tri[1], tri[2]));
    for (int i = 0; i < 3; ++i)
        best = std::min(best, segmentSegmentDistanceSquared(p0, p1, tri[i], tri[(i + 1) % 3]));
    return best;
}

double triangleTriangleDistanceSquared(const Point3d a[3], const Point3d b[3])
{
    for (int i = 0; i < 3; ++i) {
        if (segmentCrossesTriangle(a[i], a[(i + 1) % 3], b[0], b[1], b[2]) ||
            segmentCrossesTriangle(b[i], b[(i + 1) % 3], a[0], a[1], a[2]))
            return 0;
    }
    // For triangles that do not cross, the nearest pair is two edges or a corner and a face: nine
    // edge pairs and six corner tests. The corner tests also give zero when one triangle lies flat
    // inside the other.
    double best = DBL_MAX;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            best = std::min(
                best, segmentSegmentDistanceSquared(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3]));
        best = std::min(best, pointTriangleDistanceSquared(a[i], b[0], b[1], b[2]));
        best = std::min(best, pointTriangleDistanceSquared(b[i], a[0], a[1], a[2]));
    }
    return best;
}

MiddleCollisionModel buildMiddleCollisionModel(const std::vector<MeshTriangle> &triangles,
                                               const tridexel::CutterShape &tool)
{
    MiddleCollisionModel model;
    model.tool = tool;
    // Variant 1 flat tools use the prepared mesh and return with no triangle list or tree. All
    // other tools, and an empty mesh, take the path below.
    if (tool.variant == 1 && tool.kind == tridexel::FlatEnd && !triangles.empty()) {
        model.mesh = buildMeshCollisionGeometry(triangles, identityPlanningTransform());
        return model;
    }
    model.triangles.reserve(triangles.size());
    for (const MeshTriangle &t : triangles) {
        ModelTriangle m;
        m.boxMin = {DBL_MAX, DBL_MAX, DBL_MAX};
        m.boxMax = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t c = 0; c < 3; ++c) {
                m.v[i][c] = double(t.corners[i][c]);
                m.boxMin[c] = std::min(m.boxMin[c], m.v[i][c]);
                m.boxMax[c] = std::max(m.boxMax[c], m.v[i][c]);
            }
        model.triangles.push_back(m);
    }
    if (!model.triangles.empty())
        model.root = buildTree(model, 0, model.triangles.size());
    return model;
}

std::vector<ToolCapsule> buildToolCapsules(const tridexel::CutterShape &tool)
{
    std::vector<ToolCapsule> out;
    const auto add = [&out](double start, double end, double radius) {
        // The radius is cut by 0.002 so that a tool resting on the surface is not reported as a
        // hit: 3 becomes 2.998. The floor at 0 keeps a very thin band from going negative.
        const double r = std::max(radius - 0.002, 0.0);
        out.push_back({start, end, r, r * r});
    };
    for (const layerplanner::ToolProfileBand &band : layerplanner::buildToolCollisionProfile(tool))
        add(band.z0, band.z1, band.radius);
    // The profile of a flat or ball tool stops at its tip radius; a shank wider than the tip
    // still stands above the flutes, and a check without it lets deep walls into the shank.
    const double shank = tool.shankDiameter / 2;
    // A tip diameter of 10, shank diameter of 12, cutting length of 20 and overall length of 60
    // add a capsule from 20 to 60 with radius 6, before the reduction.
    if (tool.variant != 0 && tool.overallLength > tool.cuttingLength &&
        shank > tool.tipDiameter / 2 &&
        (tool.kind == tridexel::FlatEnd || tool.kind == tridexel::BallEnd))
        add(tool.cuttingLength, tool.overallLength, shank);
    return out;
}

bool isPoseClear(const MiddleCollisionModel &model, const std::vector<ToolCapsule> &capsules,
                 const Point3d &p, const Point3d &direction)
{
    const Point3d d = normalizeXY(direction);
    // The capsules are not used on this branch; the tool stored in the model is checked instead.
    if (model.mesh)
        return !toolPoseCollides(*model.mesh, ToolBody(model.tool), planningPose(p, d), 0,
                                 kContactTolerance);
    // Without geometry nothing can be shown to be clear, so the pose is refused.
    if (model.triangles.empty())
        return false;
    for (const ToolCapsule &capsule : capsules) {
        const Point3d ends[2] = {add(p, scale(capsule.start, d)), add(p, scale(capsule.end, d))};
        const Query q = makeQuery(ends, 2, d, capsule.radius);
        const bool hit = treeHits(model, q, [&](const ModelTriangle &t) {
            // The comparison is strict: a triangle exactly one radius away from the axis is not a
            // hit.
            return segmentTriangleDistanceSquared(ends[0], ends[1], t.v) < capsule.radiusSquared;
        });
        if (hit)
            return false;
    }
    return true;
}

bool isSegmentSweepClear(const MiddleCollisionModel &model,
                         const std::vector<ToolCapsule> &capsules, const Point3d &a,
                         const Point3d &b, const Point3d &direction)
{
    const Point3d d = normalizeXY(direction);
    if (model.mesh)
        return checkPlanningPoseSweep(*model.mesh, ToolBody(model.tool), planningPose(a, d),
                                      planningPose(b, d), false, 1024);
    if (model.triangles.empty())
        return false;
    for (const ToolCapsule &capsule : capsules) {
        // With the direction fixed, the capsule's axis sweeps out a parallelogram from a to b.
        // Everything the capsule passes through lies within its radius of that area, so the sweep
        // is tested as a whole and cannot step over a thin wall between samples.
        const Point3d quad[4] = {add(a, scale(capsule.start, d)), add(a, scale(capsule.end, d)),
                                 add(b, scale(capsule.end, d)), add(b, scale(capsule.start, d))};
        // The parallelogram is split along the diagonal from quad[0] to quad[2]. If the move runs
        // along the tool direction both halves have no area, which the distance functions handle
        // through their edges.
        const Point3d first[3] = {quad[0], quad[1], quad[2]};
        const Point3d second[3] = {quad[0], quad[2], quad[3]};
        const Query q = makeQuery(quad, 4, d, capsule.radius);
        const bool hit = treeHits(model, q, [&](const ModelTriangle &t) {
            return triangleTriangleDistanceSquared(first, t.v) < capsule.radiusSquared ||
                   triangleTriangleDistanceSquared(second, t.v) < capsule.radiusSquared;
        });
        if (hit)
            return false;
    }
    return true;
}

bool isLinkSweepClear(const MiddleCollisionModel &model, const std::vector<ToolCapsule> &capsules,
                      const LinkEndpoint &first, const LinkEndpoint &second, double step)
{
    if (hasNothing(model))
        return false;
    const double a1 = first.angle;
    // remainder picks the short way round, between -pi and pi: from 170 to -170 degrees the turn
    // is 20, not -340.
    const double turn = std::remainder(double(second.angle) - a1, 2 * kPi);
    double l2 = 0;
    for (int c = 0; c < 3; ++c)
        l2 += (double(second.position[c]) - first.position[c]) *
              (double(second.position[c]) - first.position[c]);
    const double length = std::sqrt(l2);
    // Samples are at most step apart in distance and half a degree apart in turn, with two
    // intervals as the minimum. Length 1, step 0.02 and a turn of 10 degrees need 50 for the
    // length and about 20 for the turn, so n is 50. step must be above zero.
    const double n =
        std::max({2.0, std::ceil(length / step), std::ceil(std::fabs(turn) / (0.5 * kPi / 180))});
    const auto count = static_cast<std::int64_t>(n);
    // The loop leaves out both end poses, so a caller that needs them checked has to do that
    // itself. At least one pose in between is always tested.
    for (std::int64_t i = 1; i < count; ++i) {
        const double t = double(i) / n;
        Point3d p;
        for (std::size_t c = 0; c < 3; ++c)
            p[c] =
                double(float(first.position[c] * (1 - float(t)) + second.position[c] * float(t)));
        const double a = a1 + t * turn;
        if (!isPoseClear(model, capsules, p, {std::cos(a), std::sin(a), 0}))
            return false;
    }
    return true;
}

ScreeningCounts screenMiddlePaths(const MiddleCollisionModel &model,
                                  const std::vector<ToolCapsule> &capsules,
                                  const std::vector<MiddleConnectPath> &paths,
                                  std::vector<std::uint8_t> &rejected, JobContext *job)
{
    // Each worker writes only the entries of its own path, and one byte per flag keeps
    // neighbouring writes apart without a lock.
    rejected.assign(paths.size(), 0);
    std::vector<std::uint64_t> tested(paths.size(), 0);
    detail::parallelItems(paths.size(), job, 1, [&](std::size_t i) {
        for (const MiddleConnectSegment &s : paths[i].segments) {
            ++tested[i];
            if (!isSegmentSweepClear(model, capsules, s.start, s.end, s.direction)) {
                rejected[i] = 1;
                // The first blocked segment settles the path. A path of five segments blocked at
                // the third adds 3 to segmentsScreened; a path with no segments is not rejected.
                break;
            }
        }
    });
    ScreeningCounts counts;
    counts.pathsScreened = paths.size();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        counts.segmentsScreened += tested[i];
        counts.pathsRejected += rejected[i];
    }
    return counts;
}

ScreeningCounts screenMiddlePathsKeeping(const std::vector<MeshTriangle> &triangles,
                                         const tridexel::CutterShape &tool, double allowance,
                                         const std::vector<MiddleConnectPath> &paths,
                                         std::vector<std::uint8_t> &rejected, JobContext *job)
{
    // The grown flat keeps its square corner: a little more than the allowance there.
    tridexel::CutterShape grown = tool;
    // Diameters grow by twice the allowance, to add it on both sides, while the lengths grow by it
    // once. With a cutting length of 20 and an allowance of 0.3 the tip moves down by 0.3, so the
    // flutes of 20.3 still end 20 above the programmed tip.
    grown.tipDiameter += 2 * allowance;
    grown.shankDiameter += 2 * allowance;
    grown.cuttingLength += allowance;
    grown.overallLength += allowance;
    const MiddleCollisionModel model = buildMiddleCollisionModel(triangles, grown);
    // Model and capsules both come from the grown tool; using the plain tool for either would lose
    // the allowance on one of the two kinds of check.
    const std::vector<ToolCapsule> capsules = buildToolCapsules(grown);
    // The shift is made on a copy, so the caller's paths stay as they were. The order is kept, so
    // rejected[i] still speaks of paths[i].
    std::vector<MiddleConnectPath> lowered = paths;
    for (MiddleConnectPath &path : lowered)
        for (MiddleConnectSegment &s : path.segments) {
            const Point3d d = normalizeXY(s.direction);
            // The direction points from the tip toward the shank, so a negative shift pushes the
            // tip outward by the allowance and covers the space in front of it as well as around
            // it.
            s.start = add(s.start, scale(-allowance, d));
            s.end = add(s.end, scale(-allowance, d));
        }
    return screenMiddlePaths(model, capsules, lowered, rejected, job);
}

} // namespace fouraxis::middletool

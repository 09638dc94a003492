/*
 * Answers whether the tool, taken as a capsule from its tip along its direction, stays clear of
 * surface segments at a pose or during a move. SegmentIndex sorts segments into a tree of boxes,
 * and a query returns the few whose boxes meet a given box. The pose and motion checks use that
 * list, then measure the exact distance between the capsule's axis and each candidate until one
 * hits. The index holds plain pointers, so the segments must outlive it, and build must run again
 * when they change.
 */
#include "internal/SegmentIndex.h"

#include "internal/RadialPoses.h"
#include "internal/RadialSurfaceField.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace fouraxis::radial {

namespace {

float dot(const Vec3f &a, const Vec3f &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3f sub(const Vec3f &a, const Vec3f &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

float centre(const AtomicSegment *s, std::size_t axis)
{
    return (s->boxMin[axis] + s->boxMax[axis]) / 2.0f;
}

bool boxesMeet(const Vec3f &aMin, const Vec3f &aMax, const Vec3f &bMin, const Vec3f &bMax)
{
    // Boxes that merely touch count as meeting. The negated form also makes a NaN bound count as
    // not meeting.
    for (std::size_t i = 0; i < 3; ++i)
        if (!(aMax[i] >= bMin[i] && bMax[i] >= aMin[i]))
            return false;
    return true;
}

Vec3f toolEnd(const ToolPose &pose, float length)
{
    return {pose.cl[0] + length * pose.dir[0], pose.cl[1] + length * pose.dir[1],
            pose.cl[2] + length * pose.dir[2]};
}

} // namespace

// Replaces the former contents. An empty list leaves no nodes, which query answers with an empty
// result.
void SegmentIndex::build(SegmentRefs segments)
{
    m_segments = std::move(segments);
    m_nodes.clear();
    if (!m_segments.empty())
        buildRange(0, m_segments.size());
}

// Adds the node for [first, end) and, above 16 segments, splits it at the median into two
// children. Forty segments become 20 and 20, then four leaves of 10, seven nodes in all. Children
// reorder only their own range, so ranges stored earlier stay valid.
std::int32_t SegmentIndex::buildRange(std::size_t first, std::size_t end)
{
    Node node;
    node.boxMin = {FLT_MAX, FLT_MAX, FLT_MAX};
    node.boxMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    Vec3f cMin = node.boxMin, cMax = node.boxMax;
    for (std::size_t i = first; i < end; ++i) {
        const AtomicSegment *s = m_segments[i];
        for (std::size_t a = 0; a < 3; ++a) {
            node.boxMin[a] = std::min(node.boxMin[a], s->boxMin[a]);
            node.boxMax[a] = std::max(node.boxMax[a], s->boxMax[a]);
            cMin[a] = std::min(cMin[a], centre(s, a));
            cMax[a] = std::max(cMax[a], centre(s, a));
        }
    }
    node.first = first;
    node.count = end - first;
    const auto self = std::int32_t(m_nodes.size());
    // Pushed before the children so that the root is node 0, where query starts. The recursion can
    // reallocate m_nodes, so the links are later written through the index self and not through a
    // reference.
    m_nodes.push_back(node);
    if (end - first <= 16)
        return self;
    const float ex = cMax[0] - cMin[0], ey = cMax[1] - cMin[1], ez = cMax[2] - cMin[2];
    // Splits along the axis where the centres spread widest. Halving by count keeps both sides
    // non-empty even when all centres coincide, so the recursion ends.
    const std::size_t axis = ez > std::max(ex, ey) ? 2 : (ey > ex ? 1 : 0);
    const std::size_t mid = first + (end - first) / 2;
    std::nth_element(m_segments.begin() + std::ptrdiff_t(first),
                     m_segments.begin() + std::ptrdiff_t(mid),
                     m_segments.begin() + std::ptrdiff_t(end),
                     [axis](const AtomicSegment *a, const AtomicSegment *b) {
                         return centre(a, axis) < centre(b, axis);
                     });
    const std::int32_t left = buildRange(first, mid);
    const std::int32_t right = buildRange(mid, end);
    m_nodes[std::size_t(self)].left = left;
    m_nodes[std::size_t(self)].right = right;
    m_nodes[std::size_t(self)].count = 0;
    return self;
}

SegmentRefs SegmentIndex::query(const Vec3f &qMin, const Vec3f &qMax) const
{
    SegmentRefs out;
    if (m_nodes.empty())
        return out;
    std::vector<std::int32_t> stack{0};
    while (!stack.empty()) {
        const Node &node = m_nodes[std::size_t(stack.back())];
        stack.pop_back();
        if (!boxesMeet(node.boxMin, node.boxMax, qMin, qMax))
            continue;
        if (node.left >= 0) {
            // Right goes on the stack first so that left is visited first, giving results in the
            // order of m_segments.
            stack.push_back(node.right);
            stack.push_back(node.left);
            continue;
        }
        for (std::uint64_t i = node.first; i < node.first + node.count; ++i) {
            const AtomicSegment *s = m_segments[std::size_t(i)];
            if (boxesMeet(s->boxMin, s->boxMax, qMin, qMax))
                out.push_back(s);
        }
    }
    return out;
}

// Finds the closest points at fractions s and t of the two segments, each kept within 0 to 1. For
// (0,0,0)-(10,0,0) and (4,3,0)-(4,8,0), sp is 0.4 and t comes out at -0.6; t is clamped to 0, s is
// recomputed as 0.4, and the result is 9.
float segmentDistanceSquared(const Vec3f &p0, const Vec3f &p1, const Vec3f &q0, const Vec3f &q1)
{
    const Vec3f d1 = sub(p1, p0), d2 = sub(q1, q0), w = sub(p0, q0);
    const float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, w);
    float s = 0.0f, t = 0.0f;
    // Segments of almost no length are treated as points, which avoids dividing by a or e near
    // zero.
    if (a <= 1e-12f && e <= 1e-12f)
        return dot(w, w);
    if (a <= 1e-12f) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = dot(d1, w);
        s = std::clamp(-c / a, 0.0f, 1.0f);
        t = 0.0f;
        if (e > 1e-12f) {
            const float b = dot(d1, d2);
            const float den = a * e - b * b;
            // Parallel segments have den near zero and no single closest pair, so s starts at 0
            // and t follows from it.
            const float sp = den > 1e-12f ? std::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0.0f;
            t = (b * sp + f) / e;
            // Once t is clamped, sp no longer belongs to it, so s is projected afresh from the
            // chosen end of the second segment.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            } else {
                s = sp;
            }
        }
    }
    const Vec3f cp{p0[0] + s * d1[0], p0[1] + s * d1[1], p0[2] + s * d1[2]};
    const Vec3f cq{q0[0] + t * d2[0], q0[1] + t * d2[1], q0[2] + t * d2[2]};
    const Vec3f d = sub(cp, cq);
    return dot(d, d);
}

float capsuleLengthOf(const PlannerParams &params)
{
    // The cutting length alone would leave the shank out of every check.
    const double overall =
        std::max(params.roughing_tool.overallLength, params.finishing_tool.overallLength);
    return std::max(params.tool_length_mm, std::isfinite(overall) ? float(overall) : 0.0f);
}

// The tolerance is taken off the larger radius, so contact up to that depth is no hit. Radii of 3
// and 4 with a tolerance of 0.01 give 3.99.
float clearanceRadiusOf(const PlannerParams &params)
{
    return std::max(0.0f, std::max(params.tool_tip_radius_mm, params.tool_shank_radius_mm) -
                              params.geometry_tolerance_mm);
}

float defaultClearanceStep(const PlannerParams &params)
{
    return std::max(0.5f * std::min(params.tool_tip_radius_mm, params.tool_shank_radius_mm),
                    0.005f);
}

bool poseHitsSegment(const AtomicSegment &s, const ToolPose &pose, const PlannerParams &params)
{
    const float r = clearanceRadiusOf(params);
    // A tolerance as large as the tool's radius leaves nothing to collide, so every pose then
    // passes.
    if (!(r > 0.0f))
        return false;
    const Vec3f e = toolEnd(pose, capsuleLengthOf(params));
    // A cheap box comparison rejects distant segments before the exact distance is computed. The
    // final comparison is strict: a segment at exactly r is clear.
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::min(pose.cl[i], e[i]) - r > s.boxMax[i] ||
            s.boxMin[i] > std::max(pose.cl[i], e[i]) + r)
            return false;
    }
    return segmentDistanceSquared(pose.cl, e, s.start, s.end) < r * r;
}

bool isPoseClearOfSegments(const ToolPose &pose, const SegmentRefs &segments,
                           const PlannerParams &params)
{
    for (const AtomicSegment *s : segments)
        if (poseHitsSegment(*s, pose, params))
            return false;
    return true;
}

bool isPoseClearInIndex(const ToolPose &pose, const SegmentIndex &index,
                        const PlannerParams &params)
{
    // The query box must be grown by at least clearanceRadiusOf, or segments the tool could hit
    // would never reach the exact test.
    const float big = toolRadiusOf(params);
    const Vec3f e = toolEnd(pose, capsuleLengthOf(params));
    Vec3f lo, hi;
    for (std::size_t i = 0; i < 3; ++i) {
        lo[i] = std::min(pose.cl[i], e[i]) - big;
        hi[i] = std::max(pose.cl[i], e[i]) + big;
    }
    return isPoseClearOfSegments(pose, index.query(lo, hi), params);
}

bool isMotionClearInIndex(const ToolPose &a, const ToolPose &b, const SegmentIndex &index,
                          const PlannerParams &params)
{
    const float big = toolRadiusOf(params);
    const float across = big + capsuleLengthOf(params);
    Vec3f lo, hi;
    for (std::size_t i = 0; i < 3; ++i) {
        // While turning, the tool may point anywhere across the axis, so x and y get its full
        // length plus radius, but z only the radius. This relies on directions without a z
        // component. Radius 4 and length 60 give margins of 64 and 4.
        const float m = i < 2 ? across : big;
        lo[i] = std::min(a.cl[i], b.cl[i]) - m;
        hi[i] = std::max(a.cl[i], b.cl[i]) + m;
    }
    const SegmentRefs near = index.query(lo, hi);
    if (near.empty())
        return true;
    return isSegmentClear(a, b, near, params, defaultClearanceStep(params));
}

bool isSegmentClear(const ToolPose &from, const ToolPose &to, const SegmentRefs &obstacles,
                    const PlannerParams &params, float step)
{
    if (obstacles.empty())
        return true;
    const Vec3f d = sub(to.cl, from.cl);
    const float length = std::sqrt(dot(d, d));
    const float turn = std::fabs(to.angle_unwrapped - from.angle_unwrapped);
    // The floor keeps the divisions below valid for a zero or negative step.
    const float s = std::max(step, 0.001f);
    // 2.5 degree steps alone let the far end of a long capsule jump past a thin obstacle.
    const int n =
        std::max({2, boundedStepCount(length / s), boundedStepCount(turn / kHalfStepDegrees),
                  boundedStepCount(capsuleLengthOf(params) * turn / s)});
    // Samples lie strictly between the two poses; a caller that needs the ends tested does so with
    // the pose checks.
    for (int i = 1; i < n; ++i)
        if (!isPoseClearOfSegments(
                interpolatePoses(from, to, float(i) / float(n), MotionKind::Transfer), obstacles,
                params))
            return false;
    return true;
}

} // namespace fouraxis::radial

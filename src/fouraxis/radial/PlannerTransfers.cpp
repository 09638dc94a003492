/*
 * Builds collision-checked tool moves between two poses and picks the segments a move can be
 * checked against. A transfer lifts the tool along its own direction, crosses over and comes down;
 * buildSafeTransfer tries this at growing heights, then falls back to buildCylinderTransfer, which
 * goes round the rotary axis on a wide cylinder. The lists o1 and o2 serve the legs at the two
 * ends, while the crossing uses the index or om. Callers must check found, because both builders
 * can end without a path.
 */
#include "internal/PlannerTransfers.h"

#include "internal/RadialPoses.h"
#include "internal/RadialSurfaceField.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>

namespace fouraxis::radial {

namespace {

float distance(const Vec3f &a, const Vec3f &b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Moves the tool centre by d along dir and keeps the angle: cl (10, 0, 5) with dir (1, 0, 0) and d
// = 35 gives (45, 0, 5). A lifted pose has no contact, so cc repeats cl.
ToolPose liftedBy(const ToolPose &p, float d)
{
    ToolPose out = p;
    out.motion = MotionKind::Retract;
    for (std::size_t i = 0; i < 3; ++i)
        out.cl[i] = p.cl[i] + d * p.dir[i];
    out.cc = out.cl;
    return out;
}

float transferPoseRadius(const ToolPose &p)
{
    return std::hypot(p.cl[0], p.cl[1]);
}

// Counts the legs from `from` and to `to` as well, so an empty list gives the straight distance.
float pathLength(const ToolPose &from, const std::vector<ToolPose> &poses, const ToolPose &to)
{
    float length = 0.0f;
    Vec3f last = from.cl;
    for (const ToolPose &p : poses) {
        length += distance(last, p.cl);
        last = p.cl;
    }
    return length + distance(last, to.cl);
}

} // namespace

// Goes along the ray from the axis through the tool centre and turns the tool to that ray, at the
// same height: cl (3, 4, 7) with r = 10 gives (6, 8, 7) and an angle of about 0.927, whatever the
// old angle was.
ToolPose liftPoseToRadius(const ToolPose &pose, float r)
{
    ToolPose out = pose;
    out.motion = MotionKind::Retract;
    float ux = pose.cl[0], uy = pose.cl[1];
    // Within 1e-5 mm of the axis the centre gives no usable direction, so the tool direction
    // stands in, or +X if that is zero too.
    if (ux * ux + uy * uy <= 1e-10f) {
        ux = pose.dir[0];
        uy = pose.dir[1];
    }
    const float l = std::hypot(ux, uy);
    if (l > 0.0f) {
        ux /= l;
        uy /= l;
    } else {
        ux = 1.0f;
        uy = 0.0f;
    }
    out.cl = {r * ux, r * uy, pose.cl[2]};
    out.cc = out.cl;
    out.angle = wrapAngle(std::atan2(uy, ux));
    out.angle_unwrapped = unwrapAngleNear(out.angle, pose.angle_unwrapped);
    out.dir = {std::cos(out.angle), std::sin(out.angle), 0.0f};
    return out;
}

// Unlike liftPoseToRadius, this keeps the tool's angle and moves the centre onto its ray: cl (3,
// 4, 7) at angle 0 with r = 10 gives (10, 0, 7).
ToolPose liftPoseAtToolAngle(const ToolPose &pose, float r, float reference)
{
    ToolPose out = pose;
    const float a = wrapAngle(pose.angle);
    out.cl = {r * std::cos(a), r * std::sin(a), pose.cl[2]};
    out.cc = out.cl;
    out.dir = {std::cos(a), std::sin(a), 0.0f};
    out.angle = a;
    out.angle_unwrapped = unwrapAngleNear(a, reference);
    out.motion = MotionKind::Retract;
    return out;
}

ConnectionPath buildSafeTransfer(const ToolPose &from, const ToolPose &to, const SegmentRefs &o1,
                                 const SegmentRefs &o2, const SegmentRefs &om,
                                 const PlannerParams &params, const SegmentIndex *index,
                                 float envelope, float stockRadius)
{
    const float step = defaultClearanceStep(params);
    auto middleClear = [&](const ToolPose &a, const ToolPose &b) {
        return index ? isMotionClearInIndex(a, b, *index, params)
                     : isSegmentClear(a, b, om, params, step);
    };
    // Outside this the tool touches no stock, so a leg there cuts nothing it should not.
    const float stockFree =
        stockRadius > 0.0f ? stockRadius + toolRadiusOf(params) + params.roughing_safe_clearance_mm
                           : 0.0f;
    // With no stock radius stockFree is 0, so the test holds no pose back.
    auto outsideStock = [stockFree](const ToolPose &p) {
        return transferPoseRadius(p) >= stockFree;
    };
    auto finish = [&](std::vector<ToolPose> legs) {
        ConnectionPath path;
        path.poses = std::move(legs);
        path.kind = MotionKind::Retract;
        path.length = pathLength(from, path.poses, to);
        path.found = true;
        return path;
    };

    const float r = params.retract_distance_mm;
    // With r = 35 the step is 8.75 and the heights run from 35 to 105 in nine tries; with r = 1
    // the step is 5 and only the first is tried. The small addition keeps rounding from losing the
    // last height.
    for (float d = r; d <= 3.0f * r + 1e-5f; d += std::max(0.25f * r, 5.0f)) {
        const ToolPose a = liftedBy(from, d);
        const ToolPose b = liftedBy(to, d);
        if (!outsideStock(a) || !outsideStock(b))
            continue;
        // All three legs must be clear at the same height before any pose is built; otherwise the
        // next height is tried.
        if (!isSegmentClear(from, a, o1, params, step) || !middleClear(a, b) ||
            !isSegmentClear(b, to, o2, params, step))
            continue;
        std::vector<ToolPose> legs;
        appendLinearMotion(legs, from, a, MotionKind::Retract, params, true);
        appendLinearMotion(legs, a, b, MotionKind::Retract, params, true);
        appendLinearMotion(legs, b, to, MotionKind::Transfer, params, false);
        return finish(std::move(legs));
    }

    return buildCylinderTransfer(from, to, o1, o2, om, params, index, envelope, stockRadius);
}

ConnectionPath buildCylinderTransfer(const ToolPose &from, const ToolPose &to,
                                     const SegmentRefs &o1, const SegmentRefs &o2,
                                     const SegmentRefs &om, const PlannerParams &params,
                                     const SegmentIndex *index, float envelope, float stockRadius)
{
    const float step = defaultClearanceStep(params);
    auto middleClear = [&](const ToolPose &a, const ToolPose &b) {
        return index ? isMotionClearInIndex(a, b, *index, params)
                     : isSegmentClear(a, b, om, params, step);
    };
    const float stockFree =
        stockRadius > 0.0f ? stockRadius + toolRadiusOf(params) + params.roughing_safe_clearance_mm
                           : 0.0f;
    const float r = params.retract_distance_mm;
    // A negative envelope asks for the largest surface radius found in om; an empty om leaves 0.
    if (envelope < 0.0f) {
        envelope = 0.0f;
        for (const AtomicSegment *s : om)
            envelope = std::max(envelope, std::hypot(s->surfacePoint[0], s->surfacePoint[1]));
    }
    // Envelope 30, tool length 20 and shank radius 0.2 give 55.2, unless stockFree is larger. The
    // arc has no clearance test of its own and relies on this radius.
    const float rs =
        std::max(envelope + params.tool_length_mm + params.tool_shank_radius_mm + 5.0f, stockFree);
    const ToolPose a = liftedBy(from, r);
    const ToolPose b = liftedBy(to, r);
    // Only one lift height is tried here; a blocked leg ends the attempt with an empty path.
    if (!isSegmentClear(from, a, o1, params, step) || !isSegmentClear(b, to, o2, params, step))
        return {};
    const ToolPose m = liftPoseToRadius(a, rs);
    ToolPose n = liftPoseToRadius(b, rs);
    // Round the way the two ends' unwrapped angles turn, so the way down to `to` does not
    // spin the tool a whole turn back onto its angle.
    const float delta =
        unwrapAngleNear(wrapAngle(n.angle - m.angle), b.angle_unwrapped - a.angle_unwrapped);
    // With m at 0.2, n at 6.0 and ends that turn by about -0.5, the difference of 5.8 becomes
    // about -0.483, the short way back.
    n.angle_unwrapped = m.angle_unwrapped + delta;
    if (!middleClear(a, m) || !middleClear(n, b))
        return {};
    // At least one step, so f never divides by zero when both ends share an angle; for a quarter
    // turn the ratio is 18.
    const int count = std::max(1, boundedStepCount(std::fabs(delta) / kFiveDegrees));
    std::vector<ToolPose> arc;
    arc.reserve(std::size_t(count) + 1);
    arc.push_back(m);
    for (int i = 1; i <= count; ++i) {
        const float f = float(i) / float(count);
        ToolPose p = m;
        p.layer = to.layer;
        p.angle_unwrapped = m.angle_unwrapped + delta * f;
        p.angle = wrapAngle(p.angle_unwrapped);
        p.dir = {std::cos(p.angle), std::sin(p.angle), 0.0f};
        p.cl = {rs * std::cos(p.angle), rs * std::sin(p.angle), (1 - f) * m.cl[2] + f * n.cl[2]};
        p.cc = p.cl;
        arc.push_back(p);
    }
    std::vector<ToolPose> legs;
    appendLinearMotion(legs, from, a, MotionKind::Retract, params, true);
    appendLinearMotion(legs, a, m, MotionKind::Retract, params, true);
    for (int i = 1; i <= count; ++i)
        appendLinearMotion(legs, arc[std::size_t(i) - 1], arc[std::size_t(i)], MotionKind::Retract,
                           params, true);
    // The last arc pose stands where n does, so this is the leg that middleClear tested from n to
    // b.
    ToolPose arcEnd = arc.back();
    appendLinearMotion(legs, arcEnd, b, MotionKind::Retract, params, true);
    appendLinearMotion(legs, b, to, MotionKind::Transfer, params, false);
    ConnectionPath path;
    path.poses = std::move(legs);
    path.kind = MotionKind::Retract;
    path.length = pathLength(from, path.poses, to);
    path.found = true;
    return path;
}

SegmentPosition nearestAtomicSegment(const SliceLayer &slice, const Vec3f &point)
{
    SegmentPosition best;
    // One non-zero normal anywhere switches the whole slice to centre-point distances, so its
    // segments are all compared by the same measure.
    bool offset = false;
    for (const auto &contour : slice.contours)
        for (const AtomicSegment &s : contour)
            if (s.normal[0] != 0.0f || s.normal[1] != 0.0f || s.normal[2] != 0.0f)
                offset = true;
    for (std::size_t c = 0; c < slice.contours.size(); ++c)
        for (std::size_t j = 0; j < slice.contours[c].size(); ++j) {
            const AtomicSegment &s = slice.contours[c][j];
            float d2;
            if (offset) {
                const float d = distance(s.centerPoint, point);
                d2 = d * d;
            } else {
                d2 = segmentDistanceSquared(point, point, s.start, s.end);
            }
            // Strictly less, so the first of equally near segments wins; a slice without segments
            // leaves best at its defaults.
            if (d2 < best.distanceSquared) {
                best.contour = std::int32_t(c);
                best.segment = std::int32_t(j);
                best.distanceSquared = d2;
            }
        }
    return best;
}

float contactMarginOf(const PlannerParams &params)
{
    return std::max(1.4142135f * params.tool_tip_radius_mm, 1.1f * params.atomic_spacing_mm);
}

// Leaves out the segments of contour c within the margin of a or b, measured along the contour, so
// a stretch that folds back close in space stays an obstacle. Other contours are kept whole. a and
// b must be segment indices of c, and slice must outlive the returned pointers.
SegmentRefs obstaclesOutsideContact(const SliceLayer &slice, std::int32_t c, std::int32_t a,
                                    std::int32_t b, const PlannerParams &params)
{
    const float m = contactMarginOf(params);
    std::vector<float> arc;
    float perimeter = 0.0f;
    if (c >= 0 && std::size_t(c) < slice.contours.size()) {
        const auto &contour = slice.contours[std::size_t(c)];
        const std::size_t n = contour.size();
        // Raw layers carry no centre points; their segment midpoints stand in.
        auto point = [&contour](std::size_t k) {
            const AtomicSegment &s = contour[k];
            if (s.normal[0] != 0.0f || s.normal[1] != 0.0f || s.normal[2] != 0.0f)
                return s.centerPoint;
            return s.surfacePoint;
        };
        // arc[k] is the length walked from point 0 to point k; the extra entry closes the ring and
        // so holds the perimeter.
        arc.resize(n + 1, 0.0f);
        for (std::size_t k = 0; k < n; ++k)
            arc[k + 1] = arc[k] + distance(point((k + 1) % n), point(k));
        perimeter = arc[n];
    }
    auto arcDistance = [&](std::int32_t j, std::int32_t k) {
        const float d = std::fabs(arc[std::size_t(j)] - arc[std::size_t(k)]);
        // Takes the shorter way round: with a perimeter of 40, positions 1 and 39 are 2 apart, not
        // 38.
        return std::min(perimeter - d, d);
    };
    SegmentRefs out;
    for (std::size_t k = 0; k < slice.contours.size(); ++k)
        for (std::size_t j = 0; j < slice.contours[k].size(); ++j) {
            // A c outside the slice matches no k, so the empty arc is never read and every segment
            // is returned.
            if (std::int32_t(k) == c &&
                (arcDistance(std::int32_t(j), a) <= m || arcDistance(std::int32_t(j), b) <= m))
                continue;
            out.push_back(&slice.contours[k][j]);
        }
    return out;
}

SegmentRefs obstaclesNearPose(const SliceLayer &slice, const ToolPose &pose,
                              const PlannerParams &params)
{
    const SegmentPosition p = nearestAtomicSegment(slice, pose.cl);
    // The contact is a single segment here, so it is passed for both a and b.
    if (p.contour >= 0)
        return obstaclesOutsideContact(slice, p.contour, p.segment, p.segment, params);
    return {};
}

} // namespace fouraxis::radial

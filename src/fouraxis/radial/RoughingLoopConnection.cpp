/*
 * Joins a roughing loop to the path planned so far by choosing the moves from the last pose to the
 * loop's first. appendRoughingLoop asks buildSafeTransfer for a connection and, when none is
 * found, falls back to buildRetractTransfer, which pulls the tool out, crosses over at a height
 * above topZ and comes back in. Both ends of that detour come from findRetractLift.
 * RoughingLoopState carries the path and the current angle from loop to loop, so loops must be
 * appended in the order they are to run.
 */
#include "internal/RoughingLoopConnection.h"

#include "internal/PlannerTransfers.h"
#include "internal/RadialPoses.h"
#include "internal/RadialSurfaceField.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fouraxis::radial {

namespace {

// How far along u from p the point leaves the circle of radius r about the axis; 0 when it
// already lies outside.
float distanceToLeaveRadius(const Vec3f &p, float ux, float uy, float r)
{
    // Solves |p + t * u| = r for t, which needs u to have unit length. Inside the circle c is
    // negative, so the root is real and the plus sign picks the exit ahead. For p = (3, 0), u =
    // (1, 0), r = 5: c = -16, b = 3 and t = -3 + 5 = 2.
    const float c = p[0] * p[0] + p[1] * p[1] - r * r;
    if (!(r > 0.0f) || c >= 0.0f)
        return 0.0f;
    const float b = p[0] * ux + p[1] * uy;
    return -b + std::sqrt(b * b - c);
}

// Where legs outside the stock must run: beyond the stock cylinder by the tool and clearance.
float stockClearRadius(const RoughingLoopState &state)
{
    if (!(state.stockCutterRadius > 0.0f))
        return 0.0f;
    return state.stockCutterRadius + state.params.roughing_safe_clearance_mm;
}

} // namespace

RetractLift findRetractLift(const ToolPose &pose, float d, const SegmentIndex &index,
                            const PlannerParams &params, float clearRadius)
{
    const float a0 = wrapAngle(std::atan2(pose.cl[1], pose.cl[0]));
    for (int c = 0; c < 72; ++c) {
        // Fans out from the tip's own radial direction: k runs 0, 1, -1, 2, -2 and so on to 36, so
        // the clear heading nearest to radial wins and no heading is tried twice.
        const int k = c == 0 ? 0 : (c % 2 == 1 ? (c + 1) / 2 : -c / 2);
        const float a = wrapAngle(a0 + float(k) * kFiveDegrees);
        RetractLift lift;
        lift.turned = pose;
        lift.turned.motion = MotionKind::Retract;
        lift.turned.dir = {std::cos(a), std::sin(a), 0.0f};
        lift.turned.angle = a;
        lift.turned.angle_unwrapped = unwrapAngleNear(a, pose.angle_unwrapped);
        // d is only the least pull: a tip still inside clearRadius continues until it reaches that
        // circle. A clearRadius of 0 leaves d alone in charge.
        const float reach = std::max(
            d, distanceToLeaveRadius(pose.cl, lift.turned.dir[0], lift.turned.dir[1], clearRadius));
        lift.lifted = lift.turned;
        for (std::size_t i = 0; i < 2; ++i)
            lift.lifted.cl[i] = pose.cl[i] + reach * lift.turned.dir[i];
        lift.lifted.cc = lift.lifted.cl;
        if (isMotionClearInIndex(pose, lift.turned, index, params) &&
            isMotionClearInIndex(lift.turned, lift.lifted, index, params)) {
            lift.found = true;
            return lift;
        }
    }
    return {};
}

RetractTransfer buildRetractTransfer(const ToolPose &from, const ToolPose &to,
                                     const SegmentIndex &index, const PlannerParams &params,
                                     float topZ, float clearRadius)
{
    ToolPose target = to;
    // The clearance sampling sweeps the difference of the unwrapped angles, so both ends must be
    // on the same turn or it would sweep extra revolutions.
    target.angle_unwrapped = unwrapAngleNear(to.angle, from.angle_unwrapped);
    const float axial =
        topZ + std::max(params.tool_tip_radius_mm, params.tool_shank_radius_mm) + 1.0f;
    const float r0 = params.retract_distance_mm;
    // A retract distance of 20 tries 20, 25 and so on to 60; a distance of 4 tries just 4 and 9.
    // The small tolerance keeps the last try despite rounding.
    for (float d = r0; d <= 3.0f * r0 + 1e-5f; d += std::max(0.25f * r0, 5.0f)) {
        const RetractLift out = findRetractLift(from, d, index, params, clearRadius);
        if (!out.found)
            continue;
        const RetractLift in = findRetractLift(target, d, index, params, clearRadius);
        if (!in.found)
            continue;
        ToolPose v1 = out.lifted;
        ToolPose v2 = in.lifted;
        v1.cc[2] = v1.cl[2] = axial;
        v2.cc[2] = v2.cl[2] = axial;
        if (!isMotionClearInIndex(out.lifted, v1, index, params) ||
            !isMotionClearInIndex(v1, v2, index, params) ||
            !isMotionClearInIndex(v2, in.lifted, index, params) ||
            !isMotionClearInIndex(in.lifted, in.turned, index, params) ||
            !isMotionClearInIndex(in.turned, target, index, params))
            continue;
        RetractTransfer t;
        // The two end poses are left out: the path already ends with from, and the loop to be
        // appended starts with the target.
        t.poses = {out.turned, out.lifted, v1, v2, in.lifted, in.turned};
        t.found = true;
        return t;
    }
    return {};
}

void appendRoughingLoop(RoughingLoopState &state, std::vector<ToolPose> loop, bool nearContact)
{
    if (loop.empty())
        return;
    if (!state.searchOrientations) {
        // The middle stage plans the motion into each run itself.
        loop.front().motion = MotionKind::Transfer;
        loop.front().closing_link = 0;
    } else if (!state.path.empty()) {
        const ToolPose last = state.path.back();
        // Moves the whole loop by one offset, so its internal turning is unchanged. In degrees, a
        // path ending at 370 and a loop starting at 5 give a shift of 360.
        const float shift =
            unwrapAngleNear(loop.front().angle, last.angle_unwrapped) - loop.front().angle_unwrapped;
        for (ToolPose &p : loop)
            p.angle_unwrapped += shift;
        const ToolPose &first = loop.front();
        const SegmentRefs endObstacles = nearContact
                                             ? obstaclesNearPose(*state.slice, first, state.params)
                                             : state.sliceSegments;
        static const SegmentRefs none;
        const float clear = stockClearRadius(state);
        const ConnectionPath t = buildSafeTransfer(
            last, first, state.sliceSegments, endObstacles,
            state.modelSegments ? *state.modelSegments : none, state.params, state.modelIndex,
            state.envelopeRadius,
            clear > 0.0f ? state.stockCutterRadius - toolRadiusOf(state.params) : 0.0f);
        if (t.found) {
            state.path.insert(state.path.end(), t.poses.begin(), t.poses.end());
        } else {
            // The index is required only for this fallback. Both throws come before the path
            // grows, so a failed connection adds no partial moves.
            if (!state.modelIndex)
                throw std::runtime_error("Missing roughing collision index");
            const RetractTransfer r = buildRetractTransfer(last, first, *state.modelIndex,
                                                           state.params, state.topZ, clear);
            if (!r.found)
                throw std::runtime_error("Unable to connect roughing loops in slice " +
                                         std::to_string(state.slice->index));
            state.path.insert(state.path.end(), r.poses.begin(), r.poses.end());
        }
    }
    state.path.insert(state.path.end(), loop.begin(), loop.end());
    state.currentAngle = state.path.back().angle_unwrapped;
}

} // namespace fouraxis::radial

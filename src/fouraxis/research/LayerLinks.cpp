/*
 * Links tool poses within a slice and closes a layer's path back onto its first cutting pose.
 * linkPoses tries a straight move and then a lift, traverse and descent, reporting through found
 * whether either is clear. closeLayerPath uses it for a closing move at feed, and turns to
 * buildSafeTransfer when no straight move is possible. A path that cannot be closed raises an
 * exception instead of being returned open.
 */
#include "internal/LayerLinks.h"

#include "../radial/internal/RadialPoses.h"
#include "../radial/internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace fouraxis::radial {

namespace {

float linkClearanceStep(const PlannerParams &params)
{
    // Half the smaller tool radius, so radii of 0.5 and 1.5 give 0.25. The floor of 0.005 keeps
    // the step above zero for tiny radii.
    const float step = 0.5f * std::min(params.tool_tip_radius_mm, params.tool_shank_radius_mm);
    return step > 0.005f ? step : 0.005f;
}

float distanceSquared(const Vec3f &a, const Vec3f &b)
{
    const float x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return x * x + y * y + z * z;
}

ToolPose lifted(const ToolPose &pose, float distance)
{
    ToolPose r = pose;
    for (std::size_t i = 0; i < 3; ++i)
        r.cl[i] = pose.cl[i] + distance * pose.dir[i];
    // The tool no longer touches the surface once lifted, so the contact point simply follows the
    // tip.
    r.cc = r.cl;
    r.motion = MotionKind::Retract;
    return r;
}

} // namespace

SegmentRefs allSliceSegments(const SliceLayer &slice)
{
    SegmentRefs all;
    for (const auto &contour : slice.contours)
        for (const AtomicSegment &s : contour)
            all.push_back(&s);
    return all;
}

ConnectionPath linkPoses(const ToolPose &from, const ToolPose &toGiven,
                         const SegmentRefs &obstacles, const PlannerParams &params)
{
    ToolPose to = toGiven;
    // The target takes the turn nearest the start's unwrapped angle, which avoids a needless full
    // rotation during the link.
    to.angle_unwrapped = unwrapAngleNear(to.angle, from.angle_unwrapped);
    const float step = linkClearanceStep(params);
    ConnectionPath link;
    if (isSegmentClear(from, to, obstacles, params, step)) {
        appendLinearMotion(link.poses, from, to, MotionKind::Transfer, params, false);
        link.kind = MotionKind::Transfer;
        link.length = std::sqrt(distanceSquared(from.cl, to.cl));
        link.found = true;
        return link;
    }
    const float d = params.retract_distance_mm;
    const ToolPose r = lifted(from, d);
    const ToolPose s = lifted(to, d);
    // All three legs must be clear before any pose is written, so a failed attempt leaves the link
    // empty.
    if (isSegmentClear(from, r, obstacles, params, step) &&
        isSegmentClear(r, s, obstacles, params, step) &&
        isSegmentClear(s, to, obstacles, params, step)) {
        appendLinearMotion(link.poses, from, r, MotionKind::Retract, params, true);
        appendLinearMotion(link.poses, r, s, MotionKind::Retract, params, true);
        appendLinearMotion(link.poses, s, to, MotionKind::Transfer, params, false);
        link.kind = MotionKind::Retract;
        link.length = std::sqrt(distanceSquared(r.cl, s.cl)) + 2.0f * d;
        link.found = true;
    }
    return link;
}

std::vector<ToolPose> closeLayerPath(std::vector<ToolPose> path, const SliceLayer &slice,
                                     const PlannerParams &params)
{
    if (path.empty())
        return path;
    std::size_t startAt = 0;
    // The loop has to return to a cutting pose. If the path opens with another motion, a cutting
    // copy of that pose is inserted behind it and becomes the start.
    if (path.front().motion != MotionKind::Cut) {
        ToolPose cut = path.front();
        cut.motion = MotionKind::Cut;
        cut.closing_link = 0;
        path.insert(path.begin() + 1, cut);
        startAt = 1;
    }
    // Both poses are copied, because path is changed below and references into it could dangle.
    const ToolPose start = path[startAt];
    const ToolPose last = path.back();
    ToolPose closing = start;
    closing.motion = MotionKind::Cut;
    closing.closing_link = 1;
    closing.angle_unwrapped = unwrapAngleNear(start.angle, last.angle_unwrapped);
    // When the path already ends at its start, within a millionth in position and 0.00001 radians,
    // the last pose becomes the closing pose and none is added.
    if (distanceSquared(last.cl, start.cl) <= 1e-12f &&
        angularDistance(start.angle, last.angle) <= 1e-5f) {
        path.back() = closing;
        return path;
    }
    const SegmentRefs nearLast = obstaclesNearPose(slice, last, params);
    const SegmentRefs nearClosing = obstaclesNearPose(slice, closing, params);
    const std::unordered_set<const AtomicSegment *> inClosing(nearClosing.begin(),
                                                              nearClosing.end());
    // The feed move is tested only against segments near both ends; the safe transfer below gets
    // both lists and the whole slice.
    SegmentRefs common;
    for (const AtomicSegment *s : nearLast)
        if (inClosing.count(s))
            common.push_back(s);
    const ConnectionPath feed = linkPoses(last, closing, common, params);
    // A lifted link would leave the surface, so only a straight one is accepted for cutting, and
    // it must also pass a second check stepped by the atomic spacing.
    if (feed.found && feed.kind == MotionKind::Transfer &&
        isSegmentClear(last, closing, common, params, std::max(params.atomic_spacing_mm, 0.001f))) {
        for (ToolPose p : feed.poses) {
            p.motion = MotionKind::Cut;
            p.closing_link = 1;
            path.push_back(p);
        }
        path.push_back(closing);
    } else {
        const ConnectionPath transfer =
            buildSafeTransfer(last, closing, nearLast, nearClosing, allSliceSegments(slice),
                              params, nullptr, -1.0f);
        if (!transfer.found)
            throw std::runtime_error("Unable to close milling path in slice " +
                                     std::to_string(slice.index));
        path.insert(path.end(), transfer.poses.begin(), transfer.poses.end());
        path.push_back(closing);
    }
    if (distanceSquared(path.back().cl, start.cl) > 1e-12f)
        throw std::runtime_error("Layer milling path did not close in slice " +
                                 std::to_string(slice.index));
    return path;
}

} // namespace fouraxis::radial

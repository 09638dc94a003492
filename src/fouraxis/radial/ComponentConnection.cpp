/*
 * Strings separate roughing components into one continuous pose list. appendRoughingComponent
 * shifts a new component's unwrapped angles to follow on from the last pose, adds a connecting
 * transfer and then the component itself. The axial strategy lifts clear of stock and part, swings
 * round and comes down, while other strategies ask buildSafeTransfer for a path among the
 * obstacles. The context remembers the previous slice and, for axial work, the stock as cut so
 * far, so components must be appended in machining order.
 */
#include "internal/ComponentConnection.h"

#include "internal/PlannerTransfers.h"
#include "internal/RadialPoses.h"
#include "internal/RoughingStock.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fouraxis::radial {

namespace {

float componentPoseRadius(const ToolPose &p)
{
    return std::hypot(p.cl[0], p.cl[1]);
}

} // namespace

// A slice's index is a label, not its place in the vector, so it is looked up; an unknown one
// throws.
std::size_t slicePositionOf(const std::vector<SliceLayer> &slices, std::int32_t index)
{
    for (std::size_t i = 0; i < slices.size(); ++i)
        if (slices[i].index == index)
            return i;
    throw std::runtime_error("Unknown roughing slice index " + std::to_string(index));
}

// Moves the whole component by one offset, which keeps the turns within it unchanged. If the last
// pose stands at 370 degrees and the component starts at 5, the nearest equal angle is 365 and
// each pose gains 360.
void continueComponentAngles(const ToolPose &last, std::vector<ToolPose> &component)
{
    if (component.empty())
        return;
    const ToolPose &first = component.front();
    const float delta = unwrapAngleNear(first.angle, last.angle_unwrapped) - first.angle_unwrapped;
    for (ToolPose &p : component)
        p.angle_unwrapped += delta;
}

std::vector<ToolPose> buildOverTopTransfer(const ToolPose &f, const ToolPose &t, float stock,
                                           const PlannerParams &params, float envelope,
                                           float materialTop)
{
    // A stock given smaller than the part must not bring the arc down into the part.
    const float s = std::max(stock, envelope);
    const float r = std::max({s, componentPoseRadius(f), componentPoseRadius(t)}) +
                    params.roughing_safe_clearance_mm;
    std::vector<ToolPose> out;
    // The transfer starts by pulling straight out at the tool's present angle, before any turn.
    const ToolPose a = liftPoseAtToolAngle(f, r, f.angle_unwrapped);
    out.push_back(a);
    const float ue = unwrapAngleNear(wrapAngle(t.angle), a.angle_unwrapped);
    const float delta = ue - a.angle_unwrapped;
    const float dz = t.cl[2] - f.cl[2];
    // Poses are joined by straight chords, which dip below radius r between them. A chord spanning
    // 2 * acos(s / r) would just touch radius s, so 1.8 stays above it. With s = 20 and r = 25 the
    // step is about 1.16 rad and the chord's middle is at about 20.9. The floor is one degree, for
    // when r barely exceeds s.
    const float q = std::clamp(s / std::max(s + 1e-6f, r), 0.0f, 1.0f);
    const float step = std::max(1.8f * std::acos(q), 0.017453292f);
    const int n = std::max(1, boundedStepCount(std::fabs(delta) / step));
    for (int i = 1; i <= n; ++i) {
        // Turn and axial travel share the same fraction, so the tool follows a helix at constant
        // radius.
        const float g = float(i) / float(n);
        ToolPose p = a;
        p.layer = t.layer;
        p.radial_layer = t.radial_layer;
        p.angle_unwrapped = a.angle_unwrapped + delta * g;
        p.angle = wrapAngle(p.angle_unwrapped);
        p.dir = {std::cos(p.angle), std::sin(p.angle), 0.0f};
        p.cl = {r * std::cos(p.angle), r * std::sin(p.angle), f.cl[2] + dz * g};
        p.cc = p.cl;
        out.push_back(p);
    }
    // Down by rapid only to where the layer above has already cut: a rapid to the cutting
    // radius itself would run a stepover deep into stock. Where the layer above left stock
    // standing, only to above it: the rest is the plunge at feed.
    const float approach = std::min(
        r, std::max(componentPoseRadius(t) + params.roughing_stepover_mm,
                    materialTop) + params.roughing_safe_clearance_mm);
    // With t at radius 10, a stepover of 2 and a clearance of 1, the descent ends at 13, or at 16
    // when materialTop is 15. It never ends above the arc's own radius.
    ToolPose last = t;
    last.motion = MotionKind::Transfer;
    last.path_kind = PathKind::Roughing;
    last.angle_unwrapped = unwrapAngleNear(t.angle, a.angle_unwrapped);
    const ToolPose above = liftPoseAtToolAngle(last, approach, last.angle_unwrapped);
    last.cl = above.cl;
    last.cc = above.cc;
    out.push_back(last);
    return out;
}

void appendRoughingComponent(RoughingAppendContext &ctx, std::vector<ToolPose> component)
{
    if (component.empty())
        return;
    auto &poses = ctx.result.poses;
    const std::size_t k = slicePositionOf(ctx.result.slices, component.front().layer);
    const bool axial = ctx.params.roughing_strategy == RoughingStrategy::Axial;
    if (axial) {
        // The plunge from above into the first cut is milled at feed: its duplicate is a cut.
        ToolPose duplicate = component.front();
        duplicate.motion = MotionKind::Cut;
        component.insert(component.begin(), duplicate);
    }
    if (!poses.empty()) {
        const ToolPose last = poses.back();
        // The angles must be continued before the transfer is built, as the transfer ends at the
        // component's first pose.
        continueComponentAngles(last, component);
        if (axial) {
            // This must be read before cutMoves below records the component, or the height would
            // already reflect its own cuts.
            const float top = ctx.stock ? ctx.stock->materialTopAlong(component.front()) : 0.0f;
            const std::vector<ToolPose> transfer =
                buildOverTopTransfer(last, component.front(), ctx.stockRadius, ctx.roughing,
                                     ctx.envelopeRadius, top);
            poses.insert(poses.end(), transfer.begin(), transfer.end());
        } else {
            const SliceLayer &previous = ctx.result.slices.at(ctx.previousSlice);
            // With the middle-tool option just the obstacles near the last pose are considered at
            // the start; otherwise the previous slice's whole set is.
            const SegmentRefs start = ctx.params.middle_tool_innermost_contour
                                          ? obstaclesNearPose(previous, last, ctx.roughing)
                                          : ctx.sliceObstacles.at(ctx.previousSlice);
            const ConnectionPath t = buildSafeTransfer(
                last, component.front(), start, ctx.sliceObstacles.at(k), ctx.modelObstacles,
                ctx.roughing, &ctx.index, ctx.envelopeRadius, ctx.stockRadius);
            if (!t.found)
                throw std::runtime_error("Unable to connect roughing path components");
            poses.insert(poses.end(), t.poses.begin(), t.poses.end());
        }
    } else if (axial) {
        // The program's first move is a rapid: make it end above the stock, not in it.
        ToolPose above = component.front();
        above.motion = MotionKind::Transfer;
        const float r =
            std::max({ctx.stockRadius, ctx.envelopeRadius, componentPoseRadius(above)}) +
            ctx.roughing.roughing_safe_clearance_mm;
        const ToolPose lifted = liftPoseAtToolAngle(above, r, above.angle_unwrapped);
        above.cl = lifted.cl;
        above.cc = lifted.cc;
        poses.push_back(above);
    }
    // Marks the component's first pose, behind the transfer, so the stock is told where the new
    // cuts begin.
    const std::size_t added = poses.size();
    poses.insert(poses.end(), component.begin(), component.end());
    if (ctx.stock && axial)
        ctx.stock->cutMoves(poses, added);
    // A component may end in another slice than it began, and the next transfer starts from where
    // it ended.
    ctx.previousSlice = slicePositionOf(ctx.result.slices, component.back().layer);
    ctx.appended = true;
}

} // namespace fouraxis::radial

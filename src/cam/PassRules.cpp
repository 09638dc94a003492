/*
 * Turns a request's parameters into what a pass needs, and judges whether the request can run at
 * all. depthLevels splits the depth and passPatternForRequest gives the side offset and stepover;
 * passRequestFor joins such a pattern with a layer step and the remaining parameters.
 * supportRequestUsable answers yes or no, while unusableValue takes the whole chain, up to the
 * toolpath library's own validation, to name the first value refused. Nothing is kept between
 * calls.
 */
#include "PassRules.h"

#include <toolpath/ToolpathError.h>

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace cam {

using toolpath::PathGenParams;

namespace {

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

// Depths count downwards and Z upwards, so start 1 and step 2 give -1, -3 and -5 for i 0, 1 and 2.
// With a final level, level count stops a finishing step short of the end depth, unless that step
// takes up the whole depth.
double DepthLevels::levelZ(std::int32_t i) const
{
    // The deepest ordinary level lands on the end depth exactly, whatever the rounding of
    // the steps before it.
    if (!finalLevel && i >= count)
        return -endDepth;
    return -(startDepth + double(i) * step);
}

// levels is written only on success, so a refusal leaves the caller's value as it was. Equal
// depths are accepted and, without a final level, give a count of 0.
bool depthLevels(const PathGenParams &params, DepthLevels &levels)
{
    const double start = params.startDepth;
    const double end = params.endDepth;
    const double stepDown = params.stepDown;
    const double finish = params.finishStepDown;
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(stepDown) ||
        !(stepDown > 0.0) || start > end)
        return false;
    if (params.enableLastLayer && !(std::isfinite(finish) && finish >= 0.0))
        return false;
    const double depth = end - start;
    // The depths come from single-precision fields: a depth of a whole number of steps must
    // not gain a sliver of a level from their rounding.
    const double ratio = depth / stepDown;
    // The slack is a millionth of the ratio, and at least 1e-6: a ratio of 4.0000002 still gives 4
    // levels, while 4.1 gives 5.
    const double count = std::ceil(ratio - 1e-6 * std::max(1.0, ratio));
    // Compared as a double, before the cast: a tiny step can give a count that no int32 holds, and
    // converting that is undefined.
    if (!(count <= double(kMaxDepthLevels)))
        return false;
    DepthLevels out;
    out.count = static_cast<std::int32_t>(count);
    out.startDepth = start;
    out.endDepth = end;
    out.finalLevel = params.enableLastLayer;
    // With depth 3 and finish 4 the formula below would give a negative step, each level higher
    // than the last. One level of the full depth is used instead.
    if (out.finalLevel && finish >= depth) {
        out.count = 1;
        out.step = depth;
    } else if (out.count > 0) {
        // count comes from the full depth even with a final level: depth 10, step-down 3 and
        // finish 1 give 4 levels of 9 / 4 = 2.25, leaving 1 for the finish.
        out.step = (out.finalLevel ? depth - finish : depth) / count;
    }
    levels = out;
    return true;
}

// The radius the tool cuts with at this depth, whatever its sign. A V-bit widens from a point, an
// engraving tool from its tip radius, both up to toolRadius: a 90 degree V-bit of radius 6 reaches
// 2 at depth 2. The V-bit halves toolAngle, while toolHalfAngle is used as it stands.
double effectiveToolRadius(const PathGenParams &params, double depth)
{
    const double radius = params.toolRadius;
    const double d = std::abs(depth);
    if (params.toolType == toolpath::kVBitToolType)
        return std::min(radius, d * std::tan(glm::radians(params.toolAngle / 2.0)));
    if (params.toolType == toolpath::kEngravingToolType)
        return std::min(radius, d * std::tan(glm::radians(double(params.toolHalfAngle))) +
                                    params.tipRadius);
    return radius;
}

// Negative side offsets lie inside the contour. With a reach of 3 and an allowance of 0.5, the
// inside path gets -3.5 and the outside one 3.5; a chamfer leaves the reach out and gets -0.5 and
// 0.5. The reach is taken over the whole depth span, so a V-bit counts as wide as it is at the
// bottom.
PassPattern passPatternForRequest(const PathGenParams &params)
{
    using namespace toolpath;
    const double w = effectiveToolRadius(params, double(params.endDepth) - params.startDepth);
    const double offset = params.offset;
    // stepOver is a percentage of the diameter, an engraving tool's being that of its tip: radius
    // 3 at 40 percent steps 2.4.
    const double stepRadius =
        params.toolType == kEngravingToolType ? params.tipRadius : params.toolRadius;
    // Kept in single precision like the request's other lengths.
    const double stepover = static_cast<float>(2.0 * stepRadius * params.stepOver / 100.0);
    switch (params.pathKind) {
    case OnPathInside:
        return {kContourPass, params.isChamfer ? -offset : -offset - w, 0.0};
    case OnPathOutside:
        return {kContourPass, params.isChamfer ? offset : offset + w, 0.0};
    case TwoWay:
        return {kZigZagFillPass, -offset - w, stepover};
    case Offset:
        // The allowance reaches the rings as their first-run pre-offset instead.
        return {kOffsetClearingPass, -w, stepover};
    case OneWay:
        // Lines a stepover apart inside the tool's reach, as the zig-zag has: without them a
        // one-way pocket cut nothing.
        return {kOneWayFillPass, -offset - w, stepover};
    case OnLine:
        return {kContourPass, 0.0, 0.0};
    // Drill lands here too; unusableValue works out its pattern but returns before using it.
    default:
        return {kOneWayFillPass, 0.0, 0.0};
    }
}

// Multiplied as doubles and capped, since 100000 levels of 100000 items would overflow a 32-bit
// product.
std::int32_t progressTotal(std::int32_t levels, std::size_t items)
{
    const double total = double(levels) * double(items);
    return static_cast<std::int32_t>(
        std::min(total, double(std::numeric_limits<std::int32_t>::max())));
}

// Directions 0 and 1 change places, while 2 and 3 pass through. Patterns other than zig-zag and
// offset clearing get 4 whatever the direction.
std::int32_t directionCode(std::int32_t pattern, std::int32_t clearDirection)
{
    if (pattern != toolpath::kZigZagFillPass && pattern != toolpath::kOffsetClearingPass)
        return 4;
    switch (clearDirection) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
    case 3:
        return clearDirection;
    default:
        return 4;
    }
}

// Only an engraving tool is narrowed by its depth here; a V-bit counts with its full radius. A
// span of 2 at a toolAngle of 90 degrees with a tip radius of 0.5 reaches 2.5, or toolRadius if
// that is smaller.
float restRadius(const PathGenParams &layer)
{
    if (layer.toolType != toolpath::kEngravingToolType)
        return layer.toolRadius;
    const double span = std::abs(double(layer.endDepth) - layer.startDepth);
    const double reach = span * std::tan(glm::radians(layer.toolAngle / 2.0)) + layer.tipRadius;
    return static_cast<float>(std::min(double(layer.toolRadius), reach));
}

toolpath::PassRequest passRequestFor(const PathGenParams &params, const PassPattern &pattern,
                                     double layerStep, float nextToolRadius)
{
    toolpath::PassRequest request;
    request.mode = pattern.pattern;
    request.fillAngle = params.parallelAngle;
    request.fillStep = pattern.stepover;
    request.contourOffset = pattern.sideOffset;
    // The allowance that passPatternForRequest leaves out of an Offset pocket's side offset
    // travels here; it is filled in for the other kinds as well.
    request.firstRunOffset = -double(params.offset);
    request.secondRadius = nextToolRadius;
    request.useRamping = params.useRamping;
    request.rampDistance = params.rampDistance;
    request.rampAngle = params.rampAngle;
    request.firstPass = true;
    request.rampEntryAngle = params.rampEntryAngle;
    request.rampZ = params.rampZ;
    request.layerStep = static_cast<float>(layerStep);
    request.keepDirection = params.workDirection != 0;
    request.orderCode = directionCode(pattern.pattern, params.clearDirection);
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    request.passZ = -double(params.startDepth);
    return request;
}

// 0 also stands for a request that depthLevels refuses.
std::int32_t supportLevelCount(const PathGenParams &p)
{
    DepthLevels levels;
    return depthLevels(p, levels) ? levels.total() : 0;
}

bool stepOverPastPassTool(const PathGenParams &p)
{
    // NaN compares false both ways: only a step-over above 0 is taken, for any tool.
    if (p.toolType == toolpath::kEngravingToolType || p.toolType == toolpath::kTaperedBallNoseToolType)
        return !(p.stepOver > 0.0);
    return !stepOverWithinTool(p.stepOver);
}

namespace {

// Kinds that fill no area pass with any step-over, as they space no lines by it. For zig-zag and
// offset clearing the resulting distance counts, not the percentage: radius 3 at 0.01 percent
// steps 0.0006 and is refused.
bool clearingStepUsable(const PathGenParams &p)
{
    // Clearing steps below a micron ask for more lines or rings than any pocket needs: the
    // lines refused them deep in the run, the rings ran for minutes.
    constexpr double kLeastClearingStep = 1e-3;
    const bool clearing = p.pathKind == toolpath::TwoWay || p.pathKind == toolpath::Offset;
    const bool filling = clearing || p.pathKind == toolpath::OneWay;
    // Negated so that a NaN step-over is refused, which a plain greater-than would let through.
    if (filling && !(p.stepOver <= kMostStepOverPercent))
        return false;
    return !clearing || passPatternForRequest(p).stepover >= kLeastClearingStep;
}

} // namespace

bool supportRequestUsable(const PathGenParams &p, bool depthsPerObject)
{
    if (!allFinite({p.objectEndDepth, p.chamferTipOffset, p.toolRadius, p.tipRadius, p.toolAngle,
                    p.toolHalfAngle, p.offset, p.stepOver, p.startZ, p.parallelAngle,
                    p.rampDistance, p.rampAngle, p.rampEntryAngle, p.rampZ,
                    p.retractLayerDepth}))
        return false;
    if (!(p.toolRadius > 0.0f))
        return false;
    DepthLevels levels;
    if (depthsPerObject) {
        // The depths are set per object later; the step and allowance must hold already.
        PathGenParams probe = p;
        // From 0 to one step-down is a single level, so the probe can fail only on the step-down
        // itself or on an enabled finishing step.
        probe.startDepth = 0.0f;
        probe.endDepth = p.stepDown;
        if (!depthLevels(probe, levels))
            return false;
    } else if (!depthLevels(p, levels) || !(p.endDepth > p.startDepth)) {
        // Equal depths, which depthLevels accepts, are refused here.
        return false;
    }
    return clearingStepUsable(p);
}

// The checks run in a fixed order and the first to fail names the value, so a request with several
// bad values reports them one at a time. Later steps lean on earlier ones: a failing depthLevels
// can be blamed on the step-down only because the depths and the finishing step have passed by
// then.
RequestValue unusableValue(const PathGenParams &params)
{
    auto finite = [](double v) { return std::isfinite(v); };
    if (!finite(params.startDepth) || !finite(params.endDepth) ||
        params.startDepth > params.endDepth)
        return RequestValue::Depths;
    if (!finite(params.stepDown) || !(params.stepDown > 0.0f))
        return RequestValue::StepDown;
    if (params.enableLastLayer &&
        !(finite(params.finishStepDown) && params.finishStepDown >= 0.0f))
        return RequestValue::FinishStep;
    DepthLevels levels;
    // Finite depths and a positive step: only too many levels are left to refuse.
    if (!depthLevels(params, levels))
        return RequestValue::StepDown;
    if (!finite(params.toolRadius) || !(params.toolRadius > 0.0f))
        return RequestValue::ToolDiameter;
    if (!finite(params.toolAngle) || !finite(params.toolHalfAngle) ||
        !finite(params.tipRadius) || params.tipRadius < 0.0f)
        return RequestValue::ToolShape;
    if (!finite(params.offset))
        return RequestValue::Offset;
    if (!finite(params.stepOver))
        return RequestValue::StepOver;
    if (!finite(params.startX) || !finite(params.startY) || !finite(params.startZ))
        return RequestValue::StartPosition;
    // Worked out only now that the radius, angles, offset and step-over are known to be finite.
    const PassPattern pattern = passPatternForRequest(params);
    if (!clearingStepUsable(params))
        return RequestValue::StepOver;
    // A drill is settled here and never reaches the ramp checks. With a start depth of 5, a
    // retractZ of -5 is accepted and -6 refused; modes other than 1 and 2 need no retract value.
    if (params.pathKind == toolpath::Drill) {
        // A retract must lift the drill, never push it deeper.
        if (params.retractMode == 1 &&
            !(finite(params.retractZ) && params.retractZ >= -params.startDepth))
            return RequestValue::Retract;
        if (params.retractMode == 2 &&
            !(finite(params.retractDistance) && params.retractDistance >= 0.0f))
            return RequestValue::Retract;
        return RequestValue::None;
    }
    const toolpath::PassRequest request = passRequestFor(params, pattern, levels.step, 0.0f);
    try {
        toolpath::validatePassRequest(request);
    } catch (const ToolpathError &) {
        // The exception is not read for its cause; the ramp limits are tested again instead. A
        // ramp angle of 90 counts only while ramping is on, a negative rampZ even when it is off,
        // and the rest ends as Other.
        const bool rampRefused =
            request.rampZ < 0.0f ||
            (request.useRamping &&
             !(request.rampAngle > 0.0f && request.rampAngle < 90.0f &&
               request.rampEntryAngle > 0.0f && request.rampEntryAngle < 90.0f));
        return rampRefused ? RequestValue::Ramp : RequestValue::Other;
    }
    return RequestValue::None;
}

} // namespace cam

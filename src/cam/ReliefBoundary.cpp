#include "ReliefBoundary.h"

#include "internal/Log.h"

#include <toolpath/fitting/ToolHeights.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/ScanLineLinking.h>

#include <algorithm>
#include <cmath>

namespace cam {

using namespace toolpath;

namespace {

constexpr std::int32_t kEngravingToolType = 3;

bool isReliefPassKind(std::int32_t kind)
{
    return kind == TwoWay || kind == Offset;
}

bool reliefValuesFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Whether the numbers of the request can give a boundary (and, with passes, a step): finite,
// a tool radius above 0 and, where the tool type uses them, angles that keep the tangent
// finite and positive.
bool reliefRequestUsable(const PathGenParams &p)
{
    if (!reliefValuesFinite({p.offset, p.startDepth, p.endDepth, p.toolRadius, p.toolAngle, p.toolHalfAngle,
                    p.tipRadius, p.cornerRadius, p.stepOver, p.boundOffset, p.parallelAngle,
                    p.stepDown}))
        return false;
    if (!(p.toolRadius > 0.0f))
        return false;
    if (p.toolType == kVBitToolType && !(p.toolAngle >= 0.0f && p.toolAngle < 180.0f))
        return false;
    if (p.toolType == kEngravingToolType &&
        !(p.toolHalfAngle >= 0.0f && p.toolHalfAngle < 90.0f && p.tipRadius >= 0.0f))
        return false;
    return true;
}

// Single-precision tangent of an angle turned to radians in double, as the step and reach
// of the tapered tools have always been worked out.
float tanOfDegrees(double degrees)
{
    return std::tan(static_cast<float>(degrees * M_PI / 180.0));
}

// The signed distance from the boundary to the first pass: minus the tool's reach at the cut's
// depth and the allowance (negative moves inward). 0 for kinds without relief passes.
float reliefShrinkDistance(const PathGenParams &p)
{
    if (!isReliefPassKind(p.pathKind))
        return 0.0f;
    const float depth = std::fabs(p.endDepth - p.startDepth);
    if (p.toolType == kVBitToolType)
        return -p.offset - std::min(p.toolRadius, depth * tanOfDegrees(p.toolAngle * 0.5));
    if (p.toolType == kEngravingToolType)
        return -p.offset -
               std::min(p.toolRadius, depth * tanOfDegrees(p.toolHalfAngle) + p.tipRadius);
    return -p.offset - p.toolRadius;
}

// The distance between passes: the step over as a share of the diameter of the part of the
// tool that cuts sideways.
float reliefStepDistance(const PathGenParams &p)
{
    return isReliefPassKind(p.pathKind) ? static_cast<float>(toolStepDistance(p)) : 0.0f;
}

// The step distance is floored at 0.01 mm: at or below that the tool offers nothing to step by.
bool reliefStepUsable(const PathGenParams &p)
{
    return p.stepOver > 0.0 && reliefStepDistance(p) > 0.01f;
}

// The ring order of the passes from the clearing direction; 4 keeps the rings as built.
std::int32_t reliefRingMode(const PathGenParams &p)
{
    if (!isReliefPassKind(p.pathKind))
        return 4;
    switch (p.clearDirection) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 4;
    }
}

PassRequest reliefPassRequest(const PathGenParams &p, float shrinkDistance)
{
    PassRequest request;
    request.mode = p.pathKind == TwoWay   ? kZigZagFillPass
                   : p.pathKind == Offset ? kOffsetClearingPass
                                          : kOneWayFillPass;
    request.fillAngle = p.parallelAngle;
    request.fillStep = reliefStepDistance(p);
    request.contourOffset = shrinkDistance;
    request.firstRunOffset = 0.0;
    request.secondRadius = 0.0f;
    // Relief passes are entered straight: the ramp settings travel along without effect.
    request.useRamping = false;
    request.rampDistance = p.rampDistance;
    request.rampAngle = p.rampAngle;
    request.rampEntryAngle = p.rampEntryAngle;
    request.rampZ = p.rampZ;
    request.keepDirection = p.workDirection != 0;
    request.orderCode = reliefRingMode(p);
    request.passZ = 0.0;
    return request;
}

// The contours' one ring at distance (positive grows the region), as built.
std::vector<FlaggedContour> singleRing(PathHelper &helper,
                                       const std::vector<FlaggedContour> &contours, double distance)
{
    RingOffsetSettings settings;
    settings.ringCount = 1;
    settings.ringSpacing = 0.0;
    settings.firstOffset = distance;
    settings.secondRadius = 0.0;
    settings.keepDirection = true;
    return helper.offsetRings(contours, settings, 4);
}

// The work's moves cleared and its contours replaced by the contour.
void startReliefRun(ReliefWork &work, const FlaggedContour &contour)
{
    work.contours.assign(1, contour);
    SupportPathProcessor::clear(work.helper);
}

// The boundary the relief passes work within (moved by the bound offset, then by the
// containment), the contours left holding the bound-offset result.
std::vector<FlaggedContour> reliefWorkingBoundary(ReliefWork &work, const PathGenParams &params,
                                                  float shrinkDistance)
{
    if (params.boundOffset != 0.0f)
        work.contours = singleRing(work.helper, work.contours, params.boundOffset);
    // The containment moves the boundary from the first pass outward: by the reach once the
    // tool's centre runs on the boundary, twice when the tool runs outside it.
    double grow = 0.0;
    switch (params.toolContainment) {
    case 0:
        return work.contours;
    case 1:
        grow = -2.0 * static_cast<double>(shrinkDistance);
        break;
    case 2:
        grow = -static_cast<double>(shrinkDistance);
        break;
    default:
        return {};
    }
    if (grow == 0.0)
        return work.contours;
    return singleRing(work.helper, work.contours, grow);
}

} // namespace

std::vector<PathMove> reliefBoundaryPasses(ReliefWork work, FlaggedContour contour,
                                           const PathGenParams &params)
{
    startReliefRun(work, contour);
    if (params.stepDown == 0.0f)
        return {};
    if (!isReliefPassKind(params.pathKind) || !reliefRequestUsable(params) ||
        !reliefStepUsable(params)) {
        qCWarning(lcCamRelief) << "relief passes refused: path kind" << params.pathKind
                               << "or a tool value cannot give passes";
        return {};
    }
    const float shrink = reliefShrinkDistance(params);
    qCDebug(lcCamRelief).nospace()
        << "shrink_distance=" << shrink << "relief_bound_offset=" << params.boundOffset;
    const std::vector<FlaggedContour> boundary = reliefWorkingBoundary(work, params, shrink);
    qCDebug(lcCamRelief).nospace()
        << "fOffset_distance=" << reliefStepDistance(params) << "shrink_distance=" << shrink;
    if (!boundary.empty())
        work.helper.generateReliefPasses(boundary, reliefPassRequest(params, shrink));
    return work.helper.moves;
}

std::vector<std::vector<glm::dvec2>> reliefBoundaryPassLines(ReliefWork work,
                                                             FlaggedContour contour,
                                                             const PathGenParams &params,
                                                             FlaggedContour &outline)
{
    startReliefRun(work, contour);
    if (params.stepDown == 0.0f || !isReliefPassKind(params.pathKind) ||
        !reliefRequestUsable(params) || !reliefStepUsable(params))
        return {};
    const float shrink = reliefShrinkDistance(params);
    const std::vector<FlaggedContour> boundary = reliefWorkingBoundary(work, params, shrink);
    Polylines lines;
    if (boundary.empty())
        return lines;
    work.helper.generateReliefPassesWithOutline(lines, outline, boundary,
                                                reliefPassRequest(params, shrink));
    if (params.pathKind == Offset)
        outline = boundary.front();
    return lines;
}

FlaggedContour offsetReliefContour(PathHelper &helper, FlaggedContour contour, double distance,
                                   bool outward)
{
    SupportPathProcessor::clear(helper);
    if (!std::isfinite(distance))
        return {};
    if (distance == 0.0)
        return contour;
    const std::vector<FlaggedContour> rings =
        singleRing(helper, {contour}, outward ? distance : -distance);
    return rings.empty() ? FlaggedContour() : rings.front();
}

} // namespace cam

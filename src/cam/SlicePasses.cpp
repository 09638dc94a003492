/*
 * Works out, for one flat slice of closed contours, the region a tool may clear and a single level
 * of passes over it. The region step offsets the contours outward, takes obstacles away and puts
 * the islands back; the pass step turns the request into one PassRequest and returns the moves
 * generated from it. Both derive the tool's reach from the same side offset, so a change to that
 * rule shifts the region's growth and the passes' inset together. Each of the two makes its own
 * PathHelper, so nothing carries over from one call to the next.
 */
#include "SlicePasses.h"

#include "PassRules.h"

#include <geometry/Clipper.h>
#include <geometry/ClipperHelper.h>
#include <geometry/RegionOps.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace cam {

namespace {

using toolpath::PathGenParams;

// Codes matched against the request: the first against toolContainment, the other two against
// toolType.
constexpr std::int32_t kSliceOnLineContainment = 2;
constexpr std::int32_t kSliceTaperedBallTool = 7;
constexpr std::int32_t kSliceEngravingTool = 3;

bool sliceValuesFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Runs before any offset is computed, because a NaN or infinity would pass through the arithmetic
// below into the geometry calls.
void requireFiniteSliceRequest(const PathGenParams &p)
{
    if (!sliceValuesFinite({p.offset, p.startDepth, p.endDepth, p.toolRadius, p.toolAngle,
                            p.toolHalfAngle, p.tipRadius, p.cornerRadius, p.stepOver,
                            p.radialAllowance, p.parallelAngle, p.rampDistance, p.rampAngle,
                            p.rampEntryAngle, p.rampZ}))
        throw ToolpathError("area slicer passes: a request value is not finite");
}

bool isSliceClearingKind(std::int32_t kind)
{
    return kind == toolpath::TwoWay || kind == toolpath::Offset;
}

// The signed distance from the region to the passes' centre line before the allowance:
// minus the offset and the tool's reach (negative moves inward); 0 for the other kinds.
double sliceSideOffset(const PathGenParams &p)
{
    if (!isSliceClearingKind(p.pathKind))
        return 0.0;
    // With an offset of 0.5 and an effective radius of 3 this gives -3.5. The radius is asked for
    // at the depth cut below the start: start 2 and end 5 ask for it at 3.
    return -static_cast<double>(p.offset) -
           effectiveToolRadius(p, double(p.endDepth) - p.startDepth);
}

// Distance between passes: the step over as a share of the diameter that cuts sideways.
double sliceStepover(const PathGenParams &p)
{
    if (!isSliceClearingKind(p.pathKind))
        return 0.0;
    // The engraving tool steps by its tip radius and the tapered ball by its corner radius. For a
    // radius of 3 and a stepOver of 40 the passes lie 2 * 3 * 40 / 100 = 2.4 apart.
    const double radius = p.toolType == kSliceEngravingTool      ? p.tipRadius
                          : p.toolType == kSliceTaperedBallTool ? p.cornerRadius
                                                                 : p.toolRadius;
    return static_cast<float>(2.0 * radius * p.stepOver / 100.0);
}

// Index of the contour that holds the others: the largest by area. Contours that nest have
// strictly growing areas outward, so the holder is never a smaller one whatever the order.
std::size_t outerSliceContour(const std::vector<FlaggedContour> &contours)
{
    // Index 0 also comes back for an empty list, so callers must rule that out before indexing
    // with the result.
    std::size_t best = 0;
    double bestArea = -1.0;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const double area = Utility::polygonAbsArea(contours[i].points);
        // The strict comparison keeps the earlier of two equal areas; starting from -1 lets a
        // contour of zero area be chosen too.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

std::vector<FlaggedContour> subtractContourSets(std::vector<FlaggedContour> a,
                                                std::vector<FlaggedContour> b)
{
    auto pathsOf = [](const std::vector<FlaggedContour> &contours) {
        Clip::PathsD paths;
        for (const FlaggedContour &c : contours)
            paths.push_back(Utility::polylineToPath(c.points));
        return paths;
    };
    // Under even-odd a contour nested in another counts as a hole whichever way it runs: a 10 by
    // 10 square holding a 4 by 4 one covers 84. Coordinates are kept to 4 decimals.
    const Clip::PathsD result =
        Clip::Difference(pathsOf(a), pathsOf(b), Clip::FillRule::EvenOdd, 4);
    std::vector<FlaggedContour> out;
    for (const Clip::PathD &path : result) {
        std::vector<glm::dvec2> points;
        for (const Clip::PointD &p : path)
            points.emplace_back(p.x, p.y);
        // Built from the points alone, so whatever else the input contours carried is not passed
        // on. Holes come back as contours of their own in the same flat list.
        out.emplace_back(points);
    }
    return out;
}

std::vector<FlaggedContour> sliceRegionContours(const std::vector<FlaggedContour> &contours,
                                                std::vector<FlaggedContour> obstacles,
                                                const PathGenParams &params, bool offsetRegion,
                                                bool subtractObstacles)
{
    std::vector<FlaggedContour> regions;
    if (contours.empty())
        return regions;
    // Comes after the empty check, so no contours give an empty result even when the request holds
    // a bad value.
    requireFiniteSliceRequest(params);

    const std::shared_ptr<toolpath::PathHelper> helper = toolpath::makePathHelper();
    const std::size_t outer = outerSliceContour(contours);
    toolpath::RingOffsetSettings settings;
    settings.ringCount = 1;
    settings.ringSpacing = 0.0;
    settings.secondRadius = 0.0;
    settings.keepDirection = true;

    if (!offsetRegion) {
        // One ring at distance 0: the contours rebuilt where they are.
        for (const FlaggedContour &contour : contours) {
            // Each contour is offset in a call of its own, so nested ones do not act on each other
            // and the results keep the input's order.
            std::vector<FlaggedContour> rings = helper->offsetRings({contour}, settings, 4);
            regions.insert(regions.end(), rings.begin(), rings.end());
        }
    } else {
        // The side offset is inward (zero or negative), so both terms grow the region.
        const double side = sliceSideOffset(params);
        const double wall = 2.0 * static_cast<double>(params.radialAllowance);
        // For offset 0, reach 3 and allowance 0.5, side is -3 and wall is 1: containment 2 grows
        // the region by 1 + 3 = 4, any other by 1 + 6 = 7. Kinds other than the clearing ones have
        // side 0 and grow by wall alone.
        settings.firstOffset =
            params.toolContainment == kSliceOnLineContainment ? wall - side : wall - 2.0 * side;
        const std::vector<FlaggedContour> input =
            params.finishing ? contours : std::vector<FlaggedContour>{contours[outer]};
        regions = helper->offsetRings(input, settings, 4);
    }

    if (subtractObstacles && !regions.empty()) {
        std::vector<FlaggedContour> from =
            params.finishing ? regions : std::vector<FlaggedContour>{regions.front()};
        regions = subtractContourSets(std::move(from), std::move(obstacles));
    } else if (subtractObstacles) {
        regions.clear();
    }

    // The islands of the slice go on as they are.
    if (offsetRegion && !params.finishing) {
        // Added after the subtraction, so obstacles never cut the islands. When finishing, they
        // already went through the offset with the outer contour, and adding them here would
        // repeat them.
        for (std::size_t i = 0; i < contours.size(); ++i) {
            if (i != outer)
                regions.push_back(contours[i]);
        }
    }
    return regions;
}

std::vector<toolpath::PathMove> slicePasses(const std::vector<FlaggedContour> &contours,
                                            const PathGenParams &params, std::int32_t secondRadio)
{
    if (contours.empty() || params.stepDown == 0.0f)
        return {};
    requireFiniteSliceRequest(params);

    const std::int32_t pattern = params.pathKind == toolpath::TwoWay ? toolpath::kZigZagFillPass
                                 : params.pathKind == toolpath::Offset
                                     ? toolpath::kOffsetClearingPass
                                     : toolpath::kOneWayFillPass;
    toolpath::PassRequest request;
    request.mode = pattern;
    request.fillAngle = params.parallelAngle;
    request.fillStep = sliceStepover(params);
    // Negative moves inward, so the allowance deepens the inset: reach 3 with allowance 0.5 and no
    // offset gives -3.5. For the one-way fill the side offset is 0 and only the allowance remains.
    request.contourOffset = sliceSideOffset(params) - params.radialAllowance;
    request.firstRunOffset = 0.0;
    request.secondRadius = static_cast<float>(secondRadio);
    request.useRamping = false;
    request.rampDistance = params.rampDistance;
    request.rampAngle = params.rampAngle;
    request.rampEntryAngle = params.rampEntryAngle;
    request.rampZ = params.rampZ;
    request.keepDirection = params.workDirection != 0;
    request.orderCode = directionCode(pattern, params.clearDirection);
    request.passZ = 0.0;
    const std::shared_ptr<toolpath::PathHelper> helper = toolpath::makePathHelper();
    helper->generateSupportedPaths(contours, request);
    return helper->moves;
}

} // namespace cam

// The builder's side of the area slicer: the region a tool may clear on one slice, drawn as
// line meshes, and one level of passes over such a region. Both work at z 0 in the work frame;
// the slicer places them in height.

#include "ToolpathBuilder.h"

#include "SectionLineMesh.h"

#include <geometry/RegionOps.h>
#include <render/primitives/Mesh.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace toolpath {

namespace {

constexpr std::int32_t kSliceOnLineContainment = 2;
constexpr std::int32_t kSliceTaperedBallTool = 7;
constexpr std::int32_t kSliceEngravingTool = 3;

bool sliceValuesFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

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
    return kind == TwoWay || kind == Offset;
}

// The signed distance from the region to the passes' centre line before the allowance:
// minus the offset and the tool's reach (negative moves inward); 0 for the other kinds.
double sliceSideOffset(const PathGenParams &p)
{
    if (!isSliceClearingKind(p.pathKind))
        return 0.0;
    return -static_cast<double>(p.offset) -
           ToolpathBuilder::effectiveToolRadius(p, double(p.endDepth) - p.startDepth);
}

// Distance between passes: the step over as a share of the diameter that cuts sideways.
double sliceStepover(const PathGenParams &p)
{
    if (!isSliceClearingKind(p.pathKind))
        return 0.0;
    const double radius = p.toolType == kSliceEngravingTool      ? p.tipRadius
                          : p.toolType == kSliceTaperedBallTool ? p.cornerRadius
                                                                 : p.toolRadius;
    return static_cast<float>(2.0 * radius * p.stepOver / 100.0);
}

// Index of the contour that holds the others: the largest by area. Contours that nest have
// strictly growing areas outward, so the holder is never a smaller one whatever the order.
std::size_t outerSliceContour(const std::vector<FlaggedContour> &contours)
{
    std::size_t best = 0;
    double bestArea = -1.0;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const double area = Utility::polygonAbsArea(contours[i].points);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

bool ToolpathBuilder::loadSliceContours(const std::vector<Mesh *> &meshes)
{
    lstContours.clear();
    for (Mesh *mesh : meshes) {
        if (!mesh)
            continue;
        FlaggedContour contour = contourFromMesh(mesh, true);
        if (!contour.points.empty())
            lstContours.push_back(std::move(contour));
    }
    return !lstContours.empty();
}

std::vector<std::unique_ptr<Mesh>>
ToolpathBuilder::buildSliceRegionMeshes(std::vector<Mesh *> meshes,
                                        std::vector<FlaggedContour> obstacles,
                                        const PathGenParams &params, bool offsetRegion,
                                        bool subtractObstacles)
{
    std::vector<std::unique_ptr<Mesh>> made;
    if (meshes.empty() || !loadSliceContours(meshes))
        return made;
    requireFiniteSliceRequest(params);

    // A helper of its own: the builder's pathHelper keeps the passes of the last level.
    const std::shared_ptr<PathHelper> helper = makePathHelper();
    const std::size_t outer = outerSliceContour(lstContours);
    RingOffsetSettings settings;
    settings.ringCount = 1;
    settings.ringSpacing = 0.0;
    settings.secondRadius = 0.0;
    settings.keepDirection = true;

    std::vector<FlaggedContour> regions;
    if (!offsetRegion) {
        // One ring at distance 0: the contours rebuilt where they are.
        for (const FlaggedContour &contour : lstContours) {
            std::vector<FlaggedContour> rings = helper->offsetRings({contour}, settings, 4);
            regions.insert(regions.end(), rings.begin(), rings.end());
        }
    } else {
        // The side offset is inward (zero or negative), so both terms grow the region.
        const double side = sliceSideOffset(params);
        const double wall = 2.0 * static_cast<double>(params.radialAllowance);
        settings.firstOffset =
            params.toolContainment == kSliceOnLineContainment ? wall - side : wall - 2.0 * side;
        const std::vector<FlaggedContour> input =
            params.finishing ? lstContours : std::vector<FlaggedContour>{lstContours[outer]};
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
        for (std::size_t i = 0; i < lstContours.size(); ++i) {
            if (i != outer)
                regions.push_back(lstContours[i]);
        }
    }

    made.reserve(regions.size());
    for (const FlaggedContour &region : regions) {
        if (!region.points.empty())
            made.push_back(preview::sectionLineMesh(scene, region.points, 0.0f,
                                                    glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f)));
    }
    return made;
}

std::vector<PathMove> ToolpathBuilder::generateSlicePasses(std::vector<Mesh *> meshes,
                                                           std::vector<FlaggedContour> contours,
                                                           const PathGenParams &params,
                                                           std::int32_t secondRadio)
{
    contours.clear(); // handed over, not read
    if (meshes.empty() || !loadSliceContours(meshes))
        return {};
    if (!pathHelper)
        pathHelper = makePathHelper();
    SupportPathProcessor::clear(*pathHelper);
    if (params.stepDown == 0.0f)
        return {};
    requireFiniteSliceRequest(params);

    const std::int32_t pattern = params.pathKind == TwoWay   ? kZigZagFillPass
                                 : params.pathKind == Offset ? kOffsetClearingPass
                                                             : kOneWayFillPass;
    PassRequest request;
    request.mode = pattern;
    request.fillAngle = params.parallelAngle;
    request.fillStep = sliceStepover(params);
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
    pathHelper->generateSupportedPaths(lstContours, request);
    return pathHelper->moves;
}

} // namespace toolpath

// The support-aware route of the toolpath builder: the group drivers of the work area's 2D
// pockets and 2D/3D contours, the per-group level driver and the object-top dispatch.

#include "ToolpathBuilder.h"

#include <render/primitives/Mesh.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace toolpath {

namespace {

// Offset clearing stops adding rings here even if the region never empties.
constexpr int kSupportMaxRings = 100000;
constexpr std::int32_t kSupportEngraving = 3;

// The levels a request reports for progress: the step-downs plus the finishing level (none for
// a request whose depths each object still has to set).
std::int32_t supportLevelCount(const PathGenParams &p)
{
    ToolpathBuilder::DepthLevels levels;
    return ToolpathBuilder::depthLevels(p, levels) ? levels.total() : 0;
}

bool supportFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Whether the passes can be built from the request: finite numbers, a tool, levels that step
// toward the end depth (when each object sets its own depths, only a usable step), a spacing
// for clearing.
bool supportRequestUsable(const PathGenParams &p, bool depthsPerObject)
{
    if (!supportFinite({p.objectEndDepth, p.chamferTipOffset, p.toolRadius, p.tipRadius,
                        p.toolAngle, p.toolHalfAngle, p.offset, p.stepOver, p.startZ,
                        p.parallelAngle, p.rampDistance, p.rampAngle, p.rampEntryAngle, p.rampZ,
                        p.retractLayerDepth}))
        return false;
    if (!(p.toolRadius > 0.0f))
        return false;
    ToolpathBuilder::DepthLevels levels;
    if (depthsPerObject) {
        // The depths are set per object later; the step and allowance must hold already.
        PathGenParams probe = p;
        probe.startDepth = 0.0f;
        probe.endDepth = p.stepDown;
        if (!ToolpathBuilder::depthLevels(probe, levels))
            return false;
    } else if (!ToolpathBuilder::depthLevels(p, levels) || !(p.endDepth > p.startDepth)) {
        return false;
    }
    const bool clearing = p.pathKind == TwoWay || p.pathKind == Offset;
    return !clearing || ToolpathBuilder::passPatternForRequest(p).stepover > 0.0;
}

// supportRequestUsable for the request and every further tool's record.
bool supportRunUsable(const PathGenParams &p, const std::vector<PathGenParams> &layers,
                      bool depthsPerObject)
{
    return supportRequestUsable(p, depthsPerObject) &&
           std::all_of(layers.begin(), layers.end(), [depthsPerObject](const PathGenParams &l) {
               return supportRequestUsable(l, depthsPerObject);
           });
}

} // namespace

std::int32_t ToolpathBuilder::generateWithSupports(PathGenParams &params, bool depthFromTop)
{
    if (!scene)
        return kGenerationDone;
    if (!supportRunUsable(params, lstLayerParams, depthFromTop))
        return kInvalidRequest;

    const std::int32_t kind = params.pathKind;
    if (kind == Drill) {
        // The holes go in machining order; the builder's own list keeps the user's order.
        std::vector<Mesh *> holes = lstInputMeshes;
        return generateDrillHoles(holes, params);
    }
    if (kind == OnLine) {
        std::vector<Mesh *> meshes = lstInputMeshes;
        orderMeshes(meshes, params, true);
        MeshGroups groups;
        for (Mesh *mesh : meshes)
            groups.push_back({mesh});
        return runSupportAwareSingleMeshes(groups, params, depthFromTop);
    }
    for (Mesh *mesh : lstInputMeshes)
        if (!isClosedLineMesh(mesh))
            return kShapeNotClosed;
    MeshGroups groups = groupContoursByNesting(lstInputMeshes, workFrame());
    if (groups.empty())
        return kNoMachinableRegion;
    orderSupportGroups(groups, params);
    // Outlines at their own heights keep their own depths.
    if (!depthFromTop)
        joinNearOutsideGroups(groups, params);
    if (kind == TwoWay || kind == Offset)
        return runSupportAwareLayers(groups, params, depthFromTop);
    return runSupportAwareGroups(groups, params, depthFromTop);
}

void ToolpathBuilder::applyObjectDepths(const std::vector<Mesh *> &group, PathGenParams &params,
                                        bool endFromTop, bool startFromTop, bool raisedStart,
                                        bool withLayers)
{
    const glm::mat4 frame = workFrame();
    auto apply = [&](PathGenParams &p, double low, double height) {
        if (endFromTop)
            p.endDepth = static_cast<float>(p.objectEndDepth - low);
        if (startFromTop)
            p.startDepth =
                static_cast<float>(p.chamferTipOffset - low + (raisedStart ? height : 0.0));
    };
    for (Mesh *mesh : group) {
        if (!mesh)
            continue;
        // All corners: a turned or mirrored coordinate node changes which one is lowest.
        const Box3 own = transformedBox(mesh->worldBoundingBox(), frame);
        if (own.isEmpty())
            continue;
        const double low = own.min.z;
        const double high = own.max.z;
        apply(params, low, high - low);
        if (withLayers)
            for (PathGenParams &layer : lstLayerParams)
                apply(layer, low, high - low);
    }
}

std::int32_t ToolpathBuilder::objectTopLevelTotal(const MeshGroups &groups,
                                                  const PathGenParams &params)
{
    std::int32_t total = 0;
    for (const std::vector<Mesh *> &group : groups) {
        PathGenParams probe = params;
        applyObjectDepths(group, probe, bEdgeEndFromTop, bEdgeStartFromTop, false, false);
        total += supportLevelCount(probe);
    }
    return total;
}

std::int32_t ToolpathBuilder::runSupportAwareGroups(const MeshGroups &groups, PathGenParams &params,
                                                    bool depthFromTop)
{
    startProgress("1/1", progressTotal(supportLevelCount(params), groups.size()));
    for (const std::vector<Mesh *> &group : groups) {
        if (!depthFromTop) {
            generateSupportLayers(group, params, 0.0f, 0);
            continue;
        }
        applyObjectDepths(group, params, true, params.alreadyChamfered, true, false);
        if (params.endDepth > params.startDepth)
            generateSupportLayers(group, params, 0.0f, 1);
    }
    return kGenerationDone;
}

std::int32_t ToolpathBuilder::runSupportAwareSingleMeshes(const MeshGroups &groups,
                                                          PathGenParams &params, bool depthFromTop)
{
    // The groups are the input meshes one by one, already in machining order.
    return runSupportAwareGroups(groups, params, depthFromTop);
}

std::int32_t ToolpathBuilder::runSupportAwareLayers(const MeshGroups &groups, PathGenParams &params,
                                                    bool depthFromTop)
{
    const std::int32_t total = progressTotal(supportLevelCount(params), groups.size());
    startProgress("1/" + std::to_string(lstLayerParams.size() + 1), total);
    const float rest = lstLayerParams.empty() ? 0.0f : restRadius(lstLayerParams[0]);
    for (const std::vector<Mesh *> &group : groups) {
        if (!depthFromTop) {
            generateSupportLayers(group, params, rest, 0);
            continue;
        }
        applyObjectDepths(group, params, true, false, false, true);
        if (params.endDepth > params.startDepth)
            generateSupportLayers(group, params, rest, 0);
    }
    return runFurtherTools(params, depthFromTop, false, total);
}

std::int32_t ToolpathBuilder::runFurtherTools(PathGenParams &params, bool depthFromTop,
                                              bool objectTop, std::int32_t total)
{
    const std::size_t tools = lstLayerParams.size();
    for (std::size_t j = 0; j < tools; ++j) {
        ++nLayerIndex;
        lstWorkMeshes.clear();
        lstNextMeshes.clear();
        for (const std::unique_ptr<Mesh> &region : lstTempMeshes)
            lstNextMeshes.emplace_back(region->clone());
        lstTempMeshes.clear();
        for (const std::unique_ptr<Mesh> &mesh : lstNextMeshes)
            lstWorkMeshes.push_back(mesh.get());
        if (lstWorkMeshes.empty())
            return kGenerationDone; // the tool before left nothing for this one
        if (pathHelper) {
            pathHelper->offsetPaths.clear();
            pathHelper->firstRun = false;
        }
        MeshGroups groups = groupContoursByNesting(lstWorkMeshes, workFrame());
        if (groups.empty())
            return kNoRegionLeft;
        orderSupportGroups(groups, params);
        if (objectTop)
            total = objectTopLevelTotal(groups, params);
        startProgress(std::to_string(j + 2) + "/" + std::to_string(tools + 1), total);
        const float rest = j + 1 < tools ? restRadius(lstLayerParams[j + 1]) : 0.0f;
        for (const std::vector<Mesh *> &group : groups) {
            if (objectTop)
                applyObjectDepths(group, params, bEdgeEndFromTop, bEdgeStartFromTop, false, true);
            else if (depthFromTop)
                applyObjectDepths(group, params, true, false, false, true);
            const PathGenParams &tool = lstLayerParams[j];
            if (objectTop || depthFromTop) {
                if (tool.endDepth > tool.startDepth)
                    generateSupportLayers(group, tool, rest, objectTop ? 0 : 1);
            } else {
                generateSupportLayers(group, tool, rest, 0);
            }
        }
        lstNextMeshes.clear();
        lstWorkMeshes.clear();
    }
    return kGenerationDone;
}

std::int32_t ToolpathBuilder::generateFromObjectTop(PathGenParams &params)
{
    if (!scene)
        return kGenerationDone;
    nLayerIndex = 0;
    if (!supportRunUsable(params, lstLayerParams, true))
        return kInvalidRequest;
    const std::int32_t kind = params.pathKind;
    if (kind == Drill)
        return kGenerationDone;
    if (kind != OnLine)
        for (Mesh *mesh : lstInputMeshes)
            if (!isClosedLineMesh(mesh))
                return kShapeNotClosed;
    lstWorkMeshes = lstInputMeshes;
    MeshGroups groups = groupContoursByNesting(lstWorkMeshes, workFrame());
    if (groups.empty())
        return kNoMachinableRegion;
    orderSupportGroups(groups, params);

    const bool clearing = kind == TwoWay || kind == Offset;
    const std::int32_t total = objectTopLevelTotal(groups, params);
    startProgress(clearing ? "1/" + std::to_string(lstLayerParams.size() + 1) : "1/1", total);
    const float rest = clearing && !lstLayerParams.empty() ? restRadius(lstLayerParams[0]) : 0.0f;
    for (const std::vector<Mesh *> &group : groups) {
        applyObjectDepths(group, params, bEdgeEndFromTop, bEdgeStartFromTop, false, clearing);
        if (params.endDepth > params.startDepth)
            generateSupportLayers(group, params, rest, 0);
    }
    return clearing ? runFurtherTools(params, false, true, total) : kGenerationDone;
}

void ToolpathBuilder::generateSupportLayers(std::vector<Mesh *> group, const PathGenParams &params,
                                            float nextToolRadius, std::int32_t depthFlag)
{
    (void)depthFlag; // the levels below take their depths from params alone
    if (group.empty())
        return;
    lstContours.clear();
    for (Mesh *mesh : group)
        lstContours.push_back(contourFromMesh(mesh, true));
    if (pathHelper)
        SupportPathProcessor::clear(*pathHelper);
    else
        pathHelper = makePathHelper();

    DepthLevels levels;
    if (!depthLevels(params, levels))
        return;
    const PassPattern pattern = passPatternForRequest(params);
    addTabSupports(params, group, pattern.sideOffset);
    const std::int32_t orderCode = directionCode(pattern.pattern, params.clearDirection);
    generateSupportAwareLevels(params, pattern.pattern, orderCode, static_cast<float>(levels.step),
                               levels.count, static_cast<float>(pattern.sideOffset),
                               static_cast<float>(pattern.stepover), params.workDirection != 0,
                               nextToolRadius);
    if (nextToolRadius > 0.0f &&
        (pattern.pattern == kZigZagFillPass || pattern.pattern == kOffsetClearingPass))
        keepRegionsForNextTool(pattern, orderCode, params, nextToolRadius);
    storePassPreview(params);
}

void ToolpathBuilder::keepRegionsForNextTool(const PassPattern &pattern, std::int32_t orderCode,
                                             const PathGenParams &params, float nextToolRadius)
{
    // The support passes leave no region behind: the one-layer generator's rings of this
    // tool, with the next tool's radius as their rest radius, give what that tool is to cut.
    PassRequest request = passRequestFor(params, pattern, params.stepDown, nextToolRadius);
    request.orderCode = orderCode;
    request.useRamping = false;
    request.passZ = -double(params.endDepth);
    const std::shared_ptr<PathHelper> scratch = makePathHelper();
    scratch->firstRun = pathHelper->firstRun;
    scratch->generateSupportedPaths(lstContours, request);
    pathHelper->offsetPaths = scratch->offsetPaths;
    makeRegionMeshes();
}

void ToolpathBuilder::generateSupportAwareLevels(const PathGenParams &params, std::int32_t mode,
                                                 std::int32_t orderCode, float layerStep,
                                                 std::int32_t layerCount, float contourOffset,
                                                 float stepSpacing, bool keepDirection,
                                                 float secondRadius)
{
    if (!pathHelper)
        pathHelper = makePathHelper();
    PathHelper &helper = *pathHelper;

    PassRequest base;
    base.fillAngle = params.parallelAngle;
    base.useRamping = params.useRamping;
    base.rampDistance = params.rampDistance;
    base.rampAngle = params.rampAngle;
    base.rampEntryAngle = params.rampEntryAngle;
    base.rampZ = params.rampZ;
    base.keepDirection = keepDirection;
    base.orderCode = orderCode;
    base.secondRadius = secondRadius;
    base.toolRadius = params.toolType == kSupportEngraving ? params.tipRadius : params.toolRadius;
    base.retractPlaneZ = params.startZ;
    base.layerStep = layerStep;

    // Level depths in single precision, as the request holds them.
    auto levelZ = [&](std::int32_t i) {
        return static_cast<double>(-params.startDepth - static_cast<float>(i + 1) * layerStep);
    };
    const auto endZ = static_cast<double>(-params.endDepth);
    double lastZ = -static_cast<double>(params.startDepth);
    auto pass = [&](const std::vector<polygon> &contours, PassRequest request) {
        lastZ = request.passZ;
        helper.processPassWithSupports(params, contours, request);
        stepProgress();
    };
    auto finishRequest = [&](float finishStep) {
        PassRequest r = base;
        r.mode = mode;
        r.finishPass = true;
        r.passZ = endZ;
        r.layerStep = finishStep;
        return r;
    };
    auto retractToStart = [&]() {
        if (!helper.moves.empty())
            helper.moves.push_back(toolpathPoint(helper.moves.back().x, helper.moves.back().y,
                                                 params.startZ, kTravelMoveKind));
    };
    const float finishStep = params.useHelix ? layerStep : params.finishStepDown;

    if (mode == kContourPass && params.useHelix) {
        RingOffsetSettings once;
        once.firstOffset = contourOffset;
        once.secondRadius = secondRadius;
        once.keepDirection = keepDirection;
        const std::vector<polygon> rings = helper.offsetRings(lstContours, once, orderCode);
        base.mode = kContourPass;
        for (const polygon &ring : rings) {
            const std::vector<polygon> one{ring};
            for (std::int32_t i = 0; i < layerCount; ++i) {
                PassRequest r = base;
                r.firstPass = i == 0;
                r.passZ = levelZ(i);
                pass(one, r);
            }
            if (params.enableLastLayer)
                pass(one, finishRequest(layerStep));
            if (params.useHelixRetract) {
                PassRequest r = base;
                r.retractPass = true;
                r.secondRadius = 0.0f;
                r.layerStep = static_cast<float>(params.retractLayerDepth);
                r.passZ = lastZ;
                pass(one, r);
            }
        }
        // The helical laps end with their own moves.
        return;
    }

    if (mode == kOffsetClearingPass) {
        std::vector<polygon> source = lstContours;
        if (params.offset != 0.0f) {
            RingOffsetSettings allowance;
            allowance.firstOffset = -params.offset;
            allowance.keepDirection = keepDirection;
            source = helper.offsetFlaggedRings(lstContours, allowance);
        }
        RingOffsetSettings all;
        all.ringCount = kSupportMaxRings;
        all.ringSpacing = -stepSpacing;
        all.firstOffset = contourOffset;
        all.secondRadius = secondRadius;
        all.keepDirection = keepDirection;
        // One closed contour per ring: each is cut on its own, so rings are never joined
        // by a feed across what lies between them.
        const std::vector<polygon> rings = helper.offsetFlaggedRings(source, all);
        base.mode = kOffsetClearingPass;
        for (const polygon &ring : rings) {
            const std::vector<polygon> one{ring};
            for (std::int32_t i = 0; i < layerCount; ++i) {
                PassRequest r = base;
                r.firstPass = i == 0;
                r.passZ = std::max(levelZ(i), endZ);
                pass(one, r);
            }
            if (params.enableLastLayer || params.useHelix)
                pass(one, finishRequest(finishStep));
            retractToStart();
        }
        return;
    }

    for (std::int32_t i = 0; i < layerCount; ++i) {
        PassRequest r = base;
        r.mode = mode;
        r.fillStep = stepSpacing;
        r.contourOffset = contourOffset;
        r.firstPass = i == 0;
        r.passZ = levelZ(i);
        pass(lstContours, r);
    }
    if (params.enableLastLayer || params.useHelix) {
        PassRequest r = finishRequest(finishStep);
        r.fillStep = stepSpacing;
        r.contourOffset = contourOffset;
        pass(lstContours, r);
    }
    retractToStart();
}

} // namespace toolpath

// The support-aware route of the toolpath builder: the group drivers of the work area's 2D
// pockets and 2D/3D contours, the per-group level driver and the object-top dispatch.

#include "ToolpathBuilder.h"

#include "CamShapes.h"

#include <cam/Pocket2DGenerator.h>
#include <cam/SupportLevels.h>
#include <platform/Job.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Sigs.h>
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

using cam::supportLevelCount;

// supportRequestUsable for the request and every further tool's record.
bool supportRunUsable(const PathGenParams &p, const std::vector<PathGenParams> &layers,
                      bool depthsPerObject)
{
    return cam::supportRequestUsable(p, depthsPerObject) &&
           std::all_of(layers.begin(), layers.end(), [depthsPerObject](const PathGenParams &l) {
               return cam::supportRequestUsable(l, depthsPerObject);
           });
}

// The builder's run as a job context: Stop as the builder and the hub ask for it; progress
// goes to the hub through the step observer.
class BuilderRunContext : public JobContext
{
public:
    explicit BuilderRunContext(const std::atomic<bool> &stop) : m_stop(stop) {}
    bool cancelled() const override
    {
        return m_stop || Sigs::instance()->calculationStopRequested;
    }
    void progress(double, const QString &) override {}

private:
    const std::atomic<bool> &m_stop;
};

} // namespace

std::int32_t ToolpathBuilder::generateWithSupports(PathGenParams &params, bool depthFromTop)
{
    if (!scene)
        return kGenerationDone;
    if (!supportRunUsable(params, lstLayerParams, depthFromTop))
        return kInvalidRequest;

    const std::int32_t kind = params.pathKind;
    // Regions of shapes at the request's own depths: the headless generator's, the previews
    // placed from its toolpaths. Tabs hang under scene meshes and stay with the scene walk.
    if (!depthFromTop && kind != Drill && kind != OnLine &&
        (params.isChamfer || params.supportTabList.empty()))
        return generateRegionsHeadless(params);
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
    cam::SupportLevelPlan plan;
    plan.mode = mode;
    plan.orderCode = orderCode;
    plan.layerStep = layerStep;
    plan.layerCount = layerCount;
    plan.contourOffset = contourOffset;
    plan.stepSpacing = stepSpacing;
    plan.keepDirection = keepDirection;
    plan.secondRadius = secondRadius;
    cam::generateSupportAwareLevels(*pathHelper, lstContours, params, plan,
                                    [this](std::int32_t, std::int32_t) { stepProgress(); });
}

std::int32_t ToolpathBuilder::generateRegionsHeadless(PathGenParams &params)
{
    const cam::Pocket2DInput input =
        preview::pocket2DInputOf(lstInputMeshes, params, lstLayerParams, *scene);
    cam::StepObserver observer;
    observer.started = [this](const std::string &stage, std::int32_t total) {
        startProgress(stage, total);
    };
    observer.stepped = [this](std::int32_t step) {
        nProgressStep = step;
        Sigs::instance()->progressStep(step);
    };
    BuilderRunContext context(stopRequested);
    cam::OperationResult result;
    try {
        result = cam::generatePocket2D(input, context, &observer, &pathHelper);
    } catch (const JobCancelled &) {
        throw GenerationStopped{};
    }
    lstPassParams = result.passParams;
    for (const auto &[layer, paths] : result.passes) {
        nLayerIndex = layer;
        for (const std::shared_ptr<const Toolpath> &path : paths) {
            const std::string id = placeToolpathPreview(path);
            if (!id.empty())
                mapMeshNames[layer].push_back(id);
        }
    }
    dProcessingTime = result.processingTime;
    return result.code;
}


} // namespace toolpath

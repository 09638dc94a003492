#include "MultiToolPocketPreviewBuilder.h"

#include "ToolpathBuilder.h"

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/path/PathHelper.h>

#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include <QScopeGuard>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace preview {

namespace {

constexpr double kPocketPi = 3.141592653589793;
constexpr std::int32_t kPocketEngravingTool = 3;

double degreesToRadians(double degrees)
{
    return degrees * kPocketPi / 180.0;
}

// The finishing layer's extra wall offset of the operation: the allowance and the taper over
// the finishing step.
double finishWallOffset(const LayerPassSettings &s)
{
    return -double(s.allowance) -
           std::tan(degreesToRadians(s.halfAngle)) * std::abs(double(s.finishStepDown));
}

} // namespace

LayerRamp layerRampOf(const LayerPassSettings &s)
{
    LayerRamp ramp;
    ramp.useRamping = s.useRamping;
    ramp.rampingDistance = s.rampingDistance;
    ramp.rampAngle = s.rampAngle;
    ramp.rampAngle2 = s.rampAngle2;
    ramp.rampingZ = s.rampingZ;
    return ramp;
}

MultiToolPocketPreviewBuilder::MultiToolPocketPreviewBuilder() = default;

MultiToolPocketPreviewBuilder::MultiToolPocketPreviewBuilder(Scene *s) : scene(s) {}

MultiToolPocketPreviewBuilder::~MultiToolPocketPreviewBuilder() = default;

bool MultiToolPocketPreviewBuilder::hasCountableLayers(const LayerPassSettings &s)
{
    const double step = std::abs(double(s.stepDown));
    const double span = std::abs(double(s.endDepth) - s.startDepth);
    if (!std::isfinite(step) || !(step > 0.0) || !std::isfinite(span))
        return false;
    return span / step <= double(ToolpathBuilder::kMaxDepthLevels);
}

double MultiToolPocketPreviewBuilder::toolSize(const LayerPassSettings &s, double depth)
{
    const float taper = std::tan(static_cast<float>(degreesToRadians(s.halfAngle)));
    if (s.toolType == toolpath::kVBitToolType)
        return std::min(double(s.radius), double(taper) * depth);
    if (s.toolType == toolpath::kEngravingToolType)
        return std::min(double(s.radius), double(taper) * depth + s.tipRadius);
    return s.radius;
}

void MultiToolPocketPreviewBuilder::setOperation(PocketOperationRecord operation,
                                                 std::vector<ToolPassRecord> tools)
{
    recOperation = std::move(operation);
    lstTools = std::move(tools);
    lstSettings.push_back(recOperation.params);
    for (const ToolPassRecord &tool : lstTools)
        lstSettings.push_back(tool.params);
}

void MultiToolPocketPreviewBuilder::setPreviewMeshNames(std::vector<std::string> names)
{
    lstPreviewMeshNames = std::move(names);
}

std::vector<Mesh *> MultiToolPocketPreviewBuilder::outlineMeshes() const
{
    std::vector<Mesh *> meshes;
    meshes.reserve(lstOutlineMeshes.size());
    for (const std::unique_ptr<Mesh> &mesh : lstOutlineMeshes)
        meshes.push_back(mesh.get());
    return meshes;
}

void MultiToolPocketPreviewBuilder::removePreviousPreview()
{
    if (lstPreviewMeshNames.empty())
        return;
    if (scene) {
        for (const std::string &id : lstPreviewMeshNames) {
            Mesh *mesh = scene->findMeshRecursive(id);
            if (!mesh)
                continue;
            // Detached, it leaves the selection too, and the dropped hold frees it with its
            // GL buffers: a preview of no use to anyone must not pile up run after run.
            scene->removeMesh(mesh);
        }
    }
    lstPreviewMeshNames.clear();
}

toolpath::PathHelper &MultiToolPocketPreviewBuilder::clearedPathHelper()
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    toolpath::SupportPathProcessor::clear(*pathHelper);
    return *pathHelper;
}

glm::mat4 MultiToolPocketPreviewBuilder::toAxisFrame() const
{
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    return node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
}

std::vector<Mesh *> MultiToolPocketPreviewBuilder::selectedMeshes() const
{
    return scene ? scene->selection : std::vector<Mesh *>{};
}

float MultiToolPocketPreviewBuilder::nextToolRadius(std::size_t index) const
{
    if (index >= lstTools.size())
        return 0.0f;
    const ToolPassRecord &t = lstTools[index];
    if (t.toolType != kPocketEngravingTool)
        return t.radius;
    const double reach = std::abs(double(t.endDepth) - t.startDepth) *
                             std::tan(double(t.angle) / 2.0) +
                         t.tipRadius;
    return static_cast<float>(std::min(double(t.radius), reach));
}

void MultiToolPocketPreviewBuilder::startStage(const std::string &text, std::int32_t total)
{
    Sigs *hub = Sigs::instance();
    hub->progressStarted(QString::fromStdString(text), total);
    nProgressValue = 1;
    hub->progressStep(nProgressValue);
}

void MultiToolPocketPreviewBuilder::previewWithTools(const PocketOperationRecord &operation,
                                                     const std::vector<ToolPassRecord> &tools)
{
    removePreviousPreview();
    lstSettings.clear();
    lstTools.clear();
    recOperation = operation;
    const std::vector<Mesh *> region = selectedMeshes();
    const double wallOffset = runPrimaryLayers(region, operation, 0.0f);
    const double finishOffset = finishWallOffset(operation);
    for (const ToolPassRecord &tool : tools)
        runToolLayers(wallOffset, finishOffset, 0.0, double(operation.stepDown), region, tool,
                      0.0f);
    lstTools.insert(lstTools.end(), tools.begin(), tools.end());
    recOperation = operation;
}

std::int32_t MultiToolPocketPreviewBuilder::build(const PocketOperationRecord &operation)
{
    if (!scene)
        return kDone;
    if (operation.passMode != 0) {
        if (!hasCountableLayers(operation))
            return kInvalidLayers;
        removePreviousPreview();
        for (Mesh *mesh : selectedMeshes())
            runMeshLayers(mesh, operation);
        return kDone;
    }
    lstWorkingMeshes = selectedMeshes();
    for (const Mesh *mesh : lstWorkingMeshes)
        if (!ToolpathBuilder::isClosedLineMesh(mesh))
            return kNotClosed;
    // Refused before anything is made: the loops would otherwise end silently without a
    // layer and the run would look like a success.
    if (!hasCountableLayers(operation))
        return kInvalidLayers;
    for (const ToolPassRecord &tool : lstTools)
        if (!hasCountableLayers(tool))
            return kInvalidLayers;
    // A run replaces the previews of the one before, and its further tools work only on the
    // outlines this run leaves: stale ones of an earlier run would be machined again.
    removePreviousPreview();
    lstOutlineMeshes.clear();

    std::vector<std::vector<Mesh *>> regions = groupRegions(lstWorkingMeshes);
    if (regions.empty())
        return kNoRegion;
    orderRegionsPrimary(regions, operation);

    const double span = std::abs(double(operation.endDepth) - operation.startDepth);
    double layers = std::ceil(span / std::abs(double(operation.stepDown)));
    if (operation.enableLastLayer && operation.finishStepDown > 0.0f)
        layers += 1.0;
    const std::int32_t total = ToolpathBuilder::progressTotal(
        static_cast<std::int32_t>(layers), regions.size());

    // Counted like the further tools' stages, which name the operation's tool as the first.
    startStage("1/" + std::to_string(lstTools.size() + 1), total);
    Sigs::instance()->progressVisible(true);
    const auto hideProgress = qScopeGuard([] { Sigs::instance()->progressVisible(false); });

    double wallOffset = 0.0;
    for (const std::vector<Mesh *> &region : regions)
        wallOffset = runPrimaryLayers(region, operation, nextToolRadius(0));
    const double finishOffset = finishWallOffset(operation);
    if (lstTools.empty())
        return kDone;

    const std::string ofTools = "/" + std::to_string(lstTools.size() + 1);
    for (std::size_t i = 0; i < lstTools.size(); ++i) {
        // What the tools before left: the outline meshes of their kept ring remainders. The
        // selected outlines stay out: the ring builder keeps copies of the region's own
        // outlines among the remainders, and an outline beside its copy is refused as
        // crossing.
        lstWorkingMeshes = outlineMeshes();
        if (pathHelper)
            pathHelper->offsetPaths.clear();
        regions = groupRegions(lstWorkingMeshes);
        if (regions.empty())
            return kNoFurtherRegion;
        orderRegionsFurther(regions, operation);
        startStage(std::to_string(i + 2) + ofTools, total);
        const float radius = nextToolRadius(i + 1);
        // The next tool's outlines must not mix with the ones this tool works on.
        std::vector<std::unique_ptr<Mesh>> working = std::move(lstOutlineMeshes);
        lstOutlineMeshes.clear();
        for (const std::vector<Mesh *> &region : regions)
            runToolLayers(wallOffset, finishOffset, 0.0, double(operation.stepDown), region,
                          lstTools[i], radius);
        working.clear();
        lstWorkingMeshes.clear();
        if (i + 1 == lstTools.size())
            lstOutlineMeshes.clear();
    }
    return kDone;
}

void MultiToolPocketPreviewBuilder::buildStockFramePreview(const PocketOperationRecord &operation)
{
    const double tip = operation.tool.getTipDiameter();
    const double step = operation.tool.getStepDown();
    double depth = operation.depth.getEndDepth() - operation.depth.getStartDepth();
    if (depth < 0.0)
        depth = 0.3;
    double length = operation.stock.getLength();
    if (length < 0.0)
        length = 5.0;
    double width = operation.stock.getWidth();
    if (width < 0.0)
        width = 5.0;
    std::vector<FlaggedContour> frame;
    // A step of 0 counts no layer rather than an infinite number of them.
    const double layers = step != 0.0 ? depth / step : 0.0;
    if (std::isfinite(layers) && std::trunc(layers) >= 1.0) {
        const double v = step / 2.0 + tip;
        frame.emplace_back(std::vector<glm::dvec2>{
            {v, v}, {width - v, v}, {width - v, length - v}, {v, length - v}, {v, v}});
    }
    runContourLayers(std::move(frame), operation, 0.0f);
}

} // namespace preview

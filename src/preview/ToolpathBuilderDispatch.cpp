// The plain dispatch of the builder by path kind, the level loop of one group and the region
// meshes that carry what one tool of a pocket left to the next.

#include "ToolpathBuilder.h"

#include "CamShapes.h"
#include "ToolpathMesh.h"
#include "internal/BuilderStop.h"

#include <cam/Drill2DGenerator.h>
#include <cam/LineShape.h>
#include <platform/Job.h>
#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/matrix.hpp>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace preview {

namespace {

constexpr const char *kDispatchRegionMeshName = "tempmesh";

// Levels times items, held within what the progress signals carry.

// Line fills need a spacing; a kind that has none (one-way fill) fills nothing.
bool dispatchCutsNothing(const toolpath::PassRequest &request)
{
    const bool rings = request.mode == toolpath::kOffsetClearingPass;
    const bool profile = request.mode == toolpath::kContourPass;
    // Written as a negated comparison so that a NaN spacing also counts as none; fillStep <= 0.0
    // would let it through.
    return !rings && !profile && !(request.fillStep > 0.0);
}

} // namespace

// The request is usable when unusableValue names no offending value.
bool ToolpathBuilder::isUsableRequest(const toolpath::PathGenParams &params)
{
    return unusableValue(params) == RequestValue::None;
}

// Chooses the generator by path kind and returns its code. A missing scene is tested first and
// counts as done, so even an unusable request gives kGenerationDone then.
std::int32_t ToolpathBuilder::generate(toolpath::PathGenParams &params)
{
    if (!scene)
        return toolpath::kGenerationDone;
    if (!isUsableRequest(params))
        return toolpath::kInvalidRequest;
    switch (params.pathKind) {
    case toolpath::Drill:
        return generateDrillHoles(lstInputMeshes, params);
    case toolpath::TwoWay:
    case toolpath::Offset:
        // The further tools' requests are all tested before the first tool cuts anything, so a bad
        // value in the last one can't end a run that is already half made.
        for (const toolpath::PathGenParams &layer : lstLayerParams)
            if (!isUsableRequest(layer))
                return toolpath::kInvalidRequest;
        return generateGroups(lstInputMeshes, params, true, nullptr);
    default:
        return generateShapesHeadless(params, cam::GroupDepths::Request,
                                      cam::LevelPasses::OneLayer);
    }
}

toolpath::PassRequest ToolpathBuilder::passRequestFor(const toolpath::PathGenParams &params,
                                                      const PassPattern &pattern, double layerStep,
                                                      float nextToolRadius)
{
    return cam::passRequestFor(params, pattern, layerStep, nextToolRadius);
}

// Collects the holes into plain input, lets the cam generator work on it, then places the result
// in the scene. The scene is dereferenced without a test, so the caller must have checked it, as
// generate does.
std::int32_t ToolpathBuilder::generateDrillHoles(std::vector<Mesh *> &holes,
                                                 const toolpath::PathGenParams &params)
{
    const cam::Drill2DInput input = preview::drill2DInputOf(holes, params, *scene);
    startProgress("1/1", progressTotal(1, holes.size()));
    // Progress as the hub counts it, a step per hole after the start's; Stop as the builder
    // and the hub ask for it.
    class HoleSteps final : public BuilderStop
    {
    public:
        // The base class gets the address of stopRequested, not its present value, as the flag may
        // change while the holes are being made.
        explicit HoleSteps(ToolpathBuilder &builder)
            : BuilderStop(&builder.stopRequested), m_builder(builder)
        {
        }
        void progress(double fraction, const QString &) override
        {
            // A fraction of 0 is the start itself, which startProgress has already reported;
            // counting it again would put the bar one step ahead.
            if (fraction > 0.0)
                Sigs::instance()->progressStep(++m_builder.nProgressStep);
        }

    private:
        ToolpathBuilder &m_builder;
    } steps(*this);
    cam::OperationResult made;
    try {
        made = cam::generateDrill2D(input, steps);
    } catch (const JobCancelled &) {
        // The generator's own exception is turned into the builder's. Nothing of this run is
        // placed then, because the throw skips placeOperationResult.
        throw GenerationStopped{};
    }
    // A stopped run's holes stay named for the next run to remove.
    placeOperationResult(made);
    // The code is returned after placing, so whatever previews came with a refusal are shown too.
    return made.code;
}

// Takes over the pass parameters, places the previews and files each mesh id under its layer.
// nLayerIndex ends as the layer of the last preview placed, or keeps its value when there is none.
void ToolpathBuilder::placeOperationResult(const cam::OperationResult &made)
{
    lstPassParams = made.passParams;
    for (const preview::PlacedPreview &p : preview::placeOperationPreviews(*scene, made)) {
        nLayerIndex = p.layer;
        mapMeshNames[p.layer].push_back(p.id);
    }
    dProcessingTime = made.processingTime;
}

// Runs the first tool over all nesting groups, then, if asked, the further tools over what is
// left. Given records, the clipped variant is used and no progress start is sent from here.
std::int32_t ToolpathBuilder::generateGroups(const std::vector<Mesh *> &meshes,
                                             const toolpath::PathGenParams &params,
                                             bool furtherTools, const PreviewRecords *records)
{
    lstWorkMeshes = meshes;
    // One open outline refuses the whole selection before anything is cut.
    for (const Mesh *mesh : lstWorkMeshes)
        if (!isClosedLineMesh(mesh))
            return toolpath::kShapeNotClosed;
    // The groups hold raw pointers to the work meshes, so those meshes must outlive the loop over
    // the groups.
    std::vector<std::vector<Mesh *>> groups = groupContoursByNesting(lstWorkMeshes, workFrame());
    if (groups.empty())
        return toolpath::kNoMachinableRegion;
    orderSupportGroups(groups, params);
    joinNearOutsideGroups(groups, params);
    DepthLevels levels;
    depthLevels(params, levels);
    // The total is levels times groups, matching the one step that generateContourLevels makes per
    // level of each group.
    const std::int32_t total = progressTotal(levels.total(), groups.size());
    // The first tool is not in lstLayerParams, hence the extra one: two further tools give "1/3".
    const std::size_t tools = furtherTools ? lstLayerParams.size() + 1 : 1;
    if (!records)
        startProgress("1/" + std::to_string(tools), total);
    // Each tool is told the rest radius of the one that follows it; 0 means that no tool follows.
    const float rest = tools > 1 ? restRadius(lstLayerParams.front()) : 0.0f;
    for (const std::vector<Mesh *> &group : groups)
        generateGroupLayers(group, params, rest, records);
    return tools > 1 ? generateFurtherTools(params, total, records) : toolpath::kGenerationDone;
}

void ToolpathBuilder::generateGroupLayers(const std::vector<Mesh *> &group,
                                          const toolpath::PathGenParams &params,
                                          float nextToolRadius, const PreviewRecords *records)
{
    if (records)
        generateLayersClipped(group, params, nextToolRadius, records->names, records->requests,
                              nullptr, records->nameMap);
    else
        generateLayers(group, params, nextToolRadius);
}

// Hands regions from tool to tool: generateLayers leaves them in lstTempMeshes, they move to
// lstNextMeshes here, and the grouping reads them through the raw pointers in lstWorkMeshes.
std::int32_t ToolpathBuilder::generateFurtherTools(const toolpath::PathGenParams &params,
                                                   std::int32_t total,
                                                   const PreviewRecords *records)
{
    const std::string ofTools = "/" + std::to_string(lstLayerParams.size() + 1);
    // Each further tool machines only what the tools before it left.
    for (std::size_t j = 0; j < lstLayerParams.size(); ++j) {
        ++nLayerIndex;
        lstWorkMeshes.clear();
        promoteRegionMeshes();
        for (const std::unique_ptr<Mesh> &mesh : lstNextMeshes)
            lstWorkMeshes.push_back(mesh.get());
        // The offset paths have already become region meshes. Left in place, they would be turned
        // into meshes again after this tool and offered to the next one a second time.
        if (pathHelper) {
            pathHelper->offsetPaths.clear();
            pathHelper->firstRun = false;
        }
        std::vector<std::vector<Mesh *>> left = groupContoursByNesting(lstWorkMeshes, workFrame());
        // Nothing left for this tool ends the run, with this code in place of done; the paths of
        // the earlier tools stay.
        if (left.empty())
            return toolpath::kNoRegionLeft;
        orderSupportGroups(left, params);
        // Each tool has its own progress run, so the count goes back to 1. The first further tool
        // has j = 0 and shows as 2, the second as 3.
        nProgressStep = 1;
        if (!records) {
            Sigs *hub = Sigs::instance();
            hub->progressStarted(QString::fromStdString(std::to_string(j + 2) + ofTools), total);
            hub->progressStep(nProgressStep);
        }
        const float rest = j + 1 < lstLayerParams.size() ? restRadius(lstLayerParams[j + 1]) : 0.0f;
        for (const std::vector<Mesh *> &group : left)
            generateGroupLayers(group, lstLayerParams[j], rest, records);
        // The raw pointers go first, then the meshes they point to, so lstWorkMeshes never holds
        // freed meshes.
        lstWorkMeshes.clear();
        lstNextMeshes.clear();
    }
    return toolpath::kGenerationDone;
}

// Cuts all levels of one group, then turns the remaining offset paths into region meshes for the
// next tool and stores the preview. Contours without points are dropped on the way.
void ToolpathBuilder::generateLayers(std::vector<Mesh *> meshes,
                                     const toolpath::PathGenParams &params, float nextToolRadius)
{
    if (meshes.empty())
        return;
    lstContours.clear();
    for (Mesh *mesh : meshes) {
        FlaggedContour contour = contourFromMesh(mesh, true);
        if (!contour.points.empty())
            lstContours.push_back(std::move(contour));
    }
    // Without contours or depth levels there is nothing to keep, so neither region meshes nor a
    // preview are made.
    if (!generateContourLevels(meshes, params, passPatternForRequest(params), nextToolRadius,
                               false))
        return;
    makeRegionMeshes();
    storePassPreview(params);
}

// Expects lstContours to be filled by the caller; the meshes are used only for the tab supports.
// Returns false when there are no contours or no depth levels, and true even if the request cuts
// nothing.
bool ToolpathBuilder::generateContourLevels(const std::vector<Mesh *> &meshes,
                                            const toolpath::PathGenParams &params,
                                            const PassPattern &pattern, float nextToolRadius,
                                            bool checked)
{
    if (lstContours.empty())
        return false;
    DepthLevels levels;
    if (!clearedHelperLevels(params, levels))
        return false;

    // This must follow clearedHelperLevels, which creates and clears the helper, and come before
    // the first pass is generated.
    addTabSupports(params, meshes, pattern.sideOffset);
    toolpath::PassRequest request = passRequestFor(params, pattern, levels.step, nextToolRadius);
    const bool cutsNothing = dispatchCutsNothing(request);
    // The lambda refers to the same request object that is handed to forEachPassLevel, so a change
    // made to it for a level reaches the generator. A copy would miss it.
    cam::forEachPassLevel(levels, params, request, [&] {
        if (!cutsNothing) {
            if (checked)
                pathHelper->generateSupportedPathsChecked(lstContours, request);
            else
                pathHelper->generateSupportedPaths(lstContours, request);
        }
        // Stepped even when the level cut nothing, otherwise the bar would stop short of its
        // total.
        stepProgress();
    });
    return true;
}

// The helper is created on first use and then reused, so it has to be cleared before each group's
// passes.
bool ToolpathBuilder::clearedHelperLevels(const toolpath::PathGenParams &params,
                                          DepthLevels &levels)
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    toolpath::SupportPathProcessor::clear(*pathHelper);
    return depthLevels(params, levels);
}


void ToolpathBuilder::makeRegionMeshes()
{
    if (!pathHelper)
        return;
    // Offset paths lie in the work frame, while the meshes are later read through workFrame()
    // again. Giving them the inverse as their matrix makes the two cancel out.
    const glm::mat4 toWorld = glm::inverse(workFrame());
    for (const Polyline &path : pathHelper->offsetPaths) {
        // Fewer than three points enclose no area.
        if (path.size() < 3)
            continue;
        // One position pair per segment, back to the start: the closed line meshes the
        // grouping and the contour rebuild read.
        const std::vector<glm::vec3> segments = cam::closedSegmentPairs(path);
        auto mesh = std::make_unique<Mesh>(new AxisGeometry(segments, glm::vec3(1.0f)),
                                           new MeshBasicMaterial(glm::vec3(1.0f)), MeshKind::Shape);
        mesh->name = kDispatchRegionMeshName;
        mesh->setMatrix(toWorld, true);
        mesh->updateMatrixWorld();
        // Kept apart from lstNextMeshes, whose meshes the current tool may still be reading. The
        // regions of all groups gather here until promoteRegionMeshes.
        lstTempMeshes.push_back(std::move(mesh));
    }
}

void ToolpathBuilder::promoteRegionMeshes()
{
    // The builder owns both lists, so the meshes move over instead of being copied.
    for (std::unique_ptr<Mesh> &mesh : lstTempMeshes)
        lstNextMeshes.push_back(std::move(mesh));
    // After the moves the list holds only null pointers; they are dropped so that the next tool's
    // regions start from an empty list.
    lstTempMeshes.clear();
}

} // namespace preview

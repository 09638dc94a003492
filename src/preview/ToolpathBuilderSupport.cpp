// The support-aware route of the toolpath builder: the work area's 2D pockets and contours,
// their shapes' own depths, and the plain dispatch's contour kinds,
// all run by the headless shape run and placed as previews from the toolpaths it returns.

#include "ToolpathBuilder.h"

#include "CamShapes.h"
#include "internal/BuilderStop.h"

#include <cam/ShapeRun.h>
#include <cam/SupportLevels.h>
#include <platform/Job.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Sigs.h>
#include <toolpath/path/PathHelper.h>

#include <algorithm>
#include <string>
#include <vector>

namespace preview {

namespace {

// supportRequestUsable for the request and every further tool's record.
bool supportRunUsable(const toolpath::PathGenParams &p,
                      const std::vector<toolpath::PathGenParams> &layers, bool depthsPerObject)
{
    return cam::supportRequestUsable(p, depthsPerObject) &&
           std::all_of(layers.begin(), layers.end(),
                       [depthsPerObject](const toolpath::PathGenParams &l) {
                           return cam::supportRequestUsable(l, depthsPerObject);
                       });
}

} // namespace

std::int32_t ToolpathBuilder::generateWithSupports(toolpath::PathGenParams &params,
                                                   bool depthFromTop)
{
    if (!scene)
        return toolpath::kGenerationDone;
    if (params.pathKind == toolpath::Drill) {
        if (!supportRunUsable(params, lstLayerParams, depthFromTop))
            return toolpath::kInvalidRequest;
        // The holes go in machining order; the builder's own list keeps the user's order.
        std::vector<Mesh *> holes = lstInputMeshes;
        return generateDrillHoles(holes, params);
    }
    return generateShapesHeadless(params, depthFromTop ? cam::GroupDepths::ShapeTop
                                                       : cam::GroupDepths::Request);
}

void ToolpathBuilder::generateSupportAwareLevels(const toolpath::PathGenParams &params,
                                                 const cam::SupportLevelPlan &plan)
{
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    cam::generateSupportAwareLevels(*pathHelper, lstContours, params, plan,
                                    [this](std::int32_t, std::int32_t) { stepProgress(); });
}

std::int32_t ToolpathBuilder::generateShapesHeadless(toolpath::PathGenParams &params,
                                                     cam::GroupDepths depths,
                                                     cam::LevelPasses levels)
{
    const cam::Profile2DInput shapes = preview::profile2DInputOf(lstInputMeshes, params, *scene);
    cam::ShapeRunInput input;
    input.primary = &params;
    input.furtherTools = &lstLayerParams;
    input.shapes = &shapes.shapes;
    input.tabs = &shapes.tabs;
    input.workFrame = shapes.workFrame;
    input.selectionCentre = shapes.selectionCentre;
    input.depths = depths;
    input.levels = levels;
    cam::StepObserver observer;
    observer.started = [this](const std::string &stage, std::int32_t total) {
        startProgress(stage, total);
    };
    observer.stepped = [this](std::int32_t step) {
        nProgressStep = step;
        Sigs::instance()->progressStep(step);
    };
    // Progress goes to the hub through the step observer.
    BuilderStop context(&stopRequested);
    cam::OperationResult result;
    try {
        result = cam::runShapes(input, context, &observer, &pathHelper);
    } catch (const JobCancelled &) {
        throw GenerationStopped{};
    }
    placeOperationResult(result);
    return result.code;
}

} // namespace preview

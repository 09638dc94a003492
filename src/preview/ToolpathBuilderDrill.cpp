// The drill levels and marker of a selection run's holes and the developer's debug generation
// with its G-code dump.

#include "ToolpathBuilder.h"

#include "ToolpathMesh.h"

#include <cam/Drill2DGenerator.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/GcodeDump.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <cmath>
#include <memory>

namespace preview {

namespace {

// One simple pass per level of the debug generation: the pattern and offset of the kind,
// without the effective radius of pointed tools.
toolpath::PassRequest debugPassRequest(const toolpath::PathGenParams &params)
{
    const double reach = double(params.offset) + params.toolRadius;
    toolpath::PassRequest request;
    request.fillAngle = params.parallelAngle;
    request.fillStep = params.toolRadius;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    switch (params.pathKind) {
    case toolpath::OnPathInside:
        request.mode = toolpath::kContourPass;
        request.contourOffset = -reach;
        break;
    case toolpath::OnPathOutside:
        request.mode = toolpath::kContourPass;
        request.contourOffset = reach;
        break;
    case toolpath::TwoWay:
        request.mode = toolpath::kZigZagFillPass;
        request.contourOffset = -reach;
        break;
    case toolpath::Offset:
        request.mode = toolpath::kOffsetClearingPass;
        request.contourOffset = -double(params.toolRadius);
        break;
    case toolpath::Drill:
        request.mode = toolpath::kDrillPointPass;
        break;
    case toolpath::OnLine:
        request.mode = toolpath::kContourPass;
        break;
    default:
        request.mode = toolpath::kOneWayFillPass;
        break;
    }
    return request;
}

} // namespace

bool ToolpathBuilder::meshHelperLevels(Mesh *mesh, const toolpath::PathGenParams &params,
                                       DepthLevels &levels)
{
    if (!mesh || !scene)
        return false;
    resetContours({mesh});
    return !lstContours.empty() && clearedHelperLevels(params, levels);
}

void ToolpathBuilder::drillLevels(const toolpath::PathGenParams &params, const DepthLevels &levels)
{
    cam::drillLevels(*pathHelper, lstContours, params, levels);
}

Mesh *ToolpathBuilder::placeDrillMarker(Mesh *mesh, float radius)
{
    mesh->updateBoundingBox();
    const Box3 box = mesh->worldBoundingBox();
    return preview::placeDrillMarker(*scene, box.isEmpty() ? glm::vec3(0.0f) : box.center(),
                                     radius);
}

std::string ToolpathBuilder::writeDebugGcode(std::vector<Mesh *> meshes,
                                             const toolpath::PathGenParams &params)
{
    if (debugFolder.empty())
        throw ToolpathError("no folder set for the G-code line dump");
    if (meshes.empty())
        return {};
    resetContours(meshes);
    if (lstContours.empty())
        return {};
    const double start = params.startDepth;
    const double end = params.endDepth;
    const double stepDown = std::abs(double(params.stepDown));
    const double finish = params.finishStepDown;
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(finish) ||
        !std::isfinite(stepDown) || !(stepDown > 0.0))
        throw ToolpathError("debug generation: depths or step are not usable");
    // The levels advance by the depth less the finishing allowance over the level count.
    const double advance = std::abs(end - finish) / (std::abs(end - start) / stepDown);
    const bool drilling = params.pathKind == toolpath::Drill;
    if (!drilling && end >= start + stepDown &&
        !(advance > 0.0 && (end - start) / advance <= double(kMaxDepthLevels)))
        throw ToolpathError("debug generation: the levels do not advance");
    toolpath::PassRequest request = debugPassRequest(params);
    validatePassRequest(request);

    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    pathHelper->appendToolChangeHeader(params);
    if (drilling) {
        request.passZ = -end;
        pathHelper->contoursForKind(lstContours, request);
    } else {
        // The first level is the top of the cut.
        for (std::int32_t i = 0; i <= kMaxDepthLevels; ++i) {
            const double m = start + double(i) * advance;
            if (!(end >= m + stepDown))
                break;
            request.passZ = -m;
            pathHelper->contoursForKind(lstContours, request);
        }
        if (finish > 0.0) {
            request.passZ = -end;
            pathHelper->contoursForKind(lstContours, request);
        }
    }
    const std::string path = dumpGCodeLines();
    if (scene)
        storePassPreview(params);
    return path;
}

} // namespace preview

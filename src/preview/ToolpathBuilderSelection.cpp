// Generation over the scene's selection into the caller's records: the clipped layers of a
// group, the levels of one mesh and the dispatch that drives them.

#include "internal/SceneSelectionGeneration.h"
#include "internal/Log.h"
#include "ToolpathBuilder.h"

#include <cam/MoveSegments.h>
#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>

namespace preview {

namespace {

constexpr std::int32_t kSelectionEngravingTool = 3;
// The widest drill marker of a selection run; small holes get one that fits them.
constexpr float kSelectionMarkerRadius = 2.5f;

// The pass pattern of the clipped layers: as every other route, except that the fill lines
// and rings are spaced from the tip radius, and from the radius for engraving tools.
ToolpathBuilder::PassPattern selectionPassPattern(const toolpath::PathGenParams &params)
{
    ToolpathBuilder::PassPattern pattern = ToolpathBuilder::passPatternForRequest(params);
    if (params.pathKind == toolpath::TwoWay || params.pathKind == toolpath::Offset) {
        const double radius =
            params.toolType == kSelectionEngravingTool ? params.toolRadius : params.tipRadius;
        pattern.stepover = static_cast<float>(2.0 * radius * params.stepOver / 100.0);
    }
    return pattern;
}

// The pieces of the contour inside the boundary, each closed by its first point again.
void appendClippedContours(const FlaggedContour &contour, const std::vector<glm::dvec2> &boundary,
                           std::vector<FlaggedContour> &out)
{
    const Clip::PathsD pieces =
        Clip::Intersection({Utility::polylineToPath(contour.points)},
                           {Utility::polylineToPath(boundary)}, Clip::FillRule::NonZero, 4);
    for (const Clip::PathD &piece : pieces) {
        if (piece.empty())
            continue;
        std::vector<glm::dvec2> points;
        points.reserve(piece.size() + 1);
        for (const Clip::PointD &p : piece)
            points.emplace_back(p.x, p.y);
        points.push_back(points.front());
        // The record drops repeated points and finds the piece closed.
        out.emplace_back(points);
    }
}

// A depth as the request holds it; one that no float holds becomes NaN, which no run accepts.
float selectionDepth(double depth)
{
    if (!std::isfinite(depth) || std::abs(depth) > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(depth);
}

} // namespace

void ToolpathBuilder::generateLayersClipped(std::vector<Mesh *> meshes,
                                            const toolpath::PathGenParams &params,
                                            float nextToolRadius, std::vector<std::string> &names,
                                            std::vector<toolpath::PathGenParams> &requests,
                                            const std::vector<glm::dvec2> *boundary,
                                            MeshNameMap &nameMap)
{
    if (meshes.empty())
        return;
    lstContours.clear();
    for (Mesh *mesh : meshes) {
        FlaggedContour contour = contourFromMesh(mesh, true);
        if (contour.points.empty())
            continue;
        if (boundary)
            appendClippedContours(contour, *boundary, lstContours);
        else
            lstContours.push_back(std::move(contour));
    }
    // The builder's own tabs: a selection run has no operation whose tabs the request carries.
    toolpath::PathGenParams withOwnTabs = params;
    withOwnTabs.supportTabList = lstSupportTabs;
    if (!generateContourLevels(meshes, withOwnTabs, selectionPassPattern(params), nextToolRadius,
                               true))
        return;
    makeRegionMeshes();
    storePassPreviewTo(params, names, requests, nameMap);
}

void ToolpathBuilder::generateMeshLayers(Mesh *mesh, const toolpath::PathGenParams &params,
                                         std::vector<std::string> &names,
                                         std::vector<toolpath::PathGenParams> &requests,
                                         MeshNameMap &nameMap)
{
    DepthLevels levels;
    if (!meshHelperLevels(mesh, params, levels))
        return;

    if (params.pathKind == toolpath::Drill) {
        drillLevels(params, levels);
        mesh->updateBoundingBox();
        const Box3 box = mesh->worldBoundingBox();
        const float halfWidth =
            box.isEmpty() ? 0.0f : 0.5f * std::min(box.max.x - box.min.x, box.max.y - box.min.y);
        Mesh *marker = placeDrillMarker(mesh, std::min(kSelectionMarkerRadius, halfWidth));
        if (marker) {
            names.push_back(marker->id);
            mapMeshNames[nLayerIndex].push_back(marker->id);
            requests.push_back(params);
        }
        storePassPreviewTo(params, names, requests, nameMap);
        return;
    }

    PassPattern pattern = passPatternForRequest(params);
    // One pass per contour takes no pre-offset: the allowance goes into the first ring.
    if (params.pathKind == toolpath::Offset)
        pattern.sideOffset -= params.offset;
    toolpath::PassRequest request;
    request.mode = pattern.pattern;
    request.fillAngle = params.parallelAngle;
    request.fillStep = pattern.stepover;
    request.contourOffset = pattern.sideOffset;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    request.keepDirection = params.workDirection != 0;
    // Fill lines and rings without a spacing would pile up in one place.
    const bool cutsNothing = pattern.pattern != toolpath::kContourPass && !(pattern.stepover > 0.0);
    auto level = [&](double z) {
        request.passZ = z;
        if (!cutsNothing)
            pathHelper->contoursForKind(lstContours, request);
        stepProgress();
    };
    for (std::int32_t i = 1; i <= levels.count; ++i)
        level(levels.levelZ(i));
    if (levels.finalLevel)
        level(-levels.endDepth);
    storePassPreviewTo(params, names, requests, nameMap);
}

void ToolpathBuilder::storePassPreviewTo(const toolpath::PathGenParams &params,
                                         std::vector<std::string> &names,
                                         std::vector<toolpath::PathGenParams> &requests,
                                         MeshNameMap &nameMap)
{
    if (!pathHelper)
        return;
    const std::string id = placeMovesPreview(cam::mergeRepeatedTravels(pathHelper->moves));
    if (id.empty())
        return;
    names.push_back(id);
    requests.push_back(params);
    nameMap[nLayerIndex].push_back(id);
}

std::int32_t ToolpathBuilder::generateFromSelection(toolpath::PathGenParams &params,
                                                    std::vector<Mesh *> selection,
                                                    std::vector<std::string> &names,
                                                    std::vector<toolpath::PathGenParams> &requests,
                                                    MeshNameMap &nameMap)
{
    // The region meshes of the pocket's tools are the builder's until the run ends.
    const auto endRun = qScopeGuard([this] { releaseOwnedMeshes(); });
    stopRequested = false;
    Sigs::instance()->calculationStopRequested = false;
    nLayerIndex = 0;
    nProgressStep = 1;
    if (!scene)
        return toolpath::kGenerationDone;
    const bool clearing =
        params.pathKind == toolpath::TwoWay || params.pathKind == toolpath::Offset;
    auto usable = [clearing](const toolpath::PathGenParams &p) {
        return isUsableRequest(p) && (!clearing || selectionPassPattern(p).stepover > 0.0);
    };
    if (!usable(params) ||
        (clearing && !std::all_of(lstLayerParams.begin(), lstLayerParams.end(), usable)))
        return toolpath::kInvalidRequest;

    const PreviewRecords records{names, requests, nameMap};
    try {
        switch (params.pathKind) {
        case toolpath::Drill:
            orderMeshes(selection, params, true);
            for (Mesh *mesh : selection) {
                generateMeshLayers(mesh, params, names, requests, nameMap);
                stepProgress();
            }
            return toolpath::kGenerationDone;
        case toolpath::TwoWay:
        case toolpath::Offset:
            return generateGroups(selection, params, true, &records);
        case toolpath::OnLine: {
            std::vector<Mesh *> ordered = selection;
            orderMeshes(ordered, params, false);
            const std::vector<std::vector<Mesh *>> groups = groupContoursByNestingWorld(selection);
            if (groups.empty())
                for (Mesh *mesh : ordered)
                    generateGroupLayers({mesh}, params, 0.0f, &records);
            for (const std::vector<Mesh *> &group : groups)
                generateGroupLayers(group, params, 0.0f, &records);
            return toolpath::kGenerationDone;
        }
        default:
            return generateGroups(selection, params, false, &records);
        }
    } catch (const GenerationStopped &) {
        qCInfo(lcPreviewBuilder) << "selection generation stopped by the user";
        return toolpath::kGenerationStopped;
    } catch (const std::exception &e) {
        qCWarning(lcPreviewBuilder) << "selection generation failed:" << e.what();
    }
    return toolpath::kGenerationFailed;
}

std::int32_t generateFromSceneSelection(toolpath::PathGenParams params, Scene &scene,
                                        ToolpathBuilder &builder, double startDepth,
                                        double endDepth, std::vector<std::string> &markerNames,
                                        std::vector<toolpath::PathGenParams> &requests,
                                        MeshNameMap &nameMap)
{
    params.startDepth = selectionDepth(startDepth);
    params.endDepth = selectionDepth(endDepth);
    // One tool: a copy of the request as a further tool would cut again where the request
    // has cut and, finding nothing left, end every pocket with "no region left".
    builder.setLayerParams({});
    return builder.generateFromSelection(params, scene.selection, markerNames, requests, nameMap);
}

} // namespace preview

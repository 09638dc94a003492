// The chamfer jobs: a V-bit or engraving tool along 2D outlines, or along the tops of 2D
// contours and the outlines of solid models' faces.
#include "DesignAreaController.h"
#include "FaceSelectionScope.h"

#include "internal/JobFields.h"

#include <preview/ToolpathBuilder.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <render/primitives/Mesh.h>

#include <cmath>

using toolpath::PathGenParams;
using workarea::mapSwitch;

namespace {

// The fields both chamfer records share; 0, or the refusal of the tool.
template <typename Record>
std::int32_t fillChamfer(PathGenParams &p, const Record &record, const Tool &tool)
{
    p = DesignAreaController::withDepthAndSafePosition(DesignAreaController::makeToolParams(tool),
                                                       record);
    mapSwitch(p.workDirection, record.getWorkDirection(), {{0, 0}, {1, 1}});
    p.clearDirection = 4;
    mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    mapSwitch(p.pathKind, record.getContourPosition(),
              {{1, toolpath::OnPathInside}, {0, toolpath::OnPathOutside}, {2, toolpath::OnLine}});
    if (p.toolType != toolpath::kVBitToolType && p.toolType != toolpath::kEngravingToolType)
        return DesignAreaController::kWrongToolType;

    // The cone's half angle: a flat or a reversed cone has no depth for a width (tan 0 divides
    // by zero), a right angle no width for a depth.
    const float halfAngle =
        p.toolType == toolpath::kVBitToolType ? p.toolAngle * 0.5f : p.toolHalfAngle;
    if (!(halfAngle > 0.0f && halfAngle < 90.0f))
        return DesignAreaController::kToolAngleInvalid;
    const double m = std::tan(double(halfAngle) / 180.0 * 3.1415926);
    const double t = record.chamferTipOffset;
    const double tip = tool.getTipDiameter();
    // The tool goes t below the edge: the cone meets the edge that far out from its tip.
    p.offset = static_cast<float>((t + tip / (2.0 * m)) * m);
    const PathDepth &depth = record.depth();
    p.startDepth = static_cast<float>(depth.getStartDepth() + t);
    p.endDepth = static_cast<float>(depth.getStartDepth() + depth.getEndDepth() + t);
    p.enableLastLayer = false;
    p.finishStepDown = 0.0f;
    p.enableStartPosition = record.getEnableStartPosition();
    p.isChamfer = true;
    workarea::applyMachineFeedLimit(p);
    return 0;
}

} // namespace

std::int32_t DesignAreaController::chamfer2DRequest(const Chamfer2DPath &record, PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    return fillChamfer(p, record, *tools.front());
}

std::int32_t DesignAreaController::chamfer3DRequest(const Chamfer3DPath &record, PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    if (const std::int32_t refused = fillChamfer(p, record, *tools.front()))
        return refused;
    // Each object's own top sets the depths: the tip offset and the end below it.
    p.chamferTipOffset = static_cast<float>(record.chamferTipOffset);
    p.objectEndDepth = static_cast<float>(record.depth().getEndDepth() + record.chamferTipOffset);
    p.alreadyChamfered = record.alreadyChamfer;
    p.fromEdges = record.alreadyChamfer;
    p.chamferClearance = record.chamferClearance;
    return 0;
}

std::int32_t DesignAreaController::assembleChamfer2DJob(Chamfer2DPath &record)
{
    std::int32_t unchosen = 0;
    chosenObjects(record, unchosen);
    if (unchosen != 0)
        return unchosen;
    std::vector<Mesh *> outlines = meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::Shape);
    if (outlines.empty())
        return kNothingGenerated;
    PathGenParams p;
    if (const std::int32_t refused = chamfer2DRequest(record, p))
        return refused;
    toolpath::ToolpathBuilder *builder = pathBuilder();
    builder->setInputMeshes(std::move(outlines));
    builder->setMeshNameMap(record.getGcodeMeshUuidMap());
    builder->setLayerParams({});
    std::int32_t result = 0;
    const toolpath::MeshNameMap names = builder->generateForWorkArea(p, result, false, false);
    const std::int32_t answer = storeJobResult(record, *builder, names, result, "2D chamfer");
    return result == toolpath::kInvalidRequest ? valueRefusal({p}) : answer;
}

std::int32_t DesignAreaController::assembleChamfer3DJob(Chamfer3DPath &record,
                                                        std::vector<Mesh *> &outlines)
{
    const FaceSelectionScope faces(m_scene.get(), record);
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    std::vector<Mesh *> targets = outlines;
    if (!record.alreadyChamfer) {
        targets = meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::Shape);
        if (targets.empty())
            return kNothingGenerated;
    }
    PathGenParams p;
    if (const std::int32_t refused = chamfer3DRequest(record, p))
        return refused;
    toolpath::ToolpathBuilder *builder = pathBuilder();
    builder->setInputMeshes(std::move(targets));
    builder->setMeshNameMap(record.getGcodeMeshUuidMap());
    builder->setLayerParams({});
    std::int32_t result = 0;
    const toolpath::MeshNameMap names =
        builder->generateForWorkAreaFromTop(p, result, true, true, outlines);
    return storeJobResult(record, *builder, names, result, "3D chamfer");
}

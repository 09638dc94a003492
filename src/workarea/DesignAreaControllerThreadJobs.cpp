// The thread jobs: a thread mill's helical passes at the selected 2D circles, or at the holes
// and bosses of solid models' selected faces.
#include "DesignAreaController.h"
#include "FaceSelectionScope.h"

#include "internal/JobFields.h"

#include <preview/ThreadPathRequest.h>
#include <preview/ToolpathBuilder.h>
#include <project/Tool.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <render/primitives/Mesh.h>

#include <algorithm>

using toolpath::PathGenParams;

namespace {

// What both thread records give their run; 0 or the refusal.
template <typename Record>
std::int32_t fillThread(const Record &record, toolpath::ThreadPathRequestBase &request)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return DesignAreaController::kNoTool;
    // Layers of no count would each be infinitely deep.
    if (record.fenCengJiaGong && record.fencengshu < 1)
        return DesignAreaController::kLayerCountInvalid;
    const Tool &tool = *tools.front();
    PathGenParams p = DesignAreaController::withDepthAndSafePosition(
        DesignAreaController::makeToolParams(tool), record);
    // The thread's flank: half the mill's included angle.
    p.toolHalfAngle = static_cast<float>(tool.getAngle() * 0.5);
    p.enableLastLayer = false;
    p.finishStepDown = PathGenParams().finishStepDown;
    p.coolant = false;
    p.enableStartPosition = record.setStartXYZ;
    workarea::applyMachineFeedLimit(p);

    request.params = p;
    request.tool = tool;
    request.safePosition = record.getSafePosition();
    request.dThreadDiameter = tool.getThreadSpecification();
    request.dPitch = tool.getPitch();
    request.dThreadAngle = record.jiaJiao;
    request.dDrillDiameter = tool.getDrillDiameter();
    request.bLeftHand = record.zuoXuan;
    request.bLayered = record.fenCengJiaGong;
    request.bRepeat = record.ChongfuJiaGong;
    request.bStartPosition = record.setStartXYZ;
    request.nLayerCount = record.fencengshu;
    request.bInside = record.inSide;
    request.dOffsetXY = record.offsetXY;
    // The radial depth of the thread: from the pilot hole to the major diameter inside, the
    // flank height of a metric thread outside.
    const double difference =
        record.inSide ? request.dThreadDiameter - request.dDrillDiameter : 1.0825 * request.dPitch;
    request.dLayerDepth = difference * 0.5 / double(std::max(record.fencengshu, 1));
    return 0;
}

} // namespace

std::int32_t DesignAreaController::thread2DRequest(const Thread2DPath &record,
                                                   toolpath::Thread2DPathRequest &request)
{
    request = toolpath::Thread2DPathRequest();
    return fillThread(record, request);
}

std::int32_t DesignAreaController::thread3DRequest(const Thread3DPath &record,
                                                   toolpath::Thread3DPathRequest &request)
{
    request = toolpath::Thread3DPathRequest();
    if (const std::int32_t refused = fillThread(record, request))
        return refused;
    request.dOffset = record.offset;
    return 0;
}

std::int32_t DesignAreaController::assembleThread2DJob(Thread2DPath &record)
{
    std::vector<Mesh *> circles = meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::Shape);
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    if (circles.empty())
        return kNothingGenerated;
    toolpath::Thread2DPathRequest request;
    if (const std::int32_t refused = thread2DRequest(record, request))
        return refused;
    toolpath::ToolpathBuilder *builder = pathBuilder();
    builder->setInputMeshes(std::move(circles));
    builder->setMeshNameMap(record.getGcodeMeshUuidMap());
    builder->setLayerParams({});
    const std::int32_t result = builder->generateThread2D(request);
    return storeJobResult(record, *builder, builder->getMeshNameMap(), result, "2D thread");
}

std::int32_t DesignAreaController::assembleThread3DJob(Thread3DPath &record)
{
    // The holes are measured on the faces this operation chose, not on what is picked now.
    const FaceSelectionScope faces(m_scene.get(), record);
    std::vector<Mesh *> models =
        meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::FaceSelectable);
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    if (models.empty())
        return kNothingGenerated;
    toolpath::Thread3DPathRequest request;
    if (const std::int32_t refused = thread3DRequest(record, request))
        return refused;
    toolpath::ToolpathBuilder *builder = pathBuilder();
    builder->setInputMeshes(std::move(models));
    builder->setMeshNameMap(record.getGcodeMeshUuidMap());
    builder->setLayerParams({});
    const std::int32_t result = builder->generateThread3D(request);
    return storeJobResult(record, *builder, builder->getMeshNameMap(), result, "3D thread");
}

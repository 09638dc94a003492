// The thread jobs: a thread mill's helical passes at the selected 2D circles (an operation job,
// DesignAreaControllerShapeJobs.cpp), or at the holes and bosses of solid models' selected
// faces.
#include "DesignAreaController.h"
#include "FaceSelectionScope.h"

#include <cam/RecordRequests.h>
#include <cam/ThreadPathRequest.h>
#include <preview/ToolpathBuilder.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <render/primitives/Mesh.h>

#include <algorithm>

using toolpath::PathGenParams;

std::int32_t DesignAreaController::thread2DRequest(const Thread2DPath &record,
                                                   toolpath::Thread2DPathRequest &request)
{
    return cam::thread2DRequest(record, ProjectManager::instance()->projectData().machine, request);
}

std::int32_t DesignAreaController::thread3DRequest(const Thread3DPath &record,
                                                   toolpath::Thread3DPathRequest &request)
{
    return cam::thread3DRequest(record, ProjectManager::instance()->projectData().machine, request);
}

std::int32_t DesignAreaController::assembleThread2DJob(Thread2DPath &record)
{
    return runShapeOperation(record);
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

// The chamfer jobs: a V-bit or engraving tool along 2D outlines (an operation job,
// DesignAreaControllerShapeJobs.cpp), or along the tops of 2D contours and the outlines of
// solid models' faces.
#include "DesignAreaController.h"
#include "FaceSelectionScope.h"

#include <cam/RecordRequests.h>
#include <preview/ToolpathBuilder.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <render/primitives/Mesh.h>

using toolpath::PathGenParams;

std::int32_t DesignAreaController::chamfer2DRequest(const Chamfer2DPath &record, PathGenParams &p)
{
    return cam::chamfer2DRequest(record, ProjectManager::instance()->projectData().machine, p);
}

std::int32_t DesignAreaController::chamfer3DRequest(const Chamfer3DPath &record, PathGenParams &p)
{
    return cam::chamfer3DRequest(record, ProjectManager::instance()->projectData().machine, p);
}

std::int32_t DesignAreaController::assembleChamfer2DJob(Chamfer2DPath &record)
{
    return runShapeOperation(record);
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

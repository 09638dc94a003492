// The thread jobs: a thread mill's helical passes at the selected 2D circles, or at the holes
// and bosses of solid models' selected faces, both operation jobs
// (DesignAreaControllerShapeJobs.cpp).
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"
#include "internal/FaceSelectionScope.h"

#include <cam/RecordRequests.h>
#include <cam/Thread3DGenerator.h>
#include <cam/Thread3DHoles.h>
#include <cam/ThreadPathRequest.h>
#include <platform/Job.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <render/primitives/Mesh.h>
#include <slicer/PocketSnapshot.h>

#include <memory>

#include <algorithm>

using toolpath::PathGenParams;

std::int32_t OperationJobs::prepareThread3DOperation(Thread3DPath &record, ShapeOperation &op)
{
    // The holes are measured on the faces this operation chose, not on what is picked now.
    const FaceSelectionScope faces(m_controller.scene(), record);
    std::vector<Mesh *> models =
        m_controller.meshesOfKindByUuid(record.getSelectedMeshes(), MeshKind::FaceSelectable);
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    if (models.empty())
        return kNothingGenerated;
    toolpath::Thread3DPathRequest request;
    if (const std::int32_t refused = m_requests.thread3DRequest(record, request))
        return refused;
    // Only the copies are taken here: the holes are recognised and measured on the job.
    op.what = "3D thread";
    auto snapshot = std::make_shared<const cam::Drill3DModels>(
        slicer::drill3DModelsOf(m_controller.scene(), models));
    op.run = [snapshot, request](JobContext &job) {
        cam::Thread3DInput input;
        cam::OperationResult none;
        none.code = cam::thread3DSites(*snapshot, request, input, &job);
        if (none.code != 0)
            return none;
        if (input.sites.empty()) {
            // Nothing to cut: the code of what was left out, or nothing generated.
            none.code = input.foundCode;
            return none;
        }
        return cam::generateThread3D(input, job);
    };
    // The thread codes share numbers with the shared stop and failure: their own tell them.
    op.stoppedAnswer = toolpath::kThreadGenerationStopped;
    op.failedAnswer = toolpath::kThreadGenerationFailed;
    return 0;
}

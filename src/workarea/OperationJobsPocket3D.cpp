// The 3D pocket job: one request per tool of the operation, the first leading; the record's
// models and objects taken off the scene for the headless run.
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"
#include "internal/FaceSelectionScope.h"

#include "internal/JobFields.h"

#include <cam/Pocket3DGenerator.h>
#include <platform/Job.h>
#include <slicer/PocketSnapshot.h>
#include <project/Tool.h>
#include <project/operation/PathRamping.h>
#include <project/operation/Pocket3DPath.h>

#include <cmath>
#include <memory>

using toolpath::PathGenParams;
using workarea::mapSwitch;
using workarea::toolEntry;

std::int32_t OperationJobs::preparePocket3DOperation(Pocket3DPath &record, ShapeOperation &op)
{
    // The regions are found on the faces this operation chose, not on what is picked now.
    const FaceSelectionScope faces(m_controller.scene(), record);
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = m_requests.pocket3DRequests(record, requests))
        return refused;
    const std::vector<Mesh *> targets = m_controller.uniqueMeshesByUuid(record.getSelectedMeshes());
    if (targets.empty())
        return kNothingGenerated;
    auto input = std::make_shared<const cam::Pocket3DInput>(slicer::pocket3DInputOf(
        m_controller.scene(), targets, requests.front(), {requests.begin() + 1, requests.end()}));
    op.what = "3D pocket";
    op.run = [input](JobContext &job) { return cam::generatePocket3D(*input, job); };
    // The run's codes share numbers with the shared stop and failure: its own tell them.
    op.stoppedAnswer = cam::kPocketStopped;
    op.failedAnswer = cam::kPocketFailed;
    op.reviewed = [](std::int32_t answer, const cam::OperationResult &) {
        return answer == toolpath::kInvalidRequest ? std::int32_t(kPocket3DRequestInvalid) : answer;
    };
    return 0;
}

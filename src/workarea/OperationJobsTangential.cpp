// The tangential cut job: a drag knife along the selected 2D outlines, the blade turned to
// follow them, cut on the operation job (DesignAreaControllerShapeJobs.cpp).
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"

#include "internal/JobFields.h"

#include <cam/TangentialCutGenerator.h>
#include <preview/CamShapes.h>
#include <project/Tool.h>
#include <project/operation/TangentialCutPath.h>
#include <render/scene/Scene.h>

#include <memory>

using toolpath::PathGenParams;

std::int32_t OperationJobs::prepareTangentialCutOperation(TangentialCutPath &record,
                                                          ShapeOperation &op)
{
    PathGenParams p;
    if (const std::int32_t refused = m_requests.tangentialCutRequest(record, p))
        return refused;
    std::int32_t unchosen = 0;
    const std::vector<Mesh *> chosen = m_controller.chosenObjects(record, unchosen);
    if (unchosen != 0) {
        // Previews of objects no longer chosen describe nothing.
        m_controller.removePreviewMeshes(record);
        record.setGcodeMeshUuidMap({});
        return unchosen;
    }
    // The outlines are cut in the coordinate node's frame: without one there is none.
    if (!m_controller.scene() || !m_controller.scene()->currentAxisNode())
        return toolpath::kTangentialCutFailed;
    auto input = std::make_shared<const cam::TangentialCutInput>(
        preview::tangentialCutInputOf(chosen, p, preview::workFrameOf(*m_controller.scene())));
    op.what = "tangential cut";
    op.run = [input](JobContext &job) { return cam::generateTangentialCut(*input, job); };
    // The knife's codes share numbers with the shared refusals: its own tell them.
    op.stoppedAnswer = toolpath::kTangentialCutStopped;
    op.failedAnswer = toolpath::kTangentialCutFailed;
    return 0;
}

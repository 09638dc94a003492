// The rotary relief job: one request per tool of the operation, the first leading, carved on
// the operation job (DesignAreaControllerShapeJobs.cpp).
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"
#include "internal/FaceSelectionScope.h"

#include "internal/JobFields.h"

#include <cam/RotaryReliefGenerator.h>
#include <preview/CamShapes.h>
#include <project/Tool.h>
#include <project/operation/RotationReliefPath.h>

#include <memory>
#include <utility>

using toolpath::PathGenParams;
using workarea::mapSwitch;
using workarea::toolEntry;

std::int32_t OperationJobs::prepareRotationReliefOperation(RotationReliefPath &record,
                                                           ShapeOperation &op)
{
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = m_requests.rotationReliefRequests(record, requests))
        return refused;
    const std::vector<Mesh *> targets = m_controller.uniqueMeshesByUuid(record.getSelectedMeshes());
    if (targets.empty() || !m_controller.scene())
        return kNothingGenerated;
    std::vector<PathGenParams> further(requests.begin() + 1, requests.end());
    cam::RotaryReliefInput taken;
    {
        // The part as the record's face selection shows it.
        const FaceSelectionScope faces(m_controller.scene(), record);
        taken = preview::rotaryReliefInputOf(*m_controller.scene(), targets, requests.front(),
                                             std::move(further));
    }
    auto input = std::make_shared<const cam::RotaryReliefInput>(std::move(taken));
    op.what = "rotary relief";
    op.run = [input](JobContext &job) { return cam::generateRotaryRelief(*input, job); };
    // The relief's refusals keep their own codes; values it refuses have their own text.
    op.requests.clear();
    op.reviewed = [](std::int32_t answer, const cam::OperationResult &) {
        return answer == toolpath::kInvalidRequest ? kRotaryReliefRequestInvalid : answer;
    };
    return 0;
}

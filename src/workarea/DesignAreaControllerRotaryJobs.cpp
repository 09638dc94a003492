// The rotary relief job: one request per tool of the operation, the first leading.
#include "DesignAreaController.h"
#include "FaceSelectionScope.h"

#include "internal/JobFields.h"
#include "internal/ToolRequests.h"

#include <preview/RotationReliefPreviewBuilder.h>
#include <project/Tool.h>
#include <project/operation/RotationReliefPath.h>

#include <memory>

using toolpath::PathGenParams;
using workarea::mapSwitch;
using workarea::toolEntry;

std::int32_t DesignAreaController::rotationReliefRequests(const RotationReliefPath &record,
                                                          std::vector<PathGenParams> &requests)
{
    const QList<double> sideAllowances = record.getSideAllowance();
    return workarea::perToolRequests(
        record.getTools(), record.getRamping(), requests,
        [&record, &sideAllowances](const Tool &tool, int i) {
            PathGenParams p = withDepthAndSafePosition(makeToolParams(tool), record);
            // Each tool's own flute: the tapered ball's taper is cut with it.
            p.fluteLength = static_cast<float>(tool.getFluteLength());
            p.axialAllowance =
                static_cast<float>(toolEntry(record.getMachiningAllowance(), i, 0.0));
            p.finishing = toolEntry(record.getFinishing(), i, false);
            mapSwitch(p.bounding, record.getBounding(), {{0, 0}, {1, 1}, {2, 2}});
            p.boundOffset = record.getBoundOffset();
            p.reliefDirection = record.getReliefDirection();
            p.haveTailTop = record.getHaveTailTop();
            if (i == 0) {
                p.enableStartPosition = record.getEnableStartPosition();
                p.sideAllowance =
                    sideAllowances.isEmpty() ? 0.0f : static_cast<float>(sideAllowances.front());
                p.squareStock = record.getIsSquareStockShape();
            }
            return p;
        });
}

std::int32_t DesignAreaController::assembleRotationReliefJob(RotationReliefPath &record)
{
    const FaceSelectionScope faces(m_scene.get(), record);
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = rotationReliefRequests(record, requests))
        return refused;
    std::vector<Mesh *> targets = uniqueMeshesByUuid(record.getSelectedMeshes());
    if (targets.empty())
        return kNothingGenerated;
    toolpath::RotationReliefPreviewBuilder *builder =
        rotationReliefSource ? rotationReliefSource() : nullptr;
    std::unique_ptr<toolpath::RotationReliefPreviewBuilder> own;
    if (!builder) {
        own = std::make_unique<toolpath::RotationReliefPreviewBuilder>(m_scene.get());
        builder = own.get();
    }
    builder->setTargetMeshes(std::move(targets));
    builder->setMeshIdMap(record.getGcodeMeshUuidMap());
    builder->setToolRequests({requests.begin() + 1, requests.end()});
    std::int32_t result = 0;
    const toolpath::MeshNameMap names = builder->build(requests.front(), &result);
    // The builder's refusal shares its number with a run that found nothing to machine.
    if (result == toolpath::kInvalidRequest)
        result = kRotaryReliefRequestInvalid;
    // The header's time of the program comes from the record: it needs the run's.
    const std::int32_t answer =
        storeJobResult(record, names, result, builder->processingTime(), "rotary relief");
    // The builder must not look for previews taken out here on its next run.
    if (answer != 0)
        builder->setMeshIdMap({});
    return answer;
}

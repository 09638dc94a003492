// The tangential cut job: a drag knife along the selected 2D outlines, the blade turned to
// follow them.
#include "DesignAreaController.h"

#include "internal/JobFields.h"

#include <preview/TangentialCutPreviewBuilder.h>
#include <project/Tool.h>
#include <project/operation/TangentialCutPath.h>

#include <memory>

using toolpath::PathGenParams;

std::int32_t DesignAreaController::tangentialCutRequest(const TangentialCutPath &record,
                                                        PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    // The knife takes its tool, depths and safe position; ramps, tabs and the contour side
    // of the shared record layout mean nothing to it.
    p = withDepthAndSafePosition(makeToolParams(*tools.front()), record);
    p.enableStartPosition = record.getEnableStartPosition();
    workarea::applyMachineFeedLimit(p);
    return 0;
}

std::int32_t DesignAreaController::assembleTangentialCutJob(TangentialCutPath &record)
{
    PathGenParams p;
    if (const std::int32_t refused = tangentialCutRequest(record, p))
        return refused;
    std::int32_t unchosen = 0;
    std::vector<Mesh *> chosen = chosenObjects(record, unchosen);
    if (unchosen != 0) {
        // Previews of objects no longer chosen describe nothing.
        removePreviewMeshes(record);
        record.setGcodeMeshUuidMap({});
        return unchosen;
    }
    toolpath::TangentialCutPreviewBuilder *builder =
        tangentialCutBuilderSource ? tangentialCutBuilderSource() : nullptr;
    std::unique_ptr<toolpath::TangentialCutPreviewBuilder> own;
    if (!builder) {
        own = std::make_unique<toolpath::TangentialCutPreviewBuilder>(m_scene.get());
        builder = own.get();
    }
    builder->setTargetMeshes(std::move(chosen));
    // The builder takes the record's earlier previews out of the scene.
    builder->setMeshIdMap(record.getGcodeMeshUuidMap());
    std::int32_t result = toolpath::kTangentialCutFailed;
    const toolpath::MeshNameMap names = builder->build(p, &result);
    return storeJobResult(record, names, result, builder->processingTime(), "tangential cut");
}

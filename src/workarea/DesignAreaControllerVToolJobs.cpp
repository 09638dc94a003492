// The V-tool job: the areas inside the selected 2D outlines carved with V-bits.
#include "DesignAreaController.h"

#include "internal/JobFields.h"
#include "internal/Log.h"

#include <preview/VCarveGenerator.h>
#include <project/Tool.h>
#include <project/operation/VToolPath.h>

#include <memory>

using toolpath::PathGenParams;
using workarea::mapSwitch;

std::int32_t DesignAreaController::vToolRequests(const VToolPath &record,
                                                 std::vector<PathGenParams> &requests)
{
    requests.clear();
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty())
        return kNoTool;
    for (const Tool *tool : tools) {
        if (!tool) {
            requests.clear();
            return kNoTool;
        }
        PathGenParams p = withDepthAndSafePosition(makeToolParams(*tool), record);
        mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        workarea::applyMachineFeedLimit(p);
        requests.push_back(std::move(p));
    }
    return 0;
}

std::int32_t DesignAreaController::assembleVToolJob(VToolPath &record)
{
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = vToolRequests(record, requests))
        return refused;
    return carveSelectedOutlines(record, requests, "V-tool");
}

std::int32_t DesignAreaController::carveSelectedOutlines(Paths &record,
                                                         const std::vector<PathGenParams> &requests,
                                                         const char *what)
{
    toolpath::VCarveGenerator *generator =
        vcarveGeneratorSource ? vcarveGeneratorSource() : nullptr;
    std::unique_ptr<toolpath::VCarveGenerator> own;
    if (!generator) {
        own = std::make_unique<toolpath::VCarveGenerator>(m_scene.get());
        generator = own.get();
    }
    // The carving adds to the map it is given: the record's earlier previews go first.
    removePreviewMeshes(record);
    record.setGcodeMeshUuidMap({});
    generator->setTargetMeshes(uniqueMeshesByUuid(record.getSelectedMeshes()));
    generator->setMeshIdMap({});
    generator->setParams(requests);
    std::int32_t result = 0;
    const toolpath::MeshNameMap names = generator->run(result);
    if (result != 0)
        qCInfo(lcWorkarea).noquote()
            << what << record.getPathName()
            << "refused:" << QString::fromStdString(generator->lastError());
    return storeJobResult(record, names, result, generator->totalTime(), what);
}

// The V-tool job: the areas inside the selected 2D outlines carved with V-bits.
#include "DesignAreaController.h"

#include "internal/JobFields.h"
#include "internal/Log.h"

#include <preview/ToolpathBuilder.h>
#include <preview/VCarveGenerator.h>
#include <render/primitives/Mesh.h>
#include <project/Tool.h>
#include <project/operation/VToolPath.h>

#include <algorithm>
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
    // The carving adds to the map it is given: the record's earlier previews go first, also
    // when it refuses.
    removePreviewMeshes(record);
    record.setGcodeMeshUuidMap({});
    std::int32_t unchosen = 0;
    std::vector<Mesh *> chosen = chosenObjects(record, unchosen);
    if (unchosen != 0)
        return unchosen;
    if (std::none_of(requests.begin(), requests.end(),
                     [](const PathGenParams &p) { return p.toolType == toolpath::kVBitToolType; }))
        return kNoVBit;
    if (std::none_of(chosen.begin(), chosen.end(), [](const Mesh *mesh) {
            return mesh->kind == MeshKind::Shape &&
                   toolpath::ToolpathBuilder::isClosedLineMesh(mesh);
        }))
        return kNoClosedOutline;
    generator->setTargetMeshes(std::move(chosen));
    generator->setMeshIdMap({});
    generator->setParams(requests);
    std::int32_t result = 0;
    const toolpath::MeshNameMap names = generator->run(result);
    if (result != 0)
        qCInfo(lcWorkarea).noquote()
            << what << record.getPathName()
            << "refused:" << QString::fromStdString(generator->lastError());
    const std::int32_t answer = storeJobResult(record, names, result, generator->totalTime(), what);
    return result == toolpath::kInvalidRequest ? valueRefusal(requests) : answer;
}

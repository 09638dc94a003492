// The V-tool job: the areas inside the selected 2D outlines carved with V-bits.
#include "DesignAreaController.h"

#include "internal/JobFields.h"
#include "internal/Log.h"

#include <preview/ToolpathBuilder.h>
#include <preview/VCarveGenerator.h>
#include <render/primitives/Mesh.h>
#include <project/Tool.h>
#include <project/operation/VToolPath.h>

#include <QCoreApplication>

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

std::int32_t DesignAreaController::checkCarving(const Paths &record,
                                                const std::vector<PathGenParams> &requests,
                                                std::vector<Mesh *> &chosen) const
{
    std::int32_t unchosen = 0;
    chosen = chosenObjects(record, unchosen);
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
    return carveToolRefusal(requests);
}

std::int32_t DesignAreaController::carvingAnswer(const Paths &record, std::int32_t answer,
                                                 std::int32_t tipFit, const char *what) const
{
    const auto fit = static_cast<toolpath::TipFit>(tipFit);
    if (answer == kNothingGenerated && fit == toolpath::TipFit::Nowhere)
        return kTipWiderThanShapes;
    if (answer == 0 && fit == toolpath::TipFit::NotEverywhere) {
        const QString text = QCoreApplication::translate(
            "DesignAreaController",
            "Parts of the chosen outlines are narrower than the V-bit's flat tip: they are left "
            "uncarved, as the tip would cut into their walls. A bit with a smaller tip carves "
            "them.");
        qCInfo(lcWorkarea).noquote() << what << record.getPathName() << text;
        if (warn)
            warn(QCoreApplication::translate("CutterPathDesignArea", "Tips"), text);
    }
    return answer;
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
    std::vector<Mesh *> chosen;
    if (const std::int32_t refused = checkCarving(record, requests, chosen))
        return refused;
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
    if (result == toolpath::kInvalidRequest)
        return valueRefusal(requests);
    return carvingAnswer(record, answer, static_cast<std::int32_t>(generator->tipFit()), what);
}

std::int32_t DesignAreaController::carveToolRefusal(const std::vector<PathGenParams> &requests)
{
    using Value = toolpath::ToolpathBuilder::RequestValue;
    const auto refusal = [](Value value) {
        return kValueRefusedBase - static_cast<std::int32_t>(value);
    };
    for (const PathGenParams &p : requests) {
        if (!(p.toolRadius > 0.0f))
            return refusal(Value::ToolDiameter);
        if (p.toolType == toolpath::kVBitToolType) {
            // No cone without an angle strictly between 0 and 180 degrees; a tip is no wider
            // than the bit.
            if (!(p.toolAngle > 0.0f && p.toolAngle < 180.0f) ||
                !(p.tipRadius >= 0.0f && p.tipRadius <= p.toolRadius))
                return refusal(Value::ToolShape);
        } else if (!(p.stepOver > 0.0)) {
            return refusal(Value::StepOver);
        }
    }
    return 0;
}

// The V-tool job: the areas inside the selected 2D outlines carved with V-bits; it runs as an
// operation job (DesignAreaControllerShapeJobs.cpp), with the checks and answers the V-carve
// shares.
#include "DesignAreaController.h"

#include "internal/Log.h"

#include <cam/RecordRequests.h>
#include <preview/ToolpathBuilder.h>
#include <project/ProjectManager.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Mesh.h>
#include <toolpath/vcarve/VCarveLayers.h>

#include <QCoreApplication>

#include <algorithm>

using toolpath::PathGenParams;

// Turns a V-tool record into path requests for the project's machine, and holds the checks made
// around a carving run. The checks before a run resolve the chosen meshes, then look for a V-bit,
// a closed outline and usable tool figures, and the first failure decides the code returned. After
// a run, the builder's answer is combined with how well the bit's flat tip fitted the outlines.
// Zero means no objection throughout.
std::int32_t DesignAreaController::vToolRequests(const VToolPath &record,
                                                 std::vector<PathGenParams> &requests)
{
    return cam::vToolRequests(record, ProjectManager::instance()->projectData().machine, requests);
}

std::int32_t DesignAreaController::assembleVToolJob(VToolPath &record)
{
    return runShapeOperation(record);
}

// Fills chosen even when it refuses. An empty request list ends as kNoVBit, because none_of is
// true for an empty range, so carveToolRefusal is reached only with at least one V-bit request.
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
    // One closed outline is enough; open lines or other mesh kinds chosen beside it do not refuse
    // the job.
    if (std::none_of(chosen.begin(), chosen.end(), [](const Mesh *mesh) {
            return mesh->kind == MeshKind::Shape &&
                   preview::ToolpathBuilder::isClosedLineMesh(mesh);
        }))
        return kNoClosedOutline;
    return carveToolRefusal(requests);
}

// A tip that fits nowhere replaces only kNothingGenerated, and a partial fit warns but still
// returns 0, so other failures pass through unchanged.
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

std::int32_t DesignAreaController::carveToolRefusal(const std::vector<PathGenParams> &requests)
{
    using Value = preview::ToolpathBuilder::RequestValue;
    const auto refusal = [](Value value) {
        return kValueRefusedBase - static_cast<std::int32_t>(value);
    };
    for (const PathGenParams &p : requests) {
        // The negated comparisons also refuse NaN, which a plain "<= 0" would let through.
        if (!(p.toolRadius > 0.0f))
            return refusal(Value::ToolDiameter);
        if (p.toolType == toolpath::kVBitToolType) {
            // No cone without an angle strictly between 0 and 180 degrees; a tip is no wider
            // than the bit.
            if (!(p.toolAngle > 0.0f && p.toolAngle < 180.0f) ||
                !(p.tipRadius >= 0.0f && p.tipRadius <= p.toolRadius))
                return refusal(Value::ToolShape);
        } else if (!(p.stepOver > 0.0)) {
            // Only tools other than V-bits need a step-over here.
            return refusal(Value::StepOver);
        }
    }
    return 0;
}

// The V-tool job: the areas inside the selected 2D outlines carved with V-bits; it runs as an
// operation job (DesignAreaControllerShapeJobs.cpp), with the checks and answers the V-carve
// shares.
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"

#include "internal/Log.h"

#include <cam/RecordRequests.h>
#include <preview/ToolpathBuilder.h>
#include <project/ProjectManager.h>
#include <project/StockInfo.h>
#include <project/Tool.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Mesh.h>
#include <toolpath/vcarve/VCarveLayers.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

using toolpath::PathGenParams;

// Prepares and judges V-bit carvings around a run that happens elsewhere. Before generation,
// checkCarving turns away a record that cannot be carved, and limitCarvingDepth writes a floor
// into the requests where stock or flutes end. Afterwards, carvingDepthAnswer compares the
// finished passes with that limit and tells the user if it was reached, while carvingAnswer turns
// the tip-fit result into an answer code or a warning. The limit returned here must therefore be
// kept until the result exists. Requests and tools are paired by index, so both lists need the
// same order.
std::optional<OperationJobs::CarveDepthLimit>
OperationJobs::limitCarvingDepth(std::vector<PathGenParams> &requests,
                                 const QList<Tool *> &tools) const
{
    // Depths here are positive downwards while Z points up, hence the negated box bottom: a box
    // reaching down to Z -18 gives a stockBottom of 18. An empty box leaves it unset, and then the
    // flutes alone can set a limit.
    CarveDepthLimit stock;
    const StockInfo info = m_project.stockInfo();
    const Box3 box = m_controller.stock().stockBoxInOrigin(info.length, info.width, info.height);
    if (!box.isEmpty())
        stock.stockBottom = -static_cast<double>(box.min.z);
    std::optional<CarveDepthLimit> first;
    for (std::size_t i = 0; i < requests.size() && i < std::size_t(tools.size()); ++i) {
        PathGenParams &p = requests[i];
        const Tool *tool = tools.at(int(i));
        if (p.toolType != toolpath::kVBitToolType || !tool)
            continue;
        CarveDepthLimit limit = stock;
        // Zero stands for an unknown flute length, so a missing or non-finite value sets no limit
        // instead of a floor at the start depth.
        limit.fluteLength = std::isfinite(tool->getFluteLength()) && tool->getFluteLength() > 0.0
                                ? tool->getFluteLength()
                                : 0.0;
        double deepest = std::numeric_limits<double>::infinity();
        if (limit.stockBottom)
            deepest = *limit.stockBottom;
        // The flutes count from the start depth, the stock's bottom from Z zero. With a start
        // depth of 2, flutes of 10 and a bottom at 18, the smaller of 18 and 12 wins, so the floor
        // lies at 12.
        if (limit.fluteLength > 0.0)
            deepest = std::min(deepest, double(p.startDepth) + limit.fluteLength);
        if (!std::isfinite(deepest))
            continue;
        // The layer engine's own limit: with it the carving clears a flat floor there, as
        // with Max Depth, instead of following the middle further down.
        if (p.enableLastLayer && double(p.finishStepDown) <= deepest)
            continue;
        p.enableLastLayer = true;
        p.finishStepDown = static_cast<float>(deepest);
        // Read back from the float the request now holds, so the later comparison with the
        // toolpath uses the depth that was really asked for.
        limit.depth = double(p.finishStepDown);
        // Every request that needs it is capped, but the first capped one alone is reported, so
        // the user gets one message.
        if (!first)
            first = limit;
    }
    return first;
}

void OperationJobs::carvingDepthAnswer(const Paths &record, const CarveDepthLimit &limit,
                                       const cam::OperationResult &made, const char *what) const
{
    // Starts at infinity so that a result without points fails the test below and gives no
    // message.
    float lowest = std::numeric_limits<float>::infinity();
    for (const auto &layer : made.passes)
        for (const auto &path : layer.second)
            if (path)
                for (const glm::vec3 &q : path->positions)
                    lowest = std::min(lowest, q.z);
    // A carving that never came down to the limit lost nothing to it.
    if (!(double(lowest) <= -limit.depth + 1e-3))
        return;
    // Stock is blamed when it ties with the flutes. A bottom at 18 with a depth of 12 gives false,
    // and the flute text is shown.
    const bool byStock = limit.stockBottom && *limit.stockBottom <= limit.depth + 1e-6;
    const QString text =
        byStock ? QCoreApplication::translate(
                      "DesignAreaController",
                      "The V-bit would carve below the stock's bottom: the carving stops %1 mm "
                      "deep, where the stock ends, with a flat floor. Set Max Depth to carve "
                      "less deep.")
                      .arg(limit.depth, 0, 'g', 6)
                : QCoreApplication::translate(
                      "DesignAreaController",
                      "The V-bit would carve deeper than its %1 mm flutes reach below the start "
                      "depth: the carving stops %2 mm deep, with a flat floor. Set Max Depth to "
                      "carve less deep.")
                      .arg(limit.fluteLength, 0, 'g', 6)
                      .arg(limit.depth, 0, 'g', 6);
    qCInfo(lcWorkarea).noquote() << what << record.getPathName() << "held to" << limit.depth
                                 << "mm:" << text;
    if (m_controller.warn)
        m_controller.warn(QCoreApplication::translate("CutterPathDesignArea", "Tips"), text);
}

// The first failed check decides the answer; `chosen` is filled before the bit and outline checks,
// so the caller has it even when those refuse.
std::int32_t OperationJobs::checkCarving(const Paths &record,
                                         const std::vector<PathGenParams> &requests,
                                         std::vector<Mesh *> &chosen) const
{
    std::int32_t unchosen = 0;
    chosen = m_controller.chosenObjects(record, unchosen);
    if (unchosen != 0)
        return unchosen;
    if (std::none_of(requests.begin(), requests.end(),
                     [](const PathGenParams &p) { return p.toolType == toolpath::kVBitToolType; }))
        return kNoVBit;
    // One closed outline is enough to go on; open lines and other meshes beside it do not refuse
    // the job. An empty choice ends here too.
    if (std::none_of(chosen.begin(), chosen.end(), [](const Mesh *mesh) {
            return mesh->kind == MeshKind::Shape &&
                   preview::ToolpathBuilder::isClosedLineMesh(mesh);
        }))
        return kNoClosedOutline;
    return carveToolRefusal(requests);
}

std::int32_t OperationJobs::carvingAnswer(const Paths &record, std::int32_t answer,
                                          std::int32_t tipFit, const char *what) const
{
    const auto fit = static_cast<toolpath::TipFit>(tipFit);
    if (answer == kNothingGenerated && fit == toolpath::TipFit::Nowhere)
        return kTipWiderThanShapes;
    // A partial fit is still a success: the user is told, but the answer stays 0.
    if (answer == 0 && fit == toolpath::TipFit::NotEverywhere) {
        const QString text = QCoreApplication::translate(
            "DesignAreaController",
            "Parts of the chosen outlines are narrower than the V-bit's flat tip: they are left "
            "uncarved, as the tip would cut into their walls. A bit with a smaller tip carves "
            "them.");
        qCInfo(lcWorkarea).noquote() << what << record.getPathName() << text;
        if (m_controller.warn)
            m_controller.warn(QCoreApplication::translate("CutterPathDesignArea", "Tips"), text);
    }
    return answer;
}

// The rest machining of a relief: the stock the source toolpaths leave, simulated as the relief
// job simulates it, trims the parallel run.

#include "HeightMapPreviewBuilder.h"
#include "internal/BuilderStop.h"
#include "internal/Log.h"

#include "internal/PartMeshBvh.h"

#include <platform/Job.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/heightmap/FBVH.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

#include <thread>

namespace preview {

std::int32_t HeightMapPreviewBuilder::simulateRestStock()
{
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    if (!node) {
        qCWarning(lcPreviewRelief) << "rest machining: no simulation of the source toolpaths";
        return cam::kReliefRestFailed;
    }
    refreshWorldMatrices(node);
    cam::ReliefRestWait wait;
    wait.limit = waitLimit;
    wait.clock = clock;
    wait.pause = pause ? pause : [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The progress dialog's Stop is only seen while the window serves its events.
        if (QCoreApplication::instance() && QThread::currentThread() == qApp->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    // The hub's Stop, as the rest simulation's wait reads it.
    BuilderStop stop;
    try {
        return cam::simulateReliefRestStock(restSources, simulationFactory, node->worldMatrix, wait,
                                            stop, restStock);
    } catch (const JobCancelled &) {
        restStock.reset();
        return toolpath::kGenerationStopped;
    }
}

std::int32_t HeightMapPreviewBuilder::runRestMachining(const toolpath::PathGenParams &request)
{
    if (!scene)
        return toolpath::kGenerationDone;
    if (!toolUsable(request))
        return cam::kReliefToolRefused;
    for (const toolpath::PathGenParams &u : toolRequests)
        if (!toolUsable(u))
            return cam::kReliefToolRefused;
    const std::vector<Mesh *> parts = collectPartMeshes();
    setUpGenerator(request, parts, false);
    // However the run ends, the generator lets go of the stock.
    const auto cleanUp = qScopeGuard([&] { restStock.reset(); });
    // Without the stock the rest passes would be full passes.
    const std::int32_t simulated = simulateRestStock();
    if (simulated != toolpath::kGenerationDone)
        return simulated;
    preview::setPartMesh(*generator, *scene, parts);
    return runStrategy(request, RunShape{RunShape::RestRun});
}

} // namespace preview

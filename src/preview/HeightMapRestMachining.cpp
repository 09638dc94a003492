// The rest machining of a relief: the stock the source toolpaths leave, simulated on a
// tri-dexel stock, as a hidden mesh the rest passes are trimmed by; then the parallel run.

#include "HeightMapPreviewBuilder.h"
#include "internal/Log.h"

#include "internal/PartMeshBvh.h"

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/scene/SceneBvh.h>
#include <toolpath/heightmap/FBVH.h>

#include <render/scene/Sigs.h>

#include <QCoreApplication>
#include <QThread>
#include <QScopeGuard>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <thread>

namespace toolpath {

namespace {

constexpr float kDexelCellSize = 0.6f;

} // namespace

std::int32_t
HeightMapPreviewBuilder::waitFor(const std::function<bool(const TriDexelStatus &)> &done,
                                 const TriDexelSimulation &simulation, TriDexelStatus &status)
{
    const Clock now = clock ? clock : [] { return std::chrono::steady_clock::now(); };
    const auto deadline = now() + waitLimit;
    status = simulation.status();
    while (!done(status)) {
        if (status.failed || now() >= deadline)
            return kReliefRestFailed;
        if (pause) {
            pause();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The progress dialog's Stop is only seen while the window serves its events.
            if (QCoreApplication::instance() && QThread::currentThread() == qApp->thread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (Sigs::instance()->calculationStopRequested)
            return kGenerationStopped;
        status = simulation.status();
    }
    if (status.failed)
        return kReliefRestFailed;
    return kGenerationDone;
}

std::int32_t HeightMapPreviewBuilder::simulateRestStock(Mesh *&residual)
{
    residual = nullptr;
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    if (!node || !simulationFactory) {
        qCWarning(lcPreviewRelief) << "rest machining: no simulation of the source toolpaths";
        return kReliefRestFailed;
    }
    const std::string program = cam::reliefRestProgram(restSources);
    if (program.empty()) {
        qCWarning(lcPreviewRelief) << "rest machining: the source toolpaths give no program";
        return kReliefRestFailed;
    }
    std::unique_ptr<TriDexelSimulation> simulation = simulationFactory();
    if (!simulation)
        return kReliefRestFailed;
    simulation->load(program, kDexelCellSize);
    TriDexelStatus status;
    if (const std::int32_t loaded =
            waitFor([](const TriDexelStatus &s) { return s.ready; }, *simulation, status)) {
        qCWarning(lcPreviewRelief) << "rest machining: the simulation did not load:"
                                   << QString::fromStdString(status.statusText);
        return loaded;
    }
    simulation->play();
    const auto ended = [](const TriDexelStatus &s) {
        return s.ready && !s.playing && s.currentMove >= s.moveCount;
    };
    if (const std::int32_t played = waitFor(ended, *simulation, status)) {
        qCWarning(lcPreviewRelief) << "rest machining: the simulation did not end:"
                                   << QString::fromStdString(status.statusText);
        return played;
    }
    TriDexelResultMesh result;
    if (!simulation->takeResultMesh(result) || result.vertices.empty() || result.indices.empty())
        return kReliefRestFailed;
    simulation.reset();

    // The stock transform ends in the scene; the mesh goes under the origin's node.
    const glm::mat4 m = glm::inverse(node->worldMatrix) * status.stockTransform;
    const glm::mat3 turn(m);
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    positions.reserve(result.vertices.size());
    normals.reserve(result.vertices.size());
    for (const auto &v : result.vertices) {
        positions.emplace_back(m * glm::vec4(v[0], v[1], v[2], 1.0f));
        const glm::vec3 n = turn * glm::vec3(v[3], v[4], v[5]);
        const float length = glm::length(n);
        normals.push_back(length > 0.0f ? n / length : n);
    }
    for (std::uint32_t index : result.indices)
        if (index >= positions.size())
            return kReliefRestFailed;
    Mesh *mesh = Mesh::createPhongMesh(positions, result.indices, normals, {});
    if (!mesh)
        return kReliefRestFailed;
    mesh->name = kResidualMeshName;
    mesh->setVisible(false);
    node->add(mesh);
    residual = mesh;
    return kGenerationDone;
}

std::int32_t HeightMapPreviewBuilder::runRestMachining(const PathGenParams &request)
{
    if (!scene)
        return kGenerationDone;
    if (!toolUsable(request))
        return kReliefToolRefused;
    for (const PathGenParams &u : toolRequests)
        if (!toolUsable(u))
            return kReliefToolRefused;
    const std::vector<Mesh *> parts = collectPartMeshes();
    setUpGenerator(request, parts, false);
    Mesh *residual = nullptr;
    // However the run ends, the stock mesh leaves the scene (and is freed) and the generator
    // lets go of it.
    const auto cleanUp = qScopeGuard([&] {
        restStock.reset();
        if (residual)
            scene->removeMesh(residual);
    });
    const std::int32_t simulated = simulateRestStock(residual);
    if (simulated != kGenerationDone)
        return simulated;
    preview::setPartMesh(*generator, *scene, parts);
    restStock = buildMeshBvh(*scene, {residual});
    // Without the stock the rest passes would be full passes.
    if (!restStock)
        return kReliefRestFailed;
    return runStrategy(request, RunShape{RunShape::RestRun});
}

} // namespace toolpath

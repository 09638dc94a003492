/*
 * Runs a V-carve from outline meshes to placed preview meshes while keeping the window responsive.
 * A run extracts the outlines, plans the groups, carves them one after another on a worker thread,
 * builds the preview meshes and only then hangs them into the scene. Stop travels as a flag on the
 * signal hub; seeing it throws VCarveStopped, which run turns into a result code along with the
 * other exceptions.
 */
#include "VCarveGenerator.h"
#include "internal/Log.h"

#include "CamShapes.h"
#include "ToolpathMesh.h"

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/ToolpathError.h>

#include <glm/matrix.hpp>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QString>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

namespace toolpath {

namespace {

// How often the GUI thread serves its events while a group is carved.
constexpr int kServeMs = 20;
constexpr std::chrono::milliseconds kServeInterval(kServeMs);

} // namespace

VCarveGenerator::VCarveGenerator(Scene *scene) : m_scene(scene), m_engine(defaultVCarveEngine())
{
}

// Destroying a thread that is still joinable would terminate the program, so the destructor blocks
// until the abandoned carves have finished.
VCarveGenerator::~VCarveGenerator()
{
    reapWorkers();
}

void VCarveGenerator::setTargetMeshes(std::vector<Mesh *> meshes)
{
    m_targets = std::move(meshes);
}

void VCarveGenerator::setMeshIdMap(const MeshNameMap &map)
{
    if (&map != &m_meshIds)
        m_meshIds = map;
}

void VCarveGenerator::setParams(const std::vector<PathGenParams> &params)
{
    if (&params != &m_params)
        m_params = params;
}

void VCarveGenerator::setMedialAxisMethod(std::uint32_t method)
{
    m_medialMethod = method;
}

void VCarveGenerator::setEngine(VCarveEngine engine)
{
    m_engine = std::move(engine);
}

MeshNameMap VCarveGenerator::run(std::int32_t &result)
{
    m_lastError.clear();
    m_tipFit = TipFit::Everywhere;
    Sigs *hub = Sigs::instance();
    // A Stop left over from an earlier run would otherwise end this one at its first check.
    hub->calculationStopRequested = false;
    const auto endRun = qScopeGuard([hub] {
        // A throwing hub slot must not end the program from the guard's destructor.
        try {
            hub->progressVisible(false);
        } catch (const std::exception &e) {
            qCWarning(lcPreviewVCarve) << "ending a V-carve run failed:" << e.what();
        }
    });
    // Handlers go from specific to general, since std::invalid_argument is also a std::exception.
    // VCarveStopped has no base class, so only its own handler catches it.
    try {
        result = carveAndPlace(extractOutlines());
    } catch (const VCarveStopped &) {
        m_lastError = "stopped by the user";
        qCInfo(lcPreviewVCarve) << "V-carve stopped by the user";
        result = kGenerationStopped;
    } catch (const ToolpathArgumentError &e) {
        m_lastError = e.what();
        qCWarning(lcPreviewVCarve) << "V-carve refused its values:" << e.what();
        result = kInvalidRequest;
    } catch (const std::invalid_argument &e) {
        m_lastError = e.what();
        qCWarning(lcPreviewVCarve) << "V-carve refused its values:" << e.what();
        result = kInvalidRequest;
    } catch (const std::exception &e) {
        m_lastError = e.what();
        qCWarning(lcPreviewVCarve) << "V-carve failed:" << e.what();
        result = kGenerationFailed;
    }
    return m_meshIds;
}

Clip::PathsD VCarveGenerator::extractOutlines() const
{
    AxisNodeMesh *node = m_scene ? m_scene->currentAxisNode() : nullptr;
    if (!node)
        return {};
    std::vector<cam::LineShape> shapes;
    for (Mesh *mesh : m_targets)
        if (mesh && mesh->kind == MeshKind::Shape && mesh->geometry)
            shapes.push_back(preview::lineShapeOf(*mesh));
    return cam::carvedOutlines(shapes, glm::inverse(node->worldMatrix));
}

std::int32_t VCarveGenerator::carveAndPlace(const Clip::PathsD &outlines)
{
    const cam::VCarvePlan plan = cam::planVCarve(outlines, m_params, m_medialMethod, m_engine);
    if (plan.code != kGenerationDone) {
        m_lastError = plan.refusal;
        return plan.code;
    }
    AxisNodeMesh *node = m_scene ? m_scene->currentAxisNode() : nullptr;
    if (!node) {
        m_lastError = "no current axis node";
        return kNoMachinableRegion;
    }
    Sigs *hub = Sigs::instance();
    // The bar ends before its total: 3 groups announce 7 steps and report 1 to 4, then run hides
    // it.
    hub->progressStarted(QStringLiteral("1/1"), static_cast<std::int32_t>(plan.groups.size()) + 4);
    std::int32_t progressStep = 1;
    hub->progressStep(progressStep);
    hub->progressVisible(true);
    std::vector<cam::CarvedGroup> groups;
    for (std::size_t i = 0; i < plan.groups.size(); ++i) {
        checkStop();
        groups.push_back(carveWhileServing(plan, i));
        hub->progressStep(++progressStep);
    }
    checkStop();
    const cam::OperationResult made = cam::carvedToolpaths(std::move(groups), m_params);
    m_tipFit = static_cast<TipFit>(made.tipFit);

    // Everything is built before anything is placed: a stopped or failed run leaves no half
    // preview behind.
    std::vector<std::pair<std::int32_t, std::unique_ptr<Mesh>>> meshes;
    for (const auto &[tool, paths] : made.passes)
        for (const std::shared_ptr<const Toolpath> &path : paths)
            meshes.emplace_back(tool, preview::makeToolpathMesh(path));
    // Last point where Stop is honoured; the placing loop below does not check it.
    checkStop();
    for (auto &[tool, mesh] : meshes) {
        // The id is copied first because release leaves the pointer null.
        const std::string id = mesh->id;
        if (!m_scene->attachToAxisNode(mesh.get()))
            node->add(mesh.get());
        mesh.release();
        m_meshIds[tool].push_back(id);
    }
    m_totalTime = made.processingTime;
    return kGenerationDone;
}

cam::CarvedGroup VCarveGenerator::carveWhileServing(const cam::VCarvePlan &plan, std::size_t group)
{
    // Waits for workers of stopped runs, so this generator never has two carves going at once.
    reapWorkers();
    // The worker owns copies of everything it reads, so a stopped run may leave it behind.
    auto task = std::make_shared<std::packaged_task<cam::CarvedGroup()>>(
        [engine = m_engine, plan = std::make_shared<const cam::VCarvePlan>(plan), group,
         params = m_params] { return cam::carvePlannedGroup(*plan, group, params, engine); });
    // Unlike a future from std::async, this one does not block when destroyed, so a stop can leave
    // the function while the worker still carves.
    std::future<cam::CarvedGroup> result = task->get_future();
    std::thread worker([task] { (*task)(); });
    // The window keeps serving while a large group is carved, so Stop is seen inside it.
    while (result.wait_for(kServeInterval) != std::future_status::ready) {
        // Off the application's thread no events are served; the loop then only waits and watches
        // the flag.
        if (QCoreApplication::instance() && QThread::currentThread() == qApp->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, kServeMs);
        if (Sigs::instance()->calculationStopRequested) {
            // The running thread moves to the member because unwinding past a joinable local one
            // would terminate the program.
            m_abandoned.push_back(std::move(worker));
            throw VCarveStopped{};
        }
    }
    // Joined before get, which rethrows what the engine threw on the worker; run's handlers then
    // see it on this thread.
    worker.join();
    return result.get();
}

void VCarveGenerator::reapWorkers()
{
    for (std::thread &worker : m_abandoned)
        worker.join();
    m_abandoned.clear();
}

void VCarveGenerator::checkStop() const
{
    if (Sigs::instance()->calculationStopRequested)
        throw VCarveStopped{};
}

} // namespace toolpath

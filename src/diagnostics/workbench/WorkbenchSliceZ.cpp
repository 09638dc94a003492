// "test slice z": the dexel simulation of the export panel's toolpaths, shown in the scene.
#include "internal/WorkbenchSliceZ.h"

#include "DiagnosticActionQueue.h"
#include "DiagnosticWorkbench.h"
#include "internal/WorkbenchMenus.h"

#include <platform/Job.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <simulation/dexel/DexelVoxelRebuilder.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace workbench {

namespace {

constexpr char kSimulationName[] = "im_gui_test";
// The dialog's steps; the export takes the first part of them, the simulation the rest.
constexpr int kProgressSteps = 1000;
constexpr double kExportShare = 0.2;
// Where the simulation's read and moves end in its own progress, the surface taking the rest:
// about their times on a long program.
constexpr double kReadEnd = 0.02;
constexpr double kCuttingEnd = 0.97;
// Triangles between the corners' asks: about a millisecond of copying.
constexpr std::size_t kCornerRun = std::size_t(1) << 16;

ProjectData *projectData()
{
    ProjectManager *project = settings().project;
    return project ? &project->projectData() : nullptr;
}

// The scene, its coordinate node and the stock size the item needs; false when one is missing.
bool sliceZReady(glm::vec3 *size)
{
    Scene *s = scene();
    const ProjectData *project = projectData();
    glm::vec3 stock(0.0f);
    if (!s || !s->currentAxisNode() || !project || !sliceZStockSize(*project, stock))
        return false;
    if (size)
        *size = stock;
    return true;
}

void askForFrame()
{
    if (Application *a = app(); a && a->frameRequested)
        a->frameRequested();
}

// The one run there is at a time: its export on the window's job, then its simulation on ours.
struct SliceZRun
{
    enum class Phase
    {
        Idle,
        Exporting,
        Simulating,
    };
    Phase phase = Phase::Idle;
    // Stop was taken: the run only waits for its jobs to end.
    bool stopped = false;
    QPointer<Job> exportJob;
    // Made on first use, under the application, which joins it before it goes.
    QPointer<Job> simulation;
    QPointer<QProgressDialog> dialog;
    QMetaObject::Connection exportProgress;
    QMetaObject::Connection exportGone;
    QMetaObject::Connection dialogStop;
    // The mesh the last finished run attached, by id: the scene may have freed it since.
    std::string meshId;
};

SliceZRun &run()
{
    static SliceZRun state;
    return state;
}

void showProgress(double fraction)
{
    SliceZRun &r = run();
    if (!r.dialog || r.stopped || r.phase == SliceZRun::Phase::Idle)
        return;
    fraction = fraction >= 0.0 ? (fraction <= 1.0 ? fraction : 1.0) : 0.0;
    r.dialog->setValue(static_cast<int>(std::lround(fraction * kProgressSteps)));
}

void openProgress()
{
    SliceZRun &r = run();
    const auto &make = settings().sliceZProgress;
    r.dialog = make ? make() : nullptr;
    if (!r.dialog)
        return;
    r.dialog->reset();
    r.dialog->setRange(0, kProgressSteps);
    r.dialog->setValue(0);
    r.dialogStop = QObject::connect(r.dialog, &QProgressDialog::canceled, r.dialog,
                                    [] { stopSliceZ(); });
    r.dialog->show();
}

void endRun()
{
    SliceZRun &r = run();
    r.phase = SliceZRun::Phase::Idle;
    r.stopped = false;
    QObject::disconnect(r.exportProgress);
    QObject::disconnect(r.exportGone);
    QObject::disconnect(r.dialogStop);
    r.exportJob = nullptr;
    if (r.dialog) {
        r.dialog->reset();
        // hide, not close: closing a progress dialog emits its cancel.
        r.dialog->hide();
    }
    r.dialog = nullptr;
}

Job *simulationJob()
{
    SliceZRun &r = run();
    if (!r.simulation) {
        r.simulation = new Job(QCoreApplication::instance());
        QObject::connect(r.simulation, &Job::progressed, r.simulation,
                         [](double fraction, const QString &) {
                             if (run().phase == SliceZRun::Phase::Simulating)
                                 showProgress(kExportShare + (1.0 - kExportShare) * fraction);
                         });
    }
    return r.simulation;
}

// In the frame, as the queued items change the scene: the run's stock in place of the last.
void replaceSliceZMesh(const std::vector<glm::vec3> &corners, const glm::vec3 &size)
{
    Scene *s = scene();
    Mesh *mesh = s ? attachSliceZMesh(*s, corners, size) : nullptr;
    if (!mesh)
        return;
    SliceZRun &r = run();
    if (Mesh *last = r.meshId.empty() ? nullptr : s->findMeshRecursive(r.meshId);
        last && last != mesh)
        s->removeMesh(last);
    r.meshId = mesh->id;
}

void simulated(JobResult<std::vector<glm::vec3>> result, const glm::vec3 &size)
{
    const bool shown = result.ok() && !run().stopped && !result.value->empty();
    if (!result.error.isEmpty())
        std::fprintf(stderr, "test slice z: %s\n", result.error.toLocal8Bit().constData());
    endRun();
    if (!shown)
        return;
    DiagnosticActionQueue::instance().append(
        [corners = std::move(*result.value), size] { replaceSliceZMesh(corners, size); });
    askForFrame();
}

void exported(std::string program)
{
    SliceZRun &r = run();
    if (r.phase != SliceZRun::Phase::Exporting)
        return;
    QObject::disconnect(r.exportProgress);
    QObject::disconnect(r.exportGone);
    r.exportJob = nullptr;
    // The project and scene as they are now: the export ran while the window went on.
    glm::vec3 size(0.0f);
    if (r.stopped || program.empty() || !sliceZReady(&size)) {
        endRun();
        return;
    }
    r.phase = SliceZRun::Phase::Simulating;
    showProgress(kExportShare);
    const FinalResultOptions options = sliceZOptions(*projectData());
    const bool started = simulationJob()->start<std::vector<glm::vec3>>(
        [program = std::move(program), options, follower = settings().sliceZFollower](
            JobContext &job) { return simulateSliceZ(program, options, job, follower); },
        [size](JobResult<std::vector<glm::vec3>> result) { simulated(std::move(result), size); });
    if (!started)
        endRun();
}

void startExport()
{
    SliceZRun &r = run();
    const auto &exportProgram = settings().exportPanelProgram;
    if (r.phase != SliceZRun::Phase::Exporting || r.stopped || !exportProgram) {
        endRun();
        return;
    }
    openProgress();
    Job *job = exportProgram([](std::string program) { exported(std::move(program)); });
    // The answer may have come already; a null job has none to come.
    if (r.phase != SliceZRun::Phase::Exporting)
        return;
    if (!job) {
        endRun();
        return;
    }
    r.exportJob = job;
    r.exportProgress = QObject::connect(job, &Job::progressed, job,
                                        [](double fraction, const QString &) {
                                            if (run().phase == SliceZRun::Phase::Exporting)
                                                showProgress(kExportShare * fraction);
                                        });
    // A window that goes with its export never answers.
    r.exportGone = QObject::connect(job, &QObject::destroyed, [] { endRun(); });
}

} // namespace

bool sliceZStockSize(const ProjectData &project, glm::vec3 &size)
{
    const StockInfo &stock = project.stStockInfo;
    const bool bar = stock.StockShape == 0;
    const glm::vec3 s(float(stock.length), float(bar ? stock.diameter : stock.width),
                      float(bar ? stock.diameter : stock.height));
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(s[k]) || !(s[k] > 0.0f))
            return false;
    size = s;
    return true;
}

FinalResultOptions sliceZOptions(const ProjectData &project)
{
    FinalResultOptions options;
    options.cellSize = 0.1f;
    options.sourceName = kSimulationName;
    options.flipped = project.emCurMachiningAngle == 1;
    options.rotary = project.b4DType;
    options.cylinderStock = project.stStockInfo.StockShape == 0;
    return options;
}

std::vector<glm::vec3> sliceZCorners(const SurfaceMesh &stock, const std::function<bool()> &goesOn)
{
    std::vector<glm::vec3> corners;
    corners.reserve(stock.triangles.size() * 3);
    for (std::size_t t = 0; t < stock.triangles.size(); ++t) {
        if (goesOn && t % kCornerRun == 0 && !goesOn())
            return {};
        for (std::int32_t corner : stock.triangles[t]) {
            if (corner < 0 || std::size_t(corner) >= stock.vertices.size())
                return {};
            const auto &v = stock.vertices[std::size_t(corner)];
            corners.emplace_back(v[0], v[1], v[2]);
        }
    }
    return corners;
}

std::vector<glm::vec3> simulateSliceZ(const std::string &program, FinalResultOptions options,
                                      JobContext &job,
                                      const std::function<void(SliceZStretch, double)> &follower)
{
    // Each stretch's share of the job's progress, and its follower.
    const auto stretch = [&job, &follower](SliceZStretch which, double from, double to) {
        return [&job, &follower, which, part = JobPart(job, from, to)](double done) mutable {
            part.progress(done);
            if (follower)
                follower(which, done);
            return !job.cancelled();
        };
    };
    auto reading = stretch(SliceZStretch::Reading, 0.0, kReadEnd);
    auto cutting = stretch(SliceZStretch::Cutting, kReadEnd, kCuttingEnd);
    auto meshing = stretch(SliceZStretch::Meshing, kCuttingEnd, 1.0);
    options.whileReading = [&reading](std::int64_t read, std::int64_t total) {
        return reading(total > 0 ? double(read) / double(total) : 1.0);
    };
    options.whileRunning = [&cutting](std::int32_t cut, std::int32_t total) {
        return cutting(total > 0 ? double(cut) / double(total) : 0.0);
    };
    options.whileMeshing = [&meshing](double made) { return meshing(made); };
    DexelVoxelRebuilder simulation;
    DexelVoxelResult result;
    const bool ok = simulation.runFinalResultFromText(program, result, options);
    job.throwIfCancelled();
    if (!ok || !result.valid)
        return {};
    // The corners and the frees after them are the run's last stretch, on a large stock as
    // long as a share of the surface's: they ask as the surface did at its end.
    std::vector<glm::vec3> corners = sliceZCorners(result.mesh, [&meshing] { return meshing(1.0); });
    job.throwIfCancelled();
    result = DexelVoxelResult{};
    simulation.resetFinalResult();
    meshing(1.0);
    job.throwIfCancelled();
    return corners;
}

Mesh *attachSliceZMesh(Scene &scene, const std::vector<glm::vec3> &corners,
                       const glm::vec3 &stockSize)
{
    AxisNodeMesh *node = scene.currentAxisNode();
    if (!node || corners.empty())
        return nullptr;
    // Every corner a vertex of its own: the mesh needs its triangles named all the same.
    std::vector<std::uint32_t> indices(corners.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint32_t(i);
    const MeshRef mesh(Mesh::createPhongMesh(corners, indices, {}, {}));
    if (!mesh)
        return nullptr;
    node->updateMatrixWorld();
    const glm::mat4 place =
        glm::inverse(node->worldMatrix) * glm::translate(glm::mat4(1.0f), -0.5f * stockSize);
    mesh->name = kSliceZMeshName;
    mesh->setMatrix(place, false);
    return scene.attachToAxisNode(mesh.get());
}

bool startSliceZ()
{
    SliceZRun &r = run();
    if (r.phase != SliceZRun::Phase::Idle) {
        std::fputs("test slice z: the last run is still going\n", stderr);
        return false;
    }
    if (!settings().exportPanelProgram || !sliceZReady(nullptr))
        return false;
    // Taken at once, so that a second click before the export starts is refused too.
    r.phase = SliceZRun::Phase::Exporting;
    r.stopped = false;
    // From the event loop, not the frame: the export draws its thumbnail with the view's context.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { startExport(); });
    return true;
}

bool sliceZRunning()
{
    return run().phase != SliceZRun::Phase::Idle;
}

void stopSliceZ()
{
    SliceZRun &r = run();
    if (r.phase == SliceZRun::Phase::Idle || r.stopped)
        return;
    r.stopped = true;
    if (r.exportJob)
        r.exportJob->cancel();
    if (r.phase == SliceZRun::Phase::Simulating && r.simulation)
        r.simulation->cancel();
    if (r.dialog) {
        r.dialog->reset();
        r.dialog->hide();
    }
}

} // namespace workbench

// Exporting a project of one 2D pocket of about a million moves, calculated on the controller's
// operation job as the window's Calculate does: the controller's whole export on its export job
// as the window's Export runs it (records and stored toolpaths, header, writers) and its file
// write, each beside the milling writer alone on the same toolpaths in the same iterations.
// "vs_writer" is the export's speed as a fraction of the writer's (the process's CPU time, the
// export's worker with it; 1.0 means the export costs nothing beyond the writer). The label is
// the last program's FNV-1a hash, to hold a faster export to the same program.
#include <workarea/DesignAreaController.h>
#include <workarea/ProgramExport.h>

#include <gcode/writer/GcodeWriter.h>
#include <gcode/writer/ToolpathGeometry.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <ProcessTime.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Project
{
    std::vector<std::shared_ptr<const toolpath::Toolpath>> paths;
    std::unique_ptr<Pocket2DPath> record;
    std::size_t moves = 0;
    std::string refusal;
};

// A round pocket 120 mm across, its outline of 2000 segments, cleared in offset rings by a
// 1 mm end mill at half its width in nine levels: about a million moves.
Project &project()
{
    static Project p = [] {
        Project made;
        ProjectManager::instance()->clearProject();
        // Made on the project, as the main window makes it.
        DesignAreaController *controller =
            DesignAreaController::instance(*ProjectManager::instance());
        controller->resetScene();
        Scene *scene = controller->scene();
        scene->setCurrentAxisNode(
            scene->addAxisNode(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), {}));
        constexpr int kSides = 2000;
        std::vector<glm::vec3> positions;
        for (int i = 0; i < kSides; ++i)
            for (int k : {i, (i + 1) % kSides}) {
                const double a = 2.0 * kPi * k / kSides;
                positions.emplace_back(static_cast<float>(130.0 + 60.0 * std::cos(a)),
                                       static_cast<float>(90.0 + 60.0 * std::sin(a)), 0.0f);
            }
        auto *geometry = new Geometry;
        geometry->position.setData(positions);
        geometry->drawMode = kDrawLines;
        Mesh *outline = scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
        outline->updateMatrixWorld();

        made.record = std::make_unique<Pocket2DPath>();
        made.record->setPathName(QStringLiteral("Pocket 1"));
        made.record->setSelectedMeshes({outline->id});
        PathDepth depth;
        depth.setStartDepth(0.0);
        depth.setEndDepth(9.0);
        depth.setFinishStepDown(0.0);
        made.record->setDepth(depth);
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(5.0);
        made.record->setSafePosition(safe);
        made.record->setPocketStrategy(0);
        auto *tool = new Tool;
        tool->setToolName(QStringLiteral("1 Flat"));
        tool->setToolNumber(1);
        tool->setToolType(1);
        tool->setDiameter(1.0);
        tool->setStepDown(1.0);
        tool->setStepOver(50.0);
        tool->setFeedrate(800);
        tool->setPlungeFeedrate(300);
        tool->setSpindleSpeed(12000);
        tool->setHandleDiameter(1.0);
        tool->setStickoutLength(20.0);
        tool->setShoulderLength(15.0);
        tool->setFluteLength(12.0);
        made.record->addTool(tool);

        std::optional<std::int32_t> answer;
        QEventLoop loop;
        const std::int32_t started =
            controller->jobs().startShapeJob(*made.record, [&](std::int32_t a) {
                answer = a;
                loop.quit();
            });
        if (started != DesignAreaController::kJobStarted) {
            made.refusal = "the pocket was refused: " + std::to_string(started);
            return made;
        }
        if (!answer)
            loop.exec();
        if (*answer != 0) {
            made.refusal = "the pocket's job answered " + std::to_string(*answer);
            return made;
        }
        made.record->setPathState(1);
        const cam::StoredLayers *stored = controller->toolpathStore().find(
            made.record->getId(), made.record->getGcodeMeshUuidMap());
        if (!stored) {
            made.refusal = "the pocket left nothing in the store";
            return made;
        }
        for (const auto &layer : *stored)
            for (const cam::StoredToolpath &t : layer.second)
                if (t.present && t.value.path) {
                    made.paths.push_back(t.value.path);
                    made.moves += t.value.path->size();
                }
        return made;
    }();
    return p;
}

// The writer alone: the same toolpaths through one writer state, as the export writes them.
std::string writerAlone(const Project &p)
{
    Tool tool = *p.record->getTools().front();
    const toolpath::PathGenParams params =
        DesignAreaController::instance()->requests().makeToolParams(tool);
    gcode::GcodeWriter w;
    std::string out;
    for (std::size_t i = 0; i < p.paths.size(); ++i)
        out += w.writeMillingPath(gcode::ToolpathGeometry(*p.paths[i]), params,
                                  i + 1 == p.paths.size());
    return out;
}

std::string hashLabel(const char *data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t k = 0; k < size; ++k) {
        hash ^= std::uint64_t(static_cast<unsigned char>(data[k]));
        hash *= 1099511628211ull;
    }
    return "program " + QString::number(hash, 16).toStdString();
}

template <typename Export> void runBesideWriter(benchmark::State &state, Export &&exportOnce)
{
    Project &p = project();
    if (!p.refusal.empty()) {
        state.SkipWithError(p.refusal.c_str());
        return;
    }
    std::size_t bytes = 0;
    double exportSeconds = 0.0, writerSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = benchclock::processSeconds();
        bytes += exportOnce(p);
        const double t1 = benchclock::processSeconds();
        if (state.error_occurred())
            break;
        state.PauseTiming();
        const double t2 = benchclock::processSeconds();
        const std::string alone = writerAlone(p);
        benchmark::DoNotOptimize(alone.data());
        writerSeconds += benchclock::processSeconds() - t2;
        exportSeconds += t1 - t0;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.moves));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["vs_writer"] = exportSeconds > 0.0 ? writerSeconds / exportSeconds : 0.0;
}

void BM_WriterAlone(benchmark::State &state)
{
    Project &p = project();
    if (!p.refusal.empty()) {
        state.SkipWithError(p.refusal.c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writerAlone(p);
        benchmark::DoNotOptimize(text.data());
        bytes += text.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.moves));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The program of the pocket as the window's export job writes it, to path when one is given;
// empty when the job refused it or ended without one.
std::string exportOnJob(Project &p, const QString &path = QString())
{
    std::optional<ProgramExport::ExportAnswer> ended;
    QEventLoop loop;
    const bool started = DesignAreaController::instance()->programExport().startExportJob(
        {p.record.get()}, 0,
        [&](ProgramExport::ExportAnswer answer) {
            ended = std::move(answer);
            loop.quit();
        },
        nullptr, path);
    if (!started)
        return std::string();
    if (!ended)
        loop.exec();
    return ended->error.isEmpty() && !ended->cancelled ? std::move(ended->text) : std::string();
}

void BM_ExportProgram(benchmark::State &state)
{
    std::string last;
    runBesideWriter(state, [&state, &last](Project &p) {
        last = exportOnJob(p);
        if (last.empty())
            state.SkipWithError("the export refused the program");
        benchmark::DoNotOptimize(last.data());
        return last.size();
    });
    state.SetLabel(hashLabel(last.data(), last.size()));
}

void BM_ExportToFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("pocket.nc"));
    runBesideWriter(state, [&](Project &p) -> std::size_t {
        if (exportOnJob(p, path).empty())
            state.SkipWithError("the program could not be written");
        return std::size_t(QFileInfo(path).size());
    });
    QFile file(path);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    state.SetLabel(hashLabel(text.constData(), std::size_t(text.size())));
}

} // namespace

BENCHMARK(BM_WriterAlone)->Unit(benchmark::kMillisecond);
// Written on the export job's worker: the rates count the wall time this thread waits.
BENCHMARK(BM_ExportProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Exporting a project of one 2D pocket whose previews hold a million moves: the controller's
// whole export (records and previews from the scene, header, writers) and its file write,
// each beside the milling writer alone on the same toolpaths in the same iterations. "vs_writer"
// is the export's speed as a fraction of the writer's (thread CPU time; 1.0 means the export
// costs nothing beyond the writer).
#include <workarea/DesignAreaController.h>

#include <gcode/writer/GcodeWriter.h>
#include <gcode/writer/ToolpathGeometry.h>
#include <preview/ToolpathMesh.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kMoves = 1000000;
constexpr int kRingsPerMesh = 40;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Concentric rings in layers, as a pocket's previews hold them: segment pairs, lifts between
// rings, one preview mesh per layer of rings.
struct Project
{
    std::vector<std::shared_ptr<const toolpath::Toolpath>> paths;
    std::unique_ptr<Pocket2DPath> record;
    std::size_t moves = 0;
};

Project &project()
{
    static Project p = [] {
        Project made;
        DesignAreaController *controller = DesignAreaController::instance();
        controller->resetScene();
        Scene *scene = controller->scene();
        scene->setCurrentAxisNode(
            scene->addAxisNode(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), {}));
        std::vector<std::string> uuids;
        for (int layer = 1; made.moves < kMoves; ++layer) {
            auto path = std::make_shared<toolpath::Toolpath>();
            const float z = -0.5f * static_cast<float>(layer % 10 + 1);
            glm::vec3 at(100.0f, 100.0f, 5.0f);
            auto segment = [&](glm::vec3 to, toolpath::MoveKind kind) {
                path->append(at, kind);
                path->append(to, kind);
                path->retractBefore.insert(path->retractBefore.end(), {0, 0});
                at = to;
                ++made.moves;
            };
            for (int ring = 1; ring <= kRingsPerMesh && made.moves < kMoves; ++ring) {
                const float r = static_cast<float>(ring);
                segment({100.0f + r, 100.0f, 2.0f}, toolpath::MoveKind::Rapid);
                segment({100.0f + r, 100.0f, z}, toolpath::MoveKind::Cut);
                const int steps = 36 + 4 * ring;
                for (int k = 1; k <= steps; ++k) {
                    const double a = 2.0 * kPi * k / steps;
                    segment({100.0f + r * static_cast<float>(std::cos(a)),
                             100.0f + r * static_cast<float>(std::sin(a)), z},
                            toolpath::MoveKind::Cut);
                }
                segment({at.x, at.y, 2.0f}, toolpath::MoveKind::Rapid);
            }
            made.paths.push_back(path);
            Mesh *mesh = scene->attachToAxisNode(preview::makeToolpathMesh(path).release());
            uuids.push_back(mesh->id);
        }
        made.record = std::make_unique<Pocket2DPath>();
        made.record->setPathName(QStringLiteral("Pocket 1"));
        auto *tool = new Tool;
        tool->setToolNumber(1);
        tool->setToolName(QStringLiteral("3 Flat"));
        tool->setToolType(1);
        tool->setDiameter(3.0);
        made.record->addTool(tool);
        made.record->setGcodeMeshUuidMap({{0, uuids}});
        made.record->setPathState(1);
        made.record->setProcessingTime(3600.0);
        // Rapids above the stock, as the export asks of a program for the machine.
        PathSafePosition safe = made.record->getSafePosition();
        safe.setSafeZ(15.0);
        safe.setStartZ(5.0);
        made.record->setSafePosition(safe);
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

template <typename Export> void runBesideWriter(benchmark::State &state, Export &&exportOnce)
{
    Project &p = project();
    std::size_t bytes = 0;
    double exportSeconds = 0.0, writerSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        bytes += exportOnce(p);
        const double t1 = threadSeconds();
        if (state.error_occurred())
            break;
        state.PauseTiming();
        const double t2 = threadSeconds();
        const std::string alone = writerAlone(p);
        benchmark::DoNotOptimize(alone.data());
        writerSeconds += threadSeconds() - t2;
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
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writerAlone(p);
        benchmark::DoNotOptimize(text.data());
        bytes += text.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.moves));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ExportProgram(benchmark::State &state)
{
    runBesideWriter(state, [&state](Project &p) {
        const std::string text = DesignAreaController::instance()->programExport().exportGcode(
            {p.record.get()}, 0, false);
        if (text.empty())
            state.SkipWithError("the export refused the program");
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}

void BM_ExportToFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("pocket.nc"));
    runBesideWriter(state, [&](Project &p) -> std::size_t {
        if (!DesignAreaController::instance()->programExport().exportGcodeToFile({p.record.get()},
                                                                                 path))
            state.SkipWithError("the program could not be written");
        return std::size_t(QFileInfo(path).size());
    });
}

} // namespace

BENCHMARK(BM_WriterAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportToFile)->Unit(benchmark::kMillisecond);

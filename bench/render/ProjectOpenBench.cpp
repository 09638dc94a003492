// Opening a project whose scene is one mesh of many vertices (all at the origin, so the
// archive is small: 16.7 M vertices pack into about 200 KB), through the project manager's
// worker read and the scene hand-over, as the window does. The anchor is unzipping the same
// archive. Reports vertices per second. No GL context: GL objects are made at the first draw.

#include <archive/ZipUtil.h>
#include <platform/Job.h>
#include <project/ProjectManager.h>
#include <project/SceneStore.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A manager that can be constructed directly, so each Workspace has its own instead of the shared
// ProjectManager::instance().
class BenchProjectManager : public ProjectManager
{
public:
    BenchProjectManager() = default;
};

// The work area's scene store without the view.
class BenchSceneStore : public SceneStore
{
public:
    bool saveScene(const QString &path, QString &error) override
    {
        std::string why;
        const bool saved = scene.saveSceneFile(QFile::encodeName(path).toStdString(), &why);
        error = QString::fromStdString(why);
        return saved;
    }
    bool loadScene(const QString &path, QString &error) override
    {
        std::string why;
        const bool loaded = scene.loadSceneFile(QFile::encodeName(path).toStdString(), &why);
        error = QString::fromStdString(why);
        return loaded;
    }
    // Reads the file into a separate Read and leaves the live scene untouched; adoptScene makes
    // the switch later. On failure the reason goes to error and the result is null.
    std::shared_ptr<PreparedScene> prepareScene(const QString &path, JobContext &job,
                                                QString &error) override
    {
        auto read = std::make_shared<Read>();
        std::string why;
        if (!readLoadedScene(QFile::encodeName(path).toStdString(), FaceFeatureSources(), job,
                             read->loaded, &why)) {
            error = QString::fromStdString(why);
            return nullptr;
        }
        return read;
    }
    bool adoptScene(PreparedScene &prepared, QString &) override
    {
        // A prepared scene of another type cannot be adopted, and is turned down before the live
        // scene changes.
        auto *read = dynamic_cast<Read *>(&prepared);
        if (!read)
            return false;
        scene.adoptLoadedScene(read->loaded);
        return true;
    }
    void renderThumbnail(const QString &) override {}

    Scene scene;

private:
    // Carries the LoadedScene from prepareScene to adoptScene behind the base type, which is what
    // the caller holds in between.
    class Read : public PreparedScene
    {
    public:
        LoadedScene loaded;
    };
};

struct Workspace
{
    explicit Workspace(std::size_t vertices)
    {
        // Data paths looked up through XDG from here on fall inside the temporary folder, not in
        // the user's own data.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        manager.setSceneStore(&store);
        Scene &scene = store.scene;
        // addAxisNode returns the identifier that setCurrentAxisNode takes. This has to come
        // before the mesh is added, which goes under currentAxisNode().
        scene.setCurrentAxisNode(scene.addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0),
                                                   glm::vec3(0, 0, 1), std::string()));
        auto *part = new Mesh("part", nullptr, MeshKind::Ordinary);
        auto *geometry = new Geometry();
        // At 12 bytes a position, the large project of 16,777,216 vertices holds 192 MiB here,
        // however small its archive is.
        geometry->position.setData(std::vector<glm::vec3>(vertices, glm::vec3(0.0f)));
        part->material = new Material();
        part->setGeometry(geometry);
        scene.currentAxisNode()->add(part);
        archive = dir.path() + "/Large.fks";
        QString error;
        // Without the archive neither benchmark has anything to read, so a failed save ends the
        // process.
        if (!manager.saveProjectFile(archive, error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
    }

    // Members are destroyed in reverse order: the manager goes before the store it points to, and
    // the folder is removed last.
    QTemporaryDir dir;
    BenchSceneStore store;
    BenchProjectManager manager;
    QString archive;
};

// Returns the kept workspace while the size stays the same and builds a new one when it changes.
// The reference is valid only until a call with another size.
Workspace &workspace(std::size_t vertices)
{
    // One project at a time: the large one takes much memory.
    static std::unique_ptr<Workspace> space;
    static std::size_t made = 0;
    if (!space || made != vertices) {
        // Frees the old project first: make_unique builds the new one before the assignment would
        // release the old, so both would be in memory at once.
        space.reset();
        space = std::make_unique<Workspace>(vertices);
        made = vertices;
    }
    return *space;
}

// Building the workspace stays outside the timed loop. Each pass reads the archive into a
// ProjectOpening, then applies it to the same manager, replacing what the pass before had opened.
void OpenLargeProject(benchmark::State &state)
{
    const auto vertices = static_cast<std::size_t>(state.range(0));
    Workspace &w = workspace(vertices);
    for (auto _ : state) {
        InlineJobContext job;
        ProjectOpening opening = ProjectManager::readProjectArchive(
            w.archive, w.manager.archiveLimits(), ZipOutputOpener(), &w.store, job);
        QString error;
        if (!w.manager.applyProjectOpening(opening, error))
            state.SkipWithError(qPrintable(error));
    }
    // The library multiplies this value by the iterations and divides by the measured time: two
    // passes over 16,777,216 vertices in 4 s give about 8.4 M vertices per second.
    state.counters["vertices"] = benchmark::Counter(static_cast<double>(vertices),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void UnzipLargeProject(benchmark::State &state)
{
    const auto vertices = static_cast<std::size_t>(state.range(0));
    Workspace &w = workspace(vertices);
    const QString target = w.dir.path() + "/unzipped";
    for (auto _ : state) {
        // Each pass starts without the folder of the one before, so the extraction writes its
        // files anew.
        QDir(target).removeRecursively();
        benchmark::DoNotOptimize(ZipUtil::extractAll(w.archive, target));
    }
    state.counters["vertices"] = benchmark::Counter(static_cast<double>(vertices),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// A scaled project, and the 16.7 M vertices of the project that froze the window.
constexpr long kSmall = 1L << 20;
constexpr long kLarge = 1L << 24;

} // namespace

// Benchmarks run in the order they are registered. Keeping the two of one size together means
// workspace() builds each project once; alternating the sizes would rebuild it every time.
BENCHMARK(UnzipLargeProject)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenLargeProject)->Arg(kSmall)->Unit(benchmark::kMillisecond);
// The count is fixed at two passes, so the library does not choose one itself by running the large
// project repeatedly.
BENCHMARK(UnzipLargeProject)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenLargeProject)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(2);

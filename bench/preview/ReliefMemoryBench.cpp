// What a 3D finishing run's moves cost in memory from the generator to the toolpath store, on a
// generated relief (a 40 mm square of --cells=N squares, two triangles each, 200 unless said
// otherwise) finished with a 1 mm ball nose at 5 % step-over (0.05 mm) along parallel lines:
//
//   Generate      the relief run alone, as the operation job runs it;
//   ToStore       the run, its previews made on the job and hung into the scene, the values put
//                 into the store, as the window's Calculate does;
//   Export        the program written from the stored values (the export's text);
//   PlainMoves    beside them, the floor: the same number of moves as a bare position and kind
//                 list, filled the way a generator appends.
//
// Counters: "peak_B_per_move" is the most heap the pass held beyond what was held before it,
// per move of the result; "held_B_per_move" what is still held when the pass ends (the result,
// the previews and the store, or the program's text), per move; "moves" the moves of the
// result; "text_B_per_move" the program's bytes per move. --write-program=path writes the
// exported program there once, for the G-code readers' benchmarks.
//
//   relief_memory_bench [--cells=N] [--rings] [--layers] [--write-program=path] [benchmark flags]

#include <HeapPeak.h>
#include <ReliefMeshes.h>

#include <cam/OperationResult.h>
#include <cam/Relief3DGenerator.h>
#include <cam/ToolpathStore.h>
#include <gcode/export/GcodeExport.h>
#include <platform/Job.h>
#include <preview/ReliefSnapshot.h>
#include <preview/ToolpathMesh.h>
#include <project/PathType.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kReliefSize = 40.0;
int reliefCells = 200;
// --rings: concentric passes instead of parallel lines; --layers: roughing in layers 1 mm
// apart instead of one finishing pass.
bool ringPasses = false;
bool layeredPasses = false;

// The scene of the run: one axis node with the relief under it and the machine grid.
struct ReliefScene
{
    Scene scene;
    AxisNodeMesh *node = nullptr;
    Mesh *relief = nullptr;

    ReliefScene()
    {
        const std::string uuid = scene.addAxisNode(glm::vec3(0, 0, 0), glm::vec3(0, 1, 0),
                                                   glm::vec3(0, 0, 1), std::string());
        scene.setCurrentAxisNode(uuid);
        node = scene.currentAxisNode();
        const std::vector<float> coords =
            reliefmeshes::reliefTriangles(kReliefSize, reliefCells);
        std::vector<glm::vec3> corners;
        corners.reserve(coords.size() / 3);
        for (std::size_t i = 0; i + 2 < coords.size(); i += 3)
            corners.emplace_back(coords[i], coords[i + 1], coords[i + 2] - 3.0f);
        std::vector<std::uint32_t> indices(corners.size());
        for (std::uint32_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        auto *g = new Geometry;
        g->position.setData(corners);
        g->indices.setData(indices);
        relief = new Mesh(g, nullptr, MeshKind::Ordinary);
        node->add(relief);
        relief->updateMatrixWorld();
        auto *grid = new Geometry;
        grid->position.setData({{-1.0f, -1.0f, 0.0f},
                                {float(kReliefSize) + 1.0f, -1.0f, 0.0f},
                                {float(kReliefSize) + 1.0f, float(kReliefSize) + 1.0f, 0.0f}});
        Mesh *gridMesh = new Mesh(grid, nullptr, MeshKind::Ordinary);
        gridMesh->name = "grid";
        scene.addToLayer("grid_layer", gridMesh);
        gridMesh->updateMatrixWorld();
    }
};

toolpath::PathGenParams finishingRequest()
{
    toolpath::PathGenParams p;
    p.pathKind = ringPasses ? toolpath::Offset : toolpath::TwoWay;
    p.toolType = 0;
    p.toolRadius = 0.5f;
    p.tipRadius = 0.5f;
    p.stepDown = 1.0f;
    p.stepOver = 5.0;
    p.bounding = 1;
    p.toolContainment = 2;
    p.finishing = !layeredPasses;
    p.startDepth = 0.0f;
    p.endDepth = 6.0f;
    p.safeZ = 5.0f;
    p.startZ = 5.0f;
    p.feedRate = 1500.0f;
    p.plungeFeedRate = 300.0f;
    p.spindleSpeed = 18000.0f;
    p.maxFeedRate = 3000.0;
    p.toolNumber = 1;
    return p;
}

std::size_t movesOf(const cam::OperationResult &made)
{
    std::size_t moves = 0;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths)
            moves += path ? path->size() : 0;
    return moves;
}

cam::OperationResult generate(ReliefScene &s)
{
    const cam::Relief3DInput input =
        preview::relief3DInputOf(s.scene, {s.relief}, finishingRequest(), {});
    InlineJobContext job;
    return cam::generateRelief3D(input, job);
}

void setCounters(benchmark::State &state, std::int64_t heapStart, std::size_t moves)
{
    const double perMove = moves > 0 ? 1e6 / double(moves) : 0.0;
    state.counters["peak_B_per_move"] = benchheap::heapPeakMB(heapStart) * perMove;
    state.counters["held_B_per_move"] = benchheap::heapHeldMB(heapStart) * perMove;
    state.counters["moves"] = double(moves);
}

void plainMoves(benchmark::State &state)
{
    // As many moves as the run makes, counted once outside the measure.
    ReliefScene s;
    const std::size_t moves = movesOf(generate(s));
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        toolpath::Toolpath path;
        for (std::size_t i = 0; i < moves; ++i)
            path.append(glm::vec3(float(i), 0.0f, 0.0f), toolpath::MoveKind::Cut);
        benchmark::DoNotOptimize(path.positions.data());
        setCounters(state, before, moves);
    }
}

void generateOnly(benchmark::State &state)
{
    ReliefScene s;
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const cam::OperationResult made = generate(s);
        if (made.code != 0) {
            state.SkipWithError("the relief run made nothing");
            return;
        }
        setCounters(state, before, movesOf(made));
    }
}

// The values the window's Calculate puts into the store for a result.
cam::StoredLayers storedOf(const std::vector<preview::PlacedPreview> &placed)
{
    cam::StoredLayers stored;
    for (const preview::PlacedPreview &p : placed) {
        cam::StoredToolpath t;
        t.previewId = p.id;
        t.value.path = p.path;
        stored[p.layer].push_back(std::move(t));
    }
    return stored;
}

void toStore(benchmark::State &state)
{
    for (auto _ : state) {
        ReliefScene s;
        cam::ToolpathStore store;
        const std::int64_t before = benchheap::startHeapPeak();
        std::size_t moves = 0;
        {
            std::unique_ptr<cam::OperationResult> made =
                std::make_unique<cam::OperationResult>(generate(s));
            if (made->code != 0) {
                state.SkipWithError("the relief run made nothing");
                return;
            }
            moves = movesOf(*made);
            preview::PreparedPreviews prepared = preview::prepareOperationPreviews(*made);
            store.put("record", storedOf(preview::placeOperationPreviews(s.scene, *made,
                                                                         &prepared)));
        }
        setCounters(state, before, moves);
    }
}

gcode::ExportOperation operationOf(const cam::StoredLayers &stored)
{
    gcode::ExportOperation op;
    op.type = PathType::kRelief3D;
    op.name = "Finishing";
    gcode::ExportTool tool;
    tool.number = 1;
    tool.id = "T1";
    tool.name = "1 mm ball nose";
    tool.type = 0;
    tool.diameter = 1.0;
    tool.handleDiameter = 3.175;
    tool.fluteLength = 6.0;
    tool.shoulderLength = 8.0;
    tool.stickoutLength = 20.0;
    tool.spindleSpeed = 18000;
    tool.feedRate = 1500;
    tool.plungeFeedRate = 300;
    op.tools = {tool};
    op.safeZ = 5.0f;
    op.startZ = 5.0f;
    op.finishing = true;
    for (const auto &[layer, paths] : stored)
        for (const cam::StoredToolpath &t : paths)
            op.toolpaths[layer].push_back(t.value);
    return op;
}

gcode::ExportProject projectOf()
{
    gcode::ExportProject project;
    project.machineId = "M1";
    project.machineName = "Desk mill";
    project.stockLength = kReliefSize;
    project.stockWidth = kReliefSize;
    project.stockHeight = 10.0;
    project.maxFeedRate = 3000.0;
    project.stockTop = 0.0;
    return project;
}

std::string writeProgram(const cam::StoredLayers &stored)
{
    const gcode::ExportResult result = gcode::exportProgram(projectOf(), {operationOf(stored)});
    return result.status == gcode::ExportStatus::Done ? result.text : std::string();
}

void exportText(benchmark::State &state)
{
    ReliefScene s;
    const cam::OperationResult made = generate(s);
    const std::size_t moves = movesOf(made);
    preview::PreparedPreviews prepared = preview::prepareOperationPreviews(made);
    const cam::StoredLayers stored =
        storedOf(preview::placeOperationPreviews(s.scene, made, &prepared));
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const std::string text = writeProgram(stored);
        if (text.empty()) {
            state.SkipWithError("the export refused the toolpaths");
            return;
        }
        setCounters(state, before, moves);
        state.counters["text_B_per_move"] = moves > 0 ? double(text.size()) / double(moves) : 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("FenrikStudio"));
    std::vector<char *> flags{argv[0]};
    std::string programPath;
    constexpr const char *kCells = "--cells=";
    constexpr const char *kWrite = "--write-program=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kCells, std::strlen(kCells)) == 0)
            reliefCells = std::max(4, std::min(4000, std::atoi(argv[i] + std::strlen(kCells))));
        else if (std::strcmp(argv[i], "--rings") == 0)
            ringPasses = true;
        else if (std::strcmp(argv[i], "--layers") == 0)
            layeredPasses = true;
        else if (std::strncmp(argv[i], kWrite, std::strlen(kWrite)) == 0)
            programPath = argv[i] + std::strlen(kWrite);
        else
            flags.push_back(argv[i]);
    }
    int flagCount = int(flags.size());
    benchmark::Initialize(&flagCount, flags.data());
    if (!programPath.empty()) {
        ReliefScene s;
        const cam::OperationResult made = generate(s);
        preview::PreparedPreviews prepared = preview::prepareOperationPreviews(made);
        const std::string text =
            writeProgram(storedOf(preview::placeOperationPreviews(s.scene, made, &prepared)));
        std::ofstream out(programPath, std::ios::binary);
        out << text;
        if (text.empty() || !out) {
            std::fprintf(stderr, "cannot write the program to %s\n", programPath.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes, %zu moves\n", programPath.c_str(), text.size(), movesOf(made));
    }
    benchmark::RegisterBenchmark("PlainMoves", plainMoves)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Generate", generateOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ToStore", toStore)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Export", exportText)->Unit(benchmark::kMillisecond);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A whole 2D pocket job through the toolpath builder on a drawn pocket: line meshes in the
// scene, the support-aware route (grouping, order, levels, passes, preview mesh and time
// estimate), beside the headless pass generator alone on the same contours and levels in the
// same run. The pocket is the sheet outline of librecad-data's A2 landscape sheet with the
// marks inside it as islands, read through the DXF import; the run is skipped with a message
// when it is not installed. Tool radius 3 mm, stepover 2.4 mm, two levels of 1 mm.

#include "DrawnOutlines.h"
#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <string>
#include <vector>

namespace {

using namespace toolpath;
using namespace preview;

const char *const kDrawing = "/usr/share/librecad/library/sheets/A2H.dxf";
constexpr float kDepth = 2.0f;
constexpr float kStepDown = 1.0f;
constexpr int kLevels = 2;

const std::vector<pipelinetest::Ring> &pocketRings()
{
    static const std::vector<pipelinetest::Ring> rings = [] {
        if (!QFileInfo::exists(QString::fromUtf8(kDrawing)))
            return std::vector<pipelinetest::Ring>{};
        const auto pockets =
            pipelinetest::pocketsWithIslands(pipelinetest::drawingOutlines(kDrawing), 1000.0, 1);
        return pockets.empty() ? std::vector<pipelinetest::Ring>{} : pockets.front();
    }();
    return rings;
}

bool skipWithoutPocket(benchmark::State &state)
{
    if (!pocketRings().empty())
        return false;
    state.SkipWithError("librecad-data's A2H.dxf is not installed: no pocket to clear");
    return true;
}

// A closed line mesh of the ring (its first point repeated at the end), held by the scene.
Mesh *addRingMesh(Scene &scene, const pipelinetest::Ring &ring)
{
    std::vector<glm::vec2> outline;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        outline.emplace_back(static_cast<float>(ring[i].x), static_cast<float>(ring[i].y));
    return preview::test::addLineMesh(scene, outline);
}

// Counts the passes the builder reports over the hub (one progress step each).
int &passesReported()
{
    static int count = 0;
    static const bool connected = [] {
        Sigs::instance()->progressStep.connect([](std::int32_t) { ++count; });
        return true;
    }();
    (void)connected;
    return count;
}

void builderPocket(benchmark::State &state, PathKind kind)
{
    if (skipWithoutPocket(state))
        return;
    Scene scene;
    std::vector<Mesh *> meshes;
    for (const pipelinetest::Ring &ring : pocketRings())
        meshes.push_back(addRingMesh(scene, ring));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes(meshes);
    PathGenParams params;
    params.pathKind = kind;
    params.toolRadius = static_cast<float>(pipelinetest::kPocketToolRadius);
    params.stepOver =
        100.0 * pipelinetest::kPocketStepover / (2.0 * pipelinetest::kPocketToolRadius);
    params.parallelAngle = 30.0f;
    params.endDepth = kDepth;
    params.stepDown = kStepDown;
    params.feedRate = 1000.0f;
    params.plungeFeedRate = 300.0f;
    MeshNameMap names;
    // Preview vertices of every group: the preview draws each move as a segment pair.
    std::size_t moves = 0;
    int passes = 0;
    for (auto _ : state) {
        builder.setMeshNameMap(names);
        passesReported() = 0;
        std::int32_t result = 0;
        names = builder.generateForWorkArea(params, result, true, false);
        if (result != kGenerationDone) {
            state.SkipWithError("the builder refused the pocket");
            return;
        }
        passes = passesReported() - 1; // the first step only opens the run
        moves = 0;
        for (const auto &entry : names)
            for (const std::string &id : entry.second)
                if (const Mesh *preview = scene.findMeshRecursive(id))
                    moves += preview->geometry->position.values.size();
    }
    state.counters["shapes"] = double(meshes.size());
    state.counters["preview_vertices"] = double(moves);
    state.counters["passes"] = double(passes);
    state.counters["passes_per_s"] =
        benchmark::Counter(double(passes), benchmark::Counter::kIsIterationInvariantRate);
}

// The headless generator alone: the same contours and levels, one generator call per level.
void generatorPocket(benchmark::State &state, std::int32_t mode)
{
    if (skipWithoutPocket(state))
        return;
    std::vector<polygon> contours;
    for (const pipelinetest::Ring &ring : pocketRings())
        contours.emplace_back(ring);
    PassRequest request = pipelinetest::drawnPocketRequest(mode);
    std::size_t moves = 0;
    for (auto _ : state) {
        PathHelper helper;
        for (int level = 1; level <= kLevels; ++level) {
            request.firstPass = level == 1;
            request.passZ = -static_cast<double>(kStepDown) * level;
            helper.generateSupportedPaths(contours, request);
        }
        moves = helper.moves.size();
        benchmark::DoNotOptimize(helper.moves.data());
    }
    state.counters["moves"] = double(moves);
    state.counters["passes"] = double(kLevels);
    state.counters["passes_per_s"] =
        benchmark::Counter(double(kLevels), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BuilderPocketZigZag(benchmark::State &state)
{
    builderPocket(state, TwoWay);
}
BENCHMARK(BM_BuilderPocketZigZag)->Unit(benchmark::kMillisecond);

void BM_GeneratorPocketZigZag(benchmark::State &state)
{
    generatorPocket(state, kZigZagFillPass);
}
BENCHMARK(BM_GeneratorPocketZigZag)->Unit(benchmark::kMillisecond);

void BM_BuilderPocketOffsetRings(benchmark::State &state)
{
    builderPocket(state, Offset);
}
BENCHMARK(BM_BuilderPocketOffsetRings)->Unit(benchmark::kMillisecond);

void BM_GeneratorPocketOffsetRings(benchmark::State &state)
{
    generatorPocket(state, kOffsetClearingPass);
}
BENCHMARK(BM_GeneratorPocketOffsetRings)->Unit(benchmark::kMillisecond);

} // namespace

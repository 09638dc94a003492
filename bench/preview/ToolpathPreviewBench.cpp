// The preview of a toolpath of a million segments: the builder's road (repeated travels merged,
// segment pairs with the extra vertices where a cut leaves the material, the "gcode_polyline"
// mesh with its vertex colours and flags hung under the scene's coordinate node, the time
// estimate), beside a plain fill of one position and colour pair per segment into float
// arrays, in the same run. The path is a raster: runs of 200 cuts 0.05 mm apart, each left by
// a lift, a traverse and a plunge. No GL context: uploads wait for a view.

#include <preview/ToolpathBuilder.h>
#include <preview/ToolpathMesh.h>
#include <cam/MoveSegments.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PathHelper.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace toolpath;
using namespace preview;

constexpr std::size_t kSegments = 1000000;
constexpr int kCutsPerRun = 200;

// kSegments + 1 moves: cut runs along x, each followed by travel up, across and down.
const std::vector<ToolpathPoint> &rasterMoves()
{
    static const std::vector<ToolpathPoint> moves = [] {
        std::vector<ToolpathPoint> out;
        out.reserve(kSegments + 1);
        int row = 0;
        out.push_back(toolpathPoint(0.0, 0.0, 5.0, kTravelMoveKind));
        while (out.size() < kSegments + 1) {
            const double y = 0.5 * row;
            out.push_back(toolpathPoint(0.0, y, 5.0, kTravelMoveKind));
            for (int k = 0; k <= kCutsPerRun && out.size() < kSegments + 1; ++k)
                out.push_back(toolpathPoint(0.05 * k, y, -1.0, kCutMoveKind));
            if (out.size() < kSegments + 1)
                out.push_back(toolpathPoint(0.05 * kCutsPerRun, y, 5.0, kTravelMoveKind));
            ++row;
        }
        out.resize(kSegments + 1);
        return out;
    }();
    return moves;
}

PathGenParams estimateParams()
{
    PathGenParams params;
    params.feedRate = 1000.0f;
    params.plungeFeedRate = 300.0f;
    return params;
}

void BM_BuilderPreview(benchmark::State &state)
{
    const std::vector<ToolpathPoint> &moves = rasterMoves();
    const PathGenParams params = estimateParams();
    std::size_t vertices = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        Scene scene;
        const std::vector<ToolpathPoint> merged = cam::mergeRepeatedTravels(moves);
        std::unique_ptr<Mesh> mesh =
            preview::makeToolpathMesh(std::make_shared<Toolpath>(cam::previewSegments(merged)));
        vertices = mesh->geometry->position.values.size();
        Mesh *placed = scene.attachToAxisNode(mesh.get());
        if (placed || scene.add(mesh.get()))
            mesh.release();
        seconds = estimateMachiningTime(merged, params);
        benchmark::DoNotOptimize(seconds);
    }
    state.counters["segments"] = double(kSegments);
    state.counters["vertices"] = double(vertices);
    state.counters["segments_per_s"] =
        benchmark::Counter(double(kSegments), benchmark::Counter::kIsIterationInvariantRate);
}

// The preview geometry alone, without the scene and the estimate.
void BM_BuilderPreviewGeometry(benchmark::State &state)
{
    const std::vector<ToolpathPoint> &moves = rasterMoves();
    for (auto _ : state) {
        auto geometry = preview::makeToolpathGeometry(
            std::make_shared<Toolpath>(cam::previewSegments(cam::mergeRepeatedTravels(moves))));
        benchmark::DoNotOptimize(geometry->position.values.data());
    }
    state.counters["segments_per_s"] =
        benchmark::Counter(double(kSegments), benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: one position pair and colour pair per segment into new plain float arrays (a new
// preview's memory is fresh too).
void BM_PlainVertexArrayFill(benchmark::State &state)
{
    const std::vector<ToolpathPoint> &moves = rasterMoves();
    for (auto _ : state) {
        std::vector<float> positions, colours;
        positions.reserve(6 * kSegments);
        colours.reserve(6 * kSegments);
        for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
            const ToolpathPoint &a = moves[i], &b = moves[i + 1];
            const bool cut = b.kind == kCutMoveKind;
            for (const ToolpathPoint *p : {&a, &b}) {
                positions.insert(positions.end(),
                                 {float(p->x), float(p->y), float(p->z)});
                colours.insert(colours.end(), {cut ? 0.0f : 1.0f, 0.0f, cut ? 1.0f : 0.0f});
            }
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(colours.data());
    }
    state.counters["segments_per_s"] =
        benchmark::Counter(double(kSegments), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BuilderPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuilderPreviewGeometry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVertexArrayFill)->Unit(benchmark::kMillisecond);

} // namespace

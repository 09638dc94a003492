// The height map of a real mesh (opencascade-data's head.stl, about 118k triangles) on a grid of
// about one million points: the OpenCL kernel (pocl's CPU device here and in CI) beside the
// host twin, both culling pairs by binning the points. Skipped with a message when the mesh
// is not installed or, for the device run, when no OpenCL device is usable.

#include <simulation/meshkernels/internal/HeightMap.h>
#include <simulation/meshkernels/KernelRecords.h>
#include <compute/opencl/ClRuntime.h>

#include <import/mesh/StlFile.h>

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const char *const kMesh = "/usr/share/opencascade/data/stl/head.stl";
constexpr int kGridSide = 1000;

struct Input
{
    // Left empty when the mesh is absent or cannot be read, which is how skipWithoutMesh()
    // recognises that case.
    std::vector<simulation::Triangle_CL> triangles;
    std::vector<simulation::Point_CL> points;
    float lift = 0.0f;
};

const Input &input()
{
    // Loaded once and shared, so the device and the host run get identical triangles, points and
    // lift. The existence test comes first and short-circuits the read.
    static const Input loaded = [] {
        Input in;
        MeshData mesh;
        if (!QFileInfo::exists(QString::fromUtf8(kMesh)) ||
            loadStl(QString::fromUtf8(kMesh), mesh) != StlReadFailure::None)
            return in;
        in.triangles = simulation::trianglesOf(mesh);
        float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::max()};
        // Only X and Y need an upper bound, for the grid; in Z the lowest value is enough to work
        // out the lift.
        float hi[2] = {-lo[0], -lo[1]};
        for (const simulation::Triangle_CL &t : in.triangles) {
            for (const simulation::Point_CL &p : {t.a, t.b, t.c}) {
                lo[0] = std::min(lo[0], p.x);
                lo[1] = std::min(lo[1], p.y);
                lo[2] = std::min(lo[2], p.z);
                hi[0] = std::max(hi[0], p.x);
                hi[1] = std::max(hi[1], p.y);
            }
        }
        // A mesh reaching below zero is raised until its lowest point is at about 1: a minimum of
        // -5 gives a lift of 6. One already at or above zero is left alone. The amount is kept
        // because both height map calls take it beside the raised triangles.
        in.lift = lo[2] < 0.0f ? -lo[2] + 1.0f : 0.0f;
        for (simulation::Triangle_CL &t : in.triangles) {
            t.a.z += in.lift;
            t.b.z += in.lift;
            t.c.z += in.lift;
        }
        // 1000 points have 999 gaps between them, so the first and last land on the edges of the
        // bounding box: a width of 199.8 gives a step of 0.2.
        const float stepX = (hi[0] - lo[0]) / (kGridSide - 1);
        const float stepY = (hi[1] - lo[1]) / (kGridSide - 1);
        in.points.reserve(static_cast<std::size_t>(kGridSide) * kGridSide);
        // Row by row with X running fastest, so the point at row i and column j has index i * 1000
        // + j.
        for (int i = 0; i < kGridSide; ++i)
            for (int j = 0; j < kGridSide; ++j)
                in.points.push_back({lo[0] + j * stepX, lo[1] + i * stepY, 0.0f});
        return in;
    }();
    return loaded;
}

// Returns true once the skip is registered, and the caller must then return before its loop. The
// first call also loads the mesh, ahead of any timing.
bool skipWithoutMesh(benchmark::State &state)
{
    if (!input().triangles.empty())
        return false;
    state.SkipWithError("opencascade-data's head.stl is not installed: no mesh to sample");
    return true;
}

void report(benchmark::State &state, const std::vector<float> &heights)
{
    // Counts the points that got a height. The exact comparison works because kNoHeight is a
    // marker, not a computed value.
    const auto covered = std::count_if(heights.begin(), heights.end(),
                                       [](float h) { return h != simulation::kNoHeight; });
    state.counters["triangles"] = static_cast<double>(input().triangles.size());
    state.counters["points"] = static_cast<double>(input().points.size());
    state.counters["covered"] = static_cast<double>(covered);
    // The library multiplies this count by the iterations before dividing by the time, so it is
    // given for one iteration.
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(input().points.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HeightMapOnDevice(benchmark::State &state)
{
    if (skipWithoutMesh(state))
        return;
    if (!simulation::openClAvailable()) {
        state.SkipWithError("no OpenCL device is usable (or FENRIK_OPENCL=off)");
        return;
    }
    // Created after the availability check and outside the loop, so opening the device is not
    // timed.
    const simulation::ClRuntime runtime;
    std::vector<float> heights;
    for (auto _ : state) {
        heights =
            simulation::heightMapOnDevice(runtime, input().points, input().triangles, input().lift);
        benchmark::DoNotOptimize(heights.data());
    }
    report(state, heights);
    state.SetLabel(runtime.deviceName());
}
BENCHMARK(BM_HeightMapOnDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeightMapOnHost(benchmark::State &state)
{
    if (skipWithoutMesh(state))
        return;
    std::vector<float> heights;
    for (auto _ : state) {
        heights = simulation::heightMapOnHost(input().points, input().triangles, input().lift);
        benchmark::DoNotOptimize(heights.data());
    }
    report(state, heights);
}
// Real time here too, so that both runs are compared on the same clock.
BENCHMARK(BM_HeightMapOnHost)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

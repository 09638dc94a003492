// The whole rotary job, all three stages at the job's default values, on a plain cylinder
// 40 mm long and 15 mm in radius tessellated ever finer: N segments round give 4N triangles
// (two per side facet, a fan on each cap), up to 6000 segments: 24,000 triangles and sections
// of 12,000 points, within what a slice may hold. The program's moves grow with the
// triangles (the finish follows every section vertex), so the cost can at best grow as they
// do. Beside it, one slicing of the same part at the finish sampling, which every stage
// starts from.
//
//   fouraxis_bench --benchmark_filter='CylinderJob/(500|1500)/' [benchmark flags]
//
// The larger parts run for many minutes each: pick them by name. CPU is the process's, all
// threads. Counters: triangles, moves of the program, and CPU milliseconds per triangle, which
// stays level where the cost grows linearly.

#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/StageRecords.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<std::array<float, 3>> cylinder(int segments)
{
    constexpr float radius = 15.0f, length = 40.0f;
    std::vector<std::array<float, 3>> out;
    out.reserve(std::size_t(segments) * 12);
    auto at = [&](int k, float x) {
        const double a = 2.0 * kPi * k / segments;
        return std::array<float, 3>{x, float(radius * std::cos(a)), float(radius * std::sin(a))};
    };
    for (int k = 0; k < segments; ++k) {
        const auto a0 = at(k, 0.0f), a1 = at(k + 1, 0.0f), b0 = at(k, length),
                   b1 = at(k + 1, length);
        out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
        out.insert(out.end(), {{0.0f, 0.0f, 0.0f}, a1, a0});
        out.insert(out.end(), {{length, 0.0f, 0.0f}, b0, b1});
    }
    return out;
}

// As the window sends a job: every stage, the job's default tools and values, the layer
// half the middle tool.
fouraxis::FourAxisJob cylinderJob(int segments)
{
    fouraxis::FourAxisJob job;
    fouraxis::selectFourAxisStages(job, 3);
    job.spindleSpeeds = {12000, 12000, 12000};
    job.layerHeight = job.middleDiameter * 0.5f;
    job.vertices = cylinder(segments);
    return job;
}

void CylinderJob(benchmark::State &state)
{
    const fouraxis::FourAxisJob job = cylinderJob(int(state.range(0)));
    std::uint64_t moves = 0;
    double cpu = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        const fouraxis::FourAxisJobResult result = fouraxis::runFourAxisPipeline(job);
        cpu += double(std::clock() - start) / CLOCKS_PER_SEC;
        moves = result.motionCount;
        benchmark::DoNotOptimize(result.program.data());
    }
    const double triangles = double(job.vertices.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["moves"] = double(moves);
    state.counters["cpu_ms_per_triangle"] =
        1000.0 * cpu /
        (triangles * double(std::max<benchmark::IterationCount>(1, state.iterations())));
}
BENCHMARK(CylinderJob)
    ->Arg(500)
    ->Arg(1500)
    ->Arg(3000)
    ->Arg(6000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One slicing of the same part at the finish sampling: the linear reference.
void CylinderJobSliceReference(benchmark::State &state)
{
    const fouraxis::FourAxisJob job = cylinderJob(int(state.range(0)));
    std::vector<fouraxis::MeshTriangle> triangles(job.vertices.size() / 3);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (std::size_t c = 0; c < 3; ++c)
            triangles[t].corners[c] = job.vertices[3 * t + c];
    for (auto _ : state) {
        const fouraxis::SliceSet slices = fouraxis::sliceMeshAlongAxis(
            triangles, {1.0f, 0.0f, 0.0f}, job.samplingSpacing, 1e-5f, nullptr);
        benchmark::DoNotOptimize(slices.contours.size());
    }
    state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(CylinderJobSliceReference)
    ->Arg(500)
    ->Arg(1500)
    ->Arg(3000)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

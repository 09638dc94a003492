// The whole rotary job, all three stages at the job's default values, on a plain cylinder
// 40 mm long and 15 mm in radius tessellated ever finer: N segments round give 4N triangles
// (two per side facet, a fan on each cap), up to 6000 segments: 24,000 triangles and sections
// of 12,000 points, within what a slice may hold. The finish thins fine sections to within
// its moves' chord tolerance before it plans on them, so past a few thousand segments its
// moves no longer grow with the triangles; the slicing and the rough and middle stages still
// do. Beside it, one slicing of the same part at the finish sampling, which every stage
// starts from.
//
//   fouraxis_bench --benchmark_filter='CylinderJob/(500|1500)/' [benchmark flags]
//
// The larger parts run for a minute or more each: pick them by name. CPU is the process's,
// all threads. Counters: triangles, moves of the program, and CPU milliseconds per triangle,
// which stays level where the cost grows linearly. Each step of the job is printed with its
// wall and CPU seconds. PartJob runs the same job on packaged sample parts.
//
// With FENRIK_FOURAXIS_PROGRAMS naming a folder, each run writes its program there
// (cylinder-N.nc, part-NAME.nc) for comparing builds.

#include "FourAxisFixtures.h"

#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/StageRecords.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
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
fouraxis::FourAxisJob defaultJob(std::vector<std::array<float, 3>> vertices)
{
    fouraxis::FourAxisJob job;
    fouraxis::selectFourAxisStages(job, 3);
    job.spindleSpeeds = {12000, 12000, 12000};
    job.layerHeight = job.middleDiameter * 0.5f;
    job.vertices = std::move(vertices);
    return job;
}

fouraxis::FourAxisJob cylinderJob(int segments)
{
    return defaultJob(cylinder(segments));
}

// Prints each step of the job as it ends, with its wall and CPU seconds.
void reportSteps(fouraxis::FourAxisJob &job)
{
    struct Step
    {
        std::string text;
        std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
        std::clock_t cpu = std::clock();
    };
    auto last = std::make_shared<Step>();
    job.progress = [last](const std::string &text, std::int32_t, std::int32_t, double) {
        const auto wall = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        if (!last->text.empty())
            std::fprintf(stderr, "step %-50s wall %8.2f s, cpu %8.2f s\n", last->text.c_str(),
                         std::chrono::duration<double>(wall - last->wall).count(),
                         double(cpu - last->cpu) / CLOCKS_PER_SEC);
        *last = {text, wall, cpu};
    };
}

void keepProgram(const std::string &name, const std::string &program)
{
    const char *folder = std::getenv("FENRIK_FOURAXIS_PROGRAMS");
    if (!folder || !*folder)
        return;
    std::ofstream(std::string(folder) + "/" + name + ".nc", std::ios::binary) << program;
}

void runJob(benchmark::State &state, fouraxis::FourAxisJob job, const std::string &name)
{
    reportSteps(job);
    std::uint64_t moves = 0;
    double cpu = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        const fouraxis::FourAxisJobResult result = fouraxis::runFourAxisPipeline(job);
        cpu += double(std::clock() - start) / CLOCKS_PER_SEC;
        moves = result.motionCount;
        benchmark::DoNotOptimize(result.program.data());
        keepProgram(name, result.program);
    }
    const double triangles = double(job.vertices.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["moves"] = double(moves);
    state.counters["cpu_ms_per_triangle"] =
        1000.0 * cpu /
        (triangles * double(std::max<benchmark::IterationCount>(1, state.iterations())));
}

void CylinderJob(benchmark::State &state)
{
    runJob(state, cylinderJob(int(state.range(0))), "cylinder-" + std::to_string(state.range(0)));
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

// The same job on packaged sample parts, their X axis on the rotary axis.
const char *const kJobParts[] = {"/usr/share/opencascade/data/stl/sh1.stl",
                                 "/usr/share/opencascade/data/step/screw.step",
                                 "/usr/share/opencascade/data/stl/bearing.stl"};

void PartJob(benchmark::State &state)
{
    const std::string path = kJobParts[state.range(0)];
    const auto triangles = fouraxistest::packagedPart(path);
    if (!triangles) {
        state.SkipWithError((path + " is not installed").c_str());
        return;
    }
    std::vector<std::array<float, 3>> vertices;
    for (const fouraxis::MeshTriangle &t : *triangles)
        for (const auto &c : t.corners)
            vertices.push_back(c);
    const std::string file = path.substr(path.find_last_of('/') + 1);
    runJob(state, defaultJob(std::move(vertices)), "part-" + file.substr(0, file.find('.')));
}
BENCHMARK(PartJob)
    ->DenseRange(0, 2)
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

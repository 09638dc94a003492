// 3D finishing of a 150 x 150 mm relief of about a million triangles at 0.1 mm step-over: the
// raster rows resampled every 0.1 mm (2.25 million points) dropped onto the part with a 3 mm
// ball and turned into surface-following passes, beside the brute-force drop-cutter of the
// tests on an evenly spread sample of the same points. The counters give points or drops per
// second and the largest difference between the two on the sample.

#include "DropCutterOracle.h"
#include "ReliefMeshes.h"

#include <toolpath/heightmap/FBVH.h>

#include <gcode/text/PathMove.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kReliefSize = 150.0;
constexpr int kReliefCells = 708; // 2 x 708^2 = 1.0 million triangles
constexpr float kStep = 0.1f;
constexpr float kBallRadius = 1.5f;

const std::vector<float> &relief()
{
    static const std::vector<float> triangles =
        reliefmeshes::reliefTriangles(kReliefSize, kReliefCells);
    return triangles;
}

std::vector<std::vector<glm::dvec2>> rasterRows()
{
    std::vector<glm::dvec2> rows;
    const int count = int(kReliefSize / kStep);
    for (int r = 0; r < count; ++r) {
        const double y = (r + 0.5) * kStep;
        rows.push_back({r % 2 ? kReliefSize : 0.0, y});
        rows.push_back({r % 2 ? 0.0 : kReliefSize, y});
    }
    return {rows};
}

void setUp(fbvh::FBVH &generator)
{
    generator.cellSize = kStep;
    generator.toolDiameter = 2.0f * kBallRadius;
    generator.bottomZ = -10.0f;
    generator.safeHeight = 10.0f;
    generator.buildKnifeMap(2.0f * kBallRadius, 2.0f * kBallRadius, 0.0f, 0.0f, fbvh::BallEnd,
                            0.0f, 10.0f);
}

void BM_HeightMapFinish_WholePass(benchmark::State &state)
{
    fbvh::FBVH generator;
    setUp(generator);
    const std::vector<std::vector<glm::dvec2>> rows = rasterRows();
    std::size_t points = 0;
    for (auto _ : state) {
        generator.setPartBvh(fbvh::makeDropHierarchy(relief()));
        generator.emitPaths({}, {}, rows, true, false, true);
        points = generator.pathPoints.size();
        benchmark::DoNotOptimize(generator.pathPoints.data());
    }
    state.counters["triangles"] = double(relief().size() / 9);
    state.counters["pathPoints"] = double(points);
    const double grid = std::pow(kReliefSize / kStep, 2.0);
    state.counters["gridPoints/s"] =
        benchmark::Counter(grid * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeightMapFinish_WholePass)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Every 1000th grid point, through the generator's drop and through the brute force.
std::vector<std::vector<glm::vec3>> samplePoints()
{
    std::vector<std::vector<glm::vec3>> sample(1);
    const int count = int(kReliefSize / kStep);
    for (long k = 0; k < long(count) * count; k += 1000)
        sample[0].emplace_back((float(k % count) + 0.5f) * kStep, (float(k / count) + 0.5f) * kStep,
                               0.0f);
    return sample;
}

void BM_HeightMapFinish_GeneratorDropSample(benchmark::State &state)
{
    fbvh::FBVH generator;
    setUp(generator);
    generator.setPartBvh(fbvh::makeDropHierarchy(relief()));
    const auto sample = samplePoints();
    std::vector<std::vector<glm::vec3>> dropped;
    for (auto _ : state)
        dropped = generator.dropOntoPart(sample);
    const droporacle::DropCutter oracle(relief());
    const droporacle::Tool ball = droporacle::ballTool(kBallRadius);
    double worst = 0.0;
    for (const glm::vec3 &p : dropped[0])
        worst = std::max(worst, std::abs(oracle.drop(ball, p.x, p.y).value_or(-10.0) - p.z));
    state.counters["drops/s"] = benchmark::Counter(
        double(sample[0].size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["maxDiffMm"] = worst;
}
BENCHMARK(BM_HeightMapFinish_GeneratorDropSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeightMapFinish_BruteForceSample(benchmark::State &state)
{
    const droporacle::DropCutter oracle(relief());
    const droporacle::Tool ball = droporacle::ballTool(kBallRadius);
    const auto sample = samplePoints();
    for (auto _ : state)
        for (const glm::vec3 &p : sample[0])
            benchmark::DoNotOptimize(oracle.drop(ball, p.x, p.y));
    state.counters["drops/s"] = benchmark::Counter(
        double(sample[0].size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeightMapFinish_BruteForceSample)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();

// The rotary window's four-axis job, roughing only (the stage this build plans), over a
// faceted rod 40 mm long and 15 mm in radius at the window's request values (0.2 mm
// sampling, 0.5 mm roughing step): seconds per job and the moves it makes.
#include <fouraxis/job/FourAxisJob.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 24-sided rod along X with its two end caps.
std::vector<std::array<float, 3>> rod()
{
    constexpr int sides = 24;
    constexpr float radius = 15.0f, length = 40.0f;
    std::vector<std::array<float, 3>> out;
    auto at = [&](int k, float x) {
        const double a = 2.0 * kPi * k / sides;
        return std::array<float, 3>{x, float(radius * std::cos(a)), float(radius * std::sin(a))};
    };
    for (int k = 0; k < sides; ++k) {
        const auto a0 = at(k, 0.0f), a1 = at(k + 1, 0.0f), b0 = at(k, length), b1 = at(k + 1, length);
        out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
        out.insert(out.end(), {{0.0f, 0.0f, 0.0f}, a1, a0});
        out.insert(out.end(), {{length, 0.0f, 0.0f}, b0, b1});
    }
    return out;
}

void stage(benchmark::State &state)
{
    fouraxis::FourAxisJob job;
    fouraxis::selectFourAxisStages(job, std::int32_t(state.range(0)));
    job.spindleSpeeds = {12000, 12000, 12000};
    job.roughDiameter = job.middleDiameter = 3.175f;
    job.finishShape = 2;
    job.finishTipDiameter = 0.2f;
    job.finishShankDiameter = 3.175f;
    job.finishIncludedAngle = 30.0f;
    job.layerHeight = job.middleDiameter * 0.5f;
    job.vertices = rod();
    std::uint64_t moves = 0;
    for (auto _ : state) {
        const fouraxis::FourAxisJobResult result = fouraxis::runFourAxisPipeline(job);
        moves = result.motionCount;
        benchmark::DoNotOptimize(result.program.data());
    }
    state.counters["moves"] = double(moves);
    state.counters["moves/s"] =
        benchmark::Counter(double(moves) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// 0: roughing only.
BENCHMARK(stage)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

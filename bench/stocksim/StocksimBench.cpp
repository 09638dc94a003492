// Cutting speed of the dexel simulation on a one-million-move 3D finishing raster over a
// 100 x 100 x 20 mm stock on a 0.1 mm grid (one million columns), a 2 mm ball nose, beside a
// brute-force height map (a z-buffer of one float per column) removing the same moves with
// the same samples and the tool's exact profile, timed in the same run.
//
//   stocksim_bench [benchmark flags]
//
// Counters: moves_per_second; "x_floor" is the brute force's time over this pass's time (the
// goal: at least 10); "threads" the cutting's thread cap. Every thread count must cut the same
// stock byte for byte as one thread; a difference ends the run with an error.

#include "StockHash.h"

#include <stocksim/CompressData.h>
#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using namespace stocksim;

constexpr float kSize = 100.0f;
constexpr float kHeight = 20.0f;
constexpr float kCell = 0.1f;
constexpr float kBallRadius = 1.0f;
constexpr int kRows = 1000;
constexpr int kMovesPerRow = 1000;

float surface(float x, float y)
{
    return 15.0f + 2.0f * std::sin(x / 7.0f) * std::cos(y / 9.0f);
}

// Rows along X 0.1 mm apart, each of 1000 moves of 0.1 mm, back and forth.
std::vector<gcode::CncMove> raster()
{
    std::vector<gcode::CncMove> moves;
    moves.reserve(std::size_t(kRows) * kMovesPerRow + 2);
    auto add = [&](const char *command, float x, float y, float z) {
        gcode::CncMove m;
        m.command = gcode::motionOfWord(command).value();
        m.position = {x, y, z};
        moves.push_back(m);
    };
    add("G0", 0, 0, kHeight + 5);
    for (int row = 0; row < kRows; ++row) {
        const float y = (float(row) + 0.5f) * (kSize / kRows);
        for (int k = 0; k < kMovesPerRow; ++k) {
            const int i = row % 2 ? kMovesPerRow - 1 - k : k;
            const float x = (float(i) + 0.5f) * (kSize / kMovesPerRow);
            add("G1", x, y, surface(x, y));
        }
    }
    return moves;
}

gcode::CncTool ballNose()
{
    gcode::CncTool t;
    t.number = 1;
    t.type = "ball nose";
    t.diameter = 2 * kBallRadius;
    t.fluteLength = 25;
    t.buildToolProfile();
    return t;
}

const CompressData &pristine()
{
    static const CompressData data = [] {
        CompressData d(CompressVolume(kSize, kSize, kHeight, kCell, false));
        d.moves = raster();
        // Tool 1 in toolpath 1 throughout.
        d.runs.resize(1);
        d.runs[0].toolNumber = 1;
        d.runs[0].toolpathNumber = 1;
        d.totalMoves = std::int32_t(d.moves.size());
        d.cuttingToolMaps[1][0] =
            buildToolMap(ballNose(), kCell, kRadialSegments, toolAxisDirection(0, false));
        return d;
    }();
    return data;
}

// The z-buffer: every sample lowers each column its ball covers.
void bruteForce(std::vector<float> &top, const std::vector<gcode::CncMove> &moves)
{
    const long n = long(kSize / kCell + 0.5f);
    const double s = kCell, r = kBallRadius;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const gcode::CncMove &a = moves[i - 1], &b = moves[i];
        if (b.command == gcode::CncMotion::G0)
            continue;
        const double d[3] = {double(b.position[0]) - a.position[0],
                             double(b.position[1]) - a.position[1],
                             double(b.position[2]) - a.position[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const long samples = std::max(1L, long(std::ceil(length / (s / 2))));
        for (long k = 0; k <= samples; ++k) {
            const double t = double(k) / double(samples);
            const double px = a.position[0] + t * d[0], py = a.position[1] + t * d[1];
            const double pz = a.position[2] + t * d[2];
            const long x0 = std::max(0L, long((px - r) / s)),
                       x1 = std::min(n - 1, long((px + r) / s));
            const long y0 = std::max(0L, long((py - r) / s)),
                       y1 = std::min(n - 1, long((py + r) / s));
            for (long y = y0; y <= y1; ++y) {
                const double dy = (y + 0.5) * s - py;
                float *row = top.data() + y * n;
                for (long x = x0; x <= x1; ++x) {
                    const double dx = (x + 0.5) * s - px;
                    const double q = r * r - dx * dx - dy * dy;
                    if (q < 0)
                        continue;
                    row[x] = std::min(row[x], float(pz + r - std::sqrt(q)));
                }
            }
        }
    }
}

double bruteForceSeconds()
{
    static const double seconds = [] {
        std::vector<float> top(std::size_t(1000 * 1000), kHeight);
        const auto t0 = std::chrono::steady_clock::now();
        bruteForce(top, pristine().moves);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }();
    return seconds;
}

std::uint64_t oneThreadHash = 0;

void BM_BruteForceHeightMap(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<float> top(std::size_t(1000 * 1000), kHeight);
        bruteForce(top, pristine().moves);
        benchmark::DoNotOptimize(top.data());
    }
    state.counters["moves_per_second"] = benchmark::Counter(
        double(pristine().moves.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DexelCutting(benchmark::State &state)
{
    const int threads = int(state.range(0));
    const double floor = bruteForceSeconds();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CompressData data = pristine();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        omp_set_num_threads(threads);
        while (data.nextMove < data.totalMoves)
            advanceMoves(32768, data, nullptr, threads, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        const std::uint64_t hash = bench::columnsHash(data.columns);
        if (threads == 1) {
            oneThreadHash = hash;
            std::fprintf(stderr, "one-thread stock hash %016llx\n",
                         static_cast<unsigned long long>(hash));
        } else if (oneThreadHash != 0 && hash != oneThreadHash)
            state.SkipWithError("the stock differs from the one-thread stock");
        state.ResumeTiming();
    }
    state.counters["threads"] = threads;
    state.counters["moves_per_second"] = benchmark::Counter(
        double(pristine().moves.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_floor"] = floor / (seconds / double(state.iterations()));
}

BENCHMARK(BM_BruteForceHeightMap)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_DexelCutting)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

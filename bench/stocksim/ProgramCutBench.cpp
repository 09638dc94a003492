// The dexel cutting of real exported programs (a two-layer pocket of a 4 mm flat end mill and
// a 3D finishing raster of a 3 mm ball nose, each on a 40 x 40 x 10 mm stock at 0.1 mm cells)
// beside a brute-force removal of the same moves on the same grid, timed in the same run: a
// z-buffer of one float per column that every point of each move, every half cell, lowers
// wherever the tool's exact profile covers a column's centre.
//
//   stocksim_program_bench [benchmark flags]
//
// Arguments: the program (0 pocket, 1 finishing), the thread count, then the stamp: 1 the
// round tools' own heights at the column centres, 0 their maps with the neighbour rule (the
// cut of tools that are no flat end or whole ball, and of every tool before). Counters:
// "x_brute" the brute force's time over the cut's (higher is faster), "threads", and
// moves_per_second.

#include "GeneratedPrograms.h"

#include <stocksim/CompressData.h>
#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace stocksim;

constexpr float kCell = 0.1f;

struct Program
{
    CNC cnc;
    CompressData data;
};

const Program &program(int which)
{
    static const auto make = [](const std::string &text) {
        Program p;
        p.cnc = stocksimtest::readProgram(text);
        p.data = CompressData(CompressVolume(stocksimtest::kStockLength, stocksimtest::kStockWidth,
                                             stocksimtest::kStockHeight, kCell, false));
        p.data.moves = p.cnc.moves;
        p.data.totalMoves = std::int32_t(p.data.moves.size());
        for (const CncTool &tool : p.cnc.tools)
            p.data.cuttingToolMaps[tool.number][0] =
                buildToolMap(tool, kCell, kRadialSegments, toolAxisDirection(0, false));
        return p;
    };
    static const Program pocket = make(stocksimtest::pocketProgram());
    static const Program finishing = make(stocksimtest::finishingProgram());
    return which == 0 ? pocket : finishing;
}

double profileHeight(const CncTool &tool, double r)
{
    const double radius = tool.diameter / 2.0;
    if (r > radius)
        return std::numeric_limits<double>::infinity();
    if (tool.type == "ball nose")
        return radius - std::sqrt(std::max(radius * radius - r * r, 0.0));
    return 0.0;
}

void bruteForce(const Program &p, std::vector<float> &top)
{
    const CompressVolume &grid = p.data;
    const long nx = long(grid.countX), ny = long(grid.countY);
    const double s = grid.cellSize;
    const std::vector<CncMove> &moves = p.cnc.moves;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const CncMove &m = moves[i], &prev = moves[i - 1];
        if (m.command == stocksim::CncMotion::G0 || m.toolNumber <= 0 || m.toolNumber != prev.toolNumber ||
            m.toolpathNumber != prev.toolpathNumber)
            continue;
        const CncTool &tool = p.cnc.tools.at(p.cnc.toolIndex.at(m.toolNumber));
        const double radius = tool.diameter / 2.0;
        const double d[3] = {double(m.position[0]) - prev.position[0],
                             double(m.position[1]) - prev.position[1],
                             double(m.position[2]) - prev.position[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const long n = std::max(1L, long(std::ceil(length / (s / 2))));
        for (long k = 0; k <= n; ++k) {
            const double t = double(k) / double(n);
            const double px = prev.position[0] + t * d[0];
            const double py = prev.position[1] + t * d[1];
            const double pz = prev.position[2] + t * d[2];
            const long x0 = std::max(0L, long(std::floor((px - radius) / s)));
            const long x1 = std::min(nx - 1, long(std::floor((px + radius) / s)));
            const long y0 = std::max(0L, long(std::floor((py - radius) / s)));
            const long y1 = std::min(ny - 1, long(std::floor((py + radius) / s)));
            for (long y = y0; y <= y1; ++y)
                for (long x = x0; x <= x1; ++x) {
                    const double h = pz + profileHeight(tool, std::hypot((x + 0.5) * s - px,
                                                                         (y + 0.5) * s - py));
                    float &column = top[std::size_t(y * nx + x)];
                    column = std::min(column, float(h));
                }
        }
    }
}

double bruteForceSeconds(int which)
{
    static double seconds[2] = {0, 0};
    if (seconds[which] == 0) {
        const Program &p = program(which);
        std::vector<float> top(p.data.columns.size(), stocksimtest::kStockHeight);
        const auto t0 = std::chrono::steady_clock::now();
        bruteForce(p, top);
        seconds[which] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "%s: brute force %.3f s\n", which == 0 ? "pocket" : "finishing",
                     seconds[which]);
    }
    return seconds[which];
}

void BM_ProgramCut(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int threads = int(state.range(1));
    const bool ownHeights = state.range(2) != 0;
    const double brute = bruteForceSeconds(which);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CompressData data = program(which).data;
        if (!ownHeights)
            for (auto &[number, maps] : data.cuttingToolMaps)
                for (auto &[key, map] : maps)
                    map.end = CutterEnd::None;
        omp_set_num_threads(threads);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        while (data.nextMove < data.totalMoves)
            advanceMoves(32768, data, nullptr, threads, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(data.columns.data());
    }
    const double each = seconds / double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["x_brute"] = brute / each;
    state.counters["moves_per_second"] =
        benchmark::Counter(double(program(which).data.totalMoves) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.SetLabel(std::string(which == 0 ? "pocket" : "finishing") +
                   (ownHeights ? ", round tool" : ", neighbour rule"));
}

BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();

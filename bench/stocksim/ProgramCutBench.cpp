// The dexel cutting of real exported programs (a two-layer pocket of a 4 mm flat end mill and
// a 3D finishing raster of a 3 mm ball nose, each on a 40 x 40 x 10 mm stock at 0.1 mm cells)
// beside a brute-force removal of the same moves on the same grid, timed in the same run: a
// z-buffer of one float per column that every point of each move, every half cell, lowers
// wherever the tool's exact profile covers a column's centre.
//
//   stocksim_program_bench [benchmark flags]
//
// Arguments: the program (0 pocket, 1 finishing), the thread count, the stamp: 1 the tools'
// own heights at the column centres, 0 their maps with the neighbour rule (the cut of every
// tool before), 2 the tools' own solids through the column cut, move by move on one thread
// (the road of moves with a shank or holder near the stock), 3 the neighbour rule there; then
// the tool: 0 as the program has it, 1 a 60 degree engraving bit with a 0.2 mm tip, 2 a
// tapered ball nose of 0.5 mm radius, each as wide as the program's own. Counters:
// "x_brute" the brute force's time over the cut's (higher is faster), "threads", and
// moves_per_second.
//
// BM_InProgramCut: the program's own simulator (the simulation view's) on the same program
// text, its 0.1 mm grid and the same brute force; arguments the program and the thread count.

#include "GeneratedPrograms.h"

#include <simulation/dexel/DexelSimulator.h>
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
    gcode::CNC cnc;
    CompressData data;
    // The same with maps that stand for no known tool: the neighbour rule's.
    CompressData plain;
};

void reshape(gcode::CncTool &tool, int shape)
{
    if (shape == 1) {
        tool.type = "engraving";
        tool.tipDiameter = 0.2f;
        tool.halfAngle = 30.0f;
    } else if (shape == 2) {
        tool.type = "tapered ball nose";
        tool.cornerRadius = 0.5f;
    }
    tool.buildToolProfile();
}

const Program &program(int which, int shape)
{
    static const auto make = [](const std::string &text, int shape) {
        Program p;
        p.cnc = stocksimtest::readProgram(text);
        if (shape != 0)
            for (gcode::CncTool &tool : p.cnc.tools)
                reshape(tool, shape);
        p.data = CompressData(CompressVolume(stocksimtest::kStockLength, stocksimtest::kStockWidth,
                                             stocksimtest::kStockHeight, kCell, false));
        p.data.moves = p.cnc.moves;
        p.data.totalMoves = std::int32_t(p.data.moves.size());
        for (const gcode::CncTool &tool : p.cnc.tools) {
            ToolDexelMap &map = p.data.cuttingToolMaps[tool.number][0];
            map = buildToolMap(tool, kCell, kRadialSegments, toolAxisDirection(0, false));
            // Made once per tool and kept with its map as in a session; the copies each run
            // cuts share them.
            const auto t0 = std::chrono::steady_clock::now();
            cachedHeightStamp(map, kCell);
            prepareSolidStamp(map);
            std::fprintf(
                stderr, "tool %d (%s): stamps made in %.1f ms\n", tool.number, tool.type.c_str(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        p.plain = p.data;
        for (auto &[number, maps] : p.plain.cuttingToolMaps)
            for (auto &[key, map] : maps) {
                map.end = CutterEnd::None;
                map.solidRadii.clear();
                map.solidHeights.clear();
                map.stampCache.reset();
                map.solidCache.reset();
                cachedHeightStamp(map, kCell);
            }
        return p;
    };
    static const Program programs[2][3] = {
        {make(stocksimtest::pocketProgram(), 0), make(stocksimtest::pocketProgram(), 1),
         make(stocksimtest::pocketProgram(), 2)},
        {make(stocksimtest::finishingProgram(), 0), make(stocksimtest::finishingProgram(), 1),
         make(stocksimtest::finishingProgram(), 2)}};
    return programs[which][shape];
}

// The underside above the tip at distance r from the axis: the round tools' own, the others'
// from their profile.
double profileHeight(const gcode::CncTool &tool, double r)
{
    const double radius = tool.diameter / 2.0;
    if (r > radius)
        return std::numeric_limits<double>::infinity();
    if (tool.type == "ball nose")
        return radius - std::sqrt(std::max(radius * radius - r * r, 0.0));
    if (tool.type == "flat end")
        return 0.0;
    const std::vector<float> &rs = tool.cuttingRadii;
    const std::vector<float> &hs = tool.cuttingHeights;
    if (r <= rs[0])
        return hs[0];
    for (std::size_t i = 1; i < rs.size(); ++i)
        if (rs[i] >= r)
            return rs[i] == rs[i - 1]
                       ? hs[i - 1]
                       : hs[i - 1] + (hs[i] - hs[i - 1]) * (r - rs[i - 1]) / (rs[i] - rs[i - 1]);
    return std::numeric_limits<double>::infinity();
}

void bruteForce(const Program &p, std::vector<float> &top)
{
    const CompressVolume &grid = p.data;
    const long nx = long(grid.countX), ny = long(grid.countY);
    const double s = grid.cellSize;
    const std::vector<gcode::CncMove> &moves = p.cnc.moves;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const gcode::CncMove &m = moves[i], &prev = moves[i - 1];
        if (m.command == gcode::CncMotion::G0 || m.toolNumber <= 0 ||
            m.toolNumber != prev.toolNumber || m.toolpathNumber != prev.toolpathNumber)
            continue;
        const gcode::CncTool &tool = p.cnc.tools.at(p.cnc.toolIndex.at(m.toolNumber));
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

double bruteForceSeconds(int which, int shape)
{
    static double seconds[2][3] = {};
    if (seconds[which][shape] == 0) {
        const Program &p = program(which, shape);
        std::vector<float> top(p.data.columns.size(), stocksimtest::kStockHeight);
        const auto t0 = std::chrono::steady_clock::now();
        bruteForce(p, top);
        seconds[which][shape] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "%s, tool %d: brute force %.3f s\n",
                     which == 0 ? "pocket" : "finishing", shape, seconds[which][shape]);
    }
    return seconds[which][shape];
}

void BM_ProgramCut(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int threads = int(state.range(1));
    const int stamp = int(state.range(2));
    const bool ownHeights = stamp == 1 || stamp == 2;
    const int shape = int(state.range(3));
    const double brute = bruteForceSeconds(which, shape);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CompressData data = ownHeights ? program(which, shape).data : program(which, shape).plain;
        omp_set_num_threads(threads);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (stamp >= 2) {
            for (std::int32_t i = 1; i < data.totalMoves; ++i)
                applyMove(data, i);
        } else {
            while (data.nextMove < data.totalMoves)
                advanceMoves(32768, data, nullptr, threads, nullptr);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(data.columns.data());
    }
    const double each = seconds / double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["x_brute"] = brute / each;
    state.counters["moves_per_second"] =
        benchmark::Counter(double(program(which, shape).data.totalMoves) *
                               double(state.iterations()),
                           benchmark::Counter::kIsRate);
    static const char *const kShapes[] = {"", ", engraving bit", ", tapered ball"};
    static const char *const kStamps[] = {", neighbour rule", ", own heights",
                                          ", own solid, column cut",
                                          ", neighbour rule, column cut"};
    state.SetLabel(std::string(which == 0 ? "pocket" : "finishing") + kShapes[shape] +
                   kStamps[stamp]);
}

BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 1}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// The other shapes, and every shape's column cut on one thread.
BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1}, {1}, {2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_InProgramCut(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int threads = int(state.range(1));
    const double brute = bruteForceSeconds(which, 0);
    const std::string text =
        which == 0 ? stocksimtest::pocketProgram() : stocksimtest::finishingProgram();
    double seconds = 0;
    std::size_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DexelNS::DexelSimulator sim;
        sim.threadCap = threads;
        sim.load(text, true);
        moves = sim.moves().size();
        state.ResumeTiming();
        // The tool stamps are made on first use: within the timing, as a replay makes them.
        const auto t0 = std::chrono::steady_clock::now();
        sim.stepOnce(int(moves));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(sim.volume()->columns.data());
    }
    const double each = seconds / double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["x_brute"] = brute / each;
    state.counters["moves_per_second"] =
        benchmark::Counter(double(moves) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(which == 0 ? "pocket" : "finishing") + ", in-program simulator");
}

BENCHMARK(BM_InProgramCut)
    ->ArgsProduct({{0, 1}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();

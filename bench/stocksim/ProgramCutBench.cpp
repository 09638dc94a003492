// The dexel cutting of real exported programs (a two-layer pocket of a 4 mm flat end mill, a
// 3D finishing raster of a 3 mm ball nose, a two-pass circle of the ball and the pocket,
// contour and drilling of three tools in one program, each on a 40 x 40 x 10 mm stock at 0.1
// or 0.05 mm cells) beside two brute-force removals of the same moves on the same grid, timed
// in the same run. The sampled one: a z-buffer of one float per column that every point of
// each move, every half cell, lowers wherever the tool's exact profile covers a column's
// centre. The per-cell one: each move visits every column of its footprint's box once and
// lowers it to the least height the moving tool's underside takes over that column's centre,
// worked out exactly (a flat end's disc along the segment, a ball's capsule).
//
//   stocksim_program_bench [benchmark flags]
//
// OpenMP's workers sleep between loops as in the program, unless OMP_WAIT_POLICY says
// otherwise.
//
// Arguments: the program (0 pocket, 1 finishing, 2 contour, 3 combined), the thread count,
// the stamp: 1 the tools' own heights at the column centres, 0 their maps with the neighbour
// rule (the cut of every tool before), 2 the tools' own solids through the column cut, move by
// move on one thread (the road of moves with a shank or holder near the stock), 3 the
// neighbour rule there; then the tool: 0 as the program has it, 1 a 60 degree engraving bit
// with a 0.2 mm tip, 2 a tapered ball nose of 0.5 mm radius, each as wide as the program's
// own; then the cell: 0 for 0.1 mm, 1 for 0.05 mm. Counters: "x_brute" the sampled brute
// force's time over the cut's and "x_cell" the per-cell one's, timed again beside each cut
// (higher is faster; the per-cell one only for the programs' own round tools), "threads",
// "cut_ms" and "cut_cpu_ms" the cut's wall and processor time (every thread's), "cell_ms" the
// per-cell brute force's, and moves_per_second. Each program's first run on each thread count
// also prints how far the cut's column tops lie from the per-cell brute force's, and a hash of
// the stock it left; a thread count leaving another stock than one thread's ends its row with
// an error.
//
// BM_SessionCut: the same programs through DexelMillingSession as the program drives it (see
// there), beside the per-cell brute force and the library's cut. BM_ProgramFloor: one write
// per column the program lowers, the least a cut does, beside the per-cell brute force.
//
// BM_InProgramCut: the program's own simulator (the simulation view's) on the same program
// text, its 0.1 mm grid and the same brute force; arguments the program, the thread count, the
// stamps (0 kept from the run before, as a replay started again or sought back finds them; 1
// made within the timing, as the first replay of a session makes them) and the ticks (0 the
// whole program in one; 1 the view's 200 moves a tick). The library's stamps are made once
// with its maps. Counters "cut_ms" the simulator's cut, "library_ms" the library's own cut of
// the program on as many threads timed beside it, and "x_library" the library's time over the
// simulator's (above 1: the simulator is the faster), "cut_cpu_ms" the processor time of every
// thread over the cut (threads watching for the next tick count in it); "x_cell" and "cell_ms"
// there from the per-cell brute force timed again beside each run. The view reads the stock only for the
// frames it draws: while playing on every RenderPacing::kPlayingEvery-th tick and on the tick
// that stops. The timing takes the stock there as a frame does (frameStock(): the columns and
// the floors still pending, which the casters cut the columns down to as they read them),
// without rendering, and after the last tick (one tick: once, after it) through stock(), as
// an export reads it, so it includes cutting whatever the simulator still holds back into the
// columns it keeps whole (those kept as their tops alone are read as those). "ticks_ms" and "x_cell_ticks" leave that last read out: the view's own work.

#include "GeneratedPrograms.h"
#include "StockHash.h"

#include <simulation/dexel/DexelSimulator.h>
#include <stocksim/CompressData.h>
#include <stocksim/DexelMillingSession.h>
#include <stocksim/SessionClock.h>
#include <stocksim/ToolMapSource.h>
#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <ProcessTime.h>
#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace stocksim;

constexpr float kCells[2] = {0.1f, 0.05f};
constexpr int kPrograms = 4;

std::string programText(int which)
{
    switch (which) {
    case 0:
        return stocksimtest::pocketProgram();
    case 1:
        return stocksimtest::finishingProgram();
    case 2:
        return stocksimtest::contourProgram();
    default:
        return stocksimtest::combinedProgram();
    }
}

const char *programName(int which)
{
    static const char *const kNames[] = {"pocket", "finishing", "contour", "combined"};
    return kNames[which];
}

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

const Program &program(int which, int shape, int cellIndex = 0)
{
    static const auto make = [](const std::string &text, int shape, float cell) {
        Program p;
        p.cnc = stocksimtest::readProgram(text);
        if (shape != 0)
            for (gcode::CncTool &tool : p.cnc.tools)
                reshape(tool, shape);
        p.data = CompressData(CompressVolume(stocksimtest::kStockLength, stocksimtest::kStockWidth,
                                             stocksimtest::kStockHeight, cell, false));
        p.data.moves = p.cnc.moves;
        p.data.runs = p.cnc.runs;
        p.data.angles = p.cnc.angles;
        p.data.totalMoves = std::int32_t(p.data.moves.size());
        for (const gcode::CncTool &tool : p.cnc.tools) {
            ToolDexelMap &map = p.data.cuttingToolMaps[tool.number][0];
            map = buildToolMap(tool, cell, kRadialSegments, toolAxisDirection(0, false));
            // Made once per tool and kept with its map as in a session; the copies each run
            // cuts share them.
            const auto t0 = std::chrono::steady_clock::now();
            cachedHeightStamp(map, cell);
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
                cachedHeightStamp(map, cell);
            }
        return p;
    };
    // Made on first use: a run filtered to a few programs makes only theirs.
    static std::unique_ptr<Program> programs[kPrograms][3][2];
    std::unique_ptr<Program> &made = programs[which][shape][cellIndex];
    if (!made)
        made = std::make_unique<Program>(make(programText(which), shape, kCells[cellIndex]));
    return *made;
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

// A feed move that cuts on from the move before it: same tool, same toolpath.
bool cutsOn(const gcode::CNC &cnc, const gcode::CncMove &m, const gcode::CncMove &prev)
{
    const gcode::CncRun &r = cnc.runOf(m);
    const gcode::CncRun &q = cnc.runOf(prev);
    return m.command != gcode::CncMotion::G0 && r.toolNumber > 0 &&
           r.toolNumber == q.toolNumber && r.toolpathNumber == q.toolpathNumber;
}

void bruteForce(const Program &p, std::vector<float> &top)
{
    const CompressVolume &grid = p.data;
    const long nx = long(grid.countX), ny = long(grid.countY);
    const double s = grid.cellSize;
    const std::vector<gcode::CncMove> &moves = p.cnc.moves;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const gcode::CncMove &m = moves[i], &prev = moves[i - 1];
        if (!cutsOn(p.cnc, m, prev))
            continue;
        const gcode::CncTool &tool = p.cnc.tools.at(p.cnc.toolIndex.at(p.cnc.runOf(m).toolNumber));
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

// The least height over [0, 1] of z0 + t dz where |c - (a + t d)| <= radius, in the plane:
// the disc of a flat end moved along the segment, over one column centre.
double flatEndLowest(const double c[2], const double a[3], const double d[3], double radius)
{
    const double w[2] = {c[0] - a[0], c[1] - a[1]};
    const double dd = d[0] * d[0] + d[1] * d[1];
    const double ww = w[0] * w[0] + w[1] * w[1];
    const double inf = std::numeric_limits<double>::infinity();
    double t0 = 0, t1 = 1;
    if (dd == 0) {
        if (ww > radius * radius)
            return inf;
    } else {
        // dd t^2 - 2 (w.d) t + ww - r^2 <= 0
        const double wd = w[0] * d[0] + w[1] * d[1];
        const double disc = wd * wd - dd * (ww - radius * radius);
        if (disc < 0)
            return inf;
        const double root = std::sqrt(disc);
        t0 = std::max(0.0, (wd - root) / dd);
        t1 = std::min(1.0, (wd + root) / dd);
        if (t0 > t1)
            return inf;
    }
    return std::min(a[2] + t0 * d[2], a[2] + t1 * d[2]);
}

// The lowest point over one column centre of a ball of the radius whose bottom moves along the
// segment: the capsule of its centre line, its two end spheres and the cylinder between.
double ballLowest(const double c[2], const double a[3], const double d[3], double radius)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double r2 = radius * radius;
    double lowest = inf;
    for (double t : {0.0, 1.0}) {
        const double px = a[0] + t * d[0] - c[0], py = a[1] + t * d[1] - c[1];
        const double q = px * px + py * py;
        if (q <= r2)
            lowest = std::min(lowest, a[2] + t * d[2] + radius - std::sqrt(r2 - q));
    }
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (dd == 0)
        return lowest;
    // Points (c, s) of the column: w(s) = w0 + s ez from the centre line's start.
    const double w0[3] = {c[0] - a[0], c[1] - a[1], -(a[2] + radius)};
    const double w0d = w0[0] * d[0] + w0[1] * d[1] + w0[2] * d[2];
    const double qa = 1 - d[2] * d[2] / dd;
    if (qa <= 1e-12)
        return lowest; // a plunge: its end spheres hold every lowest point
    const double qb = 2 * (w0[2] - w0d * d[2] / dd);
    const double qc = w0[0] * w0[0] + w0[1] * w0[1] + w0[2] * w0[2] - w0d * w0d / dd - r2;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return lowest;
    const double s = (-qb - std::sqrt(disc)) / (2 * qa);
    const double along = (w0d + s * d[2]) / dd;
    if (along >= 0 && along <= 1)
        lowest = std::min(lowest, s);
    return lowest;
}

// One pass per move over the columns of its footprint's box, each lowered to the moving tool's
// least height over its centre. Only the flat ends and balls the programs have. Not exact:
// every column of the box to the move's lowest point instead, the visits without the geometry;
// a parameter of its own, so the exact loop, the ratios' baseline, holds no test of it.
template <bool Exact = true> bool perCellBruteForce(const Program &p, std::vector<float> &top)
{
    const CompressVolume &grid = p.data;
    const long nx = long(grid.countX), ny = long(grid.countY);
    const double s = grid.cellSize;
    const std::vector<gcode::CncMove> &moves = p.cnc.moves;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const gcode::CncMove &m = moves[i], &prev = moves[i - 1];
        if (!cutsOn(p.cnc, m, prev))
            continue;
        const gcode::CncTool &tool = p.cnc.tools.at(p.cnc.toolIndex.at(p.cnc.runOf(m).toolNumber));
        const bool ball = tool.type == "ball nose";
        if (!ball && tool.type != "flat end")
            return false;
        const double radius = tool.diameter / 2.0;
        const double a[3] = {prev.position[0], prev.position[1], prev.position[2]};
        const double d[3] = {double(m.position[0]) - a[0], double(m.position[1]) - a[1],
                             double(m.position[2]) - a[2]};
        const double lowX = std::min(a[0], a[0] + d[0]) - radius;
        const double highX = std::max(a[0], a[0] + d[0]) + radius;
        const double lowY = std::min(a[1], a[1] + d[1]) - radius;
        const double highY = std::max(a[1], a[1] + d[1]) + radius;
        const long x0 = std::max(0L, long(std::floor(lowX / s - 0.5)));
        const long x1 = std::min(nx - 1, long(std::ceil(highX / s - 0.5)));
        const long y0 = std::max(0L, long(std::floor(lowY / s - 0.5)));
        const long y1 = std::min(ny - 1, long(std::ceil(highY / s - 0.5)));
        for (long y = y0; y <= y1; ++y)
            for (long x = x0; x <= x1; ++x) {
                const double c[2] = {(double(x) + 0.5) * s, (double(y) + 0.5) * s};
                double h;
                if constexpr (!Exact)
                    h = std::min(a[2], a[2] + d[2]);
                else
                    h = ball ? ballLowest(c, a, d, radius) : flatEndLowest(c, a, d, radius);
                float &column = top[std::size_t(y * nx + x)];
                column = std::min(column, float(h));
            }
    }
    return true;
}

// One more run of the per-cell brute force on a fresh stock, in seconds.
double timedPerCellBruteForce(const Program &p, std::vector<float> &tops)
{
    tops.assign(p.data.columns.size(), stocksimtest::kStockHeight);
    const auto b0 = std::chrono::steady_clock::now();
    perCellBruteForce(p, tops);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    benchmark::DoNotOptimize(tops.data());
    return seconds;
}

// The library's cut of the whole program on that many threads, from the program's fresh
// stock into data, in seconds.
double timedLibraryCut(const Program &p, int threads, CompressData &data)
{
    data = p.data;
    omp_set_num_threads(threads);
    const auto l0 = std::chrono::steady_clock::now();
    while (data.nextMove < data.totalMoves)
        advanceMoves(32768, data, nullptr, threads, nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
}

struct BruteForces
{
    double sampled = 0;
    // 0 where the per-cell one does not apply.
    double perCell = 0;
    std::vector<float> perCellTops;
};

const BruteForces &bruteForces(int which, int shape, int cellIndex)
{
    static std::unique_ptr<BruteForces> made[kPrograms][3][2];
    std::unique_ptr<BruteForces> &b = made[which][shape][cellIndex];
    if (!b) {
        b = std::make_unique<BruteForces>();
        const Program &p = program(which, shape, cellIndex);
        std::vector<float> top(p.data.columns.size(), stocksimtest::kStockHeight);
        auto t0 = std::chrono::steady_clock::now();
        bruteForce(p, top);
        b->sampled = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        b->perCellTops.assign(p.data.columns.size(), stocksimtest::kStockHeight);
        t0 = std::chrono::steady_clock::now();
        if (perCellBruteForce(p, b->perCellTops))
            b->perCell =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        else
            b->perCellTops.clear();
        std::fprintf(stderr, "%s, tool %d, %.2f mm: brute force %.3f s sampled, %.3f s per cell\n",
                     programName(which), shape, double(kCells[cellIndex]), b->sampled, b->perCell);
    }
    return *b;
}

// How far the cut's column tops lie from the per-cell brute force's, once per program. The cut
// sweeps a flat end, and a ball moving level, exactly over the column centres; a ball moving
// up or down it places within an eighth of a cell of its path, so a column whose centre lies
// that close to the swept rim may differ by the whole depth of the cut.
void reportDeviation(int which, int shape, int cellIndex, bool columnCut, int threads,
                     std::uint64_t hash, const CompressData &data)
{
    const BruteForces &b = bruteForces(which, shape, cellIndex);
    if (b.perCellTops.empty())
        return;
    double worst = 0;
    std::size_t off = 0;
    for (std::size_t k = 0; k < data.columns.size(); ++k) {
        const DexelColumn &c = data.columns[k];
        const double cut = c.segmentCount > 0 ? c.segments[std::size_t(c.segmentCount - 1)][1] : 0;
        const double exact = std::max(0.0, double(b.perCellTops[k]));
        const double gap = std::fabs(cut - exact);
        worst = std::max(worst, gap);
        off += gap > 0.5 * data.cellSize ? 1 : 0;
    }
    std::fprintf(stderr,
                 "%s, tool %d, %.2f mm%s, %d threads: column tops within %.4f mm of the "
                 "per-cell brute force, %zu of %zu columns more than half a cell off; stock "
                 "%016llx\n",
                 programName(which), shape, double(kCells[cellIndex]),
                 columnCut ? ", column cut" : "", threads, worst, off,
                 data.columns.size(), static_cast<unsigned long long>(hash));
}

// Once per program, stamp, tool and cell on each thread count: every thread count must leave
// the stock one thread leaves, bit for bit. False when it does not.
bool checkStock(int which, int stamp, int shape, int cellIndex, int threads,
                const CompressData &data)
{
    static std::map<std::array<int, 5>, std::uint64_t> seen;
    const auto key = [&](int t) { return std::array<int, 5>{which, stamp, shape, cellIndex, t}; };
    auto mine = seen.find(key(threads));
    if (mine == seen.end()) {
        mine = seen.emplace(key(threads), bench::columnsHash(data.columns)).first;
        if (stamp == 1 || stamp == 2)
            reportDeviation(which, shape, cellIndex, stamp == 2, threads, mine->second, data);
    }
    const std::uint64_t hash = mine->second;
    const auto one = seen.find(key(1));
    return one == seen.end() || one->second == hash;
}

void BM_ProgramCut(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int threads = int(state.range(1));
    const int stamp = int(state.range(2));
    const bool ownHeights = stamp == 1 || stamp == 2;
    const int shape = int(state.range(3));
    const int cellIndex = int(state.range(4));
    const BruteForces &brute = bruteForces(which, shape, cellIndex);
    const Program &p = program(which, shape, cellIndex);
    double seconds = 0;
    double cpuSeconds = 0;
    // The per-cell brute force again beside every cut, so the ratio holds on a machine whose
    // load changes while the benchmarks run.
    double perCell = 0;
    std::vector<float> tops;
    // Copied into, not made anew, each time: freeing and mapping the stock's pages again
    // belongs to neither the cut nor the brute force.
    CompressData data;
    for (auto _ : state) {
        state.PauseTiming();
        if (brute.perCell > 0)
            perCell += timedPerCellBruteForce(p, tops);
        data = ownHeights ? p.data : p.plain;
        omp_set_num_threads(threads);
        state.ResumeTiming();
        const double c0 = benchclock::processSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (stamp >= 2) {
            for (std::int32_t i = 1; i < data.totalMoves; ++i)
                applyMove(data, i);
        } else {
            while (data.nextMove < data.totalMoves)
                advanceMoves(32768, data, nullptr, threads, nullptr);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuSeconds += benchclock::processSeconds() - c0;
        benchmark::DoNotOptimize(data.columns.data());
        state.PauseTiming();
        if (!checkStock(which, stamp, shape, cellIndex, threads, data)) {
            state.SkipWithError("the stock differs from the one-thread stock");
            break;
        }
        state.ResumeTiming();
    }
    const double each = seconds / double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["x_brute"] = brute.sampled / each;
    if (brute.perCell > 0) {
        state.counters["x_cell"] = perCell / seconds;
        state.counters["cell_ms"] = 1e3 * perCell / double(state.iterations());
    }
    state.counters["cut_ms"] = 1e3 * each;
    state.counters["cut_cpu_ms"] = 1e3 * cpuSeconds / double(state.iterations());
    state.counters["moves_per_second"] = benchmark::Counter(
        double(p.data.totalMoves) * double(state.iterations()), benchmark::Counter::kIsRate);
    static const char *const kShapes[] = {"", ", engraving bit", ", tapered ball"};
    static const char *const kStamps[] = {", neighbour rule", ", own heights",
                                          ", own solid, column cut",
                                          ", neighbour rule, column cut"};
    state.SetLabel(std::string(programName(which)) + kShapes[shape] + kStamps[stamp] +
                   (cellIndex == 0 ? ", 0.1 mm" : ", 0.05 mm"));
}

// Every program with its own tools on both grids, one thread and several.
BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4}, {1}, {0}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1}, {1, 4}, {0}, {0}, {0}})
    ->Unit(benchmark::kMillisecond);
// The other shapes, and every shape's column cut on one thread.
BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 1}, {1, 2}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramCut)
    ->ArgsProduct({{0, 1}, {1}, {2, 3}, {0, 1, 2}, {0}})
    ->Unit(benchmark::kMillisecond);

// The least any cut of the program must do: one write per column its footprints lower, each
// column once, in row order, spans of neighbours together (the columns the per-cell brute
// force lowered, each given the height it found there). Arguments: the program, the thread
// count, what is written: 0 one float per column (a height field), 1 one float in each
// column's record (the records' cache lines), 2 the per-cell brute force's own visits, every
// column of every move's footprint box, without its geometry (one thread); then the cell.
// "x_cell" the per-cell brute force's time over the floor's, timed beside it: how far above
// what memory allows the brute force lies; "columns" the columns the program lowers.
void BM_ProgramFloor(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int threads = int(state.range(1));
    const bool records = state.range(2) == 1;
    const bool visits = state.range(2) == 2;
    const int cellIndex = int(state.range(3));
    const BruteForces &brute = bruteForces(which, 0, cellIndex);
    const Program &p = program(which, 0, cellIndex);
    if (brute.perCellTops.empty()) {
        state.SkipWithError("no per-cell brute force for this program");
        return;
    }
    const std::size_t nx = std::size_t(p.data.countX);
    const std::size_t ny = std::size_t(p.data.countY);
    // Per row, the spans [begin, end) of lowered columns.
    std::vector<std::vector<std::array<std::size_t, 2>>> spans(ny);
    std::size_t lowered = 0;
    for (std::size_t y = 0; y < ny; ++y)
        for (std::size_t x = 0; x < nx; ++x) {
            if (!(brute.perCellTops[y * nx + x] < stocksimtest::kStockHeight))
                continue;
            ++lowered;
            auto &row = spans[y];
            if (!row.empty() && row.back()[1] == x)
                row.back()[1] = x + 1;
            else
                row.push_back({x, x + 1});
        }
    std::vector<float> heights(p.data.columns.size(), stocksimtest::kStockHeight);
    // Only the records' floor writes into a copy of the stock's records (some 100 MB at 0.05 mm).
    std::vector<DexelColumn> columns = records ? p.data.columns : std::vector<DexelColumn>();
    double seconds = 0;
    double perCell = 0;
    std::vector<float> tops;
    for (auto _ : state) {
        perCell += timedPerCellBruteForce(p, tops);
        if (visits) {
            heights.assign(heights.size(), stocksimtest::kStockHeight);
            const auto t0 = std::chrono::steady_clock::now();
            perCellBruteForce<false>(p, heights);
            const double floor =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize(heights.data());
            seconds += floor;
            state.SetIterationTime(floor);
            continue;
        }
        const auto t0 = std::chrono::steady_clock::now();
#pragma omp parallel for schedule(static) num_threads(threads)
        for (std::size_t y = 0; y < ny; ++y)
            for (const auto &[begin, end] : spans[y])
                for (std::size_t x = begin; x < end; ++x) {
                    const std::size_t k = y * nx + x;
                    if (records)
                        columns[k].segments[0][1] = tops[k];
                    else
                        heights[k] = tops[k];
                }
        const double floor =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(heights.data());
        benchmark::DoNotOptimize(columns.data());
        seconds += floor;
        state.SetIterationTime(floor);
    }
    state.counters["threads"] = threads;
    state.counters["columns"] = double(lowered);
    state.counters["x_cell"] = perCell / seconds;
    state.counters["cell_ms"] = 1e3 * perCell / double(state.iterations());
    state.counters["floor_ms"] = 1e3 * seconds / double(state.iterations());
    static const char *const kKinds[] = {", height field", ", records", ", footprint visits"};
    state.SetLabel(std::string(programName(which)) + kKinds[state.range(2)] +
                   (cellIndex == 0 ? ", 0.1 mm" : ", 0.05 mm"));
}

BENCHMARK(BM_ProgramFloor)
    ->ArgsProduct({{0, 2, 3}, {1, 4}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFloor)
    ->ArgsProduct({{0, 2, 3}, {1}, {2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_InProgramCut(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int threads = int(state.range(1));
    const bool coldStamps = state.range(2) != 0;
    const int perTick = state.range(3) != 0 ? DexelNS::RenderPacing::kMovesPerTick : 0;
    const BruteForces &brute = bruteForces(which, 0, 0);
    const Program &p = program(which, 0, 0);
    const std::string text = programText(which);
    double seconds = 0;
    double ticks = 0;
    double cpuSeconds = 0;
    // The library's cut of the same program on the same threads and the per-cell brute force,
    // timed again beside each run, so the ratios hold on a machine whose load changes while
    // the benchmarks run.
    double library = 0;
    double perCell = 0;
    std::vector<float> tops;
    CompressData data;
    std::size_t moves = 0;
    // One simulator loading the program again for each run, as the view keeps its own.
    DexelNS::DexelSimulator sim;
    for (auto _ : state) {
        state.PauseTiming();
        if (brute.perCell > 0)
            perCell += timedPerCellBruteForce(p, tops);
        library += timedLibraryCut(p, threads, data);
        benchmark::DoNotOptimize(data.columns.data());
        sim.threadCap = threads;
        sim.load(text, true);
        moves = sim.moves().size();
        if (coldStamps)
            DexelNS::Tool::dropKeptStamps();
        state.ResumeTiming();
        // The tool stamps are made on first use, within the timing, unless kept from before.
        const double c0 = benchclock::processSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (perTick == 0) {
            sim.stepOnce(int(moves));
        } else {
            sim.playing = true;
            for (int tick = 1; sim.playing; ++tick) {
                sim.step(perTick);
                if (tick % DexelNS::RenderPacing::kPlayingEvery == 0 || !sim.playing)
                    benchmark::DoNotOptimize(sim.frameStock().floors);
            }
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sim.stock().floors);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpuSeconds += benchclock::processSeconds() - c0;
        ticks += std::chrono::duration<double>(t1 - t0).count();
    }
    const double each = seconds / double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["x_brute"] = brute.sampled / each;
    if (brute.perCell > 0) {
        state.counters["x_cell"] = perCell / seconds;
        state.counters["x_cell_ticks"] = perCell / ticks;
        state.counters["cell_ms"] = 1e3 * perCell / double(state.iterations());
    }
    state.counters["cut_ms"] = 1e3 * each;
    state.counters["ticks_ms"] = 1e3 * ticks / double(state.iterations());
    state.counters["cut_cpu_ms"] = 1e3 * cpuSeconds / double(state.iterations());
    state.counters["library_ms"] = 1e3 * library / double(state.iterations());
    state.counters["x_library"] = library / seconds;
    state.counters["moves_per_second"] =
        benchmark::Counter(double(moves) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(programName(which)) + ", in-program simulator" +
                   (coldStamps ? ", stamps made" : ", stamps kept") +
                   (perTick ? ", view ticks" : ", one tick"));
}

BENCHMARK(BM_InProgramCut)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4}, {0, 1}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InProgramCut)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4}, {0}, {1}})
    ->Unit(benchmark::kMillisecond);

// The session makes its maps on its own thread: setting the thread count there gives its cut
// the workers of a machine with that many cores, as omp_get_max_threads() is what it asks.
class ThreadCountMaps final : public ToolMapSource
{
public:
    explicit ThreadCountMaps(int threads) : m_threads(threads) {}
    bool buildMaps(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                   const std::atomic<bool> *cancel) override
    {
        omp_set_num_threads(m_threads);
        return m_cpu.buildMaps(request, out, cancel);
    }

private:
    int m_threads;
    CpuToolMapSource m_cpu;
};

// The steady clock, remembering when the session first asked it the time: the run asks as its
// cutting starts, the stock and the maps built.
class CutStartClock final : public SessionClock
{
public:
    TimePoint now() override
    {
        const TimePoint t = m_steady.now();
        TimePoint none{};
        m_first.compare_exchange_strong(none, t);
        return t;
    }
    void waitUntil(std::condition_variable &condition, std::unique_lock<std::mutex> &lock,
                   TimePoint deadline, const std::function<bool()> &done) override
    {
        m_steady.waitUntil(condition, lock, deadline, done);
    }
    TimePoint first() const { return m_first.load(); }

private:
    SteadySessionClock m_steady;
    std::atomic<TimePoint> m_first{TimePoint{}};
};

// The program through DexelMillingSession as the program drives it. Arguments: the program,
// the thread count, the road: 0 the whole program at once in steps of 500 moves (the voxel
// rebuild and the export), 1 the simulation view's run at its fastest preset (64 moves a step
// grown by the session's tuning, no pacing), the deltas taken and acknowledged as they come as
// the view does; then the cell as BM_ProgramCut's. The timing runs from the session's first
// step to its end, the stock settled there, the stock and maps it builds first left out.
// "x_cell" the per-cell brute force's time over that, "library_ms" BM_ProgramCut's cut timed
// beside it and "x_library" its time over the session's. The stock the session leaves must be
// the library's, bit for bit; it is checked on every run.
void BM_SessionCut(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int threads = int(state.range(1));
    const bool view = state.range(2) != 0;
    const int cellIndex = int(state.range(3));
    const float cell = kCells[cellIndex];
    const BruteForces &brute = bruteForces(which, 0, cellIndex);
    const Program &p = program(which, 0, cellIndex);
    double seconds = 0;
    double perCell = 0;
    double library = 0;
    std::vector<float> tops;
    CompressData data;
    std::uint64_t libraryHash = 0;
    for (auto _ : state) {
        if (brute.perCell > 0)
            perCell += timedPerCellBruteForce(p, tops);
        library += timedLibraryCut(p, threads, data);
        if (libraryHash == 0)
            libraryHash = bench::columnsHash(data.columns);
        auto clock = std::make_shared<CutStartClock>();
        DexelMillingSession session(clock, std::make_shared<ThreadCountMaps>(threads));
        if (view) {
            session.StartCNC(p.cnc, cell, 64, 64, false, {});
            session.SetSpeedPreset(DexelMillingSession::SpeedPreset::Factor12);
            session.SetPaused(false);
            std::shared_ptr<const MillingPreviewDelta> delta;
            while (!session.IsFinished()) {
                if (session.TryTakePreviewDelta(delta))
                    session.AcknowledgePreviewDelta(delta->version);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else {
            session.StartCNCFinalResult(p.cnc, cell, 500, 500, false, {});
        }
        session.Wait();
        const auto t1 = std::chrono::steady_clock::now();
        const double cut = std::chrono::duration<double>(t1 - clock->first()).count();
        seconds += cut;
        state.SetIterationTime(cut);
        std::uint64_t hash = 0;
        session.VisitSharedVolumeWithVersion(
            [&](const CompressVolume &v, const MillingProgress &, int) {
                hash = bench::columnsHash(v.columns);
            });
        if (hash != libraryHash) {
            std::fprintf(stderr, "session stock %016llx, library stock %016llx\n",
                         static_cast<unsigned long long>(hash),
                         static_cast<unsigned long long>(libraryHash));
            state.SkipWithError("the session's stock differs from the library's");
            break;
        }
    }
    if (state.iterations() == 0 || seconds <= 0)
        return;
    const double each = seconds / double(state.iterations());
    state.counters["threads"] = threads;
    if (brute.perCell > 0) {
        state.counters["x_cell"] = perCell / seconds;
        state.counters["cell_ms"] = 1e3 * perCell / double(state.iterations());
    }
    state.counters["cut_ms"] = 1e3 * each;
    state.counters["library_ms"] = 1e3 * library / double(state.iterations());
    state.counters["x_library"] = library / seconds;
    state.SetLabel(std::string(programName(which)) + (view ? ", view run" : ", whole program") +
                   (cellIndex == 0 ? ", 0.1 mm" : ", 0.05 mm"));
}

BENCHMARK(BM_SessionCut)
    ->ArgsProduct({{0, 2, 3}, {1, 4}, {0, 1}, {1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program runs its workers (see its main): sleeping as soon as a loop ends, not
    // spinning for a fifth of a second on cores the timed thread and the others need.
    setenv("OMP_WAIT_POLICY", "passive", 0);
    // A second per case unless a minimum time is asked for: a case's own MinTime would
    // override the one given on the command line.
    std::vector<char *> args(argv, argv + argc);
    static char kDefaultMinTime[] = "--benchmark_min_time=1";
    const bool minTimeGiven =
        std::getenv("BENCHMARK_MIN_TIME") != nullptr ||
        std::any_of(args.begin() + 1, args.end(), [](const char *a) {
            return std::strncmp(a, "--benchmark_min_time", 20) == 0;
        });
    if (!minTimeGiven)
        args.insert(args.begin() + 1, kDefaultMinTime);
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

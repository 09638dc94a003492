// The copper cut map of a PCB program on a 100 x 80 mm board: a 0.2 mm end mill isolating 40
// rows of 250 pads (about 10,000 cutting moves), replayed whole onto the 4,000 x 3,200 grid a
// 16,384 texture allows, beside a plain pass that evaluates every cell of each move's bounding
// box (the floor the per-row ranges are measured against), and the cost of going back to a
// move and replaying it again.
//
// Counters: moves_per_second, mm_per_second of cutting path, "x_floor" the plain pass's time
// over the replay's.
#include <simulation/dexel/PcbSurfaceReplay.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace stocksim;

constexpr double kBoardX = 100.0;
constexpr double kBoardY = 80.0;
constexpr double kBoardZ = 1.6;
constexpr float kDepth = 1.5f;

gcode::CncMove boardMove(const char *command, float x, float y, float z)
{
    gcode::CncMove m;
    m.command = gcode::motionOfWord(command).value();
    m.position = {x, y, z};
    return m;
}

std::shared_ptr<const PcbSurfaceProgram> isolationProgram(double &pathMm)
{
    auto p = std::make_shared<PcbSurfaceProgram>();
    // Tool 1 in toolpath 1 throughout.
    p->runs.resize(1);
    p->runs[0].toolNumber = 1;
    p->runs[0].toolpathNumber = 1;
    p->sizeX = kBoardX;
    p->sizeY = kBoardY;
    p->sizeZ = kBoardZ;
    p->maxTextureSize = 16384;
    gcode::CncTool tool;
    tool.number = 1;
    tool.type = "flat end";
    tool.diameter = 0.2f;
    tool.fluteLength = 2;
    tool.buildToolProfile();
    p->tools.emplace(1, tool);
    pathMm = 0;
    // 40 rows of pads: each row one plunge and a zig-zag of 250 short cuts around the pads.
    for (int row = 0; row < 40; ++row) {
        const float y = 2.0f + 1.9f * float(row);
        p->moves.push_back(boardMove("G0", 2.0f, y, 3.0f));
        p->moves.push_back(boardMove("G1", 2.0f, y, kDepth));
        for (int pad = 0; pad < 250; ++pad) {
            const float x = 2.0f + 0.384f * float(pad + 1);
            const float dy = (pad % 2 == 0) ? 0.6f : 0.0f;
            p->moves.push_back(boardMove("G1", x, y + dy, kDepth));
            pathMm += std::hypot(0.384, 0.6);
        }
        p->moves.push_back(boardMove("G0", 98.0f, y, 3.0f));
    }
    return p;
}

// Every cell of each cutting move's box, with the move's full radius, on one flat array: no
// per-row range and no tiles.
double plainPassSeconds(const PcbSurfaceProgram &program, float cell, int columns, int rows)
{
    const double r = 0.1;
    const double reach = r + 4 * cell;
    // The map is made in the timed part, as the replay makes its tiles.
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<float> cells(std::size_t(columns) * std::size_t(rows), 4 * cell);
    for (std::size_t i = 1; i < program.moves.size(); ++i) {
        const gcode::CncMove &a = program.moves[i - 1];
        const gcode::CncMove &b = program.moves[i];
        if (b.command != gcode::CncMotion::G1)
            continue;
        const double x0 = a.position[0], y0 = a.position[1];
        const double dx = b.position[0] - x0, dy = b.position[1] - y0;
        const double m = dx * dx + dy * dy;
        const int c0 = std::max(0, int((std::min(x0, x0 + dx) - reach) / cell));
        const int c1 = std::min(columns, int((std::max(x0, x0 + dx) + reach) / cell) + 1);
        const int r0 = std::max(0, int((std::min(y0, y0 + dy) - reach) / cell));
        const int r1 = std::min(rows, int((std::max(y0, y0 + dy) + reach) / cell) + 1);
        for (int row = r0; row < r1; ++row)
            for (int c = c0; c < c1; ++c) {
                const double u = (c + 0.5) * cell - x0, v = (row + 0.5) * cell - y0;
                const double t = m > 0 ? std::clamp((u * dx + v * dy) / m, 0.0, 1.0) : 0.0;
                const float d = float(std::hypot(u - t * dx, v - t * dy) - r);
                float &stored = cells[std::size_t(row) * std::size_t(columns) + std::size_t(c)];
                stored = std::min(stored, d);
            }
    }
    benchmark::DoNotOptimize(cells.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PcbReplayWholeBoard(benchmark::State &state)
{
    double pathMm = 0;
    const auto program = isolationProgram(pathMm);
    const std::int32_t moves = std::int32_t(program->moves.size());
    double floor = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PcbSurfaceReplay replay(program);
        if (floor == 0)
            floor = plainPassSeconds(*program, replay.cellSize(), replay.columns(), replay.rows());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        replay.advance(moves);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(replay.takeSnapshot());
    }
    const double iterations = double(state.iterations());
    state.counters["moves_per_second"] =
        benchmark::Counter(double(moves) * iterations, benchmark::Counter::kIsRate);
    state.counters["mm_per_second"] =
        benchmark::Counter(pathMm * iterations, benchmark::Counter::kIsRate);
    state.counters["x_floor"] = floor / (seconds / iterations);
}

// Scrubbing back: half the program replayed from the base tiles after the whole was shown.
void BM_PcbReplayBackToTheMiddle(benchmark::State &state)
{
    double pathMm = 0;
    const auto program = isolationProgram(pathMm);
    const std::int32_t moves = std::int32_t(program->moves.size());
    PcbSurfaceReplay replay(program);
    for (auto _ : state) {
        state.PauseTiming();
        replay.advance(moves);
        const auto shown = replay.takeSnapshot();
        benchmark::DoNotOptimize(shown);
        state.ResumeTiming();
        replay.advance(moves / 2);
        benchmark::DoNotOptimize(replay.takeSnapshot());
    }
}

BENCHMARK(BM_PcbReplayWholeBoard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PcbReplayBackToTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

// The in-program dexel simulator: moves cut per second on a pocket program, on a dense 3D
// finishing raster (one thread against four and all) and on a four-axis program meeting 360
// angles, one frame of each OpenCL caster (textured, depth only) at 640 x 480 and of the
// simulator's CPU frame for that viewport (512 x 384), and a program played as the window
// plays it, sending the caster the changed rows or the whole stock.
#include <simulation/dexel/DexelGpuRender.h>
#include <simulation/dexel/DexelSimulator.h>
#include <simulation/dexel/DexelVolumeExport.h>

#include <compute/opencl/ClRuntime.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace DexelNS;

// Rings round a 100 x 60 mm stock with a 6 mm ball nose, as an export writes a pocket.
std::string ringPocket(const char *stock = "length=100|width=60|height=10")
{
    std::string text = std::string(";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|") + stock + "\n"
                       ";@FNK|TOOL|number=2|type=Ball Nose|diameter=6|flutelength=15\n"
                       ";@FNK|END\nG21 G90\nT2 M6\nM3 S12000\nG0 Z5\nG0 X10 Y10\nG1 Z-3 F250\n";
    char line[128];
    for (int ring = 0; ring < 8; ++ring) {
        const int a = 10 + 2 * ring;
        std::snprintf(line, sizeof line, "G1 X%d Y%d F1000\nG1 X%d\nG1 Y%d\nG1 X%d\nG1 Y%d\n", a, a,
                      100 - a, 60 - a, a, a);
        text += line;
    }
    return text;
}

// Straight down over the stock's middle, orthographic, in scene millimetres.
SimCamera topCamera(const DexelSimulator &sim)
{
    const std::array<float, 3> c = sim.volumeCentre();
    SimCamera cam;
    cam.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -c[0], -c[1], -c[2] - 50, 1};
    const float half = 60.0f, n = 1.0f, f = 200.0f;
    cam.projection = {1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (f - n), 0,
                      0,        0, -(f + n) / (f - n), 1};
    cam.viewportWidth = 640;
    cam.viewportHeight = 480;
    cam.perspective = false;
    return cam;
}

void BM_CutMoves(benchmark::State &state)
{
    const std::string program = ringPocket();
    std::size_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DexelSimulator sim;
        sim.load(program, true);
        moves = sim.moves().size();
        state.ResumeTiming();
        sim.stepOnce(int(moves));
        // Read as an export takes it: the columns kept as their tops alone stay so.
        benchmark::DoNotOptimize(sim.stock().floors);
    }
    state.counters["moves/s"] =
        benchmark::Counter(double(moves) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CutMoves)->Unit(benchmark::kMillisecond);

// A 3D finishing raster of a ball nose over the whole 100 x 60 mm stock, rows 0.2 mm apart,
// a point every 0.5 mm on a wavy surface: 60,000 moves cutting from above. Arguments: the
// threads (0 all), the ball (0 a 3 mm one, 1 a 24 mm one, whose ticks are large enough to
// share out) and the ticks (0 the whole program at once, 1 the view's 200 moves a tick).
std::string denseFinishing(bool wide)
{
    std::string text = std::string(";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=100|width=60|"
                                   "height=10\n;@FNK|TOOL|number=1|type=Ball Nose|") +
                       (wide ? "diameter=24|flutelength=40" : "diameter=3|flutelength=15") +
                       "\n;@FNK|END\nG21 G90\nT1 M6\nM3 S12000\nG0 Z5\nG0 X0 Y0\nG1 Z-1 F1000\n";
    char line[96];
    for (int row = 0; row <= 300; ++row) {
        const double y = 0.2 * row;
        for (int step = 0; step <= 200; ++step) {
            const int i = row % 2 == 0 ? step : 200 - step;
            const double x = 0.5 * i;
            const double z = -1.0 - 1.5 * std::abs(std::sin(0.07 * x + 0.11 * y));
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z%.4f\n", x, y, z);
            text += line;
        }
    }
    return text;
}

void BM_DenseFinishing(benchmark::State &state)
{
    const std::string program = denseFinishing(state.range(1) != 0);
    const bool ticks = state.range(2) != 0;
    std::size_t moves = 0;
    // One simulator loading the program again for each run, as the view keeps its own: its
    // workers and the last stock go while the timing waits.
    DexelSimulator sim;
    sim.threadCap = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        sim.load(program, true);
        moves = sim.moves().size();
        state.ResumeTiming();
        if (ticks) {
            sim.playing = true;
            while (sim.playing)
                sim.step(RenderPacing::kMovesPerTick);
        } else {
            sim.stepOnce(int(moves));
        }
        benchmark::DoNotOptimize(sim.stock().floors);
    }
    state.counters["moves/s"] =
        benchmark::Counter(double(moves) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DenseFinishing)
    ->ArgsProduct({{1, 4, 0}, {0, 1}, {0, 1}})
    ->ArgNames({"threads", "wide", "ticks"})
    ->Unit(benchmark::kMillisecond);

// A four-axis program turning a 6 mm flat end through 360 whole degrees while it moves along
// the bar: every move a solid of its own, made when first met. On one thread and on all.
void BM_RotaryAngles(benchmark::State &state)
{
    std::string program = ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=8\n"
                          "T1 M3 S1000\nG0 X0 Y0 Z12 A0\n";
    for (int i = 0; i < 360; ++i)
        program += "G1 X" + std::to_string(i * 0.1) + " Y0 Z8 A" + std::to_string(i) + " F500\n";
    for (auto _ : state) {
        state.PauseTiming();
        DexelSimulator sim;
        sim.threadCap = int(state.range(0));
        sim.gridSize = {38.0f, 0, 0};
        sim.load(program, true);
        state.ResumeTiming();
        sim.runAll();
        benchmark::DoNotOptimize(sim.volume()->columns.data());
    }
}
BENCHMARK(BM_RotaryAngles)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State &state)
{
    const int which = int(state.range(0));
    DexelSimulator sim;
    sim.load(ringPocket(), true);
    sim.stepOnce(int(sim.moves().size()));
    const SimCamera cam = topCamera(sim);
    CompressedVolume &volume = const_cast<CompressedVolume &>(*sim.volume());
    std::vector<float> depth(640 * 480);
    std::vector<float> colour(640 * 480 * 4);
    // The simulator's own frame (0.8 of the viewport at rest) on the CPU.
    sim.cpuRender = true;
    for (auto _ : state) {
        int rc = 0;
        if (which == 0)
            rc = renderGpu(volume, cam.view.data(), cam.projection.data(), depth.data(),
                           colour.data(), 640, 480, 0.1f);
        else if (which == 1)
            rc = renderGpuDepth(volume, cam.view.data(), cam.projection.data(), depth.data(), 640,
                                480, 0.1f);
        else
            rc = sim.renderFrame(cam.view.data(), cam.projection.data(), 640, 480) ? 0 : -1;
        if (rc != 0) {
            state.SkipWithError("the caster failed");
            break;
        }
        benchmark::DoNotOptimize(depth.data());
    }
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Arg(2)->ArgName("textured0_depth1_cpu2")->Unit(
    benchmark::kMillisecond);

// The bench's stock, and a new project's (100 x 100 x 20 mm).
const char *const kPlayStocks[] = {"length=100|width=60|height=10",
                                   "length=100|width=100|height=20"};

// Back and forth along X at 1 mm steps over Y with a 6 mm flat end, 2 mm deep.
std::string zigzag(int length, int width, const char *stock)
{
    std::string text = std::string(";@FNK|STOCK|id=cuboid|") + stock +
                       "\n;@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=15\n"
                       "T1 M3 S12000\nG0 Z5\nG0 X5 Y5\nG1 Z-2 F500\n";
    for (int y = 5; y <= width - 5; ++y)
        text += "G1 Y" + std::to_string(y) + "\nG1 X" + std::to_string(y % 2 ? length - 5 : 5) +
                "\n";
    return text;
}

// Whole play-throughs at the window's 200 moves a tick, a frame every 4th tick while playing
// (the pacing), at half of a 1280 x 960 viewport; the stock's rows tracked or not.
void BM_Play(benchmark::State &state)
{
    const std::string program =
        state.range(0) == 0 ? zigzag(100, 60, kPlayStocks[0]) : zigzag(100, 100, kPlayStocks[1]);
    const bool tracked = state.range(1) != 0;
    int frames = 0;
    double rowsSent = 0;
    int uploads = 0;
    std::size_t rowBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DexelSimulator sim;
        sim.load(program, true);
        CompressedVolume &volume = const_cast<CompressedVolume &>(*sim.volume());
        volume.rowsTracked = tracked;
        rowBytes = std::size_t(volume.width) * sizeof(DexelColumn);
        const SimCamera cam = topCamera(sim);
        const auto frameNow = [&] {
            return sim.renderFrame(cam.view.data(), cam.projection.data(), 1280, 960);
        };
        frameNow();
        const int before = sim.framesRendered();
        CompressedVolume::ChangedRows since{0, 0, false};
        int tick = 0, frame = 0;
        state.ResumeTiming();
        sim.playing = true;
        while (sim.playing) {
            // No camera set: the ticks cut, and the frames come as the pacing would ask.
            sim.step(200);
            if (++tick % 4 != 0 && sim.playing)
                continue;
            // What the colour copy takes: the rows of the ticks since its last upload.
            since.cover(volume.changedRows.begin, volume.changedRows.end);
            const bool wasPlaying = sim.playing;
            sim.playing = true;
            frameNow();
            sim.playing = wasPlaying;
            if (frame++ % 2 == 0) {
                rowsSent += tracked ? double(since.end - since.begin) : double(volume.height);
                ++uploads;
                since = {0, 0, false};
            }
        }
        frames += sim.framesRendered() - before;
        if (sim.renderFailed()) {
            state.SkipWithError("the caster failed");
            break;
        }
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["MB/upload"] = uploads ? rowsSent * double(rowBytes) / uploads / 1e6 : 0.0;
}
BENCHMARK(BM_Play)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"stock", "tracked"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Frames of an unchanged stock: untracked, every second frame sends it whole; tracked, none
// do. Twice the difference is one upload of the whole stock.
void BM_FrameUpload(benchmark::State &state)
{
    DexelSimulator sim;
    sim.load(ringPocket(kPlayStocks[state.range(0)]), true);
    CompressedVolume &volume = const_cast<CompressedVolume &>(*sim.volume());
    volume.rowsTracked = state.range(1) != 0;
    SimCamera cam = topCamera(sim);
    cam.viewportWidth = 1280;
    cam.viewportHeight = 960;
    sim.setCamera(cam);
    sim.playing = true;
    for (auto _ : state)
        if (!sim.renderFrame()) {
            state.SkipWithError("the caster failed");
            break;
        }
    state.counters["MB"] = double(volume.columns.size() * sizeof(DexelColumn)) / 1e6;
}
// One write of `MB` to a device buffer: a whole stock (60 or 100 MB) or a part of one.
void BM_CellWrite(benchmark::State &state)
{
    const std::size_t bytes = std::size_t(state.range(0)) * 1000 * 1000;
    try {
        const simulation::ClRuntime rt;
        const std::vector<std::uint8_t> host(bytes, 7);
        const simulation::ClBuffer buffer =
            rt.createBuffer(CL_MEM_READ_ONLY, bytes, 1, nullptr, "cells");
        for (auto _ : state)
            rt.write(buffer, 0, bytes, host.data(), "cells");
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_CellWrite)->Arg(100)->Arg(60)->Arg(15)->Arg(5)->ArgName("MB")->UseRealTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK(BM_FrameUpload)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"stock", "tracked"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

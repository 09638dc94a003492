// 2D pocket passes (offset rings and zig-zag fill lines) of a large drawn pocket with islands,
// read through the DXF import, beside the region core's plain offset rings of the same region
// in the same run. The pocket is the sheet outline of librecad-data's A2 landscape sheet with
// the marks inside it as islands; the run is skipped with a message when it is not installed.
// Tool radius 3 mm, stepover 2.4 mm, as the pocket tests use.

#include "DrawnOutlines.h"

#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <geometry/ClipperHelper.h>

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

using namespace toolpath;

const char *const kDrawing = "/usr/share/librecad/library/sheets/A2H.dxf";
constexpr double kToolRadius = pipelinetest::kPocketToolRadius;
constexpr double kStepover = pipelinetest::kPocketStepover;

struct Pocket
{
    std::vector<polygon> contours; // outer boundary first
    Polylines rings;
    std::size_t vertices = 0;
};

const Pocket &pocket()
{
    static const Pocket loaded = [] {
        Pocket p;
        if (!QFileInfo::exists(QString::fromUtf8(kDrawing)))
            return p;
        const auto pockets =
            pipelinetest::pocketsWithIslands(pipelinetest::drawingOutlines(kDrawing), 1000.0, 1);
        if (pockets.empty())
            return p;
        for (const pipelinetest::Ring &ring : pockets.front()) {
            p.contours.emplace_back(ring);
            p.rings.push_back(ring);
            p.vertices += ring.size();
        }
        return p;
    }();
    return loaded;
}

bool skipWithoutPocket(benchmark::State &state)
{
    if (!pocket().contours.empty())
        return false;
    state.SkipWithError("librecad-data's A2H.dxf is not installed: no pocket to clear");
    return true;
}

void pocketPasses(benchmark::State &state, std::int32_t mode)
{
    if (skipWithoutPocket(state))
        return;
    const PassRequest request = pipelinetest::drawnPocketRequest(mode);
    std::size_t moves = 0;
    for (auto _ : state) {
        PathHelper helper;
        const std::vector<ToolpathPoint> out =
            helper.generateSupportedPaths(pocket().contours, request);
        moves = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["islands"] = double(pocket().contours.size() - 1);
    state.counters["vertices"] = double(pocket().vertices);
    state.counters["moves"] = double(moves);
}

void BM_PocketOffsetRings(benchmark::State &state)
{
    pocketPasses(state, kOffsetClearingPass);
}
BENCHMARK(BM_PocketOffsetRings)->Unit(benchmark::kMillisecond);

void BM_PocketZigZag(benchmark::State &state)
{
    pocketPasses(state, kZigZagFillPass);
}
BENCHMARK(BM_PocketZigZag)->Unit(benchmark::kMillisecond);

// The anchor: the region core's offset rings of the same region, first at the tool radius
// and then a stepover apart, until nothing is left.
Polylines regionCoreRings()
{
    std::vector<int> flags(pocket().rings.size(), 0);
    flags.front() = 1;
    return Utility::ClipperHelper().contourRings(pocket().rings, flags, 100000, -kStepover,
                                                 -kToolRadius);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ring chains the offset ring passes are cut from, alone: the share of the passes that
// the ring builder takes, with the anchor run in the same iterations. "x_core" is the ring
// chains' time over the anchor's (the goal: at most 2), "cpu_x_core" the same over processor
// time.
void BM_PocketRingChains(benchmark::State &state)
{
    if (skipWithoutPocket(state))
        return;
    RingOffsetSettings settings;
    settings.ringCount = 100000;
    settings.ringSpacing = -kStepover;
    settings.firstOffset = -kToolRadius;
    settings.keepDirection = true;
    double ours = 0.0, core = 0.0, oursCpu = 0.0, coreCpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        PathHelper helper;
        const std::vector<polygon> rings = helper.offsetRings(pocket().contours, settings, 0);
        benchmark::DoNotOptimize(rings.data());
        ours += secondsSince(start);
        oursCpu += double(std::clock() - cpuStart);
        state.PauseTiming();
        const auto coreStart = std::chrono::steady_clock::now();
        const std::clock_t coreCpuStart = std::clock();
        const Polylines anchor = regionCoreRings();
        benchmark::DoNotOptimize(anchor.data());
        core += secondsSince(coreStart);
        coreCpu += double(std::clock() - coreCpuStart);
        state.ResumeTiming();
    }
    state.counters["x_core"] = core > 0.0 ? ours / core : 0.0;
    // The same over the processor time of all threads: the ring chains run parts of a level
    // on the shared workers, the anchor on one thread.
    state.counters["cpu_x_core"] = coreCpu > 0.0 ? oursCpu / coreCpu : 0.0;
}
BENCHMARK(BM_PocketRingChains)->Unit(benchmark::kMillisecond);

void BM_RegionCoreRings(benchmark::State &state)
{
    if (skipWithoutPocket(state))
        return;
    std::size_t rings = 0;
    for (auto _ : state) {
        const Polylines out = regionCoreRings();
        rings = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rings"] = double(rings);
}
BENCHMARK(BM_RegionCoreRings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

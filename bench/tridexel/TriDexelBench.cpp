// Tri-dexel cutting beside the dexel milling simulation on the same real exported program
// (the 3D finishing raster of a 3 mm ball nose over a 40 x 40 x 10 mm stock) and the same cell
// size, timed in the same run; and the whole-stock mesh beside the block delta after a small
// cut; and the in-program dexel simulator beside the tri-dexel cut at its 0.1 mm grid.
//
//   tridexel_bench [benchmark flags]
//
// Arguments: cell size in hundredths of a millimetre, then the OpenMP thread count. Counters:
// moves_per_second (wall time) of the program's moves (the tri-dexel run parses, builds its stock
// and cuts; the dexel run reads, builds its stock and cuts), "cells" the Z columns of the grid.

#include "GeneratedPrograms.h"

#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelMeshing.h>
#include <tridexel/TriDexelProgram.h>
#include <tridexel/TriDexelStock.h>

#include <stocksim/DexelMillingSession.h>

#include <simulation/dexel/DexelSimulator.h>

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace tridexel;

const std::string &program()
{
    static const std::string text = stocksimtest::finishingProgram();
    return text;
}

void TriDexelCutting(benchmark::State &state)
{
    const double cell = double(state.range(0)) / 100.0;
    omp_set_num_threads(int(state.range(1)));
    std::size_t moves = 0, cells = 0;
    for (auto _ : state) {
        const TriDexelProgram p = parseTriDexelProgram(program(), {});
        TriDexelStock stock({p.stockMin, p.stockMax}, cell, p.cylinderStock, {});
        cutTriDexelMoves(stock, p, 0, p.moves.size());
        benchmark::DoNotOptimize(stock.gridZ.dexels.data());
        moves = p.moves.size();
        cells = stock.gridZ.dexels.size();
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(double(moves), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cells"] = double(cells);
}

void DexelCutting(benchmark::State &state)
{
    const float cell = float(state.range(0)) / 100.0f;
    omp_set_num_threads(int(state.range(1)));
    const gcode::CNC cnc = stocksimtest::readProgram(program());
    for (auto _ : state) {
        stocksim::DexelMillingSession session;
        session.StartCNCFinalResult(cnc, cell, 256, 1 << 30, false, {});
        session.Wait();
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(double(cnc.moves.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The same cut in slices of a set number of dexel cells (millions), as the session's worker cuts
// between its looks at the commands: what the slicing costs. Counter: slices_per_second.
void TriDexelCuttingInSlices(benchmark::State &state)
{
    const double cell = double(state.range(0)) / 100.0;
    omp_set_num_threads(int(state.range(1)));
    const double sliceCells = double(state.range(2)) * 1e6;
    const TriDexelProgram p = parseTriDexelProgram(program(), {});
    std::size_t slices = 0;
    for (auto _ : state) {
        TriDexelStock stock({p.stockMin, p.stockMax}, cell, p.cylinderStock, {});
        slices = 0;
        cutTriDexelMovesInSlices(stock, p, 0, p.moves.size(), sliceCells, [&](std::uint64_t) {
            ++slices;
            return false;
        });
        benchmark::DoNotOptimize(stock.gridZ.dexels.data());
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(double(p.moves.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["slices_per_second"] =
        benchmark::Counter(double(slices), benchmark::Counter::kIsIterationInvariantRate);
}

// A slot of 20 moves cut into the finished stock, then meshed whole or by its dirty blocks.
void MeshAfterSmallCut(benchmark::State &state)
{
    const bool blocks = state.range(0) != 0;
    omp_set_num_threads(int(state.range(1)));
    TriDexelLoadOptions options;
    options.blockMeshing = blocks;
    const TriDexelProgram p = parseTriDexelProgram(program(), options);
    TriDexelStock stock({p.stockMin, p.stockMax}, 0.2, p.cylinderStock, options);
    cutTriDexelMoves(stock, p, 0, p.moves.size() - 20);
    if (blocks)
        collectTriDexelMeshDelta(stock, true);
    std::fill(stock.dirtyBlocks.begin(), stock.dirtyBlocks.end(), 0);
    cutTriDexelMoves(stock, p, p.moves.size() - 20, p.moves.size());
    const std::vector<std::uint8_t> dirty = stock.dirtyBlocks;
    std::size_t triangles = 0;
    for (auto _ : state) {
        stock.dirtyBlocks = dirty;
        if (blocks) {
            const TriDexelMeshDelta delta = collectTriDexelMeshDelta(stock, false);
            triangles = 0;
            for (const TriDexelMeshChunk &c : delta.chunks)
                triangles += c.mesh.indices.size() / 3;
        } else {
            triangles = buildTriDexelDualContourMesh(stock).indices.size() / 3;
        }
    }
    state.counters["triangles"] = double(triangles);
}

// The program cut on in chunks of 40 moves from its middle, back to the middle when it ends;
// `settle` makes the mesh kept after the first half and after each return, untimed.
class ChunkedCut
{
public:
    ChunkedCut(double cell, const std::function<void(TriDexelStock &)> &settle)
        : m_program(parseTriDexelProgram(program(), options())),
          m_stock({m_program.stockMin, m_program.stockMax}, cell, m_program.cylinderStock,
                  options()),
          m_middle(m_program.moves.size() / 2), m_at(m_middle), m_settle(settle)
    {
        cutTriDexelMoves(m_stock, m_program, 0, m_at);
        m_settle(m_stock);
    }

    TriDexelStock &stock() { return m_stock; }

    // The next chunk cut; the caller pauses the timing around it.
    void next()
    {
        if (m_at + kChunk > m_program.moves.size()) {
            resetTriDexelStock(m_stock);
            cutTriDexelMoves(m_stock, m_program, 0, m_middle);
            m_at = m_middle;
            m_settle(m_stock);
        }
        cutTriDexelMoves(m_stock, m_program, m_at, m_at + kChunk);
        m_at += kChunk;
    }

private:
    static constexpr std::uint64_t kChunk = 40;
    static TriDexelLoadOptions options()
    {
        TriDexelLoadOptions o;
        o.reuseMeshBlocks = true;
        return o;
    }

    TriDexelProgram m_program;
    TriDexelStock m_stock;
    std::uint64_t m_middle;
    std::uint64_t m_at;
    std::function<void(TriDexelStock &)> m_settle;
};

// The preview's publishes: the program cut on in chunks of 40 moves from its middle, each chunk
// (untimed) followed by the stock's mesh (timed), made again from the kept blocks (reuse 1) or
// whole, the reference, in the same run (reuse 0). Counters: per publish, the blocks the chunk
// marked and the triangles.
void PublishAfterEachChunk(benchmark::State &state)
{
    const bool reuse = state.range(0) != 0;
    const double cell = double(state.range(1)) / 100.0;
    omp_set_num_threads(int(state.range(2)));
    TriDexelMeshCache cache;
    ChunkedCut cut(cell,
                   [&cache](TriDexelStock &s) { buildTriDexelDualContourMeshReusing(s, cache); });
    TriDexelStock &stock = cut.stock();
    std::size_t triangles = 0, dirty = 0, publishes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cut.next();
        dirty += std::size_t(std::count(stock.dirtyBlocks.begin(), stock.dirtyBlocks.end(), 1));
        ++publishes;
        state.ResumeTiming();
        if (reuse) {
            triangles = buildTriDexelDualContourMeshReusing(stock, cache).indices.size() / 3;
        } else {
            triangles = buildTriDexelDualContourMesh(stock).indices.size() / 3;
            std::fill(stock.dirtyBlocks.begin(), stock.dirtyBlocks.end(), 0);
        }
    }
    state.counters["dirty_blocks"] = double(dirty) / double(std::max<std::size_t>(publishes, 1));
    state.counters["blocks"] = double(stock.dirtyBlocks.size());
    state.counters["triangles"] = double(triangles);
}

// The preview's drawn stock at the same publishes: the blocks' pieces kept, thinned to the
// budget (thousands of triangles) when over it, and flattened, as the worker hands them to the
// window. Counters: the triangles of the last publish's pieces, and what the cache holds after
// it in MB: the pieces, their thinned copies, the boxes they are thinned by, the flattened ones.
void PublishDrawnAfterEachChunk(benchmark::State &state)
{
    const std::size_t budget = std::size_t(state.range(0)) * 1000;
    const double cell = double(state.range(1)) / 100.0;
    omp_set_num_threads(int(state.range(2)));
    TriDexelMeshCache cache;
    ChunkedCut cut(cell, [&cache, budget](TriDexelStock &s) {
        buildTriDexelDrawnStockReusing(s, cache, budget);
    });
    std::size_t floats = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cut.next();
        state.ResumeTiming();
        const TriDexelDrawnStock drawn = buildTriDexelDrawnStockReusing(cut.stock(), cache, budget);
        floats = 0;
        for (const auto &piece : drawn.pieces)
            floats += piece ? piece->size() : 0;
    }
    const TriDexelMeshCacheBytes held = triDexelMeshCacheBytes(cache);
    const auto mb = [](std::size_t bytes) { return double(bytes) / (1024.0 * 1024.0); };
    state.counters["triangles"] = double(floats / 18);
    state.counters["pieces_mb"] = mb(held.pieces);
    state.counters["thinned_mb"] = mb(held.thinned);
    state.counters["boxes_mb"] = mb(held.boxes);
    state.counters["flat_mb"] = mb(held.flattened);
}

// The in-program dexel simulator on the same program: its grid is fixed at 0.1 mm, the
// tri-dexel runs at that cell beside it. Loading, tool solids and cutting, as runAll does.
void InProgramDexelSimulator(benchmark::State &state)
{
    std::size_t moves = 0;
    for (auto _ : state) {
        DexelNS::DexelSimulator sim;
        sim.load(program(), true);
        sim.runAll();
        moves = sim.moves().size();
        benchmark::DoNotOptimize(sim.volume());
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(double(moves), benchmark::Counter::kIsIterationInvariantRate);
}

// The tri-dexel and dexel cuts run over the same cell sizes (hundredths of a millimetre) and
// thread counts.
void cellsAndThreads(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"cell", "threads"});
    for (const int cell : {20, 60})
        for (const int threads : {1, 4})
            b->Args({cell, threads});
}

} // namespace

BENCHMARK(TriDexelCutting)->Apply(cellsAndThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DexelCutting)->Apply(cellsAndThreads)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InProgramDexelSimulator)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TriDexelCutting)
    ->ArgNames({"cell", "threads"})
    ->Args({10, 1})
    ->Args({10, 4})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TriDexelCuttingInSlices)
    ->ArgNames({"cell", "threads", "megacells"})
    ->ArgsProduct({{20, 60}, {4}, {1 << 30, 16, 4, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MeshAfterSmallCut)
    ->ArgNames({"blocks", "threads"})
    ->Args({0, 4})
    ->Args({1, 4})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(PublishAfterEachChunk)
    ->ArgNames({"reuse", "cell", "threads"})
    ->ArgsProduct({{0, 1}, {10}, {4}})
    ->Iterations(40)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Under the preview's budget of 1.5 million triangles, and over a tenth of it.
BENCHMARK(PublishDrawnAfterEachChunk)
    ->ArgNames({"budget_k", "cell", "threads"})
    ->ArgsProduct({{1500, 150}, {10}, {4}})
    ->Iterations(40)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

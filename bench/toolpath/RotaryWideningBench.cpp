// The rotary relief's tool widening of a bar with an off-centre, concave relief, beside the
// tests' full scan of the same grid. The counters give cells per second and how many cells the
// two widen differently (zero when the fast one is right).

#include "RotaryWideningOracle.h"

#include <toolpath/heightmap/FBVH.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int kColumns = 240;
constexpr int kRows = 80;
using rotarywideningoracle::kNoPart;

struct Tool
{
    std::int32_t profile;
    float width;
    float angle;
    float tipRadius;
    float taperHeight;
};

const Tool kTools[] = {
    {fbvh::FlatEnd, 6.0f, 0.0f, 0.0f, 10.0f},
    {fbvh::ConeWithFlatTip, 6.0f, 60.0f, 0.1f, 10.0f},
    {fbvh::BallEnd, 4.0f, 0.0f, 0.0f, 10.0f},
};

void setUp(fbvh::FBVH &g, const Tool &tool)
{
    rotarywideningoracle::setUpWidening(g, kRows, tool.profile, tool.width, tool.angle,
                                        tool.tipRadius, tool.taperHeight);
}

// A bar turned off the axis with a dish cut in one side and a neck near the axis, empty ends.
fbvh::HeightGrid part()
{
    fbvh::HeightGrid grid(kColumns, kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const double a = 6.283185307179586 * c / kColumns;
            double rho = 5.0 + 2.5 * std::cos(a - 0.7) + 0.3 * std::sin(5.0 * a + 0.2 * r);
            const double dish = std::hypot(a - 3.5, 0.08 * (r - 40));
            if (dish < 1.0)
                rho -= 2.0 * (1.0 - dish * dish);
            if (std::abs(r - 25) < 3)
                rho = 1.0 + 0.4 * std::cos(3.0 * a);
            const bool none = r < 4 || r >= kRows - 4;
            grid.setCell(c, r, {float(r), float(c), none ? kNoPart : float(10.0 - rho)});
        }
    return grid;
}

int differing(const fbvh::HeightGrid &a, const fbvh::HeightGrid &b)
{
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            n += a.cellAt(c, r) != b.cellAt(c, r) ? 1 : 0;
    return n;
}

void BM_Widening(benchmark::State &state)
{
    fbvh::FBVH g;
    setUp(g, kTools[state.range(0)]);
    const fbvh::HeightGrid grid = part();
    fbvh::HeightGrid out(kColumns, kRows);
    for (auto _ : state) {
        g.widenRotaryGrid(grid, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cells/s"] = benchmark::Counter(double(kColumns) * kRows * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["differing"] = differing(out, rotarywideningoracle::widenByFullScan(g, grid));
}

void BM_FullScan(benchmark::State &state)
{
    fbvh::FBVH g;
    setUp(g, kTools[state.range(0)]);
    const fbvh::HeightGrid grid = part();
    for (auto _ : state) {
        fbvh::HeightGrid out = rotarywideningoracle::widenByFullScan(g, grid);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cells/s"] = benchmark::Counter(double(kColumns) * kRows * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Widening)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FullScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();

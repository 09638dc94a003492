// Fill lines over a region with islands: the swept lines with their edges bucketed per line,
// beside asking each line that meets the region for its crossings with every edge, as a
// plain hatch does. Both give the same crossings; the ratio is what the bucketing saves as
// the step shrinks and the islands multiply.

#include <toolpath/path/ContourIntersections.h>
#include <toolpath/path/FillLines.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using toolpath::polygon;

// A wavy outer boundary of radius about 100 mm with a square grid of round islands inside,
// each ring of 48 points; fixed, no random seed. One region contour, pieces joined by flags.
polygon regionWithIslands(int islandsPerSide)
{
    polygon region;
    const int outerPoints = 2000;
    std::vector<glm::dvec2> outer;
    for (int i = 0; i <= outerPoints; ++i) {
        const double a = 2.0 * M_PI * (i % outerPoints) / outerPoints;
        const double r = 100.0 + 6.0 * std::sin(7.0 * a) + 2.0 * std::sin(53.0 * a);
        outer.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    region.appendPoints(outer, false);
    const double pitch = 120.0 / std::max(1, islandsPerSide);
    for (int i = 0; i < islandsPerSide; ++i) {
        for (int j = 0; j < islandsPerSide; ++j) {
            const glm::dvec2 centre(-60.0 + pitch * (i + 0.5), -60.0 + pitch * (j + 0.5));
            std::vector<glm::dvec2> island;
            for (int k = 0; k <= 48; ++k) {
                const double a = 2.0 * M_PI * (k % 48) / 48.0;
                island.push_back(centre + 0.3 * pitch * glm::dvec2(std::cos(a), std::sin(a)));
            }
            region.appendPoints(island, false);
        }
    }
    return region;
}

double stepOf(const benchmark::State &state)
{
    return double(state.range(0)) / 100.0;
}

void countCrossings(benchmark::State &state, const toolpath::ScanLines &lines)
{
    std::size_t crossings = 0;
    for (const toolpath::ScanLine &line : lines)
        crossings += line.size();
    state.counters["lines"] = double(lines.size());
    state.counters["crossings"] = double(crossings);
}

void BM_FillLines_Sweep(benchmark::State &state)
{
    const polygon region = regionWithIslands(int(state.range(1)));
    toolpath::ScanLines lines;
    for (auto _ : state) {
        lines = toolpath::parallelFillLines(region, 30.0, stepOf(state));
        benchmark::DoNotOptimize(lines.data());
    }
    countCrossings(state, lines);
    state.counters["edges"] = double(region.points.size());
}

// Every line position of the sweep across the region's extent, each cut by every edge.
void BM_FillLines_EachLineAlone(benchmark::State &state)
{
    const polygon region = regionWithIslands(int(state.range(1)));
    const double c = std::cos(30.0 / 180.0 * M_PI);
    const double s = std::sin(30.0 / 180.0 * M_PI);
    toolpath::ScanLines lines;
    for (auto _ : state) {
        lines.clear();
        float t = -5000.0f;
        do {
            if (std::fabs(double(t)) <= 110.0) {
                std::vector<glm::dvec2> points;
                if (toolpath::intersectSegment(region, t * s - 5000 * c, t * c + 5000 * s,
                                               t * s + 5000 * c, t * c - 5000 * s, points) &&
                    !points.empty())
                    lines.push_back(std::move(points));
            }
            t = float(double(t) + stepOf(state));
        } while (t < 5000.0f);
        benchmark::DoNotOptimize(lines.data());
    }
    countCrossings(state, lines);
    state.counters["edges"] = double(region.points.size());
}

// Step in hundredths of a millimetre, islands per side of the grid.
void fillArgs(benchmark::internal::Benchmark *b)
{
    for (int islands : {0, 10, 20})
        for (int step : {200, 50, 10})
            b->Args({step, islands});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FillLines_Sweep)->Apply(fillArgs);
BENCHMARK(BM_FillLines_EachLineAlone)->Apply(fillArgs);

BENCHMARK_MAIN();

// The 2D segment fitter and the arc fitter on a million path points beside a plain
// Douglas-Peucker of the same points at the same 0.01 mm, in one run, with the heap peak of
// each. The input is fixed: a seeded chain of straight runs and arcs of 2 to 50 mm radius in
// both senses, sampled every 0.2 to 1 mm with 0.1 micrometre of noise, like sampled outlines.
// The contour set's window fit, whose cost grows with the square of the run length, runs on
// the first 10 thousand of those points beside the segment fitter on the same points; the
// fitted offset rings of a rounded rectangle run on 1, 2 and 8 threads.

#include <toolpath/fitting/ArcFitter.h>
#include <toolpath/fitting/ArcGeometry.h>
#include <toolpath/fitting/SegmentFitter.h>
#include <toolpath/path/ContourSet.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <HeapPeak.h>

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kPoints = 1000000;
constexpr double kPi = 3.14159265358979323846;

// Built on the first call and kept until the program ends. The benchmarks fetch the points before
// they open a heap window, so the input counts neither in their time nor in their peak.
const std::vector<glm::dvec2> &pathPoints()
{
    static const std::vector<glm::dvec2> points = [] {
        // All draws come from this one generator, so adding, removing or reordering a draw changes
        // the points after it, and figures from before and after no longer compare.
        std::mt19937 rng(36);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::uniform_real_distribution<double> noise(-0.0001, 0.0001);
        std::vector<glm::dvec2> p;
        p.reserve(kPoints);
        glm::dvec2 at(0.0);
        double heading = 0.0;
        // The noise goes onto the stored point only; at and heading follow the exact path, so it
        // does not build up along the chain.
        auto put = [&](const glm::dvec2 &q) { p.push_back(q + glm::dvec2(noise(rng), noise(rng))); };
        while (p.size() < kPoints) {
            const double step = 0.2 + 0.8 * unit(rng);
            if (unit(rng) < 0.4) {
                // Between 5 and 44 points, as unit stays below 1.
                const int n = 5 + int(unit(rng) * 40);
                for (int k = 0; k < n; ++k) {
                    at += step * glm::dvec2(std::cos(heading), std::sin(heading));
                    put(at);
                }
                heading += (unit(rng) - 0.5) * 2.0; // a corner
            } else {
                const double radius = 2.0 + 48.0 * unit(rng);
                const double sense = unit(rng) < 0.5 ? 1.0 : -1.0;
                const double sweep = (20.0 + 250.0 * unit(rng)) * kPi / 180.0;
                // The normal points left of the heading, so the centre lies left for sense 1 and
                // right for -1, and the arc leaves tangent to the path. From (0, 0) with heading
                // 0, radius 10 and sense 1 the centre is (0, 10) and from is -90 degrees.
                const glm::dvec2 normal(-std::sin(heading), std::cos(heading));
                const glm::dvec2 centre = at + sense * radius * normal;
                const double from = std::atan2(at.y - centre.y, at.x - centre.x);
                // Radius 10 over 90 degrees is 15.7 long, which a step of 0.5 cuts into 31 points.
                // The lower bound serves short arcs: radius 2 over 20 degrees is 0.7 long, and a
                // step near 1 would give none.
                const int n = std::max(3, int(sweep * radius / step));
                // Starts at 1 because k = 0 is the place where the path already stands.
                for (int k = 1; k <= n; ++k) {
                    const double a = from + sense * sweep * k / n;
                    put(centre + radius * glm::dvec2(std::cos(a), std::sin(a)));
                }
                at = centre + radius * glm::dvec2(std::cos(from + sense * sweep),
                                                  std::sin(from + sense * sweep));
                // Turned by the signed sweep, the heading is the tangent at the arc's end, so the
                // next piece goes on without a corner.
                heading += sense * sweep;
            }
        }
        // The last run or arc may overshoot, and the cut leaves exactly kPoints.
        p.resize(kPoints);
        return p;
    }();
    return points;
}

// Reports kPoints as the input size, so it suits only benchmarks that run on the whole path; the
// 10k ones set their own counters.
void setCounters(benchmark::State &state, std::size_t pieces, std::size_t kept, double peak)
{
    state.counters["points"] = double(kPoints);
    state.counters["pieces"] = double(pieces);
    state.counters["points_kept"] = double(kept);
    state.counters["peak_MB"] = peak;
}

void SegmentFitterFit(benchmark::State &state)
{
    const std::vector<glm::dvec2> &points = pathPoints();
    std::size_t pieces = 0, kept = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t start = benchheap::startHeapPeak();
        const toolpath::SegmentFitter::Result r = toolpath::SegmentFitter::fit(points);
        // Read while r is alive, so the peak includes the result itself. The highest of the
        // iterations is reported, while pieces and kept are those of the last one.
        peak = std::max(peak, benchheap::heapPeakMB(start));
        pieces = r.size();
        kept = 0;
        // The cast to FitSegLine relies on kind 1. Such a piece counts with all the points it
        // holds, any other with 2.
        for (const auto &s : r)
            kept += s->kind == 1 ? static_cast<const toolpath::FitSegLine &>(*s).points.size() : 2;
        benchmark::DoNotOptimize(r.data());
    }
    setCounters(state, pieces, kept, peak);
}

// A single-precision copy with z = 0 for the functions of ArcFitter. Callers make it ahead of
// their loop, which keeps the conversion out of the timing and the heap window.
toolpath::ArcFitter::Points floatPoints()
{
    toolpath::ArcFitter::Points p;
    p.reserve(kPoints);
    for (const glm::dvec2 &q : pathPoints())
        p.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y), 0.0f);
    return p;
}

void ArcFitterFitArcs(benchmark::State &state)
{
    const toolpath::ArcFitter::Points points = floatPoints();
    std::size_t pieces = 0, kept = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t start = benchheap::startHeapPeak();
        const auto r = toolpath::ArcFitter::fitArcs(points, toolpath::kPlanarZLimit);
        peak = std::max(peak, benchheap::heapPeakMB(start));
        pieces = r.size();
        kept = 0;
        // The same rule as for the segment fitter, 2 for an arc and the stored points otherwise,
        // so that points_kept can be compared.
        for (const auto &s : r)
            kept += toolpath::isArc(s) ? 2 : s.polyline_point.size();
        benchmark::DoNotOptimize(r.data());
    }
    setCounters(state, pieces, kept, peak);
}

// The anchor: lines only, no arc.
void DouglasPeucker(benchmark::State &state)
{
    const toolpath::ArcFitter::Points points = floatPoints();
    std::size_t kept = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t start = benchheap::startHeapPeak();
        const auto r = toolpath::ArcFitter::simplifyPolyline(points, 0.01);
        peak = std::max(peak, benchheap::heapPeakMB(start));
        kept = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    // The whole simplified line counts as one piece.
    setCounters(state, 1, kept, peak);
}

// Must not exceed kPoints, since firstPoints copies this many from the front of the path.
constexpr std::size_t kWindowFitPoints = 10000;

std::vector<glm::dvec2> firstPoints()
{
    const std::vector<glm::dvec2> &all = pathPoints();
    return std::vector<glm::dvec2>(all.begin(), all.begin() + kWindowFitPoints);
}

void ContourSetFitSegments10k(benchmark::State &state)
{
    const std::vector<glm::dvec2> points = firstPoints();
    std::size_t arcs = 0;
    for (auto _ : state) {
        // A new set for each iteration, so that no pass starts with the moves of an earlier one.
        toolpath::ContourSet set;
        arcs = set.fitSegments(points, gcode::CutHeights{5.0, -1.0}).arcs.size();
        benchmark::DoNotOptimize(set.moves.data());
    }
    state.counters["points"] = double(kWindowFitPoints);
    state.counters["arcs"] = double(arcs);
}

void SegmentFitterFit10k(benchmark::State &state)
{
    const std::vector<glm::dvec2> points = firstPoints();
    std::size_t arcs = 0;
    for (auto _ : state) {
        const toolpath::SegmentFitter::Result r = toolpath::SegmentFitter::fit(points);
        arcs = 0;
        // Whatever is not of kind 1 counts as an arc, which gives the figure to hold against the
        // arcs of the window fit.
        for (const auto &s : r)
            arcs += s->kind == 1 ? 0 : 1;
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["points"] = double(kWindowFitPoints);
    state.counters["arcs"] = double(arcs);
}

// A 300 x 200 rectangle with corners of radius 40, sampled every degree: rings 0.5 mm apart.
void FittedOffsetRings(benchmark::State &state)
{
    std::vector<glm::dvec2> p;
    const glm::dvec2 centres[4] = {{260, 40}, {260, 160}, {40, 160}, {40, 40}};
    // Corner 0 turns from -90 to 0 degrees about (260, 40), from (260, 0) to (300, 40), and corner
    // 1 begins at (300, 160). The straight sides are the gaps between corners, so the contour has
    // 4 x 91 = 364 points.
    for (int corner = 0; corner < 4; ++corner)
        for (int deg = 0; deg <= 90; ++deg) {
            const double a = (corner * 90 - 90 + deg) * kPi / 180.0;
            p.push_back(centres[corner] + 40.0 * glm::dvec2(std::cos(a), std::sin(a)));
        }
    const toolpath::polygon contour(p);
    toolpath::PassRequest request;
    request.mode = toolpath::kOffsetClearingPass;
    request.fillStep = 0.5;
    request.contourOffset = 1.0;
    request.passZ = -1.0;
    // The setting outlasts this function and holds until the next call, so it also applies to
    // parallel regions that this thread opens later.
    omp_set_num_threads(int(state.range(0)));
    std::size_t moves = 0;
    for (auto _ : state) {
        toolpath::PathHelper helper;
        moves = helper.contourPasses(contour, request).size();
        benchmark::DoNotOptimize(helper.gcodeLines.data());
    }
    state.counters["threads"] = double(state.range(0));
    state.counters["moves"] = double(moves);
}

} // namespace

// The fixed count replaces the library's own choice by running time: each benchmark makes three
// timed passes. For the offset rings, Arg is the number of threads read through state.range(0).
BENCHMARK(ContourSetFitSegments10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SegmentFitterFit10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FittedOffsetRings)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(2)->Arg(8);
BENCHMARK(SegmentFitterFit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ArcFitterFitArcs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DouglasPeucker)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

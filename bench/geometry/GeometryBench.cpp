// Offsets and unions through the clipping adapter (Clip::) beside the polyclipping engine
// called directly on the same rings at the same integer scale. The adapter adds coordinate
// checks and scaling, the automatic arc tolerance and the pass that makes every result a
// valid polygon set; the ratio of each pair is its overhead. The parallel union runs beside
// the serial union. The large union and offset time the adapter and the plain engine in the
// same iterations and report the ratio as a counter; the large union with holes also runs
// beside Boost.Geometry's union of the same squares.

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>

#include <benchmark/benchmark.h>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <EnginePaths.h>

#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Fixed input: a deterministic scatter of star-shaped rings (no random seed from the clock).
Clip::PathsD starRings(int count, int points, std::uint32_t seed = 12345u)
{
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    Clip::PathsD rings;
    for (int r = 0; r < count; ++r) {
        const double cx = next() * 200.0;
        const double cy = next() * 200.0;
        const double radius = 2.0 + next() * 6.0;
        Clip::PathD ring;
        for (int i = 0; i < points; ++i) {
            const double a = 2.0 * M_PI * i / points;
            const double rr = radius * (i % 2 == 0 ? 1.0 : 0.6);
            ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

const Clip::PathsD &unionInput()
{
    static const Clip::PathsD rings = starRings(2000, 24);
    return rings;
}

const Clip::PathsD &offsetInput()
{
    static const Clip::PathsD rings = Clip::Union(starRings(300, 24), Clip::FillRule::NonZero, 4);
    return rings;
}

void UnionAdapter(benchmark::State &state)
{
    const Clip::PathsD &in = unionInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(Clip::Union(in, Clip::FillRule::NonZero, 4));
}

void UnionClipper1(benchmark::State &state)
{
    // The adapter's own scale and conversions are part of what it costs, so the direct run
    // also starts from doubles and ends in doubles.
    const Clip::PathsD &in = unionInput();
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(benchengine::enginePaths(in, 16384.0), ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        Clip::PathsD back;
        for (const ClipperLib::Path &p : out) {
            Clip::PathD q;
            for (const ClipperLib::IntPoint &pt : p)
                q.push_back({static_cast<double>(pt.X) / 16384.0, static_cast<double>(pt.Y) / 16384.0});
            back.push_back(std::move(q));
        }
        benchmark::DoNotOptimize(back);
    }
}

void OffsetAdapter(benchmark::State &state)
{
    const Clip::PathsD &in = offsetInput();
    const double delta = -static_cast<double>(state.range(0)) / 10.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Clip::InflatePaths(in, delta, Clip::JoinType::Round,
                                                    Clip::EndType::Polygon, 2.0, 4));
}

void OffsetClipper1(benchmark::State &state)
{
    const Clip::PathsD &in = offsetInput();
    const double delta = -static_cast<double>(state.range(0)) / 10.0 * 10000.0;
    // The same arc tolerance the adapter picks for this delta.
    const double tolerance = std::log10(2.0 + std::fabs(delta)) * 0.25;
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset(2.0, tolerance);
        offset.AddPaths(benchengine::enginePaths(in, 10000.0), ClipperLib::jtRound,
                        ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        offset.Execute(out, delta);
        Clip::PathsD back;
        for (const ClipperLib::Path &p : out) {
            Clip::PathD q;
            for (const ClipperLib::IntPoint &pt : p)
                q.push_back({static_cast<double>(pt.X) / 10000.0, static_cast<double>(pt.Y) / 10000.0});
            back.push_back(std::move(q));
        }
        benchmark::DoNotOptimize(back);
    }
}

Polylines unionPolylines()
{
    Polylines out;
    for (const Clip::PathD &p : unionInput()) {
        Polyline q;
        for (const Clip::PointD &pt : p)
            q.emplace_back(pt.x, pt.y);
        out.push_back(std::move(q));
    }
    return out;
}

void ParallelUnion(benchmark::State &state)
{
    const Polylines in = unionPolylines();
    Utility::ClipperHelper helper;
    for (auto _ : state)
        benchmark::DoNotOptimize(helper.unionPolylinesParallel(in, static_cast<unsigned>(state.range(0))));
}

// A wavy ring of the given number of points: smooth and simple, so that offsets of it keep
// their size.
Clip::PathD wavyRing(int points)
{
    Clip::PathD ring;
    ring.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double a = 2.0 * M_PI * i / points;
        const double r = 100.0 + 2.0 * std::sin(60.0 * a);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return ring;
}

Clip::PathsD fromEngine(const ClipperLib::Paths &paths, double scale)
{
    Clip::PathsD back;
    back.reserve(paths.size());
    for (const ClipperLib::Path &p : paths) {
        Clip::PathD q;
        q.reserve(p.size());
        for (const ClipperLib::IntPoint &pt : p)
            q.push_back({static_cast<double>(pt.X) / scale, static_cast<double>(pt.Y) / scale});
        back.push_back(std::move(q));
    }
    return back;
}

double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

template<typename Adapter, typename Engine>
void timePair(benchmark::State &state, Adapter adapter, Engine engine)
{
    double adapterTotal = 0.0;
    double engineTotal = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(adapter());
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine());
        const auto t2 = std::chrono::steady_clock::now();
        adapterTotal += seconds(t0, t1);
        engineTotal += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineTotal / n * 1000.0;
    state.counters["ratio"] = engineTotal > 0.0 ? adapterTotal / engineTotal : 0.0;
}

// A grid of side x side squares of 4 points (25,000 by default), side length size on a pitch
// of 1 mm.
Clip::PathsD squareGrid(double offset, double size, int side = 158)
{
    Clip::PathsD squares;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double x = i + offset, y = j + offset;
            squares.push_back({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
        }
    return squares;
}

// 100k + 100k points through the adapter (valid output) against the engine's plain run on
// the same scaled integers, with a grid shifted by half the pitch: squares side by side (as
// the pieces of a copper pour) merge into one ring; smaller ones leave a hole in every cell
// and a result as large as the input.
void LargeUnionVsEngine(benchmark::State &state)
{
    const double size = static_cast<double>(state.range(0)) / 10.0;
    const Clip::PathsD a = squareGrid(0.0, size);
    const Clip::PathsD b = squareGrid(0.5, size);
    timePair(
        state, [&] { return Clip::Union(a, b, Clip::FillRule::NonZero, 4); },
        [&] {
            // The adapter's settings but for the strictly simple one.
            ClipperLib::Clipper clipper;
            clipper.PreserveCollinear(true);
            clipper.AddPaths(benchengine::enginePaths(a, 16384.0), ClipperLib::ptSubject, true);
            clipper.AddPaths(benchengine::enginePaths(b, 16384.0), ClipperLib::ptClip, true);
            ClipperLib::Paths out;
            clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero,
                            ClipperLib::pftNonZero);
            return fromEngine(out, 16384.0);
        });
}

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;
using BgMultiPolygon = bg::model::multi_polygon<BgPolygon>;

BgMultiPolygon toBoost(const Clip::PathsD &squares)
{
    BgMultiPolygon out;
    out.reserve(squares.size());
    for (const Clip::PathD &square : squares) {
        BgPolygon polygon;
        for (const Clip::PointD &p : square)
            polygon.outer().push_back({p.x, p.y});
        bg::correct(polygon);
        out.push_back(std::move(polygon));
    }
    return out;
}

// The union with a hole in every cell against Boost.Geometry's union of the same squares
// (squares apart within each grid, so both inputs are valid multi-polygons), from doubles to
// doubles as the adapter runs, on grids of the given side. Boost.Geometry places every hole
// by testing it against the outer ring, so its time grows with the square of the grid: the
// full 100k + 100k points take it minutes, and a fixed count of iterations keeps the
// reference, the slow side, from being run many times.
void LargeUnionVsBoostGeometry(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    const Clip::PathsD a = squareGrid(0.0, 0.8, side);
    const Clip::PathsD b = squareGrid(0.5, 0.8, side);
    std::size_t rings = 0;
    timePair(
        state, [&] { return Clip::Union(a, b, Clip::FillRule::NonZero, 4); },
        [&] {
            BgMultiPolygon out;
            bg::union_(toBoost(a), toBoost(b), out);
            rings = out.size();
            return out;
        });
    state.counters["boost_polygons"] = static_cast<double>(rings);
}

// A 100k-point ring offset inwards and outwards, against the engine's offset alone.
void LargeOffsetVsEngine(benchmark::State &state)
{
    const Clip::PathsD in{wavyRing(100000)};
    const double delta = static_cast<double>(state.range(0)) / 10.0;
    const double tolerance = std::log10(2.0 + std::fabs(delta * 10000.0)) * 0.25;
    timePair(
        state,
        [&] {
            return Clip::InflatePaths(in, delta, Clip::JoinType::Round, Clip::EndType::Polygon,
                                      2.0, 4);
        },
        [&] {
            ClipperLib::ClipperOffset offset(2.0, tolerance);
            offset.AddPaths(benchengine::enginePaths(in, 10000.0), ClipperLib::jtRound,
                            ClipperLib::etClosedPolygon);
            ClipperLib::Paths out;
            offset.Execute(out, delta * 10000.0);
            return fromEngine(out, 10000.0);
        });
}

} // namespace

BENCHMARK(LargeUnionVsEngine)->Arg(10)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(LargeUnionVsBoostGeometry)
    ->Arg(40)
    ->Arg(79)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(LargeOffsetVsEngine)->Arg(-2)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(UnionAdapter)->Unit(benchmark::kMillisecond);
BENCHMARK(UnionClipper1)->Unit(benchmark::kMillisecond);
BENCHMARK(OffsetAdapter)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(OffsetClipper1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ParallelUnion)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

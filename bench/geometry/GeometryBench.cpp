// Offsets and unions through the clipping adapter (Clip::) beside the polyclipping engine
// called directly on the same rings at the same integer scale. The adapter adds coordinate
// checks and scaling, the automatic arc tolerance and a strictly simple clean-up pass; the
// ratio of each pair is its overhead. The parallel union runs beside the serial union.

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Fixed input: a deterministic scatter of star-shaped rings (no random seed from the clock).
Clip::PathsD starRings(int count, int points)
{
    std::uint32_t state = 12345u;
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

ClipperLib::Paths toEngine(const Clip::PathsD &paths, double scale)
{
    ClipperLib::Paths out;
    for (const Clip::PathD &p : paths) {
        ClipperLib::Path q;
        for (const Clip::PointD &pt : p)
            q.emplace_back(static_cast<ClipperLib::cInt>(std::round(pt.x * scale)),
                           static_cast<ClipperLib::cInt>(std::round(pt.y * scale)));
        out.push_back(std::move(q));
    }
    return out;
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
        clipper.AddPaths(toEngine(in, 16384.0), ClipperLib::ptSubject, true);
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
        offset.AddPaths(toEngine(in, 10000.0), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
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

} // namespace

BENCHMARK(UnionAdapter)->Unit(benchmark::kMillisecond);
BENCHMARK(UnionClipper1)->Unit(benchmark::kMillisecond);
BENCHMARK(OffsetAdapter)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(OffsetClipper1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ParallelUnion)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

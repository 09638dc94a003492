// The polyline offset and the island offsetter beside the region core's InflatePaths of the
// same rings (round joins, the arcs of the source sampled at 2 degrees), on a large synthetic
// outline and on the closed outlines of the librecad-data drawing library. The offsets differ
// in kind: ours keeps true arcs, the region core returns polygons; the ratio is what the exact
// geometry costs.

#include "DxfOutlines.h"

#include <toolpath/core/IslandOffsetter.h>
#include <toolpath/core/PolylineOffset.h>
#include <toolpath/core/SegmentGeometry.h>

#include <geometry/Clipper.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using cavc::Path3d;

// The skip message further down spells this path out again, so the two have to change together.
const char *const kLibreCadLibrary = "/usr/share/librecad/library";

// A wavy closed outline of short lines with a small arc every fifth segment; fixed, no random
// seed. The loops counter shows the offset stays one closed loop.
Path3d syntheticOutline(int vertices)
{
    // The sine terms run through whole periods in one turn, so the radius closes without a jump,
    // and it stays between 84 and 116. The bulge belongs to the segment that starts at its vertex.
    // The vertices run counter-clockwise, which is what makes a positive offset distance go
    // inward.
    Path3d p;
    p.closed = true;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * M_PI * i / vertices;
        const double r = 100.0 + 12.0 * std::sin(7.0 * a) + 4.0 * std::sin(53.0 * a);
        p.addVertex(r * std::cos(a), r * std::sin(a), i % 5 == 0 ? 0.2 : 0.0);
    }
    return p;
}

Clip::PathD sampled(const Path3d &pline)
{
    // Each segment adds its start point but not its end, which the next segment adds as its own
    // start. The closed ring therefore has no doubled points.
    Clip::PathD out;
    cavc::forEachSegment(pline, [&](std::size_t i, std::size_t j) {
        const auto &a = pline[i];
        const auto &b = pline[j];
        if (a.bulgeIsZero()) {
            out.push_back({a.x, a.y});
            return true;
        }
        const auto arc = cavc::arcCenterAndRadius(a, b);
        const double a0 = cavc::angleOf(arc.center, a.pos());
        // A bulge is the tangent of a quarter of the arc's sweep, and its sign gives the turning
        // direction. The bulge 0.2 of the synthetic outline gives 0.79 rad, about 45 degrees.
        const double sweep = 4.0 * std::atan(a.bulge);
        // The count is rounded down, so a step can be a little over 2 degrees: 45.2 degrees give
        // 22 steps of 2.06. The lower limit of one keeps the start point of an arc shorter than 2
        // degrees, which then becomes its chord.
        const int steps = std::max(1, int(std::abs(sweep) / (M_PI / 90.0)));
        for (int k = 0; k < steps; ++k) {
            const auto q = cavc::pointOnCircle(arc.radius, arc.center, a0 + sweep * k / steps);
            out.push_back({q.x, q.y});
        }
        return true;
    });
    return out;
}

// The three lists run in parallel: entry i of each belongs to the same outline, so an outline has
// to be added to all of them or to none.
struct LibraryOutlines
{
    std::vector<Path3d> outlines;  // counter-clockwise
    std::vector<double> distances; // 3 % of each outline's box diagonal, inward
    Clip::PathsD rings;
    // Counts the polyline vertices, not the sampled points. Both library benchmarks use it as
    // their item count, so their rates can be compared directly.
    std::size_t vertices = 0;
};

const LibraryOutlines &libraryOutlines()
{
    // Read once, on the first call. The benchmarks make that call in their skip check, before the
    // timing loop, so file reading is not measured.
    static const LibraryOutlines library = [] {
        LibraryOutlines lib;
        for (const std::string &file : toolpathbench::findDxfFiles(kLibreCadLibrary)) {
            for (Path3d &p : toolpathbench::readDxfOutlines(file, 4)) {
                if (p.signedArea() < 0.0)
                    p.reverse();
                // Outlines with next to no area are dropped here, before any list has grown, which
                // keeps the indexes aligned.
                if (std::abs(p.signedArea()) < 1e-6)
                    continue;
                // The box covers the vertices only; an arc bulging beyond them does not enlarge
                // it. A box of 30 x 40 has the diagonal 50 and so gets the distance 1.5.
                double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
                for (const auto &v : p.vertices) {
                    x0 = std::min(x0, v.x);
                    y0 = std::min(y0, v.y);
                    x1 = std::max(x1, v.x);
                    y1 = std::max(y1, v.y);
                }
                lib.distances.push_back(0.03 * std::hypot(x1 - x0, y1 - y0));
                lib.vertices += p.size();
                lib.rings.push_back(sampled(p));
                // The move comes last because the size and the sampled ring are still taken from
                // the outline above.
                lib.outlines.push_back(std::move(p));
            }
        }
        return lib;
    }();
    return library;
}

bool skipWithoutLibrary(benchmark::State &state)
{
    if (!libraryOutlines().outlines.empty())
        return false;
    state.SkipWithError("no DXF outlines: install librecad-data for /usr/share/librecad/library");
    return true;
}

void BM_OffsetPolyline_Synthetic(benchmark::State &state)
{
    const Path3d outline = syntheticOutline(int(state.range(0)));
    // Benchmark arguments are integers, so the distance is passed in tenths: 20 stands for 2.0 and
    // 80 for 8.0.
    const double d = double(state.range(1)) / 10.0;
    std::size_t loops = 0;
    for (auto _ : state) {
        const auto result = cavc::offsetPolyline(outline, d);
        loops = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["loops"] = double(loops);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InflatePaths_Synthetic(benchmark::State &state)
{
    // The arcs are sampled outside the loop, so only the offset is timed. An outline of 2000
    // vertices has 400 arcs of 22 points each and 1600 lines, which makes 10400 points, yet the
    // items are still counted as 2000.
    const Clip::PathsD rings{sampled(syntheticOutline(int(state.range(0))))};
    const double d = double(state.range(1)) / 10.0;
    std::size_t loops = 0;
    for (auto _ : state) {
        // The sign is turned because InflatePaths shrinks a polygon for a negative distance. The
        // miter limit 2.0 has no effect on round joins; 4 is the number of decimals kept, and
        // 0.001 the arc tolerance.
        const Clip::PathsD result = Clip::InflatePaths(rings, -d, Clip::JoinType::Round,
                                                       Clip::EndType::Polygon, 2.0, 4, 0.001);
        loops = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["loops"] = double(loops);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Concentric rings of a pocket with islands until it is cleared.
void BM_IslandOffsetter_PocketRings(benchmark::State &state)
{
    const int holes = int(state.range(0));
    std::size_t rings = 0;
    for (auto _ : state) {
        // The ring loop below replaces this set until it is empty, so it is built anew, within the
        // measured time, for every iteration.
        cavc::IslandLoopSet current;
        current.outerLoops.emplace_back(0, syntheticOutline(1000));
        for (int h = 0; h < holes; ++h) {
            const double a = 2.0 * M_PI * h / holes;
            Path3d hole;
            hole.closed = true;
            const double cx = 50.0 * std::cos(a), cy = 50.0 * std::sin(a);
            // The squares run clockwise, against the outer loop. Their corners reach about 57 from
            // the centre while the outline's vertices stay beyond 84, and six centres lie 50
            // apart, so nothing touches at the start.
            hole.addVertex(cx - 5, cy - 5, 0);
            hole.addVertex(cx - 5, cy + 5, 0);
            hole.addVertex(cx + 5, cy + 5, 0);
            hole.addVertex(cx + 5, cy - 5, 0);
            current.holeLoops.emplace_back(0, std::move(hole));
        }
        cavc::IslandOffsetter offsetter;
        rings = 0;
        // Each result is the input of the next step. The limit of 500 ends a run that never
        // empties; it is checked between steps, so the last step can carry the count past it.
        while (current.loopCount() > 0 && rings < 500) {
            current = offsetter.compute(current, 2.0);
            rings += current.loopCount();
        }
    }
    state.counters["rings"] = double(rings);
}

void BM_OffsetPolyline_LibreCad(benchmark::State &state)
{
    if (skipWithoutLibrary(state))
        return;
    const LibraryOutlines &lib = libraryOutlines();
    for (auto _ : state) {
        for (std::size_t i = 0; i < lib.outlines.size(); ++i) {
            const auto result = cavc::offsetPolyline(lib.outlines[i], lib.distances[i]);
            benchmark::DoNotOptimize(result.data());
        }
    }
    state.counters["outlines"] = double(lib.outlines.size());
    state.SetItemsProcessed(state.iterations() * std::int64_t(lib.vertices));
}

void BM_InflatePaths_LibreCad(benchmark::State &state)
{
    if (skipWithoutLibrary(state))
        return;
    const LibraryOutlines &lib = libraryOutlines();
    for (auto _ : state) {
        for (std::size_t i = 0; i < lib.rings.size(); ++i) {
            // Each ring gets a call of its own. Passed together, overlapping outlines would be
            // merged, while the polyline offset treats them one by one.
            const Clip::PathsD result =
                Clip::InflatePaths({lib.rings[i]}, -lib.distances[i], Clip::JoinType::Round,
                                   Clip::EndType::Polygon, 2.0, 4, 0.001);
            benchmark::DoNotOptimize(result.data());
        }
    }
    state.counters["outlines"] = double(lib.outlines.size());
    state.SetItemsProcessed(state.iterations() * std::int64_t(lib.vertices));
}

} // namespace

BENCHMARK(BM_OffsetPolyline_Synthetic)
    ->Args({2000, 20})
    ->Args({5000, 20})
    ->Args({2000, 80})
    ->Unit(benchmark::kMillisecond);
// These arguments have to match those of the polyline offset above for the pairs to be comparable.
BENCHMARK(BM_InflatePaths_Synthetic)
    ->Args({2000, 20})
    ->Args({5000, 20})
    ->Args({2000, 80})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IslandOffsetter_PocketRings)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetPolyline_LibreCad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflatePaths_LibreCad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

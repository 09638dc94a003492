// The surface of a finished stock: a 400 x 400 grid of 0.1 mm columns cut by a wavy 3D finish
// and a few through holes, extracted as merged quads and triangulated closed, beside an
// unmerged pass that emits one face per exposed cell side (the same scan without merging or
// the closing fans) in the same run.

#include <simulation/dexel/internal/SurfaceQuads.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint64_t kSide = 400;
constexpr float kCell = 0.1f;

const stocksim::CompressVolume &finishedStock()
{
    static const stocksim::CompressVolume volume = [] {
        stocksim::CompressVolume v;
        v.countX = kSide;
        v.countY = kSide;
        v.cellSize = kCell;
        v.maxX = v.maxY = float(kSide) * kCell;
        v.columns.resize(kSide * kSide);
        for (std::uint64_t y = 0; y < kSide; ++y)
            for (std::uint64_t x = 0; x < kSide; ++x) {
                const float fx = float(x) * kCell, fy = float(y) * kCell;
                const float dx = fx - 20.0f, dy = fy - 20.0f;
                if (dx * dx + dy * dy < 9.0f)
                    continue; // a through hole
                // Ball-nose rows 0.5 mm apart leave scallops on a wave.
                const float wave = 2.0f + std::sin(fx * 0.3f) * std::cos(fy * 0.2f);
                const float scallop = 0.05f * std::fabs(std::sin(fy * 6.2832f));
                v.columns[y * kSide + x].append(0.0f, 10.0f - wave - scallop);
            }
        return v;
    }();
    return volume;
}

void ClosedSurfaceMesh(benchmark::State &state)
{
    const stocksim::CompressVolume &v = finishedStock();
    std::size_t quads = 0, triangles = 0;
    for (auto _ : state) {
        const auto q = extractSurfaceQuads(v);
        const SurfaceMesh mesh = buildSurfaceMesh(q, surfaceGridTolerance(v));
        quads = q.size();
        triangles = mesh.triangles.size();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["quads"] = double(quads);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(ClosedSurfaceMesh)->Unit(benchmark::kMillisecond);

// The quads alone, without the triangulation.
void SurfaceQuadsOnly(benchmark::State &state)
{
    const stocksim::CompressVolume &v = finishedStock();
    for (auto _ : state) {
        const auto q = extractSurfaceQuads(v);
        benchmark::DoNotOptimize(q.data());
    }
}
BENCHMARK(SurfaceQuadsOnly)->Unit(benchmark::kMillisecond);

// Anchor: every exposed top, bottom and side of every cell, no merging.
void UnmergedCellFaces(benchmark::State &state)
{
    const stocksim::CompressVolume &v = finishedStock();
    std::size_t faces = 0;
    for (auto _ : state) {
        faces = 0;
        for (std::uint64_t y = 0; y < kSide; ++y)
            for (std::uint64_t x = 0; x < kSide; ++x) {
                const stocksim::DexelColumn &c = v.columns[y * kSide + x];
                if (c.segmentCount == 0)
                    continue;
                const float high = c.segments[0][1];
                faces += 2;
                const std::uint64_t n[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto &[nx, ny] : n) {
                    if (nx >= kSide || ny >= kSide) {
                        ++faces;
                        continue;
                    }
                    const stocksim::DexelColumn &o = v.columns[ny * kSide + nx];
                    faces += o.segmentCount == 0 || o.segments[0][1] < high;
                }
            }
        benchmark::DoNotOptimize(faces);
    }
    state.counters["quads"] = double(faces);
}
BENCHMARK(UnmergedCellFaces)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

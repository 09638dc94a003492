// The outer shell of a generated model of a million triangles (three corners of its own per
// facet, as an STL file reads) beside a floor in the same run: one thread rasterising the same
// triangles into a flat z-buffer on the same 0.05 mm grid, keeping the highest z per node and
// nothing else. The shell does that on the shared workers, then tapers walls and builds the
// display mesh. The argument is the model's width in millimetres; "peak_MB" is the most heap a
// pass held, "bytes_per_node" that over the grid's nodes, which should stay flat as the width
// grows (memory linear in the grid, never in the grid times the triangles). Where first
// touching memory is slow (paravirtualised machines), most of the shell's time goes to page
// faults of its double-precision triangle copy and its display mesh, which the floor has not.

#include "../support/HeapPeak.h"

#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/OuterShell.h>

#include <benchmark/benchmark.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 707; // per side of the wavy top: about a million triangles in all

// A closed block width x width mm with a wavy top between 7 and 13 mm.
MeshData wavyBlock(float width)
{
    const auto top = [&](int i, int j) {
        const float x = width * float(i) / kCells, y = width * float(j) / kCells;
        const float z = 10.0f + 3.0f * std::sin(x * 0.7f) * std::cos(y * 0.45f);
        return glm::vec3(x, y, z);
    };
    MeshData mesh;
    const auto facet = [&mesh](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c) {
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        mesh.positions.insert(mesh.positions.end(), {a, b, c});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    };
    mesh.positions.reserve(std::size_t(kCells) * kCells * 6 + std::size_t(kCells) * 24 + 6);
    for (int i = 0; i < kCells; ++i) {
        for (int j = 0; j < kCells; ++j) {
            facet(top(i, j), top(i + 1, j), top(i + 1, j + 1));
            facet(top(i, j), top(i + 1, j + 1), top(i, j + 1));
        }
    }
    const auto floorOf = [](glm::vec3 p) { return glm::vec3(p.x, p.y, 0.0f); };
    for (int k = 0; k < kCells; ++k) {
        const glm::vec3 sides[4][2] = {{top(k, 0), top(k + 1, 0)},
                                       {top(kCells, k), top(kCells, k + 1)},
                                       {top(k + 1, kCells), top(k, kCells)},
                                       {top(0, k + 1), top(0, k)}};
        for (const auto &side : sides) {
            facet(floorOf(side[0]), floorOf(side[1]), side[1]);
            facet(floorOf(side[0]), side[1], side[0]);
        }
    }
    facet({0, 0, 0}, {width, width, 0}, {width, 0, 0});
    facet({0, 0, 0}, {0, width, 0}, {width, width, 0});
    return mesh;
}

const MeshData &model(float width)
{
    static std::map<float, std::unique_ptr<MeshData>> made;
    std::unique_ptr<MeshData> &mesh = made[width];
    if (!mesh)
        mesh = std::make_unique<MeshData>(wavyBlock(width));
    return *mesh;
}

void OuterShellOfMillionTriangles(benchmark::State &state)
{
    const MeshData &mesh = model(float(state.range(0)));
    const std::vector<SliceMesh> list = {SliceMesh{&mesh}};
    std::size_t shellTriangles = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t start = benchheap::startHeapPeak();
        MeshSlicer slicer;
        std::unique_ptr<MeshData> shell = OuterShell::processOriMeshs(&slicer, &list);
        peak = benchheap::heapPeakMB(start);
        shellTriangles = shell ? shell->indices.size() / 3 : 0;
        benchmark::DoNotOptimize(shell.get());
    }
    const double span = double(state.range(0)) + 2.0 * (13.0 * std::tan(0.1 * M_PI / 180.0) +
                                                        2.0 * OuterShell::kShellStep + 1.0);
    const double nodes = std::pow(span / OuterShell::kShellStep + 1.0, 2.0);
    state.counters["triangles"] = double(mesh.indices.size() / 3);
    state.counters["shell_triangles"] = double(shellTriangles);
    state.counters["peak_MB"] = peak;
    state.counters["bytes_per_node"] = peak * 1e6 / nodes;
}

// Floor: the highest z of the triangles at every node of the same grid, one thread, no taper,
// no mesh out.
void FlatZBuffer(benchmark::State &state)
{
    const MeshData &mesh = model(float(state.range(0)));
    const double step = OuterShell::kShellStep;
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3 &p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const double margin = (hi.z - lo.z) * std::tan(0.1 * M_PI / 180.0) + 2.0 * step + 1.0;
    const double x0 = lo.x - margin, y0 = lo.y - margin;
    const auto rows = static_cast<std::size_t>((hi.x + margin - x0) / step) + 1;
    const auto columns = static_cast<std::size_t>((hi.y + margin - y0) / step) + 1;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t start = benchheap::startHeapPeak();
        std::vector<float> heights(rows * columns, lo.z);
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const glm::vec3 &a = mesh.positions[mesh.indices[t]];
            const glm::vec3 &b = mesh.positions[mesh.indices[t + 1]];
            const glm::vec3 &c = mesh.positions[mesh.indices[t + 2]];
            const double d = double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y);
            if (std::fabs(d) < 1e-12)
                continue;
            const auto i0 = std::size_t((std::min({a.x, b.x, c.x}) - x0) / step);
            const auto i1 =
                std::min(rows, std::size_t((std::max({a.x, b.x, c.x}) - x0) / step) + 1);
            const auto k0 = std::size_t((std::min({a.y, b.y, c.y}) - y0) / step);
            const auto k1 =
                std::min(columns, std::size_t((std::max({a.y, b.y, c.y}) - y0) / step) + 1);
            for (std::size_t i = i0; i < i1; ++i) {
                const double x = x0 + double(i) * step;
                for (std::size_t k = k0; k < k1; ++k) {
                    const double y = y0 + double(k) * step;
                    const double u = ((x - a.x) * (c.y - a.y) - double(c.x - a.x) * (y - a.y)) / d;
                    const double v = (double(b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / d;
                    if (u < 0.0 || v < 0.0 || u + v > 1.0)
                        continue;
                    const auto z = float(a.z + u * (b.z - a.z) + v * (c.z - a.z));
                    float &h = heights[i * columns + k];
                    h = std::max(h, z);
                }
            }
        }
        peak = benchheap::heapPeakMB(start);
        benchmark::DoNotOptimize(heights.data());
    }
    state.counters["triangles"] = double(mesh.indices.size() / 3);
    state.counters["peak_MB"] = peak;
    state.counters["bytes_per_node"] = peak * 1e6 / double(rows * columns);
}

} // namespace

BENCHMARK(OuterShellOfMillionTriangles)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(FlatZBuffer)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

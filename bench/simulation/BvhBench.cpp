// The triangle BVH on a generated relief of a million triangles: the build, a million
// nearest-hit rays on the host (one thread, then every core) and on the OpenCL device, and
// tool drops on both. The anchors run in the same program: brute force (every triangle per
// ray) on a sample of the same rays, and one plain pass over all triangles, the floor of any
// per-ray brute force. Compare per ray: items_per_second.

#include "BvhMeshes.h"

#include <compute/bvh/Bvh.h>

#include <benchmark/benchmark.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using simulation::BVHImp::BVH;
using simulation::BVHImp::BvhRay;
using simulation::BVHImp::QueryPath;
using simulation::BVHImp::RayInput;
using simulation::BVHImp::ToolMap;

constexpr int kReliefCells = 708; // 2 x 708^2 = 1,002,528 triangles
constexpr std::size_t kRays = 1000000;

// The mesh, its BVH and the ray list are function-local statics that build each other on first
// use: rays() calls reliefBvh(), which calls relief(). The benchmarks that need them fetch them
// before their timed loop, so the cost of the first build stays out of the measurement.
const bvhtest::FlatMesh &relief()
{
    static const bvhtest::FlatMesh mesh = bvhtest::reliefMesh(kReliefCells);
    return mesh;
}

BVH &reliefBvh()
{
    static BVH bvh(relief().vertices, relief().indices);
    return bvh;
}

// Rays from above the relief at random points, tilted up to about 30 degrees off vertical.
const std::vector<RayInput> &rays()
{
    // The fixed seed, and the left-to-right evaluation of a braced list, give every benchmark in a
    // run the same rays in the same order. The sampling benchmarks rely on this when they take the
    // first few.
    static const std::vector<RayInput> list = [] {
        const BVH &bvh = reliefBvh();
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<RayInput> out;
        out.reserve(kRays);
        const glm::vec3 lo = bvh.boundsMin(), size = bvh.boundsExtent();
        for (std::size_t i = 0; i < kRays; ++i) {
            // Each ray starts 10 above the highest point of the bounds. The sideways parts lie in
            // [-0.5, 0.5) against 2 downwards, so every ray heads down and none is parallel to the
            // ground. The direction is not normalised here.
            out.push_back({lo.x + unit(rng) * size.x, lo.y + unit(rng) * size.y,
                           lo.z + size.z + 10.0f, unit(rng) - 0.5f, unit(rng) - 0.5f, -2.0f});
        }
        return out;
    }();
    return list;
}

void BvhBuild(benchmark::State &state)
{
    const bvhtest::FlatMesh &mesh = relief();
    for (auto _ : state) {
        // The BVH lives inside the loop body, so an iteration covers its construction and its
        // destruction; the mesh is made once outside.
        BVH bvh(mesh.vertices, mesh.indices);
        benchmark::DoNotOptimize(bvh.nodesUsed());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
    state.counters["depth"] = reliefBvh().depth();
    // An item here is a triangle, not a ray: three iterations count 3 x 1,002,528 = 3,007,584
    // items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mesh.triangleCount()));
}

void HostRays(benchmark::State &state)
{
    const BVH &bvh = reliefBvh();
    const std::vector<RayInput> &list = rays();
    std::vector<float> out;
    for (auto _ : state) {
        bvh.queryBvhArrayCpu(list, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

// Host queries only read the BVH, so the rays split over threads without locking.
void HostRaysAllCores(benchmark::State &state)
{
    const BVH &bvh = reliefBvh();
    const std::vector<RayInput> &list = rays();
    // hardware_concurrency() may return 0 when the count is unknown; the lower bound of 1 avoids
    // dividing by zero below.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // Sized before the threads start, because they write by index; no two threads share an index,
    // and the vector must not grow meanwhile.
    std::vector<float> out(list.size());
    for (auto _ : state) {
        std::vector<std::thread> pool;
        // Rounded up so that the chunks cover the whole list. With 12 threads the chunk is 83,334:
        // the last thread starts at 916,674 and is clamped to 1,000,000, taking 83,326 rays.
        const std::size_t chunk = (list.size() + threads - 1) / threads;
        for (unsigned t = 0; t < threads; ++t) {
            // The index t is captured by value, since the loop changes it while threads already
            // run. The rest is captured by reference and outlives them because of the join below.
            pool.emplace_back([&, t] {
                const std::size_t end = std::min(list.size(), (t + 1) * chunk);
                for (std::size_t i = t * chunk; i < end; ++i)
                    bvh.raycastBvh(list[i], out[i]);
            });
        }
        // All threads must be joined before the pool is destroyed: destroying a joinable
        // std::thread ends the program. Starting and joining them is part of the measured time.
        for (std::thread &th : pool)
            th.join();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

void DeviceRays(benchmark::State &state)
{
    BVH &bvh = reliefBvh();
    // This sets up the shared BVH, so the reference is not const. It happens before the loop and
    // is not timed; DeviceSetUp measures that cost on its own.
    if (bvh.initBvhOpenCl() != 0) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const std::vector<RayInput> &list = rays();
    std::vector<float> out;
    for (auto _ : state) {
        // The query reports which path answered. Anything but the device ends the run with an
        // error, so that a host time is never listed as a device time.
        if (bvh.queryBvhArrayOpenCl(list, out) != QueryPath::Device) {
            state.SkipWithError("the device query fell back to the host");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

void DeviceSetUp(benchmark::State &state)
{
    const bvhtest::FlatMesh &mesh = relief();
    for (auto _ : state) {
        // The host build is paused out, which leaves the device set-up as the measured part. A
        // fresh BVH each time keeps an earlier set-up from being reused.
        state.PauseTiming();
        BVH bvh(mesh.vertices, mesh.indices);
        state.ResumeTiming();
        if (bvh.initBvhOpenCl() != 0) {
            state.SkipWithError("no OpenCL device");
            return;
        }
    }
}

// Every triangle for each of the first `range(0)` rays.
void BruteForceSample(benchmark::State &state)
{
    const BVH &bvh = reliefBvh();
    const std::vector<RayInput> &list = rays();
    // The argument must not exceed the length of the ray list, as the loop indexes it unchecked.
    // The registered 16 gives about 16 million triangle tests per iteration.
    const std::size_t sample = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        for (std::size_t i = 0; i < sample; ++i) {
            const RayInput &r = list[i];
            // Made anew for each ray, so that a hit found for one does not carry over to the next.
            BvhRay ray({r.Ox, r.Oy, r.Oz}, {r.Dx, r.Dy, r.Dz});
            for (std::uint32_t k = 0; k < bvh.triangleCount(); ++k)
                simulation::BVHImp::intersectBvhTri(ray, bvh.triangles()[k], k);
            benchmark::DoNotOptimize(ray.hit.t);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sample));
}

// One pass over all triangles taking their bounding box: what touching every triangle once
// costs, below any per-ray loop over them.
void PlainTrianglePass(benchmark::State &state)
{
    const BVH &bvh = reliefBvh();
    for (auto _ : state) {
        // Starting from an inverted box lets the first triangle set both corners without a special
        // case, as long as coordinates stay within 1e30.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (std::uint32_t k = 0; k < bvh.triangleCount(); ++k) {
            const auto &t = bvh.triangles()[k];
            lo = glm::min(lo, glm::vec3(std::min({t.v0x, t.v1x, t.v2x}),
                                        std::min({t.v0y, t.v1y, t.v2y}),
                                        std::min({t.v0z, t.v1z, t.v2z})));
            hi = glm::max(hi, glm::vec3(std::max({t.v0x, t.v1x, t.v2x}),
                                        std::max({t.v0y, t.v1y, t.v2y}),
                                        std::max({t.v0z, t.v1z, t.v2z})));
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    // One item is one whole pass, so items_per_second reads as the rays per second of a method
    // that touches every triangle once per ray.
    state.SetItemsProcessed(state.iterations());
}

// A 3 mm ball end sampled on 15 x 15 cells, dropped on 4096 points straight down.
ToolMap ballTool()
{
    const BVH &bvh = reliefBvh();
    // The 7 gives 2 x 7 + 1 = 15 cells a side, and the height passed lies 5 above the top of the
    // relief.
    return bvhtest::ballToolMap(1.5f, 7, bvh.boundsMin().z + bvh.boundsExtent().z + 5.0f);
}

std::vector<RayInput> dropPoints()
{
    std::vector<RayInput> points;
    for (std::size_t i = 0; i < 4096; ++i) {
        // Reuses the X and Y of the first 4096 rays, so the drops spread at random over the
        // relief; their tilt is replaced by straight down.
        const RayInput &r = rays()[i];
        points.push_back({r.Ox, r.Oy, 0.0f, 0.0f, 0.0f, -1.0f});
    }
    return points;
}

void ToolDropHost(benchmark::State &state)
{
    const ToolMap tool = ballTool();
    const std::vector<RayInput> points = dropPoints();
    std::vector<float> out;
    for (auto _ : state) {
        reliefBvh().queryBvhArrayAllCpu(points, tool, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void ToolDropDevice(benchmark::State &state)
{
    BVH &bvh = reliefBvh();
    if (bvh.initBvhOpenCl() != 0) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const ToolMap tool = ballTool();
    const std::vector<RayInput> points = dropPoints();
    std::vector<float> out;
    for (auto _ : state) {
        bvh.queryBvhArrayAllOpenCl(points, tool, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

} // namespace

BENCHMARK(BvhBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HostRays)->Unit(benchmark::kMillisecond)->Iterations(2);
// Real time is used where other threads or the device do the work: the default CPU time counts the
// calling thread, which mostly waits there.
BENCHMARK(HostRaysAllCores)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DeviceSetUp)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(DeviceRays)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BruteForceSample)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainTrianglePass)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ToolDropHost)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ToolDropDevice)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();

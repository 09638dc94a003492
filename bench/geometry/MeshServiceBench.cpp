// The triangle mesh services on a million triangles, each beside an independent floor in the
// same run: the silhouette (quadtree, leaf unions on 1 and on all threads, final union) beside
// one polyclipping union of every projected triangle, and the qhull hull beside CGAL's
// convex_hull_3 on the same points.

#include <geometry/mesh/GeometryHelper.h>

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// A torus lying flat with a wavy tube: 2 * ring * tube triangles, closed, with the top and
// bottom halves overlapping when seen from above.
TriangleMesh wavyTorus(int ring, int tube)
{
    TriangleMesh mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(ring) * tube);
    for (int i = 0; i < ring; ++i) {
        const double phi = 2.0 * M_PI * i / ring;
        for (int j = 0; j < tube; ++j) {
            const double theta = 2.0 * M_PI * j / tube;
            const double r = 12.0 * (1.0 + 0.1 * std::sin(9.0 * phi) * std::cos(3.0 * theta));
            const double radial = 40.0 + r * std::cos(theta);
            mesh.vertices.emplace_back(static_cast<float>(radial * std::cos(phi)),
                                       static_cast<float>(radial * std::sin(phi)),
                                       static_cast<float>(r * std::sin(theta)));
        }
    }
    const auto at = [&](int i, int j) {
        return static_cast<std::uint32_t>((i % ring) * tube + (j % tube));
    };
    mesh.triangles.reserve(static_cast<std::size_t>(ring) * tube * 2);
    for (int i = 0; i < ring; ++i)
        for (int j = 0; j < tube; ++j) {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return mesh;
}

const TriangleMesh &millionTriangles()
{
    static const TriangleMesh mesh = wavyTorus(1000, 500);
    return mesh;
}

void Silhouette(benchmark::State &state)
{
    const TriangleMesh &mesh = millionTriangles();
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    std::size_t paths = 0;
    for (auto _ : state) {
        const Clip::PathsD out =
            GeometryHelper::projectSilhouette(mesh, {0, 0, 1}, nullptr, nullptr, threads);
        paths = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = threads;
    state.counters["paths"] = static_cast<double>(paths);
}

// The floor: every triangle projected along z onto the same 1e-4 mm lattice and merged in one
// polyclipping union, without quadtree, simplification or nesting.
void SingleClipperUnion(benchmark::State &state)
{
    const TriangleMesh &mesh = millionTriangles();
    std::size_t paths = 0;
    for (auto _ : state) {
        ClipperLib::Paths triangles;
        triangles.reserve(mesh.triangles.size());
        for (const TriangleMesh::Triangle &t : mesh.triangles) {
            ClipperLib::Path path;
            for (const std::uint32_t i : t)
                path.emplace_back(std::llround(mesh.vertices[i].x * 10000.0),
                                  std::llround(mesh.vertices[i].y * 10000.0));
            if (!ClipperLib::Orientation(path))
                std::reverse(path.begin(), path.end());
            triangles.push_back(std::move(path));
        }
        ClipperLib::Clipper clipper;
        clipper.AddPaths(triangles, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        paths = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["paths"] = static_cast<double>(paths);
}

void QhullHull(benchmark::State &state)
{
    const std::vector<glm::vec3> &points = millionTriangles().vertices;
    std::size_t vertices = 0;
    for (auto _ : state) {
        const TriangleMesh hull = GeometryHelper::convexHull(points);
        vertices = hull.vertices.size();
        benchmark::DoNotOptimize(hull.triangles.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

void CgalHull(benchmark::State &state)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    const std::vector<glm::vec3> &source = millionTriangles().vertices;
    std::size_t vertices = 0;
    for (auto _ : state) {
        std::vector<Kernel::Point_3> points;
        points.reserve(source.size());
        for (const glm::vec3 &p : source)
            points.emplace_back(p.x, p.y, p.z);
        CGAL::Surface_mesh<Kernel::Point_3> hull;
        CGAL::convex_hull_3(points.begin(), points.end(), hull);
        vertices = hull.number_of_vertices();
        benchmark::DoNotOptimize(&hull);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

} // namespace

BENCHMARK(Silhouette)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SingleClipperUnion)->Unit(benchmark::kMillisecond);
BENCHMARK(QhullHull)->Unit(benchmark::kMillisecond);
BENCHMARK(CgalHull)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The ear clipper on polygons with holes up to 100k vertices beside CGAL's constrained Delaunay
// triangulation of the same rings (inside faces marked by nesting parity), in one run, so the
// ratio shows whether the clipper keeps up as the input grows. Inputs are fixed: a wavy disc
// alone, and a wavy square with a grid of round holes.

#include <toolpath/core/EarClipping.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Ring = toolpath::EarTriangulator::Ring;
using Polygon = std::vector<Ring>;

Ring wavyDisc(double cx, double cy, double r, int n, bool clockwise)
{
    Ring ring;
    ring.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * (clockwise ? n - i : i) / n;
        const double rr = r * (1.0 + 0.05 * std::sin(17.0 * a));
        ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return ring;
}

// About `vertices` points: a disc alone (holes = 0) or a square outline of a quarter of them
// around a grid of holes x holes round holes sharing the rest.
Polygon makePolygon(int vertices, int holes)
{
    if (holes == 0)
        return {wavyDisc(0, 0, 100, vertices, false)};
    const int outerCount = vertices / 4;
    const int perSide = outerCount / 4;
    const double size = 10.0 * holes;
    Ring outer;
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < perSide; ++i) {
            const double t = size * i / perSide;
            const double wave = 0.3 * std::sin(0.7 * t);
            switch (side) {
            case 0: outer.push_back({t, -wave}); break;
            case 1: outer.push_back({size + wave, t}); break;
            case 2: outer.push_back({size - t, size + wave}); break;
            default: outer.push_back({-wave, size - t}); break;
            }
        }
    }
    Polygon polygon{outer};
    const int perHole = std::max(3, (vertices - outerCount) / (holes * holes));
    for (int i = 0; i < holes; ++i) {
        for (int j = 0; j < holes; ++j)
            polygon.push_back(wavyDisc(10.0 * i + 5.0, 10.0 * j + 5.0, 3.0, perHole, true));
    }
    return polygon;
}

std::size_t pointCount(const Polygon &polygon)
{
    std::size_t n = 0;
    for (const Ring &ring : polygon)
        n += ring.size();
    return n;
}

void BM_EarClipping(benchmark::State &state)
{
    const Polygon polygon =
        makePolygon(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    toolpath::EarTriangulator triangulator;
    for (auto _ : state) {
        triangulator.triangulate(polygon);
        benchmark::DoNotOptimize(triangulator.indices().data());
    }
    state.counters["points"] = static_cast<double>(pointCount(polygon));
    state.counters["triangles"] = static_cast<double>(triangulator.indices().size() / 3);
}

struct FaceInfo
{
    int nesting = -1;
};
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_2<Kernel>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Kernel, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;

// Inside faces: odd nesting, counted by constrained edges crossed from the infinite face.
std::size_t insideFaces(Cdt &cdt)
{
    std::vector<Cdt::Face_handle> level{cdt.infinite_face()};
    std::size_t inside = 0;
    for (int nesting = 0; !level.empty(); ++nesting) {
        std::vector<Cdt::Face_handle> next;
        std::vector<Cdt::Face_handle> stack;
        for (Cdt::Face_handle f : level) {
            if (f->info().nesting == -1) {
                f->info().nesting = nesting;
                stack.push_back(f);
            }
        }
        while (!stack.empty()) {
            const Cdt::Face_handle f = stack.back();
            stack.pop_back();
            if (nesting % 2 == 1)
                ++inside;
            for (int k = 0; k < 3; ++k) {
                const Cdt::Face_handle n = f->neighbor(k);
                if (n->info().nesting != -1)
                    continue;
                if (cdt.is_constrained(Cdt::Edge(f, k))) {
                    next.push_back(n);
                } else {
                    n->info().nesting = nesting;
                    stack.push_back(n);
                }
            }
        }
        level = std::move(next);
    }
    return inside;
}

void BM_CgalConstrainedDelaunay(benchmark::State &state)
{
    const Polygon polygon =
        makePolygon(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::vector<Kernel::Point_2>> rings;
    for (const Ring &ring : polygon) {
        rings.emplace_back();
        for (const glm::dvec2 &p : ring)
            rings.back().emplace_back(p.x, p.y);
    }
    std::size_t inside = 0;
    for (auto _ : state) {
        Cdt cdt;
        for (const auto &ring : rings)
            cdt.insert_constraint(ring.begin(), ring.end(), true);
        inside = insideFaces(cdt);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["points"] = static_cast<double>(pointCount(polygon));
    state.counters["triangles"] = static_cast<double>(inside);
}

// {points, holes per side}: a disc alone, then square outlines with 10 x 10 and 40 x 40 holes.
void polygonArgs(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000, 100000}) {
        b->Args({n, 0});
        b->Args({n, 10});
    }
    b->Args({100000, 40});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EarClipping)->Apply(polygonArgs);
BENCHMARK(BM_CgalConstrainedDelaunay)->Apply(polygonArgs);

} // namespace

BENCHMARK_MAIN();

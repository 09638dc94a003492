// The height-map generator's triangle hierarchy (binned SAH, 16 bins, explicit stack) on
// installed OpenCASCADE sample parts, beside CGAL's AABB tree over the same triangles in the
// same run: the build, and 10000 nearest-hit rays towards the part. A part that is not
// installed is skipped with a message.

#include <import/mesh/StlFile.h>
#include <toolpath/heightmap/FBVH.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <QFile>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using K = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<K::Triangle_3>;
using Primitive = CGAL::AABB_triangle_primitive<K, CgalTriangles::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

constexpr int kRays = 10000;

// The benchmark argument is an index into this list, so the ranges at the end of the file have to
// follow its length.
const char *const kParts[] = {"/usr/share/opencascade/data/stl/TR12J_OCC64K.stl",
                              "/usr/share/opencascade/data/stl/motor.stl",
                              "/usr/share/opencascade/data/stl/propeller.stl"};

// Both triangle lists hold the same triangles in the same order. An empty list marks a part that
// could not be used.
struct Part
{
    std::vector<fbvh::BvhTriangle> triangles;
    // The CGAL primitives keep iterators into this vector, so it must not change while a tree over
    // it is alive.
    CgalTriangles reference;
    std::vector<fbvh::Ray> rays;
};

// The part's triangles of some area, and rays from around its box towards points of it.
const Part &part(int which)
{
    // A map leaves its entries in place when others are added, so references handed out earlier
    // stay valid.
    static std::map<int, Part> parts;
    auto found = parts.find(which);
    if (found != parts.end())
        return found->second;
    // The entry exists before the file is read. A failed load therefore leaves an empty part
    // behind, which later calls find without trying again.
    Part &p = parts[which];
    MeshData model;
    if (!QFile::exists(QString::fromUtf8(kParts[which])) ||
        loadStl(QString::fromUtf8(kParts[which]), model) != StlReadFailure::None)
        return p;
    std::vector<glm::vec3> corners;
    // Without indices the positions are already corner triples; otherwise the indices are resolved
    // into such triples, and one out of range throws.
    if (model.indices.empty()) {
        corners = model.positions;
    } else {
        for (std::uint32_t i : model.indices)
            corners.push_back(model.positions.at(i));
    }
    BvhBox all;
    // One or two corners left over at the end are ignored.
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
        const glm::dvec3 a(corners[k]), b(corners[k + 1]), c(corners[k + 2]);
        // The length of the cross product is twice the area. The negated comparison also drops
        // triangles with NaN corners, for which a plain "less or equal" would be false. Dropped
        // triangles are missing from both lists and from the box.
        if (!(glm::length(glm::cross(b - a, c - a)) > 1e-9))
            continue;
        p.triangles.emplace_back(corners[k], corners[k + 1], corners[k + 2]);
        p.reference.emplace_back(K::Point_3(a.x, a.y, a.z), K::Point_3(b.x, b.y, b.z),
                                 K::Point_3(c.x, c.y, c.z));
        all.expandToBox(p.triangles.back().box());
    }
    // The fixed seed gives the same rays in each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const glm::vec3 centre = all.center(), half = all.extent() * 0.5f;
    // Picks a point anywhere within the box scaled by the reach, not just on its surface. With a
    // half extent of 10, a reach of 1.6 gives offsets up to 16 and 0.9 up to 9. About a quarter of
    // the origins, 1 / 1.6^3, thus lie inside the part's box.
    auto around = [&](float reach) {
        return centre + reach * glm::vec3(unit(random), unit(random), unit(random)) * half;
    };
    for (int i = 0; i < kRays; ++i) {
        const glm::vec3 origin = around(1.6f);
        p.rays.emplace_back(origin, glm::normalize(around(0.9f) - origin), 0.0f, 3.4028235e38f);
    }
    return p;
}

// The hierarchy's SAH cost relative to its root: inner nodes at traversal cost 1, leaves at
// one per triangle, each weighted by its box's half area.
double sahCost(const fbvh::TriangleBvh &bvh)
{
    // Node 0 is the root, so the hierarchy needs at least one node. The caller has already
    // returned for a part without triangles.
    const double root = double(fbvh::halfArea(bvh.nodes[0].box()));
    double cost = 0.0;
    for (std::uint64_t i = 0; i < bvh.nodeCount; ++i) {
        const fbvh::BvhNode &node = bvh.nodes[i];
        const double area = double(fbvh::halfArea(node.box()));
        // For a root of area 100 over two leaves of areas 60 and 50 with 2 and 3 triangles, the
        // sum is 100 + 120 + 150 = 370 and the result 3.7.
        cost += node.isLeaf() ? area * node.primitiveCount : area;
    }
    return root > 0.0 ? cost / root : 0.0;
}

bool skipWithoutPart(benchmark::State &state, const Part &p, int which)
{
    if (!p.triangles.empty())
        return false;
    state.SkipWithError((std::string(kParts[which]) + " is not installed").c_str());
    return true;
}

void BM_TriangleBvhBuild(benchmark::State &state)
{
    const int which = int(state.range(0));
    const Part &p = part(which);
    if (skipWithoutPart(state, p, which))
        return;
    std::uint64_t nodes = 0;
    double cost = 0.0;
    for (auto _ : state) {
        // The hierarchy is released at the end of each iteration, after timing has resumed, so
        // freeing it counts towards the build. The same holds for the CGAL tree.
        fbvh::TriangleBvh bvh;
        fbvh::buildTriangleBvh(bvh, p.triangles.data(), p.triangles.size());
        nodes = bvh.nodeCount;
        benchmark::DoNotOptimize(bvh.nodes.get());
        // Walking all nodes for the cost is not part of the build, so the clock stands still
        // meanwhile.
        state.PauseTiming();
        cost = sahCost(bvh);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(p.triangles.size());
    state.counters["nodes"] = double(nodes);
    state.counters["sah_cost"] = cost;
    // This kind of counter is multiplied by the iterations and divided by the time, so it takes
    // the count of a single iteration.
    state.counters["triangles_per_s"] = benchmark::Counter(
        double(p.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CgalAabbTreeBuild(benchmark::State &state)
{
    const int which = int(state.range(0));
    const Part &p = part(which);
    if (skipWithoutPart(state, p, which))
        return;
    for (auto _ : state) {
        Tree tree(p.reference.cbegin(), p.reference.cend());
        // CGAL would otherwise put the build off until the first query, and the loop would time
        // little more than the insertion.
        tree.build();
        benchmark::DoNotOptimize(tree.size());
    }
    state.counters["triangles"] = double(p.triangles.size());
    state.counters["triangles_per_s"] = benchmark::Counter(
        double(p.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TriangleBvhRays(benchmark::State &state)
{
    const int which = int(state.range(0));
    const Part &p = part(which);
    if (skipWithoutPart(state, p, which))
        return;
    fbvh::FBVH generator;
    // Loaded before the loop, so that only the queries are timed.
    generator.loadTriangles(p.triangles);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const fbvh::Ray &r : p.rays) {
            // The cached rays are shared by both ray benchmarks and by all iterations; each query
            // works on a copy, so nothing carries over.
            fbvh::Ray ray = r;
            hits += generator.intersectClosest(ray).present ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    // The rate uses the constant, not the size of the list, so a usable part has to hold exactly
    // this many rays.
    state.counters["rays_per_s"] =
        benchmark::Counter(double(kRays), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CgalAabbTreeRays(benchmark::State &state)
{
    const int which = int(state.range(0));
    const Part &p = part(which);
    if (skipWithoutPart(state, p, which))
        return;
    Tree tree(p.reference.cbegin(), p.reference.cend());
    tree.build();
    int hits = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter shows the hits of one pass and can be held against
        // the other benchmark's.
        hits = 0;
        for (const fbvh::Ray &r : p.rays) {
            const K::Ray_3 query(K::Point_3(r.origin.x, r.origin.y, r.origin.z),
                                 K::Vector_3(r.direction.x, r.direction.y, r.direction.z));
            // Asks for the nearest hit rather than any hit, which would be less work than the
            // hierarchy's query does.
            hits += tree.first_intersection(query) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.counters["rays_per_s"] =
        benchmark::Counter(double(kRays), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_TriangleBvhBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalAabbTreeBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleBvhRays)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalAabbTreeRays)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

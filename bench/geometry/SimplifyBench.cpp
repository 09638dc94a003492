// Quadric edge-collapse simplification of a million-triangle closed ball to a fifth, beside a
// plain vertex clustering to about the same count in the same run: one representative (the
// mean) per grid cell, triangles mapped onto the cells. Counters: the triangles left, the
// heap peak beyond the input, and how far the result strays from the analytic surface
// (largest and mean, over vertices and triangle centres, in mm). Memory of both is linear in
// the input: flat arrays only, no node per point.

#include <geometry/mesh/SimplifyMesh.h>

#include <HeapPeak.h>

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double kRadius = 50.0;
constexpr int kRings = 500;
constexpr int kAround = 1002; // 2 * kAround * (kRings - 1) = 1 000 000 triangles

// Radius of the ball's surface in the direction of polar angle v and azimuth u.
double surfaceRadius(double v, double u)
{
    return kRadius * (1.0 + 0.04 * std::sin(5.0 * u) * std::sin(3.0 * v));
}

struct Mesh
{
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
};

const Mesh &millionTriangleBall()
{
    static const Mesh mesh = [] {
        Mesh m;
        const auto at = [](int i, int j) {
            const double v = M_PI * i / kRings, u = 2.0 * M_PI * j / kAround;
            const double r = surfaceRadius(v, u);
            return glm::vec3(static_cast<float>(r * std::sin(v) * std::cos(u)),
                             static_cast<float>(r * std::sin(v) * std::sin(u)),
                             static_cast<float>(r * std::cos(v)));
        };
        m.vertices.push_back(at(0, 0));
        for (int i = 1; i < kRings; ++i)
            for (int j = 0; j < kAround; ++j)
                m.vertices.push_back(at(i, j));
        m.vertices.push_back(at(kRings, 0));
        const auto ring = [](int i, int j) {
            return static_cast<std::uint32_t>(1 + (i - 1) * kAround + (j % kAround));
        };
        const auto south = static_cast<std::uint32_t>(m.vertices.size() - 1);
        for (int j = 0; j < kAround; ++j) {
            m.triangles.insert(m.triangles.end(), {0u, ring(1, j), ring(1, j + 1)});
            for (int i = 1; i + 1 < kRings; ++i)
                m.triangles.insert(m.triangles.end(),
                                   {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j),
                                    ring(i + 1, j + 1), ring(i, j + 1)});
            m.triangles.insert(m.triangles.end(),
                               {south, ring(kRings - 1, j + 1), ring(kRings - 1, j)});
        }
        return m;
    }();
    return mesh;
}

// Distance of p from the analytic surface along its ray from the centre: close to the true
// distance for a surface this smooth.
double strayOf(const glm::vec3 &p)
{
    const double r = glm::length(glm::dvec3(p));
    const double v = std::acos(std::clamp(static_cast<double>(p.z) / r, -1.0, 1.0));
    const double u = std::atan2(static_cast<double>(p.y), static_cast<double>(p.x));
    return std::fabs(r - surfaceRadius(v, u < 0 ? u + 2.0 * M_PI : u));
}

void setCounters(benchmark::State &state, const std::vector<glm::vec3> &vertices,
                 const std::vector<std::uint32_t> &triangles, double peakMB)
{
    double largest = 0.0, sum = 0.0;
    std::size_t samples = 0;
    const auto take = [&](const glm::vec3 &p) {
        const double d = strayOf(p);
        largest = std::max(largest, d);
        sum += d;
        ++samples;
    };
    for (const glm::vec3 &p : vertices)
        take(p);
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3)
        take((vertices[triangles[k]] + vertices[triangles[k + 1]] + vertices[triangles[k + 2]]) /
             3.0f);
    state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
    state.counters["peak_MB"] = peakMB;
    state.counters["max_stray_mm"] = largest;
    state.counters["mean_stray_mm"] = samples ? sum / static_cast<double>(samples) : 0.0;
}

void QuadricSimplify(benchmark::State &state)
{
    const Mesh &ball = millionTriangleBall();
    SimplifiedMesh result;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t start = benchheap::startHeapPeak();
        result = simplifyMesh(ball.vertices, ball.triangles, 0.2f);
        peak = std::max(peak, benchheap::heapPeakMB(start));
    }
    setCounters(state, result.vertices, result.triangles, peak);
}

// Floor: cells of a uniform grid sized for about a fifth of the triangles; every vertex goes
// to its cell's mean, triangles that lose a corner to a shared cell go.
void VertexClustering(benchmark::State &state)
{
    const Mesh &ball = millionTriangleBall();
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t start = benchheap::startHeapPeak();
        glm::vec3 low(INFINITY), high(-INFINITY);
        for (const glm::vec3 &p : ball.vertices) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        // A closed surface keeps about two triangles per vertex, so a fifth of the triangles
        // wants about a tenth of the vertices as cells, each covering area / cells of the
        // surface; cells cut by the surface hold less than a square, hence 0.15.
        const double area = 4.0 * M_PI * kRadius * kRadius;
        const double cells = 0.15 * static_cast<double>(ball.vertices.size());
        const float cell = static_cast<float>(std::sqrt(area / cells));
        const auto key = [&](const glm::vec3 &p) {
            const glm::vec3 c = (p - low) / cell;
            return (static_cast<std::uint64_t>(c.x) << 42) |
                   (static_cast<std::uint64_t>(c.y) << 21) | static_cast<std::uint64_t>(c.z);
        };
        std::vector<std::pair<std::uint64_t, std::uint32_t>> order(ball.vertices.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = {key(ball.vertices[i]), static_cast<std::uint32_t>(i)};
        std::sort(order.begin(), order.end());
        std::vector<std::uint32_t> clusterOf(ball.vertices.size());
        vertices.clear();
        for (std::size_t i = 0; i < order.size();) {
            glm::dvec3 sum(0.0);
            std::size_t j = i;
            for (; j < order.size() && order[j].first == order[i].first; ++j) {
                sum += glm::dvec3(ball.vertices[order[j].second]);
                clusterOf[order[j].second] = static_cast<std::uint32_t>(vertices.size());
            }
            vertices.emplace_back(sum / static_cast<double>(j - i));
            i = j;
        }
        triangles.clear();
        for (std::size_t k = 0; k + 2 < ball.triangles.size(); k += 3) {
            const std::uint32_t a = clusterOf[ball.triangles[k]];
            const std::uint32_t b = clusterOf[ball.triangles[k + 1]];
            const std::uint32_t c = clusterOf[ball.triangles[k + 2]];
            if (a != b && b != c && a != c)
                triangles.insert(triangles.end(), {a, b, c});
        }
        peak = std::max(peak, benchheap::heapPeakMB(start));
        benchmark::DoNotOptimize(triangles.data());
    }
    setCounters(state, vertices, triangles, peak);
}

} // namespace

BENCHMARK(QuadricSimplify)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(VertexClustering)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

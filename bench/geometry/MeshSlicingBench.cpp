// Plane slicing of a large triangle soup: the bucketed sweep with its chaining and nesting
// beside a plain pass that tests every triangle against every plane and only computes the cut
// segments. The floor does less work per cut (no chaining, no nesting) but touches
// triangles x planes; the sweep touches triangles + cuts.

#include <geometry/mesh/PlaneSlicing.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// A closed, wavy ball of about 2 * rings * around triangles.
std::vector<glm::vec3> ball(int rings, int around)
{
    auto at = [&](int i, int j) {
        const double v = M_PI * i / rings;
        const double u = 2.0 * M_PI * (j % around) / around;
        const double r = 50.0 * (1.0 + 0.05 * std::sin(7.0 * u) * std::sin(v));
        return glm::vec3(static_cast<float>(r * std::sin(v) * std::cos(u)),
                         static_cast<float>(r * std::sin(v) * std::sin(u)),
                         static_cast<float>(r * std::cos(v)));
    };
    std::vector<glm::vec3> soup;
    soup.reserve(static_cast<std::size_t>(rings) * around * 6);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < around; ++j) {
            const glm::vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (i > 0)
                soup.insert(soup.end(), {a, b, d});
            if (i + 1 < rings)
                soup.insert(soup.end(), {b, c, d});
        }
    }
    return soup;
}

const std::vector<glm::vec3> &millionTriangles()
{
    static const std::vector<glm::vec3> soup = ball(500, 1000);
    return soup;
}

std::vector<float> planes(int count)
{
    std::vector<float> out;
    const float spacing = 100.0f / static_cast<float>(count + 1);
    for (int i = 1; i <= count; ++i)
        out.push_back(-50.0f + spacing * static_cast<float>(i) + 0.0013f);
    return out;
}

void SweepSlice(benchmark::State &state)
{
    const auto &soup = millionTriangles();
    const std::vector<float> heights = planes(static_cast<int>(state.range(0)));
    const float spacing = heights.size() > 1 ? heights[1] - heights[0] : 0.0f;
    std::size_t polygons = 0;
    for (auto _ : state) {
        std::vector<std::vector<SlicePolygon>> out(heights.size());
        benchmark::DoNotOptimize(sliceTrianglesAtPlanes(soup, heights, spacing, out));
        polygons = 0;
        for (const auto &plane : out)
            polygons += plane.size();
    }
    state.counters["triangles"] = static_cast<double>(soup.size() / 3);
    state.counters["polygons"] = static_cast<double>(polygons);
}

// Floor: every triangle against every plane, the two cut points of each crossing, nothing else.
void PerTrianglePlaneTest(benchmark::State &state)
{
    const auto &soup = millionTriangles();
    const std::vector<float> heights = planes(static_cast<int>(state.range(0)));
    std::vector<glm::vec3> segments;
    for (auto _ : state) {
        segments.clear();
        for (float h : heights) {
            for (std::size_t i = 0; i + 2 < soup.size(); i += 3) {
                const glm::vec3 *c = &soup[i];
                for (int k = 0; k < 3; ++k) {
                    const glm::vec3 &a = c[k], &b = c[(k + 1) % 3];
                    if ((a.z < h) != (b.z < h)) {
                        const float t = (h - a.z) / (b.z - a.z);
                        segments.push_back(a + (b - a) * t);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(segments.data());
    }
    state.counters["segments"] = static_cast<double>(segments.size() / 2);
}

} // namespace

BENCHMARK(SweepSlice)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(PerTrianglePlaneTest)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

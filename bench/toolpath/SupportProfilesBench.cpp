// Support passes: 2 to 20 box supports on 50 layers of a 2000-point closed contour, raised by
// the support profiles (every layer one cyclic pass range), beside the tab splicing of the
// same boxes layer by layer. The work of the profiles should grow with supports x layers x
// points; the fitted complexity shows whether it does.

#include <toolpath/path/CuboidSupport.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/SupportProfiles.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace toolpath;

constexpr int kLayers = 50;
constexpr int kPoints = 2000;
constexpr double kRadius = 60.0;
constexpr double kTabLength = 6.0;
constexpr double kTabHeight = 1.5;

double layerZ(int layer)
{
    return -1.0 - 0.5 * layer;
}

// One closed lap of the contour at z: a rapid onto its first point, then feeds round to it.
std::vector<ToolpathPoint> lap(double z)
{
    std::vector<ToolpathPoint> out;
    out.reserve(kPoints + 1);
    for (int k = 0; k <= kPoints; ++k) {
        const double a = 2.0 * M_PI * (k % kPoints) / kPoints;
        // A slightly wavy circle, so segments differ in length and direction.
        const double r = kRadius + 2.0 * std::sin(9.0 * a);
        out.push_back(toolpathPoint(r * std::cos(a), r * std::sin(a), z,
                                    k == 0 ? kTravelMoveKind : kCutMoveKind));
    }
    return out;
}

glm::dvec2 tabCentre(int tab, int tabs)
{
    const double a = 2.0 * M_PI * (tab + 0.5) / tabs;
    const double r = kRadius + 2.0 * std::sin(9.0 * a);
    return {r * std::cos(a), r * std::sin(a)};
}

void BM_SupportProfiles(benchmark::State &state)
{
    const int tabs = static_cast<int>(state.range(0));
    std::vector<ToolpathPoint> path;
    std::vector<PassRange> passes;
    for (int layer = 0; layer < kLayers; ++layer) {
        const std::vector<ToolpathPoint> one = lap(layerZ(layer));
        PassRange range;
        range.first = static_cast<std::int32_t>(path.size());
        range.last = static_cast<std::int32_t>(path.size() + one.size() - 1);
        range.cyclic = true;
        passes.push_back(range);
        path.insert(path.end(), one.begin(), one.end());
    }
    std::vector<ObjectSupportFootprint> supports;
    for (int t = 0; t < tabs; ++t) {
        ObjectSupportFootprint f;
        const glm::dvec2 c = tabCentre(t, tabs);
        f.x = c.x;
        f.y = c.y;
        f.length = kTabLength;
        f.width = 2.0;
        f.topZ = layerZ(kLayers - 1) + kTabHeight;
        supports.push_back(f);
    }
    std::size_t points = 0;
    for (auto _ : state) {
        SupportProfileResult result = applySupportProfiles(path, supports, passes);
        points = result.lstVertices.size();
        benchmark::DoNotOptimize(result.lstVertices.data());
    }
    state.counters["points"] = static_cast<double>(points);
    state.SetComplexityN(static_cast<benchmark::IterationCount>(tabs) * kLayers * kPoints);
}

void BM_TabSplicing(benchmark::State &state)
{
    const int tabs = static_cast<int>(state.range(0));
    PathHelper helper;
    for (int t = 0; t < tabs; ++t) {
        const glm::dvec2 c = tabCentre(t, tabs);
        const glm::dvec3 direction(-c.y, c.x, 0.0);
        auto box = std::make_unique<CuboidSupport>(glm::dvec3(c, layerZ(kLayers - 1) - 0.001),
                                                   glm::dvec3(kTabLength, 2.0, kTabHeight),
                                                   direction);
        box->bottomZ = static_cast<float>(layerZ(kLayers - 1));
        box->topZ = static_cast<float>(layerZ(kLayers - 1) + kTabHeight);
        helper.supports.push_back(std::move(box));
    }
    std::vector<std::vector<ToolpathPoint>> layers;
    for (int layer = 0; layer < kLayers; ++layer)
        layers.push_back(lap(layerZ(layer)));
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const std::vector<ToolpathPoint> &one : layers) {
            const std::vector<ToolpathPoint> spliced = helper.splitAtSupports(one, 0, 0);
            points += spliced.size();
            benchmark::DoNotOptimize(spliced.data());
        }
    }
    state.counters["points"] = static_cast<double>(points);
}

} // namespace

BENCHMARK(BM_SupportProfiles)
    ->RangeMultiplier(2)
    ->Range(2, 32)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TabSplicing)->RangeMultiplier(2)->Range(2, 32)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

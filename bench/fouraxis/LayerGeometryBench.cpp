// Layer geometry of the rotary job on the packaged head part (occt-misc), cut 0.2 mm apart
// along +X: connected boundaries, largest loops and tool-centre envelopes of a band of layers
// whose sections fall apart into islands, on 1, 2 and 8 OpenMP threads.
//
// Counters: items_per_second is layers per second (wall clock). Every thread count must give
// the one-thread answer; a run that does not stops with an error.

#include "FourAxisFixtures.h"

#include <fouraxis/layers/internal/ConnectedBoundaries.h>
#include <fouraxis/sections/LayeredSections.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

#include <omp.h>

namespace {

constexpr std::array<float, 3> kAxisX{1, 0, 0};

struct LayerBand
{
    fouraxis::LayerContourMap layers;
};

// The layers from 45 % to 55 % of the head's length, where it has up to two dozen islands.
const LayerBand *band()
{
    static const std::optional<LayerBand> b = []() -> std::optional<LayerBand> {
        const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/head.stl");
        if (!mesh)
            return std::nullopt;
        float lo = 1e30f, hi = -1e30f;
        for (const auto &t : *mesh)
            for (const auto &c : t.corners) {
                lo = std::min(lo, c[0]);
                hi = std::max(hi, c[0]);
            }
        const float x0 = lo + 0.45f * (hi - lo), x1 = lo + 0.55f * (hi - lo);
        std::vector<fouraxis::MeshTriangle> part;
        for (const auto &t : *mesh) {
            const float a = std::min({t.corners[0][0], t.corners[1][0], t.corners[2][0]});
            const float c = std::max({t.corners[0][0], t.corners[1][0], t.corners[2][0]});
            if (c >= x0 && a <= x1)
                part.push_back(t);
        }
        LayerBand out;
        for (auto &[k, loops] : fouraxis::sliceMeshLayers(part, kAxisX, 0.2f, 1e-5f)) {
            const float x = loops.front().front()[0];
            if (x >= x0 && x <= x1)
                out.layers.emplace(k, std::move(loops));
        }
        return out;
    }();
    return b ? &*b : nullptr;
}

struct LayerGeometry
{
    fouraxis::LayerContourMap connected;
    fouraxis::LayerContourMap envelopes;
    std::size_t bridges = 0;
    bool operator==(const LayerGeometry &o) const
    {
        return connected == o.connected && envelopes == o.envelopes && bridges == o.bridges;
    }
};

LayerGeometry layerGeometry(const fouraxis::LayerContourMap &layers)
{
    LayerGeometry g;
    fouraxis::LayerConnectionReport report;
    g.connected = fouraxis::connectLayerRegions(layers, kAxisX, 0.1, &report);
    g.envelopes = fouraxis::toolCentreEnvelopes(fouraxis::largestLayerLoops(g.connected, kAxisX),
                                                kAxisX, 1.5);
    g.bridges = report.bridges.size();
    return g;
}

void LayerGeometryLayers(benchmark::State &state)
{
    const LayerBand *b = band();
    if (!b) {
        state.SkipWithError("head.stl of occt-misc not installed");
        return;
    }
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    static const LayerGeometry reference = layerGeometry(b->layers);
    omp_set_num_threads(int(state.range(0)));
    bool same = true;
    for (auto _ : state) {
        LayerGeometry g = layerGeometry(b->layers);
        same = same && g == reference;
        benchmark::DoNotOptimize(g);
    }
    omp_set_num_threads(saved);
    if (!same)
        state.SkipWithError("output differs from the one-thread run");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(b->layers.size()));
    state.counters["layers"] = double(b->layers.size());
    state.counters["bridges"] = double(reference.bridges);
}
BENCHMARK(LayerGeometryLayers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

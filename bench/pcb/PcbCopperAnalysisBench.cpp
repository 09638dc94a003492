// The copper isolation analyses on gerbv's example copper layers (Debian's gerbv package):
// contour reconstruction from the layer's segments, the clearance search in per-contour and
// trigger mode with the indexed start beside the plain sweep, and the isolation test per
// candidate width. Counters: "edges" of copper and outline, "segments" rebuilt.
//
//   pcb_copper_bench [benchmark flags]

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbCopperClearance.h>
#include <pcb/PcbCopperContours.h>
#include <pcb/PcbCopperSuitability.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbGapGeometry.h>

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace {

struct Layer
{
    std::vector<float> segments;
    Clip::PathsD copper;
    Clip::PathsD board;
    std::size_t edges = 0;
};

const Layer *layer(const std::string &name)
{
    static std::map<std::string, Layer> cache;
    const auto found = cache.find(name);
    if (found != cache.end())
        return found->second.copper.empty() ? nullptr : &found->second;
    Layer &l = cache[name];
    const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/") + QString::fromStdString(name);
    PcbFabricationFile file;
    if (!QFileInfo::exists(path) || !readPcbFabricationFile(file, path))
        return nullptr;
    PcbBounds box;
    for (const FabricationShape &shape : buildLayerShapes(file)) {
        const std::size_t n = shape.points.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const ShapePoint &a = shape.points[i], &b = shape.points[(i + 1) % n];
            l.segments.insert(l.segments.end(), {a.x, a.y, 0.f, b.x, b.y, 0.f});
            box.add({a.x, a.y});
        }
    }
    const PcbPlacementMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Clip::PathsD contours;
    if (!reconstructPcbContours(l.segments, identity, PcbContourLayerKind::Copper, contours, nullptr))
        return nullptr;
    l.copper = pcbMergeObjectContours({contours});
    l.board = {{{box.minX - 1.5, box.minY - 1.5}, {box.maxX + 1.5, box.minY - 1.5},
                {box.maxX + 1.5, box.maxY + 1.5}, {box.minX - 1.5, box.maxY + 1.5}}};
    Clip::PathsD all = l.copper;
    all.insert(all.end(), l.board.begin(), l.board.end());
    l.edges = buildContourEdges(all).size();
    return &l;
}

void reconstruct(benchmark::State &state, std::string name)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const PcbPlacementMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (auto _ : state) {
        Clip::PathsD contours;
        benchmark::DoNotOptimize(
            reconstructPcbContours(l->segments, identity, PcbContourLayerKind::Copper, contours, nullptr));
    }
    state.counters["segments"] = double(l->segments.size() / 6);
}

void clearance(benchmark::State &state, std::string name, double trigger, PcbGapSearch search)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(measureCopperClearance(l->copper, l->board, 1, 1.0, trigger, search));
    state.counters["edges"] = double(l->edges);
}

void isolation(benchmark::State &state, std::string name, double width)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const Clip::PathsD board = pcbUnion(l->board);
    const Clip::PathsD copper = pcbIntersection(board, l->copper);
    const Clip::PathsD region = pcbDifference(board, copper);
    const PathBoundsIndex index(copper);
    const std::vector<Clip::PathsD> polygons = unionToPolygons(region);
    for (auto _ : state)
        benchmark::DoNotOptimize(toolWidthIsolatesCopper(board, index, region, polygons, width));
    state.counters["edges"] = double(l->edges);
}

} // namespace

BENCHMARK_CAPTURE(reconstruct, ekf2_l1, std::string("ekf2/l1.grb"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clearance, uwe_sweep, std::string("uwe/example.gbr"), 0.0, PcbGapSearch::Sweep)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clearance, uwe_indexed, std::string("uwe/example.gbr"), 0.0,
                  PcbGapSearch::Indexed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clearance, eagle_sweep, std::string("eaglecad1/top-cop.gbx"), 0.0,
                  PcbGapSearch::Sweep)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clearance, eagle_indexed, std::string("eaglecad1/top-cop.gbx"), 0.0,
                  PcbGapSearch::Indexed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clearance, eagle_trigger_indexed, std::string("eaglecad1/top-cop.gbx"), 0.15,
                  PcbGapSearch::Indexed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clearance, ekf2_indexed, std::string("ekf2/l1.grb"), 0.0, PcbGapSearch::Indexed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(isolation, eagle_0_2, std::string("eaglecad1/top-cop.gbx"), 0.2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

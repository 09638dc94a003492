// The copper isolation analyses on gerbv's example copper layers (Debian's gerbv package):
// contour reconstruction from the layer's segments, the clearance search in per-contour and
// trigger mode with the grid search beside the plain sweep, and the isolation test per
// candidate width by placed points beside clipping each polygon. Counters: "edges" of copper and
// outline, "segments" rebuilt.
//
// The isolation offsets of a board's clearance region (board minus copper, shrunk by the
// tool's radius), one engine run beside the offset by groups of copper near each other, both
// beside Boost.Geometry's buffer of the same region in the same run: "ratio" is the time over
// Boost's, "area_off_mm2" how far the area is from Boost's, "rings" the rings made (ekf2's
// l1 without Boost, whose buffer of it takes minutes). The board's pocket rings level by level
// (the clearing the isolation pocket cuts, from the region's largest part with its holes)
// report "longest_check_ms", the longest wait between two Stop asks.
//
// The width check of a side column by column (PcbIsolationColumns) beside the whole board's, for
// the shipped engraving bits' widths: "agree" the widths both answer alike, "ratio" the
// columns' time over the whole board's; on eaglecad1 also beside Boost.Geometry's opening by
// the narrowest bit ("opening_area_off_mm2"; Boost's buffers take minutes on dan and run past
// twenty on the Protel board). "suitability" is the strategy page's whole question for one side:
// four bits and the 1 mm corn's coverage; "checkStages" the same question stage by stage, each
// alone, wall and processor time; "roadBesideGerbv" every real side's read and question beside
// gerbv's drawing of the same layer.
//
// Beside the clearance, in the same run, an independent reference: Boost.Geometry's distance
// between the layer's separate copper polygons and to the board edge, pairs found through an
// R-tree of polygon boxes pruned by the best distance so far. It answers a looser question
// (no chord through the milled area, no gap inside one polygon), so its minimum bounds ours
// from above; "reference_mm" and "minimum_mm" show both, "ratio" is our time over its time,
// and "longest_check_ms" the longest wait between two Stop checks of the search.
//
//   pcb_copper_bench [benchmark flags]

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbCopperClearance.h>
#include <pcb/PcbCopperContours.h>
#include <pcb/PcbCopperSuitability.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbGapGeometry.h>
#include <pcb/PcbIsolationColumns.h>
#include <pcb/internal/ApartRings.h>

#include <geometry/Clipper.h>
#include <geometry/ClipperHelper.h>
#include <geometry/RingLevelStop.h>

#include <platform/Job.h>

#include <ProcessTime.h>
#include <benchmark/benchmark.h>

#include <support/BoostRegions.h>

#include "GerbvSides.h"

#include <QuietChild.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <support/BoostDistance.h>

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using pcbsides::Layer;
using pcbsides::loadLayer;

const Layer *layer(const std::string &name)
{
    static std::map<std::string, Layer> cache;
    const auto found = cache.find(name);
    if (found != cache.end())
        return found->second.copper.rings.empty() ? nullptr : &found->second;
    Layer &l = cache[name];
    if (!loadLayer(name, l)) {
        l = Layer();
        return nullptr;
    }
    // Counted for the sweeps' figures only: the program's read builds no edge list.
    Clip::PathsD all = l.copper.rings;
    all.insert(all.end(), l.board.begin(), l.board.end());
    l.edges = buildContourEdges(all).size();
    return &l;
}

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
namespace bgref = fenrik::test::bgref;
using BgPoint = bgref::Point;
using BgPolygon = bgref::Polygon;
using BgBox = bg::model::box<BgPoint>;

// The narrowest distance between two separate copper polygons or from copper to the board's
// edge, at most limit.
double boostNarrowestGap(const Clip::PathsD &copper, const Clip::PathsD &board, double limit)
{
    std::vector<BgPolygon> polygons;
    for (const Clip::PathsD &polygon : unionToPolygons(copper)) {
        BgPolygon out;
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            auto &ring = k == 0 ? out.outer() : (out.inners().emplace_back(), out.inners().back());
            for (const Clip::PointD &p : polygon[k])
                bg::append(ring, BgPoint(p.x, p.y));
        }
        bg::correct(out);
        polygons.push_back(std::move(out));
    }
    std::vector<std::pair<BgBox, std::size_t>> boxes;
    for (std::size_t i = 0; i < polygons.size(); ++i)
        boxes.emplace_back(bg::return_envelope<BgBox>(polygons[i]), i);
    const bgi::rtree<std::pair<BgBox, std::size_t>, bgi::rstar<16>> tree(boxes.begin(),
                                                                         boxes.end());
    bgref::Line edge;
    for (const Clip::PointD &p : board.front())
        bg::append(edge, BgPoint(p.x, p.y));
    bg::append(edge, BgPoint(board.front().front().x, board.front().front().y));
    const BgBox inner = bg::return_envelope<BgBox>(edge);
    double best = limit;
    std::vector<std::pair<BgBox, std::size_t>> near;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const BgBox &b = boxes[i].first;
        // Only polygons reaching within best of the board's edge are measured against it.
        if (b.min_corner().x() - inner.min_corner().x() < best ||
            b.min_corner().y() - inner.min_corner().y() < best ||
            inner.max_corner().x() - b.max_corner().x() < best ||
            inner.max_corner().y() - b.max_corner().y() < best)
            best = std::min(best, bgref::distance(polygons[i], edge));
        const BgBox grown(BgPoint(b.min_corner().x() - best, b.min_corner().y() - best),
                          BgPoint(b.max_corner().x() + best, b.max_corner().y() + best));
        near.clear();
        tree.query(bgi::intersects(grown), std::back_inserter(near));
        for (const auto &[box, j] : near)
            if (j > i && bg::distance(b, box) < best)
                best = std::min(best, bgref::distance(polygons[i], polygons[j]));
    }
    return best;
}

// Times the gap between two Stop checks.
class CheckTimer : public JobContext
{
public:
    bool cancelled() const override
    {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        return false;
    }
    void progress(double, const QString &) override {}

    mutable std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    mutable double longest = 0.0;
};

// Our clearance and the reference, each timed, on one layer.
void clearanceAgainstReference(benchmark::State &state, std::string name, double trigger)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    double ours = 0.0, reference = 0.0, minimum = 0.0, gap = 0.0, longest = 0.0;
    for (auto _ : state) {
        CheckTimer job;
        const auto t0 = std::chrono::steady_clock::now();
        const PcbClearanceResult r =
            measureCopperClearance(l->copper.rings, l->board, 1, 1.0, trigger, job);
        const auto t1 = std::chrono::steady_clock::now();
        gap = boostNarrowestGap(l->copper.rings, l->board, 1.0);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        minimum = r.minimumWidth;
        longest = std::max(longest, job.longest);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["edges"] = double(l->edges);
    state.counters["minimum_mm"] = minimum;
    state.counters["reference_mm"] = gap;
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["reference_s"] = reference / double(state.iterations());
    state.counters["ratio"] = reference > 0.0 ? ours / reference : 0.0;
    state.counters["longest_check_ms"] = longest;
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

// A layer's whole read, from its file to the merged copper, alone and again each iteration:
// what a profile of the read and merge runs.
void readLayer(benchmark::State &state, std::string name)
{
    double shapes = 0.0, contours = 0.0, merge = 0.0;
    for (auto _ : state) {
        Layer l;
        if (!loadLayer(name, l)) {
            state.SkipWithError("gerbv's example is not installed");
            return;
        }
        shapes += l.shapesSeconds;
        contours += l.contoursSeconds;
        merge += l.mergeSeconds;
    }
    const double n = double(state.iterations());
    state.counters["shapes_s"] = shapes / n;
    state.counters["contours_s"] = contours / n;
    state.counters["merge_s"] = merge / n;
}

void clearance(benchmark::State &state, std::string name, double trigger, PcbGapSearch search)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            measureCopperClearance(l->copper.rings, l->board, 1, 1.0, trigger, search));
    state.counters["edges"] = double(l->edges);
}

void isolation(benchmark::State &state, std::string name, double width, PcbIsolationCheck check)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const Clip::PathsD board = pcbUnion(l->board);
    const Clip::PathsD copper = pcbIntersection(board, l->copper.rings);
    const Clip::PathsD region = pcbDifference(board, copper);
    const PathBoundsIndex index(copper);
    const std::vector<Clip::PathsD> copperPolygons = unionToPolygons(copper);
    const std::vector<Clip::PathsD> polygons = unionToPolygons(region);
    for (auto _ : state)
        benchmark::DoNotOptimize(toolWidthIsolatesCopper(board, index, copperPolygons, region,
                                                         polygons, width, {}, check));
    state.counters["clearance_polygons"] = double(polygons.size());
    state.counters["edges"] = double(l->edges);
}

using BgMulti = bgref::Region;

// The oriented rings (outer counter-clockwise, holes clockwise) as Boost polygons.
BgMulti toBoost(const Clip::PathsD &rings)
{
    BgMulti out;
    for (const Clip::PathsD &polygon : unionToPolygons(rings)) {
        BgPolygon p;
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            auto &ring = k == 0 ? p.outer() : (p.inners().emplace_back(), p.inners().back());
            for (const Clip::PointD &q : polygon[k])
                bg::append(ring, BgPoint(q.x, q.y));
        }
        bg::correct(p);
        out.push_back(std::move(p));
    }
    return out;
}

enum class OffsetBy
{
    OneRun,
    Groups
};
// Boost's buffer of ekf2's l1 takes about four minutes: that layer is timed without it.
enum class Reference
{
    Boost,
    None
};

// The region shrunk by the radius ours way and Boost's, each timed.
void isolationOffset(benchmark::State &state, std::string name, double radius, OffsetBy by,
                     Reference against)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const Clip::PathsD region = pcbDifference(pcbUnion(l->board), l->copper.rings);
    const BgMulti reference = against == Reference::Boost ? toBoost(region) : BgMulti();
    double ours = 0.0, theirs = 0.0, apart = 0.0;
    std::size_t rings = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const Clip::PathsD shrunk =
            by == OffsetBy::Groups
                ? pcbInflate(region, -radius)
                : Clip::InflatePaths(region, -radius, Clip::JoinType::Round, Clip::EndType::Polygon,
                                     2.0, kPcbClipPrecision, 0.0);
        const auto t1 = std::chrono::steady_clock::now();
        ours = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(ours);
        rings = shrunk.size();
        if (against == Reference::None)
            continue;
        BgMulti buffered;
        bgref::buffer(reference, buffered, -radius, 360);
        const auto t2 = std::chrono::steady_clock::now();
        theirs = std::chrono::duration<double>(t2 - t1).count();
        apart = std::fabs(netArea(shrunk) - bg::area(buffered));
    }
    state.counters["rings"] = double(rings);
    if (against == Reference::Boost) {
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
        state.counters["boost_ms"] = theirs * 1000.0;
        state.counters["area_off_mm2"] = apart;
    }
    state.counters["edges"] = double(l->edges);
}

// The pocket's rings of the region's largest part, level by level to the end, asked to stop
// by a job that never does.
void isolationRings(benchmark::State &state, std::string name, double radius, double step)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const std::vector<Clip::PathsD> parts =
        unionToPolygons(pcbDifference(pcbUnion(l->board), l->copper.rings));
    const Clip::PathsD *largest = nullptr;
    for (const Clip::PathsD &part : parts)
        if (!largest ||
            std::fabs(Clip::Area(part.front())) > std::fabs(Clip::Area(largest->front())))
            largest = &part;
    if (!largest) {
        state.SkipWithError("no clearance region");
        return;
    }
    Polylines contours;
    std::vector<int> flags;
    for (std::size_t k = 0; k < largest->size(); ++k) {
        Polyline ring;
        for (const Clip::PointD &p : (*largest)[k])
            ring.emplace_back(p.x, p.y);
        contours.push_back(std::move(ring));
        flags.push_back(k == 0 ? 1 : 0);
    }
    CheckTimer job;
    std::size_t rings = 0;
    for (auto _ : state) {
        Utility::ClipperHelper helper;
        const Utility::RingLevelJobScope stop(job);
        job.last = std::chrono::steady_clock::now();
        job.longest = 0.0;
        const RingMap made = helper.contourRingGroups(contours, flags, 100000, -step, -radius, 0.0);
        rings = 0;
        for (const auto &entry : made)
            rings += entry.second.size();
    }
    state.counters["rings"] = double(rings);
    state.counters["holes"] = double(contours.size() - 1);
    state.counters["longest_check_ms"] = job.longest;
}

// The strategy page's question for one side: the four shipped engraving bits' widths at the
// default depth (0.1/20, 0.1/30, 0.2/30, 0.3/60 with the 0.01 margin) and the 1 mm corn's
// coverage.
void suitability(benchmark::State &state, std::string name)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const std::vector<double> widths{0.1276, 0.1368, 0.2368, 0.3677};
    PcbToolSuitabilityResult r;
    for (auto _ : state)
        r = analyzeToolSuitability(l->copper, l->board, 1, widths, 1.0);
    state.counters["selected"] = r.selectedIndex;
    state.counters["edges"] = double(l->edges);
}

// The road of a side beside gerbv's drawing of the side's copper file to a PNG at its default
// resolution, in the same run (gerbv run as a child, its output discarded): the side's files
// read, its shapes built ("shapes_s"), its contours rebuilt from their segments ("contours_s")
// and merged ("merge_s"), all of it "read_s", then the strategy page's question ("check_s"),
// with the remembered answers forgotten first. "gerbv_s" is gerbv's time, "ratio" the road's
// over it, "check_ratio" the question's alone; "cpu_s", "read_cpu_s" and "check_cpu_s" the
// processor time on all threads. A Bottom side is mirrored as the program places it, which
// changes the order its columns are met in.
void roadBesideGerbv(benchmark::State &state, std::string name, int side)
{
    const std::string copper = name.substr(0, name.find('|'));
    const std::string file = "/usr/share/doc/gerbv/examples/" + copper;
    const std::string placed = side == 2 ? name + "~bottom" : name;
    if (!layer(placed) || !QFileInfo::exists(QStringLiteral("/usr/bin/gerbv"))) {
        state.SkipWithError("gerbv or its example is not installed");
        return;
    }
    QTemporaryDir dir;
    const std::string png = dir.filePath(QStringLiteral("layer.png")).toStdString();
    const std::vector<double> widths{0.1276, 0.1368, 0.2368, 0.3677};
    PcbToolSuitabilityResult r;
    double read = 0.0, check = 0.0, gerbv = 0.0, cpu = 0.0, checkCpu = 0.0, readCpu = 0.0;
    double shapes = 0.0, contours = 0.0, merge = 0.0;
    for (auto _ : state) {
        pcbForgetCopperSuitability();
        const double c0 = benchclock::processSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        Layer l;
        if (!loadLayer(placed, l)) {
            state.SkipWithError("the layer could not be read");
            return;
        }
        const double c1 = benchclock::processSeconds();
        const auto t1 = std::chrono::steady_clock::now();
        r = analyzeToolSuitability(l.copper, l.board, side, widths, 1.0);
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = benchclock::processSeconds();
        if (fenrik::bench::runQuietChild("/usr/bin/gerbv", {"-x", "png", "-o", png, file}, true) !=
            0) {
            state.SkipWithError("gerbv failed");
            return;
        }
        const auto t3 = std::chrono::steady_clock::now();
        read = std::chrono::duration<double>(t1 - t0).count();
        shapes = l.shapesSeconds;
        contours = l.contoursSeconds;
        merge = l.mergeSeconds;
        check = std::chrono::duration<double>(t2 - t1).count();
        gerbv = std::chrono::duration<double>(t3 - t2).count();
        cpu = c2 - c0;
        checkCpu = c2 - c1;
        readCpu = c1 - c0;
        state.SetIterationTime(read + check);
    }
    state.counters["selected"] = r.selectedIndex;
    state.counters["read_s"] = read;
    state.counters["shapes_s"] = shapes;
    state.counters["contours_s"] = contours;
    state.counters["merge_s"] = merge;
    state.counters["check_s"] = check;
    state.counters["gerbv_s"] = gerbv;
    state.counters["ratio"] = gerbv > 0.0 ? (read + check) / gerbv : 0.0;
    state.counters["check_ratio"] = gerbv > 0.0 ? check / gerbv : 0.0;
    state.counters["cpu_s"] = cpu;
    state.counters["check_cpu_s"] = checkCpu;
    state.counters["read_cpu_s"] = readCpu;
}

// The strategy page's question for one side, stage by stage, each alone, wall and processor time
// ("_s", "_cpu_s"): the board split into copper and clearance ("split", from the rings where
// they lie apart, else by two clips), the columns cut ("cut"), the 1 mm corn's coverage
// ("coverage") and the four bits' widths asked widest first until one isolates ("widths"). The
// program runs the coverage and the widths side by side.
void checkStages(benchmark::State &state, std::string name)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const std::vector<double> widths{0.3677, 0.2368, 0.1368, 0.1276};
    struct Stage
    {
        double wall = 0.0, cpu = 0.0;
    };
    Stage split, cut, coverage, isolating;
    const auto timed = [](Stage &stage, const auto &work) {
        const double c0 = benchclock::processSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        stage.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        stage.cpu = benchclock::processSeconds() - c0;
    };
    double reach = 0.0;
    int chosen = -1;
    for (auto _ : state) {
        const Clip::PathsD board = pcbUnion(l->board);
        pcbregions::BoardSplit parts;
        timed(split, [&] {
            if (!pcbregions::splitWithoutClipping(board, l->copper, parts)) {
                parts.copperPolygons = clipToPolygons(Clip::ClipType::Intersection, board,
                                                      l->copper.rings, &parts.boardCopper);
                parts.polygons = clipToPolygons(Clip::ClipType::Difference, board, l->copper.rings,
                                                &parts.region);
            }
        });
        const PathBoundsIndex index(parts.boardCopper);
        std::unique_ptr<PcbIsolationColumns> columns;
        timed(cut, [&] {
            columns = std::make_unique<PcbIsolationColumns>(board, index, parts.copperPolygons,
                                                            parts.region, parts.polygons, 0.5);
        });
        timed(coverage, [&] { reach = columns->reachableArea(1.0); });
        timed(isolating, [&] {
            chosen = -1;
            for (std::size_t i = 0; i < widths.size() && chosen < 0; ++i)
                if (columns->isolates(widths[i]))
                    chosen = int(i);
        });
        state.SetIterationTime(split.wall + cut.wall + coverage.wall + isolating.wall);
    }
    const std::pair<const char *, const Stage *> stages[] = {
        {"split", &split}, {"cut", &cut}, {"coverage", &coverage}, {"widths", &isolating}};
    for (const auto &[label, stage] : stages) {
        state.counters[std::string(label) + "_s"] = stage->wall;
        state.counters[std::string(label) + "_cpu_s"] = stage->cpu;
    }
    state.counters["reachable_mm2"] = reach;
    state.counters["chosen"] = chosen;
}

BENCHMARK_CAPTURE(checkStages, ekf2_l1, std::string("ekf2/l1.grb"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(checkStages, protel_top,
                  std::string("protel-pnp/SE_SG_IF_V2.GTL|protel-pnp/SE_SG_IF_V2.GM1"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(checkStages, hellboard_front, std::string("hellboard/hellboard.front.gbr"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(checkStages, protel_bottom,
                  std::string("protel-pnp/SE_SG_IF_V2.GBL|protel-pnp/SE_SG_IF_V2.GM1~bottom"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(checkStages, hellboard_back, std::string("hellboard/hellboard.back.gbr~bottom"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(checkStages, dan_top, std::string("dan/top.gbx"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(checkStages, eaglecad1_top, std::string("eaglecad1/top-cop.gbx"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every real side's read and question beside gerbv.
const int roadsRegistered = [] {
    for (const pcbsides::Side &s : pcbsides::realSides())
        benchmark::RegisterBenchmark((std::string("roadBesideGerbv/") + s.label).c_str(),
                                     roadBesideGerbv, s.files, s.side)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return 0;
}();

// The shipped bits' widths checked column by column beside the whole-board check, each timed,
// on one side: "agree" counts the widths both answer alike, "passed" those that pass, "ratio"
// is the columns' time over the whole board's.
void isolationColumns(benchmark::State &state, std::string name, Reference against)
{
    const Layer *l = layer(name);
    if (!l) {
        state.SkipWithError("gerbv's example is not installed");
        return;
    }
    const std::vector<double> widths{0.05, 0.1276, 0.1368, 0.2368, 0.3677};
    const Clip::PathsD board = pcbUnion(l->board);
    const Clip::PathsD copper = pcbIntersection(board, l->copper.rings);
    const Clip::PathsD region = pcbDifference(board, copper);
    const PathBoundsIndex index(copper);
    const std::vector<Clip::PathsD> copperPolygons = unionToPolygons(copper);
    const std::vector<Clip::PathsD> polygons = unionToPolygons(region);
    double whole = 0.0, columns = 0.0;
    int agree = 0, passed = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        agree = passed = 0;
        const auto t0 = std::chrono::steady_clock::now();
        const PcbIsolationColumns cut(board, index, copperPolygons, region, polygons,
                                      widths.back());
        count = cut.columns();
        std::vector<bool> answers;
        for (double w : widths)
            answers.push_back(cut.isolates(w));
        const auto t1 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const bool reference =
                toolWidthIsolatesCopper(board, index, copperPolygons, region, polygons, widths[i],
                                        {}, PcbIsolationCheck::Located);
            agree += reference == answers[i] ? 1 : 0;
            passed += reference ? 1 : 0;
            if (reference != answers[i])
                std::fprintf(stderr, "%s width %.4f: whole %d, columns %d\n", name.c_str(),
                             widths[i], int(reference), int(answers[i]));
        }
        const auto t2 = std::chrono::steady_clock::now();
        columns = std::chrono::duration<double>(t1 - t0).count();
        whole = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(columns);
        if (against == Reference::Boost) {
            // Boost's opening of the clearance by the narrowest bit, beside the columns' own.
            const double w = widths[1];
            const BgMulti clearance = toBoost(region);
            const auto t3 = std::chrono::steady_clock::now();
            BgMulti shrunk, grown, opening;
            bgref::buffer(clearance, shrunk, -w / 2, 360);
            bgref::buffer(shrunk, grown, w / 2, 360);
            bgref::intersection(grown, clearance, opening);
            const auto t4 = std::chrono::steady_clock::now();
            state.counters["boost_opening_s"] = std::chrono::duration<double>(t4 - t3).count();
            state.counters["opening_area_off_mm2"] =
                std::fabs(cut.reachableArea(w) - bg::area(opening));
            state.counters["opening_mm2"] = bg::area(opening);
        }
    }
    state.counters["widths"] = double(widths.size());
    state.counters["agree"] = agree;
    state.counters["passed"] = passed;
    state.counters["columns"] = double(count);
    state.counters["whole_s"] = whole;
    state.counters["columns_s"] = columns;
    state.counters["ratio"] = whole > 0.0 ? columns / whole : 0.0;
}

} // namespace

BENCHMARK_CAPTURE(reconstruct, ekf2_l1, std::string("ekf2/l1.grb"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readLayer, ekf2_l1, std::string("ekf2/l1.grb"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readLayer, protel_bottom,
                  std::string("protel-pnp/SE_SG_IF_V2.GBL|protel-pnp/SE_SG_IF_V2.GM1~bottom"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readLayer, hellboard_front, std::string("hellboard/hellboard.front.gbr"))
    ->Unit(benchmark::kMillisecond);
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
BENCHMARK_CAPTURE(clearanceAgainstReference, eagle_per_contour,
                  std::string("eaglecad1/top-cop.gbx"), 0.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clearanceAgainstReference, ekf2_per_contour, std::string("ekf2/l1.grb"), 0.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(clearanceAgainstReference, ekf2_trigger, std::string("ekf2/l1.grb"), 0.1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolation, eagle_0_2_clipped, std::string("eaglecad1/top-cop.gbx"), 0.2,
                  PcbIsolationCheck::Clipped)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(isolation, eagle_0_2_located, std::string("eaglecad1/top-cop.gbx"), 0.2,
                  PcbIsolationCheck::Located)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(isolation, hellboard_0_2_clipped, std::string("hellboard/hellboard.front.gbr"),
                  0.2, PcbIsolationCheck::Clipped)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolation, hellboard_0_2_located, std::string("hellboard/hellboard.front.gbr"),
                  0.2, PcbIsolationCheck::Located)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolation, ekf2_0_05_located, std::string("ekf2/l1.grb"), 0.05,
                  PcbIsolationCheck::Located)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_CAPTURE(isolationOffset, dan_one_run, std::string("dan/top.gbx"), 0.1, OffsetBy::OneRun,
                  Reference::Boost)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(isolationOffset, dan_groups, std::string("dan/top.gbx"), 0.1, OffsetBy::Groups,
                  Reference::Boost)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(isolationOffset, protel_one_run, std::string("protel-pnp/SE_SG_IF_V2.GTL"), 0.1,
                  OffsetBy::OneRun, Reference::Boost)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationOffset, protel_groups, std::string("protel-pnp/SE_SG_IF_V2.GTL"), 0.1,
                  OffsetBy::Groups, Reference::Boost)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationOffset, ekf2_one_run, std::string("ekf2/l1.grb"), 0.1, OffsetBy::OneRun,
                  Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationOffset, ekf2_groups, std::string("ekf2/l1.grb"), 0.1, OffsetBy::Groups,
                  Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationRings, protel_0_2, std::string("protel-pnp/SE_SG_IF_V2.GTL"), 0.1, 0.04)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_CAPTURE(isolationColumns, uwe, std::string("uwe/example.gbr"), Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationColumns, eagle, std::string("eaglecad1/top-cop.gbx"), Reference::Boost)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationColumns, hellboard, std::string("hellboard/hellboard.front.gbr"),
                  Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationColumns, dan, std::string("dan/top.gbx"), Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationColumns, protel, std::string("protel-pnp/SE_SG_IF_V2.GTL"),
                  Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationColumns, protel_edge,
                  std::string("protel-pnp/SE_SG_IF_V2.GTL|protel-pnp/SE_SG_IF_V2.GM1"),
                  Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationColumns, protel_bottom_edge,
                  std::string("protel-pnp/SE_SG_IF_V2.GBL|protel-pnp/SE_SG_IF_V2.GM1"),
                  Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(isolationColumns, ekf2, std::string("ekf2/l1.grb"), Reference::None)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(suitability, dan, std::string("dan/top.gbx"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(suitability, protel, std::string("protel-pnp/SE_SG_IF_V2.GTL"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(suitability, protel_edge,
                  std::string("protel-pnp/SE_SG_IF_V2.GTL|protel-pnp/SE_SG_IF_V2.GM1"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(suitability, ekf2, std::string("ekf2/l1.grb"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();

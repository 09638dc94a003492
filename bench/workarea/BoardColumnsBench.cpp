// One whole-board offset of a board's copper pocket, as the ring levels make it: the level set
// offset column by column on the shared workers and joined (Clip::InflatePathsByColumns),
// beside Clipper 1's own offset of the same rings in one run, in the same run. The level sets
// are ekf2's top copper (gerbv's examples) cleared round its copper: the first tool's (a
// 1 mm bit, a 0.45 mm step) and the engraving bit's (0.1 mm, 0.026 mm steps). Counters: the
// process's processor time ("cpu_s") and its minor page faults ("faults") per offset, the
// same of the reference ("ref_s", "ref_cpu_s", "ref_faults"), and the set's vertices. With
// reference 0 the columns run alone, for a profile.
#include <geometry/Clipper.h>
#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>

#include <EnginePaths.h>

#include <polyclipping/clipper.hpp>

#include <ProcessTime.h>
#include <benchmark/benchmark.h>

#include <QString>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

namespace {

constexpr int kPrecision = 4;

double minorFaults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_minflt);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The board's clearance region: its box 1.5 mm round the copper less the copper.
Clip::PathsD pocketRegion(const QString &file)
{
    PcbFabricationFile read;
    if (!readPcbFabricationFile(read, file))
        return {};
    Clip::PathsD dark, clear;
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const FabricationShape &shape : buildLayerShapes(read)) {
        Clip::PathD ring;
        for (const ShapePoint &p : shape.points) {
            ring.push_back({double(p.x), double(p.y)});
            x0 = std::min(x0, double(p.x));
            x1 = std::max(x1, double(p.x));
            y0 = std::min(y0, double(p.y));
            y1 = std::max(y1, double(p.y));
        }
        if (ring.size() >= 3)
            (shape.clear ? clear : dark).push_back(std::move(ring));
    }
    if (!(x0 < x1 && y0 < y1))
        return {};
    const Clip::PathsD copper =
        Clip::Difference(Clip::Union(dark, Clip::FillRule::NonZero, kPrecision), clear,
                         Clip::FillRule::NonZero, kPrecision);
    const double m = 1.5;
    const Clip::PathsD board{{{x0 - m, y0 - m}, {x1 + m, y0 - m}, {x1 + m, y1 + m}, {x0 - m, y1 + m}}};
    return Clip::Difference(board, copper, Clip::FillRule::NonZero, kPrecision);
}

// The level a tool of that radius leaves first, simplified as the levels are.
const Clip::PathsD &levelSet(int tool)
{
    static std::map<int, Clip::PathsD> sets;
    auto found = sets.find(tool);
    if (found != sets.end())
        return found->second;
    static const Clip::PathsD region =
        pocketRegion(QStringLiteral("/usr/share/doc/gerbv/examples/ekf2/l1.grb"));
    const double radius = tool == 0 ? 0.5 : 0.05;
    Clip::PathsD level = region.empty() ? Clip::PathsD{}
                                        : Clip::SimplifyPaths(Clip::InflatePathsByColumns(region, -radius,
                                                                                 Clip::JoinType::Round,
                                                                                 Clip::EndType::Polygon,
                                                                                 2.0, kPrecision),
                                                              0.001, true);
    return sets.emplace(tool, std::move(level)).first->second;
}

double stepOf(int tool)
{
    return tool == 0 ? -0.45 : -0.026;
}

// The set at the offset's scale for the reference (the adapter's own conversion stays
// private to it).
ClipperLib::Paths enginePaths(const Clip::PathsD &set)
{
    return benchengine::enginePaths(set, std::pow(10.0, kPrecision));
}

// Clipper 1's round offset of the converted set by delta millimetres: the reference.
void referenceOffset(const ClipperLib::Paths &engineSet, double delta)
{
    const double scale = std::pow(10.0, kPrecision);
    ClipperLib::ClipperOffset engine(2.0, std::log10(2.0 + std::fabs(delta * scale)) * 0.25);
    engine.AddPaths(engineSet, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    engine.Execute(out, delta * scale);
    benchmark::DoNotOptimize(out);
}

std::size_t pointsOf(const Clip::PathsD &paths)
{
    std::size_t n = 0;
    for (const Clip::PathD &p : paths)
        n += p.size();
    return n;
}

// What one offset took: wall and processor seconds, minor faults.
struct Took
{
    double wall = 0.0;
    double cpu = 0.0;
    double faults = 0.0;

    Took &operator+=(const Took &other)
    {
        wall += other.wall;
        cpu += other.cpu;
        faults += other.faults;
        return *this;
    }
};

// Per-offset means of the sums over the run, ours and the reference's.
void reportTimes(benchmark::State &state, const Took &ours, const Took &reference)
{
    const double n = double(state.iterations());
    state.counters["cpu_s"] = ours.cpu / n;
    state.counters["faults"] = ours.faults / n;
    state.counters["ref_s"] = reference.wall / n;
    state.counters["ref_cpu_s"] = reference.cpu / n;
    state.counters["ref_faults"] = reference.faults / n;
}

template <typename Run> Took measure(Run run)
{
    const double w = wallSeconds(), c = benchclock::processSeconds(), f = minorFaults();
    run();
    return {wallSeconds() - w, benchclock::processSeconds() - c, minorFaults() - f};
}

void WholeBoardOffset(benchmark::State &state)
{
    const int tool = int(state.range(0));
    // Without the reference, for a profile of the columns alone.
    const bool withReference = state.range(1) != 0;
    const Clip::PathsD &set = levelSet(tool);
    if (set.empty()) {
        state.SkipWithError("gerbv's ekf2 example is absent");
        return;
    }
    const double delta = stepOf(tool);
    const ClipperLib::Paths engineSet = enginePaths(set);
    Took ours, reference;
    for (auto _ : state) {
        const Took a = measure([&] {
            benchmark::DoNotOptimize(Clip::InflatePathsByColumns(
                set, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, kPrecision));
        });
        const Took b =
            !withReference ? Took{} : measure([&] { referenceOffset(engineSet, delta); });
        state.SetIterationTime(a.wall);
        ours += a;
        reference += b;
    }
    reportTimes(state, ours, reference);
    state.counters["points"] = double(pointsOf(set));
}

// The growth check of an engraving level: the rings the step keeps grown back by the step,
// their area against the level's own, beside Clipper 1's growth of the same rings in one run.
// Counters as above, and whether the columns settled the check short ("short").
void GrowthCheck(benchmark::State &state)
{
    const Clip::PathsD &set = levelSet(1);
    if (set.empty()) {
        state.SkipWithError("gerbv's ekf2 example is absent");
        return;
    }
    constexpr double kStep = 0.0259;
    // The engraving bit's first offset and the check's limit as the ring levels take them.
    constexpr double kFirst = 0.05875;
    const double limit = kFirst * kFirst * 3.141592653589793 * 4;
    const Clip::PathsD kept = Clip::SimplifyPaths(
        Clip::InflatePathsByColumns(set, -kStep, Clip::JoinType::Round, Clip::EndType::Polygon,
                                    2.0, kPrecision),
        0.001, true);
    const double own = Clip::Area(set);
    const ClipperLib::Paths engineSet = enginePaths(kept);
    Took ours, reference;
    bool fellShort = false;
    for (auto _ : state) {
        const Took a = measure([&] {
            fellShort = !Clip::InflatedAreaUnlessShort(kept, kStep, kPrecision, own, limit);
        });
        const Took b = measure([&] { referenceOffset(engineSet, kStep); });
        state.SetIterationTime(a.wall);
        ours += a;
        reference += b;
    }
    reportTimes(state, ours, reference);
    state.counters["short"] = fellShort ? 1.0 : 0.0;
    state.counters["points"] = double(pointsOf(kept));
}

} // namespace

BENCHMARK(GrowthCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK(WholeBoardOffset)
    ->ArgNames({"tool", "reference"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

BENCHMARK_MAIN();

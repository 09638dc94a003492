/*
 * Computes an outline for each layer of a sliced part, allowing for the shape of the tool. A
 * layer's outline is the union of the contours within a window of layers around it, each shrunk by
 * the height the tool profile has gained at that distance. Layers under a flat tip thus count in
 * full, and those under a rising flank count less. The entry points that take a direction rotate
 * the part so that this direction becomes +Z, do the work there and rotate the result back. Layers
 * run in parallel with one output slot each, while the contraction cache and its counters are
 * shared.
 */
#include "internal/LayerProfiles.h"

#include "internal/SliceFrame.h"

#include "../internal/ParallelItems.h"
#include "../layers/internal/PlaneFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>

namespace fouraxis::layerplanner {

namespace {

using Clock = std::chrono::steady_clock;

double profileSecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The transpose of a rotation matrix is its inverse, so this undoes the rotation.
std::array<float, 9> transposedRotation(const std::array<float, 9> &r)
{
    return {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
}

// Windows wider than this would ask for more layers than any part has.
constexpr std::int32_t kMaxWindow = 1 << 20;

struct LayerOutput
{
    std::vector<std::vector<Vec3f>> contours;
    double contraction_seconds = 0.0;
    double union_seconds = 0.0;
    std::vector<ContractionRecord> records;
};

struct BoundaryContext
{
    ContractionCache &cache;
    ContractionCounters &counters;
    bool reuse;
};

// Shrinks one source layer by d and appends the result to unionInput. deltaIndex is the layer
// distance for neighbours and -1 for side maps; a negative index never looks into the cache and
// uses the side arc tolerance.
void addContraction(const BoundaryContext &context, LayerOutput &slot, std::int32_t layer,
                    Clip::PathsD &unionInput, const Clip::PathsD &source, double d,
                    std::int32_t sourceLayer, std::int64_t deltaIndex)
{
    // Without a shrink the contours are copied straight in, and neither counters nor records see
    // them. The layer's own contours, at distance 0, take this path.
    if (d <= 1e-12) {
        unionInput.insert(unionInput.end(), source.begin(), source.end());
        return;
    }
    context.counters.logical_calls += source.size();
    ContractionCacheEntry *entry = nullptr;
    if (context.reuse && deltaIndex > 0) {
        const auto it = context.cache.find({sourceLayer, std::int32_t(deltaIndex)});
        if (it != context.cache.end())
            entry = it->second.get();
    }
    AcquiredContraction got;
    if (entry)
        got = acquireContraction(*entry, source, d, context.counters);
    else if (deltaIndex < 0)
        got = {contractPaths(source, d, kSideShrinkArcTolerance), true, false};
    else
        got = {contractPaths(source, d), true, false};
    const ContractionResult &r = *got.result;
    // Time and calls are booked where the work was done. A reused result adds records with 0
    // seconds, so the totals don't count one computation twice.
    if (got.computed) {
        context.counters.actual_InflatePaths_calls += source.size();
        slot.contraction_seconds += r.total_cpu_seconds;
    }
    for (std::size_t j = 0; j < source.size() && j < r.path_counts.size(); ++j)
        slot.records.push_back({layer, sourceLayer, deltaIndex,
                                got.computed ? r.cpu_seconds[j] : 0.0, r.path_counts[j],
                                r.point_counts[j], got.computed});
    // r refers into the acquired result, so its paths are copied before the release below ends
    // this layer's claim on the entry.
    unionInput.insert(unionInput.end(), r.paths.begin(), r.paths.end());
    if (entry)
        releaseContractionUse(*entry, context.counters);
}

std::map<std::int32_t, Clip::PathsD> planarMap(const SliceLayerMap &map)
{
    std::map<std::int32_t, Clip::PathsD> out;
    for (const auto &[index, contours] : map)
        out.emplace(index, toPlanarPaths(contours));
    return out;
}

} // namespace

// Height of the tool surface above the tip at a distance from the axis, whose sign is ignored.
// Past the shank radius it is infinite, which the boundary code takes as a layer out of reach. A
// tapered flat end with tip diameter 2 and a 45 degree half angle gives 0 at distance 1 and (3 -
// 1) / 1 = 2 at distance 3.
double toolProfileHeight(const ToolShape &tool, double distance)
{
    tridexel::validateToolShape(tool);
    const double r = std::fabs(distance);
    if (r > tool.shankDiameter / 2.0 + 1e-12)
        return std::numeric_limits<double>::infinity();
    if (tool.kind == tridexel::FlatEnd)
        return 0.0;
    const double b = tool.tipDiameter / 2.0;
    const double a = tool.taperHalfAngle * 3.141592653589793 / 180.0;
    if (tool.kind == tridexel::TaperedFlatEnd)
        return r <= b ? 0.0 : (r - b) / std::tan(a);
    if (tool.kind == tridexel::TaperedBallEnd) {
        // Ball and cone meet at radius c. Beyond it the height goes on along the cone from the
        // tangent point; up to it the sphere formula below applies.
        const double c = tridexel::ballTaperTangentRadius(tool);
        if (r > c)
            return tridexel::ballTaperTangentHeight(tool) + (r - c) / std::tan(a);
    }
    // With b = 5 and r = 3 this is 5 - sqrt(25 - 9) = 1. The max keeps the root real when r
    // exceeds b by a rounding error.
    return b - std::sqrt(std::max(0.0, b * b - r * r));
}

// Rounds up, so a partly reached layer is included: radius 3.1 at layer height 0.5 gives 6.2 and
// thus 7. The limit is applied before the conversion, since casting an out-of-range float to an
// integer is undefined.
std::int32_t windowForRadius(float radius, float layerHeight)
{
    const float w = std::ceil(std::max(0.0f, radius) / std::max(0.001f, layerHeight));
    return std::int32_t(std::min(w, float(kMaxWindow)));
}

// Rounds down, because a layer past the shank radius adds nothing. The 1e-9 rescues a quotient
// just under a whole number: 2.9999999999 becomes 3, not 2.
std::int32_t windowForShank(const ToolShape &tool, float layerHeight)
{
    const double w =
        std::floor(tool.shankDiameter * 0.5 / std::max(0.001, double(layerHeight)) + 1e-9);
    return std::int32_t(std::min(w, double(kMaxWindow)));
}

// Expects layers already turned so that Z is the layer axis. Side maps are used when both are
// given; one alone is ignored. A layer that ends up without contours gets no entry in the result.
SliceLayerMap buildFinishProfileBoundary(const SliceLayerMap &layers, std::int32_t windowIn,
                                         const ToolShape &tool, float layerHeight,
                                         const SliceLayerMap *sideBefore,
                                         const SliceLayerMap *sideAfter, bool reuse,
                                         std::ostream *log, ProfileBoundaryReport *report,
                                         JobContext *job, ProfileGaps gaps)
{
    tridexel::validateToolShape(tool);
    const auto t0 = Clock::now();
    const std::int32_t window = std::clamp(windowIn, 0, kMaxWindow);
    const std::map<std::int32_t, Clip::PathsD> paths = planarMap(layers);
    std::vector<std::int32_t> indices;
    std::vector<const SliceLayerMap::value_type *> records;
    for (const auto &layer : layers) {
        indices.push_back(layer.first);
        records.push_back(&layer);
    }
    const bool sides = sideBefore && sideAfter;
    std::map<std::int32_t, Clip::PathsD> before, after;
    if (sides) {
        before = planarMap(*sideBefore);
        after = planarMap(*sideAfter);
    }
    const double prepare = profileSecondsSince(t0);

    // deltas[k] is the shrink for a layer k steps away. NearSide measures one step less: at layer
    // height 0.5, a layer 3 steps away is looked up at 1.0 instead of 1.5.
    std::vector<double> deltas(std::size_t(window) + 1);
    for (std::int32_t k = 0; k <= window; ++k)
        deltas[std::size_t(k)] =
            k == 0 ? 0.0
                   : toolProfileHeight(tool, double(gaps == ProfileGaps::NearSide ? k - 1 : k) *
                                                 layerHeight);
    // Profile height at the full shank radius, the farthest distance that still has a finite
    // height. The side maps are shrunk by this much.
    const double terminal = toolProfileHeight(tool, tool.shankDiameter * 0.5);

    ContractionCache cache = buildContractionKeys(indices, window, deltas, paths, reuse);
    ContractionCounters counters;
    const BoundaryContext context{cache, counters, reuse};
    std::vector<LayerOutput> outputs(records.size());

    // An error in one layer stops the others; it is rethrown here, ahead of the use check,
    // whose mismatch it would otherwise hide.
    detail::parallelItems(records.size(), job, 1, [&](std::size_t n) {
        const std::int32_t m = records[n]->first;
        const float z = layerHeightOf(*records[n], layerHeight);
        LayerOutput &slot = outputs[n];
        Clip::PathsD unionInput;
        // The bounds are worked out in 64 bits, as m - window could fall below the smallest 32-bit
        // index.
        const auto first = paths.lower_bound(std::int32_t(std::max<std::int64_t>(
            std::int64_t(m) - window, std::numeric_limits<std::int32_t>::min())));
        for (auto it = first;
             it != paths.end() && std::int64_t(it->first) <= std::int64_t(m) + window; ++it) {
            const std::int64_t k = std::llabs(std::int64_t(m) - it->first);
            const double d = deltas[std::size_t(k)];
            if (std::isfinite(d))
                addContraction(context, slot, m, unionInput, it->second, d, it->first, k);
        }
        if (sides && std::isfinite(terminal)) {
            if (const auto b = before.find(m); b != before.end())
                addContraction(context, slot, m, unionInput, b->second, terminal, m, -1);
            if (const auto a = after.find(m); a != after.end())
                addContraction(context, slot, m, unionInput, a->second, terminal, m, -1);
        }
        // With nothing in reach the slot stays empty, and the fallback to the input contours below
        // is not used.
        if (unionInput.empty())
            return;
        const auto u0 = Clock::now();
        const Clip::PathsD united = layerclip::unionPolygons(unionInput);
        slot.union_seconds = profileSecondsSince(u0);
        for (const Clip::PathD &path : layerclip::outerBoundaries(united)) {
            std::vector<Vec3f> c;
            c.reserve(path.size() + 1);
            for (const Clip::PointD &p : path)
                c.push_back({float(p.x), float(p.y), z});
            c.push_back(c.front());
            slot.contours.push_back(std::move(c));
        }
        // If the union leaves no outer boundary, the layer keeps its input contours instead of
        // vanishing.
        if (slot.contours.empty())
            slot.contours = records[n]->second;
    });
    checkContractionUses(cache);

    SliceLayerMap result;
    std::vector<ContractionRecord> allRecords;
    double contraction = 0.0, unions = 0.0;
    // Slots are merged in layer order, so the records don't depend on which worker finished first.
    for (std::size_t n = 0; n < records.size(); ++n) {
        contraction += outputs[n].contraction_seconds;
        unions += outputs[n].union_seconds;
        allRecords.insert(allRecords.end(), outputs[n].records.begin(), outputs[n].records.end());
        if (!outputs[n].contours.empty())
            result.emplace(records[n]->first, std::move(outputs[n].contours));
    }

    std::string text = contractionStatisticsText(cache, counters, allRecords, reuse);
    std::ostringstream timing;
    timing << std::fixed << std::setprecision(2)
           << "Finish profile boundary timing: prepare_transform=" << prepare
           << "s, contraction_cpu=" << contraction << "s, union_cpu=" << unions
           << "s, wall=" << profileSecondsSince(t0) << "s, layers=" << records.size() << '\n';
    text += timing.str();
    if (log)
        *log << text;
    // The text is moved into the report, so the log has to be written before this.
    if (report) {
        report->logical_calls = counters.logical_calls.load();
        report->actual_InflatePaths_calls = counters.actual_InflatePaths_calls.load();
        report->cache_keys = cache.size();
        report->cache_hits = 0;
        for (const auto &[key, entry] : cache)
            report->cache_hits += entry->cache_hits;
        report->live_bytes_after = counters.live_bytes.load();
        report->live_points_after = counters.live_points.load();
        report->window = window;
        report->text = std::move(text);
    }
    return result;
}

// Without a tool there is no profile to shrink by, so the plain window overload runs and the side
// maps, reuse and log have no effect.
SliceLayerMap buildLayerProfiles(const SliceLayerMap &map, std::int32_t window,
                                 const std::optional<ToolShape> &tool, float layerHeight,
                                 const SliceLayerMap *sideBefore, const SliceLayerMap *sideAfter,
                                 bool reuse, std::ostream *log, JobContext *job)
{
    if (!tool)
        return buildLayerProfiles(map, window, layerHeight, job);
    return buildFinishProfileBoundary(map, window, *tool, layerHeight, sideBefore, sideAfter, reuse,
                                      log, nullptr, job);
}

// d need not have unit length. A direction near zero gives an empty map, and so does NaN, because
// the comparison is written in negated form.
SliceLayerMap buildWindowLayerProfiles(const SliceLayerMap &layers, Vec3f d, float radius,
                                       float layerHeight, JobContext *job)
{
    const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(s > 1e-12f))
        return {};
    const float l = std::sqrt(s);
    d = {d[0] / l, d[1] / l, d[2] / l};
    const auto r = rotationBetween(d, {0.0f, 0.0f, 1.0f});
    const SliceLayerMap profiles = buildLayerProfiles(
        rotateLayerMap(r, layers), windowForRadius(radius, layerHeight), layerHeight, job);
    return rotateLayerMap(transposedRotation(r), profiles);
}

SliceLayerMap buildToolLayerProfiles(const SliceLayerMap &layers, Vec3f d, const ToolShape &tool,
                                     float layerHeight, const SliceLayerMap *sideBefore,
                                     const SliceLayerMap *sideAfter, bool reuse, std::ostream *log,
                                     ProfileBoundaryReport *report, JobContext *job)
{
    tridexel::validateToolShape(tool);
    const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(s > 1e-12f))
        return {};
    const float l = std::sqrt(s);
    d = {d[0] / l, d[1] / l, d[2] / l};
    const auto r = rotationBetween(d, {0.0f, 0.0f, 1.0f});
    // The rotated side maps are kept here because the boundary builder takes plain pointers to
    // them.
    std::optional<SliceLayerMap> before, after;
    if (sideBefore)
        before = rotateLayerMap(r, *sideBefore);
    if (sideAfter)
        after = rotateLayerMap(r, *sideAfter);
    // The extra layer makes up for NearSide looking up k - 1. Shank 6 at layer height 0.5 gives 6
    // layers, and a layer 7 steps away is still looked up at 6 * 0.5 = 3, the shank radius.
    const SliceLayerMap profiles = buildFinishProfileBoundary(
        rotateLayerMap(r, layers), std::min(windowForShank(tool, layerHeight) + 1, kMaxWindow),
        tool, layerHeight, before ? &*before : nullptr, after ? &*after : nullptr, reuse, log,
        report, job, ProfileGaps::NearSide);
    return rotateLayerMap(transposedRotation(r), profiles);
}

} // namespace fouraxis::layerplanner

#include "internal/ProfileContraction.h"

#include "../internal/ParallelItems.h"
#include "../layers/internal/PlaneFrame.h"

#include <geometry/Clipper.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fouraxis::layerplanner {

namespace {

using Clock = std::chrono::steady_clock;

double contractionSecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::uint64_t estimatedBytes(const ContractionResult &r)
{
    return 56 + 56 * r.total_paths + 16 * r.total_points;
}

void raiseMaximum(std::atomic<std::uint64_t> &peak, std::uint64_t value)
{
    std::uint64_t seen = peak.load();
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {
    }
}

// Clears in_progress and wakes the waiters however the first computation ends.
class InProgressGuard
{
public:
    explicit InProgressGuard(ContractionCacheEntry &entry) : m_entry(entry) {}
    ~InProgressGuard()
    {
        if (!m_active)
            return;
        {
            const std::lock_guard<std::mutex> lock(m_entry.lock);
            m_entry.in_progress = false;
        }
        m_entry.ready.notify_all();
    }
    void release() { m_active = false; }
    InProgressGuard(const InProgressGuard &) = delete;
    InProgressGuard &operator=(const InProgressGuard &) = delete;

private:
    ContractionCacheEntry &m_entry;
    bool m_active = true;
};

// Without the root: the disc search compares it with a square.
double squaredDistanceToSegment(const Clip::PointD &p, const Clip::PointD &a,
                                const Clip::PointD &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - a.x - t * dx, ey = p.y - a.y - t * dy;
    return ex * ex + ey * ey;
}

double distanceToSegment(const Clip::PointD &p, const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Longer runs are cut so a straight stretch of many points stays linear to thin.
constexpr std::size_t kMaxThinnedRun = 64;

// Ten of the clipper's grid steps: its rounding never makes a ring this much narrower.
constexpr double kNarrowRingMargin = 1e-5;

// The grid a disc's centre is looked for on: steps of a sixteenth of its radius, coarser to
// keep to about this many nodes, but no coarser than a quarter; past that the clipper is asked.
constexpr double kDiscGridSteps = 16.0, kCoarsestDiscGridSteps = 4.0;
constexpr double kDiscGridNodes = 4096.0;

// Directions across which a ring's width is measured before a shrink: the half turn in equal
// steps, so a narrow ring at any angle is narrower than twice the shrink in one of them.
constexpr int kWidthDirections = 16;

// How often the ring winds round p: the clipper fills NonZero, where loops that overlap
// still hold material.
int windingNumber(const Clip::PointD &p, const Clip::PathD &ring)
{
    int winding = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const Clip::PointD &a = ring[i], &b = ring[(i + 1) % n];
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0)
                ++winding;
        } else if (b.y <= p.y && side < 0) {
            --winding;
        }
    }
    return winding;
}

} // namespace

bool ringNarrowerThan(const Clip::PathD &ring, double width)
{
    if (ring.empty())
        return true;
    constexpr double kPi = 3.14159265358979323846;
    for (int k = 0; k < kWidthDirections; ++k) {
        const double a = kPi * k / kWidthDirections, c = std::cos(a), s = std::sin(a);
        double lo = INFINITY, hi = -INFINITY;
        for (const Clip::PointD &p : ring) {
            const double t = p.x * c + p.y * s;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        if (hi - lo < width)
            return true;
    }
    return false;
}

bool ringHoldsNoDisc(const Clip::PathD &ring, double radius)
{
    if (ring.size() < 3 || !(radius > 0.0))
        return ring.size() < 3;
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const Clip::PointD &p : ring) {
        // The clipper refuses a ring it cannot place; so must this.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    if (ringNarrowerThan(ring, 2.0 * radius))
        return true;
    // A disc's centre c lies in the box shrunk by the radius, within h / sqrt(2) of a node of
    // the grid laid over that box; the node is inside the disc, so inside the ring, and at
    // least radius - h / sqrt(2) from every edge. No node so: no disc.
    // Large boxes get a coarser grid, down to a few steps across the disc.
    const double cx0 = x0 + radius, cy0 = y0 + radius;
    const double w = std::max(0.0, x1 - radius - cx0), t = std::max(0.0, y1 - radius - cy0);
    const double h = std::min(std::max(radius / kDiscGridSteps, std::sqrt(w * t / kDiscGridNodes)),
                              radius / kCoarsestDiscGridSteps);
    const double clear = radius - h * std::sqrt(0.5), clear2 = clear * clear;
    const std::size_t nx = std::size_t(w / h) + 2, ny = std::size_t(t / h) + 2;
    if (nx * ny > 4 * kDiscGridNodes)
        return false;
    const std::size_t n = ring.size();
    const auto near = [&](const Clip::PointD &g, std::size_t i) {
        return squaredDistanceToSegment(g, ring[i], ring[(i + 1) % n]) < clear2;
    };
    // The edge that kept the last node off is likely to keep its neighbour off too.
    std::size_t blocking = 0;
    for (std::size_t iy = 0; iy < ny; ++iy)
        for (std::size_t ix = 0; ix < nx; ++ix) {
            const Clip::PointD g{cx0 + double(ix) * h, cy0 + double(iy) * h};
            if (near(g, blocking))
                continue;
            bool off = false;
            for (std::size_t i = 0; i < n && !off; ++i)
                if (near(g, i)) {
                    blocking = i;
                    off = true;
                }
            if (!off && windingNumber(g, ring) != 0)
                return false;
        }
    return true;
}

ThinnedRing thinRing(const Clip::PathD &ring, double tolerance)
{
    ThinnedRing out;
    const std::size_t n = ring.size();
    if (n <= 3 || !(tolerance > 0.0)) {
        out.points = ring;
        return out;
    }
    out.points.reserve(n);
    out.points.push_back(ring[0]);
    std::size_t anchor = 0;
    double runDeviation = 0.0;
    // Greedy: the chord from the last kept point reaches as far as every point it skips
    // stays within the tolerance of it; index n is the first point again, closing the ring.
    for (std::size_t next = 2; next <= n; ++next) {
        const Clip::PointD &end = ring[next % n];
        double worst = 0.0;
        bool fits = next - anchor - 1 <= kMaxThinnedRun;
        for (std::size_t k = anchor + 1; fits && k < next; ++k) {
            worst = std::max(worst, distanceToSegment(ring[k], ring[anchor], end));
            fits = worst <= tolerance;
        }
        if (fits) {
            runDeviation = worst;
            continue;
        }
        anchor = next - 1;
        out.points.push_back(ring[anchor]);
        out.deviation = std::max(out.deviation, runDeviation);
        runDeviation = 0.0;
    }
    out.deviation = std::max(out.deviation, runDeviation);
    if (out.points.size() < 3) {
        out.points = ring;
        out.deviation = 0.0;
    }
    return out;
}

namespace {

// Below this a layer's thinning would not pay for its offset.
constexpr std::size_t kThinnedLayerPoints = 64;

double dot(const std::array<float, 3> &a, const Vec3f &b)
{
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

std::vector<std::vector<Vec3f>> thinnedLayer(const std::vector<std::vector<Vec3f>> &rings,
                                             const PlaneFrame &frame,
                                             const std::array<float, 3> &normal)
{
    Clip::PathsD paths;
    std::size_t points = 0;
    double turning = 0.0, height = 0.0;
    bool repeated = false;
    for (const std::vector<Vec3f> &ring : rings) {
        if (paths.empty() && !ring.empty())
            height = dot(normal, ring.front());
        Clip::PathD path;
        path.reserve(ring.size());
        for (const Vec3f &p : ring)
            path.push_back({dot(frame.u, p), dot(frame.v, p)});
        if (path.size() >= 2 && path.front().x == path.back().x &&
            path.front().y == path.back().y) {
            path.pop_back();
            repeated = true;
        }
        if (path.size() < 3)
            continue;
        points += path.size();
        const double area = layerclip::signedArea(path);
        turning += area;
        // Each outline bounds material on its inside, whichever way it runs.
        if (area < 0)
            std::reverse(path.begin(), path.end());
        paths.push_back(std::move(path));
    }
    if (points < kThinnedLayerPoints)
        return rings;
    // Squared corners hold the whole round offset, where the layers' round joins would cut
    // their chords into it, and stand off less than mitred ones.
    const Clip::PathsD grown = layerclip::outerBoundaries(
        Clip::InflatePaths(paths, kOutlineGrowth, Clip::JoinType::Square, Clip::EndType::Polygon,
                           layerclip::kMiterLimit, layerclip::kPrecision));
    Clip::PathsD thinned;
    thinned.reserve(grown.size());
    for (const Clip::PathD &ring : grown)
        thinned.push_back(thinRing(ring, kOutlineThinning).points);
    // Chords of near stretches may cross; their union is still a region holding the material.
    const Clip::PathsD united = layerclip::outerBoundaries(layerclip::unionPolygons(thinned));
    std::size_t kept = 0;
    for (const Clip::PathD &ring : united)
        kept += ring.size();
    if (united.empty() || 2 * kept > points)
        return rings;
    std::vector<std::vector<Vec3f>> out;
    out.reserve(united.size());
    for (const Clip::PathD &ring : united) {
        std::vector<Vec3f> loop;
        loop.reserve(ring.size() + 1);
        for (const Clip::PointD &q : ring) {
            Vec3f p{};
            for (std::size_t k = 0; k < 3; ++k)
                p[k] = float(height * normal[k] + q.x * frame.u[k] + q.y * frame.v[k]);
            loop.push_back(p);
        }
        if (turning < 0)
            std::reverse(loop.begin(), loop.end());
        if (repeated)
            loop.push_back(loop.front());
        out.push_back(std::move(loop));
    }
    return out;
}

} // namespace

SliceLayerMap thinSectionsOutward(const SliceLayerMap &sections, const Vec3f &axis, JobContext *job)
{
    const std::array<float, 3> normal = normalisedSliceAxis(axis);
    const PlaneFrame frame = planeFrameFromAxis(normal);
    std::vector<const SliceLayerMap::value_type *> layers;
    layers.reserve(sections.size());
    for (const auto &entry : sections)
        layers.push_back(&entry);
    std::vector<std::vector<std::vector<Vec3f>>> thinned(layers.size());
    detail::parallelItems(layers.size(), job, 1, [&](std::size_t i) {
        if (!layers[i]->second.empty())
            thinned[i] = thinnedLayer(layers[i]->second, frame, normal);
    });
    SliceLayerMap out;
    for (std::size_t i = 0; i < layers.size(); ++i)
        out.emplace_hint(out.end(), layers[i]->first, std::move(thinned[i]));
    return out;
}

std::shared_ptr<const ContractionResult> contractPaths(const Clip::PathsD &paths, double d)
{
    return contractPaths(paths, d, layerclip::kArcTolerance);
}

std::shared_ptr<const ContractionResult> contractPaths(const Clip::PathsD &paths, double d,
                                                       double arcTolerance)
{
    auto r = std::make_shared<ContractionResult>();
    r->path_counts.reserve(paths.size());
    r->point_counts.reserve(paths.size());
    r->cpu_seconds.reserve(paths.size());
    for (const Clip::PathD &path : paths) {
        const auto t0 = Clock::now();
        // Each ring bounds material on its inside (holes too, as each is shrunk on its own),
        // and the union of the shrunk rings is where the tool must not reach. A fine ring
        // offset by millimetres crosses itself about once per pair of near points, so it is
        // thinned first. The thinned ring strays by up to its deviation to either side, so
        // the shrink is made three deviations shorter: the result then holds the plain
        // shrink whole, never giving the tool a point of it.
        const ThinnedRing thin = d > 3.0 * kContractionThinning
                                     ? thinRing(path, kContractionThinning)
                                     : ThinnedRing{path, 0.0};
        // A ring no disc of the shrink's radius fits in leaves nothing, and offsetting it by
        // far more than its size would cross each of its edges with most of the others. The
        // clipper's round joins cut their arcs' chords into the shrunk region, so its result
        // lies within the exact shrink by the arc tolerance less.
        const double shrink = d - 3.0 * thin.deviation;
        Clip::PathsD out =
            ringHoldsNoDisc(thin.points, shrink - arcTolerance - kNarrowRingMargin)
                ? Clip::PathsD{}
                : layerclip::inflateRegions({thin.points}, -shrink, arcTolerance);
        const double seconds = contractionSecondsSince(t0);
        std::uint64_t points = 0;
        for (const Clip::PathD &p : out)
            points += p.size();
        r->path_counts.push_back(out.size());
        r->point_counts.push_back(points);
        r->cpu_seconds.push_back(seconds);
        r->total_paths += out.size();
        r->total_points += points;
        r->total_cpu_seconds += seconds;
        r->paths.insert(r->paths.end(), std::make_move_iterator(out.begin()),
                        std::make_move_iterator(out.end()));
    }
    return r;
}

ContractionCache buildContractionKeys(const std::vector<std::int32_t> &layers, std::int32_t window,
                                      const std::vector<double> &deltas,
                                      const std::map<std::int32_t, Clip::PathsD> &paths, bool reuse)
{
    ContractionCache cache;
    if (!reuse)
        return cache;
    const std::set<std::int32_t> present(layers.begin(), layers.end());
    for (const std::int32_t l : present) {
        const auto source = paths.find(l);
        if (source == paths.end())
            continue;
        for (std::int32_t k = 1; k <= window && std::size_t(k) < deltas.size(); ++k) {
            const double d = deltas[std::size_t(k)];
            if (!std::isfinite(d) || !(d > 0.0))
                continue;
            if (!present.count(std::int32_t(std::int64_t(l) - k)) ||
                !present.count(std::int32_t(std::int64_t(l) + k)))
                continue;
            auto entry = std::make_unique<ContractionCacheEntry>();
            entry->source_layer = l;
            entry->delta_index = k;
            entry->source_paths = &source->second;
            cache.emplace(ContractionKey{l, k}, std::move(entry));
        }
    }
    return cache;
}

AcquiredContraction acquireContraction(ContractionCacheEntry &entry,
                                       const Clip::PathsD &sourcePaths, double d,
                                       ContractionCounters &counters)
{
    std::unique_lock<std::mutex> lock(entry.lock);
    entry.ready.wait(lock, [&] { return !entry.in_progress; });
    if (entry.stored) {
        ++entry.cache_hits;
        return {entry.result, false, true};
    }
    if (entry.computed) {
        lock.unlock();
        const auto t0 = Clock::now();
        auto result = contractPaths(sourcePaths, d);
        const double seconds = contractionSecondsSince(t0);
        lock.lock();
        ++entry.direct_recomputations;
        entry.compute_seconds += seconds;
        return {std::move(result), true, false};
    }
    entry.in_progress = true;
    lock.unlock();

    InProgressGuard guard(entry);
    const auto t0 = Clock::now();
    auto result = contractPaths(sourcePaths, d);
    const double seconds = contractionSecondsSince(t0);

    bool store = false;
    const std::uint64_t bytes = estimatedBytes(*result);
    if (entry.expected_uses == 2) {
        const std::uint64_t budget = counters.budget_bytes;
        std::uint64_t live = counters.live_bytes.load();
        for (;;) {
            if (live > budget || budget - live < bytes) {
                ++counters.budget_bypass_keys;
                counters.budget_bypass_calls += sourcePaths.size();
                break;
            }
            if (counters.live_bytes.compare_exchange_weak(live, live + bytes)) {
                const std::uint64_t points = counters.live_points += result->total_points;
                raiseMaximum(counters.peak_live_points, points);
                raiseMaximum(counters.peak_live_bytes, live + bytes);
                store = true;
                break;
            }
        }
    }

    lock.lock();
    guard.release();
    entry.in_progress = false;
    entry.computed = true;
    entry.compute_seconds += seconds;
    if (store) {
        entry.stored = true;
        entry.accepted = true;
        entry.result = result;
        entry.stored_bytes = bytes;
        entry.stored_paths = result->total_paths;
        entry.stored_points = result->total_points;
    }
    lock.unlock();
    entry.ready.notify_all();
    return {std::move(result), true, store};
}

void releaseContractionUse(ContractionCacheEntry &entry, ContractionCounters &counters)
{
    std::uint64_t bytes = 0, points = 0;
    bool freed = false;
    {
        const std::lock_guard<std::mutex> lock(entry.lock);
        if (entry.remaining_uses == 0)
            throw std::runtime_error("profile contraction cache use underflow");
        --entry.remaining_uses;
        if (entry.remaining_uses == 0 && entry.stored) {
            entry.stored = false;
            entry.result.reset();
            bytes = entry.stored_bytes;
            points = entry.stored_points;
            freed = true;
        }
    }
    if (freed) {
        counters.live_points -= points;
        counters.live_bytes -= bytes;
    }
}

void checkContractionUses(const ContractionCache &cache)
{
    for (const auto &[key, entry] : cache) {
        const std::lock_guard<std::mutex> lock(entry->lock);
        if (entry->remaining_uses != 0)
            throw std::runtime_error("profile contraction cache use count mismatch");
    }
}

std::string contractionStatisticsText(const ContractionCache &cache,
                                      const ContractionCounters &counters,
                                      const std::vector<ContractionRecord> &records, bool reuse)
{
    struct PerDelta
    {
        std::int32_t k = 0;
        std::uint64_t candidate_keys = 0, accepted_keys = 0, cache_hits = 0, avoided_calls = 0;
        double compute_cpu = 0.0, estimated_saved = 0.0;
        std::uint64_t cache_paths = 0, cache_points = 0;
    };
    std::uint64_t keys = 0, computed = 0, accepted = 0, recomputations = 0, hits = 0;
    std::map<std::int32_t, PerDelta> deltas;
    for (const auto &[key, entry] : cache) {
        const std::lock_guard<std::mutex> lock(entry->lock);
        ++keys;
        computed += entry->computed ? 1 : 0;
        accepted += entry->accepted ? 1 : 0;
        recomputations += entry->direct_recomputations;
        hits += entry->cache_hits;
        PerDelta &d = deltas[key.second];
        d.k = key.second;
        ++d.candidate_keys;
        d.cache_hits += entry->cache_hits;
        d.compute_cpu += entry->compute_seconds;
        if (entry->accepted) {
            ++d.accepted_keys;
            d.avoided_calls += entry->source_paths ? entry->source_paths->size() : 0;
            d.estimated_saved += entry->compute_seconds;
            d.cache_paths += entry->stored_paths;
            d.cache_points += entry->stored_points;
        }
    }
    std::vector<PerDelta> sorted;
    for (const auto &[k, d] : deltas)
        sorted.push_back(d);
    std::stable_sort(sorted.begin(), sorted.end(), [](const PerDelta &a, const PerDelta &b) {
        return a.estimated_saved > b.estimated_saved;
    });

    const std::uint64_t logical = counters.logical_calls.load();
    const std::uint64_t actual = counters.actual_InflatePaths_calls.load();
    const std::uint64_t peakBytes = counters.peak_live_bytes.load();
    // A local stream: the caller's stream keeps its own format.
    std::ostringstream out;
    out << std::fixed << std::setprecision(2);
    out << "Finish profile contraction reuse: enabled=" << (reuse ? "true" : "false")
        << ", logical_calls=" << logical << ", actual_InflatePaths_calls=" << actual
        << ", avoided_calls=" << (logical > actual ? logical - actual : 0)
        << ", candidate_double_use_keys=" << keys << ", computed_keys=" << computed
        << ", accepted_keys=" << accepted << ", unique_computations=" << computed
        << ", direct_recomputations=" << recomputations << ", cache_hits=" << hits
        << ", peak_live_points=" << counters.peak_live_points.load()
        << ", peak_live_bytes=" << peakBytes << " B (" << double(peakBytes) / 1048576.0
        << " MiB), budget=" << counters.budget_bytes << " B ("
        << double(counters.budget_bytes) / 1048576.0
        << " MiB), budget_bypass_keys=" << counters.budget_bypass_keys.load()
        << ", budget_bypass_calls=" << counters.budget_bypass_calls.load() << '\n';

    std::uint64_t terminalCalls = 0, terminalPaths = 0, terminalPoints = 0;
    double terminalCpu = 0.0;
    for (const ContractionRecord &r : records)
        if (r.delta_index == -1) {
            ++terminalCalls;
            terminalCpu += r.cpu_seconds;
            terminalPaths += r.output_paths;
            terminalPoints += r.output_points;
        }
    if (terminalCalls > 0)
        out << "  terminal contractions: calls=" << terminalCalls << ", cpu=" << terminalCpu
            << "s, output_paths=" << terminalPaths << ", output_points=" << terminalPoints << '\n';
    out << "  top contraction deltas by estimated saved CPU:\n";
    for (std::size_t i = 0; i < sorted.size() && i < 10; ++i) {
        const PerDelta &d = sorted[i];
        out << "    delta=" << d.k << ", candidate_keys=" << d.candidate_keys
            << ", accepted_keys=" << d.accepted_keys << ", cache_hits=" << d.cache_hits
            << ", avoided_calls=" << d.avoided_calls << ", compute_cpu=" << d.compute_cpu
            << "s, estimated_saved=" << d.estimated_saved << "s, cache_paths=" << d.cache_paths
            << ", cache_points=" << d.cache_points << '\n';
    }
    for (const std::size_t n : {1, 2, 3, 5, 10}) {
        double saved = 0.0;
        std::uint64_t paths = 0, points = 0, acceptedKeys = 0;
        for (std::size_t i = 0; i < std::min(n, sorted.size()); ++i) {
            saved += sorted[i].estimated_saved;
            paths += sorted[i].cache_paths;
            points += sorted[i].cache_points;
            acceptedKeys += sorted[i].accepted_keys;
        }
        out << "  cache_top_" << n << ": saved_cpu=" << saved << "s, paths=" << paths
            << ", points=" << points << ", accepted_keys=" << acceptedKeys << '\n';
    }
    return out.str();
}

} // namespace fouraxis::layerplanner

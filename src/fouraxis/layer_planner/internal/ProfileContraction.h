#pragma once

#include "../SlicePlannerRecords.h"

#include <geometry/ClipTypes.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class JobContext;

namespace fouraxis::layerplanner {

// A layer's planar paths, each offset inward on its own (so holes shrink too), with per-path
// counts and offset seconds.
struct ContractionResult
{
    Clip::PathsD paths; // source path after source path
    std::vector<std::uint64_t> path_counts;
    std::vector<std::uint64_t> point_counts;
    std::vector<double> cpu_seconds;
    std::uint64_t total_points = 0;
    std::uint64_t total_paths = 0;
    double total_cpu_seconds = 0.0;
};

// One source path of a contraction that an output layer used.
struct ContractionRecord
{
    std::int32_t layer = 0;
    std::int32_t source_layer = 0;
    std::int64_t delta_index = 0; // -1 for a terminal contraction of a side map
    double cpu_seconds = 0.0;
    std::uint64_t output_paths = 0;
    std::uint64_t output_points = 0;
    bool computed = false;
};

constexpr std::uint64_t kContractionBudgetBytes = 268435456; // 256 MiB of stored results

// Shared by the workers of one boundary run.
struct ContractionCounters
{
    explicit ContractionCounters(std::uint64_t budget = kContractionBudgetBytes)
        : budget_bytes(budget)
    {
    }
    const std::uint64_t budget_bytes;
    std::atomic<std::uint64_t> logical_calls{0};
    std::atomic<std::uint64_t> actual_InflatePaths_calls{0};
    std::atomic<std::uint64_t> budget_bypass_keys{0};
    std::atomic<std::uint64_t> budget_bypass_calls{0};
    std::atomic<std::uint64_t> live_bytes{0};
    std::atomic<std::uint64_t> live_points{0};
    std::atomic<std::uint64_t> peak_live_bytes{0};
    std::atomic<std::uint64_t> peak_live_points{0};
};

// The contraction of one source layer by delta k that the layers k below and k above both
// need: the first user computes it, the second takes it from here when the budget allowed it.
struct ContractionCacheEntry
{
    std::int32_t source_layer = 0;
    std::int32_t delta_index = 0;
    const Clip::PathsD *source_paths = nullptr;
    std::uint64_t expected_uses = 2;
    std::uint64_t remaining_uses = 2;
    std::mutex lock;
    std::condition_variable ready;
    bool in_progress = false;
    bool computed = false;
    bool stored = false;
    bool accepted = false;
    std::shared_ptr<const ContractionResult> result;
    std::uint64_t stored_bytes = 0;
    std::uint64_t stored_paths = 0;
    std::uint64_t stored_points = 0;
    std::uint64_t cache_hits = 0;
    std::uint64_t direct_recomputations = 0;
    double compute_seconds = 0.0;
};

using ContractionKey = std::pair<std::int32_t, std::int32_t>; // source layer, delta index
using ContractionCache = std::map<ContractionKey, std::unique_ptr<ContractionCacheEntry>>;

// How far a ring point may lie from the chord that replaces it before a shrink: far below
// the micron the programs are written in.
constexpr double kContractionThinning = 5e-5;

// The arc tolerance of the side slices' shrinks. They go the profile's whole height, and their
// rings (raster outlines where a section is broken) turn at every cell: at the layers' own
// tolerance each turn takes some sixty points there and the offset crosses itself over and
// over. The round joins' points lie on the exact arc, so coarser arcs still hold the whole
// shrink and add at most this much to it.
constexpr double kSideShrinkArcTolerance = 0.005;

struct ThinnedRing
{
    Clip::PathD points;
    double deviation = 0.0; // the farthest a dropped point lay from its chord
};

// The closed ring without the points that lie within tolerance of the chord between their
// kept neighbours; the first point is kept. Rings of three points or fewer, or that would
// thin below three, come back whole.
ThinnedRing thinRing(const Clip::PathD &ring, double tolerance);

// Whether the ring's points span less than width across some direction of a fixed fan (the
// half turn in equal steps); an empty ring counts as narrow. No disc of diameter width fits in
// a region such a ring bounds, so shrinking it by half the width leaves nothing.
bool ringNarrowerThan(const Clip::PathD &ring, double width);
// True only where no disc of the radius fits in the region the ring bounds (NonZero), so the
// ring shrunk by the radius leaves nothing; false where one may fit, or where the search
// would take more than a few thousand trial centres. Rings of fewer than three points hold
// nothing.
bool ringHoldsNoDisc(const Clip::PathD &ring, double radius);

// How far a thinned outline stands outside its material at its points, and how far a point of
// the grown outline may lie from the chord that replaces it: less than the growth, so no chord
// comes back to the material. The finish thins its sections and then their tool profiles, so
// where both were thinned its outlines stand off the part by 0.4 to 1.6 um, at the sharpest
// corners up to 2 um: below the 2 um its contact filter pushes a pose off the part by, so
// every pose is pushed as before and lands farther out, within the 4 um chord tolerance its
// moves are simplified to.
constexpr double kOutlineGrowth = 0.0005;
constexpr double kOutlineThinning = 0.0003;

// The layers' outlines (model coordinates, on planes across axis) each grown by kOutlineGrowth
// with squared corners and thinned by kOutlineThinning: every outline then holds all of its
// layer's material and runs outside it by at least kOutlineGrowth - kOutlineThinning and at
// most kOutlineGrowth + kOutlineThinning, sqrt(2) kOutlineGrowth + kOutlineThinning at a
// corner that turns back on itself. A layer the thinning leaves more than half its points
// stays as it is, and so does one of too few points to gain anything. Outlines keep the
// input's turning sense and its repeated first point. Layers run on the OpenMP team; with a
// job, each asks for its Stop first.
SliceLayerMap thinSectionsOutward(const SliceLayerMap &sections, const Vec3f &axis,
                                  JobContext *job = nullptr);

// Each path shrunk by d on its own, thinned first where it is fine: the result may exceed the
// plain shrink by up to three times the thinning and the arc tolerance, never fall inside it.
// A ring ringHoldsNoDisc proves empty gives nothing without the clipper, as the clipper would.
// The round joins' arcs keep to the layers' arc tolerance unless one is given.
std::shared_ptr<const ContractionResult> contractPaths(const Clip::PathsD &paths, double d);
std::shared_ptr<const ContractionResult> contractPaths(const Clip::PathsD &paths, double d,
                                                       double arcTolerance);

// Keys (l, k) for every layer l whose neighbours l - k and l + k both exist, for k in 1..window
// with a finite positive delta; nothing when reuse is off.
ContractionCache buildContractionKeys(const std::vector<std::int32_t> &layers, std::int32_t window,
                                      const std::vector<double> &deltas,
                                      const std::map<std::int32_t, Clip::PathsD> &paths,
                                      bool reuse);

struct AcquiredContraction
{
    std::shared_ptr<const ContractionResult> result;
    bool computed = false; // this call computed it
    bool held = false;     // the cache holds the same result: copy, do not move
};

// A computation that throws leaves the key free again and wakes the waiters, so no second user
// waits for ever.
AcquiredContraction acquireContraction(ContractionCacheEntry &entry,
                                       const Clip::PathsD &sourcePaths, double d,
                                       ContractionCounters &counters);
// Throws std::runtime_error "profile contraction cache use underflow" past the last use.
void releaseContractionUse(ContractionCacheEntry &entry, ContractionCounters &counters);
// Throws std::runtime_error "profile contraction cache use count mismatch" when a key has
// uses left.
void checkContractionUses(const ContractionCache &cache);

// The statistics lines after a boundary run, two decimals for every seconds and MiB value.
std::string contractionStatisticsText(const ContractionCache &cache,
                                      const ContractionCounters &counters,
                                      const std::vector<ContractionRecord> &records, bool reuse);

} // namespace fouraxis::layerplanner

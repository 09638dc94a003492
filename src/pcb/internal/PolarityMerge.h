#pragma once

// The polarity merge of a layer's runs in file order (dark runs united, clear ones cut out)
// and the rings it gives made shapes.

#include "internal/StrokeOutline.h"

#include <geometry/ClipTypes.h>

#include <cstddef>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace geometry {
class ThreadPool;
}

namespace pcbmerge {

struct Bounds
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
};

// The bounds of a path's points.
Bounds boundsOf(const Clip::PathD &path);

// Paths a merge reads where they are held, in order, rather than copies of them.
using PathRefs = std::vector<const Clip::PathD *>;

template <typename Iterator> PathRefs refsOf(Iterator from, Iterator to)
{
    PathRefs refs;
    refs.reserve(static_cast<std::size_t>(std::distance(from, to)));
    for (; from != to; ++from)
        refs.push_back(&*from);
    return refs;
}

// A cluster of one dark run whose pieces cover its bounds this many times over on average
// (pads stacked on pads) is united in batches: one run over all of them carries every
// overlapping edge through each scan line, where a batch's union drops most of them first
// (5x faster on a board of stacked pads, slower where pieces barely overlap).
constexpr double kBatchCover = 4.0;

// Pieces per batch, and the fewest pieces worth batching.
constexpr std::size_t kBatchPieces = 8;

constexpr std::size_t kMinBatchedPieces = 4 * kBatchPieces;

// How many times over the pieces cover their bounds, by area. 0 when one runs clockwise (the
// hole of a stroke closing on itself): a batch apart from its outer ring would fill it.
double coverOf(const PathRefs &pieces);

// The union of one dark run in batches of file order, whose unions are then united in pairs.
// check, when given, is told `at` between the unions.
Clip::PathsD unitedInBatches(const PathRefs &run, const std::function<void(double)> &check = {},
                             double at = 0.0);

// The polarity merge of runs in file order, one boolean run each: a dark run united with
// what is there, a clear run cut out of it. The first dark run is held as it came: a run's
// subjects fill what their union fills, so it goes into the next run as they are, and only
// a lone dark run pays a union of its own. The paths added are read in place: they must
// outlive the merge's result().
class OrderedMerge
{
public:
    void add(bool clear, PathRefs shapes);

    Clip::PathsD result();

private:
    Clip::PathsD merged_;
    PathRefs held_;
};

using PolarityRuns = std::vector<std::pair<bool, Clip::PathsD>>;

// A merged ring simplified and made a shape, and let go.
void finishRing(Clip::PathD &ring, std::vector<FabricationShape> &out);

void finishRings(Clip::PathsD &rings, std::vector<FabricationShape> &out);

// Every part's items moved to the end of out, part after part.
template <typename T> void appendInOrder(std::vector<std::vector<T>> &parts, std::vector<T> &out)
{
    std::size_t count = out.size();
    for (const std::vector<T> &part : parts)
        count += part.size();
    out.reserve(count);
    for (std::vector<T> &part : parts)
        for (T &item : part)
            out.push_back(std::move(item));
}

// Rings finished (see finishRing) in spans on the pool's workers and this thread, gathered
// in order: on a large layer this pass alone was a tenth of the build.
std::vector<FabricationShape> finishInSpans(geometry::ThreadPool &pool, Clip::PathsD &rings);

// The paths of the runs let go in slices on the pool's workers: freed on one thread, a large
// layer's paths took a tenth of its build.
std::vector<std::future<void>> releaseRuns(geometry::ThreadPool &pool, PolarityRuns &runs);

// The points of every path of the runs.
std::size_t pointsOf(const PolarityRuns &runs);

// Each run, dark or clear, stacked on one spot replaced by its union in
// batches, which fills the same area. Cut into cells first, every copy reaching across the
// spot was cut into every cell of it: 30,000 strokes in one square millimetre took gigabytes.
// True when any run was replaced; check, when given, is told `at` between the unions.
bool collapseStackedRuns(PolarityRuns &runs, const std::function<void(double)> &check = {},
                         double at = 0.0);

// The runs in file order over the whole set.
Clip::PathsD mergeInOrder(const PolarityRuns &runs, const std::function<void(double)> &check);

} // namespace pcbmerge

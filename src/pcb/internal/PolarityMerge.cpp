#include "internal/PolarityMerge.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pcbmerge {

using geometry::SharedEach;

namespace {

// Points of merged rings simplified on one worker at a time.
constexpr std::size_t kFinishPoints = 4096;

// One NonZero boolean run: the merged rings and the held paths as subjects, the paths of a
// run as clips.
Clip::PathsD refBoolean(Clip::ClipType type, const Clip::PathsD &merged, const PathRefs &held,
                        const PathRefs &clips)
{
    Clip::ClipperD clipper(kUnionPrecision);
    clipper.AddSubject(merged);
    for (const Clip::PathD *path : held)
        clipper.AddSubjectPath(*path);
    for (const Clip::PathD *path : clips)
        clipper.AddClipPath(*path);
    Clip::PathsD solution;
    clipper.Execute(type, Clip::FillRule::NonZero, solution);
    return solution;
}

// A run of this many pieces or more that covers its bounds this many times over is
// united in batches wherever it is merged: copies stacked on one spot make each scan line
// carry every copy's edges and their crossings, which grows faster than the square of the
// copies, where the batches collapse them first. Real layers stay far below it (under 200
// pieces to a merge of a run, covering their bounds under 60 times).
constexpr std::size_t kMinStackedPieces = 256;

constexpr double kStackedCover = 100.0;

// coverOf's figure, with each piece's bounds kept in boxes when given (all of them unless a
// piece runs clockwise, which makes the cover 0).
double coverWithBounds(const PathRefs &pieces, std::vector<Bounds> *boxes)
{
    double area = 0.0;
    Bounds all;
    for (const Clip::PathD *piece : pieces) {
        const Clip::PathD &path = *piece;
        const double own = Clip::Area(path);
        if (own < 0.0)
            return 0.0;
        area += own;
        const Bounds b = boundsOf(path);
        if (boxes)
            boxes->push_back(b);
        all.minX = std::min(all.minX, b.minX);
        all.minY = std::min(all.minY, b.minY);
        all.maxX = std::max(all.maxX, b.maxX);
        all.maxY = std::max(all.maxY, b.maxY);
    }
    const double box = (all.maxX - all.minX) * (all.maxY - all.minY);
    return box > 0.0 ? area / box : 0.0;
}

// How many pieces on average share a piece's spot: the square of the median piece's size
// its centre falls in. A few long pieces of the run widen its bounds, so its cover alone
// misses stacks they lie beside.
double spotDepthOf(const std::vector<Bounds> &boxes)
{
    std::vector<Clip::PointD> centres;
    std::vector<double> sizes;
    centres.reserve(boxes.size());
    sizes.reserve(boxes.size());
    for (const Bounds &b : boxes) {
        centres.push_back({0.5 * (b.minX + b.maxX), 0.5 * (b.minY + b.maxY)});
        sizes.push_back(std::max(b.maxX - b.minX, b.maxY - b.minY));
    }
    if (centres.empty())
        return 0.0;
    const auto middle = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2);
    std::nth_element(sizes.begin(), middle, sizes.end());
    const double size = *middle;
    if (!(size > 0.0) || !std::isfinite(size))
        return 0.0;
    // Each square as one key, sorted: squares beyond 2^31 of them from the origin share
    // their edge's keys, which can only find more stacked.
    const auto square = [size](double v) {
        const double at = std::clamp(std::floor(v / size), -2147483648.0, 2147483647.0);
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(at) + 2147483648LL);
    };
    std::vector<std::uint64_t> spots;
    spots.reserve(centres.size());
    for (const Clip::PointD &c : centres)
        spots.push_back(square(c.x) << 32 | square(c.y));
    std::sort(spots.begin(), spots.end());
    double shared = 0.0;
    for (std::size_t k = 0; k < spots.size();) {
        std::size_t end = k + 1;
        while (end < spots.size() && spots[end] == spots[k])
            ++end;
        const double count = static_cast<double>(end - k);
        shared += count * count;
        k = end;
    }
    return shared / static_cast<double>(spots.size());
}

// Whether a run is stacked on one spot as above, by its cover or by its pieces' spots.
bool stacked(const PathRefs &shapes)
{
    if (shapes.size() < kMinStackedPieces)
        return false;
    std::vector<Bounds> boxes;
    boxes.reserve(shapes.size());
    const double cover = coverWithBounds(shapes, &boxes);
    return cover >= kStackedCover || (cover > 0.0 && spotDepthOf(boxes) >= kStackedCover);
}

// Paths a worker lets go of at a time.
constexpr std::size_t kReleasePaths = 2048;

} // namespace

Bounds boundsOf(const Clip::PathD &path)
{
    Bounds b;
    for (const Clip::PointD &p : path) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

double coverOf(const PathRefs &pieces)
{
    return coverWithBounds(pieces, nullptr);
}

Clip::PathsD unitedInBatches(const PathRefs &run, const std::function<void(double)> &check,
                             double at)
{
    std::vector<Clip::PathsD> level;
    for (std::size_t k = 0; k < run.size(); k += kBatchPieces) {
        if (check)
            check(at);
        const auto from = run.begin() + static_cast<std::ptrdiff_t>(k);
        const auto to =
            run.begin() + static_cast<std::ptrdiff_t>(std::min(run.size(), k + kBatchPieces));
        level.push_back(refBoolean(Clip::ClipType::Union, {}, PathRefs(from, to), {}));
    }
    while (level.size() > 1) {
        std::vector<Clip::PathsD> next;
        for (std::size_t k = 0; k < level.size(); k += 2) {
            if (check)
                check(at);
            next.push_back(k + 1 < level.size()
                               ? refBoolean(Clip::ClipType::Union, level[k], {},
                                            refsOf(level[k + 1].begin(), level[k + 1].end()))
                               : std::move(level[k]));
        }
        level = std::move(next);
    }
    return level.empty() ? Clip::PathsD() : std::move(level.front());
}

void OrderedMerge::add(bool clear, PathRefs shapes)
{
    if (shapes.empty())
        return;
    if (clear) {
        if (held_.empty() && merged_.empty()) {
            // Nothing to cut from.
        } else if (stacked(shapes)) {
            // A stack cut out costs as much as one united: the batches collapse it first.
            const Clip::PathsD united = unitedInBatches(shapes);
            merged_ = refBoolean(Clip::ClipType::Difference, merged_, held_,
                                 refsOf(united.begin(), united.end()));
        } else {
            merged_ = refBoolean(Clip::ClipType::Difference, merged_, held_, shapes);
        }
        held_.clear();
    } else if (stacked(shapes)) {
        Clip::PathsD united = unitedInBatches(shapes);
        if (held_.empty() && merged_.empty())
            merged_ = std::move(united);
        else
            merged_ = refBoolean(Clip::ClipType::Union, merged_, held_,
                                 refsOf(united.begin(), united.end()));
        held_.clear();
    } else if (held_.empty() && merged_.empty()) {
        held_ = std::move(shapes);
    } else {
        merged_ = refBoolean(Clip::ClipType::Union, merged_, held_, shapes);
        held_.clear();
    }
}

Clip::PathsD OrderedMerge::result()
{
    if (!held_.empty())
        merged_ = refBoolean(Clip::ClipType::Union, merged_, held_, {});
    held_.clear();
    return std::move(merged_);
}

void finishRing(Clip::PathD &ring, std::vector<FabricationShape> &out)
{
    // Most merged rings have nothing to drop, and the pass's bookkeeping was most of this.
    if (Clip::PathSimplifies(ring, kSimplifyEpsilon, true)) {
        const Clip::PathD path = Clip::SimplifyPath(ring, kSimplifyEpsilon, true);
        if (path.size() >= 3)
            out.push_back(outlineShape(path, nullptr));
    } else if (ring.size() >= 3) {
        out.push_back(outlineShape(ring, nullptr));
    }
    Clip::PathD().swap(ring);
}

void finishRings(Clip::PathsD &rings, std::vector<FabricationShape> &out)
{
    for (Clip::PathD &ring : rings)
        finishRing(ring, out);
}

std::vector<FabricationShape> finishInSpans(geometry::ThreadPool &pool, Clip::PathsD &rings)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t spanPoints = 0;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        if (spans.empty() || spanPoints >= kFinishPoints) {
            spans.emplace_back(k, k);
            spanPoints = 0;
        }
        spans.back().second = k + 1;
        spanPoints += rings[k].size();
    }
    std::vector<std::vector<FabricationShape>> finished(spans.size());
    SharedEach(pool, spans.size(), [&](std::size_t s) {
        for (std::size_t k = spans[s].first; k < spans[s].second; ++k)
            finishRing(rings[k], finished[s]);
    }).finish({}, 0.0, 0.0);
    Clip::PathsD().swap(rings);
    std::vector<FabricationShape> shapes;
    appendInOrder(finished, shapes);
    return shapes;
}

std::vector<std::future<void>> releaseRuns(geometry::ThreadPool &pool, PolarityRuns &runs)
{
    std::vector<std::future<void>> done;
    for (auto &run : runs)
        for (std::size_t k = 0; k < run.second.size(); k += kReleasePaths)
            done.push_back(pool.enqueue(
                [&paths = run.second](std::size_t from) {
                    for (std::size_t n = from; n < std::min(paths.size(), from + kReleasePaths);
                         ++n)
                        Clip::PathD().swap(paths[n]);
                },
                k));
    return done;
}

std::size_t pointsOf(const PolarityRuns &runs)
{
    std::size_t points = 0;
    for (const auto &run : runs)
        for (const Clip::PathD &path : run.second)
            points += path.size();
    return points;
}

bool collapseStackedRuns(PolarityRuns &runs, const std::function<void(double)> &check, double at)
{
    bool any = false;
    for (auto &run : runs) {
        Clip::PathsD &paths = run.second;
        const PathRefs refs = refsOf(paths.begin(), paths.end());
        if (!stacked(refs))
            continue;
        paths = unitedInBatches(refs, check, at);
        any = true;
    }
    return any;
}

Clip::PathsD mergeInOrder(const PolarityRuns &runs, const std::function<void(double)> &check)
{
    OrderedMerge merge;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (check)
            check(0.5 + 0.5 * static_cast<double>(r) / static_cast<double>(runs.size()));
        merge.add(runs[r].first, refsOf(runs[r].second.begin(), runs[r].second.end()));
    }
    return merge.result();
}

} // namespace pcbmerge

/*
 * Converts between double coordinates and the clipper's scaled integers, measures and thins paths,
 * and unites large sets of integer paths on several threads. Conversions to integers go through
 * toFixed, which throws when a coordinate does not fit; the way back divides by the same scale.
 * The parallel union cuts its input into batches, unites each of them, and then unites the results
 * two by two until one is left. Batches are moved along rather than copied, and a failure in any
 * of them reaches the caller as an exception.
 */
#include "RegionOps.h"

#include "Clipper.h"
#include "GeometryError.h"
#include "mesh/SharedEach.h"
#include "mesh/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <sstream>

namespace Utility {

// The clipper accepts integer magnitudes up to 2^61 - 1.
static std::int64_t toFixed(double value)
{
    constexpr double limit = 2305843009213693951.0;
    // Rounds to the nearest step; a bare cast would cut towards zero and pull every coordinate
    // that way.
    const double v = std::round(value * kIntegerPathScale);
    // Has to come before the cast, since converting NaN or an out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(v) || std::fabs(v) > limit) {
        std::ostringstream text;
        // Seventeen digits are enough to tell any two doubles apart, so the message identifies the
        // exact value.
        text.precision(17);
        text << "toPath64: coordinate " << value << " is not finite or too large for the "
             << "integer path scale";
        throw GeometryError(text.str());
    }
    return static_cast<std::int64_t>(v);
}

Clip::Point64 toPoint64(const glm::dvec2 &point) { return {toFixed(point.x), toFixed(point.y)}; }

Clip::Path64 toPath64(const Polyline &polyline)
{
    Clip::Path64 path;
    path.reserve(polyline.size());
    for (const glm::dvec2 &p : polyline)
        path.push_back(toPoint64(p));
    return path;
}

Clip::Path64 toPath64(const Clip::PathD &path)
{
    Clip::Path64 out;
    out.reserve(path.size());
    for (const Clip::PointD &p : path)
        out.push_back({toFixed(p.x), toFixed(p.y)});
    return out;
}

// Integers beyond 2^53 in magnitude may lose their last bits when converted to double.
glm::dvec2 toPointD(const Clip::Point64 &point)
{
    return {static_cast<double>(point.x) / kIntegerPathScale,
            static_cast<double>(point.y) / kIntegerPathScale};
}

Clip::PathD toPathD(const Clip::Path64 &path)
{
    Clip::PathD out;
    out.reserve(path.size());
    for (const Clip::Point64 &p : path)
        out.push_back({static_cast<double>(p.x) / kIntegerPathScale,
                       static_cast<double>(p.y) / kIntegerPathScale});
    return out;
}

Clip::PathsD toPathsD(const Clip::Paths64 &paths)
{
    Clip::PathsD out;
    out.reserve(paths.size());
    for (const Clip::Path64 &p : paths)
        out.push_back(toPathD(p));
    return out;
}

// MakePath takes one flat list x0, y0, x1, y1 and so on. A repeated closing point is carried over
// as it is.
Clip::PathD polylineToPath(const Polyline &polyline)
{
    std::vector<double> flat;
    flat.reserve(polyline.size() * 2);
    for (const glm::dvec2 &p : polyline) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    return Clip::MakePath(flat);
}

template <typename Points>
static double absShoelace(const Points &points)
{
    // The wrap to the first point closes the ring, and a repeated closing point only adds a zero
    // term. For a 4 by 3 rectangle from the origin the terms are 0, 12, 12 and 0, giving 24 / 2 =
    // 12. Winding does not matter, but lobes that wind opposite ways cancel each other.
    const std::size_t n = points.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        sum += points[i].x * points[j].y - points[j].x * points[i].y;
    }
    return std::fabs(sum) * 0.5;
}

double polygonAbsArea(const Polyline &points) { return absShoelace(points); }
double polygonAbsArea(const Clip::PathD &path) { return absShoelace(path); }

// Measures the node's own ring only; holes below it are not subtracted. A null node counts as 0.
double nodeAbsArea(const Clip::PolyPathD *node)
{
    return node ? polygonAbsArea(node->Polygon()) : 0.0;
}

void stripNearPoints(Clip::PathD &path, double minDistance)
{
    if (path.size() < 2)
        return;
    const double limit = minDistance * minDistance;
    auto distance2 = [](const Clip::PointD &a, const Clip::PointD &b) {
        const double dx = a.x - b.x;
        const double dy = a.y - b.y;
        return dx * dx + dy * dy;
    };
    Clip::PathD kept;
    kept.reserve(path.size());
    kept.push_back(path.front());
    // Measured from the last point kept, not from the previous one, so a run of tiny steps still
    // leaves points behind. With x at 0, 0.4, 0.8, 1.2 and a minimum of 1, the points 0 and 1.2
    // stay.
    for (std::size_t i = 1; i < path.size(); ++i)
        if (distance2(path[i], kept.back()) >= limit)
            kept.push_back(path[i]);
    // The path is treated as a ring: a last point too near the first goes, a repeated closing
    // point included.
    if (kept.size() >= 2 && distance2(kept.back(), kept.front()) < limit)
        kept.pop_back();
    path = std::move(kept);
}

Clip::Paths64 unionPaths64Batch(Clip::Paths64 batch)
{
    // Flat paths (walls seen edge on) cover nothing, and a batch of nothing else makes the
    // clipper report a failure.
    batch.erase(std::remove_if(batch.begin(), batch.end(),
                               [](const Clip::Path64 &path) { return Clip::Area(path) == 0.0; }),
                batch.end());
    if (batch.empty())
        return {};
    Clip::Clipper64 clipper;
    clipper.AddSubject(batch);
    Clip::Paths64 solution;
    if (!clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, solution))
        throw GeometryError("unionPaths64Batch: the union of a batch of " +
                            std::to_string(batch.size()) + " paths failed");
    return solution;
}

// Paths divided by threads, rounded up, but at least 1000 so that small inputs are not split
// needlessly; 0 threads count as 1. 10000 paths on 4 threads give 2500, while 2500 paths give 1000
// instead of 625 and so three batches.
std::size_t parallelUnionChunkSize(std::size_t pathCount, unsigned threads)
{
    const std::size_t t = std::max(threads, 1u);
    return std::max<std::size_t>((pathCount + t - 1) / t, 1000);
}

// The union of each batch, on the shared workers and this thread. The first failure in batch
// order is rethrown only after every batch has finished, so which one is reported does not
// depend on timing.
static std::vector<Clip::Paths64> uniteEach(std::vector<Clip::Paths64> batches)
{
    // Each batch has its own slot in both lists, sized beforehand, so the workers write without a
    // lock.
    std::vector<Clip::Paths64> results(batches.size());
    std::vector<std::exception_ptr> failures(batches.size());
    geometry::SharedEach(geometry::ThreadPool::lasting(), batches.size(), [&](std::size_t k) {
        try {
            results[k] = unionPaths64Batch(std::move(batches[k]));
        } catch (...) {
            failures[k] = std::current_exception();
        }
    }).finish(geometry::noCheck, 0.0, 0.0);
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return results;
}

// The thread count only sets the batch size; the work itself runs on the shared pool.
Clip::Paths64 unionPaths64Parallel(Clip::Paths64 paths, unsigned threads)
{
    if (paths.empty())
        return {};
    const std::size_t chunk = parallelUnionChunkSize(paths.size(), threads);
    std::vector<Clip::Paths64> batches;
    batches.reserve((paths.size() + chunk - 1) / chunk);
    for (std::size_t begin = 0; begin < paths.size(); begin += chunk) {
        const std::size_t end = std::min(paths.size(), begin + chunk);
        // Moves the paths out of the input but leaves its length alone, so the loop bounds stay
        // valid.
        batches.emplace_back(
            std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(begin)),
            std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    std::vector<Clip::Paths64> results = uniteEach(std::move(batches));
    // Paths from different batches may still overlap, hence the further rounds. Five results
    // become 3, then 2, then 1. A single batch skips the loop, having been united already.
    while (results.size() >= 2) {
        std::vector<Clip::Paths64> pairs;
        pairs.reserve(results.size() / 2);
        for (std::size_t i = 0; i + 1 < results.size(); i += 2) {
            Clip::Paths64 pair;
            pair.reserve(results[i].size() + results[i + 1].size());
            std::move(results[i].begin(), results[i].end(), std::back_inserter(pair));
            std::move(results[i + 1].begin(), results[i + 1].end(), std::back_inserter(pair));
            pairs.push_back(std::move(pair));
        }
        std::vector<Clip::Paths64> round = uniteEach(std::move(pairs));
        // An odd one out goes on to the next round as it is.
        if (results.size() % 2 != 0)
            round.push_back(std::move(results.back()));
        results = std::move(round);
    }
    return results.empty() ? Clip::Paths64() : std::move(results.front());
}

} // namespace Utility

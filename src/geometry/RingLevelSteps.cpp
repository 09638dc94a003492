// The steps the ring procedures share: a level's offset and the ring order by start point.

#include "internal/RingChainState.h"

#include "Clipper.h"
#include "GeometryError.h"
#include "internal/RingLevels.h"
#include "RingLevelStop.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Utility {

namespace Internal {

// Simplifying drops points that lie within about 0.001 of the line through their neighbours, and
// the last argument treats the paths as closed. This body makes no cancel check between the two
// passes, unlike the two column variants that follow.
Clip::PathsD offsetLevel(const Clip::PathsD &paths, double delta, Clip::JoinType joinType,
                         double miterLimit, int precision, double arcTolerance)
{
    return Clip::SimplifyPaths(Clip::InflatePaths(paths, delta, joinType, Clip::EndType::Polygon,
                                                  miterLimit, precision, arcTolerance),
                               0.001, true);
}

Clip::PathsD offsetLevelByColumns(const Clip::PathsD &paths, double delta, int precision)
{
    // A whole board's repair after the columns and the simplify after it run long past the
    // columns' last ask; this thread runs no repair for a worker meanwhile.
    const RingLevelStepAsks steps;
    const Clip::PathsD rings = Clip::InflatePathsByColumns(paths, delta, Clip::JoinType::Round,
                                                           Clip::EndType::Polygon, 2.0, precision);
    throwIfRingLevelsCancelled();
    return Clip::SimplifyPaths(rings, 0.001, true);
}

std::optional<Clip::PathsD> offsetLevelByColumnsUnlessSmallRing(const Clip::PathsD &paths,
                                                                double delta, int precision,
                                                                double smallArea)
{
    const RingLevelStepAsks steps;
    std::optional<Clip::PathsD> rings =
        Clip::InflatePathsByColumnsUnlessSmallRing(paths, delta, precision, smallArea);
    // Asked before the result is looked at: an offset cancelled meanwhile ends in JobCancelled, so
    // the caller never takes it for an ordinary empty answer.
    throwIfRingLevelsCancelled();
    if (!rings)
        return std::nullopt;
    return Clip::SimplifyPaths(*rings, 0.001, true);
}

Clip::PathsD offsetLevelAsOneRun(const Clip::PathsD &paths, double delta, Clip::JoinType joinType,
                                 double miterLimit, int precision)
{
    return Clip::SimplifyPaths(Clip::InflatePathsByColumnsAsOneRun(paths, delta, joinType,
                                                                   Clip::EndType::Polygon,
                                                                   miterLimit, precision),
                               0.001, true);
}

// The signed area is made positive first, as holes wind the other way and would otherwise fall
// below any positive limit. With limit 1, a hole of area -0.5 counts as small and one of -3 does
// not; an area equal to the limit is not small.
bool holdsSmallRing(const Clip::PathsD &paths, double limit)
{
    return std::any_of(paths.begin(), paths.end(),
                       [limit](const Clip::PathD &p) { return std::fabs(Clip::Area(p)) < limit; });
}

glm::vec2 narrowPoint(const Clip::PointD &p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

static double startDistance(const glm::vec2 &start, const Clip::PathD &ring)
{
    // front() on an empty ring is undefined, so such a ring is reported as an error and not given
    // a distance.
    if (ring.empty())
        throw GeometryError("ring order: a ring without points");
    return std::hypot(ring.front().x - static_cast<double>(start.x),
                      ring.front().y - static_cast<double>(start.y));
}

void sortByStartDistance(Clip::PathsD &rings, const glm::vec2 &startPoint)
{
    std::vector<double> keys(rings.size());
    // Every distance is taken before any ring moves. An empty ring therefore throws while the
    // caller's rings are still whole, and the sort compares stored numbers without repeating the
    // hypot.
    for (std::size_t i = 0; i < rings.size(); ++i)
        keys[i] = startDistance(startPoint, rings[i]);
    std::vector<std::size_t> order(rings.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not rings, and stably: distances 5, 2, 2 give the order 1, 2, 0, so
    // rings equally far away keep their order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    Clip::PathsD sorted;
    sorted.reserve(rings.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(rings[i]));
    rings = std::move(sorted);
}

} // namespace Internal

using namespace Internal;

// Measures as sortByStartDistance does, so both agree on order; it throws too if either ring is
// empty.
bool startDistanceLess(const glm::vec2 &startPoint, const Clip::PathD &a, const Clip::PathD &b)
{
    return Internal::startDistance(startPoint, a) < Internal::startDistance(startPoint, b);
}

} // namespace Utility

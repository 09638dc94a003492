#include "OutlineNesting.h"

#include "PolylineIntersects.h"
#include "SegmentGeometry.h"
#include "internal/SegmentIndex.h"

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace toolpath {

namespace {

std::atomic<std::size_t> g_crossingChecks{0};

constexpr float kOnOutline = cavc::kOffsetEps<float>;

// An outer candidate's segment index, and whether its segments are all straight and finite:
// then the index finds every segment a probe or a winding number reads. An outline of a
// board's pour is the outer candidate of thousands of pads, each of which walked all of it.
struct OuterIndex
{
    explicit OuterIndex(const cavc::Path3f &outline)
        : segments(cavc::buildSegmentIndex(outline)), straight(cavc::straightAndFinite(outline))
    {
    }

    cavc::PackedBoxIndex<float> segments;
    bool straight;
    mutable std::vector<std::size_t> stack;
};

bool pointOnOutline(const cavc::Path3f &outline, const OuterIndex &index,
                    const cavc::Vector2<float> &p)
{
    bool on = false;
    const auto near = [&](std::size_t i, std::size_t j) {
        const cavc::Vector2<float> q = cavc::closestPointOnSegment(outline[i], outline[j], p);
        on = cavc::distanceSquared2d(p, q) < kOnOutline * kOnOutline;
        return !on;
    };
    const float pad = 2.0f * kOnOutline + 1e-5f * (1.0f + std::abs(p.x) + std::abs(p.y));
    if (!index.straight || !std::isfinite(pad)) {
        cavc::forEachSegment(outline, near);
        return on;
    }
    // A segment within the tolerance has its box within it, give or take the rounding of its
    // nearest point.
    const std::size_t n = outline.size();
    index.segments.visitQuery(
        p.x - pad, p.y - pad, p.x + pad, p.y + pad,
        [&](std::size_t s) { return near(s, s + 1 == n ? 0 : s + 1); }, index.stack);
    return on;
}

// A vertex of inner off the outer outline: a touching point lies on both, and a winding
// number taken on the boundary says nothing about inside.
cavc::Vector2<float> insideProbe(const cavc::Path3f &outer, const OuterIndex &index,
                                 const cavc::Path3f &inner)
{
    for (const cavc::PolylineVertex<float> &v : inner.vertices) {
        if (!pointOnOutline(outer, index, v.pos()))
            return v.pos();
    }
    return inner.vertices.front().pos();
}

int windingNumber(const cavc::Path3f &outline, const OuterIndex &index,
                  const cavc::Vector2<float> &p)
{
    return index.straight ? cavc::straightWindingNumber(outline, index.segments, p, index.stack)
                          : outline.windingNumber(p);
}

std::string crossingText(std::size_t first, std::size_t second)
{
    if (first == second)
        return "findNestingParents: outline " + std::to_string(first) + " crosses itself";
    return "findNestingParents: outlines " + std::to_string(first) + " and " +
           std::to_string(second) + " cross";
}

} // namespace

OutlinesCrossError::OutlinesCrossError(std::size_t firstIndex, std::size_t secondIndex)
    : ToolpathError(crossingText(firstIndex, secondIndex)), first(firstIndex), second(secondIndex)
{
}

bool outlineCrossesItself(const cavc::Path3f &outline)
{
    if (outline.size() < 4)
        return false;
    Clip::PathsD path(1);
    path[0].reserve(outline.size());
    for (const cavc::PolylineVertex<float> &v : outline.vertices)
        path[0].push_back({v.x, v.y});
    // A simple outline winds once round what it encloses, one way. Crossing itself, it winds
    // the other way round a lobe (a bow-tie) or twice round a loop; touching itself at a
    // vertex, or running back along itself, it does neither. Slivers below kSliver are the
    // drawing's rounding, not lobes.
    constexpr double kSliver = 1e-4; // mm²
    auto area = [&path](Clip::FillRule rule) {
        return std::fabs(Clip::Area(Clip::Union(path, rule, 4)));
    };
    const double positive = area(Clip::FillRule::Positive);
    const double negative = area(Clip::FillRule::Negative);
    if (positive > kSliver && negative > kSliver)
        return true;
    return area(Clip::FillRule::NonZero) - area(Clip::FillRule::EvenOdd) > kSliver;
}

NestingOutline lineSegmentOutline(const glm::vec3 *positions, std::size_t count,
                                  const glm::mat4 &toPlane, const Box3 &box)
{
    NestingOutline outline;
    outline.polyline.closed = true;
    outline.box = box;
    if (count <= 2)
        return outline;
    outline.polyline.vertices.reserve(count / 2 + 1);
    for (std::size_t i = 0; i < count; i += 2) {
        const glm::vec4 p = toPlane * glm::vec4(positions[i], 1.0f);
        outline.polyline.addVertex(p.x, p.y, 0.0f);
    }
    return outline;
}

namespace {

// The relation of two outlines, the outer candidate's index taken from indexOf(outerIsA) and
// each outline's signed area from areaOf(isA): an outline of a board's pour is the outer
// candidate of thousands of pads, and its index and area are made once.
template <typename IndexOf, typename AreaOf>
OutlineRelation relateIndexed(const NestingOutline &a, const NestingOutline &b, IndexOf indexOf,
                              AreaOf areaOf)
{
    // Below two vertices there is no segment to index or cross.
    if (a.polyline.size() < 2 || b.polyline.size() < 2)
        return {};
    const int relAB = a.box.relation(b.box);
    if (relAB == 2)
        return {};
    const int relBA = b.box.relation(a.box);

    // The outer candidate is the one whose box holds the other's.
    const cavc::Path3f *outer = &a.polyline;
    const cavc::Path3f *inner = &b.polyline;
    bool outerIsA = true;
    if (relAB != 0 && relBA == 0) {
        std::swap(outer, inner);
        outerIsA = false;
    }

    const OuterIndex &index = indexOf(outerIsA);
    cavc::PolylineIntersectSet<float> hits;
    cavc::findPolylineIntersects(*outer, *inner, index.segments, hits);
    if (hits.intersects.size() > 1 || hits.overlaps.size() > 1)
        return {0.0f, OutlineRelation::Crossing};

    const int winding = windingNumber(*outer, index, insideProbe(*outer, index, *inner));
    if (std::abs(winding) % 2 == 0)
        return {};
    float ratio = std::abs(areaOf(outerIsA) / areaOf(!outerIsA));
    if (ratio > 1.0f)
        ratio = 1.0f / ratio;
    // Two outlines without area give 0 / 0: they enclose, but fit nothing.
    if (!(ratio >= 0.0f))
        ratio = 0.0f;
    return {ratio, relAB == 0 ? OutlineRelation::FirstEncloses : OutlineRelation::SecondEncloses};
}

// The pairs (i < j, in order) of outlines whose boxes overlap along x, each with two vertices
// or more: all pairs whose relation can be other than apart. False, with nothing, when a box is
// not finite or the pairs would be too many to keep (outlines nested many deep).
bool candidatePairs(const std::vector<NestingOutline> &outlines,
                    std::vector<std::pair<std::uint32_t, std::uint32_t>> &pairs)
{
    constexpr std::size_t kMostPairs = std::size_t(1) << 22;
    std::vector<std::uint32_t> order;
    order.reserve(outlines.size());
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const NestingOutline &o = outlines[i];
        if (o.polyline.size() < 2 || o.box.isEmpty())
            continue;
        if (!std::isfinite(o.box.min.x) || !std::isfinite(o.box.max.x) ||
            !std::isfinite(o.box.min.y) || !std::isfinite(o.box.max.y) ||
            !std::isfinite(o.box.min.z) || !std::isfinite(o.box.max.z))
            return false;
        order.push_back(std::uint32_t(i));
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return outlines[a].box.min.x < outlines[b].box.min.x;
    });
    for (std::size_t a = 0; a < order.size(); ++a) {
        const Box3 &box = outlines[order[a]].box;
        for (std::size_t b = a + 1; b < order.size() && outlines[order[b]].box.min.x <= box.max.x;
             ++b) {
            pairs.emplace_back(std::min(order[a], order[b]), std::max(order[a], order[b]));
            if (pairs.size() > kMostPairs) {
                pairs.clear();
                return false;
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return true;
}

} // namespace

OutlineRelation relateClosedOutlines(const NestingOutline &a, const NestingOutline &b)
{
    std::unique_ptr<OuterIndex> index;
    return relateIndexed(
        a, b,
        [&](bool outerIsA) -> const OuterIndex & {
            index = std::make_unique<OuterIndex>(outerIsA ? a.polyline : b.polyline);
            return *index;
        },
        [&](bool isA) { return (isA ? a : b).polyline.signedArea(); });
}

std::vector<std::int32_t> findNestingParents(const std::vector<NestingOutline> &outlines)
{
    const std::size_t n = outlines.size();
    std::vector<std::int32_t> parent(n, -1);
    std::vector<float> best(n, 0.0f);
    // A whole board's outlines take seconds to relate (its edge and pours meet thousands of
    // pads): the run's job is asked between groups of them, as its ring offsets ask it.
    constexpr std::size_t kOutlinesPerAsk = 256;
    constexpr std::size_t kPairsPerAsk = 4096;
    // Each outline is four unions: a board's thousands are checked on the shared workers,
    // kOutlinesPerAsk at a time, and each group read in order before the next is begun: the
    // first that crosses itself is told, and Stop is asked between the groups as often as when
    // they were checked one after another, whichever threads took them. Checked all at once,
    // a loaded machine took seconds before the first ask.
    std::vector<char> crosses(n, 0);
    for (std::size_t from = 0; from < n; from += kOutlinesPerAsk) {
        const std::size_t to = std::min(n, from + kOutlinesPerAsk);
        geometry::SharedEach(geometry::ThreadPool::lasting(), to - from, [&](std::size_t k) {
            crosses[from + k] = outlineCrossesItself(outlines[from + k].polyline) ? 1 : 0;
            g_crossingChecks.fetch_add(1, std::memory_order_relaxed);
        }).finish([](double) {}, 0.0, 0.0);
        for (std::size_t i = from; i < to; ++i) {
            if (i % kOutlinesPerAsk == kOutlinesPerAsk - 1)
                Utility::throwIfRingLevelsCancelled();
            if (crosses[i])
                throw OutlinesCrossError(i, i);
        }
    }
    // Each outline's segment index, built the first time it is the outer candidate, and its
    // area, the first time it is asked.
    std::vector<std::unique_ptr<OuterIndex>> indices(n);
    const auto indexOf = [&](std::size_t k) -> const OuterIndex & {
        if (!indices[k])
            indices[k] = std::make_unique<OuterIndex>(outlines[k].polyline);
        return *indices[k];
    };
    std::vector<float> areas(n);
    std::vector<bool> areaKnown(n, false);
    const auto areaOf = [&](std::size_t k) {
        if (!areaKnown[k]) {
            areas[k] = outlines[k].polyline.signedArea();
            areaKnown[k] = true;
        }
        return areas[k];
    };
    const auto relate = [&](std::size_t i, std::size_t j) {
        const OutlineRelation r = relateIndexed(
            outlines[i], outlines[j],
            [&](bool outerIsA) -> const OuterIndex & { return indexOf(outerIsA ? i : j); },
            [&](bool isA) { return areaOf(isA ? i : j); });
        switch (r.relation) {
        case OutlineRelation::FirstEncloses:
            if (r.ratio > best[j]) {
                parent[j] = static_cast<std::int32_t>(i);
                best[j] = r.ratio;
            }
            break;
        case OutlineRelation::SecondEncloses:
            if (r.ratio > best[i]) {
                parent[i] = static_cast<std::int32_t>(j);
                best[i] = r.ratio;
            }
            break;
        case OutlineRelation::Crossing:
            throw OutlinesCrossError(i, j);
        default:
            break;
        }
    };
    // Only outlines whose boxes meet can relate: a board's thousands of pads meet a few
    // others each, so the pairs come from a sweep over the boxes along x, taken in the order
    // every pair would be (the first crossing and the ties of the best fit stay the same).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    if (candidatePairs(outlines, pairs)) {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            if (k % kPairsPerAsk == kPairsPerAsk - 1)
                Utility::throwIfRingLevelsCancelled();
            relate(pairs[k].first, pairs[k].second);
        }
        return parent;
    }
    std::size_t related = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            if (++related % kPairsPerAsk == 0)
                Utility::throwIfRingLevelsCancelled();
            relate(i, j);
        }
    return parent;
}

std::size_t outlinesCheckedForCrossing()
{
    return g_crossingChecks.load(std::memory_order_relaxed);
}

} // namespace toolpath

#include "OutlineNesting.h"

#include "PolylineIntersects.h"
#include "SegmentGeometry.h"
#include "internal/SegmentIndex.h"

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <geometry/SegmentCrossing.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <cassert>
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
};

// The query stack of the thread's relations: an outer candidate's index is read by many
// workers at once.
using QueryStack = std::vector<std::size_t>;

bool pointOnOutline(const cavc::Path3f &outline, const OuterIndex &index,
                    const cavc::Vector2<float> &p, QueryStack &stack)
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
        [&](std::size_t s) { return near(s, s + 1 == n ? 0 : s + 1); }, stack);
    return on;
}

// A vertex of inner off the outer outline: a touching point lies on both, and a winding
// number taken on the boundary says nothing about inside.
cavc::Vector2<float> insideProbe(const cavc::Path3f &outer, const OuterIndex &index,
                                 const cavc::Path3f &inner, QueryStack &stack)
{
    for (const cavc::PolylineVertex<float> &v : inner.vertices) {
        if (!pointOnOutline(outer, index, v.pos(), stack))
            return v.pos();
    }
    return inner.vertices.front().pos();
}

int windingNumber(const cavc::Path3f &outline, const OuterIndex &index,
                  const cavc::Vector2<float> &p, QueryStack &stack)
{
    return index.straight ? cavc::straightWindingNumber(outline, index.segments, p, stack)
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

namespace {

// The precision the unions of the self-crossing check round to.
constexpr int kCrossingPrecision = 4;

// Whether the path, on the integer grid the check's unions round it to, plainly neither winds
// twice nor both ways: a simple polygon, repeated points aside, whose edges meet only their
// neighbours at their shared vertex. Such a polygon is its own union under every fill rule,
// so the unions could only say it does not cross itself: a board's thousands of pads are told
// so without four sweeps each. False when unsure, and the unions decide: a point off the range
// whose products stay exact, or more edge pairs to compare than the unions cost.
bool plainOnGrid(const Clip::PathD &path)
{
    const double scale = Clip::ScaleForPrecision(kCrossingPrecision);
    // Points this far out are left to the unions: the grid's sides are exact far beyond it.
    constexpr double kLargest = 536870912.0;
    const auto same = [](const Utility::GridPoint &a, const Utility::GridPoint &b) {
        return a.x == b.x && a.y == b.y;
    };
    std::vector<Utility::GridPoint> p;
    p.reserve(path.size());
    for (const Clip::PointD &v : path) {
        const double x = v.x * scale, y = v.y * scale;
        if (!(std::fabs(x) <= kLargest && std::fabs(y) <= kLargest))
            return false;
        // Rounded half away from zero, as the unions round.
        const Utility::GridPoint q{std::llround(x), std::llround(y)};
        if (p.empty() || !same(p.back(), q))
            p.push_back(q);
    }
    while (p.size() > 1 && same(p.front(), p.back()))
        p.pop_back();
    const std::size_t n = p.size();
    if (n < 3)
        return false;
    // Three points never wind twice or both ways. Past three, an edge running back along the one
    // before it leaves an end on an edge that is no neighbour of it, which the sweep meets.
    if (n == 3)
        return true;
    // Edges by their left end; each compared with those starting before its right end.
    std::vector<std::uint32_t> edges(n);
    for (std::size_t i = 0; i < n; ++i)
        edges[i] = std::uint32_t(i);
    const auto lowX = [&](std::uint32_t e) { return std::min(p[e].x, p[(e + 1) % n].x); };
    std::sort(edges.begin(), edges.end(),
              [&](std::uint32_t a, std::uint32_t b) { return lowX(a) < lowX(b); });
    const std::size_t budget = 32 * n + 1024;
    std::size_t compared = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t e = edges[k];
        const Utility::GridPoint &a = p[e], &b = p[(e + 1) % n];
        const std::int64_t highX = std::max(a.x, b.x);
        const std::int64_t lowY = std::min(a.y, b.y);
        const std::int64_t highY = std::max(a.y, b.y);
        for (std::size_t m = k + 1; m < n && lowX(edges[m]) <= highX; ++m) {
            if (++compared > budget)
                return false;
            const std::uint32_t f = edges[m];
            if ((e + 1) % n == f || (f + 1) % n == e)
                continue;
            const Utility::GridPoint &c = p[f], &d = p[(f + 1) % n];
            if (std::max(c.y, d.y) < lowY || std::min(c.y, d.y) > highY)
                continue;
            if (Utility::gridSegmentsMeet(a, b, c, d))
                return false;
        }
    }
    return true;
}

} // namespace

bool outlineCrossesItself(const cavc::Path3f &outline)
{
    if (outline.size() < 4)
        return false;
    Clip::PathsD path(1);
    path[0].reserve(outline.size());
    for (const cavc::PolylineVertex<float> &v : outline.vertices)
        path[0].push_back({v.x, v.y});
    if (plainOnGrid(path[0]))
        return false;
    // A simple outline winds once round what it encloses, one way. Crossing itself, it winds
    // the other way round a lobe (a bow-tie) or twice round a loop; touching itself at a
    // vertex, or running back along itself, it does neither. Slivers below kSliver are the
    // drawing's rounding, not lobes.
    constexpr double kSliver = 1e-4; // mm²
    auto area = [&path](Clip::FillRule rule) {
        return std::fabs(Clip::Area(Clip::Union(path, rule, kCrossingPrecision)));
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

// How the boxes of two outlines lie: apart (or an outline without a segment), else which is
// the outer candidate (the one whose box holds the other's, the first when neither does) and
// whether the first's box holds the second's.
struct BoxOrder
{
    bool apart = true;
    bool outerIsA = true;
    bool aHoldsB = false;
};

BoxOrder boxOrder(const NestingOutline &a, const NestingOutline &b)
{
    BoxOrder order;
    // Below two vertices there is no segment to index or cross.
    if (a.polyline.size() < 2 || b.polyline.size() < 2)
        return order;
    const int relAB = a.box.relation(b.box);
    if (relAB == 2)
        return order;
    order.apart = false;
    order.aHoldsB = relAB == 0;
    order.outerIsA = !(relAB != 0 && b.box.relation(a.box) == 0);
    return order;
}

// The relation of two outlines whose boxes are not apart, from the outer candidate's index and
// each outline's signed area: an outline of a board's pour is the outer candidate of thousands
// of pads, and its index and area are made once.
OutlineRelation relateOrdered(const NestingOutline &a, const NestingOutline &b,
                              const BoxOrder &order, const OuterIndex &index, float areaA,
                              float areaB, QueryStack &stack)
{
    const cavc::Path3f &outer = order.outerIsA ? a.polyline : b.polyline;
    const cavc::Path3f &inner = order.outerIsA ? b.polyline : a.polyline;
    cavc::PolylineIntersectSet<float> hits;
    cavc::findPolylineIntersects(outer, inner, index.segments, hits);
    if (hits.intersects.size() > 1 || hits.overlaps.size() > 1)
        return {0.0f, OutlineRelation::Crossing};

    const int winding = windingNumber(outer, index, insideProbe(outer, index, inner, stack), stack);
    if (std::abs(winding) % 2 == 0)
        return {};
    float ratio = std::abs(order.outerIsA ? areaA / areaB : areaB / areaA);
    if (ratio > 1.0f)
        ratio = 1.0f / ratio;
    // Two outlines without area give 0 / 0: they enclose, but fit nothing.
    if (!(ratio >= 0.0f))
        ratio = 0.0f;
    return {ratio,
            order.aHoldsB ? OutlineRelation::FirstEncloses : OutlineRelation::SecondEncloses};
}

// The pairs (i < j, in order) of outlines whose boxes meet, each with two vertices or more:
// all pairs whose relation can be other than apart. False, with nothing, when a box is not
// finite or the pairs would be too many to keep (outlines nested many deep).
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
    // A board's column of pads meets along x but lies apart along y: kept, those pairs were
    // most of a board's and were sorted and related for nothing. Each box's sweep stands
    // alone and the pairs are put in order below, so a board's tens of thousands of boxes are
    // swept in pieces on the shared workers.
    constexpr std::size_t kBoxesPerPiece = 1024;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> found(
        geometry::piecesOf(order.size(), kBoxesPerPiece));
    std::atomic<std::size_t> total{0};
    geometry::eachPiece(
        geometry::ThreadPool::lasting(), order.size(), kBoxesPerPiece,
        [&](std::size_t piece, std::size_t first, std::size_t last) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> &mine = found[piece];
            for (std::size_t a = first; a < last; ++a) {
                if (total.load(std::memory_order_relaxed) > kMostPairs)
                    return;
                const Box3 &box = outlines[order[a]].box;
                const std::size_t before = mine.size();
                for (std::size_t b = a + 1;
                     b < order.size() && outlines[order[b]].box.min.x <= box.max.x; ++b)
                    if (box.relation(outlines[order[b]].box) != 2)
                        mine.emplace_back(std::min(order[a], order[b]),
                                          std::max(order[a], order[b]));
                total.fetch_add(mine.size() - before, std::memory_order_relaxed);
            }
        },
        geometry::noCheck, 0.0, 0.0);
    if (total.load() > kMostPairs)
        return false;
    pairs.reserve(total.load());
    for (const auto &piece : found)
        pairs.insert(pairs.end(), piece.begin(), piece.end());
    // Into (i, j) order by first index, then each index's few partners: a board's tens of
    // thousands of pairs took a whole sort on the job's thread.
    std::vector<std::uint32_t> start(outlines.size() + 1, 0);
    for (const auto &pair : pairs)
        ++start[pair.first + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ordered(pairs.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const auto &pair : pairs)
        ordered[next[pair.first]++] = pair;
    for (std::size_t i = 0; i + 1 < start.size(); ++i)
        if (start[i + 1] - start[i] > 1)
            std::sort(ordered.begin() + start[i], ordered.begin() + start[i + 1]);
    pairs.swap(ordered);
    return true;
}

// The parents as the related pairs leave them, taken in the pairs' order: the enclosing
// outline of the largest area ratio, the first on ties; the first crossing pair throws.
class ParentChoice
{
public:
    explicit ParentChoice(std::size_t n) : parent(n, -1), best(n, 0.0f) {}

    void take(std::size_t i, std::size_t j, const OutlineRelation &r)
    {
        switch (r.relation) {
        case OutlineRelation::FirstEncloses:
            keep(j, i, r.ratio);
            break;
        case OutlineRelation::SecondEncloses:
            keep(i, j, r.ratio);
            break;
        case OutlineRelation::Crossing:
            throw OutlinesCrossError(i, j);
        default:
            break;
        }
    }

    std::vector<std::int32_t> parent;

private:
    void keep(std::size_t inner, std::size_t outer, float ratio)
    {
        if (ratio > best[inner]) {
            parent[inner] = static_cast<std::int32_t>(outer);
            best[inner] = ratio;
        }
    }

    std::vector<float> best;
};

} // namespace

OutlineRelation relateClosedOutlines(const NestingOutline &a, const NestingOutline &b)
{
    const BoxOrder order = boxOrder(a, b);
    if (order.apart)
        return {};
    const OuterIndex index(order.outerIsA ? a.polyline : b.polyline);
    QueryStack stack;
    return relateOrdered(a, b, order, index, a.polyline.signedArea(), b.polyline.signedArea(),
                         stack);
}

std::vector<std::int32_t> findNestingParents(const std::vector<NestingOutline> &outlines)
{
    const std::size_t n = outlines.size();
    // A whole board's outlines take seconds to relate (its edge and pours meet thousands of
    // pads): the run's job is asked between groups of them, as its ring offsets ask it.
    constexpr std::size_t kOutlinesPerAsk = 256;
    constexpr std::size_t kPairsPerAsk = 4096;
    geometry::ThreadPool &pool = geometry::ThreadPool::lasting();
    // Each outline is four unions: a board's thousands are checked on the shared workers,
    // kOutlinesPerAsk at a time, and each group read in order before the next is begun: the
    // first that crosses itself is told, and Stop is asked between the groups as often as when
    // they were checked one after another, whichever threads took them. Checked all at once,
    // a loaded machine took seconds before the first ask.
    std::vector<char> crosses(n, 0);
    for (std::size_t from = 0; from < n; from += kOutlinesPerAsk) {
        const std::size_t to = std::min(n, from + kOutlinesPerAsk);
        geometry::SharedEach(pool, to - from, [&](std::size_t k) {
            crosses[from + k] = outlineCrossesItself(outlines[from + k].polyline) ? 1 : 0;
            g_crossingChecks.fetch_add(1, std::memory_order_relaxed);
        }).finish(geometry::noCheck, 0.0, 0.0);
        for (std::size_t i = from; i < to; ++i) {
            if (i % kOutlinesPerAsk == kOutlinesPerAsk - 1)
                Utility::throwIfRingLevelsCancelled();
            if (crosses[i])
                throw OutlinesCrossError(i, i);
        }
    }
    // Only outlines whose boxes meet can relate: a board's thousands of pads meet a few
    // others each, so the pairs come from a sweep over the boxes, taken in the order every
    // pair would be (the first crossing and the ties of the best fit stay the same).
    using Pair = std::pair<std::uint32_t, std::uint32_t>;
    std::vector<Pair> pairs;
    const bool swept = candidatePairs(outlines, pairs);
    // A run of pairs is related on the shared workers, the segment indices and areas it reads
    // made first (each once, the first run that needs it), and read back in order: the
    // parents, the crossing told and the asks of Stop are those of one pair after another,
    // whichever threads took them. On the job's thread alone, a board's pairs left the workers
    // idle for a third of a second.
    constexpr std::size_t kPairsPerTask = 64;
    enum Made : char
    {
        kArea = 1,
        kIndex = 2
    };
    std::vector<std::unique_ptr<OuterIndex>> indices(n);
    std::vector<float> areas(n);
    std::vector<char> made(n, 0);
    std::vector<char> pending(n, 0);
    std::vector<std::uint32_t> fresh;
    std::vector<BoxOrder> orders;
    std::vector<OutlineRelation> relations;
    ParentChoice choice(n);
    // Stop is asked before the run's pair askAt is taken (after them all when askAt is the
    // run's size; never when it is past it).
    const auto relateRun = [&](const Pair *run, std::size_t count, std::size_t askAt) {
        if (count == 0) {
            if (askAt == 0)
                Utility::throwIfRingLevelsCancelled();
            return;
        }
        orders.resize(count);
        relations.resize(count);
        fresh.clear();
        const auto want = [&](std::uint32_t k, char what) {
            if ((made[k] | pending[k]) & what)
                return;
            if (pending[k] == 0)
                fresh.push_back(k);
            pending[k] = char(pending[k] | what);
        };
        for (std::size_t p = 0; p < count; ++p) {
            const auto [i, j] = run[p];
            BoxOrder &order = orders[p];
            order = boxOrder(outlines[i], outlines[j]);
            assert(!order.apart);
            want(i, kArea);
            want(j, kArea);
            want(order.outerIsA ? i : j, kIndex);
        }
        geometry::SharedEach(pool, fresh.size(), [&](std::size_t f) {
            const std::uint32_t k = fresh[f];
            if (pending[k] & kArea)
                areas[k] = outlines[k].polyline.signedArea();
            if (pending[k] & kIndex)
                indices[k] = std::make_unique<OuterIndex>(outlines[k].polyline);
        }).finish(geometry::noCheck, 0.0, 0.0);
        for (const std::uint32_t k : fresh) {
            made[k] = char(made[k] | pending[k]);
            pending[k] = 0;
        }
        geometry::eachPiece(
            pool, count, kPairsPerTask,
            [&](std::size_t, std::size_t first, std::size_t last) {
                QueryStack stack;
                for (std::size_t p = first; p < last; ++p) {
                    const auto [i, j] = run[p];
                    const BoxOrder &order = orders[p];
                    relations[p] =
                        relateOrdered(outlines[i], outlines[j], order,
                                      *indices[order.outerIsA ? i : j], areas[i], areas[j], stack);
                }
            },
            geometry::noCheck, 0.0, 0.0);
        for (std::size_t p = 0; p < count; ++p) {
            if (p == askAt)
                Utility::throwIfRingLevelsCancelled();
            choice.take(run[p].first, run[p].second, relations[p]);
        }
        if (askAt == count)
            Utility::throwIfRingLevelsCancelled();
    };
    constexpr std::size_t kNoAsk = std::size_t(-1);
    if (swept) {
        for (std::size_t from = 0; from < pairs.size(); from += kPairsPerAsk) {
            const std::size_t count = std::min(pairs.size() - from, kPairsPerAsk);
            relateRun(pairs.data() + from, count, count == kPairsPerAsk ? count - 1 : kNoAsk);
        }
        return std::move(choice.parent);
    }
    // Without the sweep every pair is walked, Stop asked before each kPairsPerAsk-th is taken;
    // those whose boxes lie apart are counted but not related.
    pairs.clear();
    std::size_t walked = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const bool meets = !boxOrder(outlines[i], outlines[j]).apart;
            if (meets)
                pairs.emplace_back(std::uint32_t(i), std::uint32_t(j));
            if (++walked % kPairsPerAsk == 0) {
                relateRun(pairs.data(), pairs.size(), meets ? pairs.size() - 1 : pairs.size());
                pairs.clear();
            }
        }
    relateRun(pairs.data(), pairs.size(), kNoAsk);
    return std::move(choice.parent);
}

std::size_t outlinesCheckedForCrossing()
{
    return g_crossingChecks.load(std::memory_order_relaxed);
}

} // namespace toolpath

#include "internal/RingRepair.h"
#include "internal/RingRepairParts.h"

#include "internal/Log.h"
#include "RingLevelStop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <future>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace Clip::Bridge {

namespace {

using namespace ringrepair;
using ClipperLib::cInt;
using ClipperLib::IntPoint;

// Some 110 bytes a point: a union of up to about 250,000 points keeps its buffers. The
// workers that run repairs side by side share a budget, so that they do not each pin as much.
constexpr std::size_t kKeptScratchBytes = std::size_t(32) << 20;
constexpr std::size_t kKeptScratchBytesInAll = std::size_t(64) << 20;

std::atomic<std::size_t> keptScratchBytes{0};

// Rings one task of a large repair counts or writes.
constexpr std::size_t kRingsATask = 64;

// A thread's kept scratch, with the bytes it counts against the budget.
struct KeptScratch
{
    Scratch scratch;
    std::size_t counted = 0;

    ~KeptScratch() { keptScratchBytes -= counted; }
};

// A large boolean's buffers in fresh memory cost a page fault per 4 KiB on first touch, some
// per cent of the engine's own time, and the same sizes come again and again (layer after
// layer), so each thread keeps its buffers between repairs; a call that needed more than
// kKeptScratchBytes, or more than the budget has left, gives them back, so that huge calls do
// not pin their memory. A repair within a repair (the reunion) takes buffers of its own.
class ScratchLease
{
public:
    ScratchLease()
    {
        thread_local KeptScratch kept;
        if (kept.scratch.busy) {
            own_ = std::make_unique<Scratch>();
            scratch_ = own_.get();
        } else {
            kept_ = &kept;
            scratch_ = &kept.scratch;
        }
        scratch_->busy = true;
    }
    ~ScratchLease()
    {
        if (!kept_)
            return;
        const std::size_t bytes = scratch_->bytes();
        // Mostly the buffers were large enough and are kept as counted: the shared budget is
        // then left alone, which every worker's repairs would otherwise contend for.
        if (kept_->counted != 0 && bytes == kept_->counted) {
            scratch_->busy = false;
            return;
        }
        // Give back what this thread counted before and take what it keeps now, if it may.
        keptScratchBytes -= kept_->counted;
        kept_->counted = 0;
        bool keep = false;
        std::size_t now = keptScratchBytes.load();
        while (!keep && bytes <= kKeptScratchBytes && now + bytes <= kKeptScratchBytesInAll)
            keep = keptScratchBytes.compare_exchange_weak(now, now + bytes);
        if (keep)
            kept_->counted = bytes;
        else
            *scratch_ = Scratch{};
        scratch_->busy = false;
    }
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;

    Scratch &get() { return *scratch_; }

private:
    Scratch *scratch_ = nullptr;
    KeptScratch *kept_ = nullptr;
    std::unique_ptr<Scratch> own_;
};

int vertexId(const std::vector<IntPoint> &vertices, const IntPoint &p)
{
    return static_cast<int>(std::lower_bound(vertices.begin(), vertices.end(), p, pointLess) -
                            vertices.begin());
}

// The segments as a graph on their end points.
struct Graph
{
    std::vector<int> from; // vertex of each segment's start
    std::vector<int> to;
    std::vector<char> live; // not dropped
    std::vector<int> first; // live segments leaving vertex v: leaving[first[v]..first[v + 1])
    std::vector<int> leaving;
};

// Drops pairs of segments running between the same points in opposite directions: the
// boundary between two pieces of one filled area, or a spike. One end of such a pair at
// least is left by more than one segment, which narrows the search.
void dropOppositePairs(Graph &graph, std::size_t vertexCount)
{
    const std::size_t count = graph.from.size();
    std::vector<int> degree(vertexCount, 0);
    for (std::size_t i = 0; i < count; ++i)
        ++degree[static_cast<std::size_t>(graph.from[i])];
    struct Key
    {
        int low, high, segment;
    };
    std::vector<Key> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const int f = graph.from[i], t = graph.to[i];
        if (degree[static_cast<std::size_t>(f)] > 1 || degree[static_cast<std::size_t>(t)] > 1)
            keys.push_back({std::min(f, t), std::max(f, t), static_cast<int>(i)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key &k, const Key &l) {
        return k.low != l.low ? k.low < l.low
                              : (k.high != l.high ? k.high < l.high : k.segment < l.segment);
    });
    std::vector<int> up, down;
    for (std::size_t begin = 0; begin < keys.size();) {
        std::size_t end = begin + 1;
        while (end < keys.size() && keys[end].low == keys[begin].low &&
               keys[end].high == keys[begin].high)
            ++end;
        if (end - begin > 1) {
            up.clear();
            down.clear();
            for (std::size_t n = begin; n < end; ++n) {
                const int segment = keys[n].segment;
                (graph.from[static_cast<std::size_t>(segment)] == keys[n].low ? up : down)
                    .push_back(segment);
            }
            for (std::size_t n = 0; n < std::min(up.size(), down.size()); ++n)
                graph.live[static_cast<std::size_t>(up[n])] =
                    graph.live[static_cast<std::size_t>(down[n])] = 0;
        }
        begin = end;
    }
}

// Counter-clockwise direction order starting at +x.
bool angleLess(const IntPoint &d1, const IntPoint &d2)
{
    const bool lower1 = d1.Y < 0 || (d1.Y == 0 && d1.X < 0);
    const bool lower2 = d2.Y < 0 || (d2.Y == 0 && d2.X < 0);
    if (lower1 != lower2)
        return lower2;
    return turn({0, 0}, d1, d2) > 0;
}

IntPoint direction(const Segment &s)
{
    return {s.b.X - s.a.X, s.b.Y - s.a.Y};
}

// Lists the live segments leaving each vertex, in counter-clockwise order.
void indexLeaving(const Segments &segments, std::size_t vertexCount, Graph &graph)
{
    graph.first.assign(vertexCount + 1, 0);
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (graph.live[i])
            ++graph.first[static_cast<std::size_t>(graph.from[i]) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        graph.first[v + 1] += graph.first[v];
    graph.leaving.assign(static_cast<std::size_t>(graph.first.back()), -1);
    std::vector<int> fill(graph.first.begin(), graph.first.end() - 1);
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (graph.live[i])
            graph.leaving[static_cast<std::size_t>(
                fill[static_cast<std::size_t>(graph.from[i])]++)] = static_cast<int>(i);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const auto begin = graph.leaving.begin() + graph.first[v];
        const auto end = graph.leaving.begin() + graph.first[v + 1];
        if (end - begin > 1)
            std::sort(begin, end, [&segments](int i, int j) {
                return angleLess(direction(segments[static_cast<std::size_t>(i)]),
                                 direction(segments[static_cast<std::size_t>(j)]));
            });
    }
}

// The segment that follows each live segment: at its end, the first leaving segment
// clockwise from the way back, which closes the filled sector on the left. Empty when the
// segments do not pair up one to one (they then cannot bound a region).
std::vector<int> successors(const Segments &segments, const Graph &graph)
{
    std::vector<int> next(segments.size(), -1);
    std::vector<char> taken(segments.size(), 0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!graph.live[i])
            continue;
        const std::size_t v = static_cast<std::size_t>(graph.to[i]);
        const auto first = graph.leaving.begin() + graph.first[v];
        const auto last = graph.leaving.begin() + graph.first[v + 1];
        if (first == last)
            return {};
        int chosen = *first;
        if (last - first > 1) {
            const Segment &in = segments[i];
            const IntPoint back{in.a.X - in.b.X, in.a.Y - in.b.Y};
            const auto at = std::lower_bound(first, last, back, [&](int j, const IntPoint &d) {
                return angleLess(direction(segments[static_cast<std::size_t>(j)]), d);
            });
            chosen = at == first ? *(last - 1) : *(at - 1);
        }
        if (taken[static_cast<std::size_t>(chosen)])
            return {};
        taken[static_cast<std::size_t>(chosen)] = 1;
        next[i] = chosen;
    }
    return next;
}

void keepRing(ClipperLib::Path ring, ClipperLib::Paths &into)
{
    if (ring.size() >= 3 && ClipperLib::Area(ring) != 0.0)
        into.push_back(std::move(ring));
}

// Follows the successors around each cycle. A cycle through a vertex it visits twice is
// cut there into loops that do not; only cycles through vertices left by more than one
// segment can do so. at[v] is the place of vertex v on the loop being built, -1 elsewhere.
ClipperLib::Paths traceRings(const Segments &segments, const Graph &graph,
                             const std::vector<int> &next)
{
    const std::size_t vertexCount = graph.first.size() - 1;
    ClipperLib::Paths rings;
    std::vector<char> seen(segments.size(), 0);
    std::vector<int> at(vertexCount, -1);
    ClipperLib::Path cycle;
    std::vector<int> ids;
    ClipperLib::Path loop;
    std::vector<int> loopIds;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (seen[i] || !graph.live[i])
            continue;
        cycle.clear();
        ids.clear();
        bool pinched = false;
        for (std::size_t j = i; !seen[j]; j = static_cast<std::size_t>(next[j])) {
            seen[j] = 1;
            const std::size_t v = static_cast<std::size_t>(graph.from[j]);
            cycle.push_back(segments[j].a);
            ids.push_back(static_cast<int>(v));
            pinched = pinched || graph.first[v + 1] - graph.first[v] > 1;
        }
        if (!pinched) {
            keepRing(cycle, rings);
            continue;
        }
        loop.clear();
        loopIds.clear();
        for (std::size_t k = 0; k < cycle.size(); ++k) {
            const std::size_t v = static_cast<std::size_t>(ids[k]);
            if (at[v] < 0) {
                at[v] = static_cast<int>(loop.size());
                loop.push_back(cycle[k]);
                loopIds.push_back(ids[k]);
                continue;
            }
            const std::size_t start = static_cast<std::size_t>(at[v]);
            keepRing(
                ClipperLib::Path(loop.begin() + static_cast<std::ptrdiff_t>(start), loop.end()),
                rings);
            for (std::size_t n = start + 1; n < loop.size(); ++n)
                at[static_cast<std::size_t>(loopIds[n])] = -1;
            loop.resize(start + 1);
            loopIds.resize(start + 1);
        }
        for (const int v : loopIds)
            at[static_cast<std::size_t>(v)] = -1;
        keepRing(loop, rings);
    }
    return rings;
}

// The live segments joined into closed chains in any order at each vertex: together they
// wind around every point as the snapped segments do. Empty unless every vertex is left by
// as many live segments as reach it.
ClipperLib::Paths anyChains(const Segments &segments, const Graph &graph)
{
    const std::size_t vertexCount = graph.first.size() - 1;
    std::vector<int> reaching(vertexCount, 0);
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (graph.live[i])
            ++reaching[static_cast<std::size_t>(graph.to[i])];
    for (std::size_t v = 0; v < vertexCount; ++v)
        if (reaching[v] != graph.first[v + 1] - graph.first[v])
            return {};
    std::vector<int> unused(graph.first.begin(), graph.first.end() - 1);
    std::vector<char> seen(segments.size(), 0);
    ClipperLib::Paths chains;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (seen[i] || !graph.live[i])
            continue;
        ClipperLib::Path chain;
        std::size_t j = i;
        while (!seen[j]) {
            seen[j] = 1;
            chain.push_back(segments[j].a);
            const std::size_t v = static_cast<std::size_t>(graph.to[j]);
            // Leaving segments already walked are skipped; the counts match, so one is left
            // unless the chain has come back to its start.
            while (
                unused[v] < graph.first[v + 1] &&
                seen[static_cast<std::size_t>(graph.leaving[static_cast<std::size_t>(unused[v])])])
                ++unused[v];
            if (unused[v] == graph.first[v + 1])
                break;
            j = static_cast<std::size_t>(graph.leaving[static_cast<std::size_t>(unused[v]++)]);
        }
        if (chain.size() >= 3)
            chains.push_back(std::move(chain));
    }
    return chains;
}

RepairedRings repair(ClipperLib::Paths rings, bool withParents, bool again, RepairSearch search);

// Snapping a segment onto vertices on both sides of it can fold a sliver over, which the
// successors cannot pair: the engine unites the folded chains once more (a fold winds twice,
// or not at all) and that result is repaired in turn.
bool reunite(const Segments &segments, const Graph &graph, bool withParents, RepairSearch search,
             RepairedRings &out)
{
    const ClipperLib::Paths chains = anyChains(segments, graph);
    if (chains.empty())
        return false;
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    ClipperLib::Paths united;
    try {
        clipper.AddPaths(chains, ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftPositive,
                             ClipperLib::pftPositive))
            return false;
    } catch (const ClipperLib::clipperException &) {
        return false;
    }
    out = repair(std::move(united), withParents, false, search);
    return true;
}

RepairedRings repair(ClipperLib::Paths rings, bool withParents, bool again, RepairSearch search)
{
    const bool shortcuts = search != RepairSearch::Full;
    ScratchLease lease;
    Scratch &scratch = lease.get();
    Segments &segments = scratch.segments;
    segments.clear();
    // Each ring's segments counted, then written at its place: a whole board's some 3000
    // rings side by side, as the first writes to fresh memory cost more than the segments.
    std::vector<std::size_t> placeOf(rings.size() + 1, 0);
    std::size_t total = 0;
    for (const ClipperLib::Path &ring : rings)
        total += ring.size();
    const auto eachRing = [&rings, total](const auto &task) {
        eachPieceOfLarge(total, rings.size(), kRingsATask, task);
    };
    // Whether no ring repeats a point: the rings are then kept as they are if nothing is mended.
    std::atomic<bool> asGivenAll{true};
    eachRing([&](std::size_t first, std::size_t last) {
        bool given = true;
        for (std::size_t r = first; r < last; ++r) {
            const ClipperLib::Path &ring = rings[r];
            if (ring.size() < 3)
                continue;
            std::size_t n = 0;
            for (std::size_t k = 0; k < ring.size(); ++k)
                n += ring[k] != ring[k + 1 == ring.size() ? 0 : k + 1] ? 1 : 0;
            given = given && n == ring.size();
            placeOf[r + 1] = n;
        }
        if (!given)
            asGivenAll.store(false, std::memory_order_relaxed);
    });
    for (std::size_t r = 0; r < rings.size(); ++r)
        placeOf[r + 1] += placeOf[r];
    const std::size_t count = placeOf.back();
    // The split segments' pieces go in place after them, mostly some thousands of a board's
    // 700,000: room for them saves moving all of them to fresh memory.
    segments.reserve(count + count / 32 + 64);
    segments.resize(count);
    eachRing([&](std::size_t first, std::size_t last) {
        for (std::size_t r = first; r < last; ++r) {
            const ClipperLib::Path &ring = rings[r];
            if (ring.size() < 3)
                continue;
            std::size_t at = placeOf[r];
            for (std::size_t n = 0; n < ring.size(); ++n) {
                const IntPoint &a = ring[n];
                const IntPoint &b = ring[n + 1 == ring.size() ? 0 : n + 1];
                if (a != b)
                    segments[at++] = {a, b, static_cast<int>(r)};
            }
        }
    });
    const bool asGiven = asGivenAll.load();
    // A whole board's level is one set of some 350,000 segments: Stop reaches in between the
    // steps of its repair.
    Utility::throwIfRingLevelStepCancelled();
    // Splitting adds no vertices: it only routes segments through existing ones. The search
    // takes them from the segments, in any order and repeated; they are listed and sorted
    // only for the graph.
    std::vector<IntPoint> &vertices = scratch.vertices;
    bool sorted = false;
    const auto sortVertices = [&segments, &vertices, &sorted] {
        if (sorted)
            return;
        vertices.clear();
        vertices.reserve(segments.size());
        for (const Segment &s : segments)
            vertices.push_back(s.a);
        std::sort(vertices.begin(), vertices.end(), pointLess);
        vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
        sorted = true;
    };
    std::optional<bool> binnedRepeat;
    const bool split =
        splitAtVertices(scratch, shortcuts, search != RepairSearch::Whole, binnedRepeat);
    Utility::throwIfRingLevelStepCancelled();
    bool repeated = false;
    if (shortcuts && binnedRepeat) {
        repeated = *binnedRepeat;
    } else {
        sortVertices();
        repeated = vertices.size() != segments.size();
    }
    RepairedRings out;
    // No vertex on another edge and none shared: the rings meet nowhere and none touches
    // itself, so each is kept as it runs (without repeated points).
    if (!split && !repeated) {
        if (shortcuts && asGiven) {
            rings.erase(std::remove_if(rings.begin(), rings.end(),
                                       [](const ClipperLib::Path &ring) {
                                           return ring.size() < 3 || ClipperLib::Area(ring) == 0.0;
                                       }),
                        rings.end());
            out.rings = std::move(rings);
        } else {
            ClipperLib::Path ring;
            for (std::size_t i = 0; i < segments.size();) {
                ring.clear();
                const int r = segments[i].ring;
                for (; i < segments.size() && segments[i].ring == r; ++i)
                    ring.push_back(segments[i].a);
                keepRing(ring, out.rings);
            }
        }
        if (withParents)
            out.parents = parentRings(out.rings);
        return out;
    }

    Graph graph;
    std::size_t vertexCount = 0;
    if (shortcuts) {
        // Which number a vertex gets does not change the rings, only that equal points share
        // one: the split search's cells number them, else the start points sorted once with
        // their segments do, without a search per segment. A segment ends where the next one
        // of its ring starts (or the ring's first, at its end).
        if (!numberStarts(scratch, graph.from, vertexCount)) {
            std::vector<std::pair<IntPoint, int>> &starts = scratch.starts;
            starts.resize(segments.size());
            for (std::size_t i = 0; i < segments.size(); ++i)
                starts[i] = {segments[i].a, static_cast<int>(i)};
            std::sort(starts.begin(), starts.end(),
                      [](const std::pair<IntPoint, int> &p, const std::pair<IntPoint, int> &q) {
                          return pointLess(p.first, q.first);
                      });
            graph.from.resize(segments.size());
            int id = -1;
            for (std::size_t k = 0; k < starts.size(); ++k) {
                if (k == 0 || starts[k].first != starts[k - 1].first)
                    ++id;
                graph.from[static_cast<std::size_t>(starts[k].second)] = id;
            }
            vertexCount = static_cast<std::size_t>(id + 1);
        }
        graph.to.resize(segments.size());
        for (std::size_t begin = 0; begin < segments.size();) {
            std::size_t end = begin + 1;
            while (end < segments.size() && segments[end].ring == segments[begin].ring)
                ++end;
            for (std::size_t i = begin; i + 1 < end; ++i)
                graph.to[i] = graph.from[i + 1];
            graph.to[end - 1] = graph.from[begin];
            begin = end;
        }
    } else {
        sortVertices();
        vertexCount = vertices.size();
        graph.from.reserve(segments.size());
        graph.to.reserve(segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            // Segments mostly follow on from one another.
            const bool follows = i > 0 && segments[i - 1].b == segments[i].a;
            graph.from.push_back(follows ? graph.to.back() : vertexId(vertices, segments[i].a));
            graph.to.push_back(vertexId(vertices, segments[i].b));
        }
    }
    Utility::throwIfRingLevelStepCancelled();
    graph.live.assign(segments.size(), 1);
    dropOppositePairs(graph, vertexCount);
    indexLeaving(segments, vertexCount, graph);
    Utility::throwIfRingLevelStepCancelled();

    const std::vector<int> next = successors(segments, graph);
    Utility::throwIfRingLevelStepCancelled();
    if (next.empty() && graph.first.back() > 0 && again &&
        reunite(segments, graph, withParents, search, out))
        return out;
    if (next.empty() && graph.first.back() > 0) {
        qCWarning(lcGeometry) << "boolean result left as the engine gave it: its edges do not"
                                 " pair up at"
                              << segments.size() << "edges";
        for (ClipperLib::Path &ring : rings)
            if (ring.size() >= 3)
                out.rings.push_back(std::move(ring));
    } else {
        out.rings = traceRings(segments, graph, next);
    }
    if (withParents)
        out.parents = parentRings(out.rings);
    return out;
}

} // namespace

RepairedRings repairRings(ClipperLib::Paths rings, bool withParents, RepairSearch search)
{
    return repair(std::move(rings), withParents, true, search);
}

} // namespace Clip::Bridge

#include "internal/RingRepairParts.h"

#include "internal/Log.h"

#include <algorithm>
#include <iterator>
#include <memory_resource>
#include <vector>

namespace Clip::Bridge::ringrepair {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

namespace {

enum class Link
{
    Top,
    Direct,
    Sibling
};

// Sweeps the segments and, for each probe segment, looks at the segment just below its left
// end: whether the strip between them lies inside that segment's ring (Direct) or beside it
// (Sibling).
void probeBelow(const Segments &segments, const std::vector<int> &probeOwner,
                const std::vector<bool> &outer, std::vector<Link> &link, std::vector<int> &other)
{
    const std::vector<Event> events = sweepEvents(segments);
    std::pmr::unsynchronized_pool_resource pool;
    SweepSet active(SweepOrder{&segments}, &pool);
    std::vector<SweepSet::iterator> where(segments.size(), active.end());
    std::vector<int> inserted;
    for (std::size_t e = 0; e < events.size();) {
        const cInt x = events[e].x;
        for (; e < events.size() && events[e].x == x && events[e].kind == EventKind::Remove; ++e)
            active.erase(where[static_cast<std::size_t>(events[e].segment)]);
        inserted.clear();
        for (; e < events.size() && events[e].x == x; ++e) {
            const int s = events[e].segment;
            where[static_cast<std::size_t>(s)] = active.insert(s).first;
            inserted.push_back(s);
        }
        for (const int s : inserted) {
            const int r = probeOwner[static_cast<std::size_t>(s)];
            if (r < 0)
                continue;
            const auto it = where[static_cast<std::size_t>(s)];
            if (it == active.begin())
                continue;
            const Segment &below = segments[static_cast<std::size_t>(*std::prev(it))];
            if (below.ring == r)
                continue;
            // Enclosed areas lie left of outer rings' edges and right of holes' edges.
            const bool insideBelow =
                (below.b.X > below.a.X) == outer[static_cast<std::size_t>(below.ring)];
            link[static_cast<std::size_t>(r)] = insideBelow ? Link::Direct : Link::Sibling;
            other[static_cast<std::size_t>(r)] = below.ring;
        }
    }
}

// Drops the segments no probe of probeBelow can meet: a probe looks only at the segments
// crossing the sweep line at its left end, so a segment spanning no probe's x is never below
// one. The sweep then orders the segments near the probes, not every edge of the rings.
void keepSegmentsAtProbes(Segments &segments, std::vector<int> &probeOwner)
{
    std::vector<cInt> probes;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (probeOwner[i] >= 0)
            probes.push_back(leftEnd(segments[i]).X);
    std::sort(probes.begin(), probes.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Active from its left end up to, not at, its right end (removals come first).
        const auto at = std::lower_bound(probes.begin(), probes.end(), leftEnd(segments[i]).X);
        if (at == probes.end() || *at >= rightEnd(segments[i]).X)
            continue;
        segments[kept] = segments[i];
        probeOwner[kept] = probeOwner[i];
        ++kept;
    }
    segments.resize(kept);
    probeOwner.resize(kept);
}

} // namespace

// The ring directly around each ring. At its lowest (then leftmost) vertex every ring has
// an edge with its own enclosed area above it; just below that edge, next to the vertex,
// lies the area around the ring. The segment below that is either of the ring around it
// (the strip lies inside that ring) or of a ring beside it, whose parent it shares. The
// sweep looks right of the vertex; for an edge that leaves the vertex to the left it runs
// on the mirror image (x negated, rings reversed, so the enclosed side stays the same).
std::vector<int> parentRings(const ClipperLib::Paths &rings)
{
    const std::size_t count = rings.size();
    std::vector<bool> outer(count);
    Segments plain;
    Segments mirrored;
    std::vector<int> plainOwner;
    std::vector<int> mirroredOwner;
    for (std::size_t r = 0; r < count; ++r) {
        const ClipperLib::Path &ring = rings[r];
        outer[r] = ClipperLib::Area(ring) > 0.0;
        std::size_t lowest = 0;
        for (std::size_t n = 1; n < ring.size(); ++n)
            if (ring[n].Y < ring[lowest].Y ||
                (ring[n].Y == ring[lowest].Y && ring[n].X < ring[lowest].X))
                lowest = n;
        const std::size_t before = (lowest + ring.size() - 1) % ring.size();
        // Which edge at the lowest vertex has the enclosed area above it: an outer ring's
        // edge heading +x, a hole's edge heading -x.
        const auto areaAbove = [&](std::size_t n) {
            const IntPoint &a = ring[n];
            const IntPoint &b = ring[(n + 1) % ring.size()];
            return a.X != b.X && (b.X > a.X) == outer[r];
        };
        int probe = -1; // edge index in the ring
        if (areaAbove(lowest))
            probe = static_cast<int>(lowest);
        else if (areaAbove(before))
            probe = static_cast<int>(before);
        bool probeMirrored = false;
        if (probe >= 0) {
            const IntPoint &far = static_cast<std::size_t>(probe) == lowest
                                      ? ring[(lowest + 1) % ring.size()]
                                      : ring[before];
            probeMirrored = far.X < ring[lowest].X;
        }
        for (std::size_t n = 0; n < ring.size(); ++n) {
            const IntPoint &a = ring[n];
            const IntPoint &b = ring[(n + 1) % ring.size()];
            if (a.X == b.X)
                continue;
            const bool isProbe = static_cast<int>(n) == probe;
            plainOwner.push_back(isProbe && !probeMirrored ? static_cast<int>(r) : -1);
            plain.push_back({a, b, static_cast<int>(r)});
            mirroredOwner.push_back(isProbe && probeMirrored ? static_cast<int>(r) : -1);
            mirrored.push_back({{-b.X, b.Y}, {-a.X, a.Y}, static_cast<int>(r)});
        }
    }

    std::vector<int> parents(count, -1);
    // A parent is always of the other kind: without a hole, or without an outer ring, every
    // ring is at the top.
    if (std::all_of(outer.begin(), outer.end(), [](bool o) { return o; }) ||
        std::none_of(outer.begin(), outer.end(), [](bool o) { return o; }))
        return parents;

    std::vector<Link> link(count, Link::Top);
    std::vector<int> other(count, -1);
    keepSegmentsAtProbes(plain, plainOwner);
    probeBelow(plain, plainOwner, outer, link, other);
    keepSegmentsAtProbes(mirrored, mirroredOwner);
    if (!mirrored.empty())
        probeBelow(mirrored, mirroredOwner, outer, link, other);

    std::vector<char> state(count, 0); // 0 open, 1 on the path being resolved, 2 done
    std::vector<std::size_t> path;
    for (std::size_t r = 0; r < count; ++r) {
        std::size_t at = r;
        path.clear();
        int resolved = -1;
        while (true) {
            if (state[at] == 2) {
                resolved = parents[at];
                break;
            }
            if (state[at] == 1) {
                qCWarning(lcGeometry)
                    << "ring nesting left unresolved for" << path.size() << "rings";
                resolved = -1;
                break;
            }
            state[at] = 1;
            path.push_back(at);
            if (link[at] == Link::Top) {
                resolved = -1;
                break;
            }
            if (link[at] == Link::Direct) {
                resolved = other[at];
                break;
            }
            at = static_cast<std::size_t>(other[at]);
        }
        for (const std::size_t p : path) {
            parents[p] = resolved;
            state[p] = 2;
        }
    }
    // A parent is always of the other kind; anything else comes from edges that cross.
    for (std::size_t r = 0; r < count; ++r)
        if (parents[r] >= 0 && outer[static_cast<std::size_t>(parents[r])] == outer[r])
            parents[r] = -1;
    return parents;
}

} // namespace Clip::Bridge::ringrepair

/*
 * Turns the loose edges of one planar section into closed point loops, in two ways.
 * traceDirectedLoops respects the edge directions and drops whatever does not close, while
 * assembleBridgedLoops forgets the directions, joins facing dangling ends and closes leftover
 * chains by force. Both start a walk at the first unused edge in list order, go on along the
 * straightest unused edge at each vertex and use an edge at most once, so the order of the edges
 * decides where loops start and how ties fall. Every edge index must be below vertices.size().
 */
#include "SectionLoops.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace fouraxis {

namespace {

// Past this many dangling ends in one section, no bridging (see assembleBridgedLoops).
constexpr std::size_t kMostBridgedEnds = 2000;

// Score of going on from b through c to e: the cosine of the turn, 0 for a zero-length leg.
float straightness(const SectionPoint &b, const SectionPoint &c, const SectionPoint &e)
{
    const float ix = c[0] - b[0], iy = c[1] - b[1];
    const float ox = e[0] - c[0], oy = e[1] - c[1];
    const float li = std::sqrt(ix * ix + iy * iy);
    const float lo = std::sqrt(ox * ox + oy * oy);
    // A leg without length has no direction. Its score of 0 ranks like a right-angle turn: below
    // any forward continuation, above any that turns back.
    if (li <= 1e-12f || lo <= 1e-12f)
        return 0;
    // 1 is straight on, 0 a right angle, -1 straight back: b (0, 0), c (1, 0), e (2, 1) gives 1 /
    // (1 x 1.414), about 0.71.
    return (ix * ox + iy * oy) / (li * lo);
}

float length2d(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

} // namespace

// A walk closes at its first return to its start vertex, though it may pass other vertices more
// than once. Edges spent on a chain that ends open stay taken, so no later walk reuses them.
std::vector<SectionLoop> traceDirectedLoops(const std::vector<SectionPoint> &vertices,
                                            const std::vector<SectionEdge> &edges)
{
    std::vector<std::vector<std::size_t>> outgoing(vertices.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        outgoing[edges[i].first].push_back(i);
    std::vector<bool> taken(edges.size(), false);
    std::vector<SectionLoop> loops;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (taken[first])
            continue;
        const std::uint32_t start = edges[first].first;
        std::size_t current = first;
        SectionLoop points;
        std::size_t steps = 0;
        while (true) {
            taken[current] = true;
            points.push_back(vertices[edges[current].first]);
            const std::uint32_t c = edges[current].second;
            if (c == start) {
                points.push_back(vertices[start]);
                // Three edges and the repeated start make 4 points. An edge and its reverse (a, b,
                // a) give 3 and enclose nothing, so they are dropped.
                if (points.size() >= 4)
                    loops.push_back(std::move(points));
                break;
            }
            std::size_t best = edges.size();
            float bestScore = 0;
            for (std::size_t e : outgoing[c]) {
                if (taken[e])
                    continue;
                const float score = straightness(vertices[edges[current].first], vertices[c],
                                                 vertices[edges[e].second]);
                // edges.size() stands for no choice yet, so the first free edge is accepted even
                // with a negative score. On a tie, such as two right-angle turns that both score
                // 0, the edge listed first wins.
                if (best == edges.size() || score > bestScore) {
                    best = e;
                    bestScore = score;
                }
            }
            if (best == edges.size())
                break;
            if (++steps >= edges.size() + 2)
                break;
            current = best;
        }
    }
    return loops;
}

std::vector<SectionLoop> assembleBridgedLoops(const std::vector<SectionPoint> &vertices,
                                              const std::vector<SectionEdge> &edges,
                                              float bridgeGap)
{
    // Without self edges and repeats, the size of an adjacent entry is the number of distinct
    // neighbours. An edge given as 3-7 and again as 7-3 becomes one (3, 7); counted twice, it
    // would hide a dangling end.
    std::vector<SectionEdge> undirected;
    std::set<SectionEdge> seen;
    for (const SectionEdge &e : edges) {
        if (e.first == e.second)
            continue;
        const SectionEdge u{std::min(e.first, e.second), std::max(e.first, e.second)};
        if (seen.insert(u).second)
            undirected.push_back(u);
    }
    std::vector<std::vector<std::size_t>> adjacent(vertices.size());
    for (std::size_t i = 0; i < undirected.size(); ++i) {
        adjacent[undirected[i].first].push_back(i);
        adjacent[undirected[i].second].push_back(i);
    }
    // Holds undirected by reference, so it also answers for bridges appended later.
    auto other = [&undirected](std::size_t e, std::uint32_t v) {
        return undirected[e].first == v ? undirected[e].second : undirected[e].first;
    };
    if (bridgeGap > 0) {
        // Bridges only add edges, so the dangling ends are known once and a pair's gap never
        // changes: taking the pairs shortest gap first, both ends still free, bridges as a
        // fresh search for the shortest after each bridge would. A section of more dangling
        // ends than kMostBridgedEnds is no broken outline but a heap of stray segments (copies
        // of triangles stacked on one spot): it is left unbridged.
        std::vector<std::uint32_t> dangling;
        for (std::uint32_t v = 0; v < vertices.size(); ++v)
            if (adjacent[v].size() == 1)
                dangling.push_back(v);
        struct Bridge
        {
            float gap;
            std::size_t i, j;
        };
        std::vector<Bridge> bridges;
        // The pair scan grows with the square of the ends: 2000 ends, still allowed, make
        // 1,999,000 pairs.
        if (dangling.size() <= kMostBridgedEnds) {
            for (std::size_t i = 0; i < dangling.size(); ++i) {
                const std::uint32_t a = dangling[i];
                const SectionPoint &na = vertices[other(adjacent[a][0], a)];
                // Points from a's only neighbour out through a, the way the chain would go on.
                const float tax = vertices[a][0] - na[0], tay = vertices[a][1] - na[1];
                const float la = length2d(tax, tay);
                if (la <= 1e-12f)
                    continue;
                for (std::size_t j = i + 1; j < dangling.size(); ++j) {
                    const std::uint32_t b = dangling[j];
                    const SectionPoint &nb = vertices[other(adjacent[b][0], b)];
                    const float tbx = vertices[b][0] - nb[0], tby = vertices[b][1] - nb[1];
                    const float lb = length2d(tbx, tby);
                    if (lb <= 1e-12f)
                        continue;
                    const float gx = vertices[b][0] - vertices[a][0];
                    const float gy = vertices[b][1] - vertices[a][1];
                    const float g = length2d(gx, gy);
                    if (!(g > 0.000001f && g < bridgeGap))
                        continue;
                    // Both chains must head into the gap within 60 degrees (cosine 0.5). On the x
                    // axis, a chain from 0 to 1 and one from 2 to 1.3 leave a gap of 0.3 with both
                    // cosines 1. The two ends of a lone segment give -1 and are never joined to
                    // each other.
                    if ((tax * gx + tay * gy) / (la * g) >= 0.5f &&
                        (-tbx * gx - tby * gy) / (lb * g) >= 0.5f)
                        bridges.push_back({g, i, j});
                }
            }
        }
        // The indices settle equal gaps, so the order is fully determined although std::sort is
        // not stable.
        std::sort(bridges.begin(), bridges.end(), [](const Bridge &x, const Bridge &y) {
            return x.gap < y.gap || (x.gap == y.gap && (x.i < y.i || (x.i == y.i && x.j < y.j)));
        });
        std::vector<bool> bridged(vertices.size(), false);
        for (const Bridge &bridge : bridges) {
            const std::uint32_t a = dangling[bridge.i], b = dangling[bridge.j];
            if (bridged[a] || bridged[b])
                continue;
            undirected.emplace_back(a, b);
            adjacent[a].push_back(undirected.size() - 1);
            adjacent[b].push_back(undirected.size() - 1);
            bridged[a] = bridged[b] = true;
        }
    }
    // Sized only now, since the bridges have enlarged undirected and are walked like other edges.
    std::vector<bool> visited(undirected.size(), false);
    std::vector<SectionLoop> loops;
    for (std::size_t first = 0; first < undirected.size(); ++first) {
        if (visited[first])
            continue;
        visited[first] = true;
        // The walk goes only forward from this edge. With the edges 1-2, 0-1, 2-3 it collects 1,
        // 2, 3 and leaves 0-1 to a later walk, which ends with two points and is dropped.
        const std::uint32_t start = undirected[first].first;
        std::uint32_t previous = start;
        std::uint32_t current = undirected[first].second;
        SectionLoop points{vertices[start], vertices[current]};
        bool closed = false;
        std::size_t steps = 0;
        while (true) {
            if (current == start) {
                closed = true;
                break;
            }
            std::size_t best = undirected.size();
            float bestScore = 0;
            for (std::size_t e : adjacent[current]) {
                if (visited[e])
                    continue;
                const float score = straightness(vertices[previous], vertices[current],
                                                 vertices[other(e, current)]);
                if (best == undirected.size() || score > bestScore) {
                    best = e;
                    bestScore = score;
                }
            }
            if (best == undirected.size())
                break;
            visited[best] = true;
            const std::uint32_t next = other(best, current);
            points.push_back(vertices[next]);
            if (++steps >= undirected.size() + 2)
                break;
            previous = current;
            current = next;
        }
        if (!closed) {
            if (points.size() < 3)
                continue;
            const SectionPoint &a = points.front();
            const SectionPoint &b = points.back();
            const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            // Ends within 1e-6 of each other already count as closed, so no near-duplicate of the
            // first point is added.
            if (dx * dx + dy * dy + dz * dz > 1e-12f)
                points.push_back(a);
        }
        if (points.size() >= 4)
            loops.push_back(std::move(points));
    }
    return loops;
}

} // namespace fouraxis

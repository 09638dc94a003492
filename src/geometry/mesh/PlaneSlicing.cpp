#include "PlaneSlicing.h"

#include "../FinitePoint.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::int32_t kNone = -1;

// Planes between two progress reports and cancel checks: a plane of a large
// mesh takes well under a millisecond, so a batch still answers a cancel at
// once.
constexpr std::size_t kPlaneBatch = 16;

// Where a cut end lies on the mesh: the edge lo -> hi (lo the lower corner)
// or, when the plane passes through hi itself, that corner (lo == hi). Both
// triangles on an edge name it alike, whatever their corner order.
struct CutEnd
{
    glm::vec3 lo;
    glm::vec3 hi;

    bool operator==(const CutEnd &o) const { return lo == o.lo && hi == o.hi; }
};

std::size_t combine(std::size_t h, float v)
{
    return h ^ (std::hash<float>()(v) + 0x9e3779b9u + (h << 6) + (h >> 2));
}

struct CutEndHash
{
    std::size_t operator()(const CutEnd &e) const
    {
        std::size_t h = std::hash<float>()(e.lo.x);
        for (float v : {e.lo.y, e.lo.z, e.hi.x, e.hi.y, e.hi.z})
            h = combine(h, v);
        return h;
    }
};

struct Cut
{
    CutEnd a;
    CutEnd b;
};

// The end of the cut on edge (a, b) at height h, if the edge takes part. A
// corner on the plane counts as above it, so every corner is on one side and
// a closed surface always gives closed cuts, also where the plane runs
// through corners or along edges.
bool cutEdge(const glm::vec3 &a, const glm::vec3 &b, float h, CutEnd &end)
{
    const bool ascending = a.z < b.z;
    const glm::vec3 &lo = ascending ? a : b;
    const glm::vec3 &hi = ascending ? b : a;
    if (!(lo.z < h && h <= hi.z))
        return false;
    end.lo = h == hi.z ? hi : lo;
    end.hi = hi;
    return true;
}

glm::vec3 endPoint(const CutEnd &e, float h)
{
    if (e.lo == e.hi)
        return {e.lo.x, e.lo.y, h};
    const double t = (static_cast<double>(h) - e.lo.z) / (static_cast<double>(e.hi.z) - e.lo.z);
    return {static_cast<float>(e.lo.x + (static_cast<double>(e.hi.x) - e.lo.x) * t),
            static_cast<float>(e.lo.y + (static_cast<double>(e.hi.y) - e.lo.y) * t), h};
}

Cut cutTriangle(const SliceTriangle &t, float h)
{
    Cut cut{};
    int found = 0;
    const glm::vec3 *corners[] = {&t.corner0, &t.corner1, &t.corner2};
    for (int k = 0; k < 3 && found < 2; ++k) {
        CutEnd end{};
        if (cutEdge(*corners[k], *corners[(k + 1) % 3], h, end))
            (found++ == 0 ? cut.a : cut.b) = end;
    }
    return cut;
}

// Joins the cuts of one plane into chains through their shared ends. Chains
// start in the order the cuts came; each grows at its back end until it meets
// its first point or runs out, and an open one then grows at the other end.
// Where more than two cuts meet at one end (a non-manifold edge or corner),
// every closed output is still a simple loop and every cut is in exactly one
// output: cuts on no loop come out as open chains.
void chainCuts(const std::vector<Cut> &cuts, float h, std::vector<SlicePolygon> &out)
{
    std::unordered_map<CutEnd, std::int32_t, CutEndHash> ids;
    ids.reserve(cuts.size() * 2);
    std::vector<glm::vec3> points;
    std::vector<std::pair<std::int32_t, std::int32_t>> links;
    links.reserve(cuts.size());
    auto idOf = [&](const CutEnd &e) {
        const auto inserted = ids.emplace(e, static_cast<std::int32_t>(points.size()));
        if (inserted.second)
            points.push_back(endPoint(e, h));
        return inserted.first->second;
    };
    for (const Cut &cut : cuts) {
        const std::int32_t a = idOf(cut.a);
        const std::int32_t b = idOf(cut.b);
        if (a != b)
            links.emplace_back(a, b);
    }
    // Cuts between the same two ends cancel in pairs: where a plane touches a
    // ridge of corners (a torus's top circle) the faces on both sides give the
    // same cut, and the section there has no area. An odd one stays.
    {
        std::vector<std::uint32_t> byEnds(links.size());
        std::iota(byEnds.begin(), byEnds.end(), 0u);
        auto ends = [&](std::uint32_t k) { return std::minmax(links[k].first, links[k].second); };
        std::stable_sort(byEnds.begin(), byEnds.end(),
                         [&](std::uint32_t x, std::uint32_t y) { return ends(x) < ends(y); });
        std::vector<char> keep(links.size(), 0);
        for (std::size_t i = 0; i < byEnds.size();) {
            std::size_t j = i + 1;
            while (j < byEnds.size() && ends(byEnds[j]) == ends(byEnds[i]))
                ++j;
            if ((j - i) % 2 == 1)
                keep[byEnds[i]] = 1;
            i = j;
        }
        std::size_t kept = 0;
        for (std::size_t k = 0; k < links.size(); ++k) {
            if (keep[k])
                links[kept++] = links[k];
        }
        links.resize(kept);
    }
    const std::size_t nodeCount = points.size();
    std::vector<std::uint32_t> start(nodeCount + 1, 0);
    for (const auto &l : links) {
        ++start[static_cast<std::size_t>(l.first) + 1];
        ++start[static_cast<std::size_t>(l.second) + 1];
    }
    for (std::size_t i = 0; i < nodeCount; ++i)
        start[i + 1] += start[i];
    std::vector<std::uint32_t> incident(start[nodeCount]);
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::uint32_t k = 0; k < links.size(); ++k) {
            incident[fill[static_cast<std::size_t>(links[k].first)]++] = k;
            incident[fill[static_cast<std::size_t>(links[k].second)]++] = k;
        }
    }
    // Links on no loop (the cut of a fin, of an open border, or whatever hangs off a loop) are
    // peeled off from the nodes they end in, so that a loop with a fin still closes and the
    // fin comes out as an open chain rather than taking the loop with it.
    std::vector<std::uint32_t> degree(nodeCount);
    for (std::size_t i = 0; i < nodeCount; ++i)
        degree[i] = start[i + 1] - start[i];
    std::vector<char> hanging(links.size(), 0);
    {
        std::vector<std::int32_t> leaves;
        for (std::size_t i = 0; i < nodeCount; ++i) {
            if (degree[i] == 1)
                leaves.push_back(static_cast<std::int32_t>(i));
        }
        while (!leaves.empty()) {
            const auto n = static_cast<std::size_t>(leaves.back());
            leaves.pop_back();
            if (degree[n] != 1)
                continue;
            for (std::uint32_t c = start[n]; c < start[n + 1]; ++c) {
                const std::uint32_t k = incident[c];
                if (hanging[k])
                    continue;
                hanging[k] = 1;
                const auto far = static_cast<std::size_t>(
                    links[k].first == static_cast<std::int32_t>(n) ? links[k].second
                                                                    : links[k].first);
                --degree[n];
                if (--degree[far] == 1)
                    leaves.push_back(static_cast<std::int32_t>(far));
                break;
            }
        }
    }

    std::vector<char> used(links.size(), 0);
    std::vector<std::uint32_t> cursor(start.begin(), start.end() - 1);
    auto other = [&](std::uint32_t k, std::int32_t from) {
        return links[k].first == from ? links[k].second : links[k].first;
    };
    // The next unused link of the given kind at node. Loops are walked before hanging links,
    // so within each pass the cursor skips the links of the other kind for good.
    auto nextFrom = [&](std::int32_t node, char wantHanging) {
        const auto n = static_cast<std::size_t>(node);
        while (cursor[n] < start[n + 1] &&
               (used[incident[cursor[n]]] || hanging[incident[cursor[n]]] != wantHanging))
            ++cursor[n];
        if (cursor[n] == start[n + 1])
            return kNone;
        const std::uint32_t k = incident[cursor[n]];
        used[k] = 1;
        return other(k, node);
    };
    auto emitPoints = [&](std::vector<std::int32_t>::const_iterator from,
                    std::vector<std::int32_t>::const_iterator to) {
        SlicePolygon polygon;
        polygon.points.reserve(static_cast<std::size_t>(to - from));
        for (auto it = from; it != to; ++it)
            polygon.points.push_back(points[static_cast<std::size_t>(*it)]);
        out.push_back(std::move(polygon));
    };
    // A closed loop (first node repeated at the end) starts at a node where only it passes,
    // if it has one: its first point is the test point of the nesting, and a node shared with
    // another loop lies on that loop's boundary.
    std::vector<std::int32_t> loop;
    auto emitLoop = [&](std::vector<std::int32_t>::const_iterator from,
                        std::vector<std::int32_t>::const_iterator to) {
        loop.assign(from, to - 1);
        const auto plain = std::find_if(loop.begin(), loop.end(), [&](std::int32_t id) {
            const auto n = static_cast<std::size_t>(id);
            return start[n + 1] - start[n] == 2;
        });
        if (plain != loop.end())
            std::rotate(loop.begin(), plain, loop.end());
        loop.push_back(loop.front());
        emitPoints(loop.cbegin(), loop.cend());
    };
    // Where the chain on the node list comes back to one of its own nodes, the loop from there
    // is cut off as a closed polygon of its own: loops that touch at a node (two solids on one
    // edge or corner, a hole touching its outline) stay apart and each is simple.
    std::vector<std::int32_t> position(nodeCount, kNone);
    auto extend = [&](std::vector<std::int32_t> &chain, char wantHanging) {
        for (std::size_t i = 0; i < chain.size(); ++i)
            position[static_cast<std::size_t>(chain[i])] = static_cast<std::int32_t>(i);
        for (std::int32_t next = nextFrom(chain.back(), wantHanging); next != kNone;
             next = nextFrom(next, wantHanging)) {
            const std::int32_t at = position[static_cast<std::size_t>(next)];
            if (at == 0) {
                chain.push_back(next);
                break;
            }
            if (at == kNone) {
                position[static_cast<std::size_t>(next)] = static_cast<std::int32_t>(chain.size());
                chain.push_back(next);
                continue;
            }
            chain.push_back(next);
            emitLoop(chain.cbegin() + at, chain.cend());
            for (auto it = chain.cbegin() + at + 1; it != chain.cend() - 1; ++it)
                position[static_cast<std::size_t>(*it)] = kNone;
            chain.resize(static_cast<std::size_t>(at) + 1);
        }
        for (std::int32_t id : chain)
            position[static_cast<std::size_t>(id)] = kNone;
    };
    std::vector<std::int32_t> chain;
    for (const char wantHanging : {char(0), char(1)}) {
        cursor.assign(start.begin(), start.end() - 1);
        for (std::uint32_t k = 0; k < links.size(); ++k) {
            if (used[k] || hanging[k] != wantHanging)
                continue;
            chain.assign({links[k].first, links[k].second});
            used[k] = 1;
            extend(chain, wantHanging);
            if (chain.front() == chain.back() && chain.size() > 2) {
                emitLoop(chain.cbegin(), chain.cend());
                continue;
            }
            std::reverse(chain.begin(), chain.end());
            extend(chain, wantHanging);
            if (chain.front() == chain.back() && chain.size() > 2)
                emitLoop(chain.cbegin(), chain.cend());
            else
                emitPoints(chain.cbegin(), chain.cend());
        }
    }
}

// Joins open chains whose ends lie within kCrackGap of each other, nearest
// pairs first: meshes exported with T-junctions or unwelded seams leave such
// cracks. Only open ends are joined, so closed contours are never merged,
// however close they pass; ends farther apart stay open.
constexpr float kCrackGap = 1.0f / 128.0f;

void bridgeCracks(std::vector<SlicePolygon> &chains)
{
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (!chains[i].isClosed() && chains[i].points.size() >= 2)
            open.push_back(i);
    }
    if (open.empty())
        return;
    // End 2k is the front of open chain k, 2k + 1 its back.
    auto endPoint = [&](std::size_t e) -> const glm::vec3 & {
        const auto &pts = chains[open[e / 2]].points;
        return e % 2 == 0 ? pts.front() : pts.back();
    };
    auto cellOf = [](const glm::vec3 &p) {
        return std::make_pair(static_cast<long long>(std::floor(p.x / kCrackGap)),
                              static_cast<long long>(std::floor(p.y / kCrackGap)));
    };
    struct CellHash
    {
        std::size_t operator()(const std::pair<long long, long long> &c) const
        {
            return std::hash<long long>()(c.first) * 31u + std::hash<long long>()(c.second);
        }
    };
    std::unordered_map<std::pair<long long, long long>, std::vector<std::uint32_t>, CellHash> cells;
    const std::size_t ends = open.size() * 2;
    for (std::size_t e = 0; e < ends; ++e)
        cells[cellOf(endPoint(e))].push_back(static_cast<std::uint32_t>(e));
    struct Pair
    {
        float distance;
        std::uint32_t a, b;
    };
    std::vector<Pair> pairs;
    constexpr std::size_t kMostPerCell = 16; // a crowd of ends is no crack
    for (std::size_t e = 0; e < ends; ++e) {
        const auto c = cellOf(endPoint(e));
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto found = cells.find({c.first + dx, c.second + dy});
                if (found == cells.end() || found->second.size() > kMostPerCell)
                    continue;
                for (std::uint32_t f : found->second) {
                    if (f <= e)
                        continue;
                    const glm::vec3 d = endPoint(f) - endPoint(e);
                    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
                    if (distance <= kCrackGap)
                        pairs.push_back({distance, static_cast<std::uint32_t>(e), f});
                }
            }
        }
    }
    if (pairs.empty())
        return;
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair &x, const Pair &y) { return x.distance < y.distance; });
    std::vector<std::int32_t> mate(ends, kNone);
    for (const Pair &p : pairs) {
        if (mate[p.a] == kNone && mate[p.b] == kNone) {
            mate[p.a] = static_cast<std::int32_t>(p.b);
            mate[p.b] = static_cast<std::int32_t>(p.a);
        }
    }
    // Walk from each unmatched end (open results), then around what is left
    // (closed results).
    std::vector<char> taken(open.size(), 0);
    std::vector<SlicePolygon> joined;
    auto walk = [&](std::size_t startEnd) {
        SlicePolygon result;
        std::size_t e = startEnd;
        const glm::vec3 first = endPoint(startEnd);
        for (;;) {
            const std::size_t k = e / 2;
            taken[k] = 1;
            const auto &pts = chains[open[k]].points;
            if (e % 2 == 0)
                result.points.insert(result.points.end(), pts.begin(), pts.end());
            else
                result.points.insert(result.points.end(), pts.rbegin(), pts.rend());
            const std::size_t exit = e ^ 1u;
            if (mate[exit] == kNone)
                break;
            e = static_cast<std::size_t>(mate[exit]);
            if (taken[e / 2]) {
                result.points.push_back(first);
                break;
            }
        }
        joined.push_back(std::move(result));
    };
    for (std::size_t e = 0; e < ends; ++e) {
        if (!taken[e / 2] && mate[e] == kNone)
            walk(e);
    }
    for (std::size_t e = 0; e < ends; e += 2) {
        if (!taken[e / 2])
            walk(e);
    }
    std::vector<SlicePolygon> kept;
    kept.reserve(chains.size() - open.size() + joined.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (next < open.size() && open[next] == i)
            ++next;
        else
            kept.push_back(std::move(chains[i]));
    }
    for (SlicePolygon &p : joined)
        kept.push_back(std::move(p));
    chains = std::move(kept);
}

// Triangles bucketed by lowest corner: bucket b holds those with b planes at
// or below their lowest corner. Index-linked lists over one flat array, so the
// sweep moves a whole bucket onto the active list by relinking.
struct Buckets
{
    std::vector<SliceTriangle> triangles;
    std::vector<std::int32_t> next;
    std::vector<std::int32_t> head;
    std::vector<std::int32_t> tail;
};

std::size_t bucketOf(const std::vector<float> &planes, float spacing, float zMin)
{
    const std::size_t n = planes.size();
    std::size_t b = 0;
    if (spacing > 0.0f) {
        const double guess = std::floor(static_cast<double>(zMin - planes.front()) / spacing) + 1.0;
        b = guess <= 0.0 ? 0 : std::min(n, static_cast<std::size_t>(std::min(guess, 1e18)));
        // Planes that are not quite evenly spaced only move the guess.
        while (b > 0 && zMin < planes[b - 1])
            --b;
        while (b < n && zMin >= planes[b])
            ++b;
        return b;
    }
    return static_cast<std::size_t>(std::upper_bound(planes.begin(), planes.end(), zMin) -
                                    planes.begin());
}

Buckets bucketTriangles(const std::vector<glm::vec3> &points, const std::vector<float> &planes,
                        float spacing)
{
    Buckets buckets;
    const std::size_t n = planes.size();
    buckets.head.assign(n + 1, kNone);
    buckets.tail.assign(n + 1, kNone);
    buckets.triangles.reserve(points.size() / 3);
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
        if (!geometry::isFinitePoint(points[i]) || !geometry::isFinitePoint(points[i + 1]) ||
            !geometry::isFinitePoint(points[i + 2]))
            continue;
        SliceTriangle t;
        t.corner0 = points[i];
        t.corner1 = points[i + 1];
        t.corner2 = points[i + 2];
        t.zMin = std::min({t.corner0.z, t.corner1.z, t.corner2.z});
        t.zMax = std::max({t.corner0.z, t.corner1.z, t.corner2.z});
        buckets.triangles.push_back(t);
    }
    buckets.next.assign(buckets.triangles.size(), kNone);
    for (std::size_t i = 0; i < buckets.triangles.size(); ++i) {
        const std::size_t b = bucketOf(planes, spacing, buckets.triangles[i].zMin);
        const auto id = static_cast<std::int32_t>(i);
        buckets.next[i] = buckets.head[b];
        buckets.head[b] = id;
        if (buckets.tail[b] == kNone)
            buckets.tail[b] = id;
    }
    return buckets;
}

} // namespace

std::vector<std::vector<SliceTriangle>>
sliceTrianglesAtPlanes(const std::vector<glm::vec3> &triangles, std::vector<float> planes,
                       float spacing, std::vector<std::vector<SlicePolygon>> &polygons,
                       JobContext *context)
{
    const std::size_t n = planes.size();
    std::vector<std::vector<SliceTriangle>> result(n);
    if (n == 0 || triangles.empty() || triangles.size() % 3 != 0 || polygons.size() != n ||
        triangles.size() / 3 >= static_cast<std::size_t>(INT32_MAX))
        return result;
    for (float h : planes) {
        if (!std::isfinite(h))
            return result;
    }
    // Visit the planes from the lowest up; a list in another order is sorted
    // here rather than losing the triangles the sweep would retire early.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (!std::is_sorted(planes.begin(), planes.end())) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return planes[a] < planes[b]; });
        std::vector<float> sorted(n);
        for (std::size_t i = 0; i < n; ++i)
            sorted[i] = planes[order[i]];
        planes = std::move(sorted);
        spacing = 0.0f;
    }

    if (context)
        context->throwIfCancelled();
    Buckets buckets = bucketTriangles(triangles, planes, spacing);
    std::int32_t activeHead = kNone;
    std::int32_t activeTail = kNone;
    std::vector<Cut> cuts;
    for (std::size_t i = 0; i < n; ++i) {
        if (context && i % kPlaneBatch == 0) {
            context->throwIfCancelled();
            context->progress(static_cast<double>(i) / static_cast<double>(n));
        }
        const float h = planes[i];
        if (buckets.head[i] != kNone) {
            if (activeTail == kNone)
                activeHead = buckets.head[i];
            else
                buckets.next[static_cast<std::size_t>(activeTail)] = buckets.head[i];
            activeTail = buckets.tail[i];
        }
        std::vector<SliceTriangle> &cut = result[order[i]];
        cuts.clear();
        std::int32_t previous = kNone;
        for (std::int32_t id = activeHead; id != kNone;) {
            const auto at = static_cast<std::size_t>(id);
            const std::int32_t following = buckets.next[at];
            const SliceTriangle &t = buckets.triangles[at];
            if (h > t.zMax) {
                // Below this plane, so below every later one: retire it.
                if (previous == kNone)
                    activeHead = following;
                else
                    buckets.next[static_cast<std::size_t>(previous)] = following;
                if (activeTail == id)
                    activeTail = previous;
            } else {
                if (t.zMin < h) {
                    // A triangle that only touches the plane with its top
                    // corner gives a cut of one point: no cut.
                    const Cut c = cutTriangle(t, h);
                    if (!(c.a == c.b)) {
                        cuts.push_back(c);
                        cut.push_back(t);
                    }
                }
                previous = id;
            }
            id = following;
        }
        if (cuts.empty())
            continue;
        std::vector<SlicePolygon> &planePolygons = polygons[order[i]];
        const std::size_t before = planePolygons.size();
        std::vector<SlicePolygon> chained;
        chainCuts(cuts, h, chained);
        bridgeCracks(chained);
        classifyPlanePolygons(chained);
        planePolygons.reserve(before + chained.size());
        for (SlicePolygon &p : chained)
            planePolygons.push_back(std::move(p));
    }
    if (context)
        context->progress(1.0);
    return result;
}

/*
 * Finds the outer outlines of a triangle model seen along Z. facingOutlineLoops gathers the edges
 * that facing triangles do not share, and BoundaryLoopWalker joins them into loops, which are
 * flattened to z 0. unitedOutlines merges the loops, drops tiny ones and keeps the outer rings
 * through reduceToOuterBoundaries, which relies on groupIntoRegions. The vertex numbers given out
 * in FacingEdges tie the first half together: edges, walker arrays and the final point lookup all
 * index the same list. Corners are matched by exact position, so two that differ slightly leave a
 * boundary between their triangles.
 */
#include "ModelOutlines.h"

#include <geometry/ClipTypes.h>
#include <geometry/Clipper.h>
#include <geometry/ClipperHelper.h>
#include <geometry/Polyline.h>

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

namespace cam {

namespace {

// Compared with the absolute area in the points' own units squared: a 0.3 x 0.3 square (0.09) is
// dropped, a 0.3 x 0.4 one (0.12) stays.
constexpr float kMinOutlineArea = 0.1f;

// The boundary edges of the facing triangles: vertices numbered by exact position, each edge
// counted in its direction and cancelled by its opposite.
struct FacingEdges
{
    std::map<std::array<double, 3>, std::int32_t> vertexNumbers;
    // A vertex's number is its index here; vertexNumbers is the way back from position to number.
    std::vector<glm::dvec3> vertices;
    // Counts are above zero, since an entry is erased when it reaches zero, and an edge and its
    // opposite are not present together.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> edges;
};

std::int32_t vertexIndexOf(FacingEdges &table, const glm::vec3 &v)
{
    const std::array<double, 3> key{v.x, v.y, v.z};
    const auto found = table.vertexNumbers.find(key);
    if (found != table.vertexNumbers.end())
        return found->second;
    const auto number = static_cast<std::int32_t>(table.vertices.size());
    table.vertexNumbers.emplace(key, number);
    table.vertices.emplace_back(v.x, v.y, v.z);
    return number;
}

void addBoundaryEdge(FacingEdges &table, std::int32_t from, std::int32_t to)
{
    // Two corners at the same position give an edge without length, which bounds nothing.
    if (from == to)
        return;
    // Triangles 0, 1, 2 and 2, 1, 3 share an edge: the second one's 2-1 cancels the first one's
    // 1-2. What remains is 0-1, 1-3, 3-2, 2-0, the outline of the quad. This needs neighbouring
    // triangles to be wound the same way.
    const auto opposite = table.edges.find({to, from});
    if (opposite != table.edges.end()) {
        if (--opposite->second == 0)
            table.edges.erase(opposite);
        return;
    }
    ++table.edges[{from, to}];
}

// The boundary edges of the corners' triangles that face direction (of length 1).
void collectFacingEdges(const std::vector<glm::vec3> &corners, const glm::dvec3 &direction,
                        Box3 &bounds, FacingEdges &table)
{
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        const glm::vec3 &a = corners[t];
        const glm::vec3 &b = corners[t + 1];
        const glm::vec3 &d = corners[t + 2];
        const glm::vec3 ab = b - a;
        const glm::vec3 ad = d - a;
        // No area seen from above: a wall never bounds the outline.
        if (std::fabs(ab.x * ad.y - ab.y * ad.x) < 1e-6f)
            continue;
        // The cross product follows the winding and is twice the area long, so a triangle turned
        // away gives a negative value and one nearly edge-on a value close to zero. Both are left
        // out, and neither grows the bounds.
        if (glm::dot(glm::dvec3(glm::cross(ab, ad)), direction) < 1e-6)
            continue;
        bounds.expandByPoint(a);
        bounds.expandByPoint(b);
        bounds.expandByPoint(d);
        const std::int32_t i0 = vertexIndexOf(table, a);
        const std::int32_t i1 = vertexIndexOf(table, b);
        const std::int32_t i2 = vertexIndexOf(table, d);
        addBoundaryEdge(table, i0, i1);
        addBoundaryEdge(table, i1, i2);
        addBoundaryEdge(table, i2, i0);
    }
}

// Closed loops of vertex numbers through the boundary edges. A component where every vertex
// has one edge in and one out is walked along its edges; elsewhere (loops touching at a
// vertex) each loop is found by a breadth-first search back to an edge's start. Edges that
// close no loop are dropped.
class BoundaryLoopWalker
{
public:
    // Copies the edges out of the table and indexes them by vertex. The incidence lists and counts
    // have to be complete before the components are judged, since that step reads them all.
    explicit BoundaryLoopWalker(const FacingEdges &table) : m_n(table.vertices.size())
    {
        m_incident.resize(m_n);
        m_outgoing.resize(m_n);
        m_incoming.assign(m_n, 0);
        for (const auto &entry : table.edges) {
            // An edge counted twice becomes two separate entries, so that each can be used by a
            // loop of its own.
            for (std::int32_t k = 0; k < entry.second; ++k) {
                const std::size_t e = m_edges.size();
                m_edges.push_back({entry.first.first, entry.first.second, false});
                m_incident[idx(entry.first.first)].push_back(e);
                m_incident[idx(entry.first.second)].push_back(e);
                m_outgoing[idx(entry.first.first)].push_back(e);
                ++m_incoming[idx(entry.first.second)];
            }
        }
        markSimpleComponents();
        m_found.assign(m_n, 0);
        m_reachedBy.assign(m_n, 0);
    }

    // Edges are marked as used while loops are taken out, so a walker yields its loops only once.
    // Edges come in the order of the table's map, which makes the result repeatable for the same
    // corners.
    std::vector<std::vector<std::int32_t>> loops()
    {
        std::vector<std::vector<std::int32_t>> out;
        for (std::size_t u = 0; u < m_edges.size(); ++u) {
            if (m_edges[u].used)
                continue;
            std::vector<std::int32_t> loop =
                m_simple[idx(m_edges[u].from)] ? walkSimple(u) : searchLoop(u);
            if (loop.size() >= 3)
                out.push_back(std::move(loop));
        }
        return out;
    }

private:
    struct Edge
    {
        std::int32_t from;
        std::int32_t to;
        bool used;
    };

    static std::size_t idx(std::int32_t v) { return static_cast<std::size_t>(v); }

    // Spreads from each unvisited vertex over its edges in either direction to collect one
    // component. A single vertex without exactly one edge in and one out makes the whole component
    // not simple, because a walk through it would have to choose between edges.
    void markSimpleComponents()
    {
        m_simple.assign(m_n, 0);
        std::vector<char> marked(m_n, 0);
        std::vector<std::size_t> component;
        std::deque<std::size_t> queue;
        for (std::size_t start = 0; start < m_n; ++start) {
            if (marked[start] || m_incident[start].empty())
                continue;
            component.clear();
            // Vertices are marked when queued, not when taken out, so that none enters the queue
            // twice.
            marked[start] = 1;
            queue.push_back(start);
            bool simple = true;
            while (!queue.empty()) {
                const std::size_t v = queue.front();
                queue.pop_front();
                component.push_back(v);
                simple = simple && m_incoming[v] == 1 && m_outgoing[v].size() == 1;
                for (std::size_t e : m_incident[v]) {
                    const std::size_t other =
                        idx(m_edges[e].from) == v ? idx(m_edges[e].to) : idx(m_edges[e].from);
                    if (!marked[other]) {
                        marked[other] = 1;
                        queue.push_back(other);
                    }
                }
            }
            for (std::size_t v : component)
                m_simple[v] = simple ? 1 : 0;
        }
    }

    // A simple component is one single cycle, so one walk uses up all its edges. The size check in
    // the loop condition only bounds the walk.
    std::vector<std::int32_t> walkSimple(std::size_t u)
    {
        const std::int32_t start = m_edges[u].from;
        std::vector<std::int32_t> loop;
        std::int32_t v = start;
        // Every vertex has one edge out, so the walk comes back to its start.
        do {
            const std::size_t e = m_outgoing[idx(v)].front();
            m_edges[e].used = true;
            loop.push_back(v);
            v = m_edges[e].to;
        } while (v != start && loop.size() <= m_edges.size());
        return loop;
    }

    // Closes edge u by the path with the fewest edges from its end w back to its start v,
    // following unused edges in either direction. With triangles 0, 1, 2 and 0, 3, 4 touching at
    // 0, edge 0-1 gets back through 2 and gives 0, 1, 2; the other triangle is left for a later
    // edge.
    std::vector<std::int32_t> searchLoop(std::size_t u)
    {
        const std::int32_t v = m_edges[u].from;
        const std::int32_t w = m_edges[u].to;
        std::vector<std::size_t> touched{idx(w)};
        m_found[idx(w)] = 1;
        std::deque<std::size_t> queue{idx(w)};
        bool reached = false;
        while (!queue.empty() && !reached) {
            const std::size_t a = queue.front();
            queue.pop_front();
            for (std::size_t e : m_incident[a]) {
                // Without skipping u the search would step straight back over it and find no loop.
                if (e == u || m_edges[e].used)
                    continue;
                const std::size_t b =
                    idx(m_edges[e].from) == a ? idx(m_edges[e].to) : idx(m_edges[e].from);
                if (m_found[b])
                    continue;
                m_found[b] = 1;
                // Valid only for vertices this search has found, apart from w where it began. That
                // is why m_reachedBy needs no clearing between searches.
                m_reachedBy[b] = e;
                touched.push_back(b);
                if (b == idx(v)) {
                    reached = true;
                    break;
                }
                queue.push_back(b);
            }
        }
        std::vector<std::int32_t> loop;
        std::vector<std::size_t> pathEdges;
        if (reached) {
            // Back from v to w along the edges that reached each vertex.
            std::vector<std::int32_t> inner;
            // The walk back meets the vertices in reverse: for the path 1, 2, 3, 0 closing edge
            // 0-1 it collects 3, 2. Inserting them from the end gives the loop 0, 1, 2, 3.
            for (std::size_t b = idx(v); b != idx(w);) {
                const std::size_t e = m_reachedBy[b];
                pathEdges.push_back(e);
                b = idx(m_edges[e].from) == b ? idx(m_edges[e].to) : idx(m_edges[e].from);
                if (b != idx(w))
                    inner.push_back(static_cast<std::int32_t>(b));
            }
            loop.push_back(v);
            loop.push_back(w);
            loop.insert(loop.end(), inner.rbegin(), inner.rend());
        }
        // Only the vertices this search reached are cleared: the search stays local.
        for (std::size_t b : touched)
            m_found[b] = 0;
        // Either v was not reached or the way back was a second edge between the same two
        // vertices. Nothing is marked as used here, so the edges stay available to later searches.
        if (loop.size() < 3)
            return {};
        m_edges[u].used = true;
        for (std::size_t e : pathEdges)
            m_edges[e].used = true;
        return loop;
    }

    std::size_t m_n;
    std::vector<Edge> m_edges;
    // The entries of m_incident and m_outgoing are indices into m_edges, while the outer index is
    // the vertex number. m_incident holds an edge at both its ends.
    std::vector<std::vector<std::size_t>> m_incident;
    std::vector<std::vector<std::size_t>> m_outgoing;
    std::vector<std::int32_t> m_incoming;
    std::vector<char> m_simple;
    std::vector<char> m_found;
    std::vector<std::size_t> m_reachedBy;
};

// Signed area: positive for a counter-clockwise ring with y up, negative for a clockwise one. The
// index wraps round, so the ring must not need its first point repeated. An empty path gives 0.
double shoelace(const Clip::PathD &path)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto &a = path[i];
        const auto &b = path[(i + 1) % path.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5 * sum;
}

FlaggedContour closedContour(const std::vector<glm::dvec2> &points)
{
    std::vector<glm::dvec2> ring = points;
    // The incoming ring does not repeat its first point, so the closing edge is added here.
    if (!ring.empty())
        ring.push_back(ring.front());
    FlaggedContour c(ring);
    c.updateBounds(true);
    return c;
}

} // namespace

std::vector<std::vector<glm::dvec3>> facingOutlineLoops(const std::vector<glm::vec3> &corners,
                                                        Box3 &bounds, const glm::vec3 &direction)
{
    const glm::dvec3 d(direction);
    const double length = glm::length(d);
    // Written so that NaN fails as well. A direction without a usable length gives no loops and
    // leaves the bounds as they were.
    if (!std::isfinite(length) || !(length > 0.0))
        return {};
    FacingEdges table;
    collectFacingEdges(corners, d / length, bounds, table);
    std::vector<std::vector<glm::dvec3>> loops;
    BoundaryLoopWalker walker(table);
    for (const std::vector<std::int32_t> &loop : walker.loops()) {
        std::vector<glm::dvec3> points;
        points.reserve(loop.size());
        for (std::int32_t v : loop) {
            // Loops carry vertex numbers, which are turned back into positions here; the height is
            // dropped because only the outline in XY is wanted.
            const glm::dvec3 &p = table.vertices[static_cast<std::size_t>(v)];
            points.emplace_back(p.x, p.y, 0.0);
        }
        loops.push_back(std::move(points));
    }
    return loops;
}

std::vector<FlaggedContour> modelOutlineContours(const std::vector<glm::vec3> &corners,
                                                 Box3 &bounds)
{
    // The second pass from below runs only when the first finds no loop, as for a flat sheet whose
    // triangles are wound to face down.
    std::vector<std::vector<glm::dvec3>> loops = facingOutlineLoops(corners, bounds, {0, 0, 1});
    if (loops.empty())
        loops = facingOutlineLoops(corners, bounds, {0, 0, -1});
    return unitedOutlines(loops);
}

std::vector<FlaggedContour> unitedOutlines(const std::vector<std::vector<glm::dvec3>> &polygons)
{
    if (polygons.empty())
        return {};
    Clip::PathsD kept;
    for (const auto &loop : polygons) {
        Clip::PathD path;
        for (const glm::dvec3 &p : loop)
            path.push_back({p.x, p.y});
        // Filtering before the union keeps slivers from taking part in it. The absolute value lets
        // clockwise loops, such as holes, through.
        if (std::fabs(shoelace(path)) >= kMinOutlineArea)
            kept.push_back(std::move(path));
    }
    Clip::ClipperD clipper(2);
    clipper.AddSubject(kept);
    Clip::PathsD united;
    // Under the non-zero rule overlapping loops of one direction merge, while a loop of the other
    // direction inside one cancels it to zero and remains a hole.
    clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, united);
    std::vector<FlaggedContour> contours;
    for (const Clip::PathD &path : united) {
        // Tested again because the union makes new rings, which can be tiny even when every loop
        // put in was large enough.
        if (std::fabs(shoelace(path)) < kMinOutlineArea)
            continue;
        std::vector<glm::dvec2> points;
        for (const auto &p : path)
            points.emplace_back(p.x, p.y);
        contours.push_back(closedContour(points));
    }
    return reduceToOuterBoundaries(contours);
}

// Unites the contours and returns one list of closed rings per region. reduceToOuterBoundaries
// takes the first ring of each list as the outer one, so the order within a region must be kept.
std::vector<std::vector<FlaggedContour>> groupIntoRegions(const std::vector<FlaggedContour> &set)
{
    Polylines paths;
    paths.reserve(set.size());
    for (const FlaggedContour &contour : set)
        paths.push_back(contour.points);
    const Utility::ClipperHelper helper;
    std::vector<std::vector<FlaggedContour>> regions;
    for (const auto &[key, rings] : helper.unionToRegions(paths)) {
        std::vector<FlaggedContour> region;
        for (Polyline ring : rings) {
            if (ring.empty())
                continue;
            // Each ring is taken by copy because its start is appended to close it. A region whose
            // rings are all empty still gets an entry, which callers have to expect.
            ring.push_back(ring.front());
            region.emplace_back(ring);
        }
        regions.push_back(std::move(region));
    }
    return regions;
}

std::vector<FlaggedContour> reduceToOuterBoundaries(const std::vector<FlaggedContour> &contours)
{
    if (contours.empty())
        return {};
    const std::vector<std::vector<FlaggedContour>> regions = groupIntoRegions(contours);
    // When the union yields nothing, the first contour is returned as it came rather than an empty
    // result.
    if (regions.empty())
        return {contours.front()};
    // One region per contour means there is nothing left to reduce, and the contours are returned
    // with their own points, not those of the union.
    if (regions.size() == contours.size())
        return contours;
    std::vector<FlaggedContour> outer;
    outer.reserve(regions.size());
    for (const std::vector<FlaggedContour> &region : regions)
        if (!region.empty())
            outer.push_back(region.front());
    // Runs again on the outer rings until the counts agree. A square with a hole is two contours
    // but one region; the second pass gets the square alone, counts one region and returns it.
    return reduceToOuterBoundaries(outer);
}

} // namespace cam

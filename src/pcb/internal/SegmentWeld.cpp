#include "SegmentWeld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace pcbweld {

namespace {

struct CellHash
{
    std::size_t operator()(const std::pair<long long, long long> &c) const
    {
        return std::hash<long long>()(c.first * 73856093LL ^ c.second * 19349663LL);
    }
};

struct PointHash
{
    std::size_t operator()(const std::pair<double, double> &p) const
    {
        return std::hash<double>()(p.first) * 31u ^ std::hash<double>()(p.second);
    }
};

PcbContourPoint placeXY(const PcbPlacementMatrix &m, const float *v)
{
    const double x = v[0], y = v[1], z = v[2];
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13]};
}

} // namespace

WeldedSegments weldSegments(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                            double weldDistance, bool collapseShort)
{
    WeldedSegments graph;
    const double weldSquared = weldDistance * weldDistance;
    const std::size_t vertexCount = xyz.size() / 3;
    // Each cell's nodes in the order they were made: the cell's first and last, and each
    // node's next in its cell. A vector per cell cost an allocation for nearly every node.
    constexpr std::size_t kNone = ~std::size_t(0);
    struct CellNodes
    {
        std::size_t first, last;
    };
    std::unordered_map<std::pair<long long, long long>, CellNodes, CellHash> cells;
    std::vector<std::size_t> nextInCell;
    cells.reserve(vertexCount / 2 + 1);
    graph.nodes.reserve(vertexCount / 2 + 1);
    graph.incident.reserve(vertexCount / 2 + 1);
    nextInCell.reserve(vertexCount / 2 + 1);
    const auto cellOf = [&](double v) { return static_cast<long long>(std::floor(v / weldDistance)); };
    const auto weldNew = [&](const PcbContourPoint &p) {
        const long long cx = cellOf(p.x);
        const long long cy = cellOf(p.y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto found = cells.find({cx + dx, cy + dy});
                if (found != cells.end())
                    for (std::size_t i = found->second.first; i != kNone; i = nextInCell[i])
                        if (squaredDistance(graph.nodes[i], p) <= weldSquared)
                            return i;
            }
        const std::size_t made = graph.nodes.size();
        graph.nodes.push_back(p);
        graph.incident.emplace_back();
        nextInCell.push_back(kNone);
        const auto [cell, added] = cells.try_emplace({cx, cy}, CellNodes{made, made});
        if (!added) {
            nextInCell[cell->second.last] = made;
            cell->second.last = made;
        }
        return made;
    };
    // The same point always lands on the same node, even when a nearer one was made since it
    // was first seen (a loop's first point comes back at its end).
    std::unordered_map<std::pair<double, double>, std::size_t, PointHash> seen;
    seen.reserve(vertexCount / 2 + 1);
    const auto weld = [&](const PcbContourPoint &p) {
        const auto known = seen.find({p.x, p.y});
        if (known != seen.end())
            return known->second;
        const std::size_t node = weldNew(p);
        seen.emplace(std::make_pair(p.x, p.y), node);
        return node;
    };
    const auto grow = [&](const PcbContourPoint &p) {
        if (!graph.boundsSet) {
            graph.minX = graph.maxX = p.x;
            graph.minY = graph.maxY = p.y;
            graph.boundsSet = true;
            return;
        }
        graph.minX = std::min(graph.minX, p.x);
        graph.maxX = std::max(graph.maxX, p.x);
        graph.minY = std::min(graph.minY, p.y);
        graph.maxY = std::max(graph.maxY, p.y);
    };
    std::vector<std::pair<std::size_t, std::size_t>> shortPairs;
    for (std::size_t k = 0; k + 1 < vertexCount; k += 2) {
        const PcbContourPoint a = placeXY(world, &xyz[k * 3]);
        const PcbContourPoint b = placeXY(world, &xyz[(k + 1) * 3]);
        grow(a);
        grow(b);
        // Not finite ends never weld and fail the loop checks downstream.
        if (!(squaredDistance(a, b) > weldSquared)) {
            if (collapseShort && std::isfinite(a.x) && std::isfinite(a.y) &&
                std::isfinite(b.x) && std::isfinite(b.y))
                shortPairs.emplace_back(weld(a), weld(b));
            continue;
        }
        const std::size_t na = weld(a);
        const std::size_t nb = weld(b);
        graph.edges.emplace_back(na, nb);
        graph.segments.push_back(static_cast<std::uint64_t>(k));
    }
    if (!shortPairs.empty()) {
        std::vector<std::size_t> parent(graph.nodes.size());
        for (std::size_t i = 0; i < parent.size(); ++i)
            parent[i] = i;
        const auto root = [&](std::size_t i) {
            while (parent[i] != i)
                i = parent[i] = parent[parent[i]];
            return i;
        };
        for (const auto &[a, b] : shortPairs) {
            const std::size_t ra = root(a), rb = root(b);
            if (ra != rb)
                parent[std::max(ra, rb)] = std::min(ra, rb);
        }
        std::vector<std::pair<std::size_t, std::size_t>> kept;
        std::vector<std::uint64_t> keptSegments;
        for (std::size_t e = 0; e < graph.edges.size(); ++e) {
            const std::size_t a = root(graph.edges[e].first), b = root(graph.edges[e].second);
            if (a == b)
                continue;
            kept.emplace_back(a, b);
            keptSegments.push_back(graph.segments[e]);
        }
        graph.edges = std::move(kept);
        graph.segments = std::move(keptSegments);
    }
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
        graph.incident[graph.edges[e].first].push_back(e);
        graph.incident[graph.edges[e].second].push_back(e);
    }
    return graph;
}

bool walkClosedLoop(const WeldedSegments &graph, std::size_t seed, std::vector<bool> &used,
                    const std::vector<char> *allowed, std::vector<std::size_t> &loopNodes,
                    std::size_t &walkedEdges)
{
    loopNodes.clear();
    walkedEdges = 0;
    const std::size_t start = graph.edges[seed].first;
    std::size_t current = start;
    for (;;) {
        loopNodes.push_back(current);
        std::size_t next = graph.edges.size();
        for (std::size_t e : graph.incident[current])
            if (!used[e] && (!allowed || (*allowed)[e])) {
                next = e;
                break;
            }
        if (next == graph.edges.size())
            return current == start && walkedEdges > 0;
        used[next] = true;
        ++walkedEdges;
        const auto &edge = graph.edges[next];
        const std::size_t other = edge.first == current ? edge.second : edge.first;
        if (other == start)
            return true;
        if (walkedEdges > graph.edges.size())
            return false;
        current = other;
    }
}

} // namespace pcbweld

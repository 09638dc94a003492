#pragma once

// The graph orderChains builds over the medial polylines of one call: polyline ends merged
// into nodes through a grid of node_merge_tolerance cells, polylines as edges.

#include "../ContourGroups.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace toolpath::vcarve {

struct GridCell
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const GridCell &a, const GridCell &b)
    {
        return a.x == b.x && a.y == b.y;
    }
};

struct GridCellHash
{
    std::size_t operator()(const GridCell &c) const
    {
        return std::hash<std::int64_t>()(c.x * 73856093 ^ c.y * 19349663);
    }
};

// Cell of a point for a grid of the given cell size. Throws ToolpathArgumentError for a point
// that is not finite or lies too far out for the grid.
GridCell gridCell(double x, double y, double cellSize);

struct MedialGraph
{
    struct Node
    {
        double x = 0.0, y = 0.0;
        // An edge whose ends fall on this node twice is listed twice.
        std::vector<std::int32_t> edges;
        std::int32_t component = -1;
    };
    struct Edge
    {
        std::int32_t first = 0, second = 0;
        const MedialPath *path = nullptr;
        bool used = false;
    };

    double tolerance = 0.0;
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    std::unordered_map<GridCell, std::vector<std::int32_t>, GridCellHash> grid;

    // The first node within tolerance of (x, y), the nine cells around it searched x offset
    // outer, y offset inner, each in insertion order; a new node when none is.
    std::int32_t findOrAddNode(const MedialPoint &point);
};

// Nodes and edges of the paths of two points or more; the paths must outlive the graph.
// Throws ToolpathArgumentError for a non-positive node_merge_tolerance.
MedialGraph buildMedialGraph(const std::vector<MedialPath> &paths,
                             const ChainOrderOptions &options);

// Appends the edge's points leaving from node: in stored order from its first node, reversed
// otherwise; the point at node is skipped when the chain already has points.
void appendEdgePoints(MedialChain &chain, const MedialGraph::Edge &edge, std::int32_t node);

// Follows unused edges from node through nodes of degree two, marking them used.
MedialChain walkChain(MedialGraph &graph, std::int32_t node, std::int32_t edge,
                      std::int64_t component);

// The chains of a walk in cutting order: open chains turned to start at their narrow end, the
// first chain the one with the lowest end (x, then y), then each time the touching chain
// nearest to where the tool stopped, or the unplaced chain with the lowest first point when
// none touches. The tolerances must be valid.
std::vector<MedialChain> sequenceChains(std::vector<MedialChain> chains,
                                        const ChainOrderOptions &options);

} // namespace toolpath::vcarve

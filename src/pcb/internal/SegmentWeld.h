#pragma once

// Separate line segments welded into a graph: segment ends within a weld distance become one
// node (looked up on a grid of cells that size, the 3 x 3 cells around a point, the first
// node found wins), segments no longer than the weld distance dropped. And the walk of one
// closed loop through the graph. Shared by the board-outline and the copper contour readers.

#include "../PcbAutoAlignment.h"
#include "../PcbOutlineContour.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pcbweld {

// The edges at each node, all nodes' lists in one array: a vector per node cost an
// allocation for nearly every node of a layer.
class NodeEdges
{
public:
    struct Range
    {
        const std::size_t *first, *last;
        const std::size_t *begin() const { return first; }
        const std::size_t *end() const { return last; }
        std::size_t size() const { return std::size_t(last - first); }
    };
    struct Iterator
    {
        const NodeEdges *table;
        std::size_t node;
        Range operator*() const { return (*table)[node]; }
        Iterator &operator++()
        {
            ++node;
            return *this;
        }
        bool operator!=(const Iterator &o) const { return node != o.node; }
    };

    // Each edge listed at its first then its second end, in edge order.
    void build(std::size_t nodeCount, const std::vector<std::pair<std::size_t, std::size_t>> &edges);

    Range operator[](std::size_t node) const
    {
        return {edges_.data() + starts_[node], edges_.data() + starts_[node + 1]};
    }
    std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> edges_;
};

struct WeldedSegments
{
    std::vector<PcbContourPoint> nodes;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    // First vertex index of the segment each edge came from.
    std::vector<std::uint64_t> segments;
    // Edge indices at each node in insertion order; an edge whose ends weld together is
    // listed twice.
    NodeEdges incident;
    // World XY bounds of every segment end, short segments included.
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool boundsSet = false;
};

// xyz: x, y, z per vertex, two vertices per segment, placed by the world matrix. With
// collapseShort a segment no longer than the weld distance joins its two end nodes into one
// instead of only being dropped, so a run of tiny segments (the chords of a small arc) does
// not leave the loop open where its ends lie further apart than one weld; edges whose ends
// end up in one node are dropped. Welded by up to `bands` bands of rows side by side, the same
// graph as one run's; 0 picks the count from the number of ends and the pool, 1 is one run.
WeldedSegments weldSegments(const std::vector<float> &xyz, const PcbPlacementMatrix &world,
                            double weldDistance, bool collapseShort = false,
                            std::size_t bands = 0);

// From the first node of edge `seed`, takes at each node the first unused incident edge (of
// those allowed, when `allowed` is given) until it is back at the start. False when it gets
// stuck elsewhere or runs longer than there are edges. The start node is not repeated.
bool walkClosedLoop(const WeldedSegments &graph, std::size_t seed, std::vector<bool> &used,
                    const std::vector<char> *allowed, std::vector<std::size_t> &loopNodes,
                    std::size_t &walkedEdges);

} // namespace pcbweld

#pragma once

// Static 2D box index packed along the Hilbert curve, 16 children per node: add every box
// once, finish once, then query any number of times. Movable, never copied.

#include "../ToolpathError.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace cavc {

// Position on the Hilbert curve of (x, y) on the 65536 x 65536 grid.
std::uint32_t hilbertXYToIndex(std::uint32_t x, std::uint32_t y);

template <typename Real> class PackedBoxIndex
{
public:
    static constexpr std::size_t kNodeSize = 16;

    // Throws ToolpathError for zero items: there is no tree to build over nothing.
    explicit PackedBoxIndex(std::size_t itemCount) : numItems(itemCount)
    {
        if (itemCount == 0)
            throw ToolpathError("PackedBoxIndex: an index needs at least one item");
        levelBounds = computeLevelBounds(itemCount);
        numLevels = levelBounds.size();
        numNodes = levelBounds.back() / 4;
        boxes.assign(4 * numNodes, Real(0));
        indices.assign(numNodes, 0);
    }

    // For each level, the coordinate position just past its last box. Sized in integers: a
    // float ceil rounds counts above 2^24 down and under-allocates.
    static std::vector<std::size_t> computeLevelBounds(std::size_t itemCount)
    {
        std::vector<std::size_t> bounds;
        std::size_t n = itemCount;
        std::size_t total = itemCount;
        bounds.push_back(4 * total);
        do {
            n = (n + kNodeSize - 1) / kNodeSize;
            total += n;
            bounds.push_back(4 * total);
        } while (n > 1);
        return bounds;
    }

    PackedBoxIndex(PackedBoxIndex &&other) noexcept { *this = std::move(other); }
    PackedBoxIndex &operator=(PackedBoxIndex &&other) noexcept
    {
        minX = other.minX;
        minY = other.minY;
        maxX = other.maxX;
        maxY = other.maxY;
        numItems = other.numItems;
        numLevels = other.numLevels;
        numNodes = other.numNodes;
        pos = other.pos;
        levelBounds = std::move(other.levelBounds);
        boxes = std::move(other.boxes);
        indices = std::move(other.indices);
        other.levelBounds.clear();
        other.boxes.clear();
        other.indices.clear();
        return *this;
    }
    PackedBoxIndex(const PackedBoxIndex &) = delete;
    PackedBoxIndex &operator=(const PackedBoxIndex &) = delete;

    // Called exactly numItems times before finish; more is refused.
    void add(Real x0, Real y0, Real x1, Real y1)
    {
        if (pos / 4 >= numItems)
            throw ToolpathError("PackedBoxIndex: more boxes added than the index was sized for");
        const std::size_t i = pos / 4;
        indices[i] = i;
        boxes[pos++] = x0;
        boxes[pos++] = y0;
        boxes[pos++] = x1;
        boxes[pos++] = y1;
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    }

    // Sorts the items along the Hilbert curve and builds the node levels. Throws
    // ToolpathError unless exactly numItems boxes were added and the index is not yet
    // finished: a missing box would stand as an empty one at the origin.
    void finish();

    // Grid coordinate 0..65535 of a box centre between low and low + extent, computed in the
    // index's own precision (it decides the Hilbert key). Non-finite or out-of-range values
    // clamp; an empty extent gives 0.
    static std::uint32_t gridCoordinate(Real centre, Real low, Real extent);

    // Reorders keys with the item boxes and indices from left to right (inclusive) by key, but
    // only between blocks of kNodeSize positions: a range within one block stays as it is,
    // the order inside a node being of no use to the tree.
    void sortItems(std::vector<std::uint32_t> &keys, std::size_t left, std::size_t right);
    // Exchanges item i and item j: key, box and index.
    void swapItems(std::vector<std::uint32_t> &keys, std::size_t i, std::size_t j);

    // Appends to results every item whose box meets the query box (touching counts), in
    // traversal order. stack is scratch, cleared here.
    void query(Real qx0, Real qy0, Real qx1, Real qy1, std::vector<std::size_t> &results,
               std::vector<std::size_t> &stack) const
    {
        visitQuery(
            qx0, qy0, qx1, qy1,
            [&results](std::size_t i) {
                results.push_back(i);
                return true;
            },
            stack);
    }

    void query(Real qx0, Real qy0, Real qx1, Real qy1, std::vector<std::size_t> &results) const
    {
        std::vector<std::size_t> stack;
        stack.reserve(16);
        query(qx0, qy0, qx1, qy1, results, stack);
    }

    // visitor(item) returns false to stop the whole query.
    template <typename Visitor>
    void visitQuery(Real qx0, Real qy0, Real qx1, Real qy1, Visitor &&visitor,
                    std::vector<std::size_t> &stack) const
    {
        stack.clear();
        if (boxes.empty())
            return;
        std::size_t nodeIndex = 4 * numNodes - 4;
        std::size_t level = numLevels - 1;
        for (;;) {
            const std::size_t end = std::min(nodeIndex + 4 * kNodeSize, levelBounds[level]);
            for (std::size_t p = nodeIndex; p < end; p += 4) {
                if (qx1 < boxes[p] || qy1 < boxes[p + 1] || qx0 > boxes[p + 2] ||
                    qy0 > boxes[p + 3])
                    continue;
                const std::size_t e = indices[p / 4];
                if (nodeIndex < 4 * numItems) {
                    if (!visitor(e))
                        return;
                } else {
                    stack.push_back(e);
                    stack.push_back(level - 1);
                }
            }
            if (stack.size() < 2)
                return;
            level = stack.back();
            stack.pop_back();
            nodeIndex = stack.back();
            stack.pop_back();
        }
    }

    // visitor(item, minX, minY, maxX, maxY) for every item in stored order.
    template <typename Visitor> void visitItems(Visitor &&visitor) const
    {
        for (std::size_t p = 0; p < 4 * numItems; p += 4) {
            if (!visitor(indices[p / 4], boxes[p], boxes[p + 1], boxes[p + 2], boxes[p + 3]))
                return;
        }
    }

    Real minX = std::numeric_limits<Real>::infinity();
    Real minY = std::numeric_limits<Real>::infinity();
    Real maxX = -std::numeric_limits<Real>::infinity();
    Real maxY = -std::numeric_limits<Real>::infinity();
    std::size_t numItems = 0;
    std::size_t numLevels = 0;
    std::size_t numNodes = 0;
    std::vector<std::size_t> levelBounds;
    std::vector<Real> boxes;
    std::vector<std::size_t> indices;
    std::size_t pos = 0;
};

extern template class PackedBoxIndex<double>;
extern template class PackedBoxIndex<float>;

} // namespace cavc

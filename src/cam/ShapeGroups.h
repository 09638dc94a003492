#pragma once

// Which selected shapes form one machining region and in which order the regions are cut.
// Index-based, so the scene's meshes and the generators' snapshots share one rule.

#include <glm/vec2.hpp>

#include <geometry/Box3.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace toolpath {
struct NestingOutline;
}

namespace cam {

using IndexGroups = std::vector<std::vector<std::size_t>>;

// Groups of closed outlines that form one region each, given the index of each outline's
// smallest enclosing one (-1 for none): an outer outline then its holes in input order, or a
// lone outline (an island inside a hole starts its own group). Groups come at the index of
// their first member met in input order.
IndexGroups groupsOfParents(const std::vector<std::int32_t> &parents);
// groupsOfParents of the outlines' nesting; empty when two outlines cross.
IndexGroups groupOutlinesByNesting(const std::vector<toolpath::NestingOutline> &outlines);

// The order that puts the item whose entry lies nearest the reference first and chains the
// rest from it by nearest entry (entries and exits of equal sizes). Fewer than two items keep
// their order. Throws ToolpathError for a point that is not finite.
std::vector<std::size_t> chainOrderFrom(const glm::dvec2 &reference,
                                        std::vector<glm::dvec2> entries,
                                        std::vector<glm::dvec2> exits);

// The order by the distance (x and y, single precision) of each item's start from the
// reference, nearest first or farthest first; equal distances leave it to the sort, as the
// view's orders do.
std::vector<std::size_t> distanceOrder(const std::vector<glm::vec2> &starts,
                                       const glm::vec2 &reference, bool farthestFirst);

// The order to hand work out in, largest first: a board's one large region, taken last, runs
// long after the small ones are done. Equal sizes keep their order.
std::vector<std::size_t> largestFirst(const std::vector<std::size_t> &sizes);

// Items put in that order.
template <typename Item>
void applyOrder(std::vector<Item> &items, const std::vector<std::size_t> &order)
{
    std::vector<Item> ordered;
    ordered.reserve(order.size());
    for (std::size_t i : order)
        ordered.push_back(std::move(items[i]));
    items = std::move(ordered);
}

// For each box, the cluster it falls in: boxes whose plane extents come within 2 * reach of
// each other join, through chains; an empty box stays alone. Clusters are numbered in the
// order of their first box.
std::vector<std::size_t> clustersOfNearBoxes(const std::vector<Box3> &boxes, double reach);

// Groups whose boxes are near (clustersOfNearBoxes) made one, in the order of their first
// member.
template <typename Item>
void joinNearGroups(std::vector<std::vector<Item>> &groups, const std::vector<Box3> &boxes,
                    double reach)
{
    const std::vector<std::size_t> cluster = clustersOfNearBoxes(boxes, reach);
    std::vector<std::vector<Item>> joined;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (cluster[i] == joined.size())
            joined.emplace_back();
        std::vector<Item> &into = joined[cluster[i]];
        into.insert(into.end(), groups[i].begin(), groups[i].end());
    }
    groups = std::move(joined);
}

} // namespace cam

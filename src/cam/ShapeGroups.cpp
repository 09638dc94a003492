/*
 * Turns nesting, distance and closeness of shapes into index lists, so callers reorder or group
 * their own items and nothing here moves them. Outlines go through a parent table into groups of
 * an outer shape with its direct children. The ordering functions return permutations of the input
 * positions, while the box clustering returns one cluster number per box. No state is kept between
 * calls.
 */
#include "ShapeGroups.h"

#include <toolpath/core/OutlineNesting.h>
#include <toolpath/path/RingOrder.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <numeric>

namespace cam {

namespace {

// Follows parents upwards until a negative entry, so a top-level index counts 0. The table must be
// free of cycles, or the walk would not end.
std::int32_t ancestorCount(const std::vector<std::int32_t> &parents, std::int32_t index)
{
    std::int32_t count = 0;
    for (std::int32_t p = parents[static_cast<std::size_t>(index)]; p >= 0;
         p = parents[static_cast<std::size_t>(p)])
        ++count;
    return count;
}

} // namespace

IndexGroups groupsOfParents(const std::vector<std::int32_t> &parents)
{
    const std::size_t n = parents.size();
    std::vector<std::vector<std::size_t>> children(n);
    for (std::size_t i = 0; i < n; ++i)
        if (parents[i] >= 0)
            children[static_cast<std::size_t>(parents[i])].push_back(i);

    // Ancestor counts once per index: the walk would otherwise repeat for every child.
    std::vector<std::int32_t> depth(n);
    for (std::size_t i = 0; i < n; ++i)
        depth[i] = ancestorCount(parents, static_cast<std::int32_t>(i));

    std::vector<bool> visited(n, false);
    IndexGroups groups;
    // A shape at even depth that has children adds nothing itself; its first child in index order
    // emits the group for it. Parents {-1, 0, 1} give {0, 1} and then {2}: index 1 brings in its
    // parent 0, and index 2, whose parent has odd depth, starts anew.
    for (std::size_t j = 0; j < n; ++j) {
        if (visited[j])
            continue;
        visited[j] = true;
        std::vector<std::size_t> group;
        const std::int32_t p = parents[j];
        if (p < 0) {
            if (children[j].empty())
                group.push_back(j);
        } else {
            const auto parent = static_cast<std::size_t>(p);
            if (depth[parent] % 2 == 1) {
                if (children[j].empty())
                    group.push_back(j);
            } else {
                group.push_back(parent);
                for (std::size_t c : children[parent]) {
                    group.push_back(c);
                    // Marks the siblings too, otherwise each of them would emit the same group
                    // again.
                    visited[c] = true;
                }
            }
        }
        if (!group.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

IndexGroups groupOutlinesByNesting(const std::vector<toolpath::NestingOutline> &outlines)
{
    try {
        return groupsOfParents(toolpath::findNestingParents(outlines));
    } catch (const toolpath::OutlinesCrossError &) {
        // Crossing outlines have no nesting; the empty result is the same as for no outlines at
        // all.
        return {};
    }
}

// Needs one exit per entry. Both lists are copies because the swaps below reorder them.
std::vector<std::size_t> chainOrderFrom(const glm::dvec2 &reference,
                                        std::vector<glm::dvec2> entries,
                                        std::vector<glm::dvec2> exits)
{
    std::vector<std::size_t> index(entries.size());
    std::iota(index.begin(), index.end(), std::size_t(0));
    if (index.size() < 2)
        return index;
    std::size_t first = 0;
    double best = glm::length(entries[0] - reference);
    for (std::size_t i = 1; i < index.size(); ++i) {
        const double d = glm::length(entries[i] - reference);
        if (d < best) {
            best = d;
            first = i;
        }
    }
    // The three swaps belong together: index translates swapped positions back to the caller's.
    // With entries at distances 5, 2 and 9, index becomes {1, 0, 2}, and a chain {0, 2, 1} is
    // returned as {1, 2, 0}.
    std::swap(index[0], index[first]);
    std::swap(entries[0], entries[first]);
    std::swap(exits[0], exits[first]);
    const std::vector<std::size_t> order = toolpath::nearestEntryChain(entries, exits);
    std::vector<std::size_t> chained;
    chained.reserve(order.size());
    for (std::size_t i : order)
        chained.push_back(index[i]);
    return chained;
}

// Equally distant starts come out in no guaranteed order, as the sort is not stable.
std::vector<std::size_t> distanceOrder(const std::vector<glm::vec2> &starts,
                                       const glm::vec2 &reference, bool farthestFirst)
{
    std::vector<float> distance;
    distance.reserve(starts.size());
    for (const glm::vec2 &start : starts)
        distance.push_back(glm::length(start - reference));
    std::vector<std::size_t> index(starts.size());
    std::iota(index.begin(), index.end(), std::size_t(0));
    // The sort sees the same comparisons as one of the items themselves: the same order.
    std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
        return farthestFirst ? distance[a] > distance[b] : distance[a] < distance[b];
    });
    return index;
}

std::vector<std::size_t> largestFirst(const std::vector<std::size_t> &sizes)
{
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Stable, so equal sizes keep their input order: {3, 7, 7} gives {1, 2, 0}.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    return order;
}

// Joins boxes through a union-find forest, so two distant boxes share a cluster when others bridge
// them. Both boxes grow by reach, hence gaps up to twice reach in x and y still join: with reach
// 1, x ranges 0..1 and 3..4 touch. Z is ignored, and an empty box stays alone.
std::vector<std::size_t> clustersOfNearBoxes(const std::vector<Box3> &boxes, double reach)
{
    std::vector<std::size_t> root(boxes.size());
    std::iota(root.begin(), root.end(), std::size_t(0));
    auto find = [&root](std::size_t i) {
        // Each step also points i at its grandparent, which shortens the chain for later lookups.
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].isEmpty())
            continue;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (boxes[j].isEmpty())
                continue;
            const bool apart = boxes[i].min.x - reach > boxes[j].max.x + reach ||
                               boxes[j].min.x - reach > boxes[i].max.x + reach ||
                               boxes[i].min.y - reach > boxes[j].max.y + reach ||
                               boxes[j].min.y - reach > boxes[i].max.y + reach;
            if (!apart)
                root[find(j)] = find(i);
        }
    }
    // The box count marks a root without a number, as cluster numbers stay below it. Numbers
    // follow first appearance, without gaps.
    std::vector<std::size_t> slot(boxes.size(), boxes.size());
    std::vector<std::size_t> cluster(boxes.size());
    std::size_t clusters = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::size_t r = find(i);
        if (slot[r] == boxes.size())
            slot[r] = clusters++;
        cluster[i] = slot[r];
    }
    return cluster;
}

} // namespace cam

#pragma once

// Groups of items that some pairwise test joins (outlines that cross, say): a table of one
// entry per item pointing towards its group's root, the smallest index of the group.

#include <cstdint>
#include <vector>

namespace preview {

class MergeGroups
{
public:
    explicit MergeGroups(std::size_t count) : parents(count, -1) {}

    // Joins the groups of items i and j; nothing changes when they are already one group.
    // Throws ToolpathError "index error" for an index outside the table.
    void merge(std::int32_t i, std::int32_t j);
    // The root of item i's group. Throws ToolpathError "index error" for an index outside the
    // table or a table that no longer leads to a root.
    std::int32_t root(std::int32_t i) const;
    bool isRoot(std::int32_t i) const { return entry(i) == -1; }
    // Per item, in index order: the root's list holds the root then its other members in
    // index order; every other item's list holds only itself.
    std::vector<std::vector<std::int32_t>> memberLists() const;

private:
    std::int32_t entry(std::int32_t i) const;

    std::vector<std::int32_t> parents;
};

} // namespace preview

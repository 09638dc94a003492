#include "internal/MergeGroups.h"

#include <toolpath/ToolpathError.h>

#include <algorithm>

namespace preview {

std::int32_t MergeGroups::entry(std::int32_t i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= parents.size())
        throw ToolpathError("index error");
    return parents[static_cast<std::size_t>(i)];
}

std::int32_t MergeGroups::root(std::int32_t i) const
{
    // A walk longer than the table went round a cycle: fail instead of spinning.
    std::size_t steps = 0;
    for (std::int32_t next = entry(i); next != -1; next = entry(i)) {
        if (++steps > parents.size())
            throw ToolpathError("index error");
        i = next;
    }
    return i;
}

void MergeGroups::merge(std::int32_t i, std::int32_t j)
{
    const std::int32_t ri = root(i);
    const std::int32_t rj = root(j);
    // Equal roots must stay as they are: pointing a root at itself makes every later walk
    // from its group endless.
    if (ri == rj)
        return;
    const std::int32_t low = std::min(ri, rj);
    parents[static_cast<std::size_t>(std::max(ri, rj))] = low;
    if (j != low)
        parents[static_cast<std::size_t>(j)] = low;
}

std::vector<std::vector<std::int32_t>> MergeGroups::memberLists() const
{
    const std::size_t n = parents.size();
    // merge() points every entry at a smaller index, so roots follow in one pass in index
    // order.
    std::vector<std::int32_t> roots(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t p = parents[k];
        roots[k] = p == -1 ? static_cast<std::int32_t>(k) : roots[static_cast<std::size_t>(p)];
    }
    std::vector<std::vector<std::int32_t>> lists(n);
    for (std::size_t k = 0; k < n; ++k)
        lists[k].push_back(static_cast<std::int32_t>(k));
    for (std::size_t k = 0; k < n; ++k)
        if (parents[k] != -1)
            lists[static_cast<std::size_t>(roots[k])].push_back(static_cast<std::int32_t>(k));
    return lists;
}

} // namespace preview

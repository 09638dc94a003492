#pragma once

#include <project/ProjectManager.h>
#include <toolpath/fitting/PathGenParams.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace workarea {

// A record's switch copied through its table of accepted values; any other value leaves the
// request's default.
inline void mapSwitch(std::int32_t &field, int value,
                      std::initializer_list<std::pair<int, int>> table)
{
    for (const auto &[from, to] : table)
        if (value == from) {
            field = to;
            return;
        }
}

// The entry of a per-tool list, or the default where the list is short.
template <typename List, typename Value>
Value toolEntry(const List &list, int index, Value fallback)
{
    return index >= 0 && index < list.size() ? Value(list[index]) : fallback;
}

// The current project machine's feed limit into the request; a project without a machine has
// none and the request keeps its default, which the time estimate needs.
inline void applyMachineFeedLimit(toolpath::PathGenParams &p)
{
    const double maxFeedRate = ProjectManager::instance()->projectData().machine.maxFeedRate;
    if (maxFeedRate > 0.0 && std::isfinite(maxFeedRate))
        p.maxFeedRate = maxFeedRate;
}

} // namespace workarea

#pragma once

#include <preview/ToolpathBuilder.h>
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

// The clearing strategy of a pocketing record into its request: cutting direction, order, rings
// or parallel passes with their direction and angle, and the offset.
template <typename Record>
void applyClearingStrategy(toolpath::PathGenParams &p, const Record &record)
{
    mapSwitch(p.workDirection, record.getPathDirection(), {{0, 0}, {1, 1}});
    mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    mapSwitch(p.pathKind, record.getPocketStrategy(), {{0, toolpath::Offset}, {1, toolpath::TwoWay}});
    mapSwitch(p.clearDirection, record.getDirection(), {{0, 3}, {1, 2}, {2, 1}, {3, 0}});
    p.parallelAngle = static_cast<float>(record.getParallelAngle());
    p.offset = static_cast<float>(record.getPositionOffset());
}

} // namespace workarea

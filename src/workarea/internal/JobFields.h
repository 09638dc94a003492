#pragma once

#include <cam/RecordRequests.h>
#include <preview/ToolpathBuilder.h>
#include <project/ProjectManager.h>
#include <toolpath/fitting/PathGenParams.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace workarea {

using cam::mapSwitch;

// The entry of a per-tool list, or the default where the list is short.
template <typename List, typename Value>
Value toolEntry(const List &list, int index, Value fallback)
{
    return index >= 0 && index < list.size() ? Value(list[index]) : fallback;
}

// The current project machine's feed limit into the request (cam::applyMachineFeedLimit).
inline void applyMachineFeedLimit(toolpath::PathGenParams &p)
{
    cam::applyMachineFeedLimit(p, ProjectManager::instance()->projectData().machine);
}

using cam::applyClearingStrategy;

} // namespace workarea

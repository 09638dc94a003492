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

using cam::toolEntry;

// The current project machine's feed limit into the request (cam::applyMachineFeedLimit).
inline void applyMachineFeedLimit(toolpath::PathGenParams &p)
{
    cam::applyMachineFeedLimit(p, ProjectManager::instance()->projectData().machine);
}

using cam::applyClearingStrategy;

} // namespace workarea

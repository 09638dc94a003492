#pragma once

#include "../DesignAreaController.h"

#include "JobFields.h"

#include <project/Tool.h>
#include <project/operation/PathRamping.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QList>

#include <cstdint>
#include <utility>
#include <vector>

namespace workarea {

// One request per tool in list order: fill(tool, i) gives the tool's fields, then the record's
// ramp and, where given, afterRamp(request, i) may refuse with its code; every request takes the
// machine's feed limit. 0, kNoTool, kRampingInvalid or afterRamp's code (requests then empty).
template <typename Fill, typename AfterRamp>
std::int32_t perToolRequests(const QList<Tool *> &tools, const PathRamping &ramping,
                             std::vector<toolpath::PathGenParams> &requests, Fill fill,
                             AfterRamp afterRamp)
{
    requests.clear();
    if (tools.isEmpty())
        return DesignAreaController::kNoTool;
    for (int i = 0; i < tools.size(); ++i) {
        if (!tools[i]) {
            requests.clear();
            return DesignAreaController::kNoTool;
        }
        toolpath::PathGenParams p = fill(*tools[i], i);
        if (DesignAreaController::applyRamping(p, ramping) != 0) {
            requests.clear();
            return DesignAreaController::kRampingInvalid;
        }
        if (const std::int32_t refused = afterRamp(p, i)) {
            requests.clear();
            return refused;
        }
        applyMachineFeedLimit(p);
        requests.push_back(std::move(p));
    }
    return 0;
}

template <typename Fill>
std::int32_t perToolRequests(const QList<Tool *> &tools, const PathRamping &ramping,
                             std::vector<toolpath::PathGenParams> &requests, Fill fill)
{
    return perToolRequests(tools, ramping, requests, std::move(fill),
                           [](toolpath::PathGenParams &, int) { return std::int32_t(0); });
}

} // namespace workarea

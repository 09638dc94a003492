/*
 * Builds the path requests of an operation's tools for the machine of the current project, which
 * callers therefore need not pass. The overload without a step after ramping calls the other one,
 * which alone reads the project.
 */
#pragma once

#include "../DesignAreaController.h"

#include "JobFields.h"

#include <cam/RecordRequests.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/PathRamping.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QList>

#include <cstdint>
#include <utility>
#include <vector>

namespace workarea {

// cam::perToolRequests with the current project's machine.
template <typename Fill, typename AfterRamp>
std::int32_t perToolRequests(const QList<Tool *> &tools, const PathRamping &ramping,
                             std::vector<toolpath::PathGenParams> &requests, Fill fill,
                             AfterRamp afterRamp)
{
    // Both callables were taken by value, so they are moved on instead of being copied again.
    return cam::perToolRequests(tools, ramping, ProjectManager::instance()->projectData().machine,
                                requests, std::move(fill), std::move(afterRamp));
}

template <typename Fill>
std::int32_t perToolRequests(const QList<Tool *> &tools, const PathRamping &ramping,
                             std::vector<toolpath::PathGenParams> &requests, Fill fill)
{
    // This step leaves the request as it is and returns 0; the cast keeps its return type
    // std::int32_t.
    return perToolRequests(tools, ramping, requests, std::move(fill),
                           [](toolpath::PathGenParams &, int) { return std::int32_t(0); });
}

} // namespace workarea

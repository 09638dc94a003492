// The drilling jobs' requests. Both drillings run as operation jobs
// (DesignAreaControllerShapeJobs.cpp).
#include "DesignAreaController.h"

#include "internal/JobFields.h"

#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>

using toolpath::PathGenParams;

// Adds the project's machine to the call and returns the code of the cam function unchanged.
std::int32_t DesignAreaController::drill2DRequest(const Drill2DPath &record, PathGenParams &p)
{
    return cam::drill2DRequest(record, ProjectManager::instance()->projectData().machine, p);
}

// The machine is read from the project data at each call, so a machine changed there counts from
// the next request on.
std::int32_t DesignAreaController::drill3DRequest(const Drill3DPath &record, PathGenParams &p)
{
    return cam::drill3DRequest(record, ProjectManager::instance()->projectData().machine, p);
}

// The chamfer jobs: a V-bit or engraving tool along 2D outlines, along the tops of 2D contours
// or along the outlines of solid models' faces, all operation jobs
// (DesignAreaControllerShapeJobs.cpp).
#include "DesignAreaController.h"
#include "internal/FaceSelectionScope.h"

#include <cam/RecordRequests.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>

using toolpath::PathGenParams;

std::int32_t DesignAreaController::chamfer2DRequest(const Chamfer2DPath &record, PathGenParams &p)
{
    return cam::chamfer2DRequest(record, ProjectManager::instance()->projectData().machine, p);
}

std::int32_t DesignAreaController::chamfer3DRequest(const Chamfer3DPath &record, PathGenParams &p)
{
    return cam::chamfer3DRequest(record, ProjectManager::instance()->projectData().machine, p);
}

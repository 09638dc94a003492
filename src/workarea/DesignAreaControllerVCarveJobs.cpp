// The V-carve job: the selected 2D outlines carved with a V-bit, the flat areas cleared by the
// clearance tools; it runs as an operation job (DesignAreaControllerShapeJobs.cpp).
#include "DesignAreaController.h"

#include <cam/RecordRequests.h>
#include <project/ProjectManager.h>
#include <project/operation/VCarvePath.h>

using toolpath::PathGenParams;

std::int32_t DesignAreaController::vCarveRequests(const VCarvePath &record,
                                                  std::vector<PathGenParams> &requests)
{
    return cam::vCarveRequests(record, ProjectManager::instance()->projectData().machine, requests);
}

// The laser jobs: engraving the selected pictures, and burning along or filling the selected
// 2D outlines. The pictures and outlines are taken off the scene here; the operation job
// engraves them.
#include "OperationJobs.h"

#include "DesignAreaController.h"
#include "OperationRequests.h"
#include "OperationTabs.h"

#include <cam/LaserImageGenerator.h>
#include <cam/LaserVectorGenerator.h>
#include <cam/RecordRequests.h>
#include <platform/Job.h>
#include <preview/LaserSources.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>

#include <memory>
#include <utility>

std::int32_t OperationJobs::prepareLaserImageOperation(LaserImagePath &record, ShapeOperation &op)
{
    auto input = std::make_shared<cam::LaserImageInput>();
    input->settings = cam::imageEngravingSettings(record);
    input->sources =
        preview::laserImageSourcesOf(m_controller.uniqueMeshesByUuid(record.getSelectedMeshes()));
    op.what = "laser image";
    op.run = [input = std::shared_ptr<const cam::LaserImageInput>(std::move(input))](
                 JobContext &job) { return cam::generateLaserImage(*input, job); };
    return 0;
}

std::int32_t OperationJobs::prepareLaserVectorOperation(LaserVectorPath &record, ShapeOperation &op)
{
    auto input = std::make_shared<cam::LaserVectorInput>();
    input->settings = cam::vectorEngravingSettings(record);
    input->outlines = preview::laserOutlinesOf(
        m_controller.uniqueMeshesByUuid(record.getSelectedMeshes()), m_controller.scene());
    op.what = "laser vector";
    op.run = [input = std::shared_ptr<const cam::LaserVectorInput>(std::move(input))](
                 JobContext &job) { return cam::generateLaserVector(*input, job); };
    return 0;
}

// The laser jobs: engraving the selected pictures, and burning along or filling the selected
// 2D outlines. The pictures are taken off the scene here; the operation job engraves them.
#include "DesignAreaController.h"

#include <cam/LaserImageGenerator.h>
#include <cam/RecordRequests.h>
#include <platform/Job.h>
#include <preview/LaserPreviewBuilder.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>

#include <memory>
#include <utility>

namespace {

// The work area's builder, or one of the run's own.
struct LaserBuilder
{
    // An empty source and a source that returns null both lead to a builder made here for the
    // given scene.
    LaserBuilder(const std::function<toolpath::LaserPreviewBuilder *()> &source, Scene *scene)
    {
        builder = source ? source() : nullptr;
        if (!builder) {
            own = std::make_unique<toolpath::LaserPreviewBuilder>(scene);
            builder = own.get();
        }
    }
    toolpath::LaserPreviewBuilder *builder = nullptr;
    // Set only when the builder was made here, and frees it with this object. A borrowed builder
    // is left alone.
    std::unique_ptr<toolpath::LaserPreviewBuilder> own;
};

} // namespace

// Reads the settings and pictures at once and leaves the engraving to op.run. It returns 0 even
// when no picture was found, so an empty selection is not refused here.
std::int32_t DesignAreaController::prepareLaserImageOperation(LaserImagePath &record,
                                                              ShapeOperation &op)
{
    auto input = std::make_shared<cam::LaserImageInput>();
    input->settings = cam::imageEngravingSettings(record);
    input->sources = preview::laserImageSourcesOf(uniqueMeshesByUuid(record.getSelectedMeshes()));
    op.what = "laser image";
    // The closure holds the input alone, neither the record nor the scene, and keeps it alive for
    // as long as the operation exists.
    op.run = [input = std::shared_ptr<const cam::LaserImageInput>(std::move(input))](
                 JobContext &job) { return cam::generateLaserImage(*input, job); };
    return 0;
}

std::int32_t DesignAreaController::assembleLaserImageJob(LaserImagePath &record)
{
    return runShapeOperation(record);
}

// Unlike the picture job, this one builds its paths within the call. An outline listed twice in
// the record is handed over once.
std::int32_t DesignAreaController::assembleLaserVectorJob(LaserVectorPath &record)
{
    const LaserBuilder laser(laserPreviewSource, m_scene.get());
    // The outlines and the ids of the record's present previews must be set before
    // buildVectorPaths runs.
    laser.builder->setSelectedMeshes(uniqueMeshesByUuid(record.getSelectedMeshes()));
    laser.builder->setPreviewMeshIds(record.getGcodeMeshUuidMap());
    std::int32_t result = 0;
    const toolpath::MeshNameMap names =
        laser.builder->buildVectorPaths(cam::vectorEngravingSettings(record), result);
    // The processing time is read after the build, and the result code is stored along with the
    // names.
    return storeJobResult(record, names, result, laser.builder->processingTime(), "laser vector");
}

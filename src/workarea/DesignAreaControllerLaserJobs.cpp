// The laser jobs: engraving the selected pictures, and burning along or filling the selected
// 2D outlines.
#include "DesignAreaController.h"

#include <preview/LaserPreviewBuilder.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>

#include <memory>

namespace {

// The work area's builder, or one of the run's own.
struct LaserBuilder
{
    LaserBuilder(const std::function<toolpath::LaserPreviewBuilder *()> &source, Scene *scene)
    {
        builder = source ? source() : nullptr;
        if (!builder) {
            own = std::make_unique<toolpath::LaserPreviewBuilder>(scene);
            builder = own.get();
        }
    }
    toolpath::LaserPreviewBuilder *builder = nullptr;
    std::unique_ptr<toolpath::LaserPreviewBuilder> own;
};

} // namespace

std::int32_t DesignAreaController::assembleLaserImageJob(LaserImagePath &record)
{
    const LaserBuilder laser(laserPreviewSource, m_scene.get());
    laser.builder->setSelectedMeshes(uniqueMeshesByUuid(record.getSelectedMeshes()));
    laser.builder->setPreviewMeshIds(record.getGcodeMeshUuidMap());
    std::int32_t result = 0;
    const toolpath::MeshNameMap names =
        laser.builder->buildImagePreview(toolpath::imageEngravingSettings(record), result);
    // The header's time of the program comes from the record: it needs the run's.
    return storeJobResult(record, names, result, laser.builder->processingTime(), "laser image");
}

std::int32_t DesignAreaController::assembleLaserVectorJob(LaserVectorPath &record)
{
    const LaserBuilder laser(laserPreviewSource, m_scene.get());
    laser.builder->setSelectedMeshes(uniqueMeshesByUuid(record.getSelectedMeshes()));
    laser.builder->setPreviewMeshIds(record.getGcodeMeshUuidMap());
    std::int32_t result = 0;
    const toolpath::MeshNameMap names =
        laser.builder->buildVectorPaths(toolpath::vectorEngravingSettings(record), result);
    return storeJobResult(record, names, result, laser.builder->processingTime(), "laser vector");
}

// The 3D area jobs: one request per tool of the operation, the first leading.
#include "DesignAreaController.h"
#include "FaceSelectionScope.h"
#include "Pocket3DHeightMap.h"

#include "internal/JobFields.h"
#include "internal/ToolRequests.h"

#include <preview/ToolpathBuilder.h>
#include <slicer/AreaSlicer.h>
#include <project/Tool.h>
#include <project/operation/PathRamping.h>
#include <project/operation/Pocket3DPath.h>

#include <cmath>
#include <memory>

using toolpath::PathGenParams;
using workarea::mapSwitch;
using workarea::toolEntry;

std::int32_t DesignAreaController::pocket3DRequests(const Pocket3DPath &record,
                                                    std::vector<PathGenParams> &requests)
{
    const PathSafePosition safe = record.getSafePosition();
    const auto fill = [&record, &safe](const Tool &tool, int i) {
        PathGenParams p = makeToolParams(tool);
        p.fluteLength = static_cast<float>(tool.getFluteLength());
        mapSwitch(p.pathKind, record.getPocketStrategy(),
                  {{0, toolpath::Offset}, {1, toolpath::TwoWay}});
        p.offset = static_cast<float>(record.getPositionOffset());
        // The end depth comes from each region's own bottom.
        p.startDepth = static_cast<float>(record.depth().getStartDepth());
        p.safeZ = static_cast<float>(safe.getSafeZ());
        p.startX = static_cast<float>(safe.getStartX());
        p.startY = static_cast<float>(safe.getStartY());
        p.startZ = static_cast<float>(safe.getStartZ());
        p.enableStartPosition = record.getEnableStartPosition();
        mapSwitch(p.workDirection, record.getPathDirection(), {{0, 0}, {1, 1}});
        mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        mapSwitch(p.clearDirection, record.getDirection(), {{0, 3}, {1, 2}, {2, 1}, {3, 0}});
        p.parallelAngle = static_cast<float>(record.getParallelAngle());
        mapSwitch(p.toolContainment, record.getToolContainment(), {{0, 0}, {1, 1}, {2, 2}});
        p.radialAllowance = toolEntry(record.getRadialAllowance(), i, 0.0f);
        p.axialAllowance = toolEntry(record.getAxialAllowance(), i, 0.0f);
        p.finishing = toolEntry(record.getFinishing(), i, false);
        return p;
    };
    // A later tool enters over its height below the start depth, where the first one
    // left the material.
    const auto laterEntry = [](PathGenParams &p, int i) -> std::int32_t {
        if (i > 0 && p.rampZigzag && p.stepDown > 0.0f && p.rampDistance > 0.0f) {
            const double h = p.stepDown;
            const double height = std::abs(double(p.rampZ) - p.startDepth) + h;
            const auto n = static_cast<int>(std::ceil(height / h));
            const double d = height / (2.0 * n);
            if (d > p.rampDistance)
                return kRampingInvalid;
            p.rampEntryAngle = static_cast<float>(std::asin(d / p.rampDistance));
        }
        return 0;
    };
    return workarea::perToolRequests(record.getTools(), record.getRamping(), requests, fill,
                                     laterEntry);
}

std::int32_t DesignAreaController::assemblePocket3DJob(Pocket3DPath &record)
{
    const FaceSelectionScope faces(m_scene.get(), record);
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = pocket3DRequests(record, requests))
        return refused;
    std::vector<Mesh *> targets = uniqueMeshesByUuid(record.getSelectedMeshes());
    if (targets.empty())
        return kNothingGenerated;
    AreaSlicer *slicer = areaSlicerSource ? areaSlicerSource() : nullptr;
    std::unique_ptr<AreaSlicer> own;
    if (!slicer) {
        own = std::make_unique<AreaSlicer>(m_scene.get());
        slicer = own.get();
    }
    if (!pocket3DHeightMap)
        pocket3DHeightMap = std::make_shared<workarea::Pocket3DHeightMap>();
    slicer->setHeightMapGenerator(pocket3DHeightMap);
    slicer->setObjects(std::move(targets));
    slicer->setGcodeMeshUuidMap(record.getGcodeMeshUuidMap());
    slicer->setOtherToolParams({requests.begin() + 1, requests.end()});
    std::int32_t result = 0;
    const AreaSlicer::MeshUuidMap names = slicer->generatePocket3D(requests.front(), result);
    // The builder's refusal shares its number with a run that found nothing to machine.
    if (result == toolpath::kInvalidRequest)
        result = kPocket3DRequestInvalid;
    // The slicer must not look for previews taken out here on its next run.
    const std::int32_t answer =
        storeJobResult(record, names, result, slicer->processingTime(), "3D pocket");
    if (answer != 0)
        slicer->setGcodeMeshUuidMap({});
    return answer;
}

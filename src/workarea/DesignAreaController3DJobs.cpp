// The 3D pocket job: one request per tool of the operation, the first leading; the record's
// models and objects taken off the scene for the headless run.
#include "DesignAreaController.h"
#include "internal/FaceSelectionScope.h"

#include "internal/JobFields.h"
#include "internal/ToolRequests.h"

#include <cam/Pocket3DGenerator.h>
#include <platform/Job.h>
#include <slicer/PocketSnapshot.h>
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

std::int32_t DesignAreaController::preparePocket3DOperation(Pocket3DPath &record,
                                                           ShapeOperation &op)
{
    // The regions are found on the faces this operation chose, not on what is picked now.
    const FaceSelectionScope faces(m_scene.get(), record);
    std::vector<PathGenParams> requests;
    if (const std::int32_t refused = pocket3DRequests(record, requests))
        return refused;
    const std::vector<Mesh *> targets = uniqueMeshesByUuid(record.getSelectedMeshes());
    if (targets.empty())
        return kNothingGenerated;
    auto input = std::make_shared<const cam::Pocket3DInput>(slicer::pocket3DInputOf(
        m_scene.get(), targets, requests.front(), {requests.begin() + 1, requests.end()}));
    op.what = "3D pocket";
    op.run = [input](JobContext &job) { return cam::generatePocket3D(*input, job); };
    // The run's codes share numbers with the shared stop and failure: its own tell them.
    op.stoppedAnswer = cam::kPocketStopped;
    op.failedAnswer = cam::kPocketFailed;
    op.reviewed = [](std::int32_t answer, const cam::OperationResult &) {
        return answer == toolpath::kInvalidRequest ? std::int32_t(kPocket3DRequestInvalid)
                                                   : answer;
    };
    return 0;
}

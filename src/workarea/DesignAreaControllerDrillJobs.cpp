// The drilling jobs' requests and the 3D drilling at the holes of the selected faces of solid
// models. The 2D drilling runs as an operation job (DesignAreaControllerShapeJobs.cpp).
#include "DesignAreaController.h"
#include "FaceSelectionScope.h"

#include "internal/JobFields.h"

#include <preview/ToolpathBuilder.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <render/primitives/Mesh.h>

using toolpath::PathGenParams;
using workarea::mapSwitch;

namespace {

// The fields both drilling records share, after the tool, depth and safe position.
template <typename Record> void fillDrilling(PathGenParams &p, const Record &record)
{
    cam::applyDrillCycle(p, record);
    workarea::applyMachineFeedLimit(p);
}

} // namespace

std::int32_t DesignAreaController::drill2DRequest(const Drill2DPath &record, PathGenParams &p)
{
    return cam::drill2DRequest(record, ProjectManager::instance()->projectData().machine, p);
}

std::int32_t DesignAreaController::drill3DRequest(const Drill3DPath &record, PathGenParams &p)
{
    const QList<Tool *> tools = record.getTools();
    if (tools.isEmpty() || !tools.front())
        return kNoTool;
    p = withDepthAndSafePosition(makeToolParams(*tools.front()), record);
    p.enableStartPosition = record.enablestartposition;
    p.offset = static_cast<float>(record.offset);
    fillDrilling(p, record);
    return 0;
}

std::int32_t DesignAreaController::assembleDrill3DJob(Drill3DPath &record)
{
    return runShapeOperation(record);
}

#pragma once

#include "StageRecords.h"

#include "../collision/MeshCollisionGeometry.h"
#include "../radial/PlannerMesh.h"

#include <array>
#include <string>

class JobContext;

namespace fouraxis {

// What the rough stage fixes for the whole job: the planning frame (rotation by columns,
// then translation; the rotary axis on planning Z), the stock radius it planned with and the
// program it wrote.
struct RoughStageResult
{
    PlanningTransform frame = identityPlanningTransform();
    float stockRadius = 0; // mm
    std::string programPath;
};

// Checks the stock against the part, fills the radial planner's request from the job's
// values, plans the roughing and writes "coarse.gcode" into stageFolder (made with its
// parents). Throws std::invalid_argument for bad records or a stock smaller than the part
// ("毛坯半径小于模型最大径向尺寸"), std::runtime_error "粗加工未生成刀路" when nothing was
// planned, and what the planner and its writer throw. With a job: its progress and Stop.
RoughStageResult runFourAxisRoughStage(const PlannerMesh &mesh, const std::array<float, 3> &axis,
                                       float layerHeight, const RestParams &rest,
                                       const ToolShape &finishTool, const std::string &stageFolder,
                                       JobContext *job = nullptr);

// The part's largest distance from the middle of its extent across the axis (0 for none).
double radialSizeAcross(const std::vector<std::array<float, 3>> &vertices,
                        const std::array<float, 3> &axis);

} // namespace fouraxis

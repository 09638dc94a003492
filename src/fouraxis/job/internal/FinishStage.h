#pragma once

#include "../StageRecords.h"

#include "../../collision/MeshCollisionGeometry.h"
#include "../../finish/internal/ClosedMdsFinishWriter.h"
#include "../../layer_planner/SlicePlannerRecords.h"
#include "../../layers/CombinedMds.h"

#include <array>
#include <string>
#include <vector>

class JobContext;

namespace fouraxis {

// What the finish stage hands the job: its program as blocks and the connected layers it was
// written from.
struct FinishStageResult
{
    StageProgram program;
    CombinedMds mds;
    FinishExportStats stats;
};

// The layer planner's MDS as the combined result's planner record: the frame, one record of
// contact items per planning layer (one section per contour, one item per atom) and its
// segments as paths. A segment proven against the mesh marks its path as needing no check.
PlannerMdsResult plannerMdsResultOf(const layerplanner::SlicedMeshPlan &plan);

// Plans the finish tool layer by layer along the slices' axis in the job's planning frame:
// the tool's profile of every layer, its connected boundary and largest loop, the closed-
// backbone MDS (with the safe-contour detours for untapered tools), the bridge clean-up (a
// tapered tool kept clear of the contours with its shank's radius), the
// connections, and the checked program. The part's collision geometry is built for every
// tool, so every program is proven against the mesh. Throws std::runtime_error "精加工切片为空"
// for slices without a layer, "闭合MDS没有生成有效材料边界" when no boundary results,
// "闭合MDS没有生成可导出的刀路" when nothing can be written, and what the planner and the writer
// throw; JobCancelled once the job is stopped. Diagnostics go to standard error.
FinishStageResult runFourAxisFinishStage(const SliceSet &slices,
                                         const std::vector<MeshTriangle> &triangles,
                                         const FinishParams &params,
                                         const PlanningTransform &frame, float bridgeWidth,
                                         float manualSafetyRadius, JobContext *job = nullptr);

} // namespace fouraxis

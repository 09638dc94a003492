#pragma once

#include "../StageRecords.h"

#include "../../collision/MeshCollisionGeometry.h"
#include "../../combine/internal/StageProgram.h"
#include "../../dexel/internal/CylindricalDexelField.h"
#include "../../middle/ResidualRegions.h"
#include "../../middletool/ConnectedPath.h"
#include "../../middletool/internal/MiddleToolPlan.h"
#include "../../radial/PlannerRecords.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class JobContext;

namespace fouraxis {

// What the middle stage hands the job: its program as blocks (empty when the rough tool left
// nothing the middle tool can reach), the phase times in seconds and the connected path with
// its link counts.
struct MiddleStageResult
{
    StageProgram program;
    double restRegionSeconds = 0;
    double plannerSeconds = 0;
    double safetySeconds = 0;
    double groupingSeconds = 0;
    double restContourSeconds = 0;
    double connectionSeconds = 0;
    double writingSeconds = 0;
    double totalSeconds = 0;
    middletool::MiddleConnectionResult connection;
    // Per middle layer, where the stage found rest: where its cuts may go.
    ResidualRegionSet restRegions;
};

// The result to return when there is nothing to mill: no program, the line saying T2 is
// skipped on standard error, the total time since start.
MiddleStageResult skipRestMilling(const MiddleStageResult &sofar,
                                  std::chrono::steady_clock::time_point start);

// The slice-safety step as the stage calls it: plan, tool radius, reach, separate-base flag.
using MiddleSliceSafetyStep = std::function<middletool::MiddleToolPlan(
    radial::PlannerResult, float, float, bool, JobContext *)>;

// Throws std::runtime_error, naming the three counts, when the slice safety found a base
// contour or a bridge that collides; unsafe expanded paths alone pass, their rest is dropped.
void refuseUnsafeMiddleSlices(const middletool::MiddleToolPlan &safe);

// Mills with the middle tool what roughing left where the rough tool cannot reach: boundary A
// and the rest regions of the middle slices, planner C's loops on the layers holding rest,
// their slice safety, rest contours, regions and connection, and the program, all in the job's
// planning frame. Throws std::invalid_argument for bad rest values, std::runtime_error for a
// base-contour or bridge collision of the middle slices and what the planners throw;
// JobCancelled once the job is stopped. Diagnostics go to standard error. Without a safety
// step, middletool::planMiddleSliceSafety. With a diagnostics folder in `rest` it also writes
// there, each whole and owner-only: the slice safety's findings (bridge_safety.csv,
// offset_safety.csv, middle_offsets.csv, also when they stop the stage), the rest contours and
// intersections of stage 3 (rest_contours.csv, middle_intersections.csv), the regions
// (middle_regions.csv) and the connected path (middle_connected.csv), the files the stages run
// from files read; given the stock the roughing left, also each slice's rest contours at its
// nearest level of that stock (three_slice_rest.csv).
MiddleStageResult runFourAxisMiddleStage(const std::vector<MeshTriangle> &triangles,
                                         const SliceSet &slices, const FinishParams &finish,
                                         const RestParams &rest, const PlanningTransform &frame,
                                         float bridgeWidth, JobContext *job = nullptr,
                                         const MiddleSliceSafetyStep &safety = {},
                                         const CylindricalDexelField *roughStock = nullptr);

} // namespace fouraxis

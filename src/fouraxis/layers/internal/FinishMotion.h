#pragma once

#include "../../collision/MeshCollisionGeometry.h"
#include "../../collision/ToolBody.h"
#include "../../collision/ToolPose.h"

#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis {

// Sub-steps of a finish move from start to end turning by turn radians: at most 2 degrees
// each and a chord deviation within tolerance (mm); only the planar parts of the points count.
int finishStepCount(const double start[3], const double end[3], double turn, double tolerance);

// The written machine target at t of a finish move from start (axis angle a0) turning by
// turn, with A0 the accumulated A (radians) at the start: the tool centre moves linearly when
// linear is set, else along the cutter-aware rotary interpolation. Rounded to 0.00001.
MachinePose nominalMachineTarget(const ToolBody &tool, const double start[3], const double end[3],
                                 double a0, double turn, double accumulatedA, double t,
                                 bool linear);

// What the nominal motions of a finish program were proved to be.
enum FinishSweepCode : std::uint8_t
{
    FinishNotProved = 0,
    FinishContinuousClear = 1,
    FinishSampledClear = 2,
    FinishNotChecked = 3, // FAST: left to the slice planning
};

struct FinishSweepCheckContext
{
    const MeshCollisionGeometry &geometry;
    const ToolBody &tool;
    bool fast = false;
    const std::vector<std::uint8_t> &continuous; // per target
    const std::vector<std::uint8_t> &check;      // per target
};

// One code per target for the move from its predecessor (the first from itself), checked on
// the OpenMP team, each into its own slot. Throws std::invalid_argument when the counts
// differ and std::runtime_error naming the layer and motion when an end of a move collides;
// JobCancelled once the job is cancelled.
std::vector<std::uint8_t> runFinishSweepChecks(const std::vector<MachinePose> &targets,
                                               const std::vector<std::int32_t> &layers,
                                               const FinishSweepCheckContext &context,
                                               JobContext *job = nullptr);

} // namespace fouraxis

#pragma once

#include "../MeshCollisionGeometry.h"
#include "../ToolBody.h"
#include "../ToolPose.h"

#include <cstdint>

namespace fouraxis {

// SweepClear and SweepSampledClear are passes; callers use 4 for a move they skipped.
enum SweepStatus : std::int32_t
{
    SweepClear = 0,        // proven free of contact
    SweepCollision = 1,    // a contact was found
    SweepUndecided = 2,    // the proof ran out of evaluations or depth, or turns over half a turn
    SweepSampledClear = 3, // no contact at the samples of the sampled check
};

struct SweepCheckResult
{
    std::int32_t status = SweepUndecided;
    bool endpointCollision = false; // one of the two end poses itself touches
    // Midpoint evaluations of the proof, the sample count or failing sample of the sampled
    // check, or 0.
    std::int64_t count = 0;
};

// Proves the linear XYZA move from p0 to p1 (A not unwrapped) clear of the model by the tool
// grown by the clearance, finds it in contact, or gives up after budget evaluations. Throws
// std::invalid_argument "Invalid sweep clearance" for a negative or non-finite clearance.
SweepCheckResult checkSweepClearance(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                     const MachinePose &p0, const MachinePose &p1,
                                     std::uint64_t budget, double clearance);

// checkSweepClearance with the pose check of p0 left out when startClear: for a caller that
// found p0 clear at this clearance already, as the end of the move before.
SweepCheckResult checkSweepClearanceFrom(const MeshCollisionGeometry &geometry,
                                         const ToolBody &tool, const MachinePose &p0,
                                         const MachinePose &p1, std::uint64_t budget, double c,
                                         bool startClear);

// checkSweepClearance at clearance 0 reports SweepClear.
bool isSweepClear(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                  const MachinePose &p0, const MachinePose &p1, std::uint64_t budget);

// A move between two planning poses whose axis turns the shorter way about the rotary axis,
// optionally pivoting about the ball centre of a tapered ball; true only when proven clear.
bool checkPlanningPoseSweep(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                            const PlanningToolPose &p0, const PlanningToolPose &p1, bool pivot,
                            std::uint64_t budget);

// The straight move of the tip from p0 to tip1 at p0's orientation, decided exactly by
// sweeping each triangle into a prism against the tool. True when free of contact.
bool checkTranslationSweep(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                           const PlanningToolPose &p0, const double tip1[3], double clearance);

// At most 127 interior samples with exact fallbacks for tiny moves: SweepCollision or
// SweepSampledClear.
SweepCheckResult checkSweepSampled(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                   const MachinePose &p0, const MachinePose &p1);

// The linear machine move at parameter s in [0, 1], in the planning frame.
PlanningToolPose interpolateMachineMove(const MachinePose &p0, const MachinePose &p1, double s);

// The tip between two planning poses at parameter s for the given current axis; a tapered
// ball of taper mode 1 moves its ball centre linearly instead of its tip.
void interpolateToolTip(const ToolBody &tool, const double tip0[3], const double axis0[3],
                        const double tip1[3], const double axis1[3], const double axis[3], double s,
                        double out[3]);

} // namespace fouraxis

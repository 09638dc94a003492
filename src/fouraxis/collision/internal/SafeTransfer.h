#pragma once

#include "../MeshCollisionGeometry.h"
#include "../ToolBody.h"
#include "../ToolPose.h"

#include <vector>

namespace fouraxis {

// A transfer between two tool poses, both ends included; empty when none was found.
struct TransferPath
{
    std::vector<PlanningToolPose> poses;
    double lift = 0; // mm; 0 for a motion without lift
};

// Searches a short transfer from p0 to p1 (horizontal unit axes) that is safe as written to a
// program: the straight move, then bumps of growing lift up to maxLift away from the model
// along the lift directions a and b (both written back normalised). Empty when the tips lie
// farther apart than maxDistance, the axis turns more than 120 degrees or nothing is safe.
TransferPath planSafeTransfer(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                              const PlanningToolPose &p0, const PlanningToolPose &p1, double a[3],
                              double b[3], double maxLift, double maxDistance,
                              bool trustedEndpoints);

// True when the poses, joined by linear XYZA moves of their rounded machine poses, keep clear
// of the model at every emitted pose and every move's middle.
bool validateTransferPath(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                          const std::vector<PlanningToolPose> &poses);

// The XY part of d normalised, or the fallback normalised when that part is too short.
void planarLiftDirection(const double d[3], const double fallback[3], double out[3]);

} // namespace fouraxis

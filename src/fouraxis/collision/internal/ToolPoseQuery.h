#pragma once

#include "../MeshCollisionGeometry.h"
#include "../ToolBody.h"
#include "../ToolPose.h"

namespace fouraxis {

// The contact depth below which a touch does not count, in mm, as every check passes it.
constexpr double kContactTolerance = 0.0001;

// True when the tool body at the pose, grown by the clearance c (mm, >= 0), touches any
// triangle of the geometry by more than the tolerance. Exact for the body, not sampled. Any
// thread.
bool toolPoseCollides(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                      const PlanningToolPose &pose, double clearance,
                      double tolerance = kContactTolerance);

// The geometry and tool a program's checks share.
struct MachinePoseContext
{
    const MeshCollisionGeometry &geometry;
    const ToolBody &tool;
};

// toolPoseCollides of the mapped machine pose, with the quick answer "clear" for a tip above
// the axis that lies farther from it than the model and the tool's widest part can reach.
bool machinePoseCollides(const MachinePoseContext &context, const MachinePose &pose,
                         double clearance);

} // namespace fouraxis

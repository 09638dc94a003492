#pragma once

#include "../ConnectedPath.h"
#include "MiddleCollisionModel.h"

#include "../../collision/ToolPose.h"

#include <cstdint>

namespace fouraxis::middletool {

// The planning point, rounded to 6 decimals, as the machine pose at A = a (radians): X the
// planning z, Y and Z the planning x and y turned by a; each value rounded to 5 decimals.
MachinePose planningToMachinePose(const Point3d &point, double a);

// Whether the machine move from a to b with both heights set to h keeps 0.2001 mm off the
// model, as proven by the shared sweep check.
bool isTransferClearAt(const MeshCollisionGeometry &geometry, const tridexel::CutterShape &tool,
                       MachinePose a, MachinePose b, double h);

struct ShortRetractTrial
{
    bool success = false;
    Point3d retractPoint{};
    Point3d approachPoint{};
    bool rapidRetract = false;
    bool rapidApproach = false;
    double length = 0; // mm of machine X, Y, Z
};

// The lowest machine height (within 0.25 mm) at which the tool turns from the exit (E, e) to
// the entry (P, d) clear of the model, every move of the route proven by the sweep check. No
// route when A would turn more than 2 degrees (one block of the program).
ShortRetractTrial tryShortRetract(const MeshCollisionGeometry &geometry,
                                  const tridexel::CutterShape &tool, const Point3d &E,
                                  const Point3d &e, const Point3d &P, const Point3d &d,
                                  double safeRadius);

// The ids a transfer carries: the retract those of the previous path, the rest the next's,
// all with the next region's direction group.
struct TransferEnds
{
    std::int32_t fromRegion = 0;
    std::int32_t group = 0;
    std::int32_t fromLayer = 0;
    std::int32_t fromPass = 0;
    Point3d exit{};
    Point3d exitDirection{1, 0, 0};
    std::int32_t toRegion = 0;
    std::int32_t toLayer = 0;
    std::int32_t toPass = 0;
    Point3d entry{};
    Point3d entryDirection{1, 0, 0};
};

// Leaves a path along its tool direction and enters the next along its own: by a proven short
// retract when allowed and shorter, else over the safe cylinder in steps of at most 5
// degrees. Appends the moves and counts the transfer. Throws std::runtime_error when a
// retract or approach to the cylinder would be longer than the tool.
void transferBetweenPaths(const TransferEnds &ends, const MiddleCollisionModel &model,
                          const MiddleConnectionSettings &settings, MiddleConnectionResult &result);

} // namespace fouraxis::middletool

#pragma once

#include "../MeshCollisionGeometry.h"
#include "../ToolBody.h"
#include "../ToolPose.h"

#include <cstdint>
#include <vector>

namespace fouraxis {

// A pose of the finish toolpath in the planning frame. retract: the move arriving here is a
// retract, interpolated linearly. The machine height of a point is position . direction.
struct FinishPathPoint
{
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 1, 0}; // unit, horizontal
    std::uint8_t retract = 0;
    std::int32_t tag = 0;
    std::uint8_t marker[2] = {0, 0};
};

struct RetractRunCounts
{
    std::uint64_t direct = 0;   // runs replaced by a direct link
    std::uint64_t lowered = 0;  // runs replaced by a lowered lift
    std::uint64_t original = 0; // runs left as they were
};

// The rounded machine pose of a point, A from its direction.
MachinePose machinePoseFromPathPoint(const FinishPathPoint &point);

// Splits the move from start to end into linear four-axis moves within the chord tolerance
// (0.009 mm into a retract point), adds their machine XYZ lengths to length and answers true
// when every one is proven clear (and, with poseCheck, every pose clear).
bool checkPathPointTransfer(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                            const FinishPathPoint &start, const FinishPathPoint &end,
                            double chordTolerance, double &length, bool poseCheck);

// Replaces each run of retract moves inside the path (never one touching either end) by a
// direct link or a lowered lift when that is proven clear and shorter. Runs are checked on the
// OpenMP team; the first error of any is rethrown with the path left as it was.
RetractRunCounts shortenRetractRuns(std::vector<FinishPathPoint> &path,
                                    const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                    double chordTolerance);

} // namespace fouraxis

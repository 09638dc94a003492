#pragma once

#include "../collision/MeshCollisionGeometry.h"
#include "../collision/ToolBody.h"
#include "../collision/ToolPose.h"

#include <cstdint>
#include <functional>

namespace fouraxis::detail {

// The state of one proof: evaluations so far and whether it ran out of budget or depth.
struct CertifyState
{
    std::uint64_t budget = 0;
    std::uint64_t count = 0;
    bool undecided = false;
};

using MotionModel = std::function<PlanningToolPose(double)>;

// Proves [a, b] of the motion clear at clearance c by midpoint tests grown by the certified
// motion bound 2 Rref sin(|turn| (b - a) / 4) + chord (b - a) / 2, bisecting to depth 23.
bool certifySweepInterval(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                          const MotionModel &motion, double referenceRadius, double chord,
                          double turn, double c, CertifyState &state, double a, double b,
                          int depth);

// certifySweepInterval over [0, 1] from depth 0 with a fresh state of the budget: the same
// answer, sooner where the tree of midpoints touching the grown body alone outgrows it.
bool certifyMove(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                 const MotionModel &motion, double referenceRadius, double chord, double turn,
                 double c, std::uint64_t budget);

double subintervalMotionBound(double referenceRadius, double chord, double turn, double a,
                              double b);

} // namespace fouraxis::detail

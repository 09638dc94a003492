#pragma once

#include "../../collision/MeshCollisionGeometry.h"
#include "../../collision/internal/SweepChecks.h"
#include "../../collision/ToolBody.h"
#include "../../collision/ToolPose.h"

#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis {

// The moves between consecutive poses of a run, each certified by checkSweepClearance.
struct SweepCertificationRequest
{
    std::vector<MachinePose> poses;
    std::uint64_t budget = 1024;
    double clearance = 0;
};

struct SweepCertificationResult
{
    std::vector<SweepCheckResult> moves; // one per consecutive pair
    std::uint64_t firstFailure = 0;      // index of the first move not SweepClear, else size
    bool allClear() const { return firstFailure == moves.size(); }
};

// Certifies every move on OpenMP workers; each move's answer is its own, so the result does
// not depend on the number of threads. Reports progress to the context and stops with
// JobCancelled when it is cancelled; rethrows the first error of any move. Runs on the
// calling thread's team; the geometry must outlive the call.
SweepCertificationResult certifySweeps(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                       const SweepCertificationRequest &request,
                                       JobContext &context);

} // namespace fouraxis

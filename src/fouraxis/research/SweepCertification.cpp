/*
 * Checks the tool's clearance between consecutive poses in parallel, then scans the results in
 * order for the first not clear.
 */
#include "internal/SweepCertification.h"

#include "../internal/ParallelItems.h"

#include <platform/Job.h>

namespace fouraxis {

SweepCertificationResult certifySweeps(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                       const SweepCertificationRequest &request,
                                       JobContext &context)
{
    validateToolBody(tool);
    SweepCertificationResult result;
    // Without the guard an empty pose list would wrap size() - 1 round to a huge count.
    const std::size_t moves = request.poses.size() < 2 ? 0 : request.poses.size() - 1;
    result.moves.assign(moves, SweepCheckResult{});
    // Each k writes only its own preallocated slot.
    detail::parallelItems(moves, &context, 1, [&](std::size_t k) {
        result.moves[k] =
            checkSweepClearance(geometry, tool, request.poses[k], request.poses[k + 1],
                                request.budget, request.clearance);
    });
    // Stays at the move count, 3 for 4 poses, when no move fails.
    result.firstFailure = moves;
    for (std::size_t k = 0; k < moves; ++k) {
        if (result.moves[k].status != SweepClear) {
            result.firstFailure = k;
            break;
        }
    }
    return result;
}

} // namespace fouraxis

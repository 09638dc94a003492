/*
 * Checks each move between neighbouring poses in parallel, then finds the first one whose status
 * is not SweepClear. Each iteration writes only its own slot of the results, so the slots need no
 * lock; the stop flag, the progress count and the first exception are shared. A cancel or an
 * exception makes the remaining iterations fall through, and a result is returned only when
 * neither happened.
 */
#include "SweepCertification.h"

#include <platform/Job.h>

#include <atomic>
#include <exception>
#include <mutex>

#include <omp.h>

namespace fouraxis {

SweepCertificationResult certifySweeps(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                       const SweepCertificationRequest &request,
                                       JobContext &context)
{
    validateToolBody(tool);
    SweepCertificationResult result;
    const std::size_t moves = request.poses.size() < 2 ? 0 : request.poses.size() - 1;
    result.moves.assign(moves, SweepCheckResult{});
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> done{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto count = static_cast<std::int64_t>(moves);
    // Every move asks for the cancel; progress goes out from the team's first thread only, so
    // the owner is not flooded.
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int64_t i = 0; i < count; ++i) {
        if (stop.load(std::memory_order_relaxed))
            continue;
        if (context.cancelled()) {
            stop = true;
            continue;
        }
        if (omp_get_thread_num() == 0)
            context.progress(double(done.load()) / double(count));
        // An exception must not leave the parallel region, so the first one is kept and rethrown
        // after the loop.
        try {
            const auto k = static_cast<std::size_t>(i);
            result.moves[k] =
                checkSweepClearance(geometry, tool, request.poses[k], request.poses[k + 1],
                                    request.budget, request.clearance);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
        ++done;
    }
    // A failure sets stop too, so it is tested first; otherwise it would come out as a cancel.
    if (failure)
        std::rethrow_exception(failure);
    if (stop || context.cancelled())
        throw JobCancelled();
    context.progress(1.0);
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

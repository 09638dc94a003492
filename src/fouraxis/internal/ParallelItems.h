#pragma once

#include <platform/Job.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>

#include <omp.h>

namespace fouraxis::detail {

// Serialises the lines workers write to a shared stream. A mutex rather than an OpenMP
// critical: with a tool attached to libomp (the thread sanitizer's Archer) a critical on a
// thread that the program started itself, such as a job's worker, crashes in libomp.
inline std::mutex &workerLinesMutex()
{
    static std::mutex lines;
    return lines;
}

// What happens to the items not yet started once one throws.
enum class AfterFailure
{
    SkipRest, // the call fails anyway, so spare the work
    RunRest,  // every item still runs: costs vary widely and none depends on another
    // Items after the lowest failing one are spared and the lowest one's error comes out, so
    // which error the caller sees does not hang on the thread count.
    SkipLater,
};

// Runs body(i) for every i below count on the OpenMP team in dynamic chunks of `chunk`; each
// item writes only its own slot, so the output does not hang on the thread count. With a job,
// every item asks for the cancel first and the team's first thread alone reports progress,
// so the owner is not flooded. Afterwards the first error is rethrown, then JobCancelled if
// the job was cancelled; else the job hears 1.0.
template <typename Body>
void parallelItems(std::size_t count, JobContext *job, int chunk, Body &&body,
                   AfterFailure afterFailure = AfterFailure::SkipRest)
{
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> lowestFailure{count};
    std::atomic<std::size_t> done{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto n = static_cast<std::int64_t>(count);
    const bool skipRest = afterFailure == AfterFailure::SkipRest;
#pragma omp parallel for schedule(dynamic, chunk)
    for (std::int64_t i = 0; i < n; ++i) {
        if (stop.load(std::memory_order_relaxed))
            continue;
        if (afterFailure == AfterFailure::SkipLater &&
            static_cast<std::size_t>(i) > lowestFailure.load(std::memory_order_relaxed))
            continue;
        if (job && job->cancelled()) {
            stop = true;
            continue;
        }
        try {
            body(static_cast<std::size_t>(i));
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (afterFailure == AfterFailure::SkipLater) {
                if (static_cast<std::size_t>(i) < lowestFailure) {
                    lowestFailure = static_cast<std::size_t>(i);
                    failure = std::current_exception();
                }
            } else if (!failure) {
                failure = std::current_exception();
            }
            if (skipRest)
                stop = true;
        }
        const std::size_t finished = ++done;
        if (job && omp_get_thread_num() == 0)
            job->progress(double(finished) / double(count));
    }
    if (failure)
        std::rethrow_exception(failure);
    if (stop || (job && job->cancelled()))
        throw JobCancelled();
    if (job)
        job->progress(1.0);
}

} // namespace fouraxis::detail

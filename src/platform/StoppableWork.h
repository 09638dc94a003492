#pragma once

// One long call that cannot look at Stop itself (a clipper union of a large part's triangles,
// a Voronoi diagram, OpenCL's device search take seconds) run so that the job still ends
// within a moment of Stop: the call runs on a thread of its own while the job's Stop is read
// every 20 ms. On Stop the call is left to finish alone: it must own everything it reads and
// writes (capture by value) and must not touch the job, and its result is dropped. Such calls
// are joined when they end or, at the latest, when the program ends, before the libraries
// they run in (a thread pool, the allocator's statics) are torn down. Any thread.

#include "Job.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// Keeps a stopped call's thread until it ends. `finished` tells whether it has; threads seen
// finished are joined at the next hand-over, the rest when the program ends.
void keepUntilEnded(std::thread worker, std::function<bool()> finished);

// Tests hold a call where it starts: the probe runs on the call's thread with its name, just
// before the call. Empty (the default) runs nothing.
void setStoppableProbeForTest(std::function<void(const char *call)> probe);
void probeStoppableCall(const char *call);

namespace stoppable_detail {
inline bool &waiting()
{
    thread_local bool flag = false;
    return flag;
}
// The job's Stop, read marked for inStoppableWait().
inline bool stopRead(const JobContext &job)
{
    waiting() = true;
    const bool stopped = job.cancelled();
    waiting() = false;
    return stopped;
}
} // namespace stoppable_detail

// True on a thread while it reads its job's Stop for a call run aside, before the call and
// while waiting for it: those reads come as often as the clock says, so tests counting where a
// computation reads Stop leave them out.
inline bool inStoppableWait()
{
    return stoppable_detail::waiting();
}

// work() on its own thread; its value, or what it threw. JobCancelled when the job is stopped
// first. Without a job the call runs on this thread. `call` names it for the probe.
template <typename Work>
auto runStoppable(const JobContext *job, const char *call, Work work) -> decltype(work())
{
    using Value = decltype(work());
    if (!job) {
        probeStoppableCall(call);
        return work();
    }
    if (stoppable_detail::stopRead(*job))
        throw JobCancelled();
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        std::optional<Value> value;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, call, work = std::move(work)]() mutable {
        std::optional<Value> value;
        std::exception_ptr error;
        try {
            probeStoppableCall(call);
            value.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->finished = true;
        // A stopped call's value goes with its thread, not with the list that keeps it.
        if (!shared->abandoned) {
            shared->value = std::move(value);
            shared->error = error;
        }
        shared->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (!shared->done.wait_for(lock, std::chrono::milliseconds(20),
                                  [&shared] { return shared->finished; })) {
        if (stoppable_detail::stopRead(*job)) {
            // Under the lock it has not ended yet: its value will stay on its own thread.
            shared->abandoned = true;
            lock.unlock();
            // It holds its own copies and the shared state: nothing it touches goes away.
            keepUntilEnded(std::move(worker), [shared] {
                const std::lock_guard<std::mutex> held(shared->mutex);
                return shared->finished;
            });
            throw JobCancelled();
        }
    }
    lock.unlock();
    worker.join();
    if (shared->error)
        std::rethrow_exception(shared->error);
    return std::move(*shared->value);
}

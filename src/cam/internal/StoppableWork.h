#pragma once

// One long call that cannot look at Stop itself (a clipper union of a large part's triangles
// takes seconds) run so that the job still ends within a moment of Stop: the call runs on a
// thread of its own while the job's Stop is read every 20 ms. On Stop the call is left to
// finish alone: it must own everything it reads and writes (capture by value), and its result
// is dropped. Such calls are joined when they end or, at the latest, when the program ends,
// before the libraries they run in (a thread pool, the allocator's statics) are torn down.
// Any thread.

#include <platform/Job.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace cam {

// Keeps a stopped call's thread until it ends. `finished` tells whether it has; threads seen
// finished are joined at the next hand-over, the rest when the program ends.
void keepUntilEnded(std::thread worker, std::function<bool()> finished);

// work() on its own thread; its value, or what it threw. JobCancelled when the job is stopped
// first. Without a job the call runs on this thread.
template <typename Work>
auto runStoppable(JobContext *job, Work work) -> decltype(work())
{
    using Value = decltype(work());
    if (!job)
        return work();
    job->throwIfCancelled();
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<Value> value;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, work = std::move(work)]() mutable {
        std::optional<Value> value;
        std::exception_ptr error;
        try {
            value.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->value = std::move(value);
        shared->error = error;
        shared->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (!shared->done.wait_for(lock, std::chrono::milliseconds(20),
                                  [&shared] { return shared->finished; })) {
        if (job->cancelled()) {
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

} // namespace cam

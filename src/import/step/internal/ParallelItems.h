#pragma once

#include <OSD_Parallel.hxx>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

// Runs body(i) for every i below count on OpenCASCADE's threads, the ones its mesher runs on.
// Each item must write only its own results, so the outcome does not hang on the thread count
// or order. checkpoint, when set, is called before each item, one call at a time, from any of
// the threads. Once the checkpoint or an item throws, the items not yet begun are skipped, and
// the first exception is rethrown here after the others have ended.
template <typename Body>
void forEachItemInParallel(int count, const std::function<void()> &checkpoint, const Body &body)
{
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex lock;
    const auto fail = [&] {
        const std::lock_guard<std::mutex> guard(lock);
        if (!failure)
            failure = std::current_exception();
        stop = true;
    };
    OSD_Parallel::For(0, count, [&](int i) {
        if (stop.load(std::memory_order_relaxed))
            return;
        try {
            if (checkpoint) {
                const std::lock_guard<std::mutex> guard(lock);
                if (stop.load(std::memory_order_relaxed))
                    return;
                checkpoint();
            }
            body(i);
        } catch (...) {
            fail();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

#pragma once

// Rows of a grid worked on the hardware's threads, for loops whose rows are independent.

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace fbvh {

// Runs body(row) for rows 0 .. count - 1 on the hardware's threads; each row is independent.
// The first throw (Stop, read per cell) ends the rows not yet begun and is thrown again here
// once the workers end.
template <typename Body> inline void forEachRowInParallel(int count, Body &&body)
{
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, count));
    if (threads <= 1) {
        for (int r = 0; r < count; ++r)
            body(r);
        return;
    }
    std::atomic<bool> failed{false};
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads));
    for (int k = 0; k < threads; ++k)
        pool.emplace_back([&] {
            try {
                for (int r = next++; r < count && !failed.load(); r = next++)
                    body(r);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failed.exchange(true))
                    failure = std::current_exception();
            }
        });
    for (std::thread &t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace fbvh

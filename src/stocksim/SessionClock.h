#pragma once

#include "StocksimExport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace stocksim {

// The time a milling session paces itself by. Tests give a session a clock of their own so
// that pacing never waits on wall time; waits still end at once on their wake-up events.
class STOCKSIM_EXPORT SessionClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~SessionClock();
    virtual TimePoint now() = 0;
    // Waits on condition (lock held, as condition variables take it) until done() is true or
    // this clock reaches deadline. Called on the simulation thread.
    virtual void waitUntil(std::condition_variable &condition, std::unique_lock<std::mutex> &lock,
                           TimePoint deadline, const std::function<bool()> &done) = 0;
};

// The monotonic system clock.
class STOCKSIM_EXPORT SteadySessionClock final : public SessionClock
{
public:
    TimePoint now() override;
    void waitUntil(std::condition_variable &condition, std::unique_lock<std::mutex> &lock,
                   TimePoint deadline, const std::function<bool()> &done) override;
};

} // namespace stocksim

/*
 * Backs the session clock with the steady clock, so time never runs backwards, and leaves waits to
 * the condition variable, which rechecks done after each wake-up.
 */
#include "SessionClock.h"

namespace stocksim {

SessionClock::~SessionClock() = default;

SessionClock::TimePoint SteadySessionClock::now()
{
    return std::chrono::steady_clock::now();
}

void SteadySessionClock::waitUntil(std::condition_variable &condition,
                                   std::unique_lock<std::mutex> &lock, TimePoint deadline,
                                   const std::function<bool()> &done)
{
    condition.wait_until(lock, deadline, done);
}

} // namespace stocksim

#pragma once

// A session clock for tests, header only.

#include <stocksim/SessionClock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace stocksim::test {

// Time that passes only when the session waits: a wait that nobody ends takes the clock to
// its deadline at once, so pacing and the end-of-run wait cost no wall time.
class SteppingClock final : public SessionClock
{
public:
    TimePoint now() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void waitUntil(std::condition_variable &condition, std::unique_lock<std::mutex> &lock,
                   TimePoint deadline, const std::function<bool()> &done) override
    {
        if (done())
            return;
        // The slices only let a test that lets the clock go on be seen.
        for (;;) {
            const long long at = standsAtMs;
            const TimePoint stand{std::chrono::milliseconds(at)};
            if (at < 0 || deadline <= stand)
                break;
            {
                const std::lock_guard<std::mutex> guard(m_mutex);
                m_now = std::max(m_now, stand);
            }
            if (condition.wait_for(lock, std::chrono::milliseconds(1), done))
                return;
        }
        condition.wait_for(lock, std::chrono::microseconds(200), done);
        if (done() || held)
            return;
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_now = std::max(m_now, deadline);
    }

    // While held, time stands still: the session's waits return without reaching their
    // deadlines, so nothing it waits for runs out while the test has not looked yet.
    std::atomic<bool> held{false};
    // From this time on (milliseconds from the clock's start; negative: never) time stands
    // still and the session's waits last until what they wait for comes (a Stop, a pause): a
    // paced run goes no further.
    std::atomic<long long> standsAtMs{-1};

private:
    std::mutex m_mutex;
    TimePoint m_now{};
};

} // namespace stocksim::test

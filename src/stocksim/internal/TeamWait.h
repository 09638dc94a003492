#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace stocksim::sweep {

// The threads of one parallel region waiting for each other between the phases of a step, and
// once more before the region ends. The runtime's own waits put a thread to sleep at once under
// a sleeping wait policy, and waking sleeping threads costs tens of microseconds, more than
// most phases of a step take; the team's waits spin instead, briefly, as its threads come
// within microseconds of each other. A wait that lasts longer blocks until the last thread
// wakes it, so a busy machine's processors go to the thread still at work.
class TeamWait
{
public:
    // Returns once team threads have called it in this round; every thread of the team calls
    // it with the same team.
    void arrive(int team)
    {
        const unsigned round = m_round.load(std::memory_order_acquire);
        if (m_arrived.fetch_add(1, std::memory_order_acq_rel) + 1 >= team) {
            m_arrived.store(0, std::memory_order_relaxed);
            {
                // Under the lock: a waiter between its check and its sleep cannot miss it.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_round.store(round + 1, std::memory_order_release);
            }
            m_woken.notify_all();
            return;
        }
        const auto passed = [&] { return m_round.load(std::memory_order_acquire) != round; };
        const auto since = std::chrono::steady_clock::now();
        for (unsigned spins = 1; !passed(); ++spins) {
            if (spins % 64 != 0) {
                pause();
                continue;
            }
            const auto waited = std::chrono::steady_clock::now() - since;
            if (waited > kLongestWait) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_woken.wait(lock, passed);
                return;
            }
            // Another thread of the team may wait for a processor this one holds.
            if (waited > kLongestSpin)
                std::this_thread::yield();
        }
    }

private:
    static constexpr std::chrono::microseconds kLongestSpin{50};
    static constexpr std::chrono::microseconds kLongestWait{300};

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    std::atomic<int> m_arrived{0};
    std::atomic<unsigned> m_round{0};
    std::mutex m_mutex;
    std::condition_variable m_woken;
};

} // namespace stocksim::sweep

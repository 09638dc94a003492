#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace stocksim::sweep {

// The threads of one parallel region waiting for each other between the phases of a step, and
// once more before the region ends. The runtime's own waits put a thread to sleep at once under
// a sleeping wait policy, and waking sleeping threads costs tens of microseconds, more than
// most phases of a step take; the team's waits spin instead, briefly, as its threads come
// within microseconds of each other. A wait that lasts goes over to short sleeps.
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
            m_round.store(round + 1, std::memory_order_release);
            return;
        }
        std::chrono::steady_clock::time_point since{};
        for (unsigned spins = 0; m_round.load(std::memory_order_acquire) == round; ++spins) {
            if (spins < kSpins) {
                pause();
                continue;
            }
            // Another thread of the team may wait for a processor this one holds.
            const auto now = std::chrono::steady_clock::now();
            if (spins == kSpins)
                since = now;
            if (now - since < kLongest)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

private:
    static constexpr unsigned kSpins = 2000;
    static constexpr std::chrono::microseconds kLongest{200};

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
};

} // namespace stocksim::sweep

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace stocksim::sweep {

// The threads of one parallel region waiting between the phases of a step for the work before
// (or for each other), and once more before the region ends. The runtime's own waits put a
// thread to sleep at once under a sleeping wait policy, and waking sleeping threads costs tens
// of microseconds, more than most phases of a step take; the team's waits spin instead,
// briefly, as its threads come within microseconds of each other. A wait that lasts longer
// blocks until the last thread wakes it, so a busy machine's processors go to the thread still
// at work.
class TeamWait
{
public:
    // Counts one of the round's total arrivals and returns once all have come; every caller of
    // the round gives the same total.
    void arrive(int total) { waitPast(count(total)); }

    // Counts one of the round's total arrivals and returns at once, with the round: a thread
    // with nothing left to wait for leaves, and a count of pieces of work done, not of
    // threads, lets no thread wait for one that comes after the work is taken.
    unsigned count(int total)
    {
        const unsigned round = m_round.load(std::memory_order_acquire);
        if (m_arrived.fetch_add(1, std::memory_order_acq_rel) + 1 >= total) {
            m_arrived.store(0, std::memory_order_relaxed);
            {
                // Under the lock: a waiter between its check and its sleep cannot miss it.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_round.store(round + 1, std::memory_order_release);
            }
            m_woken.notify_all();
        }
        return round;
    }

    // The end of a region's work: the first thread, which goes on after the region, waits until
    // the others are gone, so the runtime's closing barrier finds them there and it goes on at
    // once, not asleep. The others need wait for nothing.
    void leave(bool first, int team)
    {
        if (first)
            arrive(team);
        else
            count(team);
    }

    // Returns once the round has passed; a fresh wait's first round is 0.
    void waitPast(unsigned round)
    {
        const auto passed = [&] { return m_round.load(std::memory_order_acquire) != round; };
        if (passed())
            return;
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

#include "WorkerTeam.h"

#include <algorithm>
#include <exception>

namespace DexelNS::internal {
namespace {

constexpr int kSpins = 1 << 16;

inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

WorkerTeam::~WorkerTeam()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void WorkerTeam::run(int count, const std::function<void()> &work)
{
    while (int(m_threads.size()) < count - 1) {
        try {
            m_threads.emplace_back([this] { serve(); });
        } catch (const std::exception &) {
            break;
        }
    }
    const int helpers = std::min(count - 1, int(m_threads.size()));
    if (helpers <= 0) {
        work();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_work = &work;
        m_wanted = helpers;
        m_joined = 0;
        m_finished.store(0, std::memory_order_relaxed);
        ++m_run;
    }
    m_wake.notify_all();
    work();
    int joined = 0;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Threads that have not joined yet would find no pieces left: they need not join.
        m_wanted = m_joined;
        joined = m_joined;
    }
    // Those that joined are awake and near the end of their pieces: waiting for them asleep
    // would cost a wake of this thread as well.
    for (int spins = 0; m_finished.load(std::memory_order_acquire) != joined; ++spins) {
        // A yield on a busy machine may hand the core away for a whole time slice.
        if (spins < kSpins)
            pause();
        else
            std::this_thread::yield();
    }
    const std::lock_guard<std::mutex> lock(m_lock);
    m_work = nullptr;
}

void WorkerTeam::serve()
{
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_run != seen && m_joined < m_wanted); });
        if (m_stop)
            return;
        seen = m_run;
        ++m_joined;
        const std::function<void()> &work = *m_work;
        lock.unlock();
        work();
        m_finished.fetch_add(1, std::memory_order_release);
        lock.lock();
    }
}

} // namespace DexelNS::internal

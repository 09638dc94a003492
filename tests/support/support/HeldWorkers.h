#pragma once

// Every shared geometry worker held from construction until the object goes, so that whoever
// waits for work handed to them runs it itself. Header only; the programs that use it link the
// geometry area.

#include <geometry/mesh/ThreadPool.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace fenrik::test {

class HeldWorkers
{
public:
    HeldWorkers() : m_pool(geometry::ThreadPool::sharedWorkers())
    {
        std::shared_future<void> released = m_release.get_future().share();
        for (unsigned k = 0; k < m_pool.concurrency(); ++k)
            m_pool.enqueue([this, released] {
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    ++m_held;
                }
                m_changed.notify_all();
                released.wait();
            });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held == m_pool.concurrency(); });
    }
    ~HeldWorkers() { m_release.set_value(); }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;

private:
    std::promise<void> m_release;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_held = 0;
    // Last: its destructor waits for the held tasks while the rest still stands.
    geometry::ThreadPool m_pool;
};

} // namespace fenrik::test

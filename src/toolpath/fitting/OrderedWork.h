#pragma once

#include <geometry/mesh/ThreadPool.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace toolpath {

// Jobs run ahead on the shared helper threads; their results reach one consumer on the calling
// thread in the order the jobs were added. At most `window` results wait unconsumed, so a long
// run keeps only a few jobs' memory at a time. With one thread each job runs and is consumed
// as it is added. An exception of a job comes out of the add or finish that consumes it. On
// destruction the jobs still running are waited for and their results dropped: a job may refer
// to anything that outlives this object, and may read dropped() to end early, as it is set
// before that wait.
template <typename Result>
class OrderedWork
{
public:
    using Consume = std::function<void(Result &)>;

    OrderedWork(unsigned threads, std::size_t window, Consume consume)
        : m_consume(std::move(consume)), m_window(window < 1 ? 1 : window)
    {
        if (threads > 1)
            m_pool = std::make_unique<geometry::ThreadPool>(threads);
    }
    ~OrderedWork() { m_dropped.store(true, std::memory_order_relaxed); }
    OrderedWork(const OrderedWork &) = delete;
    OrderedWork &operator=(const OrderedWork &) = delete;

    // Set once the work is being destroyed (an error or a Stop left it before finish): the
    // results of the jobs still running will not be taken.
    const std::atomic<bool> &dropped() const { return m_dropped; }

    void add(std::function<Result()> job)
    {
        if (!m_pool) {
            Result result = job();
            m_consume(result);
            return;
        }
        if (m_pending.size() >= m_window)
            consumeOldest();
        m_pending.push_back(m_pool->enqueue(std::move(job)));
    }

    void finish()
    {
        while (!m_pending.empty())
            consumeOldest();
    }

private:
    void consumeOldest()
    {
        std::future<Result> next = std::move(m_pending.front());
        m_pending.pop_front();
        Result result = next.get();
        m_consume(result);
    }

    Consume m_consume;
    std::size_t m_window;
    std::atomic<bool> m_dropped{false};
    // Before the futures: destroyed after them, it waits for the jobs still queued or running.
    std::unique_ptr<geometry::ThreadPool> m_pool;
    std::deque<std::future<Result>> m_pending;
};

// The helper threads a large fit may use: as many as the shared workers.
inline unsigned helperThreads()
{
    return geometry::ThreadPool::sharedWorkers();
}

} // namespace toolpath

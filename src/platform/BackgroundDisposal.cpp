/*
 * Frees handed-over objects one at a time on a single worker thread, which the first hand-over
 * starts. The public functions forward to one shared Disposer, whose mutex guards the queue, the
 * stop flag and two running totals, handed over and freed. A waiter compares those totals, so each
 * queued object must raise both exactly once.
 */
#include "BackgroundDisposal.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace BackgroundDisposal {

namespace {

// Each thread has its own copy, so reading it needs no lock; run() sets it on the worker.
thread_local bool t_disposing = false;

class Disposer
{
public:
    ~Disposer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(std::unique_ptr<Held> held)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_thread.joinable()) {
                try {
                    m_thread = std::thread([this] { run(); });
                } catch (const std::system_error &) {
                    // Counted but never freed, it would keep every wait waiting.
                }
            }
            if (m_thread.joinable()) {
                m_queue.push_back(std::move(held));
                ++m_handedOver;
            }
        }
        m_wake.notify_all();
        // Without a thread the caller frees it, as it would have without the disposal.
        held.reset();
    }

    unsigned long long handedOver()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handedOver;
    }

    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Fixes the goal at entry: with 5 handed over and 3 freed, it waits for m_freed to reach
        // 5, even if a sixth arrives meanwhile. A destructor on the disposal thread must not wait
        // here, since its own object counts as freed only after it returns.
        const unsigned long long target = m_handedOver;
        m_idle.wait(lock, [&] { return m_freed >= target; });
    }

private:
    void run()
    {
        t_disposing = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            std::unique_ptr<Held> next = std::move(m_queue.front());
            m_queue.pop_front();
            // The destructor runs unlocked, so other threads can keep adding and it may itself
            // hand over more without deadlocking on m_mutex.
            lock.unlock();
            next.reset();
            lock.lock();
            ++m_freed;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<Held>> m_queue;
    unsigned long long m_handedOver = 0;
    unsigned long long m_freed = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

// Destroyed at exit, after everything handed over is freed: the thread drains the queue
// before it stops.
Disposer &disposer()
{
    static Disposer instance;
    return instance;
}

} // namespace

void handOver(std::unique_ptr<Held> held)
{
    // Null is dropped here, neither counted nor a reason to start the thread.
    if (held)
        disposer().add(std::move(held));
}

void waitUntilIdle()
{
    disposer().waitUntilIdle();
}

bool onDisposalThread()
{
    return t_disposing;
}

unsigned long long handedOverCount()
{
    return disposer().handedOver();
}

} // namespace BackgroundDisposal

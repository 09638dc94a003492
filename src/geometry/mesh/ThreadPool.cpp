#include "ThreadPool.h"

#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <sanitizer/tsan_interface.h>
#define FENRIK_SEE_QT_HANDOVER 1
#endif
#endif

namespace geometry {

namespace {

// Qt's workers take a drainer through locks of their own that a thread sanitizer does not see:
// it is told of the handover, or every task a drainer runs reads as racing with its poster.
#ifdef FENRIK_SEE_QT_HANDOVER
char handover;
void handOver()
{
    __tsan_release(&handover);
}
void takeOver()
{
    __tsan_acquire(&handover);
}
#else
void handOver() {}
void takeOver() {}
#endif

// The processors this process may run on: a process held to two of them (taskset, a
// container's cpuset) that starts a worker for every processor of the machine time-slices
// them, and work begun beside work that settles it is spent for nothing.
unsigned usableProcessors()
{
    unsigned count = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        const unsigned usable = static_cast<unsigned>(CPU_COUNT(&allowed));
        if (usable > 0)
            count = count > 0 ? std::min(count, usable) : usable;
    }
#endif
    return count;
}

unsigned workerCount()
{
    // Read once: pools are made per pass, and the shared workers' count is set once. One for
    // each processor: the board's offsets keep every one of them busy, and a pass that wants
    // fewer (the outer shell's 11) asks its pool for fewer.
    static const unsigned count = std::max(usableProcessors(), 1u);
    return count;
}

// Not QThreadPool::globalInstance: work there may be waiting on ours.
class SharedWorkers : public QThreadPool
{
public:
    SharedWorkers() { setMaxThreadCount(static_cast<int>(workerCount())); }
};

Q_GLOBAL_STATIC(SharedWorkers, sharedWorkersInstance)

} // namespace

struct ThreadPool::State
{
    std::mutex mutex;
    std::condition_variable drained;
    std::deque<std::function<void()>> tasks;
    unsigned limit = 1;
    // Drainers of this queue handed to the shared workers and not yet finished.
    unsigned drainers = 0;
    bool stop = false;
};

ThreadPool::ThreadPool(unsigned threads) : d(std::make_shared<State>())
{
    d->limit = std::clamp(threads, 1u, workerCount());
}

ThreadPool::~ThreadPool()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->stop = true;
    d->drained.wait(lock, [this] { return d->tasks.empty() && d->drainers == 0; });
}

unsigned ThreadPool::concurrency() const
{
    return d->limit;
}

unsigned ThreadPool::sharedWorkers()
{
    return workerCount();
}

ThreadPool &ThreadPool::lasting()
{
    // Never destroyed: its destructor would wait for queued helpers at exit.
    static ThreadPool *const pool = new ThreadPool(workerCount());
    return *pool;
}

void ThreadPool::post(std::function<void()> task)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->stop)
        throw std::runtime_error("enqueue on stopped ThreadPool");
    d->tasks.push_back(std::move(task));
    if (d->drainers >= d->limit)
        return;
    ++d->drainers;
    lock.unlock();
    std::shared_ptr<State> state = d;
    try {
        std::function<void()> drainer = [state] {
            takeOver();
            drain(state);
        };
        handOver();
        sharedWorkersInstance()->start(std::move(drainer));
    } catch (const std::exception &) {
        // No room to hand the drainer over: the caller drains, so nothing stays queued.
        drain(state);
    }
}

void ThreadPool::drain(const std::shared_ptr<State> &state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->tasks.empty()) {
        std::function<void()> task = std::move(state->tasks.front());
        state->tasks.pop_front();
        lock.unlock();
        // A packaged task keeps what its callable throws for the future.
        task();
        // Let go of what the task held (often the last hold on a stage's state) before the
        // lock: freed under it, every worker and poster of the pool queued behind that.
        task = nullptr;
        lock.lock();
    }
    --state->drainers;
    state->drained.notify_all();
}

} // namespace geometry

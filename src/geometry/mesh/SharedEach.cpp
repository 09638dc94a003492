#include "SharedEach.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace geometry {

void awaitEach(std::vector<std::future<void>> &futures, const std::function<void(double)> &check,
               double from, double to)
{
    for (std::size_t k = 0; k < futures.size(); ++k) {
        const double at =
            from + (to - from) * static_cast<double>(k) / static_cast<double>(futures.size());
        check(at);
        while (futures[k].wait_for(kCancelPoll) != std::future_status::ready)
            check(at);
        futures[k].get();
    }
}

struct SharedEach::State
{
    State(std::size_t count, std::function<void(std::size_t)> task)
        : count(count), task(std::move(task))
    {
    }

    // Whether a helper is to be posted beside the ones posted: only while more tasks are left
    // than the helpers posted and not yet begun would take.
    bool wantHelper()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (helpersLeft == 0 || next + waitingHelpers >= count)
            return false;
        --helpersLeft;
        ++waitingHelpers;
        return true;
    }

    // Posts up to two more helpers, so the helpers double as they begin: posted at once, most
    // woke for a stage the waiting thread had already ended (on a small level, every stage).
    static void postHelpers(const std::shared_ptr<State> &state)
    {
        for (int more = 0; more < 2 && state->wantHelper(); ++more) {
            try {
                state->pool->enqueue([state] { helper(state); });
            } catch (...) {
                // The pool is going: the threads already taking finish the stage.
                const std::lock_guard<std::mutex> lock(state->mutex);
                --state->waitingHelpers;
                state->helpersLeft = 0;
                return;
            }
        }
    }

    static void helper(const std::shared_ptr<State> &state)
    {
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            --state->waitingHelpers;
        }
        postHelpers(state);
        state->take(nullptr, 0.0, 0.0);
    }

    // The next task to begin, or none once stopped. Without the lock: with many short tasks
    // the threads taking them queued on it. The thread is counted as running while it takes
    // (from before its first task to after its last, not for each: every task's count and
    // uncount were the stage's busiest line), so a waiter that sees none running after a stop
    // sees every task begun before it.
    bool enter()
    {
        if (next.load() >= count)
            return false;
        running.fetch_add(1);
        return true;
    }

    bool begin(std::size_t &k)
    {
        k = next.fetch_add(1);
        return k < count;
    }

    void end()
    {
        if (running.fetch_sub(1) != 1)
            return;
        // Under the lock: a waiter between its look at running and its wait would miss it.
        const std::lock_guard<std::mutex> lock(mutex);
        idle.notify_all();
    }

    void stop() { next.store(count); }

    void take(const std::function<void(double)> *check, double from, double to)
    {
        if (!enter())
            return;
        std::size_t k = 0;
        while (begin(k)) {
            try {
                if (check && *check)
                    (*check)(from +
                             (to - from) * static_cast<double>(k) / static_cast<double>(count));
                task(k);
            } catch (...) {
                // A failure anywhere ends the stage, not just that thread's share of it.
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    next.store(count);
                    if (!failure)
                        failure = std::current_exception();
                }
                end();
                if (check)
                    throw;
                return;
            }
        }
        end();
    }

    // Until no task is running. With a check, it is asked between waits and may throw;
    // the caller's unwinding then waits again without one.
    void awaitBegun(const std::function<void(double)> *check, double at)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running.load() > 0) {
            if (!check) {
                idle.wait(lock);
                continue;
            }
            if (idle.wait_for(lock, kCancelPoll) == std::cv_status::timeout) {
                lock.unlock();
                (*check)(at);
                lock.lock();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable idle;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> running{0};
    // Helpers that may still be posted, and those posted that have not begun.
    std::size_t helpersLeft = 0;
    std::size_t waitingHelpers = 0;
    geometry::ThreadPool *pool = nullptr;
    const std::size_t count;
    const std::function<void(std::size_t)> task;
    std::exception_ptr failure;
};

SharedEach::SharedEach(geometry::ThreadPool &pool, std::size_t count,
                       std::function<void(std::size_t)> task)
    : state_(std::make_shared<State>(count, std::move(task)))
{
    // The waiting thread takes a task too, so one is never a helper's: a helper posted for it
    // would only have to be woken and waited for when the pool goes (on a small layer, for
    // every stage).
    const std::size_t helpers =
        std::min<std::size_t>(count > 0 ? count - 1 : 0, pool.concurrency());
    if (helpers == 0)
        return;
    state_->pool = &pool;
    state_->helpersLeft = helpers - 1;
    state_->waitingHelpers = 1;
    try {
        pool.enqueue([state = state_] { State::helper(state); });
    } catch (...) {
        // No destructor runs for this one: the tasks begun must not outlive it.
        state_->stop();
        state_->awaitBegun(nullptr, 0.0);
        throw;
    }
}
SharedEach::~SharedEach()
{
    state_->stop();
    state_->awaitBegun(nullptr, 0.0);
}

void SharedEach::finish(const std::function<void(double)> &check, double from, double to)
{
    // Once at the stage's start too: on a loaded machine the workers may take every task.
    if (check)
        check(from);
    state_->take(&check, from, to);
    state_->awaitBegun(check ? &check : nullptr, to);
    if (state_->failure)
        std::rethrow_exception(state_->failure);
}

std::size_t piecesOf(std::size_t count, std::size_t size)
{
    if (count == 0)
        return 0;
    if (size == 0)
        return 1;
    return count / size + (count % size != 0 ? 1 : 0);
}

void eachPiece(geometry::ThreadPool &pool, std::size_t count, std::size_t size,
               const std::function<void(std::size_t, std::size_t, std::size_t)> &task,
               const std::function<void(double)> &check, double from, double to)
{
    const std::size_t pieces = piecesOf(count, size);
    const std::size_t each = size == 0 ? count : size;
    SharedEach(pool, pieces, [&](std::size_t piece) {
        const std::size_t first = piece * each;
        task(piece, first, std::min(count, first + each));
    }).finish(check, from, to);
}

} // namespace geometry

#pragma once

#include "ThreadPool.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace geometry {

// A computation, holding all it needs, handed to the shared workers (ThreadPool::lasting()),
// that whoever needs it first runs: a worker, or the waiter itself when no worker has taken it
// yet, so waiting never depends on a free worker (the waiter may itself run on one). Copies
// share it, and a task another one waits for may be waited for by both; dropped unstarted by
// its last copy, it is never run.
template <typename Result> class SideTask
{
public:
    // Work told by its flag when the last copy is gone, to stop early: nobody reads it then.
    using DroppableWork = std::function<Result(const std::atomic<bool> &dropped)>;

    SideTask() = default;
    explicit SideTask(std::function<Result()> work)
        : SideTask(
              DroppableWork([work = std::move(work)](const std::atomic<bool> &) { return work(); }))
    {
    }
    // Unposted, the work waits for its first asker alone: for work smaller than what handing
    // it to a worker costs (the queue's lock, a worker's wake-up), run where it is needed.
    explicit SideTask(DroppableWork work, bool posted = true)
    {
        auto state = std::make_shared<State>(std::move(work));
        result_ = state->promise.get_future().share();
        d = std::make_shared<Handle>(state);
        if (posted)
            ThreadPool::lasting().enqueue([state] { state->run(); });
    }

    bool valid() const { return d != nullptr; }
    // Whether the result can be had without waiting.
    bool ready() const
    {
        return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // The result, run here first when nobody has started it; valid while a copy lives. What
    // the work threw comes out.
    const Result &result() const
    {
        d->state->run();
        return result_.get();
    }
    // result(), but while another thread runs the work the wait wakes every few ms to call
    // heed, which ends the wait by throwing (the work is left to its other copies, or dropped
    // with this one). A wait the waiter itself runs hears nothing until the work ends.
    template <typename Heed> const Result &result(const Heed &heed) const
    {
        d->state->run();
        while (result_.wait_for(kCancelPoll) != std::future_status::ready)
            heed();
        return result_.get();
    }
    // The result, moved out when no other copy shares it (the shared state holds it unconst).
    Result take() { return takeShared(result()); }
    // take(), waking to call heed as result(heed) does.
    template <typename Heed> Result take(const Heed &heed) { return takeShared(result(heed)); }

private:
    Result takeShared(const Result &shared)
    {
        Result out = d.use_count() == 1 ? std::move(const_cast<Result &>(shared)) : Result(shared);
        *this = SideTask();
        return out;
    }

    struct State
    {
        explicit State(DroppableWork work) : work(std::move(work)) {}
        void run()
        {
            if (!claimed.exchange(true))
                keepResult(promise, [this] { return work(dropped); });
        }
        std::atomic<bool> claimed{false};
        std::atomic<bool> dropped{false};
        DroppableWork work;
        std::promise<Result> promise;
    };
    // Held by the copies only (the queue holds the state): the last copy gone drops the task.
    struct Handle
    {
        explicit Handle(std::shared_ptr<State> s) : state(std::move(s)) {}
        ~Handle()
        {
            state->claimed.store(true);
            state->dropped.store(true, std::memory_order_relaxed);
        }
        Handle(const Handle &) = delete;
        Handle &operator=(const Handle &) = delete;
        std::shared_ptr<State> state;
    };
    std::shared_ptr<Handle> d;
    std::shared_future<Result> result_;
};

} // namespace geometry

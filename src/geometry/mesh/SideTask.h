#pragma once

#include "ThreadPool.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <utility>

namespace geometry {

// A computation, holding all it needs, handed to the shared workers (ThreadPool::lasting()),
// that whoever needs it first runs: a worker, or the waiter itself when no worker has taken it
// yet, so waiting never depends on a free worker (the waiter may itself run on one). Dropped
// unstarted, it is never run.
template <typename Result> class SideTask
{
public:
    SideTask() = default;
    explicit SideTask(std::function<Result()> work) : d(std::make_shared<State>(std::move(work)))
    {
        result = d->task.get_future();
        ThreadPool::lasting().enqueue([state = d] { state->run(); });
    }
    SideTask(SideTask &&) = default;
    SideTask &operator=(SideTask &&other)
    {
        drop();
        d = std::move(other.d);
        result = std::move(other.result);
        return *this;
    }
    ~SideTask() { drop(); }

    bool valid() const { return d != nullptr; }
    // The result, computed here unless a worker has begun it; what the work threw comes out.
    Result take()
    {
        d->run();
        d.reset();
        return result.get();
    }

private:
    struct State
    {
        explicit State(std::function<Result()> work) : task(std::move(work)) {}
        void run()
        {
            if (!claimed.exchange(true))
                task();
        }
        std::atomic<bool> claimed{false};
        std::packaged_task<Result()> task;
    };
    void drop()
    {
        if (d)
            d->claimed.store(true);
        d.reset();
    }
    std::shared_ptr<State> d;
    std::future<Result> result;
};

} // namespace geometry

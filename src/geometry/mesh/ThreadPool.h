#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace geometry {

// Runs submitted callables, in the order of submission, on the geometry area's one
// process-wide set of worker threads (at most 11, and no more than the hardware runs at once),
// never on threads of its own: a pool is a queue and a limit, cheap to make per pass. At most
// `threads` of one pool's tasks run at a time. Each caller gets a future of its task's result
// or exception. The destructor runs every task still queued before it returns. A task must not
// wait on the future of another pool's task: the workers are shared. Any thread.
class ThreadPool
{
public:
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // Throws std::runtime_error "enqueue on stopped ThreadPool" once the destructor has begun.
    template <typename F, typename... Args>
    std::future<std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>>
    enqueue(F &&f, Args &&...args)
    {
        using Result = std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>;
        auto task = std::make_shared<std::packaged_task<Result()>>(
            [f = std::forward<F>(f),
             arguments = std::make_tuple(std::forward<Args>(args)...)]() mutable -> Result {
                return std::apply(f, std::move(arguments));
            });
        std::future<Result> future = task->get_future();
        post([task] { (*task)(); });
        return future;
    }

    // How many of this pool's tasks may run at once.
    unsigned concurrency() const;
    // The number of shared worker threads.
    static unsigned sharedWorkers();
    // A pool of sharedWorkers() that lives as long as the process, for tasks whose waiter
    // takes those no worker has begun (SharedEach, SideTask): nothing ever waits for its queue
    // to empty, which with every worker busy elsewhere could take long.
    static ThreadPool &lasting();

private:
    struct State;
    void post(std::function<void()> task);
    // Takes tasks off the queue until it is empty, so a pool's order is its submission order.
    static void drain(const std::shared_ptr<State> &state);

    std::shared_ptr<State> d;
};

} // namespace geometry

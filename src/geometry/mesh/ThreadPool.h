#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace geometry {

// How often a thread waiting on the workers asks whether to stop.
constexpr std::chrono::milliseconds kCancelPoll{5};

// Runs work and keeps what it returns or throws in promise. Not a std::packaged_task: that runs
// the work inside std::call_once, where a thread sanitizer that ignores the uninstrumented C++
// library's calls sees none of the work's reads and writes.
template <typename Result, typename Work>
void keepResult(std::promise<Result> &promise, Work &&work)
{
    try {
        if constexpr (std::is_void_v<Result>) {
            work();
            promise.set_value();
        } else {
            promise.set_value(work());
        }
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
}

// Runs submitted callables, in the order of submission, on the geometry area's one
// process-wide set of worker threads (one for each processor this process may run on),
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
        struct Task
        {
            std::promise<Result> promise;
            std::decay_t<F> f;
            std::tuple<std::decay_t<Args>...> arguments;
        };
        auto task = std::make_shared<Task>(
            Task{{}, std::forward<F>(f), std::make_tuple(std::forward<Args>(args)...)});
        std::future<Result> future = task->promise.get_future();
        post([task] {
            keepResult(task->promise,
                       [&]() -> Result { return std::apply(task->f, std::move(task->arguments)); });
        });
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

// Stages of work (a large board merge, the design items of a project file): tasks shared by
// a pool's workers and the thread that waits, which must neither wait for helpers stuck behind
// other work nor stop looking at a cancel while a worker still runs a task.

#include <geometry/mesh/SharedEach.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <future>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace sharedeach {

using geometry::SharedEach;

struct Stop : std::runtime_error
{
    Stop() : std::runtime_error("stop") {}
};

TEST(SharedEach, TheWaitingThreadRunsEveryTaskWhenTheWorkersAreBusyElsewhere)
{
    // Every shared worker held until the stage is over: its helpers stay queued.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    geometry::ThreadPool busy(geometry::ThreadPool::sharedWorkers());
    for (unsigned k = 0; k < busy.concurrency(); ++k)
        busy.enqueue([released] { released.wait(); });
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        std::vector<int> done(40, 0);
        const std::thread::id here = std::this_thread::get_id();
        std::atomic<int> elsewhere{0};
        SharedEach(pool, done.size(), [&](std::size_t k) {
            ++done[k];
            if (std::this_thread::get_id() != here)
                ++elsewhere;
        }).finish({}, 0.0, 1.0);
        EXPECT_EQ(done, std::vector<int>(done.size(), 1));
        EXPECT_EQ(elsewhere.load(), 0);
        // The queued helpers run once the workers are free, before the pool goes.
        release.set_value();
    }
}

TEST(SharedEach, TheWaitingThreadStopsWhenCancelledWhileAWorkerRunsATask)
{
    // Two tasks: the one a worker begins holds until the waiting thread has asked whether
    // to stop during its wait (with the stage's end fraction), which it then does.
    geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
    const std::thread::id here = std::this_thread::get_id();
    std::promise<void> workerBegan;
    std::shared_future<void> began = workerBegan.get_future().share();
    std::promise<void> askedWhileWaiting;
    std::shared_future<void> asked = askedWhileWaiting.get_future().share();
    std::atomic<int> finished{0};
    std::atomic<bool> signalled{false};
    const auto task = [&](std::size_t) {
        if (std::this_thread::get_id() == here) {
            began.wait();
        } else {
            if (!signalled.exchange(true))
                workerBegan.set_value();
            asked.wait();
        }
        ++finished;
    };
    bool askedOnce = false;
    const std::function<void(double)> check = [&](double at) {
        if (at < 1.0)
            return;
        if (!askedOnce) {
            askedOnce = true;
            askedWhileWaiting.set_value();
        }
        throw Stop();
    };
    {
        SharedEach stage(pool, 2, task);
        EXPECT_THROW(stage.finish(check, 0.0, 1.0), Stop);
    }
    // The stage waited for the worker's task before it went.
    EXPECT_EQ(finished.load(), 2);
    EXPECT_TRUE(askedOnce);
}

TEST(SharedEach, AFailureOnAWorkerComesOutOfFinish)
{
    // Two tasks: the worker's throws, and the waiting thread's (if it begins one before the
    // stage stops) returns once the worker's has begun; the stage must not end as if every
    // task had succeeded, with or without a check to ask.
    const std::function<void(double)> checks[] = {{}, [](double) {}};
    for (const std::function<void(double)> &check : checks) {
        SCOPED_TRACE(check ? "with a check" : "without one");
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        const std::thread::id here = std::this_thread::get_id();
        std::promise<void> workerBegan;
        std::shared_future<void> began = workerBegan.get_future().share();
        const auto task = [&](std::size_t) {
            if (std::this_thread::get_id() == here) {
                began.wait();
                return;
            }
            workerBegan.set_value();
            throw std::runtime_error("worker failed");
        };
        SharedEach stage(pool, 2, task);
        EXPECT_THROW(stage.finish(check, 0.0, 1.0), std::runtime_error);
    }
}

// Every index taken once, by the piece its number says, the pieces in the range's order: what
// the callers gather by piece number must read as one pass over the range.
TEST(SharedEach, PiecesCoverTheRangeOnceInOrder)
{
    struct Case
    {
        std::size_t count, size, pieces;
    };
    const Case cases[] = {{0, 4, 0}, {0, 0, 0}, {1, 4, 1}, {8, 4, 2}, {9, 4, 3},
                          {7, 0, 1}, {5, 1, 5}, {3, 10, 1}};
    geometry::ThreadPool pool(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " by " << c.size);
        EXPECT_EQ(geometry::piecesOf(c.count, c.size), c.pieces);
        std::vector<std::atomic<int>> taken(c.count);
        std::vector<std::pair<std::size_t, std::size_t>> spans(c.pieces);
        std::atomic<std::size_t> calls{0};
        geometry::eachPiece(
            pool, c.count, c.size,
            [&](std::size_t piece, std::size_t first, std::size_t last) {
                ++calls;
                ASSERT_LT(piece, c.pieces);
                spans[piece] = {first, last};
                for (std::size_t k = first; k < last; ++k)
                    ++taken[k];
            },
            [](double) {}, 0.0, 1.0);
        EXPECT_EQ(calls.load(), c.pieces);
        for (std::size_t k = 0; k < c.count; ++k)
            EXPECT_EQ(taken[k].load(), 1) << "index " << k;
        for (std::size_t p = 0; p < spans.size(); ++p) {
            EXPECT_EQ(spans[p].first, p == 0 ? 0 : spans[p - 1].second) << "piece " << p;
            EXPECT_LT(spans[p].first, spans[p].second) << "piece " << p;
        }
        if (!spans.empty())
            EXPECT_EQ(spans.back().second, c.count);
    }
}

// The helpers are posted as others begin, not all at once: a stage of long tasks must still
// reach as many threads at once as the pool allows (the waiting thread and one helper per
// worker), and every task is taken once. The first tasks hold until that many run together.
TEST(SharedEach, HelpersPostedAsTheyBeginStillFillThePool)
{
    struct Case
    {
        unsigned threads;
        std::size_t count;
    };
    const unsigned all = geometry::ThreadPool::sharedWorkers();
    const Case cases[] = {{1, 1}, {1, 5}, {2, 2}, {2, 3}, {3, 40}, {all, 2}, {all, all},
                          {all, all + 1}, {all, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " tasks");
        geometry::ThreadPool pool(c.threads);
        const std::size_t together = std::min<std::size_t>(c.count, pool.concurrency() + 1);
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t begun = 0;
        std::size_t most = 0;
        bool gaveUp = false;
        std::vector<std::atomic<int>> taken(c.count);
        SharedEach(pool, c.count, [&](std::size_t k) {
            ++taken[k];
            std::unique_lock<std::mutex> lock(mutex);
            if (++begun > together)
                return;
            most = begun;
            changed.notify_all();
            // Generous: only a stage whose helpers never come waits this long.
            if (!changed.wait_for(lock, std::chrono::seconds(120),
                                  [&] { return most >= together || gaveUp; }))
                gaveUp = true;
            changed.notify_all();
        }).finish({}, 0.0, 1.0);
        EXPECT_FALSE(gaveUp);
        EXPECT_EQ(most, together);
        for (std::size_t k = 0; k < c.count; ++k)
            EXPECT_EQ(taken[k].load(), 1) << "task " << k;
    }
}

// Many short tasks, taken by every worker and the waiting thread at once: each is taken once,
// none past the end, and a stop heard halfway leaves no task running once the stage is gone.
TEST(SharedEach, ManyShortTasksAreTakenOnceAndAStopLeavesNoneRunning)
{
    struct Case
    {
        unsigned threads;
        std::size_t count;
        bool stop;
    };
    const unsigned all = geometry::ThreadPool::sharedWorkers();
    const Case cases[] = {{2, 1000, false}, {all, 20000, false}, {all, 20000, true},
                          {3, 5000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " tasks"
                                        << (c.stop ? ", stopped" : ""));
        geometry::ThreadPool pool(c.threads);
        // One more than the tasks: a task past the end shows there.
        std::vector<std::atomic<int>> taken(c.count + 1);
        std::atomic<std::size_t> begun{0}, ended{0};
        std::atomic<bool> stopped{false};
        const std::function<void(double)> check = [&](double at) {
            if (c.stop && at >= 0.5) {
                stopped = true;
                throw Stop();
            }
        };
        {
            SharedEach stage(pool, c.count, [&](std::size_t k) {
                ++begun;
                ++taken[std::min(k, c.count)];
                // The second half waits for the stop, so that it is heard while tasks run
                // even where the workers would take every task before the waiting thread asks.
                if (c.stop && k >= c.count / 2)
                    while (!stopped.load())
                        std::this_thread::yield();
                ++ended;
            });
            if (c.stop)
                EXPECT_THROW(stage.finish(check, 0.0, 1.0), Stop);
            else
                stage.finish(check, 0.0, 1.0);
            if (!c.stop)
                EXPECT_EQ(ended.load(), c.count);
        }
        EXPECT_EQ(begun.load(), ended.load());
        EXPECT_EQ(taken[c.count].load(), 0);
        for (std::size_t k = 0; k < c.count; ++k)
            ASSERT_LE(taken[k].load(), 1) << "task " << k;
        if (!c.stop)
            for (std::size_t k = 0; k < c.count; ++k)
                ASSERT_EQ(taken[k].load(), 1) << "task " << k;
    }
}

} // namespace sharedeach

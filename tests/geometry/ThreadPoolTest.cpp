#include <geometry/mesh/ThreadPool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using geometry::ThreadPool;

TEST(ThreadPool, RunsEveryQueuedTaskBeforeItsDestructorReturns)
{
    std::atomic<int> ran{0};
    std::atomic<bool> allQueued{false};
    {
        ThreadPool pool(1);
        // The first task holds the only slot, so the other nine are still queued when the
        // pool goes out of scope.
        pool.enqueue([&] {
            while (!allQueued.load())
                std::this_thread::yield();
            ++ran;
        });
        for (int i = 1; i < 10; ++i)
            pool.enqueue([&] { ++ran; });
        allQueued = true;
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(ThreadPool, AThrowingTaskFailsOnlyItsOwnFuture)
{
    ThreadPool pool(3);
    std::vector<std::future<int>> futures;
    for (int i = 0; i < 6; ++i)
        futures.push_back(pool.enqueue(
            [](int value) {
                if (value == 2)
                    throw std::runtime_error("task two failed");
                return value * 10;
            },
            i));
    for (int i = 0; i < 6; ++i) {
        if (i == 2) {
            try {
                futures[i].get();
                ADD_FAILURE() << "the throwing task's future returned";
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), "task two failed");
            }
        } else {
            EXPECT_EQ(futures[i].get(), i * 10);
        }
    }
}

TEST(ThreadPool, APoolOfOneRunsItsTasksInSubmissionOrder)
{
    std::mutex mutex;
    std::vector<int> order;
    {
        ThreadPool pool(1);
        for (int i = 0; i < 50; ++i)
            pool.enqueue([&, i] {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
            });
    }
    ASSERT_EQ(order.size(), 50u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

// What a task holds is let go outside the pool's lock: a hold whose end posts to the same pool
// (a stage's state posting its next step) would wait on the lock its own drainer holds.
TEST(ThreadPool, WhatATaskHoldsIsLetGoOutsideThePoolsLock)
{
    struct PostsWhenDropped
    {
        ThreadPool &pool;
        std::promise<void> &posted;
        ~PostsWhenDropped()
        {
            pool.enqueue([&posted = posted] { posted.set_value(); });
        }
    };
    ThreadPool pool(1);
    std::promise<void> posted;
    std::future<void> ran = pool.enqueue(
        [hold = std::make_shared<PostsWhenDropped>(PostsWhenDropped{pool, posted})] {});
    ran.get();
    posted.get_future().get();
}

thread_local bool seenByPool = false;

// Pools made per pass, also from several threads at once, share one bounded set of workers:
// the threads that ever ran a task stay within it, and so do the tasks running at one time.
TEST(ThreadPool, PoolsShareOneBoundedSetOfWorkers)
{
    const unsigned bound = ThreadPool::sharedWorkers();
    EXPECT_GE(bound, 1u);
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_LE(bound, std::thread::hardware_concurrency());
    }

    std::atomic<int> threadsSeen{0};
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    const auto task = [&] {
        if (!seenByPool) {
            seenByPool = true;
            ++threadsSeen;
        }
        const int now = ++running;
        int most = mostRunning.load();
        while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
        }
        volatile double sink = 0.0;
        for (int i = 0; i < 20000; ++i)
            sink = sink + i * 0.5;
        --running;
    };
    const auto passes = [&] {
        for (int pass = 0; pass < 20; ++pass) {
            ThreadPool pool(11);
            std::vector<std::future<void>> futures;
            for (int i = 0; i < 24; ++i)
                futures.push_back(pool.enqueue(task));
            for (auto &f : futures)
                f.get();
        }
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back(passes);
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_LE(threadsSeen.load(), static_cast<int>(bound));
    EXPECT_LE(mostRunning.load(), static_cast<int>(bound));
}

} // namespace

// Side tasks handed to the shared workers: whoever takes a result first must not take it
// from a copy that still waits for it.

#include <geometry/mesh/SideTask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sidetask {

TEST(SideTask, TakingFromOneCopyLeavesTheOthersTheResult)
{
    const std::vector<int> expected(1000, 7);
    geometry::SideTask<std::vector<int>> task([&expected] { return expected; });
    geometry::SideTask<std::vector<int>> copy = task;
    EXPECT_EQ(task.take(), expected);
    EXPECT_FALSE(task.valid());
    EXPECT_EQ(copy.result(), expected);
    EXPECT_EQ(copy.take(), expected);
}

// Work too small for a worker is kept for its first asker: run there, once, whoever else asks
// beside it, and never when nobody asks.
TEST(SideTask, UnpostedWorkRunsOnceOnItsFirstAsker)
{
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    {
        geometry::SideTask<int> task(
            geometry::SideTask<int>::DroppableWork([&](const std::atomic<bool> &) {
                ranOn = std::this_thread::get_id();
                ++runs;
                return 42;
            }),
            false);
        // Behind a task posted after it: a posted one would be taken first.
        geometry::ThreadPool::lasting().enqueue([] {}).get();
        const geometry::SideTask<int> copy = task;
        EXPECT_EQ(runs.load(), 0);
        EXPECT_EQ(task.result(), 42);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        std::vector<std::thread> askers;
        std::vector<int> answers(4, 0);
        for (int &answer : answers)
            askers.emplace_back([&copy, &answer] { answer = copy.result(); });
        for (std::thread &t : askers)
            t.join();
        EXPECT_EQ(answers, std::vector<int>(4, 42));
    }
    EXPECT_EQ(runs.load(), 1);
    {
        const geometry::SideTask<int> dropped(
            geometry::SideTask<int>::DroppableWork([&](const std::atomic<bool> &) {
                ++runs;
                return 0;
            }),
            false);
        geometry::ThreadPool::lasting().enqueue([] {}).get();
    }
    EXPECT_EQ(runs.load(), 1);
}

} // namespace sidetask

// Side tasks handed to the shared workers: whoever takes a result first must not take it
// from a copy that still waits for it.

#include <geometry/mesh/SideTask.h>

#include <gtest/gtest.h>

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

} // namespace sidetask

// The memo the board's copper and its width answers share between the window thread and jobs.

#include <pcb/RecentResults.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using Memo = SharedRecentResults<int, std::string, 2>;

// Two jobs making one input side by side both keep it: one entry, the other input stays.
TEST(SharedRecentResults, TheSameInputKeptTwiceIsKeptOnce)
{
    Memo memo;
    std::uint64_t since = 0;
    ASSERT_FALSE(memo.find(1, since));
    ASSERT_TRUE(memo.keep(1, "one", since));
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    ASSERT_FALSE(memo.find(2, first));
    ASSERT_FALSE(memo.find(2, second));
    EXPECT_TRUE(memo.keep(2, "two", first));
    EXPECT_TRUE(memo.keep(2, "two again", second));
    EXPECT_EQ(memo.size(), 2u);
    EXPECT_EQ(memo.find(1, since), std::optional<std::string>("one"));
    EXPECT_EQ(memo.find(2, since), std::optional<std::string>("two again"));
}

// A build a forget overtook keeps nothing, even when one begun after the forget kept its own.
TEST(SharedRecentResults, ABuildAForgetOvertookIsNotKept)
{
    Memo memo;
    std::uint64_t before = 0;
    ASSERT_FALSE(memo.find(1, before));
    std::thread([&] { memo.forget(); }).join();
    EXPECT_FALSE(memo.keep(1, "of the board that went", before));
    EXPECT_EQ(memo.size(), 0u);
    std::uint64_t after = 0;
    ASSERT_FALSE(memo.find(2, after));
    EXPECT_TRUE(memo.keep(2, "two", after));
    EXPECT_FALSE(memo.keep(1, "of the board that went", before));
    EXPECT_EQ(memo.size(), 1u);
    EXPECT_FALSE(memo.find(1, after));
    EXPECT_EQ(memo.find(2, after), std::optional<std::string>("two"));
}

// Past the capacity the least recently used input goes; a find makes one the most recent.
TEST(SharedRecentResults, TheLeastRecentlyUsedGoes)
{
    Memo memo;
    std::uint64_t since = 0;
    memo.find(1, since);
    memo.keep(1, "one", since);
    memo.keep(2, "two", since);
    ASSERT_TRUE(memo.find(1, since));
    memo.keep(3, "three", since);
    EXPECT_EQ(memo.size(), 2u);
    EXPECT_TRUE(memo.find(1, since));
    EXPECT_FALSE(memo.find(2, since));
    EXPECT_TRUE(memo.find(3, since));
}

} // namespace

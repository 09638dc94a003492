// Room claimed ahead for a list that a read fills at its end: it must follow the projection of
// the text read so far, stay within a small margin of what the list needs, and hand over
// memory that takes the list's elements intact, whether the projection fell short or not.

#include <gcode/reader/internal/ListAhead.h>

#include <support/AddressSpace.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using GcodeText::ListAhead;

constexpr std::int64_t kTextBytes = 1 << 20;
// Small rooms are claimed too, so that the tests stay small.
constexpr std::size_t kMinBytes = 4096;

// Reads a text of kTextBytes in lines of 64 bytes; `elementsAt(bytes)` is the list's length
// once `bytes` are read. Returns the final length.
std::size_t readText(ListAhead<std::uint64_t> &ahead,
                     const std::function<std::size_t(std::int64_t)> &elementsAt)
{
    for (std::int64_t bytes = 0; bytes < kTextBytes; bytes += 64)
        ahead.progress(bytes, elementsAt(bytes));
    return elementsAt(kTextBytes);
}

// The list takes its elements after settle() and keeps them.
void fillAndCheck(std::vector<std::uint64_t> &list, ListAhead<std::uint64_t> &ahead,
                  std::size_t length)
{
    ahead.settle(length);
    for (std::size_t i = 0; i < length; ++i)
        list.push_back(i * 2654435761u);
    ASSERT_EQ(list.size(), length);
    for (std::size_t i = 0; i < length; ++i)
        ASSERT_EQ(list[i], i * 2654435761u) << i;
}

struct DensityCase
{
    const char *name;
    std::function<std::size_t(std::int64_t)> elementsAt;
    // The room may exceed the final length by at most this factor.
    double maxRoom;
};

class ListAheadDensity : public ::testing::TestWithParam<DensityCase>
{
};

TEST_P(ListAheadDensity, ClaimsRoomCloseToTheFinalLength)
{
    const DensityCase &c = GetParam();
    std::vector<std::uint64_t> list;
    ListAhead<std::uint64_t> ahead(list, kTextBytes, kMinBytes);
    const std::size_t length = readText(ahead, c.elementsAt);
    EXPECT_GE(list.capacity(), length);
    EXPECT_LE(double(list.capacity()), c.maxRoom * double(length) + 4096);
    fillAndCheck(list, ahead, length);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ListAheadDensity,
    ::testing::Values(DensityCase{"Even", [](std::int64_t bytes) { return std::size_t(bytes / 4); },
                                  1.04},
                      // Twice as dense in the first eighth: the room shrinks again while the first
                      // half is read, so it ends well below the first projection's double.
                      DensityCase{"DenseStart",
                                  [](std::int64_t bytes) {
                                      const std::int64_t dense = std::min(bytes, kTextBytes / 8);
                                      return std::size_t((dense + bytes) / 4);
                                  },
                                  1.2}),
    [](const ::testing::TestParamInfo<DensityCase> &param) {
        return std::string(param.param.name);
    });

TEST(ListAhead, ListLongerThanTheRoomStillTakesEveryElement)
{
    std::vector<std::uint64_t> list;
    ListAhead<std::uint64_t> ahead(list, kTextBytes, kMinBytes);
    // Empty at first, dense at the end: every projection falls short.
    const std::size_t length = readText(ahead, [](std::int64_t bytes) {
        const std::int64_t quiet = std::min(bytes, kTextBytes * 3 / 4);
        return std::size_t(quiet / 64 + (bytes - quiet));
    });
    EXPECT_LT(list.capacity(), length);
    fillAndCheck(list, ahead, length);
}

TEST(ListAhead, ClaimsNothingWithoutTheTextSizeOrBelowTheSmallestRoom)
{
    std::vector<std::uint64_t> unknownSize;
    ListAhead<std::uint64_t> withoutSize(unknownSize, -1, kMinBytes);
    readText(withoutSize, [](std::int64_t bytes) { return std::size_t(bytes / 4); });
    EXPECT_EQ(unknownSize.capacity(), 0u);

    std::vector<std::uint64_t> small;
    ListAhead<std::uint64_t> belowMinimum(small, kTextBytes, std::size_t(1) << 30);
    readText(belowMinimum, [](std::int64_t bytes) { return std::size_t(bytes / 4); });
    EXPECT_EQ(small.capacity(), 0u);
}

// Elements written as far as writable() allows, while the read goes on, stay in place and
// intact through later claims; the list never grows past its room meanwhile.
TEST(ListAhead, ElementsWrittenDuringTheReadSurviveNewRoom)
{
    std::vector<std::uint64_t> list;
    ListAhead<std::uint64_t> ahead(list, kTextBytes, kMinBytes);
    // Sparse for its first quarter, then four times as dense: projections fall short after
    // elements were written.
    const auto elementsAt = [](std::int64_t bytes) {
        const std::int64_t sparse = std::min(bytes, kTextBytes / 4);
        return std::size_t(sparse / 16 + (bytes - sparse) / 4);
    };
    std::size_t claimsWithElements = 0;
    for (std::int64_t bytes = 0; bytes < kTextBytes; bytes += 64) {
        const std::size_t length = elementsAt(bytes);
        const std::uint64_t *before = list.data();
        const std::size_t written = list.size();
        ahead.progress(bytes, length);
        claimsWithElements += written > 0 && list.data() != before;
        ASSERT_LE(ahead.writable(), list.capacity());
        // The touching thread reaches the length read so far: wait for it, so that the
        // elements are written before the projections fall short.
        const std::size_t capacity = list.capacity();
        while (ahead.writable() < std::min(length, capacity))
            std::this_thread::yield();
        for (std::size_t i = list.size(); i < std::min(ahead.writable(), length); ++i)
            list.push_back(i * 2654435761u);
        ASSERT_EQ(list.capacity(), capacity);
    }
    EXPECT_GT(claimsWithElements, 0u);
    const std::size_t length = elementsAt(kTextBytes);
    ahead.settle(length);
    for (std::size_t i = list.size(); i < length; ++i)
        list.push_back(i * 2654435761u);
    ASSERT_EQ(list.size(), length);
    for (std::size_t i = 0; i < length; ++i)
        ASSERT_EQ(list[i], i * 2654435761u) << i;
}

// Where the touching thread cannot start, nothing is touched: the elements written during the
// read must not be written over when settle() touches the rest itself. Room of the size that
// settle() touches from several threads; the address space is bounded so that the room fits
// but no thread stack does.
void writeWithoutTouchingThread()
{
    constexpr std::size_t kLength = (std::size_t(80) << 20) / sizeof(std::uint64_t);
    std::vector<std::uint64_t> list;
    ListAhead<std::uint64_t> ahead(list, 0, kMinBytes);
    if (!boundAddressSpaceAbove(kLength * sizeof(std::uint64_t) + (std::size_t(4) << 20)))
        std::_Exit(3);
    ahead.claim(kLength);
    if (list.capacity() != kLength)
        std::_Exit(3);
    for (std::size_t i = 0; i < std::min(ahead.writable(), kLength); ++i)
        list.push_back(i * 2654435761u + 1);
    ahead.settle(kLength);
    for (std::size_t i = list.size(); i < kLength; ++i)
        list.push_back(i * 2654435761u + 1);
    for (std::size_t i = 0; i < kLength; ++i)
        if (list[i] != i * 2654435761u + 1)
            std::_Exit(1);
    std::_Exit(0);
}

TEST(ListAheadDeathTest, ElementsWrittenWithoutTouchingThreadSurviveSettle)
{
    FENRIK_SKIP_WHERE_A_SANITIZER_ALLOCATES();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(writeWithoutTouchingThread(), ::testing::ExitedWithCode(0), "");
}

// Once the touching thread is stopped the list fills its room beyond what the thread reached;
// settle() touches only what lies past the elements, never over them.
TEST(ListAhead, ElementsWrittenAfterTheTouchingStoppedSurviveSettle)
{
    // Large enough that settle() touches what lies past the thread's reach from several
    // threads.
    constexpr std::size_t kLength = (std::size_t(128) << 20) / sizeof(std::uint64_t);
    std::vector<std::uint64_t> list;
    ListAhead<std::uint64_t> ahead(list, 0, kMinBytes);
    ahead.claim(kLength);
    ASSERT_EQ(list.capacity(), kLength);
    ahead.stopTouching();
    EXPECT_EQ(ahead.writable(), kLength);
    const std::size_t written = kLength * 3 / 4;
    for (std::size_t i = 0; i < written; ++i)
        list.push_back(i * 2654435761u + 1);
    ahead.settle(kLength);
    for (std::size_t i = 0; i < written; ++i)
        ASSERT_EQ(list[i], i * 2654435761u + 1) << i;
}

TEST(ListAhead, ClaimedRoomTakesTheListAfterSettle)
{
    std::vector<std::uint64_t> list;
    ListAhead<std::uint64_t> ahead(list, 0, kMinBytes);
    ahead.claim(std::size_t(1) << 20);
    EXPECT_EQ(list.capacity(), std::size_t(1) << 20);
    // Less than the room: the rest is given back, the list still fills.
    fillAndCheck(list, ahead, 300000);
}

} // namespace

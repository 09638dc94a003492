// The first-touch helpers write only inside the range they are given: the bytes around it
// belong to other objects of the heap.

#include <platform/LargePages.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;
constexpr unsigned char kMark = 0xA5;

// A page-aligned region of `pages` pages, every byte marked.
struct Region
{
    explicit Region(std::size_t pages) : storage((pages + 1) * kPage, kMark)
    {
        const std::size_t skew = reinterpret_cast<std::uintptr_t>(storage.data()) % kPage;
        base = storage.data() + (skew ? kPage - skew : 0);
    }
    std::vector<unsigned char> storage;
    unsigned char *base = nullptr;
};

TEST(LargePages, ReleaseClearsOnlyWholePagesInsideTheRange)
{
    Region region(8);
    // From the middle of page 1 to the middle of page 5: pages 2..4 lie wholly inside.
    LargePages::release(region.base + kPage + 100, 4 * kPage);
    for (std::size_t i = 0; i < 7 * kPage; ++i) {
        const bool inside = i >= 2 * kPage && i < 5 * kPage;
#if defined(__linux__)
        ASSERT_EQ(region.base[i], inside ? 0 : kMark) << i;
#else
        ASSERT_EQ(region.base[i], kMark) << i;
#endif
    }
}

TEST(LargePages, TouchingStaysInsideTheRange)
{
    // Odd lengths, so that the last step would cross the end if it were not cut.
    Region region(600);
    std::memset(region.base, kMark, 599 * kPage);
    const std::size_t bytes = 300 * kPage + 7;
    unsigned char *const start = region.base + 13;
    {
        LargePages::BackgroundTouch touch(start, bytes);
        const std::size_t touched = touch.stop();
        EXPECT_LE(touched, bytes);
    }
    LargePages::prefault(start, bytes);
    LargePages::advise(start, bytes);
    for (std::size_t i = 0; i < 13; ++i)
        ASSERT_EQ(region.base[i], kMark) << i;
    for (std::size_t i = 13 + bytes; i < 599 * kPage; ++i)
        ASSERT_EQ(region.base[i], kMark) << i;
}

} // namespace

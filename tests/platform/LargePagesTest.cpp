// The first-touch helpers write only inside the range they are given: the bytes around it
// belong to other objects of the heap. Memory the allocator is given back is kept for the next
// block rather than faulted in again, as the kernel counts the faults.

#include <platform/LargePages.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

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

#if defined(__linux__)

// Fresh pages straight from the system, none of them resident until written; the kernel's own
// account (mincore) says which ones a touch reached.
class FreshPages
{
public:
    explicit FreshPages(std::size_t pages) : m_bytes(pages * kPage)
    {
        void *held = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                          -1, 0);
        m_base = held == MAP_FAILED ? nullptr : static_cast<unsigned char *>(held);
        // Small pages only, or one write would make its neighbours resident too.
        if (m_base)
            madvise(m_base, m_bytes, MADV_NOHUGEPAGE);
    }
    ~FreshPages()
    {
        if (m_base)
            munmap(m_base, m_bytes);
    }
    FreshPages(const FreshPages &) = delete;
    FreshPages &operator=(const FreshPages &) = delete;

    unsigned char *base() const { return m_base; }
    std::vector<bool> resident() const
    {
        std::vector<unsigned char> in(m_bytes / kPage);
        std::vector<bool> out(in.size(), false);
        if (mincore(m_base, m_bytes, in.data()) != 0)
            return out;
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = (in[i] & 1) != 0;
        return out;
    }

private:
    std::size_t m_bytes;
    unsigned char *m_base = nullptr;
};

struct TouchCase
{
    const char *name;
    std::size_t offset; // from the start of page 1
    std::size_t bytes;
    std::function<void(void *, std::size_t)> touch;
};

void touchInBackground(void *data, std::size_t bytes)
{
    LargePages::BackgroundTouch touch(data, bytes);
    while (touch.reached() < bytes)
        std::this_thread::yield();
}

// Every page the range reaches into is resident after the touch, the partial first and last
// ones too, and no page outside it.
TEST(LargePages, TouchReachesEveryPageOfTheRangeAndNoOther)
{
    // The residency read below counts pages of kPage bytes.
    if (sysconf(_SC_PAGESIZE) != long(kPage))
        GTEST_SKIP() << "pages of " << sysconf(_SC_PAGESIZE) << " bytes";
    std::vector<TouchCase> cases{
        {"one byte past a page", 4000, 97, LargePages::touchPages},
        {"mid-page to mid-page", 100, 5 * kPage, LargePages::touchPages},
        {"one page long, mid-page", 2048, kPage, LargePages::touchPages},
        {"last byte of one page to first of the next", kPage - 1, 2, LargePages::touchPages},
        {"aligned start, one byte into the last page", 0, 3 * kPage + 1, LargePages::touchPages},
        {"in the background, mid-page to mid-page", 4000, 40 * kPage + 200, touchInBackground},
    };
    // Prefault touches from a few threads, and leaves a range to the fill where it has none.
    if (std::thread::hardware_concurrency() > 1)
        cases.push_back({"prefault, mid-page to mid-page", 4000,
                         (std::size_t(64) << 20) + 3 * kPage + 500, LargePages::prefault});
    for (const TouchCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t pages = (c.offset + c.bytes + kPage - 1) / kPage + 2;
        FreshPages fresh(pages);
        ASSERT_NE(fresh.base(), nullptr);
        c.touch(fresh.base() + kPage + c.offset, c.bytes);
        const std::size_t first = 1 + c.offset / kPage;
        const std::size_t last = 1 + (c.offset + c.bytes - 1) / kPage;
        const std::vector<bool> resident = fresh.resident();
        std::string wrong;
        for (std::size_t page = 0; page < pages; ++page)
            if (resident[page] != (page >= first && page <= last))
                wrong += ' ' + std::to_string(page);
        EXPECT_TRUE(wrong.empty()) << "pages of the range " << first << ".." << last
                                   << ", wrongly resident or not:" << wrong;
    }
}

#endif

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) &&   \
    !(defined(__has_feature) && (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer)))

long minorFaults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// A board's level frees its tens of megabytes and takes as many again at once: the second
// block finds the first's pages still there. glibc on its own maps a block this large apart
// and unmaps it when it is freed.
TEST(LargePages, FreedMemoryServesTheNextBlockWithoutFaults)
{
    LargePages::keepFreedMemory();
    constexpr std::size_t kBytes = std::size_t(16) << 20;
    const auto faultsOfABlock = [] {
        const long before = minorFaults();
        auto *block = static_cast<volatile char *>(std::malloc(kBytes));
        if (!block)
            return -1L;
        for (std::size_t at = 0; at < kBytes; at += kPage)
            block[at] = 1;
        const long faults = minorFaults() - before;
        std::free(const_cast<char *>(block));
        return faults;
    };
    ASSERT_GE(faultsOfABlock(), 0);
    const long again = faultsOfABlock();
    ASSERT_GE(again, 0);
    EXPECT_LT(again, long(kBytes / kPage / 16));
}

#endif

} // namespace


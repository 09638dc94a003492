// The benchmarks' heap figures against blocks of known size: a batch of a thread's changes left
// out, or a high reached between two batches, shows as a figure off by up to a few kB.

#include "HeapPeak.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

std::int64_t usable(void *p)
{
    return static_cast<std::int64_t>(malloc_usable_size(p));
}

TEST(HeapPeak, SmallBlockShowsExactly)
{
    const std::int64_t start = benchheap::startHeapPeak();
    void *p = ::operator new(300);
    const std::int64_t held = benchheap::heapHeldBytes(start);
    const std::int64_t peak = benchheap::heapPeakBytes(start);
    const std::int64_t size = usable(p);
    ::operator delete(p);
    const std::int64_t heldAfter = benchheap::heapHeldBytes(start);
    const std::int64_t peakAfter = benchheap::heapPeakBytes(start);
    EXPECT_EQ(held, size);
    EXPECT_EQ(peak, size);
    EXPECT_EQ(heldAfter, 0);
    EXPECT_EQ(peakAfter, size);
}

// A block freed before the thread's changes reach the shared count still sets the peak.
TEST(HeapPeak, HighBetweenBatchesSetsPeak)
{
    const std::int64_t start = benchheap::startHeapPeak();
    void *large = ::operator new(3000);
    const std::int64_t largeSize = usable(large);
    ::operator delete(large);
    void *small = ::operator new(200);
    const std::int64_t smallSize = usable(small);
    const std::int64_t peak = benchheap::heapPeakBytes(start);
    const std::int64_t held = benchheap::heapHeldBytes(start);
    ::operator delete(small);
    EXPECT_EQ(peak, largeSize);
    EXPECT_EQ(held, smallSize);
}

// What the thread allocated before the window is its start, not part of the window.
TEST(HeapPeak, WindowStartsAfterEarlierBlocks)
{
    void *before = ::operator new(1000);
    const std::int64_t beforeSize = usable(before);
    const std::int64_t start = benchheap::startHeapPeak();
    void *p = ::operator new(300);
    const std::int64_t size = usable(p);
    const std::int64_t held = benchheap::heapHeldBytes(start);
    ::operator delete(before);
    const std::int64_t heldAfter = benchheap::heapHeldBytes(start);
    const std::int64_t peak = benchheap::heapPeakBytes(start);
    ::operator delete(p);
    EXPECT_EQ(held, size);
    EXPECT_EQ(heldAfter, size - beforeSize);
    EXPECT_EQ(peak, size);
}

// Many small blocks cross several batches; each is counted once.
TEST(HeapPeak, BlocksAcrossBatchesAddUp)
{
    std::vector<void *> blocks(200, nullptr);
    const std::int64_t start = benchheap::startHeapPeak();
    std::int64_t total = 0;
    for (void *&block : blocks) {
        block = ::operator new(120);
        total += usable(block);
    }
    std::int64_t kept = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i % 2)
            ::operator delete(blocks[i]);
        else
            kept += usable(blocks[i]);
    }
    const std::int64_t held = benchheap::heapHeldBytes(start);
    const std::int64_t peak = benchheap::heapPeakBytes(start);
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        ::operator delete(blocks[i]);
    EXPECT_EQ(held, kept);
    EXPECT_EQ(peak, total);
}

// A worker's batch is counted once the worker has ended.
TEST(HeapPeak, EndedThreadIsCounted)
{
    const std::int64_t start = benchheap::startHeapPeak();
    void *p = nullptr;
    std::thread worker([&p] { p = ::operator new(400); });
    worker.join();
    const std::int64_t held = benchheap::heapHeldBytes(start);
    const std::int64_t size = usable(p);
    ::operator delete(p);
    EXPECT_EQ(held, size);
}

// And while it lives, once it allocates no more.
TEST(HeapPeak, LiveIdleThreadIsCounted)
{
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    void *p = nullptr;
    const auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step >= wanted; });
    };
    const auto advance = [&](int to) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            step = to;
        }
        changed.notify_all();
    };
    std::thread worker([&] {
        waitFor(1);
        p = ::operator new(400);
        advance(2);
        waitFor(3);
    });
    const std::int64_t start = benchheap::startHeapPeak();
    advance(1);
    waitFor(2);
    const std::int64_t held = benchheap::heapHeldBytes(start);
    const std::int64_t peak = benchheap::heapPeakBytes(start);
    advance(3);
    worker.join();
    const std::int64_t size = usable(p);
    ::operator delete(p);
    EXPECT_EQ(held, size);
    EXPECT_EQ(peak, size);
}

} // namespace

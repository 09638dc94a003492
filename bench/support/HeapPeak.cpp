#include "HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> g_heapNow{0};
std::atomic<std::int64_t> g_heapPeak{0};

// Each thread gathers its small changes and adds them to the shared count past this many
// bytes: one shared count touched on every allocation made the threads of a parallel pass
// wait on one another (a fifth of a tiled merge's time). The peak may miss a few such
// batches, a few kB per thread.
constexpr std::int64_t kBatchBytes = 4096;
thread_local std::int64_t t_pending = 0;

void account(std::int64_t delta)
{
    t_pending += delta;
    if (t_pending < kBatchBytes && t_pending > -kBatchBytes)
        return;
    const std::int64_t batch = t_pending;
    t_pending = 0;
    const std::int64_t now = g_heapNow.fetch_add(batch) + batch;
    std::int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void *countedAlloc(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    account(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}

void countedFree(void *p)
{
    if (!p)
        return;
    account(-static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}

} // namespace

void *operator new(std::size_t size)
{
    return countedAlloc(size);
}

void *operator new[](std::size_t size)
{
    return countedAlloc(size);
}

// The nothrow forms too (std::stable_sort's buffer comes from one): a program allocator
// that replaces them as well would hand out blocks uncounted that are then freed counted.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return countedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return countedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    countedFree(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    countedFree(p);
}

void operator delete(void *p) noexcept
{
    countedFree(p);
}

void operator delete[](void *p) noexcept
{
    countedFree(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    countedFree(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    countedFree(p);
}

namespace benchheap {

std::int64_t startHeapPeak()
{
    const std::int64_t now = g_heapNow.load();
    g_heapPeak = now;
    return now;
}

double heapPeakMB(std::int64_t start)
{
    return static_cast<double>(g_heapPeak.load() - start) / 1e6;
}

double heapHeldMB(std::int64_t start)
{
    return static_cast<double>(g_heapNow.load() - start) / 1e6;
}

} // namespace benchheap

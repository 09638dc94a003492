#include "HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> g_heapNow{0};
std::atomic<std::int64_t> g_heapPeak{0};

void *countedAlloc(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    const auto usable = static_cast<std::int64_t>(malloc_usable_size(p));
    const std::int64_t now = g_heapNow.fetch_add(usable) + usable;
    std::int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void countedFree(void *p)
{
    if (!p)
        return;
    g_heapNow.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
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

} // namespace benchheap

#include "HeapPeak.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

std::atomic<std::int64_t> g_heapNow{0};
std::atomic<std::int64_t> g_heapPeak{0};
// Counts the windows started: a thread's batch begun before a window's start does not know
// where its own high came in it.
std::atomic<std::uint64_t> g_window{0};

// Each thread gathers its small changes and adds them to the shared count past this many
// bytes: one shared count touched on every allocation made the threads of a parallel pass
// wait on one another (a fifth of a tiled merge's time). A batch also keeps the most it
// reached, so that the peak sees what the thread held between two batches; the figures read
// settle the reading thread's batch and add the others' (exact while they allocate nothing).
constexpr std::int64_t kBatchBytes = 4096;

// One thread's batch. Trivial to make, so that reaching it costs no check on each allocation.
struct Batch
{
    // Written by its thread only; others read it for the figures.
    std::atomic<std::int64_t> pending{0};
    // The most `pending` was since the batch began, and the window it began in.
    std::int64_t high = 0;
    std::uint64_t window = 0;
    bool listed = false;
    // The thread's end settled it: what its last destructors free goes straight to the total.
    bool ended = false;
    Batch *next = nullptr;
    Batch *previous = nullptr;
};

thread_local Batch t_batch;

// The live threads' batches, for the figures. A mutex allocates nothing.
std::mutex g_batchesMutex;
Batch *g_batches = nullptr;

void raisePeak(std::int64_t candidate)
{
    std::int64_t peak = g_heapPeak.load();
    while (candidate > peak && !g_heapPeak.compare_exchange_weak(peak, candidate)) {
    }
}

// Adds the batch to the total, its high to the peak.
void settle(Batch &batch)
{
    const std::int64_t bytes = batch.pending.load(std::memory_order_relaxed);
    const std::uint64_t window = g_window.load();
    const std::int64_t before = g_heapNow.fetch_add(bytes);
    batch.pending.store(0, std::memory_order_relaxed);
    // A batch begun before the window started may have reached its high before it: only its
    // end is known to lie inside.
    raisePeak(before + (batch.window == window ? std::max(batch.high, bytes) : bytes));
    batch.high = 0;
    batch.window = window;
}

// Settles a thread's batch as the thread ends; made on a thread's first allocation.
struct BatchEnd
{
    ~BatchEnd()
    {
        Batch &batch = t_batch;
        {
            const std::lock_guard<std::mutex> lock(g_batchesMutex);
            (batch.previous ? batch.previous->next : g_batches) = batch.next;
            if (batch.next)
                batch.next->previous = batch.previous;
        }
        settle(batch);
        batch.ended = true;
    }
};

void list(Batch &batch)
{
    batch.listed = true;
    batch.window = g_window.load();
    {
        const std::lock_guard<std::mutex> lock(g_batchesMutex);
        batch.next = g_batches;
        if (g_batches)
            g_batches->previous = &batch;
        g_batches = &batch;
    }
    // Registers its destructor (glibc takes the room with calloc, not operator new).
    thread_local BatchEnd end;
    (void)end;
}

void account(std::int64_t delta)
{
    Batch &batch = t_batch;
    if (batch.ended) {
        const std::int64_t now = g_heapNow.fetch_add(delta) + delta;
        raisePeak(now);
        return;
    }
    if (!batch.listed)
        list(batch);
    const std::int64_t pending = batch.pending.load(std::memory_order_relaxed) + delta;
    batch.pending.store(pending, std::memory_order_relaxed);
    batch.high = std::max(batch.high, pending);
    if (pending >= kBatchBytes || pending <= -kBatchBytes)
        settle(batch);
}

// The calling thread's batch settled, the heap held now with the other threads' batches.
std::int64_t settledHeapNow()
{
    Batch &batch = t_batch;
    if (!batch.ended)
        settle(batch);
    const std::lock_guard<std::mutex> lock(g_batchesMutex);
    std::int64_t now = g_heapNow.load();
    for (const Batch *other = g_batches; other; other = other->next)
        now += other->pending.load(std::memory_order_relaxed);
    return now;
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
    const std::int64_t now = settledHeapNow();
    g_heapPeak = now;
    ++g_window;
    // The calling thread's batch, empty now, begins in the new window.
    t_batch.window = g_window.load();
    return now;
}

std::int64_t heapPeakBytes(std::int64_t start)
{
    raisePeak(settledHeapNow());
    return g_heapPeak.load() - start;
}

std::int64_t heapHeldBytes(std::int64_t start)
{
    return settledHeapNow() - start;
}

double heapPeakMB(std::int64_t start)
{
    return static_cast<double>(heapPeakBytes(start)) / 1e6;
}

double heapHeldMB(std::int64_t start)
{
    return static_cast<double>(heapHeldBytes(start)) / 1e6;
}

} // namespace benchheap

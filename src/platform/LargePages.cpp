#include "LargePages.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstdint>
#include <system_error>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#if __has_include(<mimalloc.h>) && __has_include(<dlfcn.h>)
#include <dlfcn.h>
#include <mimalloc.h>
#define FENRIK_HAS_MIMALLOC_H
#endif

namespace LargePages {

namespace {

constexpr std::size_t kPage = 4096;

// Whole pages of `pageSize` inside [data, data + bytes); false when there is none.
bool innerPages(void *data, std::size_t bytes, std::uintptr_t pageSize, std::uintptr_t &first,
                std::uintptr_t &end)
{
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    first = (begin + pageSize - 1) & ~(pageSize - 1);
    end = (begin + bytes) & ~(pageSize - 1);
    return end > first;
}

// Every page [from, to) reaches into, the partial ones at either end included: the range
// need not start on a page.
void touch(char *data, std::size_t from, std::size_t to)
{
    if (from >= to)
        return;
    data[from] = 0;
    const std::size_t intoPage = reinterpret_cast<std::uintptr_t>(data + from) % kPage;
    for (std::size_t at = from + (kPage - intoPage); at < to; at += kPage)
        data[at] = 0;
}

} // namespace

void advise(void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    std::uintptr_t first = 0;
    std::uintptr_t end = 0;
    // Advice only: where the system declines, the memory works as before.
    if (innerPages(data, bytes, std::uintptr_t(2) << 20, first, end))
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void prefault(void *data, std::size_t bytes)
{
    constexpr std::size_t kMinBytes = std::size_t(64) << 20;
    if (bytes < kMinBytes)
        return;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    if (threads < 2)
        return;
    char *const begin = static_cast<char *>(data);
    const std::size_t share = (bytes / threads + kPage - 1) / kPage * kPage;
    const auto part = [begin, bytes](std::size_t from, std::size_t to) {
        touch(begin, std::min(from, bytes), std::min(to, bytes));
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    try {
        for (unsigned i = 1; i < threads; ++i)
            workers.emplace_back(part, i * share, (i + 1) * share);
    } catch (const std::system_error &) {
        // No more threads: this one touches the rest as the fill would have.
    }
    part(0, share);
    for (std::thread &worker : workers)
        worker.join();
}

void touchPages(void *data, std::size_t bytes)
{
    touch(static_cast<char *>(data), 0, bytes);
}

namespace {
// From here on a block is mapped of its own rather than taken from the allocator.
constexpr std::size_t kMappedBytes = std::size_t(1) << 20;
} // namespace

void *allocateZeroed(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= kMappedBytes) {
        void *held =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (held == MAP_FAILED)
            throw std::bad_alloc();
        advise(held, bytes);
        return held;
    }
#endif
    void *held = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (!held)
        throw std::bad_alloc();
    return held;
}

void freeZeroed(void *data, std::size_t bytes)
{
    if (!data)
        return;
#if defined(__linux__)
    if (bytes >= kMappedBytes) {
        munmap(data, bytes);
        return;
    }
#endif
    std::free(data);
}

void release(void *data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    std::uintptr_t first = 0;
    std::uintptr_t end = 0;
    if (innerPages(data, bytes, kPage, first, end))
        madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

BackgroundTouch::BackgroundTouch(void *data, std::size_t bytes)
    : m_data(static_cast<char *>(data)), m_bytes(bytes)
{
    try {
        m_thread = std::thread([this] {
            // A stop is looked for once per large page: a request waits a few microseconds.
            constexpr std::size_t kStep = std::size_t(2) << 20;
            std::size_t at = 0;
            while (at < m_bytes && !m_stopping.load(std::memory_order_relaxed)) {
                const std::size_t to = std::min(at + kStep, m_bytes);
                touch(m_data, at, to);
                at = to;
                m_touched.store(at, std::memory_order_release);
            }
        });
    } catch (const std::system_error &) {
        // Nothing touched ahead: the writer pays the first touch itself.
    }
}

BackgroundTouch::~BackgroundTouch()
{
    stop();
}

std::size_t BackgroundTouch::reached() const
{
    // A thread that never started touched nothing: whoever touches the rest after stop()
    // writes over anything written below a larger figure.
    return m_touched.load(std::memory_order_acquire);
}

std::size_t BackgroundTouch::stop()
{
    if (m_thread.joinable()) {
        m_stopping = true;
        m_thread.join();
    }
    return m_touched.load(std::memory_order_acquire);
}

void keepFreedMemory()
{
    static const bool once = [] {
#ifdef FENRIK_HAS_MIMALLOC_H
        // Looked up, not linked: the allocator goes into programs, never into this library.
        using OptionSet = void (*)(mi_option_t, long);
        if (auto *set = reinterpret_cast<OptionSet>(dlsym(RTLD_DEFAULT, "mi_option_set"))) {
            set(mi_option_decommit_delay, 1000);
            return true;
        }
#endif
#ifdef __GLIBC__
        // The ceilings glibc's own dynamic thresholds rise to (fixing one stops the other
        // rising): at most 64 MiB of free top stays in each arena.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
        return true;
    }();
    (void)once;
}

} // namespace LargePages

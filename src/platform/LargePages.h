#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

// Fresh memory for lists of hundreds of megabytes. On some systems the first write to each
// page (the kernel zeroing it, and on virtual machines the host backing it) costs more than
// filling the list; these calls make that cost smaller (large pages), parallel (prefault) or
// paid ahead, while other work runs (BackgroundTouch). Where the system offers none of it they
// do nothing, and the memory works as before. Any thread.
namespace LargePages {

// Asks the system to back `bytes` of memory at `data`, not yet written, with large pages:
// a page fault per 2 MB instead of per 4 KB. Only whole large pages inside the range are
// affected.
void advise(void *data, std::size_t bytes);

// Writes to every page of `bytes` of fresh memory at `data` from a few threads, so that the
// first-touch cost is paid in parallel. The bytes' values are left unspecified: call it on
// storage no object lives in yet. Ranges below 64 MB and failures to start a thread touch
// nothing more than a serial fill would.
void prefault(void *data, std::size_t bytes);

// Writes once to each page `bytes` of fresh memory at `data` reach into, the partial first and
// last ones too, on the calling thread: a piece of what prefault does, for callers that share
// the pieces out on workers of their own.
void touchPages(void *data, std::size_t bytes);

// Gives `list` room for `capacity` elements on large pages, touched in parallel (prefault)
// unless `touch` is false, its elements moved over; nothing when it has the room already.
template <typename T> void reserve(std::vector<T> &list, std::size_t capacity, bool touch = true)
{
    if (capacity <= list.capacity())
        return;
    std::vector<T> grown;
    grown.reserve(capacity);
    advise(grown.data(), grown.capacity() * sizeof(T));
    if (touch)
        prefault(grown.data(), grown.capacity() * sizeof(T));
    std::move(list.begin(), list.end(), std::back_inserter(grown));
    list.swap(grown);
}

// Grows `list` to twice its capacity as reserve does, when it is full and already large; push
// as usual afterwards. Smaller lists grow as the vector grows them.
template <typename T> void growWhenFull(std::vector<T> &list)
{
    constexpr std::size_t kLarge = std::size_t(4) << 20;
    if (list.size() < list.capacity() || list.capacity() * sizeof(T) < kLarge)
        return;
    reserve(list, 2 * list.capacity());
}

// Storage for lists written whole before they are read: not cleared first, so that each page
// is first touched by the threads that fill it (or only once, by the one filling it) rather
// than also by one clearing it.
template <typename T> struct UnclearedAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U> UnclearedAllocator(const UnclearedAllocator<U> &) noexcept {}
    template <typename U> void construct(U *) noexcept {}
    template <typename U, typename... Args> void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};

// `bytes` of zeroed memory (never null: throws std::bad_alloc), a large block straight from the
// system in large pages where it gives them, so that pages nobody writes are never touched and
// no allocator clears what it just had back. Freed by freeZeroed with the same size.
void *allocateZeroed(std::size_t bytes);
void freeZeroed(void *data, std::size_t bytes);

// Gives the pages wholly inside the range back to the system; they read as zero when next
// touched. For storage no object lives in.
void release(void *data, std::size_t bytes);

// Lets the allocator keep the memory it is given back for the next blocks: mimalloc, where the
// program links it, gives the pages back a second after they are freed instead of 25 ms; glibc
// serves blocks below 32 MiB from its heap and keeps up to 64 MiB of free heap top in each
// arena, where it mapped large blocks apart and handed any free top back. Work that frees and
// takes back tens of megabytes several times a second (a software GL's frames, a board's ring
// levels) would take every page fault again, and each return stops every thread of the process
// to flush its mappings. Takes effect once per process; any thread.
void keepFreedMemory();

// Writes to the pages of `bytes` of fresh memory at `data`, from the start on, on a thread of
// its own, until it is stopped. Where no thread can be started it touches nothing.
class BackgroundTouch
{
public:
    BackgroundTouch(void *data, std::size_t bytes);
    // Stops and joins.
    ~BackgroundTouch();
    BackgroundTouch(const BackgroundTouch &) = delete;
    BackgroundTouch &operator=(const BackgroundTouch &) = delete;

    // Stops the thread and waits for it; the bytes from the start it touched. The range is
    // the caller's again, to write, once this returns.
    std::size_t stop();
    // The bytes from the start the thread no longer writes: the caller may write below it
    // while the thread runs on. Never more than stop() reports: none where no thread started.
    std::size_t reached() const;

private:
    char *m_data;
    std::size_t m_bytes;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::size_t> m_touched{0};
    std::thread m_thread;
};

} // namespace LargePages

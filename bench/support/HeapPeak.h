#pragma once

// Heap accounting for the benchmarks' "peak_MB" counters. Linking the
// fenrik_bench_heap object library replaces the global operator new and
// delete, so every allocation of the program is counted, at the size the
// allocator hands out (malloc_usable_size).
//
// The figures are exact for what the calling thread allocates and for threads
// that have ended or allocate nothing while a figure is read; threads that
// allocate at the same time may move the peak by a few kB each.

#include <cstdint>

namespace benchheap {

// Starts a window: the peak is reset to what the heap holds now, which is
// returned for the figures below.
std::int64_t startHeapPeak();

// The most heap held since the window started, beyond its start: in bytes, and in MB.
std::int64_t heapPeakBytes(std::int64_t start);
double heapPeakMB(std::int64_t start);

// What the heap holds now beyond the window's start, what a pass keeps: in bytes, and in MB.
std::int64_t heapHeldBytes(std::int64_t start);
double heapHeldMB(std::int64_t start);

} // namespace benchheap

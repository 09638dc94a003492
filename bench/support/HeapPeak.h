#pragma once

// Heap accounting for the benchmarks' "peak_MB" counters. Linking the
// fenrik_bench_heap object library replaces the global operator new and
// delete, so every allocation of the program is counted.

#include <cstdint>

namespace benchheap {

// Starts a window: the peak is reset to what the heap holds now, which is
// returned for heapPeakMB.
std::int64_t startHeapPeak();

// The most heap held since the window started, beyond its start, in MB.
double heapPeakMB(std::int64_t start);

// What the heap holds now beyond the window's start, in MB: what a pass keeps.
double heapHeldMB(std::int64_t start);

} // namespace benchheap

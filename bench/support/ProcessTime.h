#pragma once

// The processor time of every thread of the process, for benchmarks that report it beside their
// wall time.

#include <ctime>

namespace benchclock {

inline double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

} // namespace benchclock

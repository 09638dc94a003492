#pragma once

// Stop read inside the medial axis: a large drawing spends seconds in its loops, so the job is
// asked every 4096 units of work (an edge, a sample, a contour point), well under a millisecond
// of the loops it is read in, rather than only between groups.

#include <platform/StrideStop.h>

#include <cstddef>

namespace toolpath::vcarve {

using StopReader = StrideStop<4096>;

// The job whose Stop a library call of `units` (points, segments) runs aside with, from `aside`
// units on; none below, where the call ends sooner than a thread would start.
inline const JobContext *jobFor(const StopReader &stop, std::size_t units, std::size_t aside)
{
    return units >= aside ? stop.job() : nullptr;
}

} // namespace toolpath::vcarve

#pragma once

// Work over a range of indices split into steps, on the shared pool and the thread that asks.

#include <geometry/mesh/SharedEach.h>

#include <algorithm>
#include <cstddef>

namespace pcbregions {

// work(begin, end) over [0, count) in steps of `step`, on the shared pool's workers and this
// thread; on this thread alone when it is one step. Each call must write only its own part.
template <typename Work> void eachRange(std::size_t count, std::size_t step, const Work &work)
{
    const std::size_t tasks = (count + step - 1) / step;
    if (tasks <= 1) {
        work(std::size_t(0), count);
        return;
    }
    geometry::SharedEach(geometry::ThreadPool::lasting(), tasks, [&](std::size_t t) {
        work(t * step, std::min(count, (t + 1) * step));
    }).finish([](double) {}, 0.0, 0.0);
}

} // namespace pcbregions

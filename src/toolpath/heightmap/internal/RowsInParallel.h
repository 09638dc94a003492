#pragma once

// Rows of a grid worked on the shared workers, for loops whose rows are independent.

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <cstddef>

namespace fbvh {

// Runs body(row) for rows 0 .. count - 1 on the shared workers and the calling thread; each row
// is independent. The first throw (Stop, read per cell) ends the rows not yet begun and is
// thrown again here once the rows begun end.
template <typename Body> inline void forEachRowInParallel(int count, Body &&body)
{
    if (count <= 0)
        return;
    geometry::SharedEach(geometry::ThreadPool::lasting(), std::size_t(count),
                         [&body](std::size_t row) { body(int(row)); })
        .finish(geometry::noCheck, 0.0, 0.0);
}

} // namespace fbvh

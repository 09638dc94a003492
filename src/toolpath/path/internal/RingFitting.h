#pragma once

// The fitting of offset rings with lines and arcs, one ring per OpenMP iteration.

#include "../ContourSet.h"
#include "../PathHelper.h"

#include <vector>

namespace toolpath {

// One fitted set per ring, in ring order: the ring closed back to its first point and fitted
// (ContourSet::fitSegments) at heights. The rings are fitted in parallel, each into its own
// slot, so the result does not depend on the number of threads. An exception of any ring is
// rethrown after the loop, the first ring's first.
std::vector<ContourSet> fitRingsInParallel(const std::vector<polygon> &rings,
                                           const gcode::CutHeights &heights);

} // namespace toolpath

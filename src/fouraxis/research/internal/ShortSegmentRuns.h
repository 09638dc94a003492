#pragma once

#include "../../layer_planner/internal/MdsDecomposition.h"

#include <vector>

namespace fouraxis::layerplanner {

// Removes the runs of short segments (too few atoms or too little cut) that lie along a contour
// between two long segments, when the run has enough members and little enough cut in all;
// the removed segments' atoms get short_filtered, every other atom of the layer loses it. The
// kept segments stay unchanged and in order. Throws std::runtime_error for a segment that
// refers past the layer.
ShortSegmentFilterResult filterShortSegmentRuns(AtomLayer &layer,
                                                const std::vector<MdsSegment> &segments,
                                                const SlicePlannerParams &params);

} // namespace fouraxis::layerplanner

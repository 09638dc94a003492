#pragma once

// Recognition of polygonised circular arcs in a closed contour, so that the medial axis can
// treat a run of short segments on one circle as one curve.

#include "../VCarveOptions.h"

#include <geometry/Clipper.h>

#include <cstdint>
#include <vector>

namespace toolpath {

// One arc id per segment of the closed contour (segment k runs from point k to point k+1, the
// last back to the first); -1 where the segment lies on no recognised arc. Each accepted run
// takes counter's value and advances it by one, so ids stay unique across the contours that
// share a counter. Reads arc_fitting, point_tolerance and the arc_fitting_* fields; nothing
// is recognised with arc_fitting off or below four points.
std::vector<std::int32_t> recognizeContourArcs(const Clip::PathD &points,
                                               const MedialAxisOptions &options,
                                               std::int32_t &counter);

// recognizeContourArcs with arc_fitting forced on and a counter of its own starting at 0.
std::vector<std::int32_t> recognizeContourArcsAlways(const Clip::PathD &points,
                                                     const MedialAxisOptions &options);

} // namespace toolpath

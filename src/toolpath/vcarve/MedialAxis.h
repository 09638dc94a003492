#pragma once

// The medial axis of a group of closed contours from the Voronoi diagram of their segments:
// the centre lines of the region, each point carrying its distance to the outline.

#include "VCarveOptions.h"

#include <geometry/Clipper.h>

#include <vector>

class JobContext;

namespace toolpath {

// One point of the medial axis: position and distance to the nearest outline element, all in
// the contours' units.
struct MedialPoint
{
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

// One piece of the medial axis, at least two points.
using MedialPath = std::vector<MedialPoint>;

// The medial axis of the region inside an odd number of contours (closed implicitly, any
// orientation, crossing one another or themselves allowed), as unordered pieces whose points
// lie within 1/integer_scale of the region. Empty when the contours bound no area. Throws
// ToolpathArgumentError for bad options, non-finite coordinates or an outline whose sampling
// would exceed the sample budget, and ToolpathError when a scaled coordinate does not
// fit in 32 bits. The job (may be null) is asked for Stop every few thousand points, edges and
// samples, and JobCancelled ends the computation once it is stopped. The union of the contours
// and the diagram's construction are single library calls: on a large drawing each runs on a
// thread of its own, so Stop ends the computation while it runs and the call finishes alone.
// Keeps no state; any thread.
std::vector<MedialPath> computeSegmentVoronoiMedialAxis(const Clip::PathsD &contours,
                                                        const MedialAxisOptions &options,
                                                        const JobContext *job = nullptr);

} // namespace toolpath

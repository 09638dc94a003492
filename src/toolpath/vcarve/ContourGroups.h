#pragma once

// Preparation of V-carving: closed outlines into groups that are carved one by one, and the
// loose medial polylines of a layer into chains in cutting order.

#include "MedialAxis.h"
#include "VCarveOptions.h"

#include <geometry/ClipTypes.h>

#include <cstdint>
#include <vector>

namespace toolpath {

// Outlines into groups: an outer outline turned counter-clockwise, then the holes directly
// inside it turned clockwise. Islands inside holes make groups of their own. Groups come by
// the first point of their outer outline, smaller x first, then larger y. Paths of fewer than
// three points are dropped.
std::vector<Clip::PathsD> groupContours(const Clip::PathsD &contours);

// A run of the medial axis between junctions or free ends, or a closed loop.
struct MedialChain
{
    std::vector<MedialPoint> points;
    // Connected piece of the medial graph the chain belongs to.
    std::int64_t component = 0;
    bool closed = false;
};

// Joins polyline ends within node_merge_tolerance into nodes, cuts the graph at junctions
// and free ends, starts open chains at their narrow end and orders the chains so that the
// tool goes on where it stopped whenever a touching chain exists. Throws
// ToolpathArgumentError for a tolerance that is out of range (before any work).
std::vector<MedialChain> orderChains(const std::vector<MedialPath> &paths,
                                     const ChainOrderOptions &options);

} // namespace toolpath

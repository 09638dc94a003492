#pragma once

// Crossings of one straight segment with a contour, ordered along the segment: what hatch and
// raster passes keep of a long line. Any thread; no shared state.
//
// The crossing rule is half-open: a contour vertex lying exactly on the segment's line counts
// as lying on its right-hand side (looking from the start to the end). So a contour that
// passes through the line at a vertex crosses it once, one that only touches it at a vertex
// or along an edge crosses it zero or two times, and an edge along the line never crosses
// it. Crossings closer than 1e-6 along the segment cancel in pairs (a touch, or two
// stretches meeting at one point), so a line through a closed contour always keeps an even
// number of crossings and consecutive pairs bound the stretches inside.

#include "PathHelper.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace toolpath {

// The crossings of the segment (x0, y0) -> (x1, y1) with the contour's edges: edge i runs
// from point i to point i + 1; the step from an unflagged point into a flagged one joins two
// pieces and is no edge, and the last point is not joined back to the first. A crossing at
// the segment's start (within 1e-6) is left out. Empties points first, then appends the
// crossings in order of distance from the start; true when any was kept.
bool intersectSegment(const polygon &contour, double x0, double y0, double x1, double y1,
                      std::vector<glm::dvec2> &points);

// The same, also appending to edgeIndices (not emptied) the edge index of each kept crossing.
bool intersectSegmentEdges(const polygon &contour, double x0, double y0, double x1, double y1,
                           std::vector<glm::dvec2> &points, std::vector<std::int32_t> &edgeIndices);

} // namespace toolpath

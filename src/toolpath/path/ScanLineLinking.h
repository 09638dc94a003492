#pragma once

// Linking of clipped raster lines into one zig-zag point list. Each scan line is a list of
// points ordered along the line whose pairs (0-1, 2-3, ...) are the stretches of the line
// inside the region. A pass takes one stretch from each line in turn, the one nearest the
// tool, running alternately forwards and backwards; stretches a pass leaves (a U shape,
// islands) go to further passes. Passes run as a loop, so any number of islands is fine.
//
// Every emitted point has z = passZ and the kind kTravelMoveKind or kCutMoveKind. Input with
// a coordinate that is not finite, a bad spacing or an edge id outside the boundary throws
// ToolpathError. A line that runs short of points where a stretch is needed throws
// ToolpathError ("invalid vector subscript"). Any thread; no shared state.

#include "PathHelper.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace toolpath {

using ScanLine = std::vector<glm::dvec2>;
using ScanLines = std::vector<ScanLine>;
// Per line, per point: the boundary edge the point lies on (edge i runs from boundary vertex
// i to vertex i + 1, the last edge closing back to vertex 0).
using ScanLineEdges = std::vector<std::vector<std::int32_t>>;

// Distance of p from the line through a and b: the cross product and the length are each
// rounded to float, then divided in float, as the adjacency test has always compared them.
float pointLineDistance(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b);

// Boundary-following linking: consecutive stretches are joined along the boundary vertices
// between the edges their ends lie on (down the vertex numbers into an even line of a pass,
// up into an odd one), and a pass ends at the first line whose first stretch does not lie
// spacing (within 0.01) from where the tool is; the rest go to the next pass, which starts
// with a rapid. edgeIds must match lines point for point; lines must not be empty. The walks
// are short when the boundary runs counter-clockwise and each line lies to the left of the
// one before (lines along +x laid towards +y); a clockwise boundary is walked the long way
// round at every join.
std::vector<ToolpathPoint> linkScanLinesAlongBoundary(const ScanLines &lines,
                                                      const ScanLineEdges &edgeIds,
                                                      const polygon &boundary, double spacing,
                                                      double passZ);

// Crossing-tested linking: consecutive stretches are joined by a straight move, a rapid when
// it meets a contour (each taken as a closed ring, touching counts) and a feed otherwise.
// Every line with two points or more gives one stretch per pass; only the first stretch of
// the whole run starts with a rapid of its own. Lines below two points are skipped.
std::vector<ToolpathPoint> linkScanLinesByCrossings(const ScanLines &lines,
                                                    const std::vector<polygon> &contours,
                                                    double passZ);

// Inside-tested linking: as the crossing-tested linking, with a join a feed only when it stays
// inside the region of the contours (even-odd, the boundary counting as inside): trimmed by
// 1e-6 mm at both ends it meets no edge, and its midpoint lies inside or on an edge. Fill
// lines cut to the region end on its boundary, so their joins start and end there.
std::vector<ToolpathPoint> linkScanLinesInside(const ScanLines &lines,
                                               const std::vector<polygon> &region, double passZ);

} // namespace toolpath

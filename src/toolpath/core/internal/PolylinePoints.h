#pragma once

// A line-and-arc polyline turned into points: arcs cut into chords within kArcChordTolerance
// of them, straight segments kept as their start point.

#include "../Polyline.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace cavc {

// The points of every segment, each segment from its start up to but not including its end. A
// closed path starts with its closing segment (last vertex to vertex 0), so the list begins at
// the last vertex and does not come back to it; an open path ends with its last vertex. Fewer
// than two vertices give nothing.
std::vector<glm::dvec2> toPoints(const Path3d &path);

// Appends the points of the segment from vertex start to vertex end: for a straight segment
// (or one whose ends coincide within 1e-8) its start rounded to float; for an arc of radius
// at most 0.005 mm its start; otherwise its start and the arc's inner points at equal angle
// steps, each chord within 0.005 mm of the arc.
void appendSegmentPoints(const Path3d &path, std::size_t start, std::size_t end,
                         std::vector<glm::dvec2> &out);

} // namespace cavc

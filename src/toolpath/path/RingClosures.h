#pragma once

// The small ring and point operations of the contour code: rings to segment pairs, the
// direction order of offset rings, ring maps to contours, the boundary-inclusive point in
// polygon test.

#include "PathHelper.h"

#include "../core/Polyline.h"

#include <geometry/Polyline.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace toolpath {

// The path as segment pairs: the first point, every later point twice and the last once
// more, so n points give 2n whose pairs are the segments and a zero-length pair at the end.
// Empty below two points.
Polyline ringToSegmentPairs(const Polyline &path);
// The same closed by the pair (last, first), so a ring is drawn back to its start. Empty
// below two points.
Polyline closedRingToSegmentPairs(const Polyline &path);

// Direction of the rings of every entry, as the generators ask for it: direction clear and
// mode 0 reverses each ring and the order of the rings; direction set and mode 0 reverses
// the order only; direction set and mode 1 reverses each ring only; anything else keeps them.
void orderRings(RingMap &rings, int orderMode, bool direction);

// One contour per non-empty entry, in key order, running through each of its rings in turn,
// each ring closed back to its start. When innermost is given it is replaced by the rings of
// at least three points of the last entry, each closed.
std::vector<polygon> ringMapToPolygons(const RingMap &rings, std::vector<polygon> *innermost);

// Point tests that count the boundary as inside, within 1e-8 of an edge (measured as the
// cross product with the edge vector) or of a vertex.
namespace closures {

// Even-odd test; false below three points.
bool pointInPolygon(const glm::dvec2 &point, const std::vector<glm::dvec2> &polygon);
// point lies on the segment a-b (on a when the segment is shorter than 1e-8).
bool pointOnSegment(const glm::dvec2 &point, const glm::dvec2 &a, const glm::dvec2 &b);

} // namespace closures

} // namespace toolpath

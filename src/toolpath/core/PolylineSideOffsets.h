#pragma once

// Side offsets of the single edges a chamfer follows: a nearly round loop grown about its
// centre, and an open polyline moved sideways. Points are float (x, y) pairs in mm; the
// arithmetic is double.

#include <glm/vec2.hpp>

#include <vector>

namespace toolpath {

// A miter longer than this many offset distances is squared off instead.
inline constexpr double kSideOffsetMiterLimit = 2.0;

// The loop's points moved radially to the mean radius plus distance about the centroid. A
// closing point equal to the first (within 1e-4 in x and y) is left out of the centroid and the
// mean, so a closed loop is not pulled towards its start. Fewer than three points come back
// unchanged; an empty list when a point's radius differs from the mean by more than 10 %, when
// the mean radius is 0 or when the distance shrinks the loop to nothing. Throws ToolpathError
// when a point or the distance is not finite.
std::vector<glm::vec2> offsetCircularPolyline(const std::vector<glm::vec2> &points, float distance);

// The polyline moved sideways by distance, positive to the left of the direction of travel:
// end points along their segment's normal, interior points where the two offset lines meet.
// Where that miter would reach further than kSideOffsetMiterLimit times the distance (turns
// sharper than 120 degrees, an exact reversal included) the corner is squared: two points on the
// offset lines where they cross the line square to the corner's direction at the distance
// beyond the vertex, so the corner's points keep the distance from both legs and none flies
// off. On the inside of such a turn this leaves a small loop around the vertex. Zero-length
// segments take the direction of their neighbours. Fewer than two distinct points come back
// unchanged. Throws ToolpathError when a point or the distance is not finite.
std::vector<glm::vec2> offsetOpenPolyline(const std::vector<glm::vec2> &points, float distance);

} // namespace toolpath

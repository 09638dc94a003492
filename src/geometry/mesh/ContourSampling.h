#pragma once

#include "../FlaggedContour.h"
#include "MeshData.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

// Dense contours and samples along them for the toolpath previews. Sampled
// points carry z = -999 and w = 0: the caller gives them heights later. A
// sample list is bounded by maxContourSamples points; a request for more (or
// with a length or step that is not a finite positive number) gives nothing.
constexpr long long maxContourSamples = 10000000;

// The x and y of a contour mesh's positions in stored order, with every
// segment of 0.1 mm or more cut into equal pieces of 0.1 to 0.2 mm. Empty for
// a null mesh.
FlaggedContour meshOutlineContour(const MeshData *mesh);

// 1 for counter-clockwise and 0 for clockwise (swapped when
// counterClockwiseIsOne is clear); 2 for fewer than three points or an area
// too small to tell.
int polygonOrientation(const std::vector<glm::dvec2> &points, bool counterClockwiseIsOne);

// One unit normal per point, bisecting the corner: pointing out of the
// polygon when outward is set, in otherwise, whichever way it runs. (0, 1) at
// a point equal to a neighbour. Empty for fewer than three points.
std::vector<glm::dvec2> polygonVertexNormals(const std::vector<glm::dvec2> &points, bool outward);

// Each pair (a, b) of segments as points 0.05 mm or less apart from a to b,
// then b once more; an empty list for a pair shorter than 0.05 mm.
std::vector<std::vector<glm::vec4>> sampleSegments(const std::vector<glm::dvec2> &segments);

// From each point along its normal: the points p + k * step * n for
// k = 0 ... length / step (rounded), mapped by axisInverse (the inverse of the
// user coordinate system's world matrix) and flattened to its x and y.
std::vector<std::vector<glm::vec4>> sampleAlongNormals(const std::vector<glm::dvec2> &points,
                                                       const std::vector<glm::dvec2> &normals,
                                                       double length, double step,
                                                       const glm::mat4 &axisInverse);

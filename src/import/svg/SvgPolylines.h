#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "SvgReader.h"

#include <cstddef>
#include <vector>

// Appends the end points of the accepted pieces of the cubic p0..p3, split
// in halves until the curve midpoint lies within tolerance of the chord
// (drawing pixels). Pieces below the twelfth split add nothing.
void flattenCubicBezier(std::vector<glm::vec2> &out, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                        glm::vec2 p3, float tolerance, int depth);

// One polyline per path of the drawing, in drawing pixels: the start point,
// the flattened segments and, for a closed path, the start point again.
// Throws SvgReadError when the drawing flattens to more than maxPoints.
std::vector<std::vector<glm::vec2>> svgPolylines(const SvgImage &image,
                                                 std::size_t maxPoints = kMaxSvgLinePoints);

// The segments of a polyline as pairs of ends in millimetres, y up from the
// drawing's bottom edge at height pixels, z = 0.
std::vector<glm::vec3> svgSegmentsMm(const std::vector<glm::vec2> &polyline, float height);

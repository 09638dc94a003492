#pragma once

// A model's outline seen along the Z axis, from its triangles as plain values: the loops of the
// triangles that face a direction, and their union reduced to its outer boundaries, as the 3D
// relief bounds each model. Any thread.

#include <geometry/Box3.h>
#include <geometry/FlaggedContour.h>

#include <glm/vec3.hpp>

#include <vector>

namespace cam {

// Outline loops, projected to XY (z 0), of the triangles (three corners each, in the order
// given) that face direction and have an area seen from above. A loop keeps its faces' winding;
// an edge two such faces share cancels, vertices being told apart by their exact position.
// Every corner of a triangle used grows bounds. None for a direction that is zero or not
// finite.
std::vector<std::vector<glm::dvec3>> facingOutlineLoops(const std::vector<glm::vec3> &corners,
                                                        Box3 &bounds, const glm::vec3 &direction);

// The outer outlines of a model from its triangles in the work frame: the loops facing up (or,
// where none do, facing down), loops under 0.1 mm² dropped, united (non-zero) and reduced to
// their outer boundaries, each closed. bounds grows by the triangles used.
std::vector<FlaggedContour> modelOutlineContours(const std::vector<glm::vec3> &corners,
                                                 Box3 &bounds);
// The second half of that: loops (XY, z ignored) under 0.1 mm² dropped, the rest united and
// reduced to their outer boundaries. None for no loops.
std::vector<FlaggedContour> unitedOutlines(const std::vector<std::vector<glm::dvec3>> &loops);

// The contours united (NonZero, four decimals) as regions of the polygon tree: per outer
// polygon its outline, then its holes, each closed; islands in holes form regions of their own.
std::vector<std::vector<FlaggedContour>>
groupIntoRegions(const std::vector<FlaggedContour> &contours);
// Outer boundaries only: the first contour of every region, again until the grouping keeps
// every contour apart. The first contour alone when the union gives no region.
std::vector<FlaggedContour> reduceToOuterBoundaries(const std::vector<FlaggedContour> &contours);

} // namespace cam

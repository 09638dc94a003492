#pragma once

// Small plane geometry of the controller's operations: point orders, a convex hull, segment
// directions and the placement of a model made for another work origin. Lengths in mm. Pure;
// any thread.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

namespace ControllerGeometry {

// Ascending by x, then y.
bool lessXY(const glm::dvec2 &a, const glm::dvec2 &b);
// Ascending by x counted in 0.001 mm steps, then by y: points whose x lies in one step sort by
// y. (A comparison "x apart by more than 0.001, else y" is no strict weak order: sorting with
// it is undefined.)
bool lessXYTolerant(const glm::dvec2 &a, const glm::dvec2 &b);
// The directions are perpendicular to within a cosine of 0.001 (lengths below 1e-12 count as
// 1e-12).
bool isNearlyPerpendicular(const glm::dvec2 &a, const glm::dvec2 &b);
double cross2D(const glm::dvec2 &a, const glm::dvec2 &b);

// Segment k of a list of segments, six floats each (start x, y, z, end x, y, z): its unit
// direction (zero below a length of 1e-4) and its length. k must name a whole segment.
glm::vec3 segmentDirection(const std::vector<float> &segments, std::size_t k);
float segmentLength(const std::vector<float> &segments, std::size_t k);

// The value at vertex k of a polyline whose edges carry the values: the mean of the edges
// meeting there; an open polyline's ends take their one edge's. 0 for one value or none.
double vertexValue(const std::vector<double> &values, std::size_t k, bool closed);

// Sorts the points (lessXY) and keeps each that lies more than tolerance from the last one
// kept in x or in y.
void sortAndThinPoints(std::vector<glm::dvec2> &points, double tolerance);

// The convex hull counter-clockwise from the lowest x (then y), without collinear points
// (turns of a cross product at most tolerance are dropped); empty for fewer than 3 points.
std::vector<glm::dvec2> convexHull2D(std::vector<glm::dvec2> points, double tolerance);

// The sides of the rectangle the points trace: once thinned (sortAndThinPoints), their hull has
// four corners at right angles (isNearlyPerpendicular) with opposite sides equal, all within
// tolerance, and the shorter side is at least tolerance. False for any other outline.
bool rectangleSides(std::vector<glm::dvec2> points, double tolerance, double &shorter,
                    double &longer);

// A model's matrix moved from the work origin it was made for (madeFor, the codes 0 to 9 of a
// design item's origin point) to the current one over a stock of length, width and height.
// The rotation columns stay; other codes count as the top centre.
glm::mat4 modelMatrixForOrigin(const glm::mat4 &matrix, int madeFor, int current, double length,
                               double width, double height);

} // namespace ControllerGeometry

#pragma once

// Small plane geometry of the controller's operations: point orders, a convex hull and the
// rectangle test. Lengths in mm. Pure; any thread.

#include <glm/vec2.hpp>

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

} // namespace ControllerGeometry

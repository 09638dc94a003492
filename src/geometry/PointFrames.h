#pragma once

// Small 3D and 2D helpers of the region code: direction frames, the nearest point of a
// polyline, the convex hull and triangle and sphere containment. Single precision unless a
// signature says otherwise; all re-entrant.

#include "Box3.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace Utility {

// The nearest point of a polyline: the segment from vertex i (segmentStart) back to vertex
// i - 1 (segmentEnd; the last vertex for i = 0), the point on it, its interpolated height and
// the unit direction from segmentStart to segmentEnd.
struct PathProjection
{
    std::string label;
    glm::vec3 segmentStart{0.0f};
    glm::vec3 segmentEnd{0.0f};
    glm::vec2 point{0.0f};
    float z = 0.0f;
    glm::vec3 direction{0.0f};
};

// Rows v, u and the unit direction: multiplying a point by it gives the point's coordinates
// across and along the direction. Throws GeometryError for a zero or non-finite direction.
glm::mat3 directionFrame(const glm::vec3 &direction);
std::vector<glm::vec3> toDirectionFrame(const std::vector<glm::vec3> &points,
                                        const glm::vec3 &direction);
std::vector<glm::vec3> fromDirectionFrame(const std::vector<glm::vec3> &points,
                                          const glm::vec3 &direction);

// Nearest point in x and y over every segment, closing segment included; the first segment
// visited wins ties. Throws GeometryError for an empty list; when no segment comes nearer
// than 100000 the result is the first vertex.
PathProjection closestPointOnPath(const std::vector<glm::vec3> &points, const glm::vec3 &query);

// Counter-clockwise hull (y up) from the smallest point by x then y, without collinear or
// repeated points; empty for an empty list.
std::vector<glm::vec2> convexHull2D(const std::vector<glm::vec2> &points);

// A triangle with its box, narrowed to float; edges and vertices count as inside.
struct BoxedTriangle
{
    Box3 bounds;
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    glm::vec3 c{0.0f};

    BoxedTriangle(const glm::dvec3 &a, const glm::dvec3 &b, const glm::dvec3 &c);
    bool containsPoint(const glm::dvec3 &p) const;
};

// Same-side test of p against the triangle, in double.
bool pointInTriangle(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                     const glm::dvec3 &c);

struct Sphere
{
    glm::dvec3 center{0.0};
    double radius = 0.0;
    // Strictly inside: a point on the surface is outside.
    bool containsPoint(const glm::dvec3 &p) const;
};

} // namespace Utility

#pragma once

#include <glm/vec3.hpp>

#include <vector>

// Point lists in and out of a slicing frame: the frame whose +z is a given
// direction (Utility::directionFrame), so planes along that direction are
// z = h. The frame is orthonormal and right-handed, so counter-clockwise seen
// from +z stays counter-clockwise seen along the direction. For (0, 0, 1) it
// is the identity; for (1, 0, 0) it maps (x, y, z) to (y, z, x). Both throw
// GeometryError for a zero or non-finite direction.
struct TriangleList
{
    // The points in the slicing frame of direction (need not be unit length).
    static std::vector<glm::vec3> transformCopy(const std::vector<glm::vec3> &points,
                                                const glm::vec3 &direction);
    // The inverse: points of the slicing frame back in the frame they came from.
    static std::vector<glm::vec3> transformInPlace(const std::vector<glm::vec3> &points,
                                                   const glm::vec3 &direction);
};

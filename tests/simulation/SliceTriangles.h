#pragma once

#include <geometry/mesh/PlaneSlicing.h>

#include <glm/vec3.hpp>

#include <algorithm>

namespace fenrik::test {

// The slicer's triangle record of three corners, with their lowest and highest z.
inline SliceTriangle sliceTriangle(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    SliceTriangle t;
    t.corner0 = a;
    t.corner1 = b;
    t.corner2 = c;
    t.zMin = std::min({a.z, b.z, c.z});
    t.zMax = std::max({a.z, b.z, c.z});
    return t;
}

} // namespace fenrik::test

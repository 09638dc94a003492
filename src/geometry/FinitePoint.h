#pragma once

#include <glm/vec3.hpp>

#include <cmath>

namespace geometry {

// Whether every coordinate is a number: files and peers can carry NaN or infinity.
inline bool isFinitePoint(const glm::vec3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace geometry

#pragma once

#include <glm/vec3.hpp>

#include <cmath>
#include <initializer_list>

namespace geometry {

// Whether every coordinate is a number: files and peers can carry NaN or infinity.
inline bool isFinitePoint(const glm::vec3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool isFinitePoint(const glm::dvec3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether every value is a number, for the checks of a request before anything is measured.
inline bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace geometry

#pragma once

// Point comparisons with the path code's fixed tolerances, and two small numeric maps.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace toolpath {

// The same path point: x and y within 1e-12, z within 1e-9 (heights come from subtractions of
// depths and carry more rounding). A NaN never matches.
inline bool samePoint3(const glm::dvec3 &a, const glm::dvec3 &b)
{
    return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12 &&
           std::fabs(a.z - b.z) <= 1e-9;
}

// Within 1e-7 of each other.
inline bool nearPoint2(const glm::dvec2 &a, const glm::dvec2 &b)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= 1e-7;
}

inline double distance2D(const glm::dvec2 &a, const glm::dvec2 &b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// 1, -1, or 0 for zero (either sign) and NaN.
inline int signOf(double v)
{
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// The straight map taking x0 to y0 and x1 to y1. x0 == x1 gives a non-finite result.
struct LinearMap
{
    double x0 = 0.0;
    double x1 = 1.0;
    double y0 = 0.0;
    double y1 = 1.0;

    double map(double x) const { return (y1 - y0) * ((x - x0) / (x1 - x0)) + y0; }
};

} // namespace toolpath

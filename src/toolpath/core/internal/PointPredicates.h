#pragma once

// Point comparisons with the path code's fixed tolerances, and two small numeric maps.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// Inside the rectangle from min to max, edges included; never for an inverted rectangle.
inline bool pointInRect(const glm::vec2 &p, const glm::vec2 &min, const glm::vec2 &max)
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

inline bool anyPointInRect(const std::vector<glm::vec2> &points, const glm::vec2 &min,
                           const glm::vec2 &max)
{
    for (const glm::vec2 &p : points) {
        if (pointInRect(p, min, max))
            return true;
    }
    return false;
}

// Strictly inside: the squared distance below r squared (a point on the sphere is outside).
inline bool isInsideSphere(const glm::dvec3 &a, const glm::dvec3 &b, double r)
{
    const glm::dvec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z < r * r;
}

// The signed area of the triangle, positive when a, b, c run counter-clockwise.
inline double triangleSignedArea(const glm::dvec2 &a, const glm::dvec2 &b, const glm::dvec2 &c)
{
    return ((b.y - c.y) * (a.x - c.x) - (a.y - c.y) * (b.x - c.x)) / 2.0;
}

// Whether a segment of a flagged contour starts at index: a point with a following point,
// flagged itself or followed by a point that does not start a piece of its own.
inline bool isSegmentStart(const std::vector<std::uint8_t> &flags, std::ptrdiff_t index)
{
    if (index < 0 || index + 1 >= static_cast<std::ptrdiff_t>(flags.size()))
        return false;
    const auto i = static_cast<std::size_t>(index);
    return flags[i] != 0 || flags[i + 1] == 0;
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

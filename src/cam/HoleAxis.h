#pragma once

// Where a drilled hole's axis lies and how wide the hole is, from the points of its faces.

#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

namespace toolpath {

// Up to this many points the widest pair is searched among all pairs; more take the route
// over the spread of the points, linear in their number.
inline constexpr std::size_t kHoleAxisPairSearchLimit = 1000;

struct HoleAxis
{
    glm::vec3 point{0.0f}; // midpoint of the widest pair, all three coordinates
    double diameter = 0.0; // distance of that pair in the hole's cross-section
};

// The hole's cross-section is the XY plane, or the XZ plane when the points lie on exactly two
// Y values and on at least three times as many Z values (a hole drilled along Y, seen by its
// two rims). Up to kHoleAxisPairSearchLimit points the widest pair in that plane wins (the
// first pair found on ties); past it a nearly round set (the spread's axes within 1.3 of each
// other) takes the widest pair among its extreme points and any other set the ends of its
// principal axis. One point gives itself and diameter 0; no points give the defaults.
HoleAxis findHoleAxis(const std::vector<glm::vec3> &points);

} // namespace toolpath

#pragma once

// Test parts for the rotary routes: solids of revolution about a line along X, from a profile
// of (x, radius) stations (two stations at one x make a wall), optionally cut by a flat facet,
// and the exact distance from a point to a triangle list, written from geometry alone. The
// distances are most of the rotary tests' time: RotaryTestParts.cpp is built optimised.

#include <toolpath/heightmap/TriangleBvh.h>

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <vector>

namespace rotarytest {

struct Station
{
    double x = 0.0;
    double radius = 0.0;
};

// A flat facet: the plane facetDistance from the axis, facing the angle facetAngle (radians;
// angle a points at y = sin a, z = cos a). facetDistance <= 0: none.
struct Facet
{
    double angle = 0.0;
    double distance = 0.0;
};

// The solid about the line through axisPoint along X, closed by flat ends. angleSteps even
// stations around, plus the facet's edges where it cuts a station radius.
std::vector<fbvh::BvhTriangle> solidOfRevolution(const std::vector<Station> &profile,
                                                 int angleSteps, const Facet &facet,
                                                 const glm::dvec3 &axisPoint);

// Distance from p to the triangle (a, b, c), by the region of the nearest point.
double pointTriangleDistance(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                             const glm::dvec3 &c);

// Distance from p to the nearest triangle, every triangle tested (boxes only skip those
// further than the best so far).
class BruteDistance
{
public:
    explicit BruteDistance(const std::vector<fbvh::BvhTriangle> &triangles);

    // Starts from the triangle nearest the previous point: along a pass that one is close, so
    // the boxes skip almost every other.
    double operator()(const glm::dvec3 &p) const;

private:
    std::vector<std::array<glm::dvec3, 3>> corners;
    std::vector<glm::dvec3> lows;
    std::vector<glm::dvec3> highs;
    mutable std::size_t hint = 0;
};

} // namespace rotarytest

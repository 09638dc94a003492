#pragma once

// The 2D polyline of the region code: points in millimetres, y up. A closed polyline repeats
// its first point as its last; an open one does not.

#include <glm/vec2.hpp>

#include <map>
#include <vector>

using Polyline = std::vector<glm::dvec2>;
using Polylines = std::vector<Polyline>;

// Rings in the order they were made, keyed by chain or group.
using RingMap = std::map<int, Polylines>;
using RingGroupMap = RingMap;

// A contour with its edge flag: 1 the outer boundary, 0 a hole, anything else neither.
struct FlaggedPolyline
{
    Polyline points;
    int edgeFlag = 0;
};

#pragma once

#include "ArcFitterSegment.h"

#include <glm/vec3.hpp>

namespace toolpath {

// The circle through three points in XY. On collinear points (|det| <= 1e-5) or a radius above
// 2000 mm: centre (0, 0, 0), radius 0, direction Noop_move. Otherwise the centre's z is the mean
// of A's and C's z, and the direction becomes Arc_move_ccw or Arc_move_cw when both turns
// A->B and B->C agree, else keeps what the caller passed in.
void circleThroughPoints(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c,
                         glm::vec3 &centre, double &radius, MoveType &direction);

// Squared distance from p to the segment a-b, in 3D.
float segmentDistanceSquared(const glm::vec3 &p, const glm::vec3 &a, const glm::vec3 &b);

// The path a -> b -> c turns by less than 30 degrees; a zero-length step never does.
bool isGentleTurn(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c);

// One of the steps a-b, b-c is more than four times as long as the other.
bool hasUnevenSteps(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c);

inline bool sameZ(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    return a.z == b.z && b.z == c.z;
}

// The z limit that asks for planar arcs only.
constexpr double kPlanarZLimit = 100000.0;

// Whether an arc may start on a, b, c: gentle turn, even steps, planar unless zLimit allows
// helices, a circle exists and both chords stay within 0.1205 x radius of it.
bool canStartArc(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, double zLimit,
                 glm::vec3 &centre, double &radius, MoveType &direction);

} // namespace toolpath

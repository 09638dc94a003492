/*
 * Decides whether three consecutive points can begin an arc, and computes the XY circle they
 * define. canStartArc chains the tests: flatness, turn and step ratio first, then the circle, then
 * how far the chords cut inside it. The slower square-root forms settle what the squared
 * comparisons leave open.
 */
#include "ArcGeometry.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace toolpath {

void circleThroughPoints(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c,
                         glm::vec3 &centre, double &radius, MoveType &direction)
{
    double cx = 0.0, cy = 0.0, radiusSquared = 0.0;
    const bool found = circleCentre(a, b, c, cx, cy, radiusSquared);
    radius = found ? std::sqrt(radiusSquared) : 0.0;
    if (!found || radius > kMaxArcRadius) {
        centre = glm::vec3(0.0f);
        radius = 0.0;
        direction = Noop_move;
        return;
    }
    centre = glm::vec3(static_cast<float>(cx), static_cast<float>(cy), (a.z + c.z) * 0.5f);
    turnAboutCentre(a, b, c, cx, cy, direction);
}

bool isGentleTurnByCosine(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::dvec3 u = glm::dvec3(b) - glm::dvec3(a);
    const glm::dvec3 v = glm::dvec3(c) - glm::dvec3(b);
    const double lu = glm::length(u), lv = glm::length(v);
    if (lu <= 0.0 || lv <= 0.0)
        return false;
    return glm::dot(u, v) / (lu * lv) > 0.8660254;
}

bool hasUnevenSteps(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::dvec3 u = glm::dvec3(b) - glm::dvec3(a);
    const glm::dvec3 v = glm::dvec3(c) - glm::dvec3(b);
    const double uu = glm::dot(u, u), vv = glm::dot(v, v);
    // Squares decide unless within the slack of a bound (or not finite).
    const double lo = 16.0 * (1.0 - kSquaredSlack), hi = 16.0 * (1.0 + kSquaredSlack);
    // Steps of 1 and 5 give 25 > 16, uneven. Steps of 1 and 4 land inside the slack, and the exact
    // test below calls them even.
    if (uu > hi * vv || vv > hi * uu)
        return true;
    if (uu < lo * vv && vv < lo * uu)
        return false;
    const double lu = glm::length(u);
    const double lv = glm::length(v);
    return lu > 4.0 * lv || lv > 4.0 * lu;
}

bool canStartArc(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, double zLimit,
                 glm::vec3 &centre, double &radius, MoveType &direction)
{
    // The cheapest test first: every test here is pure, so the order changes no answer.
    if (zLimit == kPlanarZLimit && !sameZ(a, b, c))
        return false;
    if (!isGentleTurn(a, b, c) || hasUnevenSteps(a, b, c))
        return false;
    // From here on the outputs are overwritten even if the answer is false; the earlier refusals
    // leave them alone.
    circleThroughPoints(a, b, c, centre, radius, direction);
    if (radius == 0.0)
        return false;
    // With radius 10 the tolerance is 1.205: a flat chord spanning 40 degrees passes 9.40 from the
    // centre, 0.60 short, and is accepted. The distance is 3D, so height differences count too.
    const double tolerance = 0.1205 * radius;
    return std::fabs(radius - std::sqrt(segmentDistanceSquared(centre, a, b))) <= tolerance
        && std::fabs(radius - std::sqrt(segmentDistanceSquared(centre, b, c))) <= tolerance;
}

} // namespace toolpath

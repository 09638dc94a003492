#include "ArcGeometry.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <iostream>

namespace toolpath {

const char *moveTypeName(int type)
{
    switch (type) {
    case Noop_move: return "Noop_move";
    case Linear_move: return "Linear_move";
    case Arc_move_cw: return "Arc_move_cw";
    case Arc_move_ccw: return "Arc_move_ccw";
    case Count: return "Count";
    default: return "Unknown_MoveType";
    }
}

void circleThroughPoints(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c,
                         glm::vec3 &centre, double &radius, MoveType &direction)
{
    const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y, x3 = c.x, y3 = c.y;
    const double det = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    auto zero = [&] {
        centre = glm::vec3(0.0f);
        radius = 0.0;
        direction = Noop_move;
    };
    if (std::fabs(det) <= 1e-5) {
        zero();
        return;
    }
    const double s1 = x1 * x1 + y1 * y1, s2 = x2 * x2 + y2 * y2, s3 = x3 * x3 + y3 * y3;
    const double cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / (2.0 * det);
    const double cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / (2.0 * det);
    const double r = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
    radius = r;
    if (r > 2000.0) {
        zero();
        return;
    }
    centre = glm::vec3(static_cast<float>(cx), static_cast<float>(cy), (a.z + c.z) * 0.5f);

    const float ax = static_cast<float>(x1 - cx), ay = static_cast<float>(y1 - cy);
    const float bx = static_cast<float>(x2 - cx), by = static_cast<float>(y2 - cy);
    const float qx = static_cast<float>(x3 - cx), qy = static_cast<float>(y3 - cy);
    const float cross1 = ax * by - ay * bx;
    const float cross2 = bx * qy - by * qx;
    if (std::fabs(cross1) < 1e-5f || std::fabs(cross2) < 1e-5f)
        std::cerr << "The two points are too close to judge clockwise or counterclockwise "
                     "direction!\n";
    if (cross1 > 0.0f && cross2 > 0.0f)
        direction = Arc_move_ccw;
    else if (cross1 < 0.0f && cross2 < 0.0f)
        direction = Arc_move_cw;
}

float segmentDistanceSquared(const glm::vec3 &p, const glm::vec3 &a, const glm::vec3 &b)
{
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    float t = len2 > 0.0f ? glm::dot(p - a, ab) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const glm::vec3 d = p - (a + t * ab);
    return glm::dot(d, d);
}

bool isGentleTurn(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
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
    const double lu = glm::length(glm::dvec3(b) - glm::dvec3(a));
    const double lv = glm::length(glm::dvec3(c) - glm::dvec3(b));
    return lu > 4.0 * lv || lv > 4.0 * lu;
}

bool canStartArc(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, double zLimit,
                 glm::vec3 &centre, double &radius, MoveType &direction)
{
    if (!isGentleTurn(a, b, c) || hasUnevenSteps(a, b, c))
        return false;
    if (zLimit == kPlanarZLimit && !sameZ(a, b, c))
        return false;
    circleThroughPoints(a, b, c, centre, radius, direction);
    if (radius == 0.0)
        return false;
    const double tolerance = 0.1205 * radius;
    return std::fabs(radius - std::sqrt(segmentDistanceSquared(centre, a, b))) <= tolerance
        && std::fabs(radius - std::sqrt(segmentDistanceSquared(centre, b, c))) <= tolerance;
}

} // namespace toolpath

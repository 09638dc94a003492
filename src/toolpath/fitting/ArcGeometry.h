#pragma once

#include "ArcFitterSegment.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace toolpath {

// The two halves of circleThroughPoints, for loops that test a circle per point and would
// rather not pay for its square root.
//
// The centre of the circle through three points in XY and its squared radius; false on
// collinear points (|det| <= 1e-5), which leave the outputs untouched. sN is xN * xN + yN * yN,
// for callers that keep it from point to point.
inline bool circleCentre(double x1, double y1, double s1, double x2, double y2, double s2,
                         double x3, double y3, double s3, double &cx, double &cy,
                         double &radiusSquared)
{
    const double det = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    if (std::fabs(det) <= 1e-5)
        return false;
    cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) / (2.0 * det);
    cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) / (2.0 * det);
    radiusSquared = (x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy);
    return true;
}

inline bool circleCentre(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, double &cx,
                         double &cy, double &radiusSquared)
{
    const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y, x3 = c.x, y3 = c.y;
    return circleCentre(x1, y1, x1 * x1 + y1 * y1, x2, y2, x2 * x2 + y2 * y2, x3, y3,
                        x3 * x3 + y3 * y3, cx, cy, radiusSquared);
}

// Sets direction to Arc_move_ccw or Arc_move_cw when both turns a->b and b->c about the centre
// agree; otherwise leaves it as it was.
inline void turnAboutCentre(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c,
                            double cx, double cy, MoveType &direction)
{
    const float ax = static_cast<float>(double(a.x) - cx), ay = static_cast<float>(double(a.y) - cy);
    const float bx = static_cast<float>(double(b.x) - cx), by = static_cast<float>(double(b.y) - cy);
    const float qx = static_cast<float>(double(c.x) - cx), qy = static_cast<float>(double(c.y) - cy);
    const float cross1 = ax * by - ay * bx;
    const float cross2 = bx * qy - by * qx;
    if (cross1 > 0.0f && cross2 > 0.0f)
        direction = Arc_move_ccw;
    else if (cross1 < 0.0f && cross2 < 0.0f)
        direction = Arc_move_cw;
}

// Circles wider than this (mm) count as no circle.
constexpr double kMaxArcRadius = 2000.0;

// The circle through three points in XY. On collinear points (|det| <= 1e-5) or a radius above
// 2000 mm: centre (0, 0, 0), radius 0, direction Noop_move. Otherwise the centre's z is the mean
// of A's and C's z, and the direction becomes Arc_move_ccw or Arc_move_cw when both turns
// A->B and B->C agree, else keeps what the caller passed in.
void circleThroughPoints(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c,
                         glm::vec3 &centre, double &radius, MoveType &direction);

// Squared distance from p to the segment a-b, in 3D.
inline float segmentDistanceSquared(const glm::vec3 &p, const glm::vec3 &a, const glm::vec3 &b)
{
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    float t = len2 > 0.0f ? glm::dot(p - a, ab) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const glm::vec3 d = p - (a + t * ab);
    return glm::dot(d, d);
}

// Relative slack of squared comparisons that stand in for a test through square roots: far
// above the rounding of the few double operations behind either side, far below any distance
// that matters. A value inside the slack takes the exact test, so every decision is the one the
// square roots make.
constexpr double kSquaredSlack = 1e-9;

// The path a -> b -> c turns by less than 30 degrees (cosine above 0.8660254, from the step
// lengths); a zero-length step never does. isGentleTurn decides by squares where the answer is
// clear and asks isGentleTurnByCosine otherwise.
bool isGentleTurnByCosine(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c);

// The turn test on the steps u = b - a and v = c - b and their squared lengths: 1 gentle,
// 0 not, -1 too near the bound (or not finite) to tell by squares.
inline int gentleTurnBySquares(const glm::dvec3 &u, const glm::dvec3 &v, double uu, double vv)
{
    constexpr double cosine = 0.8660254;
    if (!(uu > 0.0 && vv > 0.0))
        return -1;
    const double uv = glm::dot(u, v);
    if (uv <= 0.0)
        return 0;
    const double q = uv * uv;
    const double s = cosine * cosine * uu * vv;
    if (q > s * (1.0 + kSquaredSlack))
        return 1;
    if (q < s * (1.0 - kSquaredSlack))
        return 0;
    return -1;
}

inline bool isGentleTurn(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::dvec3 u = glm::dvec3(b) - glm::dvec3(a);
    const glm::dvec3 v = glm::dvec3(c) - glm::dvec3(b);
    const int bySquares = gentleTurnBySquares(u, v, glm::dot(u, u), glm::dot(v, v));
    return bySquares < 0 ? isGentleTurnByCosine(a, b, c) : bySquares == 1;
}

// One of the steps a-b, b-c is more than four times as long as the other.
bool hasUnevenSteps(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c);

inline bool sameZ(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    return a.z == b.z && b.z == c.z;
}

// How far (mm) a fitted arc may lie from the path it replaces: whatever share of its radius the
// fitting allows, an arc across a corner of a wide circle would otherwise cut millimetres into
// the wall beside the path. Half the hundredth a program keeps to its drawing: the path's own
// offsets and chords and the writer's rounding take the other half, and an arc beside a wall
// bows towards it as readily as away.
constexpr double kArcPathTolerance = 0.005;

// Whether the arc about (cx, cy) of that radius, turning clockwise or not from p[first] through
// the points to p[last], stays within tolerance of the path p[first..last] in XY: every point
// within tolerance of the circle and, along every step, the arc between the step's ends within
// tolerance of the step (taken at its quarter points; a circle leaves a chord furthest at its
// middle).
template <typename Point>
bool arcFollowsPath(const Point *p, std::size_t first, std::size_t last, double cx, double cy,
                    double radius, bool clockwise, double tolerance)
{
    constexpr double kTurn = 6.283185307179586;
    for (std::size_t k = first; k <= last; ++k) {
        const double d = std::hypot(double(p[k].x) - cx, double(p[k].y) - cy);
        if (!(std::fabs(d - radius) <= tolerance))
            return false;
    }
    for (std::size_t k = first; k < last; ++k) {
        const double ax = p[k].x, ay = p[k].y, bx = p[k + 1].x, by = p[k + 1].y;
        if (ax == bx && ay == by)
            continue;
        const double a0 = std::atan2(ay - cy, ax - cx);
        double sweep = std::atan2(by - cy, bx - cx) - a0;
        if (clockwise && sweep > 0.0)
            sweep -= kTurn;
        else if (!clockwise && sweep < 0.0)
            sweep += kTurn;
        const double ux = bx - ax, uy = by - ay, uu = ux * ux + uy * uy;
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const double a = a0 + sweep * quarter / 4.0;
            const double qx = cx + radius * std::cos(a), qy = cy + radius * std::sin(a);
            const double t = std::clamp(((qx - ax) * ux + (qy - ay) * uy) / uu, 0.0, 1.0);
            if (!(std::hypot(qx - ax - t * ux, qy - ay - t * uy) <= tolerance))
                return false;
        }
    }
    return true;
}

// The z limit that asks for planar arcs only.
constexpr double kPlanarZLimit = 100000.0;

// Whether an arc may start on a, b, c: gentle turn, even steps, planar unless zLimit allows
// helices, a circle exists and both chords stay within 0.1205 x radius of it.
bool canStartArc(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, double zLimit,
                 glm::vec3 &centre, double &radius, MoveType &direction);

} // namespace toolpath

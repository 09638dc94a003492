/*
 * Moves points into and out of a frame whose third axis is a given direction, and answers
 * nearest-point, convex hull and containment questions. Both frame conversions build their matrix
 * with directionFrame, so going there and back with the same direction returns the points up to
 * float rounding. The triangle test first rejects by bounding box and then hands over to
 * pointInTriangle. Nothing is kept between calls except the corners and box a triangle stores when
 * it is built.
 */
#include "PointFrames.h"

#include "GeometryError.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace Utility {

glm::mat3 directionFrame(const glm::vec3 &direction)
{
    const float length = glm::length(direction);
    // Catches NaN and infinite components as well as the zero vector, any of which would spread
    // NaN through the whole matrix.
    if (!std::isfinite(length) || length == 0.0f)
        throw GeometryError("directionFrame: the direction has no length");
    const glm::vec3 n = direction / length;
    // Any axis not parallel to n will do; (0, 1, 0) when n lies along x either way.
    const glm::vec3 w = std::fabs(std::fabs(n.x) - 1.0f) < 1e-4f ? glm::vec3(0, 1, 0)
                                                                 : glm::vec3(1, 0, 0);
    // Both cross products are perpendicular to n, which makes the frame a pure rotation. Direction
    // (0, 0, 2) gives n (0, 0, 1), w (1, 0, 0), u (0, 1, 0) and v (1, 0, 0), so the matrix is the
    // identity.
    const glm::vec3 u = glm::normalize(glm::cross(n, w));
    const glm::vec3 v = glm::normalize(glm::cross(u, n));
    // glm is column-major: the rows v, u, n are the columns of the transpose.
    return glm::transpose(glm::mat3(v, u, n));
}

std::vector<glm::vec3> toDirectionFrame(const std::vector<glm::vec3> &points,
                                        const glm::vec3 &direction)
{
    const glm::mat3 frame = directionFrame(direction);
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const glm::vec3 &p : points)
        out.push_back(frame * p);
    return out;
}

std::vector<glm::vec3> fromDirectionFrame(const std::vector<glm::vec3> &points,
                                          const glm::vec3 &direction)
{
    const glm::mat3 back = glm::inverse(directionFrame(direction));
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const glm::vec3 &p : points)
        out.push_back(back * p);
    return out;
}

PathProjection closestPointOnPath(const std::vector<glm::vec3> &points, const glm::vec3 &query)
{
    if (points.empty())
        throw GeometryError("closestPointOnPath: the path has no points");
    // These defaults stand when no segment comes near enough: a segment of zero length at the
    // first vertex, with a zero direction.
    PathProjection result;
    result.segmentStart = points.front();
    result.segmentEnd = points.front();
    result.point = glm::vec2(points.front());
    result.z = points.front().z;
    double best = 100000.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 &a = points[i];
        const glm::vec3 &b = points[i == 0 ? points.size() - 1 : i - 1];
        const double ex = static_cast<double>(b.x - a.x);
        const double ey = static_cast<double>(b.y - a.y);
        // Position of the query's foot along a->b, in x and y only: 0 at a, 1 at b. For a (0, 0),
        // b (10, 0) and query (3, 4) it is 30 / 100 = 0.3, the candidate is (3, 0) and the
        // distance 4. Two vertices with equal x and y give 0 / 0, a NaN that fails every
        // comparison below and reaches the continue.
        const double t = (static_cast<double>(query.x - a.x) * ex +
                          static_cast<double>(query.y - a.y) * ey) /
                         (ex * ex + ey * ey);
        glm::vec2 candidate;
        float z;
        if (t < 0) {
            candidate = glm::vec2(a);
            z = a.z;
        } else if (t > 1) {
            candidate = glm::vec2(b);
            z = b.z;
        } else if (t >= 0 && t <= 1) {
            candidate = glm::vec2(static_cast<float>(a.x + t * ex), static_cast<float>(a.y + t * ey));
            z = static_cast<float>(a.z + t * static_cast<double>(b.z - a.z));
        } else {
            continue; // zero-length segment
        }
        const double d = std::hypot(static_cast<double>(query.x - candidate.x),
                                    static_cast<double>(query.y - candidate.y));
        if (d < best) {
            best = d;
            result.segmentStart = a;
            result.segmentEnd = b;
            result.point = candidate;
            result.z = z;
        }
    }
    const glm::vec3 dir = result.segmentEnd - result.segmentStart;
    // Normalizing a zero vector would give NaN, so the direction stays zero instead.
    result.direction = glm::length(dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0.0f);
    return result;
}

std::vector<glm::vec2> convexHull2D(const std::vector<glm::vec2> &points)
{
    if (points.empty())
        return {};
    std::vector<glm::vec2> sorted = points;
    // Ordering by x, then y, lets one pass forward build the lower chain and one pass back the
    // upper.
    std::sort(sorted.begin(), sorted.end(), [](const glm::vec2 &a, const glm::vec2 &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto cross = [](const glm::vec2 &o, const glm::vec2 &a, const glm::vec2 &b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> hull;
    for (const glm::vec2 &p : sorted) {
        // Drops the last point unless the path turns left there; a product of 0 removes collinear
        // points too.
        while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
            hull.pop_back();
        hull.push_back(p);
    }
    // Keeps the way back from popping into the finished lower chain. The rightmost point is pushed
    // a second time at the start, and the next point removes that copy because its cross product
    // is 0.
    const std::size_t lower = hull.size() + 1;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        while (hull.size() >= lower && cross(hull[hull.size() - 2], hull.back(), *it) <= 0)
            hull.pop_back();
        hull.push_back(*it);
    }
    // The way back ends at the smallest point, which already opens the hull. For a single input
    // point this leaves just that point.
    hull.pop_back();
    return hull;
}

BoxedTriangle::BoxedTriangle(const glm::dvec3 &pa, const glm::dvec3 &pb, const glm::dvec3 &pc)
    : a(pa), b(pb), c(pc)
{
    bounds.expandByPoint(a);
    bounds.expandByPoint(b);
    bounds.expandByPoint(c);
}

bool BoxedTriangle::containsPoint(const glm::dvec3 &p) const
{
    if (!bounds.containsPoint(glm::vec3(p)))
        return false;
    // The corners were rounded to float when stored, while p keeps its double precision.
    return pointInTriangle(p, glm::dvec3(a), glm::dvec3(b), glm::dvec3(c));
}

bool pointInTriangle(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                     const glm::dvec3 &c)
{
    // Seen from p, the three cross products point the same way when p is inside, whichever way the
    // triangle winds. For (0, 0), (4, 0), (0, 4) and p (1, 1) their z values are 8, 4 and 4; for p
    // (5, 5) the first two are -24 and 20, so the test fails.
    const glm::dvec3 pa = a - p;
    const glm::dvec3 pb = b - p;
    const glm::dvec3 pc = c - p;
    const glm::dvec3 s = glm::cross(pb, pc);
    const glm::dvec3 t = glm::cross(pc, pa);
    const glm::dvec3 r = glm::cross(pa, pb);
    return glm::dot(s, t) >= 0 && glm::dot(s, r) >= 0;
}

bool Sphere::containsPoint(const glm::dvec3 &p) const
{
    // With the default radius of 0 not even the center is contained.
    return glm::distance(center, p) < radius;
}

} // namespace Utility

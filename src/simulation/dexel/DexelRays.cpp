// Where rays meet the simple solids around a tool's axis.

#include "DexelTools.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace DexelNS {
namespace {

// Both roots of a t^2 + b t + c = 0, t0 <= t1; false without real ones (or for a = 0).
bool quadraticRoots(float a, float b, float c, float &t0, float &t1)
{
    // Both callers pass a squared length as a, so it is never negative and a one-sided bound is
    // enough. The division below needs it clear of zero, and its positive sign is what keeps t0 <=
    // t1.
    if (a < 1e-12f)
        return false;
    const float disc = b * b - 4.0f * a * c;
    // A ray that just touches gives disc = 0 and two equal roots, which counts as a hit.
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    t0 = (-b - root) / (2.0f * a);
    t1 = (-b + root) / (2.0f * a);
    return true;
}

// Where the ray origin + t d is `r` from the axis through the start along the unit u, with w
// the ray origin from the axis start; false for a ray along the axis or one that passes by.
bool sideRoots(const glm::vec3 &w, const glm::vec3 &d, const glm::vec3 &u, float r, float &t0,
               float &t1)
{
    // Dropping the parts along u turns the problem into a line against a circle, while t still
    // measures along the full ray. With u = z, r = 2, w = (-5, 0, 3) and d = (1, 0, 0), the
    // equation is t^2 - 10 t + 21 = 0, so t is 3 and 7.
    const glm::vec3 dp = d - glm::dot(d, u) * u;
    const glm::vec3 wp = w - glm::dot(w, u) * u;
    return quadraticRoots(glm::dot(dp, dp), 2.0f * glm::dot(dp, wp), glm::dot(wp, wp) - r * r, t0,
                          t1);
}

bool sphereRoots(const glm::vec3 &centre, float r, const glm::vec3 &o, const glm::vec3 &d,
                 float &t0, float &t1)
{
    const glm::vec3 oc = o - centre;
    return quadraticRoots(glm::dot(d, d), 2.0f * glm::dot(d, oc), glm::dot(oc, oc) - r * r, t0, t1);
}

// The span [first, last] of the candidate distances, the part ahead of the origin.
RaySolidHit spanHit(const std::vector<float> &ts, const glm::vec3 &o, const glm::vec3 &d)
{
    RaySolidHit out;
    if (ts.empty())
        return out;
    // The candidates come in no set order and may repeat, so only their extremes are used. A
    // single candidate makes entry and exit the same point.
    const auto [lo, hi] = std::minmax_element(ts.begin(), ts.end());
    if (*hi < 0.0f)
        return out;
    out.hit = true;
    // An origin inside the solid has a negative first root, so the span starts at the origin
    // itself: roots -1 and 3 give o and o + 3 d.
    out.entry = o + d * std::max(*lo, 0.0f);
    out.exit = o + d * *hi;
    return out;
}

} // namespace

// Only the side wall is tested, with no end discs, so a ray parallel to the axis reports no hit.
RaySolidHit intersectRayCylinderSegment(const glm::vec3 &start, const glm::vec3 &end, float radius,
                                        const glm::vec3 &origin, const glm::vec3 &direction)
{
    const glm::vec3 axis = end - start;
    const float length = glm::length(axis);
    // Written as negations so that a NaN length or radius is turned away too.
    if (!(length > 0.0f) || !(radius > 0.0f))
        return {};
    const glm::vec3 u = axis / length;
    const glm::vec3 w = origin - start;
    float t0 = 0;
    float t1 = 0;
    if (!sideRoots(w, direction, u, radius, t0, t1))
        return {};
    std::vector<float> ts;
    for (const float t : {t0, t1}) {
        // As u is a unit vector, s is the distance along the axis from start, in the same units as
        // length.
        const float s = glm::dot(w + direction * t, u);
        if (s >= 0.0f && s <= length)
            ts.push_back(t);
    }
    return spanHit(ts, origin, direction);
}

RaySolidHit intersectRayCapsule(const glm::vec3 &start, const glm::vec3 &end, float radius,
                                const glm::vec3 &origin, const glm::vec3 &direction)
{
    if (!(radius > 0.0f))
        return {};
    const glm::vec3 axis = end - start;
    const float length = glm::length(axis);
    std::vector<float> ts;
    float t0 = 0;
    float t1 = 0;
    if (length > 0.0f) {
        const glm::vec3 u = axis / length;
        const glm::vec3 w = origin - start;
        if (sideRoots(w, direction, u, radius, t0, t1))
            for (const float t : {t0, t1}) {
                const float s = glm::dot(w + direction * t, u);
                if (s >= 0.0f && s <= length)
                    ts.push_back(t);
            }
        // Each end sphere counts only beyond its end plane.
        if (sphereRoots(start, radius, origin, direction, t0, t1))
            for (const float t : {t0, t1})
                if (glm::dot(w + direction * t, u) <= 0.0f)
                    ts.push_back(t);
        if (sphereRoots(end, radius, origin, direction, t0, t1))
            for (const float t : {t0, t1})
                if (glm::dot(w + direction * t, u) >= length)
                    ts.push_back(t);
    } else if (sphereRoots(start, radius, origin, direction, t0, t1)) {
        // Coinciding ends leave one whole sphere, so both roots count without a plane test.
        ts = {t0, t1};
    }
    // A capsule is convex, so the smallest and largest distances bound the ray's whole stay
    // inside, and a seam point found twice does no harm.
    return spanHit(ts, origin, direction);
}

glm::vec3 intersectRayPlane(const glm::vec3 &planePoint, const glm::vec3 &normal,
                            const glm::vec3 &origin, const glm::vec3 &direction)
{
    const float den = glm::dot(normal, direction);
    // A ray nearly parallel to the plane gets its own origin back, which looks the same as an
    // origin lying on the plane.
    if (std::abs(den) < 1e-6f)
        return origin;
    // The distance may be negative, so the point can lie behind the origin. The normal's length
    // cancels out in the ratio.
    return origin + direction * (glm::dot(planePoint - origin, normal) / den);
}

// Unlike the span functions, this returns the distances themselves, in multiples of direction's
// length, and counts the end discs; the length of axis is the height.
std::vector<float> intersectRayCylinderRoots(const glm::vec3 &origin, const glm::vec3 &direction,
                                             const glm::vec3 &base, const glm::vec3 &axis,
                                             float radius)
{
    std::vector<float> out;
    const float height = glm::length(axis);
    if (!(height > 0.0f) || !(radius > 0.0f))
        return out;
    const glm::vec3 u = axis / height;
    const glm::vec3 w = origin - base;
    float t0 = 0;
    float t1 = 0;
    if (sideRoots(w, direction, u, radius, t0, t1))
        for (const float t : {t0, t1}) {
            const float s = glm::dot(w + direction * t, u);
            // Crossings behind the origin are dropped, not clamped, so an origin inside the
            // cylinder normally yields one distance.
            if (t >= 0.0f && s >= 0.0f && s <= height)
                out.push_back(t);
        }
    const float den = glm::dot(direction, u);
    if (std::abs(den) >= 1e-6f)
        for (const glm::vec3 &cap : {base, base + axis}) {
            const float t = glm::dot(cap - origin, u) / den;
            const glm::vec3 p = origin + direction * t;
            // Both this and the wall test include their limits, so a ray through the rim can list
            // the same distance twice.
            if (t >= 0.0f && glm::dot(p - cap, p - cap) <= radius * radius)
                out.push_back(t);
        }
    // Wall crossings were added before cap crossings, and the base cap before the far one, so the
    // list isn't yet in order along the ray.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace DexelNS

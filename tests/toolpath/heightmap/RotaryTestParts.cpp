/*
 * Builds triangle meshes of turned parts and measures how far a point lies from such a mesh.
 * solidOfRevolution gathers one sorted list of angles, shared by every station, then joins
 * neighbouring stations with strips of triangles and closes both ends with fans. BruteDistance
 * copies a triangle list with a box per triangle, and each query runs pointTriangleDistance on the
 * triangles whose box could still beat the best distance. The geometry is worked out in double,
 * while mesh vertices are stored as float.
 */
#include "RotaryTestParts.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rotarytest {

namespace {

// The part's radius at a station radius and an angle.
double facetRadius(double radius, double angle, const Facet &facet)
{
    // A plane at distance d is met at radius d / cos of the angle from its normal. With radius 5
    // and distance 3, straight on gives 3, while 60 degrees off gives 6, so the round radius 5
    // stays. A cosine of 0 or less means the ray never meets the plane.
    const double c = std::cos(angle - facet.angle);
    if (facet.distance <= 0.0 || c <= 0.0)
        return radius;
    return std::min(radius, facet.distance / c);
}

} // namespace

// The solid about the line through axisPoint along X, closed by flat ends. angleSteps even
// stations around, plus the facet's edges where it cuts a station radius.
std::vector<fbvh::BvhTriangle> solidOfRevolution(const std::vector<Station> &profile,
                                                 int angleSteps, const Facet &facet,
                                                 const glm::dvec3 &axisPoint)
{
    std::vector<double> angles;
    const double twoPi = 6.283185307179586;
    for (int k = 0; k < angleSteps; ++k)
        angles.push_back(twoPi * k / angleSteps);
    if (facet.distance > 0.0) {
        for (const Station &s : profile) {
            // Such a circle lies within the plane, and skipping it keeps the acos argument below
            // 1.
            if (s.radius <= facet.distance)
                continue;
            const double half = std::acos(facet.distance / s.radius);
            // Two turns are added because fmod keeps the sign of a negative angle.
            for (double a : {facet.angle - half, facet.angle + half})
                angles.push_back(std::fmod(a + 2.0 * twoPi, twoPi));
        }
    }
    // The facet's edges were appended after the even stations, and unique compares neighbours
    // only, so sorting comes first.
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(),
                             [](double a, double b) { return std::abs(a - b) < 1e-12; }),
                 angles.end());
    auto vertex = [&](const Station &s, double a) {
        const double r = facetRadius(s.radius, a, facet);
        return glm::vec3(axisPoint + glm::dvec3(s.x, r * std::sin(a), r * std::cos(a)));
    };
    std::vector<fbvh::BvhTriangle> out;
    const std::size_t n = angles.size();
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const double a0 = angles[j];
            // The modulo joins the last angle back to the first, closing the ring.
            const double a1 = angles[(j + 1) % n];
            const glm::vec3 p00 = vertex(profile[i], a0), p01 = vertex(profile[i], a1);
            const glm::vec3 p10 = vertex(profile[i + 1], a0), p11 = vertex(profile[i + 1], a1);
            out.emplace_back(p00, p10, p11);
            out.emplace_back(p00, p11, p01);
        }
    }
    // front and back need a profile with at least one station.
    for (const Station *end : {&profile.front(), &profile.back()}) {
        const glm::vec3 centre(axisPoint + glm::dvec3(end->x, 0.0, 0.0));
        for (std::size_t j = 0; j < n; ++j)
            out.emplace_back(centre, vertex(*end, angles[j]), vertex(*end, angles[(j + 1) % n]));
    }
    return out;
}

// Distance from p to the triangle (a, b, c), by the region of the nearest point.
double pointTriangleDistance(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                             const glm::dvec3 &c)
{
    const glm::dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
        return glm::length(p - a);
    const glm::dvec3 bp = p - b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
        return glm::length(p - b);
    // vc is c's unscaled weight for p's projection; at 0 or below, the projection lies on or
    // beyond edge ab. d1 - d3 equals the squared length of ab: with length 4 and p 1 along it, 4 /
    // (4 + 12) = 0.25.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
        return glm::length(p - (a + ab * (d1 / (d1 - d3))));
    const glm::dvec3 cp = p - c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
        return glm::length(p - c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
        return glm::length(p - (a + ac * (d2 / (d2 - d6))));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
        return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    // No corner or edge was nearest, so the projection falls inside and the three weights are
    // scaled to sum to 1.
    const double denom = 1.0 / (va + vb + vc);
    return glm::length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

BruteDistance::BruteDistance(const std::vector<fbvh::BvhTriangle> &triangles)
{
    for (const fbvh::BvhTriangle &t : triangles) {
        const glm::dvec3 a(t.vertex0()), b(t.vertex1()), c(t.vertex2());
        corners.push_back({a, b, c});
        lows.push_back(glm::min(a, glm::min(b, c)));
        highs.push_back(glm::max(a, glm::max(b, c)));
    }
}

double BruteDistance::operator()(const glm::dvec3 &p) const
{
    // This also guards the corners[hint] access below.
    if (corners.empty())
        return std::numeric_limits<double>::infinity();
    double best = pointTriangleDistance(p, corners[hint][0], corners[hint][1], corners[hint][2]);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Per axis this is the gap to the box, 0 within it: for a box from 0 to 2 and p at 5,
        // max(-5, 3, 0) = 3. Its length never exceeds the triangle's distance, so skipping cannot
        // change the result.
        const glm::dvec3 outside = glm::max(lows[i] - p, glm::max(p - highs[i], glm::dvec3(0.0)));
        if (glm::length(outside) >= best)
            continue;
        const double d = pointTriangleDistance(p, corners[i][0], corners[i][1], corners[i][2]);
        if (d < best) {
            best = d;
            // Written although the call is const, so threads must not share one object.
            hint = i;
        }
    }
    return best;
}

} // namespace rotarytest

/*
 * Tests whether a set of plane points outlines a rectangle and measures its sides, on top of small
 * ordering and vector helpers. rectangleSides sorts and thins its points, takes their convex hull,
 * then checks the corner count, the angles and the opposite sides. The hull depends on lessXY
 * order and on the sign of cross2D. No state is kept between calls.
 */
#include "internal/ControllerGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ControllerGeometry {

namespace {

constexpr double kXStep = 0.001;

} // namespace

bool lessXY(const glm::dvec2 &a, const glm::dvec2 &b)
{
    if (a.x < b.x)
        return true;
    return a.x == b.x && a.y < b.y;
}

bool lessXYTolerant(const glm::dvec2 &a, const glm::dvec2 &b)
{
    // Whole steps are compared, not differences, so the order stays transitive as std::sort
    // requires: x 0.0012 and 0.0018 share step 1 and y decides.
    const double ax = std::floor(a.x / kXStep), bx = std::floor(b.x / kXStep);
    if (ax != bx)
        return ax < bx;
    return a.y < b.y;
}

bool isNearlyPerpendicular(const glm::dvec2 &a, const glm::dvec2 &b)
{
    // The floor prevents division by zero; a zero-length vector therefore counts as perpendicular
    // to everything.
    const double la = std::max(std::hypot(a.x, a.y), 1e-12);
    const double lb = std::max(std::hypot(b.x, b.y), 1e-12);
    return std::abs(a.x * b.x + a.y * b.y) / (la * lb) < 0.001;
}

double cross2D(const glm::dvec2 &a, const glm::dvec2 &b)
{
    return a.x * b.y - a.y * b.x;
}

void sortAndThinPoints(std::vector<glm::dvec2> &points, double tolerance)
{
    std::sort(points.begin(), points.end(), lessXY);
    std::vector<glm::dvec2> kept;
    // Distance is measured from the last kept point: x 0, 0.6, 1.2 at equal y and tolerance 1 keep
    // 0 and 1.2.
    for (const glm::dvec2 &p : points)
        if (kept.empty() || std::abs(p.x - kept.back().x) > tolerance ||
            std::abs(p.y - kept.back().y) > tolerance)
            kept.push_back(p);
    points = std::move(kept);
}

std::vector<glm::dvec2> convexHull2D(std::vector<glm::dvec2> points, double tolerance)
{
    if (points.size() < 3)
        return {};
    std::sort(points.begin(), points.end(), lessXY);
    std::vector<glm::dvec2> hull;
    const auto turn = [&hull](const glm::dvec2 &p) {
        const std::size_t n = hull.size();
        return cross2D(hull[n - 1] - hull[n - 2], p - hull[n - 1]);
    };
    for (const glm::dvec2 &p : points) {
        // Tolerance bounds a cross product here, not a distance; right turns and nearly straight
        // points drop out, leaving a counter-clockwise hull.
        while (hull.size() >= 2 && turn(p) <= tolerance)
            hull.pop_back();
        hull.push_back(p);
    }
    const std::size_t lower = hull.size();
    // Starts at the second-last point, since the last already ends the lower chain.
    for (std::size_t i = points.size() - 1; i-- > 0;) {
        while (hull.size() > lower && turn(points[i]) <= tolerance)
            hull.pop_back();
        hull.push_back(points[i]);
    }
    hull.pop_back(); // the first point again
    return hull;
}

bool rectangleSides(std::vector<glm::dvec2> points, double tolerance, double &shorter,
                    double &longer)
{
    sortAndThinPoints(points, tolerance);
    if (points.size() < 4)
        return false;
    const std::vector<glm::dvec2> hull = convexHull2D(points, tolerance);
    if (hull.size() != 4)
        return false;
    std::array<glm::dvec2, 4> side;
    std::array<double, 4> length{};
    for (std::size_t k = 0; k < 4; ++k) {
        side[k] = hull[(k + 1) % 4] - hull[k];
        length[k] = std::hypot(side[k].x, side[k].y);
    }
    for (std::size_t k = 0; k < 4; ++k)
        if (!isNearlyPerpendicular(side[k], side[(k + 1) % 4]))
            return false;
    if (std::abs(length[0] - length[2]) > tolerance || std::abs(length[1] - length[3]) > tolerance)
        return false;
    // Sides 4, 2, 4, 2 give a = 2 and b = 4.
    const double a = (length[1] + length[3]) / 2.0, b = (length[0] + length[2]) / 2.0;
    shorter = std::min(a, b);
    longer = std::max(a, b);
    return shorter >= tolerance;
}

} // namespace ControllerGeometry

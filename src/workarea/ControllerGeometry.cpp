#include "internal/ControllerGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ControllerGeometry {

namespace {

constexpr double kXStep = 0.001;

// How a work origin shifts and turns a model: x and y shifts, z shift and the z sense.
struct OriginShift
{
    double x = 0.0, y = 0.0, z = 0.0, sense = 1.0;
};

// The bottom corners look from below: their x runs the other way.
OriginShift madeForShift(int code, double l, double w, double h)
{
    switch (code) {
    case 0:
        return {-l, -w, 0.0, 1.0};
    case 1:
        return {l, -w, 0.0, 1.0};
    case 3:
        return {-l, w, 0.0, 1.0};
    case 4:
        return {l, w, 0.0, 1.0};
    case 5:
        return {l, -w, h, -1.0};
    case 6:
        return {-l, -w, h, -1.0};
    case 7:
        return {0.0, 0.0, h, -1.0};
    case 8:
        return {l, w, h, -1.0};
    case 9:
        return {-l, w, h, -1.0};
    default:
        return {};
    }
}

OriginShift currentShift(int code, double l, double w, double h)
{
    switch (code) {
    case 0:
        return {l, w, 0.0, 1.0};
    case 1:
        return {-l, w, 0.0, 1.0};
    case 3:
        return {l, -w, 0.0, 1.0};
    case 4:
        return {-l, -w, 0.0, 1.0};
    case 5:
        return {l, w, -h, -1.0};
    case 6:
        return {-l, w, -h, -1.0};
    case 7:
        return {0.0, 0.0, -h, -1.0};
    case 8:
        return {l, -w, -h, -1.0};
    case 9:
        return {-l, -w, -h, -1.0};
    default:
        return {};
    }
}

} // namespace

bool lessXY(const glm::dvec2 &a, const glm::dvec2 &b)
{
    if (a.x < b.x)
        return true;
    return a.x == b.x && a.y < b.y;
}

bool lessXYTolerant(const glm::dvec2 &a, const glm::dvec2 &b)
{
    const double ax = std::floor(a.x / kXStep), bx = std::floor(b.x / kXStep);
    if (ax != bx)
        return ax < bx;
    return a.y < b.y;
}

bool isNearlyPerpendicular(const glm::dvec2 &a, const glm::dvec2 &b)
{
    const double la = std::max(std::hypot(a.x, a.y), 1e-12);
    const double lb = std::max(std::hypot(b.x, b.y), 1e-12);
    return std::abs(a.x * b.x + a.y * b.y) / (la * lb) < 0.001;
}

double cross2D(const glm::dvec2 &a, const glm::dvec2 &b)
{
    return a.x * b.y - a.y * b.x;
}

glm::vec3 segmentDirection(const std::vector<float> &segments, std::size_t k)
{
    const float *s = &segments.at(6 * k + 5) - 5;
    const glm::vec3 d(s[3] - s[0], s[4] - s[1], s[5] - s[2]);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return length < 1e-4f ? glm::vec3(0.0f) : d / length;
}

float segmentLength(const std::vector<float> &segments, std::size_t k)
{
    const float *s = &segments.at(6 * k + 5) - 5;
    const glm::vec3 d(s[3] - s[0], s[4] - s[1], s[5] - s[2]);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

double vertexValue(const std::vector<double> &v, std::size_t k, bool closed)
{
    const std::size_t n = v.size();
    if (n <= 1 || k >= n)
        return 0.0;
    if (k == 0)
        return closed ? (v[n - 1] + v[0]) / 2.0 : v[0];
    if (k == n - 1)
        return closed ? (v[n - 1] + v[n - 2]) / 2.0 : v[n - 2];
    return (v[k - 1] + v[k]) / 2.0;
}

void sortAndThinPoints(std::vector<glm::dvec2> &points, double tolerance)
{
    std::sort(points.begin(), points.end(), lessXY);
    std::vector<glm::dvec2> kept;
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
        while (hull.size() >= 2 && turn(p) <= tolerance)
            hull.pop_back();
        hull.push_back(p);
    }
    const std::size_t lower = hull.size();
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
    const double a = (length[1] + length[3]) / 2.0, b = (length[0] + length[2]) / 2.0;
    shorter = std::min(a, b);
    longer = std::max(a, b);
    return shorter >= tolerance;
}

glm::mat4 modelMatrixForOrigin(const glm::mat4 &matrix, int madeFor, int current, double length,
                               double width, double height)
{
    const double l = length / 2.0, w = width / 2.0;
    const OriginShift from = madeForShift(madeFor, l, w, height);
    const OriginShift to = currentShift(current, l, w, height);
    glm::mat4 result = matrix;
    const glm::vec4 p = matrix[3];
    result[3] = glm::vec4(static_cast<float>((p.x * from.sense + from.x) * to.sense + to.x),
                          static_cast<float>(p.y + from.y + to.y),
                          static_cast<float>((p.z * from.sense + from.z) * to.sense + to.z), p.w);
    return result;
}

} // namespace ControllerGeometry

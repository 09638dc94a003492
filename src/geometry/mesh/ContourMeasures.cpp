/*
 * Fits circles to contour points by linear least squares and copies point lists into clipper paths
 * and height records. kasaCircle gathers sums over the points, then takes each unknown as a
 * quotient of cramerDeterminant and det3. fitCircle narrows that result to float, and localRadius
 * hands fitCircle a window of neighbours. Nothing is kept between calls.
 */
#include "ContourMeasures.h"

#include "../GeometryError.h"
#include "../RegionOps.h"

#include <string>

namespace geometry {

std::optional<glm::dvec3> kasaCircle(const std::vector<glm::dvec2> &points, double minDeterminant)
{
    if (points.size() < 3)
        return std::nullopt;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sxr = 0, syr = 0, sr = 0;
    for (const glm::dvec2 &p : points) {
        const double x = p.x, y = p.y;
        const double r = x * x + y * y;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
        sxr += x * r;
        syr += y * r;
        sr += r;
    }
    const auto n = static_cast<double>(points.size());
    // Setting the derivatives of the squared error by D, E and F to zero gives these three rows,
    // hence the symmetric matrix with the point count in its last corner.
    const std::array<double, 9> m = {sxx, sxy, sx, sxy, syy, sy, sx, sy, n};
    const std::array<double, 3> b = {-sxr, -syr, -sr};
    const double det = det3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    // Also empty for a NaN sum.
    if (!(std::abs(det) >= minDeterminant))
        return std::nullopt;
    const double d = cramerDeterminant(m, b, 0) / det;
    const double e = cramerDeterminant(m, b, 1) / det;
    const double f = cramerDeterminant(m, b, 2) / det;
    // Completing the square turns D, E, F into a centre and squared radius. For (1,0), (0,1),
    // (-1,0), (0,-1) the determinant is 16, D and E are 0 and F is -16 / 16 = -1, so the squared
    // radius is 1.
    const double cx = -d / 2.0, cy = -e / 2.0;
    return glm::dvec3(cx, cy, cx * cx + cy * cy - f);
}

CircleFit fitCircle(const std::vector<glm::vec2> &points)
{
    const std::vector<glm::dvec2> exact(points.begin(), points.end());
    const std::optional<glm::dvec3> circle = kasaCircle(exact, 1e-18);
    // Written as a negated comparison so that a NaN squared radius fails too, before the square
    // root is taken.
    if (!circle || !(circle->z > 0.0))
        return {};
    return {static_cast<float>(std::sqrt(circle->z)), static_cast<float>(circle->x),
            static_cast<float>(circle->y)};
}

float localRadius(const std::vector<glm::dvec2> &contour, std::int64_t n, std::int64_t a)
{
    if (n <= 0 || static_cast<std::uint64_t>(n) > contour.size())
        return 0.0f;
    std::vector<glm::vec2> window;
    window.reserve(11);
    // With n below 11 the window wraps onto itself and repeated points weigh more: n = 4 takes
    // three of the points three times and one twice.
    for (std::int64_t i = -5; i <= 5; ++i)
        window.emplace_back(contour[static_cast<std::size_t>(positiveModulo(a + i, n))]);
    return fitCircle(window).radius;
}

double det3(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7,
            double m8)
{
    return m0 * (m4 * m8 - m7 * m5) - m1 * (m3 * m8 - m6 * m5) + m2 * (m3 * m7 - m6 * m4);
}

double cramerDeterminant(const std::array<double, 9> &m, const std::array<double, 3> &b, int k)
{
    if (k < 0 || k > 2)
        throw GeometryError("cramerDeterminant: column " + std::to_string(k) + " of a 3x3 matrix");
    // The column is replaced in a copy, so a caller can pass the same m for all three unknowns.
    std::array<double, 9> c = m;
    for (std::size_t row = 0; row < 3; ++row)
        c[row * 3 + static_cast<std::size_t>(k)] = b[row];
    return det3(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
}

namespace {

template <typename Point> Clip::PathD measuresPathOf(const std::vector<Point> &points)
{
    Clip::PathD path;
    path.reserve(points.size());
    for (const Point &p : points)
        path.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    return path;
}

} // namespace

Clip::PathD pathFromPoints(const std::vector<glm::dvec2> &points)
{
    return Utility::polylineToPath(points);
}

Clip::PathD pathFromFloatPoints(const std::vector<glm::vec2> &points)
{
    return measuresPathOf(points);
}

Clip::PathD pathFromFloatPoints3(const std::vector<glm::vec3> &points)
{
    return measuresPathOf(points);
}

HeightContour contourAtHeight(float z, const Clip::PathD &path, bool clockwise,
                              bool counterClockwise)
{
    HeightContour contour;
    contour.counterClockwise = counterClockwise ? 1 : 0;
    contour.clockwise = clockwise ? 1 : 0;
    contour.points.reserve(path.size());
    for (const Clip::PointD &p : path)
        contour.points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), z);
    return contour;
}

} // namespace geometry

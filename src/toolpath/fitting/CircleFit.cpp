/*
 * Fits circles to point sets by least squares, in two independent ways. The planar fit reduces the
 * points to moments about their mean, finds a root of a quartic by Newton steps, derives centre
 * and radius from it and then grades the result with maxRadialDeviation. The other fit projects 3D
 * points onto a plane across a given axis, solves there and lifts the centre back. The first
 * reports failure through sigma, the second through its return value.
 */
#include "CircleFit.h"

#include <geometry/mesh/ContourMeasures.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <cmath>
#include <cstddef>
#include <optional>

namespace toolpath {

namespace {

constexpr int kMaxNewtonSteps = 99;

float radialDeviation(double x, double y, const FitCircle &c)
{
    const float dx = static_cast<float>(x - c.centerX);
    const float dy = static_cast<float>(y - c.centerY);
    return std::fabs(std::sqrt(dx * dx + dy * dy) - static_cast<float>(c.radius));
}

FitCircle failedFit()
{
    FitCircle c;
    c.sigma = kFailedFitSigma;
    return c;
}

} // namespace

// Midpoints between neighbours are measured as well, since points can sit on the circle while the
// chord between them cuts far inside: two points 90 degrees apart on radius 10 have their midpoint
// at 7.07, a deviation of 2.93. A count of zero or less gives 0. The count must not exceed the
// lengths of x and y.
double maxRadialDeviation(const FitData &data, const FitCircle &circle)
{
    const std::size_t n = data.count > 0 ? static_cast<std::size_t>(data.count) : 0;
    float worst = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        worst = std::fmax(worst, radialDeviation(data.x[i], data.y[i], circle));
        if (i + 1 < n)
            worst = std::fmax(worst, radialDeviation((data.x[i] + data.x[i + 1]) * 0.5,
                                                     (data.y[i] + data.y[i + 1]) * 0.5, circle));
    }
    return worst;
}

FitCircle fitCircleHyper(const FitData &data)
{
    // Fewer than three points have no circle of their own, and the moments below would divide
    // by zero; a NaN coordinate would poison every sum.
    if (data.count < 3 || data.x.size() < static_cast<std::size_t>(data.count)
        || data.y.size() < static_cast<std::size_t>(data.count))
        return failedFit();
    const std::size_t n = static_cast<std::size_t>(data.count);
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sx += data.x[i];
        sy += data.y[i];
    }
    // Taking coordinates relative to the mean makes the first-order moments vanish, which the
    // formulas below rely on; the mean is added back when the circle is built.
    const double meanX = sx / double(n);
    const double meanY = sy / double(n);
    if (!std::isfinite(meanX) || !std::isfinite(meanY))
        return failedFit();

    double mxx = 0.0, myy = 0.0, mxy = 0.0, mxz = 0.0, myz = 0.0, mzz = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = data.x[i] - meanX;
        const double yi = data.y[i] - meanY;
        const double zi = xi * xi + yi * yi;
        mxy += xi * yi;
        mxx += xi * xi;
        myy += yi * yi;
        mxz += xi * zi;
        myz += yi * zi;
        mzz += zi * zi;
    }
    mxx /= double(n);
    myy /= double(n);
    mxy /= double(n);
    mxz /= double(n);
    myz /= double(n);
    mzz /= double(n);

    const double mz = mxx + myy;
    const double cov = mxx * myy - mxy * mxy;
    const double var = mzz - mz * mz;
    const double a2 = 4.0 * cov - 3.0 * mz * mz - mzz;
    const double a1 = var * mz + 4.0 * cov * mz - mxz * mxz - myz * myz;
    const double a0 = mxz * (mxz * myy - myz * mxy) + myz * (myz * mxx - mxz * mxy) - var * cov;

    // Newton starts at 0, where the quartic equals a0, so y needs no evaluation. Four points at
    // unit distance on the two axes give a0 = 0 and a1 = 1: the first step stays at 0, and the
    // radius comes out as sqrt(mz) = 1.
    double x = 0.0;
    double y = a0;
    int steps = 0;
    for (;;) {
        // The divisor is the quartic's derivative. Should it be zero, xNew is not finite and the
        // last usable x stands.
        const double xNew = x - y / (a1 + x * (2.0 * a2 + 16.0 * x * x));
        if (xNew == x || !std::isfinite(xNew))
            break;
        const double yNew = a0 + xNew * (a1 + xNew * (a2 + 4.0 * xNew * xNew));
        // A step that no longer shrinks the residual is discarded, so x keeps the better root.
        if (std::fabs(yNew) >= std::fabs(y))
            break;
        if (++steps >= kMaxNewtonSteps) {
            x = xNew;
            break;
        }
        x = xNew;
        y = yNew;
    }

    // Points on a line give D = 0: no centre, and a huge or infinite one must not pass as a
    // circle further down.
    const double det = x * x - x * mz + cov;
    if (det == 0.0 || !std::isfinite(det))
        return failedFit();
    const double xc = (mxz * (myy - x) - myz * mxy) / det / 2.0;
    const double yc = (myz * (mxx - x) - mxz * mxy) / det / 2.0;
    // A negative value under the root becomes NaN, which the next test turns into a failed fit.
    const double radius = std::sqrt(xc * xc + yc * yc + mz - 2.0 * x);
    if (!std::isfinite(xc) || !std::isfinite(yc) || !std::isfinite(radius))
        return failedFit();

    FitCircle c(xc + meanX, yc + meanY, radius);
    c.iter = 0;
    c.inner = steps;
    c.sigma = maxRadialDeviation(data, c);

    c.startAngle = std::atan2(data.y[0] - c.centerY, data.x[0] - c.centerX);
    c.endAngle = std::atan2(data.y[n - 1] - c.centerY, data.x[n - 1] - c.centerX);
    // The turning sense from the area swept about the centre, over the points as stored.
    const float ax = static_cast<float>(c.centerX), ay = static_cast<float>(c.centerY);
    // The chain is not closed back to its first point. From (1, 0) to (0, 1) about the origin adds
    // 0.5, so counter-clockwise; a sum of exactly zero counts as clockwise.
    float swept = 0.0f;
    for (std::size_t i = 1; i < n; ++i) {
        const float x0 = static_cast<float>(data.x[i - 1]) - ax;
        const float y0 = static_cast<float>(data.y[i - 1]) - ay;
        const float x1 = static_cast<float>(data.x[i]) - ax;
        const float y1 = static_cast<float>(data.y[i]) - ay;
        swept += (x0 * y1 - y0 * x1) / 2.0f;
    }
    c.counterClockwise = swept > 0.0f;
    return c;
}

// The axis may have any positive finite length. centre and radius are written only on success, but
// error, when given, is also set for a fit rejected for its misfit.
bool PointCloud3f::fitCircleAboutAxis(const std::vector<glm::dvec3> &points, const glm::dvec3 &axis,
                                      glm::dvec3 &centre, double &radius, double *error)
{
    const double axisLength = glm::length(axis);
    if (points.size() < 3 || !std::isfinite(axisLength) || axisLength <= 0.0)
        return false;
    const glm::dvec3 a = axis / axisLength;
    glm::vec3 sum(0.0f);
    for (const glm::dvec3 &p : points)
        sum += glm::vec3(p);
    const glm::dvec3 c = glm::dvec3(sum) / double(points.size());
    // Any pair across the axis will do; this one stays well away from the axis itself.
    const bool xLargest = std::abs(a.x) >= std::abs(a.y) && std::abs(a.x) >= std::abs(a.z);
    const glm::dvec3 e1 =
        glm::normalize(glm::cross(a, xLargest ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0)));
    const glm::dvec3 e2 = glm::normalize(glm::cross(a, e1));

    std::vector<glm::dvec2> across;
    across.reserve(points.size());
    for (const glm::dvec3 &p : points)
        across.emplace_back(glm::dot(e1, p - c), glm::dot(e2, p - c));
    const std::optional<glm::dvec3> circle = geometry::kasaCircle(across, 1e-10);
    if (!circle || !(circle->z >= 0.0))
        return false;
    const glm::dvec2 centre2(circle->x, circle->y);
    const double r2 = circle->z;
    // The centre lies in the plane through c across the axis, so its position along the axis is
    // that of the points' mean.
    const glm::dvec3 fitted = c + e1 * centre2.x + e2 * centre2.y;
    const double r = std::sqrt(r2);
    if (!std::isfinite(r) || r <= 0.0 || !std::isfinite(fitted.x) || !std::isfinite(fitted.y) ||
        !std::isfinite(fitted.z))
        return false;
    if (error) {
        double misfit = 0.0;
        for (const glm::dvec3 &p : points) {
            // The distance is 3D, so spread along the axis counts as misfit: a point 3 along the
            // axis from a circle of radius 4 is 5 from the centre, off by 1.
            const double off = glm::distance(p, fitted) - r;
            misfit += off * off;
        }
        *error = std::sqrt(misfit / double(points.size()));
        // This limit applies only when the caller asks for the error; with radius 10, a root mean
        // square above 3 is refused.
        if (*error > 0.3 * r)
            return false;
    }
    centre = fitted;
    radius = r;
    return true;
}

} // namespace toolpath

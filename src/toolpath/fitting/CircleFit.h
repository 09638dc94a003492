#pragma once

#include <geometry/FitData.h>

#include <glm/vec3.hpp>

#include <vector>

namespace toolpath {

// The fitter's names for the shared circle-fit records.
using CircleFitData = FitData;
using CircleFitResult = FitCircle;

// sigma of a fit that found no circle: fewer than three points, a coordinate that is not a
// number, or points on a line. Such a result keeps its default centre and radius, both finite.
constexpr double kFailedFitSigma = 10000.0;

// Least-squares circle through the points (the hyper-accurate algebraic fit, Newton steps on
// its characteristic polynomial, all in double). sigma is maxRadialDeviation of the result;
// inner counts the Newton steps; startAngle and endAngle are the first and the last point's
// angles about the centre and counterClockwise their turning sense. The data is not changed.
// No shared state: safe to call from many threads at once.
FitCircle fitCircleHyper(const FitData &data);

// The largest | |P - C| - r | over the points and the midpoints of consecutive points (no
// closing pair), distances in single precision as the path points are stored.
double maxRadialDeviation(const FitData &data, const FitCircle &circle);

// Fits to points in space.
struct PointCloud3f
{
    // Algebraic least-squares (Kasa) circle of the points projected on the plane across the
    // axis. False for fewer than three points, a zero axis, points on a line or a circle that
    // is not finite and positive; with error asked for, also when the root mean square of
    // (|p - centre| - radius) exceeds 0.3 of the radius. centre lies in the points' mean plane.
    static bool fitCircleAboutAxis(const std::vector<glm::dvec3> &points, const glm::dvec3 &axis,
                                   glm::dvec3 &centre, double &radius, double *error = nullptr);
};

} // namespace toolpath

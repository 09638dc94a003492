/*
 * Gives the radius of a rotating cutter at any height above its tip, checks cutter dimensions and
 * builds a mesh from a revolved profile. cutterRadiusAt joins ball, taper and shank using the two
 * tangent functions, which must agree with each other for the profile to have no step. It does not
 * check the shape, nor do the make functions; only validateToolShape rejects bad values. The mesh
 * builder takes a bare profile and does not depend on CutterShape.
 */
#include "CutterShape.h"

#include "internal/Messages.h"
#include "internal/Numbers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tridexel {

namespace {

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// A circle of radius r centred at height r: r = 5 and h = 2 give sqrt(25 - 9) = 4. The max keeps a
// slightly negative value from rounding out of the square root.
double ballRadius(double r, double h)
{
    return std::sqrt(std::max(0.0, r * r - (h - r) * (h - r)));
}

// Infinity and NaN fail as well as zero and negative values.
bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

double tipRadius(const CutterShape &shape)
{
    return shape.tipDiameter / 2;
}

double shankRadius(const CutterShape &shape)
{
    return shape.shankDiameter / 2;
}

// The height where the ball passes into the taper; 0 for the other kinds. With r = 5 and 30
// degrees it is 5 * (1 - 0.5) = 2.5, while variant 2 gives 5, the equator.
double ballTaperTangentHeight(const CutterShape &shape)
{
    if (shape.kind != TaperedBallEnd)
        return 0;
    const double r = tipRadius(shape);
    if (shape.variant == 2)
        return r;
    return r * (1 - std::sin(radians(shape.taperHalfAngle)));
}

// Partner of the height above: r = 5 and 30 degrees give about 4.33, which is also what ballRadius
// returns at height 2.5.
double ballTaperTangentRadius(const CutterShape &shape)
{
    const double r = tipRadius(shape);
    if (shape.kind == TaperedBallEnd && shape.variant != 2)
        return r * std::cos(radians(shape.taperHalfAngle));
    return r;
}

double cutterRadiusAt(const CutterShape &shape, double h)
{
    // Both ends belong to the cutter: h = 0 and h = overallLength still get a radius.
    if (h < 0 || h > shape.overallLength)
        return 0;
    const double r = tipRadius(shape);
    const double s = shankRadius(shape);
    // Decided before the kind, so kind and angle have no effect on variant 0.
    if (shape.variant == 0)
        return std::max(s, r);
    const double slope = std::tan(radians(shape.taperHalfAngle));
    switch (shape.kind) {
    case FlatEnd:
        return r;
    case BallEnd:
        // Above the equator the shaft keeps radius r; the circle formula would close the ball
        // again.
        return h >= r ? r : ballRadius(r, h);
    case TaperedFlatEnd:
        // The taper stops at the shank: tip radius 2, shank radius 5 and 45 degrees give 3 at h =
        // 1, and 5 from h = 3 upwards.
        return std::min(h * slope + r, s);
    case TaperedBallEnd: {
        const double t = ballTaperTangentHeight(shape);
        const double rho = ballTaperTangentRadius(shape);
        if (h < t)
            return ballRadius(r, h);
        // Measured from the tangent point, not from the tip, so that the cone starts at the radius
        // where the ball ends.
        return std::min((h - t) * slope + rho, s);
    }
    default:
        return r;
    }
}

void validateToolShape(const CutterShape &shape)
{
    // Runs before the comparisons below, which are false for NaN and would let it pass.
    for (double v :
         {shape.tipDiameter, shape.shankDiameter, shape.overallLength, shape.cuttingLength}) {
        if (!positive(v))
            throw std::invalid_argument(msg::kToolSizes);
    }
    if (shape.tipDiameter > shape.shankDiameter)
        throw std::invalid_argument(msg::kTipAboveShank);
    if (shape.cuttingLength > shape.overallLength)
        throw std::invalid_argument(msg::kCuttingAboveOverall);
    const double a = shape.taperHalfAngle;
    if (shape.kind == TaperedBallEnd || shape.kind == TaperedFlatEnd) {
        // Angle 0 is allowed only for variant 2, where the profile simply goes straight up from
        // the equator.
        const bool lowOk = shape.variant == 2 ? a >= 0 : a > 0;
        if (!std::isfinite(a) || !(a < 90) || !lowOk)
            throw std::invalid_argument(msg::kTaperAngle);
    } else if (!(std::fabs(a) <= 1e-12)) {
        // Reached for NaN too, because the test is negated; other kinds need an angle of 0 within
        // 1e-12.
        throw std::invalid_argument(msg::kUntaperedAngle);
    }
}

// The cutting length equals the overall length, as in the other make functions.
CutterShape makeFlatCutter(double diameter, double length)
{
    return CutterShape{FlatEnd, 1, diameter, diameter, length, length, 0};
}

CutterShape makeBallCutter(double diameter, double length, std::uint32_t variant)
{
    return CutterShape{BallEnd, variant, diameter, diameter, length, length, 0};
}

CutterShape makeTaperedBallCutter(double tipDiameter, double shankDiameter, double length,
                                  double halfAngle)
{
    return CutterShape{TaperedBallEnd, 1, tipDiameter, shankDiameter, length, length, halfAngle};
}

CutterShape makeTaperedFlatCutter(double tipDiameter, double shankDiameter, double length,
                                  double halfAngle)
{
    return CutterShape{TaperedFlatEnd, 1, tipDiameter, shankDiameter, length, length, halfAngle};
}

TriDexelMesh buildRevolvedProfileMesh(const std::vector<std::pair<double, double>> &profile)
{
    TriDexelMesh mesh;
    if (profile.size() < 2)
        return mesh;
    constexpr int kSteps = 48;
    const auto vertex = [&](double x, double y, double z, double nx, double ny, double nz) {
        mesh.vertices.push_back({float(x), float(y), float(z), float(nx), float(ny), float(nz)});
    };
    // Each segment gets its own vertices, so normals are not blended across profile corners. One
    // segment makes 48 quads, which is 192 vertices and 288 indices.
    for (std::size_t p = 0; p + 1 < profile.size(); ++p) {
        const auto [z0, r0] = profile[p];
        const auto [z1, r1] = profile[p + 1];
        const double len = std::hypot(z1 - z0, r0 - r1);
        // Skips repeated points, which would cause a division by zero below, and NaN lengths as
        // well.
        if (!(len > 1e-10))
            continue;
        // The normal is the segment turned by a right angle, pointing outward when heights rise. A
        // straight wall gives radial 1 and axial 0; a cone widening by 1 over height 1 gives about
        // 0.71 and -0.71, facing partly down.
        const double radial = (z1 - z0) / len;
        const double axial = (r0 - r1) / len;
        for (int j = 0; j < kSteps; ++j) {
            const double a = j * 2 * kPi / kSteps;
            const double b = (j + 1) * 2 * kPi / kSteps;
            const auto t = std::uint32_t(mesh.vertices.size());
            vertex(r0 * std::cos(a), r0 * std::sin(a), z0, std::cos(a) * radial,
                   std::sin(a) * radial, axial);
            vertex(r0 * std::cos(b), r0 * std::sin(b), z0, std::cos(b) * radial,
                   std::sin(b) * radial, axial);
            vertex(r1 * std::cos(a), r1 * std::sin(a), z1, std::cos(a) * radial,
                   std::sin(a) * radial, axial);
            vertex(r1 * std::cos(b), r1 * std::sin(b), z1, std::cos(b) * radial,
                   std::sin(b) * radial, axial);
            // Counter-clockwise seen from outside, provided that the profile runs from bottom to
            // top.
            mesh.indices.insert(mesh.indices.end(), {t, t + 1, t + 2, t + 1, t + 3, t + 2});
        }
    }
    // Closes an end with a fan around a centre vertex, and leaves out an end that comes to a
    // point. The rim vertices are new ones because their normals run along the axis.
    const auto cap = [&](std::pair<double, double> point, bool top) {
        const auto [z, r] = point;
        if (!(r > 0))
            return;
        const double nz = top ? 1.0 : -1.0;
        const auto c = std::uint32_t(mesh.vertices.size());
        vertex(0, 0, z, 0, 0, nz);
        for (int j = 0; j < kSteps; ++j) {
            const double a = j * 2 * kPi / kSteps;
            vertex(r * std::cos(a), r * std::sin(a), z, 0, 0, nz);
        }
        for (int j = 0; j < kSteps; ++j) {
            const std::uint32_t k = c + 1 + std::uint32_t(j);
            // The modulo joins the last rim vertex to the first: j = 47 gives c + 1.
            const std::uint32_t k2 = c + 1 + std::uint32_t((j + 1) % kSteps);
            if (top)
                mesh.indices.insert(mesh.indices.end(), {c, k, k2});
            else
                mesh.indices.insert(mesh.indices.end(), {c, k2, k});
        }
    };
    cap(profile.front(), false);
    cap(profile.back(), true);
    return mesh;
}

} // namespace tridexel

/*
 * Measures points against the surface held in a face record, classes a face by its tilt against Z
 * and decides whether two records lie on one surface. A distance query reduces the point to a
 * height along the axis and a radius from it, which the cylinder, cone and torus formulas share.
 * No state is kept between calls.
 */
#include "FaceRecord.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

template <typename Records> auto lookup(Records &records, std::int32_t id) -> decltype(&records[0])
{
    if (id <= 0)
        return nullptr;
    // Id 5 is tried at index 4 first, so a list in id order needs no search. The result points
    // into the vector and dangles once that reallocates.
    const std::size_t at = static_cast<std::size_t>(id) - 1;
    if (at < records.size() && records[at].faceId == id)
        return &records[at];
    for (auto &r : records)
        if (r.faceId == id)
            return &r;
    return nullptr;
}

} // namespace

double torusSurfaceDistance(double rho, double h, double majorRadius, double minorRadius)
{
    const double near = std::hypot(rho - majorRadius, h) - minorRadius;
    const double far = std::hypot(rho + majorRadius, h) - minorRadius;
    return std::fabs(far) < std::fabs(near) ? far : near;
}

const FaceRecord *findFaceRecord(const std::vector<FaceRecord> &records, std::int32_t id)
{
    return lookup(records, id);
}

FaceRecord *findFaceRecord(std::vector<FaceRecord> &records, std::int32_t id)
{
    return lookup(records, id);
}

double FaceRecord::surfaceDistance(const glm::dvec3 &x) const
{
    const glm::dvec3 p(axisPoint);
    if (surfaceKind == SurfaceKind::Sphere)
        return glm::length(x - p) - radius;
    glm::dvec3 a(axis);
    const double len = glm::length(a);
    if (len > 0.0)
        a /= len;
    // A planar face passes through its centroid (mesh records keep no point on the plane).
    if (surfaceKind == SurfaceKind::Plane)
        return glm::dot(x - glm::dvec3(centroid), a);
    const glm::dvec3 d = x - p;
    const double h = glm::dot(d, a);
    const double rho = glm::length(d - h * a);
    if (surfaceKind == SurfaceKind::Torus)
        return torusSurfaceDistance(rho, h, majorRadius, radius);
    // A cone's surface has two nappes and a B-rep face may lie on the far one, where the
    // radius at the reference point counts negative; the nearer nappe counts.
    const double near = std::cos(semiAngle) * (rho - radius - std::tan(semiAngle) * h);
    if (surfaceKind != SurfaceKind::Cone)
        return near;
    // With radius 5, a half angle of 45 degrees and h = -10 the signed radius is 5 - 10 = -5. A
    // point at rho 5 then has near = 7.07 but far = 0, so it lies on the far nappe.
    const double far = std::cos(semiAngle) * (rho + radius + std::tan(semiAngle) * h);
    return std::fabs(far) < std::fabs(near) ? far : near;
}

namespace Face {

std::int32_t isInclinedBy(const FaceRecord &face, double angleDegrees)
{
    const glm::vec3 n = face.axis;
    const float length = glm::length(n);
    // Written as a negation so that a NaN length is refused too; the upper bound also catches an
    // infinite one.
    if (!(length >= 1e-6f) || length > 1e6f)
        return OBLIQ;
    const double c = std::fabs(n.z) / length;
    const double a = angleDegrees * 0.017453292519943295;
    switch (face.surfaceKind) {
    case SurfaceKind::Plane:
        if (c >= 0.9999)
            return HORIZ;
        // c is the cosine to Z, so at 1 degree the limit is 0.01745 and c = 0.01 is VERT. The
        // floor keeps an exactly flat normal (c = 0) VERT when the angle is 0.
        return c < std::max(1e-6, std::sin(a)) ? VERT : OBLIQ;
    case SurfaceKind::Cylinder:
    case SurfaceKind::Cone:
    case SurfaceKind::Freeform:
        return c >= std::cos(a) ? VERT : OBLIQ;
    default:
        return OBLIQ;
    }
}

} // namespace Face

bool isParallel(const glm::vec3 &a, const glm::vec3 &b, double cosTolerance)
{
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (!(la >= 1e-6f) || !(lb >= 1e-6f))
        return false;
    return std::fabs(glm::dot(a, b)) / (la * lb) >= cosTolerance;
}

bool FaceRecord::isSameSurfaceAs(const FaceRecord &other) const
{
    if (surfaceKind != other.surfaceKind)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(axis[i]) || !std::isfinite(other.axis[i]) ||
            !std::isfinite(axisPoint[i]) || !std::isfinite(other.axisPoint[i]))
            return false;
    const float l1 = glm::length(axis);
    const float l2 = glm::length(other.axis);
    if (!(l1 > 1e-6f) || !(l2 > 1e-6f))
        return false;
    const glm::vec3 a1 = axis / l1;
    const glm::vec3 a2 = other.axis / l2;
    if (!(std::fabs(glm::dot(a1, a2)) >= 0.9999f))
        return false;
    // u is the offset along the axis, p the offset across it. Planes compare u alone, cylinders p
    // alone: points (0, 0, 0) and (0, 0, 50) on a Z axis give u = 50, p = 0, and the cylinders
    // match if their radii do.
    const glm::vec3 d = other.axisPoint - axisPoint;
    const float u = glm::dot(d, a1);
    const float p = glm::length(d - u * a1);
    const bool sameRadius = std::fabs(radius - other.radius) <= 0.01;
    switch (surfaceKind) {
    case SurfaceKind::Plane:
        return std::fabs(u) <= 0.01f;
    case SurfaceKind::Cylinder:
        return sameRadius && p <= 0.01f;
    case SurfaceKind::Cone:
        return sameRadius && std::fabs(semiAngle - other.semiAngle) <= 1e-6 && p <= 0.01f;
    case SurfaceKind::Torus:
        return sameRadius && std::fabs(majorRadius - other.majorRadius) <= 0.01 &&
               glm::length(d) <= 0.01f;
    default:
        return false;
    }
}

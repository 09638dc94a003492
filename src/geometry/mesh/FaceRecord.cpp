#include "FaceRecord.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

template <typename Records> auto lookup(Records &records, std::int32_t id) -> decltype(&records[0])
{
    if (id <= 0)
        return nullptr;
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
    const double far = std::cos(semiAngle) * (rho + radius + std::tan(semiAngle) * h);
    return std::fabs(far) < std::fabs(near) ? far : near;
}

namespace Face {

std::int32_t isInclinedBy(const FaceRecord &face, double angleDegrees)
{
    const glm::vec3 n = face.axis;
    const float length = glm::length(n);
    if (!(length >= 1e-6f) || length > 1e6f)
        return OBLIQ;
    const double c = std::fabs(n.z) / length;
    const double a = angleDegrees * 0.017453292519943295;
    switch (face.surfaceKind) {
    case SurfaceKind::Plane:
        if (c >= 0.9999)
            return HORIZ;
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

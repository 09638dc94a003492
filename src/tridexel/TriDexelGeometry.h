#pragma once

#include "TriDexelProgram.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tridexel {

// Axis-aligned box, millimetres.
struct TriDexelBox
{
    Vec3 min{};
    Vec3 max{};
};

// A parameter range [first, second] along a ray.
using RayRange = std::pair<double, double>;

// v' = q v q* with q normalised first; a zero quaternion acts as the identity.
Vec3 rotateByQuaternion(const Quat &q, const Vec3 &v);
// The same rotation normalised once for many vectors, to the bit as rotateByQuaternion.
class QuaternionRotation
{
public:
    explicit QuaternionRotation(const Quat &q);
    Vec3 operator()(const Vec3 &v) const;

private:
    bool m_identity;
    Quat m_unit;
};
// Shortest-arc interpolation; zero inputs count as the identity.
Quat interpolateRotation(Quat q0, Quat q1, double t);
// Box of the cylinder of radius r from z0 to z1 in the cutter frame, placed by the pose and
// widened by margin on every side.
TriDexelBox cylinderBoxInPose(double r, double z0, double z1, const Vec3 &position,
                              const Quat &rotation, double margin);
// Rotation angle between two orientations, radians.
double rotationAngleBetween(const Quat &q1, const Quat &q2);

// Cells [lo, hi) of a row of n cells of size h from origin touching [a, b], with one cell of
// slack on each side.
std::pair<std::uint64_t, std::uint64_t> cellRangeWide(double h, double a, double b, double origin,
                                                      std::uint64_t n);

// Parameter ranges of the ray P + tD inside a cylinder about the local Z axis, a cone frustum
// of radius r0 + k z and a sphere; empty for a miss.
std::optional<RayRange> rayCylinderRange(const Vec3 &p, const Vec3 &d, double r, double zmin,
                                         double zmax);
std::optional<RayRange> rayConeRange(const Vec3 &p, const Vec3 &d, double r0, double k, double zmin,
                                     double zmax);
std::optional<RayRange> raySphereRange(const Vec3 &p, const Vec3 &d, const Vec3 &c, double r);

// Grows box by other, or sets it when empty.
void unionBox(std::optional<TriDexelBox> &box, const TriDexelBox &other);

} // namespace tridexel

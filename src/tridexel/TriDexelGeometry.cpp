/*
 * Turns cutter poses and dexel rays into boxes, angles, cell indices and parameter ranges.
 * Quaternions are stored as w, x, y, z, and one of zero length stands for no rotation throughout.
 * Posed boxes are built by rotating corners through the one rotation class, while the cone test
 * first narrows its ray with the cylinder test and then solves its own quadratic. Ray tests work
 * in the shape's own frame and return ranges in multiples of the direction vector, which need not
 * have unit length. No state is shared, so calls need no particular order.
 */
#include "TriDexelGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tridexel {

namespace {

double norm4(const Quat &q)
{
    return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}

Quat normalisedOrIdentity(const Quat &q)
{
    // Written as a negated comparison so that a NaN length also gives the identity instead of
    // spreading through the division.
    const double n = norm4(q);
    if (!(n > 0))
        return {1, 0, 0, 0};
    return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}

} // namespace

QuaternionRotation::QuaternionRotation(const Quat &quat)
    : m_identity(!(norm4(quat) > 0)), m_unit(normalisedOrIdentity(quat))
{
}

Vec3 QuaternionRotation::operator()(const Vec3 &v) const
{
    if (m_identity)
        return v;
    const double w = m_unit[0], x = m_unit[1], y = m_unit[2], z = m_unit[3];
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    const double tx = 2 * (y * v[2] - z * v[1]);
    const double ty = 2 * (z * v[0] - x * v[2]);
    const double tz = 2 * (x * v[1] - y * v[0]);
    return {v[0] + w * tx + (y * tz - z * ty), v[1] + w * ty + (z * tx - x * tz),
            v[2] + w * tz + (x * ty - y * tx)};
}

Vec3 rotateByQuaternion(const Quat &quat, const Vec3 &v)
{
    return QuaternionRotation(quat)(v);
}

Quat interpolateRotation(Quat q0, Quat q1, double t)
{
    q0 = normalisedOrIdentity(q0);
    q1 = normalisedOrIdentity(q1);
    double d = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    // q and -q are the same rotation, so flipping one end when the dot product is negative makes
    // the blend take the shorter way round.
    if (d < 0) {
        for (double &c : q1)
            c = -c;
        d = -d;
    }
    d = std::clamp(d, -1.0, 1.0);
    Quat r;
    // Nearly equal ends would divide by a sine close to zero, so they are blended linearly and
    // renormalised. The limit 0.9995 corresponds to a rotation of about 3.6 degrees between the
    // ends.
    if (d > 0.9995) {
        for (int i = 0; i < 4; ++i)
            r[std::size_t(i)] = q0[std::size_t(i)] + (q1[std::size_t(i)] - q0[std::size_t(i)]) * t;
        return normalisedOrIdentity(r);
    }
    const double theta = std::acos(d);
    const double s = std::sin(theta);
    const double a = std::sin((1 - t) * theta) / s;
    const double b = std::sin(t * theta) / s;
    for (std::size_t i = 0; i < 4; ++i)
        r[i] = a * q0[i] + b * q1[i];
    return r;
}

// Bounds the eight corners of the square prism around the cylinder, so the box encloses a tilted
// cylinder but is not its tightest fit. The margin is added in the local frame before rotating.
TriDexelBox cylinderBoxInPose(double r, double z0, double z1, const Vec3 &position,
                              const Quat &rotation, double margin)
{
    const double w = r + margin;
    TriDexelBox box{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
    const QuaternionRotation rotate(rotation);
    for (int c = 0; c < 8; ++c) {
        const Vec3 local{(c & 1) ? w : -w, (c & 2) ? w : -w, (c & 4) ? z1 + margin : z0 - margin};
        const Vec3 p = rotate(local);
        for (std::size_t a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], p[a] + position[a]);
            box.max[a] = std::max(box.max[a], p[a] + position[a]);
        }
    }
    return box;
}

double rotationAngleBetween(const Quat &a, const Quat &b)
{
    const Quat q1 = norm4(a) > 0 ? a : Quat{1, 0, 0, 0};
    const Quat q2 = norm4(b) > 0 ? b : Quat{1, 0, 0, 0};
    const double dot = q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2] + q1[3] * q2[3];
    // The absolute value treats q and -q alike, and the clamp keeps rounding from pushing the
    // argument of acos above 1. The factor 2 is there because a quaternion holds half the rotation
    // angle.
    return 2 * std::acos(std::clamp(std::fabs(dot) / (norm4(q1) * norm4(q2)), 0.0, 1.0));
}

std::pair<std::uint64_t, std::uint64_t> cellRangeWide(double h, double a, double b, double origin,
                                                      std::uint64_t n)
{
    const auto clampIndex = [n](double v) -> std::uint64_t {
        // Negative and NaN values must be caught before the cast, since converting them to an
        // unsigned integer is undefined. An interval far off either end becomes an empty range at
        // 0 or n.
        if (!(v > 0))
            return 0;
        if (v >= double(n))
            return n;
        return std::uint64_t(v);
    };
    // The half-cell shift measures in cell centres. With h = 1, origin 0 and [2.2, 3.1], lo is
    // floor(1.7) = 1 and hi is ceil(2.6) + 1 = 4, giving cells 1 to 3.
    const double lo = std::floor((a - origin) / h - 0.5);
    const double hi = std::ceil((b - origin) / h - 0.5) + 1;
    return {clampIndex(lo), clampIndex(hi)};
}

std::optional<RayRange> rayCylinderRange(const Vec3 &p, const Vec3 &d, double r, double zmin,
                                         double zmax)
{
    const double g = d[0] * d[0] + d[1] * d[1];
    const double c = p[0] * p[0] + p[1] * p[1] - r * r;
    double t0, t1;
    // A ray parallel to the axis never crosses the side wall: it is either outside for good or
    // limited by the two end planes alone.
    if (g < 1e-14) {
        if (c > 0)
            return std::nullopt;
        t0 = -std::numeric_limits<double>::infinity();
        t1 = std::numeric_limits<double>::infinity();
    } else {
        const double b = 2 * (p[0] * d[0] + p[1] * d[1]);
        const double disc = b * b - 4 * g * c;
        if (disc < 0)
            return std::nullopt;
        const double s = std::sqrt(disc);
        t0 = (-b - s) / (2 * g);
        t1 = (-b + s) / (2 * g);
    }
    if (std::fabs(d[2]) < 1e-14) {
        if (p[2] < zmin || p[2] > zmax)
            return std::nullopt;
    } else {
        double a = (zmin - p[2]) / d[2];
        double b = (zmax - p[2]) / d[2];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    // A ray that only touches the surface has a range of no length and counts as a miss.
    if (!(t1 > t0))
        return std::nullopt;
    return RayRange{t0, t1};
}

// Inside the cone means u t² + e t + v <= 0, but that squared form also holds in the mirrored cone
// beyond the apex. Clipping to the z range first keeps it out, provided r0 + k z is not negative
// within that range.
std::optional<RayRange> rayConeRange(const Vec3 &p, const Vec3 &d, double r0, double k, double zmin,
                                     double zmax)
{
    const double rMax = std::max(r0 + k * zmin, r0 + k * zmax);
    const auto outer = rayCylinderRange(p, d, rMax, zmin, zmax);
    if (!outer)
        return std::nullopt;
    const double u = d[0] * d[0] + d[1] * d[1] - k * k * d[2] * d[2];
    const double m = k * p[2] + r0;
    const double v = p[0] * p[0] + p[1] * p[1] - m * m;
    const double e = 2 * (p[0] * d[0] + p[1] * d[1] - m * k * d[2]);
    double cuts[4];
    int n = 0;
    cuts[n++] = outer->first;
    const auto addRoot = [&](double t) {
        if (t > outer->first && t < outer->second)
            cuts[n++] = t;
    };
    // Without a quadratic term the ray runs parallel to a line on the cone's side and meets the
    // surface at most once.
    if (std::fabs(u) < 1e-14) {
        if (std::fabs(e) > 1e-14)
            addRoot(-v / e);
    } else {
        const double disc = e * e - 4 * u * v;
        if (disc >= 0) {
            const double s = std::sqrt(disc);
            addRoot((-e - s) / (2 * u));
            addRoot((-e + s) / (2 * u));
        }
    }
    // At most two roots between the two ends.
    if (n == 3 && cuts[2] < cuts[1])
        std::swap(cuts[1], cuts[2]);
    cuts[n++] = outer->second;
    double first = 0, last = 0;
    bool any = false;
    // The roots split the outer range into pieces, each judged at its midpoint. For r0 = 0, k = 1,
    // z from 0 to 2, p = (-3, 0, 1) and d = (1, 0, 0), the cuts are 1, 2, 4, 5 and only the middle
    // piece passes, giving [2, 4].
    for (int i = 0; i + 1 < n; ++i) {
        const double mid = (cuts[i] + cuts[i + 1]) / 2;
        if (u * mid * mid + e * mid + v <= 1e-12) {
            if (!any)
                first = cuts[i];
            last = cuts[i + 1];
            any = true;
        }
    }
    if (!any || !(last > first))
        return std::nullopt;
    return RayRange{first, last};
}

std::optional<RayRange> raySphereRange(const Vec3 &p, const Vec3 &d, const Vec3 &c, double r)
{
    const Vec3 q{p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double b = 2 * (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]);
    const double cc = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - r * r;
    const double disc = b * b - 4 * a * cc;
    // A tangent ray still returns a range of zero length here, unlike in the cylinder and cone
    // tests.
    if (disc < 0 || a <= 0)
        return std::nullopt;
    const double s = std::sqrt(disc);
    return RayRange{(-b - s) / (2 * a), (-b + s) / (2 * a)};
}

void unionBox(std::optional<TriDexelBox> &box, const TriDexelBox &other)
{
    // Merging into a default box instead would wrongly pull the origin into the result.
    if (!box) {
        box = other;
        return;
    }
    for (std::size_t a = 0; a < 3; ++a) {
        box->min[a] = std::min(box->min[a], other.min[a]);
        box->max[a] = std::max(box->max[a], other.max[a]);
    }
}

} // namespace tridexel

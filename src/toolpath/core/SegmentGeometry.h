/*
 * Turns the bulge form of an arc (the tangent of a quarter of its sweep, positive for
 * counter-clockwise) into centre, radius and angles, and back. The vector, tolerance and angle
 * helpers feed arcCenterAndRadius and pointInArcSweep, on which the length, midpoint, closest
 * point and tangent queries build. Those queries branch on bulgeIsZero before they reach the arc
 * formulas, which divide by the bulge. The sweep test and the wrapped angle differences suit arcs
 * of up to half a turn, so |bulge| is expected to be at most 1.
 */
#pragma once

// Closed-form geometry of one polyline segment (vertex a to vertex b, a carrying the bulge),
// of angles and of 2D vectors, in both precisions.

#include "Polyline.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace cavc {

template <typename Real> struct Box2
{
    Real minX, minY, maxX, maxY;
};

// Compares each axis on its own, so the tolerance is a square and not a disc: with eps 1, (0, 0)
// and (0.9, 0.9) are equal although 1.27 apart.
template <typename Real>
bool fuzzyEqual(const Vector2<Real> &p, const Vector2<Real> &q, Real eps = kPositionEps<Real>)
{
    return std::abs(p.x - q.x) < eps && std::abs(p.y - q.y) < eps;
}

template <typename Real> bool fuzzyEqual(Real a, Real b, Real eps = kPositionEps<Real>)
{
    return std::abs(a - b) < eps;
}

// Both ends are widened by eps: with eps 0.1, both -0.05 and 2.05 count as within 0 to 2.
template <typename Real> bool fuzzyInRange(Real lo, Real v, Real hi, Real eps = kPositionEps<Real>)
{
    return lo < v + eps && v < hi + eps;
}

template <typename Real> Real dot(const Vector2<Real> &p, const Vector2<Real> &q)
{
    return p.x * q.x + p.y * q.y;
}

// Positive when q lies counter-clockwise of p, negative when clockwise, zero when parallel. The
// side and sweep tests below rest on this sign.
template <typename Real> Real crossProduct2d(const Vector2<Real> &p, const Vector2<Real> &q)
{
    return p.x * q.y - p.y * q.x;
}

template <typename Real> Real vectorLength(const Vector2<Real> &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

template <typename Real> Real distanceSquared2d(const Vector2<Real> &p, const Vector2<Real> &q)
{
    const Vector2<Real> d = q - p;
    return dot(d, d);
}

template <typename Real> Vector2<Real> unitVector(const Vector2<Real> &v)
{
    const Real len = vectorLength(v);
    // A zero vector has no direction; returning it as zero avoids a NaN that would spread through
    // later sums.
    return len > Real(0) ? v / len : Vector2<Real>(Real(0));
}

// t is not clamped: 0 gives a, 1 gives b, and other values run on along the line beyond the ends.
template <typename Real>
Vector2<Real> pointOnSegment(const Vector2<Real> &a, const Vector2<Real> &b, Real t)
{
    return a + t * (b - a);
}

// (-v.y, v.x) made unit; the zero vector for a zero vector.
template <typename Real> Vector2<Real> leftUnitNormal(const Vector2<Real> &v)
{
    return unitVector(Vector2<Real>(-v.y, v.x));
}

template <typename Real> Real angleOf(const Vector2<Real> &centre, const Vector2<Real> &p)
{
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

template <typename Real>
Vector2<Real> pointOnCircle(Real radius, const Vector2<Real> &centre, Real angle)
{
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// x wrapped into [0, 2π].
template <typename Real> Real normalizeAngle(Real x)
{
    if (x >= Real(0) && x <= kTwoPi<Real>)
        return x;
    // floor rounds down for negative x too, so -π/2 gives floor(-0.25) = -1 and becomes 3π/2.
    return x - std::floor(x / kTwoPi<Real>) * kTwoPi<Real>;
}

// b - a wrapped into (-π, π].
template <typename Real> Real normalizeAngleDelta(Real a, Real b)
{
    Real d = normalizeAngle(b - a);
    // Picks the shorter way round: from 350° to 10° the raw -340° wraps to 20°, and from 10° to
    // 350° the 340° becomes -20°.
    if (d > kPi<Real>)
        d -= kTwoPi<Real>;
    return d;
}

// c within the counter-clockwise range from a to b.
template <typename Real> bool angleWithinSweep(Real a, Real b, Real c, Real eps)
{
    // Both angles are measured from a, so a range across 0 needs no special case: from 350° to
    // 20°, c = 10° gives 20 < 30. The tolerance widens the far end; an angle just before a wraps
    // to nearly 2π.
    return normalizeAngle(c - a) < normalizeAngle(b - a) + eps;
}

// eps is compared with a cross product, which is the distance from the line times the length of
// a→b. With eps 0.01 and a segment 10 long, points up to 0.001 on the right side still pass.
template <typename Real>
bool isLeftOfLineTol(const Vector2<Real> &a, const Vector2<Real> &b, const Vector2<Real> &p,
                     Real eps)
{
    return crossProduct2d(Vector2<Real>(b - a), Vector2<Real>(p - a)) > -eps;
}

template <typename Real>
bool isRightOfLineTol(const Vector2<Real> &a, const Vector2<Real> &b, const Vector2<Real> &p,
                      Real eps)
{
    return crossProduct2d(Vector2<Real>(b - a), Vector2<Real>(p - a)) < eps;
}

template <typename Real> struct ArcRadiusAndCenter
{
    Real radius;
    Vector2<Real> center;
};

template <typename Real>
ArcRadiusAndCenter<Real> arcCenterAndRadius(const PolylineVertex<Real> &a,
                                            const PolylineVertex<Real> &b)
{
    const Vector2<Real> d = b.pos() - a.pos();
    const Real chord = vectorLength(d);
    const Real bulge = std::abs(a.bulge);
    const Real radius = chord * (bulge * bulge + Real(1)) / (Real(4) * bulge);
    // Distance from the chord's middle to the centre: radius less sagitta. It is measured to the
    // left of a→b for a positive bulge, and the sign flip below moves it to the right for a
    // clockwise arc.
    Real m = radius - bulge * chord / Real(2);
    if (a.bulge < Real(0))
        m = -m;
    const Vector2<Real> mid = (a.pos() + b.pos()) / Real(2);
    const Vector2<Real> centre(mid.x - m * d.y / chord, mid.y + m * d.x / chord);
    return {radius, centre};
}

// Angle-only test that point lies within the sweep of the arc start→end about centre.
template <typename Real>
bool pointInArcSweep(const Vector2<Real> &centre, const Vector2<Real> &start,
                     const Vector2<Real> &end, Real bulge, const Vector2<Real> &point)
{
    const Vector2<Real> rel = point - centre;
    // A counter-clockwise arc holds the point if it is left of the ray to start and right of the
    // ray to end; a clockwise arc swaps the sides. Two half planes describe a wedge of at most
    // half a turn. The distance from the centre plays no part, so callers place the point on the
    // circle themselves.
    const Real k1 = crossProduct2d(Vector2<Real>(start - centre), rel);
    const Real k2 = crossProduct2d(Vector2<Real>(end - centre), rel);
    if (bulge > Real(0))
        return k1 > -kRealThreshold<Real> && k2 < kRealThreshold<Real>;
    return k1 < kRealThreshold<Real> && k2 > -kRealThreshold<Real>;
}

template <typename Real>
Real segmentLength(const PolylineVertex<Real> &a, const PolylineVertex<Real> &b)
{
    // Coincident ends would give a zero chord, by which arcCenterAndRadius divides.
    if (fuzzyEqual(a.pos(), b.pos(), kRealThreshold<Real>))
        return Real(0);
    if (a.bulgeIsZero())
        return vectorLength(Vector2<Real>(b.pos() - a.pos()));
    const ArcRadiusAndCenter<Real> arc = arcCenterAndRadius(a, b);
    const Real sweep =
        normalizeAngleDelta(angleOf(arc.center, a.pos()), angleOf(arc.center, b.pos()));
    return std::abs(sweep) * arc.radius;
}

template <typename Real>
Vector2<Real> segmentMidpoint(const PolylineVertex<Real> &a, const PolylineVertex<Real> &b)
{
    if (a.bulgeIsZero())
        return (a.pos() + b.pos()) / Real(2);
    const ArcRadiusAndCenter<Real> arc = arcCenterAndRadius(a, b);
    const Real a1 = angleOf(arc.center, a.pos());
    // The direction comes from the bulge and not from the sign of the difference: for a half turn,
    // rounding can make that difference either π or just above -π.
    const Real h = std::abs(normalizeAngleDelta(a1, angleOf(arc.center, b.pos()))) / Real(2);
    return pointOnCircle(arc.radius, arc.center, a.bulge > Real(0) ? a1 + h : a1 - h);
}

// The box of the ends and of the ends pushed out by the sagitta: holds arcs up to half a turn.
template <typename Real>
Box2<Real> segmentBounds(const PolylineVertex<Real> &a, const PolylineVertex<Real> &b)
{
    Box2<Real> box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (a.bulgeIsZero())
        return box;
    // s times the chord is the signed sagitta, so off points to the bulging side, right of a→b for
    // a positive bulge. For (0, 0) to (2, 0) with bulge 1, off is (0, -1) and the box reaches down
    // to y = -1. No centre is needed, so coincident ends cause no division by zero.
    const Real s = a.bulge / Real(2);
    const Vector2<Real> off(s * (b.y - a.y), -s * (b.x - a.x));
    for (const Vector2<Real> &p : {Vector2<Real>(a.pos() + off), Vector2<Real>(b.pos() + off)}) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

template <typename Real>
Vector2<Real> closestPointOnSegment(const PolylineVertex<Real> &a, const PolylineVertex<Real> &b,
                                    const Vector2<Real> &point)
{
    if (a.bulgeIsZero()) {
        const Vector2<Real> v = b.pos() - a.pos();
        // t is the projection scaled by len2, so it runs from 0 at a to len2 at b. For (0, 0) to
        // (4, 0) and point (1, 3), t is 4, len2 is 16 and the result is (1, 0). A zero-length
        // segment gives t = 0 and returns a before the division.
        const Real t = dot(Vector2<Real>(point - a.pos()), v);
        const Real len2 = dot(v, v);
        if (t < kRealThreshold<Real>)
            return a.pos();
        if (t + kRealThreshold < Real >> len2)
            return b.pos();
        return a.pos() + (t / len2) * v;
    }
    const ArcRadiusAndCenter<Real> arc = arcCenterAndRadius(a, b);
    // From the centre, the whole arc is equally far and there is no direction to project along, so
    // the start stands for it.
    if (fuzzyEqual(point, arc.center, kRealThreshold<Real>))
        return a.pos();
    if (pointInArcSweep(arc.center, a.pos(), b.pos(), a.bulge, point))
        return arc.center + arc.radius * unitVector(Vector2<Real>(point - arc.center));
    const Real da = distanceSquared2d(a.pos(), point);
    const Real db = distanceSquared2d(b.pos(), point);
    return da < db ? a.pos() : b.pos();
}

// Tangent direction at point (not normalised).
template <typename Real>
Vector2<Real> segmentTangent(const PolylineVertex<Real> &a, const PolylineVertex<Real> &b,
                             const Vector2<Real> &point)
{
    if (a.bulgeIsZero())
        return b.pos() - a.pos();
    const Vector2<Real> c = arcCenterAndRadius(a, b).center;
    // The radius vector turned by a quarter, to the left for a counter-clockwise arc and to the
    // right for a clockwise one, so the tangent points along the travel from a to b.
    if (a.bulge > Real(0))
        return {-(point.y - c.y), point.x - c.x};
    return {point.y - c.y, -(point.x - c.x)};
}

template <typename Real>
Real connectionBulge(const Vector2<Real> &centre, const Vector2<Real> &from,
                     const Vector2<Real> &to, bool counterClockwise)
{
    // The size comes from the shorter way between the two directions, and the flag sets just the
    // sign. A quarter turn gives tan(22.5°), about 0.414.
    const Real b = std::abs(
        std::tan(normalizeAngleDelta(angleOf(centre, from), angleOf(centre, to)) / Real(4)));
    return counterClockwise ? b : -b;
}

// updatedStart takes the place of the segment's first vertex and splitVertex goes in after it; the
// segment's end vertex stays as it was.
struct SplitResult
{
    PolylineVertex<double> updatedStart;
    PolylineVertex<double> splitVertex;
};

// Splits segment a→b at point p on it: a with the bulge of a→p, and p with the bulge of p→b.
SplitResult splitSegmentAtPoint(const PolylineVertex<double> &a, const PolylineVertex<double> &b,
                                const Vector2<double> &p);

} // namespace cavc

/*
 * Solves line-line, line-circle and circle-circle intersections in closed form and returns a small
 * struct by value. The defaults of that struct mean no intersection, so an early return hands it
 * back untouched, and callers must read the kind or count before the parameters and points. The
 * three solvers share no state, only the tolerance kRealThreshold, which they apply to cross
 * products, parameters and lengths alike. The polyline segment test is declared here for the same
 * two precisions.
 */
#pragma once

// Intersections of two line segments, a line and a circle, two circles and two polyline
// segments (each a line or an arc), in both precisions. Total functions: degenerate input
// gives a defined kind, nothing throws.

#include "../SegmentGeometry.h"

namespace cavc {

// None: parallel and apart, or a point off the other segment. True: one shared point. Coincident:
// a shared stretch. False: the lines cross, but outside at least one segment; t0, t1 and point are
// still filled in.
enum class LineIntersectKind
{
    None = 0,
    True = 1,
    Coincident = 2,
    False = 3
};

// For Coincident, and for collinear segments that touch at one end, t0 and t1 both run along b1→b2
// and bound the shared part. When either segment is a point they stay 0.
template <typename Real> struct LineIntersectResult
{
    LineIntersectKind kind = LineIntersectKind::None;
    Real t0 = Real(0);
    Real t1 = Real(0);
    Vector2<Real> point{Real(0)};
};

template <typename Real> struct LineCircleResult
{
    int count = 0;
    Real t0 = Real(0);
    Real t1 = Real(0);
};

// With count 1, read only point1; with count 0 or 3 neither point is set.
template <typename Real> struct CircleCircleResult
{
    int count = 0; // 3: the same circle
    Vector2<Real> point1{Real(0)};
    Vector2<Real> point2{Real(0)};
};

enum class SegmentIntersectKind
{
    None = 0,
    Tangent = 1,
    One = 2,
    Two = 3,
    SegmentOverlap = 4,
    ArcOverlap = 5
};

template <typename Real> struct SegmentIntersectResult
{
    SegmentIntersectKind kind = SegmentIntersectKind::None;
    Vector2<Real> point1{Real(0)};
    Vector2<Real> point2{Real(0)};
};

// t0 along a1→a2, t1 along b1→b2; the point lies on b1→b2.
template <typename Real>
LineIntersectResult<Real> intersectLineSegments(const Vector2<Real> &a1, const Vector2<Real> &a2,
                                                const Vector2<Real> &b1, const Vector2<Real> &b2)
{
    constexpr Real eps = kRealThreshold<Real>;
    LineIntersectResult<Real> r;
    const Vector2<Real> a = a2 - a1;
    const Vector2<Real> b = b2 - b1;
    const Vector2<Real> w = a1 - b1;
    const Real d = crossProduct2d(a, b);
    if (std::abs(d) > eps) {
        r.t0 = crossProduct2d(b, w) / d;
        r.t1 = crossProduct2d(a, w) / d;
        r.point = b1 + r.t1 * b;
        // The tolerance is on the parameter, so the slack in length grows with the segment.
        const bool in0 = r.t0 >= -eps && r.t0 <= Real(1) + eps;
        const bool in1 = r.t1 >= -eps && r.t1 <= Real(1) + eps;
        r.kind = in0 && in1 ? LineIntersectKind::True : LineIntersectKind::False;
        return r;
    }
    // Both products are needed: a segment that is a point gives 0 against any w, so only the other
    // one can tell that it lies off the line.
    if (std::abs(crossProduct2d(a, w)) > eps || std::abs(crossProduct2d(b, w)) > eps)
        return r;
    const bool aPoint = fuzzyEqual(a1, a2, eps);
    const bool bPoint = fuzzyEqual(b1, b2, eps);
    // The points are already known to be collinear, so one axis decides; y is used when the
    // segment is nearly vertical, where x would tell nothing.
    auto within = [](const Vector2<Real> &p, const Vector2<Real> &s, const Vector2<Real> &e) {
        if (std::abs(s.x - e.x) < eps)
            return fuzzyInRange(std::min(s.y, e.y), p.y, std::max(s.y, e.y), eps);
        return fuzzyInRange(std::min(s.x, e.x), p.x, std::max(s.x, e.x), eps);
    };
    if (aPoint && bPoint) {
        if (fuzzyEqual(a1, b1, eps)) {
            r.kind = LineIntersectKind::True;
            r.point = a1;
        }
        return r;
    }
    if (aPoint) {
        if (within(a1, b1, b2)) {
            r.kind = LineIntersectKind::True;
            r.point = a1;
        }
        return r;
    }
    if (bPoint) {
        if (within(b1, a1, a2)) {
            r.kind = LineIntersectKind::True;
            r.point = b1;
        }
        return r;
    }
    // The ends of a as parameters along b. With a from (2,0) to (6,0) and b from (0,0) to (4,0),
    // ta is 0.5 and tb 1.5, clipped below to 0.5 and 1: Coincident.
    Real ta, tb;
    if (std::abs(b.x) < eps) {
        ta = w.y / b.y;
        tb = (a2.y - b1.y) / b.y;
    } else {
        ta = w.x / b.x;
        tb = (a2.x - b1.x) / b.x;
    }
    const Real lo = std::min(ta, tb);
    const Real hi = std::max(ta, tb);
    if (lo > Real(1) + eps || hi < -eps)
        return r;
    r.t0 = std::max(lo, Real(0));
    r.t1 = std::min(hi, Real(1));
    if (std::abs(r.t1 - r.t0) < eps) {
        r.kind = LineIntersectKind::True;
        r.point = b1 + r.t0 * b;
    } else {
        r.kind = LineIntersectKind::Coincident;
    }
    return r;
}

// Parameters along p0→p1, not bounded to [0, 1].
template <typename Real>
LineCircleResult<Real> intersectLineCircle(const Vector2<Real> &p0, const Vector2<Real> &p1,
                                           Real radius, const Vector2<Real> &centre)
{
    constexpr Real eps = kRealThreshold<Real>;
    LineCircleResult<Real> r;
    const Vector2<Real> d = p1 - p0;
    const Real a = dot(d, d);
    // The squared length is compared here, so short segments count as a point well before their
    // length reaches eps.
    if (std::abs(a) < eps) {
        if (std::abs(distanceSquared2d(p0, centre) - radius * radius) < eps) {
            r.count = 1;
            r.t0 = Real(0);
        }
        return r;
    }
    const Real b = Real(2) * dot(Vector2<Real>(p0 - centre), d);
    const Real c = p0.x * p0.x - Real(2) * centre.x * p0.x + centre.x * centre.x + p0.y * p0.y -
                   Real(2) * centre.y * p0.y + centre.y * centre.y - radius * radius;
    const Real disc = b * b - Real(4) * a * c;
    if (std::abs(disc) < eps) {
        r.count = 1;
        r.t0 = -b / (Real(2) * a);
    } else if (disc >= Real(0)) {
        const Real s = std::sqrt(disc);
        // Adding terms of like sign avoids cancellation; the other root follows from the product c
        // / a. With b = -6, a = 1, c = 8: q = 8, t0 = 4, t1 = 2. The roots are therefore not
        // sorted: t0 is the one larger in magnitude.
        const Real q = b < Real(0) ? s - b : -b - s;
        r.count = 2;
        r.t0 = q / (Real(2) * a);
        r.t1 = c / a / r.t0;
    }
    return r;
}

template <typename Real>
CircleCircleResult<Real> intersectCircles(Real r1, const Vector2<Real> &c1, Real r2,
                                          const Vector2<Real> &c2)
{
    constexpr Real eps = kRealThreshold<Real>;
    CircleCircleResult<Real> r;
    const Vector2<Real> delta = c2 - c1;
    const Real dist = vectorLength(delta);
    if (dist < eps) {
        if (std::abs(r1 - r2) < eps)
            r.count = 3;
        return r;
    }
    if (dist > r1 + r2 + eps || std::abs(r1 - r2) > dist + eps)
        return r;
    // Distance from c1 along the centre line to the chord through both points. Radii 5 and 5 with
    // centres (0,0) and (6,0) give a = 3 and h2 = 16, hence (3,-4) and (3,4).
    const Real a = (r1 * r1 - r2 * r2 + dist * dist) / (Real(2) * dist);
    const Vector2<Real> m = c1 + a * delta / dist;
    const Real h2 = r1 * r1 - a * a;
    // Circles that touch within eps can come out slightly negative; the square root would then be
    // NaN.
    if (h2 < Real(0)) {
        r.count = 1;
        r.point1 = m;
        return r;
    }
    // Divided by dist because delta, used below for the perpendicular, is not a unit vector.
    const Real h = std::sqrt(h2) / dist;
    r.point1 = {m.x + h * delta.y, m.y - h * delta.x};
    r.point2 = {m.x - h * delta.y, m.y + h * delta.x};
    r.count = fuzzyEqual(r.point1, r.point2, eps) ? 1 : 2;
    return r;
}

// Segments a1→a2 and b1→b2 given by their start vertex (with bulge) and end vertex.
template <typename Real>
SegmentIntersectResult<Real>
intersectPolylineSegments(const PolylineVertex<Real> &a1, const PolylineVertex<Real> &a2,
                          const PolylineVertex<Real> &b1, const PolylineVertex<Real> &b2);

extern template SegmentIntersectResult<double>
intersectPolylineSegments(const PolylineVertex<double> &, const PolylineVertex<double> &,
                          const PolylineVertex<double> &, const PolylineVertex<double> &);
extern template SegmentIntersectResult<float>
intersectPolylineSegments(const PolylineVertex<float> &, const PolylineVertex<float> &,
                          const PolylineVertex<float> &, const PolylineVertex<float> &);

} // namespace cavc

/*
 * Finds where two polyline segments meet, and splits a segment at a point on it.
 * intersectPolylineSegments sorts the pair by bulge into line with line, line with arc, and arc
 * with arc. It intersects the carrying lines or circles, then keeps the points that lie within
 * both segments. Arcs on the same circle are compared by angle instead, which can yield a shared
 * end or an overlap. In the result, kind tells which points hold a value to read, so it has to be
 * checked first.
 */
#include "internal/SegmentIntersect.h"

namespace cavc {

namespace {

template <typename Real>
SegmentIntersectResult<Real>
lineArcIntersect(const PolylineVertex<Real> &p0, const PolylineVertex<Real> &p1,
                 const PolylineVertex<Real> &arcStart, const PolylineVertex<Real> &arcEnd)
{
    constexpr Real eps = kRealThreshold<Real>;
    SegmentIntersectResult<Real> r;
    const ArcRadiusAndCenter<Real> arc = arcCenterAndRadius(arcStart, arcEnd);
    const LineCircleResult<Real> lc =
        intersectLineCircle(p0.pos(), p1.pos(), arc.radius, arc.center);
    // t is a fraction of p0→p1, so the slack eps at the ends grows with the line's length. The
    // point is written before the sweep test, so it can be set even when the hit is refused.
    auto accept = [&](Real t, Vector2<Real> &point) {
        if (t < -eps || t > Real(1) + eps)
            return false;
        point = pointOnSegment(p0.pos(), p1.pos(), t);
        return pointInArcSweep(arc.center, arcStart.pos(), arcEnd.pos(), arcStart.bulge, point);
    };
    if (lc.count == 1) {
        if (accept(lc.t0, r.point1))
            r.kind = SegmentIntersectKind::One;
    } else if (lc.count == 2) {
        Vector2<Real> q0, q1;
        const bool ok0 = accept(lc.t0, q0);
        const bool ok1 = accept(lc.t1, q1);
        if (ok0 && ok1) {
            r.kind = SegmentIntersectKind::Two;
            r.point1 = q0;
            r.point2 = q1;
        } else if (ok0 || ok1) {
            // The line crosses the circle twice, but one crossing lies beyond the line's ends or
            // outside the arc; the remaining one moves into point1.
            r.kind = SegmentIntersectKind::One;
            r.point1 = ok0 ? q0 : q1;
        }
    }
    return r;
}

} // namespace

template <typename Real>
SegmentIntersectResult<Real>
intersectPolylineSegments(const PolylineVertex<Real> &a1, const PolylineVertex<Real> &a2,
                          const PolylineVertex<Real> &b1, const PolylineVertex<Real> &b2)
{
    constexpr Real eps = kRealThreshold<Real>;
    SegmentIntersectResult<Real> r;
    const bool aLine = a1.bulgeIsZero();
    const bool bLine = b1.bulgeIsZero();
    if (aLine && bLine) {
        const LineIntersectResult<Real> ll =
            intersectLineSegments(a1.pos(), a2.pos(), b1.pos(), b2.pos());
        if (ll.kind == LineIntersectKind::True) {
            r.kind = SegmentIntersectKind::One;
            r.point1 = ll.point;
        } else if (ll.kind == LineIntersectKind::Coincident) {
            r.kind = SegmentIntersectKind::SegmentOverlap;
            // t0 and t1 are fractions along b, not along a, so the overlap's ends have to be
            // computed from b's vertices.
            r.point1 = pointOnSegment(b1.pos(), b2.pos(), ll.t0);
            r.point2 = pointOnSegment(b1.pos(), b2.pos(), ll.t1);
        }
        return r;
    }
    if (aLine)
        return lineArcIntersect(a1, a2, b1, b2);
    // The line goes first whichever argument it was, so with two hits their order comes from the
    // line's parameters and not from travel along the arc a.
    if (bLine)
        return lineArcIntersect(b1, b2, a1, a2);

    const ArcRadiusAndCenter<Real> arc1 = arcCenterAndRadius(a1, a2);
    const ArcRadiusAndCenter<Real> arc2 = arcCenterAndRadius(b1, b2);
    const CircleCircleResult<Real> cc =
        intersectCircles(arc1.radius, arc1.center, arc2.radius, arc2.center);
    // The circles' crossings may lie on parts of the circles that neither arc covers, so a point
    // has to pass both sweep tests.
    auto inBoth = [&](const Vector2<Real> &p) {
        return pointInArcSweep(arc1.center, a1.pos(), a2.pos(), a1.bulge, p) &&
               pointInArcSweep(arc2.center, b1.pos(), b2.pos(), b1.bulge, p);
    };
    if (cc.count == 1) {
        if (inBoth(cc.point1)) {
            r.kind = SegmentIntersectKind::One;
            r.point1 = cc.point1;
        }
        return r;
    }
    if (cc.count == 2) {
        const bool in1 = inBoth(cc.point1);
        const bool in2 = inBoth(cc.point2);
        if (in1 && in2) {
            r.kind = SegmentIntersectKind::Two;
            r.point1 = cc.point1;
            r.point2 = cc.point2;
        } else if (in1 || in2) {
            r.kind = SegmentIntersectKind::One;
            r.point1 = in1 ? cc.point1 : cc.point2;
        }
        return r;
    }
    if (cc.count != 3)
        return r;

    // Same circle: compare the second arc in the first arc's direction.
    const Real s1 = normalizeAngle(angleOf(arc1.center, a1.pos()));
    // Four times the arctangent of the bulge is the signed sweep: bulge 1 gives π, bulge -0.414
    // about -90°. e1 may leave [0, 2π]; the comparisons below wrap differences, so that does no
    // harm.
    const Real e1 = s1 + Real(4) * std::atan(a1.bulge);
    // Opposite turning directions: the second arc is read backwards, with its ends swapped and its
    // bulge negated, so that s and e follow the first arc's direction.
    const bool flip = (a1.bulge > Real(0)) != (b1.bulge > Real(0));
    const Vector2<Real> s = flip ? b2.pos() : b1.pos();
    const Vector2<Real> e = flip ? b1.pos() : b2.pos();
    const Real bulge2 = flip ? -b1.bulge : b1.bulge;
    const Real s2 = normalizeAngle(angleOf(arc1.center, s));
    const Real e2 = s2 + Real(4) * std::atan(bulge2);
    // Arcs that merely touch end to start are settled before the overlap tests, whose tolerance
    // could report them as an overlap of no length. With arcs 0° to 90° and 90° to 180°, s2 equals
    // e1 and the result is the one point at 90°.
    if (std::abs(normalizeAngleDelta(s1, e2)) < eps) {
        r.kind = SegmentIntersectKind::One;
        r.point1 = a1.pos();
        return r;
    }
    if (std::abs(normalizeAngleDelta(s2, e1)) < eps) {
        r.kind = SegmentIntersectKind::One;
        r.point1 = s;
        return r;
    }
    auto within = [&](Real lo, Real hi, Real angle) {
        return angleWithinSweep(lo, hi, angle, eps);
    };
    // A clockwise arc has its end angle below its start. Ordering the two gives the
    // counter-clockwise range that angleWithinSweep expects, covering the same part of the circle.
    const Real lo1 = std::min(s1, e1);
    const Real hi1 = std::max(s1, e1);
    const bool startIn = within(lo1, hi1, s2);
    const bool endIn = within(lo1, hi1, e2);
    // The second arc lies within the first, so it is the overlap, given in its own direction
    // rather than the flipped one.
    if (startIn && endIn) {
        r.kind = SegmentIntersectKind::ArcOverlap;
        r.point1 = b1.pos();
        r.point2 = b2.pos();
    } else if (startIn) {
        // The second arc starts inside the first and runs past its end: 0° to 90° against 45° to
        // 135° overlaps from 45° to 90°.
        r.kind = SegmentIntersectKind::ArcOverlap;
        r.point1 = s;
        r.point2 = a2.pos();
    } else if (endIn) {
        r.kind = SegmentIntersectKind::ArcOverlap;
        r.point1 = a1.pos();
        r.point2 = e;
    } else if (within(std::min(s2, e2), std::max(s2, e2), s1)) {
        r.kind = SegmentIntersectKind::ArcOverlap;
        r.point1 = a1.pos();
        r.point2 = a2.pos();
    }
    return r;
}

// The template's body is in this source file, so these instantiations provide the double and float
// versions that other files link against.
template SegmentIntersectResult<double> intersectPolylineSegments(const PolylineVertex<double> &,
                                                                  const PolylineVertex<double> &,
                                                                  const PolylineVertex<double> &,
                                                                  const PolylineVertex<double> &);
template SegmentIntersectResult<float> intersectPolylineSegments(const PolylineVertex<float> &,
                                                                 const PolylineVertex<float> &,
                                                                 const PolylineVertex<float> &,
                                                                 const PolylineVertex<float> &);

SplitResult splitSegmentAtPoint(const PolylineVertex<double> &a, const PolylineVertex<double> &b,
                                const Vector2<double> &p)
{
    if (a.bulgeIsZero())
        return {a, {p, 0.0}};
    // With p on the start, the first piece has no length and becomes straight, while the second
    // keeps the full bulge. Coincident ends are caught here too, before arcCenterAndRadius would
    // divide by a zero chord.
    if (fuzzyEqual(a.pos(), b.pos()) || fuzzyEqual(a.pos(), p))
        return {{p, 0.0}, {p, a.bulge}};
    // With p on the end, a keeps its whole arc and the piece after the split is straight and of no
    // length.
    if (fuzzyEqual(b.pos(), p))
        return {a, {b.pos(), 0.0}};
    const ArcRadiusAndCenter<double> arc = arcCenterAndRadius(a, b);
    const double a1 = angleOf(arc.center, a.pos());
    const double ap = angleOf(arc.center, p);
    const double a2 = angleOf(arc.center, b.pos());
    // The signed partial sweeps carry the turning direction into the new bulges. A half turn with
    // bulge 1 split in its middle gives two quarter turns of about 0.414 each.
    return {{a.pos(), std::tan(normalizeAngleDelta(a1, ap) / 4.0)},
            {p, std::tan(normalizeAngleDelta(ap, a2) / 4.0)}};
}

} // namespace cavc

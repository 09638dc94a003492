/*
 * Measures line-and-arc polylines (area, length, winding number), reverses them and builds the box
 * index over their segments. Arcs are treated as their chord plus a correction, so the straight
 * formulas carry over. straightWindingNumber gives the winding number through the index and looks
 * only at segments that can count, but it reads no bulges: straightAndFinite tells whether a
 * polyline suits it. Its index must come from buildSegmentIndex on the same, unchanged polyline,
 * because item numbers are used as vertex indices.
 */
#include "PackedBoxIndex.h"
#include "SegmentGeometry.h"
#include "internal/SegmentIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace cavc {

template <typename Real> Real Polyline<Real>::signedArea() const
{
    if (!closed || vertices.size() < 2)
        return Real(0);
    Real sum = Real(0);
    forEachSegment(*this, [&](std::size_t i, std::size_t j) {
        const Vertex &a = vertices[i];
        const Vertex &b = vertices[j];
        // Shoelace term, twice the signed area of the triangle from the origin to this chord; the
        // halving waits until the final return.
        sum += a.x * b.y - b.x * a.y;
        if (!a.bulgeIsZero()) {
            // Twice the area between the arc and its chord.
            const Real c = vectorLength(Vector2<Real>(b.pos() - a.pos()));
            const Real k = std::abs(a.bulge);
            // Radius from chord and bulge. Vertices (0, 0) and (2, 0) with bulge 1 each give c =
            // 2, r = 1, theta = pi and s = pi; the chord terms are 0, so the two arcs sum to 2 pi
            // and the area is pi, a unit circle.
            const Real r = (k * k + Real(1)) * c / (Real(4) * k);
            const Real theta = Real(4) * std::atan(k);
            const Real s = theta * r * r - (r - c * k / Real(2)) * c;
            // A counter-clockwise arc bows out to the right of its chord and adds area to a
            // counter-clockwise loop; a clockwise one takes it away.
            sum += a.bulge > Real(0) ? s : -s;
        }
        return true;
    });
    return sum / Real(2);
}

template <typename Real> Real Polyline<Real>::length() const
{
    Real sum = Real(0);
    forEachSegment(*this, [&](std::size_t i, std::size_t j) {
        sum += segmentLength(vertices[i], vertices[j]);
        return true;
    });
    return sum;
}

namespace {

// Twice the signed area of the triangle a, b, p: positive with p left of a to b.
template <typename Real>
Real sideOf(const PolylineVertex<Real> &a, const PolylineVertex<Real> &b, const Vector2<Real> &p)
{
    return (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
}

// What the straight segment a to b adds to the winding round p: one crossing the line through
// p upwards with p on its left, minus one crossing downwards with p on its right.
template <typename Real>
int straightWinding(const PolylineVertex<Real> &a, const PolylineVertex<Real> &b,
                    const Vector2<Real> &p)
{
    // The range includes the lower end and leaves out the upper one, so a vertex exactly at p's
    // height counts once. For p at y = 1, an edge from y = 0 to 1 gives 0 and the next from 1 to 2
    // can give 1. Horizontal edges give 0.
    if (a.y <= p.y)
        return b.y > p.y && sideOf(a, b, p) > Real(0) ? 1 : 0;
    return b.y <= p.y && sideOf(a, b, p) <= Real(0) ? -1 : 0;
}

} // namespace

template <typename Real> int Polyline<Real>::windingNumber(const Vector2<Real> &p) const
{
    if (!closed || vertices.size() < 2)
        return 0;
    int winding = 0;
    forEachSegment(*this, [&](std::size_t i, std::size_t j) {
        const Vertex &a = vertices[i];
        const Vertex &b = vertices[j];
        if (a.bulgeIsZero()) {
            winding += straightWinding(a, b, p);
            return true;
        }
        const Real isLeft = sideOf(a, b, p);
        const bool ccw = a.bulge > Real(0);
        // A point exactly on the chord is put on the side where the arc lies: right for
        // counter-clockwise, left for clockwise.
        const bool left = ccw ? isLeft > Real(0) : isLeft >= Real(0);
        const ArcRadiusAndCenter<Real> arc = arcCenterAndRadius(a, b);
        const bool inside = arc.radius * arc.radius > distanceSquared2d(p, arc.center);
        // The chord rises through p's height. The arc passes to the right of p when p is left of
        // the chord or between chord and arc (counter-clockwise), or left of the chord and outside
        // the circle (clockwise).
        if (a.y <= p.y && p.y < b.y) {
            if (ccw ? (left || inside) : (left && !inside))
                ++winding;
        } else if (a.y <= p.y && b.y <= p.y) {
            // The chord stays at or below p's height, so only the arc can pass over p. From (1, 0)
            // to (-1, 0) with bulge 1 and p = (0, 0.5), p is right of the chord, between its ends
            // in x and inside the circle, which adds 1.
            if (ccw) {
                if (!left && b.x < p.x && p.x < a.x && inside)
                    ++winding;
            } else if (left && a.x < p.x && p.x < b.x && inside) {
                --winding;
            }
        } else if (b.y <= p.y && p.y < a.y) {
            if (ccw ? (!left && !inside) : (!left || inside))
                --winding;
        } else if (a.y > p.y && b.y > p.y) {
            if (ccw) {
                if (!left && a.x < p.x && p.x < b.x && inside)
                    ++winding;
            } else if (left && b.x < p.x && p.x < a.x && inside) {
                --winding;
            }
        }
        return true;
    });
    return winding;
}

template <typename Real> void Polyline<Real>::reverse()
{
    if (vertices.size() < 2)
        return;
    std::reverse(vertices.begin(), vertices.end());
    // A bulge belongs to the segment leaving its vertex, so after the flip each moves one place
    // and changes sign. Bulges 0.5, 0.2, 0.1 on A, B, C become -0.2, -0.5, -0.1 on C, B, A. The
    // front value is saved because the loop overwrites it.
    const Real firstBulge = vertices.front().bulge;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        vertices[i].bulge = -vertices[i + 1].bulge;
    vertices.back().bulge = -firstBulge;
}

template class Polyline<double>;
template class Polyline<float>;

template <typename Real> PackedBoxIndex<Real> buildSegmentIndex(const Polyline<Real> &pline)
{
    PackedBoxIndex<Real> index(pline.segmentCount());
    const std::size_t n = pline.size();
    // Boxes go in by start vertex, the closing segment last as n - 1, which makes an item's number
    // its segment's number.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Box2<Real> b = segmentBounds(pline[i], pline[i + 1]);
        index.add(b.minX, b.minY, b.maxX, b.maxY);
    }
    if (pline.closed) {
        const Box2<Real> b = segmentBounds(pline[n - 1], pline[0]);
        index.add(b.minX, b.minY, b.maxX, b.maxY);
    }
    index.finish();
    return index;
}

template PackedBoxIndex<double> buildSegmentIndex(const Polyline<double> &);
template PackedBoxIndex<float> buildSegmentIndex(const Polyline<float> &);

template <typename Real> bool straightAndFinite(const Polyline<Real> &pline)
{
    // NaN and infinity fail the test; a polyline without vertices passes.
    return std::all_of(pline.vertices.begin(), pline.vertices.end(),
                       [](const PolylineVertex<Real> &v) {
                           return v.bulgeIsZero() && std::isfinite(v.x) && std::isfinite(v.y);
                       });
}

template bool straightAndFinite(const Polyline<double> &);
template bool straightAndFinite(const Polyline<float> &);

template <typename Real>
int straightWindingNumber(const Polyline<Real> &pline, const PackedBoxIndex<Real> &index,
                          const Vector2<Real> &p, std::vector<std::size_t> &stack)
{
    const std::size_t n = pline.size();
    if (!pline.closed || n < 2)
        return 0;
    // A segment wholly behind p crosses the line through it on its far side and adds
    // nothing, unless rounding turns the side it finds p on: that takes p within a few
    // rounding steps of the segment's line, far inside this margin.
    const Real reach = std::max({std::abs(p.x), std::abs(index.minX), std::abs(index.maxX)});
    // The margin grows with the coordinates, as rounding does: p.x = 0 with boxes reaching 100
    // gives a start at -0.0201.
    const Real behind = p.x - Real(1e-4) * (Real(1) + Real(2) * reach);
    // Without a finite start or height the box query means nothing, so the full walk over the
    // segments answers instead.
    if (!std::isfinite(behind) || !std::isfinite(p.y))
        return pline.windingNumber(p);
    int winding = 0;
    // A segment counts only if it crosses p's height on the side of larger x, so the query is a
    // ray of no height running from just behind p to infinity.
    index.visitQuery(
        behind, p.y, std::numeric_limits<Real>::infinity(), p.y,
        [&](std::size_t s) {
            winding += straightWinding(pline[s], pline[s + 1 == n ? 0 : s + 1], p);
            return true;
        },
        stack);
    return winding;
}

template int straightWindingNumber(const Polyline<double> &, const PackedBoxIndex<double> &,
                                   const Vector2<double> &, std::vector<std::size_t> &);
template int straightWindingNumber(const Polyline<float> &, const PackedBoxIndex<float> &,
                                   const Vector2<float> &, std::vector<std::size_t> &);

} // namespace cavc

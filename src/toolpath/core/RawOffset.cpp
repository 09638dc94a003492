/*
 * Builds the raw offset curve of a line-and-arc path and runs the whole offset from it.
 * offsetSegment moves each segment on its own; the join functions then append to the result,
 * trimming two moved segments to their crossing or bridging the gap with an arc about the input
 * corner. Each join works on the result's last vertex, so segments must be joined in path order. A
 * closed path gets one more join from last to first, which also corrects the first vertex.
 * offsetPolyline passes the raw curve on to slicing and stitching, which deal with the crossings
 * left in it.
 */
#include "PolylineOffset.h"

#include "internal/SegmentIntersect.h"

namespace cavc {

namespace {

using Vertex = PolylineVertex<double>;
using Vec = Vector2<double>;

void appendMerging(Path3d &pline, const Vertex &v)
{
    appendVertexMerging(pline, v, kPositionEps<double>);
}

// Rounds the corner about the input vertex between S and T.
void connectWithArc(const OffsetSegment &s, const OffsetSegment &t, bool ccw, Path3d &result,
                    bool plainNext)
{
    // Both end points lie at the offset distance from the input corner, so a single arc centred
    // there joins them.
    const double b = connectionBulge(s.inputCorner, s.end.pos(), t.start.pos(), ccw);
    appendMerging(result, Vertex(s.end.pos(), b));
    appendMerging(result, plainNext ? Vertex(t.start.pos(), 0.0) : t.start);
}

void joinLineToLine(const OffsetSegment &s, const OffsetSegment &t, bool ccw, Path3d &result)
{
    // A collapsed arc has bulge 0 and arrives here as a line, but it is only a placeholder, so its
    // crossings carry no meaning and it is bridged by an arc.
    if (s.collapsedArc || t.collapsedArc) {
        connectWithArc(s, t, ccw, result, true);
        return;
    }
    const LineIntersectResult<double> r =
        intersectLineSegments(s.start.pos(), s.end.pos(), t.start.pos(), t.end.pos());
    switch (r.kind) {
    case LineIntersectKind::None:
        appendMerging(result, Vertex(s.end.pos(), 0.0));
        appendMerging(result, t.start);
        break;
    case LineIntersectKind::True:
        // The crossing lies on both segments, so one vertex ends the first and starts the second,
        // and the overshooting ends disappear.
        appendMerging(result, Vertex(r.point, 0.0));
        break;
    case LineIntersectKind::Coincident:
        appendMerging(result, Vertex(s.end.pos(), 0.0));
        break;
    case LineIntersectKind::False:
        // The lines meet only beyond the end of s and outside t, so the corner has opened up. Path
        // (0, 0), (10, 0), (10, -10) at distance 1 gives lines meeting at (11, 1) with t0 = 1.1
        // and t1 = -0.1; an arc about (10, 0) then runs from (10, 1) to (11, 0).
        if (r.t0 > 1.0 && (r.t1 < 0.0 || r.t1 > 1.0)) {
            connectWithArc(s, t, ccw, result, true);
        } else {
            // Otherwise a straight link keeps the curve connected; it may cross other parts of the
            // raw curve.
            appendMerging(result, Vertex(s.end.pos(), 0.0));
            appendMerging(result, t.start);
        }
        break;
    }
}

// Gives the last vertex's arc (ending at sEnd) a new end at p, keeping its turning direction.
void trimLastArc(Path3d &result, const Vec &sEnd, const Vec &p, const Vec &pCentre)
{
    Vertex &last = result.lastVertex();
    if (last.bulgeIsZero())
        return;
    // The centre comes from the last vertex as it stands, which an earlier join may already have
    // moved along the arc, together with the arc's old end.
    const Vec cl = arcCenterAndRadius(last, Vertex(sEnd, 0.0)).center;
    const double theta = normalizeAngleDelta(angleOf(cl, last.pos()), angleOf(pCentre, p));
    // A bulge is the tangent of a quarter of the sweep, so a quarter turn gives about 0.414. If
    // the new sweep turns the other way, the old bulge stays rather than flipping the arc.
    if ((theta > 0.0) == (last.bulge > 0.0))
        last.bulge = std::tan(theta / 4.0);
}

void joinLineToArc(const OffsetSegment &s, const OffsetSegment &t, bool ccw, Path3d &result)
{
    const ArcRadiusAndCenter<double> arc = arcCenterAndRadius(t.start, t.end);
    auto process = [&](double param, const Vec &p) {
        const bool onLine = param >= 0.0 && param <= 1.0;
        const bool onArc =
            pointInArcSweep(arc.center, t.start.pos(), t.end.pos(), t.start.bulge, p);
        if (onLine && onArc) {
            // The part of the arc before p is cut off, so the bulge is worked out again for the
            // sweep from p to the arc's end.
            const double theta =
                normalizeAngleDelta(angleOf(arc.center, p), angleOf(arc.center, t.end.pos()));
            if ((theta > 0.0) == (t.start.bulge > 0.0))
                appendMerging(result, Vertex(p, std::tan(theta / 4.0)));
            else
                appendMerging(result, Vertex(p, t.start.bulge));
        } else if ((param > 1.0 && !onArc) || s.collapsedArc) {
            connectWithArc(s, t, ccw, result, false);
        } else {
            appendMerging(result, Vertex(s.end.pos(), 0.0));
            appendMerging(result, t.start);
        }
    };
    const LineCircleResult<double> lc =
        intersectLineCircle(s.start.pos(), s.end.pos(), arc.radius, arc.center);
    if (lc.count == 0) {
        connectWithArc(s, t, ccw, result, false);
    } else if (lc.count == 1) {
        process(lc.t0, pointOnSegment(s.start.pos(), s.end.pos(), lc.t0));
    } else {
        const Vec i1 = pointOnSegment(s.start.pos(), s.end.pos(), lc.t0);
        const Vec i2 = pointOnSegment(s.start.pos(), s.end.pos(), lc.t1);
        // A line can cut the circle twice; the crossing nearer the input corner is the one that
        // belongs to this joint.
        if (distanceSquared2d(i2, s.inputCorner) > distanceSquared2d(i1, s.inputCorner))
            process(lc.t0, i1);
        else
            process(lc.t1, i2);
    }
}

void joinArcToLine(const OffsetSegment &s, const OffsetSegment &t, bool ccw, Path3d &result)
{
    const ArcRadiusAndCenter<double> arc = arcCenterAndRadius(s.start, s.end);
    auto process = [&](double param, const Vec &p) {
        if (param >= 0.0 && param <= 1.0 &&
            pointInArcSweep(arc.center, s.start.pos(), s.end.pos(), s.start.bulge, p)) {
            // Trimming comes before appending because it edits the result's last vertex, which
            // would be p itself afterwards.
            trimLastArc(result, s.end.pos(), p, arc.center);
            appendMerging(result, Vertex(p, 0.0));
        } else {
            connectWithArc(s, t, ccw, result, false);
        }
    };
    const LineCircleResult<double> lc =
        intersectLineCircle(t.start.pos(), t.end.pos(), arc.radius, arc.center);
    if (lc.count == 0) {
        connectWithArc(s, t, ccw, result, false);
    } else if (lc.count == 1) {
        process(lc.t0, pointOnSegment(t.start.pos(), t.end.pos(), lc.t0));
    } else {
        const Vec i1 = pointOnSegment(t.start.pos(), t.end.pos(), lc.t0);
        const Vec i2 = pointOnSegment(t.start.pos(), t.end.pos(), lc.t1);
        // A collapsed t does not follow the input path, so its own start serves as the reference
        // instead of the input corner.
        const Vec ref = t.collapsedArc ? t.start.pos() : s.inputCorner;
        if (distanceSquared2d(i1, ref) < distanceSquared2d(i2, ref))
            process(lc.t0, i1);
        else
            process(lc.t1, i2);
    }
}

void joinArcToArc(const OffsetSegment &s, const OffsetSegment &t, bool ccw, Path3d &result)
{
    const ArcRadiusAndCenter<double> a1 = arcCenterAndRadius(s.start, s.end);
    const ArcRadiusAndCenter<double> a2 = arcCenterAndRadius(t.start, t.end);
    auto process = [&](const Vec &p) {
        const bool inS = pointInArcSweep(a1.center, s.start.pos(), s.end.pos(), s.start.bulge, p);
        const bool inT = pointInArcSweep(a2.center, t.start.pos(), t.end.pos(), t.start.bulge, p);
        // A crossing of the full circles counts only if it lies on both arcs; otherwise the ends
        // are bridged as if the circles did not meet.
        if (!inS || !inT) {
            connectWithArc(s, t, ccw, result, false);
            return;
        }
        trimLastArc(result, s.end.pos(), p, a1.center);
        const double theta =
            normalizeAngleDelta(angleOf(a2.center, p), angleOf(a2.center, t.end.pos()));
        if ((theta > 0.0) == (t.start.bulge > 0.0))
            appendMerging(result, Vertex(p, std::tan(theta / 4.0)));
        else
            appendMerging(result, Vertex(p, t.start.bulge));
    };
    const CircleCircleResult<double> cc =
        intersectCircles(a1.radius, a1.center, a2.radius, a2.center);
    if (cc.count == 0) {
        connectWithArc(s, t, ccw, result, false);
    } else if (cc.count == 1) {
        process(cc.point1);
    } else if (cc.count == 2) {
        if (distanceSquared2d(cc.point1, s.inputCorner) <
            distanceSquared2d(cc.point2, s.inputCorner))
            process(cc.point1);
        else
            process(cc.point2);
    } else {
        // A count other than 0, 1 or 2 offers no single point to trim to, so the second arc simply
        // continues from its start.
        appendMerging(result, t.start);
    }
}

void joinOffsetSegments(const OffsetSegment &s, const OffsetSegment &t, bool ccw, Path3d &result)
{
    // Collapsed arcs carry bulge 0 and so take the line branches, which is why the joins there
    // look at collapsedArc.
    const bool sLine = s.start.bulgeIsZero();
    const bool tLine = t.start.bulgeIsZero();
    if (sLine && tLine)
        joinLineToLine(s, t, ccw, result);
    else if (sLine)
        joinLineToArc(s, t, ccw, result);
    else if (tLine)
        joinArcToLine(s, t, ccw, result);
    else
        joinArcToArc(s, t, ccw, result);
}

void offsetSegment(const Vertex &p, const Vertex &q, double distance,
                   std::vector<OffsetSegment> &out)
{
    OffsetSegment seg;
    seg.inputCorner = q.pos();
    if (p.bulgeIsZero()) {
        const Vec o = distance * leftUnitNormal(Vec(q.pos() - p.pos()));
        seg.start = Vertex(p.pos() + o, p.bulge);
        seg.end = Vertex(q.pos() + o, q.bulge);
        out.push_back(seg);
        return;
    }
    const ArcRadiusAndCenter<double> arc = arcCenterAndRadius(p, q);
    // The centre of a counter-clockwise arc lies to its left, so a positive distance shrinks it,
    // while a clockwise arc grows. The sweep stays the same, so the bulge is kept.
    const double s = p.bulge < 0.0 ? distance : -distance;
    const Vec dp = unitVector(Vec(p.pos() - arc.center));
    const Vec dq = unitVector(Vec(q.pos() - arc.center));
    seg.end = Vertex(q.pos() + s * dq, q.bulge);
    // A counter-clockwise arc of radius 5 at distance 2 keeps radius 3; at distance 6 it would
    // have -1. Its ends then pass through the centre to the far side and are joined by a straight
    // placeholder.
    if (arc.radius + s < kRealThreshold<double>) {
        seg.collapsedArc = true;
        seg.start = Vertex(p.pos() + s * dp, 0.0);
    } else {
        seg.start = Vertex(p.pos() + s * dp, p.bulge);
    }
    out.push_back(seg);
}

} // namespace

std::vector<OffsetSegment> untrimmedOffsetSegments(const Path3d &pline, double distance)
{
    std::vector<OffsetSegment> out;
    const std::size_t n = pline.size();
    if (n < 2)
        return out;
    out.reserve(pline.closed ? n : n - 1);
    for (std::size_t i = 1; i < n; ++i)
        offsetSegment(pline[i - 1], pline[i], distance, out);
    // The closing segment goes last, so entry i always starts at input vertex i, and the raw curve
    // relies on back and front being neighbours.
    if (pline.closed)
        offsetSegment(pline[n - 1], pline[0], distance, out);
    return out;
}

Path3d rawOffsetPolyline(const Path3d &pline, double distance)
{
    Path3d result;
    if (pline.size() < 2)
        return result;
    const std::vector<OffsetSegment> segs = untrimmedOffsetSegments(pline, distance);
    if (segs.empty() || (segs.size() == 1 && segs[0].collapsedArc))
        return result;
    result.closed = pline.closed;
    result.vertices.reserve(pline.size());
    // Moving left opens gaps at right turns, which a clockwise arc bridges; a negative distance
    // mirrors this.
    const bool ccw = distance < 0.0;

    result.addVertex(segs[0].start);
    bool firstVertexReplaced = false;
    if (segs.size() > 1) {
        joinOffsetSegments(segs[0], segs[1], ccw, result);
        // A single vertex left after the first join means the joint fell onto the start vertex, so
        // closing the loop must not move it again.
        firstVertexReplaced = result.size() == 1;
        for (std::size_t i = 2; i < segs.size(); ++i)
            joinOffsetSegments(segs[i - 1], segs[i], ccw, result);
    }

    if (pline.closed && result.size() > 1) {
        // The closing join runs on a copy of the last vertex, because it may trim that vertex's
        // arc and its new vertices end at the start of the loop. The trimmed vertex is written
        // back, and the final one is dropped since result[0] already stands for it.
        Path3d scratch;
        scratch.addVertex(result.lastVertex());
        joinOffsetSegments(segs.back(), segs.front(), ccw, scratch);
        result.lastVertex() = scratch[0];
        for (std::size_t i = 1; i < scratch.size(); ++i)
            result.addVertex(scratch[i]);
        result.vertices.pop_back();

        if (!firstVertexReplaced) {
            const Vec p = scratch.lastVertex().pos();
            Vertex &v0 = result[0];
            if (std::abs(v0.bulge) < kPositionEps<double>) {
                v0.x = p.x;
                v0.y = p.y;
            } else if (result.size() > 1) {
                const Vec c = arcCenterAndRadius(v0, result[1]).center;
                // The first arc now begins at p, so its bulge is refitted to the sweep that
                // remains up to the next vertex, unless that sweep has the opposite direction.
                const double theta =
                    normalizeAngleDelta(angleOf(c, p), angleOf(c, result[1].pos()));
                v0.x = p.x;
                v0.y = p.y;
                if (!((theta < 0.0 && v0.bulge > 0.0) || (theta > 0.0 && v0.bulge < 0.0)))
                    v0.bulge = std::tan(theta / 4.0);
            }
        }
        // Moving the start can shrink the first segment to nothing; its vertex goes and the next
        // one leads the loop.
        if (result.size() > 1 && fuzzyEqual(result[0].pos(), result[1].pos()))
            result.vertices.erase(result.vertices.begin());
    } else {
        appendMerging(result, segs.back().end);
    }
    // One vertex makes no curve, so the result is emptied and callers need only test its size.
    if (result.size() == 1)
        result.vertices.clear();
    return result;
}

std::vector<Path3d> offsetPolyline(const Path3d &pline, double distance, bool hasSelfIntersects)
{
    if (pline.size() < 2)
        return {};
    const Path3d raw = rawOffsetPolyline(pline, distance);
    if (raw.size() < 2)
        return {};
    std::vector<OffsetSlice> slices;
    // A closed path without self-crossings can be sliced against the input alone; open or
    // self-crossing ones also need the raw curve of the opposite side.
    if (pline.closed && !hasSelfIntersects) {
        slices = sliceClosedOffset(pline, raw, distance);
    } else {
        const Path3d dual = rawOffsetPolyline(pline, -distance);
        slices = sliceDualOffset(pline, raw, dual, distance);
    }
    // The size check above guarantees at least two raw vertices, so the modulus passed here is at
    // least 1.
    return stitchOffsetSlices(slices, pline.closed, raw.size() - 1, kOffsetEps<double>);
}

} // namespace cavc

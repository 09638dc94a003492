/*
 * Cuts a raw offset curve at the points where it meets itself and keeps the stretches that hold
 * their distance from the input polyline. Both slicers gather cut points by raw segment number,
 * sort each list along its segment and hand it to sliceEntry, which walks from cut to cut and
 * drops a stretch at its first failed test. The dual slicer also cuts where the raw curve meets a
 * second raw curve and, for an open input, where it meets circles around the input's two ends. One
 * SliceContext per run carries the indices and query scratch.
 */
#include "PolylineOffset.h"

#include "PolylineIntersects.h"
#include "internal/SegmentIndex.h"
#include "internal/SegmentIntersect.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace cavc {

namespace {

using Vertex = PolylineVertex<double>;
using Vec = Vector2<double>;

constexpr double kOffsetTol = kOffsetEps<double>;

// Shared state of one slicing run: the input with its index and the raw curve with its.
struct SliceContext
{
    // Held by reference: both polylines must outlive the context and stay unchanged, since the
    // indices below are built from them once.
    const Path3d &input;
    const Path3d &raw;
    double distance;
    PackedBoxIndex<double> inputIndex;
    PackedBoxIndex<double> rawIndex;
    std::vector<std::size_t> stack;

    SliceContext(const Path3d &in, const Path3d &r, double d)
        : input(in), raw(r), distance(d), inputIndex(buildSegmentIndex(in)),
          rawIndex(buildSegmentIndex(r))
    {
        stack.reserve(8);
    }

    bool valid(const Vec &p)
    {
        return isPointValidForOffset(input, distance, inputIndex, p, stack, kOffsetTol);
    }

    bool crossesInput(const Vertex &s1, const Vertex &s2)
    {
        const Box2<double> b = segmentBounds(s1, s2);
        bool crosses = false;
        inputIndex.visitQuery(
            b.minX, b.minY, b.maxX, b.maxY,
            [&](std::size_t m) {
                const std::size_t next = nextIndexWrapped(m, input);
                crosses = intersectPolylineSegments(s1, s2, input[m], input[next]).kind !=
                          SegmentIntersectKind::None;
                // Stops at the first hit. The flag is overwritten for each visited segment, so
                // going on could let a later miss erase a hit.
                return !crosses;
            },
            stack);
        return crosses;
    }
};

// Orders each segment's cuts from its start vertex. Straight-line distance keeps growing along an
// arc of up to a half circle, so it ranks cuts on such arcs as well as on lines. sliceEntry relies
// on front() being the first cut and back() the last.
template <typename Lookup> void sortLookup(Lookup &lookup, const Path3d &raw)
{
    for (auto &entry : lookup) {
        const Vec start = raw[entry.first].pos();
        std::sort(entry.second.begin(), entry.second.end(), [&](const Vec &a, const Vec &b) {
            return distanceSquared2d(a, start) < distanceSquared2d(b, start);
        });
    }
}

// Step 5 of both slicers for one lookup entry; appends valid slices.
template <typename Lookup>
void sliceEntry(SliceContext &ctx, const Lookup &lookup, std::size_t s,
                const std::vector<Vec> &points, bool dual, std::vector<OffsetSlice> &out)
{
    const Path3d &raw = ctx.raw;
    const std::size_t n = raw.size();
    const Vertex &start = raw[s];
    const std::size_t t = nextIndexWrapped(s, raw);
    const Vertex &end = raw[t];

    // Stretches between neighbouring cuts of this one segment. Each split trims prev's bulge to
    // end at points[k] and leaves the rest of the segment in the new prev: cuts A, B, C give the
    // pieces A-B and B-C.
    if (points.size() > 1) {
        Vertex prev = splitSegmentAtPoint(start, end, points[0]).splitVertex;
        for (std::size_t k = 1; k < points.size(); ++k) {
            const SplitResult split = splitSegmentAtPoint(prev, end, points[k]);
            prev = split.splitVertex;
            // The same point can be listed twice, for instance by two hits at one place; it would
            // give a piece without length.
            if (fuzzyEqual(split.updatedStart.pos(), split.splitVertex.pos()))
                continue;
            // Good ends are not enough: a stretch can dip too near the input between them, hence
            // the midpoint and crossing tests.
            if (!ctx.valid(split.updatedStart.pos()) || !ctx.valid(split.splitVertex.pos()) ||
                !ctx.valid(segmentMidpoint(split.updatedStart, split.splitVertex)) ||
                ctx.crossesInput(split.updatedStart, split.splitVertex))
                continue;
            Path3d piece;
            piece.addVertex(split.updatedStart);
            piece.addVertex(split.splitVertex);
            out.emplace_back(s, std::move(piece));
        }
    }

    // The remaining slice leaves the segment from its last cut and runs to the first cut met
    // further on. With 4 segments of a closed curve cut on 1 and 3, entry 1 gives cut, vertex 2,
    // vertex 3, cut; entry 3 gives cut, vertex 0, vertex 1, cut.
    const Vec last = points.back();
    if (!ctx.valid(last))
        return;
    Path3d slice;
    slice.addVertex(splitSegmentAtPoint(start, end, last).splitVertex);
    bool isValid = true;
    std::size_t i = t;
    // On a closed curve the walk comes back to s, which has cuts itself, within n steps; the bound
    // only guards the loop.
    for (std::size_t steps = 0; steps <= n; ++steps) {
        if (!ctx.valid(raw[i].pos()) || ctx.crossesInput(slice.lastVertex(), raw[i])) {
            isValid = false;
            break;
        }
        appendVertexMerging(slice, raw[i], kPositionEps<double>);
        const auto found = lookup.find(i);
        if (found != lookup.end()) {
            const Vec q = found->second.front();
            if (!ctx.valid(q)) {
                isValid = false;
                break;
            }
            const SplitResult split =
                splitSegmentAtPoint(slice.lastVertex(), raw[nextIndexWrapped(i, raw)], q);
            const Vertex qv(q, 0.0);
            if (!ctx.valid(segmentMidpoint(split.updatedStart, qv))) {
                isValid = false;
                break;
            }
            // The last vertex still carries the bulge of its whole segment; it is replaced by one
            // whose bulge ends at q.
            slice.lastVertex() = split.updatedStart;
            appendVertexMerging(slice, qv, kPositionEps<double>);
            break;
        }
        // An open curve has no segment from its last vertex back to vertex 0, so the slice ends
        // here.
        if (dual && i == n - 1 && !raw.closed)
            break;
        i = nextIndexWrapped(i, raw);
    }
    if (!isValid || slice.size() < 2)
        return;
    // A slice that returns to its own start within so short a length is dropped as a speck; the
    // dual slicer keeps such slices.
    if (!dual && fuzzyEqual(slice[0].pos(), slice.lastVertex().pos(), kRealThreshold<double>) &&
        slice.length() <= 1e-2)
        return;
    out.emplace_back(s, std::move(slice));
}

// The result is always open. With appendStart, a closed curve of 4 vertices becomes 5: the old
// last vertex keeps its bulge for the closing segment, and the added one needs none.
OffsetSlice wholeCurveSlice(const Path3d &raw, bool appendStart)
{
    Path3d copy = raw;
    copy.closed = false;
    if (appendStart) {
        copy.addVertex(raw[0]);
        copy.lastVertex().bulge = 0.0;
    }
    return {OffsetSlice::kWholeCurve, std::move(copy)};
}

} // namespace

// A point passes when no input segment comes within |distance| - tolerance. Raw points lie about
// |distance| away, so without the tolerance rounding would reject good ones. With distance -2 and
// tolerance 0.1, a point 1.95 away passes and one 1.85 away fails.
bool isPointValidForOffset(const Path3d &input, double distance,
                           const PackedBoxIndex<double> &inputIndex, const Vec &point,
                           std::vector<std::size_t> &queryStack, double tolerance)
{
    const double r = std::abs(distance) - tolerance;
    const double r2 = r * r;
    bool valid = true;
    inputIndex.visitQuery(
        point.x - r, point.y - r, point.x + r, point.y + r,
        [&](std::size_t m) {
            const Vec c = closestPointOnSegment(input[m], input[nextIndexWrapped(m, input)], point);
            valid = distanceSquared2d(point, c) > r2;
            return valid;
        },
        queryStack);
    return valid;
}

std::vector<OffsetSlice> sliceClosedOffset(const Path3d &input, const Path3d &raw, double distance)
{
    std::vector<OffsetSlice> out;
    if (raw.size() < 2 || input.size() < 2)
        return out;
    SliceContext ctx(input, raw, distance);
    std::vector<PolylineIntersect<double>> selfHits;
    findLocalSelfIntersects(raw, selfHits);
    findGlobalSelfIntersects(raw, selfHits, ctx.rawIndex);
    // Without a cut the curve is kept or dropped whole, so one vertex decides for all of it.
    if (selfHits.empty()) {
        if (ctx.valid(raw[0].pos()))
            out.push_back(wholeCurveSlice(raw, true));
        return out;
    }
    std::unordered_map<std::size_t, std::vector<Vec>> lookup;
    for (const PolylineIntersect<double> &hit : selfHits) {
        // A hit cuts both segments it lies on. Lists are created only by adding a point, so
        // sliceEntry never gets an empty one.
        lookup[hit.sIndex1].push_back(hit.pos);
        lookup[hit.sIndex2].push_back(hit.pos);
    }
    sortLookup(lookup, raw);
    for (const auto &entry : lookup)
        sliceEntry(ctx, lookup, entry.first, entry.second, false, out);
    return out;
}

namespace {

void endCircleIntersects(SliceContext &ctx, const Vec &centre,
                         std::map<std::size_t, std::vector<Vec>> &lookup)
{
    const Path3d &raw = ctx.raw;
    const double rho = std::abs(ctx.distance);
    std::vector<std::size_t> hits;
    ctx.rawIndex.query(centre.x - rho, centre.y - rho, centre.x + rho, centre.y + rho, hits,
                       ctx.stack);
    for (std::size_t s : hits) {
        const Vertex &p = raw[s];
        const Vertex &q = raw[nextIndexWrapped(s, raw)];
        if (p.bulgeIsZero()) {
            const LineCircleResult<double> lc = intersectLineCircle(p.pos(), q.pos(), rho, centre);
            auto use = [&](double t) {
                // A hit at the segment's start is left out: it is also the end of the segment
                // before, which takes it at t = 1.
                if (t >= 0.0 && t <= 1.0 && std::abs(t) > kPositionEps<double>)
                    lookup[s].push_back(pointOnSegment(p.pos(), q.pos(), t));
            };
            if (lc.count >= 1)
                use(lc.t0);
            if (lc.count == 2)
                use(lc.t1);
        } else {
            const ArcRadiusAndCenter<double> arc = arcCenterAndRadius(p, q);
            const CircleCircleResult<double> cc =
                intersectCircles(arc.radius, arc.center, rho, centre);
            auto use = [&](const Vec &pt) {
                // The circles are whole, so a hit must also lie on the part the segment sweeps; as
                // with lines, its start is left out.
                if (!fuzzyEqual(pt, p.pos()) &&
                    pointInArcSweep(arc.center, p.pos(), q.pos(), p.bulge, pt))
                    lookup[s].push_back(pt);
            };
            if (cc.count == 1 || cc.count == 2)
                use(cc.point1);
            if (cc.count == 2)
                use(cc.point2);
        }
    }
}

} // namespace

std::vector<OffsetSlice> sliceDualOffset(const Path3d &input, const Path3d &raw,
                                         const Path3d &dualRaw, double distance)
{
    std::vector<OffsetSlice> out;
    if (raw.size() < 2 || input.size() < 2)
        return out;
    SliceContext ctx(input, raw, distance);
    // An ordered map, so slices come out by rising raw segment number.
    std::map<std::size_t, std::vector<Vec>> lookup;
    if (!input.closed) {
        endCircleIntersects(ctx, input[0].pos(), lookup);
        endCircleIntersects(ctx, input.lastVertex().pos(), lookup);
    }
    std::vector<PolylineIntersect<double>> selfHits;
    findSelfIntersects(raw, selfHits, ctx.rawIndex);
    for (const PolylineIntersect<double> &hit : selfHits) {
        lookup[hit.sIndex1].push_back(hit.pos);
        lookup[hit.sIndex2].push_back(hit.pos);
    }
    PolylineIntersectSet<double> dualHits;
    findPolylineIntersects(raw, dualRaw, ctx.rawIndex, dualHits);
    // Only sIndex1 is used: it numbers raw's segments, while sIndex2 belongs to dualRaw, which is
    // not sliced here.
    for (const PolylineIntersect<double> &hit : dualHits.intersects)
        lookup[hit.sIndex1].push_back(hit.pos);
    // A shared stretch has no single crossing point, so both its ends become cuts.
    for (const PolylineOverlap<double> &o : dualHits.overlaps) {
        lookup[o.sIndex1].push_back(o.point1);
        lookup[o.sIndex1].push_back(o.point2);
    }
    sortLookup(lookup, raw);

    if (lookup.empty()) {
        if (ctx.valid(raw[0].pos()))
            out.push_back(wholeCurveSlice(raw, input.closed));
        return out;
    }

    // sliceEntry starts only at cuts, and an open curve has no wrap-around to cover what lies
    // before the first. With 5 vertices and one cut on segment 2, this gives vertices 0, 1, 2 and
    // the cut; sliceEntry then gives the cut and vertices 3, 4.
    if (!input.closed) {
        // The stretch from the raw curve's start to its first cut point.
        Path3d first;
        bool ok = true;
        std::size_t i = 0;
        for (; i < raw.size() && lookup.find(i) == lookup.end(); ++i) {
            if (!ctx.valid(raw[i].pos()) ||
                (i > 0 && ctx.crossesInput(first.lastVertex(), raw[i]))) {
                ok = false;
                break;
            }
            appendVertexMerging(first, raw[i], kPositionEps<double>);
        }
        if (ok && i < raw.size()) {
            const Vec q = lookup.find(i)->second.front();
            if (ctx.valid(q)) {
                const SplitResult split =
                    splitSegmentAtPoint(raw[i], raw[nextIndexWrapped(i, raw)], q);
                const Vertex qv(q, 0.0);
                if (ctx.valid(segmentMidpoint(split.updatedStart, qv)) &&
                    !ctx.crossesInput(split.updatedStart, qv)) {
                    // The loop stopped before adding raw[i]; it goes in here with its bulge
                    // trimmed to end at the cut.
                    appendVertexMerging(first, split.updatedStart, kPositionEps<double>);
                    appendVertexMerging(first, qv, kPositionEps<double>);
                    out.emplace_back(0, std::move(first));
                }
            }
        }
    }
    for (const auto &entry : lookup)
        sliceEntry(ctx, lookup, entry.first, entry.second, true, out);
    return out;
}

} // namespace cavc

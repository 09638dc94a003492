// Relations of closed paths, segment crossing tests and the pair intersection.

#include "ClipperHelper.h"

#include "Clipper.h"
#include "FlaggedContour.h"
#include "GeometryError.h"
#include "RegionOps.h"
#include "SegmentCrossing.h"
#include "internal/IndexedRing.h"
#include "internal/PathTools.h"

#include <algorithm>
#include <limits>

namespace Utility {

namespace {

// Sign of the cross product of a->b and a->p: 1 when p lies left of the line, -1 right, 0 exactly
// on it. There is no tolerance, so 0 needs an exact zero. With a (0, 0), b (2, 0) and p (1, 3) the
// product is 2 * 3 - 0 = 6, giving 1.
int orientationSign(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &p)
{
    const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// True only when each segment has its ends strictly on both sides of the other. A touch at an end,
// a collinear overlap or a zero-length edge makes one sign 0, so its product is 0 and the answer
// is false.
bool properlyCross(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &c,
                   const Clip::PointD &d)
{
    const int s1 = orientationSign(a, b, c);
    const int s2 = orientationSign(a, b, d);
    const int s3 = orientationSign(c, d, a);
    const int s4 = orientationSign(c, d, b);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// The x-range of one edge. The edge starts at vertex index of ring 0 or 1 and ends at the next
// vertex, wrapping round to the first.
struct SweepEdge
{
    double minX;
    double maxX;
    int ring;
    std::size_t index;
};

// Whether an edge of one ring crosses an edge of the other in both interiors: a sweep over x
// keeps the test near linear for rings that are far apart or nested.
bool ringEdgesCross(const Clip::PathD &first, const Clip::PathD &second)
{
    const Clip::PathD *rings[2] = {&first, &second};
    // An edge beside the other ring's x-range never meets one of its edges in the sweep: a
    // small ring beside a long one sorts only the long one's edges near it.
    double lowX[2], highX[2];
    for (int r = 0; r < 2; ++r) {
        // The range starts inverted, so an empty ring keeps low at infinity and every edge of the
        // other ring is skipped below.
        lowX[r] = std::numeric_limits<double>::infinity();
        highX[r] = -lowX[r];
        for (const Clip::PointD &p : *rings[r]) {
            lowX[r] = std::min(lowX[r], p.x);
            highX[r] = std::max(highX[r], p.x);
        }
    }
    std::vector<SweepEdge> edges;
    edges.reserve(first.size() + second.size());
    for (int r = 0; r < 2; ++r) {
        const Clip::PathD &ring = *rings[r];
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Clip::PointD &a = ring[i];
            const Clip::PointD &b = ring[(i + 1) % ring.size()];
            const double low = std::min(a.x, b.x), high = std::max(a.x, b.x);
            if (high < lowX[1 - r] || low > highX[1 - r])
                continue;
            edges.push_back({low, high, r, i});
        }
    }
    // The order by minX makes pruning final: an edge that ends before this minX cannot reach a
    // later edge either. The list must be complete and sorted here, because the active lists hold
    // pointers into it.
    std::sort(edges.begin(), edges.end(),
              [](const SweepEdge &a, const SweepEdge &b) { return a.minX < b.minX; });
    std::vector<const SweepEdge *> active[2];
    for (const SweepEdge &e : edges) {
        // Only the other ring's list is pruned and searched. Edges of the same ring are never
        // tested against each other, so a ring that crosses itself does not count.
        std::vector<const SweepEdge *> &others = active[1 - e.ring];
        others.erase(std::remove_if(others.begin(), others.end(),
                                    [&](const SweepEdge *o) { return o->maxX < e.minX; }),
                     others.end());
        const Clip::PathD &ring = *rings[e.ring];
        const Clip::PointD &a = ring[e.index];
        const Clip::PointD &b = ring[(e.index + 1) % ring.size()];
        const Clip::PathD &otherRing = *rings[1 - e.ring];
        for (const SweepEdge *o : others) {
            const Clip::PointD &c = otherRing[o->index];
            const Clip::PointD &d = otherRing[(o->index + 1) % otherRing.size()];
            if (properlyCross(a, b, c, d))
                return true;
        }
        // Added after its own search, so a pair is tested once, when the later of its two edges
        // comes up.
        active[e.ring].push_back(&e);
    }
    return false;
}

// The one answer all vertices of path give against polygon, or IsOn when they disagree.
Clip::PointInPolygonResult commonAnswer(const Clip::PathD &path, const Clip::PathD &polygon,
                                        bool &agree)
{
    // The path must have at least one point for front() below. The return value is the first
    // vertex's answer, and it speaks for the whole path only if agree comes back true, so callers
    // look at agree first.
    const std::vector<Clip::PointInPolygonResult> answers = Clip::PointsInPolygon(path, polygon);
    const Clip::PointInPolygonResult first = answers.front();
    agree = std::all_of(answers.begin(), answers.end(),
                        [first](Clip::PointInPolygonResult r) { return r == first; });
    return first;
}

// The relation the vertices tell, a being the first ring's common answer against the second
// and b the second's against the first.
PathRelation relationByVertices(Clip::PointInPolygonResult a, Clip::PointInPolygonResult b)
{
    using R = Clip::PointInPolygonResult;
    // Only these three pairs of answers are conclusive. Vertices on the other ring's boundary, or
    // each ring inside the other, fall through to Other.
    if (b == R::IsInside && a == R::IsOutside)
        return PathRelation::SecondInside;
    if (b == R::IsOutside && a == R::IsOutside)
        return PathRelation::Apart;
    if (b == R::IsOutside && a == R::IsInside)
        return PathRelation::FirstInside;
    return PathRelation::Other;
}

// Tries the ring's edges in order, the closing one from the last point to the first included, and
// stops at the first that meets the segment. An empty ring has no edges and gives false.
bool segmentMeetsRing(const Clip::PathD &ring, double ax, double ay, double bx, double by)
{
    const std::size_t n = ring.size();
    for (std::size_t j = 0; j < n; ++j) {
        const Clip::PointD &p = ring[j];
        const Clip::PointD &q = ring[(j + 1) % n];
        if (segmentMeetsEdge(ax, ay, bx, by, p.x, p.y, q.x, q.y))
            return true;
    }
    return false;
}

} // namespace

// Runs from cheap to costly and leaves at the first test that settles the answer: boxes, vertices
// of first, vertices of second, then the edge sweep. The empty check has to come first because
// commonAnswer reads the first answer without looking.
PathRelation ClipperHelper::pathRelation(const Clip::PathD &first,
                                         const Clip::PathD &second) const
{
    if (first.empty() || second.empty())
        throw GeometryError("pathRelation: a path without points has no relation");
    // Rings of a level are mostly far from each other: the vertex tests below sort both
    // rings' edges and sweep them, the boxes only read each point once.
    if (Internal::boxesApart(Internal::ringBox(first), Internal::ringBox(second)))
        return PathRelation::Apart;
    bool agree = false;
    const Clip::PointInPolygonResult a = commonAnswer(first, second, agree);
    if (!agree)
        return PathRelation::Other;
    const Clip::PointInPolygonResult b = commonAnswer(second, first, agree);
    if (!agree)
        return PathRelation::Other;

    // The sweep can only turn a clear answer into Other, so it is skipped when the answer is Other
    // already. Bars spanning x -3..3, y -1..1 and x -1..1, y -3..3 come out Apart by vertices,
    // until the edge from (-3, -1) to (3, -1) is found crossing the one from (1, -3) to (1, 3).
    const PathRelation byVertices = relationByVertices(a, b);
    // Two bars crossing like a plus sign have every vertex outside the other bar.
    if (byVertices != PathRelation::Other && ringEdgesCross(first, second))
        return PathRelation::Other;
    return byVertices;
}

// A repeated closing point stays in the path and adds a zero-length edge, which properlyCross
// never reports. An empty polyline ends in the GeometryError of pathRelation.
PathRelation ClipperHelper::polylineRelation(const Polyline &first, const Polyline &second) const
{
    return pathRelation(polylineToPath(first), polylineToPath(second));
}

// Stops at the first ring in list order that the segment meets, which need not be the nearest
// along the segment. That ring is copied to crossed; without a hit, crossed keeps what the caller
// had in it.
bool ClipperHelper::segmentCrossesPaths(const Clip::PathsD &rings, double ax, double ay,
                                        double bx, double by, Clip::PathD &crossed) const
{
    for (const Clip::PathD &ring : rings)
        if (segmentMeetsRing(ring, ax, ay, bx, by)) {
            crossed = ring;
            return true;
        }
    return false;
}

// The edge flag plays no part: holes and outer boundaries count alike. Each contour is converted
// anew on every call until one is met.
bool ClipperHelper::segmentCrossesContours(const std::vector<FlaggedContour> &contours, double ax,
                                           double ay, double bx, double by) const
{
    for (const FlaggedContour &contour : contours)
        if (segmentMeetsRing(polylineToPath(contour.points), ax, ay, bx, by))
            return true;
    return false;
}

// Goes by the sign of the enclosed area; with y up, positive means counter-clockwise.
bool ClipperHelper::isCounterClockwise(const Polyline &polyline) const
{
    return Clip::IsPositive(polylineToPath(polyline));
}

// Uses the first two polylines and ignores further ones. Precision 4 puts coordinates on a grid of
// 1/16384 mm, the first power of two above 10^4.
Polylines ClipperHelper::intersectPolylinePair(const Polylines &polylines) const
{
    if (polylines.size() < 2)
        return {};
    Clip::ClipperD clipper(4);
    // A polyline of fewer than three points encloses nothing and is left out. The intersection
    // then lacks one side and comes out empty.
    if (polylines[0].size() >= 3)
        clipper.AddSubject({polylineToPath(polylines[0])});
    if (polylines[1].size() >= 3)
        clipper.AddClip({polylineToPath(polylines[1])});
    Clip::PathsD common;
    clipper.Execute(Clip::ClipType::Intersection, Clip::FillRule::NonZero, common);
    Polylines out;
    // Outer rings and holes arrive as plain entries of one list, told apart only by their winding.
    // The clipper's rings do not repeat the first point, and none is added here.
    for (const Clip::PathD &path : common) {
        Polyline polyline;
        for (const Clip::PointD &p : path)
            polyline.emplace_back(Internal::toFloatPrecision(p.x), Internal::toFloatPrecision(p.y));
        out.push_back(std::move(polyline));
    }
    return out;
}

namespace Internal {

// Prepares one ring for many questions. byX and byY hold indices, not points, so every later call
// must pass the same ring again, unchanged and in the same order.
IndexedRing::IndexedRing(const Clip::PathD &ring, const RingBox &box)
    : size(ring.size()), box(box), points(ring, true)
{
    // Non-finite coordinates would break the ordering the sorts below rely on, and the upper limit
    // keeps every index within 32 bits.
    if (size < 3 || !box.finite || size > std::numeric_limits<std::uint32_t>::max())
        throw GeometryError("ring index: a ring of three finite points or more is indexed");
    byX.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        byX[i] = static_cast<std::uint32_t>(i);
    byY = byX;
    std::sort(byX.begin(), byX.end(),
              [&](std::uint32_t a, std::uint32_t b) { return ring[a].x < ring[b].x; });
    std::sort(byY.begin(), byY.end(),
              [&](std::uint32_t a, std::uint32_t b) { return ring[a].y < ring[b].y; });
    // Files each edge under its x-range, so that edgesCross can fetch just the edges near a given
    // x.
    crossStrips.file(size, box.minX, box.maxX, [&](std::size_t i) {
        const double a = ring[i].x, b = ring[(i + 1) % size].x;
        return std::pair<double, double>(std::min(a, b), std::max(a, b));
    });
}

// Only the point count is compared, as a cheap guard; passing the indexed ring itself is up to the
// caller.
Clip::PointInPolygonResult IndexedRing::answerFor(const Clip::PathD &ring,
                                                  const Clip::PointD &point) const
{
    if (ring.size() != size)
        throw GeometryError("ring index: asked about another ring");
    return points(ring, point);
}

// Collects the vertices with low <= coordinate <= high by binary search in the sorted order. They
// come out by coordinate, not in ring order: for x values 0, 5, 2, 9 and the range 2 to 5 the
// result is vertex 2, then vertex 1.
void IndexedRing::verticesWithin(const Clip::PathD &ring, bool alongX, double low, double high,
                                 Clip::PathD &out) const
{
    const std::vector<std::uint32_t> &order = alongX ? byX : byY;
    const auto coordinate = [&](std::uint32_t i) { return alongX ? ring[i].x : ring[i].y; };
    auto it = std::lower_bound(order.begin(), order.end(), low,
                               [&](std::uint32_t i, double v) { return coordinate(i) < v; });
    out.clear();
    for (; it != order.end() && coordinate(*it) <= high; ++it)
        out.push_back(ring[*it]);
}

bool IndexedRing::edgesCross(const Clip::PathD &ring, const Clip::PathD &second) const
{
    // The plain sweep tries every pair of edges whose x-ranges meet; so does this, reaching
    // the ring's edges through the strips and trying each pair once, in the first strip
    // both edges are in.
    const std::size_t m = second.size();
    for (std::size_t j = 0; j < m; ++j) {
        const Clip::PointD &a = second[j];
        const Clip::PointD &b = second[(j + 1) % m];
        const double low = std::min(a.x, b.x), high = std::max(a.x, b.x);
        if (high < box.minX || low > box.maxX)
            continue;
        // The strips spanned by this edge of second; a ring edge whose x-range meets it is filed
        // in at least one of them.
        const std::size_t first = crossStrips.strip(low), last = crossStrips.strip(high);
        for (std::size_t k = first; k <= last; ++k)
            for (std::uint32_t e = crossStrips.starts[k]; e < crossStrips.starts[k + 1]; ++e) {
                const std::size_t i = crossStrips.edges[e];
                const Clip::PointD &c = ring[i];
                const Clip::PointD &d = ring[(i + 1) % size];
                const double from = std::min(c.x, d.x), to = std::max(c.x, d.x);
                // An edge can be filed in several strips. If second's edge spans strips 2 to 5 and
                // the ring's edge 4 to 7, the pair is tried at max(2, 4) = 4 and passed over at 5.
                // Sharing a strip does not mean the x-ranges meet, hence the other two conditions.
                if (std::max(first, crossStrips.strip(from)) != k || from > high || to < low)
                    continue;
                if (properlyCross(a, b, c, d))
                    return true;
            }
    }
    return false;
}

// Answers as pathRelation does with the indexed ring as first, but reaches its vertices and edges
// through the index. secondBox must be the box of second, since it decides which vertices are
// looked at.
PathRelation IndexedRing::relationTo(const Clip::PathD &ring, const Clip::PathD &second,
                                     const RingBox &secondBox) const
{
    using R = Clip::PointInPolygonResult;
    if (ring.size() != size)
        throw GeometryError("ring index: asked about another ring");
    if (second.empty())
        throw GeometryError("pathRelation: a path without points has no relation");
    if (boxesApart(box, secondBox))
        return PathRelation::Apart;
    // The ring's vertices against the second: those beside the second's y (its x when it is
    // wider than tall, as the point walk mirrors it) are outside it.
    const bool secondWide = secondBox.maxX - secondBox.minX > secondBox.maxY - secondBox.minY;
    Clip::PathD near;
    if (secondWide)
        verticesWithin(ring, true, secondBox.minX, secondBox.maxX, near);
    else
        verticesWithin(ring, false, secondBox.minY, secondBox.maxY, near);
    const R a = Clip::PointsInPolygon(Clip::PathD{ring.front()}, second).front();
    // Vertices left out of near are known to be outside. If the first vertex is not outside and
    // near holds, say, 5 of 8 vertices, the other 3 disagree with it and the relation is settled.
    if (a != R::IsOutside && near.size() != size)
        return PathRelation::Other;
    // With near empty every vertex is outside, and so is a, because the check above has returned
    // otherwise. If vertices were left out, a is outside here, so only those in near still have to
    // be compared.
    if (!near.empty()) {
        const std::vector<R> answers = Clip::PointsInPolygon(near, second);
        if (!std::all_of(answers.begin(), answers.end(), [a](R r) { return r == a; }))
            return PathRelation::Other;
    }
    // Second's points are asked one by one through the index, stopping at the first that differs.
    const R b = answerFor(ring, second.front());
    for (const Clip::PointD &p : second)
        if (answerFor(ring, p) != b)
            return PathRelation::Other;
    const PathRelation byVertices = relationByVertices(a, b);
    if (byVertices != PathRelation::Other && edgesCross(ring, second))
        return PathRelation::Other;
    return byVertices;
}

} // namespace Internal

} // namespace Utility

/*
 * Joins the separate regions of each layer into one where it can, and picks or offsets a single
 * loop per layer for later use. Layers are projected onto the two axes of the slicing plane,
 * handled as 2D polygons and, where the polygons are the output, lifted back at the height of the
 * layer's first point. Joining starts with a closing, whose radius comes from the gaps between
 * outer boundaries; regions still apart are then linked by thin strips between their nearest
 * points. In the parallel passes each work item writes its own result slot, and the maps are
 * filled afterwards in layer order.
 */
#include "internal/ConnectedBoundaries.h"

#include "internal/PlaneFrame.h"

#include "../internal/ParallelItems.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fouraxis {

namespace {

constexpr double kFar = std::numeric_limits<double>::max();

// One layer in plane coordinates: its polygons and the height its points lie at.
struct ProjectedLayer
{
    Clip::PathsD polygons;
    float height = 0;
    bool hasPoint = false;
};

struct LayerAxes
{
    PlaneFrame frame;
    std::array<float, 3> n{};
};

// Flattens the loops of one layer into polygons over u and v. A point within 1e-8 of the last kept
// one is dropped, a last point within 1e-6 of the first is removed because the polygons are closed
// implicitly, and fewer than three remaining points make no polygon.
ProjectedLayer projectLayer(const std::vector<SectionLoop> &polylines, const LayerAxes &axes)
{
    ProjectedLayer out;
    const auto &u = axes.frame.u;
    const auto &v = axes.frame.v;
    for (const SectionLoop &line : polylines) {
        Clip::PathD path;
        for (const SectionPoint &p : line) {
            const Clip::PointD q{double(u[0]) * p[0] + double(u[1]) * p[1] + double(u[2]) * p[2],
                                 double(v[0]) * p[0] + double(v[1]) * p[1] + double(v[2]) * p[2]};
            if (!path.empty()) {
                const double dx = q.x - path.back().x, dy = q.y - path.back().y;
                if (dx * dx + dy * dy <= 1e-16)
                    continue;
            }
            // The height is taken once, even if the loop it comes from is later dropped as too
            // short. So hasPoint can be true while polygons is empty, and a caller has to check
            // the one it needs.
            if (!out.hasPoint) {
                out.hasPoint = true;
                out.height = axes.n[0] * p[0] + axes.n[1] * p[1] + axes.n[2] * p[2];
            }
            path.push_back(q);
        }
        if (path.size() >= 2) {
            const double dx = path.front().x - path.back().x, dy = path.front().y - path.back().y;
            if (dx * dx + dy * dy <= 1e-12)
                path.pop_back();
        }
        if (path.size() >= 3)
            out.polygons.push_back(std::move(path));
    }
    return out;
}

// Undoes the projection as long as u, v and n are orthonormal: with the axes x, y and z, the plane
// point (3, 4) at height 5 becomes (3, 4, 5).
SectionPoint liftPoint(const Clip::PointD &q, float h, const LayerAxes &axes)
{
    const float x = float(q.x), y = float(q.y);
    SectionPoint p;
    for (std::size_t k = 0; k < 3; ++k)
        p[k] = x * axes.frame.u[k] + y * axes.frame.v[k] + h * axes.n[k];
    return p;
}

// Repeats the first point at the end; projectLayer removes it again when such a loop comes back
// in. The path must not be empty because front() is read, and the callers pass at least three
// points.
SectionLoop liftClosed(const Clip::PathD &path, float h, const LayerAxes &axes)
{
    SectionLoop loop;
    loop.reserve(path.size() + 1);
    for (const Clip::PointD &q : path)
        loop.push_back(liftPoint(q, h, axes));
    loop.push_back(loop.front());
    return loop;
}

LayerAxes layerAxes(const std::array<float, 3> &axis)
{
    return {planeFrameFromAxis(axis), normalisedSliceAxis(axis)};
}

// Nearest point of segment a-b to p; a segment shorter than 1e-10 is its start point.
Clip::PointD nearestOnSegment(const Clip::PointD &p, const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lenSq = dx * dx + dy * dy;
    if (lenSq <= 1e-20)
        return a;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lenSq, 0.0, 1.0);
    return {a.x + t * dx, a.y + t * dy};
}

double distSq(const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

struct Box
{
    double minx = kFar, miny = kFar, maxx = -kFar, maxy = -kFar;
    void add(const Clip::PointD &p)
    {
        minx = std::min(minx, p.x);
        miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x);
        maxy = std::max(maxy, p.y);
    }
};

// Squared gap between two boxes, and so a lower bound for whatever lies inside them; overlapping
// boxes give 0. With x ranges 0..2 and 5..7 and a shared y range, dx is max(0, 0 - 7, 5 - 2) = 3
// and the result is 9.
double boxDistSq(const Box &a, const Box &b)
{
    const double dx = std::max({0.0, a.minx - b.maxx, b.minx - a.maxx});
    const double dy = std::max({0.0, a.miny - b.maxy, b.miny - a.maxy});
    return dx * dx + dy * dy;
}

// A lower bound that cannot beat the best so far, with room for the rounding of the exact
// tests, so pruning never drops a pair the full scan would have taken.
bool cannotBeat(double lowerBound, double best)
{
    return lowerBound > best * (1 + 1e-9) + 1e-18;
}

// A polygon's edges (edge i from vertex i to the next, the closing edge included) sorted by
// their left end, for closest-point searches that visit only edges within reach.
struct EdgeIndex
{
    // Borrowed, not copied: the polygon has to outlive the index, which must be rebuilt once the
    // polygon changes.
    const Clip::PathD *path = nullptr;
    Box box;
    std::vector<std::uint32_t> order;
    std::vector<double> minx; // of the edges in order
    std::vector<Box> edgeBox; // by edge index
    // The search needs the widest x extent because the edges are sorted by left end only, and a
    // wide edge can start far to the left and still reach the query.
    double maxWidth = 0;
};

EdgeIndex indexEdges(const Clip::PathD &path)
{
    EdgeIndex index;
    index.path = &path;
    const std::size_t n = path.size();
    index.edgeBox.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        index.edgeBox[i].add(path[i]);
        index.edgeBox[i].add(path[(i + 1) % n]);
        index.box.add(path[i]);
        index.maxWidth = std::max(index.maxWidth, index.edgeBox[i].maxx - index.edgeBox[i].minx);
    }
    index.order.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        index.order[i] = std::uint32_t(i);
    std::stable_sort(index.order.begin(), index.order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return index.edgeBox[a].minx < index.edgeBox[b].minx;
    });
    index.minx.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        index.minx[k] = index.edgeBox[index.order[k]].minx;
    return index;
}

// The closest points of two indexed polygons when nearer than cutoff (squared): the same
// answer as testing every edge pair in order (edges of p outer, of q inner; p's vertices
// against q's edge, then q's against p's) and keeping the first strictly nearer, found by
// visiting only the edges within reach. found is false when nothing is nearer than cutoff.
struct IndexedGap
{
    BoundaryGap gap;
    bool found = false;
};

IndexedGap closestIndexed(const EdgeIndex &P, const EdgeIndex &Q, double cutoff)
{
    IndexedGap out;
    // The cutoff is the distance to beat from the start, so a caller that passes its best result
    // so far gets pruning at once.
    out.gap.distanceSq = cutoff;
    const Clip::PathD &p = *P.path;
    const Clip::PathD &q = *Q.path;
    if (p.empty() || q.empty())
        return out;
    const std::size_t np = p.size(), nq = q.size();
    std::uint64_t bestKey = 0;
    // Edges are visited by left end, not by index, so a tie is settled by the smaller key, which
    // restores the order of the plain double loop. A tie with the cutoff itself is refused because
    // found is still false.
    auto offer = [&](double d, std::uint64_t key, const Clip::PointD &onP,
                     const Clip::PointD &onQ) {
        if (d < out.gap.distanceSq || (out.found && d == out.gap.distanceSq && key < bestKey)) {
            out.gap = {d, onP, onQ};
            out.found = true;
            bestKey = key;
        }
    };
    for (std::size_t i = 0; i < np; ++i) {
        const Box &eb = P.edgeBox[i];
        if (cannotBeat(boxDistSq(eb, Q.box), out.gap.distanceSq))
            continue;
        // Only left ends between from and to can matter. For an edge at x 10..12, a reach of 1 and
        // a widest edge of 3 in q, that is about 6..13: an edge starting before 6 ends before 9,
        // more than 1 away.
        const double reach = std::sqrt(out.gap.distanceSq) * (1 + 1e-9) + 1e-9;
        const double from = eb.minx - reach - Q.maxWidth;
        const double to = eb.maxx + reach;
        const Clip::PointD &p0 = p[i];
        const Clip::PointD &p1 = p[(i + 1) % np];
        for (auto k =
                 std::size_t(std::lower_bound(Q.minx.begin(), Q.minx.end(), from) - Q.minx.begin());
             k < nq && Q.minx[k] <= to; ++k) {
            const std::size_t j = Q.order[k];
            if (cannotBeat(boxDistSq(eb, Q.edgeBox[j]), out.gap.distanceSq))
                continue;
            const Clip::PointD &q0 = q[j];
            const Clip::PointD &q1 = q[(j + 1) % nq];
            // Rank of this test in the full scan, four per edge pair: with nq = 5, i = 2 and j = 3
            // the keys are 52 to 55.
            const std::uint64_t key = (std::uint64_t(i) * nq + j) * 4;
            // Two segments that do not cross are nearest at an endpoint of one of them, so four
            // point-to-segment tests cover the pair.
            const Clip::PointD a = nearestOnSegment(p0, q0, q1);
            offer(distSq(p0, a), key, p0, a);
            const Clip::PointD b = nearestOnSegment(p1, q0, q1);
            offer(distSq(p1, b), key + 1, p1, b);
            const Clip::PointD c = nearestOnSegment(q0, p0, p1);
            offer(distSq(q0, c), key + 2, c, q0);
            const Clip::PointD e = nearestOnSegment(q1, p0, p1);
            offer(distSq(q1, e), key + 3, e, q1);
        }
    }
    return out;
}

std::vector<EdgeIndex> indexAll(const Clip::PathsD &paths)
{
    std::vector<EdgeIndex> out;
    out.reserve(paths.size());
    for (const Clip::PathD &p : paths)
        out.push_back(indexEdges(p));
    return out;
}

// Prim's tree over indexed boundaries (see regionGapRadius).
double gapRadius(const std::vector<EdgeIndex> &boundaries, std::vector<BoundaryGap> *gaps)
{
    if (gaps)
        gaps->clear();
    const std::size_t n = boundaries.size();
    if (n < 2)
        return 0;
    // key[j] is the squared distance from boundary j to the nearest boundary already in the tree,
    // and pair[j] holds the two points that realise it. Setting key[0] to 0 makes boundary 0 the
    // root.
    std::vector<double> key(n, kFar);
    std::vector<BoundaryGap> pair(n);
    std::vector<bool> visited(n, false);
    key[0] = 0;
    double longest = 0;
    bool first = true;
    for (;;) {
        std::size_t take = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!visited[i] && (take == n || key[i] < key[take]))
                take = i;
        if (take == n || !std::isfinite(key[take]) || key[take] >= kFar)
            break;
        visited[take] = true;
        // The root joins without an edge, so n boundaries that all connect give n - 1 gaps, listed
        // in the order of joining.
        if (!first && gaps)
            gaps->push_back(pair[take]);
        first = false;
        longest = std::max(longest, std::sqrt(key[take]));
        for (std::size_t j = 0; j < n; ++j) {
            if (visited[j] ||
                cannotBeat(boxDistSq(boundaries[take].box, boundaries[j].box), key[j]))
                continue;
            // With key[j] as the cutoff, a find is an improvement by itself, so key and pair are
            // overwritten without another comparison.
            const IndexedGap c = closestIndexed(boundaries[take], boundaries[j], key[j]);
            if (c.found) {
                key[j] = c.gap.distanceSq;
                pair[j] = c.gap;
            }
        }
    }
    // Half the longest tree edge, since both sides of a gap grow by the radius: for three
    // boundaries in a row with gaps of 2 and 6, growing by 3 makes the wider gap meet.
    return longest / 2;
}

struct ConnectedLayer
{
    std::vector<SectionLoop> loops;
    std::vector<ArtificialBridge> bridges;
    double closingRadius = 0;
    std::uint64_t bridgeCount = 0;
};

ConnectedLayer connectOneLayer(std::int32_t layer, const std::vector<SectionLoop> &polylines,
                               const LayerAxes &axes, double width)
{
    ConnectedLayer out;
    ProjectedLayer projected = projectLayer(polylines, axes);
    if (!projected.hasPoint)
        return out;
    Clip::PathsD regions = layerclip::orientAndUnion(projected.polygons);
    Clip::PathsD outer = layerclip::outerBoundaries(regions);
    if (outer.empty())
        return out;
    const float h = projected.height;

    std::vector<BoundaryGap> gaps;
    // Only outer boundaries are measured, so the edges of holes have no say in the radius.
    const double g = gapRadius(indexAll(outer), &gaps);
    if (g > 0) {
        // The added 0.001 keeps the radius strictly above half the gap, so that grown regions
        // overlap and do not merely touch: 1.2 becomes 2, and an exact 3 becomes 4.
        double r = std::ceil(g + 0.001);
        Clip::PathsD inflated;
        // Whether the grown regions really joined is checked by counting outer boundaries, and
        // each further attempt adds 1 to the radius. If 64 attempts are not enough, the last
        // result is used and the strips below take over.
        for (int attempt = 0; attempt < 64; ++attempt) {
            if (attempt > 0)
                r += 1;
            inflated = layerclip::unionPolygons(layerclip::inflateRegions(regions, r));
            if (layerclip::outerBoundaries(inflated).size() <= 1)
                break;
        }
        Clip::PathsD closed = layerclip::inflateRegions(inflated, -r);
        // A closing holds what it closes, but the chords of the round joins fall inside
        // their arcs both ways, so the shrink can cut convex corners by up to the arc
        // tolerance: the section itself is united back so the boundary never loses material.
        // The two are united as two sets: a hole of the closing must not cancel the
        // section's own material under the winding rule.
        if (!layerclip::unionPolygons(closed).empty())
            regions = layerclip::unionRegionSets(closed, regions);
        out.closingRadius = r;
        // These gaps are listed with 2 * r as their width but do not raise bridgeCount, which
        // counts strips only.
        for (const BoundaryGap &gap : gaps)
            out.bridges.push_back({layer, liftPoint(gap.onP, h, axes), liftPoint(gap.onQ, h, axes),
                                   2 * r, ArtificialBridge::ClosedGap});
        outer = layerclip::outerBoundaries(regions);
    }

    // A pass that does not lower the number of outer boundaries ends the loop, so it runs fewer
    // times than there were boundaries at the start. The index is rebuilt in each pass because it
    // points into outer, which the pass replaces.
    while (outer.size() >= 2) {
        // The nearest pair, the first in pair order keeping a tie.
        const std::vector<EdgeIndex> index = indexAll(outer);
        BoundaryGap best{kFar, {}, {}};
        for (std::size_t i = 0; i < outer.size(); ++i)
            for (std::size_t j = i + 1; j < outer.size(); ++j) {
                if (cannotBeat(boxDistSq(index[i].box, index[j].box), best.distanceSq))
                    continue;
                const IndexedGap c = closestIndexed(index[i], index[j], best.distanceSq);
                if (c.found)
                    best = c.gap;
            }
        if (!std::isfinite(best.distanceSq) || best.distanceSq >= kFar)
            break;
        const Clip::PathsD strip = layerclip::thickenSegment(best.onP, best.onQ, width / 2);
        if (strip.empty())
            break;
        const std::size_t before = outer.size();
        regions.insert(regions.end(), strip.begin(), strip.end());
        regions = layerclip::unionPolygons(regions);
        outer = layerclip::outerBoundaries(regions);
        if (outer.size() >= before)
            break;
        out.bridges.push_back({layer, liftPoint(best.onP, h, axes), liftPoint(best.onQ, h, axes),
                               width, ArtificialBridge::Segment});
        ++out.bridgeCount;
    }

    for (const Clip::PathD &path : regions)
        if (path.size() >= 3)
            out.loops.push_back(liftClosed(path, h, axes));
    return out;
}

// Turns the map into a list so that workers can address layers by number, and gives results one
// empty slot per layer. The entries point into map, which must stay alive and unchanged while they
// are in use.
template <typename Slot>
std::vector<std::pair<std::int32_t, const std::vector<SectionLoop> *>>
listLayers(const LayerContourMap &map, std::vector<Slot> &results)
{
    std::vector<std::pair<std::int32_t, const std::vector<SectionLoop> *>> entries;
    entries.reserve(map.size());
    for (const auto &[k, loops] : map)
        entries.emplace_back(k, &loops);
    results.assign(entries.size(), Slot{});
    return entries;
}

} // namespace

// A distance of kFar with both points at the origin means nothing was found, as happens when
// either polygon is empty, so the distance has to be tested before the points are used.
BoundaryGap closestBoundaryPoints(const Clip::PathD &p, const Clip::PathD &q)
{
    const IndexedGap c = closestIndexed(indexEdges(p), indexEdges(q), kFar);
    return c.found ? c.gap : BoundaryGap{kFar, {0, 0}, {0, 0}};
}

double regionGapRadius(const Clip::PathsD &boundaries, std::vector<BoundaryGap> *gaps)
{
    return gapRadius(indexAll(boundaries), gaps);
}

LayerContourMap connectLayerRegions(const LayerContourMap &contours,
                                    const std::array<float, 3> &axis, double bridgeWidth,
                                    LayerConnectionReport *report, JobContext *job)
{
    // The lower limit keeps the strips from losing their width when bridgeWidth is zero or
    // negative.
    const double width = std::max(bridgeWidth, 0.002);
    const LayerAxes axes = layerAxes(axis);
    std::vector<ConnectedLayer> results;
    const auto entries = listLayers(contours, results);
    // Items may run at the same time; each writes only results[i], which was allocated beforehand,
    // so no lock is needed.
    detail::parallelItems(entries.size(), job, 1, [&](std::size_t i) {
        results[i] = connectOneLayer(entries[i].first, *entries[i].second, axes, width);
    });
    LayerContourMap out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ConnectedLayer &slot = results[i];
        // Values are added to what the report already holds, so one report can collect several
        // calls. Merging in entry order keeps the bridge list independent of which item finished
        // first.
        if (report) {
            report->bridges.insert(report->bridges.end(), slot.bridges.begin(), slot.bridges.end());
            report->maxClosingRadius = std::max(report->maxClosingRadius, slot.closingRadius);
            report->bridgeCount += slot.bridgeCount;
        }
        if (!slot.loops.empty())
            out.emplace(entries[i].first, std::move(slot.loops));
    }
    return out;
}

// Keeps for each layer the loop with the largest absolute area in the plane, returned closed and
// with its signed area not negative. A layer in which no loop has three points besides the closing
// one is left out.
LayerContourMap largestLayerLoops(const LayerContourMap &boundaries,
                                  const std::array<float, 3> &axis)
{
    const PlaneFrame frame = planeFrameFromAxis(axis);
    const auto &u = frame.u;
    const auto &v = frame.v;
    auto closes = [](const SectionPoint &a, const SectionPoint &b) {
        const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return dx * dx + dy * dy + dz * dz <= 1e-12f;
    };
    LayerContourMap out;
    for (const auto &[k, lines] : boundaries) {
        const SectionLoop *winner = nullptr;
        // Starting at -1 lets a loop of zero area win when there is nothing better, and the strict
        // comparison below keeps the first of equals.
        double winnerArea = 0, winnerAbs = -1;
        for (const SectionLoop &line : lines) {
            if (line.size() <= 2)
                continue;
            std::size_t n = line.size();
            if (closes(line.front(), line.back()))
                --n;
            if (n <= 2)
                continue;
            // Shoelace sum over the open loop: the square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 +
            // 1 + 0 = 2, halved to 1. Walked the other way it gives -1.
            double s = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const SectionPoint &a = line[i];
                const SectionPoint &b = line[(i + 1) % n];
                const float ax = u[0] * a[0] + u[1] * a[1] + u[2] * a[2];
                const float ay = v[0] * a[0] + v[1] * a[1] + v[2] * a[2];
                const float bx = u[0] * b[0] + u[1] * b[1] + u[2] * b[2];
                const float by = v[0] * b[0] + v[1] * b[1] + v[2] * b[2];
                s += double(ax * by) - double(bx * ay);
            }
            s /= 2;
            if (std::fabs(s) > winnerAbs) {
                winner = &line;
                winnerArea = s;
                winnerAbs = std::fabs(s);
            }
        }
        if (!winner)
            continue;
        SectionLoop loop = *winner;
        // The closing point is removed before the reversal and added again after it, so that first
        // and last match exactly and not just within the tolerance.
        if (closes(loop.front(), loop.back()))
            loop.pop_back();
        if (winnerArea < 0)
            std::reverse(loop.begin(), loop.end());
        loop.push_back(loop.front());
        out[k].push_back(std::move(loop));
    }
    return out;
}

// Grows each layer's polygons by radius and keeps one of the resulting outlines. Layers without a
// usable polygon or outline get no entry in the result.
LayerContourMap toolCentreEnvelopes(const LayerContourMap &loops, const std::array<float, 3> &axis,
                                    double radius, JobContext *job)
{
    const LayerAxes axes = layerAxes(axis);
    std::vector<std::vector<SectionLoop>> results;
    const auto entries = listLayers(loops, results);
    detail::parallelItems(entries.size(), job, 1, [&](std::size_t i) {
        const ProjectedLayer projected = projectLayer(*entries[i].second, axes);
        if (projected.polygons.empty())
            return;
        const Clip::PathsD grown = layerclip::inflateRegions(projected.polygons, radius);
        const Clip::PathD *chosen = nullptr;
        double chosenAbs = -1;
        for (const Clip::PathD &p : grown) {
            if (p.size() < 3)
                continue;
            const double a = layerclip::signedArea(p);
            // Paths with negative area are passed over here whatever their size. The second loop
            // accepts either sign and runs only when no path qualified in this one.
            if (a >= 0 && std::fabs(a) > chosenAbs) {
                chosen = &p;
                chosenAbs = std::fabs(a);
            }
        }
        if (!chosen) {
            for (const Clip::PathD &p : grown) {
                if (p.size() < 3)
                    continue;
                const double a = std::fabs(layerclip::signedArea(p));
                if (a > chosenAbs) {
                    chosen = &p;
                    chosenAbs = a;
                }
            }
        }
        if (chosen)
            results[i].push_back(liftClosed(*chosen, projected.height, axes));
    });
    LayerContourMap out;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!results[i].empty())
            out.emplace(entries[i].first, std::move(results[i]));
    return out;
}

} // namespace fouraxis

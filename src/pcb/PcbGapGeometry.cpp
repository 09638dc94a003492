#include "PcbGapGeometry.h"

#include "internal/ApartUnion.h"
#include "internal/BoxPath.h"
#include "internal/MergeClusters.h"
#include "internal/SegmentGrid.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kMinimumEdgeLength = 0.005;
constexpr double kPositiveArea = 1e-8;
constexpr double kSegmentEpsilon = 1e-16;

double shoelace(const Clip::PathD &path)
{
    const std::size_t n = path.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Clip::PointD &a = path[i];
        const Clip::PointD &b = path[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2.0;
}

double length(const Clip::PointD &a, const Clip::PointD &b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

void visitPolygons(const Clip::PolyPathD &node, unsigned depth, std::vector<Clip::PathsD> &out,
                   Clip::PathsD *rings = nullptr)
{
    if (rings && depth > 0)
        rings->push_back(node.Polygon());
    if (depth % 2 == 1) {
        Clip::PathsD polygon{node.Polygon()};
        for (const auto &child : node)
            polygon.push_back(child->Polygon());
        if (netArea(polygon) > kPositiveArea)
            out.push_back(std::move(polygon));
    }
    for (const auto &child : node)
        visitPolygons(*child, depth + 1, out, rings);
}

} // namespace

PcbBounds PcbBounds::of(const Clip::PathD &path)
{
    PcbBounds b;
    for (const Clip::PointD &p : path)
        b.add(p);
    return b;
}

void PcbBounds::add(const Clip::PointD &p)
{
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

bool pcbBoxesOverlap(const PcbBounds &a, const PcbBounds &b)
{
    return std::min(a.maxX, b.maxX) >= std::max(a.minX, b.minX) &&
           std::min(a.maxY, b.maxY) >= std::max(a.minY, b.minY);
}

double boundsGapSquared(const PcbBounds &a, const PcbBounds &b)
{
    double dx = 0.0;
    if (b.minX > a.maxX)
        dx = b.minX - a.maxX;
    else if (a.minX > b.maxX)
        dx = a.minX - b.maxX;
    double dy = 0.0;
    if (b.minY > a.maxY)
        dy = b.minY - a.maxY;
    else if (a.minY > b.maxY)
        dy = a.minY - b.maxY;
    return dx * dx + dy * dy;
}

std::vector<ContourEdge> buildContourEdges(const Clip::PathsD &contours)
{
    std::vector<ContourEdge> edges;
    std::size_t points = 0;
    for (const Clip::PathD &path : contours)
        points += path.size() >= 3 ? path.size() : 0;
    edges.reserve(points);
    std::vector<double> lengths;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const Clip::PathD &path = contours[i];
        const std::size_t n = path.size();
        if (n < 3)
            continue;
        lengths.resize(n);
        double perimeter = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            lengths[k] = length(path[k], path[(k + 1) % n]);
            perimeter += lengths[k];
        }
        double running = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            if (lengths[k] > kMinimumEdgeLength) {
                ContourEdge edge;
                edge.start = path[k];
                edge.end = path[(k + 1) % n];
                edge.contourIndex = static_cast<std::int32_t>(i);
                edge.edgeIndex = static_cast<std::int32_t>(k);
                edge.pointCount = static_cast<std::int64_t>(n);
                edge.arcPosition = running + lengths[k] / 2.0;
                edge.perimeter = perimeter;
                edge.bounds.add(edge.start);
                edge.bounds.add(edge.end);
                edges.push_back(edge);
            }
            running += lengths[k];
        }
    }
    // The keys sorted in place of the edges, by the same sort and comparison: its steps
    // depend only on what the comparisons answer, so equal keys end in the order the edges'
    // own sort left them, and a large board's edges are moved once instead of at every step.
    struct Key
    {
        double minX;
        std::size_t edge;
    };
    std::vector<Key> keys(edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k)
        keys[k] = Key{edges[k].bounds.minX, k};
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return a.minX < b.minX; });
    std::vector<ContourEdge> sorted;
    sorted.reserve(edges.size());
    for (const Key &key : keys)
        sorted.push_back(edges[key.edge]);
    return sorted;
}

double segmentDistance(const ContourEdge &a, const ContourEdge &b, Clip::PointD &onA,
                       Clip::PointD &onB)
{
    const double d1x = a.end.x - a.start.x, d1y = a.end.y - a.start.y;
    const double d2x = b.end.x - b.start.x, d2y = b.end.y - b.start.y;
    const double rx = a.start.x - b.start.x, ry = a.start.y - b.start.y;
    const double aa = d1x * d1x + d1y * d1y;
    const double e = d2x * d2x + d2y * d2y;
    const double f = d2x * rx + d2y * ry;
    double s = 0.0, t = 0.0;
    if (aa <= kSegmentEpsilon && e <= kSegmentEpsilon) {
        s = t = 0.0;
    } else if (aa <= kSegmentEpsilon) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = d1x * rx + d1y * ry;
        if (e <= kSegmentEpsilon) {
            t = 0.0;
            s = std::clamp(-c / aa, 0.0, 1.0);
        } else {
            const double bb = d1x * d2x + d1y * d2y;
            const double denom = aa * e - bb * bb;
            s = std::fabs(denom) > kSegmentEpsilon ? std::clamp((bb * f - c * e) / denom, 0.0, 1.0)
                                                   : 0.0;
            t = (bb * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / aa, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((bb - c) / aa, 0.0, 1.0);
            }
        }
    }
    onA = {a.start.x + s * d1x, a.start.y + s * d1y};
    onB = {b.start.x + t * d2x, b.start.y + t * d2y};
    return length(onA, onB);
}

bool chordInsideRegion(const Clip::PointD &p, const Clip::PointD &q, const Clip::PathsD &region)
{
    if (region.empty())
        return false;
    for (int i = 1; i <= 15; ++i) {
        const Clip::PointD sample{p.x + (q.x - p.x) * i / 16.0, p.y + (q.y - p.y) * i / 16.0};
        int inside = 0;
        for (const Clip::PathD &contour : region) {
            const Clip::PointInPolygonResult r = Clip::PointInPolygon(sample, contour);
            if (r == Clip::PointInPolygonResult::IsOn)
                return false;
            if (r == Clip::PointInPolygonResult::IsInside)
                ++inside;
        }
        if (inside % 2 == 0)
            return false;
    }
    return true;
}

bool chordInsideIndexedRegion(const Clip::PointD &p, const Clip::PointD &q,
                              const PathBoundsIndex &region)
{
    if (region.size() == 0)
        return false;
    for (int i = 1; i <= 15; ++i) {
        const Clip::PointD sample{p.x + (q.x - p.x) * i / 16.0, p.y + (q.y - p.y) * i / 16.0};
        int inside = 0;
        for (std::size_t c : region.containing(sample)) {
            const Clip::PointInPolygonResult r = Clip::PointInPolygon(sample, region.contours()[c]);
            if (r == Clip::PointInPolygonResult::IsOn)
                return false;
            if (r == Clip::PointInPolygonResult::IsInside)
                ++inside;
        }
        if (inside % 2 == 0)
            return false;
    }
    return true;
}

namespace {

// The clipping adapter's per-edge step of PointInPolygon, written out so single edges can be
// asked: true when p lies on a -> b; otherwise flips inside when the edge straddles the
// horizontal through p and passes right of it.
bool edgeStep(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &p, bool &inside)
{
    const bool aAbove = a.y > p.y;
    const bool bAbove = b.y > p.y;
    const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const int s = c > 0 ? 1 : (c < 0 ? -1 : 0);
    if (s == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
        std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y))
        return true;
    if (aAbove != bAbove && (s > 0) == (b.y > a.y))
        inside = !inside;
    return false;
}

// Closer than this to a cell's corner or to the turn of the path from it, the answer is not
// carried but asked of every contour (mm).
constexpr double kCarryClearance = 1e-7;

// Whether p lies within kCarryClearance of the segment a-b.
bool nearSegment(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &p)
{
    if (p.x < std::min(a.x, b.x) - kCarryClearance || p.x > std::max(a.x, b.x) + kCarryClearance ||
        p.y < std::min(a.y, b.y) - kCarryClearance || p.y > std::max(a.y, b.y) + kCarryClearance)
        return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey < kCarryClearance * kCarryClearance;
}

} // namespace

struct RegionContainment::Index
{
    const Clip::PathsD *region = nullptr;
    bool plainOnly = true;
    // Edge i runs from ends[2i] (the previous vertex) to ends[2i + 1], as PointInPolygon
    // walks each contour.
    std::vector<Clip::PointD> ends;
    pcbgrid::SegmentGrid grid;
    // Per cell: the answer (0 outside, 1 inside) at its lower right corner; 2 when a boundary
    // runs too close to the corner to be sure.
    std::vector<std::uint8_t> corner;
};

RegionContainment::RegionContainment(const Clip::PathsD &region) : index_(std::make_unique<Index>())
{
    Index &ix = *index_;
    ix.region = &region;
    PcbBounds all;
    bool finite = true;
    for (const Clip::PathD &path : region) {
        const std::size_t n = path.size();
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Clip::PointD &b = path[i];
            finite = finite && std::isfinite(b.x) && std::isfinite(b.y);
            ix.ends.push_back(path[i == 0 ? n - 1 : i - 1]);
            ix.ends.push_back(b);
            all.add(b);
        }
    }
    const std::size_t edgeCount = ix.ends.size() / 2;
    if (!finite || edgeCount == 0 || edgeCount >= std::size_t(UINT32_MAX)) {
        ix.ends.clear();
        return;
    }
    ix.grid = pcbgrid::SegmentGrid(all.minX, all.minY, all.maxX, all.maxY, 2 * edgeCount, 0.0);
    ix.grid.fill(ix.ends);
    const pcbgrid::SegmentGrid &g = ix.grid;
    ix.corner.assign(std::size_t(g.columns()) * std::size_t(g.rows()), 0);
    // Each lattice row line: the crossings of the edges straddling it (all listed in the row
    // above it), counted from the right for each corner on it.
    std::vector<std::uint32_t> stamp(edgeCount, 0);
    std::vector<double> crossings;
    for (int r = 0; r < g.rows(); ++r) {
        const double y = g.lineY(r);
        crossings.clear();
        for (int c = 0; c < g.columns(); ++c) {
            const std::size_t cell = g.cellIndex(c, r);
            for (const std::uint32_t *e = g.begin(cell); e != g.end(cell); ++e) {
                if (stamp[*e] == std::uint32_t(r) + 1)
                    continue;
                stamp[*e] = std::uint32_t(r) + 1;
                const Clip::PointD &a = ix.ends[2 * *e], &b = ix.ends[2 * *e + 1];
                if ((a.y > y) != (b.y > y))
                    crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (int c = 0; c < g.columns(); ++c) {
            const double x = g.lineX(c + 1);
            const auto near =
                std::lower_bound(crossings.begin(), crossings.end(), x - kCarryClearance);
            std::uint8_t answer;
            if (near != crossings.end() && *near <= x + kCarryClearance)
                answer = 2;
            else
                answer = std::uint8_t((crossings.end() - near) % 2);
            ix.corner[g.cellIndex(c, r)] = answer;
        }
    }
    ix.plainOnly = false;
}

RegionContainment::~RegionContainment() = default;

const Clip::PathsD &RegionContainment::contours() const
{
    return *index_->region;
}

Clip::PointInPolygonResult RegionContainment::locatePlain(const Clip::PointD &p) const
{
    int inside = 0;
    for (const Clip::PathD &contour : *index_->region) {
        const Clip::PointInPolygonResult r = Clip::PointInPolygon(p, contour);
        if (r == Clip::PointInPolygonResult::IsOn)
            return r;
        if (r == Clip::PointInPolygonResult::IsInside)
            ++inside;
    }
    return inside % 2 == 1 ? Clip::PointInPolygonResult::IsInside
                           : Clip::PointInPolygonResult::IsOutside;
}

Clip::PointInPolygonResult RegionContainment::locate(const Clip::PointD &p) const
{
    const Index &ix = *index_;
    const auto plain = [&] {
        plainAnswers_.fetch_add(1, std::memory_order_relaxed);
        return locatePlain(p);
    };
    if (ix.plainOnly || !std::isfinite(p.x) || !std::isfinite(p.y))
        return plain();
    const pcbgrid::SegmentGrid &g = ix.grid;
    // A clear cell lies between the grid's border and any edge.
    if (!(p.x > g.lineX(0) && p.x < g.lineX(g.columns()) && p.y > g.lineY(0) &&
          p.y < g.lineY(g.rows())))
        return Clip::PointInPolygonResult::IsOutside;
    const int c = g.columnOf(p.x), r = g.rowOf(p.y);
    const std::size_t cell = g.cellIndex(c, r);
    if (ix.corner[cell] > 1)
        return plain();
    // From the corner C up the cell's right line to the turn T at the point's height, then
    // along the horizontal to the point: only edges of this cell cross that path. The edge
    // steps count a point at the height of the ray as below it, as if the ray ran just above;
    // the climb counts crossings up to and at T's height alike. A horizontal edge through T
    // is therefore crossed once, below T; only a slanted one through T leaves it unsure.
    const double x = g.lineX(c + 1), y = g.lineY(r);
    const Clip::PointD turn{x, p.y};
    bool inside = ix.corner[cell] == 1;
    for (const std::uint32_t *e = g.begin(cell); e != g.end(cell); ++e) {
        const Clip::PointD &a = ix.ends[2 * *e], &b = ix.ends[2 * *e + 1];
        bool atPoint = false, atTurn = false;
        if (edgeStep(a, b, p, atPoint))
            return Clip::PointInPolygonResult::IsOn;
        const bool level = a.y == b.y;
        if (!level && nearSegment(a, b, turn))
            return plain();
        edgeStep(a, b, turn, atTurn);
        inside ^= atPoint != atTurn;
        if ((a.x > x) != (b.x > x)) {
            const double yc = level ? a.y : a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
            if (std::fabs(yc - y) < kCarryClearance ||
                (!level && std::fabs(yc - p.y) < kCarryClearance))
                return plain();
            inside ^= (yc > y) != (yc > p.y);
        }
    }
    return inside ? Clip::PointInPolygonResult::IsInside : Clip::PointInPolygonResult::IsOutside;
}

bool chordInsideRegion(const Clip::PointD &p, const Clip::PointD &q,
                       const RegionContainment &region)
{
    if (region.contours().empty())
        return false;
    for (int i = 1; i <= 15; ++i) {
        const Clip::PointD sample{p.x + (q.x - p.x) * i / 16.0, p.y + (q.y - p.y) * i / 16.0};
        if (region.locate(sample) != Clip::PointInPolygonResult::IsInside)
            return false;
    }
    return true;
}

bool areContourNeighbours(const ContourEdge &a, const ContourEdge &b, double d)
{
    if (a.contourIndex != b.contourIndex)
        return false;
    const std::int64_t n = a.pointCount;
    const std::int64_t k = std::llabs(static_cast<std::int64_t>(a.edgeIndex) - b.edgeIndex);
    const std::int64_t cyclic = std::min(n - k, k);
    if (cyclic <= (n >= 10 ? 2 : 1))
        return true;
    const double g = std::fabs(a.arcPosition - b.arcPosition);
    const double walk = std::min(a.perimeter - g, g);
    return 1.15 * d + 0.005 >= walk;
}

std::vector<Clip::PathsD> unionToPolygons(const Clip::PathsD &contours)
{
    return clipToPolygons(Clip::ClipType::Union, contours, {});
}

namespace {

// Boxes this many units of the clipping grid apart stay apart once rounded onto it, and so do
// the crossings the union adds between their edges.
constexpr double kNetClusterMarginSteps = 16.0;
// Points of clusters united in one run on a worker: one run each for thousands of lone pads
// costs more than their sweep.
constexpr std::size_t kNetTaskPoints = 8192;

bool pointLess(const Clip::PointD &a, const Clip::PointD &b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

bool ringLess(const Clip::PathD &a, const Clip::PathD &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), pointLess);
}

} // namespace

void putInNetOrder(std::vector<Clip::PathsD> &polygons)
{
    for (Clip::PathsD &polygon : polygons) {
        for (Clip::PathD &ring : polygon)
            std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end(), pointLess),
                        ring.end());
        if (polygon.size() > 2)
            std::sort(polygon.begin() + 1, polygon.end(), ringLess);
    }
    std::sort(polygons.begin(), polygons.end(), [](const Clip::PathsD &a, const Clip::PathsD &b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), ringLess);
    });
}

namespace {

// The union's polygons from rings that are a region as they are, parents their nesting (-1
// at the top): each ring at an even depth with the rings right inside it. False, polygons left
// as they were, when a parent names no ring.
bool nestedPolygons(const Clip::PathsD &rings, const std::vector<int> &parents,
                    std::vector<Clip::PathsD> &polygons)
{
    // The nesting may come with rings from anywhere (pcbCopperNets takes any pair): checked.
    std::vector<int> depth;
    if (parents.size() != rings.size() || !pcbregions::nestingDepths(parents, depth))
        return false;
    pcbregions::polygonsOfNesting(rings, parents, depth, 0, polygons);
    return true;
}

// The same from rings that are a region as they are (pcbregions::uniteApartRings).
bool apartPolygons(const Clip::PathsD &copper, std::vector<Clip::PathsD> &polygons)
{
    Clip::PathsD rings;
    pcbregions::RingNesting nesting;
    return pcbregions::uniteApartRings(copper, rings, &nesting) &&
           nestedPolygons(rings, nesting.parents, polygons);
}

} // namespace

std::vector<Clip::PathsD> pcbCopperNets(const Clip::PathsD &copper,
                                        const std::function<void()> &check)
{
    std::vector<Clip::PathsD> apart;
    if (apartPolygons(copper, apart)) {
        putInNetOrder(apart);
        return apart;
    }
    const double grid = Clip::ClipperD(kPcbClipPrecision).Scale();
    std::vector<pcbmerge::MergeBox> boxes(copper.size());
    for (std::size_t k = 0; k < copper.size(); ++k)
        boxes[k] = pcbmerge::boxOf(copper[k]);
    const std::function<void(double)> tell = [&check](double) {
        if (check)
            check();
    };
    geometry::ThreadPool &pool = geometry::ThreadPool::lasting();
    const std::vector<std::size_t> labels =
        pcbmerge::clusterLabels(boxes, kNetClusterMarginSteps / grid, pool, tell, 0.0);
    // The rings of each cluster in input order, in runs of whole clusters.
    const pcbmerge::ClusterMembers clusters = pcbmerge::clusterMembers(labels);
    const std::vector<std::size_t> &first = clusters.first;
    const std::vector<std::size_t> &members = clusters.members;
    std::vector<std::size_t> clusterPoints(clusters.clusterCount(), 0);
    for (std::size_t k = 0; k < copper.size(); ++k)
        clusterPoints[labels[k]] += copper[k].size();
    std::vector<std::size_t> taskPoints;
    const std::vector<std::pair<std::size_t, std::size_t>> tasks =
        pcbmerge::clusterRuns(clusterPoints, {}, kNetTaskPoints, &taskPoints);
    // The largest run (a board-wide pour's cluster) is begun first: begun last, Stop and the
    // wall time would wait on it alone. The nets are sorted afterwards, so the order of the
    // runs changes nothing.
    std::vector<std::size_t> order(tasks.size());
    for (std::size_t t = 0; t < tasks.size(); ++t)
        order[t] = t;
    if (tasks.size() > 1) {
        const std::size_t largest = static_cast<std::size_t>(
            std::max_element(taskPoints.begin(), taskPoints.end()) - taskPoints.begin());
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(largest),
                    order.begin() + static_cast<std::ptrdiff_t>(largest) + 1);
    }
    std::vector<std::vector<Clip::PathsD>> found(tasks.size());
    geometry::SharedEach(pool, tasks.size(), [&](std::size_t queued) {
        const std::size_t t = order[queued];
        Clip::PathsD rings;
        for (std::size_t c = tasks[t].first; c < tasks[t].second; ++c) {
            Clip::PathD alone;
            if (first[c + 1] - first[c] == 1 &&
                pcbmerge::convexOnGrid(copper[members[first[c]]], grid, alone)) {
                Clip::PathsD polygon{std::move(alone)};
                if (netArea(polygon) > kPositiveArea)
                    found[t].push_back(std::move(polygon));
                continue;
            }
            for (std::size_t m = first[c]; m < first[c + 1]; ++m)
                rings.push_back(copper[members[m]]);
        }
        // A run of lone convex pads alone has nothing left to unite.
        if (rings.empty())
            return;
        std::vector<Clip::PathsD> united = unionToPolygons(rings);
        found[t].insert(found[t].end(), std::make_move_iterator(united.begin()),
                        std::make_move_iterator(united.end()));
    }).finish(tell, 0.0, 0.0);
    std::vector<Clip::PathsD> nets;
    for (std::vector<Clip::PathsD> &part : found)
        nets.insert(nets.end(), std::make_move_iterator(part.begin()),
                    std::make_move_iterator(part.end()));
    putInNetOrder(nets);
    return nets;
}

std::vector<Clip::PathsD> pcbCopperNets(const Clip::PathsD &rings,
                                        const pcbregions::RingNesting *nesting,
                                        const std::function<void()> &check)
{
    // The merge that made these rings united them apart already: uniting them again gives the
    // same rings back, snapped, parted and turned as they are, with the same nesting.
    std::vector<Clip::PathsD> nets;
    if (nesting && nestedPolygons(rings, nesting->parents, nets)) {
        putInNetOrder(nets);
        return nets;
    }
    return pcbCopperNets(rings, check);
}

std::vector<Clip::PathsD> pcbCopperNets(const PcbCopperRegion &copper,
                                        const std::function<void()> &check)
{
    return pcbCopperNets(copper.rings, copper.nesting.get(), check);
}

std::vector<Clip::PathsD> clipToPolygons(Clip::ClipType type, const Clip::PathsD &subjects,
                                         const Clip::PathsD &clips)
{
    return clipToPolygons(type, subjects, clips, nullptr);
}

std::vector<Clip::PathsD> clipToPolygons(Clip::ClipType type, const Clip::PathsD &subjects,
                                         const Clip::PathsD &clips, Clip::PathsD *rings)
{
    if (rings)
        rings->clear();
    Clip::ClipperD clipper(kPcbClipPrecision);
    clipper.AddSubject(subjects);
    if (!clips.empty())
        clipper.AddClip(clips);
    Clip::PolyTreeD tree;
    std::vector<Clip::PathsD> polygons;
    if (!clipper.Execute(type, Clip::FillRule::EvenOdd, tree))
        return polygons;
    visitPolygons(tree, 0, polygons, rings);
    return polygons;
}

namespace {

// A board's clearance offset in one pass walks the edges of the whole board's width at every
// height: above this many points it is offset a column at a time.
constexpr std::size_t kColumnPoints = 16384;
constexpr std::size_t kMaxColumns = 64;

} // namespace

Clip::PathsD pcbInflateByColumns(const Clip::PathsD &region, double delta)
{
    std::size_t points = 0;
    PcbBounds all;
    for (const Clip::PathD &path : region) {
        points += path.size();
        for (const Clip::PointD &p : path)
            all.add(p);
    }
    const std::size_t columns = std::min(kMaxColumns, points / kColumnPoints + 1);
    if (columns < 2 || !(all.maxX > all.minX) || !std::isfinite(delta))
        return pcbInflate(region, delta);
    // Whether a point is in the offset depends on the region within |delta| of it only: each
    // column is offset with what lies within that (and a margin) beside it, and keeps its own
    // width. The cuts at the margin move nothing inside the column.
    const double margin = std::fabs(delta) + 0.01;
    const double step = (all.maxX - all.minX) / double(columns);
    // On the clipping grid, so neighbouring columns meet on one line.
    const double grid = std::pow(10.0, -kPcbClipPrecision);
    const auto seam = [&](std::size_t k) {
        return std::round((all.minX + step * double(k)) / grid) * grid;
    };
    const double bottom = all.minY - margin - 1.0, top = all.maxY + margin + 1.0;
    const PathBoundsIndex index(region);
    Clip::PathsD kept;
    for (std::size_t k = 0; k < columns; ++k) {
        const double left = k == 0 ? all.minX - margin - 1.0 : seam(k);
        const double right = k + 1 == columns ? all.maxX + margin + 1.0 : seam(k + 1);
        PcbBounds near;
        near.add({left - margin, bottom});
        near.add({right + margin, top});
        const Clip::PathsD local = index.overlapping(near);
        if (local.empty())
            continue;
        const Clip::PathsD cut =
            pcbIntersection(local, {pcbgeometry::boxPath(near.minX, near.minY, near.maxX, near.maxY)});
        const Clip::PathsD own =
            pcbIntersection(pcbInflate(cut, delta), {pcbgeometry::boxPath(left, bottom, right, top)});
        kept.insert(kept.end(), own.begin(), own.end());
    }
    return pcbUnion(kept);
}

Clip::PathsD reachableRegion(const Clip::PathsD &region, double toolDiameter)
{
    return reachableRegion(region, toolDiameter, {});
}

Clip::PathsD reachableRegion(const Clip::PathsD &region, double toolDiameter,
                             const std::function<void(int)> &step)
{
    const Clip::PathsD shrunk = pcbInflateByColumns(region, -toolDiameter / 2.0);
    if (!hasPositiveArea(shrunk))
        return {};
    if (step)
        step(1);
    const Clip::PathsD grown = pcbInflateByColumns(shrunk, toolDiameter / 2.0);
    if (step)
        step(2);
    return pcbIntersection(grown, region);
}

bool hasPositiveArea(const Clip::PathsD &contours)
{
    return std::any_of(contours.begin(), contours.end(), [](const Clip::PathD &path) {
        return std::fabs(shoelace(path)) > kPositiveArea;
    });
}

double netArea(const Clip::PathsD &contours)
{
    double sum = 0.0;
    for (const Clip::PathD &path : contours)
        sum += shoelace(path);
    return std::fabs(sum);
}

PathBoundsIndex::PathBoundsIndex(const Clip::PathsD &contours) : contours_(&contours)
{
    bounds_.reserve(contours.size());
    for (const Clip::PathD &path : contours)
        bounds_.push_back(PcbBounds::of(path));
}

const std::vector<std::size_t> &PathBoundsIndex::containing(const Clip::PointD &p) const
{
    constexpr int kMaxCells = 256;
    if (columns_ == 0) {
        for (const PcbBounds &b : bounds_)
            if (b.minX <= b.maxX) {
                all_.add({b.minX, b.minY});
                all_.add({b.maxX, b.maxY});
            }
        const double extent = std::max(all_.maxX - all_.minX, all_.maxY - all_.minY);
        cellSize_ = extent > 0.0 ? extent / kMaxCells : 1.0;
        columns_ = std::max(1, int(std::ceil((all_.maxX - all_.minX) / cellSize_)) + 1);
        rows_ = std::max(1, int(std::ceil((all_.maxY - all_.minY) / cellSize_)) + 1);
        if (!(all_.minX <= all_.maxX))
            columns_ = rows_ = 1;
        cells_.assign(std::size_t(columns_) * std::size_t(rows_), {});
        for (std::size_t i = 0; i < bounds_.size(); ++i) {
            const PcbBounds &b = bounds_[i];
            if (!(b.minX <= b.maxX))
                continue;
            const int x0 = std::clamp(int((b.minX - all_.minX) / cellSize_), 0, columns_ - 1);
            const int x1 = std::clamp(int((b.maxX - all_.minX) / cellSize_), 0, columns_ - 1);
            const int y0 = std::clamp(int((b.minY - all_.minY) / cellSize_), 0, rows_ - 1);
            const int y1 = std::clamp(int((b.maxY - all_.minY) / cellSize_), 0, rows_ - 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    cells_[std::size_t(y) * std::size_t(columns_) + std::size_t(x)].push_back(i);
        }
    }
    found_.clear();
    if (!(p.x >= all_.minX && p.x <= all_.maxX && p.y >= all_.minY && p.y <= all_.maxY))
        return found_;
    const int x = std::clamp(int((p.x - all_.minX) / cellSize_), 0, columns_ - 1);
    const int y = std::clamp(int((p.y - all_.minY) / cellSize_), 0, rows_ - 1);
    for (std::size_t i : cells_[std::size_t(y) * std::size_t(columns_) + std::size_t(x)]) {
        const PcbBounds &b = bounds_[i];
        if (p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY)
            found_.push_back(i);
    }
    return found_;
}

Clip::PathsD PathBoundsIndex::overlapping(const PcbBounds &box) const
{
    Clip::PathsD out;
    for (std::size_t i = 0; i < bounds_.size(); ++i)
        if (pcbBoxesOverlap(bounds_[i], box))
            out.push_back((*contours_)[i]);
    return out;
}

namespace {

// Whether segments a-b and c-d meet or come within a hair of each other.
bool segmentsMeet(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &c,
                  const Clip::PointD &d)
{
    constexpr double kHair = 1e-9;
    const auto side = [](const Clip::PointD &p, const Clip::PointD &q, const Clip::PointD &r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    const auto near = [&](const Clip::PointD &p, const Clip::PointD &q, const Clip::PointD &r) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0.0 ? ((r.x - p.x) * dx + (r.y - p.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x + t * dx - r.x, p.y + t * dy - r.y) <= kHair;
    };
    return near(c, d, a) || near(c, d, b) || near(a, b, c) || near(a, b, d);
}

// How a copper contour lies against the board.
enum class OnBoard
{
    Inside,      // wholly inside it
    Meets,       // meets or crosses its edge
    Round,       // surrounds the board without meeting its edge
    RoundCutOut, // on the board, round one of its cut-outs without meeting its edge
    Outside,     // wholly beyond it, or too short to bound anything
};

// The place of every copper contour against the board (the even-odd union of the outline).
// step, when given, is called between groups of 256 contours.
std::vector<OnBoard> placeOnBoard(const Clip::PathsD &board, const Clip::PathsD &copper,
                                  const std::function<void()> &step)
{
    // The board's edges with their boxes; a board has few.
    struct Edge
    {
        Clip::PointD a, b;
        PcbBounds box;
    };
    std::vector<Edge> edges;
    for (const Clip::PathD &path : board)
        for (std::size_t i = 0; i < path.size(); ++i) {
            Edge e{path[i], path[(i + 1) % path.size()], {}};
            e.box.add(e.a);
            e.box.add(e.b);
            edges.push_back(e);
        }
    std::sort(edges.begin(), edges.end(),
              [](const Edge &x, const Edge &y) { return x.box.minX < y.box.minX; });
    double widestEdge = 0.0;
    for (const Edge &e : edges)
        widestEdge = std::max(widestEdge, e.box.maxX - e.box.minX);
    std::vector<OnBoard> place(copper.size(), OnBoard::Outside);
    for (std::size_t k = 0; k < copper.size(); ++k) {
        if (step && k % 256 == 255)
            step();
        const Clip::PathD &path = copper[k];
        if (path.size() < 3)
            continue;
        const PcbBounds box = PcbBounds::of(path);
        bool meets = false;
        auto first = std::lower_bound(edges.begin(), edges.end(), box.minX - widestEdge,
                                      [](const Edge &e, double x) { return e.box.minX < x; });
        for (auto e = first; e != edges.end() && e->box.minX <= box.maxX && !meets; ++e) {
            if (!pcbBoxesOverlap(e->box, box))
                continue;
            for (std::size_t i = 0; i < path.size() && !meets; ++i) {
                const Clip::PointD &a = path[i], &b = path[(i + 1) % path.size()];
                PcbBounds s;
                s.add(a);
                s.add(b);
                meets = pcbBoxesOverlap(e->box, s) && segmentsMeet(a, b, e->a, e->b);
            }
        }
        int in = 0;
        for (const Clip::PathD &ring : board) {
            if (meets)
                break;
            const Clip::PointInPolygonResult r = Clip::PointInPolygon(path.front(), ring);
            if (r == Clip::PointInPolygonResult::IsOn)
                meets = true;
            else if (r == Clip::PointInPolygonResult::IsInside)
                ++in;
        }
        if (meets)
            place[k] = OnBoard::Meets;
        else if (in % 2 == 1)
            place[k] = OnBoard::Inside;
    }
    // A board ring inside a copper contour (copper round the whole board).
    for (const Clip::PathD &ring : board) {
        for (std::size_t k = 0; k < copper.size() && !ring.empty(); ++k) {
            const Clip::PathD &path = copper[k];
            if (place[k] == OnBoard::Meets || place[k] == OnBoard::Round ||
                place[k] == OnBoard::RoundCutOut || path.size() < 3)
                continue;
            const PcbBounds box = PcbBounds::of(path);
            const Clip::PointD &p = ring.front();
            if (p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY &&
                Clip::PointInPolygon(p, path) != Clip::PointInPolygonResult::IsOutside)
                place[k] = place[k] == OnBoard::Inside ? OnBoard::RoundCutOut : OnBoard::Round;
        }
    }
    return place;
}

} // namespace

Clip::PathsD pcbClearanceRegion(const Clip::PathsD &outline, const Clip::PathsD &copper,
                                const std::function<void()> &step)
{
    const Clip::PathsD board = pcbUnion(outline);
    const std::vector<OnBoard> place = placeOnBoard(board, copper, step);
    // Copper meeting, crossing or surrounding the board's edge is clipped from the board
    // alone; the rest lies wholly inside the board (added under the even-odd rule, which
    // reads (board - across) xor inside as board - copper) or wholly outside it.
    Clip::PathsD across;
    Clip::PathsD inside;
    for (std::size_t k = 0; k < copper.size(); ++k) {
        if (place[k] == OnBoard::Meets || place[k] == OnBoard::Round ||
            place[k] == OnBoard::RoundCutOut)
            across.push_back(copper[k]);
        else if (place[k] == OnBoard::Inside)
            inside.push_back(copper[k]);
    }
    Clip::PathsD region = across.empty() ? board : pcbDifference(outline, across);
    if (netArea(region) - netArea(inside) > kPositiveArea) {
        region.insert(region.end(), inside.begin(), inside.end());
        return region;
    }
    return pcbDifference(outline, copper);
}

PcbCopperOnBoard pcbCopperWithinBoard(const Clip::PathsD &outline, const Clip::PathsD &copper)
{
    PcbCopperOnBoard out;
    const Clip::PathsD board = pcbUnion(outline);
    const std::vector<OnBoard> place = placeOnBoard(board, copper, {});
    // Contours of one region never cross, so the region within the board is the contours
    // inside it as they are, xor the rest (meeting or round the edge) clipped together: the
    // inside of a copper ring round the whole board takes back what its outside covers.
    Clip::PathsD rest;
    for (std::size_t k = 0; k < copper.size(); ++k) {
        switch (place[k]) {
        case OnBoard::Inside:
            out.inside.push_back(k);
            break;
        case OnBoard::Meets:
        case OnBoard::RoundCutOut:
            ++out.cut;
            rest.push_back(copper[k]);
            break;
        case OnBoard::Round:
            ++out.leftOut;
            rest.push_back(copper[k]);
            break;
        case OnBoard::Outside:
            out.leftOut += copper[k].size() >= 3;
            break;
        }
    }
    if (!rest.empty())
        out.pieces = pcbIntersection(rest, board);
    return out;
}

Clip::PathsD pcbUnion(const Clip::PathsD &subjects)
{
    return Clip::Union(subjects, Clip::FillRule::EvenOdd, kPcbClipPrecision);
}

Clip::PathsD pcbIntersection(const Clip::PathsD &subjects, const Clip::PathsD &clips)
{
    return Clip::Intersection(subjects, clips, Clip::FillRule::EvenOdd, kPcbClipPrecision);
}

Clip::PathsD pcbDifference(const Clip::PathsD &subjects, const Clip::PathsD &clips)
{
    return Clip::Difference(subjects, clips, Clip::FillRule::EvenOdd, kPcbClipPrecision);
}

Clip::PathsD pcbInflate(const Clip::PathsD &paths, double delta)
{
    // A board's copper is thousands of features far apart for a tool's width: offset by
    // groups of those near each other, with Stop asked between them.
    return Clip::InflatePathsByGroups(paths, delta, Clip::JoinType::Round, Clip::EndType::Polygon,
                                      2.0, kPcbClipPrecision, 0.0);
}

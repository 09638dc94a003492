/*
 * Cuts a triangle mesh into closed contours on evenly spaced planes along a direction.
 * sliceMeshLayers rotates the triangles into a frame whose third axis is that direction, lists for
 * each plane the triangles that may cross it, and hands the planes to parallelItems. For each
 * plane, sliceLayer turns triangles into segments, welds their ends into a directed graph, draws
 * loops from it, unites them with Clipper and maps the result back to mesh coordinates. The planes
 * share one read-only LayerInput and each writes only its own Layer slot, which is gathered into
 * the result map afterwards. The union can skip Clipper's strictly-simple pass when a grid search
 * shows that no edges meet or nearly meet.
 */
#include "LayeredSections.h"

#include "internal/ParallelItems.h"
#include "internal/SliceBounds.h"
#include "internal/SectionFrame.h"

#include <geometry/SegmentCrossing.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace fouraxis {

using detail::LocalTriangle;

namespace {

// Checked before the list of heights is built, so a tiny step on a tall mesh throws instead of
// filling memory.
constexpr std::size_t kMaxLayers = 1000000;

// A rotation and its inverse. No translation is applied, so heights are measured from the mesh's
// own origin.
struct Frame
{
    // Rows: first, second, third (= direction) axes.
    double m[3][3];
    double inv[3][3];

    // Sums in double and rounds to float once for each coordinate.
    SectionPoint local(const std::array<float, 3> &p) const
    {
        SectionPoint out;
        for (int r = 0; r < 3; ++r)
            out[std::size_t(r)] = float(m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2]);
        return out;
    }
    SectionPoint mesh(const SectionPoint &p) const
    {
        SectionPoint out;
        for (int r = 0; r < 3; ++r)
            out[std::size_t(r)] = float(inv[r][0] * p[0] + inv[r][1] * p[1] + inv[r][2] * p[2]);
        return out;
    }
};

// Divides by the length without testing it, so the caller must pass a non-zero vector.
// slicingFrame rejects a zero direction first, and its cross products are of vectors that are not
// parallel.
void normalize(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
}

void crossInto(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Builds a right-handed orthonormal frame with the direction as its third row. For direction (0,
// 0, 1) the helper is (1, 0, 0), second becomes (0, 1, 0) and first (1, 0, 0), so the frame is the
// identity.
Frame slicingFrame(const std::array<float, 3> &direction)
{
    double d[3] = {direction[0], direction[1], direction[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!std::isfinite(length) || length == 0)
        throw std::invalid_argument("Slicing direction must be a finite non-zero vector");
    normalize(d);
    // +X, unless the direction lies near either sense of X, where +X would give no frame.
    const double w[3] = {std::fabs(d[0]) > 0.9 ? 0.0 : 1.0, std::fabs(d[0]) > 0.9 ? 1.0 : 0.0, 0};
    double second[3], first[3];
    crossInto(d, w, second);
    normalize(second);
    crossInto(second, d, first);
    normalize(first);
    Frame f{};
    for (int i = 0; i < 3; ++i) {
        f.m[0][i] = first[i];
        f.m[1][i] = second[i];
        f.m[2][i] = d[i];
    }
    // Orthonormal rows: the inverse is the transpose.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            f.inv[r][c] = f.m[c][r];
    return f;
}

// The segment where the plane at height z cuts the triangle, oriented along n x +z.
bool cutTriangleAtLevel(const LocalTriangle &t, float z, SectionPoint out[2])
{
    // Walks the three edges in order and stops at the second crossing; anything other than two
    // crossings gives no segment.
    int found = 0;
    const int order[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto &e : order) {
        if (found == 2)
            break;
        const SectionPoint &a = t.c[e[0]];
        const SectionPoint &b = t.c[e[1]];
        const float za = a[2], zb = b[2];
        // The range is half-open, so a corner lying on the plane counts for the edge above it and
        // not for the one below. With corner heights 0, 1, 2 and z = 1, edge 0-1 is skipped while
        // 1-2 and 2-0 count, giving two crossings rather than three. Level edges never count,
        // which also keeps the division below from a zero height difference.
        if (!(std::min(za, zb) <= z && z < std::max(za, zb)) || std::fabs(zb - za) < 1e-12f)
            continue;
        const float s = (z - za) / (zb - za);
        out[found++] = {a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), s * (zb - za) + za};
    }
    if (found != 2)
        return false;
    const float dx = out[1][0] - out[0][0], dy = out[1][1] - out[0][1], dz = out[1][2] - out[0][2];
    // Drops a segment shorter than 1e-8, such as a plane grazing a corner from just beside it.
    if (dx * dx + dy * dy + dz * dz < 1e-16f)
        return false;
    const SectionPoint &A = t.c[0], &B = t.c[1], &C = t.c[2];
    const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const float v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                        u[0] * v[1] - u[1] * v[0]};
    // This is n x +z written out. For a normal along +X it is (0, -1), so with outward normals the
    // segments run clockwise around the solid. Neighbouring triangles wound alike then give
    // segments that join end to start. The normal is not scaled to unit length, so the test below
    // drops tiny triangles as well as level ones.
    const float sx = n[1], sy = -n[0];
    if (sx * sx + sy * sy < 1e-16f)
        return false;
    if (dx * sx + dy * sy < 0)
        std::swap(out[0], out[1]);
    return true;
}

// Disjoint sets of points to weld. Each parent must first be set to its own index, or find would
// not end at a root.
struct UnionFind
{
    std::vector<std::uint32_t> parent;
    std::uint32_t find(std::uint32_t x)
    {
        // Halves the path as it climbs by pointing each visited entry at its grandparent, which
        // keeps later lookups short.
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
};

// Packs both cell numbers into 64 bits. The cast to unsigned 32 bits comes first so that a
// negative second number does not spread its sign over the first.
struct CellHash
{
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t> &c) const
    {
        return std::hash<std::uint64_t>()((std::uint64_t(std::uint32_t(c.first)) << 32) |
                                          std::uint32_t(c.second));
    }
};

// Signed area in squared Clipper units, positive for a counterclockwise path. The last point is
// joined to the first, so the path need not repeat it.
double scaledPathArea(const ClipperLib::Path &path)
{
    double a = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto &p = path[i];
        const auto &q = path[(i + 1) % path.size()];
        a += double(p.X) * double(q.Y) - double(q.X) * double(p.Y);
    }
    return a / 2;
}

// Clipper works on integers, here a million to one mesh unit: 1.5 becomes 1500000. The conversion
// back in sliceLayer divides by the same factor, so the two must change together.
ClipperLib::cInt scaled(float v)
{
    return ClipperLib::cInt(std::llround(double(v) * 1000000.0));
}

// What one plane yields, in mesh coordinates: the unwelded segments when asked for, and the united
// contours.
struct Layer
{
    std::vector<SectionLoop> raw;
    std::vector<SectionLoop> contours;
};

// Settings common to all planes. The references must outlive the parallel run, and sliceMeshLayers
// fills the members by position, so their order matters.
struct LayerInput
{
    const std::vector<LocalTriangle> &triangles;
    const Frame &frame;
    float weld;
    float bridgeGap;
    float layerStep;
    bool wantRaw;
    bool allowFallback;
};

void sliceLayer(const LayerInput &in, const std::vector<std::uint32_t> &bucket, float z,
                Layer &layer)
{
    std::vector<SectionPoint> points;
    std::vector<SectionEdge> raw;
    for (std::uint32_t t : bucket) {
        SectionPoint seg[2];
        if (!cutTriangleAtLevel(in.triangles[t], z, seg))
            continue;
        // Each segment adds two fresh points, so corners shared by neighbouring triangles appear
        // twice until the weld below.
        const auto i = static_cast<std::uint32_t>(points.size());
        points.push_back(seg[0]);
        points.push_back(seg[1]);
        raw.emplace_back(i, i + 1);
    }
    if (raw.empty())
        return;
    if (in.wantRaw) {
        for (const SectionEdge &e : raw)
            layer.raw.push_back({in.frame.mesh(points[e.first]), in.frame.mesh(points[e.second])});
    }
    // Weld by distance over a cell hash, so points a hair apart across a cell border still meet.
    UnionFind sets;
    sets.parent.resize(points.size());
    for (std::uint32_t i = 0; i < points.size(); ++i)
        sets.parent[i] = i;
    // A cell is as wide as the weld distance, so any point close enough to weld lies in the same
    // cell or one of its eight neighbours. A smaller cell would miss partners.
    const float inv = 1.0f / in.weld;
    const float weld2 = in.weld * in.weld;
    std::unordered_map<std::pair<std::int32_t, std::int32_t>, std::vector<std::uint32_t>, CellHash>
        cells;
    cells.reserve(points.size());
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        const SectionPoint &p = points[i];
        const auto cx = std::int32_t(std::floor(inv * p[0]));
        const auto cy = std::int32_t(std::floor(inv * p[1]));
        for (int ox = -1; ox <= 1; ++ox) {
            for (int oy = -1; oy <= 1; ++oy) {
                const auto found = cells.find({cx + ox, cy + oy});
                if (found == cells.end())
                    continue;
                for (std::uint32_t j : found->second) {
                    const SectionPoint &q = points[j];
                    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
                    if (dx * dx + dy * dy + dz * dz > weld2)
                        continue;
                    // Welding is transitive: if A is near B and B near C, all three become one
                    // vertex even when A and C are farther apart than the weld distance.
                    const std::uint32_t ri = sets.find(i), rj = sets.find(j);
                    if (ri != rj)
                        sets.parent[rj] = ri;
                }
            }
        }
        // Stored only after the search, so a point does not find itself and each pair is compared
        // once.
        cells[{cx, cy}].push_back(i);
    }
    std::unordered_map<std::uint32_t, std::uint32_t> vertexOf;
    std::vector<SectionPoint> vertices;
    // Gives each welded set one vertex, numbered at first use. It stands at the position of the
    // set's root point, not at an average.
    auto vertex = [&](std::uint32_t point) {
        const std::uint32_t root = sets.find(point);
        const auto found = vertexOf.find(root);
        if (found != vertexOf.end())
            return found->second;
        const auto v = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back(points[root]);
        vertexOf.emplace(root, v);
        return v;
    };
    std::vector<SectionEdge> edges;
    std::unordered_set<std::uint64_t> known;
    for (const SectionEdge &e : raw) {
        const std::uint32_t a = vertex(e.first), b = vertex(e.second);
        // Drops segments the weld shrank to a point and repeats of the same directed edge. The key
        // keeps the order of the ends, so a-b and b-a both stay.
        if (a != b && known.insert((std::uint64_t(a) << 32) | b).second)
            edges.emplace_back(a, b);
    }
    const SectionGraphDefects defects = measureSectionGraph(vertices, edges);
    std::vector<SectionLoop> loops;
    // A graph too broken to trace is replaced by a raster outline of the slab. If that gives no
    // loops, the traced ones below are still tried.
    if (!edges.empty() && needsSlabFallback(defects, in.allowFallback))
        loops = detail::rasterSlabOutline(in.triangles, bucket, z, in.layerStep);
    if (loops.empty()) {
        std::vector<SectionLoop> directed = traceDirectedLoops(vertices, edges);
        std::vector<SectionLoop> bridged = assembleBridgedLoops(vertices, edges, in.bridgeGap);
        // Bridged loops win when the graph has open ends and bridging found something, or when
        // they are more numerous. On a tie without open ends the directed loops are kept.
        const bool takeBridged =
            (defects.openEnds != 0 && !bridged.empty()) || bridged.size() > directed.size();
        loops = takeBridged ? std::move(bridged) : std::move(directed);
    }
    if (loops.empty())
        return;
    ClipperLib::Paths paths;
    for (const SectionLoop &loop : loops) {
        ClipperLib::Path path;
        for (const SectionPoint &p : loop)
            path.emplace_back(scaled(p[0]), scaled(p[1]));
        // Clipper closes paths itself, so a repeated first point is removed before the corners are
        // counted.
        if (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() < 3)
            continue;
        const double area = scaledPathArea(path);
        // Less than 4 squared units, or 4e-12 squared mesh units, is treated as rounding residue.
        if (std::fabs(area) < 4)
            continue;
        if (area < 0)
            std::reverse(path.begin(), path.end());
        paths.push_back(std::move(path));
    }
    if (paths.empty())
        return;
    ClipperLib::PolyTree tree;
    if (!detail::uniteSectionOutlines(paths, tree))
        return;
    // GetNext visits every node of the tree, holes included, so contours come out as a flat list
    // without their nesting.
    for (ClipperLib::PolyNode *node = tree.GetFirst(); node; node = node->GetNext()) {
        const ClipperLib::Path &c = node->Contour;
        if (c.size() < 3 || std::fabs(scaledPathArea(c)) < 4)
            continue;
        SectionLoop loop;
        for (const ClipperLib::IntPoint &p : c) {
            // Uses the plane's height rather than the interpolated one, so all points of a contour
            // lie on one plane before the rotation back.
            loop.push_back(
                in.frame.mesh({float(double(p.X) / 1000000.0), float(double(p.Y) / 1000000.0), z}));
        }
        // Contours are closed by repeating the first point, so the smallest one, with three
        // corners, has four points.
        loop.push_back(loop.front());
        if (loop.size() >= 4)
            layer.contours.push_back(std::move(loop));
    }
}

} // namespace

namespace detail {

namespace {

// Below this many points the engine's own split pass is cheap.
constexpr std::size_t kFewOutlinePoints = 512;
// Grid cells an edge of the meeting search may fill, per edge on average, before the search
// gives the question back to the engine.
constexpr std::size_t kMostCellsPerEdge = 16;

// Unites the rings under the non-zero rule. The even-odd rule is for clip paths, and none are
// added. split turns on Clipper's strictly-simple output.
bool uniteWithEngine(const ClipperLib::Paths &paths, ClipperLib::PolyTree &tree, bool split)
{
    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(split);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    return clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                           ClipperLib::pftEvenOdd);
}

Utility::GridPoint onGrid(const ClipperLib::IntPoint &p)
{
    return {p.X, p.Y};
}

bool onSegment(const ClipperLib::IntPoint &p, const ClipperLib::IntPoint &a,
               const ClipperLib::IntPoint &b)
{
    return Utility::gridWithin(onGrid(a), onGrid(b), onGrid(p)) &&
           Utility::gridSide(onGrid(a), onGrid(b), onGrid(p)) == 0;
}

// Unknown means the search gave up; uniteSectionOutlines treats it like Some and runs the split
// pass.
enum class Meeting
{
    None,
    Some,
    Unknown
};

// Units apart across the sweep below which the engine's strict run takes two edges for
// touching: its edges stand at rounded x at each sweep line.
constexpr double kNearGap = 2.0;

// One ring side from point index to the next. ring and index let edgesNear recognise neighbours.
struct Edge
{
    ClipperLib::IntPoint a, b;
    std::uint32_t ring, index;
};

// The x range of the edge at height y (the whole edge when it lies along y).
std::pair<double, double> xAt(const Edge &e, double y)
{
    if (e.a.Y == e.b.Y)
        return {double(std::min(e.a.X, e.b.X)), double(std::max(e.a.X, e.b.X))};
    // The level edge has already returned, so the divisor is not zero. A height outside the edge
    // would extrapolate, so callers pass heights where both edges stand.
    const double x =
        double(e.a.X) + double(e.b.X - e.a.X) * (y - double(e.a.Y)) / double(e.b.Y - e.a.Y);
    return {x, x};
}

// The distance between the two x ranges, 0 when they overlap: [10, 20] against [25, 25] gives 5.
double gapAt(const Edge &p, const Edge &q, double y)
{
    const auto [p0, p1] = xAt(p, y);
    const auto [q0, q1] = xAt(q, y);
    return std::max({0.0, q0 - p1, p0 - q1});
}

// Whether the engine's sweep could find p and q at one x on some sweep line: they meet, or
// come nearer than kNearGap across it where both stand, away from a corner they share.
bool edgesNear(const Edge &p, const Edge &q, std::size_t ringSize)
{
    // The modulo makes the last and first edges of a ring neighbours too. ringSize is the size of
    // p's ring, and is used only when both edges share it.
    const bool pThenQ = p.ring == q.ring && (p.index + 1) % ringSize == q.index;
    const bool qThenP = p.ring == q.ring && (q.index + 1) % ringSize == p.index;
    // The heights both edges span. y0 above y1 means that no sweep line crosses both.
    double y0 = double(std::max(std::min(p.a.Y, p.b.Y), std::min(q.a.Y, q.b.Y)));
    double y1 = double(std::min(std::max(p.a.Y, p.b.Y), std::max(q.a.Y, q.b.Y)));
    if (pThenQ || qThenP) {
        if (pThenQ && qThenP)
            return true;
        // Neighbours share their corner; past it they must not fold back over each other,
        // nor run side by side within the gap where both stand on the sweep.
        const Edge &first = pThenQ ? p : q, &second = pThenQ ? q : p;
        if (first.a == first.b || second.a == second.b || onSegment(second.b, first.a, first.b) ||
            onSegment(first.a, second.a, second.b))
            return true;
        // Neighbours that share a single height, such as spans 0 to 10 and 10 to 20, touch only at
        // their corner and do not count as near.
        if (!(y0 < y1))
            return false;
        // At the shared corner the gap is 0, so the test starts one unit away from it. From a
        // corner at (0, 0), edges to (0, 100) and (300, 100) are 3 apart at y = 1 and pass; with
        // (100, 100) instead the gap is 1, under kNearGap, and they count as near.
        const double corner = double(first.b.Y);
        if (corner == y0)
            y0 += 1.0;
        else
            y1 -= 1.0;
        return y0 <= y1 && std::min(gapAt(p, q, y0), gapAt(p, q, y1)) < kNearGap;
    }
    if (Utility::gridSegmentsMeet(onGrid(p.a), onGrid(p.b), onGrid(q.a), onGrid(q.b)))
        return true;
    // Both stand on the sweep between y0 and y1, where their gap is linear and does not
    // change sign (they do not meet): nearest at an end.
    return y0 <= y1 && std::min(gapAt(p, q, y0), gapAt(p, q, y1)) < kNearGap;
}

// Whether any two edges of the rings meet or run nearer than the engine's strict run tells
// apart, other than at the corner between two neighbours of one ring: Unknown when edges are
// too long for the grid to stay cheap.
Meeting edgesMeet(const ClipperLib::Paths &rings)
{
    std::vector<Edge> edges;
    std::vector<ClipperLib::cInt> extents;
    for (std::uint32_t r = 0; r < rings.size(); ++r) {
        const ClipperLib::Path &ring = rings[r];
        for (std::uint32_t i = 0; i < ring.size(); ++i) {
            // The modulo adds the closing side from the last point back to the first.
            const ClipperLib::IntPoint &q = ring[(i + 1) % ring.size()];
            edges.push_back({ring[i], q, r, i});
            extents.push_back(std::max(std::abs(q.X - ring[i].X), std::abs(q.Y - ring[i].Y)));
        }
    }
    if (edges.empty())
        return Meeting::None;
    // Cells a few median edges wide: a fine outline puts a handful of edges in each. Each
    // edge fills the cells of its box grown by the gap, so near edges share one.
    std::nth_element(extents.begin(), extents.begin() + std::ptrdiff_t(extents.size() / 2),
                     extents.end());
    // The median keeps a few long edges from widening every cell. A median extent of 1000 units
    // gives cells of 4000, and the floor is 8.
    const double cell = std::max(4.0 * kNearGap, 4.0 * double(extents[extents.size() / 2]));
    const auto cellOf = [cell](double v) { return std::int64_t(std::floor(v / cell)); };
    struct WideCellHash
    {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t> &c) const
        {
            return std::hash<std::uint64_t>()(std::uint64_t(c.first) * 0x9E3779B97F4A7C15ull ^
                                              std::uint64_t(c.second));
        }
    };
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::uint32_t>,
                       WideCellHash>
        grid;
    double filled = 0;
    for (std::uint32_t e = 0; e < edges.size(); ++e) {
        const Edge &edge = edges[e];
        const std::int64_t x0 = cellOf(double(std::min(edge.a.X, edge.b.X)) - kNearGap);
        const std::int64_t x1 = cellOf(double(std::max(edge.a.X, edge.b.X)) + kNearGap);
        const std::int64_t y0 = cellOf(double(std::min(edge.a.Y, edge.b.Y)) - kNearGap);
        const std::int64_t y1 = cellOf(double(std::max(edge.a.Y, edge.b.Y)) + kNearGap);
        // Counted before the cells are filled, so one very long edge ends the search without first
        // allocating its cells. For 1000 edges the limit is 16064 cells.
        filled += double(x1 - x0 + 1) * double(y1 - y0 + 1);
        if (filled > double(kMostCellsPerEdge * edges.size() + 64))
            return Meeting::Unknown;
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                grid[{x, y}].push_back(e);
    }
    // A pair sharing several cells is tested again in each, which costs time but cannot change the
    // answer. Nor can the map's order, since the first hit decides.
    for (const auto &[key, inCell] : grid)
        for (std::size_t i = 0; i < inCell.size(); ++i)
            for (std::size_t j = i + 1; j < inCell.size(); ++j) {
                const Edge &p = edges[inCell[i]], &q = edges[inCell[j]];
                if (edgesNear(p, q, rings[p.ring].size()))
                    return Meeting::Some;
            }
    return Meeting::None;
}

} // namespace

// Returns Clipper's own success flag. The conditions for the split pass run cheapest first, so the
// grid search happens only for 512 points or more when the caller has not asked for the pass.
bool uniteSectionOutlines(const ClipperLib::Paths &paths, ClipperLib::PolyTree &tree,
                          bool withSplitPass)
{
    std::size_t points = 0;
    for (const ClipperLib::Path &path : paths)
        points += path.size();
    // Outlines whose edges neither meet (but at their own corners) nor pass within the
    // engine's rounding of each other give it no crossing to round and nothing its strict
    // sweep takes for a touch: the strict run then only adds the split pass, which finds
    // nothing to split.
    const bool split =
        withSplitPass || points < kFewOutlinePoints || edgesMeet(paths) != Meeting::None;
    return uniteWithEngine(paths, tree, split);
}

} // namespace detail

// Counts the edges entering and leaving each vertex; closed loops have as many of one as of the
// other. Edges naming a vertex out of range are ignored. An open chain of three vertices and two
// edges has 2 open ends out of 4 edge ends, a ratio of 0.5, and 2 unbalanced vertices out of 3.
SectionGraphDefects measureSectionGraph(const std::vector<SectionPoint> &vertices,
                                        const std::vector<SectionEdge> &edges)
{
    std::vector<std::uint32_t> in(vertices.size(), 0), out(vertices.size(), 0);
    std::size_t counted = 0;
    for (const SectionEdge &e : edges) {
        if (e.first >= vertices.size() || e.second >= vertices.size())
            continue;
        ++out[e.first];
        ++in[e.second];
        ++counted;
    }
    SectionGraphDefects d;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        d.openEnds += in[v] + out[v] == 1;
        d.unbalanced += in[v] != out[v];
    }
    // The floor of 1 keeps an empty graph from dividing by zero.
    d.openRatio = float(d.openEnds) / float(std::max<std::size_t>(1, 2 * counted));
    d.unbalancedRatio = float(d.unbalanced) / float(std::max<std::size_t>(1, vertices.size()));
    return d;
}

// Without open ends the answer is no, however unbalanced the graph. Two open ends on a chain of
// 100 edges give 2 / 200 = 0.01 and trigger the fallback; on a chain of 2000 edges both ratios
// stay under 0.002 and the graph is traced.
bool needsSlabFallback(const SectionGraphDefects &defects, bool allowed)
{
    return allowed && defects.openEnds != 0 &&
           (defects.openEnds > 3 || defects.openRatio > 0.002f || defects.unbalancedRatio > 0.002f);
}

// Keys are plane indices counted from the lowest plane, and a plane without contours has no key,
// so they may have gaps. rawSegments is cleared even when the call returns early. Throws
// std::invalid_argument for an unusable direction or too many layers.
LayerContourMap sliceMeshLayers(const std::vector<MeshTriangle> &triangles,
                                const std::array<float, 3> &direction, float layerStep,
                                float weldTolerance, LayerSegmentMap *rawSegments,
                                bool allowSlabFallback, float firstLayerOffset, JobContext *job)
{
    LayerContourMap result;
    if (rawSegments)
        rawSegments->clear();
    if (triangles.empty() || !(layerStep > 0))
        return result;
    const Frame frame = slicingFrame(direction);
    std::vector<LocalTriangle> local;
    local.reserve(triangles.size());
    float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (const MeshTriangle &t : triangles) {
        LocalTriangle l{};
        for (int c = 0; c < 3; ++c) {
            l.c[c] = frame.local(t.corners[std::size_t(c)]);
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], l.c[c][std::size_t(i)]);
                hi[i] = std::max(hi[i], l.c[c][std::size_t(i)]);
            }
        }
        l.zmin = std::min({l.c[0][2], l.c[1][2], l.c[2][2]});
        l.zmax = std::max({l.c[0][2], l.c[1][2], l.c[2][2]});
        local.push_back(l);
    }
    if (!(lo[2] < hi[2]))
        return result;
    const float diagonal =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // The weld distance never falls below a millionth of the bounding diagonal: a diagonal of 200
    // gives at least 0.0002.
    const float weld = std::max(0.000001f * diagonal, weldTolerance);
    // The first plane stands one step above the lowest point, plus the offset. From 0 to 1 with
    // step 0.25 and no offset the planes are 0.25, 0.5 and 0.75; the top itself is left out, where
    // the half-open edge test would find nothing.
    const float z0 = lo[2] + layerStep + firstLayerOffset;
    if (!(z0 < hi[2]))
        return result;
    if (double(hi[2] - z0) / double(layerStep) > double(kMaxLayers))
        throw std::invalid_argument("Section layers are too many for the layer step");
    std::vector<float> heights;
    for (std::size_t k = 0;; ++k) {
        // Multiplying rather than adding the step again and again keeps rounding errors from
        // building up with height.
        const float z = z0 + float(k) * layerStep;
        if (!(z < hi[2]))
            break;
        heights.push_back(z);
    }
    const std::size_t n = heights.size();
    std::vector<std::vector<std::uint32_t>> buckets(n);
    for (std::uint32_t t = 0; t < local.size(); ++t) {
        // The range is deliberately wide, so that rounding cannot lose a plane. With planes 0.25,
        // 0.5 and 0.75, a triangle from 0.4 to 0.6 is listed for all three, and cutTriangleAtLevel
        // finds a segment only at 0.5.
        const long first = std::max(long(std::floor((local[t].zmin - z0) / layerStep)) - 1, 0L);
        const long last = std::min(long(std::ceil((local[t].zmax - z0) / layerStep)), long(n) - 1);
        for (long k = first; k <= last; ++k)
            buckets[std::size_t(k)].push_back(t);
    }
    const LayerInput input{local,
                           frame,
                           weld,
                           std::max(0.05f * diagonal, 4 * weldTolerance),
                           layerStep,
                           rawSegments != nullptr,
                           allowSlabFallback};
    std::vector<Layer> layers(n);
    // Item k writes only layers[k], so the planes need no locking.
    detail::parallelItems(n, job, 1, [&](std::size_t k) {
        sliceLayer(input, buckets[k], heights[k], layers[k]);
        checkContourPoints(layers[k].contours);
    });
    // Gathered in index order after the parallel run, because the result maps are shared by all
    // planes.
    for (std::size_t k = 0; k < n; ++k) {
        if (rawSegments && !layers[k].raw.empty())
            (*rawSegments)[std::int32_t(k)] = std::move(layers[k].raw);
        if (!layers[k].contours.empty())
            result[std::int32_t(k)] = std::move(layers[k].contours);
    }
    return result;
}

} // namespace fouraxis

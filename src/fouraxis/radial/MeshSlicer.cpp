/*
 * Cuts a triangle mesh with evenly spaced planes across a direction and returns the contours of
 * each level in mesh coordinates. Triangles are first turned into a frame whose third axis is the
 * slicing direction, then assigned to the levels they span. Each level is worked on its own:
 * triangles give segments, segments are welded and chained into polylines, closed polylines are
 * oriented, and the points are mapped back. One weld tolerance, scaled to the part's size, governs
 * cutting, welding and the test for closed contours.
 */
#include "internal/MeshSlicer.h"

#include "../internal/ParallelItems.h"
#include "../internal/SliceBounds.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis {

namespace {

// Checked before any height is stored, so a tiny spacing on a tall part raises an error instead of
// filling memory.
constexpr std::size_t kMaxLevels = 1000000;

using Vec = std::array<double, 3>;

Vec crossOf(const Vec &a, const Vec &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Divides by the length unchecked, so the argument must not be zero.
Vec unit(const Vec &a)
{
    const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return {a[0] / l, a[1] / l, a[2] / l};
}

// Three perpendicular unit axes with u x v = d. The third local coordinate is therefore the height
// along the slicing direction, and counterclockwise in local XY means counterclockwise seen from
// the tip of d.
struct Basis
{
    Vec u, v, d;

    SlicePoint local(const SlicePoint &p) const
    {
        auto dot = [&p](const Vec &a) { return float(a[0] * p[0] + a[1] * p[1] + a[2] * p[2]); };
        return {dot(u), dot(v), dot(d)};
    }
    // Orthonormal rows: the transpose maps back.
    SlicePoint mesh(const SlicePoint &p) const
    {
        SlicePoint out;
        for (int i = 0; i < 3; ++i)
            out[std::size_t(i)] = float(u[std::size_t(i)] * p[0] + v[std::size_t(i)] * p[1] +
                                        d[std::size_t(i)] * p[2]);
        return out;
    }
};

Basis sliceBasis(const std::array<float, 3> &direction)
{
    Basis b;
    b.d = unit({direction[0], direction[1], direction[2]});
    // X, unless the direction lies near either sense of X, where X would give no basis.
    const Vec k = std::fabs(b.d[0]) > 0.9 ? Vec{0, 1, 0} : Vec{1, 0, 0};
    // The axis chosen above is never nearly parallel to d, so neither cross product vanishes. For
    // direction Z this gives v = Y and u = X, the mesh's own axes.
    b.v = unit(crossOf(b.d, k));
    b.u = unit(crossOf(b.v, b.d));
    return b;
}

float squared(const SlicePoint &a, const SlicePoint &b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Lower end first (ties by x, then y), so the two triangles of a shared edge compute the same
// crossing, bit for bit.
bool lowerEnd(const SlicePoint &a, const SlicePoint &b)
{
    if (a[2] != b[2])
        return a[2] < b[2];
    if (a[0] != b[0])
        return a[0] < b[0];
    return a[1] < b[1];
}

// A triangle in local coordinates, with the lowest and highest of its corner heights.
struct Triangle
{
    SlicePoint c[3];
    float lo, hi;
};

// Adds at most one segment per candidate triangle, where it meets the plane at height z.
void cutLevel(const std::vector<Triangle> &tris, const std::vector<std::uint32_t> &candidates,
              float z, float w, std::vector<std::pair<SlicePoint, SlicePoint>> &out)
{
    for (std::uint32_t index : candidates) {
        const Triangle &t = tris[index];
        // A corner on the plane counts as below it, for the filter as for the edges, so an
        // edge lying in the plane is cut by the triangle above it and the section stays closed.
        if (!(t.lo <= z && z < t.hi))
            continue;
        SlicePoint points[2];
        int found = 0;
        for (int e = 0; e < 3; ++e) {
            SlicePoint p = t.c[e], q = t.c[(e + 1) % 3];
            // The half-open range makes a corner on the plane count once. With corner heights 0,
            // 1, 2 and z = 1, the edge 0-1 is left out while 1-2 and 0-2 are cut, which gives the
            // two points needed.
            if (!(std::min(p[2], q[2]) <= z && z < std::max(p[2], q[2])))
                continue;
            // An edge this close to level would make the division below unstable.
            if (std::fabs(q[2] - p[2]) <= w)
                continue;
            if (lowerEnd(q, p))
                std::swap(p, q);
            const float s = (z - p[2]) / (q[2] - p[2]);
            if (s < -w || s > 1 + w)
                continue;
            if (found < 2)
                points[found++] = {p[0] + s * (q[0] - p[0]), p[1] + s * (q[1] - p[1]), z};
        }
        // A segment no longer than w is dropped, since its ends would count as one point when
        // welded.
        if (found == 2 && squared(points[0], points[1]) > w * w)
            out.emplace_back(points[0], points[1]);
    }
}

// Even-odd test with a ray along x. The polyline must not be empty, as size() - 1 would wrap
// round. Comparing both ends with the same strict test counts a vertex on the ray once and skips
// level edges, so the division never meets a zero height.
bool containsXY(const SlicePolyline &poly, const SlicePoint &p)
{
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const SlicePoint &a = poly[i], &b = poly[j];
        if ((a[1] > p[1]) != (b[1] > p[1]) &&
            p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0])
            in = !in;
    }
    return in;
}

} // namespace

MeshSlicer::MeshSlicer(const std::array<float, 3> &direction, float layerSpacing,
                       float weldTolerance)
{
    const double l =
        std::sqrt(double(direction[0]) * direction[0] + double(direction[1]) * direction[1] +
                  double(direction[2]) * direction[2]);
    if (!std::isfinite(l) || l == 0 || !std::isfinite(layerSpacing) ||
        !std::isfinite(weldTolerance))
        throw std::invalid_argument("Slicer direction, spacing and tolerance must be finite, "
                                    "the direction not zero");
    m_direction = {float(direction[0] / l), float(direction[1] / l), float(direction[2] / l)};
    // A zero or negative spacing or tolerance is raised to a small positive floor, since both are
    // later used as divisors.
    m_layerSpacing = std::max(layerSpacing, 0.0001f);
    m_weldTolerance = std::max(weldTolerance, 0.00001f);
}

std::vector<float> MeshSlicer::levelHeights(float zMin, float zMax) const
{
    std::vector<float> out;
    if (!(zMin < zMax))
        return out;
    if ((double(zMax) - double(zMin)) / double(m_layerSpacing) > double(kMaxLevels))
        throw std::invalid_argument("Slice levels are too many for the layer spacing");
    for (std::size_t k = 0;; ++k) {
        // Each height is computed from zMin rather than from the one before, so rounding errors do
        // not build up.
        const auto h = float(double(zMin) + double(k + 1) * double(m_layerSpacing));
        if (!(h < zMax))
            break;
        out.push_back(h);
    }
    return out;
}

// Joins loose segments into polylines. Endpoints are welded into nodes, segments become links
// between nodes, and chains are walked until each link has been used once. A segment whose two
// ends weld to one node disappears.
std::vector<SlicePolyline>
chainSegments(const std::vector<std::pair<SlicePoint, SlicePoint>> &segments, float w)
{
    // Weld every endpoint to the first earlier one within w, searched over its weld cell and
    // the cells around it. The cells are flat arrays, not a map of lists: a level of a part of
    // slivers has hundreds of thousands of endpoints, and every level is chained at once.
    std::vector<SlicePoint> points;
    points.reserve(2 * segments.size());
    for (const auto &s : segments) {
        points.push_back(s.first);
        points.push_back(s.second);
    }
    // Indices are 32-bit, and UINT32_MAX is reserved to mean "none".
    if (points.size() >= std::size_t(UINT32_MAX))
        throw std::length_error("Too many slice segments in one level");
    using Cell = std::array<std::int64_t, 3>;
    const auto n = std::uint32_t(points.size());
    std::vector<Cell> cellOf(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const SlicePoint &p = points[i];
        // Cells are w wide, so two points within w lie in the same cell or in touching ones. With
        // w = 0.01, x = 0.014 falls in cell 1 and 0.023 in cell 2.
        cellOf[i] = {std::llround(p[0] / w), std::llround(p[1] / w), std::llround(p[2] / w)};
    }
    // The points of each cell, in the order they come.
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i)
        order[i] = i;
    // Sorting by cell and then by index makes each cell one stretch of order with rising indices,
    // which the early break in the search relies on.
    std::sort(order.begin(), order.end(), [&cellOf](std::uint32_t a, std::uint32_t b) {
        return cellOf[a] != cellOf[b] ? cellOf[a] < cellOf[b] : a < b;
    });
    std::vector<std::uint32_t> cellStart;
    for (std::uint32_t k = 0; k < n; ++k)
        if (k == 0 || cellOf[order[k]] != cellOf[order[k - 1]])
            cellStart.push_back(k);
    const auto cells = std::uint32_t(cellStart.size());
    // The closing entry lets the last cell read its end from cellStart[cell + 1] like the others.
    cellStart.push_back(n);
    const auto hashOf = [](const Cell &c) {
        return std::size_t(c[0] * 73856093) ^ std::size_t(c[1] * 19349663) ^
               std::size_t(c[2] * 83492791);
    };
    // The size is a power of two, so the mask acts as a modulo. At least half of the slots stay
    // empty, so the probing in findCell always comes to an end.
    std::size_t tableSize = 16;
    while (tableSize < 2 * std::size_t(cells))
        tableSize *= 2;
    std::vector<std::uint32_t> table(tableSize, UINT32_MAX);
    const auto cellKey = [&](std::uint32_t cell) { return cellOf[order[cellStart[cell]]]; };
    for (std::uint32_t cell = 0; cell < cells; ++cell) {
        std::size_t at = hashOf(cellKey(cell)) & (tableSize - 1);
        while (table[at] != UINT32_MAX)
            at = (at + 1) & (tableSize - 1);
        table[at] = cell;
    }
    const auto findCell = [&](const Cell &c) {
        for (std::size_t at = hashOf(c) & (tableSize - 1);; at = (at + 1) & (tableSize - 1)) {
            if (table[at] == UINT32_MAX || cellKey(table[at]) == c)
                return table[at];
        }
    };

    // Entries 2s and 2s + 1 are the two ends of segment s.
    std::vector<std::uint32_t> node(n);
    std::vector<SlicePoint> nodePosition;
    // The first node made on each cell's grid key.
    std::vector<std::uint32_t> keyNode(cells, UINT32_MAX);
    const float w2 = w * w;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SlicePoint &p = points[i];
        const Cell &c = cellOf[i];
        std::uint32_t found = UINT32_MAX;
        for (int dx = -1; dx <= 1 && found == UINT32_MAX; ++dx)
            for (int dy = -1; dy <= 1 && found == UINT32_MAX; ++dy)
                for (int dz = -1; dz <= 1 && found == UINT32_MAX; ++dz) {
                    const std::uint32_t cell = findCell({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (cell == UINT32_MAX)
                        continue;
                    for (std::uint32_t k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
                        const std::uint32_t j = order[k];
                        // Only earlier points have a node yet, and all later entries of this cell
                        // have still higher indices.
                        if (j >= i)
                            break;
                        if (squared(points[j], p) <= w2) {
                            // The point takes its match's node, so welding carries on from point
                            // to point: with w = 0.01, x = 0, 0.009 and 0.018 in that order all
                            // end on the node at 0.
                            found = node[j];
                            break;
                        }
                    }
                }
        // Points on one grid key are one node too, or two nodes would share a position.
        std::uint32_t &own = keyNode[findCell(c)];
        if (found == UINT32_MAX)
            found = own;
        if (found == UINT32_MAX) {
            found = std::uint32_t(nodePosition.size());
            own = found;
            // A node sits at its cell's centre and not on the point that made it, so z is rounded
            // to a multiple of w as well.
            nodePosition.push_back(
                {float(double(c[0]) * w), float(double(c[1]) * w), float(double(c[2]) * w)});
        }
        node[i] = found;
    }
    // Swapping with an empty vector gives the memory back now, where clear() would keep it.
    std::vector<Cell>().swap(cellOf);
    std::vector<std::uint32_t>().swap(order);
    std::vector<std::uint32_t>().swap(table);

    // Each node's neighbours in one array, in the order the segments give them.
    const std::size_t nodes = nodePosition.size();
    std::vector<std::uint32_t> first(nodes + 1, 0), count(nodes, 0);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const std::uint32_t a = node[2 * s], b = node[2 * s + 1];
        if (a == b)
            continue;
        ++first[a + 1];
        ++first[b + 1];
    }
    // Turns the link counts into offsets: counts 2, 1, 1 become 0, 2, 3, 4. Node k's neighbours
    // then start at first[k], and count, still zero, serves as the fill position before it becomes
    // the number of unused links.
    for (std::size_t k = 0; k < nodes; ++k)
        first[k + 1] += first[k];
    std::vector<std::uint32_t> neighbours(first[nodes]);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const std::uint32_t a = node[2 * s], b = node[2 * s + 1];
        if (a == b)
            continue;
        neighbours[first[a] + count[a]++] = b;
        neighbours[first[b] + count[b]++] = a;
    }
    // Uses up one link from a node and returns the other end. The link is stored at both ends, so
    // the matching entry is removed there too, with the rest shifted to keep their order. The node
    // must have a link left.
    auto take = [&](std::uint32_t from) {
        const std::uint32_t m = neighbours[first[from] + --count[from]];
        std::uint32_t *back = &neighbours[first[m]];
        std::uint32_t *const end = back + count[m];
        std::uint32_t *const at = std::find(back, end, from);
        std::copy(at + 1, end, at);
        --count[m];
        return m;
    };
    std::vector<SlicePolyline> out;
    for (std::uint32_t start = 0; start < nodes; ++start) {
        while (count[start] != 0) {
            std::vector<std::uint32_t> chain{start, take(start)};
            auto extend = [&]() {
                while (count[chain.back()] != 0) {
                    const std::uint32_t m = take(chain.back());
                    chain.push_back(m);
                    if (m == chain.front())
                        break;
                }
            };
            extend();
            // The walk stopped at a dead end, so the chain is turned round and extended from its
            // starting node the other way. For links b-c and a-b starting at b, the first walk
            // gives b, a, and the turn completes a, b, c. A closed chain ends with its first node
            // repeated.
            if (chain.size() < 3 || chain.back() != chain.front()) {
                std::reverse(chain.begin(), chain.end());
                extend();
            }
            SlicePolyline line;
            for (std::uint32_t k : chain)
                line.push_back(nodePosition[k]);
            if (line.size() >= 2)
                out.push_back(std::move(line));
        }
    }
    return out;
}

// Gives closed contours a direction by nesting: counterclockwise for outer ones, clockwise for
// holes. Open ones are left alone. Points must still be in local coordinates, since only x and y
// are used.
void orientContours(std::vector<SlicePolyline> &polylines, float w)
{
    const float limit = (1.5f * w) * (1.5f * w);
    std::vector<bool> closed(polylines.size());
    for (std::size_t i = 0; i < polylines.size(); ++i)
        closed[i] =
            polylines[i].size() > 3 && squared(polylines[i].front(), polylines[i].back()) <= limit;
    std::vector<bool> reverse(polylines.size(), false);
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        if (!closed[i])
            continue;
        int depth = 0;
        // Counts the closed contours around this one's first point: 0 is an outline, 1 a hole, 2
        // an island inside the hole.
        for (std::size_t j = 0; j < polylines.size(); ++j)
            depth += j != i && closed[j] && containsXY(polylines[j], polylines[i].front());
        const SlicePolyline &c = polylines[i];
        double area = 0;
        for (std::size_t k = 0; k < c.size(); ++k) {
            const SlicePoint &a = c[k], &b = c[(k + 1) % c.size()];
            area += double(a[0]) * b[1] - double(b[0]) * a[1];
        }
        // Reverses a counterclockwise hole or an outline that is not counterclockwise. Depth 0
        // with area -4 compares false with false, so the outline is turned round.
        reverse[i] = (area / 2 > 0) == (depth % 2 == 1);
    }
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        if (reverse[i])
            std::reverse(polylines[i].begin(), polylines[i].end());
    }
}

LevelContours MeshSlicer::slice(const std::vector<MeshTriangle> &triangles) const
{
    const Basis basis = sliceBasis(m_direction);
    std::vector<Triangle> tris;
    float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (const MeshTriangle &in : triangles) {
        Triangle t{};
        for (int c = 0; c < 3; ++c)
            t.c[c] = basis.local(in.corners[std::size_t(c)]);
        // Triangles with coinciding corners or almost no area are dropped, here and below, and do
        // not count towards the bounds either.
        if (squared(t.c[0], t.c[1]) <= 1e-12f || squared(t.c[1], t.c[2]) <= 1e-12f ||
            squared(t.c[0], t.c[2]) <= 1e-12f)
            continue;
        const Vec e1{t.c[1][0] - t.c[0][0], t.c[1][1] - t.c[0][1], t.c[1][2] - t.c[0][2]};
        const Vec e2{t.c[2][0] - t.c[0][0], t.c[2][1] - t.c[0][1], t.c[2][2] - t.c[0][2]};
        const Vec n = crossOf(e1, e2);
        if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] <= 1e-12)
            continue;
        t.lo = std::min({t.c[0][2], t.c[1][2], t.c[2][2]});
        t.hi = std::max({t.c[0][2], t.c[1][2], t.c[2][2]});
        for (const SlicePoint &p : t.c) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[std::size_t(i)]);
                hi[i] = std::max(hi[i], p[std::size_t(i)]);
            }
        }
        tris.push_back(t);
    }
    LevelContours result;
    // A mesh that is empty or flat across the direction has no height to slice and returns no
    // levels.
    if (tris.empty() || !(lo[2] < hi[2]))
        return result;
    const float diagonal =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // The tolerance grows with the part: a diagonal of 100 gives 0.0001 unless the configured
    // value is larger.
    const float w = std::max(0.000001f * diagonal, m_weldTolerance);
    const std::vector<float> heights = levelHeights(lo[2], hi[2]);
    std::vector<std::vector<std::uint32_t>> candidates(heights.size());
    for (std::uint32_t i = 0; i < tris.size(); ++i) {
        // Both searches find the first height not below the limit, which matches the lo <= z < hi
        // rule in cutLevel. A triangle from 0.5 to 0.75 gets the level at 0.5 but not the one at
        // 0.75.
        const auto first = std::lower_bound(heights.begin(), heights.end(), tris[i].lo);
        const auto last = std::lower_bound(heights.begin(), heights.end(), tris[i].hi);
        for (auto it = first; it < last; ++it)
            candidates[std::size_t(it - heights.begin())].push_back(i);
    }
    std::vector<std::vector<SlicePolyline>> levels(heights.size());
    // Each item reads shared data that no longer changes and writes only its own levels[k], so no
    // locking is needed.
    detail::parallelItems(heights.size(), nullptr, 1, [&](std::size_t k) {
        std::vector<std::pair<SlicePoint, SlicePoint>> segments;
        cutLevel(tris, candidates[k], heights[k], w, segments);
        std::vector<SlicePolyline> lines = chainSegments(segments, w);
        checkContourPoints(lines);
        orientContours(lines, w);
        for (SlicePolyline &line : lines) {
            for (SlicePoint &p : line)
                p = basis.mesh(p);
        }
        levels[k] = std::move(lines);
    });
    // Levels without contours get no entry, so the keys may have gaps. Key k is the plane at k + 1
    // spacings above the lowest point.
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (!levels[k].empty())
            result[std::int32_t(k)] = std::move(levels[k]);
    }
    return result;
}

} // namespace fouraxis

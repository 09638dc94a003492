/*
 * Turns a triangle mesh into planning coordinates and builds a box tree over it that answers how
 * far the part reaches from the rotary axis within a stretch of Z. buildMeshCollisionGeometry
 * transforms the triangles, then buildNode sorts them in place while it splits, so a node needs
 * only an index range into the shared triangle array. Queries start at node 0 and descend through
 * radiusInRange. Reordering the triangles after the build would break the ranges.
 */
#include "MeshCollisionGeometry.h"

#include "../radial/PlannerMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fouraxis {

namespace {

constexpr std::uint64_t kLeafSize = 8;

double key(const CollisionTriangle &t, int axis)
{
    return t.boxMin[axis] + t.boxMax[axis];
}

// Adds the node for [first, end) and then its subtree, and returns the node's index. It reorders
// triangles only inside that range, so the ranges of finished siblings stay valid.
std::int32_t buildNode(MeshCollisionGeometry &g, std::uint64_t first, std::uint64_t end)
{
    CollisionBvhNode node;
    for (int i = 0; i < 3; ++i) {
        node.boxMin[i] = std::numeric_limits<double>::max();
        node.boxMax[i] = -std::numeric_limits<double>::max();
    }
    node.first = first;
    node.end = end;
    for (std::uint64_t t = first; t < end; ++t) {
        const CollisionTriangle &tri = g.triangles[t];
        for (int i = 0; i < 3; ++i) {
            node.boxMin[i] = std::min(node.boxMin[i], tri.boxMin[i]);
            node.boxMax[i] = std::max(node.boxMax[i], tri.boxMax[i]);
            // Here i picks a corner, not an axis. Corners are enough, since no point of a triangle
            // lies farther from the axis than its farthest corner.
            node.maxRadius = std::max(node.maxRadius, std::hypot(tri.v[i][0], tri.v[i][1]));
        }
    }
    const auto index = static_cast<std::int32_t>(g.nodes.size());
    // Pushed before the children, which gives the pre-order and makes the first call's node the
    // root.
    g.nodes.push_back(node);
    if (end - first <= kLeafSize)
        return index;
    const double ex = node.boxMax[0] - node.boxMin[0];
    const double ey = node.boxMax[1] - node.boxMin[1];
    const double ez = node.boxMax[2] - node.boxMin[2];
    int axis = ez > std::max(ex, ey) ? 2 : (ey > ex ? 1 : 0);
    // Long slivers (a finely faceted cylinder's sides, each as long as the part) give every
    // node their full length, and a split along it parts nothing: then split across the
    // widest spread of the triangles' middles.
    double low[3], high[3];
    for (int i = 0; i < 3; ++i) {
        low[i] = std::numeric_limits<double>::max();
        high[i] = -std::numeric_limits<double>::max();
    }
    for (std::uint64_t t = first; t < end; ++t)
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], key(g.triangles[t], i));
            high[i] = std::max(high[i], key(g.triangles[t], i));
        }
    // Keys are twice the middles.
    const double spread[3] = {(high[0] - low[0]) / 2, (high[1] - low[1]) / 2,
                              (high[2] - low[2]) / 2};
    const double extent[3] = {ex, ey, ez};
    // For slivers 100 long whose middles spread over 2 in Z, 2 is less than 50, so the axis is
    // chosen again by spread.
    if (spread[axis] < 0.5 * extent[axis])
        axis = spread[2] > std::max(spread[0], spread[1]) ? 2 : (spread[1] > spread[0] ? 1 : 0);
    // Splitting by count, not by position, leaves both halves non-empty even when all keys are
    // equal, so the recursion ends: 9 triangles become 4 and 5.
    const std::uint64_t mid = (first + end) / 2;
    const auto begin = g.triangles.begin();
    std::nth_element(begin + static_cast<std::ptrdiff_t>(first),
                     begin + static_cast<std::ptrdiff_t>(mid),
                     begin + static_cast<std::ptrdiff_t>(end),
                     [axis](const CollisionTriangle &a, const CollisionTriangle &b) {
                         return key(a, axis) < key(b, axis);
                     });
    const std::int32_t left = buildNode(g, first, mid);
    const std::int32_t right = buildNode(g, mid, end);
    // Written through the index because the recursion may have reallocated g.nodes, which would
    // leave a reference dangling.
    g.nodes[static_cast<std::size_t>(index)].left = left;
    g.nodes[static_cast<std::size_t>(index)].right = right;
    return index;
}

double radiusInRange(const MeshCollisionGeometry &g, std::size_t index, double a, double b)
{
    const CollisionBvhNode &n = g.nodes[index];
    // 0 is neutral here, since radii are not negative and the callers take the maximum.
    if (n.boxMax[2] < a || n.boxMin[2] > b)
        return 0;
    // All triangles of the node lie inside the interval, so the stored radius is exact and the
    // descent can stop.
    if (n.boxMin[2] >= a && n.boxMax[2] <= b)
        return n.maxRadius;
    if (n.left >= 0) {
        return std::max(radiusInRange(g, static_cast<std::size_t>(n.left), a, b),
                        radiusInRange(g, static_cast<std::size_t>(n.right), a, b));
    }
    double best = 0;
    for (std::uint64_t t = n.first; t < n.end; ++t) {
        const CollisionTriangle &tri = g.triangles[t];
        // A triangle that only touches the interval still counts with all three corners, even
        // those outside it, so the result can exceed the radius inside the interval but not fall
        // below it.
        if (tri.boxMax[2] < a || tri.boxMin[2] > b)
            continue;
        for (const auto &p : tri.v)
            best = std::max(best, std::hypot(p[0], p[1]));
    }
    return best;
}

} // namespace

PlanningTransform identityPlanningTransform()
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

MeshCollisionGeometry buildMeshCollisionGeometry(const std::vector<MeshTriangle> &triangles,
                                                 const PlanningTransform &m)
{
    MeshCollisionGeometry g;
    g.triangles.reserve(triangles.size());
    for (const MeshTriangle &in : triangles) {
        CollisionTriangle t{};
        for (int c = 0; c < 3; ++c) {
            const double x = in.corners[c][0];
            const double y = in.corners[c][1];
            const double z = in.corners[c][2];
            for (int i = 0; i < 3; ++i) {
                // The matrix is column-major: m[0], m[3] and m[6] form the first row, and m[9] is
                // its translation.
                t.v[c][i] = double(m[i]) * x + double(m[3 + i]) * y + double(m[6 + i]) * z +
                            double(m[9 + i]);
            }
            g.maxRadius = std::max(g.maxRadius, std::hypot(t.v[c][0], t.v[c][1]));
        }
        for (int i = 0; i < 3; ++i) {
            t.boxMin[i] = std::min({t.v[0][i], t.v[1][i], t.v[2][i]});
            t.boxMax[i] = std::max({t.v[0][i], t.v[1][i], t.v[2][i]});
        }
        g.triangles.push_back(t);
    }
    if (g.triangles.empty())
        throw std::invalid_argument("Mesh collision geometry is empty");
    // Only an estimate: halving can leave leaves of 4 or 5 triangles, and the vector then grows.
    g.nodes.reserve(2 * (g.triangles.size() / kLeafSize + 1));
    buildNode(g, 0, g.triangles.size());
    return g;
}

double maxRadiusInAxialRange(const MeshCollisionGeometry &geometry, double a, double b)
{
    if (geometry.nodes.empty())
        return 0;
    if (a > b)
        std::swap(a, b);
    return radiusInRange(geometry, 0, a, b);
}

} // namespace fouraxis

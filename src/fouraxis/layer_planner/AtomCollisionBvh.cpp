/*
 * Holds the atoms of a layer in a tree of bounding boxes and spheres and answers whether a tool
 * pose misses them all. Building copies each atom's box and address into a primitive and halves
 * the list until the leaves are small. A query, made from a pose by poseQuery, walks down from the
 * root, drops nodes the tool cannot reach and hands the remaining primitives to the caller's exact
 * test. The result is true when nothing is hit, and the first hit ends the walk. The atoms must
 * stay in place while the tree is in use.
 */
#include "internal/AtomCollisionBvh.h"

#include <algorithm>
#include <cmath>

namespace fouraxis::layerplanner {

namespace {

// Boxes that merely touch meet, so contact is left to the exact test.
bool boxesMeet(const Vec3f &amin, const Vec3f &amax, const Vec3f &bmin, const Vec3f &bmax)
{
    for (int i = 0; i < 3; ++i)
        if (amin[i] > bmax[i] || bmin[i] > amax[i])
            return false;
    return true;
}

// Builds the node over primitives first to end, end excluded, and returns its index. The range
// must not be empty. Reordering stays inside the range, so the ranges of nodes already made remain
// valid.
std::int32_t buildAtomBvhNode(AtomCollisionBvh &tree, std::uint64_t first, std::uint64_t end)
{
    AtomCollisionBvh::Node node;
    node.box_min = tree.primitives[first].box_min;
    node.box_max = tree.primitives[first].box_max;
    for (std::uint64_t i = first + 1; i < end; ++i)
        for (int k = 0; k < 3; ++k) {
            node.box_min[k] = std::fmin(node.box_min[k], tree.primitives[i].box_min[k]);
            node.box_max[k] = std::fmax(node.box_max[k], tree.primitives[i].box_max[k]);
        }
    float diag = 0;
    for (int k = 0; k < 3; ++k) {
        node.centre[k] = (node.box_min[k] + node.box_max[k]) / 2.0f;
        const float e = node.box_max[k] - node.box_min[k];
        diag += e * e;
    }
    // Half the diagonal encloses the box; the small addition keeps rounding from pruning a node
    // that just touches.
    node.radius = std::sqrt(diag) / 2.0f + 1e-5f;
    node.first = first;
    node.end = end;
    const auto index = std::int32_t(tree.nodes.size());
    tree.nodes.push_back(node);
    if (end - first <= 8)
        return index;
    const float ex = node.box_max[0] - node.box_min[0];
    const float ey = node.box_max[1] - node.box_min[1];
    const float ez = node.box_max[2] - node.box_min[2];
    // Splits across the longest side: extents 2, 5 and 5 choose y, and three equal ones choose x.
    const int axis = (ey > ex && ey >= ez) ? 1 : (ez > ex && ez > ey) ? 2 : 0;
    const std::uint64_t mid = first + (end - first) / 2;
    std::nth_element(tree.primitives.begin() + std::ptrdiff_t(first),
                     tree.primitives.begin() + std::ptrdiff_t(mid),
                     tree.primitives.begin() + std::ptrdiff_t(end),
                     [axis](const CollisionPrimitive &a, const CollisionPrimitive &b) {
                         // The sum of both ends is twice the box centre, which orders the same
                         // without dividing.
                         return a.box_min[axis] + a.box_max[axis] <
                                b.box_min[axis] + b.box_max[axis];
                     });
    const std::int32_t left = buildAtomBvhNode(tree, first, mid);
    const std::int32_t right = buildAtomBvhNode(tree, mid, end);
    // The node is looked up again by index because building the children may have moved the
    // vector's storage.
    tree.nodes[std::size_t(index)].left = left;
    tree.nodes[std::size_t(index)].right = right;
    return index;
}

} // namespace

AtomCollisionBvh buildAtomCollisionBvh(const AtomLayer &layer)
{
    AtomCollisionBvh tree;
    std::size_t count = 0;
    for (const auto &c : layer.contours)
        count += c.size();
    tree.primitives.reserve(count);
    for (std::size_t c = 0; c < layer.contours.size(); ++c)
        for (std::size_t i = 0; i < layer.contours[c].size(); ++i) {
            const ContourAtom &atom = layer.contours[c][i];
            const AxisBox box = atomBox(atom);
            // Contour and atom number travel with the primitive, since building reorders the list
            // and callers still need the atom's place along its contour.
            tree.primitives.push_back({&atom, box.min, box.max, c, i});
        }
    if (!tree.primitives.empty())
        tree.root = buildAtomBvhNode(tree, 0, tree.primitives.size());
    return tree;
}

bool traverseAtomBvh(const AtomCollisionBvh &tree, std::int32_t n, const BvhQuery &q,
                     const std::function<bool(const CollisionPrimitive &)> &leafHits,
                     BvhCounters *counters)
{
    const AtomCollisionBvh::Node &node = tree.nodes[std::size_t(n)];
    if (counters)
        ++counters->nodes_visited;
    if (!boxesMeet(node.box_min, node.box_max, q.box.min, q.box.max))
        return true;
    if (q.frame && q.profile_pruning && q.frame->valid) {
        const ToolAxisFrame &f = *q.frame;
        const Vec3f co{node.centre[0] - f.base[0], node.centre[1] - f.base[1],
                       node.centre[2] - f.base[2]};
        const float e = co[0] * f.axis[0] + co[1] * f.axis[1] + co[2] * f.axis[2];
        const float length = f.profile->length;
        // The node's sphere lies wholly before the tool's base or beyond its end.
        if (e + node.radius < 0.0f || e - node.radius > length) {
            if (counters)
                ++counters->profile_pruned;
            return true;
        }
        const float rho =
            std::sqrt(std::fmax(0.0f, co[0] * co[0] + co[1] * co[1] + co[2] * co[2] - e * e));
        // The radius is read at the far end of the sphere's span along the axis, which bounds the
        // whole span as long as the profile doesn't narrow away from the base. With the centre at
        // 4, sphere radius 1 and a profile radius of 3 at 5, a node 6 off the axis is dropped,
        // since 6 exceeds 3 + 1.
        const double reach =
            taperProfileRadius(*f.profile, std::min(double(length), double(e + node.radius)));
        if (double(rho) > reach + double(node.radius) + 1e-5) {
            if (counters)
                ++counters->profile_pruned;
            return true;
        }
    }
    // Nearest point of the tool's axis to the sphere's centre. An axis of almost no length keeps t
    // at 0 and acts as a ball at the start.
    float t = 0.0f;
    if (q.vector_length_squared > 1e-16f) {
        t = ((node.centre[0] - q.start[0]) * q.vector[0] +
             (node.centre[1] - q.start[1]) * q.vector[1] +
             (node.centre[2] - q.start[2]) * q.vector[2]) /
            q.vector_length_squared;
        t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    }
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
        const float x = q.start[k] + t * q.vector[k] - node.centre[k];
        d2 += x * x;
    }
    const float reach = q.capsule_radius + node.radius;
    if (d2 > reach * reach)
        return true;
    if (node.left < 0) {
        for (std::uint64_t i = node.first; i < node.end; ++i) {
            const CollisionPrimitive &p = tree.primitives[i];
            if (!boxesMeet(p.box_min, p.box_max, q.box.min, q.box.max))
                continue;
            if (counters)
                ++counters->exact_primitive_tests;
            if (leafHits(p))
                return false;
        }
        return true;
    }
    // A hit in the left half makes the right half unnecessary.
    return traverseAtomBvh(tree, node.left, q, leafHits, counters) &&
           traverseAtomBvh(tree, node.right, q, leafHits, counters);
}

bool queryAtomBvh(const AtomCollisionBvh &tree, const BvhQuery &query,
                  const std::function<bool(const CollisionPrimitive &)> &leafHits,
                  BvhCounters *counters)
{
    if (tree.root < 0)
        return true;
    return traverseAtomBvh(tree, tree.root, query, leafHits, counters);
}

// The query keeps the frame's address, not a copy, so the frame must outlive it; null turns
// profile pruning off. The capsule radius follows the same rule as the exact capsule test, so
// pruning and test agree on the tool's size.
BvhQuery poseQuery(const ToolPose &pose, const SlicePlannerParams &params, float length,
                   const ToolAxisFrame *frame)
{
    BvhQuery q;
    q.box = toolAxisBox(pose, length, params);
    q.start = pose.cl;
    q.vector = {length * pose.dir[0], length * pose.dir[1], length * pose.dir[2]};
    q.vector_length_squared =
        q.vector[0] * q.vector[0] + q.vector[1] * q.vector[1] + q.vector[2] * q.vector[2];
    q.capsule_radius = std::fmax(std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm) -
                                     params.contact_tolerance_mm,
                                 0.0f);
    q.frame = frame;
    q.profile_pruning = params.isFinish() && params.profile_pruning;
    return q;
}

} // namespace fouraxis::layerplanner

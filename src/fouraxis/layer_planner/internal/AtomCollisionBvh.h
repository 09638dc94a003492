#pragma once

#include "AtomToolTests.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace fouraxis::layerplanner {

struct CollisionPrimitive
{
    const ContourAtom *atom = nullptr;
    Vec3f box_min{};
    Vec3f box_max{};
    std::uint64_t contour = 0;
    std::uint64_t index = 0;
};

struct BvhCounters
{
    std::uint64_t nodes_visited = 0;
    std::uint64_t profile_pruned = 0;
    std::uint64_t exact_primitive_tests = 0;
};

// A median-split box tree over one layer's atoms, leaves of at most 8, each node with the
// bounding sphere of its box; node 0 the root. It points into the layer, which must outlive
// it. Read-only once built.
struct AtomCollisionBvh
{
    struct Node
    {
        Vec3f box_min{};
        Vec3f box_max{};
        Vec3f centre{};
        float radius = 0;
        std::int32_t left = -1;
        std::int32_t right = -1;
        std::uint64_t first = 0;
        std::uint64_t end = 0;
    };
    std::vector<CollisionPrimitive> primitives;
    std::vector<Node> nodes;
    std::int32_t root = -1;
};

AtomCollisionBvh buildAtomCollisionBvh(const AtomLayer &layer);

// One query's tool: the box, the capsule segment from start along vector with its radius, an
// optional placed profile for pruning.
struct BvhQuery
{
    AxisBox box;
    Vec3f start{};
    Vec3f vector{};
    float vector_length_squared = 0;
    float capsule_radius = 0;
    const ToolAxisFrame *frame = nullptr;
    bool profile_pruning = false;
};

// True when no primitive under the node is hit by leafHits (called only for primitives whose
// box meets the query box); children left before right, stopping at the first hit.
bool traverseAtomBvh(const AtomCollisionBvh &tree, std::int32_t node, const BvhQuery &query,
                     const std::function<bool(const CollisionPrimitive &)> &leafHits,
                     BvhCounters *counters);
// Clear at once for an empty tree.
bool queryAtomBvh(const AtomCollisionBvh &tree, const BvhQuery &query,
                  const std::function<bool(const CollisionPrimitive &)> &leafHits,
                  BvhCounters *counters);

// The query of a pose over the tool's length: its axis box, its capsule of the larger radius
// less the tolerance, and the profile frame when given.
BvhQuery poseQuery(const ToolPose &pose, const SlicePlannerParams &params, float length,
                   const ToolAxisFrame *frame);

} // namespace fouraxis::layerplanner

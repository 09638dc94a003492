#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fouraxis {

struct MeshTriangle;

// A triangle in the planning frame with its box, in that order.
struct CollisionTriangle
{
    double v[3][3];
    double boxMin[3];
    double boxMax[3];
};

// A node of the clearance tree over the contiguous triangle range [first, end). A leaf has
// both children -1. maxRadius is the largest distance of its vertices from the rotary axis.
struct CollisionBvhNode
{
    double boxMin[3];
    double boxMax[3];
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::int32_t left = -1;
    std::int32_t right = -1;
    double maxRadius = 0;
};

// The part mesh in the planning frame (Z is the rotary axis) under a median-split box tree
// with leaves of at most 8 triangles. Built once, then only read: any number of threads may
// query one geometry at the same time.
struct MeshCollisionGeometry
{
    std::vector<CollisionTriangle> triangles; // in tree order
    std::vector<CollisionBvhNode> nodes;      // node 0 is the root, pre-order
    double maxRadius = 0;
};

// Column-major affine of twelve floats: three columns of the linear part, then the
// translation, so p' = M p + t. The identity leaves mesh coordinates as planning coordinates.
using PlanningTransform = std::array<float, 12>;
PlanningTransform identityPlanningTransform();

// Throws std::invalid_argument "Mesh collision geometry is empty" for no triangles.
MeshCollisionGeometry buildMeshCollisionGeometry(const std::vector<MeshTriangle> &triangles,
                                                 const PlanningTransform &transform);

// Largest distance from the rotary axis of the vertices of the triangles whose axial extent
// meets the closed interval between a and b (either order); 0 when none does.
double maxRadiusInAxialRange(const MeshCollisionGeometry &geometry, double a, double b);

} // namespace fouraxis

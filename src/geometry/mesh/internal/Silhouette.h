#pragma once

// The steps of the projected silhouette: triangles projected into the plane, a quadtree that
// groups them by the centres of their boxes, the union of each leaf, and the walk that turns
// the final union's tree into paths with depths.

#include "../../ClipTypes.h"
#include "../../RegionOps.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Silhouette {

// One integer unit of the unions is 1e-4 mm, the program's integer path scale.
constexpr double kScale = Utility::kIntegerPathScale;
// Largest lattice coordinate the clipping adapter takes (2^61 - 1).
constexpr double kMaxScaled = 2305843009213693951.0;
// Leaves hold at most this many triangles unless their centres cannot be told apart.
constexpr std::size_t kLeafTriangles = 500;
constexpr int kMaxDepth = 32;

struct Box
{
    double minU = 0.0;
    double minV = 0.0;
    double maxU = 0.0;
    double maxV = 0.0;
};

struct ProjectedTriangle
{
    glm::dvec2 a;
    glm::dvec2 b;
    glm::dvec2 c;
    Box box;

    ProjectedTriangle(const glm::dvec2 &pa, const glm::dvec2 &pb, const glm::dvec2 &pc);
    // Twice the projected area is 1e-9 mm² or less.
    bool isDegenerate() const;
};

// A quadtree node over indices into the projected triangles. Child i covers the upper u half
// when bit 0 of i is set and the upper v half when bit 1 is set; a triangle goes by the
// centre of its box and may reach beyond its node.
struct SilhouetteQuadNode
{
    Box box;
    std::vector<std::uint64_t> triangles; // emptied once the node has children
    std::array<std::unique_ptr<SilhouetteQuadNode>, 4> children;

    bool isLeaf() const;
    // Splits until leaves hold kLeafTriangles or fewer, the depth reaches kMaxDepth, the box
    // has no width or height, or every triangle falls into one quarter. The work per level
    // is linear in the triangles.
    void subdivide(const std::vector<ProjectedTriangle> &projected, int depth);
    // The leaves below this node in child order (the node itself when it is a leaf).
    void collectLeaves(std::vector<const SilhouetteQuadNode *> &leaves) const;
};

// The paths on the integer lattice, halves away from zero.
Clip::Paths64 toScaledPaths(const Clip::PathsD &paths);

// NonZero union of the leaf's triangles, each turned counter-clockwise first.
Clip::PathsD unionLeafTriangles(const SilhouetteQuadNode &leaf,
                                const std::vector<ProjectedTriangle> &projected);

// The closed ring with vertices within epsilon of the line through their neighbours removed,
// walking forward from the first vertex and dropping the nearer of two such neighbours first.
// Rings of fewer than four points come back unchanged; the result may keep fewer than three.
Clip::Path64 simplifyRing(const Clip::Path64 &ring, double epsilon);

// Every polygon below node in pre-order, simplified by 0.01 mm, in mm; rings left with fewer
// than three points or 1e-6 mm² or less are skipped, but their children are still visited.
// Depth is 0 for the node's own children.
void flattenSilhouetteTree(const Clip::PolyTree64 &node, Clip::PathsD &paths,
                           std::vector<std::int32_t> *depths);

} // namespace Silhouette

#pragma once

// The height-map generator's own hierarchy over its part triangles: binned surface-area splits
// over 16 bins per axis, built top-down from an explicit stack, at most 64 levels deep so the
// generator's fixed traversal stack always suffices.

#include <geometry/BvhBox.h>

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace fbvh {

// A part triangle as the ray test wants it: p0, e1 = p0 - p1, e2 = p2 - p0, n = e1 x e2 (not
// normalised), in the work frame.
struct BvhTriangle
{
    glm::vec3 p0{0.0f};
    glm::vec3 e1{0.0f};
    glm::vec3 e2{0.0f};
    glm::vec3 n{0.0f};

    BvhTriangle() = default;
    BvhTriangle(const glm::vec3 &v0, const glm::vec3 &v1, const glm::vec3 &v2);

    glm::vec3 vertex0() const { return p0; }
    glm::vec3 vertex1() const { return p0 - e1; }
    glm::vec3 vertex2() const { return p0 + e2; }
    BvhBox box() const;
    // The vertices' sum times the float nearest one third.
    glm::vec3 centre() const;
};
using PartTriangle = BvhTriangle;
static_assert(sizeof(BvhTriangle) == 48, "twelve floats");

// Bounds interleaved min x, max x, min y, max y, min z, max z. A leaf (primitiveCount > 0)
// covers primitive entries [firstIndex, firstIndex + primitiveCount); an inner node's children
// are firstIndex and firstIndex + 1. The root of an empty hierarchy is a leaf of none.
struct BvhNode
{
    float bounds[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t primitiveCount = 0;
    std::uint32_t firstIndex = 0;

    bool isLeaf() const { return primitiveCount > 0; }
    void setBox(const BvhBox &box);
    BvhBox box() const;
};
static_assert(sizeof(BvhNode) == 32, "32-byte nodes");

struct TriangleBvh
{
    std::unique_ptr<BvhNode[]> nodes;
    std::unique_ptr<std::uint64_t[]> primitiveIndices;
    std::uint64_t nodeCount = 0;
};

// Deepest level a build makes; traversals keep a stack of this many entries.
constexpr std::uint64_t kMaxBvhDepth = 64;

struct TriangleBvhBuilder
{
    std::uint64_t spawnThreshold = 1024;
    std::uint64_t maxDepth = kMaxBvhDepth;
    std::uint64_t maxLeafSize = 16;
    float traversalCost = 1.0f;
    TriangleBvh *target = nullptr;

    // Replaces the target's arrays (2n + 1 nodes, n entries) and builds over the boxes and
    // centres of n triangles whose union is globalBox.
    void build(const BvhBox &globalBox, const BvhBox *boxes, const glm::vec3 *centres,
               std::size_t n);
};

// Per triangle its box and centre.
std::pair<std::vector<BvhBox>, std::vector<glm::vec3>>
computeTriangleBoxesAndCentres(const BvhTriangle *triangles, std::size_t n);
// From the empty box; no boxes give the empty box.
BvhBox unionOfBoxes(const BvhBox *boxes, std::size_t n);
// (dx + dy) dz + dx dy of the box's diagonal: infinite for the empty box.
float halfArea(const BvhBox &box);
// 0, then 1 when x is shorter than y, then 2 when the chosen one is shorter than z.
int largestAxis(const BvhBox &box);
// A builder with the standard settings over the triangles into bvh; returns n.
std::size_t buildTriangleBvh(TriangleBvh &bvh, const BvhTriangle *triangles, std::size_t n);

} // namespace fbvh

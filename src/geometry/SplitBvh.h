#pragma once

#include "BvhBox.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

// One box of a triangle in the hierarchy's build: a spatial split clips the
// box at a plane and files the two parts under the same triangle.
struct SplitBvhReference
{
    BvhBox box;
    glm::vec3 centroid{0.0f};
    std::uint32_t triangle = 0;
};

struct SplitBvhNode
{
    BvhBox box;
    // 0 inner node, 1 leaf.
    std::uint32_t kind = 0;
    SplitBvhNode *first = nullptr;
    SplitBvhNode *second = nullptr;
    // Leaf: its range of SplitBvh::triangleIndices.
    std::uint32_t start = 0;
    std::uint32_t count = 0;
};

// A node still to be built: a range of the reference array and where its
// pointer goes.
struct SplitBvhTask
{
    int first = 0;
    int count = 0;
    SplitBvhNode **parentSlot = nullptr;
    BvhBox box;
    BvhBox centroidBox;
    int depth = 0;
};

// Bounding-volume hierarchy over triangle boxes that may split a box at a
// plane and file the parts in different subtrees when that lowers the
// surface-area cost. Leaves hold at most three references; a node budget
// bounds the duplication. Nodes stay where they are once handed out, so the
// hierarchy is read through plain pointers. Build and queries run on the
// calling thread; a built hierarchy may be queried from any thread.
class SplitBvh
{
public:
    SplitBvh();
    SplitBvh(const SplitBvh &) = delete;
    SplitBvh &operator=(const SplitBvh &) = delete;
    ~SplitBvh();

    // Build parameters: constant added to every split cost, object-split
    // bins per axis, depth below which spatial splits are tried, the child
    // overlap (share of the node's surface area) above which they are
    // tried, and the nodes allowed beyond a hierarchy without splits.
    float traversalCost = 1.0f;
    int sahBins = 16;
    int maxSplitDepth = 48;
    float minNodeOverlap = 1e-5f;
    float extraNodeFraction = 0.3f;

    // Box of all triangles; build sets it.
    BvhBox bounds;
    // The leaves' triangles, leaf by leaf; longer than n when references
    // were duplicated.
    std::vector<std::uint32_t> triangleIndices;

    // Builds over n triangle boxes (one per triangle, by index). Throws
    // std::invalid_argument for n < 1, more triangles than the node counts
    // can address, a box that is not finite, or parameters out of range.
    void build(const BvhBox *triangleBoxes, int n);

    // Twelve lines: the parameters, triangle and reference counts, the
    // duplication, the node count beside that of a hierarchy without
    // splits, and the height.
    std::ostream &printStatistics(std::ostream &out) const;

    // Deepest node depth, the root at 0.
    std::uint32_t height() const { return treeHeight; }
    int nodeCount() const { return nodesHandedOut.load(); }
    const SplitBvhNode *root() const { return rootNode; }

    // Node pool: resetNodes drops every node and makes room for size;
    // allocateNode hands out the next one, starting a new block when the
    // current one is used up.
    void resetNodes(int size);
    SplitBvhNode *allocateNode();

    // Triangles whose box touches box (boxesTouch), each once, in ascending
    // order.
    std::vector<std::uint32_t> trianglesInBox(const BvhBox &box) const;
    // Triangles whose box the ray origin + t * direction, 0 <= t <= tMax,
    // meets, each once, in ascending order.
    std::vector<std::uint32_t> trianglesOnRay(const glm::vec3 &origin, const glm::vec3 &direction,
                                              float tMax) const;

private:
    struct Split;
    Split objectSplit(const SplitBvhTask &task) const;
    Split spatialSplit(const SplitBvhTask &task) const;
    void buildTask(SplitBvhTask task, std::vector<SplitBvhTask> &pending);
    template <typename Meets> std::vector<std::uint32_t> collect(const Meets &meets) const;

    std::vector<SplitBvhReference> references;
    // Beside triangleIndices: the (possibly clipped) box of each entry, which
    // the queries test at the leaves.
    std::vector<BvhBox> referenceBoxes;
    long long referenceCount = 0;
    long long referenceBudget = 0;

    std::atomic<int> nodesHandedOut{0};
    int nodeBudget = 0;
    int plainNodeCount = 0;
    std::uint32_t treeHeight = 0;

    std::unique_ptr<SplitBvhNode[]> block;
    int blockSize = 0;
    int blockBase = 0;
    std::vector<std::unique_ptr<SplitBvhNode[]>> retiredBlocks;
    SplitBvhNode *rootNode = nullptr;
};

// True when the ray origin + t * direction, 0 <= t <= tMax, meets the box,
// faces included; a zero direction component asks for the origin to lie
// within the box on that axis. The hierarchy's ray query tests its nodes
// with it.
bool rayMeetsBox(const BvhBox &box, const glm::vec3 &origin, const glm::vec3 &direction,
                 float tMax);
// Where that ray enters the box (0 when it starts inside), or -1 when it
// does not meet it: for visiting boxes nearest first.
float rayBoxEntry(const BvhBox &box, const glm::vec3 &origin, const glm::vec3 &direction,
                  float tMax);

// True when the boxes' ranges meet on every axis, touching included. Plain
// comparisons, so a box inside another never touches what the outer one
// does not.
bool boxesTouch(const BvhBox &a, const BvhBox &b);

// One node of a flattened hierarchy: box corners, then for an inner node
// the indices of its children and marker 0, for a leaf its entry range
// (start, count) and marker 1; a leaf of the top level holds the
// complement of its instance number in the marker's bits instead.
struct FlatBvhNode
{
    float box[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t a = 0;
    std::int32_t b = 0;
    float marker = 0.0f;
};

// Writes the bottom hierarchies one after another in pre-order (leaf ranges
// offset by the entries of the bottoms before), then the top hierarchy over
// the instances, into out; answers the top root's index. Throws
// std::invalid_argument when a hierarchy is not built or the nodes do not
// fit 32-bit indices.
int flattenTwoLevel(const SplitBvh &top, const std::vector<const SplitBvh *> &bottoms,
                    std::size_t instanceCount, std::vector<FlatBvhNode> &out);

#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// One square patch of the voxel preview's level-of-detail quadtree over the
// height grid. Positions and sizes are in grid cells (0.1 mm); the eye given
// to the selection is in millimetres from the preview's display origin. A
// node never reads heights. GUI thread.
namespace voxelpreview {

class Node
{
public:
    // Builds the node and its subtree of `levels` levels (1 for a leaf).
    Node(float scale, int levels, float x, float y, float z, const glm::vec3 &normal);
    virtual ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    // Whether the patch centre (on the patch plane) is nearer than range x 40 cells.
    bool inRange(float range, const glm::vec3 &eye) const;

    // Queues the patches to draw for this frame. `isRoot` marks the call that
    // starts the selection on a tree (level = levels - 1).
    static bool select(Node *node, const std::vector<int> &ranges, int level,
                       const glm::vec3 &eye, std::deque<Node *> &queue, bool isRoot = true);

    // (4^levels - 1) / 3 nodes; levels above kMaxLevels are refused.
    static std::int64_t nodeCount(int levels);
    static constexpr int kMaxLevels = 10;

    std::array<std::unique_ptr<Node>, 4> children;
    glm::vec3 origin{0.0f};
    float scale = 0.0f;
    bool fullResolution = false;
    float range = 0.0f;
    int levels = 1;
    float cellSize = 0.1f;
    glm::vec3 normal{0.0f, 0.0f, 1.0f};
};

} // namespace voxelpreview

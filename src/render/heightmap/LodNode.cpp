/*
 * Builds a quadtree of square patches and picks the ones that together cover the root square for a
 * given eye position. The constructor recurses, halving the side per level; select walks the same
 * tree with a level that indexes ranges and leaves its result in the nodes' range and
 * fullResolution. The queue holds plain pointers into the tree, so the tree must outlive it.
 */
#include "LodNode.h"

#include <glm/geometric.hpp>

#include <stdexcept>

namespace voxelpreview {

Node::Node(float s, int l, float x, float y, float z, const glm::vec3 &n)
    : origin(x, y, z), scale(s), levels(l), normal(n)
{
    // Checked before any child is allocated: ten levels already make (4^10 - 1) / 3 = 349525
    // nodes.
    if (l > kMaxLevels)
        throw std::length_error("quadtree too deep");
    if (l <= 1)
        return;
    const float h = s * 0.5f;
    std::array<glm::vec3, 4> at;
    // The comparison is exact, so a normal off the Y and Z axes leaves the node childless whatever
    // its level count.
    if (n == glm::vec3(0, 1, 0) || n == glm::vec3(0, -1, 0))
        at = {glm::vec3(x, y, z), glm::vec3(x + h, y, z), glm::vec3(x, y, z + h),
              glm::vec3(x + h, y, z + h)};
    else if (n == glm::vec3(0, 0, 1) || n == glm::vec3(0, 0, -1))
        at = {glm::vec3(x, y, z), glm::vec3(x + h, y, z), glm::vec3(x, y + h, z),
              glm::vec3(x + h, y + h, z)};
    else
        return;
    for (int i = 0; i < 4; ++i)
        children[i] = std::make_unique<Node>(h, l - 1, at[i].x, at[i].y, at[i].z, n);
}

Node::~Node()
{
    for (auto &child : children)
        child.reset();
}

std::int64_t Node::nodeCount(int l)
{
    std::int64_t count = 0, layer = 1;
    for (int i = 0; i < l; ++i, layer *= 4)
        count += layer;
    return count;
}

bool Node::inRange(float r, const glm::vec3 &eye) const
{
    const float h = scale * 0.5f;
    glm::vec3 c(origin.x + h, origin.y + h, origin.z + h);
    if (normal == glm::vec3(0, 1, 0))
        c.y = 0.0f;
    else if (normal == glm::vec3(0, -1, 0))
        c.y = origin.y;
    else if (normal == glm::vec3(0, 0, 1))
        c.z = 0.0f;
    else if (normal == glm::vec3(0, 0, -1))
        c.z = origin.z;
    // The eye is converted to cells to match the centre: 5 mm becomes 50. A range of 2 then
    // reaches 80 cells.
    const float d = glm::distance(c, eye / cellSize);
    return d < r * 40.0f;
}

bool Node::select(Node *node, const std::vector<int> &ranges, int level, const glm::vec3 &eye,
                  std::deque<Node *> &queue, bool isRoot)
{
    if (!node || level < 0 || level >= static_cast<int>(ranges.size()))
        return false;
    node->range = static_cast<float>(ranges[static_cast<std::size_t>(level)]);
    if (!node->inRange(node->range, eye)) {
        if (isRoot) {
            queue.push_back(node);
            return true;
        }
        return false;
    }
    const bool leaf = !node->children[0];
    // Testing level 0 first keeps ranges[level - 1] from being read at index -1.
    if (level == 0 || leaf ||
        !node->inRange(static_cast<float>(ranges[static_cast<std::size_t>(level - 1)]), eye)) {
        node->fullResolution = true;
        queue.push_back(node);
        return true;
    }
    for (auto &child : node->children) {
        // The child lies beyond its own range, so it is queued here to leave no hole, with the
        // parent's range replacing the one just stored.
        if (!select(child.get(), ranges, level - 1, eye, queue, false)) {
            child->fullResolution = false;
            child->range = node->range;
            queue.push_back(child.get());
        }
    }
    return true;
}

} // namespace voxelpreview

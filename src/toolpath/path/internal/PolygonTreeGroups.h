#pragma once

// Outer contours with their holes, read from a clipping result tree, ready for filling.

#include <geometry/ClipTypes.h>

#include <glm/vec2.hpp>

#include <vector>

namespace toolpath {

// An outer contour first, then its holes in the tree's child order.
struct PolygonGroup
{
    std::vector<std::vector<glm::dvec2>> polygons;
    unsigned level = 0; // of the outer contour: 1 directly under the root, 3 inside a hole, ...
};

// One group per outer contour (odd level) below node, depth first: a contour's group comes
// before the groups of the islands inside its holes, siblings in child order. Levels count
// every ancestor, so node may be any node of a tree. Walks with its own stack: nesting depth
// is bounded only by memory.
std::vector<PolygonGroup> groupPolygonTree(const Clip::PolyPathD &node);

} // namespace toolpath

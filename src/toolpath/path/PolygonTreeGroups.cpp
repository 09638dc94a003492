/*
 * Flattens a nested polygon tree into groups, each an odd-level polygon followed by its direct
 * children as holes. The depth-first walk keeps its own stack, so deep nesting costs heap rather
 * than call stack, and an outer group precedes the groups nested in it.
 */
#include "internal/PolygonTreeGroups.h"

#include <utility>

namespace toolpath {

namespace {

std::vector<glm::dvec2> pointsOf(const Clip::PathD &path)
{
    std::vector<glm::dvec2> points;
    points.reserve(path.size());
    for (const Clip::PointD &p : path)
        points.emplace_back(p.x, p.y);
    return points;
}

struct Visit
{
    const Clip::PolyPathD *node;
    unsigned level;
    std::size_t nextChild;
};

} // namespace

std::vector<PolygonGroup> groupPolygonTree(const Clip::PolyPathD &node)
{
    std::vector<PolygonGroup> groups;
    std::vector<Visit> stack{{&node, node.Level(), 0}};
    while (!stack.empty()) {
        Visit &top = stack.back();
        if (top.nextChild == top.node->Count()) {
            stack.pop_back();
            continue;
        }
        // The cursor is advanced and the level copied before the push below, which can reallocate
        // the stack and leave top dangling.
        const Clip::PolyPathD &child = *top.node->Child(top.nextChild++);
        const unsigned level = top.level + 1;
        if (level % 2 == 1) {
            PolygonGroup group;
            group.level = level;
            group.polygons.reserve(child.Count() + 1);
            group.polygons.push_back(pointsOf(child.Polygon()));
            for (const auto &hole : child)
                group.polygons.push_back(pointsOf(hole->Polygon()));
            groups.push_back(std::move(group));
        }
        // Even-level nodes are pushed too: a hole at level 2 opens no group, but an island at
        // level 3 inside it does.
        stack.push_back({&child, level, 0});
    }
    return groups;
}

} // namespace toolpath

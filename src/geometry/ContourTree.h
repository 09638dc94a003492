#pragma once

// Which closed contours of a loose set lie inside which: a forest whose roots are the
// outermost contours, their children the contours directly inside them, and so on. Regions
// (one outer boundary with the contours directly inside it) are read off the forest. Plain
// data; re-entrant, one forest per caller.

#include "ClipTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace geometry {

// One contour of the forest. A parent owns its children.
struct ContourNode
{
    std::vector<std::unique_ptr<ContourNode>> children;
    // As given: point order and orientation are kept.
    Clip::PathD polygon;
    // Absolute shoelace area of polygon, 0 below three points.
    float area = 0.0f;
    // 1 on roots and every second level below them (outer boundaries, islands in holes),
    // 0 on the levels between (holes).
    std::uint8_t outerFlag = 0;

    ContourNode() = default;
    explicit ContourNode(Clip::PathD path);
    ContourNode(const ContourNode &) = delete;
    ContourNode &operator=(const ContourNode &) = delete;
    ~ContourNode();

    // Places candidate below the deepest contour of this subtree that holds it whole and
    // takes it (candidate is then null); false, candidate untouched, when this contour
    // does not hold it: larger area, no vertex strictly inside before one clearly outside
    // (vertices on the boundary, or outside it by a hair, tell nothing), or any part of it
    // outside at 0.01 mm.
    bool insert(std::unique_ptr<ContourNode> &candidate);
    // This node gets value, every node below the negation of its parent's.
    void setOuterFlag(std::uint8_t value);
    // Appends, in pre-order, every node of this subtree (this one included) whose outerFlag
    // equals value.
    void collectByOuterFlag(std::vector<const ContourNode *> &list, std::uint8_t value) const;

    // Box of polygon, which turns most candidates away before any point test.
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
};

// Builds the forest of paths into holder.children (cleared first): largest area first, each
// contour below the first root that holds it, the others new roots; flags from 1 at the
// roots. Paths of fewer than three points enclose nothing and are left out. Throws
// GeometryError for a coordinate that is not finite.
void buildContourForest(ContourNode &holder, const Clip::PathsD &paths);

// Appends node, then each child's subtree, in pre-order.
void collectContourNodes(const ContourNode &node, std::vector<const ContourNode *> &list);

// A built forest with the holder kept inside.
class ContourTree
{
public:
    static ContourTree build(const Clip::PathsD &paths);

    const std::vector<std::unique_ptr<ContourNode>> &roots() const { return holder_->children; }
    // Every node whose outerFlag equals outerFlag, root by root in pre-order.
    std::vector<const ContourNode *> collect(std::uint8_t outerFlag) const;
    // For each collected node its polygon followed by those of its direct children: with
    // outerFlag 1 the regions of outer boundaries with their holes.
    std::vector<Clip::PathsD> regions(std::uint8_t outerFlag = 1) const;

private:
    ContourTree();
    std::unique_ptr<ContourNode> holder_;
};

} // namespace geometry

#include "ContourTree.h"

#include "Clipper.h"
#include "GeometryError.h"
#include "mesh/ContourMeasures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace geometry {

namespace {

// Clipping at two decimals snaps to a grid of 1/128 mm; a candidate whose box sticks out
// further than this keeps a part outside after the snap (zero-width spikes aside).
constexpr double kBoxSlack = 0.02;
constexpr int kDifferencePrecision = 2;

bool boxMayHold(const ContourNode &outer, const ContourNode &inner)
{
    return inner.minX >= outer.minX - kBoxSlack && inner.maxX <= outer.maxX + kBoxSlack &&
           inner.minY >= outer.minY - kBoxSlack && inner.maxY <= outer.maxY + kBoxSlack;
}

// Within the clipping grid's slack of one of the polygon's sides.
bool nearBoundary(const Clip::PointD &p, const Clip::PathD &polygon)
{
    const double limit = kBoxSlack * kBoxSlack;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Clip::PointD &a = polygon[j];
        const Clip::PointD &b = polygon[i];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        double t = len2 > 0.0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = a.x + t * ex - p.x, dy = a.y + t * ey - p.y;
        if (dx * dx + dy * dy <= limit)
            return true;
    }
    return false;
}

// The tests of one node alone, without descending.
bool holds(const ContourNode &node, const ContourNode &candidate)
{
    if (candidate.area > node.area || !boxMayHold(node, candidate))
        return false;
    // The first vertex clear of the boundary tells inside from outside: an island that
    // touches its outline, a round one drawn from where it touches say, is still inside,
    // also where the flattening puts that vertex a hair outside. A contour lying wholly on
    // the boundary is the same outline again, not one inside it.
    bool inside = false;
    for (const Clip::PointD &p : candidate.polygon) {
        const Clip::PointInPolygonResult at = Clip::PointInPolygon(p, node.polygon);
        if (at == Clip::PointInPolygonResult::IsInside) {
            inside = true;
            break;
        }
        if (at == Clip::PointInPolygonResult::IsOutside && !nearBoundary(p, node.polygon))
            return false;
    }
    if (!inside)
        return false;
    return Clip::Difference({candidate.polygon}, {node.polygon}, Clip::FillRule::NonZero,
                            kDifferencePrecision)
        .empty();
}

} // namespace

ContourNode::ContourNode(Clip::PathD path) : polygon(std::move(path))
{
    area = static_cast<float>(std::abs(Clip::Area(polygon)));
    if (polygon.empty())
        return;
    minX = maxX = polygon.front().x;
    minY = maxY = polygon.front().y;
    for (const Clip::PointD &p : polygon) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw GeometryError("contour forest: coordinate is not finite (" + std::to_string(p.x) +
                                ", " + std::to_string(p.y) + ")");
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
}

ContourNode::~ContourNode()
{
    // Deep nests would overflow the stack if every level freed the next one recursively.
    std::vector<std::unique_ptr<ContourNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<ContourNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

bool ContourNode::insert(std::unique_ptr<ContourNode> &candidate)
{
    if (!candidate || candidate->polygon.empty() || !holds(*this, *candidate))
        return false;
    // Walk down instead of recursing: nests of thousands of rings stay off the stack.
    ContourNode *node = this;
    for (;;) {
        ContourNode *next = nullptr;
        for (const auto &child : node->children) {
            if (holds(*child, *candidate)) {
                next = child.get();
                break;
            }
        }
        if (!next)
            break;
        node = next;
    }
    node->children.push_back(std::move(candidate));
    return true;
}

void ContourNode::setOuterFlag(std::uint8_t value)
{
    std::vector<std::pair<ContourNode *, std::uint8_t>> pending{{this, value}};
    while (!pending.empty()) {
        auto [node, flag] = pending.back();
        pending.pop_back();
        node->outerFlag = flag;
        const std::uint8_t below = flag ? 0 : 1;
        for (const auto &child : node->children)
            pending.emplace_back(child.get(), below);
    }
}

void ContourNode::collectByOuterFlag(std::vector<const ContourNode *> &list,
                                     std::uint8_t value) const
{
    std::vector<const ContourNode *> pending{this};
    while (!pending.empty()) {
        const ContourNode *node = pending.back();
        pending.pop_back();
        if (node->outerFlag == value)
            list.push_back(node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
}

void collectContourNodes(const ContourNode &node, std::vector<const ContourNode *> &list)
{
    std::vector<const ContourNode *> pending{&node};
    while (!pending.empty()) {
        const ContourNode *current = pending.back();
        pending.pop_back();
        list.push_back(current);
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it)
            pending.push_back(it->get());
    }
}

void buildContourForest(ContourNode &holder, const Clip::PathsD &paths)
{
    holder.children.clear();
    std::vector<std::unique_ptr<ContourNode>> nodes;
    nodes.reserve(paths.size());
    for (const Clip::PathD &path : paths) {
        if (path.size() >= 3)
            nodes.push_back(std::make_unique<ContourNode>(path));
    }
    // Stable, so equal areas keep their input order and the forest is reproducible.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const auto &a, const auto &b) { return ContourNodeAreaGreater()(*a, *b); });
    for (auto &node : nodes) {
        bool placed = false;
        for (const auto &root : holder.children) {
            if (root->insert(node)) {
                placed = true;
                break;
            }
        }
        if (!placed)
            holder.children.push_back(std::move(node));
    }
    for (const auto &root : holder.children)
        root->setOuterFlag(1);
}

ContourTree::ContourTree() : holder_(std::make_unique<ContourNode>()) {}

ContourTree ContourTree::build(const Clip::PathsD &paths)
{
    ContourTree tree;
    buildContourForest(*tree.holder_, paths);
    return tree;
}

std::vector<const ContourNode *> ContourTree::collect(std::uint8_t outerFlag) const
{
    std::vector<const ContourNode *> nodes;
    for (const auto &root : holder_->children)
        root->collectByOuterFlag(nodes, outerFlag);
    return nodes;
}

std::vector<Clip::PathsD> ContourTree::regions(std::uint8_t outerFlag) const
{
    std::vector<Clip::PathsD> result;
    for (const ContourNode *node : collect(outerFlag)) {
        Clip::PathsD region{node->polygon};
        for (const auto &child : node->children)
            region.push_back(child->polygon);
        result.push_back(std::move(region));
    }
    return result;
}

} // namespace geometry

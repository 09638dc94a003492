/*
 * Reads snapshot shapes in a caller's frame and builds new shapes from rings. A point passes
 * through the shape's own matrix first and through toFrame second; contours use contourMatrix, the
 * nesting outline and the end points worldMatrix. regionShape stores the same segment pairs as
 * drawing and as contour, so a made shape can be read like a selected one. The batch functions
 * size their result first and let each index write only its own slot, which keeps the order
 * without locking.
 */
#include "LineShape.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <stdexcept>

namespace cam {

namespace {

// Shapes made on the shared workers this many to a task.
constexpr std::size_t kShapesPerPiece = 64;

} // namespace

bool LineShape::closed() const
{
    // Measured in the shape's own coordinates, before any matrix. A single position counts as
    // closed.
    return !positions.empty() && glm::length(positions.front() - positions.back()) <= 0.001f;
}

toolpath::NestingOutline LineShape::nestingOutline(const glm::mat4 &toFrame) const
{
    if (!lineDrawing || positions.size() <= 2)
        return toolpath::lineSegmentOutline(nullptr, 0, glm::mat4(1.0f), Box3());
    const glm::mat4 toPlane = toFrame * worldMatrix;
    Box3 box;
    // The box is built from the moved points because worldBox lies along the world's axes, not the
    // frame's.
    for (const glm::vec3 &p : positions)
        box.expandByPoint(glm::vec3(toPlane * glm::vec4(p, 1.0f)));
    return toolpath::lineSegmentOutline(positions.data(), positions.size(), toPlane, box);
}

FlaggedContour LineShape::contour(const glm::mat4 &toFrame, Box3 &bounds) const
{
    if (contourPositions.empty())
        return FlaggedContour();
    const glm::mat4 toWork = toFrame * contourMatrix;
    std::vector<glm::dvec2> points;
    points.reserve(contourPositions.size());
    for (const glm::vec3 &v : contourPositions) {
        const glm::vec3 p(toWork * glm::vec4(v, 1.0f));
        // The bounds take all three coordinates while the contour keeps only X and Y. They are
        // only ever grown, so a caller can gather several shapes in one box.
        bounds.expandByPoint(p);
        points.emplace_back(p.x, p.y);
    }
    return FlaggedContour(points);
}

glm::dvec2 LineShape::endPoint(const glm::mat4 &toFrame, bool last) const
{
    if (positions.empty())
        throw std::out_of_range("shape end point: the shape has no positions");
    const glm::vec4 p(last ? positions.back() : positions.front(), 1.0f);
    const glm::vec4 work = toFrame * (worldMatrix * p);
    return {work.x, work.y};
}

std::vector<glm::vec3> closedSegmentPairs(const std::vector<glm::dvec2> &path)
{
    std::vector<glm::vec3> segments;
    if (path.empty())
        return segments;
    segments.reserve(2 * path.size());
    auto point = [](const glm::dvec2 &p) {
        return glm::vec3(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
    };
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        segments.push_back(point(path[i]));
        segments.push_back(point(path[i + 1]));
    }
    // The comparison is exact. A, B, C gets the extra edge C-A, while A, B, C, A already has it;
    // both give six points. A single point gives none.
    if (path.back() != path.front()) {
        segments.push_back(point(path.back()));
        segments.push_back(point(path.front()));
    }
    return segments;
}

LineShape regionShape(const std::vector<glm::dvec2> &ring, const glm::mat4 &toWorld)
{
    LineShape shape;
    shape.positions = closedSegmentPairs(ring);
    shape.worldMatrix = toWorld;
    shape.contourPositions = shape.positions;
    shape.contourMatrix = toWorld;
    for (const glm::vec3 &p : shape.positions)
        shape.worldBox.expandByPoint(glm::vec3(toWorld * glm::vec4(p, 1.0f)));
    return shape;
}

std::vector<LineShape> regionShapes(const std::vector<std::vector<glm::dvec2>> &rings,
                                    const glm::mat4 &toWorld)
{
    // Gathering the indices first fixes each shape's slot before the work is split: rings of 5, 2
    // and 4 points keep 0 and 2, so shapes[1] comes from rings[2].
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (rings[i].size() >= 3)
            kept.push_back(i);
    std::vector<LineShape> shapes(kept.size());
    geometry::eachIndexInPieces(
        geometry::ThreadPool::lasting(), kept.size(), kShapesPerPiece,
        [&](std::size_t k) { shapes[k] = regionShape(rings[kept[k]], toWorld); });
    return shapes;
}

std::vector<FlaggedContour> shapeContours(const std::vector<const LineShape *> &shapes,
                                          const glm::mat4 &toFrame)
{
    std::vector<FlaggedContour> contours(shapes.size());
    geometry::eachIndexInPieces(geometry::ThreadPool::lasting(), shapes.size(), kShapesPerPiece,
                                [&](std::size_t i) {
                                    // Each index has its own box, as one shared by the workers
                                    // would be written from several threads at once.
                                    Box3 bounds;
                                    contours[i] = shapes[i]->contour(toFrame, bounds);
                                });
    return contours;
}

} // namespace cam

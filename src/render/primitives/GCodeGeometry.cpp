#include "GCodeGeometry.h"

#include <utility>

GCodeGeometry::GCodeGeometry()
{
    drawMode = kDrawLines;
}

GCodeGeometry::GCodeGeometry(const std::vector<glm::vec3> &points, std::vector<glm::vec3> colours)
{
    position.setData(points);
    // No normal or uv: the line material draws by colour alone; no indices: the points are
    // drawn in order. The scene file writes the constant ones a toolpath's points have always
    // had (kNormal, kUv, each point's own number).
    color.setData(std::move(colours));
    inOrder = true;
    drawMode = kDrawLines;
    uploadBuffers(false, false);
}

Geometry *GCodeGeometry::clone() const
{
    auto *copy = new GCodeGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

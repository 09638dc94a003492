#include "GCodeGeometry.h"

GCodeGeometry::GCodeGeometry()
{
    drawMode = kDrawLines;
}

GCodeGeometry::GCodeGeometry(const std::vector<glm::vec3> &points,
                             const std::vector<glm::vec3> &colours)
{
    std::vector<std::uint32_t> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    position.setData(points);
    // No normal or uv: the line material draws by colour alone, and the scene file writes
    // the constant ones a toolpath's points have always had (kNormal, kUv).
    color.setData(colours);
    indices.setData(order);
    drawMode = kDrawLines;
    uploadBuffers(false, false);
}

Geometry *GCodeGeometry::clone() const
{
    auto *copy = new GCodeGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

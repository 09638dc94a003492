/*
 * Stores a list of points as lines of a single colour, which setPoints() can replace as a whole
 * later.
 */
#include "AxisGeometry.h"

AxisGeometry::AxisGeometry(const std::vector<glm::vec3> &points, const glm::vec3 &colour)
    : axisColor(colour)
{
    setPoints(points, colour);
}

Geometry *AxisGeometry::clone() const
{
    auto *copy = new AxisGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void AxisGeometry::setPoints(const std::vector<glm::vec3> &points, const glm::vec3 &colour)
{
    axisColor = colour;
    // The indices simply count up, so points pair off as 0-1, 2-3 and so on; a polyline must
    // repeat its inner points.
    std::vector<std::uint32_t> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(0.0f)));
    color.setData(std::vector<glm::vec3>(points.size(), colour));
    indices.setData(order);
    drawMode = kDrawLines;
    upload();
}

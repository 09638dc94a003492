/*
 * Turns a point list into an indexed line geometry with a constant normal.
 */
#include "Line3DGeometry.h"

Line3DGeometry::Line3DGeometry(const std::vector<glm::vec3> &points)
{
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(i);
        // The uv falls from 1 to 0 along every segment: points 2 and 3, segment 1, get (1, 1) and
        // (0, 0).
        uvs.push_back(i % 2 == 0 ? glm::vec2(1.0f) : glm::vec2(0.0f));
    }
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    uv.setData(uvs);
    indices.setData(order);
    drawMode = kDrawLines;
    uploadBuffers(false, false);
}

Geometry *Line3DGeometry::clone() const
{
    auto *copy = new Line3DGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

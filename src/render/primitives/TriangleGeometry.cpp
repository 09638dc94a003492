/*
 * Lists a square and its diagonals as separate line segments at z = 0 and uploads them at
 * construction.
 */
#include "TriangleGeometry.h"

TriangleGeometry::TriangleGeometry(float x, float y, float s)
{
    // The third argument is half the side: x = 10, y = 20, s = 5 spans 5 to 15 in x and 15 to 25
    // in y.
    const float l = x - s, r = x + s, b = y - s, t = y + s;
    // Points go in pairs, one pair per segment: four sides, then two diagonals. Corners are
    // repeated because a line list shares no ends.
    const std::vector<glm::vec3> points = {{l, b, 0}, {l, t, 0}, {l, t, 0}, {r, t, 0},
                                           {r, t, 0}, {r, b, 0}, {r, b, 0}, {l, b, 0},
                                           {l, b, 0}, {r, t, 0}, {l, t, 0}, {r, b, 0}};
    std::vector<std::uint32_t> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(1.0f, 0.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(1.0f, 0.0f)));
    indices.setData(order);
    drawMode = kDrawLines;
    uploadBuffers(false, false);
}

Geometry *TriangleGeometry::clone() const
{
    auto *copy = new TriangleGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

/*
 * Draws a diagonal cross and a circle as one line list of 44 points, built once in the
 * constructor.
 */
#include "DrillGeometry.h"

#include <cmath>

DrillGeometry::DrillGeometry(float r) : radius(r)
{
    // The arms reach the corners of the square around the circle, so at radius 2.5 they end about
    // 3.54 from the centre.
    std::vector<glm::vec3> points = {{-r, -r, 0.0f}, {r, r, 0.0f}, {r, -r, 0.0f}, {-r, r, 0.0f}};
    const auto at = [r](int k) {
        // Nineteen steps make the full turn, so point 19 falls on point 0 and the closing pair has
        // practically no length.
        const float angle = static_cast<float>(k) / 19.0f * 2.0f * 3.14159265f;
        return glm::vec3(r * std::cos(angle), r * std::sin(angle), 0.0f);
    };
    for (int i = 0; i < 20; ++i) {
        points.push_back(at(i));
        points.push_back(at((i + 1) % 20));
    }
    std::vector<std::uint32_t> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(0.0f, 1.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(0.5f)));
    indices.setData(order);
    drawMode = kDrawLines;
    upload();
}

Geometry *DrillGeometry::clone() const
{
    auto *copy = new DrillGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

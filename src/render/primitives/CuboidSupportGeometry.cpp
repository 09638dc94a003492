/*
 * Outlines a support block standing on a point, with its length along a given direction and its
 * height along +Z. build() also stores the frame it used, so the fields match the drawn lines.
 */
#include "internal/CuboidSupportGeometry.h"

#include <glm/geometric.hpp>

CuboidSupportGeometry::CuboidSupportGeometry(const glm::vec3 &p, const glm::vec3 &s, const glm::vec3 &d)
{
    drawMode = kDrawLines;
    build(p, s, d);
}

Geometry *CuboidSupportGeometry::clone() const
{
    auto *copy = new CuboidSupportGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void CuboidSupportGeometry::build(const glm::vec3 &p, const glm::vec3 &sizes, const glm::vec3 &dir)
{
    const float l = sizes.x, w = sizes.y, h = sizes.z;
    const glm::vec3 d = glm::normalize(dir);
    const glm::vec3 u(0.0f, 0.0f, 1.0f);
    // The side axis is the direction turned a quarter turn counterclockwise in XY. dir must
    // therefore have a horizontal part, or there is nothing to normalize.
    const glm::vec3 s = glm::normalize(glm::vec3(-d.y, d.x, 0.0f));
    supportPosition = p;
    size = sizes;
    direction = d;
    up = u;
    sideAxis = s;
    // p is the centre of the base: with dir +X and sizes (4, 2, 3) at the origin, c0 is (-2, 1,
    // 0), c1 is (2, 1, 0) and c2 is (2, 1, 3).
    const glm::vec3 c0 = p + (-l * d + w * s) * 0.5f;
    const glm::vec3 c1 = p + (l * d + w * s) * 0.5f;
    const glm::vec3 c2 = c1 + h * u;
    const glm::vec3 c3 = c0 + h * u;
    const glm::vec3 c4 = p + (-l * d - w * s) * 0.5f;
    const glm::vec3 c5 = p + (l * d - w * s) * 0.5f;
    const glm::vec3 c6 = c5 + h * u;
    const glm::vec3 c7 = c4 + h * u;
    const std::vector<glm::vec3> points = {c0, c1, c1, c2, c2, c3, c0, c3, c4, c5, c5, c6,
                                           c6, c7, c7, c4, c0, c4, c1, c5, c2, c6, c3, c7};
    std::vector<std::uint32_t> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(1.0f, 0.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(1.0f, 0.0f)));
    indices.setData(order);
    uploadBuffers(false, false);
}

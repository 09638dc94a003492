/*
 * Builds the wireframe of a triangular prism: two upright triangles, one on each side of the
 * support direction, joined by three edges. The constructor sets line drawing and calls build,
 * which stores the normalised axes, fills the lists and uploads them.
 */
#include "internal/TriSupportGeometry.h"

#include <glm/geometric.hpp>

TriSupportGeometry::TriSupportGeometry(const glm::vec3 &p, const glm::vec3 &s, const glm::vec3 &d)
{
    drawMode = kDrawLines;
    build(p, s, d);
}

Geometry *TriSupportGeometry::clone() const
{
    auto *copy = new TriSupportGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void TriSupportGeometry::build(const glm::vec3 &p, const glm::vec3 &sizes, const glm::vec3 &dir)
{
    const float l = sizes.x, w = sizes.y, h = sizes.z;
    const glm::vec3 d = glm::normalize(dir);
    const glm::vec3 u(0.0f, 0.0f, 1.0f);
    // Horizontal axis at right angles to d. The direction needs a part in XY, because a vertical
    // one leaves a zero vector to normalise.
    const glm::vec3 s = glm::normalize(glm::vec3(-d.y, d.x, 0.0f));
    supportPosition = p;
    size = sizes;
    direction = d;
    up = u;
    sideAxis = s;
    // Here t0 to t2 form the triangle on the +s side and t3 to t5 the one on the -s side, with t2
    // and t5 the tops. For p = 0, sizes (4, 2, 3) and direction +X, t0 is (-2, 1, 0), t1 (2, 1, 0)
    // and t2 (0, 1, 3).
    const glm::vec3 t0 = p + (-l * d + w * s) * 0.5f;
    const glm::vec3 t1 = p + (l * d + w * s) * 0.5f;
    const glm::vec3 t2 = p + w * s * 0.5f + h * u;
    const glm::vec3 t3 = p + (-l * d - w * s) * 0.5f;
    const glm::vec3 t4 = p + (l * d - w * s) * 0.5f;
    const glm::vec3 t5 = p - w * s * 0.5f + h * u;
    const std::vector<glm::vec3> points = {t0, t1, t0, t2, t1, t2, t3, t4, t3,
                                           t5, t4, t5, t0, t3, t1, t4, t2, t5};
    std::vector<std::uint32_t> order(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    position.setData(points);
    normal.setData(std::vector<glm::vec3>(points.size(), glm::vec3(1.0f, 0.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(points.size(), glm::vec2(1.0f, 0.0f)));
    indices.setData(order);
    uploadBuffers(false, false);
}

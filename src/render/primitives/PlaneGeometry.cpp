/*
 * Builds a four-cornered face with one shared normal and uploads it.
 */
#include "PlaneGeometry.h"

#include <glm/geometric.hpp>

PlaneGeometry::PlaneGeometry(const glm::vec3 &p0, const glm::vec3 &p1, const glm::vec3 &p2,
                             const glm::vec3 &p3)
{
    // p0, p1 and p2 must not lie on one line, or the cross product has no length to normalize. The
    // default square gets +Y.
    const glm::vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
    position.setData({p0, p1, p2, p3});
    normal.setData({n, n, n, n});
    uv.setData({{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
    indices.setData({0, 1, 2, 0, 2, 3});
    drawMode = kDrawTriangles;
    uploadBuffers(false, false);
}

PlaneGeometry::PlaneGeometry()
    : PlaneGeometry(glm::vec3(-1.0f, 0.0f, -1.0f), glm::vec3(-1.0f, 0.0f, 1.0f),
                    glm::vec3(1.0f, 0.0f, 1.0f), glm::vec3(1.0f, 0.0f, -1.0f))
{
}

Geometry *PlaneGeometry::clone() const
{
    auto *copy = new PlaneGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

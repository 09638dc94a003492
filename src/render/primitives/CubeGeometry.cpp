/*
 * Makes a box from eight shared corners, 0 to 3 at a.z and 4 to 7 at b.z.
 */
#include "CubeGeometry.h"

CubeGeometry::CubeGeometry(const glm::vec3 &a, const glm::vec3 &b)
{
    setBox(a, b);
}

Geometry *CubeGeometry::clone() const
{
    auto *copy = new CubeGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void CubeGeometry::setBox(const glm::vec3 &a, const glm::vec3 &b)
{
    position.setData({{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                      {b.x, a.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}});
    normal.setData(std::vector<glm::vec3>(8, glm::vec3(1.0f, 0.0f, 0.0f)));
    uv.setData(std::vector<glm::vec2>(8, glm::vec2(1.0f, 0.0f)));
    // The triangles wind counterclockwise seen from outside when a is the lower corner in x, y and
    // z; swapping a single coordinate turns them inside out.
    indices.setData({0, 2, 1, 2, 0, 3, 1, 7, 4, 7, 1, 2, 7, 3, 6, 3, 7, 2,
                     4, 6, 5, 6, 4, 7, 5, 3, 0, 3, 5, 6, 0, 4, 5, 4, 0, 1});
    upload();
}

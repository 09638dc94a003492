/*
 * Outlines a box by its twelve edges and keeps the bounding box in step with the corners.
 */
#include "internal/CubeLineGeometry.h"

#include <glm/geometric.hpp>

CubeLineGeometry::CubeLineGeometry(const glm::vec3 &a, const glm::vec3 &b)
{
    setBox(a, b);
}

Geometry *CubeLineGeometry::clone() const
{
    auto *copy = new CubeLineGeometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void CubeLineGeometry::setBox(const glm::vec3 &a, const glm::vec3 &b)
{
    boundingBox = Box3::fromPoints(a, b);
    drawMode = kDrawLines;
    const std::vector<glm::vec3> corners = {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                                            {a.x, b.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z},
                                            {b.x, b.y, b.z}, {b.x, b.y, a.z}};
    const glm::vec3 centre = boundingBox.center();
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    for (const glm::vec3 &corner : corners) {
        const glm::vec3 outward = corner - centre;
        // If a equals b the corners coincide with the centre, and normalizing a zero vector would
        // give NaN.
        normals.push_back(glm::length(outward) > 0.0f ? glm::normalize(outward) : outward);
        uvs.emplace_back(corner.x, corner.y);
    }
    position.setData(corners);
    normal.setData(normals);
    uv.setData(uvs);
    // Corners 0 to 3 form the ring at a.x and 4 to 7 the ring at b.x; the last four pairs join
    // corner i to corner i + 4.
    indices.setData({0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7});
    upload();
}

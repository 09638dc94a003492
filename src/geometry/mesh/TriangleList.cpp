#include "TriangleList.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace {

// Rows: the slicing frame's x, y and z axes in the outer frame.
glm::mat3 frameRows(const glm::vec3 &direction)
{
    const float length = glm::length(direction);
    if (!(length > 0.0f))
        return glm::mat3(1.0f);
    const glm::vec3 d = direction / length;
    const glm::vec3 w = glm::length(d - glm::vec3(1.0f, 0.0f, 0.0f)) < 1e-4f
                            ? glm::vec3(0.0f, 1.0f, 0.0f)
                            : glm::vec3(1.0f, 0.0f, 0.0f);
    glm::vec3 u = glm::cross(d, w);
    if (glm::length(u) == 0.0f) // d along -x
        u = glm::cross(d, glm::vec3(0.0f, 1.0f, 0.0f));
    u = glm::normalize(u);
    const glm::vec3 v = glm::normalize(glm::cross(u, d));
    // glm is column-major: build the transpose and transpose it.
    return glm::transpose(glm::mat3(v, u, d));
}

} // namespace

std::vector<glm::vec3> TriangleList::transformCopy(const std::vector<glm::vec3> &points,
                                                   const glm::vec3 &direction)
{
    const glm::mat3 m = frameRows(direction);
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const glm::vec3 &p : points)
        out.push_back(m * p);
    return out;
}

std::vector<glm::vec3> TriangleList::transformInPlace(const std::vector<glm::vec3> &points,
                                                      const glm::vec3 &direction)
{
    // Orthonormal rows: the inverse is the transpose.
    const glm::mat3 m = glm::transpose(frameRows(direction));
    std::vector<glm::vec3> out;
    out.reserve(points.size());
    for (const glm::vec3 &p : points)
        out.push_back(m * p);
    return out;
}

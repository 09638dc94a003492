/*
 * Builds indexed triangle meshes for a cylinder or cone about Z and for a sphere with its poles on
 * Y, both centred on the origin. Vertices are laid out ring by ring or column by column, and the
 * index arithmetic relies on exactly that order. The revolved mesh gets its normals from its
 * finished triangles through computeVertexNormals, while the sphere stores them as it adds each
 * vertex.
 */
#include "PrimitiveMeshes.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace toolpath {

namespace {

void addVertex(PrimitiveMeshData &mesh, const glm::vec3 &p, const glm::vec2 &uv)
{
    mesh.positions.push_back(p);
    mesh.uvs.push_back(uv);
}

void addTriangle(PrimitiveMeshData &mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

} // namespace

// Sums the unit normals of the triangles at each vertex and normalises the sum, so a small
// triangle weighs as much as a large one. Existing normals are replaced. A vertex used by no
// triangle with an area keeps a zero normal.
void computeVertexNormals(PrimitiveMeshData &mesh)
{
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f));
    const std::size_t count = mesh.positions.size();
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // Triangles pointing past the vertex list are skipped, since the lines below index
        // positions and normals unchecked.
        if (a >= count || b >= count || c >= count)
            continue;
        const glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a],
                                       mesh.positions[c] - mesh.positions[a]);
        const float length = glm::length(n);
        // A triangle of no area has no direction to give (the tip ring of a cone).
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        mesh.normals[a] += n / length;
        mesh.normals[b] += n / length;
        mesh.normals[c] += n / length;
    }
    for (glm::vec3 &n : mesh.normals) {
        const float length = glm::length(n);
        if (length > 0.0f && std::isfinite(length))
            n /= length;
    }
}

PrimitiveMeshData buildRevolvedMesh(float baseRadius, float topRadius, float height,
                                    std::int32_t sectors, std::int32_t stacks, bool)
{
    PrimitiveMeshData mesh;
    if (sectors < 1 || stacks < 1)
        return mesh;
    const float step = 2.0f * float(std::acos(-1.0)) / float(sectors);
    std::vector<glm::vec2> unit;
    unit.reserve(std::size_t(sectors) + 1);
    // One direction more than there are sectors: the last repeats the first, so the seam has two
    // vertices in one place, with u = 0 and u = 1.
    for (std::int32_t j = 0; j <= sectors; ++j)
        unit.emplace_back(std::cos(float(j) * step), std::sin(float(j) * step));

    for (std::int32_t i = 0; i <= stacks; ++i) {
        const float t = float(i) / float(stacks);
        const float r = baseRadius + (topRadius - baseRadius) * t;
        const float z = t * height - 0.5f * height;
        for (std::int32_t j = 0; j <= sectors; ++j)
            addVertex(mesh, glm::vec3(r * unit[j].x, r * unit[j].y, z),
                      glm::vec2(float(j) / float(sectors), 1.0f - t));
    }
    // The caps get vertices of their own, so their flat normals do not blend with those of the
    // wall. With 4 sectors and 1 stack the wall takes 0 to 9, the bottom centre is 10 with its rim
    // at 11 to 14, and the top centre is 15 with its rim at 16 to 19.
    const auto bottom = std::uint32_t(mesh.positions.size());
    addVertex(mesh, glm::vec3(0.0f, 0.0f, -0.5f * height), glm::vec2(0.5f));
    for (std::int32_t j = 0; j < sectors; ++j)
        addVertex(mesh, glm::vec3(baseRadius * unit[j].x, baseRadius * unit[j].y, -0.5f * height),
                  glm::vec2(0.5f - 0.5f * unit[j].x, 0.5f - 0.5f * unit[j].y));
    const auto top = std::uint32_t(mesh.positions.size());
    addVertex(mesh, glm::vec3(0.0f, 0.0f, 0.5f * height), glm::vec2(0.5f));
    for (std::int32_t j = 0; j < sectors; ++j)
        addVertex(mesh, glm::vec3(topRadius * unit[j].x, topRadius * unit[j].y, 0.5f * height),
                  glm::vec2(0.5f + 0.5f * unit[j].x, 0.5f - 0.5f * unit[j].y));

    const auto ring = std::uint32_t(sectors) + 1;
    for (std::uint32_t i = 0; i < std::uint32_t(stacks); ++i) {
        for (std::uint32_t j = 0; j < std::uint32_t(sectors); ++j) {
            const std::uint32_t k1 = i * ring + j;
            const std::uint32_t k2 = k1 + ring;
            // Counter-clockwise seen from outside, so that the computed normals point away from
            // the axis.
            addTriangle(mesh, k1, k1 + 1, k2);
            addTriangle(mesh, k2, k1 + 1, k2 + 1);
        }
    }
    for (std::uint32_t j = 0; j < std::uint32_t(sectors); ++j) {
        // A cap rim has no doubled seam vertex, so the last sector has to return to the first rim
        // vertex. The bottom lists the next vertex before the current one and the top the reverse,
        // which turns their normals down and up.
        const bool last = j + 1 == std::uint32_t(sectors);
        addTriangle(mesh, bottom, last ? bottom + 1 : bottom + 2 + j, bottom + 1 + j);
    }
    for (std::uint32_t j = 0; j < std::uint32_t(sectors); ++j) {
        const bool last = j + 1 == std::uint32_t(sectors);
        addTriangle(mesh, top, top + 1 + j, last ? top + 1 : top + 2 + j);
    }
    computeVertexNormals(mesh);
    return mesh;
}

PrimitiveMeshData buildSphereMesh(float radius, std::uint32_t slices, std::uint32_t stacks)
{
    PrimitiveMeshData mesh;
    // Also keeps the divisions by slices and stacks below from dividing by zero.
    if (slices < 1 || stacks < 1)
        return mesh;
    for (std::uint32_t i = 0; i <= slices; ++i) {
        const float u = float(i) / float(slices);
        const float theta = (u + u) * 3.1415927f;
        for (std::uint32_t k = 0; k <= stacks; ++k) {
            const float v = float(k) / float(stacks);
            const float phi = v * 3.1415927f;
            const glm::vec3 direction(std::cos(theta) * std::sin(phi), std::cos(phi),
                                      std::sin(theta) * std::sin(phi));
            addVertex(mesh, direction * radius, glm::vec2(u, v));
            // Unit normals, as every other builder gives them.
            mesh.normals.push_back(glm::normalize(direction));
        }
    }
    // Vertices run from pole to pole within a slice, so adding column steps to the same height on
    // the next slice. With 2 stacks column is 3, and vertex 1 has vertex 4 beside it.
    const std::uint32_t column = stacks + 1;
    for (std::uint32_t i = 0; i < slices; ++i) {
        for (std::uint32_t k = 0; k < stacks; ++k) {
            // At the poles one triangle of each quad has no area, as each slice has its own vertex
            // there; the normals do not depend on the triangles and stay valid.
            const std::uint32_t n = i * column + k;
            // Wound so that they look outwards, as the normals do.
            addTriangle(mesh, n, n + column, n + 1);
            addTriangle(mesh, n + column, n + column + 1, n + 1);
        }
    }
    return mesh;
}

} // namespace toolpath

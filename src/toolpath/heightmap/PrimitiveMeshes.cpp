#include "PrimitiveMeshes.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace toolpath {

namespace {

struct TableVertex
{
    glm::vec3 t;
    glm::vec2 uv;
};

// Two triangles a face, each counter-clockwise from outside; + is 0.5, - is -0.5.
constexpr float P = 0.5f;
constexpr float M = -0.5f;
const TableVertex kBoxTable[36] = {
    {{M, M, M}, {0, 0}}, {{P, P, M}, {1, 1}}, {{P, M, M}, {1, 0}},
    {{P, P, M}, {1, 1}}, {{M, M, M}, {0, 0}}, {{M, P, M}, {0, 1}},
    {{M, M, P}, {0, 0}}, {{P, M, P}, {1, 0}}, {{P, P, P}, {1, 1}},
    {{P, P, P}, {1, 1}}, {{M, P, P}, {0, 1}}, {{M, M, P}, {0, 0}},
    {{M, P, P}, {1, 0}}, {{M, P, M}, {1, 1}}, {{M, M, M}, {0, 1}},
    {{M, M, M}, {0, 1}}, {{M, M, P}, {0, 0}}, {{M, P, P}, {1, 0}},
    {{P, P, P}, {1, 0}}, {{P, M, M}, {0, 1}}, {{P, P, M}, {1, 1}},
    {{P, M, M}, {0, 1}}, {{P, P, P}, {1, 0}}, {{P, M, P}, {0, 0}},
    {{M, M, M}, {0, 1}}, {{P, M, M}, {1, 1}}, {{P, M, P}, {1, 0}},
    {{P, M, P}, {1, 0}}, {{M, M, P}, {0, 0}}, {{M, M, M}, {0, 1}},
    {{M, P, M}, {0, 1}}, {{P, P, P}, {1, 0}}, {{P, P, M}, {1, 1}},
    {{P, P, P}, {1, 0}}, {{M, P, M}, {0, 1}}, {{M, P, P}, {0, 0}},
};

// The table's y is the pyramid's height (z), its z the depth (y).
const TableVertex kPyramidTable[16] = {
    {{0, 1, 0}, {0.5f, 1}}, {{-1, -1, 1}, {0, 0}},  {{1, -1, 1}, {1, 0}},
    {{0, 1, 0}, {0.5f, 1}}, {{1, -1, 1}, {0, 0}},   {{1, -1, -1}, {1, 0}},
    {{0, 1, 0}, {0.5f, 1}}, {{1, -1, -1}, {0, 0}},  {{-1, -1, -1}, {1, 0}},
    {{0, 1, 0}, {0.5f, 1}}, {{-1, -1, -1}, {0, 0}}, {{-1, -1, 1}, {1, 0}},
    {{-1, -1, 1}, {0, 0}},  {{1, -1, 1}, {1, 0}},   {{1, -1, -1}, {1, 1}},
    {{-1, -1, -1}, {0, 1}},
};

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

void makeSequentialIndices(PrimitiveMeshData &mesh)
{
    mesh.indices.resize(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.indices.size(); ++i)
        mesh.indices[i] = std::uint32_t(i);
}

void computeVertexNormals(PrimitiveMeshData &mesh)
{
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f));
    const std::size_t count = mesh.positions.size();
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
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

PrimitiveMeshData buildBoxMesh(float sx, float sy, float sz)
{
    PrimitiveMeshData mesh;
    for (const TableVertex &v : kBoxTable)
        addVertex(mesh, glm::vec3(sx * v.t.x, sy * v.t.y, sz * v.t.z), v.uv);
    makeSequentialIndices(mesh);
    computeVertexNormals(mesh);
    return mesh;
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
            addTriangle(mesh, k1, k1 + 1, k2);
            addTriangle(mesh, k2, k1 + 1, k2 + 1);
        }
    }
    for (std::uint32_t j = 0; j < std::uint32_t(sectors); ++j) {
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

PrimitiveMeshData buildPyramidMesh(float sx, float sy, float sz)
{
    PrimitiveMeshData mesh;
    for (const TableVertex &v : kPyramidTable)
        addVertex(mesh, glm::vec3(sx * v.t.x, sy * v.t.z, sz * v.t.y), v.uv);
    // Storing the table's y as z mirrors it, which turns its side triangles inside out: they
    // are wound back so that every face, base included, looks outwards.
    for (std::uint32_t i = 0; i < 12; i += 3)
        addTriangle(mesh, i, i + 2, i + 1);
    addTriangle(mesh, 12, 13, 14);
    addTriangle(mesh, 12, 14, 15);
    computeVertexNormals(mesh);
    return mesh;
}

PrimitiveMeshData buildSphereMesh(float radius, std::uint32_t slices, std::uint32_t stacks)
{
    PrimitiveMeshData mesh;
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
    const std::uint32_t column = stacks + 1;
    for (std::uint32_t i = 0; i < slices; ++i) {
        for (std::uint32_t k = 0; k < stacks; ++k) {
            const std::uint32_t n = i * column + k;
            // Wound so that they look outwards, as the normals do.
            addTriangle(mesh, n, n + column, n + 1);
            addTriangle(mesh, n + column, n + column + 1, n + 1);
        }
    }
    return mesh;
}

PrimitiveMeshData buildArrowMesh(float radius, float length, std::int32_t segments)
{
    const float head = std::min(0.4f * length, 2.0f * radius);
    PrimitiveMeshData arrow = buildRevolvedMesh(0.0f, radius, head, segments, 1, true);
    for (glm::vec3 &p : arrow.positions)
        p.z += 0.5f * head - 0.5f * length;
    PrimitiveMeshData shaft =
        buildRevolvedMesh(0.5f * radius, 0.5f * radius, length - head, segments, 1, true);
    const auto base = std::uint32_t(arrow.positions.size());
    for (glm::vec3 &p : shaft.positions)
        p.z += 0.5f * length - 0.5f * (length - head);
    arrow.positions.insert(arrow.positions.end(), shaft.positions.begin(), shaft.positions.end());
    arrow.normals.insert(arrow.normals.end(), shaft.normals.begin(), shaft.normals.end());
    arrow.uvs.insert(arrow.uvs.end(), shaft.uvs.begin(), shaft.uvs.end());
    for (std::uint32_t i : shaft.indices)
        arrow.indices.push_back(base + i);
    return arrow;
}

} // namespace toolpath

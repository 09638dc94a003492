/*
 * Builds the meshes and sample points that the kernel and routine tests work on. The sphere and
 * the box are computed, the other meshes are read from STL files, and a file that does not exist
 * gives an empty mesh instead of an error. The grid is laid over triangle records, so a mesh has
 * to be turned into those records before it can be sampled.
 */
#include "MeshFixtures.h"

#include <import/mesh/StlFile.h>

#include <support/TestData.h>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fenrik::test {

MeshData sphereMesh(float radius, int slices, int stacks, glm::vec3 centre)
{
    MeshData mesh;
    const float pi = 3.14159265358979f;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = pi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j < slices; ++j) {
            const float theta = 2.0f * pi * static_cast<float>(j) / static_cast<float>(slices);
            mesh.positions.push_back(centre + radius * glm::vec3(std::sin(phi) * std::cos(theta),
                                                                 std::sin(phi) * std::sin(theta),
                                                                 std::cos(phi)));
        }
    }
    // Wraps j so that the last slice reuses the first column and the seam closes without doubled
    // positions: with 48 slices, at(0, 48) is 0. The ring index i needs no wrap because there are
    // stacks + 1 rings.
    const auto at = [slices](int i, int j) {
        return static_cast<std::uint32_t>(i * slices + (j % slices));
    };
    // A pole is a whole ring of vertices at practically one spot, so one of the two triangles in
    // each cell beside a pole has next to no area. Code fed with this mesh has to cope with such
    // slivers.
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

MeshData boxMesh(glm::vec3 lo, glm::vec3 hi)
{
    MeshData mesh;
    // Bits 0, 1 and 2 of the corner number choose hi over lo for x, y and z. Corner 5 is (hi.x,
    // lo.y, hi.z), and the index table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        mesh.positions.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                    (i & 4) ? hi.z : lo.z);
    // Two triangles per face, corners counter-clockwise from outside.
    mesh.indices = {0, 2, 3, 0, 3, 1,  // bottom (-z)
                    4, 5, 7, 4, 7, 6,  // top (+z)
                    0, 1, 5, 0, 5, 4,  // front (-y)
                    2, 6, 7, 2, 7, 3,  // back (+y)
                    0, 4, 6, 0, 6, 2,  // left (-x)
                    1, 3, 7, 1, 7, 5}; // right (+x)
    return mesh;
}

MeshData joined(const MeshData &a, const MeshData &b)
{
    MeshData mesh = a;
    // The indices of b count from its own first position, so they move up by the size of a:
    // joining two boxes turns corner 3 of the second into 11. Positions that coincide are not
    // merged.
    const auto offset = static_cast<std::uint32_t>(a.positions.size());
    mesh.positions.insert(mesh.positions.end(), b.positions.begin(), b.positions.end());
    for (const std::uint32_t i : b.indices)
        mesh.indices.push_back(i + offset);
    return mesh;
}

MeshData systemStl(const QString &path)
{
    MeshData mesh;
    if (QFileInfo::exists(path))
        loadStl(path, mesh);
    return mesh;
}

std::vector<NamedMesh> realMeshes()
{
    std::vector<NamedMesh> meshes;
    MeshData block;
    loadStl(testDataPath(QStringLiteral("render/step_block.stl")), block);
    // Meshes without indices are left out, so a caller can loop over the result without handling
    // empty ones.
    if (!block.indices.empty())
        meshes.push_back({QStringLiteral("step_block.stl"), block});
    for (const char *name : {"shape.stl", "sh1.stl"}) {
        MeshData mesh = systemStl(QStringLiteral("/usr/share/opencascade/data/stl/") + name);
        if (!mesh.indices.empty())
            meshes.push_back({QString::fromLatin1(name), std::move(mesh)});
    }
    return meshes;
}

std::vector<simulation::Point_CL> gridOver(const std::vector<simulation::Triangle_CL> &triangles,
                                           int count, float margin)
{
    // The bounds start inverted so that the first corner replaces both. The list must therefore
    // hold at least one triangle.
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-lo[0], -lo[1]};
    for (const simulation::Triangle_CL &t : triangles) {
        for (const simulation::Point_CL &p : {t.a, t.b, t.c}) {
            lo[0] = std::min(lo[0], p.x);
            lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x);
            hi[1] = std::max(hi[1], p.y);
        }
    }
    std::vector<simulation::Point_CL> points;
    // count points span count - 1 steps, so count must be at least 2. A box 10 wide with margin 2
    // and 12 points gives steps of 14 / 11, about 1.27. Point (i, j) lands at index i * count + j.
    const float stepX = (hi[0] - lo[0] + 2.0f * margin) / static_cast<float>(count - 1);
    const float stepY = (hi[1] - lo[1] + 2.0f * margin) / static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            points.push_back({lo[0] - margin + static_cast<float>(j) * stepX,
                              lo[1] - margin + static_cast<float>(i) * stepY, 0.0f});
    return points;
}

} // namespace fenrik::test

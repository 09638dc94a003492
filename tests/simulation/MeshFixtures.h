#pragma once

// Small meshes the simulation tests build their cases from.

#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/PlaneSlicing.h>

#include <glm/vec3.hpp>

#include <algorithm>
#include <cstdint>

namespace simulation_fixtures {

inline SliceTriangle sliceTriangle(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    SliceTriangle t;
    t.corner0 = a;
    t.corner1 = b;
    t.corner2 = c;
    t.zMin = std::min({a.z, b.z, c.z});
    t.zMax = std::max({a.z, b.z, c.z});
    return t;
}

// Appends a closed box from lo to hi, counter-clockwise seen from outside: the bottom's two
// triangles first, then top, front (-y), back (+y), left (-x) and right (+x).
inline void addBox(MeshData &mesh, const glm::vec3 &lo, const glm::vec3 &hi)
{
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (int i = 0; i < 8; ++i)
        mesh.positions.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                  (i & 4) ? hi.z : lo.z});
    const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads)
        for (std::uint32_t k : {q[0], q[1], q[2], q[0], q[2], q[3]})
            mesh.indices.push_back(base + k);
}

inline MeshData boxMesh(const glm::vec3 &lo, const glm::vec3 &hi)
{
    MeshData mesh;
    addBox(mesh, lo, hi);
    return mesh;
}

} // namespace simulation_fixtures

/*
 * Copies a triangle MeshData into the planner's own mesh, checking its shape first and then each
 * index, and leaving out triangles with a non-finite corner.
 */
#include "PlannerMesh.h"

#include <geometry/mesh/MeshData.h>

#include <cmath>
#include <stdexcept>

namespace fouraxis {

PlannerMesh plannerMeshFromMeshData(const MeshData &mesh)
{
    if (mesh.isLines())
        throw std::invalid_argument("A line mesh has no triangles");
    if (mesh.indices.size() % 3 != 0)
        throw std::invalid_argument("Mesh index count is not a multiple of three");
    PlannerMesh out;
    out.vertices.reserve(mesh.positions.size());
    for (const glm::vec3 &p : mesh.positions)
        out.vertices.push_back({p.x, p.y, p.z});
    // An upper bound, since triangles may be dropped below. The multiple-of-three test keeps i + 2
    // inside the list: 12 indices give i = 0, 3, 6 and 9.
    out.triangles.reserve(mesh.indices.size() / 3);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        MeshTriangle t;
        bool finite = true;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t index = mesh.indices[i + static_cast<std::size_t>(c)];
            if (index >= mesh.positions.size())
                throw std::invalid_argument("Mesh index " + std::to_string(index) +
                                            " is out of range");
            const glm::vec3 &p = mesh.positions[index];
            t.corners[static_cast<std::size_t>(c)] = {p.x, p.y, p.z};
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
        // Decided after all three corners, so a bad index still throws in a triangle that would be
        // dropped.
        if (finite)
            out.triangles.push_back(t);
    }
    return out;
}

} // namespace fouraxis

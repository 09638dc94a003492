/*
 * Turns an indexed mesh into a flat list of corner triples, copying the positions so the list does
 * not depend on the mesh afterwards.
 */
#include "meshkernels/KernelRecords.h"

namespace simulation {

std::vector<Triangle_CL> trianglesOf(const MeshData &mesh)
{
    std::vector<Triangle_CL> triangles;
    if (mesh.isLines())
        return triangles;
    const std::size_t count = mesh.positions.size();
    const auto point = [&mesh](std::uint32_t index) {
        const glm::vec3 &p = mesh.positions[index];
        return Point_CL{p.x, p.y, p.z};
    };
    triangles.reserve(mesh.indices.size() / 3);
    // Stops before an incomplete last triple: of 7 indices, the seventh is ignored.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i];
        const std::uint32_t b = mesh.indices[i + 1];
        const std::uint32_t c = mesh.indices[i + 2];
        // Must precede the calls to point, which indexes positions without a check.
        if (a >= count || b >= count || c >= count)
            continue;
        triangles.push_back({point(a), point(b), point(c)});
    }
    return triangles;
}

} // namespace simulation

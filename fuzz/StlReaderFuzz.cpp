// The STL reader on any bytes, binary and text: what it answers is a
// well-formed triangle list of finite corners, or a refusal.

#include "FuzzInvariant.h"

#include <import/mesh/StlReader.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

// Hands the whole input to readStl in one call and holds the mesh to the returned reason: a
// failure must leave positions and indices empty, while a success goes through the index, corner
// and normal checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"stl reader"};
    MeshData mesh;
    const StlReadFailure why = readStl(reinterpret_cast<const char *>(data), size, mesh);
    if (why != StlReadFailure::None) {
        check(mesh.positions.empty() && mesh.indices.empty(), "a refusal kept a mesh");
        return 0;
    }
    // An accepted mesh with no triangles passes, since 0 % 3 is 0 and the loops below have nothing
    // to visit.
    check(mesh.indices.size() % 3 == 0, "indices are not whole triangles");
    check(mesh.normals.size() == mesh.positions.size(), "a normal per corner is missing");
    for (const std::uint32_t i : mesh.indices)
        check(i < mesh.positions.size(), "an index past the corners");
    for (const glm::vec3 &p : mesh.positions)
        check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
              "a corner is no finite number");
    for (const glm::vec3 &n : mesh.normals) {
        const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // Zero is allowed as a normal without direction; a NaN or infinite length fails both
        // comparisons, so non-finite normals need no isfinite test.
        check(l == 0.0f || std::fabs(l - 1.0f) < 1e-3f, "a normal is neither unit nor zero");
    }
    return 0;
}

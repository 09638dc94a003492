#pragma once

// Meshes and independent measures for the simplifier tests: a closed bumpy ball, a flat grid,
// the enclosed volume, and brute-force point-to-surface distances.

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace SimplifierTest {

struct IndexedMesh
{
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles; // three per triangle
    std::size_t triangleCount() const { return triangles.size() / 3; }
};

// A closed ball of radius about `radius` around `centre`, with shallow bumps, outward facing:
// 2 * around * (rings - 1) triangles sharing their vertices.
IndexedMesh bumpyBall(int rings, int around, float radius = 50.0f,
                      glm::vec3 centre = glm::vec3(0.0f));
// A flat square grid in z = 0 of cells x cells squares of side 1, two triangles each, facing +z.
IndexedMesh flatGrid(int cells);
// The same triangles with equal corners joined, as an STL file's facets need.
IndexedMesh weld(const std::vector<glm::vec3> &positions,
                 const std::vector<std::uint32_t> &indices);

// Whether every edge is shared by exactly two triangles, once in each direction.
bool isClosed(const IndexedMesh &mesh);
// Volume enclosed by a closed, outward-facing mesh.
double enclosedVolume(const IndexedMesh &mesh);
// Distance from p to the nearest triangle of the mesh, by trying every triangle.
double distanceToSurface(const glm::dvec3 &p, const IndexedMesh &mesh);
// The largest distanceToSurface of every `stride`-th vertex of `from` to `to`.
double largestDistance(const IndexedMesh &from, const IndexedMesh &to, std::size_t stride = 1);

} // namespace SimplifierTest

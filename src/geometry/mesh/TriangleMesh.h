#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <vector>

// A plain indexed triangle mesh, positions in millimetres: what the mesh services (welded
// selections, convex hulls, silhouettes, simplification) take and return. An empty result
// has both lists empty. Any thread.
struct TriangleMesh
{
    // Three indices into vertices, in corner order.
    using Triangle = std::array<std::uint32_t, 3>;

    std::vector<glm::vec3> vertices;
    std::vector<Triangle> triangles;

    bool isEmpty() const { return vertices.empty() && triangles.empty(); }
};

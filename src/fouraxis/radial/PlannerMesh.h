#pragma once

#include <array>
#include <vector>

struct MeshData;

namespace fouraxis {

// One triangle of the four-axis work: three corners of single-precision x, y, z in
// millimetres, by value (no reference into a vertex list).
struct MeshTriangle
{
    std::array<std::array<float, 3>, 3> corners{};
};

// The planner's triangle mesh. The vertex list serves bounding computations; slicing and the
// collision geometry read only the triangles.
struct PlannerMesh
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<MeshTriangle> triangles;
};

// The triangles of a triangle MeshData, in index order; a line mesh, an index out of range or
// a trailing partial triangle throws std::invalid_argument. Non-finite corners are dropped
// with their triangle, so no query ever sees a NaN.
PlannerMesh plannerMeshFromMeshData(const MeshData &mesh);

} // namespace fouraxis

#pragma once

// Small indexed triangle meshes of simple solids, centred on the origin of their own frame:
// the scene's markers, the GPU previews' tool stand-ins and the workbench's probes.

#include <geometry/mesh/MeshData.h>

#include <cstdint>

namespace toolpath {

// Positions, one unit normal and one texture coordinate (uvs) per position, and a triangle
// list, every triangle counter-clockwise seen from outside.
using PrimitiveMeshData = MeshData;

// Counts below 1 give an empty mesh; sizes are taken as given.
// Axis z from -height/2 (base radius) to +height/2 (top radius), both ends capped; the side has
// a seam of two vertex columns (u = 0 and u = 1). The flag is not read.
PrimitiveMeshData buildRevolvedMesh(float baseRadius, float topRadius, float height,
                                    std::int32_t sectors, std::int32_t stacks, bool smooth = true);
// UV sphere with its poles on +-y.
PrimitiveMeshData buildSphereMesh(float radius, std::uint32_t slices, std::uint32_t stacks);

// Each vertex normal is the normalised sum of the unit normals of its triangles; triangles of
// no area add nothing, and a vertex only they touch keeps a zero normal.
void computeVertexNormals(PrimitiveMeshData &mesh);

} // namespace toolpath

#pragma once

// The mesh visitors through which the GPU height-map and voxel previews gather the triangles
// of scene meshes: each is a callable on one mesh that does its work on the mesh's geometry
// (none: nothing) and then calls itself on each child in order, depth first. The caller makes
// one per gathering, calls it on every mesh of its list and then reads the containers it
// passed by reference, which must outlive the visitor. GUI thread (they read scene meshes).

#include <geometry/mesh/HalfEdgeMesh.h>
#include <geometry/mesh/MeshGather.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <vector>

class Mesh;

namespace slicer {

using MeshVisitor = std::function<void(Mesh *)>;

// Flat faces facing direction, by height, from separate triangles in the meshes' own
// coordinates.
MeshVisitor collectFlatHeightAreas(glm::vec3 direction, geometry::FlatHeightMap &heights);
// Triangles in world coordinates, zOffset added to every z.
MeshVisitor collectWorldTriangles(float zOffset, std::vector<geometry::WorldTriangle> &triangles);
MeshVisitor collectTriangleNormals(std::vector<geometry::TriangleNormal> &normals);
// Heights of vertical faces in world coordinates.
MeshVisitor collectWallHeights(geometry::WallHeightSet &heights);
MeshVisitor collectTriangleRecords(std::vector<geometry::TriangleRecord> &records);
// Faces of every mesh moved by transform times the mesh's world matrix into faces; vertices
// weld within one mesh only. A mesh whose index list is bad throws GeometryError after the
// meshes before it were added.
MeshVisitor buildHalfEdgeFaces(glm::mat4 transform, geometry::HalfEdgeMesh &faces);

} // namespace slicer

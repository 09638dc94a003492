#pragma once

#include "LayerPaths.h"
#include "SmallGeometry.h"

#include <geometry/ClipTypes.h>
#include <geometry/mesh/HalfEdgeMesh.h>
#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/PlaneSlicing.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace simulation {

// Mesh and path routines for exploring part geometry. Plain values, any thread.

// For every corner of every triangle (three points a triangle, in order), the triangles whose
// box touches the box of half-size 1 around it, ascending. On the OpenCL device in batches of
// 200 points (the device tests every point against every triangle) or on the host twin, which
// looks the boxes up in a hierarchy; both give the same lists. A device that cannot run it
// falls back to the twin with one log line.
std::vector<std::vector<int>> nearTrianglesPerVertex(const std::vector<SliceTriangle> &triangles);
// The host twin alone.
std::vector<std::vector<int>> nearTrianglesPerVertexHost(
    const std::vector<SliceTriangle> &triangles);

// Distinct vertices and the index list that refers to them.
struct WeldedVertices
{
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
};

// Welds vertices within 0.001 of each other on x, y and z (each joins the earliest vertex it is
// that close to). The distinct vertices come sorted by x, then y, then z; every index is
// replaced by that of its vertex. Indices past the vertex list are left out.
WeldedVertices weldVertices(const std::vector<glm::vec3> &vertices,
                            const std::vector<std::uint32_t> &indices);

// Every outer path grown by distance (round joins) and simplified (0.05 mm), at the z of the
// first point of the first path, keeping its source's flags. Paths without the outer flag are
// left out.
std::vector<LayerPath> offsetOuterPaths(const std::vector<LayerPath> &paths, double distance);

// The z levels of up-facing flat faces (unit normal z above 0.999) whose summed weight (twice
// their area) at one level exceeds 2, ascending. Faces count at the z of their first corner;
// levels within 0.001 are one.
std::vector<float> horizontalFaceLevels(const std::vector<const MeshData *> &meshes);

// A mesh placed in the world: positions times world give world coordinates.
struct PlacedMesh
{
    const MeshData *mesh = nullptr;
    glm::mat4 world{1.0f};
};

// The half-edge faces of the meshes in the frame of an axis node whose world matrix is
// axisWorld (corners moved by inverse(axisWorld) * world), each mesh welded on its own.
geometry::HalfEdgeMesh collectMeshFaces(const std::vector<PlacedMesh> &meshes,
                                        const glm::mat4 &axisWorld);

// The faces that lie on each plane, by plane index: the face normal within 0.999 (absolute
// dot product) of the plane's, and the start of its first half-edge less than 1 from the plane.
// A face goes to the first plane it lies on; planes without faces have no entry.
std::map<int, std::vector<const geometry::HalfEdgeFace *>>
groupFacesByPlane(const geometry::HalfEdgeMesh &mesh, const std::vector<ReferencePlane> &planes);

// True when every corner (x and y) lies inside or on the outer boundary (region[0]) and
// strictly inside none of the holes (the others); an empty region holds nothing.
bool triangleInsideRegion(const Clip::PathsD &region, const SliceTriangle &triangle);

// Appends to `out` the faces across the edges of `face` (found through the opposite half-edge
// among the outgoing half-edges of each edge's end), then walks on from each of them with the
// budget lowered by one more per neighbour. A face is appended once; a face already walked
// with at least the same budget is not walked again, so the walk stays linear in the faces it
// reaches.
void gatherAdjacentFaces(const geometry::HalfEdgeFace &face, int budget,
                         std::vector<const geometry::HalfEdgeFace *> &out);

} // namespace simulation

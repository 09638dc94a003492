#pragma once

#include "../ClipTypes.h"
#include "MeshData.h"
#include "MeshSlicer.h"
#include "TriangleMesh.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class JobContext;

// A right-handed orthonormal frame (u, v, direction) for projecting along direction: a point
// P lands at (P . u, P . v) in the plane across it.
struct ProjectionBasis
{
    glm::dvec3 u{1.0, 0.0, 0.0};
    glm::dvec3 v{0.0, 1.0, 0.0};
    glm::dvec3 direction{0.0, 0.0, 1.0};
};

// Services on plain triangle meshes: a welded mesh of the selected models, convex hulls,
// display meshes, silhouettes along a direction and a text dump. Stateless; every operation
// may run on any thread at once with any other. Bad arguments throw std::invalid_argument,
// failures of the hull or clipping libraries GeometryError (a std::runtime_error).
class GeometryHelper
{
public:
    // Lattice point of a position: each coordinate times 100000, rounded half away from zero.
    using WeldKey = std::array<std::int64_t, 3>;

    // The triangles of the meshes in list order (the caller lists the selected models and
    // their descendants in traversal order; null and line meshes are skipped), in world
    // coordinates, with corners on one 1e-5 mm lattice point welded into one vertex (the
    // first position to reach it is kept). Triangles that weld to fewer than three distinct
    // vertices, refer past the positions or have a corner that is not finite are dropped.
    static TriangleMesh collectSelectedTriangles(const std::vector<SliceMesh> &meshes);

    // Convex hull of the points: only hull vertices, in hull order, and triangles turning
    // counter-clockwise seen from outside (normals point away from the hull). Fewer than four
    // points give the empty mesh; points all in one plane throw GeometryError with the hull
    // library's message, a point that is not finite std::invalid_argument.
    static TriangleMesh convexHull(const std::vector<glm::vec3> &points);
    // Minimum x, y, z then maximum x, y, z of the hull's vertices; all 0 without a hull.
    // Throws as convexHull.
    static std::array<float, 6> convexHullBounds(const std::vector<glm::vec3> &points);

    // The mesh as a triangle MeshData the view can draw: area-weighted vertex normals
    // ((0, 1, 0) where they cancel or no triangle meets the vertex) and zero texture
    // coordinates. Empty when either list of the mesh is empty.
    static MeshData toMesh(const TriangleMesh &mesh);

    // All three indices below the vertex count and pairwise different, and the corners span
    // an area: |(b - a) x (c - a)|^2 > 1e-12 in single precision.
    static bool isValidTriangle(const TriangleMesh &mesh, const TriangleMesh::Triangle &triangle);
    // Coordinates past the int64 range take its ends; a NaN coordinate gives 0.
    static WeldKey quantizePoint(const glm::vec3 &point);

    // The mesh reduced to about ratio (clamped to 0.01..1) of the given triangles, which the
    // caller takes from the mesh itself; only the mesh's vertices are read.
    static TriangleMesh simplify(const TriangleMesh &mesh,
                                 const std::vector<TriangleMesh::Triangle> &triangles,
                                 float ratio);

    // Writes the mesh as text lines ("v x y z", then "f a b c" with 1-based indices), numbers
    // as printf's "%g" in any locale. The file replaces path only once it is complete and is
    // readable by its owner alone. False with an English reason in error when it cannot be
    // written; an existing file is then kept.
    static bool writeTriangleMesh(const TriangleMesh &mesh, const std::string &path,
                                  std::string *error = nullptr);

    // The frame for projecting along direction; (0, 0, 1) gives u = x, v = y. Throws
    // std::invalid_argument for a direction of length 1e-9 or less.
    static ProjectionBasis projectionBasis(const glm::vec3 &direction);
    static glm::dvec2 projectPoint(const ProjectionBasis &basis, const glm::vec3 &point);

    // The outline of the mesh seen along direction, in the (u, v) coordinates of its
    // projectionBasis, on a 1e-4 mm lattice and simplified by 0.01 mm. Outer boundaries run
    // counter-clockwise, holes clockwise; depths (when given) receives the nesting depth of
    // each path: 0 outer, 1 hole, 2 island in a hole and so on. Pieces of 1e-6 mm² or less are
    // left out. An empty mesh gives nothing without looking at direction.
    //
    // The triangles are merged in groups of about 500 on up to threads threads (0: the
    // parallel runtime's default); the result does not depend on the count. job, when
    // given, receives progress and may cancel (JobCancelled is thrown). Throws
    // std::invalid_argument from projectionBasis and GeometryError for coordinates too
    // large for the lattice.
    static Clip::PathsD projectSilhouette(const TriangleMesh &mesh, const glm::vec3 &direction,
                                          std::vector<std::int32_t> *depths = nullptr,
                                          JobContext *job = nullptr, int threads = 0);
};

#pragma once

#include "KernelRecords.h"

#include <geometry/mesh/HalfEdgeMesh.h>
#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/PlaneSlicing.h>

#include <array>
#include <vector>

namespace simulation {

// How sharply a triangle mesh curves at its vertices: at every welded vertex a quadric height
// function a u^2 + b u w + c w^2 is fitted over the neighbouring vertices in the vertex's
// tangent frame. A concave sphere of radius R gives mean m = 1/(2R), a concave cylinder
// 1/(4R); convex vertices give m < 0. Lengths in millimetres. Any thread.

// The triangles of the meshes as records, positions as stored (no transform); line meshes and
// triangles with an index past the positions are left out.
std::vector<SliceTriangle> meshTriangleRecords(const std::vector<const MeshData *> &meshes);

// Welds the corners (x and y within 0.001, z exact) into a half-edge mesh, one face per record.
geometry::HalfEdgeMesh buildHalfEdgeMesh(const std::vector<SliceTriangle> &records);

// Least squares for (a, b, c) over rows (u^2, u w, w^2) and right-hand sides h, through the
// normal equations and Cramer's rule in double. False when |det| < 1e-12 or the counts differ.
bool solveQuadricLeastSquares(const std::vector<std::array<double, 3>> &rows,
                              const std::vector<double> &rhs, std::array<double, 3> &coefficients);

// The fit at v: false for fewer than three neighbours, no vertex normal (all adjacent faces
// vertical) or a singular system; otherwise mean = (a + c) / 2 and d = a c - b^2 / 4.
bool vertexQuadricCurvature(const geometry::HalfEdgeVertex &v, float &mean, float &d);

// 1/m of every vertex whose fit succeeds with 0.01 < m < 10, smallest first.
std::vector<float> vertexCurvatureRadii(const std::vector<SliceTriangle> &records);

// The smallest concave rounding radius of the meshes, -1 when there is none below 20.
float verticalRoundCornerRadius(const std::vector<const MeshData *> &meshes);

// Per-vertex mean and Gaussian (4 a c - b^2) curvature of the device fit, in single precision,
// in the vertex order of buildHalfEdgeMesh. A vertex without a fit holds NaN in both.
struct VertexCurvature
{
    std::vector<glm::vec3> positions;
    std::vector<float> mean;
    std::vector<float> gauss;
};

// The device input of one vertex: its outgoing neighbours with their faces' unit normals and
// absolute projected areas (at most kNearInfoCapacity - 1 of them, in creation order), then
// the vertex itself as a last near point.
NearInfo_CL nearInfoOf(const geometry::HalfEdgeVertex &v);

// The C++ twin of the kernel calcVertexCurvature: the same float arithmetic for one vertex.
// False (outputs untouched) when the fit has no solution.
bool vertexCurvatureTwin(const Point_CL &point, const NearInfo_CL &near, float &mean,
                         float &gauss);

// The fit of every vertex on the OpenCL device, or on the host twin when no device is usable
// (FENRIK_OPENCL=off, no device, a failed build or allocation: one log line).
VertexCurvature vertexCurvatureOpenCl(const std::vector<SliceTriangle> &records);
// The same on the host twin only.
VertexCurvature vertexCurvatureHost(const std::vector<SliceTriangle> &records);

// Text of the kernel calcVertexCurvature; built after meshKernelCommonSource().
const char *vertexCurvatureKernelSource();

} // namespace simulation

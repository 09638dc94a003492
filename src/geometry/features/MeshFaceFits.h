#pragma once

// Surface fits of the faces of a face-numbered triangle mesh: the per-face sums, the small
// numeric routines, and the plane, cylinder, cone, sphere and torus fits that class a face.
// Plain values in doubles, model units (mm); any thread.

#include "../mesh/FaceRecord.h"

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace features {

// The sums of one mesh face over its non-degenerate triangles.
struct FaceAccumulator
{
    std::set<std::uint32_t> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    double area = 0.0;
    glm::dvec3 areaMoment{0.0};
    glm::dvec3 crossSum{0.0};
    glm::dmat3 normalScatter{0.0};

    // Adds the triangle of vertex indices a, b, c; false (nothing added) when degenerate.
    bool add(std::uint32_t a, std::uint32_t b, std::uint32_t c,
             const std::vector<glm::vec3> &positions);
};

// The unit eigenvector of the smallest eigenvalue of a symmetric matrix; false when it does
// not converge or is not finite.
bool smallestEigenvector(const glm::dmat3 &m, glm::dvec3 &out);
// The three unit eigenvectors, by ascending eigenvalue; zeros when the solve fails.
std::array<glm::dvec3, 3> eigenvectors3(const glm::dmat3 &m);
// Least squares of rows x = rhs by SVD; false without rows, with fewer rows than columns or
// a solution that is not finite.
bool solveLeastSquares(const std::vector<std::vector<double>> &rows, const std::vector<double> &rhs,
                       std::vector<double> &solution);
// d crossed with the coordinate axis of its smallest component, normalised.
glm::dvec3 perpendicularUnit(const glm::dvec3 &d);
// Whether a fit's largest and RMS errors stay within 0.001 and 0.0005 of size, or tolerance.
bool acceptFit(double maxError, double sumSquares, std::size_t count, double size,
               double tolerance);

struct CylinderFit
{
    double mse = 0.0;
    double maxError = 0.0;
    double radius = 0.0;
    glm::dvec3 axis{0.0};
    glm::dvec3 centre{0.0};
};

// The algebraic circle fit of the points seen along axis.
CylinderFit fitCylinderAroundAxis(const std::vector<glm::dvec3> &points, const glm::dvec3 &axis);
// Levenberg-Marquardt on the axis direction of fit.
void refineCylinderAxis(const std::vector<glm::dvec3> &points, CylinderFit &fit);

// Cone fit with the axis from the normals' spread (or the hint); q are the face points less
// their mean m, s their scale. Writes record only when accepted.
bool fitConeFromNormals(FaceRecord &record, const FaceAccumulator &acc,
                        const std::vector<glm::dvec3> &q, const glm::dvec3 &m, double s,
                        const glm::dvec3 *hint);
// Cone from a general quadric, then sphere, then torus; writes record with the first accepted.
// normals (unit, one per point) give small patches of large tori a second start.
void fitQuadricSurfaces(FaceRecord &record, const std::vector<glm::dvec3> &q, const glm::dvec3 &m,
                        const std::vector<glm::dvec3> *normals = nullptr);

// The record of one face: plane, cylinder, cone, sphere, torus or freeform with parameters.
FaceRecord classifyMeshFace(std::int32_t id, const FaceAccumulator &acc,
                            const std::vector<glm::vec3> &positions);

// Sets facesInward and, for cylinders and cones, angularSpan from the face's triangles.
void finishFaceRecord(FaceRecord &record, const FaceAccumulator &acc,
                      const std::vector<glm::vec3> &positions);
// The angle the triangles cover round the record's axis, at most 2 pi.
double angularCoverage(const std::vector<std::array<std::uint32_t, 3>> &triangles,
                       const std::vector<glm::vec3> &positions, const FaceRecord &record);

} // namespace features

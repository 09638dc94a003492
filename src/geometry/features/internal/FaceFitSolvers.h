#pragma once

// The small solves the face fits of MeshFaceFits share: Eigen stays in this header and the fits' files.

#include <Eigen/Dense>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <limits>

namespace features {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

inline glm::dvec3 unit(const glm::dvec3 &v)
{
    return v / glm::length(v);
}

inline Eigen::Matrix3d toEigen(const glm::dmat3 &m)
{
    Eigen::Matrix3d e;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            e(r, c) = m[c][r];
    return e;
}

// Symmetric eigen solve, ascending eigenvalues.
inline bool eigenSymmetric(const glm::dmat3 &m, Eigen::Vector3d &values, Eigen::Matrix3d &vectors)
{
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(toEigen(m));
    if (solver.info() != Eigen::Success)
        return false;
    values = solver.eigenvalues();
    vectors = solver.eigenvectors();
    return values.allFinite() && vectors.allFinite();
}

inline glm::dvec3 column(const Eigen::Matrix3d &v, int i)
{
    return glm::dvec3(v(0, i), v(1, i), v(2, i));
}

} // namespace features

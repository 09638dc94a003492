/*
 * Picks a rotation axis for a mesh and moves the mesh into a frame built around it.
 * chooseRotationAxis scores evenly spread directions against the triangles, rotationToAxis turns
 * one direction onto another, and transformMeshToPlanningFrame applies such a rotation and reports
 * the shift it added. Rotations are stored column by column, and rotate and rotationToAxis must
 * agree on that layout. A planned point is the rotated point plus the translation, in that order.
 */
#include "internal/PlanningFrame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace fouraxis::radial {

namespace {

// Falls back to +Z for a zero vector. The negated test also sends a NaN length there, so callers
// get a usable direction and no division by zero.
Vec3f normalized(const Vec3f &a)
{
    const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (!(l > 0.0f))
        return {0.0f, 0.0f, 1.0f};
    return {a[0] / l, a[1] / l, a[2] / l};
}

Vec3f cross(const Vec3f &a, const Vec3f &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace

// Entries 0 to 2 of r are the first column, so the x component of the result uses r[0], r[3] and
// r[6]. Reading r row by row would apply the inverse rotation.
Vec3f rotate(const Rotation3f &r, const Vec3f &p)
{
    return {r[0] * p[0] + r[3] * p[1] + r[6] * p[2], r[1] * p[0] + r[4] * p[1] + r[7] * p[2],
            r[2] * p[0] + r[5] * p[1] + r[8] * p[2]};
}

// Tries n directions and keeps the one with the most surface area running alongside it. A face
// parallel to the direction counts with its full area and a face square to it counts nothing.
// Without usable triangles all scores are 0 and the first direction wins, whereas n <= 0 gives +Z.
Vec3f chooseRotationAxis(const PlannerMesh &mesh, std::int32_t n)
{
    if (n <= 0)
        return {0.0f, 0.0f, 1.0f};
    std::vector<Vec3f> dirs(static_cast<std::size_t>(n));
    std::vector<double> scores(static_cast<std::size_t>(n), 0.0);
#pragma omp parallel for schedule(static)
    // Each iteration writes just its own slot in dirs and scores, so no lock is needed and the
    // choice does not depend on thread timing.
    for (std::int32_t i = 0; i < n; ++i) {
        // The directions spiral over the upper half sphere at evenly spaced heights: n = 4 gives z
        // = 0.125, 0.375, 0.625 and 0.875. Half a sphere is enough because the score takes |dot|,
        // which is equal for d and -d.
        const float z = (float(i) + 0.5f) / float(n);
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float th = float(i) * 2.39996314f;
        const Vec3f d{r * std::cos(th), r * std::sin(th), z};
        double score = 0.0;
        for (const MeshTriangle &t : mesh.triangles) {
            const auto &c0 = t.corners[0], &c1 = t.corners[1], &c2 = t.corners[2];
            const Vec3f c = cross({c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]},
                                  {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]});
            const float l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            // Skips slivers and NaN corners, whose normal direction would come from a division by
            // almost nothing.
            if (!(l > 1e-12f))
                continue;
            const float dot = (c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / l;
            // l is twice the triangle's area. A triangle of area 2 whose normal is at 60 degrees
            // to d adds 2 * (1 - 0.5) = 1.
            score += double(l * 0.5f) * double(1.0f - std::fabs(dot));
        }
        dirs[std::size_t(i)] = d;
        scores[std::size_t(i)] = score;
    }
    double best = -INFINITY;
    Vec3f axis{0.0f, 0.0f, 1.0f};
    // The strict comparison keeps the lowest index on a tie, and a NaN score cannot win.
    for (std::size_t i = 0; i < dirs.size(); ++i)
        if (scores[i] > best) {
            best = scores[i];
            axis = dirs[i];
        }
    return axis;
}

// Returns the rotation that carries aIn's direction onto bIn's, built from a unit axis k and an
// angle. From X to Y, k is Z and the angle 90 degrees, so column 0 becomes (0, 1, 0), the image of
// X. Neither input needs unit length.
Rotation3f rotationToAxis(const Vec3f &aIn, const Vec3f &bIn)
{
    const Vec3f a = normalized(aIn);
    const Vec3f b = normalized(bIn);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN.
    const float x = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0f, 1.0f);
    Vec3f k;
    float angle;
    if (x > 0.999999f) {
        // Nearly parallel: acos loses the angle here, and the identity would leave a tilt of up
        // to 0.08 degrees; the sine from the cross product keeps it exact.
        const Vec3f c = cross(a, b);
        const float sine = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (!(sine > 1e-12f))
            return {1, 0, 0, 0, 1, 0, 0, 0, 1};
        k = {c[0] / sine, c[1] / sine, c[2] / sine};
        angle = std::atan2(sine, x);
    } else if (x < -0.999999f) {
        // For opposite vectors cross(a, b) vanishes, so a half turn about some axis perpendicular
        // to a is used. The helper vector switches to Y once a lies close to X, which keeps this
        // cross product well away from zero.
        const Vec3f aux = std::fabs(a[0]) < 0.9f ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0};
        k = normalized(cross(a, aux));
        angle = 3.14159265358979f;
    } else {
        k = normalized(cross(a, b));
        angle = std::acos(x);
    }
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // Column by column: column j is the image of the j-th unit vector.
    Rotation3f r;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            float v = t * k[std::size_t(i)] * k[std::size_t(j)] + (i == j ? c : 0.0f);
            // [k]x: entry (i, j) of the cross-product matrix.
            if (i == 0 && j == 1)
                v += -s * k[2];
            if (i == 0 && j == 2)
                v += s * k[1];
            if (i == 1 && j == 0)
                v += s * k[2];
            if (i == 1 && j == 2)
                v += -s * k[0];
            if (i == 2 && j == 0)
                v += -s * k[1];
            if (i == 2 && j == 1)
                v += s * k[0];
            r[std::size_t(j * 3 + i)] = v;
        }
    return r;
}

// Rotates the mesh, then shifts it so that its bounding box is centred on the Z axis and its
// lowest vertex lies at z = 0. The shift is handed back through translation.
PlannerMesh transformMeshToPlanningFrame(const PlannerMesh &mesh, const Rotation3f &rotation,
                                         Vec3f &translation)
{
    PlannerMesh out;
    out.vertices.reserve(mesh.vertices.size());
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const auto &v : mesh.vertices) {
        const Vec3f p = rotate(rotation, v);
        for (std::size_t i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
        out.vertices.push_back(p);
    }
    // With x from 2 to 10 and z from -5 to 15 the shift is -6 in x and 5 in z. An empty vertex
    // list leaves lo and hi at their FLT_MAX start values, hence the separate zero case.
    translation = mesh.vertices.empty()
                      ? Vec3f{0.0f, 0.0f, 0.0f}
                      : Vec3f{-(hi[0] + lo[0]) / 2.0f, -(hi[1] + lo[1]) / 2.0f, -lo[2]};
    for (auto &v : out.vertices)
        for (std::size_t i = 0; i < 3; ++i)
            v[i] += translation[i];
    out.triangles.reserve(mesh.triangles.size());
    // Triangles carry their own corner copies, so they need the same rotation and shift as the
    // vertices. Their corners take no part in the bounds.
    for (const MeshTriangle &t : mesh.triangles) {
        MeshTriangle m;
        for (std::size_t c = 0; c < 3; ++c) {
            const Vec3f p = rotate(rotation, t.corners[c]);
            for (std::size_t i = 0; i < 3; ++i)
                m.corners[c][i] = p[i] + translation[i];
        }
        out.triangles.push_back(m);
    }
    return out;
}

} // namespace fouraxis::radial

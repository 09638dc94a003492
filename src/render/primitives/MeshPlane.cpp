/*
 * Takes a plane from the first three corners of a mesh, checks the remaining corners against it,
 * and gives the angle between two such planes in degrees. Positions are used as the geometry
 * stores them, without the mesh's matrix.
 */
#include "internal/MeshPlane.h"

#include "Geometry.h"
#include "Mesh.h"

#include <glm/geometric.hpp>

#include <cmath>

float signedDistance(const FrustumPlane &plane, const glm::vec3 &p)
{
    return glm::dot(p - plane.point, plane.normal);
}

// The result is in radians, from 0 to pi, and needs unit normals. Direction counts: planes facing
// opposite ways give pi, not 0.
float angleBetween(const FrustumPlane &a, const FrustumPlane &b)
{
    return std::acos(glm::dot(a.normal, b.normal));
}

MeshPlane planeOfMesh(const Mesh *mesh, float tolerance)
{
    MeshPlane out;
    if (!mesh || !mesh->geometry)
        return out;
    const std::vector<glm::vec3> &pos = mesh->geometry->position.values;
    const std::vector<std::uint32_t> &idx = mesh->geometry->indices.values;
    std::vector<glm::vec3> points;
    if (!idx.empty()) {
        // Corners are expanded in index order with repeats kept: a quad indexed 0 1 2 0 2 3 gives
        // six points, and the first three define the plane.
        for (std::uint32_t i : idx) {
            // An index beyond the positions makes no plane.
            if (i >= pos.size())
                return out;
            points.push_back(pos[i]);
        }
    } else {
        points = pos;
    }
    if (points.size() < 3)
        return out;
    const FrustumPlane plane = FrustumPlane::through(points[0], points[1], points[2]);
    for (std::size_t i = 3; i < points.size(); ++i)
        if (signedDistance(plane, points[i]) > tolerance)
            return out;
    out.plane = plane;
    out.planar = true;
    return out;
}

MeshPlaneAngle angleBetweenMeshPlanes(const Mesh *a, const Mesh *b)
{
    const MeshPlane pa = planeOfMesh(a, 0.001f);
    if (!pa.planar)
        return {};
    const MeshPlane pb = planeOfMesh(b, 0.001f);
    if (!pb.planar)
        return {};
    // The factor is 180 / pi: normals with a dot product of 0.5 give 1.0472 radians, so 60
    // degrees.
    return {angleBetween(pa.plane, pb.plane) * 57.29578f, true};
}

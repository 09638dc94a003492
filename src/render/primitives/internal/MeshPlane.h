#pragma once

#include "../../core/Camera.h"

class Mesh;

// The plane of a flat mesh, and angles between flat meshes.
struct MeshPlane
{
    FrustumPlane plane{glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
    bool planar = false;
};

struct MeshPlaneAngle
{
    float degrees = 0.0f;
    bool valid = false;
};

float signedDistance(const FrustumPlane &plane, const glm::vec3 &p);
// Radians; the dot product is not clamped, so nearly equal normals may give NaN.
float angleBetween(const FrustumPlane &a, const FrustumPlane &b);
// The plane of the first triangle; planar unless a later vertex lies more
// than the tolerance above it (vertices below it do not count).
MeshPlane planeOfMesh(const Mesh *mesh, float tolerance);
MeshPlaneAngle angleBetweenMeshPlanes(const Mesh *a, const Mesh *b);

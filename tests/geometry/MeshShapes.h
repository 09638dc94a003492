#pragma once

// Generated triangle meshes for the mesh service tests: closed, outward-turning, with shared
// vertices, so silhouettes, hulls and welds have an answer to compare with.

#include <geometry/mesh/TriangleMesh.h>

#include <glm/vec3.hpp>

namespace GeometryTest {

// Axis-aligned box from lo to hi: 8 vertices, 12 triangles.
TriangleMesh boxMesh(const glm::vec3 &lo, const glm::vec3 &hi);
// Torus lying flat around the z axis through centre: ring radius R, tube radius r, ringSteps
// segments around z (the first at +x), tubeSteps around the tube (the first on the outside).
TriangleMesh torusMesh(const glm::vec3 &centre, float R, float r, int ringSteps, int tubeSteps);
// Sphere of slices around z and stacks from pole to pole.
TriangleMesh sphereMesh(const glm::vec3 &centre, float radius, int slices, int stacks);
// Appends part's vertices and triangles (renumbered) to mesh.
void appendMesh(TriangleMesh &mesh, const TriangleMesh &part);

} // namespace GeometryTest

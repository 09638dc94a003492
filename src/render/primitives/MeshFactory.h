#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

class GridMesh;
class Mesh;

// Ready-to-draw meshes made in one call. Each returns a new mesh the caller
// owns (null where stated), not added to any scene, named by its id. No GL
// context is needed: buffers and programs are made at the first draw.

Mesh *makeMarkerMesh(const glm::vec3 &p, float halfSize);
Mesh *makeBoxOutlineMesh(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &colour);
Mesh *makeBoxLineMesh(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &colour);
// An unusable radius (not finite or below 1e-7) becomes 10.
Mesh *makeCircleMesh(const glm::vec2 &centre, float r);
Mesh *makeEllipseMesh(const glm::vec2 &centre, float rx, float ry);
Mesh *makeRectMesh(const glm::vec2 &centre, float width, float height);
// Null when the radius exceeds half the smaller side.
Mesh *makeRoundedRectMesh(const glm::vec2 &centre, float width, float height, float radius);
Mesh *makeCornerRoundedRectMesh(const glm::vec2 &centre, float width, float height, float topLeft,
                                float topRight, float bottomRight, float bottomLeft);
Mesh *makeCuboidSupportMesh(const glm::vec3 &p, const glm::vec3 &size, const glm::vec3 &direction);
Mesh *makeTriSupportMesh(const glm::vec3 &p, const glm::vec3 &size, const glm::vec3 &direction);
Mesh *makeSphereMesh(const glm::vec3 &p, float radius);
// The ground box "grid" between corners a and b: grey box edges without the
// face diagonals, the edges of faces turned away from the camera left out.
GridMesh *makeGridMesh(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &colour);
// The measuring grid over rect (xmin, xmax, zmin, zmax) at y = -h; see
// RulerGeomertry.
Mesh *makeRulerMesh(const glm::vec4 &rect, float h);

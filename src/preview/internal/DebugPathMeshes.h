#pragma once

// Debug line meshes of several 2D polylines at once.

#include <geometry/Polyline.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

class Mesh;
class Scene;

namespace preview {

// One makeDebugPathMesh per polyline, in order, its points at z 0; polylines below two
// points make none. Returns the meshes made, which the scene holds. GUI thread.
std::vector<Mesh *> makeDebugPathMeshes(Scene &scene, const Polylines &polylines,
                                        const glm::mat4 &transform, const glm::vec3 &colour,
                                        bool closed);

} // namespace preview

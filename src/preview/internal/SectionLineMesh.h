#pragma once

// Closed line meshes of work-frame rings: the section and region meshes that the area slicer
// and the builder's slice regions hand around.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

class Mesh;
class Scene;

namespace preview {

inline constexpr const char *kSectionMeshName = "tempmesh";

// The pairs (p[i], p[i+1 mod n]) at height z narrowed to float, so the last vertex repeats the
// first; empty for no points.
std::vector<glm::vec3> closedLineList(const std::vector<glm::dvec2> &ring, float z);
// A "tempmesh" line mesh (kind 2) of the ring at height z, placed in the frame of the scene's
// current coordinate node (as it is without one) and not added to the scene: the caller owns
// it. Needs no GL context.
std::unique_ptr<Mesh> sectionLineMesh(Scene *scene, const std::vector<glm::dvec2> &ring, float z,
                                      const glm::vec3 &vertexColour,
                                      const glm::vec3 &materialColour);

} // namespace preview

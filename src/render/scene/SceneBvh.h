#pragma once

#include <memory>
#include <vector>

class Mesh;
class Scene;

namespace simulation::BVHImp {
class BVH;
}

// A triangle BVH over the meshes' triangles, in list order, in the frame of the scene's current
// coordinate node (the work coordinate system), whatever the meshes' own transforms: each
// vertex goes through inverse(node world) x (mesh world). Meshes without a triangle geometry
// add nothing. Null for an empty list, and null with a log line when the scene has no current
// coordinate node. Throws std::out_of_range for a geometry index past its positions. GUI
// thread; the BVH itself may then be queried on any thread.
std::shared_ptr<simulation::BVHImp::BVH> buildMeshBvh(Scene &scene,
                                                      const std::vector<Mesh *> &meshes);

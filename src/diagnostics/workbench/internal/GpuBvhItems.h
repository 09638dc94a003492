#pragma once

#include <vector>

class Mesh;
class Scene;

namespace simulation::BVHImp {
enum class QueryPath;
}

// The Image menu's OpenCL BVH items on the selected meshes.
namespace workbench {

// "test gpu bvh array": the distance straight down from z 100000 at x, y 0 onto the meshes,
// asked of their BVH on the OpenCL device (its host twin where the device is not usable); -1
// for a miss. False without a BVH (no meshes, no coordinate node). `side`: which side answered.
bool gpuBvhRayDistance(Scene &scene, const std::vector<Mesh *> &meshes, float &distance,
                       simulation::BVHImp::QueryPath *side = nullptr);
// "test gpu bvh depthmap": the meshes' depth map of that many rays from the device, as the BVH's
// map query lays it out; empty without a BVH.
inline constexpr unsigned kGpuDepthMapWidth = 1000;
inline constexpr unsigned kGpuDepthMapHeight = 3000;
std::vector<float> gpuBvhDepthMap(Scene &scene, const std::vector<Mesh *> &meshes,
                                  simulation::BVHImp::QueryPath *side = nullptr);

} // namespace workbench

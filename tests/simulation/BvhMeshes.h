#pragma once

// Meshes for the BVH tests and benchmark: installed sample parts read when present
// (BvhMeshes.cpp), and generated ones (BvhShapes.cpp, which the benchmark builds alone).

#include <compute/bvh/Bvh.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bvhtest {

// A triangle mesh as the BVH takes it: x, y, z per vertex and three indices per triangle.
struct FlatMesh
{
    std::string name;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t triangleCount() const { return indices.size() / 3; }
};

// The STL file read through the STL reader, or nothing when it is not there. A file that is
// there but does not read fails the calling test.
std::optional<FlatMesh> readStlMesh(const std::string &path);

// The repository's own STL meshes and the installed sample parts that are present, the larger
// samples only when `withLarge`.
std::vector<FlatMesh> realMeshes(bool withLarge);

// A height field over [0, cells] x [0, cells] of 2 x cells^2 triangles: ridges and bumps with
// flat steps, so rays meet slopes, plateaus and vertical-ish flanks.
FlatMesh reliefMesh(int cells);

// A ball end of the radius sampled on (2k + 1)^2 cells: the height of the ball above its
// lowest point, negative outside the circle; the centre offset is the radius.
simulation::BVHImp::ToolMap ballToolMap(float radius, int k, float startHeight);

// Walls across x at x = 2^i, i = -120 .. 62, each 2^(i/2) tall and wide: SAH peels a few walls
// off the far end per level, so an uncapped build goes about 40 levels deep, past the device's
// stack of 32.
FlatMesh deepWalls();
// Rays along the walls (+x from x = 0, and -x from beyond the last wall).
std::vector<simulation::BVHImp::RayInput> raysAlongTheWalls();

} // namespace bvhtest

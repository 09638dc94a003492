#pragma once

#include <cstdint>
#include <vector>

namespace tridexel {

// One vertex of a preview mesh: position and unit normal, millimetres.
struct TriDexelVertex
{
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
};

// Every tri-dexel preview mesh: three indices per triangle, counter-clockwise seen from outside
// the material.
struct TriDexelMesh
{
    std::vector<TriDexelVertex> vertices;
    std::vector<std::uint32_t> indices;
};

} // namespace tridexel

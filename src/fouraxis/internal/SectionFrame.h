#pragma once

#include "../sections/SectionLoops.h"

#include <cstdint>
#include <vector>

namespace fouraxis::detail {

// A triangle in the slicing frame (the plane normal is local z) with its height range.
struct LocalTriangle
{
    SectionPoint c[3];
    float zmin, zmax;
};

// The outline of everything the bucketed triangles hold within half a layer step of height z,
// on a raster of at most 4096 cells along the longer side (never finer than 0.05 mm), gaps
// up to 1.5 mm closed and holes filled; loops in local coordinates at height z.
std::vector<SectionLoop> rasterSlabOutline(const std::vector<LocalTriangle> &triangles,
                                           const std::vector<std::uint32_t> &indices, float z,
                                           float layerStep);

} // namespace fouraxis::detail

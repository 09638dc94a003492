#pragma once

#include "../sections/SectionLoops.h"

#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <vector>

namespace fouraxis::detail {

// A triangle in the slicing frame (the plane normal is local z) with its height range.
struct LocalTriangle
{
    SectionPoint c[3];
    float zmin, zmax;
};

// The cells of a slab's raster whose centres the triangles within half a layer step of height
// z cover: nx x ny row-major 0/1 bytes, cell c of row r centred on (x0 + cell (c + 0.5),
// y0 + cell (r + 0.5)), one empty cell round them. Empty cells when nothing lies in the slab
// or the raster would pass its cell budget.
struct SlabCells
{
    std::vector<std::uint8_t> solid;
    int nx = 0;
    int ny = 0;
    float x0 = 0;
    float y0 = 0;
    float cell = 0;
};
SlabCells rasterSlabCells(const std::vector<LocalTriangle> &triangles,
                          const std::vector<std::uint32_t> &indices, float z, float layerStep);

// The outline of everything the bucketed triangles hold within half a layer step of height z,
// on a raster of at most 4096 cells along the longer side (never finer than 0.05 mm), gaps
// up to 1.5 mm closed and holes filled; loops in local coordinates at height z.
std::vector<SectionLoop> rasterSlabOutline(const std::vector<LocalTriangle> &triangles,
                                           const std::vector<std::uint32_t> &indices, float z,
                                           float layerStep);

// The NonZero union of integer outlines (outer boundaries EvenOdd among themselves) as a tree
// of rings none of which touches itself; false when the engine fails. The engine's pass that
// splits rings at repeated points costs the square of a ring's points: a large set whose
// edges meet nowhere but at the corners of one ring, nor pass within a few units of each
// other, is united without it, as it would find nothing to split there. withSplitPass takes
// it whatever the set.
bool uniteSectionOutlines(const ClipperLib::Paths &paths, ClipperLib::PolyTree &tree,
                          bool withSplitPass = false);

} // namespace fouraxis::detail

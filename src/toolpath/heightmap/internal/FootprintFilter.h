#pragma once

// The part height grid combined with the tool's footprint: what the tool tip can reach over each
// cell. The host forms here are the reference the device kernels are held to and what runs
// when no OpenCL device is usable.

#include "../HeightGrids.h"

namespace fbvh {

// Part cells at or below this hold no part (the rotary grids' empty rays).
constexpr float kNoPartHeight = -10000.0f;

// Grey-scale erosion over a grid whose columns wrap (a cylinder): per cell the least
// (part - tool) under the footprint centred on it, rows outside skipped, then + maxKnifeHeight.
// Tool cells outside the tool (negative) and empty part cells take no part; a cell that sees
// none stays at 1e30 + maxKnifeHeight. out must have the part's size; its x and y are the
// part's.
void maxHeightFilterWrappedHost(const HeightGrid &part, const KnifeHeightMap &tool,
                                HeightGrid &out, float maxKnifeHeight);
// Grey-scale dilation over a grid that ends at its edges: per cell the largest (part + tool)
// under the footprint, cells outside the grid and outside the tool skipped, then
// - maxKnifeHeight.
void maxHeightFilterClippedHost(const HeightGrid &part, const KnifeHeightMap &tool,
                                HeightGrid &out, float maxKnifeHeight);

} // namespace fbvh

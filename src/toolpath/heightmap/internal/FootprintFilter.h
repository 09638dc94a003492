#pragma once

// The part height grid combined with the tool's footprint: what the tool tip can reach over each
// cell. The host form here is the reference the device kernel is held to and what runs when no
// OpenCL device is usable.

#include "../HeightGrids.h"

namespace fbvh {

// Grey-scale dilation over a grid that ends at its edges: per cell the largest (part + tool)
// under the footprint centred on it, cells outside the grid and outside the tool (negative)
// skipped, then - maxKnifeHeight. out must have the part's size; its x and y are the part's.
void maxHeightFilterClippedHost(const HeightGrid &part, const KnifeHeightMap &tool,
                                HeightGrid &out, float maxKnifeHeight);

} // namespace fbvh

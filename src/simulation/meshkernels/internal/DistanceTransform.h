#pragma once

#include <vector>

namespace simulation {

// Squared distance transform of one line: d[q] = min over p of (q - p)^2 + f[p], by the lower
// envelope of parabolas, in single precision. An empty line gives an empty result.
std::vector<float> distanceTransform1D(const std::vector<float> &f);

// A voxel grid of nx * ny * nz float cells, cell (x, y, z) at x + nx * (y + ny * z).
struct VoxelGrid
{
    int nx = 0;
    int ny = 0;
    int nz = 0;
    std::vector<float> cells;
};

// Replaces each cell by its Euclidean distance, in cells, to the nearest cell holding 0, when
// the others hold a large value (1e10): the 1D transform along x, then y, then z, then the
// square root. False, grid untouched, when the sizes are negative or the cell count does not
// match them.
bool distanceTransform3D(VoxelGrid &grid);

} // namespace simulation

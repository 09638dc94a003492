#pragma once

#include "../KernelRecords.h"

#include <cstddef>
#include <vector>

namespace simulation {

// A uniform x/y grid listing, per cell, the triangles whose x/y box touches the cell, so a
// batch of points can be handed only the triangles near it. The grid stores indices into the
// caller's triangle vector, which must stay unchanged while the grid is used.
struct TriangleGrid
{
    float originX = 0.0f;
    float originY = 0.0f;
    float cellSize = 1.0f;
    int nx = 0;
    int ny = 0;
    // Prefix sums: the items of cell (c, r) are cellItems[cellStart[c + r * nx]] up to, not
    // including, cellItems[cellStart[c + r * nx + 1]]. Counted in 64 bits.
    std::vector<std::size_t> cellStart;
    std::vector<int> cellItems;

    // Most cells a grid may have; a sparse part over a huge extent gets larger cells instead.
    static constexpr long long kMaxCells = 1LL << 22;

    // Fills the grid. The preferred cell size shrinks to 1.5 or 1.0 for dense parts, is at least
    // 0.5, and doubles (at most five times) while triangles touch more than 12 cells each on
    // average, or while the grid would have more than kMaxCells cells.
    void build(const std::vector<Triangle_CL> &triangles, float preferredSize);

    // The distinct triangles of all cells under the rectangle, in order of first encounter
    // (rows low to high, columns low to high). The rectangle's cell ranges are clamped to the
    // grid, so a rectangle outside it gets the nearest border cells.
    static std::vector<Triangle_CL> query(const TriangleGrid &grid,
                                          const std::vector<Triangle_CL> &triangles, float minX,
                                          float maxX, float minY, float maxY);
};

} // namespace simulation

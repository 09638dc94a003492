/*
 * Builds the sparse voxel block on the host: a dense array of cells, and a smaller pool of bricks
 * for the cells that need single voxel states. build sizes everything, then marks the outer shell
 * of the block as boundary, which hands out the first bricks through allocateVoxelBrick. setUpTool
 * is independent of the grid and fills the tool record with its position and rotations.
 */
#include "VoxelSimulationGrid.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace workbench {

namespace {

// Rounds up to whole cells: 16 voxels need 1 cell and 17 need 2. The factor is 1/16, which a
// double holds exactly.
int cellsFor(int voxels) { return int(std::ceil(double(voxels) * 0.0625)); }

} // namespace

bool VoxelGrid::build(int voxelsX, int voxelsY, int voxelsZ)
{
    if (voxelsX < 1 || voxelsY < 1 || voxelsZ < 1)
        return false;
    const std::int64_t cx = cellsFor(voxelsX), cy = cellsFor(voxelsY), cz = cellsFor(voxelsZ);
    const std::int64_t count = cx * cy * cz;
    const std::int64_t surfaceEntries = (cz * (cx + cy) + cx * cy) * 4096;
    // Also refuses a block whose surface entries do not fit the 32-bit surfaceSize. Both checks
    // come before the first member is changed, so a refused call keeps the previous grid.
    if (count > kMaxCells || surfaceEntries > INT32_MAX)
        return false;
    nx = int(cx);
    ny = int(cy);
    nz = int(cz);
    cells.assign(std::size_t(count), Cell());
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                Cell &cell = cells[std::size_t(cellIndex(x, y, z))];
                // Cell bounds are in voxel units, not millimetres; cell 2 along an axis runs from
                // 32 to 48.
                const float lo[3] = {float(kCellVoxels * x), float(kCellVoxels * y), float(kCellVoxels * z)};
                std::copy(lo, lo + 3, cell.min_pt);
                for (int a = 0; a < 3; ++a)
                    cell.max_pt[a] = lo[a] + float(kCellVoxels);
            }
    // A fifth of the cells, at least kMinPool, but no more than there are cells: 1000 cells get
    // 1000 bricks, 100000 get 40000 and 1000000 get 200000.
    const std::int64_t poolSize = std::min<std::int64_t>(std::max<std::int64_t>(count / 5, kMinPool), count);
    pool.assign(std::size_t(poolSize), MapCellPool());
    // Must be reset before markBoundary, since slots are handed out in rising order from this
    // count.
    usedBricks = 0;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                if (x == 0 || x == nx - 1 || y == 0 || y == ny - 1 || z == 0 || z == nz - 1)
                    markBoundary(x, y, z);
    surfaceSize = std::int32_t(surfaceEntries);
    surface.assign(std::size_t(surfaceEntries), SurfaceEntry());
    return true;
}

bool VoxelGrid::allocateVoxelBrick(int index)
{
    Cell &cell = cells[std::size_t(index)];
    if (cell.subcell_index >= 0)
        return true;
    if (usedBricks >= int(pool.size()))
        return false;
    pool[std::size_t(usedBricks)].binded_cell = index;
    cell.subcell_index = usedBricks;
    ++usedBricks;
    return true;
}

std::uint32_t VoxelGrid::voxel(const SubCell &brick, int i, int j, int k)
{
    // Voxels run along i first, then j, then k. For i = 3, j = 1, k = 0 the index is 19, which is
    // word 1, bits 6 and 7.
    const int index = (kCellVoxels * k + j) * kCellVoxels + i;
    return (brick.data[std::size_t(index / 16)] >> (2 * (index % 16))) & 3u;
}

void VoxelGrid::setVoxel(SubCell &brick, int i, int j, int k, std::uint32_t state)
{
    const int index = (kCellVoxels * k + j) * kCellVoxels + i;
    std::uint32_t &word = brick.data[std::size_t(index / 16)];
    const int shift = 2 * (index % 16);
    word = (word & ~(3u << shift)) | ((state & 3u) << shift);
}

void VoxelGrid::markBoundary(int x, int y, int z)
{
    const int index = cellIndex(x, y, z);
    Cell &cell = cells[std::size_t(index)];
    // The flag is set even when the pool is full, so a boundary cell may lack a brick and readers
    // must check subcell_index.
    cell.cell_flag = VoxelBoundary;
    if (!allocateVoxelBrick(index))
        return;
    SubCell &brick = pool[std::size_t(cell.subcell_index)].subcell;
    const int last = kCellVoxels - 1;
    for (int k = 0; k < kCellVoxels; ++k)
        for (int j = 0; j < kCellVoxels; ++j)
            for (int i = 0; i < kCellVoxels; ++i) {
                // Only voxels on the block's outside faces become boundary; the rest of the brick
                // stays material.
                const bool outer = (x == 0 && i == 0) || (x == nx - 1 && i == last) || (y == 0 && j == 0) ||
                                   (y == ny - 1 && j == last) || (z == 0 && k == 0) || (z == nz - 1 && k == last);
                if (outer)
                    setVoxel(brick, i, j, k, VoxelBoundary);
            }
}

// The direction must not be zero, because it is normalized.
void setUpTool(ToolModel &tool, float radius, float height, const glm::vec3 &position, const glm::vec3 &direction)
{
    tool.radius = radius;
    tool.height = height;
    tool.position[0] = position.x;
    tool.position[1] = position.y;
    tool.position[2] = position.z;
    const glm::vec3 d = glm::normalize(direction);
    // The reference must not be parallel to the axis, or the cross product would vanish. For d =
    // (0, 0, 1) the x axis is taken, giving right = (0, -1, 0) and up = (1, 0, 0).
    const glm::vec3 reference = std::abs(d.z) >= 0.999f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 right = glm::normalize(glm::cross(reference, d));
    const glm::vec3 up = glm::normalize(glm::cross(d, right));
    const glm::vec3 rows[3] = {right, up, d};
    // glm is column-major: column c of m is (rows[0][c], rows[1][c], rows[2][c]).
    glm::mat3 m(1.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            m[c][r] = rows[r][c];
            tool.rotation[3 * r + c] = rows[r][c];
        }
    // The third column of the inverse is the tool axis in block coordinates, which the cell
    // overlap test reads as elements 2, 5 and 8.
    const glm::mat3 inverse = glm::inverse(m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            tool.inv_rotation[3 * r + c] = inverse[c][r];
}

} // namespace workbench

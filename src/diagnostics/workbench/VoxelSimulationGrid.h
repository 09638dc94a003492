#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

// The sparse voxel block the workbench hands to the OpenCL voxel milling
// renderer: cells of 16 x 16 x 16 voxels whose 2-bit states live in bricks
// of a fixed pool. The record layouts are shared with the renderer's kernels,
// so field order and widths are binding. GUI thread.
namespace workbench {

// 2-bit voxel and cell states.
enum VoxelState : std::uint32_t { VoxelEmpty = 0, VoxelMaterial = 1, VoxelBoundary = 2 };

constexpr int kCellVoxels = 16;

struct Cell
{
    std::uint32_t cell_flag = VoxelMaterial;
    float min_pt[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t subcell_index = -1;
    float max_pt[3] = {1.0f, 1.0f, 1.0f};
};
static_assert(sizeof(Cell) == 32, "shared with the kernels");

struct SubCell
{
    // One word a row of 16 voxels along i; every voxel starts as material (01).
    std::array<std::uint32_t, 256> data;
    SubCell() { data.fill(0x55555555u); }
};

struct MapCellPool
{
    SubCell subcell;
    std::int32_t binded_cell = -1;
};
static_assert(sizeof(MapCellPool) == 1028, "shared with the kernels");

struct ToolModel
{
    float radius = 0.0f;
    float height = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float inv_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// One surface buffer entry.
struct SurfaceEntry
{
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(SurfaceEntry) == 16, "shared with the kernels");

class VoxelGrid
{
public:
    static constexpr int kMinPool = 40000;
    // Beyond this many cells the block would not fit the renderer's 32-bit counts (and memory).
    static constexpr std::int64_t kMaxCells = std::int64_t(1) << 22;

    // False, and nothing built, for counts below 1 or a block past kMaxCells.
    bool build(int voxelsX, int voxelsY, int voxelsZ);

    // A cell with a brick keeps it; else the next free one, or none when the pool is full.
    bool allocateVoxelBrick(int cellIndex);
    static std::uint32_t voxel(const SubCell &brick, int i, int j, int k);
    static void setVoxel(SubCell &brick, int i, int j, int k, std::uint32_t state);
    int cellIndex(int x, int y, int z) const { return x + nx * (y + ny * z); }

    ToolModel *tool = nullptr;
    std::vector<Cell> cells;
    int nx = 0, ny = 0, nz = 0;
    std::vector<MapCellPool> pool;
    int usedBricks = 0;
    std::vector<SurfaceEntry> surface;
    std::int32_t surfaceSize = 0;

private:
    void markBoundary(int x, int y, int z);
};

// The tool's radius, height and position, and its rotation taking the axis d onto z.
void setUpTool(ToolModel &tool, float radius, float height, const glm::vec3 &position, const glm::vec3 &direction);

} // namespace workbench

/*
 * Checks the host-side voxel grid and the tool set-up without a device. The grid tests build a
 * block whose size is given in voxels, then read back the cell flags, the brick links and the
 * packed voxel states. A cell spans 16 voxels along each axis. The last test checks a tool's
 * rotation and its inverse for axes along Z and across it.
 */
#include <diagnostics/workbench/VoxelSimulationGrid.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {

using workbench::VoxelGrid;

TEST(VoxelSimulationGrid, OneCellIsBoundaryOnAllSixFaces)
{
    VoxelGrid grid;
    ASSERT_TRUE(grid.build(16, 16, 16));
    ASSERT_EQ(grid.cells.size(), 1u);
    EXPECT_EQ(grid.cells[0].cell_flag, workbench::VoxelBoundary);
    ASSERT_EQ(grid.cells[0].subcell_index, 0);
    EXPECT_EQ(grid.pool.size(), 1u);
    EXPECT_EQ(grid.pool[0].binded_cell, 0);
    const auto &brick = grid.pool[0].subcell;
    int boundary = 0, material = 0;
    for (int k = 0; k < 16; ++k)
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                const bool face = i == 0 || i == 15 || j == 0 || j == 15 || k == 0 || k == 15;
                const auto state = VoxelGrid::voxel(brick, i, j, k);
                EXPECT_EQ(state, face ? 2u : 1u) << i << "," << j << "," << k;
                (state == 2 ? boundary : material) += 1;
            }
    // The shell is one voxel thick, so 14 of 16 voxels remain along each axis: 2744 of the 4096
    // are material and 1352 are boundary.
    EXPECT_EQ(material, 14 * 14 * 14);
    EXPECT_EQ(grid.surfaceSize, (1 * (1 + 1) + 1) * 4096);
}

TEST(VoxelSimulationGrid, MarksOnlyTheOuterFacesOfTheWholeBlock)
{
    VoxelGrid grid;
    // Sizes need not be multiples of 16; cell counts round up, so 40 voxels take 3 cells, and 20
    // and 17 take 2.
    ASSERT_TRUE(grid.build(40, 20, 17));
    EXPECT_EQ(grid.nx, 3);
    EXPECT_EQ(grid.ny, 2);
    EXPECT_EQ(grid.nz, 2);
    // Fewer than 40000 cells: one brick a cell; every cell is on the outside here.
    EXPECT_EQ(grid.pool.size(), grid.cells.size());
    const workbench::Cell &middle = grid.cells[std::size_t(grid.cellIndex(1, 0, 0))];
    EXPECT_EQ(middle.min_pt[0], 16.0f);
    EXPECT_EQ(middle.max_pt[0], 32.0f);
    const auto &brick = grid.pool[std::size_t(middle.subcell_index)].subcell;
    // Its x faces are inner ones; its y = 0 and z = 0 faces are outer.
    EXPECT_EQ(VoxelGrid::voxel(brick, 0, 5, 5), 1u);
    EXPECT_EQ(VoxelGrid::voxel(brick, 15, 5, 5), 1u);
    EXPECT_EQ(VoxelGrid::voxel(brick, 5, 0, 5), 2u);
    EXPECT_EQ(VoxelGrid::voxel(brick, 5, 15, 5), 1u);
    EXPECT_EQ(VoxelGrid::voxel(brick, 5, 5, 0), 2u);
}

TEST(VoxelSimulationGrid, InteriorCellsStayWithoutBricks)
{
    VoxelGrid grid;
    ASSERT_TRUE(grid.build(48, 48, 48));
    const workbench::Cell &inner = grid.cells[std::size_t(grid.cellIndex(1, 1, 1))];
    EXPECT_EQ(inner.cell_flag, workbench::VoxelMaterial);
    EXPECT_EQ(inner.subcell_index, -1);
    // Of the 3 x 3 x 3 = 27 cells only the centre one has no outer face.
    EXPECT_EQ(grid.usedBricks, 26);
}

TEST(VoxelSimulationGrid, RefusesBlocksItCannotHold)
{
    VoxelGrid grid;
    EXPECT_FALSE(grid.build(0, 16, 16));
    EXPECT_FALSE(grid.build(100000, 100000, 100000));
    EXPECT_TRUE(grid.cells.empty());
}

TEST(VoxelSimulationGrid, ToolRotationStaysDefinedAlongZ)
{
    // A basis made by crossing the axis with Z has zero length when the two are parallel, and
    // normalising that gives NaN, so both signs of Z are tried.
    for (const glm::vec3 &d : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(1, 1, 0)}) {
        workbench::ToolModel tool;
        workbench::setUpTool(tool, 1.0f, 10.0f, glm::vec3(-100.0f), d);
        // The last row is the normalised axis, and inv_rotation undoes rotation.
        const glm::vec3 n = glm::normalize(d);
        EXPECT_NEAR(tool.rotation[6], n.x, 1e-6f);
        EXPECT_NEAR(tool.rotation[8], n.z, 1e-6f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Row r times column c, both matrices stored row by row; the product must be the
                // identity.
                float sum = 0.0f;
                for (int k = 0; k < 3; ++k)
                    sum += tool.rotation[3 * r + k] * tool.inv_rotation[3 * k + c];
                EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f);
                EXPECT_FALSE(std::isnan(tool.rotation[3 * r + c]));
            }
        EXPECT_EQ(tool.position[2], -100.0f);
    }
}

} // namespace

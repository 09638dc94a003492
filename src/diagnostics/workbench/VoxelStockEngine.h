#pragma once

#include "VoxelSimulationGrid.h"

#include <compute/opencl/ClRuntime.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The workbench's GPU voxel model of the stock: the voxel grid of
// VoxelSimulationGrid.h mirrored on an OpenCL device, where kernels cut it
// with a ball-end tool, turn its boundary voxels into sphere points, splat
// them into a depth image and compact the brick pool. Every kernel has a C++
// twin below, the reference the device results are checked against. GUI
// thread.
namespace workbench {

class VoxelStockEngine
{
public:
    // Sets up the platform's default device, builds the program and creates
    // the kernels; failures are reported and leave the engine not ready.
    explicit VoxelStockEngine(int platformIndex);
    // The same on another program text: a text that does not build, or lacks a
    // kernel, leaves the engine not ready with its messages.
    VoxelStockEngine(int platformIndex, const std::string &source);

    bool ready() const { return m_ready; }

    // Mirrors the grid on the device. False (reported, nothing kept) when a
    // buffer would pass the device's largest allocation or a call fails.
    bool createVoxelPreviewBuffers(VoxelGrid &grid, int maxSpheres);

    // Cuts the tool into the grid on the device (one pass per tool record).
    bool cellIntersection(const std::vector<ToolModel> &tools);
    // Sphere points of the boundary voxels, every other voxel in each axis
    // when coarse; their count.
    int generateSpheres(bool coarse);
    // Splats the spheres into the depth image through the column-major matrix.
    bool sphereToDepth(const std::array<float, 16> &matrix, int sphereCount);
    bool clearScreen();
    bool assembleSubcell();
    bool smoothImage(int radius, std::vector<float> &out);
    // Copies the device's cells, pool, spheres and depth image back.
    bool readBack(VoxelGrid &grid, std::vector<SurfaceEntry> *spheres = nullptr,
                  std::vector<float> *depth = nullptr);
    bool vectorAdd(const std::vector<float> &a, const std::vector<float> &b,
                   std::vector<float> &c);

    int imageWidth = 1000;
    int imageHeight = 1000;
    float scale = 1.0f;
    std::array<std::int32_t, 20> debugCounts{};
    int sphereCounter = 0;

    // The kernels by the names the program holds them under.
    static const char *const kKernelNames[10];
    // The program's three source texts joined, as the device builds it.
    static std::string programSource();

    // Creates the kernel of that name from the built program; false (reported
    // with the OpenCL code) when the program has none or did not build.
    bool createKernel(const char *name, simulation::ClKernel &kernel);

private:

    bool m_ready = false;
    cl_device_id m_device = nullptr;
    cl_ulong m_maxAllocation = 0;
    simulation::ClContext m_context;
    simulation::ClQueue m_queue;
    simulation::ClProgram m_program;
    std::array<simulation::ClKernel, 10> m_kernels;
    simulation::ClBuffer m_cells, m_tool, m_pool, m_poolCounter, m_spheres, m_sphereCounter,
        m_matrix, m_depth, m_debug;
    int m_cellCount = 0;
    int m_poolCapacity = 0;
    int m_maxSpheres = 0;
};

// The host twins of the kernels, on the same records.
namespace voxeltwin {
bool toolCuts(const ToolModel &tool, const float p[3], float radius);
void cellIntersection(std::vector<Cell> &cells, float scale, const std::vector<ToolModel> &tools,
                      std::vector<MapCellPool> &pool, int &poolCounter);
std::vector<SurfaceEntry> generateSpheres(const std::vector<Cell> &cells,
                                          const std::vector<MapCellPool> &pool, float scale,
                                          bool coarse, int maximum);
void sphereToDepth(const std::array<float, 16> &matrix, const std::vector<SurfaceEntry> &spheres,
                   std::vector<float> &depth, int width, int height);
void assembleSubcell(std::vector<Cell> &cells, std::vector<MapCellPool> &pool, int &poolCounter);
void smoothImage(const std::vector<float> &in, std::vector<float> &out, int width, int height,
                 int radius);
} // namespace voxeltwin

} // namespace workbench

#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the preview worker's collision-cache computation shares with the library: the tool
// axis of an angle, the grid a revolved profile needs, which profiles the assembly kernel
// takes, and where the kernel source comes from.
namespace stocksim::worker_ipc {

// The tool part a Cache request is for, per thread: set before each tool or part step and
// restored after.
struct CacheRequestContext
{
    std::int32_t toolNumber = 0;
    // "cutting_tool", "shank", "stop_collar" or "spindle".
    std::string part;
    float height = 0;
};
CacheRequestContext &currentCacheRequestContext();

// (0, sin a, cos a), or (0, cos a, -sin a) with bottomSide; a in degrees, double precision.
std::array<double, 3> cacheDirection(double angle, bool bottomSide);

// Only holder parts ("shank", "stop_collar", "spindle") whose profile has 2 to 21 finite
// samples, radii not negative and axial values not falling and rising at least once.
bool canUseAssemblyKernel(const std::vector<float> &xs, const std::vector<float> &ys);

struct CacheGrid
{
    std::array<double, 3> minimum{};
    std::array<double, 3> maximum{};
    double originX = 0, originY = 0;
    double maximumX = 0, maximumY = 0;
    std::uint64_t countX = 0, countY = 0;
    double rayOriginZ = 0;
};

// The bounds of the profile revolved about unit axis d, then finishCacheGrid.
CacheGrid profileCacheBounds(const std::vector<float> &xs, const std::vector<float> &ys,
                             const std::array<double, 3> &d, float cellSize);
// Cell counts from the bounds; std::length_error "OpenCL cache dimensions exceed uint indexing
// capacity" past 2^32 - 1 per side or in all, std::runtime_error "invalid OpenCL cache Z
// bounds" for bounds that are not finite.
void finishCacheGrid(CacheGrid &grid, float cellSize);

// The cache kernel's source: from the resource ":/opencl/dexel_opencl_kernel.cl", else from
// fileName in the folder of the running program, never from another folder (a relative or
// outside path would let whoever controls the working folder choose the code run on the
// device). std::runtime_error "failed to open OpenCL kernel source." when neither opens.
QByteArray loadCacheKernelSource(const QString &fileName);

} // namespace stocksim::worker_ipc

#pragma once

#include "../KernelRecords.h"
#include "KernelTwins.h"

#include <compute/opencl/ClRuntime.h>

#include <cstdint>
#include <vector>

namespace simulation {

// Whole-array launches of the mesh kernels on one device. Each builds its program, checks
// every status (OpenClError on failure), bounds its buffers by the device's largest allocation
// before making them and reads back outputs the kernel writes in full. The ...OnHost forms are
// the twins over the same arrays.

// calc: entry [p * triangles + t] for every point p and triangle t.
std::vector<ClosetInfo_CL> closestInfosOnDevice(const ClRuntime &runtime,
                                                const std::vector<Point_CL> &points,
                                                const std::vector<Triangle_CL> &triangles);
std::vector<ClosetInfo_CL> closestInfosOnHost(const std::vector<Point_CL> &points,
                                              const std::vector<Triangle_CL> &triangles);

// intersect_aabb: one byte per triangle, 1 where its box meets [boxMin, boxMax].
std::vector<std::uint8_t> trianglesInBoxOnDevice(const ClRuntime &runtime,
                                                 const std::vector<Triangle_CL> &triangles,
                                                 const Point_CL &boxMin, const Point_CL &boxMax);
std::vector<std::uint8_t> trianglesInBoxOnHost(const std::vector<Triangle_CL> &triangles,
                                               const Point_CL &boxMin, const Point_CL &boxMax);

// intersect_triangles: entry [p * triangles + t] is 1 where the box of half-size 1 around
// point p meets triangle t's box.
std::vector<std::uint8_t> trianglesNearPointsOnDevice(const ClRuntime &runtime,
                                                      const std::vector<Point_CL> &points,
                                                      const std::vector<Triangle_CL> &triangles);
std::vector<std::uint8_t> trianglesNearPointsOnHost(const std::vector<Point_CL> &points,
                                                    const std::vector<Triangle_CL> &triangles);

// intersect_triangles for many batches of points against one triangle list: the program, kernel
// and triangle buffer are made once. Throws OpenClError from the constructor or a call when the
// device fails.
class NearTrianglesQuery
{
public:
    NearTrianglesQuery(const ClRuntime &runtime, const std::vector<Triangle_CL> &triangles);

    // As trianglesNearPointsOnDevice for these points and the constructor's triangles.
    std::vector<std::uint8_t> near(const std::vector<Point_CL> &points) const;

private:
    const ClRuntime &m_runtime;
    std::size_t m_triangleCount;
    ClProgram m_program;
    ClKernel m_kernel;
    ClBuffer m_triangles;
};

// refine_bisect over batches of a fixed capacity: the program, kernel and buffers are made
// once and the triangle buffer only grows. Throws OpenClError from the constructor or a call
// when the device fails; the batch is then left as it was given.
class BisectRefiner
{
public:
    BisectRefiner(const ClRuntime &runtime, std::size_t batchCapacity,
                  std::size_t triangleCapacity);

    std::size_t batchCapacity() const { return m_batchCapacity; }
    std::size_t triangleCapacity() const { return m_triangleCapacity; }

    // Refines the first pointCount entries (at most the batch capacity) against the triangles.
    void refine(BisectBatch &batch, std::size_t pointCount,
                const std::vector<Triangle_CL> &triangles, const BisectTool &tool);

private:
    const ClRuntime &m_runtime;
    std::size_t m_batchCapacity;
    std::size_t m_triangleCapacity;
    ClProgram m_program;
    ClKernel m_kernel;
    ClBuffer m_points;
    ClBuffer m_prev;
    ClBuffer m_next;
    ClBuffer m_triangles;
    ClBuffer m_flags;
};

} // namespace simulation

#pragma once

#include "../KernelRecords.h"

#include <cstddef>
#include <vector>

class JobContext;

namespace simulation {

class ClRuntime;

// Height reported where the vertical line through a point meets no triangle.
constexpr float kNoHeight = -10000.0f;

// The top surface of a triangle set sampled at points: per point the highest z where the
// vertical line through (x, y) meets a triangle, minus lift (which the caller added to every
// triangle z so the surface it cares about lies at z >= 1), or kNoHeight. Only heights above
// zero before the lift is taken off can count, and one below 1e-6 counts as none, as the
// kernel's integer maximum over float bit patterns requires.
//
// Both forms visit only the point-triangle pairs whose x/y boxes meet: points are binned on a
// grid and each triangle visits the bins under its box (on the device, one launch of
// generate_height_map per tile of points with the triangles over the tile), so the work grows
// with the pairs that can hit, not with points times triangles. The job context (optional)
// is asked for cancellation between tiles or triangle batches.
std::vector<float> heightMapOnDevice(const ClRuntime &runtime, const std::vector<Point_CL> &points,
                                     const std::vector<Triangle_CL> &triangles, float lift,
                                     JobContext *context = nullptr);
std::vector<float> heightMapOnHost(const std::vector<Point_CL> &points,
                                   const std::vector<Triangle_CL> &triangles, float lift,
                                   JobContext *context = nullptr);
// A GPU when one is usable, else (or when it fails, with one log line) the host. A CPU device
// is passed over: the binned host loop beats one work item per pair there by far.
std::vector<float> heightMap(const std::vector<Point_CL> &points,
                             const std::vector<Triangle_CL> &triangles, float lift,
                             JobContext *context = nullptr);

// Most points a height grid may have; a finer step over a larger part is refused.
constexpr std::size_t kMaxHeightGridPoints = std::size_t(1) << 25;

struct HeightGridSize
{
    int cols = 0;
    int rows = 0;
};

// cols = 1 + trunc(width / step), rows likewise, in single precision. Throws GeometryError
// for a step that is not a positive finite number, extents that are not finite, or a grid of
// more than kMaxHeightGridPoints points, before anything is allocated.
HeightGridSize heightGridSize(float minX, float maxX, float minY, float maxY, float step);

} // namespace simulation

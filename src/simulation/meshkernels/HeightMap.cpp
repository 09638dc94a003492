/*
 * Finds the highest z at which a vertical line through each query point meets a list of triangles,
 * and returns the heights in point order. Both the host and the device path first sort the points
 * into grid cells, then match a triangle only with points in cells under its x/y box. Each path
 * keeps a running maximum per point as float bit patterns that start at zero, and finishHeights
 * turns these into heights or kNoHeight. heightMap chooses between the paths, while heightGridSize
 * separately checks and sizes a regular grid. The mesh must already be lifted above z = 0 by the
 * amount passed as lift, since zero means no hit.
 */
#include "meshkernels/internal/HeightMap.h"

#include "meshkernels/internal/KernelSources.h"
#include "meshkernels/internal/KernelTwins.h"

#include <compute/opencl/ClRuntime.h>
#include <geometry/GeometryError.h>
#include <platform/Job.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace simulation {

namespace {

// Points binned on an x/y grid: the points of cell c are order[start[c]] .. order[start[c+1]].
// Cells are clamped at the borders, so any x/y maps to a cell and the mapping is monotone:
// a point inside a triangle's box lies in a cell of the box's cell range.
struct PointBins
{
    // Lower corner of the points' box; column and row measure from here.
    float minX = 0.0f;
    float minY = 0.0f;
    float cell = 1.0f;
    int nx = 1;
    int ny = 1;
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> order;

    int column(float x) const { return clampCell((x - minX) / cell, nx); }
    int row(float y) const { return clampCell((y - minY) / cell, ny); }

    // Both limits are tested before the cast because converting an out-of-range float to int is
    // undefined. With n = 4, v = 2.7 gives 2, v = 9 gives 3 and v = -1 gives 0.
    static int clampCell(float v, int n)
    {
        // Written as a negated comparison so that NaN also lands in cell 0.
        if (!(v > 0.0f))
            return 0;
        if (v >= static_cast<float>(n - 1))
            return n - 1;
        return static_cast<int>(v);
    }
};

// Sizes square cells for about perCell points each, then fills start and order with a counting
// sort. Points of one cell keep their input order.
PointBins binPoints(const std::vector<Point_CL> &points, std::size_t perCell)
{
    PointBins bins;
    // The extremes start reversed so that the first point replaces them; width and height below
    // are clamped at zero in case no point did.
    float maxX = -std::numeric_limits<float>::max();
    float maxY = maxX;
    bins.minX = std::numeric_limits<float>::max();
    bins.minY = bins.minX;
    for (const Point_CL &p : points) {
        bins.minX = std::min(bins.minX, p.x);
        bins.minY = std::min(bins.minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const double width = std::max(0.0, static_cast<double>(maxX) - bins.minX);
    const double height = std::max(0.0, static_cast<double>(maxY) - bins.minY);
    const double cells = std::max(1.0, static_cast<double>(points.size()) / perCell);
    // The cell side is the root of the area per cell: 200 points at 2 per cell over a 10 x 10 box
    // want 100 cells, so the side is 1.
    double cell = std::sqrt(width * height / cells);
    // Points on a line parallel to an axis have zero area, so the longer extent is divided
    // instead. If all points coincide that is zero too, and a side of 1 keeps the divisions valid.
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = std::max(width, height) / cells;
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = 1.0;
    bins.cell = static_cast<float>(cell);
    // At most about twice the wanted cell count along each axis, whatever the extents.
    const double limit = 2.0 * cells + 2.0;
    // The extra one gives a point on the upper border its own column: width 10 with side 1 makes
    // 11 columns. Where the limit cuts the count, column() puts the points beyond it in the last
    // one.
    bins.nx = static_cast<int>(std::min(limit, std::floor(width / cell) + 1.0));
    bins.ny = static_cast<int>(std::min(limit, std::floor(height / cell) + 1.0));
    const std::size_t cellCount = static_cast<std::size_t>(bins.nx) * bins.ny;
    bins.start.assign(cellCount + 1, 0);
    std::vector<std::uint32_t> cellOf(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t c =
            static_cast<std::size_t>(bins.row(points[i].y)) * bins.nx + bins.column(points[i].x);
        cellOf[i] = static_cast<std::uint32_t>(c);
        // Counts go one slot up, so the running sum below turns them into first positions: counts
        // 2, 0, 3 become start = 0, 2, 2, 5.
        ++bins.start[c + 1];
    }
    for (std::size_t c = 0; c < cellCount; ++c)
        bins.start[c + 1] += bins.start[c];
    bins.order.resize(points.size());
    // A separate write cursor per cell, because start must stay unchanged for the readers.
    std::vector<std::uint32_t> next(bins.start.begin(), bins.start.end() - 1);
    for (std::size_t i = 0; i < points.size(); ++i)
        bins.order[next[cellOf[i]]++] = static_cast<std::uint32_t>(i);
    return bins;
}

struct CellRange
{
    int c0, c1, r0, r1;
};

// Inclusive range of cells under the triangle's x/y box. A triangle beyond the grid still gets
// border cells through the clamping, which costs extra tests but adds no hits by itself.
CellRange cellsUnder(const PointBins &bins, const Triangle_CL &t)
{
    const Point_CL lo = triangleMin(t);
    const Point_CL hi = triangleMax(t);
    return {bins.column(lo.x), bins.column(hi.x), bins.row(lo.y), bins.row(hi.y)};
}

// The kernel's integer maximum over float bit patterns, and the post-processing of its result.
std::int32_t bitsOf(float value)
{
    // For non-negative floats the bit patterns order like the values: 1.0f is 0x3F800000 and 2.0f
    // is 0x40000000. A negative float has the sign bit set, becomes a negative integer and loses
    // to the starting zero.
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Entries still at zero were hit by no triangle and become kNoHeight; a hit within 1e-6 of zero
// counts the same. Otherwise the lift is taken off: a stored 7.5 with lift 5 gives 2.5.
std::vector<float> finishHeights(const std::vector<std::int32_t> &bits, float lift)
{
    std::vector<float> heights(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i) {
        float h = 0.0f;
        std::memcpy(&h, &bits[i], sizeof h);
        heights[i] = std::fabs(h) < 1e-6f ? kNoHeight : h - lift;
    }
    return heights;
}

// The kernel takes both counts as 32-bit signed integers. Checking the totals also covers each
// tile, since a tile lists a point or triangle at most once.
void checkCounts(std::size_t points, std::size_t triangles)
{
    constexpr auto kIntMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (points > kIntMax || triangles > kIntMax)
        throw OpenClError("buf_points", CL_INVALID_BUFFER_SIZE);
}

constexpr std::size_t kHostPointsPerCell = 2;
// Each non-empty tile is one launch over its points times its triangles, so this value trades
// buffer size against the number of launches. A million points aim for about 244 tiles.
constexpr std::size_t kDevicePointsPerTile = 4096;

} // namespace

// Loops over triangles on the outside and reaches the points through the bins, so the cost follows
// the area each triangle covers rather than points times triangles.
std::vector<float> heightMapOnHost(const std::vector<Point_CL> &points,
                                   const std::vector<Triangle_CL> &triangles, float lift,
                                   JobContext *context)
{
    if (points.empty() || triangles.empty())
        return {};
    const PointBins bins = binPoints(points, kHostPointsPerCell);
    std::vector<std::int32_t> best(points.size(), 0);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        // Cancellation and progress are handled once per 4096 triangles, starting with the first;
        // throwIfCancelled may leave the function by exception.
        if (context != nullptr && t % 4096 == 0) {
            context->throwIfCancelled();
            context->progress(static_cast<double>(t) / triangles.size());
        }
        const Triangle_CL &tri = triangles[t];
        const CellRange range = cellsUnder(bins, tri);
        for (int r = range.r0; r <= range.r1; ++r) {
            for (int c = range.c0; c <= range.c1; ++c) {
                const std::size_t cell = static_cast<std::size_t>(r) * bins.nx + c;
                for (std::uint32_t k = bins.start[cell]; k < bins.start[cell + 1]; ++k) {
                    const std::uint32_t i = bins.order[k];
                    float z = 0.0f;
                    if (heightOnTriangle(points[i], tri, z))
                        best[i] = std::max(best[i], bitsOf(z));
                }
            }
        }
    }
    return finishHeights(best, lift);
}

// Runs the kernel tile by tile with one set of buffers sized for the fullest tile. A triangle over
// several tiles is sent with each of them, while a point belongs to exactly one.
std::vector<float> heightMapOnDevice(const ClRuntime &runtime, const std::vector<Point_CL> &points,
                                     const std::vector<Triangle_CL> &triangles, float lift,
                                     JobContext *context)
{
    if (points.empty() || triangles.empty())
        return {};
    checkCounts(points.size(), triangles.size());
    const PointBins tiles = binPoints(points, kDevicePointsPerTile);
    const std::size_t tileCount = static_cast<std::size_t>(tiles.nx) * tiles.ny;

    // The triangles over each tile, gathered by counting so no per-tile container is made.
    std::vector<std::size_t> triStart(tileCount + 1, 0);
    for (const Triangle_CL &tri : triangles) {
        const CellRange range = cellsUnder(tiles, tri);
        for (int r = range.r0; r <= range.r1; ++r)
            for (int c = range.c0; c <= range.c1; ++c)
                ++triStart[static_cast<std::size_t>(r) * tiles.nx + c + 1];
    }
    std::size_t maxTilePoints = 0;
    std::size_t maxTileTriangles = 0;
    for (std::size_t c = 0; c < tileCount; ++c) {
        // The maximum must be read before the running sum reaches this slot: here triStart[c + 1]
        // is still the tile's own count, two lines later it is an end position.
        maxTileTriangles = std::max(maxTileTriangles, triStart[c + 1]);
        maxTilePoints = std::max<std::size_t>(maxTilePoints, tiles.start[c + 1] - tiles.start[c]);
        triStart[c + 1] += triStart[c];
    }
    // A triangle is listed once per tile it covers, so this total can exceed the triangle count.
    // It goes through checkedBytes before the host vector is allocated.
    runtime.checkedBytes(triStart[tileCount], sizeof(std::uint32_t), "buf_tris");
    std::vector<std::uint32_t> triOrder(triStart[tileCount]);
    {
        // The second pass must visit the same cell ranges as the counting pass, or the cursors
        // would run into the next tile's entries.
        std::vector<std::size_t> next(triStart.begin(), triStart.end() - 1);
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            const CellRange range = cellsUnder(tiles, triangles[t]);
            for (int r = range.r0; r <= range.r1; ++r)
                for (int c = range.c0; c <= range.c1; ++c)
                    triOrder[next[static_cast<std::size_t>(r) * tiles.nx + c]++] =
                        static_cast<std::uint32_t>(t);
        }
    }

    const ClProgram program = runtime.buildProgram({programAString1(), programAString2()});
    const ClKernel kernel = runtime.createKernel(program, "generate_height_map");
    const ClBuffer pointBuffer = runtime.createBuffer(CL_MEM_READ_ONLY, maxTilePoints,
                                                      sizeof(Point_CL), nullptr, "buf_points");
    const ClBuffer triangleBuffer = runtime.createBuffer(CL_MEM_READ_ONLY, maxTileTriangles,
                                                         sizeof(Triangle_CL), nullptr, "buf_tris");
    const ClBuffer heightBuffer = runtime.createBuffer(CL_MEM_READ_WRITE, maxTilePoints,
                                                       sizeof(std::int32_t), nullptr, "buf_height");
    // Kernel arguments stay set between launches, so the buffers are bound once and just the two
    // counts change per tile.
    ClRuntime::setArg(kernel, 0, pointBuffer, "arg0");
    ClRuntime::setArg(kernel, 1, triangleBuffer, "arg1");
    ClRuntime::setArg(kernel, 2, heightBuffer, "arg2");

    std::vector<std::int32_t> best(points.size(), 0);
    std::vector<Point_CL> tilePoints;
    std::vector<Triangle_CL> tileTriangles;
    std::vector<std::int32_t> tileHeights;
    tilePoints.reserve(maxTilePoints);
    tileTriangles.reserve(maxTileTriangles);
    for (std::size_t c = 0; c < tileCount; ++c) {
        if (context != nullptr) {
            context->throwIfCancelled();
            context->progress(static_cast<double>(c) / tileCount);
        }
        const std::size_t pointCount = tiles.start[c + 1] - tiles.start[c];
        const std::size_t triangleCount = triStart[c + 1] - triStart[c];
        // Skipped tiles leave their points at zero in best, which finishHeights reports as
        // kNoHeight.
        if (pointCount == 0 || triangleCount == 0)
            continue;
        tilePoints.clear();
        for (std::size_t k = tiles.start[c]; k < tiles.start[c + 1]; ++k)
            tilePoints.push_back(points[tiles.order[k]]);
        tileTriangles.clear();
        for (std::size_t k = triStart[c]; k < triStart[c + 1]; ++k)
            tileTriangles.push_back(triangles[triOrder[k]]);
        // The kernel only raises heights, so each tile starts from zeros.
        tileHeights.assign(pointCount, 0);
        runtime.write(pointBuffer, pointCount * sizeof(Point_CL), tilePoints.data(), "buf_points");
        runtime.write(triangleBuffer, triangleCount * sizeof(Triangle_CL), tileTriangles.data(),
                      "buf_tris");
        runtime.write(heightBuffer, pointCount * sizeof(std::int32_t), tileHeights.data(),
                      "buf_height");
        ClRuntime::setArg(kernel, 3, static_cast<cl_int>(pointCount), "arg3");
        ClRuntime::setArg(kernel, 4, static_cast<cl_int>(triangleCount), "arg4");
        runtime.run(kernel, pointCount, triangleCount);
        runtime.read(heightBuffer, pointCount * sizeof(std::int32_t), tileHeights.data());
        // Plain assignment is enough, as no other tile holds these points. The k-th result belongs
        // to the k-th point in the tile's order.
        for (std::size_t k = 0; k < pointCount; ++k)
            best[tiles.order[tiles.start[c] + k]] = tileHeights[k];
    }
    return finishHeights(best, lift);
}

// Empty input returns before any OpenCL runtime is created. The device attempt itself turns to the
// host path when the runtime is not a GPU.
std::vector<float> heightMap(const std::vector<Point_CL> &points,
                             const std::vector<Triangle_CL> &triangles, float lift,
                             JobContext *context)
{
    if (points.empty() || triangles.empty())
        return {};
    return runOnDeviceOrHost(
        "height map",
        [&] {
            const ClRuntime runtime;
            if (!runtime.isGpu())
                return heightMapOnHost(points, triangles, lift, context);
            return heightMapOnDevice(runtime, points, triangles, lift, context);
        },
        [&] { return heightMapOnHost(points, triangles, lift, context); });
}

// Counts the grid points along x and y, both ends included where the step fits. Extents of 10 x 5
// with step 0.5 give 21 x 11 points, and a box of zero size gives 1 x 1.
HeightGridSize heightGridSize(float minX, float maxX, float minY, float maxY, float step)
{
    // The negated comparison rejects NaN together with zero and negative steps.
    if (!(step > 0.0f) || !std::isfinite(step))
        throw GeometryError("height grid: the step must be a positive number, got " +
                            std::to_string(step));
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY) || maxX < minX || maxY < minY)
        throw GeometryError("height grid: the extents are not a finite box");
    const float across = (maxX - minX) / step;
    const float along = (maxY - minY) / step;
    const double limit = static_cast<double>(kMaxHeightGridPoints);
    // Finite extents can still overflow in the subtraction or division, hence the second
    // finiteness test. Comparing each axis with the limit first, and multiplying in double, means
    // the casts to int below see just values that passed.
    if (!std::isfinite(across) || !std::isfinite(along) || across >= limit || along >= limit ||
        (std::trunc(static_cast<double>(across)) + 1.0) *
                (std::trunc(static_cast<double>(along)) + 1.0) >
            limit)
        throw GeometryError("height grid: a step of " + std::to_string(step) +
                            " over this part needs more than " +
                            std::to_string(kMaxHeightGridPoints) + " points");
    return {1 + static_cast<int>(across), 1 + static_cast<int>(along)};
}

} // namespace simulation

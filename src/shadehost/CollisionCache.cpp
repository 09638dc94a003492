/*
 * Turns the profile of a revolved tool part into depth maps on an OpenCL device: a grid of columns
 * along Z, holding the depths where a column's ray enters and leaves the part.
 * computeCollisionCacheOpenCl checks the input, gets the thread's context and calls buildMap per
 * angle, which tilts the axis, sizes the grid, uploads the shape, runs a kernel and converts the
 * result. Simple profiles of three named parts go to the kernel as points, others as a triangle
 * mesh filed by tile. Context, buffers and part name are kept per thread. A failed batch returns
 * no maps and drops the context.
 */
#include "internal/CollisionCache.h"

#include <compute/opencl/ClRuntime.h>

#include <CL/cl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace collision_cache {
namespace {

using stocksim::worker_ipc::PreviewDexelColumn;
using Clock = std::chrono::steady_clock;

constexpr double kPi = 3.141592653589793;
constexpr float kFloatMax = 3.4028235e38f;
constexpr std::uint64_t kUintLimit = 4294967295ULL;
// A map this large (and its 32 segment planes) would not fit a device: refused up front.
constexpr std::uint64_t kMaxColumns = std::uint64_t(1) << 26;
constexpr std::int32_t kMaxRadialSegments = 4096;
constexpr int kMeshCapacity = 32;
constexpr int kMaxSegments = stocksim::worker_ipc::kPreviewSegmentCapacity;
constexpr const char kTooLarge[] = "OpenCL cache dimensions exceed uint indexing capacity";

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Throws the message with the OpenCL code appended. Inside buildMap such an exception ends the
// batch: computeCollisionCacheOpenCl catches it and its text becomes the status.
void checkClResult(cl_int status, const char *message)
{
    if (status != CL_SUCCESS)
        throw std::runtime_error(std::string(message) + ": " + std::to_string(status));
}

// A device buffer kept from map to map and enlarged by ensureBuffer. The capacity is in bytes and
// may exceed what the current map uses; what lies beyond that is left from earlier maps.
struct Buffer
{
    simulation::ClBuffer mem;
    std::size_t capacity = 0;
};

// Members go in reverse: the buffers, the kernels, the program, the queue, the context.
struct CollisionCacheContext
{
    cl_device_id device = nullptr;
    simulation::ClContext context;
    simulation::ClQueue queue;
    simulation::ClProgram program;
    simulation::ClKernel meshKernel;
    simulation::ClKernel assemblyKernel;
    Buffer geometry, triangles, tileStart, tileTriangles, counts, segments;
    cl_ulong maxAllocation = 0;
    std::string deviceName;
};

// Each thread builds and keeps its own context, so buffers and kernel arguments need no lock. It
// is made on the first compute call and lives until a failed batch, releaseCollisionCacheContext
// or the thread's end.
thread_local std::unique_ptr<CollisionCacheContext> tContext;

struct PartState
{
    std::int32_t tool = 0;
    std::string part;
    float value = 0;
};
thread_local PartState tPart;

std::string deviceNameText(cl_device_id device)
{
    std::size_t size = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_NAME, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return {};
    std::string name(size, '\0');
    if (clGetDeviceInfo(device, CL_DEVICE_NAME, size, name.data(), nullptr) != CL_SUCCESS)
        return {};
    // The reported size counts the terminating zero, which would otherwise stay in the string.
    while (!name.empty() && (name.back() == '\0' || name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// Empty on success, else the reason.
std::string createContext()
{
    auto ctx = std::make_unique<CollisionCacheContext>();
    cl_uint count = 0;
    if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
        return "no OpenCL platform found.";
    std::vector<cl_platform_id> platforms(count);
    if (clGetPlatformIDs(count, platforms.data(), nullptr) != CL_SUCCESS)
        return "failed to enumerate OpenCL platforms.";
    // Tries a GPU on each platform before a CPU on any, and takes the first device found.
    for (cl_device_type type : {CL_DEVICE_TYPE_GPU, CL_DEVICE_TYPE_CPU}) {
        for (cl_platform_id platform : platforms) {
            cl_uint n = 0;
            if (clGetDeviceIDs(platform, type, 1, &ctx->device, &n) == CL_SUCCESS && n > 0)
                break;
            ctx->device = nullptr;
        }
        if (ctx->device)
            break;
    }
    if (!ctx->device)
        return "no suitable OpenCL device found.";
    cl_int status = CL_SUCCESS;
    ctx->context =
        simulation::ClContext(clCreateContext(nullptr, 1, &ctx->device, nullptr, nullptr, &status));
    if (status != CL_SUCCESS || !ctx->context)
        return "failed to create OpenCL context.";
    // buildMap reads kernel times from events, which needs a queue with profiling on. Without the
    // out-of-order flag the commands run in the order they are queued.
    ctx->queue = simulation::ClQueue(
        clCreateCommandQueue(ctx->context.get(), ctx->device, CL_QUEUE_PROFILING_ENABLE, &status));
    if (status != CL_SUCCESS || !ctx->queue)
        return "failed to create OpenCL command queue.";
    const char *source = kCacheKernelSource;
    const std::size_t length = std::strlen(kCacheKernelSource);
    ctx->program = simulation::ClProgram(
        clCreateProgramWithSource(ctx->context.get(), 1, &source, &length, &status));
    if (status != CL_SUCCESS || !ctx->program)
        return "failed to create OpenCL program.";
    if (clBuildProgram(ctx->program.get(), 1, &ctx->device, "", nullptr, nullptr) != CL_SUCCESS) {
        std::size_t size = 0;
        std::string log;
        if (clGetProgramBuildInfo(ctx->program.get(), ctx->device, CL_PROGRAM_BUILD_LOG, 0, nullptr,
                                  &size) == CL_SUCCESS &&
            size > 0) {
            log.resize(size);
            clGetProgramBuildInfo(ctx->program.get(), ctx->device, CL_PROGRAM_BUILD_LOG, size,
                                  log.data(), nullptr);
            log = log.c_str();
        }
        return "OpenCL program build failed:\n" + log;
    }
    ctx->meshKernel =
        simulation::ClKernel(clCreateKernel(ctx->program.get(), "BuildDexelMapKernel", &status));
    if (status != CL_SUCCESS || !ctx->meshKernel)
        return "failed to create OpenCL kernel.";
    ctx->assemblyKernel = simulation::ClKernel(
        clCreateKernel(ctx->program.get(), "BuildAssemblyDexelMapKernel", &status));
    if (status != CL_SUCCESS || !ctx->assemblyKernel)
        return "failed to create analytical assembly OpenCL kernel.";
    // The result is not checked: on failure the limit stays 0, which ensureBuffer reads as unknown
    // and skips its test.
    clGetDeviceInfo(ctx->device, CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof(cl_ulong),
                    &ctx->maxAllocation, nullptr);
    ctx->deviceName = deviceNameText(ctx->device);
    // Stored only when complete, so an early return leaves tContext null and frees the parts made
    // so far.
    tContext = std::move(ctx);
    return {};
}

// Makes the buffer hold at least the needed bytes. It grows to half as much again or to the need,
// whichever is larger: from 1000 bytes, a need of 1100 gives 1500 and a need of 1800 gives 1800.
// Growing loses the old content and changes the handle, so call this before the upload and before
// setting kernel arguments.
void ensureBuffer(CollisionCacheContext &ctx, Buffer &buffer, std::size_t need, cl_mem_flags flags)
{
    if (buffer.mem && buffer.capacity >= need)
        return;
    buffer.mem.reset();
    const std::size_t size = std::max(need, buffer.capacity + buffer.capacity / 2);
    if (ctx.maxAllocation != 0 && size > ctx.maxAllocation)
        throw std::runtime_error("failed to allocate reusable OpenCL cache buffer: " +
                                 std::to_string(CL_INVALID_BUFFER_SIZE));
    cl_int status = CL_SUCCESS;
    // OpenCL refuses a buffer of 0 bytes, hence at least 1.
    buffer.mem = simulation::ClBuffer(
        clCreateBuffer(ctx.context.get(), flags, std::max<std::size_t>(size, 1), nullptr, &status));
    if (status != CL_SUCCESS || !buffer.mem) {
        buffer.mem.reset();
        buffer.capacity = 0;
        throw std::runtime_error("failed to allocate reusable OpenCL cache buffer: " +
                                 std::to_string(status));
    }
    buffer.capacity = size;
}

CacheGrid meshVertexBounds(const std::vector<std::array<float, 3>> &vertices, float cell)
{
    std::array<float, 3> lo{kFloatMax, kFloatMax, kFloatMax};
    std::array<float, 3> hi{-kFloatMax, -kFloatMax, -kFloatMax};
    for (const auto &v : vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    return cacheGridFromBounds(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], cell);
}

// A map's triangles filed under square tiles of columns, each tile's list in mesh order.
struct TileFile
{
    std::uint32_t tile = 1;
    std::uint32_t tilesX = 1;
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> triangles;
};

// Every column meets a triangle only where its centre lies in the triangle's XY box, widened
// by a slack past the kernel's own tolerances and a column more on each side: the lists hold
// every triangle a column's ray can meet, so the hits are those of trying every triangle. The
// tiles grow until the lists fit their bound; one tile holds all triangles.
TileFile fileByTile(const RevolutionMesh &mesh, const CacheGrid &grid, float cell)
{
    // At 4 bytes an entry this is 64 MiB of triangle indices.
    constexpr std::uint64_t kMostEntries = std::uint64_t(1) << 24;
    const std::size_t count = mesh.triangles.size();
    // For each triangle its first and last column, then its first and last row, all inclusive.
    std::vector<std::array<std::int64_t, 4>> spans(count);
    const std::int64_t lastColumn = grid.width - 1;
    const std::int64_t lastRow = grid.height - 1;
    // Column i has its centre at origin + (i + 0.5) * cell, hence the 0.5. With origin 0, cell 0.5
    // and the interval 1.2 to 2.1, from is 1 - 1 = 0 and to is 4 + 1 = 5, while the centres inside
    // are those of columns 2 and 3.
    const auto columns = [cell](float lo, float hi, float origin, std::int64_t last) {
        const double from = std::floor((double(lo) - origin) / cell - 0.5) - 1;
        const double to = std::ceil((double(hi) - origin) / cell - 0.5) + 1;
        // Written as a negation so that NaN lands here too; the triangle then spans the whole axis
        // and cannot be missed.
        if (!(from <= to))
            return std::array<std::int64_t, 2>{0, last};
        return std::array<std::int64_t, 2>{std::int64_t(std::clamp(from, 0.0, double(last))),
                                           std::int64_t(std::clamp(to, 0.0, double(last)))};
    };
    for (std::size_t i = 0; i < count; ++i) {
        const auto &t = mesh.triangles[i];
        const auto &p = mesh.vertices[t[0]];
        const auto &q = mesh.vertices[t[1]];
        const auto &r = mesh.vertices[t[2]];
        const float x0 = std::min({p[0], q[0], r[0]});
        const float x1 = std::max({p[0], q[0], r[0]});
        const float y0 = std::min({p[1], q[1], r[1]});
        const float y1 = std::max({p[1], q[1], r[1]});
        const float slack = 1e-4f + 1e-5f * (std::fabs(p[0]) + std::fabs(p[1]) + 1.0f) +
                            1e-4f * ((x1 - x0) + (y1 - y0));
        const auto xs = columns(x0 - slack, x1 + slack, grid.minX, lastColumn);
        const auto ys = columns(y0 - slack, y1 + slack, grid.minY, lastRow);
        spans[i] = {xs[0], xs[1], ys[0], ys[1]};
    }
    TileFile file;
    const std::int64_t widest = std::max(grid.width, grid.height);
    for (std::int64_t tile = 4;; tile *= 2) {
        std::uint64_t entries = 0;
        // Counts list entries without building the lists. A triangle over columns 3 to 9 and rows
        // 0 to 5 covers 3 by 2 tiles of size 4, so it adds 6.
        for (const auto &s : spans)
            entries += std::uint64_t(s[1] / tile - s[0] / tile + 1) *
                       std::uint64_t(s[3] / tile - s[2] / tile + 1);
        // The doubling ends at the latest when one tile covers the grid, as each triangle then has
        // a single entry.
        if (entries > kMostEntries && tile < widest)
            continue;
        const std::int64_t tilesX = (grid.width + tile - 1) / tile;
        const std::int64_t tilesY = (grid.height + tile - 1) / tile;
        file.tile = std::uint32_t(tile);
        file.tilesX = std::uint32_t(tilesX);
        // One slot more than there are tiles. A tile's count goes in the slot after it, so the
        // running sum makes start[k] the begin and start[k + 1] the end of tile k's list: counts
        // 2, 0, 3 become 0, 2, 2, 5.
        file.start.assign(std::size_t(tilesX * tilesY) + 1, 0);
        for (const auto &s : spans)
            for (std::int64_t ty = s[2] / tile; ty <= s[3] / tile; ++ty)
                for (std::int64_t tx = s[0] / tile; tx <= s[1] / tile; ++tx)
                    ++file.start[std::size_t(ty * tilesX + tx) + 1];
        for (std::size_t k = 1; k < file.start.size(); ++k)
            file.start[k] += file.start[k - 1];
        file.triangles.resize(file.start.back());
        // Write positions that advance as the lists fill; start itself must stay as summed,
        // because it is uploaded for the kernel.
        std::vector<std::uint32_t> next(file.start.begin(), file.start.end() - 1);
        for (std::size_t i = 0; i < count; ++i) {
            const auto &s = spans[i];
            for (std::int64_t ty = s[2] / tile; ty <= s[3] / tile; ++ty)
                for (std::int64_t tx = s[0] / tile; tx <= s[1] / tile; ++tx)
                    file.triangles[next[std::size_t(ty * tilesX + tx)]++] = std::uint32_t(i);
        }
        return file;
    }
}

// Passes the size of T, which OpenCL checks against the kernel's parameter. Counts must therefore
// be cast to cl_uint first, and buffers passed as their cl_mem handle.
template <typename T> void setArg(cl_kernel kernel, cl_uint index, const T &value)
{
    checkClResult(clSetKernelArg(kernel, index, sizeof(T), &value), "cache kernel argument failed");
}

// One angle's map; throws with the message that becomes the status.
CacheMapRecord buildMap(CollisionCacheContext &ctx, const std::vector<float> &xs,
                        const std::vector<float> &ys, std::int32_t radialSegments, float cell,
                        float angle, bool axisConvention, bool analytic, CollisionCacheStats &stats)
{
    const auto begin = Clock::now();
    if (!std::isfinite(angle))
        throw std::runtime_error("invalid cache angle");
    std::array<float, 3> dir = cacheToolDirection(angle, axisConvention);
    // Rounded sine and cosine give a length only near 1, while analyticAssemblyBounds relies on a
    // unit vector.
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (float &d : dir)
        d /= len;

    CacheGrid grid;
    std::vector<float> geometry;
    std::vector<std::uint32_t> triangles;
    RevolutionMesh mesh;
    TileFile tiles;
    if (analytic) {
        grid = analyticAssemblyBounds(xs, ys, dir, cell);
        for (std::size_t k = 0; k < xs.size(); ++k)
            geometry.insert(geometry.end(), {xs[k], ys[k], 0.0f, 0.0f});
    } else {
        mesh = buildRevolutionMesh(xs, ys, radialSegments, dir);
        grid = meshVertexBounds(mesh.vertices, cell);
        for (const auto &v : mesh.vertices)
            geometry.insert(geometry.end(), {v[0], v[1], v[2], 0.0f});
        for (const auto &t : mesh.triangles)
            triangles.insert(triangles.end(), {t[0], t[1], t[2], 0u});
    }
    // Cannot overflow, as cacheGridFromBounds keeps the product within 32 bits. The limit of
    // 67,108,864 columns, reached by 8192 by 8192, is tested before tiles and buffers are sized
    // from the grid.
    const std::uint64_t columns = std::uint64_t(grid.width) * std::uint64_t(grid.height);
    if (columns > kMaxColumns)
        throw std::length_error(kTooLarge);
    if (!analytic)
        tiles = fileByTile(mesh, grid, cell);
    // A profile of n points has n - 1 spans between neighbours, and the analytic route reserves
    // one segment for each: 21 points give 20 slots per column.
    const int capacity = analytic ? int(xs.size()) - 1 : kMeshCapacity;

    ensureBuffer(ctx, ctx.geometry, geometry.size() * sizeof(float), CL_MEM_READ_ONLY);
    ensureBuffer(ctx, ctx.counts, columns * 4, CL_MEM_WRITE_ONLY);
    ensureBuffer(ctx, ctx.segments, columns * std::uint64_t(capacity) * 8, CL_MEM_WRITE_ONLY);
    // The write blocks until the data is copied, so the host vector is free to change or go once
    // it returns.
    checkClResult(clEnqueueWriteBuffer(ctx.queue.get(), ctx.geometry.mem.get(), CL_TRUE, 0,
                                       geometry.size() * sizeof(float), geometry.data(), 0, nullptr,
                                       nullptr),
                  "cache geometry upload failed");
    const cl_uint width = cl_uint(grid.width);
    const cl_uint height = cl_uint(grid.height);
    cl_kernel kernel = analytic ? ctx.assemblyKernel.get() : ctx.meshKernel.get();
    // A kernel keeps its arguments between runs, but they are set again for each map because
    // ensureBuffer may have replaced a buffer.
    if (analytic) {
        setArg(kernel, 0, ctx.geometry.mem.get());
        setArg(kernel, 1, cl_uint(xs.size()));
        const cl_float4 d = {{dir[0], dir[1], dir[2], 0.0f}};
        setArg(kernel, 2, d);
        setArg(kernel, 3, width);
        setArg(kernel, 4, height);
        setArg(kernel, 5, cell);
        setArg(kernel, 6, grid.minX);
        setArg(kernel, 7, grid.minY);
        setArg(kernel, 8, ctx.counts.mem.get());
        setArg(kernel, 9, ctx.segments.mem.get());
    } else {
        ensureBuffer(ctx, ctx.triangles, triangles.size() * 4, CL_MEM_READ_ONLY);
        checkClResult(clEnqueueWriteBuffer(ctx.queue.get(), ctx.triangles.mem.get(), CL_TRUE, 0,
                                           triangles.size() * 4, triangles.data(), 0, nullptr,
                                           nullptr),
                      "cache triangle upload failed");
        const auto upload = [&ctx](Buffer &buffer, const std::vector<std::uint32_t> &values) {
            // An empty list still gets a 4-byte buffer, so there is a handle to pass.
            const std::size_t bytes = std::max<std::size_t>(values.size(), 1) * 4;
            ensureBuffer(ctx, buffer, bytes, CL_MEM_READ_ONLY);
            if (!values.empty())
                checkClResult(clEnqueueWriteBuffer(ctx.queue.get(), buffer.mem.get(), CL_TRUE, 0,
                                                   values.size() * 4, values.data(), 0, nullptr,
                                                   nullptr),
                              "cache tile upload failed");
        };
        upload(ctx.tileStart, tiles.start);
        upload(ctx.tileTriangles, tiles.triangles);
        setArg(kernel, 0, ctx.geometry.mem.get());
        setArg(kernel, 1, ctx.triangles.mem.get());
        setArg(kernel, 2, ctx.tileStart.mem.get());
        setArg(kernel, 3, ctx.tileTriangles.mem.get());
        setArg(kernel, 4, cl_uint(tiles.tile));
        setArg(kernel, 5, cl_uint(tiles.tilesX));
        setArg(kernel, 6, width);
        setArg(kernel, 7, height);
        setArg(kernel, 8, cell);
        setArg(kernel, 9, grid.minX);
        setArg(kernel, 10, grid.minY);
        setArg(kernel, 11, grid.originZ);
        setArg(kernel, 12, ctx.counts.mem.get());
        setArg(kernel, 13, ctx.segments.mem.get());
    }
    stats.preparationMs += msSince(begin);

    // One work item per column; the split into work groups is left to the runtime.
    const std::size_t global = std::size_t(columns);
    cl_event event = nullptr;
    checkClResult(clEnqueueNDRangeKernel(ctx.queue.get(), kernel, 1, nullptr, &global, nullptr, 0,
                                         nullptr, &event),
                  "cache kernel enqueue failed");
    // Releases the event on each way out, including the throws below. It is set up after the
    // enqueue was checked, so the event exists.
    struct EventOwner
    {
        cl_event e;
        ~EventOwner() { clReleaseEvent(e); }
    } owner{event};
    checkClResult(clWaitForEvents(1, &event), "cache kernel wait failed");
    cl_ulong start = 0;
    cl_ulong end = 0;
    checkClResult(
        clGetEventProfilingInfo(event, CL_PROFILING_COMMAND_START, sizeof(start), &start, nullptr),
        "cache profiling failed");
    checkClResult(
        clGetEventProfilingInfo(event, CL_PROFILING_COMMAND_END, sizeof(end), &end, nullptr),
        "cache profiling failed");
    // Profiling times are in nanoseconds: 2,500,000 become 2.5 ms.
    const double kernelMs = double(end - start) / 1e6;
    stats.kernelMs += kernelMs;
    stats.fastestKernelMs = std::min(stats.fastestKernelMs, kernelMs);
    stats.slowestKernelMs = std::max(stats.slowestKernelMs, kernelMs);

    const auto readStart = Clock::now();
    std::vector<cl_uint> counts(static_cast<std::size_t>(columns));
    checkClResult(clEnqueueReadBuffer(ctx.queue.get(), ctx.counts.mem.get(), CL_TRUE, 0,
                                      columns * 4, counts.data(), 0, nullptr, nullptr),
                  "cache count readback failed");
    cl_uint most = 0;
    for (cl_uint c : counts)
        most = std::max(most, c);
    // Must come before the second read: a larger count would reach beyond the segment buffer, or
    // beyond the segments one column record may hold.
    if (most > cl_uint(capacity) || most > cl_uint(kMaxSegments))
        throw std::runtime_error("OpenCL cache segment count exceeds supported capacity");
    // The segments are laid out by plane: the first segment of all columns, then the second of all
    // columns, and so on. Reading just the planes in use saves transfer: 1000 columns with at most
    // 3 segments need 24,000 bytes instead of the 256,000 allocated on the mesh route.
    std::vector<cl_float2> planes(std::size_t(columns) * most);
    if (most > 0)
        checkClResult(clEnqueueReadBuffer(ctx.queue.get(), ctx.segments.mem.get(), CL_TRUE, 0,
                                          planes.size() * sizeof(cl_float2), planes.data(), 0,
                                          nullptr, nullptr),
                      "cache segment readback failed");
    stats.bytesRead += std::int64_t(columns * 4 + planes.size() * sizeof(cl_float2));
    stats.readbackMs += msSince(readStart);

    const auto convertStart = Clock::now();
    CacheMapRecord map;
    map.width = grid.width;
    map.height = grid.height;
    map.cellSize = cell;
    map.minX = grid.minX;
    map.minY = grid.minY;
    map.maxX = grid.maxX;
    map.maxY = grid.maxY;
    map.columns.resize(std::size_t(columns));
    float zMin = kFloatMax;
    float zMax = -kFloatMax;
    for (std::size_t k = 0; k < std::size_t(columns); ++k) {
        PreviewDexelColumn &c = map.columns[k];
        float previousExit = -kFloatMax;
        for (cl_uint l = 0; l < counts[k]; ++l) {
            // Segment l of column k: with 1000 columns, the second segment of column 7 is at index
            // 1007.
            const cl_float2 s = planes[std::size_t(l) * std::size_t(columns) + k];
            const float entry = s.s[0];
            const float exit = s.s[1];
            // Refuses the whole map unless depths are finite, segments are longer than 0 and they
            // rise along the column. Segments 1 to 2 and 2 to 3 pass, as they only touch; 1 to 3
            // and 2 to 4 do not.
            if (!std::isfinite(entry) || !std::isfinite(exit) || !(entry < exit) ||
                (l > 0 && entry < previousExit))
                throw std::runtime_error(
                    "OpenCL cache returned invalid or unordered segment depths");
            previousExit = exit;
            c.z[2 * l] = entry;
            c.z[2 * l + 1] = exit;
            zMin = std::min(zMin, entry);
            zMax = std::max(zMax, exit);
        }
        c.count = std::int32_t(counts[k]);
    }
    map.hasDepth = true;
    // False when no column was hit: the start values are still crossed, and the map keeps its own
    // defaults.
    if (zMin <= zMax) {
        map.zMin = zMin;
        map.zMax = zMax;
    }
    stats.conversionMs += msSince(convertStart);
    return map;
}

} // namespace

// Saves the thread's current values and replaces them until destruction. Nested contexts must
// therefore end in reverse order, on the thread that made them.
PartContext::PartContext(std::int32_t tool, const std::string &part, float value)
    : m_tool(tPart.tool), m_part(tPart.part), m_value(tPart.value)
{
    tPart = {tool, part, value};
}

PartContext::~PartContext()
{
    tPart = {m_tool, m_part, m_value};
}

const std::string &PartContext::partName()
{
    return tPart.part;
}

// Throws, where other input errors set a status. NaN passes the sign test here;
// computeCollisionCacheOpenCl finds it in its own check afterwards.
void validateRevolutionProfile(const std::vector<float> &xs, const std::vector<float> &ys)
{
    if (xs.size() < 2)
        throw std::invalid_argument("xs must contain at least 2 samples.");
    if (xs.size() != ys.size())
        throw std::invalid_argument("xs and ys must have the same number of samples.");
    for (float x : xs)
        if (x < 0.0f)
            throw std::invalid_argument(
                "xs must be non-negative because they are revolution radii.");
}

// Tilts the axis in the YZ plane. 0 degrees gives +Z, or +Y with axisConvention; 90 degrees gives
// +Y, or -Z with it.
std::array<float, 3> cacheToolDirection(double angleDegrees, bool axisConvention)
{
    const double a = angleDegrees * kPi / 180.0;
    if (axisConvention)
        return {0.0f, float(std::cos(a)), float(-std::sin(a))};
    return {0.0f, float(std::sin(a)), float(std::cos(a))};
}

// Tells whether the kernel can take the profile as points. The part name comes from the
// PartContext in force on this thread; if it does not match, the mesh route is used. Axial
// positions may repeat but not fall, and must rise at least once: 0, 5, 5, 9 qualifies, while 0,
// 5, 4 and 3, 3 do not.
bool isAnalyticAssemblyProfile(const std::vector<float> &xs, const std::vector<float> &ys)
{
    const std::string &part = PartContext::partName();
    if (part != "shank" && part != "stop_collar" && part != "spindle")
        return false;
    if (xs.size() < 2 || xs.size() > 21 || xs.size() != ys.size())
        return false;
    bool rises = false;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        if (!std::isfinite(xs[k]) || xs[k] < 0.0f || !std::isfinite(ys[k]))
            return false;
        if (k > 0) {
            if (ys[k] < ys[k - 1])
                return false;
            rises = rises || ys[k] > ys[k - 1];
        }
    }
    return rises;
}

// Sizes the grid from the XY bounds, rounding up and adding one column and one row: a width of 10
// at cell 0.5 gives 21 columns, 10.2 gives 22. maxX and maxY stay the part's bounds, not the
// grid's far edge.
CacheGrid cacheGridFromBounds(float minX, float minY, float minZ, float maxX, float maxY,
                              float maxZ, float cell)
{
    const double w = double(std::ceil((maxX - minX) / cell)) + 1.0;
    const double h = double(std::ceil((maxY - minY) / cell)) + 1.0;
    // Tested as doubles before the conversion, because converting an infinite, NaN or too large
    // value to an integer is undefined.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1.0 || h < 1.0 || w > double(kUintLimit) ||
        h > double(kUintLimit) || w * h > double(kUintLimit))
        throw std::length_error(kTooLarge);
    CacheGrid grid;
    grid.width = std::int64_t(w);
    grid.height = std::int64_t(h);
    grid.minX = minX;
    grid.minY = minY;
    grid.maxX = maxX;
    grid.maxY = maxY;
    // Two cells below the lowest point, so that rays start outside the part.
    grid.originZ = minZ - 2.0f * cell;
    if (!std::isfinite(grid.originZ) || !std::isfinite(maxZ))
        throw std::runtime_error("invalid OpenCL cache Z bounds");
    return grid;
}

CacheGrid analyticAssemblyBounds(const std::vector<float> &xs, const std::vector<float> &ys,
                                 const std::array<float, 3> &d, float cell)
{
    std::array<float, 3> lo{kFloatMax, kFloatMax, kFloatMax};
    std::array<float, 3> hi{-kFloatMax, -kFloatMax, -kFloatMax};
    for (int i = 0; i < 3; ++i) {
        // A point at radius r and position y sweeps a circle around y * d, whose half extent along
        // axis i is r * sqrt(1 - d[i] * d[i]). With d along +Z, r = 5 and y = 10, X runs from -5
        // to 5 and Z is 10. The max keeps rounding from putting a negative number under the root.
        const float s = std::sqrt(std::max(0.0f, 1.0f - d[std::size_t(i)] * d[std::size_t(i)]));
        for (std::size_t k = 0; k < xs.size(); ++k) {
            lo[std::size_t(i)] =
                std::min(lo[std::size_t(i)], ys[k] * d[std::size_t(i)] - xs[k] * s);
            hi[std::size_t(i)] =
                std::max(hi[std::size_t(i)], ys[k] * d[std::size_t(i)] + xs[k] * s);
        }
    }
    return cacheGridFromBounds(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], cell);
}

// Returns the rotation that carries the profile's axis, +Y, onto the direction, which need not
// have length 1. A direction of nearly zero length gives the identity.
std::array<float, 9> toolAxisRotation(const std::array<float, 3> &direction)
{
    const float n2 =
        direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    if (n2 < 1e-12f)
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float n = std::sqrt(n2);
    const float dx = direction[0] / n;
    const float dy = direction[1] / n;
    const float dz = direction[2] / n;
    const float c = dy; // cosine between +Y and the direction
    if (c >= 0.9999999f)
        return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Opposite to +Y, 1 + c nears 0 and the divisions by s below would fail, so a half turn about
    // X is returned.
    if (c < -0.9999999f)
        return {1, 0, 0, 0, -1, 0, 0, 0, -1};
    // Builds the quaternion from the cosine alone; its axis is the cross product of +Y and the
    // direction, (dz, 0, -dx). For +Z, c is 0, s is 1.4142, w and x are 0.7071, and the middle
    // column of the matrix comes out as (0, 0, 1).
    const float s = std::sqrt(2.0f * (1.0f + c));
    const float w = s / 2.0f;
    const float x = dz / s;
    const float y = 0.0f;
    const float z = -dx / s;
    // Column-major rotation of the unit quaternion (w, x, y, z).
    return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
            2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
            2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
}

// Lays down one ring of r vertices per profile point, ring k starting at r * k, then the two cap
// centres. Two points and r = 3 give rings 0 to 2 and 3 to 5, centres 6 and 7, and 12 triangles.
// The profile must not be empty, which validateRevolutionProfile has ensured.
RevolutionMesh buildRevolutionMesh(const std::vector<float> &xs, const std::vector<float> &ys,
                                   std::int32_t r, const std::array<float, 3> &direction)
{
    if (r < 3)
        throw std::invalid_argument("radialSegments must be >= 3.");
    if (r > kMaxRadialSegments)
        throw std::invalid_argument("radialSegments must be <= 4096.");
    const std::array<float, 9> R = toolAxisRotation(direction);
    const auto turn = [&](float x, float y, float z) {
        return std::array<float, 3>{R[0] * x + R[3] * y + R[6] * z, R[1] * x + R[4] * y + R[7] * z,
                                    R[2] * x + R[5] * y + R[8] * z};
    };
    const std::uint32_t n = std::uint32_t(xs.size());
    const std::uint32_t ru = std::uint32_t(r);
    RevolutionMesh mesh;
    mesh.vertices.reserve(std::size_t(n) * ru + 2);
    for (std::uint32_t k = 0; k < n; ++k)
        for (std::uint32_t j = 0; j < ru; ++j) {
            const double theta = double(j) * 2.0 * kPi / double(ru);
            mesh.vertices.push_back(
                turn(xs[k] * float(std::cos(theta)), ys[k], xs[k] * float(std::sin(theta))));
        }
    mesh.vertices.push_back(turn(0, ys.front(), 0));
    mesh.vertices.push_back(turn(0, ys.back(), 0));
    for (std::uint32_t w = 0; w + 1 < n; ++w)
        for (std::uint32_t j = 0; j < ru; ++j) {
            const std::uint32_t C = ru * w + j;
            // Wraps to 0 after the last vertex, which closes the ring.
            const std::uint32_t D = (j + 1) % ru;
            const std::uint32_t E = ru * (w + 1) + D;
            mesh.triangles.push_back({C, C + ru, E});
            mesh.triangles.push_back({C, E, ru * w + D});
        }
    // First vertex of the last ring. The caps close both ends, so that a ray meets a surface there
    // too.
    const std::uint32_t T = ru * (n - 1);
    for (std::uint32_t j = 0; j < ru; ++j) {
        mesh.triangles.push_back({n * ru, (j + 1) % ru, j});
        mesh.triangles.push_back({n * ru + 1, T + j, T + (j + 1) % ru});
    }
    return mesh;
}

void releaseCollisionCacheContext()
{
    tContext.reset();
}

// Returns true only with one map for each angle; on false, maps is empty and the status holds the
// reason. A profile of the wrong shape is different: the exception of validateRevolutionProfile
// leaves this function.
bool computeCollisionCacheOpenCl(const std::vector<float> &xs, const std::vector<float> &ys,
                                 std::int32_t radialSegments, float cellSize,
                                 const std::vector<float> &angles,
                                 std::vector<CacheMapRecord> &maps, CollisionCacheStats &stats,
                                 bool axisConvention, const std::atomic<bool> *cancel)
{
    const auto begin = Clock::now();
    maps.clear();
    stats = CollisionCacheStats{};
    stats.fastestKernelMs = std::numeric_limits<double>::max();
    if (!std::isfinite(cellSize) || !(cellSize > 0.0f)) {
        stats.status = "cellSize must be positive.";
        return false;
    }
    validateRevolutionProfile(xs, ys);
    for (std::size_t k = 0; k < xs.size(); ++k)
        if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) {
            stats.status = "OpenCL cache profile contains non-finite coordinates.";
            return false;
        }
    const auto checked = Clock::now();
    if (!tContext) {
        const std::string failure = createContext();
        if (!failure.empty()) {
            stats.status = failure;
            return false;
        }
    }
    CollisionCacheContext &ctx = *tContext;
    stats.deviceReady = true;
    stats.deviceName = ctx.deviceName;
    maps.resize(angles.size());
    stats.preparationMs = msSince(checked);
    const bool analytic = isAnalyticAssemblyProfile(xs, ys);
    // The first angle that fails ends the batch, and its message is kept as the status.
    try {
        for (std::size_t i = 0; i < angles.size(); ++i) {
            maps[i] = buildMap(ctx, xs, ys, radialSegments, cellSize, angles[i], axisConvention,
                               analytic, stats);
            ++stats.mapsBuilt;
            if (analytic)
                ++stats.analyticMaps;
            stats.lastWidth = maps[i].width;
            stats.lastHeight = maps[i].height;
        }
    } catch (const std::exception &error) {
        stats.status = error.what();
    }
    stats.totalMs = msSince(begin);
    // A set cancel flag overrides success and error alike, and the context is kept.
    if (cancel && cancel->load()) {
        maps.clear();
        stats.status = "Cancelled";
        return false;
    }
    if (stats.mapsBuilt == std::int32_t(angles.size()) && stats.status.empty()) {
        stats.complete = true;
        // Without angles no kernel ran, and the start value of the minimum would be reported.
        if (stats.mapsBuilt == 0)
            stats.fastestKernelMs = 0;
        stats.status = "ok";
        return true;
    }
    // Dropped after a failure, so that the next call starts with a fresh context instead of one in
    // an unknown state.
    releaseCollisionCacheContext();
    if (stats.status.empty())
        stats.status = "OpenCL batch did not finish all requested angles.";
    maps.clear();
    return false;
}

} // namespace collision_cache

/*
 * Carves a voxel block with OpenCL and turns the result into spheres and a depth image. The
 * constructor builds one program and its ten kernels, createVoxelPreviewBuffers uploads a
 * VoxelGrid, and after that cellIntersection cuts, generateSpheres collects boundary voxels,
 * sphereToDepth draws them and smoothImage filters the picture. The state stays in device buffers
 * between these calls until readBack copies it into the grid. The voxeltwin functions do the same
 * steps on the host with the same arithmetic, so that results can be compared; a change to a
 * kernel has to be made in its twin too.
 */
#include "VoxelStockEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace workbench {

using simulation::ClBuffer;
using simulation::ClKernel;

namespace {

// The host tool record the device reads: the tool model, zero-padded.
constexpr std::size_t kToolRecordBytes = 256;

// Records and the tool shape.
const char *const kRecordsSource = R"(
// Products and sums are rounded one by one, as the host twins round them.
#pragma OPENCL FP_CONTRACT OFF
typedef struct { uint cell_flag; float min_pt[3]; int subcell_index; float max_pt[3]; } Cell;
typedef struct { uint data[256]; int binded_cell; } MapCellPool;
typedef struct { float radius; float height; float position[3]; float rotation[9];
                 float inv_rotation[9]; } ToolModel;

uint voxelState(__global const MapCellPool *b, int x, int y, int z)
{
    int i = (z * 16 + y) * 16 + x;
    return (b->data[i / 16] >> (2 * (i % 16))) & 3u;
}

int toolCuts(__global const ToolModel *t, float3 p, float r)
{
    float3 d = p - (float3)(t->position[0], t->position[1], t->position[2]);
    float3 q = (float3)(t->rotation[0] * d.x + t->rotation[1] * d.y + t->rotation[2] * d.z,
                        t->rotation[3] * d.x + t->rotation[4] * d.y + t->rotation[5] * d.z,
                        t->rotation[6] * d.x + t->rotation[7] * d.y + t->rotation[8] * d.z);
    q.z -= r;
    if (q.x * q.x + q.y * q.y + q.z * q.z < r * r)
        return 1;
    return q.x * q.x + q.y * q.y < r * r && q.z > 0.0f && q.z < t->height;
}

int boxTest(__global const ToolModel *t, float3 lo, float s)
{
    int outside = 0;
    for (int c = 0; c < 8; ++c) {
        float3 p = lo + (float3)((c & 1) ? s : 0.0f, (c & 2) ? s : 0.0f, (c & 4) ? s : 0.0f);
        outside += toolCuts(t, p, t->radius) ? 0 : 1;
    }
    return outside == 8 ? 1 : (outside == 0 ? 0 : 2);
}

int cellOverlaps(__global const Cell *cell, __global const ToolModel *t, float scale)
{
    float h = t->height + t->radius;
    float3 top = (float3)(t->inv_rotation[2] * h, t->inv_rotation[5] * h, t->inv_rotation[8] * h);
    float3 pos = (float3)(t->position[0], t->position[1], t->position[2]);
    float3 lo = fmin((float3)(0.0f), top) - t->radius + pos;
    float3 hi = fmax((float3)(0.0f), top) + t->radius + pos;
    float3 clo = (float3)(cell->min_pt[0], cell->min_pt[1], cell->min_pt[2]) * scale;
    float3 chi = (float3)(cell->max_pt[0], cell->max_pt[1], cell->max_pt[2]) * scale;
    return all(lo <= chi) && all(clo <= hi);
}

void updateBlock(__global const Cell *cell, __global MapCellPool *b,
                 __global const ToolModel *t, float scale)
{
    uint words[256];
    for (int w = 0; w < 256; ++w)
        words[w] = b->data[w];
    float3 base = (float3)(cell->min_pt[0], cell->min_pt[1], cell->min_pt[2]) * scale;
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int i = (z * 16 + y) * 16 + x;
                uint old = (words[i / 16] >> (2 * (i % 16))) & 3u;
                if (old == 0u)
                    continue;
                float3 m = base + (float3)(x, y, z) * scale;
                uint state;
                if (toolCuts(t, m, t->radius - 1.0f)) {
                    state = 0u;
                } else {
                    int box = boxTest(t, m, scale);
                    state = old == 2u ? (box == 0 ? 0u : 2u) : (uint)box;
                }
                words[i / 16] = (words[i / 16] & ~(3u << (2 * (i % 16)))) | (state << (2 * (i % 16)));
            }
    for (int w = 0; w < 256; ++w)
        b->data[w] = words[w];
}

void cutCell(__global Cell *cells, int i, float scale, __global const ToolModel *t,
             __global MapCellPool *pool, int capacity, volatile __global int *counter)
{
    __global Cell *cell = &cells[i];
    if (cell->cell_flag == 0u || !cellOverlaps(cell, t, scale))
        return;
    cell->cell_flag = 2u;
    if (cell->subcell_index < 0) {
        int slot = atomic_inc(counter);
        if (slot >= capacity)
            return;
        pool[slot].binded_cell = i;
        cell->subcell_index = slot;
    }
    updateBlock(cell, &pool[cell->subcell_index], t, scale);
}
)";

// Cutting and sphere kernels.
const char *const kCutSource = R"(
__kernel void vector_add(__global const float *a, __global const float *b, __global float *c,
                         int n)
{
    int i = get_global_id(0);
    if (i < n)
        c[i] = a[i] + b[i];
}

__kernel void kernel_cell_intersection(__global Cell *cells, int count, float scale,
                                       __global const ToolModel *tool, __global MapCellPool *pool,
                                       int capacity, volatile __global int *counter,
                                       __global int *debug)
{
    int i = get_global_id(0);
    if (i < count)
        cutCell(cells, i, scale, tool, pool, capacity, counter);
}

__kernel void kernel_cell_intersection_multiple(__global Cell *cells, int count, float scale,
                                                __global const ToolModel *tools, int toolCount,
                                                __global MapCellPool *pool, int capacity,
                                                volatile __global int *counter,
                                                __global int *debug)
{
    int i = get_global_id(0);
    if (i >= count)
        return;
    for (int k = 0; k < toolCount; ++k)
        cutCell(cells, i, scale, (__global const ToolModel *)((__global const char *)tools + 256 * k),
                pool, capacity, counter);
}

void emitSphere(__global float4 *spheres, volatile __global int *counter, int maximum,
                float4 s, int *full)
{
    int slot = atomic_inc(counter);
    if (slot < maximum)
        spheres[slot] = s;
    else
        *full = 1;
}

void spheresOf(__global const uint *cells, int i, __global const MapCellPool *pool, int poolSize,
               float scale, __global float4 *spheres, volatile __global int *counter,
               int maximum, int coarse)
{
    __global const uint *cell = cells + 8 * i;
    int index = as_int(cell[4]);
    if (cell[0] != 2u || index < 0 || index >= poolSize)
        return;
    __global const MapCellPool *b = &pool[index];
    float3 lo = (float3)(as_float(cell[1]), as_float(cell[2]), as_float(cell[3]));
    int full = 0;
    int step = coarse ? 2 : 1;
    for (int z = 0; z < 16 && !full; z += step)
        for (int y = 0; y < 16 && !full; y += step)
            for (int x = 0; x < 16 && !full; x += step) {
                int3 p;
                if (voxelState(b, x, y, z) == 2u)
                    p = (int3)(x, y, z);
                else if (coarse && voxelState(b, x + 1, y + 1, z + 1) == 2u)
                    p = (int3)(x + 1, y + 1, z + 1);
                else
                    continue;
                float3 c = (lo + convert_float3(p) + 0.5f) * scale;
                emitSphere(spheres, counter, maximum, (float4)(c, 0.5f), &full);
            }
}

__kernel void kernel_generate_spheres_coarse(__global const uint *cells, int count,
                                             __global const MapCellPool *pool, int poolSize,
                                             float scale, __global float4 *spheres,
                                             volatile __global int *counter, int maximum)
{
    int i = get_global_id(0);
    if (i < count)
        spheresOf(cells, i, pool, poolSize, scale, spheres, counter, maximum, 1);
}

__kernel void kernel_generate_spheres_fine(__global const uint *cells, int count,
                                           __global const MapCellPool *pool, int poolSize,
                                           float scale, __global float4 *spheres,
                                           volatile __global int *counter, int maximum)
{
    int i = get_global_id(0);
    if (i < count)
        spheresOf(cells, i, pool, poolSize, scale, spheres, counter, maximum, 0);
}

__kernel void kernel_assemble_subcell(__global Cell *cells, int count, __global MapCellPool *pool,
                                      volatile __global int *counter)
{
    if (get_global_id(0) != 0)
        return;
    int used = *counter;
    int last = used - 1;
    while (last >= 0 && pool[last].binded_cell < 0)
        --last;
    for (int slot = 0; slot < last; ++slot) {
        if (pool[slot].binded_cell >= 0)
            continue;
        pool[slot] = pool[last];
        cells[pool[slot].binded_cell].subcell_index = slot;
        for (int w = 0; w < 256; ++w)
            pool[last].data[w] = 0x55555555u;
        pool[last].binded_cell = -1;
        --last;
        while (last > slot && pool[last].binded_cell < 0)
            --last;
    }
    *counter = last + 1;
}
)";

// Image kernels.
const char *const kImageSource = R"(
__kernel void kernel_sphere_to_depth(__global const float *matrix, __global const float *spheres,
                                     int n, volatile __global uint *depth, int width, int height)
{
    int i = get_global_id(0);
    if (i >= n)
        return;
    float4 p = (float4)(spheres[4 * i], spheres[4 * i + 1], spheres[4 * i + 2], 1.0f);
    float4 clip;
    clip.x = matrix[0] * p.x + matrix[4] * p.y + matrix[8] * p.z + matrix[12];
    clip.y = matrix[1] * p.x + matrix[5] * p.y + matrix[9] * p.z + matrix[13];
    clip.z = matrix[2] * p.x + matrix[6] * p.y + matrix[10] * p.z + matrix[14];
    clip.w = matrix[3] * p.x + matrix[7] * p.y + matrix[11] * p.z + matrix[15];
    float3 ndc = clip.xyz / clip.w;
    int sx = (int)((ndc.x + 1.0f) * 0.5f * width);
    int sy = (int)((ndc.y + 1.0f) * 0.5f * height);
    float d = (ndc.z + 1.0f) * 0.5f;
    if (!(d > 0.00001f))
        return;
    uint bits = as_uint(d);
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            int x = sx + dx, y = sy + dy;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            volatile __global uint *pixel = &depth[y * width + x];
            // Nearest wins whatever the order: empty (below 1e-5) or farther pixels are
            // replaced by compare-and-swap, never by a plain store.
            for (;;) {
                uint old = *pixel;
                float f = as_float(old);
                if (f >= 0.00001f && f <= d)
                    break;
                if (atomic_cmpxchg(pixel, old, bits) == old)
                    break;
            }
        }
}

__kernel void kernel_sphere_to_depth_debug(__global float *depth, int n)
{
    int i = get_global_id(0);
    if (i < n)
        depth[i] = 99.9f;
}

__kernel void kernel_clear_screen(__global float *image)
{
    image[get_global_id(0)] = 0.0f;
}

__kernel void kernel_smooth_image(__global const float *in, __global float *out, int width,
                                  int height, int radius)
{
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    float sum = 0.0f, weight = 0.0f;
    float s2 = 2.0f * (float)(radius * radius);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= width || v >= height)
                continue;
            float value = in[v * width + u];
            if (value == 0.0f)
                continue;
            float w = radius > 0 ? exp(-(float)(dx * dx + dy * dy) / s2) : 1.0f;
            sum += w * value;
            weight += w;
        }
    out[y * width + x] = weight > 0.0f ? sum / weight : 0.0f;
}
)";

} // namespace

// The order is binding, since the methods pick kernels by index: 1 cuts, 2 and 3 make coarse and
// fine spheres, 4 draws depth, 6 adds vectors, 7 clears, 8 compacts the pool and 9 smooths. Moving
// a name would set the arguments on another kernel.
const char *const VoxelStockEngine::kKernelNames[10] = {
    "kernel_cell_intersection", "kernel_cell_intersection_multiple",
    "kernel_generate_spheres_coarse", "kernel_generate_spheres_fine", "kernel_sphere_to_depth",
    "kernel_sphere_to_depth_debug", "vector_add", "kernel_clear_screen",
    "kernel_assemble_subcell", "kernel_smooth_image"};

// The three texts form one program. The records must come first, because the cutting source uses
// their types as well as cutCell and voxelState.
std::string VoxelStockEngine::programSource()
{
    return std::string(kRecordsSource) + kCutSource + kImageSource;
}

VoxelStockEngine::VoxelStockEngine(int platformIndex)
    : VoxelStockEngine(platformIndex, programSource())
{
}

// Goes from platform to device, context, queue, program and kernels, each step needing the one
// before. Failures are printed and end the constructor early without an exception, so a
// constructed object is not yet a working one; m_ready gets its value only from the last step.
VoxelStockEngine::VoxelStockEngine(int platformIndex, const std::string &source)
{
    cl_uint count = 0;
    if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0) {
        std::fprintf(stderr, "No OpenCL platforms found.\n");
        return;
    }
    std::vector<cl_platform_id> platforms(count);
    clGetPlatformIDs(count, platforms.data(), nullptr);
    // The cast folds two checks into one: an index of -1 becomes 4294967295 and is refused like
    // any index past the end.
    if (static_cast<cl_uint>(platformIndex) >= count) {
        std::printf("invaid opencl platform index");
        std::fflush(stdout);
        return;
    }
    if (clGetDeviceIDs(platforms[static_cast<std::size_t>(platformIndex)], CL_DEVICE_TYPE_DEFAULT,
                       1, &m_device, nullptr) != CL_SUCCESS) {
        std::fprintf(stderr, "Failed to create OpenCL context.\n");
        return;
    }
    // createVoxelPreviewBuffers compares its buffer sizes with this limit before it asks the
    // device for memory.
    clGetDeviceInfo(m_device, CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof(m_maxAllocation),
                    &m_maxAllocation, nullptr);
    cl_int status = CL_SUCCESS;
    m_context = simulation::ClContext(clCreateContext(nullptr, 1, &m_device, nullptr, nullptr, &status));
    if (status != CL_SUCCESS) {
        std::fprintf(stderr, "Failed to create OpenCL context.\n");
        return;
    }
    // With no properties given the queue runs commands in order, so the methods below need no
    // events between a write, a kernel and the read that follows it.
    m_queue = simulation::ClQueue(clCreateCommandQueue(m_context.get(), m_device, 0, &status));
    if (status != CL_SUCCESS) {
        std::fprintf(stderr, "Failed to create OpenCL command queue.\n");
        return;
    }
    const char *text = source.c_str();
    m_program = simulation::ClProgram(clCreateProgramWithSource(m_context.get(), 1, &text, nullptr, &status));
    if (status != CL_SUCCESS) {
        std::fprintf(stderr, "Failed to create OpenCL program.\n");
        return;
    }
    if (clBuildProgram(m_program.get(), 1, &m_device, nullptr, nullptr, nullptr) != CL_SUCCESS) {
        // The log is fetched in two calls, the first for its length and the second for the text.
        std::size_t size = 0;
        clGetProgramBuildInfo(m_program.get(), m_device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
        std::string log(size, '\0');
        clGetProgramBuildInfo(m_program.get(), m_device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
        std::fprintf(stderr, "Build Log:\n%s\n", log.c_str());
        // A program that did not build runs nothing: the engine stays unusable.
        return;
    }
    // createKernel stands before the && so that it runs for all names; after one failure the
    // others are still tried and reported.
    bool all = true;
    for (std::size_t k = 0; k < m_kernels.size(); ++k)
        all = createKernel(kKernelNames[k], m_kernels[k]) && all;
    m_ready = all;
}

bool VoxelStockEngine::createKernel(const char *name, ClKernel &kernel)
{
    cl_int status = CL_SUCCESS;
    kernel = ClKernel(clCreateKernel(m_program.get(), name, &status));
    if (status == CL_SUCCESS)
        return true;
    std::fprintf(stderr, "Failed to create OpenCL kernel.%d\n", status);
    if (status == -46)
        std::fprintf(stderr, "CL_INVALID_KERNEL_NAME\n");
    else if (status == -45)
        std::fprintf(stderr, "CL_INVALID_PROGRAM_EXECUTABLE\n");
    else if (status == -44)
        std::fprintf(stderr, "CL_INVALID_PROGRAM\n");
    return false;
}

namespace {

// The size comes from the deduced type, so the argument must have exactly the kernel's parameter
// type. Passing a size_t for an int parameter makes OpenCL refuse it, which is why counts are kept
// as int. The value is copied by the call and may be a temporary.
template <typename T> bool setArg(const ClKernel &k, cl_uint i, const T &v)
{
    return clSetKernelArg(k.get(), i, sizeof(T), &v) == CL_SUCCESS;
}

// A buffer argument is the handle itself, passed by address, hence the local copy.
bool setBuffer(const ClKernel &k, cl_uint i, const ClBuffer &b)
{
    const cl_mem mem = b.get();
    return clSetKernelArg(k.get(), i, sizeof(cl_mem), &mem) == CL_SUCCESS;
}

} // namespace

// Uploads the grid and creates the other buffers for a preview of at most maxSpheres spheres. The
// grid is only read here; later cuts change the device copy, and the host sees them after
// readBack. The sizes of this grid are remembered, and readBack expects them again.
bool VoxelStockEngine::createVoxelPreviewBuffers(VoxelGrid &grid, int maxSpheres)
{
    if (!m_ready || maxSpheres < 0)
        return false;
    // Every size in 64 bits, each buffer within what one allocation may take.
    const std::uint64_t sizes[] = {grid.cells.size() * sizeof(Cell),
                                   grid.pool.size() * sizeof(MapCellPool),
                                   std::uint64_t(maxSpheres) * sizeof(SurfaceEntry),
                                   std::uint64_t(imageWidth) * std::uint64_t(imageHeight) * 4u};
    // A size of zero is refused as well, so an empty grid, a maxSpheres of 0 or an image without
    // pixels ends here. A pool of 40000 bricks needs 40000 * 1028 = 41120000 bytes. The cell count
    // must also fit the int that the kernels receive.
    for (std::uint64_t bytes : sizes)
        if (bytes == 0 || bytes > m_maxAllocation || grid.cells.size() > std::size_t(INT32_MAX)) {
            std::fprintf(stderr, "Voxel stock of %llu bytes exceeds the OpenCL device.\n",
                         static_cast<unsigned long long>(bytes));
            return false;
        }
    cl_int status = CL_SUCCESS;
    bool ok = true;
    // Creates one buffer and folds its result into ok. Each call overwrites status, so without ok
    // a later success would hide an earlier failure.
    auto make = [&](cl_mem_flags flags, std::size_t bytes, const void *host) {
        ClBuffer b(clCreateBuffer(m_context.get(), flags, bytes, const_cast<void *>(host), &status));
        ok = ok && status == CL_SUCCESS;
        return b;
    };
    // ToolModel has 23 floats, or 92 bytes; the rest of the record stays zero. Without a tool the
    // whole record is zero. Local arrays can serve as sources because CL_MEM_COPY_HOST_PTR copies
    // them while the buffer is created.
    unsigned char toolRecord[kToolRecordBytes] = {};
    if (grid.tool)
        std::memcpy(toolRecord, grid.tool, sizeof(ToolModel));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The device counter goes on from the bricks already handed out by the host. Starting at 0
    // would give slots to new cells that boundary cells already hold.
    const std::int32_t used = grid.usedBricks;
    const std::int32_t spheres = 0;
    m_cells = make(CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, grid.cells.size() * sizeof(Cell), grid.cells.data());
    m_tool = make(CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, kToolRecordBytes, toolRecord);
    m_pool = make(CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, grid.pool.size() * sizeof(MapCellPool), grid.pool.data());
    m_poolCounter = make(CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, 4, &used);
    m_spheres = make(CL_MEM_WRITE_ONLY, std::size_t(std::max(1, maxSpheres)) * sizeof(SurfaceEntry), nullptr);
    m_sphereCounter = make(CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, 4, &spheres);
    m_matrix = make(CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, 64, identity);
    m_depth = make(CL_MEM_READ_WRITE, std::size_t(imageWidth) * std::size_t(imageHeight) * 4u, nullptr);
    m_debug = make(CL_MEM_READ_WRITE, 80, nullptr);
    if (!ok) {
        std::fprintf(stderr, "Failed to create the voxel stock buffers.\n");
        return false;
    }
    debugCounts.fill(0);
    m_cellCount = int(grid.cells.size());
    m_poolCapacity = int(grid.pool.size());
    m_maxSpheres = maxSpheres;
    // The depth buffer was created without contents and sphereToDepth compares with what it finds
    // there, so it has to be cleared before the first drawing.
    return clearScreen();
}

// Cuts the device's cells with all given tools and returns when the work is finished. One work
// item handles one cell and applies the tools in their given order; since a brick belongs to a
// single cell, no two items write the same voxels. Only the shared brick counter needs an atomic
// step. An empty tool list returns false.
bool VoxelStockEngine::cellIntersection(const std::vector<ToolModel> &tools)
{
    if (!m_cells || tools.empty())
        return false;
    // The kernel steps from tool to tool by 256 bytes, not by the record's own size, so tool 2
    // must start at byte 512. Packing the 92-byte models together would make it read wrong data
    // from the second tool on.
    std::vector<unsigned char> records(tools.size() * kToolRecordBytes, 0);
    for (std::size_t k = 0; k < tools.size(); ++k)
        std::memcpy(&records[k * kToolRecordBytes], &tools[k], sizeof(ToolModel));
    cl_int status = CL_SUCCESS;
    ClBuffer toolBuffer(clCreateBuffer(m_context.get(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                                       records.size(), records.data(), &status));
    if (status != CL_SUCCESS)
        return false;
    const ClKernel &k = m_kernels[1];
    const int toolCount = int(tools.size());
    // The indices follow the parameter list of kernel_cell_intersection_multiple. A new parameter
    // there needs all later indices moved here.
    bool ok = setBuffer(k, 0, m_cells) && setArg(k, 1, m_cellCount) && setArg(k, 2, scale) &&
              setBuffer(k, 3, toolBuffer) && setArg(k, 4, toolCount) && setBuffer(k, 5, m_pool) &&
              setArg(k, 6, m_poolCapacity) && setBuffer(k, 7, m_poolCounter) && setBuffer(k, 8, m_debug);
    const std::size_t global = std::size_t(m_cellCount);
    ok = ok && clEnqueueNDRangeKernel(m_queue.get(), k.get(), 1, nullptr, &global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS;
    return ok && clFinish(m_queue.get()) == CL_SUCCESS;
}

// Writes the centres of the boundary voxels into the sphere buffer and returns how many are
// stored, or -1 on failure. Call it again after a cut, because the spheres are not updated by
// cellIntersection. Slots come from an atomic counter, so their order depends on how the device
// schedules the cells.
int VoxelStockEngine::generateSpheres(bool coarse)
{
    if (!m_cells)
        return -1;
    // The kernel only counts up. Without this reset the new spheres would be appended after the
    // old ones until the buffer is full.
    const std::int32_t zero = 0;
    if (clEnqueueWriteBuffer(m_queue.get(), m_sphereCounter.get(), CL_TRUE, 0, 4, &zero, 0, nullptr, nullptr) != CL_SUCCESS)
        return -1;
    const ClKernel &k = m_kernels[coarse ? 2 : 3];
    bool ok = setBuffer(k, 0, m_cells) && setArg(k, 1, m_cellCount) && setBuffer(k, 2, m_pool) &&
              setArg(k, 3, m_poolCapacity) && setArg(k, 4, scale) && setBuffer(k, 5, m_spheres) &&
              setBuffer(k, 6, m_sphereCounter) && setArg(k, 7, m_maxSpheres);
    const std::size_t global = std::size_t(m_cellCount);
    ok = ok && clEnqueueNDRangeKernel(m_queue.get(), k.get(), 1, nullptr, &global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS;
    std::int32_t counter = 0;
    // This blocking read also waits for the kernel queued before it, so no clFinish is needed.
    ok = ok && clEnqueueReadBuffer(m_queue.get(), m_sphereCounter.get(), CL_TRUE, 0, 4, &counter, 0, nullptr, nullptr) == CL_SUCCESS;
    if (!ok)
        return -1;
    // The counter rises for refused spheres too: with room for 1000 it may end at 1012, of which
    // 1000 are stored. Without the minimum, readBack and sphereToDepth would be given spheres that
    // do not exist.
    sphereCounter = std::min(counter, m_maxSpheres);
    return sphereCounter;
}

// Draws the first sphereCount spheres into the depth image through a column-major matrix. The
// image is not cleared first, so successive calls merge and keep the nearest depth; call
// clearScreen to begin a new view.
bool VoxelStockEngine::sphereToDepth(const std::array<float, 16> &matrix, int sphereCount)
{
    if (!m_cells || sphereCount < 0 || sphereCount > m_maxSpheres)
        return false;
    if (clEnqueueWriteBuffer(m_queue.get(), m_matrix.get(), CL_TRUE, 0, 64, matrix.data(), 0, nullptr, nullptr) != CL_SUCCESS)
        return false;
    const ClKernel &k = m_kernels[4];
    bool ok = setBuffer(k, 0, m_matrix) && setBuffer(k, 1, m_spheres) && setArg(k, 2, sphereCount) &&
              setBuffer(k, 3, m_depth) && setArg(k, 4, imageWidth) && setArg(k, 5, imageHeight);
    // A kernel cannot portably be enqueued with a global size of 0, so an empty drawing ends here
    // as a success.
    if (sphereCount == 0)
        return ok;
    const std::size_t global = std::size_t(sphereCount);
    ok = ok && clEnqueueNDRangeKernel(m_queue.get(), k.get(), 1, nullptr, &global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS;
    return ok && clFinish(m_queue.get()) == CL_SUCCESS;
}

bool VoxelStockEngine::clearScreen()
{
    // An engine without its buffers hands OpenCL no null objects.
    if (!m_depth)
        return false;
    const ClKernel &k = m_kernels[7];
    // The kernel writes one pixel per work item and has no bounds check of its own, so the image
    // size must still be the one the depth buffer was created with.
    const std::size_t global = std::size_t(imageWidth) * std::size_t(imageHeight);
    return setBuffer(k, 0, m_depth) &&
           clEnqueueNDRangeKernel(m_queue.get(), k.get(), 1, nullptr, &global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS &&
           clFinish(m_queue.get()) == CL_SUCCESS;
}

// Closes the gaps in the device's brick pool and lowers its counter to the first free slot. It
// changes subcell_index values, so indices read back earlier no longer apply.
bool VoxelStockEngine::assembleSubcell()
{
    if (!m_cells)
        return false;
    const ClKernel &k = m_kernels[8];
    // One work item does the whole job, because each move depends on the ones before it.
    const std::size_t global = 1;
    return setBuffer(k, 0, m_cells) && setArg(k, 1, m_cellCount) && setBuffer(k, 2, m_pool) &&
           setBuffer(k, 3, m_poolCounter) &&
           clEnqueueNDRangeKernel(m_queue.get(), k.get(), 1, nullptr, &global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS &&
           clFinish(m_queue.get()) == CL_SUCCESS;
}

// Filters the depth image into out and leaves the device's depth buffer unchanged, so it can be
// repeated with another radius. out is resized to the image, row by row, and is filled only when
// every call succeeds.
bool VoxelStockEngine::smoothImage(int radius, std::vector<float> &out)
{
    if (!m_depth)
        return false;
    const std::size_t pixels = std::size_t(imageWidth) * std::size_t(imageHeight);
    cl_int status = CL_SUCCESS;
    // The result needs a buffer of its own: each pixel reads its neighbours, and writing in place
    // would mix filtered values into them.
    ClBuffer target(clCreateBuffer(m_context.get(), CL_MEM_READ_WRITE, pixels * 4, nullptr, &status));
    if (status != CL_SUCCESS || radius < 0)
        return false;
    const ClKernel &k = m_kernels[9];
    const std::size_t global[2] = {std::size_t(imageWidth), std::size_t(imageHeight)};
    out.assign(pixels, 0.0f);
    return setBuffer(k, 0, m_depth) && setBuffer(k, 1, target) && setArg(k, 2, imageWidth) &&
           setArg(k, 3, imageHeight) && setArg(k, 4, radius) &&
           clEnqueueNDRangeKernel(m_queue.get(), k.get(), 2, nullptr, global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS &&
           clEnqueueReadBuffer(m_queue.get(), target.get(), CL_TRUE, 0, pixels * 4, out.data(), 0, nullptr, nullptr) == CL_SUCCESS;
}

// Copies the device state into the grid, and into spheres and depth where those pointers are not
// null. The grid must have the cell and pool counts of the uploaded one, since its vectors are
// filled without being resized.
bool VoxelStockEngine::readBack(VoxelGrid &grid, std::vector<SurfaceEntry> *spheres,
                                std::vector<float> *depth)
{
    if (!m_cells || grid.cells.size() != std::size_t(m_cellCount) || grid.pool.size() != std::size_t(m_poolCapacity))
        return false;
    std::int32_t used = 0;
    bool ok = clEnqueueReadBuffer(m_queue.get(), m_cells.get(), CL_TRUE, 0, grid.cells.size() * sizeof(Cell), grid.cells.data(), 0, nullptr, nullptr) == CL_SUCCESS &&
              clEnqueueReadBuffer(m_queue.get(), m_pool.get(), CL_TRUE, 0, grid.pool.size() * sizeof(MapCellPool), grid.pool.data(), 0, nullptr, nullptr) == CL_SUCCESS &&
              clEnqueueReadBuffer(m_queue.get(), m_poolCounter.get(), CL_TRUE, 0, 4, &used, 0, nullptr, nullptr) == CL_SUCCESS;
    // The counter also counts requests that found the pool full, so it can exceed the capacity:
    // 40007 with 40000 slots becomes 40000.
    grid.usedBricks = std::min(used, m_poolCapacity);
    if (ok && spheres) {
        // The length is that of the last successful generateSpheres call. A read of zero bytes
        // would be an OpenCL error, hence the test below.
        spheres->resize(std::size_t(sphereCounter));
        if (sphereCounter > 0)
            ok = clEnqueueReadBuffer(m_queue.get(), m_spheres.get(), CL_TRUE, 0, spheres->size() * sizeof(SurfaceEntry), spheres->data(), 0, nullptr, nullptr) == CL_SUCCESS;
    }
    if (ok && depth) {
        depth->resize(std::size_t(imageWidth) * std::size_t(imageHeight));
        ok = clEnqueueReadBuffer(m_queue.get(), m_depth.get(), CL_TRUE, 0, depth->size() * 4, depth->data(), 0, nullptr, nullptr) == CL_SUCCESS;
    }
    return ok;
}

// Adds two arrays on the device, for example {1, 2} and {3, 4} to {4, 6}, which exercises buffers,
// arguments, queue and reading with a result that is easy to check. The inputs must have the same
// length and must not be empty, because OpenCL creates no buffer of zero bytes.
bool VoxelStockEngine::vectorAdd(const std::vector<float> &a, const std::vector<float> &b,
                                 std::vector<float> &c)
{
    if (!m_ready || a.size() != b.size() || a.empty())
        return false;
    cl_int status = CL_SUCCESS;
    const std::size_t bytes = a.size() * 4;
    ClBuffer A(clCreateBuffer(m_context.get(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, bytes, const_cast<float *>(a.data()), &status));
    ClBuffer B(clCreateBuffer(m_context.get(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, bytes, const_cast<float *>(b.data()), &status));
    ClBuffer C(clCreateBuffer(m_context.get(), CL_MEM_WRITE_ONLY, bytes, nullptr, &status));
    const int n = int(a.size());
    const ClKernel &k = m_kernels[6];
    c.assign(a.size(), 0.0f);
    const std::size_t global = a.size();
    // The three handles are tested and not status, which holds only the result of the last
    // creation.
    return A && B && C && setBuffer(k, 0, A) && setBuffer(k, 1, B) && setBuffer(k, 2, C) && setArg(k, 3, n) &&
           clEnqueueNDRangeKernel(m_queue.get(), k.get(), 1, nullptr, &global, nullptr, 0, nullptr, nullptr) == CL_SUCCESS &&
           clEnqueueReadBuffer(m_queue.get(), C.get(), CL_TRUE, 0, bytes, c.data(), 0, nullptr, nullptr) == CL_SUCCESS;
}

namespace voxeltwin {

namespace {

std::uint32_t stateOf(const MapCellPool &b, int x, int y, int z)
{
    return VoxelGrid::voxel(b.subcell, x, y, z);
}

// Classifies a cube of edge s at lo by its eight corners. The results are voxel states that can be
// stored directly: 1 when all corners are outside the tool, 0 when all are inside, 2 when they are
// mixed. A tool that passes between the corners without covering one is not noticed.
int boxTest(const ToolModel &t, const float lo[3], float s)
{
    int outside = 0;
    for (int c = 0; c < 8; ++c) {
        // Each bit of c moves the corner along one axis: c = 5, binary 101, is moved in x and z.
        const float p[3] = {lo[0] + ((c & 1) ? s : 0.0f), lo[1] + ((c & 2) ? s : 0.0f),
                            lo[2] + ((c & 4) ? s : 0.0f)};
        outside += toolCuts(t, p, t.radius) ? 0 : 1;
    }
    return outside == 8 ? 1 : (outside == 0 ? 0 : 2);
}

// Quick rejection by bounding boxes before the 4096 voxels of a cell are visited. The tool's axis
// segment is boxed and widened by the radius, so the test may accept a cell that the tool does not
// cut but rejects none that it reaches. Touching boxes count as overlapping.
bool overlaps(const Cell &cell, const ToolModel &t, float scale)
{
    // The ball's centre lies one radius above the tip and the shaft rises by height from there. An
    // upright tool at the origin with radius 3 and height 10 has its top at z = 13 and a box from
    // -3 to 16.
    const float h = t.height + t.radius;
    const float top[3] = {t.inv_rotation[2] * h, t.inv_rotation[5] * h, t.inv_rotation[8] * h};
    for (int a = 0; a < 3; ++a) {
        const float lo = std::min(0.0f, top[a]) - t.radius + t.position[a];
        const float hi = std::max(0.0f, top[a]) + t.radius + t.position[a];
        // The cell's bounds are in voxels and the tool is in scaled units, so scale has to be
        // applied to the cell's side.
        if (!(lo <= cell.max_pt[a] * scale && cell.min_pt[a] * scale <= hi))
            return false;
    }
    return true;
}

} // namespace

// Tells whether a point lies strictly inside a ball-ended tool whose position is the tip of the
// ball. The point is turned into the tool's frame, where the axis is z, and tested against the
// ball and then the shaft. The radius is a parameter of its own so that callers can test a thinner
// tool.
bool toolCuts(const ToolModel &t, const float p[3], float r)
{
    const float d[3] = {p[0] - t.position[0], p[1] - t.position[1], p[2] - t.position[2]};
    float q[3];
    for (int row = 0; row < 3; ++row)
        q[row] = t.rotation[3 * row] * d[0] + t.rotation[3 * row + 1] * d[1] + t.rotation[3 * row + 2] * d[2];
    // Moves the origin from the tip to the ball's centre. With no rotation, r = 2 and height 10,
    // the point (0, 0, 1) gets z = -1 and is in the ball, while (1, 0, 11) gets z = 9 and is in
    // the shaft.
    q[2] -= r;
    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] < r * r)
        return true;
    return q[0] * q[0] + q[1] * q[1] < r * r && q[2] > 0.0f && q[2] < t.height;
}

// Host twin of the multiple-tool kernel, working on the vectors in place. Slots are handed out in
// cell order here, but on the device in the order the work items reach the counter. The same cell
// can thus have different slot numbers, and bricks should be compared through subcell_index.
void cellIntersection(std::vector<Cell> &cells, float scale, const std::vector<ToolModel> &tools,
                      std::vector<MapCellPool> &pool, int &poolCounter)
{
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (const ToolModel &t : tools) {
            Cell &cell = cells[i];
            if (cell.cell_flag == 0 || !overlaps(cell, t, scale))
                continue;
            // Overlap of the boxes is enough for this flag, even if no voxel changes afterwards or
            // no brick is left.
            cell.cell_flag = 2;
            if (cell.subcell_index < 0) {
                // The counter rises even when the pool is full, so it can pass the pool's size.
                // The cell then stays flagged without a brick, generateSpheres skips it, and the
                // next overlapping tool asks again.
                const int slot = poolCounter++;
                if (slot >= int(pool.size()))
                    continue;
                pool[std::size_t(slot)].binded_cell = int(i);
                cell.subcell_index = slot;
            }
            // A new brick starts as all material, so a cell cut for the first time needs no
            // filling.
            SubCell &b = pool[std::size_t(cell.subcell_index)].subcell;
            for (int z = 0; z < 16; ++z)
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const std::uint32_t old = VoxelGrid::voxel(b, x, y, z);
                        // An empty voxel stays empty, so cutting only removes material and the
                        // state can never go back.
                        if (old == 0)
                            continue;
                        // Both products are taken before the sum, in the kernel's order. Factoring
                        // out scale could round differently and give other states than the device
                        // near the tool's surface.
                        const float m[3] = {cell.min_pt[0] * scale + float(x) * scale,
                                            cell.min_pt[1] * scale + float(y) * scale,
                                            cell.min_pt[2] * scale + float(z) * scale};
                        std::uint32_t state;
                        // A voxel whose low corner is inside a tool thinner by one unit is emptied
                        // at once, which skips the eight corner tests.
                        if (toolCuts(t, m, t.radius - 1.0f)) {
                            state = 0;
                        } else {
                            const int box = boxTest(t, m, scale);
                            // A boundary voxel changes only when this tool covers all its corners.
                            // Taking the box value for it as well would turn a voxel cut by an
                            // earlier tool back into material whenever the present one misses it.
                            // A material voxel has no such past and takes the value as it is.
                            state = old == 2 ? (box == 0 ? 0u : 2u) : std::uint32_t(box);
                        }
                        VoxelGrid::setVoxel(b, x, y, z, state);
                    }
        }
}

// Host twin of both sphere kernels. It visits cells and voxels in index order and stops at
// maximum, so with too little room the first spheres are kept, whereas the device keeps those that
// reached the counter first.
std::vector<SurfaceEntry> generateSpheres(const std::vector<Cell> &cells,
                                          const std::vector<MapCellPool> &pool, float scale,
                                          bool coarse, int maximum)
{
    std::vector<SurfaceEntry> out;
    for (const Cell &cell : cells) {
        if (cell.cell_flag != 2 || cell.subcell_index < 0 || cell.subcell_index >= int(pool.size()))
            continue;
        const MapCellPool &b = pool[std::size_t(cell.subcell_index)];
        // Coarse mode looks at blocks of 2 x 2 x 2 voxels and makes at most one sphere from each,
        // so a cell gives up to 512 instead of 4096. Only the block's first and its diagonally
        // opposite voxel are tested; x + 1 is at most 15 and stays in the brick.
        const int step = coarse ? 2 : 1;
        for (int z = 0; z < 16; z += step)
            for (int y = 0; y < 16; y += step)
                for (int x = 0; x < 16; x += step) {
                    int p[3];
                    if (stateOf(b, x, y, z) == 2)
                        p[0] = x, p[1] = y, p[2] = z;
                    else if (coarse && stateOf(b, x + 1, y + 1, z + 1) == 2)
                        p[0] = x + 1, p[1] = y + 1, p[2] = z + 1;
                    else
                        continue;
                    if (int(out.size()) >= maximum)
                        return out;
                    SurfaceEntry s;
                    for (int a = 0; a < 3; ++a)
                        s.values[a] = (cell.min_pt[a] + float(p[a]) + 0.5f) * scale;
                    s.values[3] = 0.5f;
                    out.push_back(s);
                }
    }
    return out;
}

// Host twin of kernel_sphere_to_depth. Each sphere becomes a square of 9 x 9 pixels with one
// depth, whatever its distance. The depth vector must already hold width * height values, with 0
// for empty pixels, and is merged into rather than replaced.
void sphereToDepth(const std::array<float, 16> &m, const std::vector<SurfaceEntry> &spheres,
                   std::vector<float> &depth, int width, int height)
{
    for (const SurfaceEntry &s : spheres) {
        const float x = s.values[0], y = s.values[1], z = s.values[2];
        const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        // Maps -1 to 1 onto the image, so a centre at 0 lands on pixel 100 of 200. A centre
        // outside the image may still reach in with part of its square, which is why the bounds
        // are checked per pixel.
        const int sx = int((cx / cw + 1.0f) * 0.5f * float(width));
        const int sy = int((cy / cw + 1.0f) * 0.5f * float(height));
        const float d = (cz / cw + 1.0f) * 0.5f;
        // Written as a negation so that NaN is dropped too, since it fails every comparison.
        // Depths this small are also the mark of an empty pixel and could not be told from one.
        if (!(d > 0.00001f))
            continue;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int px = sx + dx, py = sy + dy;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                float &v = depth[std::size_t(py) * std::size_t(width) + std::size_t(px)];
                // An empty pixel takes any depth and a filled one only a nearer depth, so the
                // picture does not depend on the order of the spheres. The kernel gets the same
                // result with compare-and-swap.
                if (v < 0.00001f || v > d)
                    v = d;
            }
    }
}

// Compacts the pool by moving bricks from the end into free slots. With slots 0 to 4 holding A,
// free, B, free, C, brick C moves to slot 1, the end falls back over the free slot 3 to B, and the
// counter becomes 3. The order of the bricks is not kept.
void assembleSubcell(std::vector<Cell> &cells, std::vector<MapCellPool> &pool, int &poolCounter)
{
    // After a full pool the counter can be larger than the pool, so the scan starts at the last
    // real slot.
    int last = std::min(poolCounter, int(pool.size())) - 1;
    while (last >= 0 && pool[std::size_t(last)].binded_cell < 0)
        --last;
    for (int slot = 0; slot < last; ++slot) {
        if (pool[std::size_t(slot)].binded_cell >= 0)
            continue;
        pool[std::size_t(slot)] = pool[std::size_t(last)];
        // The cell must follow its brick, or it would go on using the vacated slot. The number is
        // read from the new slot, because the old one is reset on the next line.
        cells[std::size_t(pool[std::size_t(slot)].binded_cell)].subcell_index = slot;
        // Back to all material and unbound, since the next cell to get this slot expects a fresh
        // brick.
        pool[std::size_t(last)] = MapCellPool();
        --last;
        while (last > slot && pool[std::size_t(last)].binded_cell < 0)
            --last;
    }
    // This is the next free slot for cellIntersection; a pool without bound bricks ends with last
    // = -1 and gives 0.
    poolCounter = last + 1;
}

// Host twin of kernel_smooth_image, a Gaussian mean over a square window. in and out must be
// different vectors, because out is cleared before in is read.
void smoothImage(const std::vector<float> &in, std::vector<float> &out, int width, int height,
                 int radius)
{
    out.assign(in.size(), 0.0f);
    const float s2 = 2.0f * float(radius * radius);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0.0f, weight = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= width || v >= height)
                        continue;
                    const float value = in[std::size_t(v) * std::size_t(width) + std::size_t(u)];
                    // Empty pixels add neither value nor weight, so the background does not pull
                    // surface depths towards 0. An empty pixel near a surface does receive a
                    // value, which widens outlines by up to radius.
                    if (value == 0.0f)
                        continue;
                    // Radius 0 would divide 0 by 0, so its single pixel gets weight 1 and is
                    // copied. With radius 1, a centre of 0.4 and one filled neighbour of 0.8
                    // beside it, the weights are 1 and about 0.607, and the result is about 0.551.
                    const float w = radius > 0 ? std::exp(-float(dx * dx + dy * dy) / s2) : 1.0f;
                    sum += w * value;
                    weight += w;
                }
            out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = weight > 0.0f ? sum / weight : 0.0f;
        }
}

} // namespace voxeltwin

} // namespace workbench

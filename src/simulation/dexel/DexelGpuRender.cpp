/*
 * Ray-casts a CompressedVolume with OpenCL into a depth image and, through renderGpu, a colour
 * image. The two casters each have a runtime, program and kernel, built on first use and shared by
 * all volumes, while their buffers hang on the volume. A frame places the volume, passes its
 * changed rows to both casters' pending ranges, uploads stock when due, sets the kernel arguments,
 * runs and reads back. Stock goes up on alternate frames, so the pending ranges must outlive the
 * frames between. Standard exceptions during a frame are printed and become -1.
 */
#include "DexelGpuRender.h"

#include <compute/opencl/ClRuntime.h>

#include <platform/ImageDecode.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

namespace DexelNS {

// The members before depthCells serve renderGpu, and those from depthCells on serve
// renderGpuDepth. OpenCL memory objects belong to the context that made them, so neither caster
// can use the other's buffers, and each one tracks for itself which rows it still has to take.
struct DexelDeviceCopies
{
    simulation::ClBuffer cells;
    simulation::ClBuffer box;
    simulation::ClBuffer depth;
    simulation::ClBuffer color;
    simulation::ClOwner<cl_mem, clReleaseMemObject> texture;
    simulation::ClOwner<cl_sampler, clReleaseSampler> sampler;
    // The frame size that depth and color were allocated for; another size makes renderGpu
    // allocate both again.
    int outputWidth = 0;
    int outputHeight = 0;
    // Flipped by uploadCells on each frame; while it is set, the next frame uploads the pending
    // rows.
    bool uploadNext = false;
    // Rows the stock changed in since this copy last took them.
    CompressedVolume::ChangedRows pending;
    // Size of cells when it was created. A different size of the host columns means the buffer
    // must be made anew.
    std::size_t cellBytes = 0;
    // The floors the columns are cut down to as the kernel reads them (a float per column, or
    // one float standing for none), going up with the columns and rows of their own.
    simulation::ClBuffer floors;
    CompressedVolume::ChangedRows floorPending;
    // Zero while floors is absent or holds only the single float that stands for none.
    std::size_t floorBytes = 0;
    // The depth-only caster has a context of its own, so copies of its own.
    simulation::ClBuffer depthCells;
    simulation::ClBuffer depthBox;
    bool depthUploadNext = false;
    CompressedVolume::ChangedRows depthPending;
    std::size_t depthCellBytes = 0;
    simulation::ClBuffer depthFloors;
    CompressedVolume::ChangedRows depthFloorPending;
    std::size_t depthFloorBytes = 0;
};

namespace {

// getVoxel reads the columns as plain floats, 2 * layers + 1 per column: with 12 layers, column n
// starts at float 25 * n, holds the count's bits in c[0] and interval k in c[1 + 2k] and c[2 +
// 2k]. Its answer must stay the same as CompressedVolume::isSolid, including the rule at the floor
// itself. SOLID turns a point in millimetres into cells by adding the offset and multiplying by
// 10. In rayBox a zero direction component with the origin on a face gives 0/0; the NaN branch
// then only asks whether the origin lies within that slab.
const char kCommonSource[] = R"CLC(
static int getVoxel(float3 s, __global const float *dexel, __global const float *floors,
                    int cutToFloors, int w, int h, int layers)
{
    int cx = (int)floor(s.x);
    int cy = (int)floor(s.y);
    if (cx < 0 || cy < 0 || cx >= w || cy >= h)
        return 0;
    __global const float *c = dexel + ((size_t)cy * (size_t)w + (size_t)cx) * (size_t)(2 * layers + 1);
    int count = as_int(c[0]);
    if (count <= 0)
        return 0;
    count = min(count, layers);
    if (s.z < c[1] || s.z > c[2 * count])
        return 0;
    if (cutToFloors) {
        // The column as cut from above down to its floor: at the floor itself only the
        // interval the cut ends is left.
        float f = floors[(size_t)cy * (size_t)w + (size_t)cx];
        if (s.z > f)
            return 0;
        if (s.z == f) {
            for (int k = 0; k < count; ++k)
                if (c[1 + 2 * k] < f && f <= c[2 + 2 * k])
                    return 1;
            return 0;
        }
    }
    for (int k = 0; k < count; ++k)
        if (c[1 + 2 * k] <= s.z && s.z <= c[2 + 2 * k])
            return 1;
    return 0;
}

static float4 mul4(__global const float *m, float4 v)
{
    return (float4)(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                     m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                     m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                     m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

#define SOLID(p) getVoxel(10.0f * ((p) + off), dexel, floors, cut_to_floors, dexel_w, dexel_h, \
                         dexel_max_layers)

// The ray of pixel (x, y) from the near plane, row 0 at the top.
static void pixelRay(int x, int y, int width, int height, __global const float *inv_viewproj,
                     float3 *o, float3 *d)
{
    float nx = 2.0f * (float)x / (float)width - 1.0f;
    float ny = 1.0f - 2.0f * (float)y / (float)height;
    float4 n4 = mul4(inv_viewproj, (float4)(nx, ny, -1.0f, 1.0f));
    float4 f4 = mul4(inv_viewproj, (float4)(nx, ny, 1.0f, 1.0f));
    if (n4.w != 0.0f) n4 /= n4.w;
    if (f4.w != 0.0f) f4 /= f4.w;
    *o = n4.xyz;
    *d = normalize(f4.xyz - n4.xyz);
}

// Slab test against the box; false when the ray misses it.
static int rayBox(float3 o, float3 d, __global const float *box, float *tmin, float *tmax)
{
    float oo[3] = {o.x, o.y, o.z};
    float dd[3] = {d.x, d.y, d.z};
    *tmin = -INFINITY;
    *tmax = INFINITY;
    for (int a = 0; a < 3; ++a) {
        float t1 = (box[a] - oo[a]) / dd[a];
        float t2 = (box[a + 3] - oo[a]) / dd[a];
        if (isnan(t1) || isnan(t2)) {
            if (!(oo[a] >= box[a] && oo[a] <= box[a + 3]))
                return 0;
            continue;
        }
        if (t1 > t2) { float s = t1; t1 = t2; t2 = s; }
        *tmin = fmax(*tmin, t1);
        *tmax = fmin(*tmax, t2);
        if (*tmin > *tmax)
            return 0;
    }
    return 1;
}
)CLC";

// Marches from the box entry in steps of 0.05 mm times rraycast_step, then searches the last step
// again in twentieths to place the hit. Depth is the distance along the ray in cells, 0 for a
// miss. The normal comes from solidity differences around the hit, or faces the ray when they
// cancel out. The picture is blended from three axis projections and repeats every 12.5 mm: 30 mm
// gives 2.4, so 0.4. Alpha carries the clip depth, and a miss is black with alpha 1. Rows are
// written bottom first.
const char kRaycastSource[] = R"CLC(
__kernel void raycast(int width, int height, __global const float *dexel,
                      __global const float *floors, int cut_to_floors, int dexel_w,
                      int dexel_h, int dexel_max_layers, __global const float *box,
                      __global const float *viewproj, __global const float *inv_viewproj,
                      __global const float *inv_view, float rraycast_step, float offset_x,
                      float offset_y, float offset_z, __read_only image2d_t tex,
                      sampler_t texSampler, __global float *out_buffer,
                      __global float *out_color_buffer)
{
    int x = get_global_id(0);
    int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    float3 off = (float3)(offset_x, offset_y, offset_z);
    float3 o, d;
    pixelRay(x, y, width, height, inv_viewproj, &o, &d);
    float4 colour = (float4)(0.0f, 0.0f, 0.0f, 1.0f);
    float depth = 0.0f;
    float tmin, tmax;
    int hit = rayBox(o, d, box, &tmin, &tmax);
    float step = 0.05f * rraycast_step;
    float minor = 0.05f * step;
    if (hit) {
        for (float pos = fmax(0.0f, tmin); pos <= tmax; pos += step) {
            float3 p = o + d * pos;
            if (!SOLID(p))
                continue;
            float hitPos = pos;
            for (float r = fmax(0.0f, pos - step); r < pos; r += minor)
                if (SOLID(o + d * r)) { hitPos = r; break; }
            p = o + d * hitPos;
            depth = 10.0f * hitPos;
            float4 clip = mul4(viewproj, (float4)(p, 1.0f));
            float depth01 = clamp(clip.z / clip.w * 0.5f + 0.5f, 0.0f, 1.0f);
            float eps = fmax(2.0f * step, 0.02f);
            float3 g = (float3)(SOLID(p - (float3)(eps, 0, 0)) - SOLID(p + (float3)(eps, 0, 0)),
                                SOLID(p - (float3)(0, eps, 0)) - SOLID(p + (float3)(0, eps, 0)),
                                SOLID(p - (float3)(0, 0, eps)) - SOLID(p + (float3)(0, 0, eps)));
            float3 N = dot(g, g) < 1e-6f ? -d : normalize(g);
            float3 wgt = fabs(N) / fmax(fabs(N.x) + fabs(N.y) + fabs(N.z), 1e-6f);
            float2 uvx = (float2)(p.y, p.z) * 0.08f;
            float2 uvy = (float2)(p.x, p.z) * 0.08f;
            float2 uvz = (float2)(p.x, p.y) * 0.08f;
            uvx -= floor(uvx); uvy -= floor(uvy); uvz -= floor(uvz);
            float4 cx = clamp(read_imagef(tex, texSampler, uvx), 0.0f, 1.0f);
            float4 cy = clamp(read_imagef(tex, texSampler, uvy), 0.0f, 1.0f);
            float4 cz = clamp(read_imagef(tex, texSampler, uvz), 0.0f, 1.0f);
            colour = (float4)(cx.xyz * wgt.x + cy.xyz * wgt.y + cz.xyz * wgt.z, depth01);
            break;
        }
    }
    size_t at = (size_t)(height - 1 - y) * (size_t)width + (size_t)x;
    out_buffer[at] = depth;
    out_color_buffer[4 * at + 0] = colour.x;
    out_color_buffer[4 * at + 1] = colour.y;
    out_color_buffer[4 * at + 2] = colour.z;
    out_color_buffer[4 * at + 3] = colour.w;
}
)CLC";

// The same march without colour, normals or texture. Its step is one and a half times as long,
// 0.075 mm at rraycast_step 1, so it takes fewer samples but can pass over thinner walls than
// raycast does. The first 16 parameters must keep the order of raycast's, since setFrameArguments
// fills them for both kernels; only the output follows, at index 16.
const char kDepthSource[] = R"CLC(
__kernel void raycast_depth(int width, int height, __global const float *dexel,
                            __global const float *floors, int cut_to_floors, int dexel_w,
                            int dexel_h, int dexel_max_layers, __global const float *box,
                            __global const float *viewproj, __global const float *inv_viewproj,
                            __global const float *inv_view, float rraycast_step, float offset_x,
                            float offset_y, float offset_z, __global float *out_buffer)
{
    int x = get_global_id(0);
    int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    float3 off = (float3)(offset_x, offset_y, offset_z);
    float3 o, d;
    pixelRay(x, y, width, height, inv_viewproj, &o, &d);
    float depth = 0.0f;
    float tmin, tmax;
    float step = 1.5f * 0.05f * rraycast_step;
    float minor = 0.05f * step;
    if (rayBox(o, d, box, &tmin, &tmax)) {
        for (float pos = fmax(0.0f, tmin); pos <= tmax; pos += step) {
            if (!SOLID(o + d * pos))
                continue;
            float hitPos = pos;
            for (float r = fmax(0.0f, pos - step); r < pos; r += minor)
                if (SOLID(o + d * r)) { hitPos = r; break; }
            depth = 10.0f * hitPos;
            break;
        }
    }
    out_buffer[(size_t)(height - 1 - y) * (size_t)width + (size_t)x] = depth;
}
)CLC";

struct Shared
{
    // Null after a failed setup, which is what the render functions test. Declared first so that
    // it is destroyed last, after the kernel and the program made from it.
    std::unique_ptr<simulation::ClRuntime> runtime;
    simulation::ClProgram program;
    simulation::ClKernel kernel;
    // The reason for a missing runtime, kept so that each later render call can print it again.
    std::string failure;
};

// Catches the exception instead of letting it out of call_once, which would leave the flag unset
// and repeat the whole setup on the next frame. A failed setup therefore stays failed for the life
// of the process, with its message kept in failure.
void initialise(Shared &instance, const char *source, const char *kernel)
{
    try {
        instance.runtime = std::make_unique<simulation::ClRuntime>();
        std::printf("%s\n", instance.runtime->deviceName().c_str());
        // The common source goes first, as both kernels call its functions and use its SOLID
        // macro.
        instance.program = instance.runtime->buildProgram({kCommonSource, source});
        instance.kernel = instance.runtime->createKernel(instance.program, kernel);
    } catch (const std::exception &error) {
        instance.failure = error.what();
        instance.runtime.reset();
    }
}

// The runtime behind renderGpu, and also the one that deviceCells and deviceFloors must read
// through, because their buffers were created in its context. The first call from any of them sets
// it up.
Shared &shared()
{
    static Shared instance;
    static std::once_flag once;
    std::call_once(once, [] { initialise(instance, kRaycastSource, "raycast"); });
    return instance;
}

// Separate from shared(), so a program that only needs depth never builds the colour kernel, and a
// failure of one caster leaves the other usable.
Shared &sharedDepth()
{
    static Shared instance;
    static std::once_flag once;
    std::call_once(once, [] { initialise(instance, kDepthSource, "raycast_depth"); });
    return instance;
}

// Where the volume sits for the kernels: the model matrix, the offset added to a sample
// before it becomes columns, and the box in millimetres.
struct Placement
{
    glm::mat4 model{1.0f};
    glm::vec3 offset{0.0f};
    std::array<float, 6> box{};
};

// For a volume without a fourth axis, the offset moves a scene point into the grid's own
// millimetres, and the box is the grid moved back by it. With gridSize (20, 10, 5), origin 0, 200
// x 100 columns and topZ 50, the offset is (10, 5, -2.5) and the box runs from (-10, -5, 2.5) to
// (10, 5, 7.5). A four-axis volume ignores gridSize and origin: its offset is zero and its box
// starts at (0, 0, 0).
Placement placement(const CompressedVolume &volume, const std::array<float, 3> &gridSize)
{
    Placement out;
    // Z is negative, unlike X and Y, so with a zero origin the bottom of the stock lies half of
    // gridSize's height above the scene's zero.
    glm::vec3 centre(gridSize[0] * 0.5f, gridSize[1] * 0.5f, -gridSize[2] * 0.5f);
    const glm::vec3 origin(volume.origin[0], volume.origin[1], volume.origin[2]);
    if (volume.fourAxis) {
        // The rays walk the volume's own millimetres; the model carries them into the scene.
        out.model = glm::make_mat4(volume.sceneFromVolume.data());
    } else {
        out.offset = centre - origin;
    }
    // Width, height and topZ are counted in cells and scaled to millimetres here, the unit that
    // the rays use. The kernels return to cells only inside SOLID.
    out.box = {-out.offset.x,
               -out.offset.y,
               -out.offset.z,
               float(volume.width) * kDexelCell - out.offset.x,
               float(volume.height) * kDexelCell - out.offset.y,
               volume.topZ * kDexelCell - out.offset.z};
    return out;
}

// Hands the rows the volume marked since the last frame to both device copies.
void collectChangedRows(CompressedVolume &volume, DexelDeviceCopies &copies)
{
    // Moves one change record into several pending ones, then empties it. Both casters must
    // receive the rows in the same go: whichever one draws first clears the volume's record, and
    // the other would otherwise never learn of those rows.
    const auto hand = [&](CompressedVolume::ChangedRows &changed,
                          std::initializer_list<CompressedVolume::ChangedRows *> pendings) {
        // An owner that doesn't mark its writes gives no range to rely on, so the whole stock
        // counts as changed on each frame.
        if (!volume.rowsTracked)
            changed.whole = true;
        for (CompressedVolume::ChangedRows *pending : pendings) {
            // Merged, not assigned: the pending range may still hold rows from a frame that
            // uploaded nothing.
            pending->whole = pending->whole || changed.whole;
            pending->cover(changed.begin, changed.end);
        }
        changed = {0, 0, false};
    };
    hand(volume.changedRows, {&copies.pending, &copies.depthPending});
    hand(volume.changedFloorRows, {&copies.floorPending, &copies.depthFloorPending});
}

// Rows [begin, end) of `pending` (all of them when whole) of a row-major host array into
// `buffer`, and nothing pending after.
void writeRows(const simulation::ClRuntime &rt, const simulation::ClBuffer &buffer,
               const void *host, std::size_t rowBytes, int rows,
               CompressedVolume::ChangedRows &pending, const char *step)
{
    // Clamped to the rows that exist, with end no lower than first, so a range marked beyond the
    // grid can't read past the host array or give a negative length.
    const int first = std::clamp(pending.begin, 0, rows);
    const int end = std::clamp(pending.end, first, rows);
    const char *bytes = static_cast<const char *>(host);
    // For 100 columns of 100 bytes a row is 10,000 bytes, so rows [5, 9) are 40,000 bytes taken
    // from offset 50,000, the same offset in the host array and in the buffer. An empty range
    // writes nothing.
    if (pending.whole)
        rt.write(buffer, rowBytes * std::size_t(rows), host, step);
    else if (first < end)
        rt.write(buffer, std::size_t(first) * rowBytes, std::size_t(end - first) * rowBytes,
                 bytes + std::size_t(first) * rowBytes, step);
    // Reached only if the write didn't throw; after a failed write the rows stay pending for a
    // later frame.
    pending = {0, 0, false};
}

// One caster's copy of the stock: the columns, and the floors they are cut down to.
struct StockCopy
{
    // All members are references into DexelDeviceCopies, so uploadCells updates the caster's
    // lasting state through a const StockCopy. The initialiser lists of the two callers depend on
    // this member order, and several neighbours share a type, so a swapped pair would still
    // compile.
    simulation::ClBuffer &cells;
    std::size_t &cellBytes;
    CompressedVolume::ChangedRows &pending;
    simulation::ClBuffer &floors;
    std::size_t &floorBytes;
    CompressedVolume::ChangedRows &floorPending;
    bool &uploadNext;
};

// The columns go up whole when the volume is new, and again on every second frame: whole when
// the volume does not track its rows, else the rows changed since this copy's last upload.
// The floors (null: none) go up with them, so the copy never pairs columns of one frame with
// floors of another.
void uploadCells(const simulation::ClRuntime &rt, const CompressedVolume &volume,
                 const float *floors, const StockCopy &copy)
{
    const std::size_t cellBytes = volume.columns.size() * sizeof(DexelColumn);
    // On a run of frames of one size, frame 1 creates the buffer, frame 2 uploads pending rows,
    // frame 3 uploads nothing and frame 4 uploads again. The image may therefore lag one frame
    // behind the host columns.
    const bool fresh = !copy.cells || copy.cellBytes != cellBytes;
    if (fresh) {
        copy.cells.reset();
        copy.cells = rt.createBuffer(CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, cellBytes, 1,
                                     volume.columns.data(), "dexel cells");
        copy.cellBytes = cellBytes;
        // The new buffer was filled from the current columns, so rows marked earlier are already
        // in it.
        copy.pending = {0, 0, false};
        // Cleared here and flipped at the end of the function, so the frame after a creation does
        // upload.
        copy.uploadNext = false;
    } else if (copy.uploadNext) {
        writeRows(rt, copy.cells, volume.columns.data(),
                  std::size_t(volume.width) * sizeof(DexelColumn), volume.height, copy.pending,
                  "dexel cells");
    }
    const std::size_t floorBytes = volume.columns.size() * sizeof(float);
    if (floors && copy.floorBytes != floorBytes) {
        copy.floors.reset();
        copy.floors = rt.createBuffer(CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, floorBytes, 1,
                                      floors, "dexel floors");
        copy.floorBytes = floorBytes;
        copy.floorPending = {0, 0, false};
    } else if (floors && (fresh || copy.uploadNext)) {
        // fresh is tested as well because uploadNext has just been cleared for a new column
        // buffer. Without it, existing floors would stay old beside new columns.
        writeRows(rt, copy.floors, floors, std::size_t(volume.width) * sizeof(float), volume.height,
                  copy.floorPending, "dexel floors");
    } else if (!floors && !copy.floors) {
        // The kernel takes a buffer either way; without floors it reads none of it. The rows
        // keep gathering in case floors come later.
        const float none = 0.0f;
        copy.floors = rt.createBuffer(CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, 1, sizeof(float),
                                      &none, "dexel floors");
        copy.floorBytes = 0;
    }
    // Must come last: both the column and the floor branches above read the old value.
    copy.uploadNext = !copy.uploadNext;
}

// What both casters hand their kernel first: the matrices of this frame (released with it)
// and the 16 arguments before the outputs.
struct FrameArguments
{
    simulation::ClBuffer viewProj;
    simulation::ClBuffer inverseViewProj;
    simulation::ClBuffer inverseView;
};

// Fills arguments 0 to 15 in the order in which both kernels declare them, and returns the matrix
// buffers that those arguments refer to. The kernel object is shared by all volumes, so nothing
// set for an earlier frame can be relied on.
FrameArguments setFrameArguments(const simulation::ClRuntime &rt, const simulation::ClKernel &k,
                                 const CompressedVolume &volume, const Placement &place,
                                 const float *view, const float *projection,
                                 const simulation::ClBuffer &cells,
                                 const simulation::ClBuffer &floors, bool cutToFloors,
                                 const simulation::ClBuffer &box, int width, int height, float step)
{
    // The model comes first in effect, so the product takes the volume's own coordinates to clip
    // space. Its inverse then gives rays in those same coordinates, and the kernels never have to
    // transform the stock.
    const glm::mat4 viewProj = glm::make_mat4(projection) * glm::make_mat4(view) * place.model;
    const auto matrix = [&](const glm::mat4 &m) {
        return rt.createBuffer(CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, 16, sizeof(float),
                               glm::value_ptr(m), "dexel matrix");
    };
    FrameArguments out{matrix(viewProj), matrix(glm::inverse(viewProj)),
                       matrix(glm::inverse(glm::make_mat4(view)))};
    const char *args = "设置内核参数失败";
    cl_uint i = 0;
    simulation::ClRuntime::setArg(k, i++, cl_int(width), args);
    simulation::ClRuntime::setArg(k, i++, cl_int(height), args);
    simulation::ClRuntime::setArg(k, i++, cells, args);
    simulation::ClRuntime::setArg(k, i++, floors, args);
    simulation::ClRuntime::setArg(k, i++, cl_int(cutToFloors ? 1 : 0), args);
    simulation::ClRuntime::setArg(k, i++, cl_int(volume.width), args);
    simulation::ClRuntime::setArg(k, i++, cl_int(volume.height), args);
    // The kernels work out the column stride from this value as 2 * 12 + 1 = 25 floats, which must
    // equal the size of DexelColumn.
    simulation::ClRuntime::setArg(k, i++, cl_int(kDexelSegments), args);
    simulation::ClRuntime::setArg(k, i++, box, args);
    simulation::ClRuntime::setArg(k, i++, out.viewProj, args);
    simulation::ClRuntime::setArg(k, i++, out.inverseViewProj, args);
    simulation::ClRuntime::setArg(k, i++, out.inverseView, args);
    simulation::ClRuntime::setArg(k, i++, step, args);
    simulation::ClRuntime::setArg(k, i++, place.offset.x, args);
    simulation::ClRuntime::setArg(k, i++, place.offset.y, args);
    simulation::ClRuntime::setArg(k, i++, place.offset.z, args);
    return out;
}

// Index of the first argument after the shared ones. renderGpu continues with 16 to 19 and
// renderGpuDepth with 16 alone, so a parameter added to the shared part must change this number
// too.
constexpr cl_uint kFrameArguments = 16;

// The volume's device copies for a frame of width x height, made on first use; null (and
// said on the error stream) when there is nothing to draw or nowhere to draw it.
DexelDeviceCopies *frameCopies(CompressedVolume &volume, int width, int height, const float *depth)
{
    // The depth target is required, while a null colour target is allowed and is dealt with in
    // renderGpu.
    if (width <= 0 || height <= 0 || volume.columns.empty() || !depth) {
        std::fprintf(stderr, "创建缓冲区失败\n");
        return nullptr;
    }
    if (!volume.deviceCopies)
        volume.deviceCopies = std::make_shared<DexelDeviceCopies>();
    return volume.deviceCopies.get();
}
} // namespace

// Frees the stock buffers of both casters; the texture, the sampler and the output buffers stay.
// The next frame finds cells empty, treats the copy as fresh and uploads everything.
void releaseDeviceCopies(CompressedVolume &volume)
{
    if (volume.deviceCopies) {
        DexelDeviceCopies &copies = *volume.deviceCopies;
        copies.cells.reset();
        copies.box.reset();
        copies.floors.reset();
        // Needed because uploadCells compares only the floor size before it writes. With the old
        // size left in place it would write into the buffer that was just released. The column
        // path tests the buffer itself and needs no such reset.
        copies.floorBytes = 0;
        copies.depthCells.reset();
        copies.depthBox.reset();
        copies.depthFloors.reset();
        copies.depthFloorBytes = 0;
    }
}

// Reads back what renderGpu's kernel sees, which can be one upload behind the host columns. Empty
// before the first colour frame and after releaseDeviceCopies; the copies of renderGpuDepth are
// not looked at.
std::vector<DexelColumn> deviceCells(const CompressedVolume &volume)
{
    Shared &gpu = shared();
    if (!gpu.runtime || !volume.deviceCopies || !volume.deviceCopies->cells)
        return {};
    // Sized from the device buffer and not from volume.columns, which may have been resized since
    // the upload.
    std::vector<DexelColumn> out(volume.deviceCopies->cellBytes / sizeof(DexelColumn));
    gpu.runtime->read(volume.deviceCopies->cells, out.size() * sizeof(DexelColumn), out.data(),
                      "dexel cells");
    return out;
}

std::vector<float> deviceFloors(const CompressedVolume &volume)
{
    Shared &gpu = shared();
    if (!gpu.runtime || !volume.deviceCopies || !volume.deviceCopies->floors ||
        volume.deviceCopies->floorBytes == 0)
        return {};
    std::vector<float> out(volume.deviceCopies->floorBytes / sizeof(float));
    gpu.runtime->read(volume.deviceCopies->floors, out.size() * sizeof(float), out.data(),
                      "dexel floors");
    return out;
}

// renderGpu creates the image only when there is none, so a new picture shows only after this
// call. The next colour frame then builds the image from the StockTexture it is given.
void releaseDeviceTexture(CompressedVolume &volume)
{
    if (volume.deviceCopies)
        volume.deviceCopies->texture.reset();
}

// Nearest-neighbour scaling that copies whole pixels of any channel count. Returns an empty vector
// for empty or non-positive sizes and for a pixel array shorter than its dimensions claim.
std::vector<std::uint8_t> resampleImage(const std::vector<std::uint8_t> &pixels, int width,
                                        int height, int channels, int targetWidth, int targetHeight)
{
    if (pixels.empty() || width <= 0 || height <= 0 || channels <= 0 || targetWidth <= 0 ||
        targetHeight <= 0 ||
        pixels.size() < std::size_t(width) * std::size_t(height) * std::size_t(channels))
        return {};
    std::vector<std::uint8_t> out(std::size_t(targetWidth) * std::size_t(targetHeight) *
                                  std::size_t(channels));
    for (int i = 0; i < targetHeight; ++i) {
        // Multiplied in 64 bits before dividing, so large images don't overflow int. From 4 rows
        // to 2 the source rows are 0 and 2; from 2 rows to 4 they are 0, 0, 1 and 1.
        const int row = std::clamp(int(std::int64_t(i) * height / targetHeight), 0, height - 1);
        for (int j = 0; j < targetWidth; ++j) {
            const int col = std::clamp(int(std::int64_t(j) * width / targetWidth), 0, width - 1);
            std::copy_n(&pixels[(std::size_t(row) * std::size_t(width) + std::size_t(col)) *
                                std::size_t(channels)],
                        channels,
                        &out[(std::size_t(i) * std::size_t(targetWidth) + std::size_t(j)) *
                             std::size_t(channels)]);
        }
    }
    return out;
}

// Returns 0 once the depth is delivered and -1 otherwise. The texture argument matters only while
// the volume has no device image. With floors given, the stock is drawn as if already cut down to
// them, and the host columns stay as they are.
int renderGpu(CompressedVolume &volume, const float *view, const float *projection, float *depth,
              float *color, int width, int height, float step, const std::array<float, 3> &gridSize,
              const StockTexture &texture, const float *floors)
{
    Shared &gpu = shared();
    if (!gpu.runtime) {
        std::fprintf(stderr, "OpenCL Initialization failed: %s\n", gpu.failure.c_str());
        return -1;
    }
    DexelDeviceCopies *held = frameCopies(volume, width, height, depth);
    if (!held)
        return -1;
    try {
        const simulation::ClRuntime &rt = *gpu.runtime;
        DexelDeviceCopies &copies = *held;

        const Placement place = placement(volume, gridSize);
        const std::array<float, 6> &box = place.box;

        // Has to run before uploadCells, which looks only at the pending ranges and never at the
        // volume's own record.
        collectChangedRows(volume, copies);
        uploadCells(rt, volume, floors,
                    {copies.cells, copies.cellBytes, copies.pending, copies.floors,
                     copies.floorBytes, copies.floorPending, copies.uploadNext});
        // Written every frame: the volume may have moved since the first.
        if (!copies.box)
            copies.box = rt.createBuffer(CL_MEM_READ_ONLY, 6, sizeof(float), nullptr, "dexel box");
        rt.write(copies.box, sizeof(box), box.data(), "dexel box");
        if (!copies.texture) {
            // Without a stock texture a white texel: the image must exist for the kernel.
            const bool own =
                texture.width > 0 && texture.height > 0 &&
                texture.rgba.size() >= std::size_t(texture.width) * std::size_t(texture.height) * 4;
            // Lives until after clCreateImage, which copies the pixels during the call because of
            // CL_MEM_COPY_HOST_PTR.
            const std::vector<std::uint8_t> white(4, 255);
            const cl_image_format format{CL_RGBA, CL_UNORM_INT8};
            cl_int status = CL_SUCCESS;
            cl_image_desc desc{};
            desc.image_type = CL_MEM_OBJECT_IMAGE2D;
            desc.image_width = own ? std::size_t(texture.width) : 1;
            desc.image_height = own ? std::size_t(texture.height) : 1;
            copies.texture = simulation::ClOwner<cl_mem, clReleaseMemObject>(clCreateImage(
                rt.context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, &format, &desc,
                const_cast<std::uint8_t *>(own ? texture.rgba.data() : white.data()), &status));
            simulation::checkOpenClError(status, "clCreateImage");
        }
        if (!copies.sampler) {
            cl_int status = CL_SUCCESS;
            // Normalised coordinates match the kernel, which passes fractions in [0, 1). Repeating
            // is done there by subtracting the floor, so the sampler only has to clamp at the
            // edges.
            copies.sampler = simulation::ClOwner<cl_sampler, clReleaseSampler>(clCreateSampler(
                rt.context(), CL_TRUE, CL_ADDRESS_CLAMP_TO_EDGE, CL_FILTER_LINEAR, &status));
            simulation::checkOpenClError(status, "clCreateSampler");
        }
        // Kept between frames of equal size. Colour takes four floats per pixel, so a 1000 x 500
        // frame needs 2,000,000 bytes for depth and 8,000,000 for colour.
        if (!copies.depth || copies.outputWidth != width || copies.outputHeight != height) {
            const std::size_t pixels = std::size_t(width) * std::size_t(height);
            copies.depth =
                rt.createBuffer(CL_MEM_WRITE_ONLY, pixels, sizeof(float), nullptr, "dexel depth");
            copies.color = rt.createBuffer(CL_MEM_WRITE_ONLY, pixels, 4 * sizeof(float), nullptr,
                                           "dexel colour");
            copies.outputWidth = width;
            copies.outputHeight = height;
        }

        const simulation::ClKernel &k = gpu.kernel;
        // Keep this variable although nothing reads it: setting a kernel argument doesn't retain
        // the buffer, so the matrices must stay alive until the kernel has been started.
        const FrameArguments frame =
            setFrameArguments(rt, k, volume, place, view, projection, copies.cells, copies.floors,
                              floors != nullptr, copies.box, width, height, step);
        const char *args = "设置内核参数失败";
        cl_uint i = kFrameArguments;
        simulation::ClRuntime::setArg(k, i++, copies.texture.get(), args);
        simulation::ClRuntime::setArg(k, i++, copies.sampler.get(), args);
        simulation::ClRuntime::setArg(k, i++, copies.depth, args);
        simulation::ClRuntime::setArg(k, i++, copies.color, args);
        rt.run(k, std::size_t(width), std::size_t(height), "执行内核失败");
        // Read into a vector of its own first, so a read that throws leaves the caller's depth
        // array as it was.
        std::vector<float> depthOut(std::size_t(width) * std::size_t(height));
        rt.read(copies.depth, depthOut.size() * sizeof(float), depthOut.data(), "读取深度失败");
        std::copy(depthOut.begin(), depthOut.end(), depth);
        if (color) {
            // By now the depth is delivered, so an OpenCL error while reading colour is only
            // printed and the call still returns 0. The contents of color can't be relied on in
            // that case.
            try {
                rt.read(copies.color, depthOut.size() * 4 * sizeof(float), color, "读取颜色失败");
            } catch (const simulation::OpenClError &error) {
                std::fprintf(stderr, "%s\n", error.what());
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return -1;
    }
    return 0;
}

// The depth-only counterpart of renderGpu, with the same results convention but its own context,
// stock copies and upload rhythm. Alternating the two calls therefore doesn't use up each other's
// pending rows.
int renderGpuDepth(CompressedVolume &volume, const float *view, const float *projection,
                   float *depth, int width, int height, float step,
                   const std::array<float, 3> &gridSize, const float *floors)
{
    Shared &gpu = sharedDepth();
    if (!gpu.runtime) {
        std::fprintf(stderr, "OpenCL初始化失败: %s\n", gpu.failure.c_str());
        return -1;
    }
    DexelDeviceCopies *held = frameCopies(volume, width, height, depth);
    if (!held)
        return -1;
    try {
        const simulation::ClRuntime &rt = *gpu.runtime;
        DexelDeviceCopies &copies = *held;
        const Placement place = placement(volume, gridSize);
        collectChangedRows(volume, copies);
        uploadCells(rt, volume, floors,
                    {copies.depthCells, copies.depthCellBytes, copies.depthPending,
                     copies.depthFloors, copies.depthFloorBytes, copies.depthFloorPending,
                     copies.depthUploadNext});
        if (!copies.depthBox)
            copies.depthBox =
                rt.createBuffer(CL_MEM_READ_ONLY, 6, sizeof(float), nullptr, "dexel box");
        rt.write(copies.depthBox, sizeof(place.box), place.box.data(), "dexel box");
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        // Made for each frame and released on return, unlike renderGpu's output buffers, so no
        // frame size has to be remembered here.
        const simulation::ClBuffer out =
            rt.createBuffer(CL_MEM_WRITE_ONLY, pixels, sizeof(float), nullptr, "dexel depth");

        const simulation::ClKernel &k = gpu.kernel;
        const FrameArguments frame = setFrameArguments(
            rt, k, volume, place, view, projection, copies.depthCells, copies.depthFloors,
            floors != nullptr, copies.depthBox, width, height, step);
        simulation::ClRuntime::setArg(k, kFrameArguments, out, "设置内核参数失败");
        rt.run(k, std::size_t(width), std::size_t(height), "执行内核失败");
        std::vector<float> depthOut(pixels);
        rt.read(out, pixels * sizeof(float), depthOut.data(), "读取结果失败");
        std::copy(depthOut.begin(), depthOut.end(), depth);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return -1;
    }
    return 0;
}

// An image that can't be loaded gives an empty StockTexture and leaves the volume's texture fields
// unchanged. The device image isn't touched either: a picture already on the device stays until
// releaseDeviceTexture.
StockTexture loadTextureImage(CompressedVolume &volume, const std::string &path)
{
    // Bounded before any pixel memory is spent; always RGBA, bottom row first.
    const ImagePixels image = loadImagePixels(path);
    StockTexture out;
    if (image.isEmpty())
        return out;
    out.width = image.width;
    out.height = image.height;
    out.rgba = image.rgba;
    volume.textureWidth = image.width;
    volume.textureHeight = image.height;
    volume.textureChannels = 4;
    return out;
}

// Works like loadTextureImage, but from encoded bytes in memory and with the alpha overwritten.
// The volume records three channels, while the returned pixels still take four bytes each, as
// renderGpu's size check expects.
StockTexture decodeTextureImage(CompressedVolume &volume, const std::uint8_t *data,
                                std::size_t size)
{
    StockTexture out;
    if (!data || size == 0)
        return out;
    // Bounded before any pixel memory is spent.
    ImagePixels image = decodeImage(data, size);
    if (image.isEmpty())
        return out;
    // The stock shows its picture opaque, whatever the image's alpha.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(image.rgba);
    volume.textureWidth = image.width;
    volume.textureHeight = image.height;
    volume.textureChannels = 3;
    return out;
}

} // namespace DexelNS

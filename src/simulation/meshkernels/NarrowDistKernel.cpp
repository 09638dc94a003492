/*
 * Runs the pairwise sample-to-segment distance kernel on an OpenCL device, one fixed-size batch at
 * a time. The constructor does the work that depends on the segment list: it builds the program,
 * sizes the buffers and binds the kernel arguments. Each later run only uploads a batch of
 * samples, executes the kernel and reads the distances back. The segments, the search extent and
 * the buffer sizes therefore stay the same for the life of the object, and other segments need a
 * new one.
 */
#include "meshkernels/internal/NarrowDistKernel.h"

#include <compute/opencl/ClRuntime.h>

#include <cstdint>
#include <string>

namespace simulation {

namespace {

// The same operations in the same order as calcNarrowDistHost; contraction stays off so the
// device does not fuse them into fma.
const char kNarrowDistSource[] = R"CLC(
#pragma OPENCL FP_CONTRACT OFF

typedef struct {
    float x;
    float y;
    float z;
    int line_index;
} Point_LineIndex_CL;

typedef struct {
    Point_LineIndex_CL a;
    Point_LineIndex_CL b;
    int line_index;
} LineData_CL;

__kernel void calcNarrowDist(__global const Point_LineIndex_CL *points,
                             __global const LineData_CL *lines,
                             int n_points, int n_lines, float extent_dist,
                             __global float *out_distances)
{
    const int p = (int)get_global_id(0);
    const int t = (int)get_global_id(1);
    if (p >= n_points || t >= n_lines)
        return;
    const Point_LineIndex_CL s = points[p];
    const LineData_CL l = lines[t];
    float result = -1.0f;
    if (s.line_index != l.line_index) {
        const float minX = l.b.x < l.a.x ? l.b.x : l.a.x;
        const float maxX = l.a.x < l.b.x ? l.b.x : l.a.x;
        const float minY = l.b.y < l.a.y ? l.b.y : l.a.y;
        const float maxY = l.a.y < l.b.y ? l.b.y : l.a.y;
        const float minZ = l.b.z < l.a.z ? l.b.z : l.a.z;
        const float maxZ = l.a.z < l.b.z ? l.b.z : l.a.z;
        const bool overlaps = s.x - extent_dist <= maxX && s.x + extent_dist >= minX
                              && s.y - extent_dist <= maxY && s.y + extent_dist >= minY
                              && s.z - extent_dist <= maxZ && s.z + extent_dist >= minZ;
        if (overlaps) {
            const float abx = l.b.x - l.a.x, aby = l.b.y - l.a.y, abz = l.b.z - l.a.z;
            const float apx = s.x - l.a.x, apy = s.y - l.a.y, apz = s.z - l.a.z;
            const float length_sq = abx * abx + aby * aby + abz * abz;
            float tau = 0.0f;
            if (length_sq > 0.0f)
                tau = (apx * abx + apy * aby + apz * abz) / length_sq;
            tau = tau < 0.0f ? 0.0f : tau;
            tau = 1.0f < tau ? 1.0f : tau;
            const float dx = s.x - (l.a.x + tau * abx);
            const float dy = s.y - (l.a.y + tau * aby);
            const float dz = s.z - (l.a.z + tau * abz);
            result = dx * dx + dy * dy + dz * dz;
        }
    }
    out_distances[(size_t)p * (size_t)n_lines + (size_t)t] = result;
}
)CLC";

// Division and square root rounded as on the host, which the twin comparison relies on.
constexpr char kNarrowDistBuildOptions[] = "-cl-fp32-correctly-rounded-divide-sqrt";

} // namespace

const char *narrowDistKernelSource()
{
    return kNarrowDistSource;
}

struct NarrowDistDevice::Private
{
    // Members are destroyed in reverse order of declaration, so the runtime, declared first,
    // outlives the program, kernel and buffers made through it. Keep it first.
    ClRuntime runtime;
    ClProgram program;
    ClKernel kernel;
    ClBuffer samples;
    ClBuffer segments;
    ClBuffer results;
    // Size of a full batch of results, from which run() works the segment count back out. With 3
    // segments there are 200 * 3 = 600 floats, or 2400 bytes, and 2400 / 4 / 200 gives 3 again.
    std::size_t resultBytes = 0;
};

// Throws OpenClError for an empty segment list as well as for one that is too long. The extent is
// bound here once, so a different search distance also needs a new object.
NarrowDistDevice::NarrowDistDevice(const std::vector<LineData_CL> &segments, float extent)
    : d(std::make_unique<Private>())
{
    // Counts reach the kernel as int: a longer list is refused before anything is sized.
    if (segments.empty() ||
        segments.size() > static_cast<std::size_t>(INT32_MAX) / kNarrowDistBatch)
        throw OpenClError("calcNarrowDist segment count", CL_INVALID_BUFFER_SIZE);
    ClRuntime &rt = d->runtime;
    // The limit above is 2147483647 / 200 = 10737418 segments, so this product is at most
    // 2147483600 and still fits a signed 32-bit integer.
    const std::size_t rows = static_cast<std::size_t>(kNarrowDistBatch) * segments.size();
    d->resultBytes = rt.checkedBytes(rows, sizeof(float), "calcNarrowDist results");
    d->program = rt.buildProgram({std::string(kNarrowDistSource)}, kNarrowDistBuildOptions);
    d->kernel = rt.createKernel(d->program, "calcNarrowDist");
    d->samples = rt.createBuffer(CL_MEM_READ_ONLY, kNarrowDistBatch, sizeof(Point_LineIndex_CL),
                                 nullptr, "calcNarrowDist samples");
    d->segments = rt.bufferFrom(CL_MEM_READ_ONLY, segments, "calcNarrowDist segments");
    d->results =
        rt.createBuffer(CL_MEM_WRITE_ONLY, rows, sizeof(float), nullptr, "calcNarrowDist results");
    // The kernel is told about a full batch even when fewer samples are real, so the caller pads
    // short batches and ignores the surplus rows.
    const cl_int nPoints = kNarrowDistBatch;
    const auto nLines = static_cast<cl_int>(segments.size());
    ClRuntime::setArg(d->kernel, 0, d->samples, "clSetKernelArg(points)");
    ClRuntime::setArg(d->kernel, 1, d->segments, "clSetKernelArg(lines)");
    ClRuntime::setArg(d->kernel, 2, nPoints, "clSetKernelArg(n_points)");
    ClRuntime::setArg(d->kernel, 3, nLines, "clSetKernelArg(n_lines)");
    ClRuntime::setArg(d->kernel, 4, extent, "clSetKernelArg(extent_dist)");
    ClRuntime::setArg(d->kernel, 5, d->results, "clSetKernelArg(out_distances)");
}

NarrowDistDevice::~NarrowDistDevice() = default;

// Expects staging to hold kNarrowDistBatch entries and out to have room for kNarrowDistBatch rows
// of one float per segment, whatever the number of real samples. Arguments bound in the
// constructor stay in force, so only buffer contents change between runs.
void NarrowDistDevice::run(const Point_LineIndex_CL *staging, float *out)
{
    ClRuntime &rt = d->runtime;
    rt.write(d->samples, kNarrowDistBatch * sizeof(Point_LineIndex_CL), staging,
             "clEnqueueWriteBuffer(points)");
    // The range covers every (sample, segment) pair, so the kernel writes every result.
    rt.run(d->kernel, kNarrowDistBatch, d->resultBytes / sizeof(float) / kNarrowDistBatch,
           "clEnqueueNDRangeKernel(calcNarrowDist)");
    // Row p starts at out[p * segment count], the same layout that calcNarrowDistHost produces, so
    // callers can fold rows from either source alike.
    rt.read(d->results, d->resultBytes, out, "clEnqueueReadBuffer(out_distances)");
}

} // namespace simulation

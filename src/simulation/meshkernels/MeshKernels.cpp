/*
 * Runs the point and triangle tests on an OpenCL device, and next to them the same tests on the
 * host. A device call looks at the sizes, builds a program, fills buffers, sets the arguments by
 * index, runs the kernel and reads the answer back. Results for pairs lie point by point: with 3
 * triangles, point 2 and triangle 1 are at 2 * 3 + 1 = 7. NearTrianglesQuery and BisectRefiner
 * keep program, kernel and buffers between calls, so repeated batches pay for the set-up once.
 */
#include "meshkernels/internal/MeshKernels.h"

#include "meshkernels/internal/KernelSources.h"

#include <algorithm>
#include <limits>

namespace simulation {

namespace {

// Pairs of points and triangles, refused when the product overflows or a kernel's int index
// could not reach every entry.
std::size_t pairCount(std::size_t points, std::size_t triangles, const char *step)
{
    // Dividing the maximum by triangles detects the overflow without performing it, and the test
    // for zero keeps that division defined. Zero of either is allowed and gives 0. Each count is
    // held to the int range by itself, so the product may exceed it.
    constexpr auto kIntMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (points > kIntMax || triangles > kIntMax ||
        (triangles != 0 && points > std::numeric_limits<std::size_t>::max() / triangles))
        throw OpenClError(step, CL_INVALID_BUFFER_SIZE);
    return points * triangles;
}

// One program holds both calc and refine_bisect, so closestInfosOnDevice and BisectRefiner build
// the same sources.
ClProgram buildProgramA(const ClRuntime &runtime)
{
    return runtime.buildProgram({programAString1(), programAString2()});
}

// Keeps the value only if count fits cl_int; pairCount has to run on the same counts first.
cl_int intCount(std::size_t count)
{
    return static_cast<cl_int>(count);
}

} // namespace

std::vector<ClosetInfo_CL> closestInfosOnDevice(const ClRuntime &runtime,
                                                const std::vector<Point_CL> &points,
                                                const std::vector<Triangle_CL> &triangles)
{
    const std::size_t pairs = pairCount(points.size(), triangles.size(), "buf_closest");
    std::vector<ClosetInfo_CL> infos(pairs);
    // OpenCL refuses buffers of size zero, so an empty side ends here, before a program is built.
    if (pairs == 0)
        return infos;
    const ClProgram program = buildProgramA(runtime);
    const ClKernel kernel = runtime.createKernel(program, "calc");
    const ClBuffer pointBuffer = runtime.bufferFrom(CL_MEM_READ_ONLY, points, "buf_points");
    const ClBuffer triangleBuffer = runtime.bufferFrom(CL_MEM_READ_ONLY, triangles, "buf_tris");
    const ClBuffer infoBuffer = runtime.createBuffer(CL_MEM_WRITE_ONLY, pairs,
                                                     sizeof(ClosetInfo_CL), nullptr, "buf_closest");
    // The indices follow the parameter order of the kernel, and the counts go in as cl_int; a
    // change on either side has to be made on both.
    ClRuntime::setArg(kernel, 0, pointBuffer, "arg0");
    ClRuntime::setArg(kernel, 1, triangleBuffer, "arg1");
    ClRuntime::setArg(kernel, 2, infoBuffer, "arg2");
    ClRuntime::setArg(kernel, 3, intCount(points.size()), "arg3");
    ClRuntime::setArg(kernel, 4, intCount(triangles.size()), "arg4");
    ClRuntime::setArg(kernel, 5, 0.0f, "arg5");
    runtime.run(kernel, points.size(), triangles.size());
    runtime.read(infoBuffer, pairs * sizeof(ClosetInfo_CL), infos.data());
    return infos;
}

// Points form the outer loop, which puts each point's triangles side by side. pairCount is called
// for its limits as well as the size, so this refuses the same input as the device version.
std::vector<ClosetInfo_CL> closestInfosOnHost(const std::vector<Point_CL> &points,
                                              const std::vector<Triangle_CL> &triangles)
{
    std::vector<ClosetInfo_CL> infos;
    infos.reserve(pairCount(points.size(), triangles.size(), "buf_closest"));
    for (const Point_CL &p : points)
        for (const Triangle_CL &t : triangles)
            infos.push_back(closestInfo(p, t));
    return infos;
}

std::vector<std::uint8_t> trianglesInBoxOnDevice(const ClRuntime &runtime,
                                                 const std::vector<Triangle_CL> &triangles,
                                                 const Point_CL &boxMin, const Point_CL &boxMax)
{
    // Zeroed so a kernel that wrote nothing cannot hand back stale bytes.
    std::vector<std::uint8_t> inside(triangles.size(), 0);
    if (triangles.empty())
        return inside;
    const ClProgram program = runtime.buildProgram({programBSource()});
    const ClKernel kernel = runtime.createKernel(program, "intersect_aabb");
    // The order matters: the lower corner is element 0, the upper element 1.
    const std::vector<Point_CL> box{boxMin, boxMax};
    const ClBuffer triangleBuffer = runtime.bufferFrom(CL_MEM_READ_ONLY, triangles, "buf_tris");
    const ClBuffer boxBuffer = runtime.bufferFrom(CL_MEM_READ_ONLY, box, "buf_box");
    const ClBuffer resultBuffer = runtime.bufferFrom(CL_MEM_READ_WRITE, inside, "buf_result");
    ClRuntime::setArg(kernel, 0, triangleBuffer, "arg0");
    ClRuntime::setArg(kernel, 1, boxBuffer, "arg1");
    ClRuntime::setArg(kernel, 2, resultBuffer, "arg2");
    runtime.run(kernel, triangles.size());
    runtime.read(resultBuffer, inside.size(), inside.data());
    return inside;
}

std::vector<std::uint8_t> trianglesInBoxOnHost(const std::vector<Triangle_CL> &triangles,
                                               const Point_CL &boxMin, const Point_CL &boxMax)
{
    std::vector<std::uint8_t> inside(triangles.size(), 0);
    for (std::size_t t = 0; t < triangles.size(); ++t)
        inside[t] = triangleInBox(triangles[t], boxMin, boxMax) ? 1 : 0;
    return inside;
}

std::vector<std::uint8_t> trianglesNearPointsOnDevice(const ClRuntime &runtime,
                                                      const std::vector<Point_CL> &points,
                                                      const std::vector<Triangle_CL> &triangles)
{
    // Tested before the query is made, since its constructor builds the program and uploads the
    // triangles at once, whatever points follow.
    if (pairCount(points.size(), triangles.size(), "buf_near") == 0)
        return {};
    return NearTrianglesQuery(runtime, triangles).near(points);
}

// The triangles are handed to the device once here, and each call of near adds just its points.
NearTrianglesQuery::NearTrianglesQuery(const ClRuntime &runtime,
                                       const std::vector<Triangle_CL> &triangles)
    : m_runtime(runtime), m_triangleCount(triangles.size())
{
    m_program = runtime.buildProgram({programBSource()});
    m_kernel = runtime.createKernel(m_program, "intersect_triangles");
    m_triangles = runtime.bufferFrom(CL_MEM_READ_ONLY, triangles, "buf_tris");
}

// Though const, it sets arguments on the shared m_kernel, so calls on one query must not overlap
// between threads.
std::vector<std::uint8_t> NearTrianglesQuery::near(const std::vector<Point_CL> &points) const
{
    const std::size_t pairs = pairCount(points.size(), m_triangleCount, "buf_near");
    std::vector<std::uint8_t> near(pairs, 0);
    if (pairs == 0)
        return near;
    const ClBuffer pointBuffer = m_runtime.bufferFrom(CL_MEM_READ_ONLY, points, "buf_points");
    // Uploads the zeros, so entries the kernel leaves alone read back as 0.
    const ClBuffer nearBuffer = m_runtime.bufferFrom(CL_MEM_READ_WRITE, near, "buf_near");
    ClRuntime::setArg(m_kernel, 0, pointBuffer, "arg0");
    ClRuntime::setArg(m_kernel, 1, m_triangles, "arg1");
    ClRuntime::setArg(m_kernel, 2, nearBuffer, "arg2");
    ClRuntime::setArg(m_kernel, 3, intCount(points.size()), "arg3");
    ClRuntime::setArg(m_kernel, 4, intCount(m_triangleCount), "arg4");
    m_runtime.run(m_kernel, points.size(), m_triangleCount);
    m_runtime.read(nearBuffer, near.size(), near.data());
    return near;
}

std::vector<std::uint8_t> trianglesNearPointsOnHost(const std::vector<Point_CL> &points,
                                                    const std::vector<Triangle_CL> &triangles)
{
    std::vector<std::uint8_t> near;
    near.reserve(pairCount(points.size(), triangles.size(), "buf_near"));
    for (const Point_CL &p : points)
        for (const Triangle_CL &t : triangles)
            near.push_back(triangleNearPoint(p, t) ? 1 : 0);
    return near;
}

// Raising both capacities to at least 1 avoids buffers of size zero. The pair check comes first so
// that impossible sizes throw before anything is built.
BisectRefiner::BisectRefiner(const ClRuntime &runtime, std::size_t batchCapacity,
                             std::size_t triangleCapacity)
    : m_runtime(runtime), m_batchCapacity(std::max<std::size_t>(1, batchCapacity)),
      m_triangleCapacity(std::max<std::size_t>(1, triangleCapacity))
{
    pairCount(m_batchCapacity, m_triangleCapacity, "buf_tris");
    m_program = buildProgramA(runtime);
    m_kernel = runtime.createKernel(m_program, "refine_bisect");
    m_points = runtime.createBuffer(CL_MEM_READ_WRITE, m_batchCapacity, sizeof(Point_CL), nullptr,
                                    "buf_points");
    m_prev = runtime.createBuffer(CL_MEM_READ_WRITE, m_batchCapacity, sizeof(Point_CL), nullptr,
                                  "buf_prev");
    m_next = runtime.createBuffer(CL_MEM_READ_WRITE, m_batchCapacity, sizeof(Point_CL), nullptr,
                                  "buf_next");
    m_triangles = runtime.createBuffer(CL_MEM_READ_WRITE, m_triangleCapacity, sizeof(Triangle_CL),
                                       nullptr, "buf_tris");
    m_flags = runtime.createBuffer(CL_MEM_READ_WRITE, m_batchCapacity, sizeof(std::int32_t),
                                   nullptr, "buf_flags");
}

// Refines at most m_batchCapacity points: with a capacity of 200 and 250 asked for, the last 50
// stay as they were, so larger sets must be split by the caller. Zero points, or a vector shorter
// than the capped count, makes it return without a change.
void BisectRefiner::refine(BisectBatch &batch, std::size_t pointCount,
                           const std::vector<Triangle_CL> &triangles, const BisectTool &tool)
{
    pointCount = std::min(pointCount, m_batchCapacity);
    if (pointCount == 0 || batch.points.size() < pointCount ||
        batch.prevPoints.size() < pointCount || batch.nextPoints.size() < pointCount ||
        batch.flags.size() < pointCount)
        return;
    // Throws before any buffer is touched, and covers the intCount casts below.
    pairCount(pointCount, triangles.size(), "buf_tris");
    if (triangles.size() > m_triangleCapacity) {
        // Made before the old one goes, so a refused size leaves the refiner usable.
        ClBuffer grown = m_runtime.createBuffer(CL_MEM_READ_WRITE, triangles.size(),
                                                sizeof(Triangle_CL), nullptr, "buf_tris");
        // The capacity changes after the new buffer is in place and never shrinks, so later
        // smaller sets reuse it.
        m_triangles = std::move(grown);
        m_triangleCapacity = triangles.size();
    }
    m_runtime.write(m_triangles, triangles.size() * sizeof(Triangle_CL), triangles.data());
    const std::size_t bytes = pointCount * sizeof(Point_CL);
    m_runtime.write(m_points, bytes, batch.points.data());
    m_runtime.write(m_prev, bytes, batch.prevPoints.data());
    m_runtime.write(m_next, bytes, batch.nextPoints.data());
    // Arguments are set on each call because m_triangles may be a new buffer, and an argument set
    // earlier would still name the old one.
    ClRuntime::setArg(m_kernel, 0, m_points, "arg0");
    ClRuntime::setArg(m_kernel, 1, m_prev, "arg1");
    ClRuntime::setArg(m_kernel, 2, m_next, "arg2");
    ClRuntime::setArg(m_kernel, 3, m_triangles, "arg3");
    // The old contents of batch.flags are not uploaded and have no influence, just as
    // refineBisectOnHost clears each flag before its rounds.
    ClRuntime::setArg(m_kernel, 4, m_flags, "arg4");
    ClRuntime::setArg(m_kernel, 5, intCount(pointCount), "arg5");
    ClRuntime::setArg(m_kernel, 6, intCount(triangles.size()), "arg6");
    ClRuntime::setArg(m_kernel, 7, tool.z, "arg7");
    ClRuntime::setArg(m_kernel, 8, static_cast<cl_int>(tool.type), "arg8");
    ClRuntime::setArg(m_kernel, 9, tool.radius, "arg9");
    ClRuntime::setArg(m_kernel, 10, tool.halfAngle, "arg10");
    m_runtime.run(m_kernel, pointCount);
    // Read into copies so a failed read leaves the caller's batch untouched.
    std::vector<Point_CL> points(pointCount);
    std::vector<Point_CL> prev(pointCount);
    std::vector<Point_CL> next(pointCount);
    std::vector<std::int32_t> flags(pointCount, 0);
    m_runtime.read(m_points, bytes, points.data());
    m_runtime.read(m_prev, bytes, prev.data());
    m_runtime.read(m_next, bytes, next.data());
    m_runtime.read(m_flags, pointCount * sizeof(std::int32_t), flags.data());
    // These copies allocate nothing and fit by the size test above, so the batch changes as a
    // whole. Entries past pointCount keep their values.
    std::copy(points.begin(), points.end(), batch.points.begin());
    std::copy(prev.begin(), prev.end(), batch.prevPoints.begin());
    std::copy(next.begin(), next.end(), batch.nextPoints.begin());
    std::copy(flags.begin(), flags.end(), batch.flags.begin());
}

} // namespace simulation

/*
 * Answers ray and depth-map queries over the BVH on an OpenCL device, with a host version of each
 * query to fall back on. The first query calls initBvhOpenCl, which builds the program and uploads
 * the tree; later ones reuse what m_cl holds. A query fills a local result with its no-hit value,
 * binds the arguments, runs the kernel, reads back and swaps the result into the caller's vector
 * last. A failure before that swap leaves the vector untouched for the host version.
 */
#include "bvh/Bvh.h"

#include "bvh/internal/BvhKernelSource.h"
#include "bvh/internal/BvhOpenClState.h"
#include "internal/Log.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace simulation::BVHImp {

namespace {

constexpr cl_mem_flags kUpload = CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR;

// The kernel arguments after the four arrays and the rays: the tool map and its numbers.
void setToolArgs(const ClKernel &kernel, const ClBuffer &map, const ToolMap &tool)
{
    // Slots 0 to 3 are set by setTreeArgs and slot 4 by the caller, so the numbers go on from 5.
    // They must follow the kernel's parameter order, since OpenCL binds by position and not by
    // name.
    ClRuntime::setArg(kernel, 5, map, "clSetKernelArg knife_map_data");
    ClRuntime::setArg(kernel, 6, static_cast<cl_int>(tool.width), "clSetKernelArg width_knife");
    ClRuntime::setArg(kernel, 7, static_cast<cl_int>(tool.height), "clSetKernelArg height_knife");
    ClRuntime::setArg(kernel, 8, tool.pixelStep, "clSetKernelArg pixel_step");
    ClRuntime::setArg(kernel, 9, tool.startHeight, "clSetKernelArg height_max");
    ClRuntime::setArg(kernel, 10, tool.noContact, "clSetKernelArg height_min");
    ClRuntime::setArg(kernel, 11, tool.toolCentreOffset, "clSetKernelArg knife_max_center");
}

// The arguments every kernel starts with: the uploaded tree and the output.
void setTreeArgs(const ClKernel &kernel, const BvhOpenClState &state, const ClBuffer &out)
{
    ClRuntime::setArg(kernel, 0, state.nodes, "clSetKernelArg bvhNodeData");
    ClRuntime::setArg(kernel, 1, state.triangles, "clSetKernelArg triData");
    ClRuntime::setArg(kernel, 2, state.indices, "clSetKernelArg idxData");
    ClRuntime::setArg(kernel, 3, out, "clSetKernelArg output");
}

} // namespace

// Asks without starting the set-up, so it stays false until initBvhOpenCl has succeeded.
bool BVH::openClReady() const
{
    return m_cl && m_cl->ready;
}

// Returns 0 when the device holds the tree and -1 when the host must answer. The work is done on
// the first call; later calls report the stored outcome.
int BVH::initBvhOpenCl()
{
    if (!m_cl)
        m_cl = std::make_unique<BvhOpenClState>();
    if (m_cl->tried)
        return m_cl->ready ? 0 : -1;
    m_cl->tried = true;
    try {
        // Everything is made in locals and moved into m_cl after the last step that can fail on
        // the device. A failed set-up thus leaves no half-filled state, and the locals release
        // their handles in reverse order, buffers before the runtime.
        auto runtime = std::make_unique<ClRuntime>();
        ClProgram program = runtime->buildProgram({bvhKernelSource()});
        // The host arrays always hold at least one (zeroed) element, so an empty tree still
        // uploads a bindable buffer; its root tells the kernels there is nothing to visit.
        ClBuffer nodes = runtime->createBuffer(kUpload, m_nodesUsed, sizeof(BVHNode),
                                               m_nodes.get(), "BVH node buffer");
        ClBuffer triangles = runtime->createBuffer(kUpload, m_triangleCount, sizeof(Tri),
                                                   m_tris.get(), "BVH triangle buffer");
        ClBuffer indices = runtime->createBuffer(kUpload, m_triangleCount, sizeof(std::uint32_t),
                                                 m_triIdx.get(), "BVH index buffer");
        // The order is the three minimum values, then the three extents; the map kernel gets them
        // as one array through slot 6.
        const float aabb[6] = {m_boundsMin.x,    m_boundsMin.y,    m_boundsMin.z,
                               m_boundsExtent.x, m_boundsExtent.y, m_boundsExtent.z};
        ClBuffer bounds =
            runtime->createBuffer(kUpload, 6, sizeof(float), aabb, "BVH bounds buffer");
        m_cl->runtime = std::move(runtime);
        m_cl->program = std::move(program);
        m_cl->nodes = std::move(nodes);
        m_cl->triangles = std::move(triangles);
        m_cl->indices = std::move(indices);
        m_cl->bounds = std::move(bounds);
        m_cl->ready = true;
        qCDebug(lcCompute).noquote() << "BVH of" << m_triangleCount << "triangles on"
                                        << QString::fromStdString(m_cl->runtime->deviceName());
        return 0;
    } catch (const OpenClError &error) {
        // These two kinds of failure turn into -1; any other exception leaves the function with
        // tried set and ready still false.
        logHostFallback("BVH queries", error);
    } catch (const std::bad_alloc &error) {
        logHostFallback("BVH queries", error);
    }
    return -1;
}

// Putting a fresh state in place destroys the old one, whose members go in reverse order of
// declaration: buffers and program before the runtime that owns their context.
void BVH::releaseBvhOpenCl()
{
    // Keep "tried" so later queries answer on the host instead of setting up again.
    m_cl = std::make_unique<BvhOpenClState>();
    m_cl->tried = true;
}

namespace {

// Runs `device` when the BVH is on a device, else `host`; a device call that fails is logged
// once and answered by `host`, so the output is never stale or half-written.
template <typename Device, typename Host>
QueryPath deviceOrHost(bool ready, const char *kernel, Device &&device, Host &&host)
{
    // A tree that did not get onto the device goes straight to the host, with no second log line
    // after the one from initBvhOpenCl.
    if (ready) {
        // This checks openClAvailable again, so switching OpenCL off after the upload sends later
        // queries to the host although the tree is still on the device.
        return runOnDeviceOrHost(
            kernel,
            [&] {
                device();
                return QueryPath::Device;
            },
            [&] {
                host();
                return QueryPath::Host;
            });
    }
    host();
    return QueryPath::Host;
}

} // namespace

QueryPath BVH::queryBvhArrayOpenCl(const std::vector<RayInput> &rays, std::vector<float> &output)
{
    const bool ready = initBvhOpenCl() == 0;
    return deviceOrHost(
        ready, "bvh_query_array",
        [&] {
            const ClRuntime &rt = *m_cl->runtime;
            // Filled before upload: a work-item that did not run would read back as a miss.
            std::vector<float> result(rays.size(), -1.0f);
            if (!rays.empty()) {
                ClBuffer out = rt.bufferFrom(CL_MEM_READ_WRITE, result, "output buffer");
                ClBuffer in = rt.bufferFrom(CL_MEM_READ_ONLY, rays, "ray buffer");
                ClKernel kernel = rt.createKernel(m_cl->program, "bvh_query_array");
                setTreeArgs(kernel, *m_cl, out);
                ClRuntime::setArg(kernel, 4, in, "clSetKernelArg testRays");
                rt.run(kernel, rays.size());
                rt.read(out, result.size() * sizeof(float), result.data());
            }
            output.swap(result);
        },
        [&] { queryBvhArrayCpu(rays, output); });
}

namespace {

// Shared by both tool queries, whose device sides differ only in the kernel's name.
std::vector<float> runToolKernel(const BvhOpenClState &state, const char *name,
                                 const std::vector<RayInput> &rays, const ToolMap &tool)
{
    const ClRuntime &rt = *state.runtime;
    std::vector<float> result(rays.size(), tool.noContact);
    if (rays.empty())
        return result;
    ClBuffer out = rt.bufferFrom(CL_MEM_READ_WRITE, result, "output buffer");
    ClBuffer in = rt.bufferFrom(CL_MEM_READ_ONLY, rays, "ray buffer");
    ClBuffer map = rt.bufferFrom(CL_MEM_READ_ONLY, tool.heights, "tool map buffer");
    ClKernel kernel = rt.createKernel(state.program, name);
    setTreeArgs(kernel, state, out);
    ClRuntime::setArg(kernel, 4, in, "clSetKernelArg testRays");
    setToolArgs(kernel, map, tool);
    rt.run(kernel, rays.size());
    rt.read(out, result.size() * sizeof(float), result.data());
    return result;
}

} // namespace

QueryPath BVH::queryBvhArrayAllOpenCl(const std::vector<RayInput> &rays, const ToolMap &tool,
                                      std::vector<float> &output)
{
    return queryToolKernel("bvh_query_array_all", rays, tool, output);
}

QueryPath BVH::queryBvhArrayCylinderOpenCl(const std::vector<RayInput> &rays,
                                           const ToolMap &tool, std::vector<float> &output)
{
    return queryToolKernel("bvh_query_array_cylinder", rays, tool, output);
}

// The kernel name picks both the device code and the host version. checkToolMap comes first so
// that the tool is checked whichever side answers.
QueryPath BVH::queryToolKernel(const char *kernel, const std::vector<RayInput> &rays,
                               const ToolMap &tool, std::vector<float> &output)
{
    checkToolMap(tool);
    // strcmp compares the text, not the pointer. Any other name takes the bvh_query_array_all
    // branch on the host, so a third kernel would need a branch of its own.
    const bool cylinder = std::strcmp(kernel, "bvh_query_array_cylinder") == 0;
    const bool ready = initBvhOpenCl() == 0;
    return deviceOrHost(
        ready, kernel,
        [&] {
            std::vector<float> result = runToolKernel(*m_cl, kernel, rays, tool);
            output.swap(result);
        },
        [&] {
            if (cylinder)
                queryBvhArrayCylinderCpu(rays, tool, output);
            else
                queryBvhArrayAllCpu(rays, tool, output);
        });
}

QueryPath BVH::queryBvhMapOpenCl(std::uint32_t width, std::uint32_t height,
                                 std::vector<float> &output)
{
    // The product is widened to 64 bits first, since 65536 x 65536 would wrap to 0 in 32 bits.
    // 46340 x 46340 = 2147395600 passes, 46341 x 46341 = 2147488281 does not.
    if (width < 2 || height < 2 || static_cast<std::uint64_t>(width) * height > 0x7fffffffu) {
        // The host twin throws the same refusal.
        queryBvhMapCpu(width, height, output);
        return QueryPath::Host;
    }
    const bool ready = initBvhOpenCl() == 0;
    return deviceOrHost(
        ready, "bvh_query_map",
        [&] {
            const ClRuntime &rt = *m_cl->runtime;
            std::vector<float> result(static_cast<std::size_t>(width) * height, -1.0f);
            ClBuffer out = rt.bufferFrom(CL_MEM_READ_WRITE, result, "depth map buffer");
            ClKernel kernel = rt.createKernel(m_cl->program, "bvh_query_map");
            setTreeArgs(kernel, *m_cl, out);
            // This kernel takes no rays, so slots 4 to 6 carry the size and the bounds instead.
            ClRuntime::setArg(kernel, 4, static_cast<cl_uint>(width), "clSetKernelArg width");
            ClRuntime::setArg(kernel, 5, static_cast<cl_uint>(height), "clSetKernelArg height");
            ClRuntime::setArg(kernel, 6, m_cl->bounds, "clSetKernelArg aabb");
            rt.run(kernel, width, height);
            rt.read(out, result.size() * sizeof(float), result.data());
            output.swap(result);
        },
        [&] { queryBvhMapCpu(width, height, output); });
}

} // namespace simulation::BVHImp

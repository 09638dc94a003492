#pragma once

#include "ClError.h"

#include <CL/cl.h>

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

class JobContext;

namespace simulation {

// Owns one OpenCL object and releases it on every path out of the scope that made it.
template <typename Handle, cl_int (*Release)(Handle)> class ClOwner
{
public:
    ClOwner() = default;
    explicit ClOwner(Handle handle) : m_handle(handle) {}
    ~ClOwner() { reset(); }
    ClOwner(const ClOwner &) = delete;
    ClOwner &operator=(const ClOwner &) = delete;
    ClOwner(ClOwner &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ClOwner &operator=(ClOwner &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }

    Handle get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset()
    {
        if (m_handle != nullptr)
            Release(std::exchange(m_handle, nullptr));
    }

private:
    Handle m_handle = nullptr;
};

using ClContext = ClOwner<cl_context, clReleaseContext>;
using ClQueue = ClOwner<cl_command_queue, clReleaseCommandQueue>;
using ClProgram = ClOwner<cl_program, clReleaseProgram>;
using ClKernel = ClOwner<cl_kernel, clReleaseKernel>;
using ClBuffer = ClOwner<cl_mem, clReleaseMemObject>;

// The environment switch that forces every routine onto its host twin ("FENRIK_OPENCL=off").
constexpr const char kOpenClSwitch[] = "FENRIK_OPENCL";

// False when FENRIK_OPENCL=off or when no platform offers a GPU or CPU device. The device
// search runs once per process; the switch is read on every call so tests can flip it.
bool openClAvailable();
// The same, for a job: the first search of the process (about a second, longer on some
// drivers) is one driver call that cannot look at Stop, so it runs aside and the job's Stop is
// read meanwhile. Throws JobCancelled when the job is stopped first; the search then finishes
// alone and later calls take its answer. The job may be null.
bool openClAvailable(const JobContext *job);

// One device with its context and queue. The device is the first GPU of the installed
// platforms, else their first CPU device. Every status is checked: a failing step throws
// OpenClError naming it, and the owners release whatever was made before.
class ClRuntime
{
public:
    // Throws OpenClError("clGetPlatformIDs", ...) when FENRIK_OPENCL=off or no device exists.
    ClRuntime();

    cl_device_id device() const { return m_device; }
    cl_context context() const { return m_context.get(); }
    cl_command_queue queue() const { return m_queue.get(); }
    const std::string &deviceName() const { return m_deviceName; }
    // False for a CPU device (pocl and the like), where a host loop is often as fast.
    bool isGpu() const { return m_isGpu; }
    // CL_DEVICE_MAX_MEM_ALLOC_SIZE: no single buffer may be larger.
    cl_ulong maxAllocationBytes() const { return m_maxAllocation; }

    // Builds a program from source strings handed over together, in order. A failed build
    // writes the build log through lcCompute and throws OpenClError("clBuildProgram failed").
    ClProgram buildProgram(const std::vector<std::string> &sources, const char *options = "") const;
    ClKernel createKernel(const ClProgram &program, const char *name) const;

    // count * elementSize, refused with OpenClError(step, CL_INVALID_BUFFER_SIZE) when the
    // product overflows or exceeds the device's largest allocation. Zero counts give one
    // element so a buffer can still be bound.
    std::size_t checkedBytes(std::size_t count, std::size_t elementSize, const char *step) const;
    // A buffer of checkedBytes(count, elementSize); `host` (may be null) is copied in when
    // flags ask for it and must then hold count * elementSize bytes.
    ClBuffer createBuffer(cl_mem_flags flags, std::size_t count, std::size_t elementSize,
                          const void *host, const char *step) const;
    template <typename T>
    ClBuffer bufferFrom(cl_mem_flags flags, const std::vector<T> &values, const char *step) const
    {
        return createBuffer(flags | (values.empty() ? 0 : CL_MEM_COPY_HOST_PTR), values.size(),
                            sizeof(T), values.empty() ? nullptr : values.data(), step);
    }

    template <typename T>
    static void setArg(const ClKernel &kernel, cl_uint index, const T &value, const char *step)
    {
        checkOpenClError(clSetKernelArg(kernel.get(), index, sizeof(T), &value), step);
    }
    static void setArg(const ClKernel &kernel, cl_uint index, const ClBuffer &buffer,
                       const char *step)
    {
        const cl_mem mem = buffer.get();
        checkOpenClError(clSetKernelArg(kernel.get(), index, sizeof(cl_mem), &mem), step);
    }

    // Enqueues over a 1D or 2D global range (no local size) and waits for it. Empty ranges
    // launch nothing.
    void run(const ClKernel &kernel, std::size_t width, std::size_t height = 1,
             const char *step = "clEnqueueNDRangeKernel") const;
    void read(const ClBuffer &buffer, std::size_t bytes, void *target,
              const char *step = "clEnqueueReadBuffer") const;
    void write(const ClBuffer &buffer, std::size_t bytes, const void *source,
               const char *step = "clEnqueueWriteBuffer") const;
    // `bytes` from `source` into the buffer from byte `offset` on; the rest stays as it was.
    void write(const ClBuffer &buffer, std::size_t offset, std::size_t bytes, const void *source,
               const char *step) const;

private:
    cl_device_id m_device = nullptr;
    std::string m_deviceName;
    bool m_isGpu = false;
    cl_ulong m_maxAllocation = 0;
    ClContext m_context;
    ClQueue m_queue;
};

// Writes the one line that says a routine left the device for its host twin.
void logHostFallback(const char *routine, const std::exception &error);

// Runs `device` when OpenCL is available and `host` otherwise; a device path that throws
// OpenClError (or runs out of host memory staging its buffers) is logged once and answered
// by `host`, so the caller never sees a half-filled result.
template <typename Device, typename Host>
auto runOnDeviceOrHost(const char *routine, Device &&device, Host &&host) -> decltype(host())
{
    if (openClAvailable()) {
        try {
            return device();
        } catch (const OpenClError &error) {
            logHostFallback(routine, error);
        } catch (const std::bad_alloc &error) {
            logHostFallback(routine, error);
        }
    }
    return host();
}

} // namespace simulation

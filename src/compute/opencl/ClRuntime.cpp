/*
 * Finds one OpenCL device for the whole process and wraps the context, queue, program builds,
 * buffers and kernel runs on it. chosenDevice searches once and keeps the answer, failure
 * included; openClAvailable and the constructor go by it after looking at the switch. New handles
 * go into their owners before the status is checked, so a throw releases them. run, read and write
 * all wait for the device, so a caller can use or free its data as soon as they return.
 */
#include "opencl/ClRuntime.h"

#include "internal/Log.h"

#include <platform/StoppableWork.h>

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <limits>

namespace simulation {

namespace {

// Platform lookup fails with this status when the ICD loader finds no platform.
constexpr cl_int kNoPlatform = -1001;

struct FoundDevice
{
    // The defaults describe a search that failed at its first step, so an early return needs to
    // set just the status.
    cl_device_id device = nullptr;
    cl_int status = kNoPlatform;
    const char *step = "clGetPlatformIDs";
};

// Asks each platform for at most one device. A platform without that type returns an error, which
// just moves the loop on, so the platform order decides which device wins.
cl_device_id firstDeviceOfType(const std::vector<cl_platform_id> &platforms, cl_device_type type)
{
    for (cl_platform_id platform : platforms) {
        cl_device_id device = nullptr;
        cl_uint count = 0;
        if (clGetDeviceIDs(platform, type, 1, &device, &count) == CL_SUCCESS && count > 0 &&
            device != nullptr)
            return device;
    }
    return nullptr;
}

// Root devices need no release, so the choice can be kept for the life of the process.
FoundDevice searchDevice()
{
    FoundDevice found;
    cl_uint count = 0;
    cl_int status = clGetPlatformIDs(0, nullptr, &count);
    if (status != CL_SUCCESS || count == 0) {
        // No platform but a success status would look like a found device to checkOpenClError, so
        // it is turned into kNoPlatform.
        found.status = status != CL_SUCCESS ? status : kNoPlatform;
        return found;
    }
    std::vector<cl_platform_id> platforms(count);
    status = clGetPlatformIDs(count, platforms.data(), nullptr);
    if (status != CL_SUCCESS) {
        found.status = status;
        return found;
    }
    // The platforms are all asked for a GPU before one is asked for a CPU, so a GPU on the second
    // platform beats a CPU on the first.
    found.device = firstDeviceOfType(platforms, CL_DEVICE_TYPE_GPU);
    if (found.device == nullptr)
        found.device = firstDeviceOfType(platforms, CL_DEVICE_TYPE_CPU);
    found.status = found.device != nullptr ? CL_SUCCESS : CL_DEVICE_NOT_FOUND;
    found.step = "clGetDeviceIDs";
    return found;
}

// Set once the search has ended, so that a job asks without running anything aside.
std::atomic<bool> g_searched{false};

const FoundDevice &chosenDevice()
{
    // The static is initialised once, and threads that arrive meanwhile wait for it. A failed
    // search is kept too, so a device added later is not seen by this process.
    static const FoundDevice found = searchDevice();
    // Stored after the search, so whoever reads true can call chosenDevice without a wait.
    g_searched.store(true, std::memory_order_release);
    return found;
}

bool switchedOff()
{
    // " OFF " counts as off too; an unset variable reads as empty and leaves OpenCL on.
    return qgetenv(kOpenClSwitch).trimmed().toLower() == "off";
}

std::string deviceText(cl_device_id device, cl_device_info what)
{
    // The first call asks for the length and the second fills the text. A failure gives an empty
    // string and no exception.
    std::size_t size = 0;
    if (clGetDeviceInfo(device, what, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return {};
    std::string text(size, '\0');
    if (clGetDeviceInfo(device, what, size, text.data(), nullptr) != CL_SUCCESS)
        return {};
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

std::string buildLog(cl_program program, cl_device_id device)
{
    // A size of 1 is the terminator alone, so it counts as no log.
    std::size_t size = 0;
    if (clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) !=
            CL_SUCCESS ||
        size <= 1)
        return {};
    std::string log(size, '\0');
    if (clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr) !=
        CL_SUCCESS)
        return {};
    while (!log.empty() && log.back() == '\0')
        log.pop_back();
    return log;
}

} // namespace

bool openClAvailable()
{
    // The switch is looked at first, so no search is started while OpenCL is off.
    return !switchedOff() && chosenDevice().device != nullptr;
}

bool openClAvailable(const JobContext *job)
{
    if (switchedOff())
        return false;
    // Once the search is over the answer is at hand, so the job needs no work run aside.
    if (g_searched.load(std::memory_order_acquire))
        return chosenDevice().device != nullptr;
    // A search left running by a stopped job is waited for here, as a new one would be.
    return runStoppable(job, "OpenCL device search",
                        [] { return chosenDevice().device != nullptr; });
}

ClRuntime::ClRuntime()
{
    if (switchedOff())
        throw OpenClError::withText("OpenCL is switched off (FENRIK_OPENCL=off)",
                                    CL_DEVICE_NOT_AVAILABLE);
    const FoundDevice &found = chosenDevice();
    // found keeps the failing step and status, so a search that failed once throws the same error
    // for each new runtime.
    checkOpenClError(found.status, found.step);
    m_device = found.device;
    m_deviceName = deviceText(m_device, CL_DEVICE_NAME);
    cl_device_type type = 0;
    checkOpenClError(clGetDeviceInfo(m_device, CL_DEVICE_TYPE, sizeof(type), &type, nullptr),
                     "clGetDeviceInfo");
    m_isGpu = (type & CL_DEVICE_TYPE_GPU) != 0;
    checkOpenClError(clGetDeviceInfo(m_device, CL_DEVICE_MAX_MEM_ALLOC_SIZE,
                                     sizeof(m_maxAllocation), &m_maxAllocation, nullptr),
                     "clGetDeviceInfo");

    cl_int status = CL_SUCCESS;
    // The queue is made from the context, so the context comes first. m_queue is declared after
    // m_context and is therefore released before it.
    m_context = ClContext(clCreateContext(nullptr, 1, &m_device, nullptr, nullptr, &status));
    checkOpenClError(status, "clCreateContext");
    m_queue = ClQueue(clCreateCommandQueue(m_context.get(), m_device, 0, &status));
    checkOpenClError(status, "clCreateCommandQueue");
}

ClProgram ClRuntime::buildProgram(const std::vector<std::string> &sources,
                                  const char *options) const
{
    std::vector<const char *> texts;
    std::vector<std::size_t> lengths;
    texts.reserve(sources.size());
    lengths.reserve(sources.size());
    for (const std::string &source : sources) {
        texts.push_back(source.c_str());
        lengths.push_back(source.size());
    }
    cl_int status = CL_SUCCESS;
    ClProgram program(clCreateProgramWithSource(m_context.get(), static_cast<cl_uint>(texts.size()),
                                                texts.data(), lengths.data(), &status));
    checkOpenClError(status, "clCreateProgramWithSource");
    status = clBuildProgram(program.get(), 1, &m_device, options != nullptr ? options : "", nullptr,
                            nullptr);
    if (status != CL_SUCCESS) {
        // The log is read before the throw, because unwinding releases the program.
        const std::string log = buildLog(program.get(), m_device);
        qCWarning(lcCompute).noquote()
            << "OpenCL build log on" << QString::fromStdString(m_deviceName) << ":\n"
            << QString::fromStdString(log);
        throw OpenClError::withText("clBuildProgram failed", status);
    }
    // Builds cost tens of milliseconds on a CPU device: one line each shows a build in a loop.
    qCDebug(lcCompute).noquote() << "built an OpenCL program of" << sources.size()
                                    << "sources on" << QString::fromStdString(m_deviceName);
    return program;
}

ClKernel ClRuntime::createKernel(const ClProgram &program, const char *name) const
{
    cl_int status = CL_SUCCESS;
    ClKernel kernel(clCreateKernel(program.get(), name, &status));
    checkOpenClError(status, "clCreateKernel");
    return kernel;
}

std::size_t ClRuntime::checkedBytes(std::size_t count, std::size_t elementSize,
                                    const char *step) const
{
    const std::size_t elements = count == 0 ? 1 : count;
    // Dividing the limit finds an overflow without causing one, which a check after the
    // multiplication could miss.
    if (elementSize == 0 || elements > std::numeric_limits<std::size_t>::max() / elementSize)
        throw OpenClError(step, CL_INVALID_BUFFER_SIZE);
    const std::size_t bytes = elements * elementSize;
    if (static_cast<cl_ulong>(bytes) > m_maxAllocation)
        throw OpenClError(step, CL_INVALID_BUFFER_SIZE);
    return bytes;
}

ClBuffer ClRuntime::createBuffer(cl_mem_flags flags, std::size_t count, std::size_t elementSize,
                                 const void *host, const char *step) const
{
    const std::size_t bytes = checkedBytes(count, elementSize, step);
    // OpenCL refuses the copy and use flags together with a null host pointer, so they are dropped
    // and the buffer starts with undefined content.
    if (host == nullptr)
        flags &= ~static_cast<cl_mem_flags>(CL_MEM_COPY_HOST_PTR | CL_MEM_USE_HOST_PTR);
    cl_int status = CL_SUCCESS;
    // The API takes a non-const pointer for all flag combinations; with COPY_HOST_PTR it only
    // reads from it.
    ClBuffer buffer(
        clCreateBuffer(m_context.get(), flags, bytes, const_cast<void *>(host), &status));
    checkOpenClError(status, step);
    return buffer;
}

void ClRuntime::run(const ClKernel &kernel, std::size_t width, std::size_t height,
                    const char *step) const
{
    if (width == 0 || height == 0)
        return;
    const std::size_t global[2] = {width, height};
    // A height of 1 gives a 1D range: 100 x 1 starts 100 work-items in one dimension, 4 x 3 starts
    // 12 in two.
    checkOpenClError(clEnqueueNDRangeKernel(m_queue.get(), kernel.get(), height > 1 ? 2 : 1,
                                            nullptr, global, nullptr, 0, nullptr, nullptr),
                     step);
    checkOpenClError(clFinish(m_queue.get()), "clFinish");
}

void ClRuntime::read(const ClBuffer &buffer, std::size_t bytes, void *target,
                     const char *step) const
{
    if (bytes == 0)
        return;
    // CL_TRUE makes the call block, so target is filled on return.
    checkOpenClError(clEnqueueReadBuffer(m_queue.get(), buffer.get(), CL_TRUE, 0, bytes, target, 0,
                                         nullptr, nullptr),
                     step);
}

void ClRuntime::write(const ClBuffer &buffer, std::size_t bytes, const void *source,
                      const char *step) const
{
    write(buffer, 0, bytes, source, step);
}

void ClRuntime::write(const ClBuffer &buffer, std::size_t offset, std::size_t bytes,
                      const void *source, const char *step) const
{
    if (bytes == 0)
        return;
    // This blocks as well, so source may be changed or freed once write returns.
    checkOpenClError(clEnqueueWriteBuffer(m_queue.get(), buffer.get(), CL_TRUE, offset, bytes,
                                          source, 0, nullptr, nullptr),
                     step);
}

void logHostFallback(const char *routine, const std::exception &error)
{
    qCWarning(lcCompute).noquote()
        << routine << "runs on the host: the OpenCL device failed:" << error.what();
}

} // namespace simulation

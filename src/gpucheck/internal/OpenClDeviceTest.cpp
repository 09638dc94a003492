/*
 * Runs a small addition kernel on one device and reports the first step that fails.
 * testOpenClDevice() collects the device texts, then creates the context, queue, program, kernel
 * and buffers in that order, because the later objects are made from the earlier ones. It runs the
 * kernel, reads the sums back and compares them on the host. Stage lines are written before the
 * steps they name, so the last one shows how far a run got that hung or crashed.
 */
#include "internal/OpenClDeviceTest.h"

#include "Latin1Text.h"
#include "internal/ProbeOutput.h"

#include <QByteArray>

#include <array>

namespace {

// The parameter order a, b, c must match the argument array in testOpenClDevice(), and the
// function name must equal kKernelName.
constexpr char kKernelSource[] =
    "__kernel void vector_add(__global const int* a, __global const int* b, __global int* c) "
    "{ size_t i = get_global_id(0); c[i] = a[i] + b[i]; }";
constexpr char kKernelName[] = "vector_add";

// This one count sizes the host arrays, the buffers and the kernel's global range, which have to
// agree. With 4-byte cl_int each buffer holds 256 * 4 = 1024 bytes.
constexpr size_t kElementCount = 256;
constexpr size_t kBufferBytes = kElementCount * sizeof(cl_int);

// Failure stages that have no progress line of their own.
constexpr QLatin1String kStageCreateKernel = latin1Text("create_kernel");
constexpr QLatin1String kStageCreateBufferA = latin1Text("create_buffer_a");
constexpr QLatin1String kStageCreateBufferB = latin1Text("create_buffer_b");
constexpr QLatin1String kStageCreateBufferOutput = latin1Text("create_buffer_output");
constexpr QLatin1String kStageSetKernelArgs = latin1Text("set_kernel_args");
constexpr QLatin1String kStageVerifyResult = latin1Text("verify_result");
constexpr QLatin1String kStageCompleted = latin1Text("completed");

// The objects of one device test. Released in the reverse order of creation, each once.
struct DeviceTestObjects
{
    // Null means "not created yet". The destructor skips such handles, so a return after a failed
    // queue creation releases the context alone.
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    cl_program program = nullptr;
    cl_kernel kernel = nullptr;
    cl_mem bufferA = nullptr;
    cl_mem bufferB = nullptr;
    cl_mem output = nullptr;

    DeviceTestObjects() = default;
    // A copy would hold the same handles and release them a second time.
    DeviceTestObjects(const DeviceTestObjects &) = delete;
    DeviceTestObjects &operator=(const DeviceTestObjects &) = delete;
    ~DeviceTestObjects()
    {
        if (output)
            clReleaseMemObject(output);
        if (bufferB)
            clReleaseMemObject(bufferB);
        if (bufferA)
            clReleaseMemObject(bufferA);
        if (kernel)
            clReleaseKernel(kernel);
        if (program)
            clReleaseProgram(program);
        if (queue)
            clReleaseCommandQueue(queue);
        if (context)
            clReleaseContext(context);
    }
};

// OpenCL counts the terminating NUL in the sizes it reports, so "GPU" arrives as four bytes and
// loses the last one here. Bytes that are all NUL shrink to an empty text, which ends the loop.
QString textFromBytes(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

// Asks twice: first for the size alone, then for that many bytes. It is a template because
// clGetPlatformInfo and clGetDeviceInfo take their parameters in the same order but differ in
// handle and info types. A failed query and an empty text look the same to the caller.
template <typename Handle, typename Info, typename Query>
QString queryText(Query query, Handle handle, Info what)
{
    size_t size = 0;
    if (query(handle, what, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return QString();
    QByteArray bytes(static_cast<int>(size), '\0');
    if (query(handle, what, size, bytes.data(), nullptr) != CL_SUCCESS)
        return QString();
    return textFromBytes(bytes);
}

// Uses the same two calls as queryText(), but clGetProgramBuildInfo takes a program and a device,
// so it does not fit that template. The program must not be released yet.
QString buildLog(cl_program program, cl_device_id device)
{
    size_t size = 0;
    if (clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) !=
            CL_SUCCESS ||
        size == 0)
        return QString();
    QByteArray bytes(static_cast<int>(size), '\0');
    if (clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, bytes.data(), nullptr) !=
        CL_SUCCESS)
        return QString();
    return textFromBytes(bytes);
}

} // namespace

QString openClPlatformText(cl_platform_id platform, cl_platform_info what)
{
    return queryText(clGetPlatformInfo, platform, what);
}

QString openClDeviceText(cl_device_id device, cl_device_info what)
{
    return queryText(clGetDeviceInfo, device, what);
}

ProbeResult testOpenClDevice(cl_platform_id platform, cl_device_id device,
                             const QString &deviceType, int platformIndex, int deviceIndex)
{
    using ProbeOutput::writeStage;

    ProbeResult result;
    ProbeResult::Device info;
    info.platformName = openClPlatformText(platform, CL_PLATFORM_NAME);
    info.platformVendor = openClPlatformText(platform, CL_PLATFORM_VENDOR);
    info.deviceName = openClDeviceText(device, CL_DEVICE_NAME);
    info.deviceVendor = openClDeviceText(device, CL_DEVICE_VENDOR);
    info.driverVersion = openClDeviceText(device, CL_DRIVER_VERSION);
    info.openclVersion = openClDeviceText(device, CL_DEVICE_VERSION);
    info.deviceType = deviceType;
    info.platformIndex = platformIndex;
    info.deviceIndex = deviceIndex;
    // Attached before the first step that can fail, so failed results also name their device.
    result.device = info;

    // Completes the shared result and returns a copy of it. Members set earlier, such as the
    // device or the build log, stay in.
    auto fail = [&result](QLatin1String stage, const char *message, cl_int code) {
        result.stage = stage;
        result.errorMessage = QLatin1String(message);
        result.openclError = code;
        return result;
    };
    // A creation call that hands back no object with a success code still fails the step.
    auto created = [](const void *object, cl_int &code) {
        return object != nullptr && code == CL_SUCCESS;
    };

    DeviceTestObjects objects;
    cl_int code = CL_SUCCESS;

    writeStage(OpenClStage::kCreateContext);
    // A list of name and value pairs ended by 0. It ties the context to the platform the device
    // was listed under.
    const std::array<cl_context_properties, 3> properties{
        {CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform), 0}};
    objects.context = clCreateContext(properties.data(), 1, &device, nullptr, nullptr, &code);
    if (!created(objects.context, code))
        return fail(OpenClStage::kCreateContext, "clCreateContext failed", code);

    writeStage(OpenClStage::kCreateQueue);
    objects.queue = clCreateCommandQueue(objects.context, device, 0, &code);
    if (!created(objects.queue, code))
        return fail(OpenClStage::kCreateQueue, "clCreateCommandQueue failed", code);

    writeStage(OpenClStage::kCreateProgram);
    const char *source = kKernelSource;
    // sizeof counts the literal's closing NUL, which is not part of the source text.
    const size_t sourceLength = sizeof(kKernelSource) - 1;
    objects.program = clCreateProgramWithSource(objects.context, 1, &source, &sourceLength, &code);
    if (!created(objects.program, code))
        return fail(OpenClStage::kCreateProgram, "clCreateProgramWithSource failed", code);

    writeStage(OpenClStage::kBuildProgram);
    // Without a notify callback the call returns only when the build has ended, so `code` is the
    // final outcome.
    code = clBuildProgram(objects.program, 1, &device, nullptr, nullptr, nullptr);
    if (code != CL_SUCCESS) {
        // Fetched while the program object still exists. An unreadable log is stored as an empty
        // text, so "build_log" is present after every build failure.
        result.buildLog = buildLog(objects.program, device);
        return fail(OpenClStage::kBuildProgram, "clBuildProgram failed", code);
    }

    // Has no stage line: a hang here leaves "build_program" as the last line, while a reported
    // failure says "create_kernel".
    objects.kernel = clCreateKernel(objects.program, kKernelName, &code);
    if (!created(objects.kernel, code))
        return fail(kStageCreateKernel, "clCreateKernel failed", code);

    std::array<cl_int, kElementCount> a{};
    std::array<cl_int, kElementCount> b{};
    std::array<cl_int, kElementCount> c{};
    // Each pair adds up to 256, for example 3 + 253 at index 3. The output array `c` starts at
    // zero, so elements that were never filled in fail the comparison.
    for (size_t i = 0; i < kElementCount; ++i) {
        a[i] = static_cast<cl_int>(i);
        b[i] = static_cast<cl_int>(kElementCount - i);
    }

    writeStage(OpenClStage::kCreateBuffers);
    // The contents are copied during creation. The host arrays stay unchanged and serve as the
    // reference for the comparison at the end.
    objects.bufferA = clCreateBuffer(objects.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                                     kBufferBytes, a.data(), &code);
    if (!created(objects.bufferA, code))
        return fail(kStageCreateBufferA, "clCreateBuffer(A) failed", code);
    objects.bufferB = clCreateBuffer(objects.context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                                     kBufferBytes, b.data(), &code);
    if (!created(objects.bufferB, code))
        return fail(kStageCreateBufferB, "clCreateBuffer(B) failed", code);
    objects.output =
        clCreateBuffer(objects.context, CL_MEM_WRITE_ONLY, kBufferBytes, nullptr, &code);
    if (!created(objects.output, code))
        return fail(kStageCreateBufferOutput, "clCreateBuffer(output) failed", code);

    // clSetKernelArg wants the address of each cl_mem handle, not the handle itself. The position
    // in this array is the kernel's parameter index.
    const std::array<const cl_mem *, 3> arguments{
        {&objects.bufferA, &objects.bufferB, &objects.output}};
    for (cl_uint index = 0; index < arguments.size(); ++index) {
        code = clSetKernelArg(objects.kernel, index, sizeof(cl_mem), arguments[index]);
        if (code != CL_SUCCESS)
            return fail(kStageSetKernelArgs, "clSetKernelArg failed", code);
    }

    writeStage(OpenClStage::kExecuteKernel);
    const size_t globalSize = kElementCount;
    // The null local size leaves the work-group size to the runtime.
    code = clEnqueueNDRangeKernel(objects.queue, objects.kernel, 1, nullptr, &globalSize, nullptr,
                                  0, nullptr, nullptr);
    // A successful enqueue only means that the kernel was accepted. Waiting here makes a kernel
    // that hangs do so under "execute_kernel" and not under the later read.
    if (code == CL_SUCCESS)
        code = clFinish(objects.queue);
    if (code != CL_SUCCESS)
        return fail(OpenClStage::kExecuteKernel, "OpenCL kernel execution failed", code);

    writeStage(OpenClStage::kReadResult);
    // CL_TRUE blocks until `c` is filled; the loop below must not look at it earlier.
    code = clEnqueueReadBuffer(objects.queue, objects.output, CL_TRUE, 0, kBufferBytes, c.data(), 0,
                               nullptr, nullptr);
    if (code != CL_SUCCESS)
        return fail(OpenClStage::kReadResult, "clEnqueueReadBuffer failed", code);

    // The first wrong sum ends the test. No OpenCL call failed in that case, so the result carries
    // error code 0 together with ok = false.
    for (size_t i = 0; i < kElementCount; ++i) {
        if (a[i] + b[i] != c[i])
            return fail(kStageVerifyResult, "A+B result verification failed", CL_SUCCESS);
    }

    result.ok = true;
    result.stage = kStageCompleted;
    result.openclError = CL_SUCCESS;
    return result;
}

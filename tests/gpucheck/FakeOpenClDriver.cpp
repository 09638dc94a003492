// A stand-in OpenCL driver, loaded through the system's ICD loader (OCL_ICD_VENDORS=<this
// library>), so that gpucheck runs unchanged against GPUs of any maker and against faults no real
// driver shows on demand.
//
// FAKE_OPENCL_DEVICES lists the devices, ';' between devices, '|' between fields:
//     <platform index>|<GPU or CPU>|<CL_DEVICE_VENDOR>|<CL_DEVICE_NAME>|<faults, ',' between>
// Platform n is named "Fake Platform n" by "Fake Vendor n". Faults name the call that fails
// (context, context-null, queue, program, build, kernel, buffer-a, buffer-b, buffer-output, args,
// enqueue, finish, read), a wrong sum (verify), a process killed while the kernel runs
// (crash-execute), a queue that never finishes (hang-finish), a vendor query that fails
// (novendor) or a name padded with NULs (padded).
// FAKE_OPENCL_LOG, when set, names a file that gets one line per object created or released
// ("create context#1", "release buffer#3").

#include <CL/cl_icd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// The ICD loader finds its entry points by plain symbol name, so these need C linkage and default
// visibility even where the build hides symbols. The other calls are reached through the dispatch
// table.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Declared early because objects store the table's address, while the table's definition has to
// follow the functions it lists.
cl_icd_dispatch *dispatchTable();

} // namespace

// Named, not anonymous: the runtime's object types below are global and hold FakeDevice
// pointers, and a global type with a member of an internal type draws a warning once this file
// is compiled inside a unity batch. Hidden visibility keeps the name inside the module.
namespace fakeopencl {
// Needed before the platform type, which holds pointers to devices, while the full type derives
// from _cl_device_id further down.
struct FakeDevice;
} // namespace fakeopencl

using fakeopencl::FakeDevice;

// The ICD loader reads a handle's first pointer to find the driver's functions, so dispatch must
// stay the first member here and in the other object types below. The device pointers do not own;
// deviceStore() does.
struct _cl_platform_id
{
    cl_icd_dispatch *dispatch;
    int index;
    std::string name;
    std::string vendor;
    std::vector<FakeDevice *> devices;
};

// The handle type carries just what the loader reads. The devices handed out are FakeDevice
// objects, which is what makes the downcasts in getDeviceInfo and createContext valid.
struct _cl_device_id
{
    cl_icd_dispatch *dispatch;
};

namespace fakeopencl {

struct FakeDevice : _cl_device_id
{
    cl_platform_id platform = nullptr;
    cl_device_type type = CL_DEVICE_TYPE_GPU;
    std::string vendor;
    std::string name;
    std::set<std::string> faults;

    // Matches whole names, so "context-null" does not also set off "context". A name that no call
    // asks for stays in the set without effect.
    bool has(const char *fault) const { return faults.count(fault) != 0; }
};

} // namespace fakeopencl

struct _cl_context
{
    cl_icd_dispatch *dispatch;
    FakeDevice *device;
    int buffers; // created so far: A, B, then the output
    std::string label;
};

struct _cl_command_queue
{
    cl_icd_dispatch *dispatch;
    FakeDevice *device;
    std::string label;
};

struct _cl_program
{
    cl_icd_dispatch *dispatch;
    FakeDevice *device;
    std::string label;
};

struct _cl_mem
{
    cl_icd_dispatch *dispatch;
    // Holds the contents in host memory as whole ints, the element type that the kernel loop adds.
    std::vector<cl_int> data;
    std::string label;
};

struct _cl_kernel
{
    cl_icd_dispatch *dispatch;
    FakeDevice *device;
    // Plain handles that are not retained: the buffers must still exist when the kernel is
    // enqueued, which is when they are read and written.
    cl_mem args[3];
    std::string label;
};

namespace {

// Elements are held by pointer so that handles already given out stay valid when the vector grows.
// The static inside the function is built on first use, whatever the order of static
// initialisation.
std::vector<std::unique_ptr<_cl_platform_id>> &platforms()
{
    static std::vector<std::unique_ptr<_cl_platform_id>> list;
    return list;
}

// Owns the devices for the life of the process; platforms refer to them by raw pointer.
std::vector<std::unique_ptr<FakeDevice>> &deviceStore()
{
    static std::vector<std::unique_ptr<FakeDevice>> list;
    return list;
}

// Empty parts between separators are kept, but one after the last separator is dropped: "a||b"
// gives three parts and "a|b|" gives two.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

void loadConfiguration()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the variable is read, so the configuration is fixed by the first call even when
    // it is unset. Callers ask for platforms twice, for the count and then the handles, and a
    // second load would add the devices again.
    loaded = true;
    const char *config = std::getenv("FAKE_OPENCL_DEVICES");
    if (!config)
        return;
    for (const std::string &entry : split(config, ';')) {
        const std::vector<std::string> fields = split(entry, '|');
        if (fields.size() < 4)
            continue;
        const int index = std::atoi(fields[0].c_str());
        // Fills up all platforms to the index asked for. If the first entry names platform 2, then
        // 0, 1 and 2 are made, and 0 and 1 stay without devices unless later entries name them.
        while (static_cast<int>(platforms().size()) <= index) {
            auto platform = std::make_unique<_cl_platform_id>();
            platform->dispatch = dispatchTable();
            platform->index = static_cast<int>(platforms().size());
            platform->name = "Fake Platform " + std::to_string(platform->index);
            platform->vendor = "Fake Vendor " + std::to_string(platform->index);
            platforms().push_back(std::move(platform));
        }
        auto device = std::make_unique<FakeDevice>();
        device->dispatch = dispatchTable();
        device->platform = platforms()[static_cast<size_t>(index)].get();
        // Any type other than "CPU" counts as a GPU.
        device->type = fields[1] == "CPU" ? CL_DEVICE_TYPE_CPU : CL_DEVICE_TYPE_GPU;
        device->vendor = fields[2];
        device->name = fields[3];
        if (fields.size() > 4) {
            for (const std::string &fault : split(fields[4], ','))
                device->faults.insert(fault);
        }
        // The raw pointer has to be taken before the move on the next line, which leaves device
        // empty.
        platforms()[static_cast<size_t>(index)]->devices.push_back(device.get());
        deviceStore().push_back(std::move(device));
    }
}

// One counter serves all kinds, so a label is unique in the whole run: a first context is
// context#1 and a queue made next is queue#2. Failed creations use no number, since they never
// reach created().
std::string nextLabel(const char *kind)
{
    static int counter = 0;
    return std::string(kind) + "#" + std::to_string(++counter);
}

void logEvent(const char *what, const std::string &label)
{
    const char *path = std::getenv("FAKE_OPENCL_LOG");
    if (!path)
        return;
    // The file is opened, appended to and closed for each event, so earlier lines are already
    // written out when crash-execute kills the process.
    std::ofstream log(path, std::ios::app);
    log << what << ' ' << label << '\n';
}

// Also used with CL_SUCCESS by created(). The error pointer is optional in OpenCL, hence the null
// check.
cl_int fail(cl_int *errcodeRet, cl_int code)
{
    if (errcodeRet)
        *errcodeRet = code;
    return code;
}

// Follows the two-step query of OpenCL: a call with a null out learns the size, a second one
// fetches the value. The size is reported even when the buffer is too small, so "FAKE" asked for
// with 4 bytes reports 5 and fails.
cl_int answer(const void *value, size_t size, size_t valueSize, void *out, size_t *sizeRet)
{
    if (sizeRet)
        *sizeRet = size;
    if (out) {
        if (valueSize < size)
            return CL_INVALID_VALUE;
        std::memcpy(out, value, size);
    }
    return CL_SUCCESS;
}

cl_int answerText(const std::string &text, size_t padding, size_t valueSize, void *out,
                  size_t *sizeRet)
{
    // The terminator is part of the size, as OpenCL reports strings. A three-letter name with
    // padding 3 therefore has 3 + 1 + 3 = 7 bytes.
    const std::string padded = text + std::string(1 + padding, '\0');
    return answer(padded.data(), padded.size(), valueSize, out, sizeRet);
}

cl_int CL_API_CALL getPlatformIDs(cl_uint numEntries, cl_platform_id *out, cl_uint *numRet)
{
    // Loading here is early enough, because the handles that other calls need all stem from the
    // platforms listed here.
    loadConfiguration();
    // The count is the full number of platforms, even when numEntries leaves room for fewer.
    if (numRet)
        *numRet = static_cast<cl_uint>(platforms().size());
    for (cl_uint i = 0; out && i < numEntries && i < platforms().size(); ++i)
        out[i] = platforms()[i].get();
    return CL_SUCCESS;
}

cl_int CL_API_CALL getPlatformInfo(cl_platform_id platform, cl_platform_info what, size_t valueSize,
                                   void *out, size_t *sizeRet)
{
    switch (what) {
    case CL_PLATFORM_NAME:
        return answerText(platform->name, 0, valueSize, out, sizeRet);
    case CL_PLATFORM_VENDOR:
        return answerText(platform->vendor, 0, valueSize, out, sizeRet);
    case CL_PLATFORM_VERSION:
        return answerText("OpenCL 1.2 fake", 0, valueSize, out, sizeRet);
    case CL_PLATFORM_PROFILE:
        return answerText("FULL_PROFILE", 0, valueSize, out, sizeRet);
    // The ICD loader checks a platform for cl_khr_icd and reads its suffix before it takes it in;
    // without these two answers the devices may never reach the program.
    case CL_PLATFORM_EXTENSIONS:
        return answerText("cl_khr_icd", 0, valueSize, out, sizeRet);
    case CL_PLATFORM_ICD_SUFFIX_KHR:
        return answerText("FAKE", 0, valueSize, out, sizeRet);
    default:
        return CL_INVALID_VALUE;
    }
}

cl_int CL_API_CALL getDeviceIDs(cl_platform_id platform, cl_device_type type, cl_uint numEntries,
                                cl_device_id *out, cl_uint *numRet)
{
    std::vector<cl_device_id> found;
    for (FakeDevice *device : platform->devices) {
        // The type is a bit field, so a request for GPU and CPU together matches both. DEFAULT is
        // treated like ALL and gives every device of the platform.
        if (type == CL_DEVICE_TYPE_ALL || type == CL_DEVICE_TYPE_DEFAULT || (device->type & type))
            found.push_back(device);
    }
    if (numRet)
        *numRet = static_cast<cl_uint>(found.size());
    for (cl_uint i = 0; out && i < numEntries && i < found.size(); ++i)
        out[i] = found[i];
    // A platform with no matching device answers an error along with the count 0, so callers going
    // through several platforms must take this code as "none here".
    return found.empty() ? CL_DEVICE_NOT_FOUND : CL_SUCCESS;
}

cl_int CL_API_CALL getDeviceInfo(cl_device_id id, cl_device_info what, size_t valueSize, void *out,
                                 size_t *sizeRet)
{
    const auto *device = static_cast<const FakeDevice *>(id);
    switch (what) {
    case CL_DEVICE_TYPE:
        return answer(&device->type, sizeof(device->type), valueSize, out, sizeRet);
    case CL_DEVICE_PLATFORM:
        return answer(&device->platform, sizeof(cl_platform_id), valueSize, out, sizeRet);
    case CL_DEVICE_VENDOR:
        if (device->has("novendor"))
            return CL_INVALID_VALUE;
        return answerText(device->vendor, 0, valueSize, out, sizeRet);
    case CL_DEVICE_NAME:
        // With the fault the reported size covers three NULs beyond the terminator. A caller that
        // takes the size less one as the length gets a name ending in NULs.
        return answerText(device->name, device->has("padded") ? 3 : 0, valueSize, out, sizeRet);
    case CL_DRIVER_VERSION:
        return answerText("1.0-fake", 0, valueSize, out, sizeRet);
    case CL_DEVICE_VERSION:
        return answerText("OpenCL 1.2 fake", 0, valueSize, out, sizeRet);
    default:
        return CL_INVALID_VALUE;
    }
}

// Last step of each successful creation; the caller has filled in the object's own fields by then.
// The dispatch pointer must be set before the handle leaves, or the loader could not route the
// next call on it.
template <typename Object> Object *created(Object *object, const char *kind, cl_int *errcodeRet)
{
    object->dispatch = dispatchTable();
    object->label = nextLabel(kind);
    logEvent("create", object->label);
    fail(errcodeRet, CL_SUCCESS);
    return object;
}

// There is no reference count: one release deletes the object. The label is logged first because
// it goes with the object.
template <typename Object> cl_int released(Object *object)
{
    logEvent("release", object->label);
    delete object;
    return CL_SUCCESS;
}

cl_context CL_API_CALL createContext(
    const cl_context_properties *, cl_uint numDevices, const cl_device_id *devices,
    void(CL_CALLBACK *)(const char *, const void *, size_t, void *), void *, cl_int *errcodeRet)
{
    auto *device = static_cast<FakeDevice *>(devices[0]);
    if (numDevices != 1 || device->has("context")) {
        fail(errcodeRet, CL_DEVICE_NOT_AVAILABLE);
        return nullptr;
    }
    // Reports success with a null handle, so a caller that checks the error code alone would go on
    // with no context.
    if (device->has("context-null")) {
        fail(errcodeRet, CL_SUCCESS);
        return nullptr;
    }
    auto *context = new _cl_context;
    context->device = device;
    context->buffers = 0;
    return created(context, "context", errcodeRet);
}

cl_int CL_API_CALL releaseContext(cl_context context)
{
    return released(context);
}

cl_command_queue CL_API_CALL createCommandQueue(cl_context context, cl_device_id,
                                                cl_command_queue_properties, cl_int *errcodeRet)
{
    if (context->device->has("queue")) {
        fail(errcodeRet, CL_OUT_OF_RESOURCES);
        return nullptr;
    }
    auto *queue = new _cl_command_queue;
    // The device is handed on from context to queue and program, and from program to kernel, so
    // that each later call can look up its faults from its own handle.
    queue->device = context->device;
    return created(queue, "queue", errcodeRet);
}

cl_int CL_API_CALL releaseCommandQueue(cl_command_queue queue)
{
    return released(queue);
}

cl_program CL_API_CALL createProgramWithSource(cl_context context, cl_uint count, const char **,
                                               const size_t *, cl_int *errcodeRet)
{
    // The source text is not read. The kernel's work is the C++ loop in enqueueNDRangeKernel, so a
    // change to the real kernel source does not show here.
    if (count != 1 || context->device->has("program")) {
        fail(errcodeRet, CL_OUT_OF_HOST_MEMORY);
        return nullptr;
    }
    auto *program = new _cl_program;
    program->device = context->device;
    return created(program, "program", errcodeRet);
}

cl_int CL_API_CALL buildProgram(cl_program program, cl_uint, const cl_device_id *, const char *,
                                void(CL_CALLBACK *)(cl_program, void *), void *)
{
    // A failed build leaves the program object alive: its log can still be queried and it still
    // has to be released.
    return program->device->has("build") ? CL_BUILD_PROGRAM_FAILURE : CL_SUCCESS;
}

cl_int CL_API_CALL getProgramBuildInfo(cl_program program, cl_device_id, cl_program_build_info what,
                                       size_t valueSize, void *out, size_t *sizeRet)
{
    if (what != CL_PROGRAM_BUILD_LOG)
        return CL_INVALID_VALUE;
    // Without the fault the log is an empty text, reported as one byte for the terminator.
    const std::string log =
        program->device->has("build") ? "fake build log\nline 1: error: no compiler\n" : "";
    return answerText(log, 0, valueSize, out, sizeRet);
}

cl_int CL_API_CALL releaseProgram(cl_program program)
{
    return released(program);
}

cl_kernel CL_API_CALL createKernel(cl_program program, const char *name, cl_int *errcodeRet)
{
    // Only vector_add has an implementation in this driver, so any other name is refused as
    // unknown.
    if (std::strcmp(name, "vector_add") != 0 || program->device->has("kernel")) {
        fail(errcodeRet, CL_INVALID_KERNEL_NAME);
        return nullptr;
    }
    auto *kernel = new _cl_kernel;
    kernel->device = program->device;
    kernel->args[0] = kernel->args[1] = kernel->args[2] = nullptr;
    return created(kernel, "kernel", errcodeRet);
}

cl_int CL_API_CALL releaseKernel(cl_kernel kernel)
{
    return released(kernel);
}

cl_mem CL_API_CALL createBuffer(cl_context context, cl_mem_flags flags, size_t size, void *hostPtr,
                                cl_int *errcodeRet)
{
    const char *faults[] = {"buffer-a", "buffer-b", "buffer-output"};
    // Buffers are told apart by their order of creation in the context: first A, then B, then the
    // output, and a fourth counts as A again. A failed creation moves the count on too, so callers
    // must keep this order for the faults to hit the buffer they name.
    const int slot = context->buffers++ % 3;
    if (context->device->has(faults[slot])) {
        fail(errcodeRet, CL_MEM_OBJECT_ALLOCATION_FAILURE);
        return nullptr;
    }
    auto *buffer = new _cl_mem;
    // The size is in bytes and must be a multiple of the element size: 4096 bytes become 1024
    // ints, and the copy below writes the full byte size. Without CL_MEM_COPY_HOST_PTR the buffer
    // starts as zeros.
    buffer->data.assign(size / sizeof(cl_int), 0);
    if ((flags & CL_MEM_COPY_HOST_PTR) && hostPtr)
        std::memcpy(buffer->data.data(), hostPtr, size);
    return created(buffer, "buffer", errcodeRet);
}

cl_int CL_API_CALL releaseMemObject(cl_mem buffer)
{
    return released(buffer);
}

cl_int CL_API_CALL setKernelArg(cl_kernel kernel, cl_uint index, size_t size, const void *value)
{
    // Fails at the second argument, so the caller meets the error after one argument has already
    // been accepted.
    if (kernel->device->has("args") && index == 1)
        return CL_INVALID_ARG_SIZE;
    if (index > 2 || size != sizeof(cl_mem))
        return CL_INVALID_ARG_INDEX;
    // As in OpenCL, value points to the buffer handle and not to the data, which is why size is
    // compared with that of cl_mem.
    kernel->args[index] = *static_cast<const cl_mem *>(value);
    return CL_SUCCESS;
}

cl_int CL_API_CALL enqueueNDRangeKernel(cl_command_queue queue, cl_kernel kernel, cl_uint,
                                        const size_t *, const size_t *globalSize, const size_t *,
                                        cl_uint, const cl_event *, cl_event *)
{
    // Tested before the arguments are read and the sums are made, so a refused kernel leaves the
    // output untouched.
    if (queue->device->has("enqueue"))
        return CL_INVALID_WORK_GROUP_SIZE;
    if (queue->device->has("crash-execute"))
        std::raise(SIGKILL); // ends the process like a driver fault, without a core file
    const std::vector<cl_int> &a = kernel->args[0]->data;
    const std::vector<cl_int> &b = kernel->args[1]->data;
    std::vector<cl_int> &c = kernel->args[2]->data;
    // Runs at once on the calling thread, so the output is complete when the call returns. The
    // output's length caps the loop; both inputs must be at least as long as the part that is run.
    for (size_t i = 0; i < *globalSize && i < c.size(); ++i)
        c[i] = a[i] + b[i];
    // Spoils a single element while the call still reports success, so just a check of the values
    // can notice it: 17 + 34 would read 52. The output needs at least 18 elements.
    if (queue->device->has("verify"))
        c[17] += 1;
    return CL_SUCCESS;
}

cl_int CL_API_CALL finish(cl_command_queue queue)
{
    if (queue->device->has("finish"))
        return CL_OUT_OF_RESOURCES;
    // pause() returns after a handled signal, so the loop is what keeps the queue hanging. The
    // process then has to be ended from outside or by a signal that kills it.
    while (queue->device->has("hang-finish"))
        pause();
    return CL_SUCCESS;
}

cl_int CL_API_CALL enqueueReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool, size_t offset,
                                     size_t size, void *out, cl_uint, const cl_event *, cl_event *)
{
    if (queue->device->has("read"))
        return CL_INVALID_VALUE;
    // The offset counts bytes, hence the cast before the addition: offset 4 starts at the second
    // int. The blocking flag can be ignored because the copy is done before the call returns.
    std::memcpy(out, reinterpret_cast<const char *>(buffer->data.data()) + offset, size);
    return CL_SUCCESS;
}

void *CL_API_CALL extensionFunctionAddress(const char *name);

cl_icd_dispatch *dispatchTable()
{
    // Built once on first use and shared by all objects, so its address must stay the same for the
    // whole run.
    static cl_icd_dispatch table = [] {
        cl_icd_dispatch t;
        // Entries not assigned below stay null. A program that starts to use another OpenCL call,
        // such as clRetainContext, needs a function and an entry for it here.
        std::memset(&t, 0, sizeof(t));
        t.clGetPlatformIDs = getPlatformIDs;
        t.clGetPlatformInfo = getPlatformInfo;
        t.clGetDeviceIDs = getDeviceIDs;
        t.clGetDeviceInfo = getDeviceInfo;
        t.clCreateContext = createContext;
        t.clReleaseContext = releaseContext;
        t.clCreateCommandQueue = createCommandQueue;
        t.clReleaseCommandQueue = releaseCommandQueue;
        t.clCreateProgramWithSource = createProgramWithSource;
        t.clBuildProgram = buildProgram;
        t.clGetProgramBuildInfo = getProgramBuildInfo;
        t.clReleaseProgram = releaseProgram;
        t.clCreateKernel = createKernel;
        t.clReleaseKernel = releaseKernel;
        t.clCreateBuffer = createBuffer;
        t.clReleaseMemObject = releaseMemObject;
        t.clSetKernelArg = setKernelArg;
        t.clEnqueueNDRangeKernel = enqueueNDRangeKernel;
        t.clFinish = finish;
        t.clEnqueueReadBuffer = enqueueReadBuffer;
        t.clGetExtensionFunctionAddress = extensionFunctionAddress;
        return t;
    }();
    return &table;
}

void *CL_API_CALL extensionFunctionAddress(const char *name)
{
    // The loader asks for this name to get the platform list, and from there on works with the
    // dispatch table in each handle. Other names get null, the OpenCL answer for an unknown
    // extension function.
    if (std::strcmp(name, "clIcdGetPlatformIDsKHR") == 0)
        return reinterpret_cast<void *>(getPlatformIDs);
    return nullptr;
}

} // namespace

// The loader looks this symbol up in the library first, to ask it for clIcdGetPlatformIDsKHR.
FAKE_EXPORT void *CL_API_CALL clGetExtensionFunctionAddress(const char *name)
{
    return extensionFunctionAddress(name);
}

FAKE_EXPORT cl_int CL_API_CALL clIcdGetPlatformIDsKHR(cl_uint numEntries, cl_platform_id *out,
                                                      cl_uint *numRet)
{
    return getPlatformIDs(numEntries, out, numRet);
}

// Exported as well because extensionFunctionAddress does not answer for this name; a loader that
// needs it before it has a dispatch table can find it by symbol.
FAKE_EXPORT cl_int CL_API_CALL clGetPlatformInfo(cl_platform_id platform, cl_platform_info what,
                                                 size_t valueSize, void *out, size_t *sizeRet)
{
    return getPlatformInfo(platform, what, valueSize, out, sizeRet);
}

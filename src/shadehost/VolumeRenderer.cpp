/*
 * Renders the stock as a depth image with OpenCL. initWorkerOpenCl has to succeed first: it fills
 * the renderer with the device, context, queue, kernel and matrix buffers the later calls use.
 * uploadMap then puts the dexel columns and their bounding box on the device, applyDelta
 * overwrites parts of those columns in place, and renderFrame runs the kernel over them and reads
 * back one float per pixel. Uploads and deltas share fillDeviceColumns, so the buffer keeps the
 * one layout the kernel reads. Failed uploads and renders throw std::runtime_error.
 */
#include "internal/VolumeRenderer.h"

#include <stocksim/worker_ipc/OpenClDeviceSettings.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using stocksim::worker_ipc::DeltaRequest;
using stocksim::worker_ipc::MapRequest;
using stocksim::worker_ipc::PreviewDeltaSpan;
using stocksim::worker_ipc::PreviewDexelColumn;

namespace {

constexpr const char kNoPlatform[] = "no OpenCL platform found for volume rendering";
constexpr const char kNoPlatformList[] =
    "failed to enumerate OpenCL platforms for volume rendering";
constexpr const char kNoDevice[] = "no suitable OpenCL device found for volume rendering";
constexpr const char kMatrixBuffer[] = "failed to create OpenCL matrix buffer";
constexpr const char kAllFailed[] = "all preferred OpenCL devices failed for volume rendering";
constexpr const char kEmptyUpload[] = "cannot upload empty dexel data";
constexpr const char kColumnBuffer[] = "failed to create OpenCL dexel buffer";
constexpr const char kColumnUpload[] = "failed to upload OpenCL dexel data";
constexpr const char kBoundsBuffer[] = "failed to create OpenCL AABB buffer";
constexpr const char kBoundsUpload[] = "failed to upload OpenCL AABB data";
constexpr const char kBadSpan[] = "Invalid OpenCL delta span";
constexpr const char kDeltaMismatch[] = "preview delta does not match the uploaded stock";
constexpr const char kDeltaUpload[] = "failed to upload OpenCL preview delta";
constexpr const char kBadFrameSize[] = "invalid framebuffer size for OpenCL volume rendering";
constexpr const char kNoData[] = "OpenCL volume renderer has no dexel data";
constexpr const char kFrameBuffer[] = "failed to create OpenCL frame buffer";
constexpr const char kMatrixUpload[] = "failed to upload OpenCL matrix buffer";
constexpr const char kKernelArgs[] = "failed to set OpenCL volume kernel arguments";
constexpr const char kEnqueue[] = "failed to enqueue OpenCL volume kernel";
constexpr const char kOutputSmall[] = "Shared frame output buffer is too small";
constexpr const char kReadFrame[] = "failed to read OpenCL volume frame";
// Has to match the __kernel function's name in kVolumeKernelSource, or clCreateKernel fails on
// every candidate.
constexpr const char kKernelName[] = "raymarch_dexelmap";
// Upper limit on the rows applyDelta merges into one write, which also bounds its staging block to
// 32 rows of the span's width.
constexpr int kMaxGroupRows = 32;
constexpr std::size_t kMatrixBytes = 16 * sizeof(float);
// Byte stride from one column to the next on the device. The kernel computes the same stride as 2
// * layers + 1 floats, so kDeviceColumnFloats and the segment capacity have to change together.
constexpr std::uint64_t kColumnBytes = kDeviceColumnFloats * sizeof(float);

// A device that may be tried, with the texts needed to report or recognise it. Ranks 0 to 3 are
// GPUs by vendor and 4 is a CPU; a lower rank is tried earlier.
struct Candidate
{
    cl_platform_id platform = nullptr;
    cl_device_id device = nullptr;
    int rank = 0;
    QString label;
    stocksim::worker_ipc::OpenClDeviceIdentity identity;
};

// Called just before the step it names, so the last mark tells which step was under way if a
// driver call does not return.
void stage(const char *name)
{
    stocksim::worker_ipc::markOpenClRuntimeStage(QString::fromLatin1(name));
}

// Driver texts lose their trailing zero bytes; a failed query reads as empty.
QString platformText(cl_platform_id platform, cl_platform_info what)
{
    std::size_t size = 0;
    // The first call asks only for the length, which counts the terminating zero; the second fills
    // a buffer of that size.
    if (clGetPlatformInfo(platform, what, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return {};
    std::string text(size, '\0');
    if (clGetPlatformInfo(platform, what, size, text.data(), nullptr) != CL_SUCCESS)
        return {};
    return QString::fromStdString(text.c_str());
}

QString deviceText(cl_device_id device, cl_device_info what)
{
    std::size_t size = 0;
    if (clGetDeviceInfo(device, what, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return {};
    std::string text(size, '\0');
    if (clGetDeviceInfo(device, what, size, text.data(), nullptr) != CL_SUCCESS)
        return {};
    return QString::fromStdString(text.c_str());
}

// A platform without devices of this type makes clGetDeviceIDs return an error, not a zero count.
// Both cases give an empty list, so one such platform does not stop the enumeration.
std::vector<cl_device_id> devicesOf(cl_platform_id platform, cl_device_type type)
{
    cl_uint count = 0;
    if (clGetDeviceIDs(platform, type, 0, nullptr, &count) != CL_SUCCESS || count == 0)
        return {};
    std::vector<cl_device_id> devices(count);
    if (clGetDeviceIDs(platform, type, count, devices.data(), nullptr) != CL_SUCCESS)
        return {};
    return devices;
}

Candidate describe(cl_platform_id platform, cl_device_id device, int rank, const char *label)
{
    Candidate c;
    c.platform = platform;
    c.device = device;
    c.rank = rank;
    c.label = QString::fromLatin1(label);
    c.identity.platform_name = platformText(platform, CL_PLATFORM_NAME);
    c.identity.platform_vendor = platformText(platform, CL_PLATFORM_VENDOR);
    c.identity.device_name = deviceText(device, CL_DEVICE_NAME);
    c.identity.device_vendor = deviceText(device, CL_DEVICE_VENDOR);
    c.identity.driver_version = deviceText(device, CL_DRIVER_VERSION);
    // The type follows from the rank alone, so rank 4 must stay reserved for CPUs.
    c.identity.device_type = rank == 4 ? QStringLiteral("CPU") : QStringLiteral("GPU");
    return c;
}

// Indexed by the result of gpuVendorRank, so the order and the number of entries have to follow
// its return values 0 to 3.
const char *const kGpuLabels[] = {"NVIDIA GPU", "AMD GPU", "Intel GPU", "Other GPU"};

// Exact match on all six texts. The driver version counts too, so after a driver update a stored
// identity no longer matches and the plain rank order applies.
bool sameIdentity(const stocksim::worker_ipc::OpenClDeviceIdentity &a,
                  const stocksim::worker_ipc::OpenClDeviceIdentity &b)
{
    return a.platform_name == b.platform_name && a.platform_vendor == b.platform_vendor &&
           a.device_name == b.device_name && a.device_vendor == b.device_vendor &&
           a.driver_version == b.driver_version && a.device_type == b.device_type;
}

// Builds the order in which initWorkerOpenCl tries devices: GPUs by vendor rank, then CPUs, with
// the configured device moved to the front if it is present. The result is never empty, as having
// no platform or no device throws.
std::vector<Candidate> listCandidates()
{
    stage("enumerate_platform_count");
    cl_uint count = 0;
    if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0)
        throw std::runtime_error(kNoPlatform);
    stage("enumerate_platforms");
    std::vector<cl_platform_id> platforms(count);
    if (clGetPlatformIDs(count, platforms.data(), nullptr) != CL_SUCCESS)
        throw std::runtime_error(kNoPlatformList);

    std::vector<Candidate> candidates;
    stage("enumerate_gpu_devices");
    for (cl_platform_id platform : platforms)
        for (cl_device_id device : devicesOf(platform, CL_DEVICE_TYPE_GPU)) {
            const int rank = gpuVendorRank(deviceText(device, CL_DEVICE_VENDOR).toStdString());
            candidates.push_back(describe(platform, device, rank, kGpuLabels[rank]));
        }
    // The stable sort keeps devices of equal rank in the order the platforms listed them. CPUs are
    // appended after it, which puts them last without being sorted.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.rank < b.rank; });
    stage("enumerate_cpu_devices");
    for (cl_platform_id platform : platforms)
        for (cl_device_id device : devicesOf(platform, CL_DEVICE_TYPE_CPU))
            candidates.push_back(describe(platform, device, 4, "CPU OpenCL"));
    if (candidates.empty())
        throw std::runtime_error(kNoDevice);

    const auto configured = stocksim::worker_ipc::readOpenClDeviceIni();
    // A configured identity counts only when it has both a device name and a driver version;
    // otherwise the rank order stands.
    if (!configured.device_name.isEmpty() && !configured.driver_version.isEmpty()) {
        const auto it = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate &c) {
            return sameIdentity(c.identity, configured);
        });
        // Moves the match to the front and shifts the ones before it back by one, keeping their
        // order: with C configured, A B C D becomes C A B D. The others remain as fallbacks if the
        // configured device fails.
        if (it != candidates.end())
            std::rotate(candidates.begin(), it, it + 1);
    }
    return candidates;
}

} // namespace

// Searches the lower-cased vendor text for known names, so "Advanced Micro Devices, Inc." gives 1
// and an unknown or empty text gives 3.
int gpuVendorRank(const std::string &vendorText)
{
    QString vendor = QString::fromStdString(vendorText).toLower();
    if (vendor.contains(QLatin1String("nvidia")))
        return 0;
    if (vendor.contains(QLatin1String("advanced micro devices")) ||
        vendor.contains(QLatin1String("amd")))
        return 1;
    if (vendor.contains(QLatin1String("intel")))
        return 2;
    return 3;
}

// Tries the candidates in order and keeps the first one that gets as far as a built kernel. Each
// failure adds its error code and any build log to a text that is thrown only when no candidate is
// left.
void initWorkerOpenCl(VolumeRenderer &r)
{
    const std::vector<Candidate> candidates = listCandidates();
    std::string failures;
    for (const Candidate &c : candidates) {
        // Handles and status are local to one candidate, so a failed attempt leaves the renderer
        // untouched and passes nothing on to the next.
        cl_int status = CL_SUCCESS;
        simulation::ClContext context;
        simulation::ClQueue queue;
        simulation::ClProgram program;
        simulation::ClKernel kernel;
        // Returns at the first failing step and leaves its error code in status, which the failure
        // text below reports.
        const auto attempt = [&]() -> bool {
            stage("create_context");
            const cl_context_properties props[] = {CL_CONTEXT_PLATFORM,
                                                   cl_context_properties(c.platform), 0};
            context = simulation::ClContext(
                clCreateContext(props, 1, &c.device, nullptr, nullptr, &status));
            if (status != CL_SUCCESS || !context)
                return false;
            stage("create_command_queue");
            queue = simulation::ClQueue(clCreateCommandQueue(context.get(), c.device, 0, &status));
            if (status != CL_SUCCESS || !queue)
                return false;
            stage("create_volume_program");
            const char *source = kVolumeKernelSource;
            const std::size_t length = std::strlen(kVolumeKernelSource);
            program = simulation::ClProgram(
                clCreateProgramWithSource(context.get(), 1, &source, &length, &status));
            if (status != CL_SUCCESS || !program)
                return false;
            stage("build_volume_program");
            status = clBuildProgram(program.get(), 1, &c.device, "", nullptr, nullptr);
            if (status != CL_SUCCESS)
                return false;
            stage("create_volume_kernel");
            kernel = simulation::ClKernel(clCreateKernel(program.get(), kKernelName, &status));
            return status == CL_SUCCESS && kernel;
        };
        if (attempt()) {
            r.m_device = c.device;
            r.m_context = std::move(context);
            r.m_queue = std::move(queue);
            r.m_program = std::move(program);
            r.m_kernel = std::move(kernel);
            r.m_deviceName = c.identity.device_name.toStdString();
            // The uploads compare their sizes with this limit before they allocate; a value of 0
            // turns that check off.
            clGetDeviceInfo(c.device, CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof(cl_ulong),
                            &r.m_maxAllocation, nullptr);
            // The matrices have a fixed size, so their buffers are made once here and renderFrame
            // only rewrites the contents.
            const std::pair<const char *, simulation::ClBuffer *> matrices[] = {
                {"create_matrix_buffer_view", &r.m_view},
                {"create_matrix_buffer_projection", &r.m_projection},
                {"create_matrix_buffer_inverse_view_projection", &r.m_inverseViewProjection}};
            for (const auto &[name, buffer] : matrices) {
                stage(name);
                *buffer = simulation::ClBuffer(clCreateBuffer(r.m_context.get(), CL_MEM_READ_ONLY,
                                                              kMatrixBytes, nullptr, &status));
                if (status != CL_SUCCESS || !*buffer)
                    throw std::runtime_error(kMatrixBuffer);
            }
            stocksim::worker_ipc::writeSelectedOpenClDevice(c.identity);
            // Makes the next uploadMap allocate a column buffer in the new context, because any
            // non-empty map needs more than 0 bytes.
            r.m_columnCapacity = 0;
            return;
        }
        std::string text = "\n" + c.label.toStdString() + " " +
                           c.identity.device_vendor.toStdString() + " " +
                           c.identity.device_name.toStdString() + " failed with OpenCL error " +
                           std::to_string(status);
        // A program exists only if the attempt got past creating it, and only then is there a
        // build log to ask for.
        if (program) {
            std::size_t size = 0;
            if (clGetProgramBuildInfo(program.get(), c.device, CL_PROGRAM_BUILD_LOG, 0, nullptr,
                                      &size) == CL_SUCCESS &&
                size > 1) {
                std::string log(size, '\0');
                if (clGetProgramBuildInfo(program.get(), c.device, CL_PROGRAM_BUILD_LOG, size,
                                          log.data(), nullptr) == CL_SUCCESS &&
                    !std::string(log.c_str()).empty())
                    text += "\n" + std::string(log.c_str());
            }
        }
        failures += text;
    }
    throw std::runtime_error(kAllFailed + failures);
}

// Converts columns to the device layout: the segment count, then an entry and exit z per segment,
// then zeros. With count 2, z = 0, 1, 3, 4 and offsetZ 10, the floats are 2, 10, 11, 13, 14, 0 and
// so on. Segments must ascend in z, since the kernel takes the first entry and the last exit as
// the column's limits. The caller provides count * kDeviceColumnFloats floats at out.
void fillDeviceColumns(const PreviewDexelColumn *columns, std::uint64_t count, float offsetZ,
                       float *out)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        const PreviewDexelColumn &c = columns[i];
        float *d = out + i * kDeviceColumnFloats;
        std::fill(d, d + kDeviceColumnFloats, 0.0f);
        // Clamping keeps a bad count from reading or writing past the segment slots; a negative
        // count becomes an empty column.
        const int n = std::clamp(c.count, 0, stocksim::worker_ipc::kPreviewSegmentCapacity);
        d[0] = float(n);
        for (int k = 0; k < n; ++k) {
            d[1 + 2 * k] = c.z[2 * k] + offsetZ;
            d[2 + 2 * k] = c.z[2 * k + 1] + offsetZ;
        }
    }
}

// Replaces the whole stock. The column buffer is reused while it is large enough, so
// m_columnCapacity may exceed the bytes of the current map.
void VolumeRenderer::uploadMap(const MapRequest &request)
{
    const auto &map = request.map;
    const auto &offset = request.offset;
    const std::uint64_t count = map.columns.size();
    // The kernel takes the sides as int; a map that large could not arrive in one body.
    if (map.width > INT32_MAX || map.height > INT32_MAX)
        throw std::runtime_error(kColumnBuffer);
    // The order is minimum x, y, z, then maximum x, y, z, as the kernel indexes the box. The x and
    // y offsets are applied only here, because the kernel finds a cell relative to the box: with
    // minX 0, offset 5 and cell size 0.5, x = 6.2 gives (6.2 - 5) / 0.5 = 2.4, so cell 2. The z
    // offset also has to go into the columns, which hold absolute heights.
    m_bounds = {map.minX + offset[0],
                map.minY + offset[1],
                stocksim::worker_ipc::dexelMapMinEntry(map.columns) + offset[2],
                map.maxX + offset[0],
                map.maxY + offset[1],
                stocksim::worker_ipc::dexelMapMaxExit(map.columns) + offset[2]};
    const std::uint64_t bytes = count * kDeviceColumnFloats * sizeof(float);
    // True only for a map without columns, since a single column already takes at least one float.
    if (bytes < 4)
        throw std::runtime_error(kEmptyUpload);
    cl_int status = CL_SUCCESS;
    if (!m_columns || m_columnCapacity < bytes) {
        // The old buffer is dropped before the new one is requested, so the renderer does not hold
        // both. If the allocation then fails, m_columns stays empty and renderFrame refuses to
        // draw.
        m_columns.reset();
        m_columnCapacity = 0;
        if (m_maxAllocation != 0 && bytes > m_maxAllocation)
            throw std::runtime_error(kColumnBuffer);
        m_columns = simulation::ClBuffer(
            clCreateBuffer(m_context.get(), CL_MEM_READ_ONLY, bytes, nullptr, &status));
        if (status != CL_SUCCESS || !m_columns) {
            m_columns.reset();
            throw std::runtime_error(kColumnBuffer);
        }
        m_columnCapacity = bytes;
    }
    // Filled in place: a host copy of the whole map, made and freed per upload, faulted in as
    // many fresh pages as the map has.
    void *mapped = clEnqueueMapBuffer(m_queue.get(), m_columns.get(), CL_TRUE, CL_MAP_WRITE, 0,
                                      bytes, 0, nullptr, nullptr, &status);
    if (status != CL_SUCCESS || !mapped)
        throw std::runtime_error(kColumnUpload);
    // Writes each float of the mapped range, unused segment slots included, so nothing of an
    // earlier map remains in it.
    fillDeviceColumns(map.columns.data(), count, offset[2], static_cast<float *>(mapped));
    // The pointer must not be used after the unmap. clFinish waits until the data is handed back
    // to the device, so a failure shows up here and not in a later frame.
    if (clEnqueueUnmapMemObject(m_queue.get(), m_columns.get(), mapped, 0, nullptr, nullptr) !=
            CL_SUCCESS ||
        clFinish(m_queue.get()) != CL_SUCCESS)
        throw std::runtime_error(kColumnUpload);
    if (!m_boundsBuffer) {
        m_boundsBuffer = simulation::ClBuffer(
            clCreateBuffer(m_context.get(), CL_MEM_READ_ONLY, sizeof(m_bounds), nullptr, &status));
        if (status != CL_SUCCESS || !m_boundsBuffer) {
            m_boundsBuffer.reset();
            throw std::runtime_error(kBoundsBuffer);
        }
    }
    if (clEnqueueWriteBuffer(m_queue.get(), m_boundsBuffer.get(), CL_TRUE, 0, sizeof(m_bounds),
                             m_bounds.data(), 0, nullptr, nullptr) != CL_SUCCESS)
        throw std::runtime_error(kBoundsUpload);
    // Set only after the columns and the box have been uploaded. applyDelta checks against these
    // sizes, and renderFrame passes them to the kernel.
    m_width = std::int32_t(map.width);
    m_height = std::int32_t(map.height);
    m_cellSize = map.cellSize;
}

// Overwrites runs of columns in the uploaded map, using as few rectangle writes as the order of
// the spans allows. m_bounds keeps the values of the last uploadMap, so the kernel shows new
// segments only as far as they lie inside that box.
void VolumeRenderer::applyDelta(const DeltaRequest &delta)
{
    // All spans are checked before the first write, so a bad one leaves the device data unchanged.
    // firstColumn is compared with the column count before the subtraction, and the 64-bit
    // arithmetic keeps the differences from overflowing. An empty span, xBegin equal to xEnd, is
    // accepted.
    const std::int64_t columns = std::int64_t(delta.columns.size());
    for (const PreviewDeltaSpan &s : delta.spans)
        if (s.row < 0 || s.row >= delta.height || s.xBegin < 0 || s.xBegin > s.xEnd ||
            s.xEnd > delta.width || s.firstColumn < 0 || s.firstColumn > columns ||
            columns - s.firstColumn < std::int64_t(s.xEnd) - s.xBegin)
            throw std::runtime_error(kBadSpan);
    if (!m_columns || delta.width != m_width || delta.height != m_height)
        throw std::runtime_error(kDeltaMismatch);

    m_lastDeltaWrites = 0;
    std::vector<float> block;
    const std::size_t spans = delta.spans.size();
    // Each pass handles one group of spans, i up to but not including j, and then continues at j.
    for (std::size_t i = 0; i < spans;) {
        const PreviewDeltaSpan &first = delta.spans[i];
        const std::int64_t w = std::int64_t(first.xEnd) - first.xBegin;
        std::size_t j = i + 1;
        while (j < spans && j - i < kMaxGroupRows) {
            const PreviewDeltaSpan &s = delta.spans[j];
            const std::int64_t k = std::int64_t(j - i);
            // A span joins the group only if it has the same x range, the next row and the next
            // columns in the source. Rows 5, 6, 7 with x 10 to 14 and firstColumn 0, 4, 8 become
            // one block 4 columns wide and 3 rows high. A repeated or skipped row starts a new
            // group.
            if (s.xBegin != first.xBegin || s.xEnd != first.xEnd || s.row != first.row + k ||
                s.firstColumn != first.firstColumn + k * w)
                break;
            ++j;
        }
        const std::size_t rows = j - i;
        // Groups of empty spans have nothing to copy, and OpenCL rejects a rectangle of zero
        // width.
        if (w > 0) {
            block.assign(std::size_t(w) * rows * kDeviceColumnFloats, 0.0f);
            fillDeviceColumns(delta.columns.data() + first.firstColumn, std::uint64_t(w) * rows,
                              delta.offset[2], block.data());
            // In a rectangle the first coordinate is in bytes and the second in rows. With the row
            // pitch of m_width columns, row 5 and xBegin 10 land at column 5 * m_width + 10. The
            // host block is packed, so its pitch is only w columns.
            const std::size_t origin[3] = {std::size_t(first.xBegin) * kColumnBytes,
                                           std::size_t(first.row), 0};
            const std::size_t hostOrigin[3] = {0, 0, 0};
            const std::size_t region[3] = {std::size_t(w) * kColumnBytes, rows, 1};
            // The blocking write finishes with block before it returns, so the next group can
            // reuse the memory. Groups go out in span order, so where spans overlap the later one
            // wins.
            if (clEnqueueWriteBufferRect(m_queue.get(), m_columns.get(), CL_TRUE, origin,
                                         hostOrigin, region, std::size_t(m_width) * kColumnBytes, 0,
                                         std::size_t(w) * kColumnBytes, 0, block.data(), 0, nullptr,
                                         nullptr) != CL_SUCCESS)
                throw std::runtime_error(kDeltaUpload);
            ++m_lastDeltaWrites;
        }
        i = j;
    }
}

// Forgets the stock but keeps the device, kernel, matrix, box and frame buffers. Until the next
// uploadMap, renderFrame and applyDelta throw because m_columns is empty.
void VolumeRenderer::resetMap()
{
    m_columns.reset();
    m_columnCapacity = 0;
    m_width = 0;
    m_height = 0;
    m_segmentCapacity = stocksim::worker_ipc::kPreviewSegmentCapacity;
    m_cellSize = 0.1f;
    m_bounds = {};
}

// Draws the current stock into destination, one float per pixel. The kernel flips the rows, so row
// 0 of the result is the bottom of the picture: at height 480 the top row is stored as row 479.
// The matrices are 16 floats each in column-major order, with the translation in elements 12 to
// 14.
void VolumeRenderer::renderFrame(std::int32_t width, std::int32_t height, const float *view,
                                 const float *projection, const float *inverseViewProjection,
                                 std::int32_t fastRaymarch, float *destination,
                                 std::uint64_t capacity)
{
    if (width <= 0 || height <= 0)
        throw std::runtime_error(kBadFrameSize);
    if (!m_columns || !m_boundsBuffer)
        throw std::runtime_error(kNoData);
    // Widened before multiplying, so large sides do not overflow 32 bits. A 640 by 480 frame has
    // 307200 pixels and needs 1228800 bytes.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    cl_int status = CL_SUCCESS;
    // m_frameCapacity counts pixels, while m_columnCapacity counts bytes. A smaller frame reuses
    // the larger buffer and fills just its beginning.
    if (!m_frame || m_frameCapacity < pixels) {
        m_frame.reset();
        m_frameCapacity = 0;
        if (m_maxAllocation != 0 && pixels * 4 > m_maxAllocation)
            throw std::runtime_error(kFrameBuffer);
        m_frame = simulation::ClBuffer(
            clCreateBuffer(m_context.get(), CL_MEM_WRITE_ONLY, pixels * 4, nullptr, &status));
        if (status != CL_SUCCESS || !m_frame) {
            m_frame.reset();
            throw std::runtime_error(kFrameBuffer);
        }
        m_frameCapacity = pixels;
    }
    // The kernel reads the matrices from buffers, so they have to be written before it is
    // enqueued. The writes block, so the caller's arrays are needed only during this call.
    for (const auto &[buffer, data] :
         {std::pair{m_view.get(), view}, std::pair{m_projection.get(), projection},
          std::pair{m_inverseViewProjection.get(), inverseViewProjection}})
        if (clEnqueueWriteBuffer(m_queue.get(), buffer, CL_TRUE, 0, kMatrixBytes, data, 0, nullptr,
                                 nullptr) != CL_SUCCESS)
            throw std::runtime_error(kMatrixUpload);
    const std::int32_t layers = m_segmentCapacity;
    bool ok = true;
    int index = 0;
    // Sets the arguments by position, so the calls below must follow the kernel's parameter list
    // in order and type. After the first failure the remaining calls do nothing, and one check of
    // ok covers them all.
    const auto arg = [&](std::size_t size, const void *value) {
        ok = ok && clSetKernelArg(m_kernel.get(), cl_uint(index++), size, value) == CL_SUCCESS;
    };
    // clSetKernelArg takes the address of a handle, so each one needs a named variable.
    const cl_mem columns = m_columns.get();
    const cl_mem boundsBuffer = m_boundsBuffer.get();
    const cl_mem viewBuffer = m_view.get();
    const cl_mem projectionBuffer = m_projection.get();
    const cl_mem inverseBuffer = m_inverseViewProjection.get();
    const cl_mem frame = m_frame.get();
    arg(sizeof(width), &width);
    arg(sizeof(height), &height);
    arg(sizeof(cl_mem), &columns);
    arg(sizeof(m_width), &m_width);
    arg(sizeof(m_height), &m_height);
    arg(sizeof(layers), &layers);
    arg(sizeof(cl_mem), &boundsBuffer);
    arg(sizeof(m_cellSize), &m_cellSize);
    arg(sizeof(cl_mem), &viewBuffer);
    arg(sizeof(cl_mem), &projectionBuffer);
    arg(sizeof(cl_mem), &inverseBuffer);
    arg(sizeof(fastRaymarch), &fastRaymarch);
    arg(sizeof(cl_mem), &frame);
    if (!ok)
        throw std::runtime_error(kKernelArgs);
    // One work-item per pixel in a single dimension; the kernel recovers x and y from the index by
    // the frame width.
    const std::size_t global = std::size_t(pixels);
    if (clEnqueueNDRangeKernel(m_queue.get(), m_kernel.get(), 1, nullptr, &global, nullptr, 0,
                               nullptr, nullptr) != CL_SUCCESS)
        throw std::runtime_error(kEnqueue);
    if (!destination || capacity < pixels)
        throw std::runtime_error(kOutputSmall);
    // The queue was created without out-of-order execution, so this blocking read also waits for
    // the kernel to finish.
    if (clEnqueueReadBuffer(m_queue.get(), m_frame.get(), CL_TRUE, 0, pixels * 4, destination, 0,
                            nullptr, nullptr) != CL_SUCCESS)
        throw std::runtime_error(kReadFrame);
}

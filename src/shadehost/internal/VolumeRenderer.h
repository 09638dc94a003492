#pragma once

#include <compute/opencl/ClRuntime.h>
#include <stocksim/worker_ipc/PreviewRequests.h>

#include <CL/cl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The worker's OpenCL preview: one device chosen by vendor and by opencl_device.ini, the
// ray-march program and the uploaded dexel stock as 41-float device columns. Single-threaded,
// as the worker is. Every failure throws std::runtime_error with a fixed message.
class VolumeRenderer
{
public:
    VolumeRenderer() = default;
    ~VolumeRenderer() = default;
    VolumeRenderer(const VolumeRenderer &) = delete;
    VolumeRenderer &operator=(const VolumeRenderer &) = delete;

    // The whole stock, replacing what was uploaded.
    void uploadMap(const stocksim::worker_ipc::MapRequest &request);
    // Changed columns, in rectangles of up to 32 rows. The spans are all checked first.
    void applyDelta(const stocksim::worker_ipc::DeltaRequest &delta);
    // Drops the stock; the program and the frame buffers stay.
    void resetMap();
    // Draws one depth frame (height x width floats, bottom row first) into `destination`.
    void renderFrame(std::int32_t width, std::int32_t height, const float *view,
                     const float *projection, const float *inverseViewProjection,
                     std::int32_t fastRaymarch, float *destination, std::uint64_t capacity);

    const std::string &deviceName() const { return m_deviceName; }
    const std::array<float, 6> &bounds() const { return m_bounds; }
    bool hasMap() const { return bool(m_columns); }

    // Number of rectangular writes the last delta took.
    int lastDeltaWrites() const { return m_lastDeltaWrites; }

private:
    friend void initWorkerOpenCl(VolumeRenderer &renderer);

    std::array<float, 6> m_bounds = {};
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_segmentCapacity = stocksim::worker_ipc::kPreviewSegmentCapacity;
    float m_cellSize = 0.1f;
    cl_device_id m_device = nullptr;
    // Declared so that they go in reverse: the buffers, then kernel, program, queue, context.
    simulation::ClContext m_context;
    simulation::ClQueue m_queue;
    simulation::ClProgram m_program;
    simulation::ClKernel m_kernel;
    simulation::ClBuffer m_columns;
    simulation::ClBuffer m_boundsBuffer;
    simulation::ClBuffer m_view;
    simulation::ClBuffer m_projection;
    simulation::ClBuffer m_inverseViewProjection;
    simulation::ClBuffer m_frame;
    std::uint64_t m_columnCapacity = 0;
    std::uint64_t m_frameCapacity = 0;
    cl_ulong m_maxAllocation = 0;
    std::string m_deviceName;
    int m_lastDeltaWrites = 0;
};

// Fills a fresh renderer: GPUs ranked NVIDIA, AMD, Intel, others, then CPUs, the device
// opencl_device.ini names first; the first that builds raymarch_dexelmap is kept and
// recorded. Each driver step is recorded as the file's stage before it runs.
void initWorkerOpenCl(VolumeRenderer &renderer);

// The device columns of a map: count as a float, then entry and exit plus `offsetZ`.
void fillDeviceColumns(const stocksim::worker_ipc::PreviewDexelColumn *columns, std::uint64_t count,
                       float offsetZ, float *out);
inline constexpr int kDeviceColumnFloats = 2 * stocksim::worker_ipc::kPreviewSegmentCapacity + 1;

// 0 NVIDIA GPU ... 3 other GPU from a lower-cased vendor string.
int gpuVendorRank(const std::string &vendor);

extern const char kVolumeKernelSource[];

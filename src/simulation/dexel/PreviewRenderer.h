#pragma once

#include "PcbSurfaceReplay.h"

#include <stocksim/MillingPreviewDelta.h>
#include <stocksim/RendererBodies.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace stocksim::worker_ipc {
class SharedFrames;
}

namespace stocksim {

// Column-major 4 x 4, as the display holds its matrices.
using Matrix4 = std::array<float, 16>;

// One job for the renderer thread. Kinds are the worker's command codes.
struct RendererJob
{
    std::int32_t kind = 2;
    QByteArray payload;
    // Kept alive with the job: the preview delta of a Delta job.
    std::shared_ptr<const MillingPreviewDelta> attachment;
    std::array<float, 3> position = {};
    // Render fields; programPosition also on Map and Delta: the move the job brings the
    // worker to.
    std::int32_t programPosition = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool interacting = false;
    Matrix4 view = {};
    Matrix4 projection = {};
    Matrix4 inverseViewProjection = {};
    std::uint64_t renderId = 0;
    DeltaCursor deltaCursor;
    std::int64_t generation = 0;
    std::int64_t jobSequence = 0;
    // The PCB surface program current when the job was posted (null: no PCB shading).
    std::shared_ptr<const PcbSurfaceProgram> pcbProgram;
    // Renders: the replayed surface of the data the worker has.
    std::shared_ptr<const PcbSurfaceSnapshot> pcbResult;
};

namespace renderer_kind {
inline constexpr std::int32_t kMap = 2;
inline constexpr std::int32_t kDelta = 3;
inline constexpr std::int32_t kRender = 4;
inline constexpr std::int32_t kResetSession = 6;
} // namespace renderer_kind

namespace renderer_text {
inline constexpr const char kInvalidFrameDimensions[] = "Invalid requested frame dimensions";
inline constexpr const char kMissingDelta[] = "Missing preview delta snapshot";
inline constexpr const char kCrashedWhileIdle[] = "OpenCL worker crashed while idle";
inline constexpr const char kUnknownStartError[] = "Unknown OpenCL initialization error";
} // namespace renderer_text

// A finished depth image from the ring: its pixels stay valid while `lease` lives.
struct PreviewFrame
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool interacting = false;
    std::uint64_t renderId = 0;
    Matrix4 view = {};
    Matrix4 projection = {};
    Matrix4 inverseViewProjection = {};
    const float *pixels = nullptr;
    std::uint64_t pixelCount = 0;
    std::shared_ptr<const void> lease;
    // The copper cut map of the moves this image shows; null outside PCB shading.
    std::shared_ptr<const PcbSurfaceSnapshot> pcbSurface;
};

// The GPU preview worker on a thread of its own: the stock goes there once (Map) and then as
// changed columns (Delta); depth frames of the asked camera come back through the shared
// ring. Every member function is for the GUI thread (or the thread that created the object);
// none waits for the worker, except creation, which waits until the worker is up or failed.
class PreviewRenderer
{
public:
    // workerProgram: empty starts shadehost beside the running program. Throws
    // std::runtime_error with the failure text when the worker does not come up.
    static std::unique_ptr<PreviewRenderer>
    createPreviewRenderer(std::shared_ptr<std::atomic<bool>> cancelFlag,
                          const QString &workerProgram = {});
    // Stops and joins the thread.
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer &) = delete;
    PreviewRenderer &operator=(const PreviewRenderer &) = delete;

    // Throws the stored failure text; nothing is queued then.
    void postRendererJob(std::int32_t kind, QByteArray payload, std::int32_t programPosition,
                         std::shared_ptr<const MillingPreviewDelta> attachment,
                         const std::array<float, 3> &position);
    // A new generation: queued work, pending renders and the shown position are dropped;
    // with `queueReset` the worker is told to forget its stock too.
    void resetRenderer(bool queueReset);
    // Fewer than two Map or Delta jobs of this generation queued or in flight.
    bool canQueueRendererJob();
    bool hasPendingRendererWork();
    std::int32_t rendererFrameStatus();
    bool hasRendererError();
    void throwIfRendererFailed();

    void setDisplayPosition(std::int32_t position);
    // Asks for a frame of this camera and takes the newest finished one: true with `frame`
    // filled when it is newer than the last taken. Throws "Invalid requested frame
    // dimensions" for a side below 1 and the failure text of a failed renderer.
    bool requestPreviewFrame(std::int32_t width, std::int32_t height, const Matrix4 &view,
                             const Matrix4 &projection, const Matrix4 &inverseViewProjection,
                             bool interacting, PreviewFrame &frame);
    // The program whose copper plane later jobs replay, built here from the record (null: no
    // PCB surface); maxTextureSize bounds the surface's grid.
    void setPcbSurfaceProgram(const gcode::CNC *cnc, std::int32_t bottomSide,
                              std::int32_t maxTextureSize);
    void postPreviewMap(const CompressVolume &volume, const std::array<float, 3> &offset,
                        std::int32_t programPosition);
    // Throws "Missing preview delta snapshot" for a null delta.
    void postPreviewDelta(std::shared_ptr<const MillingPreviewDelta> delta,
                          const std::array<float, 3> &offset);

private:
    struct Worker;
    PreviewRenderer() = default;
    void runPreviewRendererCommands(const QString &workerProgram);
    void failRenderer(const QString &text);
    void replayPcbSurface(Worker &w, const RendererJob &job);
    bool sameRender(const RendererJob &a, const std::optional<RendererJob> &b) const;

    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<RendererJob> jobs;
    std::optional<RendererJob> pendingRender;
    std::optional<RendererJob> currentRender;
    std::optional<RendererJob> completedRender;
    std::shared_ptr<worker_ipc::SharedFrames> frames;
    std::atomic<bool> stopRequested{false};
    std::unique_ptr<QThread> thread;
    bool ready = false;
    bool busy = false;
    std::int64_t versionInFlight = 0;
    QString errorText;
    std::int32_t displayPosition = 0;
    std::int32_t frameStatus = 0;
    std::int64_t generation = 0;
    std::int64_t jobSequence = 0;
    std::int64_t framesJobSequence = 0;
    std::uint64_t lastFrameSequence = 0;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    std::shared_ptr<const PcbSurfaceProgram> pcbProgram;
    // The replayed surfaces of the newest renders, by render id.
    std::map<std::uint64_t, std::shared_ptr<const PcbSurfaceSnapshot>> pcbResults;
};

} // namespace stocksim

#pragma once

#include "FourAxisPipeline.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class JobContext;

namespace fouraxis {

// A snapshot of the service for the user interface.
struct FourAxisJobStatus
{
    bool running = false;
    bool finished = false;
    bool succeeded = false;
    bool previewReady = false;
    bool hasProgram = false;
    std::string statusText = "Ready";
    std::string stageText;
    std::int32_t stageIndex = 0;
    std::int32_t stageCount = 0;
    double elapsedSeconds = 0;
    double totalSeconds = 0;
    std::uint64_t triangleCount = 0;
    std::uint64_t moveCount = 0;
    bool hasRough = false;
    bool hasMiddle = false;
    bool hasFinish = false;
};

// What the synchronous run gives back.
struct FourAxisSyncResult
{
    std::string program;
    std::vector<PreviewSegment> previewSegments;
    std::array<float, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Runs the four-axis pipeline for a triangle model as one background job at a time (status
// polled by the user interface, progress, a preview, the stage programs kept for export) or
// synchronously, and exports chosen kept stages as one program with their tool and toolpath
// records moved into the ";@FNK|" header. The worker belongs to the service: the destructor
// asks a running pipeline to stop and waits for it. Any thread; one mutex guards the state.
class ToolpathExport
{
public:
    // Without a pipeline: the real job.
    explicit ToolpathExport(std::unique_ptr<FourAxisPipeline> pipeline = nullptr);
    ~ToolpathExport();
    ToolpathExport(const ToolpathExport &) = delete;
    ToolpathExport &operator=(const ToolpathExport &) = delete;

    // Queues a copy of the job (its progress callback replaced by the service's); false while
    // one runs, or when no worker could be started (the status then says "Failed: " and why).
    bool startJob(const FourAxisJob &job);
    // With live times while running.
    FourAxisJobStatus status() const;
    // Hands a waiting preview over once.
    bool takePreview(std::vector<PreviewSegment> &segments);
    // The transform of the last successful run, while a stage program is kept.
    bool currentTransform(std::array<float, 16> &transform) const;
    // The export text of the listed stages (1 rough, 2 middle, 3 finish) in the list's order;
    // other numbers and stages without a program are passed over. False with `error` when
    // nothing is left, when the stages come from runs of different models or frames, or when
    // the combination fails.
    bool collectVisibleToolpaths(const std::string &header, const std::vector<std::int32_t> &stages,
                                 std::string &text, std::string &error) const;
    // The same text written to `path` (UTF-8) whole and owner-only: a failed write leaves the
    // file that was there.
    bool exportToFile(const std::string &path, const std::string &header,
                      const std::vector<std::int32_t> &stages, std::string &error) const;
    // Returns once the job queued last has published (tests, shutdown); at once when none.
    void waitForJob();
    // Runs the job in the calling thread, with the context's progress and Stop when given;
    // its errors propagate as exceptions.
    FourAxisSyncResult runJobSync(const FourAxisJob &job, JobContext *context = nullptr) const;

    // The tool and toolpath records of `body` moved into `header` (a default header when
    // empty), then an empty line and the rest of the body, LF line ends.
    static std::string writeTags(const std::string &header, const std::string &body);

private:
    struct Slot
    {
        std::string program;
        std::int32_t toolNumber = 0;
        // The model and frame the program was made for: programs of different ones do not
        // combine.
        std::uint64_t modelKey = 0;
        std::array<float, 16> transform{};
    };
    void runJob(FourAxisJob job);
    void reportProgress(const std::string &text, std::int32_t index, std::int32_t count,
                        double seconds);
    void publishFailure(const std::string &text, std::uint64_t triangles, double seconds);
    void refreshStageFlags();

    std::unique_ptr<FourAxisPipeline> m_pipeline;
    mutable std::mutex m_mutex;
    FourAxisJobStatus m_status;
    std::array<Slot, 3> m_slots;
    std::vector<PreviewSegment> m_preview;
    std::chrono::steady_clock::time_point m_queuedAt;
    double m_safeRadius = 0;
    HandoffCheck m_handoff;
    std::array<float, 16> m_transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

} // namespace fouraxis

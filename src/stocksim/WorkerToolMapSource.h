#pragma once

#include "StocksimExport.h"
#include "ToolMapSource.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace stocksim {

// What one Cache request to the preview worker brought back.
struct CacheSummary
{
    bool ok = false;
    bool fromWorker = false;
    std::int32_t mapCount = 0;
    std::uint64_t lastCountX = 0;
    std::uint64_t lastCountY = 0;
    double timings[6] = {};
    std::int64_t workerCounter = 0;
    std::int64_t batchBytes = 0;
    std::int32_t assemblyMaps = 0;
    std::string diagnostic;
    // The worker's status word on success, the failure text otherwise.
    std::string message;
};

// The maps of one Cache request as its batches arrive, checked record by record; every
// failure throws std::runtime_error "Invalid OpenCL IPC packet stage=... reason=...". A map
// is never larger than the request's profile can make it: the worker's dimensions are held
// to that before any column is allocated.
class STOCKSIM_EXPORT CacheMapDecoder
{
public:
    explicit CacheMapDecoder(const ToolMapRequest &request);
    void decodeBatch(const QByteArray &body);
    // The final reply; afterwards maps() holds one closed map per requested angle.
    void finish(const QByteArray &reply, CacheSummary &summary);
    std::vector<ToolDexelMap> &maps() { return m_maps; }
    // The most columns along X or Y a map of the request can have.
    std::uint64_t mostCellsPerSide() const { return m_mostCells; }

private:
    std::vector<float> m_angles;
    std::uint64_t m_mostCells = 0;
    std::vector<ToolDexelMap> m_maps;
    bool m_open = false;
    std::uint64_t m_received = 0;
    float m_lowest = 0;
    float m_highest = 0;
    std::int64_t m_closedColumns = 0;
    std::int64_t m_batches = 0;
    std::int64_t m_batchBytes = 0;
};

// The Cache request body of a request (see the worker protocol).
STOCKSIM_EXPORT QByteArray encodeCacheRequest(const ToolMapRequest &request);

// Top-side tool maps from the preview worker's collision cache, one worker per thread. When
// the worker cannot deliver (none installed, no OpenCL device, a failed or malformed reply)
// the maps are rasterised on the calling thread instead, so a machine without a GPU simulates
// all the same; lastFailure() tells why. With fallBackToCpu false such a failure throws
// "OpenCL cache worker failed: " and the reason.
class STOCKSIM_EXPORT WorkerToolMapSource final : public ToolMapSource
{
public:
    explicit WorkerToolMapSource(bool fallBackToCpu = true);
    bool buildMaps(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                   const std::atomic<bool> *cancel) override;
    // The exchange alone: false, with the reason in the summary, on failure or cancellation.
    bool requestToolCollisionCache(const ToolMapRequest &request, std::vector<ToolDexelMap> &out,
                                   CacheSummary &summary, const std::atomic<bool> *cancel);
    std::string lastFailure() const;
    // Stops the calling thread's worker, if it has one; the next request starts another.
    static void stopThreadWorker();
    // Requests answered by the worker and by the fallback, over this source's life.
    int workerRequests() const { return m_workerRequests; }
    int cpuRequests() const { return m_cpuRequests; }

private:
    bool m_fallBack;
    std::atomic<int> m_workerRequests{0};
    std::atomic<int> m_cpuRequests{0};
    mutable std::mutex m_failureMutex;
    std::string m_lastFailure;
};

} // namespace stocksim

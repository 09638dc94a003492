#pragma once

#include "../CompressData.h"
#include "../DexelMillingSession.h"
#include "../MillingPreviewDelta.h"
#include "../SessionClock.h"
#include "../ToolMapSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace stocksim {

using Loader = std::function<std::shared_ptr<CompressData>()>;

// Preset arithmetic of the interactive runs.
int workFactor(int preset, int baseMovesPerStep);
int pacingForPreset(int preset);
int tuningCap(int preset, int baseMovesPerStep);

// The session's state. Lock roles: errorMutex guards runError and loadError; stateMutex the
// volume references, deltas, progress, version and run generation; speedMutex the preset, the
// step size and the speed generation. No code holds two of them at once.
struct DexelMillingSession::Impl
{
    std::mutex errorMutex;
    mutable std::mutex stateMutex;
    std::mutex speedMutex;
    std::condition_variable wakeCondition;    // with speedMutex: ends pacing and pause waits
    std::condition_variable previewCondition; // with stateMutex: ends the end-of-run waits

    std::exception_ptr runError;
    std::string loadError;
    std::atomic<LoadState> loadState{LoadState::Idle};
    std::atomic<bool> finished{true};
    std::atomic<bool> paused{false};
    // The move the run pauses at by itself (-1: none), so that a seek stops there however late
    // the window looks.
    std::atomic<std::int32_t> pauseAt{-1};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> cameraInteractionActive{false};
    // A viewer asks for the stock as cut so far as the shared volume.
    std::atomic<bool> snapshotWanted{false};
    std::int32_t workPerStep = 1000;
    std::atomic<std::int32_t> pacingMs{33};
    std::int32_t speedPreset = 0;
    std::uint64_t speedGeneration = 0;
    // Written by the controlling thread before a run's thread starts only.
    std::int32_t baseMovesPerStep = 1000;
    std::int32_t progressIntervalMoves = 10000;
    bool finalResultMode = false;
    // Under stateMutex.
    bool finalDeltaPublished = false;
    bool dropPendingDelta = false;
    std::shared_ptr<CompressData> liveData;
    std::shared_ptr<const CompressVolume> cachedStock;
    std::shared_ptr<const CompressVolume> sharedVolume;
    // Simulation thread only: the last snapshot it shared, and a former one nobody else holds,
    // kept so the next snapshot reuses its storage.
    std::weak_ptr<CompressVolume> lastSnapshot;
    std::shared_ptr<CompressVolume> spareSnapshot;
    MillingProgress visibleProgress;
    std::int32_t visibleVersion = 0;
    std::shared_ptr<const MillingPreviewDelta> pendingDelta;
    std::shared_ptr<const MillingPreviewDelta> takenDelta;
    // Simulation thread only: per row the changed columns [first, end); (countX, 0) is clean.
    std::vector<std::pair<std::int32_t, std::int32_t>> dirtyRows;
    std::uint64_t runGeneration = 0;
    MillingProgress progress;
    std::int32_t version = 0;
    std::thread thread;

    std::shared_ptr<SessionClock> clock;
    std::shared_ptr<ToolMapSource> maps;

    void startRun(Loader loader, int first, int second, bool finalResult);
    void stop();
    void wait();

    // Simulation thread.
    void simulationRun(Loader loader);
    void installStock(const std::shared_ptr<CompressData> &data);
    void finalizeRun();
    bool publishDelta(bool final);
    // A copy of the stock as cut so far as the shared volume, when one is wanted and no delta
    // is out: every later delta is then newer than the copy.
    void shareSnapshot(const CompressData &data);
    void captureError(std::exception_ptr error, const std::string &text);
    // Wakes a waiter of condition; taking its mutex first so the wake cannot fall between
    // the waiter's test and its wait.
    static void wake(std::mutex &mutex, std::condition_variable &condition);
};

} // namespace stocksim

/*
 * Carries commands and load requests to the worker thread and brings status, path and meshes back.
 * The worker sleeps on wakeCondition and copies what it needs under the mutex. It compares
 * loadGeneration and commandSerial later to find out whether its work is still wanted.
 */
#pragma once

// The session record the commands and the worker share. Every field but worker and clock is
// guarded by mutex.

#include "../TriDexelSimulation.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tridexel {

struct TriDexelSourcePosition
{
    std::uint64_t sourceLine = 0;
    double lineFraction = 0;
};

struct TriDexelLoadRequest
{
    std::string text;
    double cellSize = 0.6;
    TriDexelLoadOptions options;
};

struct TriDexelSimulation
{
    std::mutex mutex;
    std::condition_variable wakeCondition;
    std::thread worker;
    std::shared_ptr<stocksim::SessionClock> clock;
    bool quitRequested = false;
    bool resetRequested = false;
    std::optional<TriDexelLoadRequest> pendingLoad;
    std::uint64_t loadGeneration = 0;
    std::uint64_t commandSerial = 0;
    // A count of moves, not an index: 0 asks for the uncut stock.
    std::uint64_t targetMove = 0;
    // Entry i is the source position of program move i.
    std::vector<TriDexelSourcePosition> sourceCursor;
    bool workerBusy = false;
    bool publishPending = false;
    // The commandSerial a pause belongs to; once commandSerial differs, the worker ignores the
    // pause.
    std::uint64_t pauseSerial = 0;
    bool pausePending = false;
    // 0 to 3 cut by pace budget with a rest after each chunk; 4 cuts without rests.
    int speedPreset = 4;
    std::function<void(std::uint64_t)> sliceObserver;
    TriDexelStatus status;
    std::shared_ptr<const std::vector<TriDexelPathSegment>> pathSegments;
    TriDexelMesh stockMesh;
    bool stockMeshReady = false;
    std::shared_ptr<const TriDexelDrawnStock> drawnStock;
    std::map<std::uint64_t, TriDexelMesh> pendingBlocks;
    std::optional<TriDexelTrackerMask> trackerMask;
    std::shared_ptr<const AssemblyTagGrid> removedVolume;
    std::shared_ptr<const RemovedRegionMeshes> removedRegionMesh;
    bool fullRebuild = false;
    bool deltaReady = false;
    TriDexelStatus publishedStatus;
};

// The worker thread's body.
void runTriDexelWorker(TriDexelSimulation &session);
// Worker side, mutex held.
void commitTriDexelDelta(TriDexelSimulation &session, TriDexelMeshDelta &delta);

} // namespace tridexel

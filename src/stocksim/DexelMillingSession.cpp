/*
 * Runs a milling simulation on its own thread and hands its results to other threads. Each way of
 * starting wraps its source in a loader and passes it to startRun, which resets the session's
 * state and launches simulationRun with it. A run has to be joined through Wait or Stop before the
 * next can start, even if it has already finished. Controls set flags and wake the thread through
 * two condition variables, one paired with speedMutex and one with stateMutex. Readers copy what
 * they need under stateMutex, and preview deltas go out one at a time, each acknowledged before
 * the next.
 */
#include "DexelMillingSession.h"

#include "internal/StockBuild.h"
#include "internal/Messages.h"
#include "internal/SessionImpl.h"

#include <gcode/reader/CNC.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace stocksim {

namespace {

// One file or text load at a time in the process.
std::mutex &programLoadMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The three tables are indexed by preset 1 to 4. Entry 0 is not read, because the functions below
// answer other presets themselves.
constexpr int kTuningCaps[] = {1, 64, 256, 512, 700};
constexpr int kPacing[] = {33, 17, 7, 7, 0};
constexpr int kFactors[] = {1, 2, 4, 8, 12};

} // namespace

int workFactor(int preset, int base)
{
    if (preset < 1 || preset > 4)
        return std::max(1, base);
    // Multiplied in 64 bits so that a large base can't overflow: preset 3 with base 100 gives 800,
    // while preset 4 with base 200000000 gives 2400000000 and is cut to INT32_MAX.
    const long long product = static_cast<long long>(kFactors[preset]) * base;
    return product <= 0 ? 1 : int(std::min<long long>(product, INT32_MAX));
}

int pacingForPreset(int preset)
{
    return preset >= 1 && preset <= 4 ? kPacing[preset] : 33;
}

int tuningCap(int preset, int base)
{
    const int cap = preset >= 1 && preset <= 4 ? kTuningCaps[preset] : 1;
    // The table value acts as a floor: preset 2 gives 256 for base 10 (work 40) but 400 for base
    // 100.
    return std::max(workFactor(preset, base), cap);
}

void DexelMillingSession::Impl::wake(std::mutex &mutex, std::condition_variable &condition)
{
    // Callers may change their flag without holding the mutex. Taking it once before notifying
    // means a waiter that has just tested the flag is either already asleep, and gets the
    // notification, or has yet to test it and sees the new value.
    std::unique_lock<std::mutex> lock(mutex);
    lock.unlock();
    condition.notify_all();
}

void DexelMillingSession::Impl::startRun(Loader loader, int first, int second, bool finalResult)
{
    // A finished thread stays joinable until wait() joins it, so this also rejects a start after a
    // run that ended by itself. paused is not reset here; it stays as the caller left it.
    if (thread.joinable())
        throw std::logic_error(messages::kAlreadyRunning);
    finished = false;
    stopRequested = false;
    cameraInteractionActive = false;
    pauseAt = -1;
    loadState = LoadState::LoadingStock;
    {
        const std::lock_guard<std::mutex> lock(errorMutex);
        runError = nullptr;
        loadError.clear();
    }
    {
        const std::lock_guard<std::mutex> lock(stateMutex);
        liveData.reset();
        cachedStock.reset();
        sharedVolume.reset();
        visibleProgress = {};
        visibleVersion = 0;
        snapshotWanted = false;
        pendingDelta.reset();
        takenDelta.reset();
        progress = {};
        // version keeps counting across runs instead of restarting, and the new runGeneration lets
        // TryTakePreviewDelta discard a delta left from an earlier run.
        ++version;
        ++runGeneration;
        finalDeltaPublished = false;
        dropPendingDelta = false;
    }
    // The interval is at least one step long: first = 50 and second = 10 give 50.
    progressIntervalMoves = std::max(std::max(1, first), second);
    finalResultMode = finalResult;
    {
        const std::lock_guard<std::mutex> lock(speedMutex);
        baseMovesPerStep = std::max(1, first);
        speedPreset = 0;
        workPerStep = baseMovesPerStep;
    }
    pacingMs = 33;
    try {
        thread = std::thread(
            [this, loader = std::move(loader)]() mutable { simulationRun(std::move(loader)); });
    } catch (...) {
        // No thread exists if its creation throws, so the flags go back to an idle session and a
        // later start is possible.
        finished = true;
        loadState = LoadState::Idle;
        throw;
    }
}

void DexelMillingSession::Impl::wait()
{
    if (thread.joinable()) {
        // The simulation thread can't join itself; a call made on it gets this error instead of a
        // deadlock.
        if (thread.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        thread.join();
    }
    std::exception_ptr error;
    {
        const std::lock_guard<std::mutex> lock(errorMutex);
        // Copied, not cleared: a further Wait throws the same error again, until startRun resets
        // it.
        error = runError;
    }
    if (error)
        std::rethrow_exception(error);
}

void DexelMillingSession::Impl::stop()
{
    // Set before paused is cleared, so a thread released from its pause finds the stop request
    // already there. Both conditions are woken because the thread may be waiting on either.
    stopRequested = true;
    paused = false;
    wake(speedMutex, wakeCondition);
    wake(stateMutex, previewCondition);
    try {
        wait();
    } catch (...) {
    }
    // Leaving Ready also rules out RestartFromCachedStock after a Stop; a run ended through Wait
    // keeps its load state.
    loadState = LoadState::Idle;
}

DexelMillingSession::DexelMillingSession(std::shared_ptr<SessionClock> clock,
                                         std::shared_ptr<ToolMapSource> maps)
    : d(std::make_unique<Impl>())
{
    d->clock = clock ? std::move(clock) : std::make_shared<SteadySessionClock>();
    d->maps = maps ? std::move(maps) : std::make_shared<CpuToolMapSource>();
}

DexelMillingSession::~DexelMillingSession()
{
    try {
        // The thread has to be joined before Impl goes away: loaders hold a raw pointer to it, and
        // destroying a joinable std::thread terminates the process.
        Stop();
    } catch (...) {
    }
}

void DexelMillingSession::Start(const std::string &path, float cellSize, int baseMovesPerStep,
                                int progressIntervalMoves)
{
    Impl *impl = d.get();
    d->startRun(
        [impl, path, cellSize]() {
            // Held for the whole load, so sessions loading files or text take turns. Loaders made
            // from a gcode::CNC don't take this lock.
            const std::lock_guard<std::mutex> lock(programLoadMutex());
            return loadStockFromFile(path, cellSize, impl->maps.get(), &impl->stopRequested);
        },
        baseMovesPerStep, progressIntervalMoves, false);
}

void DexelMillingSession::StartContent(const std::string &content, float cellSize,
                                       int baseMovesPerStep, int progressIntervalMoves,
                                       const std::string &name)
{
    Impl *impl = d.get();
    d->startRun(
        [impl, content, cellSize, name]() {
            const std::lock_guard<std::mutex> lock(programLoadMutex());
            return loadStockFromText(content, cellSize, name, impl->maps.get(),
                                     &impl->stopRequested);
        },
        baseMovesPerStep, progressIntervalMoves, false);
}

namespace {

// Copies the program and profiles, so the caller may change or drop its own as soon as the start
// call returns. The stock reaches the session through the installStock callback as well as through
// the returned pointer.
Loader stockBuildLoader(DexelMillingSession::Impl *impl, const gcode::CNC &cnc, float cellSize,
                        bool bottomSide, const std::map<int, ToolAssemblyProfile> &profiles)
{
    // Shared so that the loader stays copyable; only the simulation thread reads them.
    auto program = std::make_shared<const gcode::CNC>(cnc);
    auto holders = std::make_shared<const std::map<int, ToolAssemblyProfile>>(profiles);
    return [impl, program, holders, cellSize, bottomSide]() {
        std::shared_ptr<CompressData> result;
        buildStockData(
            result, *program, bottomSide, cellSize, *holders,
            [impl](const std::shared_ptr<CompressData> &data) { impl->installStock(data); },
            &impl->stopRequested, impl->maps.get());
        return result;
    };
}

} // namespace

void DexelMillingSession::StartCNC(const gcode::CNC &cnc, float cellSize, int baseMovesPerStep,
                                   int progressIntervalMoves, bool bottomSide,
                                   const std::map<int, ToolAssemblyProfile> &profiles)
{
    // Set before the thread exists, so the run can't begin cutting before it sees the pause;
    // SetPaused(false) lets it go on.
    d->paused = true;
    d->startRun(stockBuildLoader(d.get(), cnc, cellSize, bottomSide, profiles), baseMovesPerStep,
                progressIntervalMoves, false);
}

void DexelMillingSession::StartCNCFinalResult(const gcode::CNC &cnc, float cellSize,
                                              int baseMovesPerStep, int progressIntervalMoves,
                                              bool bottomSide,
                                              const std::map<int, ToolAssemblyProfile> &profiles)
{
    d->paused = false;
    d->startRun(stockBuildLoader(d.get(), cnc, cellSize, bottomSide, profiles), baseMovesPerStep,
                progressIntervalMoves, true);
}

void DexelMillingSession::Stop()
{
    d->stop();
}

void DexelMillingSession::Wait()
{
    d->wait();
}

bool DexelMillingSession::IsFinished() const
{
    return d->finished;
}

bool DexelMillingSession::IsPaused() const
{
    return d->paused;
}

bool DexelMillingSession::IsCameraInteractionActive() const
{
    return d->cameraInteractionActive;
}

DexelMillingSession::LoadState DexelMillingSession::GetLoadState() const
{
    return d->loadState;
}

std::string DexelMillingSession::GetLoadError() const
{
    const std::lock_guard<std::mutex> lock(d->errorMutex);
    return d->loadError;
}

void DexelMillingSession::SetPaused(bool paused)
{
    // An explicit pause cancels a pending PauseAtMove, -1 meaning none. Resuming keeps it, so a
    // caller can set the move first and then let the run go.
    if (paused)
        d->pauseAt = -1;
    d->paused = paused;
    Impl::wake(d->speedMutex, d->wakeCondition);
}

void DexelMillingSession::PauseAtMove(std::int32_t move)
{
    d->pauseAt = move;
    Impl::wake(d->speedMutex, d->wakeCondition);
}

void DexelMillingSession::SetSpeedPreset(SpeedPreset preset)
{
    const int value = int(preset);
    d->pacingMs = pacingForPreset(value);
    bool changed = false;
    {
        const std::lock_guard<std::mutex> lock(d->speedMutex);
        // Choosing the current preset again changes neither the generation nor the work. With base
        // 50, a switch to preset 2 gives workPerStep 200 and a pacing of 7 ms. As the change is
        // made under speedMutex, a plain notify is enough afterwards.
        if (value != d->speedPreset) {
            ++d->speedGeneration;
            d->speedPreset = value;
            d->workPerStep = workFactor(value, d->baseMovesPerStep);
            changed = true;
        }
    }
    if (changed)
        d->wakeCondition.notify_all();
}

void DexelMillingSession::SetCameraInteractionActive(bool active)
{
    d->cameraInteractionActive = active;
    if (!active)
        Impl::wake(d->stateMutex, d->previewCondition);
}

void DexelMillingSession::RequestSharedSnapshot()
{
    // A paused run looks every few milliseconds; a cutting one before its next step.
    d->snapshotWanted = true;
}

bool DexelMillingSession::RestartFromCachedStock()
{
    // Needs a run that loaded, finished and was joined by Wait.
    if (d->thread.joinable() || d->loadState != LoadState::Ready || !d->finished)
        return false;
    std::shared_ptr<CompressData> live;
    std::shared_ptr<const CompressVolume> cached;
    {
        const std::lock_guard<std::mutex> lock(d->stateMutex);
        // Taken before startRun, which resets both members; the loader's copies keep the old data
        // alive for the replay.
        live = d->liveData;
        cached = d->cachedStock;
    }
    // A run stopped short of its last move doesn't qualify.
    if (!live || !cached || live->cuttingToolMaps.empty() || live->nextMove != live->totalMoves)
        return false;
    d->paused = true;
    Impl *impl = d.get();
    // The replay cuts a fresh block: the finished one may still be in a visitor's hands as the
    // shared volume, and is never written again.
    d->startRun(
        [impl, live, cached]() {
            // Only the program and tool data carry over. Tops, pending cuts and the merged gap
            // count start out empty, since they describe the block already cut.
            auto data = std::make_shared<CompressData>(CompressVolume(*cached));
            data->cuttingToolMaps = live->cuttingToolMaps;
            data->partMaps = live->partMaps;
            data->partPresent = live->partPresent;
            data->moves = live->moves;
            data->runs = live->runs;
            data->angles = live->angles;
            data->rotaryProgram = live->rotaryProgram;
            data->totalMoves = live->totalMoves;
            data->nextMove = 0;
            impl->installStock(data);
            return data;
        },
        d->baseMovesPerStep, d->progressIntervalMoves, false);
    return true;
}

bool DexelMillingSession::TryGetProgressOnly(MillingProgress &progress, int &version) const
{
    const std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->liveData)
        return false;
    progress = d->progress;
    version = d->version;
    return true;
}

bool DexelMillingSession::TryTakePreviewDelta(std::shared_ptr<const MillingPreviewDelta> &delta)
{
    const std::lock_guard<std::mutex> lock(d->stateMutex);
    if (d->dropPendingDelta) {
        d->pendingDelta.reset();
        return false;
    }
    // The consumer holds at most one delta: a pending one stays put until AcknowledgePreviewDelta
    // releases the one taken.
    if (d->pendingDelta && d->pendingDelta->runGeneration != d->runGeneration)
        d->pendingDelta.reset();
    if (d->pendingDelta && !d->takenDelta) {
        d->takenDelta = std::move(d->pendingDelta);
        d->pendingDelta.reset();
        delta = d->takenDelta;
        return true;
    }
    return false;
}

void DexelMillingSession::AcknowledgePreviewDelta(int version)
{
    {
        const std::lock_guard<std::mutex> lock(d->stateMutex);
        // An acknowledgement with another version, such as a late one from an earlier run, leaves
        // the current delta taken.
        if (d->takenDelta && d->takenDelta->version == version)
            d->takenDelta.reset();
    }
    d->previewCondition.notify_all();
}

bool DexelMillingSession::VisitSharedVolumeWithVersion(
    const std::function<void(const CompressVolume &, const MillingProgress &, int)> &visitor) const
{
    std::shared_ptr<const CompressVolume> volume;
    MillingProgress progress;
    int version = 0;
    {
        const std::lock_guard<std::mutex> lock(d->stateMutex);
        // Volume, progress and version are copied under one lock so that they belong together. The
        // visitor then runs without the lock, so it may call back into the session, and its
        // pointer keeps the volume alive if a new run drops it.
        volume = d->sharedVolume;
        progress = d->visibleProgress;
        version = d->visibleVersion;
    }
    if (!volume)
        return false;
    visitor(*volume, progress, version);
    return true;
}

} // namespace stocksim

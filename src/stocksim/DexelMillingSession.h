#pragma once

#include "CompressVolume.h"
#include "MillingPreviewDelta.h"
#include "MillingProgress.h"
#include "StocksimExport.h"
#include "ToolAssemblyProfile.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace gcode {
struct CNC;
}

namespace stocksim {

class SessionClock;
class ToolMapSource;

// One simulated program: each start runs a simulation thread that builds the stock and the
// tool maps, then cuts the moves step by step, paced by the speed preset, publishing progress
// and preview deltas. One controlling thread starts, stops, waits, restarts and destroys; the
// getters, SetPaused, SetSpeedPreset, SetCameraInteractionActive, the progress and delta calls
// and the volume visit may come from any thread at any time. The destructor stops and joins
// the run.
class STOCKSIM_EXPORT DexelMillingSession
{
public:
    enum class LoadState : int
    {
        Idle = 0,
        LoadingStock = 1,
        StockReady = 2,
        PreparingToolCollisionData = 3,
        Ready = 4,
        Error = 5,
    };
    enum class SpeedPreset : int
    {
        Factor1 = 0,
        Factor2 = 1,
        Factor4 = 2,
        Factor8 = 3,
        Factor12 = 4,
    };

    // clock: what pacing waits by (the steady clock when null). maps: where the top-side tool
    // maps come from (rasterised on the simulation thread when null).
    explicit DexelMillingSession(std::shared_ptr<SessionClock> clock = nullptr,
                                 std::shared_ptr<ToolMapSource> maps = nullptr);
    ~DexelMillingSession();
    DexelMillingSession(const DexelMillingSession &) = delete;
    DexelMillingSession &operator=(const DexelMillingSession &) = delete;

    // Interactive runs of the program in a file or a text, built top side without holder
    // profiles. Throw std::logic_error "DexelMillingSession is already running." while the
    // previous run is not joined, std::system_error when no thread can be made.
    void Start(const std::string &path, float cellSize, int baseMovesPerStep,
               int progressIntervalMoves);
    void StartContent(const std::string &content, float cellSize, int baseMovesPerStep,
                      int progressIntervalMoves, const std::string &name);
    // Interactive run of a parsed program, starting paused. cnc and profiles are copied.
    void StartCNC(const gcode::CNC &cnc, float cellSize, int baseMovesPerStep,
                  int progressIntervalMoves, bool bottomSide,
                  const std::map<int, ToolAssemblyProfile> &profiles);
    // The whole program at once: no pacing, no deltas, progress every progressIntervalMoves.
    void StartCNCFinalResult(const gcode::CNC &cnc, float cellSize, int baseMovesPerStep,
                             int progressIntervalMoves, bool bottomSide,
                             const std::map<int, ToolAssemblyProfile> &profiles);
    // Stops and joins the run (its error is swallowed); the state becomes Idle.
    void Stop();
    // Joins the run and rethrows the exception it failed with. std::system_error when called
    // on the simulation thread.
    void Wait();

    bool IsFinished() const;
    bool IsPaused() const;
    bool IsCameraInteractionActive() const;
    LoadState GetLoadState() const;
    std::string GetLoadError() const;
    void SetPaused(bool paused);
    // Runs on and pauses once the run has cut up to move (moves before it done); -1 clears it.
    // Pausing or a new run clears it too.
    void PauseAtMove(std::int32_t move);
    void SetSpeedPreset(SpeedPreset preset);
    // While set, the cutting uses fewer threads so that the view stays fluent.
    void SetCameraInteractionActive(bool active);
    // Replays the finished, joined run from its stock as it was before the first cut, paused
    // at move 0. False when there is no such run.
    bool RestartFromCachedStock();

    // Progress and snapshot version of the run; false before its data are live.
    bool TryGetProgressOnly(MillingProgress &progress, int &version) const;
    // Takes the newest delta; false while none is pending or the taken one is unacknowledged.
    bool TryTakePreviewDelta(std::shared_ptr<const MillingPreviewDelta> &delta);
    void AcknowledgePreviewDelta(int version);
    // Calls visitor once, on this thread and without a session lock, with the shared volume,
    // its progress and version; false, without a call, when there is none. The volume is not
    // written while the visitor runs; the visitor must not keep it.
    bool VisitSharedVolumeWithVersion(
        const std::function<void(const CompressVolume &, const MillingProgress &, int)> &visitor)
        const;
    // Asks the running interactive run for a copy of its stock as cut so far as the shared
    // volume, with a version newer than every delta taken before it. A run that is not
    // cutting (finished, or still loading) shares its volume as it does anyway.
    void RequestSharedSnapshot();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace stocksim

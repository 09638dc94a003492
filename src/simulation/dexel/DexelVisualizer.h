#pragma once

#include <stocksim/DexelMillingSession.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stocksim {

// The status texts of a preview run, as the panel shows them (translated there).
namespace visualizer_text {
inline constexpr const char kIdle[] = "Idle";
inline constexpr const char kPausedReady[] = "GCode Ready (Paused)";
inline constexpr const char kLoadFirst[] = "Load GCode first";
inline constexpr const char kLoading[] = "GCode Loading";
inline constexpr const char kLoadingStock[] = "Loading stock";
inline constexpr const char kStockReady[] = "Stock ready";
inline constexpr const char kPreparingTools[] = "Preparing tool collision data";
inline constexpr const char kMilling[] = "Milling";
inline constexpr const char kPaused[] = "Paused";
inline constexpr const char kFinished[] = "Finished";
inline constexpr const char kStopped[] = "Stopped";
inline constexpr const char kUnknownError[] = "Unknown preview initialization error.";
} // namespace visualizer_text

// The stock seen from above: one ARGB pixel per column, row 0 at the stock's back (+Y).
struct StockPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int version = -1;
    // The heights the shading spans.
    float low = 0;
    float span = 1;
};

// Drives one milling session for the preview: loads a program, plays, pauses, steps, seeks,
// stops and restarts from the cached stock, and turns the shared volume into a shaded top
// picture on the CPU, so the preview works without the GPU worker. GUI thread: every call
// but the session's own work, which runs on its thread.
class DexelVisualizer
{
public:
    // maps: where the sessions' top-side tool maps come from; by default the preview
    // worker's cache, rasterised here when the worker cannot deliver. clock: what the runs
    // pace themselves by; by default the steady clock.
    explicit DexelVisualizer(std::shared_ptr<ToolMapSource> maps = nullptr,
                             std::shared_ptr<SessionClock> clock = nullptr);
    ~DexelVisualizer();
    DexelVisualizer(const DexelVisualizer &) = delete;
    DexelVisualizer &operator=(const DexelVisualizer &) = delete;

    // Starts a paused preview run of the program text; the previous run ends first. A
    // program that cannot be read shows its error as the status.
    void load(const std::string &program, float cellSize = 0.1f);
    bool isLoaded() const { return !m_program.empty(); }
    const std::string &program() const { return m_program; }
    // Plays on; after a finished run, replays it from the cached stock.
    void play();
    void pause();
    // Stops the run; the stock stays as cut.
    void stop();
    // Cuts moves on to the move (playing paused runs until then); a move behind the current
    // one replays from the cached stock first.
    void seek(std::int32_t move);
    // One more step of moves.
    void step(std::int32_t moves = 1);
    void setSpeedPreset(DexelMillingSession::SpeedPreset preset);

    // Once per frame: the status, the progress and, when the volume changed, the picture.
    // True when the picture changed.
    bool poll();
    const std::string &statusText() const { return m_status; }
    std::int32_t currentMove() const { return m_current; }
    std::int32_t totalMoves() const { return m_total; }
    bool isFinished() const { return m_finished; }
    bool isPaused() const;
    bool hasError() const { return m_error; }
    // Where the run's loading stands: Error after a failure, Idle without a run.
    DexelMillingSession::LoadState loadState() const;
    const StockPicture &picture() const { return m_picture; }
    // For tests: waits on the session's thread until the run has finished or failed.
    void waitFinished();
    // Visits the run's shared volume on this thread (no session lock held; the volume lives
    // until the visitor returns). False without a run or a volume.
    bool visitVolume(
        const std::function<void(const CompressVolume &, const MillingProgress &, int)> &visitor);
    // The volume visited lags the picture (its version is older): asks the run for its stock
    // as cut so far, which a later poll brings.
    void requestVolume();

    // Each preview delta the poll takes, before it is acknowledged (the GPU preview streams
    // them to its worker).
    std::function<void(const std::shared_ptr<const MillingPreviewDelta> &)> deltaListener;

private:
    void enterError(const std::string &text);
    void startRun();
    // Stops the session and frees it off the calling thread.
    void dropSession();

    std::shared_ptr<ToolMapSource> m_maps;
    std::shared_ptr<SessionClock> m_clock;
    std::unique_ptr<DexelMillingSession> m_session;
    std::string m_program;
    float m_cellSize = 0.1f;
    std::string m_status = visualizer_text::kIdle;
    std::int32_t m_current = 0;
    std::int32_t m_total = 0;
    std::int32_t m_target = -1;
    bool m_finished = false;
    bool m_waited = false;
    bool m_error = false;
    StockPicture m_picture;
    DexelMillingSession::SpeedPreset m_speed = DexelMillingSession::SpeedPreset::Factor1;
};

// Shades the volume's top heights: higher is lighter, emptied columns are dark.
StockPicture shadeStockTop(const CompressVolume &volume);
// Reshades the delta's columns; false, with the picture unchanged or partly changed, when the
// delta is not of the picture's grid or a run lies outside it.
bool applyDeltaToPicture(StockPicture &picture, const MillingPreviewDelta &delta);

} // namespace stocksim

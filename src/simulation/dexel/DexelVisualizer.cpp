/*
 * Runs one milling session at a time and keeps a shaded top picture of its stock. Calls such as
 * play and seek start, hold or release the session, while poll, meant for each frame, carries
 * results back: load state, progress, the end of the run, a few preview deltas and then the shared
 * volume. Deltas patch the picture in place and the volume replaces it whole when its version is
 * newer than the picture's. A pending seek sits in m_target, where -1 means none. Once m_error is
 * set, poll does nothing until a new run starts.
 */
#include "DexelVisualizer.h"

#include <platform/BackgroundDisposal.h>
#include <stocksim/WorkerToolMapSource.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace stocksim {

namespace {

// Moves per step at preset 1 and the progress interval of a preview run.
constexpr int kMovesPerStep = 64;
constexpr int kProgressInterval = 64;
// Deltas one poll applies at most, so a frame never waits long on them.
constexpr int kDeltasPerPoll = 4;

} // namespace

namespace {

constexpr std::uint32_t kEmptyPixel = 0xff202428u;

// Brass-coloured stock, darker the deeper it was cut.
std::uint32_t shadeColumn(const DexelColumn &c, float low, float span)
{
    if (c.segmentCount <= 0)
        return kEmptyPixel;
    // The upper end of the last segment counts as the column's height, so the order of the
    // segments matters here.
    const float top = c.segments[std::size_t(c.segmentCount - 1)][1];
    const float t = std::clamp((top - low) / span, 0.0f, 1.0f);
    const auto channel = [t](float full) {
        // A quarter of the colour remains at the lowest height, so a deep cut stays brown instead
        // of turning black. Halfway up, t = 0.5 gives the factor 0.625 and the channels 144, 119
        // and 75.
        return std::uint32_t(std::lround(full * (0.25f + 0.75f * t)));
    };
    return 0xff000000u | channel(230) << 16 | channel(190) << 8 | channel(120);
}

} // namespace

StockPicture shadeStockTop(const CompressVolume &volume)
{
    StockPicture picture;
    picture.width = int(volume.countX);
    picture.height = int(volume.countY);
    picture.low = volume.minZ;
    // The lower bound keeps shadeColumn from dividing by zero when the volume has no height.
    picture.span = std::max(volume.maxZ - volume.minZ, 1e-3f);
    picture.pixels.resize(volume.columns.size());
    for (std::uint64_t y = 0; y < volume.countY; ++y) {
        // Volume row 0 lands in the last picture row: with countY = 3, y = 0 goes to row 2 and y =
        // 2 to row 0.
        std::uint32_t *row = picture.pixels.data() + (volume.countY - 1 - y) * volume.countX;
        for (std::uint64_t x = 0; x < volume.countX; ++x)
            row[x] = shadeColumn(volume.at(x, y), picture.low, picture.span);
    }
    return picture;
}

bool applyDeltaToPicture(StockPicture &picture, const MillingPreviewDelta &delta)
{
    // A picture not yet shaded has width 0 and is refused, so after startRun the deltas draw
    // nothing until poll has shaded a whole volume.
    if (picture.width != delta.countX || picture.height != delta.countY || picture.width <= 0)
        return false;
    for (const PreviewRun &run : delta.runs) {
        // Each run is checked before its pixels are written, but earlier runs stay drawn when a
        // later one fails. columnEnd is exclusive: a run from 3 to 7 needs four columns, counted
        // from firstColumn.
        if (run.row < 0 || run.row >= picture.height || run.columnBegin < 0 ||
            run.columnEnd > picture.width || run.columnBegin >= run.columnEnd ||
            run.firstColumn + std::uint64_t(run.columnEnd - run.columnBegin) > delta.columns.size())
            return false;
        std::uint32_t *row = picture.pixels.data() +
                             std::size_t(picture.height - 1 - run.row) * std::size_t(picture.width);
        // The low and span of the last full shading are used again, so patched pixels keep the
        // same scale as their neighbours.
        for (std::int32_t x = run.columnBegin; x < run.columnEnd; ++x)
            row[x] = shadeColumn(
                delta.columns[std::size_t(run.firstColumn) + std::size_t(x - run.columnBegin)],
                picture.low, picture.span);
    }
    return true;
}

DexelVisualizer::DexelVisualizer(std::shared_ptr<ToolMapSource> maps,
                                 std::shared_ptr<SessionClock> clock)
    : m_maps(maps ? std::move(maps) : std::make_shared<WorkerToolMapSource>()),
      m_clock(std::move(clock))
{
}

DexelVisualizer::~DexelVisualizer() = default;

void DexelVisualizer::dropSession()
{
    if (!m_session)
        return;
    m_session->Stop();
    // A session's stock is gigabytes on a large board: giving its pages back took the window a
    // tenth of a second when a preview was left.
    BackgroundDisposal::handOver(std::move(m_session));
}

void DexelVisualizer::enterError(const std::string &text)
{
    m_error = true;
    m_status = text.empty() ? visualizer_text::kUnknownError : text;
}

// Leaves the new session paused; play and seek release it. m_target and m_total are not touched,
// so callers settle those themselves. What the session throws passes through to the caller.
void DexelVisualizer::startRun()
{
    dropSession();
    m_session = std::make_unique<DexelMillingSession>(m_clock, m_maps);
    m_session->SetSpeedPreset(m_speed);
    m_session->StartContent(m_program, m_cellSize, kMovesPerStep, kProgressInterval, "preview.nc");
    m_session->SetPaused(true);
    m_finished = false;
    m_waited = false;
    m_error = false;
    m_current = 0;
    // A new session counts its versions anew.
    m_picture = {};
}

void DexelVisualizer::load(const std::string &program, float cellSize)
{
    dropSession();
    m_program = program;
    m_cellSize = cellSize;
    m_total = 0;
    m_target = -1;
    m_picture = {};
    try {
        startRun();
        m_status = visualizer_text::kPausedReady;
    } catch (const std::exception &e) {
        // A session that failed while starting is not kept, so the next play builds a fresh one
        // from m_program.
        m_session.reset();
        enterError(e.what());
    }
}

DexelMillingSession::LoadState DexelVisualizer::loadState() const
{
    // Comes before the session's own state, because some errors, such as a failed start or running
    // out of memory in poll, are recorded here alone.
    if (m_error)
        return DexelMillingSession::LoadState::Error;
    return m_session ? m_session->GetLoadState() : DexelMillingSession::LoadState::Idle;
}

bool DexelVisualizer::isPaused() const
{
    return !m_session || m_session->IsPaused();
}

// Has three ways to go: a missing or failed session is built anew, a finished one is restarted,
// and a paused one is simply released. Any pending seek is dropped in each of them.
void DexelVisualizer::play()
{
    if (m_program.empty()) {
        m_status = visualizer_text::kLoadFirst;
        return;
    }
    m_target = -1;
    try {
        if (!m_session || m_error) {
            startRun();
            m_status = visualizer_text::kLoading;
        } else if (m_finished) {
            if (!m_waited) {
                m_waited = true;
                m_session->Wait();
            }
            // When the session cannot restart from its cached stock, a whole new run takes its
            // place.
            if (!m_session->RestartFromCachedStock())
                startRun();
            m_finished = false;
            m_waited = false;
            m_current = 0;
            m_status = visualizer_text::kLoading;
        }
        // Lifts the stop an earlier seek left in the session; otherwise the run would halt there
        // again.
        m_session->PauseAtMove(-1);
        m_session->SetPaused(false);
    } catch (const std::exception &e) {
        enterError(e.what());
    }
}

void DexelVisualizer::pause()
{
    if (m_session)
        m_session->SetPaused(true);
    m_target = -1;
}

void DexelVisualizer::stop()
{
    if (!m_session)
        return;
    // The program and the picture stay, so the stock remains in view and a later play starts a new
    // run.
    dropSession();
    m_target = -1;
    m_status = visualizer_text::kStopped;
}

void DexelVisualizer::seek(std::int32_t move)
{
    if (m_program.empty()) {
        m_status = visualizer_text::kLoadFirst;
        return;
    }
    move = std::max<std::int32_t>(0, move);
    // With m_current at 500, seek(200) has to start over, as cut stock cannot be filled again;
    // seek(800) just runs on.
    if (m_session && move < m_current) {
        // Behind the stock as it is cut: replay from the stock before the first cut.
        if (!m_finished) {
            m_session->Stop();
            startRun();
        } else {
            play();
        }
    }
    if (!m_session || m_error)
        play();
    if (m_session) {
        // Set after play, which clears both m_target and the session's own stopping move.
        m_target = move;
        // The run pauses there itself: the window may look long after the run got there.
        m_session->PauseAtMove(move);
        m_session->SetPaused(false);
    }
}

void DexelVisualizer::step(std::int32_t moves)
{
    // At least one move is taken: from move 10, step(0) seeks 11.
    seek(m_current + std::max<std::int32_t>(1, moves));
}

void DexelVisualizer::setSpeedPreset(DexelMillingSession::SpeedPreset preset)
{
    // Remembered as well as passed on, because startRun gives it to each new session.
    m_speed = preset;
    if (m_session)
        m_session->SetSpeedPreset(preset);
}

bool DexelVisualizer::poll()
{
    if (!m_session || m_error)
        return false;
    using LS = DexelMillingSession::LoadState;
    const LS state = m_session->GetLoadState();
    if (state == LS::Error) {
        enterError(m_session->GetLoadError());
        return false;
    }
    MillingProgress progress;
    int version = 0;
    if (m_session->TryGetProgressOnly(progress, version)) {
        m_current = progress.processedMoves;
        m_total = progress.totalMoves;
    }
    if (m_target >= 0 && m_current >= m_target) {
        m_session->SetPaused(true);
        m_target = -1;
    }
    switch (state) {
    case LS::LoadingStock:
        m_status = visualizer_text::kLoadingStock;
        break;
    case LS::StockReady:
        m_status = visualizer_text::kStockReady;
        break;
    case LS::PreparingToolCollisionData:
        m_status = visualizer_text::kPreparingTools;
        break;
    case LS::Ready:
        // A finished run stays "Finished" however often the frame timer polls it.
        if (!m_finished)
            m_status =
                m_session->IsPaused() ? visualizer_text::kPaused : visualizer_text::kMilling;
        break;
    default:
        break;
    }
    if (m_session->IsFinished() && !m_waited) {
        // Set before the call, so a Wait that throws is not repeated by the next poll.
        m_waited = true;
        try {
            m_session->Wait();
        } catch (const std::exception &e) {
            enterError(e.what());
            return false;
        }
        // The state is asked again, since the one read at the top may be out of date by now. An
        // end in any other state does not count as finished.
        if (m_session->GetLoadState() == LS::Ready) {
            m_finished = true;
            m_status = visualizer_text::kFinished;
        }
    }
    bool changed = false;
    // Deltas keep the picture up to date and tell the run it may go on; a delta that does not
    // fit the picture waits for the whole volume below.
    std::shared_ptr<const MillingPreviewDelta> delta;
    for (int taken = 0; taken < kDeltasPerPoll && m_session->TryTakePreviewDelta(delta); ++taken) {
        if (applyDeltaToPicture(m_picture, *delta)) {
            m_picture.version = delta->version;
            // The delta may be ahead of the progress read above, and the move shown must not jump
            // back.
            m_current = std::max(m_current, delta->progress.processedMoves);
            changed = true;
        }
        if (deltaListener)
            deltaListener(delta);
        // Acknowledged even when it did not fit the picture, since the run waits for this before
        // going on.
        m_session->AcknowledgePreviewDelta(delta->version);
        delta.reset();
    }
    // The picture follows the shared volume when it is newer than the deltas applied; no
    // session lock is held while it is shaded. Without a picture yet, the run is asked for
    // its stock as cut so far.
    try {
        const bool shared = m_session->VisitSharedVolumeWithVersion(
            [&](const CompressVolume &volume, const MillingProgress &p, int v) {
                if (v <= m_picture.version)
                    return;
                // The new picture is built completely before it replaces the old one, so running
                // out of memory leaves the old one intact.
                m_picture = shadeStockTop(volume);
                m_picture.version = v;
                m_current = std::max(m_current, p.processedMoves);
                changed = true;
            });
        if (!shared && state == LS::Ready)
            m_session->RequestSharedSnapshot();
    } catch (const std::bad_alloc &) {
        enterError("Insufficient memory for the 0.1 mm Dexel stock upload.");
    }
    return changed;
}

void DexelVisualizer::requestVolume()
{
    if (m_session && !m_error)
        m_session->RequestSharedSnapshot();
}

bool DexelVisualizer::visitVolume(
    const std::function<void(const CompressVolume &, const MillingProgress &, int)> &visitor)
{
    return m_session && !m_error && m_session->VisitSharedVolumeWithVersion(visitor);
}

void DexelVisualizer::waitFinished()
{
    if (!m_session)
        return;
    try {
        // m_waited is left alone, so the next poll still makes its own Wait and records the finish
        // or the error.
        m_session->Wait();
    } catch (const std::exception &) {
    }
}

} // namespace stocksim

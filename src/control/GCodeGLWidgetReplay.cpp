// The preview's replay and job-progress drawing.
#include "GCodeGLWidget.h"

#include <gcode/reader/GcodeViewer.h>
#include <render/gcode/GcodeViewerGl.h>

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinPlaySpeed = 0.01;
// Repeated doubling ends here: 64 becomes 100, not 128.
constexpr double kMaxPlaySpeed = 100.0;

} // namespace

int GCodeGLWidget::replayLines() const
{
    if (m_viewer && m_viewer->totalLines() > 0)
        return m_viewer->totalLines();
    // Without a viewer, or with one that counts no lines, the end of the renderer's range serves
    // as the length.
    return m_gl->displayRange().second;
}

void GCodeGLWidget::drawUpTo(int line)
{
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    m_gl->setDisplayLine(std::int32_t(std::clamp(line, 0, std::max(replayLines(), 0))));
    update();
}

double GCodeGLWidget::replayFraction() const
{
    const int lines = replayLines();
    return lines > 0 ? std::clamp(m_replayLine / double(lines), 0.0, 1.0) : 0.0;
}

void GCodeGLWidget::playPreview(bool play)
{
    // Made on first use, and before the stop branch, because takeLoaded calls this with false when
    // no replay has ever run.
    if (!m_replayTimer) {
        m_replayTimer = new QTimer(this);
        m_replayTimer->setInterval(kReplayTickMs);
        connect(m_replayTimer, &QTimer::timeout, this, &GCodeGLWidget::advanceReplay);
    }
    if (!play) {
        m_replayTimer->stop();
        // The signal goes out only on a real change, so stopping twice reports once.
        if (m_playing) {
            m_playing = false;
            emit sigPreviewStateChanged(false);
        }
        return;
    }
    if (replayLines() <= 0)
        return;
    if (m_jobProgress || m_playState != PreviewPlayState) {
        m_jobProgress = false;
        m_playState = PreviewPlayState;
        m_replayLine = 0.0;
    }
    if (m_replayLine >= double(replayLines()))
        m_replayLine = 0.0;
    // While rendering is paused the replay is only marked as playing; setRenderingPaused starts
    // the timer when the pause ends.
    if (!m_renderingPaused)
        m_replayTimer->start();
    if (!m_playing) {
        m_playing = true;
        emit sigPreviewStateChanged(true);
    }
}

void GCodeGLWidget::advanceReplay()
{
    if (!m_playing || m_renderingPaused)
        return;
    const int lines = replayLines();
    // At speed 1 a tick adds 100 * 40 / 1000 = 4 lines. At speed 0.1 it adds 0.4, and since the
    // position is a double these parts add up until the floor below reaches the next line.
    m_replayLine += kReplayLinesPerSecond * m_playSpeed * kReplayTickMs / 1000.0;
    const bool end = m_replayLine >= double(lines);
    // Held at the last line, so the final progress signal reports exactly 1 before the stop is
    // announced.
    if (end)
        m_replayLine = double(lines);
    drawUpTo(int(std::floor(m_replayLine)));
    emit sigPreviewProgressChanged(float(replayFraction()));
    if (end)
        playPreview(false);
}

void GCodeGLWidget::setDisplayProgress(double fraction)
{
    if (!std::isfinite(fraction))
        return;
    m_jobProgress = false;
    m_playState = PreviewPlayState;
    // Half of 1000 lines puts the replay at 500. A running replay is not stopped and goes on from
    // there.
    m_replayLine = std::clamp(fraction, 0.0, 1.0) * double(std::max(replayLines(), 0));
    drawUpTo(int(std::floor(m_replayLine)));
}

void GCodeGLWidget::setPlaybackIndex(int line)
{
    drawUpTo(line);
}

void GCodeGLWidget::showWholeToolpath()
{
    drawUpTo(replayLines());
}

void GCodeGLWidget::setPlaySpeed(double factor)
{
    // The replay position is in lines, so the replayed part stays as it is.
    if (std::isfinite(factor) && factor > 0.0)
        m_playSpeed = std::clamp(factor, kMinPlaySpeed, kMaxPlaySpeed);
}

void GCodeGLWidget::halvePlaySpeed()
{
    setPlaySpeed(m_playSpeed / 2.0);
}

void GCodeGLWidget::doublePlaySpeed()
{
    setPlaySpeed(m_playSpeed * 2.0);
}

void GCodeGLWidget::setMachiningLine(int line)
{
    // Stopped first, since the next replay tick would draw over the job's line.
    if (m_playing)
        playPreview(false);
    m_jobProgress = true;
    m_playState = MachiningPlayState;
    const int lines = replayLines();
    m_machiningProgress = lines > 0 ? float(std::clamp(double(line) / lines, 0.0, 1.0)) : 0.0f;
    drawUpTo(line);
}

void GCodeGLWidget::setVisibleTools(const std::vector<int> &tools)
{
    if (!m_viewer)
        return;
    m_viewer->setVisibleTools(std::vector<std::int32_t>(tools.begin(), tools.end()));
    refreshVisibility();
}

void GCodeGLWidget::setVisibleToolpaths(const std::vector<int> &toolpaths)
{
    if (!m_viewer)
        return;
    m_viewer->setVisibleToolpaths(std::vector<std::int32_t>(toolpaths.begin(), toolpaths.end()));
    refreshVisibility();
}

void GCodeGLWidget::refreshVisibility()
{
    // The rebuilt toolpath is uploaded into this view's context and shown whole.
    if (context()) {
        // Runs outside paintGL, where Qt has not made the context current.
        makeCurrent();
        m_gl->updateGeometry();
        doneCurrent();
    }
    update();
}

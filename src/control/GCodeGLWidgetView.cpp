// The preview's play states, what it tells of the loaded program, and its camera.
#include "GCodeGLWidget.h"

#include "internal/Log.h"

#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/GcodeViewer.h>
#include <render/gcode/GcodeViewerGl.h>

#include <QTimer>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

void GCodeGLWidget::setPlayState(int state)
{
    // Asking for the current state does nothing, so state 0 requested twice does not rewind the
    // replay.
    if (state == m_playState)
        return;
    // A replay runs only in state 0, so leaving that state has to stop it.
    if (m_playState == PreviewPlayState)
        playPreview(false);
    m_playState = state;
    if (state == PreviewPlayState) {
        m_jobProgress = false;
        m_replayLine = 0.0;
        // Coming back to the replay shows the program from its start, with nothing carried over
        // from the job. Entering state 1 leaves the drawing as it is until progress arrives.
        drawUpTo(0);
    } else if (state == MachiningPlayState) {
        m_jobProgress = true;
    }
}

void GCodeGLWidget::setMachiningProgress(float progress)
{
    // Goes first because it stops a running replay, which would otherwise move the drawn line
    // again.
    setPlayState(MachiningPlayState);
    m_machiningProgress = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    // Rounded down, so a line is drawn only once it is fully reached: 0.5 of 1001 lines draws up
    // to 500.
    drawUpTo(int(std::floor(double(m_machiningProgress) * std::max(replayLines(), 0))));
    emit machiningProgressChanged(m_machiningProgress);
}

float GCodeGLWidget::displayProgress() const
{
    if (m_playState == PreviewPlayState)
        return float(replayFraction());
    if (m_playState == MachiningPlayState)
        return m_machiningProgress;
    return 0.0f;
}

void GCodeGLWidget::setRenderingPaused(bool paused)
{
    if (paused == m_renderingPaused)
        return;
    m_renderingPaused = paused;
    // The timer exists only after the first playPreview call. m_playing survives the pause, so the
    // replay goes on from the line where it waited.
    if (m_replayTimer) {
        if (paused)
            m_replayTimer->stop();
        else if (m_playing)
            m_replayTimer->start();
    }
    // Shows what changed during the pause, when paintGL returned early.
    update();
}

bool GCodeGLWidget::hasRotaryAxis() const
{
    return m_viewer && m_viewer->usesRotaryAxis;
}

int GCodeGLWidget::totalLines() const
{
    return m_viewer ? m_viewer->totalLines() : 0;
}

std::vector<int> GCodeGLWidget::toolNumbers() const
{
    if (!m_viewer)
        return {};
    const std::vector<std::int32_t> tools = m_viewer->toolNumbers();
    return std::vector<int>(tools.begin(), tools.end());
}

std::vector<GcodeToolpathInfo> GCodeGLWidget::toolpathList() const
{
    return m_viewer ? m_viewer->toolpaths() : std::vector<GcodeToolpathInfo>();
}

QString GCodeGLWidget::thumbnailBase64() const
{
    return m_viewer ? QString::fromStdString(m_viewer->thumbnailText) : QString();
}

float GCodeGLWidget::estimatedMachiningSeconds() const
{
    return m_viewer ? m_viewer->estimatedSeconds : 0.0f;
}

std::vector<int> GCodeGLWidget::machiningTimeline() const
{
    if (!m_viewer)
        return {};
    const std::vector<std::int32_t> &timeline = m_viewer->timeline();
    return std::vector<int>(timeline.begin(), timeline.end());
}

void GCodeGLWidget::setTimelineEnabled(bool enabled)
{
    m_timelineEnabled = enabled;
    if (m_viewer)
        m_viewer->setTimelineEnabled(enabled);
}

void GCodeGLWidget::setDefaultFeedRate(float feed)
{
    m_defaultFeed = feed;
    if (m_viewer)
        m_viewer->setRapidFeed(feed);
}

void GCodeGLWidget::setRotaryFeedRate(float degreesPerMinute)
{
    m_rotaryFeed = degreesPerMinute;
    if (m_viewer)
        m_viewer->setRotarySpeed(degreesPerMinute);
}

void GCodeGLWidget::applyEstimateSettings()
{
    // Each setter re-estimates; only the last one needs to, but the costs are small.
    if (m_defaultFeed != 0.0f)
        m_viewer->setRapidFeed(m_defaultFeed);
    if (m_rotaryFeed != 0.0f)
        m_viewer->setRotarySpeed(m_rotaryFeed);
    if (m_timelineEnabled)
        m_viewer->setTimelineEnabled(true);
}

bool GCodeGLWidget::loadGcodeText(const QString &text)
{
    // Read into a separate viewer before anything is touched, so a text that fails leaves the
    // shown program and a running load as they were. The read runs on the calling thread and
    // blocks it.
    auto loaded = std::make_unique<GcodeViewer>();
    try {
        std::istringstream in(text.toStdString());
        loaded->readSource(in, "<content>");
    } catch (const std::exception &error) {
        qCWarning(lcControl).noquote() << "G-code text not read:" << error.what();
        return false;
    }
    cancelLoad();
    // Text shown in memory keeps the user's turn and takes the home distance, not a refit.
    m_textView = TextView{m_yaw, m_pitch};
    takeLoaded(std::move(loaded), QString());
    // Without a context the fit has not happened yet, so the saved turn waits for initializeGL.
    if (context())
        applyTextView();
    return true;
}

void GCodeGLWidget::applyTextView()
{
    if (!m_textView)
        return;
    m_yaw = m_textView->yaw;
    m_pitch = m_textView->pitch;
    // Used once; a later load must not inherit this turn.
    m_textView.reset();
    // A radius of 30 gives the home distance of 100, a radius of 80 gives 160.
    m_distance = std::max(2.0f * m_radius, kHomeViewDistance);
    update();
}

void GCodeGLWidget::clearToolpath()
{
    // Stops the timer before the program it steps through is gone.
    playPreview(false);
    if (context())
        makeCurrent();
    // The drawn geometry goes before the viewer it was built from, and with the context current if
    // there is one.
    m_gl->clear();
    if (context())
        doneCurrent();
    m_viewer.reset();
    m_currentFile.clear();
    m_replayLine = 0.0;
    update();
}

void GCodeGLWidget::resetView()
{
    m_yaw = kDefaultYaw;
    m_pitch = kDefaultPitch;
    m_zoom = 1.0f;
    // Undoes panning, which moves only the target and leaves the centre of the bounds alone.
    m_target = m_boundsCenter;
    m_orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Home view, not a refit: the whole program with room about it, never closer than 100 mm.
    m_distance = std::max(2.0f * m_radius, kHomeViewDistance);
    update();
}

void GCodeGLWidget::setFrontView()
{
    // Yaw 180 puts the eye at sin 180 = 0 in X and cos 180 = -1 in Y. The presets change only the
    // direction; zoom, pan and the program's own turn stay.
    m_yaw = 180.0f;
    m_pitch = 0.0f;
    update();
}

void GCodeGLWidget::setRightView()
{
    m_yaw = 90.0f;
    m_pitch = 0.0f;
    update();
}

void GCodeGLWidget::setTopView()
{
    // With this yaw +X points right and +Y up on the screen. The pitch stops at 89 because at 90
    // the view would run along the up vector and viewMatrix would have no defined right axis.
    m_yaw = 180.0f;
    m_pitch = kMaxPitch;
    update();
}

void GCodeGLWidget::zoomBy(float factor)
{
    if (!std::isfinite(factor) || !(factor > 0.0f))
        return;
    // Zoom scales the program, not the view, so m_distance and the pan step derived from it stay
    // the same.
    m_zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
    update();
}

void GCodeGLWidget::orbit(float dYaw, float dPitch)
{
    if (!std::isfinite(dYaw) || !std::isfinite(dPitch))
        return;
    if (m_orbitMode) {
        // Keeps the angle small over long use: 350 plus 20 becomes 10. fmod keeps the sign, so yaw
        // can be negative, which sine and cosine take equally well.
        m_yaw = std::fmod(m_yaw + dYaw, 360.0f);
        m_pitch = std::clamp(m_pitch + dPitch, -kMaxPitch, kMaxPitch);
    } else {
        // Quaternion products act from right to left: first the turn about Z, then the one about
        // the view's right axis.
        const glm::quat turn = glm::angleAxis(glm::radians(dPitch), cameraRight()) *
                               glm::angleAxis(glm::radians(dYaw), glm::vec3(0, 0, 1));
        // Multiplied from the left, so the drag turns the program about fixed axes, on top of its
        // earlier turns.
        const glm::quat q = turn * m_orientation;
        const float length = glm::length(q);
        // Normalised each time, as rounding over many drags would slowly distort the rotation; a
        // zero length falls back to no turn.
        m_orientation = length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    update();
}

void GCodeGLWidget::setOrbitMode(bool orbitCamera)
{
    m_orbitMode = orbitCamera;
}

glm::mat4 GCodeGLWidget::modelMatrix() const
{
    const glm::mat4 toCentre = glm::translate(glm::mat4(1.0f), m_boundsCenter);
    // Read from right to left: the centre goes to the origin, the program is scaled and turned
    // there, then moved back. The centre therefore stays put: with centre 50 and zoom 2, a point
    // at 60 lands at 70.
    return toCentre * glm::mat4_cast(m_orientation) * glm::scale(glm::mat4(1.0f), glm::vec3(m_zoom)) *
           glm::translate(glm::mat4(1.0f), -m_boundsCenter);
}

void GCodeGLWidget::pan(float dx, float dy)
{
    if (width() <= 0 || height() <= 0 || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    // At distance 100 and a frame 500 pixels high, each logical pixel of the drag moves the target
    // by 0.5 mm.
    const float step = m_distance * 2.5f / float(framebufferSize().height());
    const glm::mat4 view = viewMatrix();
    // glm indexes the column first, so these pick the first two rows of the view rotation, which
    // are the camera's right and up axes in world space.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    // The target moves against the drag so that the program moves with it. Screen Y grows
    // downwards, which is why dy is added along up while dx is subtracted.
    m_target += (-dx * step) * right + (dy * step) * up;
    update();
}

glm::vec3 GCodeGLWidget::cameraPosition() const
{
    const float yaw = glm::radians(m_yaw);
    const float pitch = glm::radians(m_pitch);
    // Yaw counts from +Y towards +X, so X takes the sine and Y the cosine. The default 225 and 35
    // degrees give about (-0.58, -0.58, 0.57), a view from the front left and above.
    const glm::vec3 direction(std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch),
                              std::sin(pitch));
    return m_target + m_distance * direction;
}

glm::vec3 GCodeGLWidget::cameraRight() const
{
    const glm::vec3 forward = m_target - cameraPosition();
    const glm::vec3 right = glm::cross(forward, glm::vec3(0, 0, 1));
    const float length = glm::length(right);
    // The cross product shrinks as the view nears vertical: at distance 100 and pitch 89 it is
    // still about 1.75 long. Close to zero it cannot be normalised, so +X stands in, and orbit
    // always gets the unit axis that angleAxis needs.
    return length * length < 1e-6f ? glm::vec3(1, 0, 0) : right / length;
}

/*
 * Loads G-code and shows it through an orthographic camera the user can turn, pan and zoom. A file
 * is read on a job into a private viewer, which takeLoaded then makes the shown program and
 * uploads at once, or leaves for initializeGL when there is no context yet. After the upload
 * fitToProgram derives centre, radius and distance from the renderer's box, and the matrices built
 * from them feed paintGL. Mouse and wheel input changes the same camera state through orbit, pan
 * and zoomBy. m_pendingFile links loadGCode to the finish callback of the running job, which
 * starts the path it finds there.
 */
#include "GCodeGLWidget.h"

#include "internal/GCodeGLFormat.h"
#include "internal/Log.h"

#include <gcode/reader/GcodeViewer.h>
#include <platform/Job.h>
#include <render/gcode/GcodeRenderer.h>
#include <render/gcode/GcodeViewerGl.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFunctions>
#include <QWheelEvent>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

GCodeGLWidget::GCodeGLWidget(QWidget *parent)
    : QOpenGLWidget(parent), m_gl(std::make_unique<GcodeViewerGl>()), m_job(std::make_unique<Job>())
{
    // Has to happen before the widget is first shown, because Qt creates the context from the
    // format set by then.
    setFormat(gcodepreview::previewFormat());
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Shift turns a middle drag into an orbit: the view takes the keys when the mouse enters.
    setFocusPolicy(Qt::StrongFocus);
    // Moves now arrive without a button too, so mouseMoveEvent tests the buttons before it turns
    // or pans.
    setMouseTracking(true);
    connect(m_job.get(), &Job::progressed, this,
            [this](double fraction, const QString &) { emit loadProgress(fraction); });
}

GCodeGLWidget::~GCodeGLWidget()
{
    // The worker reads into its own viewer; stop and join it before anything goes.
    m_job.reset();
    // The base class destroys the context after this body, so the GL side has to be released here,
    // while that context can still be made current.
    makeCurrent();
    m_gl.reset();
    doneCurrent();
}

void GCodeGLWidget::loadGCode(const QString &path)
{
    if (path.isEmpty())
        return;
    if (m_job->isRunning()) {
        // Only the newest path is kept: with A loading, a request for B and then C ends with C
        // being started and B never read. The cancel is only a request, so the next load starts
        // from the finish callback and not here.
        m_pendingFile = path;
        m_job->cancel();
        return;
    }
    startLoad(path);
}

void GCodeGLWidget::showViewer(std::unique_ptr<GcodeViewer> viewer, const QString &path)
{
    if (!viewer)
        return;
    cancelLoad();
    // A turn still waiting from an earlier text load would otherwise be applied to this program in
    // initializeGL.
    m_textView.reset();
    takeLoaded(std::move(viewer), path);
}

void GCodeGLWidget::cancelLoad()
{
    // The finish callback starts whatever stands in m_pendingFile, so a cancel alone would launch
    // the waiting file.
    m_pendingFile.clear();
    m_job->cancel();
}

bool GCodeGLWidget::isLoading() const
{
    return m_job->isRunning();
}

void GCodeGLWidget::startLoad(const QString &path)
{
    m_textView.reset();
    // The worker's lambda captures this copy by value and so shares no string with the widget.
    const std::string file = path.toStdString();
    qCInfo(lcControl).noquote() << "loading G-code" << path;
    // The worker reads into a viewer of its own, which nothing else sees until it is handed
    // back here: the program shown stays drawable meanwhile.
    m_job->start<std::unique_ptr<GcodeViewer>>(
        [file](JobContext &context) {
            auto loaded = std::make_unique<GcodeViewer>();
            try {
                loaded->openFile(file, [&context](std::int64_t done, std::int64_t total) {
                    // 25 done of 100 reports 0.25; a total of 0 has no fraction to report and
                    // would divide by zero. The return value is how a cancel reaches the reader:
                    // false stops the read.
                    if (total > 0)
                        context.progress(double(done) / double(total));
                    return !context.cancelled();
                });
            } catch (const std::exception &) {
                // A stopped read fails as a read: tell the stop from a fault.
                context.throwIfCancelled();
                throw;
            }
            return loaded;
        },
        [this, path](JobResult<std::unique_ptr<GcodeViewer>> result) {
            // Taken and cleared before startLoad, otherwise the next load would find its own path
            // here when it ends and start again.
            const QString next = m_pendingFile;
            m_pendingFile.clear();
            if (!next.isEmpty()) {
                // Replaced by a newer file: whatever this read got is dropped unseen.
                qCInfo(lcControl).noquote() << "G-code load replaced:" << path;
                startLoad(next);
                return;
            }
            if (result.ok()) {
                takeLoaded(std::move(*result.value), path);
            } else if (result.cancelled) {
                qCInfo(lcControl).noquote() << "G-code load cancelled:" << path;
                emit loadFinished(false, true, QString());
            } else {
                qCWarning(lcControl).noquote() << "G-code load failed:" << path << result.error;
                emit loadFinished(false, false, result.error);
            }
        });
}

void GCodeGLWidget::takeLoaded(std::unique_ptr<GcodeViewer> loaded, const QString &path)
{
    // Without a context yet nothing was uploaded, and the upload waits for initializeGL.
    const bool drawable = context() != nullptr;
    // Both the clearing of the old geometry and the upload of the new one below need the context
    // current.
    if (drawable)
        makeCurrent();
    // Stops a running replay while the old viewer still exists, so listeners to the state signal
    // see a consistent widget.
    playPreview(false);
    m_replayLine = 0.0;
    m_jobProgress = false;
    m_playState = PreviewPlayState;
    m_machiningProgress = 0.0f;
    m_gl->clear();
    // This destroys the previous viewer, so a pointer obtained earlier from viewer() must not be
    // used after a load.
    m_viewer = std::move(loaded);
    // The rapid-move choice belongs to the widget and outlives programs, so each new viewer is
    // given it before it finishes its load.
    m_viewer->showRapidMoves = m_showRapidMoves;
    m_viewer->finishLoad();
    applyEstimateSettings();
    m_currentFile = path;
    if (drawable) {
        m_gl->finishLoad(*m_viewer);
        doneCurrent();
        // Has to follow the upload, because the box it fits comes from the renderer.
        fitToProgram();
    } else {
        // Another load before the first show just replaces m_viewer, and the single upload in
        // initializeGL then takes the latest program.
        m_uploadPending = true;
    }
    qCInfo(lcControl).noquote() << "G-code loaded:" << path << m_viewer->totalLines() << "lines";
    emit loadFinished(true, false, QString());
}

void GCodeGLWidget::setShowRapidMoves(bool show)
{
    m_showRapidMoves = show;
    if (m_viewer)
        m_viewer->showRapidMoves = show;
    // The renderer may not exist yet, and its flag has the opposite sense.
    if (m_gl->renderer())
        m_gl->renderer()->hideFastMoves = !show;
    update();
}

void GCodeGLWidget::fitToProgram()
{
    const GcodeRenderer *renderer = m_gl->renderer();
    if (!renderer)
        return;
    const glm::vec3 low(renderer->boxMin()[0], renderer->boxMin()[1], renderer->boxMin()[2]);
    const glm::vec3 high(renderer->boxMax()[0], renderer->boxMax()[1], renderer->boxMax()[2]);
    bool valid = true;
    // Refuses a box with NaN or infinite corners, or with a low corner above the high one.
    for (int a = 0; a < 3; ++a)
        valid = valid && std::isfinite(low[a]) && std::isfinite(high[a]) && low[a] <= high[a];
    if (valid) {
        // The radius is half the box diagonal: a flat 100 by 100 mm program gives about 70.7. The
        // renderer's offset moves the centre to where the program is drawn. A single point has
        // radius 0, which would give a view of no height, so 1 is used.
        m_boundsCenter = 0.5f * (low + high) + renderer->offset;
        m_radius = 0.5f * glm::length(high - low);
        if (m_radius < 0.001f)
            m_radius = 1.0f;
    } else {
        // Nothing drawable: a 100 mm box about the origin rather than a NaN camera.
        m_boundsCenter = glm::vec3(0.0f);
        m_radius = 100.0f;
    }
    m_target = m_boundsCenter;
    // Zoom, turn and direction go back to their defaults here; a text load restores its own
    // direction afterwards in applyTextView.
    m_zoom = 1.0f;
    m_orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    m_yaw = kDefaultYaw;
    m_pitch = kDefaultPitch;
    const QSize frame = framebufferSize();
    m_distance = fittedViewDistance(m_radius, frame.width(), frame.height());
    update();
}

float GCodeGLWidget::fittedViewDistance(float radius, int framebufferWidth, int framebufferHeight)
{
    const float aspect = framebufferHeight > 0 ? float(framebufferWidth) / float(framebufferHeight) : 1.0f;
    // A square or wide frame gives about 3.62 radii. A frame of 400 by 800 has aspect 0.5 and
    // gives twice that, 7.24, so the sphere also fits the narrow width. The next line caps very
    // narrow frames at 10 radii.
    const float fitted = radius / std::tan(glm::radians(22.5f)) * 1.5f / std::min(1.0f, aspect);
    return std::min(10.0f * radius, std::max(0.5f * radius, fitted));
}

QSize GCodeGLWidget::framebufferSize() const
{
    const qreal ratio = devicePixelRatioF();
    // At least 1 each way, so that projectionMatrix and pan can divide by the height. 300 logical
    // pixels at a ratio of 1.5 give 450.
    return {std::max(1, int(width() * ratio)), std::max(1, int(height() * ratio))};
}

glm::mat4 GCodeGLWidget::viewMatrix() const
{
    // Z as the up vector fails when looking straight along Z; the pitch stays within kMaxPitch so
    // that this does not happen.
    return glm::lookAt(cameraPosition(), m_target, glm::vec3(0, 0, 1));
}

glm::mat4 GCodeGLWidget::projectionMatrix() const
{
    const QSize frame = framebufferSize();
    // m_distance doubles as the visible height: at 100 the view shows 100 mm from bottom to top.
    // The negative near plane also keeps geometry behind the eye visible.
    const float halfHeight = m_distance / 2.0f;
    const float halfWidth = halfHeight * float(frame.width()) / float(frame.height());
    return glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, kNearPlane, kFarPlane);
}

void GCodeGLWidget::initializeGL()
{
    // Qt calls this with the context already current, so the upload needs no makeCurrent.
    if (m_uploadPending && m_viewer) {
        m_uploadPending = false;
        m_gl->finishLoad(*m_viewer);
        fitToProgram();
        // Has to come after the fit, which overwrites yaw, pitch and distance.
        applyTextView();
    }
}

void GCodeGLWidget::paintGL()
{
    if (m_renderingPaused)
        return;
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0.13f, 0.14f, 0.16f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glEnable(GL_DEPTH_TEST);
    m_gl->render(viewMatrix() * modelMatrix(), projectionMatrix());
}

void GCodeGLWidget::mousePressEvent(QMouseEvent *event)
{
    m_lastMouse = event->pos();
    if (event->buttons() & Qt::MiddleButton) {
        // Shift is read at the press, so letting it go in mid-drag does not turn an orbit into a
        // pan.
        m_rotating = event->modifiers() & Qt::ShiftModifier;
        m_panning = !m_rotating;
        setCursor(m_rotating ? Qt::ClosedHandCursor : Qt::SizeAllCursor);
    } else if (event->button() == Qt::LeftButton) {
        m_rotating = false;
        m_panning = false;
        emit clicked();
    }
}

void GCodeGLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton && (m_panning || m_rotating)) {
        m_panning = false;
        m_rotating = false;
        showIdleCursor();
    }
}

void GCodeGLWidget::showIdleCursor()
{
    if (m_shiftHeld)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void GCodeGLWidget::enterEvent(QEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QOpenGLWidget::enterEvent(event);
}

void GCodeGLWidget::keyPressEvent(QKeyEvent *event)
{
    shiftKeyEvent(event, true);
}

void GCodeGLWidget::keyReleaseEvent(QKeyEvent *event)
{
    shiftKeyEvent(event, false);
}

void GCodeGLWidget::shiftKeyEvent(QKeyEvent *event, bool pressed)
{
    if (event->key() == Qt::Key_Shift) {
        m_shiftHeld = pressed;
        // A drag keeps its own cursor; its release then shows the one for the Shift state recorded
        // here.
        if (!m_rotating && !m_panning)
            showIdleCursor();
    }
    // Other keys are accepted as well, so none of them goes on to the parent widget.
    event->accept();
}

void GCodeGLWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint delta = event->pos() - m_lastMouse;
    m_lastMouse = event->pos();
    // The button is tested along with the flag, so a flag left set by a release that never arrived
    // moves nothing.
    if (m_panning && (event->buttons() & Qt::MiddleButton))
        pan(float(delta.x()), float(delta.y()));
    else if ((m_rotating && (event->buttons() & Qt::MiddleButton)) || (event->buttons() & Qt::LeftButton))
        orbit(kDragDegreesPerPixel * float(delta.x()), kDragDegreesPerPixel * float(delta.y()));
}

void GCodeGLWidget::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units. Two notches up scale by 1.1 squared, 1.21, and one down by
    // about 0.91; finer wheels give fractional steps, which the power handles as well.
    const float steps = float(event->angleDelta().y()) / 120.0f;
    if (steps != 0.0f)
        zoomBy(std::pow(kWheelZoomStep, steps));
}

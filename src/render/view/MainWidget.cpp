// The GL loader has to come before any header that pulls in Qt's GL headers.
#include "../internal/Gl.h"

#include "MainWidget.h"

#include "Application.h"
#include "ViewCube.h"

#include "../core/Camera.h"
#include "../core/internal/GlContext.h"
#include "../scene/AxisNodeMesh.h"
#include "../scene/CameraFit.h"
#include "../scene/Scene.h"

#include <diagnostics/QtImGui.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace {

// Frames after a request at most: the hover pick answers within two or three.
constexpr int kFollowUpFrames = 8;

} // namespace

// Only stores the scene; the application that draws it is made in initializeGL, once there is a GL
// context. Until then application is null, which is why the handlers below test it.
MainWidget::MainWidget(QWidget *parent, float ratio, Scene *scene)
    : QOpenGLWidget(parent, Qt::WindowFlags()), pixelRatio(ratio), sharedScene(scene)
{
    // Core 3.3 without forward compatibility: wide lines stay available.
    setFormat(renderSurfaceFormat());
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Moves have to arrive without a pressed button too, for the hover pick and the tool tip.
    setMouseTracking(true);
    // ImGui's time can be read only while a context exists; without one the clock stands at 0.
    frameClock = [] { return ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0; };
    windowActive = [this] { return window() && window()->isActiveWindow(); };
    cursorOver = [this] { return isCursorOverView(); };
    std::fputs("GL Widget Init\n", stdout);
}

MainWidget::~MainWidget()
{
    // Destroying the application may free GL objects, which needs this view's context. It is null
    // when the view was never initialised.
    if (application) {
        makeCurrent();
        application.reset();
        doneCurrent();
    }
    repaintTimer.stop();
}

// Runs once the context exists: loads the GL functions, starts the overlay, then makes the
// application on the scene stored so far. The loader comes first because the steps after it may
// call GL.
void MainWidget::initializeGL()
{
    std::fputs("GLAD Init\n", stdout);
    makeCurrent();
    if (!fenrik::render::internal::glReady()) {
        std::fputs("glad init failed", stdout);
        std::fflush(stdout);
        std::exit(0);
    }
    QtImGui::initialize(this, true);
    application = std::make_unique<Application>(width(), height(), 0, sharedScene);
    application->camera->pixelRatio = pixelRatio;
    application->frameRequested = [this] { requestFrame(); };
    // A view first shown on a scene that already holds models (a project opened or restored
    // before the page was shown) starts with them in sight.
    if (!application->scene->modelsBoundingBox().isEmpty())
        application->frameModels(frameDirectionFromAbove(*application->camera));
    requestFrame();
    // Called last, so that the callback finds the application made, its pixel ratio set and the
    // models framed.
    if (applicationReady)
        applicationReady();
}

// Before initializeGL the scene is only remembered and reaches the application through its
// constructor. Later the switch is made with the context current, because this can be called
// outside painting.
void MainWidget::setScene(Scene *scene)
{
    sharedScene = scene;
    if (!application)
        return;
    makeCurrent();
    application->setScene(scene);
    doneCurrent();
    requestFrame();
}

// Qt makes the context current before this call. The ratio goes to the camera before the new size,
// as in setPixelRatio.
void MainWidget::resizeGL(int w, int h)
{
    if (application) {
        application->camera->pixelRatio = pixelRatio;
        application->resize(w, h);
    }
}

// Draws one frame: overlay begin, scene, signals, overlay end, then the choice of whether another
// frame follows. A paused view returns before the overlay frame begins, so no overlay frame is
// left open.
void MainWidget::paintGL()
{
    framePending = false;
    if (paused)
        return;
    ++drawnFrames;
    // Our transform gizmo is drawn by the frame itself and has no frame of
    // its own to begin here.
    QtImGui::newFrame();
    // Read after newFrame, which is what moves ImGui's time on.
    const double now = frameClock();
    // Keeps a pause out of the step: paused at 10 s and resumed at 70 s, the first frame gets 0 s
    // instead of 60.
    if (resetFrameClock) {
        lastFrameTime = now;
        resetFrameClock = false;
    }
    const double dt = now - lastFrameTime;
    if (application) {
        application->camera->pixelRatio = pixelRatio;
        application->renderFrame(static_cast<float>(dt));
        // A copy, so a slot that changes the selection does not alter the list while the signals
        // go out.
        const std::vector<Mesh *> selection = application->scene->selection;
        if (!selection.empty()) {
            AxisNodeMesh *node = application->scene->currentAxisNode();
            const glm::mat4 world = node ? node->worldMatrix : glm::mat4(1.0f);
            emit sendData_drill3D(selection, world);
            emit sendData_contour3D(selection, world);
            emit sendData_chamfer3D(selection, world);
            emit sendData_thread3D(selection, world);
        }
        const glm::vec4 &p = application->mouseWorldPoint;
        emit updatestatusbar(QStringLiteral(" X: %1 Y: %2 Z: %3")
                                 .arg(static_cast<double>(p.x), 0, 'f', 3, QLatin1Char(' '))
                                 .arg(static_cast<double>(p.y), 0, 'f', 3, QLatin1Char(' '))
                                 .arg(static_cast<double>(p.z), 0, 'f', 3, QLatin1Char(' ')));
    }
    // Whatever the frame put into the overlay is drawn on top of it.
    const ImDrawData *drawData = nullptr;
    // Render ends the overlay frame, and its draw data holds until the next one begins.
    if (ImGui::GetCurrentContext()) {
        ImGui::Render();
        drawData = ImGui::GetDrawData();
    }
    const bool overlayEmpty =
        application && (!drawData || drawData->CmdListsCount == 0 || drawData->TotalVtxCount == 0);
    QtImGui::render();
    // An empty overlay is reported the first time only, while each explicit request is answered by
    // the next frame drawn.
    if (diagnosticSnapshotRequested || (overlayEmpty && !emptyDrawDataLogged)) {
        writeDiagnosticSnapshot(drawData);
        diagnosticSnapshotRequested = false;
        if (overlayEmpty)
            emptyDrawDataLogged = true;
    }
    emit updateuistatus();
    lastFrameTime = now;
    // A settled hover ends the follow-ups; so does their count, when picks never answer, and a
    // cursor off the view, which has no hover to catch up with (a board's frame costs a
    // software GL half a second).
    if (followUpFrames > 0) {
        const bool caughtUp = application && (application->isHoverSettled() || !cursorOver());
        // Counts down from 8, so a request leads to at most eight frames unless another one renews
        // it. One settled frame sets the count to 0 at once.
        followUpFrames = caughtUp ? 0 : followUpFrames - 1;
    }
    rescheduleRepaint(false);
}

// Must run with the context current, right after the overlay was drawn. The text is gathered in a
// string first and written in one piece, so other output to the stream is less likely to split it.
void MainWidget::writeDiagnosticSnapshot(const ImDrawData *drawData)
{
    std::ostream &out = QtImGui::diagnosticStream();
    std::ostringstream line;
    line << "[ImGuiDiagnostic][project=" << projectId;
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    ImGuiContext *overlay = ImGui::GetCurrentContext();
    if (!gl || !gl->isValid() || !overlay) {
        line << "][snapshot-skipped] glContext=" << static_cast<const void *>(gl)
             << " imguiContext=" << static_cast<const void *>(overlay) << '\n';
        out << line.str() << std::flush;
        return;
    }
    if (!gl->functions()) {
        line << "][snapshot-skipped] reason=no-context-functions\n";
        out << line.str() << std::flush;
        return;
    }
    GLint drawFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const ImGuiIO &io = ImGui::GetIO();
    // Missing draw data shows as -1, which tells it from an overlay with zero lists.
    line << " displaySize=" << io.DisplaySize.x << 'x' << io.DisplaySize.y
         << " framebufferScale=" << io.DisplayFramebufferScale.x << 'x'
         << io.DisplayFramebufferScale.y
         << " cmdLists=" << (drawData ? drawData->CmdListsCount : -1)
         << " totalVertices=" << (drawData ? drawData->TotalVtxCount : -1)
         << " totalIndices=" << (drawData ? drawData->TotalIdxCount : -1)
         << " context=" << static_cast<const void *>(context())
         << " drawFramebuffer=" << drawFramebuffer
         << " defaultFramebuffer=" << defaultFramebufferObject() << " viewport=[" << viewport[0]
         << ',' << viewport[1] << ',' << viewport[2] << ',' << viewport[3] << "]\n";
    // GL can hold several error flags and hands out one per call, so the loop reads until none is
    // left. Errors raised earlier and not yet read show up here too.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        line << "[ImGuiDiagnostic][project=" << projectId << "][gl-error-after-render] code=" << e
             << '\n';
    out << line.str() << std::flush;
    QtImGui::logBackendState("after-render");
}

void MainWidget::setPixelRatio(float ratio)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
    if (!(ratio > 0.0f) || ratio == pixelRatio)
        return;
    pixelRatio = ratio;
    if (application) {
        makeCurrent();
        application->camera->pixelRatio = pixelRatio;
        // The widget's size has not changed, so Qt sends no resize; the application is told here
        // to work with the new ratio.
        application->resize(width(), height());
        doneCurrent();
    }
    requestFrame();
}

void MainWidget::setPaused(bool p)
{
    if (p == paused)
        return;
    if (!p) {
        // Cleared before the calls below, because rescheduleRepaint stops the timer while the view
        // is paused.
        paused = false;
        resetFrameClock = true;
        requestFrame();
        rescheduleRepaint(true);
    } else {
        paused = true;
        repaintTimer.stop();
        // No timer uses an interval of 0, so the next reschedule sees a change.
        repaintInterval = 0;
    }
}

void MainWidget::fitAll()
{
    if (!application)
        return;
    application->fitAll();
    requestFrame();
}

void MainWidget::frameModels()
{
    if (application)
        application->frameModels(frameDirectionFromAbove(*application->camera));
    requestFrame();
}

void MainWidget::frameStockAndModels()
{
    if (application)
        application->frameStockAndModels(frameDirectionFromAbove(*application->camera));
    requestFrame();
}

void MainWidget::requestDiagnosticSnapshot()
{
    // The number goes into the snapshot's lines and so tells the requests apart. No frame is
    // requested here; the snapshot waits for the next one drawn.
    ++projectId;
    diagnosticSnapshotRequested = true;
}

// Walks up from the widget under the cursor, so a child widget lying on the view counts as the
// view. If that finds nothing, the cursor's position against the view's rectangle decides.
bool MainWidget::isCursorOverView() const
{
    const QPoint global = QCursor::pos();
    for (QWidget *w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (w == this)
            return true;
    return rect().contains(mapFromGlobal(global));
}

// Starts, keeps or stops the repaint timer to suit the current state. It runs after each frame and
// each request, so a change of state is picked up there.
void MainWidget::rescheduleRepaint(bool force)
{
    if (paused) {
        repaintTimer.stop();
        repaintInterval = 0;
        return;
    }
    const bool activeAndVisible = isVisible() && windowActive();
    // Intervals are in milliseconds. A running simulation preview comes first: it gives 250 even
    // with the cursor over the view, where 20 would otherwise apply. A hidden or inactive view
    // gets 1000.
    int interval = 1000;
    if (activeAndVisible && application && application->isSimulationPreviewRunning())
        interval = 250;
    else if (activeAndVisible &&
             ((application && application->isSimulationPreviewActive()) || cursorOver()))
        interval = 20;
    // A timer already running at the right interval is left alone. Restarting it on each mouse
    // move would push its next tick back again and again.
    const bool changed = interval != repaintInterval;
    repaintInterval = interval;
    // An idle view keeps no timer: a still picture costs nothing.
    if (followUpFrames == 0 && !(application && application->isAnimating())) {
        repaintTimer.stop();
        return;
    }
    if (force || changed || !repaintTimer.isActive())
        repaintTimer.start(interval, this);
}

void MainWidget::requestFrame()
{
    // Set before rescheduleRepaint, which would stop the timer at a count of 0. Repeated requests
    // before a paint merge into one, as Qt joins pending updates.
    followUpFrames = kFollowUpFrames;
    framePending = true;
    update();
    rescheduleRepaint(false);
}

void MainWidget::timerEvent(QTimerEvent *event)
{
    // Timers of the base class arrive here as well and must be passed on.
    if (event->timerId() != repaintTimer.timerId()) {
        QOpenGLWidget::timerEvent(event);
        return;
    }
    if (!paused) {
        // Does not go through requestFrame: that would refill the follow-up count on each tick,
        // and the view would not come to rest.
        framePending = true;
        update();
    }
}

void MainWidget::refreshModifiers()
{
    if (!application)
        return;
    // Compared for equality, so a flag is set only when its key is held alone: Shift with Control
    // leaves all three false.
    const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
    application->shiftOnly = m == Qt::ShiftModifier;
    application->controlOnly = m == Qt::ControlModifier;
    application->altOnly = m == Qt::AltModifier;
}

// Reads the application without a test, so callers must first get true from beginButtonEvent.
int MainWidget::buttonCode(Qt::MouseButton button) const
{
    if (button == Qt::LeftButton)
        return application->leftButtonMode;
    if (button == Qt::MiddleButton)
        return 1;
    return 0;
}

// Holds back the menu event that comes from the mouse. One from the keyboard passes, and so does
// the one mouseReleaseEvent sends itself, marked by sendingContextMenu.
bool MainWidget::event(QEvent *event)
{
    // The platform asks for the menu on the press; it waits for the release, which tells a
    // click from an orbit.
    if (event->type() == QEvent::ContextMenu && !sendingContextMenu &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return true;
    }
    return QOpenGLWidget::event(event);
}

// The common start of press and release. False means that the caller must stop: the button is the
// right one, which has its own handling, or there is no application yet. A frame is requested in
// either case.
bool MainWidget::beginButtonEvent(QMouseEvent *event)
{
    requestFrame();
    if (event->button() == Qt::RightButton || !application)
        return false;
    refreshModifiers();
    if (application->leftButtonMode == 6)
        emit update_zoom_cursor(application->altOnly);
    return true;
}

void MainWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The press only notes where it happened; whether it becomes an orbit or a menu is settled
        // by the moves and the release.
        rightDown = true;
        rightOrbiting = false;
        rightPress = event->pos();
    }
    if (!beginButtonEvent(event))
        return;
    pressPosition = event->localPos();
    application->onMouse(static_cast<int>(event->localPos().x()),
                         static_cast<int>(event->localPos().y()), buttonCode(event->button()), 1);
}

void MainWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && rightDown) {
        rightDown = false;
        // An orbit that began gets its closing release under the same code 5 that opened it. A
        // right click that never became an orbit opens the menu.
        if (rightOrbiting) {
            rightOrbiting = false;
            if (application)
                application->onMouse(static_cast<int>(event->localPos().x()),
                                     static_cast<int>(event->localPos().y()), 5, 0);
            update();
        } else {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, event->pos(), event->globalPos(),
                                   event->modifiers());
            // sendEvent delivers before it returns, so the flag covers this one event and lets it
            // through event().
            sendingContextMenu = true;
            QCoreApplication::sendEvent(this, &menu);
            sendingContextMenu = false;
        }
        return;
    }
    if (!beginButtonEvent(event))
        return;
    application->onMouse(static_cast<int>(event->localPos().x()),
                         static_cast<int>(event->localPos().y()), buttonCode(event->button()), 0);
    // Sent after the application has handled the release, so receivers see its result.
    emit updateSelectAxisId();
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton)
        fitAll();
}

// A right drag becomes an orbit once the move from the press reaches the drag distance, counted as
// x plus y: with a distance of 10, a move of 7 and 4 is enough. Smaller moves leave it a click.
void MainWidget::mouseMoveEvent(QMouseEvent *event)
{
    requestFrame();
    if (rightDown && !rightOrbiting && application &&
        (event->pos() - rightPress).manhattanLength() >= QApplication::startDragDistance()) {
        // The orbit starts where the button went down, so its first step is the whole move.
        rightOrbiting = true;
        refreshModifiers();
        // The cursor is first moved back to the press point and pressed there; the ordinary move
        // further down then brings it to where it is now.
        application->onMouse(rightPress.x(), rightPress.y(), -1, -1);
        application->onMouse(rightPress.x(), rightPress.y(), 5, 1);
    }
    if (!application)
        return;
    const int x = static_cast<int>(event->localPos().x());
    const int y = static_cast<int>(event->localPos().y());
    application->onMouse(x, y, -1, -1);
    // Shown by Qt once the cursor rests; the view's other parts have none.
    const QString tip =
        CustomCubeGizmo::homeButtonAt(*application->camera, x, y) ? homeButtonToolTip : QString();
    // Moves come in a stream, so the tool tip is set only when it changes.
    if (tip != toolTip())
        setToolTip(tip);
}

void MainWidget::wheelEvent(QWheelEvent *event)
{
    requestFrame();
    // Qt gives the angle in eighths of a degree; a common wheel notch is 120, and the sign tells
    // the direction.
    if (application)
        application->onWheel(event->angleDelta().y());
}

void MainWidget::keyPressEvent(QKeyEvent *)
{
    requestFrame();
    // The flags are refreshed before the mode test, since the signal carries the new Alt state.
    refreshModifiers();
    if (application && application->leftButtonMode == 6)
        emit update_zoom_cursor(application->altOnly);
}

void MainWidget::keyReleaseEvent(QKeyEvent *)
{
    requestFrame();
    refreshModifiers();
    if (application && application->leftButtonMode == 6 && !application->altOnly)
        emit update_zoom_cursor(0);
}

void MainWidget::enterEvent(QEvent *event)
{
    requestFrame();
    QOpenGLWidget::enterEvent(event);
}

// One more frame lets the picture react to the cursor being gone. With the cursor off the view,
// paintGL then ends the follow-ups after that frame.
void MainWidget::leaveEvent(QEvent *event)
{
    requestFrame();
    QOpenGLWidget::leaveEvent(event);
}

void MainWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt offers further drag events only after the enter event is accepted, so a drag without URLs
    // is turned away here.
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWidget::dropEvent(QDropEvent *) {}

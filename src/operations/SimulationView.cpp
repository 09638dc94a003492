/*
 * Shows the cut stock of a milling run, drawn from frames that a worker renders or, once that
 * fails, from a CPU session. setProgram reads the program and starts the worker on a thread; the
 * timer then drives refresh, which takes the finished renderer and sends it the stock, as deltas
 * or as a whole Map. paintGL asks for a frame for the current camera and draws the tool and path
 * over it. m_mapStale and m_postedVersion record what the worker already has. All errors go
 * through fail, which moves from the worker to the CPU preview and from there to unavailable.
 */
#include "SimulationView.h"

#include "internal/Log.h"
#include "internal/SimulationViewScene.h"

#include <gcode/reader/CNC.h>
#include <render/core/ShaderProgram.h>
#include <render/dexel/DexelDisplay.h>
#include <render/dexel/ToolMeshes.h>
#include <render/dexel/ToolpathLineBuffer.h>
#include <render/dexel/TriDexelStockShading.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <simulation/dexel/GcodePreparation.h>
#include <project/ProjectManager.h>
#include <simulation/dexel/PreviewRenderer.h>
#include <stocksim/CompressVolume.h>
#include <stocksim/worker_ipc/OpenClDeviceSettings.h>
#include <tridexel/TriDexelSimulation.h>
#include <tridexel/TriDexelStatus.h>

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <QWheelEvent>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace simulation_view;

namespace {

// Guards against a worker that hangs, not a slow one: a software OpenCL device on a loaded
// machine took minutes to build the ray-march program. Past this the preview gives up on the
// worker and mills on the CPU.
constexpr qint64 kRendererStartTimeoutMs = 300000;
// The poll while something is to come (a start, a run, a frame the worker owes); a still view
// neither polls nor redraws.
constexpr int kFrameMilliseconds = 33;
// Deltas kept for a busy worker before the whole stock is sent instead.
constexpr std::size_t kMaxWaitingDeltas = 16;
constexpr char kStartFailed[] = "OpenCL preview renderer initialization failed: ";
// %1 takes the limit in whole seconds, 300000 / 1000 = 300; the stage the worker last reached and
// the hint below are appended after it.
constexpr char kStartTimedOut[] = "OpenCL preview renderer initialization timed out after %1 "
                                  "seconds at stage ";
constexpr char kStartTimedOutHint[] = ". Check the GPU driver and opencl_device.ini.";

// Both types hold 16 packed floats, so the bytes are copied as they lie and glm's column order is
// kept; toGlm relies on the same layout for the way back.
stocksim::Matrix4 toMatrix4(const glm::mat4 &m)
{
    stocksim::Matrix4 out;
    std::memcpy(out.data(), &m[0][0], sizeof(float) * 16);
    return out;
}

glm::mat4 toGlm(const stocksim::Matrix4 &m)
{
    glm::mat4 out;
    std::memcpy(&out[0][0], m.data(), sizeof(float) * 16);
    return out;
}

// The display's frame source on top of the preview renderer.
class RendererFrames : public DexelFrameSource
{
public:
    // Made on the stack for one paint in paintGL, so the reference cannot outlive the renderer it
    // wraps.
    explicit RendererFrames(stocksim::PreviewRenderer &renderer) : m_renderer(renderer) {}

    bool hasPendingRendererWork() override { return m_renderer.hasPendingRendererWork(); }
    void setDisplayPosition(std::int32_t position) override
    {
        m_renderer.setDisplayPosition(position);
    }
    bool requestPreviewFrame(std::int32_t width, std::int32_t height, const glm::mat4 &view,
                             const glm::mat4 &projection, const glm::mat4 &inverseViewProjection,
                             bool interacting, DepthFrame &frame) override
    {
        stocksim::PreviewFrame image;
        // On false the caller's frame is left untouched and took stays false, so no follow-up
        // paint is asked for on its account.
        if (!m_renderer.requestPreviewFrame(width, height, toMatrix4(view), toMatrix4(projection),
                                            toMatrix4(inverseViewProjection), interacting, image))
            return false;
        frame.width = image.width;
        frame.height = image.height;
        frame.interacting = image.interacting;
        // The matrices are those the image was rendered with, which can differ from the ones just
        // asked for when the camera has moved since.
        frame.view = toGlm(image.view);
        frame.projection = toGlm(image.projection);
        // Copied, because the pointer belongs to the leased slot and the worker may write there
        // again once image goes out of scope.
        frame.pixels.assign(image.pixels, image.pixels + image.pixelCount);
        frame.pcbSurface = image.pcbSurface;
        took = true;
        // The lease ends here, which hands the slot back to the worker.
        return true;
    }

    // A frame was handed over.
    bool took = false;

private:
    stocksim::PreviewRenderer &m_renderer;
};

} // namespace

SimulationView::SimulationView(stocksim::DexelVisualizer &visualizer, CpuStockSessions &sessions,
                               ProjectManager &project, QWidget *parent)
    : QOpenGLWidget(parent), m_visualizer(visualizer), m_cpuSessions(sessions), m_project(project),
      m_scene(std::make_unique<Scene>([this] {
          // m_interactionClock is looked up at each call, not captured, so a clock set later
          // through setInteractionClock takes effect and an empty one falls back to the steady
          // clock.
          return m_interactionClock ? m_interactionClock() : std::chrono::steady_clock::now();
      })), m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("simulationView"));
    // The display keeps pointers to these two members of the scene. The rebuild in paintGL assigns
    // new contents in place, so the pointers stay valid.
    m_scene->display.lines = &m_scene->lines;
    m_scene->display.toolMeshes = &m_scene->toolMeshes;
    m_scene->frameTimer = new QTimer(this);
    m_scene->frameTimer->setInterval(kFrameMilliseconds);
    connect(m_scene->frameTimer, &QTimer::timeout, this, &SimulationView::refresh);
    m_visualizer.deltaListener =
        [this](const std::shared_ptr<const stocksim::MillingPreviewDelta> &delta) {
            postDelta(delta);
        };
}

SimulationView::~SimulationView()
{
    // Detached first: the visualizer outlives the view and would otherwise call postDelta on a
    // destroyed object.
    m_visualizer.deltaListener = nullptr;
    m_cancel->store(true);
    if (m_preparation.joinable()) {
        m_preparation.join();
        // Only a start still under way is marked cancelled. After a timeout the thread may be
        // joinable too, but the backend has moved on and fail has already recorded the failure.
        if (m_backend == Backend::Starting)
            stocksim::worker_ipc::cancelOpenClRuntimeAttempt();
    }
    m_started.reset();
    m_renderer.reset();
    dropCpuSession();
    // The GL objects below can be freed only with this view's context current, and the destructor
    // runs outside a paint.
    makeCurrent();
    m_scene->cpuStock.release();
    releaseToolMeshPart(m_scene->cpuCutter);
    m_scene->litProgram.reset();
    m_scene->stockShading.release();
    releaseToolMeshes(m_scene->toolMeshes);
    releaseToolpathLines(m_scene->lines);
    m_scene->display.releaseGl();
    doneCurrent();
}

SimulationView::Backend SimulationView::backend() const
{
    return m_backend;
}

void SimulationView::setShowMaterial(bool show)
{
    DexelDisplay &display = m_scene->display;
    // Switching the material back on invalidates both kept frames, the full and the interactive
    // one, so a new one is asked for; switching it off or repeating the same value leaves them
    // alone.
    if (show && !display.showMaterial) {
        display.fullFrameValid = false;
        display.interactiveFrameValid = false;
    }
    display.showMaterial = show;
    update();
}

void SimulationView::setShowTool(bool show)
{
    m_showTool = show;
    update();
}

void SimulationView::setShowToolPath(bool show)
{
    m_showToolPath = show;
    update();
}

void SimulationView::setSurfaceKind(int kind)
{
    m_scene->display.surfaceKind = kind;
    update();
}

int SimulationView::surfaceKind() const
{
    return m_scene->display.surfaceKind;
}

const gcode::CNC &SimulationView::programRecord() const
{
    return m_scene->cnc;
}

void SimulationView::setLineFilters(const std::map<std::int32_t, bool> &tools,
                                    const std::map<std::int32_t, bool> &toolpaths)
{
    m_scene->toolFilter = tools;
    m_scene->toolpathFilter = toolpaths;
    // The lines are GL buffers, so they are rebuilt in the next paintGL, where the context is
    // current, and not here.
    m_scene->rebuild = true;
    update();
}

void SimulationView::releaseProgramOverlays()
{
    // Freed now or, off this view's context, when it is next current.
    releaseToolpathLines(m_scene->lines);
    m_scene->display.toolPose = ToolPose();
    // Keeps the rebuild in paintGL from making the lines again and the tool pose empty in later
    // paints, until setProgram clears the flag.
    m_scene->overlaysReleased = true;
    update();
}

std::int32_t SimulationView::toolpathLineVertexCount() const
{
    return m_scene->lines.vertexCount;
}

bool SimulationView::overlaysReleased() const { return m_scene->overlaysReleased; }

void SimulationView::setOnlyTraversed(bool only)
{
    m_scene->onlyTraversed = only;
    update();
}

SimulationView::Lighting SimulationView::lighting() const
{
    const DexelDisplay &d = m_scene->display;
    // Positional initialization: the order must follow the fields of Lighting, namely direction,
    // global, fill, ambient, wrap.
    return {d.globalLightDir, d.globalLightIntensity, d.fillLightIntensity, d.ambientIntensity,
            d.wrapDiffuse};
}

void SimulationView::setLighting(const Lighting &lighting)
{
    DexelDisplay &d = m_scene->display;
    d.globalLightDir = lighting.direction;
    d.globalLightIntensity = lighting.global;
    d.fillLightIntensity = lighting.fill;
    d.ambientIntensity = lighting.ambient;
    d.wrapDiffuse = lighting.wrap;
    update();
}

void SimulationView::setShowTexture(bool show)
{
    DexelDisplay &display = m_scene->display;
    m_scene->showTexture = show;
    display.useDisplayTexture = show && !display.displayTexture.empty();
    m_scene->cpuTexture = show;
    // A program of 0 means the CPU stock's shading has not been set up yet; cpuTexture then
    // carries the choice until it is.
    if (m_scene->stockShading.program() != 0) {
        makeCurrent();
        loadCpuTexture();
        doneCurrent();
    }
    update();
}

int SimulationView::shownMove() const
{
    if (m_backend == Backend::Cpu) {
        // The tri-dexel program counts its own moves: the shown share of the run's.
        const tridexel::TriDexelStatus &status = m_scene->cpuStatus;
        // The share is scaled to the run's count and rounded down: at move 1 of 3 in the session
        // and 10 in the run this gives 3. The end is returned as total itself, so rounding cannot
        // leave a finished run one move short.
        const int total = m_visualizer.totalMoves();
        if (status.moveCount == 0 || !m_scene->cpuHasMesh)
            return 0;
        return status.currentMove >= status.moveCount
                   ? total
                   : int(double(total) * double(status.currentMove) / double(status.moveCount));
    }
    return m_renderer ? m_renderer->rendererFrameStatus() : 0;
}

QString SimulationView::failureText() const
{
    return m_failure;
}

// Goes back to the state before any start. The join can block the caller until the old attempt
// notices its cancel flag. No new worker is launched here; the next setProgram with a non-empty
// text does that.
void SimulationView::setWorkerProgram(const QString &program)
{
    if (program == m_workerProgram)
        return;
    m_workerProgram = program;
    m_cancel->store(true);
    if (m_preparation.joinable())
        m_preparation.join();
    m_started.reset();
    m_renderer.reset();
    // A new flag is needed because the old one stays true and would cancel the next attempt at
    // once.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_startDone.store(false);
    m_failure.clear();
    m_reason = Failure::None;
    m_backend = Backend::Starting;
    emit backendChanged();
}

void SimulationView::startRenderer()
{
    // One attempt per worker program: a running thread, or any state other than Starting, makes
    // this a no-op, so setProgram can call it for every program.
    if (m_preparation.joinable() || m_backend != Backend::Starting)
        return;
    m_scene->starting.start();
    // What an earlier attempt left goes; the worker marks its stages over "starting", and a
    // stop before the end finds "initializing" to cancel.
    stocksim::worker_ipc::beginOpenClRuntimeAttempt();
    const QString program = m_workerProgram;
    // The thread holds its own share of the flag, so it keeps seeing the one it was started with.
    std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    m_preparation = std::thread([this, program, cancel] {
        std::unique_ptr<stocksim::PreviewRenderer> renderer;
        QString error;
        // An exception leaving a std::thread function ends the process, so each one is turned into
        // a text for takeRenderer to report.
        try {
            renderer = stocksim::PreviewRenderer::createPreviewRenderer(cancel, program);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QString::fromLatin1(stocksim::renderer_text::kUnknownStartError);
        }
        const std::lock_guard<std::mutex> lock(m_startMutex);
        m_started = std::move(renderer);
        m_startError = error;
        // Set last, after both results are in place: takeRenderer polls this flag without the lock
        // and collects them only once it is true.
        m_startDone.store(true);
    });
    m_scene->frameTimer->start();
}

// The translated wording for the user, by kind; failureText gives the untranslated detail.
// Failure::None yields an empty string.
QString SimulationView::failureReason(Failure failure)
{
    switch (failure) {
    case Failure::None:
        break;
    case Failure::GpuStart:
        return tr("the graphics card's preview could not be started");
    case Failure::GpuStartTimedOut:
        return tr("the graphics card's preview took too long to start");
    case Failure::GpuStopped:
        return tr("the graphics card's preview stopped working");
    case Failure::Display:
        return tr("the OpenGL display cannot draw the stock");
    case Failure::CpuSimulation:
        return tr("the stock cannot be simulated");
    }
    return QString();
}

// Called from refresh, the posting methods and the GL calls. It destroys m_renderer, so a caller
// must return or test the pointer again before using it.
void SimulationView::fail(Failure kind, const QString &text)
{
    qCWarning(lcOperations).noquote() << "Simulation preview failed:" << text;
    // The file tells the next start (and gpucheck) that the GPU preview did not hold.
    stocksim::worker_ipc::markOpenClRuntimeFailure();
    // If the CPU preview fails after the worker did, the worker's text is kept as the first cause,
    // while m_reason takes the later kind.
    if (m_failure.isEmpty() || m_backend != Backend::Cpu)
        m_failure = text;
    m_reason = kind;
    m_renderer.reset();
    // The first failure falls back to the CPU; a failure of the CPU preview itself is final. The
    // test below looks at m_backend again because the fallback may have changed it.
    if (m_backend != Backend::Cpu) {
        startCpuPreview();
    } else {
        dropCpuSession();
        m_backend = Backend::Unavailable;
    }
    if (m_backend == Backend::Unavailable)
        m_scene->frameTimer->stop();
    emit backendChanged();
}

// Polled from refresh until the start thread is done, so the GUI thread does not wait for the
// worker to build.
void SimulationView::takeRenderer()
{
    if (m_backend != Backend::Starting || !m_preparation.joinable())
        return;
    if (!m_startDone.load()) {
        if (m_scene->starting.elapsed() > kRendererStartTimeoutMs) {
            // The start ends on the cancel flag; the destructor joins it.
            m_cancel->store(true);
            fail(Failure::GpuStartTimedOut,
                 QString::fromLatin1(kStartTimedOut).arg(kRendererStartTimeoutMs / 1000) +
                     stocksim::worker_ipc::openClRuntimeStage() +
                     QString::fromLatin1(kStartTimedOutHint));
        }
        return;
    }
    // The thread has set m_startDone as its last step, so this join returns almost at once.
    m_preparation.join();
    {
        const std::lock_guard<std::mutex> lock(m_startMutex);
        m_renderer = std::move(m_started);
        // Empty after a good start, which also clears an older message; otherwise it becomes the
        // tail of the text passed to fail below.
        m_failure = m_startError;
    }
    if (!m_renderer) {
        fail(Failure::GpuStart, QString::fromLatin1(kStartFailed) + m_failure);
        return;
    }
    stocksim::worker_ipc::markOpenClRuntimeSuccess();
    m_backend = Backend::Gpu;
    // A new worker has no stock yet, so a whole Map must go out before any delta.
    m_mapStale = true;
    emit backendChanged();
}

// Everything tied to the old program is reset before the new stock is posted: filters, overlays,
// display, session and waiting deltas. An empty text clears the view and starts no worker.
void SimulationView::setProgram(const std::string &program)
{
    m_scene->cnc = gcode::CNC();
    m_scene->toolFilter.clear();
    m_scene->toolpathFilter.clear();
    m_scene->overlaysReleased = false;
    try {
        if (!program.empty())
            m_scene->cnc.readCncText(program, "preview.nc");
    } catch (const std::exception &) {
        // The visualizer reports the program's error; the view draws no lines or tools.
        m_scene->cnc = gcode::CNC();
    }
    m_programText = program;
    // A board is shaded as one only when flat: not turned, not on a bar.
    m_scene->display.pcbRecordFits =
        !m_scene->cnc.moves.empty() && !m_scene->cnc.rotary && !m_scene->cnc.isCylinder;
    m_scene->display.bottomSide = m_scene->cnc.flipped;
    m_scene->display.burnMarks = m_scene->cnc.toolIndex.count(gcode::kLaserToolNumber) > 0;
    if (!program.empty())
        takeProjectPicture();
    m_scene->rebuild = true;
    m_scene->display.resetDisplayForRun();
    if (m_backend == Backend::Cpu) {
        dropCpuSession();
        m_scene->cpuHasMesh = false;
        takeCpuSession();
    }
    // A version below zero marks the first Map of a program, at which postStock also centres the
    // camera on the stock.
    m_postedVersion = -1;
    m_mapStale = true;
    m_waitingDeltas.clear();
    if (m_renderer)
        m_renderer->resetRenderer(true);
    if (!program.empty())
        startRenderer();
    update();
    keepPolling();
}

QSize SimulationView::projectPictureSize() const
{
    return m_scene->picture.empty() ? QSize()
                                    : QSize(m_scene->pictureWidth, m_scene->pictureHeight);
}

void SimulationView::takeProjectPicture()
{
    Scene &s = *m_scene;
    s.picture.clear();
    s.pictureWidth = 0;
    s.pictureHeight = 0;
    loadProjectDisplayPicture(m_project.projectData().arrPrjImage, s.picture, s.pictureWidth,
                              s.pictureHeight);
    if (s.picture.empty())
        return;
    // Called from setProgram, outside a paint, so the context must be made current before the
    // texture upload.
    makeCurrent();
    try {
        s.display.SetDisplayTexture(s.pictureWidth, s.pictureHeight, s.picture);
    } catch (const std::invalid_argument &) {
        // A picture that does not fit its size leaves the one shown before.
    }
    if (s.stockShading.program() != 0)
        loadCpuTexture();
    doneCurrent();
}

void SimulationView::postDelta(const std::shared_ptr<const stocksim::MillingPreviewDelta> &delta)
{
    // While a Map is due, deltas are dropped instead of queued: the whole stock will carry their
    // changes, and postStock rejects a volume too old to do so.
    if (!m_renderer || m_mapStale)
        return;
    m_waitingDeltas.push_back(delta);
    flushDeltas();
}

void SimulationView::flushDeltas()
{
    if (!m_renderer)
        return;
    try {
        // Deltas go out oldest first and only while the worker has room; the rest wait for the
        // next refresh.
        while (!m_waitingDeltas.empty() && m_renderer->canQueueRendererJob()) {
            const std::shared_ptr<const stocksim::MillingPreviewDelta> delta =
                m_waitingDeltas.front();
            m_waitingDeltas.pop_front();
            m_renderer->postPreviewDelta(delta, {0, 0, 0});
            m_postedVersion = delta->version;
            makeCurrent();
            // A delta can only raise a collision flag. Lowering one is left to postStock, which
            // works the flags out afresh from the whole volume.
            for (int k = 0; k < 3; ++k)
                if (m_scene->display.uploadCollisionRangesFromDelta(*delta, k))
                    m_scene->display.collisionFlags[std::size_t(k)] = true;
            m_scene->display.uploadBurnsFromDelta(*delta);
            doneCurrent();
        }
    } catch (const std::exception &e) {
        fail(Failure::GpuStopped, QString::fromUtf8(e.what()));
        return;
    }
    if (m_waitingDeltas.size() > kMaxWaitingDeltas) {
        // The worker falls far behind: one Map of the whole stock costs less than the backlog.
        m_waitingDeltas.clear();
        // The 17th waiting delta gets here. Setting the flag with the clearing matters: without it
        // later deltas would be applied over a gap.
        m_mapStale = true;
    }
}

// Sends the whole stock when the worker cannot be brought up to date by deltas. With the picture
// at version 12, nothing is sent if 12 was posted or deltas are waiting; with 10 posted and none
// waiting, a Map goes out.
void SimulationView::postStock()
{
    if (!m_renderer)
        return;
    const int version = m_visualizer.picture().version;
    // Deltas still waiting bring the worker there themselves.
    if (!m_mapStale && (version == m_postedVersion || !m_waitingDeltas.empty()))
        return;
    if (!m_renderer->canQueueRendererJob())
        return;
    bool lags = false;
    try {
        m_visualizer.visitVolume([&](const stocksim::CompressVolume &volume,
                                     const stocksim::MillingProgress &progress, int v) {
            // A volume without columns leaves m_mapStale set, so a later refresh tries again.
            if (volume.countX == 0 || volume.countY == 0 || volume.columns.empty())
                return;
            // Older than the deltas the picture took: the worker would show the stock as it
            // was then, and the columns cut since would never come.
            lags = v < version;
            if (lags)
                return;
            DexelDisplay &display = m_scene->display;
            if (!display.previewShown)
                // The renderer forgot it with its last reset; the first Map of a run brings it.
                m_renderer->setPcbSurfaceProgram(display.pcbCondition() ? &m_scene->cnc : nullptr,
                                                 display.bottomSide ? 1 : 0,
                                                 m_scene->maxTextureSize);
            m_renderer->postPreviewMap(volume, {0, 0, 0}, progress.processedMoves);
            const auto [low, high] = stocksim::columnsHeightRange(volume.columns);
            m_scene->stockMin = glm::vec3(volume.minX, volume.minY, low);
            m_scene->stockMax = glm::vec3(volume.maxX, volume.maxY, high);
            // The display's textures and uniforms belong to this view's context.
            makeCurrent();
            m_scene->display.setVolumeExtent(m_scene->stockMin, m_scene->stockMax,
                                             volume.cellSize);
            m_scene->display.uploadBurnsFromVolume(volume);
            for (std::size_t k = 0; k < stocksim::kCollisionKinds; ++k) {
                const std::vector<std::uint8_t> &rows = volume.collisionRows[k];
                // One non-zero row byte is enough; with none, the upload is skipped and the flag
                // goes down.
                const bool touched =
                    std::any_of(rows.begin(), rows.end(), [](std::uint8_t r) { return r != 0; });
                m_scene->display.collisionFlags[k] =
                    touched && m_scene->display.uploadCollisionRangesFromVolume(volume, int(k));
            }
            doneCurrent();
            // Only the first Map of a program sets the camera; a resend after a backlog keeps the
            // user's view. The distance is 1.6 times the diagonal: a stock of 100 x 50 x 20 has a
            // diagonal of about 113.6 and is seen from about 182, while a small one gets at least
            // 30.
            if (m_mapStale && m_postedVersion < 0) {
                m_centre = 0.5f * (m_scene->stockMin + m_scene->stockMax);
                m_distance = std::max(30.0f, 1.6f * glm::length(m_scene->stockMax -
                                                                m_scene->stockMin));
            }
            // The version of the volume visited, not the one read above, which it may have passed
            // meanwhile.
            m_postedVersion = v;
            m_mapStale = false;
            // The volume holds every change they carried.
            m_waitingDeltas.clear();
        });
    } catch (const std::exception &e) {
        fail(Failure::GpuStopped, QString::fromUtf8(e.what()));
        return;
    }
    if (lags) {
        // What came meanwhile is in the fresh volume.
        m_waitingDeltas.clear();
        // Until the fresh volume arrives postDelta drops what comes, and the next postStock sends
        // a Map.
        m_mapStale = true;
        m_visualizer.requestVolume();
    }
}

// The timer's step. The renderer is taken first so that it can receive stock in the same pass, and
// deltas go before postStock, which then sends a Map only if they did not suffice.
void SimulationView::refresh()
{
    const Backend before = m_backend;
    takeRenderer();
    bool redraw = false;
    if (m_backend == Backend::Cpu) {
        takeCpuSession();
        if (m_scene->cpuSession && isVisible())
            redraw = followOnCpu() || redraw;
    }
    if (m_renderer) {
        if (m_renderer->hasRendererError()) {
            try {
                // Turns an error the worker reported into an exception with its text. After fail
                // the renderer is gone, hence the early return.
                m_renderer->throwIfRendererFailed();
            } catch (const std::exception &e) {
                fail(Failure::GpuStopped, QString::fromUtf8(e.what()));
                update();
                keepPolling();
                return;
            }
        }
        flushDeltas();
        postStock();
        // What was posted, and a frame the worker renders or has ready, reach the screen in
        // the paints that ask for and take them.
        if (m_renderer && (m_renderer->hasPendingRendererWork() || m_scene->stillFrameOwed))
            redraw = true;
    }
    if (redraw || m_backend != before)
        update();
    keepPolling();
}

bool SimulationView::needsPolling() const
{
    // Before a first program there is no thread to wait for, so the timer may rest.
    if (m_backend == Backend::Starting)
        return m_preparation.joinable();
    if (m_backend == Backend::Unavailable)
        return false;
    // Hidden, the CPU preview waits to be shown.
    if (m_backend == Backend::Cpu && !isVisible())
        return false;
    const stocksim::DexelVisualizer &v = m_visualizer;
    if (v.isLoaded() && !v.isPaused() && !v.isFinished() && !v.hasError())
        return true;
    if (m_backend == Backend::Cpu)
        return m_scene->cpuSession && !m_scene->cpuSession->settled();
    if (!m_renderer)
        return false;
    using LS = stocksim::DexelMillingSession::LoadState;
    const LS state = v.loadState();
    const bool run = state != LS::Idle && state != LS::Error;
    // A loaded run also needs polling while the worker lacks its latest version, even when the run
    // itself is paused or finished.
    return !m_waitingDeltas.empty() || m_renderer->hasPendingRendererWork() ||
           m_scene->stillFrameOwed ||
           (run && (m_mapStale || v.picture().version != m_postedVersion));
}

// Starting an active QTimer restarts its interval, so frequent calls would push the next tick
// back; it is started only when stopped.
void SimulationView::keepPolling()
{
    QTimer *timer = m_scene->frameTimer;
    if (!needsPolling())
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

bool SimulationView::isPolling() const
{
    return m_scene->frameTimer->isActive();
}

bool SimulationView::showsQuickFrame() const
{
    return m_renderer && m_scene->display.hasFrame && m_scene->display.shownInteractive;
}

void SimulationView::setInteractionClock(std::function<std::chrono::steady_clock::time_point()> now)
{
    m_interactionClock = std::move(now);
}

void SimulationView::initializeGL()
{
    GLint maxTextureSize = 0;
    context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // Kept for postStock, which passes it on with the board's surface program outside any GL
    // query.
    m_scene->maxTextureSize = maxTextureSize;
    try {
        m_scene->display.initDexelDisplay(0, 0);
    } catch (const std::exception &e) {
        fail(Failure::Display, QString::fromUtf8(e.what()));
    }
}

void SimulationView::paintGL()
{
    ++m_paints;
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0.13f, 0.14f, 0.16f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene &s = *m_scene;
    if (s.rebuild) {
        s.rebuild = false;
        // The old buffers are freed before new ones are built. If building the tools throws, the
        // lines are not built either and both stay empty.
        releaseToolMeshes(s.toolMeshes);
        releaseToolpathLines(s.lines);
        try {
            // The holder outlines the cutting is checked against, drawn above the cutter.
            s.toolMeshes = buildToolMeshSets(s.cnc, false, stocksim::buildToolAssemblyProfiles(s.cnc));
            if (!s.overlaysReleased)
                s.lines = buildToolpathLines(s.cnc, s.toolFilter, s.toolpathFilter, glm::vec3(0.0f));
        } catch (const std::exception &) {
            // A tool that cannot be revolved or too many lines: the stock still shows.
        }
    }
    if (m_backend == Backend::Cpu && s.cpuSession) {
        paintCpu();
        return;
    }
    if (!m_renderer || !s.display.glReady)
        return;
    const float yaw = glm::radians(m_yaw);
    const float pitch = glm::radians(m_pitch);
    DexelCamera camera;
    camera.target = m_centre;
    // At yaw 0 and pitch 0 the eye stands at -Y of the centre, looking along +Y; a positive pitch
    // raises it towards +Z.
    camera.eye = m_centre + m_distance * glm::vec3(std::cos(pitch) * std::sin(yaw),
                                                   -std::cos(pitch) * std::cos(yaw),
                                                   std::sin(pitch));
    camera.up = glm::vec3(0, 0, 1);
    const float aspect = float(std::max(1, width())) / float(std::max(1, height()));
    camera.projection = glm::perspective(glm::radians(45.0f), aspect, 1.0f, 10000.0f);
    camera.viewWidth = float(width());
    camera.viewHeight = float(height());
    camera.pixelRatio = float(devicePixelRatioF());
    camera.gesture = m_dragging;
    camera.sceneMin = s.stockMin;
    camera.sceneMax = s.stockMax;

    // Tool and path follow the move of the frame on screen, not the run's current one, which may
    // be ahead, so the cutter stays with the stock drawn.
    const std::int32_t shown = m_renderer->rendererFrameStatus();
    s.display.toolPose = s.overlaysReleased
                             ? ToolPose()
                             : toolPoseForFrame(s.cnc, shown, m_showTool, glm::vec3(0.0f));
    ToolpathLineCursor cursor;
    cursor.totalSteps = std::int64_t(s.cnc.moves.size());
    cursor.currentStep = shown;
    cursor.running = true;
    cursor.onlyTraversed = s.onlyTraversed;
    s.display.lineCount = m_showToolPath ? toolpathLineDrawCount(s.lines, cursor) : 0;
    RendererFrames frames(*m_renderer);
    // A board is shaded from its picture switch every frame.
    if (s.display.surfaceKind == 1)
        s.display.useDisplayTexture = s.showTexture && !s.display.displayTexture.empty();
    // Compared after drawing so that backendChanged is emitted when the first frame appears, not
    // on every paint.
    const bool hadFrame = s.display.hasFrame;
    try {
        s.display.drawDexelFrame(camera, &frames, m_visualizer.currentMove());
    } catch (const std::exception &e) {
        fail(Failure::Display, QString::fromUtf8(e.what()));
        return;
    }
    if (s.display.hasFrame && !hadFrame)
        emit backendChanged();
    if (s.display.hasFrame)
        ++m_framesShown;
    // Nothing else may paint once the camera rests: the view polls until a paint after that
    // asked for the still frame (a drag's release paints by itself).
    s.stillFrameOwed = !m_dragging && s.display.hasFrame && s.display.shownInteractive &&
                       s.display.interactionHeld();
    if (s.stillFrameOwed && !m_scene->frameTimer->isActive())
        m_scene->frameTimer->start();
    // A frame asked for here (a turn, a zoom, a new size) comes by the polls. One taken may be
    // the quick one of a gesture, or made for a camera since moved: the next paint asks again
    // if it is not what the view wants.
    if (m_renderer && m_renderer->hasPendingRendererWork() && !m_scene->frameTimer->isActive())
        m_scene->frameTimer->start();
    // Paints once more after a frame was taken, which gives the display the chance to ask for a
    // better one; it ends when no new frame comes.
    if (frames.took)
        update();
}

void SimulationView::showEvent(QShowEvent *event)
{
    QOpenGLWidget::showEvent(event);
    // The CPU preview takes its session, or cuts on to the run's move.
    if (m_backend == Backend::Cpu)
        refresh();
}

void SimulationView::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_lastMouse = event->pos();
}

void SimulationView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint d = event->pos() - m_lastMouse;
    m_lastMouse = event->pos();
    m_yaw += 0.4f * float(d.x());
    // Held short of the poles: at 90 degrees the line of sight would be parallel to the camera's
    // up vector and the view undefined. A drag of 100 pixels turns the view by 40 degrees.
    m_pitch = std::clamp(m_pitch + 0.4f * float(d.y()), -89.0f, 89.0f);
    update();
}

void SimulationView::mouseReleaseEvent(QMouseEvent *)
{
    // Cleared before the paint is asked for, so that paint passes gesture as false and can request
    // the still frame.
    m_dragging = false;
    update();
}

void SimulationView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120, giving one step; finer devices give fractions. One step up
    // takes a distance of 200 to 180, one step down to about 222.
    const float steps = float(event->angleDelta().y()) / 120.0f;
    m_distance = std::clamp(m_distance * std::pow(0.9f, steps), 5.0f, 5000.0f);
    update();
}

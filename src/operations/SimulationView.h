#pragma once

#include <QOpenGLWidget>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>

class CpuStockSessions;
class ProjectManager;
class DexelDisplay;
struct ToolpathLineBuffer;

namespace gcode {
struct CNC;
}

namespace stocksim {
class DexelVisualizer;
class PreviewRenderer;
struct MillingPreviewDelta;
} // namespace stocksim

// The simulated stock in 3D: the GPU preview worker ray-marches the run's volume and the view
// lights its depth frames, with the toolpath and the tool over it. Drag to turn, wheel to
// zoom. The worker starts on a thread of its own; while it is not ready, or when it failed,
// the view shows the stock of the main program's own tri-dexel simulation instead, and when
// that fails too the caller keeps showing the stock from above. The view polls and redraws
// only while something is to come: a start, a run that plays, a worker or simulation still
// owing a picture. GUI thread only.
class SimulationView : public QOpenGLWidget
{
    Q_OBJECT

public:
    // Cpu: the GPU worker failed and the main program's own tri-dexel simulation, kept at the
    // run's move, shows the stock as a mesh (cut only while the view is shown).
    enum class Backend { Starting, Gpu, Cpu, Unavailable };
    // What went wrong, in the user's words; the technical detail goes to the log.
    enum class Failure
    {
        None,
        GpuStart,
        GpuStartTimedOut,
        GpuStopped,
        Display,
        CpuSimulation
    };

    // The visualizer, the CPU preview's sessions and the project whose picture is shown on the
    // stock are not owned and must outlive the view.
    SimulationView(stocksim::DexelVisualizer &visualizer, CpuStockSessions &sessions,
                   ProjectManager &project, QWidget *parent = nullptr);
    ~SimulationView() override;

    // The worker program to start; empty (the default) is shadehost beside the running program.
    // A change drops the worker in use; the next program starts the new one.
    void setWorkerProgram(const QString &program);
    // A new program: its lines and tools are rebuilt and the worker forgets the old stock.
    void setProgram(const std::string &program);
    // After each visualizer poll: brings the worker's stock up to date, and redraws when a
    // new picture came.
    void refresh();
    Backend backend() const;
    // What the view draws over the stock (the preview's display options).
    void setShowMaterial(bool show);
    void setShowTool(bool show);
    void setShowToolPath(bool show);
    void setShowTexture(bool show);
    // 1 shades a PCB program's board as copper and cut substrate (with the project's picture
    // switched on); anything else the standard stock shading. Takes effect with the next
    // program.
    void setSurfaceKind(int kind);
    int surfaceKind() const;
    // The program record the lines and tools are drawn from (empty before a program).
    const gcode::CNC &programRecord() const;
    // Tool and toolpath number -> shown; an empty filter shows all. The lines are rebuilt.
    void setLineFilters(const std::map<std::int32_t, bool> &tools,
                        const std::map<std::int32_t, bool> &toolpaths);
    // Drops the program's lines and puts the tool back at the origin, without a tool, until
    // the next program (a file chosen for a new run: what is shown is not that file).
    void releaseProgramOverlays();
    // For checks: the line vertices held, and whether the tool is held at the origin.
    std::int32_t toolpathLineVertexCount() const;
    bool overlaysReleased() const;
    // For checks: the size of the project's picture the last program took; empty without one.
    QSize projectPictureSize() const;
    // Lines only up to the move the stock was cut to (the default), or the whole program.
    void setOnlyTraversed(bool only);
    // The lights of the GPU stock picture.
    struct Lighting
    {
        glm::vec3 direction{0.13f, 0.52f, 0.78f};
        float global = 0.13f;
        float fill = 0.64f;
        float ambient = 0.06f;
        float wrap = 0.22f;
    };
    Lighting lighting() const;
    void setLighting(const Lighting &lighting);
    // Why the GPU preview is unavailable (English, from the worker or its start).
    QString failureText() const;
    // The last failure, and its words in the user's language: for Cpu why the GPU preview
    // failed, for Unavailable why the CPU preview failed too.
    Failure failure() const { return m_reason; }
    static QString failureReason(Failure failure);
    // Frames shown so far, for checks that the stock reached the screen.
    int framesShown() const { return m_framesShown; }
    // For checks: paints so far, and whether the view still polls.
    int paints() const { return m_paints; }
    bool isPolling() const;
    // The move the stock on screen was cut to.
    int shownMove() const;
    // For checks: whether the stock on screen is the quick frame of a camera that moved.
    bool showsQuickFrame() const;
    // For checks: the clock the camera's moves are timed by (empty: the steady clock).
    void setInteractionClock(std::function<std::chrono::steady_clock::time_point()> now);

signals:
    void backendChanged();

protected:
    void initializeGL() override;
    void paintGL() override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Scene;
    void startRenderer();
    void takeRenderer();
    void postStock();
    void postDelta(const std::shared_ptr<const stocksim::MillingPreviewDelta> &delta);
    // Posts the waiting deltas the worker has room for.
    void flushDeltas();
    // The project's picture, shown on the stock when it has one.
    void takeProjectPicture();
    void fail(Failure kind, const QString &text);
    void startCpuPreview();
    // The CPU preview's session, once the view is shown.
    void takeCpuSession();
    // Whether a new stock came.
    bool followOnCpu();
    void dropCpuSession();
    // Something is still to come without a call from outside.
    bool needsPolling() const;
    void keepPolling();
    void paintCpu();
    void loadCpuTexture();

    stocksim::DexelVisualizer &m_visualizer;
    CpuStockSessions &m_cpuSessions;
    ProjectManager &m_project;
    std::unique_ptr<Scene> m_scene;
    // Filled by the preparation thread, taken over on the GUI thread.
    std::mutex m_startMutex;
    std::unique_ptr<stocksim::PreviewRenderer> m_started;
    QString m_startError;
    std::atomic<bool> m_startDone{false};
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::thread m_preparation;
    std::unique_ptr<stocksim::PreviewRenderer> m_renderer;
    Backend m_backend = Backend::Starting;
    QString m_failure;
    Failure m_reason = Failure::None;
    QString m_workerProgram;
    std::string m_programText;
    std::deque<std::shared_ptr<const stocksim::MillingPreviewDelta>> m_waitingDeltas;
    int m_postedVersion = -1;
    bool m_mapStale = true;
    int m_framesShown = 0;
    int m_paints = 0;
    // Orbit about the stock's centre; degrees and millimetres.
    float m_yaw = -35.0f;
    float m_pitch = 50.0f;
    float m_distance = 150.0f;
    glm::vec3 m_centre{0.0f};
    QPoint m_lastMouse;
    bool m_dragging = false;
    bool m_showTool = true;
    bool m_showToolPath = false;
    std::function<std::chrono::steady_clock::time_point()> m_interactionClock;
};

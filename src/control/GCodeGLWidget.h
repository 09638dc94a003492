#pragma once

#include <QOpenGLWidget>
#include <QPoint>
#include <QSize>
#include <QString>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

class GcodeViewer;
class GcodeViewerGl;
struct GcodeToolpathInfo;
class Job;
class QTimer;

// The G-code preview of the control page: loads a program on a worker (progress and cancel
// through its signals), then draws its moves, axes and active tool, fitted to the program's
// extent. Left drag orbits (a left press also emits clicked), middle drag pans, Shift with
// middle drag orbits, the wheel zooms. Two play states: the preview replay (0) and the
// running job's progress (1). GUI thread.
class GCodeGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit GCodeGLWidget(QWidget *parent = nullptr);
    ~GCodeGLWidget() override;

    // Starts reading the file; a load still running is cancelled and this one follows it
    // (the replaced load ends without loadFinished).
    void loadGCode(const QString &path);
    void cancelLoad();
    bool isLoading() const;
    // A program another reader has read and finished: shown as a load of path would be, and
    // a load still running is dropped.
    void showViewer(std::unique_ptr<GcodeViewer> viewer, const QString &path);
    // The program shown (null before the first finished load).
    const GcodeViewer *viewer() const { return m_viewer.get(); }
    const GcodeViewerGl *viewerGl() const { return m_gl.get(); }
    QString currentFile() const { return m_currentFile; }
    void setShowRapidMoves(bool show);
    // Looks at the whole program from the current direction.
    void fitToProgram();
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

    // Replay of the loaded program: kReplayLinesPerSecond times the speed factor, one step
    // every kReplayTickMs. The replay position survives pauses and the To-start jump.
    static constexpr int kReplayTickMs = 40;
    static constexpr double kReplayLinesPerSecond = 100.0;
    bool isPlaying() const { return m_playing; }
    // Leaves job progress: a replay started from there starts at the first line, and one
    // that had reached the end starts over.
    void playPreview(bool play);
    // Draws up to that fraction of the program and moves the replay there.
    void setDisplayProgress(double fraction);
    // Draws up to that line; the replay position stays.
    void setPlaybackIndex(int line);
    void showWholeToolpath();
    void setPlaySpeed(double factor);
    void halvePlaySpeed();
    void doublePlaySpeed();
    double playSpeed() const { return m_playSpeed; }
    // Replayed part 0..1.
    double replayFraction() const;
    // Job progress: the program drawn up to the line the machine has reached.
    void setMachiningLine(int line);
    bool showsJobProgress() const { return m_jobProgress; }
    // A move is drawn when its tool and its toolpath are both listed.
    void setVisibleTools(const std::vector<int> &tools);
    void setVisibleToolpaths(const std::vector<int> &toolpaths);
    // One replay step; the replay timer calls it (tests too, so no wall clock decides).
    void advanceReplay();

    // 0 the replay, 1 the job's progress; other values are kept and change nothing else.
    enum PlayState { PreviewPlayState = 0, MachiningPlayState = 1 };
    void setPlayState(int state);
    int playState() const { return m_playState; }
    // Job progress as a fraction 0..1 of the program's lines (NaN counts as 0).
    void setMachiningProgress(float progress);
    // The replayed part in state 0, the job's progress in state 1, else 0.
    float displayProgress() const;
    // While set (the window is being moved) nothing is painted and the replay waits.
    void setRenderingPaused(bool paused);
    bool isRenderingPaused() const { return m_renderingPaused; }

    // What the loaded program holds; empty or 0 before the first load and while loading.
    bool hasRotaryAxis() const;
    int totalLines() const;
    std::vector<int> toolNumbers() const;
    std::vector<GcodeToolpathInfo> toolpathList() const;
    QString thumbnailBase64() const;
    float estimatedMachiningSeconds() const;
    // Element k: the source line executed during second k + 1 of the estimate.
    std::vector<int> machiningTimeline() const;
    void setTimelineEnabled(bool enabled);
    // mm/min for moves without a feed of their own, and degrees/min of the A axis; not
    // positive restores the viewer's defaults. The estimate follows.
    void setDefaultFeedRate(float feed);
    void setRotaryFeedRate(float degreesPerMinute);
    // A program held in memory, shown as a loaded file is, except for the view: the turn
    // stays and the distance is the home one; a running load is dropped. False (and nothing
    // changed) when the text does not read.
    bool loadGcodeText(const QString &text);
    void clearToolpath();

    // Orthographic camera about the program: degrees and mm, Z up. The eye lies at yaw
    // degrees from +Y towards +X and pitch degrees above the XY plane; the visible height is
    // the view distance. The presets look from the front (-Y), the right (+X) and from above;
    // resetView returns to the fitted view. Zoom scales the program about its centre.
    static constexpr float kDefaultYaw = 225.0f;
    static constexpr float kDefaultPitch = 35.0f;
    static constexpr float kHomeViewDistance = 100.0f;
    static constexpr float kNearPlane = -1000.0f;
    static constexpr float kFarPlane = 10000.0f;
    static constexpr float kDragDegreesPerPixel = 0.8f;
    static constexpr float kWheelZoomStep = 1.1f;
    static constexpr float kMinZoom = 0.01f;
    static constexpr float kMaxZoom = 100.0f;
    static constexpr float kMaxPitch = 89.0f;
    void resetView();
    void setFrontView();
    void setRightView();
    void setTopView();
    void zoomBy(float factor);
    // Degrees. In orbit mode (the default) the camera goes round the program; otherwise the
    // program turns about its centre, first about +Z, then about the view's right axis.
    void orbit(float dYaw, float dPitch);
    void setOrbitMode(bool orbitCamera);
    bool orbitMode() const { return m_orbitMode; }
    // The program's turn and zoom about its centre; a turn only in orbit mode, identity after
    // a load or reset.
    glm::mat4 modelMatrix() const;
    // Moves the view by a drag of (dx, dy) logical pixels.
    void pan(float dx, float dy);
    float zoom() const { return m_zoom; }
    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    glm::vec3 cameraPosition() const;
    // Unit vector to the right of the view in the XY plane; +X when looking straight down.
    glm::vec3 cameraRight() const;
    glm::vec3 boundsCenter() const { return m_boundsCenter; }
    float boundsRadius() const { return m_radius; }
    float viewDistance() const { return m_distance; }
    // The view distance that shows a sphere of that radius whole in a framebuffer of that
    // size (device pixels), kept within 0.5 to 10 radii.
    static float fittedViewDistance(float radius, int framebufferWidth, int framebufferHeight);

signals:
    // Fraction 0..1 of the file read.
    void loadProgress(double fraction);
    // ok false: `error` says why (English); cancelled: the previous program stays.
    void loadFinished(bool ok, bool cancelled, const QString &error);
    // Replayed part 0..1, after each replay step or jump.
    void sigPreviewProgressChanged(float percent);
    void sigPreviewStateChanged(bool isPlaying);
    void machiningProgressChanged(float percent);
    // Left button pressed on the view.
    void clicked();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void startLoad(const QString &path);
    void takeLoaded(std::unique_ptr<GcodeViewer> loaded, const QString &path);

    std::unique_ptr<GcodeViewer> m_viewer;
    std::unique_ptr<GcodeViewerGl> m_gl;
    std::unique_ptr<Job> m_job;
    QString m_currentFile;
    QString m_pendingFile;
    bool m_showRapidMoves = true;
    bool m_uploadPending = false;
    int replayLines() const;
    void drawUpTo(int line);
    void refreshVisibility();
    QTimer *m_replayTimer = nullptr;
    bool m_playing = false;
    bool m_jobProgress = false;
    double m_replayLine = 0.0;
    double m_playSpeed = 1.0;
    // Orbit camera about m_target: degrees, mm.
    glm::vec3 m_target{0.0f};
    float m_yaw = kDefaultYaw;
    float m_pitch = kDefaultPitch;
    float m_distance = 100.0f;
    float m_radius = 100.0f;
    QPoint m_lastMouse;
    float m_zoom = 1.0f;
    glm::vec3 m_boundsCenter{0.0f};
    // Framebuffer size in device pixels, each at least 1.
    QSize framebufferSize() const;
    // Middle-button drags: pan, or orbit with Shift.
    bool m_panning = false;
    bool m_rotating = false;
    bool m_orbitMode = true;
    bool m_shiftHeld = false;
    // Open hand while Shift is held (a middle drag will orbit), else the arrow.
    void showIdleCursor();
    void shiftKeyEvent(QKeyEvent *event, bool pressed);
    glm::quat m_orientation{1.0f, 0.0f, 0.0f, 0.0f};
    int m_playState = PreviewPlayState;
    float m_machiningProgress = 0.0f;
    bool m_renderingPaused = false;
    // Given to each viewer a load brings, as to the one shown.
    bool m_timelineEnabled = false;
    float m_defaultFeed = 0.0f;
    float m_rotaryFeed = 0.0f;
    void applyEstimateSettings();
    // The turn a text load keeps until its view is shown (after the upload without a context).
    struct TextView
    {
        float yaw;
        float pitch;
    };
    std::optional<TextView> m_textView;
    void applyTextView();
};

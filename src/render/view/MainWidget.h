#pragma once

#include <QBasicTimer>
#include <QOpenGLWidget>

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Application;
class Mesh;
class Scene;
struct ImDrawData;

// The Qt GL widget of the 3D work area: creates the render application in
// its GL initialisation, draws on demand - after input, a scene edit, a
// resize, and while the picture moves by itself - at a pace that follows use
// (20 ms in use, 250 ms while a simulation runs, 1000 ms otherwise, none
// while paused), forwards mouse, wheel and key input and draws the Dear ImGui
// overlay after each frame. With nothing changing it draws nothing. GUI thread.
class MainWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    // The scene is the work area's; null lets the application own one.
    MainWidget(QWidget *parent, float pixelRatio, Scene *scene = nullptr);
    ~MainWidget() override;

    void setPaused(bool paused);
    bool isPaused() const { return paused; }
    // The screen's device pixel ratio after the window moved to another screen: the frame
    // buffers are sized again for it.
    void setPixelRatio(float ratio);
    float currentPixelRatio() const { return pixelRatio; }
    void requestDiagnosticSnapshot();
    // Fits the stock and every model into the view from the home direction.
    void fitAll();
    // Fits every model into the view, from above (a loaded project), and draws it.
    void frameModels();
    // The same with the stock: where the models lie against it.
    void frameStockAndModels();
    // The tooltip of the view cube's home button (which fits all).
    void setHomeButtonToolTip(const QString &text) { homeButtonToolTip = text; }
    // Chooses the pace of the frames and runs the timer only while frames are wanted.
    void rescheduleRepaint(bool force);
    int repaintIntervalMs() const { return repaintInterval; }
    // Draws a frame soon, followed by a few more until the hover pick has caught up.
    void requestFrame();
    // Frames drawn so far, and whether one is on its way.
    int framesDrawn() const { return drawnFrames; }
    bool frameScheduled() const { return framePending || repaintTimer.isActive(); }
    Application *app() const { return application.get(); }
    // Moves the view onto another scene (with the context current).
    void setScene(Scene *scene);
    // Called once the application exists (the first GL initialisation).
    std::function<void()> applicationReady;
    // The frame clock in seconds, the overlay's running time unless replaced
    // (tests).
    std::function<double()> frameClock;
    // Whether the window counts as active and the cursor as over the view;
    // Qt's answers unless replaced (there is no window manager under Xvfb).
    std::function<bool()> windowActive;
    std::function<bool()> cursorOver;

signals:
    void updatestatusbar(QString strStatus);
    void updateSelectAxisId();
    void updateTransformState(int operation);
    void updateuistatus();
    void sendData_drill3D(std::vector<Mesh *> meshes, glm::mat4 model_world_transform1);
    void sendData_contour3D(std::vector<Mesh *> meshes, glm::mat4 model_world_transform1);
    void sendData_chamfer3D(std::vector<Mesh *> meshes, glm::mat4 model_world_transform1);
    void sendData_thread3D(std::vector<Mesh *> meshes, glm::mat4 model_world_transform1);
    void update_left_button_mode();
    void update_zoom_cursor(int value);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void refreshModifiers();
    int buttonCode(Qt::MouseButton button) const;
    // The start shared by press and release; false when the view leaves the
    // button alone (the right one) or has no application.
    bool beginButtonEvent(QMouseEvent *event);
    bool isCursorOverView() const;
    // The "[ImGuiDiagnostic]" lines of the overlay frame just drawn.
    void writeDiagnosticSnapshot(const ImDrawData *drawData);

    float pixelRatio = 1.0f;
    QBasicTimer repaintTimer;
    int repaintInterval = 0;
    bool paused = false;
    bool resetFrameClock = true;
    bool diagnosticSnapshotRequested = false;
    bool framePending = false;
    int drawnFrames = 0;
    // Frames still to draw after the last request, while the hover pick settles.
    int followUpFrames = 0;
    bool emptyDrawDataLogged = false;
    std::int64_t projectId = 0;
    double lastFrameTime = 0.0;
    QPointF pressPosition;
    // A right-button drag orbits; a right click without one opens the context menu on release.
    bool rightDown = false;
    bool rightOrbiting = false;
    bool sendingContextMenu = false;
    QPoint rightPress;
    QString homeButtonToolTip;
    Scene *sharedScene = nullptr;
    std::unique_ptr<Application> application;
};

#pragma once

#include <QObject>
#include <QOpenGLExtraFunctions>
#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <memory>

class QKeyEvent;
class QMouseEvent;
class QOpenGLContext;
class QWheelEvent;
struct ImDrawData;
struct ImGuiContext;
struct ImGuiIO;

namespace QtImGui {

class WindowWrapper;

// The queried state of one vertex attribute of the bound vertex array, as
// OpenGL reports it.
struct VertexAttribState
{
    GLint enabled = 0;
    GLint buffer = 0;
    GLint size = 0;
    GLint type = 0;
    GLint normalized = 0;
    GLint stride = 0;
    GLint divisor = 0;
};

// Draws Dear ImGui's draw data over the 3D view with OpenGL 3.3 core and
// feeds Dear ImGui the input of one Qt window. Every drawing call restores the
// GL state it changed. GUI thread only; binding, frame start and drawing need
// the view's context current.
class ImGuiRenderer : public QObject, public QOpenGLExtraFunctions
{
    Q_OBJECT

public:
    ImGuiRenderer();
    ~ImGuiRenderer() override;
    ImGuiRenderer(const ImGuiRenderer &) = delete;
    ImGuiRenderer &operator=(const ImGuiRenderer &) = delete;

    // The process-wide renderer the 3D view uses; made on first use, never
    // destroyed.
    static ImGuiRenderer *instance();
    // True for the process-wide renderer; never makes it.
    static bool isInstance(const ImGuiRenderer *renderer);

    // Binds the renderer to a window and takes ownership of the wrapper
    // (the previous one is deleted). Makes a fresh Dear ImGui context.
    void initialize(WindowWrapper *window);
    // Starts a Dear ImGui frame: display size, time step, mouse and cursor.
    void newFrame();
    // Draws the draw data of the frame ImGui::Render finished, if any.
    void render();
    bool createDeviceObjects();
    bool createFontsTexture();
    void renderDrawList(ImDrawData *drawData);
    // One "[ImGuiDiagnostic][backend-state]" line for the stage (null:
    // "unknown") on the diagnostic stream.
    void logBackendState(const char *stage);

    // Never consumes an event.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onMousePressedChange(QMouseEvent *event);
    void onWheel(QWheelEvent *event);
    void onKeyPressRelease(QKeyEvent *event);
    void updateCursorShape(const ImGuiIO &io);
    void updateMousePosRequest(const ImGuiIO &io);

    ImGuiContext *imguiContext() const { return context; }
    WindowWrapper *boundWindow() const { return window.get(); }

    // The GL names the renderer draws with; 0 until a frame start made them.
    struct DeviceObjects
    {
        GLuint shader = 0;
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint elements = 0;
        GLuint fontTexture = 0;
    };
    DeviceObjects deviceObjects() const;

    // Wall-clock milliseconds since 1970, the frame time step's source;
    // tests put in a clock of their own.
    std::function<qint64()> clockMs;

private:
    friend class QWindowWrapper;
    // Forgets the wrapper without deleting it (it is being deleted).
    void releaseWindow(WindowWrapper *wrapper);
    // Builds the current context's font atlas and uploads it into fontTexture.
    void uploadFontAtlas();
    void setupRenderState(int framebufferWidth, int framebufferHeight, float displayWidth,
                          float displayHeight);
    VertexAttribState queryAttrib(GLint location);

    std::unique_ptr<WindowWrapper> window;
    double lastFrameTime = 0.0;
    bool mousePressed[3] = {false, false, false};
    float mouseWheel = 0.0f;
    float mouseWheelH = 0.0f;
    GLuint fontTexture = 0;
    GLuint shader = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLint attribLocationTex = 0;
    GLint attribLocationProjMtx = 0;
    GLint attribLocationPosition = 0;
    GLint attribLocationUV = 0;
    GLint attribLocationColor = 0;
    GLuint vbo = 0;
    GLuint vao = 0;
    GLuint elements = 0;
    bool resourceInvalidLogged = false;
    bool layoutRepairLogged = false;
    ImGuiContext *context = nullptr;
    // The GL context the names above belong to.
    QPointer<QOpenGLContext> objectsContext;
};

} // namespace QtImGui

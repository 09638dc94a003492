// The Qt side of the renderer: binding a window, turning its events into
// Dear ImGui input and starting frames.
#include "internal/ImGuiRenderer.h"

#include "internal/QWindowWrapper.h"
#include "internal/WindowWrapper.h"

#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <imgui.h>

#include <utility>

namespace QtImGui {

namespace {

// Qt keys and the Dear ImGui key indices they drive; KeysDown is indexed by
// the ImGui index itself.
const std::pair<int, int> kKeyMap[] = {
    {Qt::Key_Tab, ImGuiKey_Tab},
    {Qt::Key_Left, ImGuiKey_LeftArrow},
    {Qt::Key_Right, ImGuiKey_RightArrow},
    {Qt::Key_Up, ImGuiKey_UpArrow},
    {Qt::Key_Down, ImGuiKey_DownArrow},
    {Qt::Key_PageUp, ImGuiKey_PageUp},
    {Qt::Key_PageDown, ImGuiKey_PageDown},
    {Qt::Key_Home, ImGuiKey_Home},
    {Qt::Key_End, ImGuiKey_End},
    {Qt::Key_Insert, ImGuiKey_Insert},
    {Qt::Key_Delete, ImGuiKey_Delete},
    {Qt::Key_Backspace, ImGuiKey_Backspace},
    {Qt::Key_Space, ImGuiKey_Space},
    {Qt::Key_Enter, ImGuiKey_Enter},
    {Qt::Key_Return, ImGuiKey_Enter},
    {Qt::Key_Escape, ImGuiKey_Escape},
    {Qt::Key_A, ImGuiKey_A},
    {Qt::Key_C, ImGuiKey_C},
    {Qt::Key_V, ImGuiKey_V},
    {Qt::Key_X, ImGuiKey_X},
    {Qt::Key_Y, ImGuiKey_Y},
    {Qt::Key_Z, ImGuiKey_Z},
};

const std::pair<ImGuiMouseCursor, Qt::CursorShape> kCursorMap[] = {
    {ImGuiMouseCursor_Arrow, Qt::ArrowCursor},
    {ImGuiMouseCursor_TextInput, Qt::IBeamCursor},
    {ImGuiMouseCursor_ResizeAll, Qt::SizeAllCursor},
    {ImGuiMouseCursor_ResizeNS, Qt::SizeVerCursor},
    {ImGuiMouseCursor_ResizeEW, Qt::SizeHorCursor},
    {ImGuiMouseCursor_ResizeNESW, Qt::SizeBDiagCursor},
    {ImGuiMouseCursor_ResizeNWSE, Qt::SizeFDiagCursor},
    {ImGuiMouseCursor_Hand, Qt::PointingHandCursor},
    {ImGuiMouseCursor_NotAllowed, Qt::ForbiddenCursor},
};

// The last clipboard text handed to Dear ImGui; valid until the next get.
QByteArray g_clipboardText;

const char *getClipboardText(void *)
{
    g_clipboardText = QGuiApplication::clipboard()->text().toUtf8();
    return g_clipboardText.constData();
}

void setClipboardText(void *, const char *text)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

} // namespace

void ImGuiRenderer::initialize(WindowWrapper *wrapper)
{
    if (wrapper != window.get()) {
        std::unique_ptr<WindowWrapper> previous = std::move(window);
        window.reset(wrapper);
        // Deleted here, so it must not destroy this renderer in turn.
        if (auto *owned = dynamic_cast<QWindowWrapper *>(previous.get()))
            owned->detachRenderer();
    }

    QOpenGLContext *gl = QOpenGLContext::currentContext();
    if (gl) {
        initializeOpenGLFunctions();
        // The names were made in another GL context (the view's context was
        // recreated); none of them means anything here, so make them anew.
        if (fontTexture != 0 && objectsContext != gl) {
            fontTexture = shader = vertexShader = fragmentShader = 0;
            vbo = vao = elements = 0;
        }
    }

    // One context per binding; the previous one is ours alone.
    if (context)
        ImGui::DestroyContext(context);
    context = ImGui::CreateContext();
    resourceInvalidLogged = false;
    layoutRepairLogged = false;
    ImGui::SetCurrentContext(context);

    ImGuiIO &io = ImGui::GetIO();
    // Dear ImGui would otherwise save window layouts and logs into whatever
    // folder the program was started from.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.BackendFlags |= ImGuiBackendFlags_HasSetMousePos;
    io.BackendPlatformName = "qtimgui";
    for (const auto &[qtKey, imguiKey] : kKeyMap)
        io.KeyMap[imguiKey] = imguiKey;
    io.GetClipboardTextFn = getClipboardText;
    io.SetClipboardTextFn = setClipboardText;

    window->installEventFilter(this);
}

bool ImGuiRenderer::eventFilter(QObject *watched, QEvent *event)
{
    if (!window || !context || watched != window->object())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        onMousePressedChange(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::Wheel:
        onWheel(static_cast<QWheelEvent *>(event));
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        onKeyPressRelease(static_cast<QKeyEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}

void ImGuiRenderer::onMousePressedChange(QMouseEvent *event)
{
    const Qt::MouseButtons buttons = event->buttons();
    mousePressed[0] = buttons.testFlag(Qt::LeftButton);
    mousePressed[1] = buttons.testFlag(Qt::RightButton);
    mousePressed[2] = buttons.testFlag(Qt::MiddleButton);
}

void ImGuiRenderer::onWheel(QWheelEvent *event)
{
    ImGui::SetCurrentContext(context);
    const QPoint pixel = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // The line height is 0 until the context's first frame; a pixel delta
    // would then give an infinite step, so such an event counts by its angle.
    const float lineHeight = ImGui::GetTextLineHeight();
    if (pixel.x() != 0 && lineHeight > 0.0f)
        mouseWheelH += static_cast<float>(pixel.x()) / lineHeight;
    else
        mouseWheelH += static_cast<float>(angle.x() / 120);
    if (pixel.y() != 0 && lineHeight > 0.0f)
        mouseWheel += static_cast<float>(pixel.y()) / (5.0f * lineHeight);
    else
        mouseWheel += static_cast<float>(angle.y() / 120);
}

void ImGuiRenderer::onKeyPressRelease(QKeyEvent *event)
{
    ImGui::SetCurrentContext(context);
    ImGuiIO &io = ImGui::GetIO();
    const bool pressed = event->type() == QEvent::KeyPress;
    for (const auto &[qtKey, imguiKey] : kKeyMap) {
        if (qtKey == event->key()) {
            io.KeysDown[imguiKey] = pressed;
            break;
        }
    }
    const QString text = event->text();
    if (pressed && text.size() == 1)
        io.AddInputCharacter(text.at(0).unicode());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    io.KeyCtrl = modifiers.testFlag(Qt::ControlModifier);
    io.KeyShift = modifiers.testFlag(Qt::ShiftModifier);
    io.KeyAlt = modifiers.testFlag(Qt::AltModifier);
    io.KeySuper = modifiers.testFlag(Qt::MetaModifier);
}

void ImGuiRenderer::updateCursorShape(const ImGuiIO &io)
{
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)
        return;
    const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    if (io.MouseDrawCursor || cursor == ImGuiMouseCursor_None) {
        window->setCursorShape(Qt::BlankCursor);
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    for (const auto &[imguiCursor, qtShape] : kCursorMap) {
        if (imguiCursor == cursor) {
            shape = qtShape;
            break;
        }
    }
    window->setCursorShape(shape);
}

void ImGuiRenderer::updateMousePosRequest(const ImGuiIO &io)
{
    if (io.WantSetMousePos)
        window->setCursorPos(
            QPoint(static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y)));
}

void ImGuiRenderer::newFrame()
{
    // Never bound: no window and no context to start a frame in.
    if (!context || !window)
        return;
    ImGui::SetCurrentContext(context);
    ImGuiIO &io = ImGui::GetIO();
    if (fontTexture == 0) {
        createDeviceObjects();
    } else if (!io.Fonts->IsBuilt() || !io.Fonts->TexID) {
        // A later binding's fresh context: its atlas is not built yet and our
        // texture holds the previous context's; upload this one in its place.
        if (glIsTexture(fontTexture))
            uploadFontAtlas();
        else
            io.Fonts->Build();
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<quintptr>(fontTexture)));
    }

    const QSize size = window->size();
    io.DisplaySize = ImVec2(static_cast<float>(size.width()), static_cast<float>(size.height()));
    const auto scale = static_cast<float>(window->devicePixelRatio());
    io.DisplayFramebufferScale = ImVec2(scale, scale);

    const double now = static_cast<double>(clockMs()) / 1000.0;
    double step = lastFrameTime > 0.0 ? now - lastFrameTime : 1.0 / 60.0;
    if (step <= 0.0)
        step = 1.0 / 30.0;
    io.DeltaTime = static_cast<float>(step);
    lastFrameTime = now;

    updateMousePosRequest(io);
    if (window->isActive()) {
        const QPoint pos = window->mapFromGlobal(QCursor::pos());
        io.MousePos = ImVec2(static_cast<float>(pos.x()), static_cast<float>(pos.y()));
    } else {
        io.MousePos = ImVec2(-1.0f, -1.0f);
    }
    for (int i = 0; i < 3; ++i)
        io.MouseDown[i] = mousePressed[i];
    io.MouseWheel = mouseWheel;
    io.MouseWheelH = mouseWheelH;
    mouseWheel = 0.0f;
    mouseWheelH = 0.0f;
    updateCursorShape(io);
    ImGui::NewFrame();
}

} // namespace QtImGui

/*
 * Gives overlay tests real pixels to check: SetUp() makes the GL context, then the framebuffer,
 * then the renderer, because each needs the one before. A test calls frame() to send one ImGui
 * frame through the renderer, reads the result with image() and compares it by colorDistance().
 * What the bridge reports meanwhile collects in `log`, which logLines() splits and countLines()
 * searches. TearDown() releases the GL objects while their context is current.
 */
#include "OverlayGlFixture.h"

#include <diagnostics/internal/ImGuiRenderer.h>
#include <diagnostics/QtImGui.h>

#include <support/Gui.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <imgui.h>

#include <algorithm>
#include <cstdlib>

OverlayGlTest::OverlayGlTest() = default;
OverlayGlTest::~OverlayGlTest() = default;

void OverlayGlTest::SetUp()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    // An empty string means the context is current. Otherwise the skip leaves SetUp() here, and
    // googletest still calls TearDown(), with `target` and `renderer` null.
    const QString unavailable = fenrik::test::makeOffscreenGlCurrent(format, context, surface);
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    target = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize);
    target->bind();
    // A context's initial viewport follows its first surface, not this framebuffer, so it is set
    // by hand.
    gl().glViewport(0, 0, kSize, kSize);
    clear(Qt::black);

    // Set before the renderer exists, so that lines written while it is constructed and bound are
    // caught too.
    QtImGui::setDiagnosticStream(&log);
    renderer = std::make_unique<QtImGui::ImGuiRenderer>();
    // Reads `nowMs` at each call, so a test moves time by assigning to it.
    renderer->clockMs = [this] { return nowMs; };
    window = bindNewWindow();
}

void OverlayGlTest::TearDown()
{
    // A test may have made another context current, and deleting the renderer's and framebuffer's
    // GL objects needs this one.
    if (context && surface && surface->isValid())
        context->makeCurrent(surface.get());
    renderer.reset();
    // `log` dies with the fixture, so the bridge must let go of it here, but after the renderer
    // has written its last lines.
    QtImGui::setDiagnosticStream(nullptr);
    target.reset();
    if (context)
        context->doneCurrent();
}

FakeWindow *OverlayGlTest::bindNewWindow()
{
    auto *fake = new FakeWindow;
    renderer->initialize(fake);
    return fake;
}

void OverlayGlTest::frame(const std::function<void()> &draw)
{
    renderer->newFrame();
    if (draw)
        draw();
    ImGui::Render();
    renderer->render();
}

void OverlayGlTest::drawPlainWindow(const char *name, float x, float y, float w, float h,
                                    const QColor &color)
{
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(static_cast<float>(color.redF()),
                                                    static_cast<float>(color.greenF()),
                                                    static_cast<float>(color.blueF()), 1.0f));
    // Without a border the fill reaches the window's edge pixels.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

void OverlayGlTest::clear(const QColor &color)
{
    auto &f = gl();
    f.glClearColor(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                   static_cast<float>(color.blueF()), 1.0f);
    f.glClear(GL_COLOR_BUFFER_BIT);
}

QImage OverlayGlTest::image() const
{
    return target->toImage();
}

QOpenGLExtraFunctions &OverlayGlTest::gl() const
{
    return *context->extraFunctions();
}

std::vector<std::string> OverlayGlTest::logLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(log.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int OverlayGlTest::countLines(const std::string &text) const
{
    const std::vector<std::string> lines = logLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string &l) {
        return l.find(text) != std::string::npos;
    }));
}

int colorDistance(const QColor &a, const QColor &b)
{
    // Alpha is ignored. (250, 10, 10) against (255, 10, 40) differs by 5, 0 and 30, which gives
    // 30.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

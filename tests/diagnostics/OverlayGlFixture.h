#pragma once

#include <diagnostics/internal/WindowWrapper.h>

#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLExtraFunctions;
class QOpenGLFramebufferObject;

namespace QtImGui {
class ImGuiRenderer;
}

// A window that records what the bridge asks of it; its events go to
// `target`.
class FakeWindow : public QtImGui::WindowWrapper
{
public:
    void installEventFilter(QObject *object) override { target.installEventFilter(object); }
    QSize size() const override { return logicalSize; }
    qreal devicePixelRatio() const override { return ratio; }
    bool isActive() const override { return active; }
    QPoint mapFromGlobal(const QPoint &point) const override { return point - origin; }
    QObject *object() override { return &target; }
    void setCursorShape(Qt::CursorShape shape) override { shapes.push_back(shape); }
    void setCursorPos(const QPoint &point) override { cursorMoves.push_back(point); }

    QObject target;
    QSize logicalSize{256, 256};
    qreal ratio = 1.0;
    bool active = true;
    // Global position of the window's top left corner.
    QPoint origin{0, 0};
    std::vector<Qt::CursorShape> shapes;
    std::vector<QPoint> cursorMoves;
};

// A GL 3.3 core context current on an offscreen surface with a kSize x kSize
// colour target bound, and a renderer of its own bound to a FakeWindow, its
// clock at `nowMs` and its diagnostic lines going to `log`. Skips the test
// without GL (run under xvfb-run).
class OverlayGlTest : public ::testing::Test
{
protected:
    OverlayGlTest();
    ~OverlayGlTest() override;

    static constexpr int kSize = 256;

    void SetUp() override;
    void TearDown() override;

    // Binds the renderer to a new FakeWindow (the renderer owns it).
    FakeWindow *bindNewWindow();
    // One overlay frame: frame start, `draw`, ImGui::Render and the drawing.
    void frame(const std::function<void()> &draw = {});
    // A window of one colour at (x, y), w x h logical pixels.
    static void drawPlainWindow(const char *name, float x, float y, float w, float h,
                                const QColor &color);
    // Clears the target to the colour.
    void clear(const QColor &color);
    QImage image() const;
    QOpenGLExtraFunctions &gl() const;
    // The diagnostic lines written so far.
    std::vector<std::string> logLines() const;
    // How many of them contain `text`.
    int countLines(const std::string &text) const;

    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLFramebufferObject> target;
    std::unique_ptr<QtImGui::ImGuiRenderer> renderer;
    FakeWindow *window = nullptr;
    qint64 nowMs = 1700000000000;
    std::ostringstream log;
};

// The largest channel difference of two colours.
int colorDistance(const QColor &a, const QColor &b);

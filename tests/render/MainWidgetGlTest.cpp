#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/core/Camera.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/Command.h>
#include <render/scene/commands/CommandStack.h>

#include <support/Wait.h>
#include <diagnostics/QtImGui.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLDebugLogger>
#include <QSurfaceFormat>
#include <QWindow>

#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The GL widget on screen; frames are driven by grabs and the repaint
// timer's choice is read, never waited for.
class MainWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QtImGui::setDiagnosticStream(&diagnostics);
        widget = std::make_unique<MainWidget>(nullptr, 1.0f);
        widget->windowActive = [this] { return active; };
        widget->cursorOver = [this] { return over; };
        widget->frameClock = [this] { return clock; };
        // The overlay's context is current once the view is set up; no
        // imgui.ini beside the test program.
        widget->applicationReady = [] { ImGui::GetIO().IniFilename = nullptr; };
        // Whatever a frame puts into the overlay: the status text is sent
        // between the overlay frame's start and its end.
        QObject::connect(widget.get(), &MainWidget::updatestatusbar, widget.get(), [this] {
            if (overlay)
                overlay();
        });
        // A debug context, so GL errors reach the KHR_debug log.
        QSurfaceFormat format = widget->format();
        format.setOption(QSurfaceFormat::DebugContext);
        widget->setFormat(format);
        widget->resize(320, 240);
        widget->show();
        widget->grabFramebuffer();
        if (!widget->app())
            GTEST_SKIP() << "no GL context (run under xvfb-run)";
    }

    void TearDown() override
    {
        widget.reset();
        QtImGui::setDiagnosticStream(nullptr);
    }

    // The snapshot lines written so far (not the backend-state lines).
    std::vector<std::string> snapshots() const
    {
        std::vector<std::string> lines;
        std::istringstream in(diagnostics.str());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("[ImGuiDiagnostic][project=", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Over the view cube, the last thing the frame draws.
    static void drawRedWindow()
    {
        ImGui::SetNextWindowPos(ImVec2(200, 100));
        ImGui::SetNextWindowSize(ImVec2(100, 80));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(1, 0, 0, 1));
        ImGui::Begin("probe", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::End();
        ImGui::PopStyleColor();
    }

    void press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(10, 10), button, button, modifiers);
        QApplication::sendEvent(widget.get(), &event);
    }

    bool active = true;
    bool over = false;
    double clock = 100.0;
    std::function<void()> overlay;
    std::ostringstream diagnostics;
    std::unique_ptr<MainWidget> widget;
};

// A command that changes nothing; the stack's record of it is the edit.
class NoOpCommand : public Command
{
public:
    void redo() override {}
    void undo() override {}
};

// The work area idled at three times the start page's processor time: its view redrew 50 times
// a second while the cursor rested on it, and once a second otherwise, with nothing changing.
// It draws on demand: nothing while nothing changes, a frame after an edit or an input.
TEST_F(MainWidgetTest, DrawsNothingWhileNothingChangesAndAFrameAfterAnEdit)
{
    // The window system's first paint of the shown window is its own, not the view's.
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }));
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (bool cursorOnTheView : {true, false}) {
        SCOPED_TRACE(cursorOnTheView ? "cursor on the view" : "cursor elsewhere");
        over = cursorOnTheView;
        widget->rescheduleRepaint(true);
        // The frames a start or an input asks for, until the hover pick has answered.
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return !widget->frameScheduled(); }, 20000))
            << "the view keeps drawing";
        const int idle = widget->framesDrawn();
        for (int turn = 0; turn < 200; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        EXPECT_EQ(widget->framesDrawn(), idle);
        EXPECT_FALSE(widget->frameScheduled());

        // An edit through the scene's command stack, then its undo: a frame each.
        Scene *scene = widget->app()->scene;
        CommandStack *stack = scene->commandStack ? scene->commandStack : CommandStack::instance();
        for (const auto &edit : std::vector<std::function<void()>>{
                 [&] { stack->push(std::make_unique<NoOpCommand>()); }, [&] { stack->undo(); }}) {
            const int before = widget->framesDrawn();
            edit();
            EXPECT_TRUE(widget->frameScheduled());
            ASSERT_TRUE(fenrik::test::waitUntil([&] { return widget->framesDrawn() > before; }));
            ASSERT_TRUE(fenrik::test::waitUntil([&] { return !widget->frameScheduled(); }, 20000));
        }
        // The camera turned, as a load or a Fit All turns it: the hover pick answered for the
        // old camera, so the view draws on until it answers again; with the cursor elsewhere
        // there is no hover to catch up with, and one frame is all.
        {
            Camera &camera = *widget->app()->camera;
            camera.eye += glm::vec3(5.0f, -3.0f, 2.0f);
            const int before = widget->framesDrawn();
            widget->requestFrame();
            ASSERT_TRUE(fenrik::test::waitUntil([&] { return !widget->frameScheduled(); }, 20000));
            if (cursorOnTheView)
                EXPECT_GT(widget->framesDrawn(), before + 1);
            else
                EXPECT_EQ(widget->framesDrawn(), before + 1);
        }

        // A mouse move over the view draws until the hover has caught up, then stops.
        const int beforeMove = widget->framesDrawn();
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &move);
        EXPECT_TRUE(widget->frameScheduled());
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return !widget->frameScheduled(); }, 20000));
        EXPECT_GT(widget->framesDrawn(), beforeMove);
        EXPECT_LE(widget->framesDrawn(), beforeMove + 9);
    }
}

TEST_F(MainWidgetTest, RepaintIntervalFollowsUse)
{
    over = true;
    widget->rescheduleRepaint(false);
    EXPECT_EQ(widget->repaintIntervalMs(), 20);
    over = false;
    widget->rescheduleRepaint(false);
    EXPECT_EQ(widget->repaintIntervalMs(), 1000);
    // An inactive window stays slow wherever the cursor is.
    active = false;
    over = true;
    widget->rescheduleRepaint(false);
    EXPECT_EQ(widget->repaintIntervalMs(), 1000);
    widget->setPaused(true);
    EXPECT_EQ(widget->repaintIntervalMs(), 0);
    widget->rescheduleRepaint(true);
    EXPECT_EQ(widget->repaintIntervalMs(), 0);
}

TEST_F(MainWidgetTest, FirstFrameAfterResumingHasNoElapsedTime)
{
    widget->grabFramebuffer();
    const float before = widget->app()->camera->elapsed;
    widget->setPaused(true);
    clock += 30.0;
    widget->setPaused(false);
    widget->grabFramebuffer();
    EXPECT_FLOAT_EQ(widget->app()->camera->elapsed, before);
    clock += 0.5;
    widget->grabFramebuffer();
    EXPECT_NEAR(widget->app()->camera->elapsed, before + 0.5f, 1e-4);
}

TEST_F(MainWidgetTest, TwoModifiersSetNoFlagAndTheRightButtonIsNotForwarded)
{
    Application *app = widget->app();
    press(Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(app->shiftOnly);
    EXPECT_FALSE(app->controlOnly);
    EXPECT_FALSE(app->altOnly);
    app->mousePosition = glm::vec2(-1.0f);
    press(Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(app->mousePosition, glm::vec2(-1.0f));
}

TEST_F(MainWidgetTest, ResizingToNothingAndBackDrawsWithoutGlError)
{
    widget->makeCurrent();
    QOpenGLDebugLogger logger;
    const bool logging = logger.initialize();
    RecordProperty("khr_debug", logging ? "on" : "off");
    if (logging) {
        logger.enableMessages(QOpenGLDebugMessage::AnySource, QOpenGLDebugMessage::AnyType,
                              QOpenGLDebugMessage::AnySeverity);
        logger.startLogging(QOpenGLDebugLogger::SynchronousLogging);
    }
    widget->doneCurrent();
    widget->resize(0, 0);
    widget->grabFramebuffer();
    widget->resize(320, 240);
    const QImage image = widget->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    const QColor corner = image.pixelColor(2, 2);
    // The view's light grey background.
    EXPECT_NEAR(corner.red(), 232, 3);
    EXPECT_NEAR(corner.blue(), 235, 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(std::isfinite(widget->app()->camera->projectionMatrix()[i][j]));
    if (!logging)
        GTEST_SKIP() << "no KHR_debug on this context; the frames above still ran";
    widget->makeCurrent();
    for (const QOpenGLDebugMessage &m : logger.loggedMessages())
        EXPECT_NE(m.type(), QOpenGLDebugMessage::ErrorType) << m.message().toStdString();
    logger.stopLogging();
    widget->doneCurrent();
}

TEST_F(MainWidgetTest, OverlayWindowIsDrawnOverTheView)
{
    overlay = drawRedWindow;
    const QImage bare = widget->grabFramebuffer();
    overlay = drawRedWindow;
    const QImage image = widget->grabFramebuffer();
    image.save(QCoreApplication::applicationDirPath() + "/mainwidget_overlay.png");
    // The cube is there without the overlay, and hidden under it.
    EXPECT_GT(std::abs(bare.pixelColor(250, 140).red() - 232), 10);
    const QColor inside = image.pixelColor(250, 140);
    EXPECT_GT(inside.red(), 250);
    EXPECT_LT(inside.green(), 5);
    EXPECT_LT(inside.blue(), 5);
    // The view's light grey background beside it.
    EXPECT_NEAR(image.pixelColor(100, 200).red(), 232, 3);
    EXPECT_NEAR(image.pixelColor(20, 85).blue(), 235, 3);
}

TEST_F(MainWidgetTest, SnapshotReportsTheOverlaysDrawData)
{
    overlay = drawRedWindow;
    widget->requestDiagnosticSnapshot();
    widget->grabFramebuffer();
    const ImDrawData *drawData = ImGui::GetDrawData();
    ASSERT_NE(drawData, nullptr);
    ASSERT_GT(drawData->TotalVtxCount, 0);
    ASSERT_EQ(snapshots().size(), 2u);
    std::ostringstream expected;
    expected << "[ImGuiDiagnostic][project=1 displaySize=320x240 framebufferScale=1x1 cmdLists="
             << drawData->CmdListsCount << " totalVertices=" << drawData->TotalVtxCount
             << " totalIndices=" << drawData->TotalIdxCount << " context=";
    const std::string line = snapshots()[1];
    EXPECT_EQ(line.rfind(expected.str(), 0), 0u) << line;
    const std::string framebuffer = std::to_string(widget->defaultFramebufferObject());
    EXPECT_NE(line.find(" drawFramebuffer=" + framebuffer + " defaultFramebuffer=" + framebuffer +
                        " viewport=[0,0,320,240]"),
              std::string::npos)
        << line;
    const std::string text = diagnostics.str();
    EXPECT_EQ(text.find("gl-error-after-render"), std::string::npos) << text;
    EXPECT_EQ(text.find("resource-invalid"), std::string::npos) << text;
    // Each snapshot ends with the renderer's own line.
    const size_t after =
        text.find("[ImGuiDiagnostic][backend-state] stage=after-render context=", text.find(line));
    EXPECT_NE(after, std::string::npos) << text;
}

TEST_F(MainWidgetTest, EmptyOverlaySnapshotIsWrittenOnceAndRequestsWriteAgain)
{
    // The first frame (in SetUp) drew an empty overlay.
    ASSERT_EQ(snapshots().size(), 1u);
    EXPECT_EQ(snapshots()[0].rfind("[ImGuiDiagnostic][project=0 displaySize=320x240 "
                                   "framebufferScale=1x1 cmdLists=0 totalVertices=0 "
                                   "totalIndices=0 context=",
                                   0),
              0u)
        << snapshots()[0];
    widget->grabFramebuffer();
    widget->grabFramebuffer();
    EXPECT_EQ(snapshots().size(), 1u);
    widget->requestDiagnosticSnapshot();
    widget->grabFramebuffer();
    widget->grabFramebuffer();
    ASSERT_EQ(snapshots().size(), 2u);
    EXPECT_EQ(snapshots()[1].rfind("[ImGuiDiagnostic][project=1 ", 0), 0u);
    widget->requestDiagnosticSnapshot();
    widget->grabFramebuffer();
    EXPECT_EQ(snapshots().size(), 3u);
}

// A project opened or restored before the work area was first shown: its view is made on a
// scene that already holds the models, and used to start looking at the origin, the models off
// the screen.
TEST(MainWidgetOnALoadedScene, StartsWithTheModelsInSight)
{
    Scene scene;
    scene.currentAxisNodeUuid =
        scene.addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
    ASSERT_NE(scene.currentAxisNode(), nullptr);
    Mesh *part = scene.createCubeMesh(glm::vec3(650, 480, 10), 80, 60, 20);
    ASSERT_NE(part, nullptr);
    scene.currentAxisNode()->add(part);
    const Box3 box = scene.modelsBoundingBox();
    ASSERT_FALSE(box.isEmpty());

    auto widget = std::make_unique<MainWidget>(nullptr, 1.0f, &scene);
    widget->applicationReady = [] { ImGui::GetIO().IniFilename = nullptr; };
    widget->resize(320, 240);
    widget->show();
    widget->grabFramebuffer();
    if (!widget->app())
        GTEST_SKIP() << "no GL context (run under xvfb-run)";
    const Camera &camera = *widget->app()->camera;
    const glm::mat4 clipOf = camera.projectionMatrix() * camera.viewMatrix();
    for (const glm::vec3 &corner : box.corners()) {
        const glm::vec4 clip = clipOf * glm::vec4(corner, 1.0f);
        EXPECT_LE(std::fabs(clip.x / clip.w), 1.0f);
        EXPECT_LE(std::fabs(clip.y / clip.w), 1.0f);
    }
    EXPECT_GT(camera.eye.z, camera.target.z);
    widget.reset();
}

} // namespace

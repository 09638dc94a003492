#include <render/app/Application.h>
#include <render/app/MainWidget.h>
#include <render/core/Camera.h>

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLDebugLogger>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The GL widget on screen; frames are driven by grabs and the repaint
// timer's choice is read, never waited for.
class MainWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = std::make_unique<MainWidget>(nullptr, 1.0f);
        widget->windowActive = [this] { return active; };
        widget->cursorOver = [this] { return over; };
        widget->frameClock = [this] { return clock; };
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

    void press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(10, 10), button, button, modifiers);
        QApplication::sendEvent(widget.get(), &event);
    }

    bool active = true;
    bool over = false;
    double clock = 100.0;
    std::unique_ptr<MainWidget> widget;
};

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

} // namespace

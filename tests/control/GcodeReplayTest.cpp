// The preview's replay, without a picture: the replay clock is stepped by hand.
#include <control/GCodeGLWidget.h>
#include <gcode/reader/GcodeViewer.h>

#include <support/Wait.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>

namespace {

// One tool, 400 cutting lines after a short header: 404 lines in all.
QString writeProgram(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("replay.nc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = "G21 G90\nM6 T1\nG0 Z5\n";
    for (int i = 0; i < 400; ++i)
        text += "G1 X" + QByteArray::number(i % 50) + " Y" + QByteArray::number(i % 7) + " F600\n";
    file.write(text + "M30\n");
    return path;
}

class GcodeReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSignalSpy loaded(&view, &GCodeGLWidget::loadFinished);
        view.loadGCode(writeProgram(dir));
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return loaded.count() == 1; }));
        ASSERT_TRUE(loaded.at(0).at(0).toBool());
        lines = view.viewer()->totalLines();
        ASSERT_GT(lines, 400);
    }

    // Lines one step replays at speed factor 1.
    static double perStep()
    {
        return GCodeGLWidget::kReplayLinesPerSecond * GCodeGLWidget::kReplayTickMs / 1000.0;
    }

    QTemporaryDir dir;
    GCodeGLWidget view;
    int lines = 0;
};

TEST_F(GcodeReplay, AdvancesBySpeedKeepsItsPlaceAndStopsAtTheEnd)
{
    QSignalSpy state(&view, &GCodeGLWidget::sigPreviewStateChanged);
    QSignalSpy progress(&view, &GCodeGLWidget::sigPreviewProgressChanged);
    view.playPreview(true);
    ASSERT_EQ(state.count(), 1);
    EXPECT_TRUE(state.at(0).at(0).toBool());
    for (int i = 0; i < 25; ++i)
        view.advanceReplay();
    EXPECT_NEAR(view.replayFraction(), 25 * perStep() / lines, 1e-9);
    EXPECT_EQ(progress.count(), 25);

    // A faster speed keeps the replayed part and shortens what is left.
    const double before = view.replayFraction();
    view.setPlaySpeed(2.0);
    EXPECT_DOUBLE_EQ(view.replayFraction(), before);
    view.advanceReplay();
    EXPECT_NEAR(view.replayFraction(), before + 2 * perStep() / lines, 1e-9);

    // Paused, then a jump to the start: the replay resumes where it was.
    view.playPreview(false);
    EXPECT_FALSE(view.isPlaying());
    const double paused = view.replayFraction();
    view.setPlaybackIndex(0);
    view.playPreview(true);
    EXPECT_DOUBLE_EQ(view.replayFraction(), paused);

    // It ends by itself and says so; a new start begins again.
    state.clear();
    for (int i = 0; i < 1000 && view.isPlaying(); ++i)
        view.advanceReplay();
    EXPECT_FALSE(view.isPlaying());
    EXPECT_DOUBLE_EQ(view.replayFraction(), 1.0);
    ASSERT_EQ(state.count(), 1);
    EXPECT_FALSE(state.at(0).at(0).toBool());
    view.playPreview(true);
    EXPECT_DOUBLE_EQ(view.replayFraction(), 0.0);
}

TEST_F(GcodeReplay, ADragMovesTheReplayAndJobProgressStartsItOver)
{
    view.setDisplayProgress(0.5);
    view.playPreview(true);
    EXPECT_DOUBLE_EQ(view.replayFraction(), 0.5);
    view.playPreview(false);

    // A running job takes the view; the next replay starts from the first line.
    view.setMachiningLine(300);
    EXPECT_TRUE(view.showsJobProgress());
    view.playPreview(true);
    EXPECT_FALSE(view.showsJobProgress());
    EXPECT_DOUBLE_EQ(view.replayFraction(), 0.0);

    // Speeds that mean nothing are ignored; a new program starts unplayed.
    view.setPlaySpeed(0.0);
    view.setPlaySpeed(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(view.playSpeed(), 1.0);
    QSignalSpy loaded(&view, &GCodeGLWidget::loadFinished);
    view.loadGCode(writeProgram(dir));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_FALSE(view.isPlaying());
    EXPECT_DOUBLE_EQ(view.replayFraction(), 0.0);
}

// The two play states: job progress leaves the replay, the replay leaves job progress.
TEST_F(GcodeReplay, MachiningProgressAndReplayTakeTurns)
{
    QSignalSpy shown(&view, &GCodeGLWidget::machiningProgressChanged);
    view.playPreview(true);
    view.setMachiningProgress(0.25f);
    EXPECT_FALSE(view.isPlaying());
    EXPECT_EQ(view.playState(), GCodeGLWidget::MachiningPlayState);
    EXPECT_FLOAT_EQ(view.displayProgress(), 0.25f);
    const struct
    {
        float given, kept;
    } cases[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.5f, 0.5f}};
    for (const auto &k : cases) {
        view.setMachiningProgress(k.given);
        EXPECT_FLOAT_EQ(view.displayProgress(), k.kept);
        EXPECT_FLOAT_EQ(shown.last().at(0).toFloat(), k.kept);
    }
    // A line of the machine is progress too.
    view.setMachiningLine(lines / 2);
    EXPECT_NEAR(view.displayProgress(), 0.5, 1.0 / lines);

    view.setPlayState(GCodeGLWidget::PreviewPlayState);
    EXPECT_FALSE(view.showsJobProgress());
    EXPECT_FLOAT_EQ(view.displayProgress(), 0.0f);
    view.setMachiningProgress(0.75f);
    view.playPreview(true);
    EXPECT_EQ(view.playState(), GCodeGLWidget::PreviewPlayState);
    EXPECT_DOUBLE_EQ(view.replayFraction(), 0.0);
}

TEST_F(GcodeReplay, PausedRenderingFreezesTheReplay)
{
    view.playPreview(true);
    view.advanceReplay();
    const double at = view.replayFraction();
    view.setRenderingPaused(true);
    for (int i = 0; i < 10; ++i)
        view.advanceReplay();
    EXPECT_DOUBLE_EQ(view.replayFraction(), at);
    EXPECT_TRUE(view.isPlaying());
    view.setRenderingPaused(false);
    view.advanceReplay();
    EXPECT_GT(view.replayFraction(), at);
}

TEST_F(GcodeReplay, ProgramFactsComeFromTheLoadedProgram)
{
    EXPECT_EQ(view.totalLines(), lines);
    EXPECT_EQ(view.toolNumbers(), std::vector<int>({1}));
    EXPECT_FALSE(view.hasRotaryAxis());
    EXPECT_GT(view.estimatedMachiningSeconds(), 0.0f);
    EXPECT_TRUE(view.machiningTimeline().empty()) << "built only on request";
    view.setTimelineEnabled(true);
    const std::vector<int> timeline = view.machiningTimeline();
    ASSERT_FALSE(timeline.empty());
    EXPECT_NEAR(double(timeline.size()), view.estimatedMachiningSeconds(), 1.0);
    EXPECT_TRUE(std::is_sorted(timeline.begin(), timeline.end()));
    // Slower rotary moves make a four-axis program longer.
    ASSERT_TRUE(view.loadGcodeText(QStringLiteral("G21 G90\nM6 T2\nG1 X10 F600\nG1 A90\nG1 A180 X20\nM30\n")));
    EXPECT_TRUE(view.hasRotaryAxis());
    EXPECT_EQ(view.toolNumbers(), std::vector<int>({2}));
    EXPECT_FALSE(view.machiningTimeline().empty()) << "the setting outlives the load";
    const float quick = view.estimatedMachiningSeconds();
    view.setRotaryFeedRate(90);
    EXPECT_GT(view.estimatedMachiningSeconds(), quick);
    view.clearToolpath();
    EXPECT_EQ(view.totalLines(), 0);
    EXPECT_FALSE(view.hasRotaryAxis());
}

TEST_F(GcodeReplay, CameraKeepsItsLimits)
{
    view.resize(400, 300);
    view.resetView();
    for (int i = 0; i < 200; ++i)
        view.zoomBy(1.5f);
    EXPECT_FLOAT_EQ(view.zoom(), GCodeGLWidget::kMaxZoom);
    for (int i = 0; i < 400; ++i)
        view.zoomBy(0.5f);
    EXPECT_FLOAT_EQ(view.zoom(), GCodeGLWidget::kMinZoom);
    view.zoomBy(std::numeric_limits<float>::quiet_NaN());
    view.zoomBy(0.0f);
    EXPECT_FLOAT_EQ(view.zoom(), GCodeGLWidget::kMinZoom);
    view.orbit(0, 500);
    EXPECT_FLOAT_EQ(view.pitch(), GCodeGLWidget::kMaxPitch);
    view.orbit(0, -1000);
    EXPECT_FLOAT_EQ(view.pitch(), -GCodeGLWidget::kMaxPitch);

    view.resetView();
    const glm::vec3 centre = view.boundsCenter();
    view.setFrontView();
    const glm::vec3 eye = view.cameraPosition();
    EXPECT_NEAR(eye.x, centre.x, 1e-3);
    EXPECT_LT(eye.y, centre.y) << "the front looks from -Y";
    EXPECT_NEAR(view.cameraRight().x, 1.0f, 1e-5);
    view.setRightView();
    EXPECT_GT(view.cameraPosition().x, centre.x);
    view.setTopView();
    EXPECT_GT(view.cameraPosition().z, centre.z);
    // A pan moves the program with the cursor: the camera goes the other way.
    const glm::vec3 before = view.cameraPosition();
    view.pan(20, 0);
    EXPECT_LT(view.cameraPosition().x, before.x);
    view.resetView();
    EXPECT_FLOAT_EQ(view.zoom(), 1.0f);

    // Turning the program instead: the camera stays, the centre stays put, a corner moves.
    view.setOrbitMode(false);
    const glm::vec3 eyeBefore = view.cameraPosition();
    view.orbit(90, 0);
    EXPECT_NEAR(glm::length(view.cameraPosition() - eyeBefore), 0.0f, 1e-4f);
    const glm::mat4 model = view.modelMatrix();
    const glm::vec3 c = view.boundsCenter();
    const glm::vec4 centreMoved = model * glm::vec4(c, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(centreMoved) - c), 0.0f, 1e-3f);
    const glm::vec4 corner = model * glm::vec4(c + glm::vec3(10, 0, 0), 1.0f);
    EXPECT_NEAR(corner.x, c.x, 1e-3f) << "a quarter turn about +Z takes +X to +Y";
    EXPECT_NEAR(corner.y, c.y + 10, 1e-3f);
    for (int i = 0; i < 50; ++i)
        view.orbit(7, 13);
    EXPECT_NEAR(glm::determinant(view.modelMatrix()), 1.0f, 1e-3f) << "a turn, never a scale";
    view.resetView();
    EXPECT_NEAR(glm::length(glm::vec3(view.modelMatrix() * glm::vec4(c + glm::vec3(10, 0, 0), 1.0f)) - c), 10.0f,
                1e-3f);
    EXPECT_NEAR(view.modelMatrix()[0][0], 1.0f, 1e-6f);
}

// The orthographic camera: the view distance is the visible height whatever the depth, the
// eye starts behind and left of the program, and zoom scales the program about its centre.
TEST_F(GcodeReplay, OrthographicCameraShowsTheViewDistance)
{
    view.resize(400, 200);
    EXPECT_FLOAT_EQ(view.yaw(), GCodeGLWidget::kDefaultYaw);
    EXPECT_FLOAT_EQ(view.pitch(), GCodeGLWidget::kDefaultPitch);
    const glm::vec3 target = view.boundsCenter();
    const glm::vec3 eye = view.cameraPosition() - target;
    EXPECT_LT(eye.x, 0.0f);
    EXPECT_LT(eye.y, 0.0f);
    EXPECT_GT(eye.z, 0.0f);

    const float d = view.viewDistance();
    const glm::mat4 clip = view.projectionMatrix() * view.viewMatrix();
    const glm::vec3 forward = glm::normalize(-eye);
    const glm::vec3 right = view.cameraRight();
    const glm::vec3 up = glm::normalize(glm::cross(right, forward));
    // Top edge at half the distance above the target, right edge at twice that for 2:1.
    for (const float depth : {-900.0f, 0.0f, 50.0f, 5000.0f}) {
        SCOPED_TRACE(depth);
        const glm::vec4 top = clip * glm::vec4(target + up * (d / 2) + forward * depth, 1.0f);
        EXPECT_NEAR(top.w, 1.0f, 1e-5f) << "no perspective divide";
        EXPECT_NEAR(top.y, 1.0f, 1e-4f);
        EXPECT_LE(std::abs(top.z), 1.0f) << "inside the near and far planes";
        const glm::vec4 side = clip * glm::vec4(target + right * d + forward * depth, 1.0f);
        EXPECT_NEAR(side.x, 1.0f, 1e-4f);
    }

    const glm::vec3 c = view.boundsCenter();
    view.zoomBy(2.0f);
    const glm::vec4 scaled = view.modelMatrix() * glm::vec4(c + glm::vec3(10, 0, 0), 1.0f);
    EXPECT_NEAR(scaled.x, c.x + 20, 1e-3f);
    EXPECT_NEAR(view.viewDistance(), d, 1e-4f) << "zoom leaves the camera where it is";

    // The wheel zooms by 1.1 a notch; a Shift middle drag turns 0.8 degrees a pixel.
    view.resetView();
    QWheelEvent notch(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &notch);
    EXPECT_NEAR(view.zoom(), 1.1f, 1e-5f);
    const float yaw = view.yaw();
    QTest::mousePress(&view, Qt::MiddleButton, Qt::ShiftModifier, QPoint(50, 50));
    QMouseEvent drag(QEvent::MouseMove, QPointF(60, 50), Qt::NoButton, Qt::MiddleButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&view, &drag);
    EXPECT_NEAR(view.yaw(), yaw + 8.0f, 1e-4f);
}

// A sphere of the radius fits whole with a margin, the narrower side deciding, within
// half a radius and ten radii.
TEST(GcodeCamera, FittedDistanceFollowsTheFrameShape)
{
    struct Case
    {
        float radius;
        int width, height;
        float distance;
    };
    const Case cases[] = {
        {1.0f, 100, 100, 3.6213f},      // an empty program's unit sphere
        {100.0f, 100, 100, 362.13f},    // the default box
        {100.0f, 100, 200, 724.26f},    // twice as tall as wide doubles it
        {100.0f, 300, 100, 362.13f},    // wider than tall leaves it
        {100.0f, 100, 1000, 1000.0f},   // ten radii at most
        {100.0f, 100, 0, 362.13f},      // no height yet counts as square
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.width << "x" << c.height);
        EXPECT_NEAR(GCodeGLWidget::fittedViewDistance(c.radius, c.width, c.height), c.distance,
                    c.distance * 1e-4f);
    }
}

TEST_F(GcodeReplay, ALeftPressIsAClickAtOnce)
{
    QSignalSpy clicks(&view, &GCodeGLWidget::clicked);
    view.resize(200, 150);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(GcodeReplay, TextThatDoesNotReadKeepsTheProgram)
{
    EXPECT_FALSE(view.loadGcodeText(QStringLiteral("G1 X1\n;(thumbnail_image_begin)\nG1 X9999999999\n")));
    EXPECT_EQ(view.totalLines(), lines);
}


// Shift shows that a middle drag will orbit; the view takes the keys as the mouse enters, and
// a drag ends with the cursor that Shift calls for.
TEST_F(GcodeReplay, ShiftShowsTheOrbitCursor)
{
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(view.hasMouseTracking());
    QTest::keyPress(&view, Qt::Key_Shift);
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(&view, Qt::MiddleButton, Qt::ShiftModifier, QPoint(50, 50));
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
    QTest::keyRelease(&view, Qt::Key_Shift);
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor) << "a drag keeps its cursor";
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    QTest::keyPress(&view, Qt::Key_Shift);
    QTest::mousePress(&view, Qt::MiddleButton, Qt::ShiftModifier, QPoint(50, 50));
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::ShiftModifier, QPoint(50, 50));
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    QTest::keyRelease(&view, Qt::Key_Shift);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

} // namespace

// The preview's replay, without a picture: the replay clock is stepped by hand.
#include <control/GCodeGLWidget.h>
#include <gcode/reader/GcodeViewer.h>

#include <support/Wait.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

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

} // namespace

// The control page's G-code preview on the X screen: a program loads on a worker with its
// progress, draws rapids red and cuts green with arcs as arcs, fitted to the program's
// extent; a cancelled load keeps the program shown. Pictures (English and Chinese) go to the
// build tree's screens folder.

#include <control/ControlWidget.h>
#include <control/internal/GCodeGLFormat.h>
#include <control/GCodeGLWidget.h>
#include <gcode/writer/GcodeWriter.h>
#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeViewer.h>

#include "../gcode/TestToolpaths.h"

#include <support/PreviewColours.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

using fenrik::test::covered;
using fenrik::test::isGreen;
using fenrik::test::isRed;
using fenrik::test::kBackground;

namespace {

void saveScreenshot(const QImage &picture, const QString &name)
{
    const QString folder = fenrik::test::builtFile("screens");
    QDir().mkpath(folder);
    QSaveFile file(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        ADD_FAILURE() << "cannot save the screenshot " << name.toStdString();
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

// A milling program as the export writes one: header with stock and tool, a rectangular
// contour, then four full circles (clockwise I/J arcs) and a counter-clockwise R-form arc
// between rapids, in mm; 120 x 80 mm.
QByteArray millingProgram()
{
    QByteArray text = ";@FNK|BEGIN\n"
                      ";@FNK|STOCK|id=cuboid|length=120|width=80|height=10|diameter=0\n"
                      ";@FNK|TOOL|number=1|type=Flat End|diameter=3.175|flutelength=12\n"
                      ";@FNK|END\n"
                      "G21 G90 G17\n"
                      ";@FNK|TOOLPATH_START|toolpath_number=1\n"
                      "T1 M6\nM3 S18000\n"
                      "G0 Z5\nG0 X0 Y0\nG1 Z-1 F300\n"
                      "G1 X120 F900\nG1 Y80\nG1 X0\nG1 Y0\nG0 Z5\n";
    const double centres[4][2] = {{30, 25}, {90, 25}, {30, 55}, {90, 55}};
    for (const auto &c : centres) {
        text += QStringLiteral("G0 X%1 Y%2\nG1 Z-1 F300\nG2 X%1 Y%2 I10 J0 F900\nG0 Z5\n")
                    .arg(c[0] - 10)
                    .arg(c[1])
                    .toLatin1();
    }
    text += "G0 X40 Y40\nG1 Z-1\nG3 X80 Y40 R20\nG0 Z5\nM5\nM30\n";
    return text;
}

// The same kind of program, repeated until it is about `megabytes` large.
QByteArray largeProgram(int megabytes)
{
    QByteArray text = "T1 M6\nG21 G90\nG0 X0 Y0 Z1\n";
    text.reserve(megabytes << 20);
    for (int i = 0; text.size() < (megabytes << 20); ++i)
        text +=
            QStringLiteral("G1 X%1 Y%2 Z-0.5 F1200\n").arg(i % 200).arg((i / 200) % 150).toLatin1();
    return text;
}

} // namespace

// The colour tests on their own: lines of the right colour count at any coverage a
// multisampled line leaves at its centre, lines of another colour at none.
TEST(GcodeViewColours, LinesAreToldByTheirColourAtAnyCoverage)
{
    const QColor rapid(255, 0, 0);
    const QColor cut(0, 255, 0);
    struct Case
    {
        QColor colour;
        bool red;
        bool green;
    };
    const Case cases[] = {
        {rapid, true, false},
        {covered(rapid, 0.5), true, false},
        {covered(QColor(128, 0, 0), 0.75), true, false},
        {cut, false, true},
        {covered(cut, 0.5), false, true},
        {covered(QColor(0, 140, 0), 0.75), false, true},
        {kBackground, false, false},
        {covered(rapid, 0.1), false, false},
        {QColor(255, 128, 51), false, false}, // the renderer's object colour
        {covered(QColor(255, 128, 51), 0.5), false, false},
        {QColor(128, 64, 26), false, false},
        {QColor(242, 46, 36), false, false}, // the X axis, not a rapid
        {QColor(51, 209, 61), false, false}, // the Y axis, not a cut
        {QColor(255, 255, 0), false, false},
        {covered(QColor(255, 255, 0), 0.5), false, false},
        {covered(QColor(242, 46, 36), 0.5), false, false},
        {QColor(0, 255, 255), false, false},
        {QColor(46, 107, 255), false, false},
        {QColor(200, 200, 200), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString());
        EXPECT_EQ(isRed(c.colour), c.red);
        EXPECT_EQ(isGreen(c.colour), c.green);
    }
}

class GcodeView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(dir.isValid());
        page = std::make_unique<ControlWidget>();
        page->resize(900, 640);
        page->show();
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return view()->isValid(); }));
    }

    GCodeGLWidget *view() const { return page->gcodeView(); }
    QLabel *status() const { return page->findChild<QLabel *>(QStringLiteral("gcodeStatus")); }

    bool open(const QString &path)
    {
        bool finished = false;
        bool ok = false;
        QMetaObject::Connection c = QObject::connect(
            view(), &GCodeGLWidget::loadFinished,
            [&](bool success, bool, const QString &) { finished = true, ok = success; });
        page->openGCodeFile(path);
        const bool done = fenrik::test::waitUntil([&] { return finished; }, 120000);
        QObject::disconnect(c);
        return done && ok;
    }

    // Where a program point lands in the grabbed frame (device pixels, y down).
    QPoint project(const glm::vec3 &p, const QImage &frame) const
    {
        const glm::vec4 clip =
            view()->projectionMatrix() * view()->viewMatrix() * glm::vec4(p, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return {int(std::lround((ndc.x * 0.5f + 0.5f) * float(frame.width() - 1))),
                int(std::lround((0.5f - ndc.y * 0.5f) * float(frame.height() - 1)))};
    }

    static bool near(const QImage &frame, const QPoint &at, bool (*test)(const QColor &))
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (frame.rect().contains(p) && test(frame.pixelColor(p)))
                    return true;
            }
        return false;
    }

    QTemporaryDir dir;
    std::unique_ptr<ControlWidget> page;
};

TEST_F(GcodeView, ProgramIsDrawnInItsColoursWithArcsFittedToItsExtent)
{
    const QString path = dir.filePath(QStringLiteral("plate.nc"));
    writeFile(path, millingProgram());
    QTranslator chinese;
    const bool haveChinese = chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm"));
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        SCOPED_TRACE(language.toStdString());
        if (language == QLatin1String("zh_CN")) {
            ASSERT_TRUE(haveChinese);
            QApplication::installTranslator(&chinese);
        }
        ASSERT_TRUE(open(path));
        const GcodeViewer *viewer = view()->viewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->totalLines(), millingProgram().count('\n') - 2);
        const QImage frame = view()->grabFramebuffer();
        saveScreenshot(page->grab().toImage(), QStringLiteral("gcode_view_program_") + language);

        // Moves are drawn where the reader placed them on the stock.
        const gcode::CncMove &first = viewer->program()->moves.front();
        const std::array<float, 3> local = viewer->program()->localPosition(first);
        const glm::vec3 shift(first.position[0] - local[0], first.position[1] - local[1],
                              first.position[2] - local[2]);
        auto at = [&](float x, float y, float z) {
            return project(glm::vec3(x, y, z) + shift, frame);
        };
        // A cut along the contour and the rapid between two circles.
        EXPECT_TRUE(near(frame, at(60, 0, -1), isGreen));
        // Rapids are dashed: some point along the one from (20, 25) to (80, 25) at Z5.
        const auto alongRapid = [&](const QImage &picture) {
            for (int x = 30; x <= 70; x += 2) {
                if (near(picture, at(float(x), 25, 5), isRed))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(alongRapid(frame));
        // Arcs as arcs: the far side of a circle and the low point of the counter-clockwise R arc
        // (a half circle from (40, 40) to (80, 40)), off every chord.
        EXPECT_TRUE(near(frame, at(40, 25, -1), isGreen));
        EXPECT_TRUE(near(frame, at(30, 35, -1), isGreen));
        EXPECT_TRUE(near(frame, at(60, 20, -1), isGreen));

        // Fitted: the program's corners are inside the frame and its sphere, of 1 / 1.81 of
        // the height, sets their span.
        int top = frame.height();
        int bottom = 0;
        for (const glm::vec3 corner : {glm::vec3(0, 0, -1), glm::vec3(120, 0, -1),
                                       glm::vec3(120, 80, -1), glm::vec3(0, 80, -1)}) {
            const QPoint p = at(corner.x, corner.y, corner.z);
            EXPECT_TRUE(frame.rect().contains(p)) << p.x() << "," << p.y();
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        EXPECT_GT(bottom - top, frame.height() / 4);

        // Hiding rapids takes the red away, not the cuts.
        page->findChild<QCheckBox *>(QStringLiteral("gcodeShowRapid"))->setChecked(false);
        const QImage withoutRapids = view()->grabFramebuffer();
        EXPECT_FALSE(alongRapid(withoutRapids));
        EXPECT_TRUE(near(withoutRapids, at(60, 0, -1), isGreen));
        page->findChild<QCheckBox *>(QStringLiteral("gcodeShowRapid"))->setChecked(true);

        if (language == QLatin1String("zh_CN")) {
            EXPECT_TRUE(status()->text().contains(QStringLiteral("行")))
                << status()->text().toStdString();
            QApplication::removeTranslator(&chinese);
        } else {
            EXPECT_TRUE(status()->text().startsWith(QStringLiteral("plate.nc: ")))
                << status()->text().toStdString();
        }
    }
}

// A program the export's own writers make, arcs fitted: its half circles are drawn as arcs,
// and a rotary program's A turns wind its moves round the X axis.
TEST_F(GcodeView, ProgramsOfTheWritersAreDrawnWithTheirArcsAndTurns)
{
    gcode::GcodeWriter writer;
    const toolpath::PathGenParams params = gcodetest::millingParams();
    std::string text = "G90 G21\n";
    text += writer.writeFullPathArcs(gcodetest::pocketWithLiftsAndTabs().geometry(), params, false);
    text += writer.writeFullPathArcs(gcodetest::arcsBothWays().geometry(), params, false);
    text += writer.writeFullPathArcs(gcodetest::threadHelix().geometry(), params, true);
    text += "M05\nG28\nM02\n";
    // Fitted: the half circles are single arc words, not runs of points.
    ASSERT_NE(text.find("G2"), std::string::npos);
    ASSERT_NE(text.find("G3"), std::string::npos);
    const QString path = dir.filePath(QStringLiteral("writers.nc"));
    writeFile(path, QByteArray::fromStdString(text));
    ASSERT_TRUE(open(path));
    const QImage frame = view()->grabFramebuffer();
    saveScreenshot(page->grab().toImage(), QStringLiteral("gcode_view_writers_en"));
    const gcode::CncMove &last = view()->viewer()->program()->moves.back();
    const std::array<float, 3> local = view()->viewer()->program()->localPosition(last);
    const glm::vec3 shift(last.position[0] - local[0], last.position[1] - local[1],
                          last.position[2] - local[2]);
    auto at = [&](float x, float y, float z) { return project(glm::vec3(x, y, z) + shift, frame); };
    // The low point of the counter-clockwise half circle about (10, 0) and the high point of
    // the clockwise one about (30, 0), both off their chords along y = 0.
    EXPECT_TRUE(near(frame, at(10, -10, -1), isGreen));
    EXPECT_TRUE(near(frame, at(30, 10, -1), isGreen));
    EXPECT_TRUE(near(frame, at(20, 20, -1), isGreen));

    // Four turns of A along 60 mm of X at radius 10.
    const QString rotary = dir.filePath(QStringLiteral("rotary.nc"));
    writeFile(rotary, "T1 M6\nG21 G90\nG0 X0 Y0 Z10 A0\nG1 X60 A1440 F600\nG0 Z30\nM30\n");
    ASSERT_TRUE(open(rotary));
    EXPECT_TRUE(view()->viewer()->usesRotaryAxis);
    saveScreenshot(page->grab().toImage(), QStringLiteral("gcode_view_rotary_en"));
    // The turned moves leave the plane z = 10 on both sides of the axis: every piece of them
    // is in the program's extent, also where the viewer keeps the turn whole.
    const BoundingBox &extent = view()->viewer()->programExtent();
    ASSERT_TRUE(extent.valid);
    EXPECT_LT(extent.min[2], -9.0f);
    EXPECT_GT(extent.max[2], 9.0f);
}

// A large program shows its progress; Cancel stops it and the program shown before stays.
// Real programs from another CAM's test data: read whole, framed, drawn, and the camera
// controls change the picture without losing the program.
TEST_F(GcodeView, RealProgramsAreFramedAndFollowTheCamera)
{
    const QString folder = QStringLiteral("/usr/share/freecad/Mod/Path/PathTests/");
    int shown = 0;
    for (const char *name : {"test_linuxcnc_00.ngc", "test_centroid_00.ngc"}) {
        const QString path = folder + QLatin1String(name);
        if (!QFile::exists(path))
            continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(path));
        ++shown;
        EXPECT_GT(view()->totalLines(), 10);
        EXPECT_FALSE(view()->hasRotaryAxis());
        EXPECT_GT(view()->estimatedMachiningSeconds(), 0.0f);
        const glm::vec3 centre = view()->boundsCenter();
        EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
        const auto drawn = [](const QImage &frame) {
            int count = 0;
            for (int y = 0; y < frame.height(); y += 2)
                for (int x = 0; x < frame.width(); x += 2)
                    count += isGreen(frame.pixelColor(x, y)) || isRed(frame.pixelColor(x, y));
            return count;
        };
        const QImage whole = view()->grabFramebuffer();
        const int fitted = drawn(whole);
        EXPECT_GT(fitted, 20);
        saveScreenshot(whole, QStringLiteral("gcode_view_%1").arg(QLatin1String(name)));
        // Closer in, the drawn moves spread over more of the frame.
        view()->zoomBy(3.0f);
        EXPECT_GT(drawn(view()->grabFramebuffer()), fitted);
        view()->setTopView();
        saveScreenshot(view()->grabFramebuffer(), QStringLiteral("gcode_view_%1_top").arg(QLatin1String(name)));
        // Home: the default turn, the whole program in a frame twice its radius high (at least
        // 100 mm), never the zoomed or top view left behind.
        view()->resetView();
        EXPECT_FLOAT_EQ(view()->viewDistance(), std::max(2.0f * view()->boundsRadius(), 100.0f));
        EXPECT_FLOAT_EQ(view()->yaw(), GCodeGLWidget::kDefaultYaw);
        EXPECT_FLOAT_EQ(view()->pitch(), GCodeGLWidget::kDefaultPitch);
        EXPECT_FLOAT_EQ(view()->zoom(), 1.0f);
        const int home = drawn(view()->grabFramebuffer());
        EXPECT_GT(home, 20);
        saveScreenshot(view()->grabFramebuffer(), QStringLiteral("gcode_view_%1_home").arg(QLatin1String(name)));
        // Half way through a job only part of the program is drawn.
        view()->setMachiningProgress(0.5f);
        const int half = drawn(view()->grabFramebuffer());
        EXPECT_LT(half, home);
        view()->showWholeToolpath();
    }
    if (shown == 0)
        GTEST_SKIP() << "no sample programs installed";
}

// A program with nothing to draw still gives a finite camera about a unit sphere.
TEST_F(GcodeView, ProgramWithoutMovesIsFramedAsADefaultBox)
{
    ASSERT_TRUE(view()->loadGcodeText(QStringLiteral("G21 G90\nM5\nM30\n")));
    const glm::vec3 eye = view()->cameraPosition();
    EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
    EXPECT_FLOAT_EQ(view()->boundsRadius(), 1.0f);
    EXPECT_FLOAT_EQ(view()->viewDistance(), 100.0f) << "never closer than the home distance";
    EXPECT_FALSE(view()->grabFramebuffer().isNull());
}

// Text held in memory is shown from where the user looks, at the home distance of twice its
// radius (at least 100 mm), not refitted; a file load still fits and turns to the default.
TEST_F(GcodeView, TextKeepsTheTurnAndTakesTheHomeDistance)
{
    view()->orbit(30.0f, 20.0f);
    const float yaw = view()->yaw();
    const float pitch = view()->pitch();
    ASSERT_TRUE(view()->loadGcodeText(QStringLiteral("G21 G90\nT1 M6\nM3 S18000\nG0 X0 Y0 Z0\nG1 Z-1 F300\nG1 X300 Y400 F600\nM30\n")));
    EXPECT_NEAR(view()->boundsRadius(), 250.0f, 1.0f);
    EXPECT_FLOAT_EQ(view()->viewDistance(), 2.0f * view()->boundsRadius());
    EXPECT_FLOAT_EQ(view()->yaw(), yaw);
    EXPECT_FLOAT_EQ(view()->pitch(), pitch);
    EXPECT_NEAR(glm::length(view()->cameraPosition() - view()->boundsCenter()), view()->viewDistance(), 1e-2f);

    const QString path = dir.filePath(QStringLiteral("plate.nc"));
    writeFile(path, millingProgram());
    ASSERT_TRUE(open(path));
    EXPECT_FLOAT_EQ(view()->yaw(), GCodeGLWidget::kDefaultYaw);
    const QSize frame = view()->size() * view()->devicePixelRatioF();
    EXPECT_FLOAT_EQ(view()->viewDistance(),
                    GCodeGLWidget::fittedViewDistance(view()->boundsRadius(), frame.width(), frame.height()));
}

TEST_F(GcodeView, FourAxisProgramIsToldByItsRotaryWords)
{
    const QString path = dir.filePath(QStringLiteral("wrap.nc"));
    QByteArray text = "G21 G90\nM6 T1\nG0 Z5\nG0 X0 Y0 A0\nG1 Z-1 F300\n";
    for (int i = 1; i <= 36; ++i)
        text += "G1 X" + QByteArray::number(i * 2) + " A" + QByteArray::number(i * 10) + " F600\n";
    writeFile(path, text + "M30\n");
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(view()->hasRotaryAxis());
    saveScreenshot(page->grab().toImage(), QStringLiteral("gcode_view_four_axis"));
}

// A five-axis program that selects no tool draws nothing: the status under the view says why
// and what else the view does not show as the machine runs it; a program it reads whole says
// nothing more than its lines and time.
TEST_F(GcodeView, ProgramDrawnAsNothingSaysWhy)
{
    const QString path = dir.filePath(QStringLiteral("five.ngc"));
    writeFile(path, "M428 ;TCP:xyzac\nG93\nS600 M3\n"
                    "G0 X16.339 Y-25.409 Z33.353 A-71.841 C-35.930\n"
                    "G1 X6.302 Y-11.560 Z27.743 A-71.841 C-35.930 F318\n"
                    "G1 X6.358 Y-12.418 Z26.178 A-71.266 C-32.919 F159\nM30\n");
    QString impeller = QStringLiteral("/usr/share/doc/linuxcnc/examples/sample-configs/sim/axis/"
                                      "vismach/5axis/table-rotary-tilting/demos/impeller-7bl-xyzac.ngc");
    for (const QString &file : {path, impeller}) {
        if (!QFile::exists(file))
            continue;
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(open(file));
        const QString text = status()->text();
        EXPECT_TRUE(text.contains(QStringLiteral("selects no tool"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(G93)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("B and C"))) << text.toStdString();
    }
    const QString plain = dir.filePath(QStringLiteral("plate.nc"));
    writeFile(plain, millingProgram());
    ASSERT_TRUE(open(plain));
    EXPECT_FALSE(status()->text().contains(QLatin1Char('\n'))) << status()->text().toStdString();
}

TEST_F(GcodeView, CancelledLoadKeepsTheProgramShown)
{
    const QString small = dir.filePath(QStringLiteral("plate.nc"));
    writeFile(small, millingProgram());
    ASSERT_TRUE(open(small));
    const GcodeViewer *before = view()->viewer();

    const QString large = dir.filePath(QStringLiteral("large.nc"));
    writeFile(large, largeProgram(60));
    bool cancelled = false;
    QObject::connect(view(), &GCodeGLWidget::loadFinished,
                     [&](bool, bool wasCancelled, const QString &) { cancelled = wasCancelled; });
    auto *progress = page->findChild<QProgressBar *>(QStringLiteral("gcodeProgress"));
    auto *cancel = page->findChild<QPushButton *>(QStringLiteral("gcodeCancel"));
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        SCOPED_TRACE(language.toStdString());
        if (language == QLatin1String("zh_CN"))
            QApplication::installTranslator(&chinese);
        cancelled = false;
        page->openGCodeFile(large);
        EXPECT_TRUE(progress->isVisible());
        EXPECT_TRUE(cancel->isVisible());
        // Far enough in for the bar to show it.
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return progress->value() > 150; }, 60000));
        saveScreenshot(page->grab().toImage(), QStringLiteral("gcode_view_loading_") + language);
        cancel->click();
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return !view()->isLoading(); }, 60000));
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(progress->isVisible());
        EXPECT_EQ(view()->viewer(), before);
        EXPECT_EQ(view()->currentFile(), small);
        if (language == QLatin1String("zh_CN")) {
            EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
            QApplication::removeTranslator(&chinese);
        } else {
            EXPECT_TRUE(status()->text().contains(QStringLiteral("cancelled")));
        }
    }
}

// A file opened while another still loads replaces it: the newer one is shown and named.
TEST_F(GcodeView, ANewerFileReplacesALoadStillRunning)
{
    const QString large = dir.filePath(QStringLiteral("large.nc"));
    writeFile(large, largeProgram(40));
    const QString small = dir.filePath(QStringLiteral("plate.nc"));
    writeFile(small, millingProgram());
    int finishedLoads = 0;
    QObject::connect(view(), &GCodeGLWidget::loadFinished,
                     [&](bool, bool, const QString &) { ++finishedLoads; });
    page->openGCodeFile(large);
    page->openGCodeFile(small);
    EXPECT_TRUE(status()->text().contains(QStringLiteral("plate.nc")));
    ASSERT_TRUE(
        fenrik::test::waitUntil([&] { return finishedLoads > 0 && !view()->isLoading(); }, 60000));
    EXPECT_EQ(finishedLoads, 1);
    EXPECT_EQ(view()->currentFile(), small);
    EXPECT_TRUE(status()->text().startsWith(QStringLiteral("plate.nc: ")))
        << status()->text().toStdString();
    EXPECT_FALSE(page->findChild<QProgressBar *>(QStringLiteral("gcodeProgress"))->isVisible());
}

// The most resident memory the process has had, MB (VmHWM).
double residentPeakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// A 100 MB program opened to the end, grabbed while it loads and once drawn. Long and large,
// so not run by default: --gtest_also_run_disabled_tests runs it, and the benchmark
// gcode_view_bench measures the same load.
TEST_F(GcodeView, DISABLED_AHundredMegabyteProgramLoadsWithProgress)
{
    const QString large = dir.filePath(QStringLiteral("hundred.nc"));
    writeFile(large, largeProgram(100));
    const double before = residentPeakMB();
    auto *progress = page->findChild<QProgressBar *>(QStringLiteral("gcodeProgress"));
    bool loaded = false;
    QObject::connect(view(), &GCodeGLWidget::loadFinished,
                     [&](bool ok, bool, const QString &) { loaded = ok; });
    page->openGCodeFile(large);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return progress->value() > 400; }, 120000));
    saveScreenshot(page->grab().toImage(), QStringLiteral("gcode_view_100MB_loading_en"));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !view()->isLoading(); }, 300000));
    ASSERT_TRUE(loaded);
    saveScreenshot(page->grab().toImage(), QStringLiteral("gcode_view_100MB_en"));
    const double after = residentPeakMB();
    std::printf("100 MB program: %d lines, %zu moves; resident peak %.0f MB before, %.0f MB "
                "after\n",
                view()->viewer()->totalLines(), view()->viewer()->program()->moves.size(), before,
                after);
    // The text is read in blocks, never held whole: the peak is the moves and the geometry.
    EXPECT_LT(after, 2000.0);
}

// A file that does not read says why and keeps what was shown.
TEST_F(GcodeView, UnreadableFileIsReported)
{
    const QString missing = dir.filePath(QStringLiteral("missing.nc"));
    EXPECT_FALSE(open(missing));
    EXPECT_EQ(view()->viewer(), nullptr);
    EXPECT_TRUE(status()->text().contains(QStringLiteral("failed to open GCode file")))
        << status()->text().toStdString();
}

// The preview draws in an OpenGL 4.1 core context with 4 samples wherever the machine makes
// one, and in the program's own format elsewhere; either way it starts.
TEST_F(GcodeView, PreviewTakesTheMultisampledCoreFormatTheMachineMakes)
{
    const QSurfaceFormat wanted = gcodepreview::wantedFormat();
    EXPECT_EQ(wanted.majorVersion(), 4);
    EXPECT_EQ(wanted.minorVersion(), 1);
    EXPECT_EQ(wanted.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_EQ(wanted.depthBufferSize(), 24);
    EXPECT_EQ(wanted.stencilBufferSize(), 8);
    EXPECT_EQ(wanted.samples(), 4);
    if (!gcodepreview::canCreateContext(wanted)) {
        EXPECT_EQ(view()->format(), QSurfaceFormat::defaultFormat());
        GTEST_SKIP() << "no OpenGL 4.1 core here: the preview keeps the program's format";
    }
    const QSurfaceFormat made = view()->context()->format();
    EXPECT_GE(made.version(), qMakePair(4, 1));
    EXPECT_EQ(made.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_GE(made.depthBufferSize(), 24);
    EXPECT_GE(made.stencilBufferSize(), 8);

    // Multisampled: the edges of the drawn lines are mixed with the background. A cut has no
    // red of its own, so a green pixel with some of the background's red is part covered.
    const QString path = dir.filePath(QStringLiteral("plate.nc"));
    writeFile(path, millingProgram());
    ASSERT_TRUE(open(path));
    const QImage frame = view()->grabFramebuffer();
    saveScreenshot(frame, QStringLiteral("gcode_view_multisampled"));
    const gcode::CncMove &first = view()->viewer()->program()->moves.front();
    const std::array<float, 3> local = view()->viewer()->program()->localPosition(first);
    const glm::vec3 shift(first.position[0] - local[0], first.position[1] - local[1],
                          first.position[2] - local[2]);
    // Along the contour's front side, away from the axes and the tool.
    int mixed = 0;
    for (int along = 20; along <= 100; along += 4) {
        const QPoint at = project(glm::vec3(float(along), 0.0f, -1.0f) + shift, frame);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (!frame.rect().contains(p))
                    continue;
                const QColor c = frame.pixelColor(p);
                mixed += isGreen(c) && c.red() > 0 && c.red() < kBackground.red();
            }
    }
    EXPECT_GT(mixed, 0);
}

// A format this machine cannot make is not asked for: the preview falls back to the one given
// and that one starts.
TEST_F(GcodeView, FormatTheMachineCannotMakeFallsBackToOneThatStarts)
{
    QSurfaceFormat impossible = gcodepreview::wantedFormat();
    impossible.setVersion(9, 9);
    EXPECT_FALSE(gcodepreview::canCreateContext(impossible));
    const QSurfaceFormat fallback = QSurfaceFormat::defaultFormat();
    const QSurfaceFormat chosen =
        gcodepreview::chooseFormat(impossible, fallback, gcodepreview::canCreateContext);
    EXPECT_EQ(chosen, fallback);
    QOpenGLWidget preview;
    preview.setFormat(chosen);
    preview.resize(200, 150);
    preview.show();
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return preview.isValid(); }));
    EXPECT_FALSE(preview.grabFramebuffer().isNull());
}

TEST(GcodeViewFormat, ChoiceAsksForTheWantedFormatAndKeepsItOnlyWhenMade)
{
    const QSurfaceFormat wanted = gcodepreview::wantedFormat();
    QSurfaceFormat fallback;
    fallback.setVersion(3, 3);
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made);
        QSurfaceFormat asked;
        const QSurfaceFormat chosen =
            gcodepreview::chooseFormat(wanted, fallback, [&](const QSurfaceFormat &format) {
                asked = format;
                return made;
            });
        EXPECT_EQ(asked, wanted);
        EXPECT_EQ(chosen, made ? wanted : fallback);
    }
    EXPECT_EQ(gcodepreview::chooseFormat(wanted, fallback, nullptr), fallback);
}

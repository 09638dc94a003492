// The work area's dexel replay on the X screen: a G-code file chosen through the view's tool
// row is cut move by move on a dexel stock and drawn over the scene until its last move; the
// action again takes the picture away. Grabbed in English and Chinese into the screens folder.

#include "WindowTestSupport.h"

#include "../../workarea/WorkAreaViewProbe.h"

#include <i18n/Translator.h>
#include <preview/DexelSimulatorView.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <simulation/dexel/DexelSimulator.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DexelReplay.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>


namespace fenrik::test {

class MainWindowDexelReplay : public ShownWindowTest
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        if (IsSkipped())
            return;
        area = startProject(mode);
        ASSERT_NE(area, nullptr);
        view = area->view();
        view->windowActive = [] { return false; };
        empty = view->grabFramebuffer();
        if (!view->app())
            GTEST_SKIP() << "no GL context";
    }

    void TearDown() override
    {
        if (window && area) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
    }

    QString writeProgram(const QTemporaryDir &dir, const char *name, const QByteArray &text)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    ModeSelectorType mode = Mode3DModel;
    CutterPathDesignArea *area = nullptr;
    MainWidget *view = nullptr;
    QImage empty;
};

class MainWindowRotaryReplay : public MainWindowDexelReplay
{
protected:
    MainWindowRotaryReplay() { mode = Mode4AxisRotary; }
};

// A rotary program as the four-axis export writes its frame: the stock box in the program's
// frame (X from 0, the axis at Y = Z = 0) and the frame line that turns it into the scene
// (program Y to the scene's -Z, Z to Y, X less half the length). A flat end cuts two turns
// of a groove down the bar and a flat at one angle.
QByteArray rotaryGroove(double length, double diameter)
{
    const double r = diameter / 2.0;
    QByteArray text =
        QStringLiteral(";@FNK|BEGIN\n;@FNK|STOCK|id=cylinder|length=%1|width=%2|height=%2|"
                       "diameter=%2\n;@FNK|TOOL|number=1|type=Flat End|diameter=3|"
                       "flutelength=40\n;@FNK|END\n"
                       ";@FNK|TRIDEXEL_TRANSFORM|m00=1|m01=0|m02=0|m03=0|m10=0|m11=0|m12=-1|"
                       "m13=0|m20=0|m21=1|m22=0|m23=0|m30=%3|m31=0|m32=0|m33=1\n"
                       ";@FNK|TRIDEXEL_STOCK|minx=0|maxx=%1|miny=%4|maxy=%5|minz=%4|maxz=%5\n"
                       "G21 G90\nT1 M6\nM3 S12000\nG0 X5 Y0 Z%6 A0\nG1 Z%7 F300\n")
            .arg(length)
            .arg(diameter)
            .arg(-length / 2.0)
            .arg(-r)
            .arg(r)
            .arg(r + 3.0)
            .arg(r - 2.0)
            .toLatin1();
    const int steps = 360;
    for (int i = 1; i <= steps; ++i)
        text += QStringLiteral("G1 X%1 A%2\n")
                    .arg(5.0 + (length - 10.0) * i / steps)
                    .arg(720.0 * i / steps)
                    .toLatin1();
    text += QStringLiteral("G0 Z%1\nG0 X5 A90\nG1 Z%2\n").arg(r + 3.0).arg(r - 3.0).toLatin1();
    for (double y = -6.0; y <= 6.0; y += 1.5)
        text += QStringLiteral("G1 X%1 Y%2\nG1 X5\n").arg(length - 5.0).arg(y).toLatin1();
    return text + QStringLiteral("G0 Z%1\nM30\n").arg(r + 3.0).toLatin1();
}

// A pocket outline in rings round a 100 x 60 mm stock, with a ball nose.
QByteArray ringPocket()
{
    QByteArray text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=100|width=60|height=10\n"
                      ";@FNK|TOOL|number=2|type=Ball Nose|diameter=6|flutelength=15\n;@FNK|END\n"
                      "G21 G90\nT2 M6\nM3 S12000\nG0 Z5\nG0 X10 Y10\nG1 Z-3 F250\n";
    for (int ring = 0; ring < 4; ++ring) {
        const int a = 10 + 5 * ring;
        text += QStringLiteral("G1 X%1 Y%1 F1000\nG1 X%2\nG1 Y%3\nG1 X%1\nG1 Y%1\n")
                    .arg(a)
                    .arg(100 - a)
                    .arg(60 - a)
                    .toLatin1();
    }
    return text + "G0 Z5\nM30\n";
}

TEST_F(MainWindowDexelReplay, AProgramIsCutAndDrawnInTheViewUntilItsLastMove)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pocket = writeProgram(dir, "pocket.nc", ringPocket());
    const QString rapids = writeProgram(dir, "rapids.nc", "G0 X10 Y10 Z5\nG0 X20\n");
    QAction *action = area->findChild<QAction *>(QStringLiteral("actionDexelReplay"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isCheckable());

    Translator translator(QCoreApplication::applicationDirPath());
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        translator.setLanguage(language);
        const QString suffix = language == 0 ? QString() : QStringLiteral("_zh_CN");
        // The tool row's button follows the language.
        const QString tip =
            language == 0
                ? QStringLiteral("Replay a G-code file on a dexel stock in the 3D view "
                                 "(again to stop)")
                : QStringLiteral("在三维视图中用 Dexel 毛坯回放 G 代码文件（再次点击停止）");
        EXPECT_TRUE(waitUntil([&] { return action->toolTip() == tip; }, 5000))
            << action->toolTip().toStdString();
        if (auto *bar = area->findChild<QToolBar *>(QStringLiteral("toolBarView"))) {
            if (QWidget *button = bar->widgetForAction(action)) {
                QToolTip::showText(button->mapToGlobal(button->rect().bottomLeft()), tip, button);
                waitUntil([] { return QToolTip::isVisible(); }, 2000);
                QCoreApplication::processEvents();
                saveScreenshot(QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 900, 200),
                               QStringLiteral("dexel_replay_tip") + suffix);
                QToolTip::hideText();
            }
        }

        // A file without cutting moves is named in a warning and starts nothing.
        {
            ModalDriver driver;
            driver.shotPrefix = QStringLiteral("dexel_replay_no_moves") + suffix;
            area->dexelReplay().chooseProgramFile = [&](QWidget *, const QString &, const QString &,
                                                        const QString &filter) {
                EXPECT_TRUE(filter.contains(QStringLiteral("*.nc")));
                return rapids;
            };
            action->trigger();
            ASSERT_TRUE(waitUntil([&] { return !driver.seen.isEmpty(); }, 10000));
            EXPECT_TRUE(driver.seen.first().contains(QStringLiteral("rapids.nc")))
                << driver.seen.first().toStdString();
            EXPECT_FALSE(action->isChecked());
            EXPECT_EQ(view->app()->dexelSimulator, nullptr);
        }

        area->dexelReplay().chooseProgramFile = [&](QWidget *, const QString &, const QString &,
                                                    const QString &) { return pocket; };
        action->trigger();
        ASSERT_TRUE(action->isChecked());
        auto *replay = dynamic_cast<DexelSimulatorView *>(view->app()->dexelSimulator.get());
        ASSERT_NE(replay, nullptr);
        EXPECT_TRUE(replay->isPlaying());
        const std::size_t moves = replay->simulator().moves().size();
        ASSERT_GT(moves, 100u);
        QImage shown;
        for (int frame = 0; frame < 400 && replay->isPlaying(); ++frame)
            shown = view->grabFramebuffer();
        EXPECT_FALSE(replay->isPlaying()) << "the replay did not reach its end";
        EXPECT_EQ(replay->simulator().nextMove(), int(moves));
        // The tick that finished rendered the whole stock over the view.
        shown = view->grabFramebuffer();
        ASSERT_NE(replay->simulator().frame(), nullptr);
        EXPECT_GT(changedPixels(shown, empty), 2000);
        saveScreenshot(window->grab(), QStringLiteral("dexel_replay_pocket") + suffix);

        action->trigger();
        EXPECT_FALSE(action->isChecked());
        EXPECT_EQ(view->app()->dexelSimulator, nullptr);
        EXPECT_GT(changedPixels(view->grabFramebuffer(), shown), 2000) << "the picture stayed";
    }
    translator.setLanguage(0);
}

// The rotary replay draws its stock on the project's bar, turned as the frame line says.
TEST_F(MainWindowRotaryReplay, ARotaryProgramIsDrawnOnTheBar)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const StockInfo stock = ProjectManager::instance()->stockInfo();
    ASSERT_GT(stock.length, 20.0);
    ASSERT_GT(stock.diameter, 10.0);
    const QString groove =
        writeProgram(dir, "groove.nc", rotaryGroove(stock.length, stock.diameter));
    QAction *action = area->findChild<QAction *>(QStringLiteral("actionDexelReplay"));
    ASSERT_NE(action, nullptr);
    area->dexelReplay().chooseProgramFile = [&](QWidget *, const QString &, const QString &,
                                                const QString &) { return groove; };
    action->trigger();
    ASSERT_TRUE(action->isChecked());
    auto *replay = dynamic_cast<DexelSimulatorView *>(view->app()->dexelSimulator.get());
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(replay->simulator().fourAxis());
    // The bar's middle is the scene's origin, where the four-axis grid stands.
    const std::array<float, 3> middle = replay->simulator().volumeCentre();
    EXPECT_NEAR(middle[0], 0.0f, 0.2f);
    EXPECT_NEAR(middle[1], 0.0f, 0.2f);
    EXPECT_NEAR(middle[2], 0.0f, 0.2f);
    QImage shown;
    for (int frame = 0; frame < 2000 && replay->isPlaying(); ++frame)
        shown = view->grabFramebuffer();
    EXPECT_FALSE(replay->isPlaying()) << "the replay did not reach its end";
    shown = view->grabFramebuffer();
    EXPECT_GT(changedPixels(shown, empty), 2000);
    saveScreenshot(window->grab(), QStringLiteral("dexel_replay_rotary"));
    action->trigger();
    EXPECT_FALSE(action->isChecked());
}

} // namespace fenrik::test

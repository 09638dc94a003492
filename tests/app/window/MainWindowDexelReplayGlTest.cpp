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
        area = startProject(Mode3DModel);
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

    CutterPathDesignArea *area = nullptr;
    MainWidget *view = nullptr;
    QImage empty;
};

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
            area->chooseProgramFile = [&](QWidget *, const QString &, const QString &,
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

        area->chooseProgramFile = [&](QWidget *, const QString &, const QString &,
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

} // namespace fenrik::test

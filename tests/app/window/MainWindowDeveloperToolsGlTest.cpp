// The developer tools of the main window's Settings menu on the X screen, reached through the
// menu as a user does: the RFT tag reader tools and the diagnostics workbench over the 3D view.
#include "WindowTestSupport.h"

#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <i18n/Translator.h>
#include <operations/SimulationControls.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/view/VoxelPreviewRenderer.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <rft/RftDebugDialog.h>
#include <workarea/CutterPathDesignArea.h>

#include <support/ImGuiClicks.h>

#include <QMenu>
#include <QStackedWidget>
#include <QScreen>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace fenrik::test {
namespace {

class MainWindowDeveloperTools : public WindowTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        translator.setLanguage(GetParam());
        WindowTest::SetUp();
        window->resize(1280, 900);
        window->show();
        window->activateWindow();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        translator.setLanguage(0);
    }

    QString shotName(const char *name) const
    {
        return QLatin1String(name) + (GetParam() == 0 ? QString() : QStringLiteral("_zh_CN"));
    }

    static QMenu *shownMenu(const char *name)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(top);
                menu && menu->isVisible() && menu->objectName() == QLatin1String(name))
                return menu;
        return nullptr;
    }

    // Settings > Developer Tools > the item named `action`, by mouse. The menu runs its own
    // loop, so the clicks are made from inside it; a picture of the open sub-menu is taken.
    // Without a window manager a window shown just before (the tools' own) takes the focus
    // when the X server gets round to it, which closes a menu opened meanwhile: the button is
    // then clicked again.
    bool chooseDeveloperTool(const char *action, const QString &shot)
    {
        bool chosen = false;
        QTimer steps;
        int stage = 0;
        int idle = 0;
        QPushButton *button = child<QPushButton>("btnSetting");
        const auto open = [button] {
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        };
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (!QApplication::activePopupWidget()) {
                // No menu open: the button again after half a second, clicked from outside
                // this timer's call (its menu's loop runs inside the click, and a timer is not
                // called again while its call runs).
                stage = 0;
                if (++idle >= 25) {
                    idle = 0;
                    QTimer::singleShot(0, button, open);
                }
                return;
            }
            idle = 0;
            if (stage == 0) {
                QMenu *settings = shownMenu("menuSetting");
                if (!settings)
                    return;
                QAction *developer = settings->findChild<QMenu *>("menuDeveloper")->menuAction();
                const QPoint at = settings->actionGeometry(developer).center();
                QTest::mouseMove(settings, at);
                QTest::mouseClick(settings, Qt::LeftButton, Qt::NoModifier, at);
                stage = 1;
            } else if (stage == 1) {
                QMenu *developer = shownMenu("menuDeveloper");
                if (!developer)
                    return;
                QAction *item = window->findChild<QAction *>(QLatin1String(action));
                if (!shot.isEmpty()) {
                    saveScreenshot(window->screen()->grabWindow(0), shot);
                }
                const QPoint at = developer->actionGeometry(item).center();
                QTest::mouseMove(developer, at);
                QTest::mouseClick(developer, Qt::LeftButton, Qt::NoModifier, at);
                chosen = true;
                steps.stop();
            }
        });
        steps.start(20);
        open();
        waitUntil([&] { return chosen; });
        steps.stop();
        return chosen;
    }

    Translator translator{QCoreApplication::applicationDirPath()};
};

TEST_P(MainWindowDeveloperTools, TheRftTagToolsOpenFromTheMenuOnce)
{
    ASSERT_TRUE(chooseDeveloperTool("actionRftTools", shotName("menu_developer_tools")));
    RftDebugDialog *tools = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tools = window->findChild<RftDebugDialog *>();
        return tools && tools->isVisible();
    }));
    EXPECT_EQ(tools->windowTitle(), GetParam() == 0 ? QStringLiteral("RFT protocol debugging")
                                                    : QStringLiteral("RFT 协议调试"));
    QCoreApplication::processEvents();
    saveScreenshot(tools->grab(), shotName("rft_tag_tools"));
    // Chosen again, the open window comes forward: still one.
    ASSERT_TRUE(chooseDeveloperTool("actionRftTools", QString()));
    EXPECT_EQ(window->findChildren<RftDebugDialog *>().size(), 1);
    QPointer<RftDebugDialog> closed(tools);
    tools->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
}

static bool drewWorkbench(const Application &app)
{
    return std::find(app.framePasses.begin(), app.framePasses.end(), "workbench")
           != app.framePasses.end();
}

// Ctrl+Shift+D shows the workbench over the work area's view, where its Toolpath4D menu opens
// the rotary job panel; the menu item hides it again.
TEST_P(MainWindowDeveloperTools, TheWorkbenchIsToggledByItsKeyAndItsMenuItem)
{
    auto *area = window->findChild<CutterPathDesignArea *>();
    ASSERT_TRUE(area);
    QAction *toggle = window->findChild<QAction *>(QStringLiteral("actionWorkbench"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    // A window shortcut reaches only the active window.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 3000));
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(toggle->isChecked());
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentWidget(), area);
    MainWidget *view = area->view();
    const auto frame = [view] { view->grabFramebuffer(); };
    frame();
    Application *app = view->app();
    if (!app)
        GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(waitUntil([&] {
        frame();
        return drewWorkbench(*app);
    }));
    // Hooked in from the program's level: the workbench's GCODEController item reaches the
    // work area's own simulation panel.
    SimulationControls *panel = area->simulationControls();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(workbench::settings().showSimulationControls);
    ASSERT_TRUE(workbench::settings().drawSimulationControls);
    ASSERT_TRUE(workbench::settings().gcodeHeader);
    panel->setShowSimulationControls(false);
    workbench::settings().showSimulationControls();
    EXPECT_TRUE(panel->showSimulationControls());
    panel->setShowSimulationControls(false);
    workbench::settings().toolpath4DWindow = false;
    const QPoint rotary = imguiMenuCentre("Toolpath4D");
    // The bar does not wrap: its last menu needs a view about 900 pixels wide.
    ASSERT_LT(rotary.x(), view->width());
    imguiClick(*view, rotary, frame);
    imguiClick(*view, imguiMenuItemCentre(0), frame);
    EXPECT_TRUE(workbench::settings().toolpath4DWindow);
    frame();
    saveScreenshot(QPixmap::fromImage(view->grabFramebuffer()), shotName("workbench_toolpath4d"));
    workbench::settings().toolpath4DWindow = false;

    ASSERT_TRUE(chooseDeveloperTool("actionWorkbench", QString()));
    EXPECT_FALSE(toggle->isChecked());
    frame();
    EXPECT_FALSE(drewWorkbench(*app));
}

// The workbench's "simulation display" builds the voxel preview over the work area's grid,
// where a played toolpath shows as a groove in the block.
TEST_P(MainWindowDeveloperTools, SimulationDisplayShowsThePreviewInTheWorkArea)
{
    auto *area = window->findChild<CutterPathDesignArea *>();
    ASSERT_TRUE(area);
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 3000));
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    MainWidget *view = area->view();
    const auto frame = [view] { view->grabFramebuffer(); };
    frame();
    Application *app = view->app();
    if (!app)
        GTEST_SKIP() << "no GL context";
    ASSERT_TRUE(waitUntil([&] {
        frame();
        return drewWorkbench(*app);
    }));
    auto *preview = dynamic_cast<VoxelPreviewRenderer *>(app->heightMapPreview.get());
    ASSERT_TRUE(preview);
    // A quarter of the machine's grid: the whole travel is 16 M cells.
    Mesh *machineGrid = app->scene->findMesh("grid");
    ASSERT_TRUE(machineGrid);
    const glm::mat4 machineMatrix = machineGrid->localMatrix;
    const TransformRecord machineTransform = machineGrid->localTransform;
    machineGrid->setScale(glm::vec3(0.25f), false);
    // Axis: Camera ToHome, nine coordinate items, show, hide, two mouse-point items, then
    // simulation display.
    imguiClick(*view, imguiMenuCentre("Axis"), frame);
    imguiClick(*view, imguiMenuItemCentre(15), frame);
    ASSERT_TRUE(preview->heightMap);
    voxelpreview::PreviewTool ball;
    ball.type = 0;
    ball.diameter = 40;
    preview->tools = {ball};
    const glm::vec3 box = app->gridBoundingBox().size();
    std::vector<HeightMapPlayback::PathPoint> path;
    for (int i = 0; i <= 60; ++i) {
        HeightMapPlayback::PathPoint p;
        const double t = i / 60.0;
        p.x = box.x * (0.25 + 0.5 * t);
        p.y = box.y * (0.5 + 0.2 * std::sin(t * 6.2831853));
        p.z = -1.5;
        path.push_back(p);
    }
    preview->play(path);
    ASSERT_TRUE(waitUntil([&] {
        frame();
        return !preview->playing;
    }));
    const auto &map = *preview->heightMap;
    EXPECT_LT(*std::min_element(map.cells.begin() + map.columns, map.cells.end() - map.columns), -10.0f);
    frame();
    // The new-project chooser stands over the window: the view itself shows the preview.
    const QImage shown = view->grabFramebuffer();
    saveScreenshot(QPixmap::fromImage(shown), shotName("workbench_voxel_preview"));
    // The groove's cut rim is drawn blue, in this window as in the first of the process: a
    // window opened after another drew with the programs the first had built, flat grey.
    int rim = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            rim += c.blue() > c.red() + 60 && c.blue() > c.green() + 60 ? 1 : 0;
        }
    EXPECT_GT(rim, 2000) << "no cut rim on the groove";
    machineGrid->localMatrix = machineMatrix;
    machineGrid->localTransform = machineTransform;
    machineGrid->updateMatrixWorld();
    machineGrid->markDirty();
    ASSERT_TRUE(chooseDeveloperTool("actionWorkbench", QString()));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowDeveloperTools, ::testing::Values(0, 1));

} // namespace
} // namespace fenrik::test
